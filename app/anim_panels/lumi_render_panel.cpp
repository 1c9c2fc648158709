/*
 * Keeps a list of projects to render, mirrors it in a queue file and renders the waiting ones in
 * turn. Each row owns its entry; readQueue builds the rows from the file, and the edits made here
 * end with writeQueue, which saves the whole list. renderAll calls renderer_ on copies of the
 * entries and records each outcome in the row. While it runs, onCommand can still be entered from
 * the button: rendering_ is the flag that asks for a stop, and insideRun_ tells that the run is
 * still on the stack. Afterwards the user's own project is loaded again.
 */
#include "app/anim_panels/lumi_render_panel.h"

#include <chrono>
#include <climits>
#include <filesystem>
#include <system_error>
#include <thread>

#include "app/anim_panels/layer_list.h"
#include "app/anim_panels/lumi_render_options_dialog.h"
#include "app/anim_panels/movie_settings_dialog.h"
#include "app/anim_panels/output_panel_host.h"
#include "core/alert_message.h"
#include "core/file_path.h"
#include "exchange/lumi_object_manager.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "project/render_queue.h"
#include "project/version_signature.h"
#include "render/output/batch_queue.h"
#include "render/output/scene_renderer.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_file_dialog_window.h"
#include "toolkit/vl_file_dialogs.h"

namespace lumi_render_panel_detail {

constexpr char kRenderLabel[] = "Render Projects";
constexpr char kAbortLabel[] = "Press ESCAPE to Abort";
constexpr char kNothingQueued[] =
    "\rThere is nothing to render.\r\rAdd projects to the list and try again.";
constexpr char kNoneNeedsRendering[] =
    "\rThere are no projects in the list that need to be rendered.\r\rAdd projects to the list "
    "and try again.";
constexpr char kCancelled[] = "\rBatch rendering cancelled.";
constexpr char kSaveFirst[] = "\rFirst save this project, then you can add it to the Render Queue.";
// Projects of this program and of the sibling animator ("*.vlp;*.vla"): both open for a render.
constexpr int kProjectFileType = 22;

// When the button last stopped a run (monotonic milliseconds); a run may start 3000 ms later.
int64_t& lastStopTime() {
    // Half the minimum, so that subtracting it from the current time cannot overflow and the first
    // press of a session passes the delay test.
    static int64_t time = INT64_MIN / 2;
    return time;
}

// A path without a slash comes back whole; one that ends in a slash gives an empty name.
std::string fileNamePart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void noteNothingToRender(int rows) {
    alertMessage(rows == 0 ? kNothingQueued : kNoneNeedsRendering);
}

}  // namespace lumi_render_panel_detail

using namespace lumi_render_panel_detail;

// Only the last path component is tested, so a dot in a folder name is never taken for an
// extension. "a/shot.vlp" becomes "a/shot"; "shot.jpeg" stays, having no dot four from the end,
// and so does ".vlp", which would leave no name.
std::string withoutThreeLetterExtension(const std::string& path) {
    const std::string name = fileNamePart(path);
    if (name.size() > 4 && name[name.size() - 4] == '.') return path.substr(0, path.size() - 4);
    return path;
}

LumiRenderPanel::LumiRenderPanel(const vlRect& bounds, vlWindow* parent)
    : vlPanelChild(bounds, parent, "LumiRenderPanel", true, false, false, false, false) {
    create();
    setDescription("This panel lists project files to be rendered in sequence.");
    setHint(
        "Add projects to this list by clicking on one of the\rplus icons at the bottom of the "
        "panel.\r\rOnce your list is ready, click the Render Projects button.");
    renderButton_ = std::make_unique<vlButton>(vlRect(5, 5, 5 + kButtonWidth, 5 + kButtonHeight),
                                               this, kRenderLabel, kRenderButton, false, nullptr);
    renderButton_->setTooltip(
        "Start rendering all projects in the list\rthat are Queued and ready.", false);
    list_ = std::make_unique<LumiLayerList>(vlRect(0, 35, bounds.width(), bounds.height()), this,
                                            kList, LumiLayerList::RenderQueue, nullptr);
    list_->setQueueOwner(this);
    FilePath path;
    batchQueuePath(path, kProductName);
    queuePath_ = path.c_str();
    // The default renderer works through the scene manager. Without one it returns -1, which
    // renderAll records as an error rather than a stop.
    renderer_ = [](const RenderItemUnit& item, const volatile uint8_t* keepRunning) {
        LumiSceneManager* manager = sceneManager();
        return manager != nullptr ? renderQueueItem(*manager, item, keepRunning) : -1;
    };
    // The least room the button and a few rows need.
    setContentWidth(kMinimumWidth, false);
    setContentHeight(kMinimumHeight, false);
    // The queue left by the last session shows from the start.
    readQueue();
    layoutControls();
}

// Shows another queue file. The rows of the old one are dropped without being written, so changes
// not yet saved by writeQueue are lost.
void LumiRenderPanel::setQueuePath(const std::string& path) {
    queuePath_ = path;
    readQueue();
    refreshList();
}

LumiRenderPanel::~LumiRenderPanel() = default;

int LumiRenderPanel::rowCount() const {
    return list_->rowCount(false);
}

// The pointer belongs to the row and ends when the row is removed or given another entry. Null
// means no row or a row without an entry, which callers must test.
RenderItemUnit* LumiRenderPanel::item(int row) const {
    const LumiLayer* layer = list_->rowAt(row);
    return layer != nullptr ? layer->renderItem() : nullptr;
}

void LumiRenderPanel::deselectRows() {
    list_->deselectAll();
    list_->markForRedraw();
}

void LumiRenderPanel::selectRow(int row, bool on) {
    if (LumiLayer* layer = list_->rowAt(row)) layer->setSelectedFlag(on);
    list_->markForRedraw();
}

LumiLayer* LumiRenderPanel::appendQueueRow(const std::string& name,
                                           std::unique_ptr<RenderItemUnit> item) {
    LumiLayer* row = list_->appendRow(LumiLayer::RenderQueue);
    row->setDepth(1);
    row->nameText = name;
    showFrames(*row, item->projectPath.c_str());
    // The frames and the selected flag are read while item still holds the entry; after the move
    // below it is null.
    const bool selected = item->selected;
    row->setRenderItem(std::move(item));
    row->setSelectedFlag(selected);
    return row;
}

void LumiRenderPanel::layoutControls() {
    vlRect client;
    clientRect(&client);
    // Adding 0.5 rounds the centred position to the nearest pixel: 75.5 spare pixels on the left
    // become 76.
    const int left = static_cast<int>((client.width() - kButtonWidth) * 0.5 + 0.5);
    renderButton_->setBounds(vlRect(left, 5, left + kButtonWidth, 5 + kButtonHeight));
    // The list starts 5 pixels below the button. In a client shorter than that its bottom is held
    // at its top, giving height 0 instead of a negative one.
    list_->setBounds(vlRect(0, 5 + kButtonHeight + 5, client.width(),
                            std::max(client.height(), 5 + kButtonHeight + 5)));
    requestRedraw();
}

bool LumiRenderPanel::onSize(vlEvent&) {
    layoutControls();
    return true;
}

bool LumiRenderPanel::draw(vlEvent&) {
    vlPaintDevice paint(this);
    drawBackground(paint);
    return true;
}

void LumiRenderPanel::reload(int32_t) {
    readQueue();
    refreshList();
}

void LumiRenderPanel::refreshList() {
    // A project saved since with another range shows the range it renders now.
    for (int i = 0; i < rowCount(); ++i)
        if (LumiLayer* row = list_->rowAt(i); row != nullptr && row->renderItem() != nullptr)
            showFrames(*row, row->renderItem()->projectPath.c_str());
    list_->layoutRows();
    list_->markForRedraw();
}

// The range is looked up from the project on each call, not kept in the entry. A project whose
// range can't be had shows an empty text.
void LumiRenderPanel::showFrames(LumiLayer& row, const std::string& projectPath) {
    int first = 0;
    int last = 0;
    row.framesText =
        queuedFrameRange(projectPath, &first, &last) ? renderQueueFrames(first, last) : "";
}

bool LumiRenderPanel::onCommand(vlEvent& event) {
    if (event.value == vlControl::kChangeBegins) return false;
    if (event.id == kRenderButton) {
        // A press during a run only clears the flag that the renderer watches; renderAll itself
        // restores the label and saves the queue once the renderer returns.
        if (rendering_ != 0) {
            rendering_ = 0;
            lastStopTime() = plat::monotonicMillis();
            return false;
        }
        // After a stop rendering_ is already 0 while the renderer may still be finishing, so this
        // test keeps another press from starting a run inside the first.
        if (insideRun_) return false;
        // The delay counts from the stop, not from the end of the run: stopped at 10000 ms, a
        // press at 12500 does nothing and one at 13001 starts.
        if (plat::monotonicMillis() - lastStopTime() > kRestartDelayMs) renderAll();
    } else if (event.id == kList) {
        list_->layoutRows();
    }
    return false;
}

void LumiRenderPanel::readQueue() {
    BatchRenderQueue queue;
    queue.readQueue(queuePath_.c_str());
    list_->deleteRows();
    // Each row selected as its entry was saved.
    for (int i = 0; i < queue.count(); ++i) {
        // Taken from the queue's entry because addItem clears the flag in the copy. The rows get
        // copies since the local queue goes away with this call.
        const bool selected = queue.item(i)->selected;
        addItem(std::make_unique<RenderItemUnit>(*queue.item(i)));
        selectRow(rowCount() - 1, selected);
    }
    list_->layoutRows();
}

// Rebuilds the queue from the rows in their present order, so the file follows the list. Rows
// without an entry are left out.
void LumiRenderPanel::writeQueue() {
    BatchRenderQueue queue;
    for (int i = 0; i < rowCount(); ++i)
        if (const RenderItemUnit* entry = item(i))
            queue.addItem(std::make_unique<RenderItemUnit>(*entry));
    queue.writeQueue(queuePath_.c_str());
}

// Adds the entry unselected and doesn't save the queue; a caller that wants it kept must call
// writeQueue. A null entry is ignored.
void LumiRenderPanel::addItem(std::unique_ptr<RenderItemUnit> item) {
    if (item == nullptr) return;
    item->selected = false;
    const std::string name = fileNamePart(item->projectPath.c_str());
    appendQueueRow(name, std::move(item));
    // Rows' command ids follow their places.
    list_->layoutRows();
}

// Returns false when the dialog is cancelled, with outputPath and outputType untouched, or when no
// path results. An edited entry supplies the format preselected in the dialog.
bool LumiRenderPanel::chooseOutput(const std::string& projectPath, const RenderItemUnit* editing,
                                   std::string& outputPath, int32_t& outputType) {
    // filter is an index into this list, not a format, and the indices shift by one when movies
    // are available. It stays 0 when the edited entry's format isn't offered.
    std::vector<int> types;
    if (movieOutputAvailable()) types.push_back(kOutputMov);
    for (int t : {kOutputTga, kOutputPng, kOutputJpg, kOutputJp2, kOutputBmp, kOutputTif})
        types.push_back(t);
    int filter = 0;
    if (editing != nullptr) {
        for (size_t i = 0; i < types.size(); ++i)
            if (types[i] == editing->outputType) filter = static_cast<int>(i);
    }
    const std::string suggested = fileNamePart(withoutThreeLetterExtension(projectPath));
    // The suggested name is the project's: the dialog opens beside the project, so that the
    // movie is written there unless the user goes elsewhere.
    std::error_code ec;
    const std::filesystem::path projectFolder = std::filesystem::path(projectPath).parent_path();
    // The error code overload keeps an unreadable folder from throwing; the dialog's folder is
    // then left as it was.
    if (!projectFolder.empty() && std::filesystem::is_directory(projectFolder, ec))
        setFileDialogFolder(projectFolder.string());
    vlFileChoice chosen;
    int type = types[static_cast<size_t>(filter)];
    if (!chosen.chooseSaveFile(static_cast<int>(types.size()), types.data(),
                               "OUTPUT: Specify the name of the saved movie/sequence",
                               suggested.c_str(), &type, &filter))
        return false;
    // The format travels in outputType, so the extension is dropped from the path: "/out/shot.png"
    // is kept as "/out/shot".
    outputPath = withoutThreeLetterExtension(chosen.copySlashPath());
    outputType = type;
    return !outputPath.empty();
}

bool LumiRenderPanel::chooseMovieSettings(const RenderItemUnit* editing,
                                          std::vector<uint8_t>& settings) {
    // An edited entry starts from its own settings, a new one from those last accepted in this
    // panel.
    const std::vector<uint8_t>& start =
        editing != nullptr ? editing->outputChunk : lastMovieSettings_;
    return chooseMovieCompression(start, settings);
}

// A row with an entry is edited and keeps its project, whatever useCurrentProject says; otherwise
// a new row is added. The list changes only after the dialogs are accepted and the paths fit, so
// an early return leaves the queue as it was.
void LumiRenderPanel::addProject(bool useCurrentProject, int row) {
    RenderItemUnit* editing = item(row);
    std::string projectPath;
    if (editing != nullptr) {
        projectPath = editing->projectPath.c_str();
    } else if (useCurrentProject) {
        OutputPanelHost* host = outputPanelHost();
        projectPath = host != nullptr ? host->projectFile() : std::string();
        if (projectPath.empty()) {
            alertMessage(kSaveFirst);
            return;
        }
    } else {
        vlFileChoice chosen;
        const int types[] = {kProjectFileType};
        if (!chosen.chooseOpenFileUntitled(1, types, "INPUT: Select a Stridemaker scene to render"))
            return;
        projectPath = chosen.copySlashPath();
    }
    if (projectPath.empty()) {
        plat::beep();
        return;
    }
    std::string outputPath;
    int32_t outputType = kOutputPng;
    if (!chooseOutput(projectPath, editing, outputPath, outputType)) return;
    std::vector<uint8_t> movieSettings;
    if (outputType == kOutputMov) {
        if (!chooseMovieSettings(editing, movieSettings)) return;
        lastMovieSettings_ = movieSettings;
    }

    auto entry = std::make_unique<RenderItemUnit>();
    // Paths the fixed-length fields would cut are refused rather than queued cut.
    entry->projectPath.assignNormalized(projectPath.c_str());
    entry->outputPath.assignNormalized(outputPath.c_str());
    if (entry->projectPath.isTruncated() || entry->outputPath.isTruncated()) {
        alertMessage("\rThe path is too long to be kept in the Render Queue.");
        return;
    }
    entry->outputType = outputType;
    entry->outputChunk = std::move(movieSettings);
    // An edited row gets a wholly new entry too, so it goes back to all text batches and waits to
    // be rendered again.
    entry->variableIndex = -1;
    entry->renderStatus = kRenderNotRendered;
    entry->completedRenderStatus = kRenderNotQueued;
    entry->selected = true;

    deselectRows();
    const std::string name = fileNamePart(projectPath);
    // The row is looked up again after the dialogs; editing serves here only to tell an edit from
    // an addition. If the row is gone, the entry is appended.
    if (LumiLayer* target = editing != nullptr ? list_->rowAt(row) : nullptr) {
        // The replaced entry goes with setRenderItem.
        target->setRenderItem(std::move(entry));
        target->nameText = name;
        showFrames(*target, projectPath);
        target->setSelectedFlag(true);
    } else {
        appendQueueRow(name, std::move(entry));
    }
    list_->layoutRows();
    list_->markForRedraw();
    writeQueue();
}

void LumiRenderPanel::removeSelected() {
    // Goes from the last row up, since a removal shifts the rows after it. Counting upwards,
    // removing row 1 would move row 2 into its place and the loop would pass over it.
    for (int i = rowCount() - 1; i >= 0; --i) {
        if (const RenderItemUnit* entry = item(i); entry != nullptr && entry->selected)
            list_->removeRowAt(i);
    }
    list_->layoutRows();
    list_->markForRedraw();
    writeQueue();
}

void LumiRenderPanel::editRenderOptions(int row) {
    RenderItemUnit* entry = item(row);
    if (entry == nullptr) return;
    runRenderOptionsDialog(*entry);
    writeQueue();
    list_->layoutRows();
}

// The batch number is set after the project is loaded and before applyTextBatch, which is called
// only for a number above 0. An empty path gives a new project and leaves the batch number alone.
void LumiRenderPanel::restoreUserProject(const std::string& path, int batch) {
    LumiSceneManager* manager = sceneManager();
    if (manager == nullptr) return;
    bool opened = false;
    newProject(*manager, path.empty() ? nullptr : path.c_str(), true, false, &opened, true, true);
    if (!path.empty()) manager->textVariableBatchNumber = batch;
    if (OutputPanelHost* host = outputPanelHost()) host->setProjectFile(path);
    if (!path.empty() && batch > 0)
        if (LumiObjectManager* objects = objectManager()) objects->applyTextBatch();
}

void LumiRenderPanel::renderAll() {
    int queued = 0;
    for (int i = 0; i < rowCount(); ++i)
        queued += item(i) != nullptr && item(i)->renderStatus == kRenderNotRendered ? 1 : 0;
    if (queued == 0) {
        noteNothingToRender(rowCount());
        return;
    }
    OutputPanelHost* host = outputPanelHost();
    // Asked before anything changes, because the run ends by loading the user's project again from
    // its file. A refusal leaves the rows and the button as they were.
    if (host != nullptr && !host->confirmClose()) {
        alertMessage(kCancelled);
        return;
    }
    const std::string userProject = host != nullptr ? host->projectFile() : std::string();
    LumiSceneManager* manager = sceneManager();
    const int userBatch = manager != nullptr ? manager->textVariableBatchNumber : 0;

    deselectRows();
    const std::string label = renderButton_->name();
    renderButton_->setText(kAbortLabel);
    rendering_ = 1;
    // The renderer works on copies, never on a row's own entry.
    std::vector<RenderItemUnit> snapshot;
    snapshot.reserve(static_cast<size_t>(rowCount()));
    // A row without an entry still gets a blank element, so that snapshot[i] and row i stay in
    // step.
    for (int i = 0; i < rowCount(); ++i)
        snapshot.push_back(item(i) != nullptr ? *item(i) : RenderItemUnit());

    int started = 0;
    int previous = -1;
    // Between frames the renderer keeps the windows alive: this button's clicks stop the run.
    insideRun_ = true;
    setRenderProgressWindow(renderButton_.get());
    for (size_t i = 0; i < snapshot.size() && rendering_ != 0; ++i) {
        const int row = static_cast<int>(i);
        if (previous >= 0) {
            selectRow(previous, false);
            list_->redrawTree(true);
        }
        // Fetched anew in each round rather than held, since events handled during a render may
        // change the rows. Entries already rendered, partial or failed are passed over.
        RenderItemUnit* entry = item(row);
        if (entry == nullptr || entry->renderStatus != kRenderNotRendered) continue;
        selectRow(row, true);
        // Saved before the renderer starts, so if the program ends during the render, the file
        // shows this entry as begun and not as still waiting.
        entry->renderStatus = kRenderRendering;
        entry->completedRenderStatus = kRenderedPartial;
        writeQueue();
        list_->redrawTree(true);

        const int result = renderer_ ? renderer_(snapshot[i], &rendering_) : -1;
        ++started;
        // -3 is a stop (the button or Escape), unless the project file is not there to open:
        // that is a failure, not a stop.
        std::error_code missing;
        // Escape can give -3 with rendering_ still 1: if the project file exists this counts as a
        // stop and the row becomes partial, if it doesn't, as an error. After the button has
        // cleared rendering_, -3 is a stop either way.
        const bool stopped =
            result == -3 && (rendering_ == 0 || std::filesystem::is_regular_file(
                                                    snapshot[i].projectPath.c_str(), missing));
        const int32_t outcome = stopped       ? kRenderedPartial
                                : result == 0 ? kRenderedOK
                                              : kRenderedError;
        // Looked up again because the row may have gone while the renderer handled events.
        entry = item(row);
        if (entry != nullptr) {
            entry->renderStatus = outcome;
            entry->completedRenderStatus = outcome;
        }
        list_->redrawTree(true);
        // A stop or an error ends the whole run. Later rows keep their waiting status and are
        // taken by the next run, and the row that ended this one stays selected, as previous isn't
        // set to it.
        if (outcome != kRenderedOK) break;
        previous = row;
    }
    setRenderProgressWindow(nullptr);
    insideRun_ = false;
    rendering_ = 0;
    renderButton_->setText(label.c_str());
    writeQueue();
    // No render was begun, so no other project was opened by the run and the user's own needs no
    // reloading.
    if (started == 0) {
        noteNothingToRender(rowCount());
        return;
    }
    restoreUserProject(userProject, userBatch);
    plat::beep();
    // The pause separates the two beeps and blocks this thread for 300 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    plat::beep();
    list_->layoutRows();
}
