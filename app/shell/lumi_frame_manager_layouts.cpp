// The frame manager's block, its layouts and the three workspace files.

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/frame_panels.h"
#include "app/shell/lumi_frame_manager.h"
#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "core/dyn_string.h"
#include "core/file_path.h"
#include "core/folders.h"
#include "core/gathered_notices.h"
#include "core/mem_cmd_io.h"
#include "platform/memory_block.h"
#include "project/project_blocks.h"
#include "project/version_signature.h"
#include "toolkit/vl_frame_window.h"
#include "toolkit/vl_panel.h"

namespace lumi_frame_manager_layouts_detail {

// Turns the frame manager's state into text lines and back, and keeps the layouts the frame window
// shows. Writing gives the window place, the panel places, the current layout and the UI states;
// reading sends each line to a registered handler. A layout being read waits in reading_ until
// adoptWorkspace moves it to the list of its type or makes it the current layout. The workspace
// files are read through the same handlers, with the manager itself on the reader's stack. A read
// must end with endBlockRead, and layouts reach the screen through showLayout, which checks them
// first.
constexpr const char* kWorkspaceItems[] = {"System Workspaces", "User Workspaces",
                                           "Button Workspaces"};

// The cast is not checked at run time: it holds because the handlers that use it are registered by
// this class and run on a LumiFrameManager.
LumiFrameManager* managerOf(CommandEnabler* self) {
    return static_cast<LumiFrameManager*>(self);
}

// Callers add and subtract in 64 bits and clamp here, because the same sum in 32 bits could
// overflow, which is undefined for signed numbers. A left of 2147483647 with a width of 100 stays
// at 2147483647.
int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A placement is a share of the layout area: a negative or unreadable one means nowhere in
// particular (zeros), and a share beyond the whole area is the whole area.
void takePlacement(std::array<double, 4>& place, const double values[4]) {
    // One bad value clears all four. The isfinite test is needed beside the sign test because a
    // comparison with NaN is false. So 0.2 0 1.5 1 becomes 0.2 0 1 1, while 0.2 -0.1 0.5 1 becomes
    // four zeros.
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(values[i]) || values[i] < 0) {
            place = {0, 0, 0, 0};
            return;
        }
    }
    for (int i = 0; i < 4; ++i)
        place[static_cast<size_t>(i)] = std::min(values[i], 1.0);
}

// A record copied through its own lines into another, a fresh one: 0, or the failing result.
int copyThroughLines(CommandEnabler& from, CommandEnabler& to) {
    // Both passes share this memory block: the record is written into it as text and the text is
    // then read by the other record. The copy therefore holds what the record's lines carry, and
    // nothing that is not written.
    plat::MemoryBlock block;
    if (!block.allocate(4096)) return -1;
    MemCmdIO out(&from);
    if (out.attachWrite(&block, 0) != 0) return -1;
    // The record's own lines: its "begin" line belongs to the file that holds it.
    if (from.writeCommands(&out) != 0) return -1;
    out.printLine("end %s\n", from.className());
    if (out.finishWrite() != 0) return -1;
    MemCmdIO in(&to);
    if (in.attachRead(&block, 0) != 0) return -1;
    const int r = in.loadObject(&to);
    // Here -3, the end of the input, counts as success; another result goes back to the caller as
    // it is.
    return r == -3 ? 0 : r;
}

// Null comes back both for no layout and for a copy that failed, so callers cannot tell the two
// apart. The copy is given no store here, unlike a layout made in readBegin.
std::unique_ptr<vlFrameTree> copyOfLayout(vlFrameTree* layout) {
    if (layout == nullptr) return nullptr;
    auto copy = std::make_unique<vlFrameTree>();
    return copyThroughLines(*layout, *copy) == 0 ? std::move(copy) : nullptr;
}

// Keeps the order, but leaves out empty entries and layouts that could not be copied, so the
// result may be shorter than the list given.
std::vector<std::unique_ptr<vlFrameTree>> copyOfLayouts(
    const std::vector<std::unique_ptr<vlFrameTree>>& layouts) {
    std::vector<std::unique_ptr<vlFrameTree>> copies;
    for (const auto& layout : layouts)
        if (auto copy = copyOfLayout(layout.get())) copies.push_back(std::move(copy));
    return copies;
}

}  // namespace lumi_frame_manager_layouts_detail

using namespace lumi_frame_manager_layouts_detail;

// --- the block ---

void LumiFrameManager::registerFrameManagerCommands() {
    // The command table is one static shared by all frame managers, so registration runs once per
    // process, in the first call, whichever manager makes it.
    static const bool registered = [this] {
        registerCommand("OrigScreenSize", readOrigScreenSize);
        registerCommand("WindowLocation", readWindowLocation);
        registerCommand("PanelLocation", readPanelLocation);
        registerCommand("begin", readBegin);
        registerCommand("end", readEnd);
        return true;
    }();
    (void)registered;
}

NameTable& LumiFrameManager::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

int LumiFrameManager::writeCommands(CommandIO* io) {
    // Comes before the records are written below, so that what it saves is part of this same
    // write.
    saveUIStates();
    // The location was recorded on this screen size (the current one once the window exists).
    io->printLine("OrigScreenSize %d %d\n", origScreenWidth, origScreenHeight);
    // The line holds the right and bottom edges, not the size; readWindowLocation subtracts them
    // again. Left 25, top 25, width 800 and height 600 are written as 25 25 825 625.
    io->printLine("WindowLocation %d %d %d %d\n", windowLeft, windowTop,
                  clampToInt32(int64_t{windowLeft} + windowWidth),
                  clampToInt32(int64_t{windowTop} + windowHeight));
    // Every panel's place, also before the panels exist: a save at start-up keeps them.
    for (int n = 0; n < kPanelCount; ++n) {
        // The %g format keeps six significant digits, so a third comes back as 0.333333.
        const auto& p = panelLocations[static_cast<size_t>(n)];
        io->printLine("PanelLocation %d  %g %g %g %g\n", n, p[0], p[1], p[2], p[3]);
    }
    // The layout and the UI states are nested objects, taken up again by readBegin. Without a
    // current layout nothing is written for it.
    if (currentLayout_ && currentLayout_->writeObject(io) != 0) return -1;
    for (auto& state : uiStates_) {
        if (state && state->writeObject(io) != 0) return -1;
    }
    // The results of the printLine calls above are not looked at one by one; a failure among them
    // shows here.
    return io->writeFailed() ? -1 : 0;
}

int LumiFrameManager::readOrigScreenSize(CommandIO* io, CommandEnabler* self) {
    int w = 0, h = 0;
    // Both numbers are read before either is stored, so a line cut short leaves the old screen
    // size whole.
    if (io->readInt(&w) != 0 || io->readInt(&h) != 0) return -1;
    managerOf(self)->origScreenWidth = w;
    managerOf(self)->origScreenHeight = h;
    return 0;
}

int LumiFrameManager::readWindowLocation(CommandIO* io, CommandEnabler* self) {
    int v[4] = {0, 0, 0, 0};
    for (int& x : v) {
        if (io->readInt(&x) != 0) return -1;
    }
    // Turns the edges back into a size: 25 25 825 625 gives 800 by 600. All four numbers have been
    // read by now, so a broken line changes nothing.
    const FrameLocation location{v[0], v[1], clampToInt32(int64_t{v[2]} - v[0]),
                                 clampToInt32(int64_t{v[3]} - v[1])};
    managerOf(self)->captureWindowLocation(&location);
    return 0;
}

int LumiFrameManager::readPanelLocation(CommandIO* io, CommandEnabler* self) {
    int number = 0;
    double values[4] = {0, 0, 0, 0};
    if (io->readInt(&number) != 0) return -1;
    for (double& v : values) {
        if (io->readDouble(&v) != 0) return -1;
    }
    // A number outside 0 to 16 is passed over as a success, after its values have been read. The
    // check must stand before the array is indexed.
    if (number < 0 || number >= kPanelCount) return 0;
    takePlacement(managerOf(self)->panelLocations[static_cast<size_t>(number)], values);
    return 0;
}

// Opens a nested object by putting it on the reader's stack, so that the lines after it go there.
// A layout is made new and owned by reading_, and its store lets it come back through
// adoptWorkspace. A UI state is read straight into the existing record, which is why keepRecords
// has to copy those records beforehand. An unknown class name fails the line.
int LumiFrameManager::readBegin(CommandIO* io, CommandEnabler* self) {
    LumiFrameManager* manager = managerOf(self);
    std::string cls;
    if (io->readTokenText(cls) != 0) return -1;
    if (cls == "vlFrameTree") {
        auto tree = std::make_unique<vlFrameTree>();
        tree->setStore(manager);
        io->pushObject(tree.get());
        manager->reading_.push_back(std::move(tree));
        return 0;
    }
    for (auto& state : manager->uiStates_) {
        if (state && cls == state->className()) {
            io->pushObject(state.get());
            return 0;
        }
    }
    return -1;
}

// The name must be this manager's own class, or the stack stays as it is. Taking the manager off
// the stack also ends the loop in loadWorkspaces.
int LumiFrameManager::readEnd(CommandIO* io, CommandEnabler* self) {
    std::string cls;
    if (io->readTokenText(cls) != 0 || cls != self->className()) return -1;
    io->popObject();
    return 0;
}

void LumiFrameManager::adoptWorkspace(vlFrameTree* tree) {
    // The layout is found by its address. One that is not in reading_ is not owned here and is
    // left alone.
    auto it = std::find_if(reading_.begin(), reading_.end(),
                           [tree](const auto& t) { return t.get() == tree; });
    if (it == reading_.end()) return;
    // Ownership is taken out before the erase, which would otherwise destroy the layout about to
    // be filed.
    std::unique_ptr<vlFrameTree> owned = std::move(*it);
    reading_.erase(it);
    owned->setStore(nullptr);
    // The list a layout joins is its own type's, whatever file it stands in.
    switch (owned->treeType) {
        case vlFrameTree::treeSystem:
            appendSystemWorkspace(std::move(owned));
            break;
        case vlFrameTree::treeUser:
            appendUserWorkspace(std::move(owned));
            break;
        case vlFrameTree::treeButton:
            appendButtonWorkspace(std::move(owned));
            break;
        default:
            // A recorded layout replaces the current one as it stands: recording the live state
            // first would overwrite the location this same block has just given.
            currentLayout_ = std::move(owned);
            break;
    }
}

// Destroys layouts still waiting for their end, so the reader's stack must no longer point to
// them: loadWorkspaces empties its stack first.
void LumiFrameManager::endBlockRead() {
    reading_.clear();
}

// Copies, not the records themselves: a read that is not refused keeps what it gave on top of
// them, as it always did.
class LumiFrameManager::KeptRecords : public KeptProjectRecords {
  public:
    // Layouts and UI states are copied through their lines, the rest as plain values.
    explicit KeptRecords(LumiFrameManager& manager)
        : manager_(manager),
          screen_{manager.origScreenWidth, manager.origScreenHeight},
          window_{manager.windowLeft, manager.windowTop, manager.windowWidth, manager.windowHeight},
          panelLocations_(manager.panelLocations),
          currentLayout_(copyOfLayout(manager.currentLayout_.get())),
          systemWorkspaces_(copyOfLayouts(manager.systemWorkspaces_)),
          userWorkspaces_(copyOfLayouts(manager.userWorkspaces_)) {
        for (size_t i = 0; i < buttonWorkspaces_.size(); ++i)
            buttonWorkspaces_[i] = copyOfLayout(manager.buttonWorkspaces_[i].get());
        for (int n = 0; n < kPanelCount; ++n) {
            vlUIState* state = manager.uiState(n);
            const PanelMaker* maker = manager.makers_.maker(n);
            // A panel without a record, or without a way to make a fresh one, gets no copy;
            // putBack then leaves its live record alone.
            if (state == nullptr || maker == nullptr || !maker->makeUIState) continue;
            std::unique_ptr<vlUIState> copy = maker->makeUIState();
            if (copy != nullptr && copyThroughLines(*state, *copy) == 0)
                uiStates_[static_cast<size_t>(n)] = std::move(copy);
        }
    }

    // Moves the copies out, so it works once: a second call would put back empty lists and no
    // current layout. UI-state pointers taken earlier from the manager are invalid afterwards
    // where a record was replaced.
    void putBack() override {
        LumiFrameManager& m = manager_;
        m.origScreenWidth = screen_[0];
        m.origScreenHeight = screen_[1];
        m.windowLeft = window_[0];
        m.windowTop = window_[1];
        m.windowWidth = window_[2];
        m.windowHeight = window_[3];
        m.panelLocations = panelLocations_;
        m.currentLayout_ = std::move(currentLayout_);
        m.systemWorkspaces_ = std::move(systemWorkspaces_);
        m.userWorkspaces_ = std::move(userWorkspaces_);
        m.buttonWorkspaces_ = std::move(buttonWorkspaces_);
        for (size_t n = 0; n < uiStates_.size(); ++n)
            if (uiStates_[n] != nullptr) m.uiStates_[n] = std::move(uiStates_[n]);
        m.rebuildWorkspaceMenus();
    }

  private:
    // Held by reference, so the manager must still exist when putBack is called.
    LumiFrameManager& manager_;
    std::array<int32_t, 2> screen_;
    std::array<int32_t, 4> window_;
    std::array<std::array<double, 4>, kPanelCount> panelLocations_;
    std::unique_ptr<vlFrameTree> currentLayout_;
    std::vector<std::unique_ptr<vlFrameTree>> systemWorkspaces_;
    std::vector<std::unique_ptr<vlFrameTree>> userWorkspaces_;
    std::array<std::unique_ptr<vlFrameTree>, kButtonSlots> buttonWorkspaces_;
    std::array<std::unique_ptr<vlUIState>, kPanelCount> uiStates_;
};

std::unique_ptr<KeptProjectRecords> LumiFrameManager::keepRecords() {
    return std::make_unique<KeptRecords>(*this);
}

// --- recording and using layouts ---

std::unique_ptr<vlFrameTree> LumiFrameManager::copyOfLiveLayout() {
    // Null without a frame window, without a tree or with a tree that has no root. Callers take
    // that as nothing to record and keep what they have.
    vlFrameTree* live = frameWindow_ ? frameWindow_->currentTree() : nullptr;
    if (live == nullptr || live->root() == nullptr) return nullptr;
    return std::make_unique<vlFrameTree>(*live, 1.0, 1.0, live->root()->currentRect());
}

// The live state is recorded first and the given layout set last, so the given one wins over the
// live copy. It is taken even without a frame window.
void LumiFrameManager::syncFrameLayout(std::unique_ptr<vlFrameTree> layout) {
    if (frameWindow_) {
        captureWindowLocation(nullptr);
        for (int n = 0; n < kPanelCount; ++n) {
            auto& place = panelLocations[static_cast<size_t>(n)];
            vlPanel* h = holder(n, true);
            // A panel not made in this run keeps the place recorded for it.
            if (h == nullptr) continue;
            const double values[4] = {h->layoutValue(0), h->layoutValue(1), h->layoutValue(2),
                                      h->layoutValue(3)};
            takePlacement(place, values);
        }
        if (auto live = copyOfLiveLayout()) currentLayout_ = std::move(live);
    }
    if (layout) currentLayout_ = std::move(layout);
}

void LumiFrameManager::adoptLayout(vlFrameTree* layout) {
    if (layout == nullptr) {
        layout = frameWindow_ ? frameWindow_->currentTree() : nullptr;
        if (layout == nullptr) return;
        captureWindowLocation(nullptr);
    }
    // More than a shortcut: replacing currentLayout_ would free the very layout passed in, which
    // useWorkspace still shows and reads after this call.
    if (layout == currentLayout_.get()) return;
    const vlRect reference = layout->root() != nullptr ? layout->root()->currentRect() : vlRect();
    currentLayout_ = std::make_unique<vlFrameTree>(*layout, 1.0, 1.0, reference);
}

void LumiFrameManager::resetLayout() {
    // An existing current layout is simply shown again. Only when there is none does the live one
    // stand in, and if that is missing too, showLayout gets null and uses the default layout.
    if (!currentLayout_) {
        currentLayout_ = copyOfLiveLayout();
        if (currentLayout_) currentLayout_->name = "Current";
    }
    showLayout(currentLayout_.get());
    rebuildWorkspaceMenus();
}

bool LumiFrameManager::layoutIsUsable(vlFrameTree& layout) {
    if (!layout.isValid()) return false;
    std::bitset<kPanelCount> seen;
    const bool panelsMade = !holders_.empty();
    return vlFrameTree::visitPreorder(layout.root(), [&](vlFrameTreeNode& node) {
        for (int32_t n : node.panelNumbers) {
            // The range test must come first, since the number then indexes kFramePanels and the
            // bitset. Panel numbers 1, 3, 1 are refused at the second 1, even when they stand in
            // different nodes.
            if (n < 0 || n >= kPanelCount || kFramePanels[n].reserved) return false;
            if (seen.test(static_cast<size_t>(n))) return false;
            // Before the panels are made no holder exists, so the layout is then judged by its
            // numbers alone.
            if (panelsMade && holder(n, true) == nullptr) return false;
            seen.set(static_cast<size_t>(n));
        }
        return true;
    });
}

void LumiFrameManager::showLayout(vlFrameTree* layout) {
    if (!frameWindow_) return;
    // The check stands here and not in adoptWorkspace, so a layout read from a file can sit in a
    // list and still be refused when it is to be shown.
    if (layout != nullptr && layoutIsUsable(*layout)) {
        frameWindow_->useTree(*layout, this, kPanelCount);
    } else {
        // A layout that breaks the rules, or none: the default layout of every panel.
        vlFrameTree none;
        frameWindow_->useTree(none, this, kPanelCount);
        // Every panel is a tab of one frame then: the 3D Preview is the one in front.
        bringPanelToFront(1);
    }
    frameWindow_->markForRedraw();
}

// The layout stays the caller's: adoptLayout takes a copy, and the original is used to the end of
// this method, so it must live that long.
void LumiFrameManager::useWorkspace(vlFrameTree* layout) {
    if (layout == nullptr) return;
    adoptLayout(layout);
    showLayout(layout);
    const PanelMaker* preview = makers_.maker(1);
    vlPanelChild* previewPanel = panel(1);
    // A view type of 0 leaves the preview panel as it is.
    if (layout->threeDViewType != 0 && preview != nullptr && previewPanel != nullptr &&
        preview->applyViewSettings) {
        // The cameras stay as the panel has them.
        PreviewViewSettings settings;
        settings.viewType = layout->threeDViewType;
        settings.horizSplit = layout->threeDHorizSplit;
        settings.vertSplit = layout->threeDVertSplit;
        preview->applyViewSettings(*previewPanel, settings);
        if (preview->refresh) preview->refresh(*previewPanel);
    }
}

void LumiFrameManager::useSystemWorkspace(int position) {
    // A position outside the list gives null, which useWorkspace ignores.
    useWorkspace(systemWorkspace(position));
}

void LumiFrameManager::useUserWorkspace(int position) {
    useWorkspace(userWorkspace(position));
}

vlFrameTree* LumiFrameManager::systemWorkspace(int i) {
    return i >= 0 && i < systemCount() ? systemWorkspaces_[static_cast<size_t>(i)].get() : nullptr;
}

vlFrameTree* LumiFrameManager::userWorkspace(int i) {
    return i >= 0 && i < userCount() ? userWorkspaces_[static_cast<size_t>(i)].get() : nullptr;
}

vlFrameTree* LumiFrameManager::buttonWorkspace(int slot) {
    return slot >= 0 && slot < kButtonSlots ? buttonWorkspaces_[static_cast<size_t>(slot)].get()
                                            : nullptr;
}

void LumiFrameManager::readPreviewViews(vlFrameTree& layout, bool withSplits) {
    const PanelMaker* preview = makers_.maker(1);
    vlPanelChild* previewPanel = panel(1);
    // Without the panel or its reader, the layout keeps the view values it already has.
    if (previewPanel == nullptr || preview == nullptr || !preview->readViewSettings) return;
    PreviewViewSettings settings;
    preview->readViewSettings(*previewPanel, settings);
    layout.threeDViewType = settings.viewType;
    for (int i = 0; i < 4; ++i)
        layout.threeDCameras[i] = settings.cameras[i];
    // Without this, as in saveNamedWorkspace, the split fractions stay as they are in the layout.
    if (withSplits) {
        layout.threeDHorizSplit = settings.horizSplit;
        layout.threeDVertSplit = settings.vertSplit;
    }
}

void LumiFrameManager::setButtonWorkspace(int slot, std::unique_ptr<vlFrameTree> tree) {
    if (slot < 0 || slot >= kButtonSlots) return;
    // A layout assigned to a button takes the 3D Preview's viewports as they are, with their
    // split fractions.
    if (tree) readPreviewViews(*tree, true);
    // The type decides the list a layout joins when read back, so whatever it was before, it must
    // become a button layout here. A null tree empties the slot.
    if (tree) tree->treeType = vlFrameTree::treeButton;
    buttonWorkspaces_[static_cast<size_t>(slot)] = std::move(tree);
}

namespace lumi_frame_manager_layouts_detail {

// Finds the first exact match, with case counting. The position is written only on a match;
// saveNamedWorkspace relies on its -1 staying when there is none.
bool findIn(const std::vector<std::unique_ptr<vlFrameTree>>& list, const std::string& name,
            int* position) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] && list[i]->name == name) {
            if (position != nullptr) *position = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

}  // namespace lumi_frame_manager_layouts_detail

bool LumiFrameManager::findSystemWorkspace(const std::string& name, int* position) const {
    return findIn(systemWorkspaces_, name, position);
}

bool LumiFrameManager::findUserWorkspace(const std::string& name, int* position) const {
    return findIn(userWorkspaces_, name, position);
}

bool LumiFrameManager::findButtonWorkspace(const std::string& name, int* position) const {
    for (int i = 0; i < kButtonSlots; ++i) {
        const auto& slot = buttonWorkspaces_[static_cast<size_t>(i)];
        if (slot && slot->name == name) {
            if (position != nullptr) *position = i;
            return true;
        }
    }
    return false;
}

void LumiFrameManager::saveNamedWorkspace(const std::string& name, bool system) {
    std::unique_ptr<vlFrameTree> layout = copyOfLiveLayout();
    if (!layout) return;
    int position = -1;
    int replacedKind = -1;
    // The user list is searched first, and the system list only when no user layout has the name.
    if (findUserWorkspace(name, &position)) {
        userWorkspaces_.erase(userWorkspaces_.begin() + position);
        replacedKind = kUser;
    } else if (findSystemWorkspace(name, &position)) {
        systemWorkspaces_.erase(systemWorkspaces_.begin() + position);
        replacedKind = kSystem;
    }
    layout->name = name;
    readPreviewViews(*layout, false);
    layout->treeType = system ? vlFrameTree::treeSystem : vlFrameTree::treeUser;
    auto& list = system ? systemWorkspaces_ : userWorkspaces_;
    // A replaced layout gives its position to the new one. In a list of five, number 4 is removed
    // and the new one goes in at 4 again. If it moves to the other list and that holds only two,
    // min(4, 2) puts it at the end.
    const size_t at =
        position >= 0 ? std::min(static_cast<size_t>(position), list.size()) : list.size();
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(layout));
    const int kind = system ? kSystem : kUser;
    saveWorkspace(kind);
    // The file of the list that lost its layout follows, or the old layout comes back with it.
    if (replacedKind >= 0 && replacedKind != kind) saveWorkspace(replacedKind);
    rebuildWorkspaceMenus();
}

void LumiFrameManager::deleteUserWorkspace(int i) {
    vlFrameTree* layout = userWorkspace(i);
    // Without prompts the question counts as answered No, so nothing is deleted.
    if (layout == nullptr || env_.prompts == nullptr) return;
    if (!env_.prompts->askYesNo("\rAre you sure you want to delete '" + layout->name + "'?"))
        return;
    // The layout pointer is dead after this line. Only the list in memory changes here; the file
    // follows when saveWorkspace writes it.
    userWorkspaces_.erase(userWorkspaces_.begin() + i);
    rebuildWorkspaceMenus();
}

void LumiFrameManager::deleteAllWorkspaces() {
    systemWorkspaces_.clear();
    userWorkspaces_.clear();
    for (auto& slot : buttonWorkspaces_)
        slot.reset();
    // The next button layout read must start again at the first slot.
    buttonAppendSlot_ = 0;
    rebuildWorkspaceMenus();
}

void LumiFrameManager::appendSystemWorkspace(std::unique_ptr<vlFrameTree> layout) {
    if (layout) systemWorkspaces_.push_back(std::move(layout));
}

void LumiFrameManager::appendUserWorkspace(std::unique_ptr<vlFrameTree> layout) {
    if (layout) userWorkspaces_.push_back(std::move(layout));
}

void LumiFrameManager::appendButtonWorkspace(std::unique_ptr<vlFrameTree> layout) {
    if (!layout) return;
    // Button layouts take the slots in order; an empty one holds its slot until the read ends.
    // There are eight buttons: a ninth layout has nowhere to go.
    if (buttonAppendSlot_ < kButtonSlots)
        buttonWorkspaces_[static_cast<size_t>(buttonAppendSlot_++)] = std::move(layout);
}

void LumiFrameManager::toggleZoomedFrame(vlFrameTreeNode* node) {
    // A saved layout is itself the sign that a frame is zoomed. It is moved out first, so the zoom
    // has ended before the old layout is shown, and the local owner keeps it alive during the
    // call. The node plays no part on the way back.
    if (savedLayout_) {
        std::unique_ptr<vlFrameTree> saved = std::move(savedLayout_);
        useWorkspace(saved.get());
        return;
    }
    vlFrameTree* live = frameWindow_ ? frameWindow_->currentTree() : nullptr;
    if (node == nullptr || live == nullptr || live->root() == nullptr) return;
    // The copy must be taken before the single frame is shown, as the live layout is a different
    // one afterwards.
    savedLayout_ = copyOfLiveLayout();
    vlFrameTree alone(*node, live->root()->currentRect());
    useWorkspace(&alone);
}

// --- workspace files ---

std::string LumiFrameManager::workspacePath(int kind) const {
    // An unknown kind gives an empty path, on which saveWorkspace returns false without a message.
    // The test also guards the index into kWorkspaceItems, whose order must match WorkspaceKind.
    if (kind < 0 || kind > 2) return std::string();
    DynString item;
    versionedItemName(item, kProductName, kWorkspaceItems[kind]);
    FilePath path;
    appDataFolder(path, item.c_str());
    return path.c_str();
}

void LumiFrameManager::saveWorkspaces(int kind) {
    saveWorkspace(kind);
}

bool LumiFrameManager::saveWorkspace(int kind) {
    const std::string path = workspacePath(kind);
    if (path.empty()) return false;
    AFileIO io(this, false);
    int result = io.openWrite(path.c_str());
    if (result == 0) {
        // A button layout's slot is known only from its place in the file, so an empty slot is
        // written as an empty layout. With layouts in slots 0 and 2, the file holds three places
        // up to there; without the filler, the second layout would come back in slot 1.
        if (kind == kButton) {
            for (auto& slot : buttonWorkspaces_) {
                if (slot) {
                    result |= slot->writeObject(&io);
                } else {
                    vlFrameTree empty;
                    empty.treeType = vlFrameTree::treeButton;
                    result |= empty.writeObject(&io);
                }
            }
        } else {
            for (auto& layout : kind == kSystem ? systemWorkspaces_ : userWorkspaces_)
                result |= layout->writeObject(&io);
        }
        // The file is closed even after a failed write, and an earlier failure is not overwritten
        // by the result of closing.
        const int closed = io.closeWrite();
        if (result == 0) result = closed;
    }
    if (result != 0) {
        const std::string text = "\rUnable to open '" + path +
                                 "' file for writing.\r\rSettings may not be saved properly.";
        alertMessage(text.c_str());
        return false;
    }
    return true;
}

void LumiFrameManager::loadWorkspaces(int kind) {
    if (kind < 0 || kind > 2) return;
    // The list is emptied before the file is opened, so a file that cannot be read leaves it
    // empty.
    if (kind == kButton) {
        for (auto& slot : buttonWorkspaces_)
            slot.reset();
        buttonAppendSlot_ = 0;
    } else {
        (kind == kSystem ? systemWorkspaces_ : userWorkspaces_).clear();
    }
    const std::string path = workspacePath(kind);
    AFileIO io(this, false);
    // A damaged file tells its lines in one notice, not one per line, each with its line.
    GatheredNotices notices(path);
    notices.tellLines();
    if (io.openRead(path.c_str()) == 0) {
        // Handlers put nested objects on the stack and take them off, so the depth tells when the
        // manager's own block has ended.
        const int base = io.stackDepth();
        io.pushObject(this);
        while (io.stackDepth() > base && io.hasMore()) {
            // Cleared for each line, or a message from an earlier line would be told again.
            commandErrorText[0] = 0;
            const int r = io.processNext();
            if (commandErrorText[0] != 0) alertMessage(commandErrorText);
            // A failed line is reported and passed; the end of the input ends the read.
            if (r == -3 || (r != 0 && r != -1)) break;
        }
        // An input that stops early can leave the manager and unfinished layouts on the stack.
        // They come off before endBlockRead destroys those layouts.
        while (io.stackDepth() > base)
            io.popObject();
    }
    endBlockRead();
    notices.tell();
    // Runs for every kind, also when the file could not be opened.
    fillButtonSlots();
}
