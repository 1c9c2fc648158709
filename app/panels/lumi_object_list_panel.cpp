#include "app/panels/lumi_object_list_panel.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <set>

#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "app/anim_panels/layer_list.h"
#include "app/controls/lumi_tool_shelf.h"
#include "app/dialogs/lumi_prompts.h"
#include "app/views/lumi_scene_view.h"
#include "core/dyn_array.h"
#include "core/system_utils.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "platform/draw/canvas.h"
#include "project/lumi_scene_manager.h"
#include "scene/camera_state.h"
#include "scene/camera_x.h"
#include "scene/dag_node.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "scene/standard_view.h"
#include "scene/undo_checkpoints.h"
#include "scene/undo_history.h"
#include "scene/undo_slot.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace object_list_panel_detail {

std::function<bool(const std::string&, std::string&)>& namePrompt() {
    static std::function<bool(const std::string&, std::string&)> prompt;
    return prompt;
}

constexpr plat::Rgb kSplitterGrey{60, 60, 60};
constexpr plat::Rgb kGripColor{0xFF, 0xFF, 0xFF};

// A view-set button: a numbered square, dark while its set is filled.
class ViewSetButton : public vlPictureButton {
  public:
    ViewSetButton(vlWindow* parent, int32_t id, int number)
        : vlPictureButton(vlRect(0, 0, 20, 20), parent, id, 0, 0, 0, 20, 20), number_(number) {}
    bool draw(vlEvent&) override {
        vlPaintDevice device(this);
        vlOffscreenDevice off(this);
        plat::Canvas* c = off.dc();
        if (c == nullptr) return false;
        const bool on = isDown();
        const plat::Rgb face = on ? plat::Rgb{0x30, 0x50, 0x90} : plat::Rgb{0xDC, 0xDC, 0xDC};
        c->fillRect(0, 0, 20, 20, face);
        c->frameRect(0, 0, 20, 20, plat::Rgb{0x60, 0x60, 0x60});
        const plat::FontChoice font{"Arial", 11, true, false};
        c->drawText(std::to_string(number_), font,
                    on ? plat::Rgb{0xFF, 0xFF, 0xFF} : plat::Rgb{0x40, 0x40, 0x40}, 6, 3, 20, 20,
                    0);
        off.copyTo(&device);
        return false;
    }

  private:
    int number_;
};

}  // namespace object_list_panel_detail

namespace olp = object_list_panel_detail;

namespace object_list_panel_detail {

LumiObjectListPanel* openPanel() {
    return dynamic_cast<LumiObjectListPanel*>(projectPanel(kObjectListPanel));
}

Camera* previewCameraOf(SceneX* scene) {
    return scene != nullptr
               ? dynamic_cast<Camera*>(scene->findMember(LumiObjectListPanel::kPreviewCamera))
               : nullptr;
}

// Where the preview's camera stood when a level was recorded. The refit after an edit (a drag,
// an Object Controls field, a conversion) takes no level of its own: the edit's level gives the
// camera back with the members, and Redo the refitted one, whatever frame is shown then.
class PreviewCameraPlacement : public UndoSideValue {
  public:
    PreviewCameraPlacement(const Camera& camera, uint64_t level) : level_(level) {
        camera.storeState(state_, true);
    }
    std::unique_ptr<UndoSideValue> restore() override {
        LumiSceneManager* manager = sceneManager();
        Camera* camera = previewCameraOf(manager != nullptr ? manager->scene() : nullptr);
        if (camera == nullptr) return nullptr;
        LumiObjectListPanel* panel = openPanel();
        auto replaced = std::make_unique<PreviewCameraPlacement>(*camera, level_);
        camera->loadState(state_, true);
        if (panel != nullptr) panel->previewCameraGivenBack();
        return replaced;
    }
    // The count of levels recorded by then: a level newer than the preview's last framing is an
    // edit the preview has not been refitted after.
    uint64_t level() const { return level_; }

  private:
    CameraState state_;
    uint64_t level_;
};

std::unique_ptr<UndoSideValue> previewCameraForLevel(const UndoHistory* history) {
    LumiSceneManager* manager = sceneManager();
    SceneX* scene = manager != nullptr ? manager->scene() : nullptr;
    Camera* camera = previewCameraOf(scene);
    LumiObjectListPanel* panel = openPanel();
    if (camera == nullptr || scene->undoHistory() != history || panel == nullptr) return nullptr;
    return std::make_unique<PreviewCameraPlacement>(*camera, panel->notePreviewLevel());
}

}  // namespace object_list_panel_detail

LumiObjectListPanel::LumiObjectListPanel(const vlRect& bounds, vlWindow* parent,
                                         LumiTrackManager* manager)
    : vlPanelChild(bounds, parent, "LumiObjectListPanel", true, false, false, false, false),
      manager_(manager) {
    if (manager_ == nullptr && sceneManager() != nullptr) manager_ = sceneManager()->trackManager();
    create();
    setDescription("This panel lists every object in the scene");
    setHint(
        "Drag layers onto a Set to assign them to that Set.\r\rDouble click a layer to change its "
        "name.\r\rThe red layer is the primary selection.\rThe green layers are secondary "
        "selections.");
    buildControls();
    layout();
    attachScene(scene());
    registerProjectPanel(kObjectListPanel, this);
    setUndoSideValueSource(UndoSideValueKind::panelViewCamera, olp::previewCameraForLevel);
    // The rebuilds that notifications leave pending run at idle, focused or not.
    requestIdle(this, true);
}

LumiObjectListPanel::~LumiObjectListPanel() {
    if (projectPanel(kObjectListPanel) == this) {
        registerProjectPanel(kObjectListPanel, nullptr);
        setUndoSideValueSource(UndoSideValueKind::panelViewCamera, nullptr);
    }
}

LumiTrackManager* LumiObjectListPanel::tracks() {
    if (manager_ == nullptr && sceneManager() != nullptr) {
        manager_ = sceneManager()->trackManager();
        if (layerList_ != nullptr) layerList_->setManager(manager_);
    }
    return manager_;
}

SceneX* LumiObjectListPanel::scene() const {
    if (manager_ != nullptr && manager_->mainScene() != nullptr) return manager_->mainScene();
    return sceneManager() != nullptr ? sceneManager()->scene() : nullptr;
}

void LumiObjectListPanel::buildControls() {
    vlRect client;
    clientRect(&client);
    const int w = std::max(client.width(), 60);
    toolShelf_ = std::make_unique<LumiToolShelf>(vlRect(5, 5, std::max(5, w - 5), 41), this, 1,
                                                 false, false, false);
    for (int number : {4, 6, 8})
        toolShelf_->createButton(number);
    toolShelf_->addSeparator(LumiToolShelf::kSeparatorWidth);
    toolShelf_->createButton(20);
    toolShelf_->addSeparator(LumiToolShelf::kSeparatorWidth);
    toolShelf_->createButton(28);
    toolShelf_->addSeparator(LumiToolShelf::kSeparatorWidth);
    toolShelf_->createButton(34);
    toolShelf_->relayout();

    // The preview makes its OpenGL surface when first drawn, not while the panel is hidden.
    preview_ =
        std::make_unique<LumiSceneView>(vlRect(0, kPreviewTop, w, kPreviewTop + previewHeight_),
                                        this, kPreviewId, kPreviewCamera, false, false, false);
    preview_->setEditable(false);
    preview_->setEscapeDeselects(false);
    // It shows every object whatever its visibility, nulls aside, and follows them by default.
    preview_->setShowHidden(true);
    preview_->setSkipNullObjects(true);
    preview_->setAutoFit(true);
    // A large scene's preview draws between inputs: the panel answers while it fills in.
    preview_->setTrianglesPerSlice(LumiSceneView::kTrianglesPerSlice);
    toolShelf_->addView(preview_.get());

    viewSetsCaption_ = std::make_unique<vlCaption>(vlRect(0, 0, 60, 20), this, "View Sets:", 0, 0,
                                                   nullptr, false, 0, 0, nullptr, 0);
    for (int i = 0; i < kViewSetCount; ++i) {
        auto button = std::make_unique<olp::ViewSetButton>(this, kFirstViewSetId + i, i + 1);
        button->setPicture1(20581 + i);
        button->setPicture2(20589 + i);
        button->setTooltip(kEmptySetTooltip, false);
        viewSetButtons_.push_back(std::move(button));
        buttonTooltip_[static_cast<size_t>(i)] = kEmptySetTooltip;
    }
    separator_ = std::make_unique<vlFill>(vlRect(0, 0, w, 1), this, vlColor(0, 0, 0, 0), false);
    layerList_ = std::make_unique<LumiLayerList>(vlRect(0, 0, w, 100), this, kLayerListId,
                                                 LumiLayerList::ObjectList, manager_);
    layerList_->setOwnerReport([this](int value) { layerListReport(value); });
    toolShelf_->selectMode(0);
    toolShelf_->selectTool(4, -1, true);
}

void LumiObjectListPanel::layout() {
    vlRect client;
    clientRect(&client);
    const int w = client.width();
    const int h = client.height();
    if (preview_ != nullptr)
        preview_->setBounds(vlRect(0, kPreviewTop, w, kPreviewTop + previewHeight_));
    const int captionTop = previewHeight_ + 54;
    if (viewSetsCaption_ != nullptr)
        viewSetsCaption_->setBounds(vlRect(w - 225, captionTop, w - 165, captionTop + 20));
    for (size_t i = 0; i < viewSetButtons_.size(); ++i) {
        const int x = w - 165 + 20 * static_cast<int>(i);
        viewSetButtons_[i]->setBounds(vlRect(x, previewHeight_ + 51, x + 20, previewHeight_ + 71));
    }
    if (separator_ != nullptr)
        separator_->setBounds(vlRect(0, previewHeight_ + 75, w, previewHeight_ + 76));
    if (layerList_ != nullptr)
        layerList_->setBounds(vlRect(0, previewHeight_ + 76, w, std::max(h, previewHeight_ + 77)));
    markForRedraw();
}

bool LumiObjectListPanel::onSize(vlEvent&) {
    layout();
    return true;
}

bool LumiObjectListPanel::draw(vlEvent&) {
    vlPaintDevice device(this);
    vlOffscreenDevice off(this);
    if (plat::Canvas* c = off.dc()) {
        vlRect client;
        clientRect(&client);
        drawBackground(off);
        const int top = previewHeight_ + kPreviewTop;
        c->fillRect(0, top, client.width(), top + kSplitterBand, olp::kSplitterGrey);
        const int mid = client.width() / 2;
        c->setPen(olp::kGripColor, 1);
        for (int dy : {1, 3}) {
            c->moveTo(mid - 5, top + dy);
            c->lineTo(mid + 5, top + dy);
        }
        off.copyTo(&device);
    }
    return false;
}

// --- the splitter under the preview ---

bool LumiObjectListPanel::onMouseDown(vlEvent& event) {
    const int y = event.point.y();
    const int top = previewHeight_ + kPreviewTop;
    if (y >= top && y <= top + kSplitterBand) {
        draggingSplitter_ = true;
        captureMouse();
        grabOffset_ = y - top;
    }
    return true;
}

bool LumiObjectListPanel::onMouseMove(vlEvent& event) {
    if (!draggingSplitter_) {
        // The up-and-down arrows over the splitter band, the arrow elsewhere.
        const int top = previewHeight_ + kPreviewTop;
        const int y = event.point.y();
        setCursorById(y >= top && y <= top + kSplitterBand ? kSplitterCursor : -1);
        return true;
    }
    vlRect client;
    clientRect(&client);
    int height = event.point.y() - kPreviewTop - grabOffset_;
    height = std::max(height, 20);
    // The rows keep room for at least four of them and the strip.
    height = std::min(height, client.height() - 121);
    previewHeight_ = height;
    layout();
    return true;
}

bool LumiObjectListPanel::onMouseUp(vlEvent&) {
    setCursorById(-1);
    if (draggingSplitter_) releaseMouse();
    draggingSplitter_ = false;
    return true;
}

// --- commands ---

bool LumiObjectListPanel::onCommand(vlEvent& event) {
    if (event.value == vlControl::kChangeBegins) return true;
    const int id = event.id;
    // Control+G and Control+Shift+G of the program reach the list through the panel.
    if (id == LumiLayerList::kGroupId) {
        groupSelected();
        return true;
    }
    if (id == LumiLayerList::kUngroupId) {
        ungroupSelected(true);
        return true;
    }
    if (id >= kFirstViewSetId && id < kFirstViewSetId + kViewSetCount) {
        const int index = id - kFirstViewSetId;
        if (isViewSetFilled(index) && event.alt) {
            clearViewSet(index, true);
        } else if (isViewSetFilled(index) && !event.shift) {
            applyViewSet(index);
            refresh(0);
            if (LumiObjectManager* objects = objectManager()) objects->selectionChanged(false);
        } else {
            storeViewSet(index, true);
        }
        return true;
    }
    return true;
}

void LumiObjectListPanel::layerListReport(int value) {
    if (value == 2) {
        layersChanged_ = true;
        return;
    }
    if (value == 1) {
        syncSceneOrderToLayers();
        layerList_->applyRowOrder();
        if (manager_ != nullptr) manager_->rebuildTimeline();
        timelineUserInterface().refreshPanel(TimelinePanel::timeline);
        return;
    }
    if (LumiObjectManager* objects = objectManager()) objects->selectionChanged(true);
    timelineUserInterface().refreshPanel(TimelinePanel::timeline);
}

void LumiObjectListPanel::syncSceneOrderToLayers() {
    SceneX* s = scene();
    if (s == nullptr) return;
    std::vector<LumiLayer*> rows;
    layerList_->forEachRow(rows);
    // The rows' order leads the list, as it does for the timeline's column. Appending them
    // instead turned the order around at every pass: each undo reversed a text's letters.
    // The nodes of the camera, light and warp tracks stay after the objects of the object
    // tracks, where rebuilding the timeline puts them: else a camera track's null stood first
    // until the project was read again. Only the row heading such a track is passed over: a
    // node pasted into an object track keeps the place that track's rows give it, as the
    // timeline keeps it (else Redo of the paste moved it to the end).
    std::set<const SceneMember*> otherNodes;
    if (manager_ != nullptr)
        for (AnimTrack* track : manager_->sceneTracks())
            if (track != nullptr && track->trackType() != AnimTrack::kObjectTrack)
                otherNodes.insert(static_cast<const SceneMember*>(track->trackNode().target()));
    std::vector<Object*> objects;
    objects.reserve(rows.size());
    for (LumiLayer* row : rows) {
        auto* object = dynamic_cast<Object*>(row->item());
        if (object != nullptr && object->scene() == s &&
            !(row->trackHead && otherNodes.contains(object)))
            objects.push_back(object);
    }
    s->bringObjectsToFront(objects);
}

void LumiObjectListPanel::onIdle() {
    if (layersChanged_) {
        layersChanged_ = false;
        if (manager_ != nullptr) manager_->updateAnimation(-1, false, 0, true);
    }
    if (rebuildPending_) {
        rebuildPending_ = false;
        rebuildLayers(false);
    }
}

void LumiObjectListPanel::run(PanelStep step, int argument) {
    switch (step) {
        case PanelStep::refresh:
            refresh(argument);
            break;
        case PanelStep::rebuildLayers:
            rebuildLayers(argument != 0);
            break;
        case PanelStep::showFrame:
            showFrame();
            break;
        case PanelStep::update:
            // Mode 1 takes the 3D Preview's background alone; the others bring the rows up to
            // date as the tab brought forward does, the selection's refresh (3) refitting too.
            if (argument == 1) {
                refresh(1);
            } else {
                onTabActivated(argument);
            }
            break;
        case PanelStep::refitPreview:
            if (argument != 0) {
                setPreviewOption(true);
            } else {
                refitAfterEdit();
            }
            break;
        case PanelStep::clearContents:
            // The project closes: its names are let go while its scene still holds them.
            layerList_->deleteRows();
            layerList_->markForRedraw();
            drawnObjects_.clear();
            viewSets_.clear();
            preview_->resetContents();
            break;
        default:
            break;
    }
}

// --- rows ---

namespace object_list_panel_detail {

// The track's name without the suffix every track name ends in, or its whole name.
std::string baseNameOf(const AnimTrack& track) {
    const std::string suffix = AnimTrack::kTrackNameSuffix;
    std::string base = track.name();
    if (base.size() > suffix.size() &&
        base.compare(base.size() - suffix.size(), suffix.size(), suffix) == 0)
        base.resize(base.size() - suffix.size());
    return base;
}

SceneMember* nodeOf(const AnimTrack& track) {
    return static_cast<SceneMember*>(track.trackNode().target());
}

// What the repair would change: a node to make, or a track or node name that does not follow
// the rule "<node>" + suffix.
bool needsRepair(const AnimTrack& track) {
    const std::string base = baseNameOf(track);
    SceneMember* node = nodeOf(track);
    if (node == nullptr) return track.trackType() == AnimTrack::kObjectTrack;
    return base != node->name() || std::string(track.name()) != base + AnimTrack::kTrackNameSuffix;
}

// External trackers are parents known by name alone: "|ExtTracker" and a decimal number.
constexpr char kTrackerPrefix[] = "|ExtTracker";
constexpr int32_t kTrackerBase = 32000;
// A menu carries its items' ids in 16 bits.
constexpr int64_t kLastTracker = std::numeric_limits<int16_t>::max() - kTrackerBase;

// The tracker number of a parent name, or -1 for any other name or a number whose menu id
// would not fit.
int64_t trackerNumber(const char* name) {
    const size_t prefix = sizeof kTrackerPrefix - 1;
    if (name == nullptr || std::strncmp(name, kTrackerPrefix, prefix) != 0) return -1;
    const char* digits = name + prefix;
    const char* end = digits + std::strlen(digits);
    int64_t n = -1;
    const auto [rest, error] = std::from_chars(digits, end, n);
    if (error != std::errc() || rest != end || digits == end || n < 0 || n > kLastTracker)
        return -1;
    return n;
}

}  // namespace object_list_panel_detail

std::vector<int32_t> LumiObjectListPanel::externalTrackers() {
    std::set<int32_t> numbers;
    if (tracks() == nullptr) return {};
    for (AnimTrack* track : manager_->sceneTracks()) {
        if (track == nullptr) continue;
        for (int i = 0; i < track->segmentCount(); ++i) {
            const AnimTrackSegment* segment = track->segmentAt(i);
            const int64_t n =
                segment != nullptr ? olp::trackerNumber(segment->parentNode().name()) : -1;
            if (n >= 0) numbers.insert(static_cast<int32_t>(n));
        }
    }
    return {numbers.begin(), numbers.end()};
}

int LumiObjectListPanel::repairTrackNames(bool withUndo) {
    tracks();
    SceneX* s = scene();
    if (s == nullptr || manager_ == nullptr) return 0;
    const std::vector<AnimTrack*> all = manager_->sceneTracks();
    const bool any = std::any_of(all.begin(), all.end(), [](const AnimTrack* track) {
        return track != nullptr && olp::needsRepair(*track);
    });
    if (!any) return 0;
    if (withUndo) {
        // Between undo steps the repair waits: a level taken now would drop the steps to redo,
        // and undoing it would only bring it back.
        int position = 0;
        int redoable = 0;
        undoState(s, position, redoable);
        if (redoable > 0) return 0;
        // One undo level holds the whole repair, the new nulls with it.
        checkpointSceneContent(s, true);
    }
    int repaired = 0;
    for (AnimTrack* track : all) {
        if (track == nullptr || !olp::needsRepair(*track)) continue;
        ++repaired;
        std::string base = olp::baseNameOf(*track);
        SceneMember* node = olp::nodeOf(*track);
        if (node == nullptr) {
            // An object track that lost its node gets a fresh null of its name.
            ObjectP* null = ObjectP::createNullObject(s, base.c_str(), 0);
            null->setOpenHierarchy(true);
            track->setTrackNode(null->nameHandle());
            node = null;
        }
        // Names are kept whole; a clash with another member is settled by the scene's
        // unique-name rule. The track and its node may hold the names they are about to take.
        const auto heldByOther = [&](const std::string& name) {
            SceneMember* holder = s->findMember(name.c_str());
            return holder != nullptr && holder != node && holder != track;
        };
        while (heldByOther(base) || heldByOther(base + AnimTrack::kTrackNameSuffix)) {
            std::vector<char> buffer(base.size() + 32, '\0');
            std::copy(base.begin(), base.end(), buffer.begin());
            s->makeUniqueNameInPlace(buffer.data());
            base = buffer.data();
        }
        // The track first, so that the base name it may hold is free for the node.
        const std::string trackName = base + AnimTrack::kTrackNameSuffix;
        if (trackName != track->name()) track->setName(trackName.c_str());
        if (base != node->name()) node->setName(base.c_str());
    }
    return repaired;
}

void LumiObjectListPanel::rebuildLayers(bool syncSceneOrder) {
    tracks();
    rowsRebuilt_ = true;
    layerList_->deleteRows();
    SceneX* s = scene();

    if (s == nullptr || manager_ == nullptr) return;
    // A project read in was repaired as it came; what an edit broke since is repaired here.
    repairTrackNames(true);
    const double frame = manager_->sceneCurrentFrame();
    for (AnimTrack* track : manager_->sceneTracks()) {
        SceneMember* node = track != nullptr ? olp::nodeOf(*track) : nullptr;
        if (node == nullptr) continue;
        std::vector<Object*> members;
        track->collectMembers(members, frame, false);
        const int type = track->trackType();
        LumiLayer* head = layerList_->addTrackRows(
            node, members, true, type == AnimTrack::kWarpTrack,
            type == AnimTrack::kObjectTrack || type == AnimTrack::kWarpTrack,
            type == AnimTrack::kObjectTrack, LumiLayer::ObjectList);
        if (type == AnimTrack::kCameraTrack && head != nullptr) {
            for (int sub : {LumiLayer::kVisibilitySub, LumiLayer::kDrawingVisibilitySub,
                            LumiLayer::kEditorSoloSub, LumiLayer::kSelectChildrenSub})
                head->removeIcon(sub);
            head->dropEnabled = false;
        }
    }
    layerList_->refreshRows();
    layerList_->layoutRows();
    if (syncSceneOrder) syncSceneOrderToLayers();
    layerList_->updateScrollRange();
    layerList_->markForRedraw();
}

bool LumiObjectListPanel::layerRowMembers(std::vector<SceneMember*>& members) const {
    std::vector<LumiLayer*> rows;
    layerList_->forEachRow(rows);
    members.clear();
    members.reserve(rows.size());
    for (const LumiLayer* row : rows)
        if (SceneMember* member = row->item()) members.push_back(member);
    return !rows.empty();
}

bool LumiObjectListPanel::hasLayerFor(const SceneMember* member) const {
    return layerList_->hasTopLevelRowFor(member);
}

bool LumiObjectListPanel::isLayerVisible(const SceneMember* member) const {
    LumiLayer* row = layerList_->rowForMember(member);
    return row != nullptr && row->isVisible();
}

void LumiObjectListPanel::fillParentMenu(vlMenu& menu, const AnimTrack* excludedTrack) {
    menu.clear();
    menu.addItem("No Parent", 1);
    menu.addSeparator();
    menu.addItem("Camera", 2);
    fillObjectParents(menu, excludedTrack);
    const std::vector<int32_t> trackers = externalTrackers();
    if (trackers.empty()) return;
    menu.addSeparator();
    for (int32_t n : trackers)
        menu.addItem(("External Tracker " + std::to_string(n)).c_str(), olp::kTrackerBase + n);
}

bool ObjectListParentMenus::fillParentMenu(vlMenu& menu, const AnimTrack* excludedTrack) {
    auto* panel = dynamic_cast<LumiObjectListPanel*>(projectPanel(kObjectListPanel));
    if (panel == nullptr) return false;
    panel->fillParentMenu(menu, excludedTrack);
    return true;
}

void LumiObjectListPanel::fillObjectParents(vlMenu& menu, const AnimTrack* excludedTrack) {
    int id = 3;
    if (layerList_->rowCount(false) == 0) return;
    menu.addSeparator();
    SceneX* s = scene();
    for (int i = 0; i < layerList_->rowCount(false); ++i) {
        LumiLayer* row = layerList_->rowAt(i);
        SceneMember* node = row->primaryMember();
        if (node == nullptr || s == nullptr) continue;
        const std::string trackName = std::string(node->name()) + AnimTrack::kTrackNameSuffix;
        auto* track = dynamic_cast<AnimTrack*>(s->findAnimTrack(trackName.c_str()));
        if (track == nullptr || track == excludedTrack ||
            track->trackType() != AnimTrack::kObjectTrack)
            continue;
        row->appendToMenu(menu, 0, id);
    }
}

void LumiObjectListPanel::groupSelected() {
    layerList_->groupSelected();
}

void LumiObjectListPanel::ungroupSelected(bool withUndo) {
    layerList_->ungroupSelected(withUndo);
}

void LumiObjectListPanel::refresh() {
    vlPanelChild::refresh();
    if (preview_ != nullptr) preview_->requestRedraw();
}

void LumiObjectListPanel::requestRedraw() {
    vlPanelChild::requestRedraw();
    if (preview_ != nullptr) preview_->requestRedraw();
}

void LumiObjectListPanel::onTabActivated(int32_t mode) {
    if (updateRows(mode)) preview_->requestRedraw();
}

void LumiObjectListPanel::refresh(int mode) {
    if (mode != 1) {
        updateRows(mode);
    } else {
        SceneX* s = scene();
        if (s != nullptr && s->findMember(kPreviewCamera) == nullptr) resetForProject();
        takePreviewBackground();
    }
    // A request, not a mark: a hidden preview keeps it until it is shown.
    preview_->requestRedraw();
}

void LumiObjectListPanel::showFrame() {
    if (preview_ != nullptr) preview_->requestRedraw();
}

bool LumiObjectListPanel::updateRows(int mode) {
    SceneX* s = scene();
    bool changed = mode == 3;
    if (s != nullptr && s->findMember(kPreviewCamera) == nullptr) {
        resetForProject();
        changed = true;
    }
    takePreviewBackground();
    if (mode == 2) rebuildLayers(true);
    if (layerList_->rowCount(false) == 0 && s != nullptr && s->objectCount() > 0)
        rebuildLayers(false);
    layerList_->refreshRows();
    layerList_->layoutRows();
    // The rows' drawing visibility, solo and ghost decide what the drawing view shows.
    if (ProjectPanel* drawing = projectPanel(kObjectDrawingPanel))
        drawing->run(PanelStep::refresh, 0);
    layerList_->markForRedraw();
    if (s != nullptr) {
        const bool membersChanged = takeDrawnObjects(s, freshScene_ || editedSinceFit());
        std::vector<uint64_t> selection;
        selection.reserve(static_cast<size_t>(s->selectionCount()));
        for (int i = 0; i < s->selectionCount(); ++i)
            if (const SceneMember* member = s->selected(i)) selection.push_back(member->serial());
        changed = changed || membersChanged || selection != drawnSelection_;
        drawnSelection_ = std::move(selection);
    }
    const auto* shading = dynamic_cast<const vlPictureButton*>(toolShelf_->findButton(20));
    const int shadingMode = shading != nullptr && shading->isDown() ? 2 : 0;
    // Set only when it differs: setting it drops the picture the preview kept.
    if (preview_->renderView().glRenderMode != shadingMode) preview_->setShadingMode(shadingMode);
    updateViewSetButtons();
    if (mode == 3) refitAfterEdit();
    changed = changed || rowsRebuilt_;
    rowsRebuilt_ = false;
    return changed;
}

bool LumiObjectListPanel::takeDrawnObjects(SceneX* s, bool fitWhenChanged) {
    DynArray<NameHandle> drawn(0, 10);
    std::vector<NameHandle> list;
    for (int i = 0; i < s->objectCount(); ++i) {
        auto* object = dynamic_cast<Object*>(s->object(i));
        if (object == nullptr || isNullObject(object)) continue;
        drawn.append(object->nameHandle());
        list.push_back(object->nameHandle());
    }
    const bool changed = list != drawnObjects_;
    preview_->setViewMembers(drawn, fitWhenChanged && changed);
    if (fitWhenChanged && changed) previewFitted();
    drawnObjects_ = std::move(list);
    return changed;
}

void LumiObjectListPanel::setPreviewOption(bool force) {
    if (!force && !preview_->autoFit()) return;
    // Framed on the objects the scene holds now: an undo may have brought back or taken away
    // objects since the rows were last brought up to date.
    if (SceneX* s = scene()) takeDrawnObjects(s, false);
    preview_->frameMembers(false);
    previewFitted();
}

uint64_t LumiObjectListPanel::notePreviewLevel() {
    return ++levelsRecorded_;
}

void LumiObjectListPanel::previewCameraGivenBack() {
    previewFitted();
    if (preview_ != nullptr) preview_->requestRedraw();
}

void LumiObjectListPanel::refitAfterEdit() {
    // After an edit, whose level holds the camera the refit replaces. A click, Select All, a
    // Delete with nothing selected or an Undo keeps the camera: no level would give a refit back,
    // and the fit frames every object, not the selection, so that only a frame shown since could
    // move it; Undo and Redo give back the camera their level holds.
    if (editedSinceFit()) setPreviewOption(false);
}

void LumiObjectListPanel::previewFitted() {
    fittedLevel_ = levelsRecorded_;
    freshScene_ = false;
}

bool LumiObjectListPanel::editedSinceFit() const {
    SceneX* s = scene();
    const UndoHistory* history = s != nullptr ? s->undoHistory() : nullptr;
    if (history == nullptr || history->position() <= 0) return false;
    const UndoSlot* newest = history->slot(history->position() - 1);
    if (newest == nullptr) return false;
    for (const std::unique_ptr<UndoSideValue>& side : newest->sides)
        if (const auto* placement = dynamic_cast<const olp::PreviewCameraPlacement*>(side.get()))
            return placement->level() > fittedLevel_;
    return false;
}

void LumiObjectListPanel::takePreviewBackground() {
    float color[4];
    ProjectPanel* views = projectPanel(kPreviewPanel);
    if (views == nullptr || !views->viewBackgroundColor(color)) return;
    // Set only when it differs: setting it drops the picture the preview kept.
    const RenderView& shown = preview_->renderView();
    if (shown.backgroundColor[0] == color[0] && shown.backgroundColor[1] == color[1] &&
        shown.backgroundColor[2] == color[2] && shown.backgroundColor[3] == 1.0f &&
        shown.backgroundOpacity == 0.0f)
        return;
    preview_->setSceneBackgroundColor(color[0], color[1], color[2], 0.0f);
}

void LumiObjectListPanel::resetForProject() {
    drawnObjects_.clear();
    attachScene(scene());
    // The names of a project just read are put right as part of reading it: no undo level.
    repairTrackNames(false);
}

void LumiObjectListPanel::attachScene(SceneX* s) {
    viewSets_.clear();
    drawnObjects_.clear();
    // A scene taken afresh is framed on its objects as the rows first show them.
    freshScene_ = true;
    layerList_->deleteRows();
    if (s != nullptr) {
        SceneMember* member = s->findMember(kPreviewCamera);
        if (member == nullptr) member = new CameraX(s, kPreviewCamera);
        // The preview always starts from the same view and lens; auto-fit then frames it on
        // what the list shows.
        if (auto* camera = dynamic_cast<Camera*>(member)) {
            setCameraStandardView(camera, 4, false, false, false, false);
            setCameraLensPreset(camera, 3);
        }
        preview_->setCameraByName(s, kPreviewCamera);
    }
    updateViewSetButtons();
}

// --- view sets ---

void LumiObjectListPanel::setNamePrompt(
    std::function<bool(const std::string& proposed, std::string& out)> prompt) {
    olp::namePrompt() = std::move(prompt);
}

const LumiViewSet* LumiObjectListPanel::viewSet(int i) const {
    return i >= 0 && i < viewSetCount() ? viewSets_[static_cast<size_t>(i)].get() : nullptr;
}

bool LumiObjectListPanel::isViewSetFilled(int i) const {
    const LumiViewSet* set = viewSet(i);
    return set != nullptr && set->isFilled();
}

bool LumiObjectListPanel::viewSetButtonOn(int i) const {
    return i >= 0 && i < kViewSetCount && buttonOn_[static_cast<size_t>(i)];
}

std::string LumiObjectListPanel::viewSetTooltip(int i) const {
    return i >= 0 && i < kViewSetCount ? buttonTooltip_[static_cast<size_t>(i)] : std::string();
}

void LumiObjectListPanel::updateViewSetButtons() {
    for (int i = 0; i < kViewSetCount; ++i) {
        const auto k = static_cast<size_t>(i);
        const bool filled = isViewSetFilled(i);
        buttonOn_[k] = filled;
        buttonTooltip_[k] =
            filled ? "Click to activate '" + viewSets_[k]->name + "' (reset by Option clicking)"
                   : std::string(kEmptySetTooltip);
        if (k < viewSetButtons_.size()) {
            vlPictureButton& button = *viewSetButtons_[k];
            if (filled)
                button.setDown();
            else
                button.setUp();
            button.setTooltip(buttonTooltip_[k].c_str(), true);
        }
    }
}

void LumiObjectListPanel::storeViewSet(int i, bool asking) {
    std::string name = isViewSetFilled(i) ? viewSets_[static_cast<size_t>(i)]->name
                                          : "ViewSet " + std::to_string(i + 1);
    if (asking) {
        std::string answer;
        const bool ok = olp::namePrompt()
                            ? olp::namePrompt()(name, answer)
                            : askTextInput(this, "", "Set View Set Name:", -1, name, answer);
        if (!ok || answer.empty()) return;
        name = answer;
    }
    if (i < 0 || i >= viewSetCount()) return;
    LumiViewSet& set = *viewSets_[static_cast<size_t>(i)];
    set.clear();
    set.name = name;
    std::vector<LumiLayer*> rows;
    layerList_->forEachRow(rows);
    for (LumiLayer* r : rows) {
        auto* node = dynamic_cast<DAGNode*>(r->item());
        if (node == nullptr) continue;
        int flags = 0;
        if (r->isVisible()) flags |= 0x10;
        if (r->isLocked()) flags |= 0x80;
        if (r->isDrawingVisible()) flags |= 0x100;
        if (r->isEditorSolo()) flags |= 0x200;
        if (r->isEditorGhost()) flags |= 0x400;
        if (node->isOpenHierarchy(false)) flags |= 0x1000;
        set.addItem(node->nameHandle(), flags);
    }
    updateViewSetButtons();
}

void LumiObjectListPanel::applyViewSet(int i) {
    const LumiViewSet* set = viewSet(i);
    if (set == nullptr) return;
    for (int k = 0; k < set->itemCount(); ++k) {
        auto* node = dynamic_cast<DAGNode*>(static_cast<SceneMember*>(set->itemHandle(k).target()));
        if (node == nullptr) continue;
        const int flags = set->itemFlags(k);
        for (uint32_t bit : {0x10u, 0x80u, 0x100u, 0x200u, 0x400u, 0x1000u})
            node->setFlag(bit, (static_cast<uint32_t>(flags) & bit) != 0);
    }
    layerList_->refreshRows();
    layerList_->layoutRows();
}

void LumiObjectListPanel::clearViewSet(int i, bool asking) {
    if (!asking || i < 0 || i >= viewSetCount()) return;
    LumiViewSet& set = *viewSets_[static_cast<size_t>(i)];
    const std::string question =
        "\rWould you like to clear this View Set button?\r\rCurrently named: " + set.name;
    if (alertDialog(this, question.c_str(), "Yes", "No", nullptr, 0, "") != 1) return;
    set.clear();
    updateViewSetButtons();
}

// --- saved state ---

void LumiObjectListPanel::saveUIState(LumiObjectListPanelUIState& record) const {
    record.previewHeight = previewHeight_;
    record.mode = toolShelf_->currentMode();
    record.tool = toolShelf_->currentTool();
    const auto* shading = dynamic_cast<const vlPictureButton*>(toolShelf_->findButton(20));
    record.viewQuality = shading != nullptr && shading->isDown() ? 2 : 0;
    record.autoFit = preview_->autoFit();
    record.setViewSetCount(kViewSetCount);
    for (int n = 0; n < kViewSetCount; ++n) {
        LumiViewSetFlat& flat = *record.viewSets[static_cast<size_t>(n)];
        flat.clear();
        if (const LumiViewSet* set = viewSet(n)) flat.assignFrom(*set);
    }
}

void LumiObjectListPanel::restoreUIState(const LumiObjectListPanelUIState& record) {
    vlRect client;
    clientRect(&client);
    // A height from a file is kept within what the panel can show.
    previewHeight_ = std::max(20, record.previewHeight);
    if (client.height() > 141) previewHeight_ = std::min(previewHeight_, client.height() - 121);
    toolShelf_->selectMode(record.mode);
    toolShelf_->selectTool(record.tool, -1, true);
    if (auto* shading = dynamic_cast<vlPictureButton*>(toolShelf_->findButton(20))) {
        if (record.viewQuality != 0)
            shading->setDown();
        else
            shading->setUp();
    }
    preview_->setAutoFit(record.autoFit);
    if (auto* box = dynamic_cast<vlCheckbox*>(toolShelf_->findButton(34))) {
        if (record.autoFit)
            box->check();
        else
            box->uncheck();
    }
    viewSets_.clear();
    SceneX* s = scene();
    for (int n = 0; n < kViewSetCount; ++n) {
        auto set = std::make_unique<LumiViewSet>();
        if (n < static_cast<int>(record.viewSets.size()))
            set->assignFromFlat(*record.viewSets[static_cast<size_t>(n)], s);
        viewSets_.push_back(std::move(set));
    }
    layout();
}

void LumiObjectListPanel::forgetProjectState(LumiObjectListPanelUIState& record) {
    for (auto& set : record.viewSets)
        set->clear();
}
