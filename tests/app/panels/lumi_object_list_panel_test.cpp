// The Object List panel: its rows made from the tracks (names repaired whole, a lost node made
// again), the splitter's limits, the eight view sets and the saved state they travel in.

#include "app/panels/lumi_object_list_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "app/anim_panels/layer_list.h"
#include "app/anim_panels/parent_menu_source.h"
#include "app/views/lumi_scene_view.h"
#include "core/alert_message.h"
#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "core/name_handle.h"
#include "core/vector3.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "platform/cursor.h"
#include "platform/draw/canvas.h"
#include "project/panel_registry.h"
#include "scene/camera.h"
#include "scene/camera_x.h"
#include "scene/dag_node.h"
#include "scene/scene_x.h"
#include "scene/standard_view.h"
#include "scene/undo_checkpoints.h"
#include "scene/undo_history.h"
#include "tests/support/current_scene.h"
#include "tests/support/started_program.h"
#include "tests/support/text_command_stream.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"
#include "toolkit/vl_resource_bitmaps.h"
#include "toolkit/vl_tooltip.h"

namespace lumi_object_list_panel_test {

using text_command_stream::linesOf;
using text_command_stream::readInto;
using text_command_stream::TextIO;

class ObjectListPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        setAlertMessageHandler([](const char*, vlWindow*) {});
        scene = std::make_unique<SceneX>();
        new CameraX(scene.get(), "cam");
        setUndoDepth(scene.get(), 20);
        manager.setSceneSource([this] { return scene.get(); });
        manager.setTimelineControl(&rows);
        objectManager()->setSceneSource([this] { return scene.get(); });
        a = ObjectP::createSphere(scene.get(), "A", 10.0);
        b = ObjectP::createSphere(scene.get(), "B", 10.0);
        std::vector<SceneMember*> members = {a, b};
        track = manager.newTrack("Objects", members, AnimTrack::kObjectTrack, true, false, true,
                                 true, -1);
        scene->clearSelection(false);
    }
    void TearDown() override {
        panel.reset();
        LumiObjectListPanel::setNamePrompt(nullptr);
        setModalDialogHook(nullptr);
        objectManager()->setSceneSource(nullptr);
        objectManager()->resetSelectionCache();
        manager.setTimelineControl(nullptr);
        setAlertMessageHandler(nullptr);
    }
    void open(int height = 600) {
        panel = std::make_unique<LumiObjectListPanel>(vlRect(0, 0, 320, height), nullptr, &manager);
        panel->rebuildLayers(false);
    }
    void answerName(const char* answer) {
        LumiObjectListPanel::setNamePrompt([answer](const std::string& proposed, std::string& out) {
            proposedNames().push_back(proposed);
            if (answer == nullptr) return false;
            out = answer;
            return true;
        });
    }
    static std::vector<std::string>& proposedNames() {
        static std::vector<std::string> names;
        return names;
    }
    void pressViewSet(int i, bool shift = false, bool alt = false) {
        vlEvent e;
        e.id = LumiObjectListPanel::kFirstViewSetId + i;
        e.value = 0;
        e.shift = shift;
        e.alt = alt;
        panel->onCommand(e);
    }

    std::unique_ptr<SceneX> scene;
    LumiTrackManager manager;
    LumiMultiTrackControl rows;
    AnimTrack* track = nullptr;
    ObjectP* a = nullptr;
    ObjectP* b = nullptr;
    std::unique_ptr<LumiObjectListPanel> panel;
};

// Bringing the scene's objects into the rows' order (after an undo, or rows dragged into a new
// order) gives the rows' order itself, and again the same when nothing moved: an undone drag of
// a text must not turn its letters around.
TEST_F(ObjectListPanelTest, TheScenesObjectsFollowTheRowsInTheirOrder) {
    ObjectP* c = ObjectP::createSphere(scene.get(), "C", 10.0);
    track->setMembers({a, b, c});
    auto order = [this] {
        std::vector<std::string> names;
        for (int i = 0; i < scene->objectCount(); ++i)
            names.emplace_back(scene->object(i)->name());
        return names;
    };
    open();
    const std::vector<std::string> rowsOrder = {"Objects", "A", "B", "C"};
    for (int pass = 0; pass < 2; ++pass) {
        panel->run(PanelStep::rebuildLayers, 1);
        EXPECT_EQ(order(), rowsOrder) << "pass " << pass;
    }
}

// A camera track's null stays after the objects of the object tracks, where the timeline puts
// it, unless an object track lists it among its members (a null cut and pasted there): then it
// keeps that track's place, as the timeline keeps it, instead of falling to the end.
TEST_F(ObjectListPanelTest, ACameraTracksNullTakesThePlaceOfTheTrackThatListsIt) {
    Camera* camera = scene->camera(0);
    ASSERT_NE(camera, nullptr);
    std::vector<SceneMember*> cameraMembers{camera};
    AnimTrack* cameraTrack = manager.newTrack(
        "Camera Track", cameraMembers, AnimTrack::kCameraTrack, true, false, true, false, -1);
    ASSERT_NE(cameraTrack, nullptr);
    auto* null =
        dynamic_cast<Object*>(static_cast<SceneMember*>(cameraTrack->trackNode().target()));
    ASSERT_NE(null, nullptr);
    auto order = [this] {
        std::vector<std::string> names;
        for (int i = 0; i < scene->objectCount(); ++i)
            names.emplace_back(scene->object(i)->name());
        return names;
    };
    const struct {
        const char* what;
        bool listedByObjects;
        std::vector<std::string> expected;
    } cases[] = {
        {"heading its own track only", false, {"Objects", "A", "B", "Camera Track"}},
        {"listed by the title's track", true, {"Objects", "A", "Camera Track", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        track->setMembers(c.listedByObjects ? std::vector<Object*>{a, null, b}
                                            : std::vector<Object*>{a, b});
        // The null first in the scene, where nothing should leave it.
        scene->bringObjectsToFront({null});
        open();
        panel->run(PanelStep::rebuildLayers, 1);
        EXPECT_EQ(order(), c.expected);
    }
}

TEST_F(ObjectListPanelTest, RowsFollowTheTracksAndRepairTheirNamesWhole) {
    ASSERT_NE(track, nullptr);
    open();
    LumiLayerList& list = *panel->layerList();
    ASSERT_EQ(list.rowCount(false), 1);
    EXPECT_EQ(list.rowAt(0)->label(), "Objects");
    EXPECT_EQ(list.rowAt(0)->childCount(), 2);
    EXPECT_TRUE(panel->hasLayerFor(scene->findObject("Objects")));
    EXPECT_FALSE(panel->hasLayerFor(a));

    // A track whose name lacks the suffix gets it; its node takes the name without it, however
    // long (the rows never cut a name to a field's size).
    const std::string longName(90, 'L');
    track->rename(longName.c_str());
    panel->rebuildLayers(false);
    EXPECT_EQ(std::string(track->name()), longName + AnimTrack::kTrackNameSuffix);
    ASSERT_NE(scene->findObject(longName.c_str()), nullptr);

    // An object track that lost its node gets a fresh null of its name.
    SceneMember* node = static_cast<SceneMember*>(track->trackNode().target());
    track->setTrackNode(NameHandle());
    (void)node;
    panel->rebuildLayers(false);
    auto* fresh = static_cast<SceneMember*>(track->trackNode().target());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(list.rowCount(false), 1);
}

TEST_F(ObjectListPanelTest, AProjectsTrackNamesAreRepairedAsItIsReadAndEditsInOneUndoLevel) {
    ASSERT_NE(track, nullptr);
    // As a file may hold them: a track named for a member that is not its node, a track without
    // the suffix, and an object track whose node is gone.
    ObjectP::createSphere(scene.get(), "Taken", 1.0);
    track->setName("Taken_AnimTrack");
    static_cast<SceneMember*>(track->trackNode().target())->setName("Other");
    AnimTrack* lost = new AnimTrack(scene.get(), "Lost_AnimTrack", AnimTrack::kObjectTrack);
    lost->appendPose()->setLength(10);
    Object* loose = ObjectP::createSphere(scene.get(), "Loose", 1.0);
    AnimTrack* bare = new AnimTrack(scene.get(), "Bare", AnimTrack::kObjectTrack);
    bare->appendPose()->setLength(10);
    bare->setTrackNode(loose->nameHandle());
    panel = std::make_unique<LumiObjectListPanel>(vlRect(0, 0, 320, 600), nullptr, &manager);
    const int before = scene->undoHistory()->position();
    panel->resetForProject();
    EXPECT_EQ(scene->undoHistory()->position(), before) << "reading takes no undo level";
    auto* node = static_cast<SceneMember*>(track->trackNode().target());
    ASSERT_NE(node, nullptr);
    EXPECT_NE(std::string(node->name()), "Taken");
    EXPECT_EQ(std::string(node->name()).rfind("Taken", 0), 0u) << node->name();
    EXPECT_EQ(std::string(track->name()), std::string(node->name()) + "_AnimTrack");
    auto* fresh = static_cast<SceneMember*>(lost->trackNode().target());
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->name(), "Lost");
    EXPECT_STREQ(bare->name(), "Bare_AnimTrack");
    EXPECT_STREQ(loose->name(), "Bare");
    EXPECT_EQ(panel->repairTrackNames(true), 0);

    // Rows made from repaired tracks change nothing and take no undo level.
    panel->rebuildLayers(false);
    EXPECT_EQ(scene->undoHistory()->position(), before);
    EXPECT_EQ(panel->layerList()->rowCount(false), 3);
    // An edit that leaves a track without its suffix is repaired by the next rows, in one
    // undo level that undo takes back.
    lost->setName("Renamed");
    panel->rebuildLayers(false);
    EXPECT_EQ(scene->undoHistory()->position(), before + 1);
    EXPECT_STREQ(lost->name(), "Renamed_AnimTrack");
    // Undone, the broken name is back; the rows made after the undo leave it, and the step to
    // redo, alone, so that undo can go on past it.
    DynArray<SceneMember*> list;
    undoStep(scene.get(), list);
    AnimTrack* undone = dynamic_cast<AnimTrack*>(scene->findAnimTrack("Renamed"));
    ASSERT_NE(undone, nullptr);
    panel->rebuildLayers(false);
    EXPECT_STREQ(undone->name(), "Renamed");
    int position = 0;
    int redoable = 0;
    undoState(scene.get(), position, redoable);
    EXPECT_EQ(redoable, 1);
}

TEST_F(ObjectListPanelTest, TheParentMenuListsTheObjectsOfTheOtherObjectTracks) {
    open();
    vlMenu menu(vlRect(0, 0, 120, 20), nullptr, 99, false, false, true, nullptr, false);
    panel->fillParentMenu(menu, nullptr);
    std::vector<std::string> texts;
    for (int i = 0; i < menu.itemCount(); ++i) {
        std::string t;
        menu.textAt(i, &t);
        texts.push_back(t);
    }
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], "No Parent");
    EXPECT_EQ(texts[2], "Camera");
    EXPECT_EQ(texts[4], "Objects");
    vlMenu* sub = menu.submenuAt(4);
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->itemCount(), 2);
    std::string t;
    EXPECT_TRUE(sub->textOfId(3, &t));
    EXPECT_EQ(t, "A");
    EXPECT_TRUE(sub->textOfId(4, &t));
    EXPECT_EQ(t, "B");
    // The excluded track's objects are left out.
    panel->fillParentMenu(menu, track);
    EXPECT_EQ(menu.itemCount(), 4);

    // External trackers are the parents the segments name by number alone: each once, in
    // order, after a separator; names that are no tracker's, or whose id a menu cannot carry (16
    // bits), are not.
    const char* parents[] = {"|ExtTracker12",
                             "|ExtTracker3",
                             "|ExtTracker3",
                             "|ExtTrackerX",
                             "|ExtTracker",
                             "|ExtTracker-4",
                             "|ExtTracker768",
                             "|ExtTracker99999999999",
                             "A"};
    for (const char* parent : parents) {
        AnimTrackSegment* segment = track->appendPose();
        segment->setLength(5);
        const NameHandle name(scene->nameTable(), parent);
        segment->setParent(&name, Matrix4(), false);
    }
    EXPECT_EQ(panel->externalTrackers(), (std::vector<int32_t>{3, 12}));
    panel->fillParentMenu(menu, nullptr);
    ASSERT_EQ(menu.itemCount(), 8);
    EXPECT_EQ(menu.indexOfId(32003), 6);
    EXPECT_TRUE(menu.textOfId(32003, &t));
    EXPECT_EQ(t, "External Tracker 3");
    EXPECT_TRUE(menu.textOfId(32012, &t));
    EXPECT_EQ(t, "External Tracker 12");
}

// A row's icons are the program's pictures for their states, and each icon's tooltip has its
// title and, where it explains more, a second part below it.
TEST_F(ObjectListPanelTest, RowIconsShowTheirPicturesAndTwoPartTooltips) {
    open();
    LumiLayerList& list = *panel->layerList();
    LumiLayer* row = list.rowAt(0);
    ASSERT_NE(row, nullptr);
    row->setLocked(true);
    row->setEditorSoloGhost(false, true);
    const auto shows = [&](int sub, int pictureId) {
        plat::Surface surface(list.width(), list.height());
        plat::Canvas canvas(&surface);
        list.paint(canvas);
        const vlPicture* picture = pictureForResource(pictureId);
        if (!picture->hasPixels()) return ::testing::AssertionFailure() << "no picture";
        const vlRect place = row->icon(sub).place;
        for (int y = 0; y < picture->height(); ++y) {
            for (int x = 0; x < picture->width(); ++x) {
                const uint8_t* p = picture->pixels() + 4 * (y * picture->width() + x);
                const plat::Rgb got =
                    surface.pixel(row->bounds().left() + place.left() + x, row->bounds().top() + y);
                if (got.r != p[0] || got.g != p[1] || got.b != p[2])
                    return ::testing::AssertionFailure() << "differs at " << x << "," << y;
            }
        }
        return ::testing::AssertionSuccess();
    };
    const struct {
        int sub;
        int picture;
        const char* title;
        // The second part's first and last lines; none for a title alone.
        const char* bodyStart;
        const char* bodyEnd;
    } cases[] = {
        {LumiLayer::kVisibilitySub, 1175, "Object Visibility",
         "Turns off the visibility of the object in both\r",
         "\rControls using a Visibility Action."},
        {LumiLayer::kLockSub, 1181, "2D and 3D Lock", "Prevents selecting or editing\r",
         "\rof the locked object or track."},
        {LumiLayer::kEditorSoloSub, 20494, "2D Editor Solo and Ghosting",
         "Solo makes all objects invisible except\r", "\rthe creation of the 3D objects."},
        {LumiLayer::kDrawingVisibilitySub, 20491, "Drawing Window Visibility",
         "Only affects the visibility in the Object\r", "\rwithout affecting the 3D scene."},
        {LumiLayer::kSelectChildrenSub, 20805, "Select All Children", nullptr, nullptr},
        {LumiLayer::kTwirlSub, 20495, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        ASSERT_TRUE(row->icon(c.sub).shown);
        EXPECT_TRUE(shows(c.sub, c.picture));
        if (c.title == nullptr) continue;
        const vlRect place = row->icon(c.sub).place;
        list.showIconTooltipAt(row->bounds().left() + place.left() + 2,
                               row->bounds().top() + place.top() + 2);
        const std::string& body = row->icon(c.sub).tooltipBody;
        EXPECT_EQ(list.tooltipText(), composeTooltip(c.title, body));
        if (c.bodyStart == nullptr) {
            EXPECT_EQ(body, "");
            continue;
        }
        EXPECT_TRUE(body.starts_with(c.bodyStart)) << body;
        EXPECT_TRUE(body.ends_with(c.bodyEnd)) << body;
    }
    // The released and off states show the pale pictures.
    row->setLocked(false);
    row->setVisible(false);
    row->setOpen(false);
    EXPECT_TRUE(shows(LumiLayer::kLockSub, 1180));
    EXPECT_TRUE(shows(LumiLayer::kVisibilitySub, 1174));
    EXPECT_TRUE(shows(LumiLayer::kTwirlSub, 20496));
}

// The program's Parenting menus of the Animation Controls are the Object List's: the started
// program's source fills them through the open panel, and leaves them alone without one.
TEST_F(ObjectListPanelTest, TheAnimationControlsParentMenusComeFromTheOpenPanel) {
    ParentMenuSource* source = parentMenuSource();
    ASSERT_NE(source, nullptr);
    vlMenu menu(vlRect(0, 0, 120, 20), nullptr, 99, false, false, true, nullptr, false);
    menu.addItem("Stale", 7);
    EXPECT_FALSE(source->fillParentMenu(menu, nullptr)) << "no Object List yet";
    EXPECT_EQ(menu.itemCount(), 1);
    open();
    AnimTrackSegment* segment = track->appendPose();
    segment->setLength(5);
    const NameHandle tracker(scene->nameTable(), "|ExtTracker5");
    segment->setParent(&tracker, Matrix4(), false);
    ASSERT_TRUE(source->fillParentMenu(menu, nullptr));
    std::string t;
    EXPECT_FALSE(menu.textOfId(7, &t));
    EXPECT_TRUE(menu.textOfId(1, &t));
    EXPECT_EQ(t, "No Parent");
    EXPECT_TRUE(menu.textOfId(4, &t));
    EXPECT_EQ(t, "B");
    EXPECT_TRUE(menu.textOfId(32005, &t));
    EXPECT_EQ(t, "External Tracker 5");
    // The track whose segments are being parented is left out.
    ASSERT_TRUE(source->fillParentMenu(menu, track));
    EXPECT_FALSE(menu.textOfId(3, &t));
    panel.reset();
    EXPECT_FALSE(source->fillParentMenu(menu, nullptr));
}

TEST_F(ObjectListPanelTest, TheSplitterKeepsTwentyPixelsOfPreviewAndRoomForTheRows) {
    struct Case {
        int panelHeight;
        int dragTo;
        int expected;
    };
    // The band lies at preview height + 41; the press is 2 pixels into it.
    const Case cases[] = {{600, 300, 257}, {600, 10, 20}, {600, 900, 479}, {130, 60, 9}};
    for (const Case& c : cases) {
        open(c.panelHeight);
        vlEvent down;
        down.point.set(100, panel->previewHeight() + 41 + 2);
        panel->onMouseDown(down);
        vlEvent move;
        move.point.set(100, c.dragTo);
        panel->onMouseMove(move);
        panel->onMouseUp(move);
        EXPECT_EQ(panel->previewHeight(), c.expected) << c.panelHeight << " to " << c.dragTo;
    }
}

// Over the splitter band the pointer shows the up-and-down arrows, elsewhere and after a drag the
// arrow.
TEST_F(ObjectListPanelTest, TheSplitterBandShowsItsOwnCursor) {
    open();
    const int band = panel->previewHeight() + 41;
    const struct {
        int y;
        bool splitter;
    } cases[] = {{band - 1, false}, {band, true}, {band + 6, true}, {band + 7, false}, {5, false}};
    for (const auto& c : cases) {
        vlEvent move;
        move.point.set(100, c.y);
        panel->onMouseMove(move);
        EXPECT_EQ(plat::currentCursor(), c.splitter ? 364 : plat::kArrowCursor) << c.y;
    }
    vlEvent press;
    press.point.set(100, band + 2);
    panel->onMouseMove(press);
    panel->onMouseDown(press);
    panel->onMouseUp(press);
    EXPECT_EQ(plat::currentCursor(), plat::kArrowCursor);
}

// The names of the objects a member list holds, in order.
std::vector<std::string> namesOf(const DynArray<NameHandle>& list) {
    std::vector<std::string> names;
    for (const NameHandle& h : list)
        if (h.target() != nullptr)
            names.emplace_back(static_cast<SceneMember*>(h.target())->name());
    return names;
}

// A view given members takes them from the rows once there are rows: the solo members alone are
// drawn, the others as ghosts when one of the solo members ghosts; a locked member is drawn but not
// editable; a view that reads the editor's flags follows the 2D-editor solo, not the track's.
TEST_F(ObjectListPanelTest, AViewsMembersFollowTheRowsSoloGhostAndLock) {
    open();
    using Names = std::vector<std::string>;
    const struct {
        const char* name;
        uint32_t aFlags;  // set on A, cleared after the case
        bool editorView;
        Names drawn;
        Names ghosts;
    } cases[] = {
        {"nothing soloed", 0, false, {"A", "B"}, {}},
        {"A soloed", DAGNodeFlags::solo, false, {"A"}, {}},
        {"A ghosting", DAGNodeFlags::soloGhost, false, {"A"}, {"B"}},
        {"A soloed in the editor, normal view", DAGNodeFlags::editorSolo, false, {"A", "B"}, {}},
        {"A soloed in the editor, editor view", DAGNodeFlags::editorSolo, true, {"A"}, {}},
        {"A ghosting in the editor", DAGNodeFlags::editorSoloGhost, true, {"A"}, {"B"}},
        {"A soloed on the track, editor view", DAGNodeFlags::solo, true, {"A", "B"}, {}},
    };
    for (const auto& c : cases) {
        DAGNode& nodeA = *a;  // the node's flag word, not the object's
        nodeA.setFlag(c.aFlags, true);
        LumiSceneView view(vlRect(0, 0, 100, 100), nullptr, 2, "cam", false, true, false);
        view.setSkipNullObjects(true);
        view.setEditorVisibility(c.editorView);
        a->setEditorVisible(true);
        b->setEditorVisible(true);
        DynArray<NameHandle> given;
        given.append(a->nameHandle());
        view.setViewMembers(given, false);
        EXPECT_EQ(namesOf(view.renderView().objectList), c.drawn) << c.name;
        EXPECT_EQ(namesOf(view.renderView().soloOffMembers), c.ghosts) << c.name;
        nodeA.setFlag(c.aFlags, false);
    }

    b->setLocked(true);
    LumiSceneView view(vlRect(0, 0, 100, 100), nullptr, 2, "cam", false, true, false);
    view.setSkipNullObjects(true);
    DynArray<NameHandle> given;
    given.append(a->nameHandle());
    view.setViewMembers(given, false);
    EXPECT_EQ(namesOf(view.renderView().objectList), (Names{"A", "B"}));
    EXPECT_TRUE(view.isEditableInView(a));
    EXPECT_FALSE(view.isEditableInView(b));
}

// The preview takes the 3D Preview's background colour; Auto-Fit refits it at a refresh after a
// change, and a forced refit works with Auto-Fit off; the switch travels in the saved state.
TEST_F(ObjectListPanelTest, ThePreviewTakesTheViewsBackgroundAndAutoFitRefitsIt) {
    struct Views : ProjectPanel {
        void run(PanelStep, int) override {}
        bool viewBackgroundColor(float out[4]) const override {
            const float c[4] = {0.25f, 0.5f, 0.75f, 1.0f};
            std::copy(c, c + 4, out);
            return true;
        }
    } views;
    registerProjectPanel(kPreviewPanel, &views);
    SceneX* shown = scene.get();
    current_scene::ScopedCurrentScene current(&shown);
    open();
    panel->refresh(1);
    float color[4];
    panel->preview()->sceneBackgroundColor(color);
    EXPECT_EQ((std::vector<float>(color, color + 3)), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    registerProjectPanel(kPreviewPanel, nullptr);

    Camera* camera = panel->preview()->camera();
    ASSERT_NE(camera, nullptr);
    auto position = [&] {
        const Vector3 p = camera->worldMatrix().translation();
        return std::array<double, 3>{p.x, p.y, p.z};
    };
    const auto before = position();
    a->localTransform().setTranslate(5000.0, 0.0, 0.0);
    panel->refresh(3);
    EXPECT_NE(position(), before) << "Auto-Fit on refits";

    LumiObjectListPanelUIState off;
    off.autoFit = false;
    panel->restoreUIState(off);
    EXPECT_FALSE(panel->preview()->autoFit());
    const auto kept = position();
    a->localTransform().setTranslate(-5000.0, 0.0, 0.0);
    panel->refresh(3);
    EXPECT_EQ(position(), kept) << "Auto-Fit off keeps the camera";
    panel->setPreviewOption(true);
    EXPECT_NE(position(), kept) << "a forced refit";
    LumiObjectListPanelUIState saved;
    panel->saveUIState(saved);
    EXPECT_FALSE(saved.autoFit);
}

// The preview's camera looks from the same standard view through the same lens whenever the panel
// takes a scene: made new, or found where a saved project (or a user's tumble) left it.
TEST_F(ObjectListPanelTest, ThePreviewCameraStartsFromTheThreeQuarterViewAndLens) {
    CameraX reference(scene.get(), "reference");
    setCameraStandardView(&reference, 4, false, false, false, false);
    setCameraLensPreset(&reference, 3);
    auto looksAsTheReference = [&](Camera* camera) {
        ASSERT_NE(camera, nullptr);
        const Matrix4 want = reference.worldMatrix();
        const Matrix4 got = camera->worldMatrix();
        for (unsigned r = 0; r < 3; ++r) {
            const Vector3 seen = got.row(r);
            const Vector3 wanted = want.row(r);
            EXPECT_NEAR(seen.x, wanted.x, 1e-9) << "row " << r;
            EXPECT_NEAR(seen.y, wanted.y, 1e-9) << "row " << r;
            EXPECT_NEAR(seen.z, wanted.z, 1e-9) << "row " << r;
        }
        EXPECT_EQ(camera->projection(), reference.projection());
        EXPECT_EQ(camera->aperture(), reference.aperture());
    };
    SceneX* shown = scene.get();
    current_scene::ScopedCurrentScene current(&shown);
    open();
    looksAsTheReference(panel->preview()->camera());

    // A scene read with the camera turned elsewhere and through another lens.
    panel.reset();
    auto* kept = dynamic_cast<Camera*>(scene->findMember(LumiObjectListPanel::kPreviewCamera));
    ASSERT_NE(kept, nullptr);
    setCameraStandardView(kept, 9, false, false, false, false);
    setCameraLensPreset(kept, 6);
    open();
    EXPECT_EQ(panel->preview()->camera(), kept) << "the scene's own camera, not a second one";
    looksAsTheReference(kept);
}

// Brought forward again, the panel asks its preview for a drawing only when what the preview
// shows changed meanwhile; otherwise the preview shows the picture it kept. A redraw of the
// whole panel (as Undo asks) and a redraw through the panel's refresh are kept by the hidden
// preview for when it is shown.
TEST_F(ObjectListPanelTest, BroughtForwardThePreviewIsDrawnOnlyWhenWhatItShowsChanged) {
    struct Case {
        const char* what;
        std::function<void()> change;
        bool drawn;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"selection", [this] { scene->addToSelection(a, true, false, false); }, true},
        {"selection again unchanged", [] {}, false},
        {"object deleted", [this] { delete b; }, true},
        {"rows rebuilt", [this] { panel->run(PanelStep::rebuildLayers, 1); }, true},
        {"panel redrawn", [this] { panel->refresh(); }, true},
        {"preview redrawn", [this] { panel->refresh(1); }, true},
    };
    open();
    LumiSceneView& preview = *panel->preview();
    const auto drawn = [&] {
        vlEvent paint(&preview, 0, 0, 0);
        preview.draw(paint);
        ASSERT_FALSE(preview.redrawRequested());
    };
    panel->onTabActivated(0);
    ASSERT_NO_FATAL_FAILURE(drawn());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        panel->onTabActivated(0);
        EXPECT_EQ(preview.redrawRequested(), c.drawn);
        ASSERT_NO_FATAL_FAILURE(drawn());
    }
}

// A closing project's names are let go while its scene lives: the next project's refresh finds
// nothing of the old scene to release.
TEST_F(ObjectListPanelTest, AClosingProjectsNamesAreLetGoWhileItsSceneLives) {
    open();
    LumiObjectListPanelUIState fresh;
    panel->restoreUIState(fresh);
    panel->refresh(0);
    panel->run(PanelStep::clearContents, 0);
    EXPECT_EQ(panel->viewSetCount(), 0);
    manager.setTimelineControl(nullptr);
    scene = std::make_unique<SceneX>();
    new CameraX(scene.get(), "cam");
    panel->refresh(0);
    panel.reset();
}

TEST_F(ObjectListPanelTest, ViewSetsStoreApplyAndClear) {
    open();
    // No sets until a saved state made eight.
    EXPECT_EQ(panel->viewSetCount(), 0);
    LumiObjectListPanelUIState fresh;
    panel->restoreUIState(fresh);
    ASSERT_EQ(panel->viewSetCount(), 8);
    EXPECT_FALSE(panel->viewSetButtonOn(2));

    // Storing into the empty third set proposes "ViewSet 3"; cancelling changes nothing.
    proposedNames().clear();
    answerName(nullptr);
    pressViewSet(2);
    ASSERT_EQ(proposedNames().size(), 1u);
    EXPECT_EQ(proposedNames()[0], "ViewSet 3");
    EXPECT_FALSE(panel->isViewSetFilled(2));

    answerName("Hidden A");
    a->setVisible(false);
    panel->layerList()->refreshRows();
    pressViewSet(2);
    ASSERT_TRUE(panel->isViewSetFilled(2));
    EXPECT_TRUE(panel->viewSetButtonOn(2));
    EXPECT_EQ(panel->viewSetTooltip(2), "Click to activate 'Hidden A' (reset by Option clicking)");

    // A click on a filled set applies it; Shift stores into it instead.
    a->setVisible(true);
    a->setLocked(true);
    pressViewSet(2);
    EXPECT_FALSE(a->isVisible(false));
    EXPECT_FALSE(a->isLocked(false));
    EXPECT_TRUE(b->isVisible(false));

    // Alt asks before clearing; "No" keeps the set.
    std::string asked;
    int answer = 2;
    setModalDialogHook([&](vlModalDialog& d) {
        asked = d.itemText(11);
        d.press(answer);
    });
    pressViewSet(2, false, true);
    EXPECT_EQ(asked,
              "\rWould you like to clear this View Set button?\r\rCurrently named: Hidden A");
    EXPECT_TRUE(panel->isViewSetFilled(2));
    answer = 1;
    pressViewSet(2, false, true);
    EXPECT_FALSE(panel->isViewSetFilled(2));
    EXPECT_EQ(panel->viewSetTooltip(2),
              "Click to store the current view and\rlock state for the Object List.");
}

TEST_F(ObjectListPanelTest, ViewSetsFollowRenamesAndSkipDeletedMembers) {
    open();
    LumiObjectListPanelUIState fresh;
    panel->restoreUIState(fresh);
    answerName("Set");
    pressViewSet(0);
    ASSERT_TRUE(panel->isViewSetFilled(0));
    a->setName("Renamed");
    LumiObjectListPanelUIState saved;
    panel->saveUIState(saved);
    const std::string text = linesOf(saved);
    EXPECT_NE(text.find("SetItem \"Renamed\" "), std::string::npos) << text;
    delete b;
    a->setVisible(false);
    panel->applyViewSet(0);
    EXPECT_TRUE(a->isVisible(false));
}

TEST_F(ObjectListPanelTest, TheSavedStateReadsBackAndBoundsWhatItTrusts) {
    LumiObjectListPanelUIState state;
    state.setViewSetCount(8);
    state.viewSets[1]->name = "Say \"hi\"";
    state.viewSets[1]->items = {"A", "B"};
    state.viewSets[1]->flags = {0x10, 0x1090};
    const std::string written = linesOf(state);
    EXPECT_EQ(written.substr(0, written.find("ViewSet 0")),
              "PreviewHeight 185\nMode \"Camera\"\nTool \"Tumble\"\nAutoFit 1\nViewQuality 2\n");
    LumiObjectListPanelUIState again;
    ASSERT_EQ(readInto(again, written), 0);
    ASSERT_EQ(again.viewSets.size(), 8u);
    EXPECT_EQ(again.viewSets[1]->name, "Say \"hi\"");
    EXPECT_EQ(again.viewSets[1]->items, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(again.viewSets[1]->flags, (std::vector<int>{0x10, 0x1090}));
    EXPECT_EQ(linesOf(again), written);

    struct Case {
        const char* lines;
        int sets;
        bool warned;
    };
    const Case cases[] = {
        // Index 5 into a fresh record makes eight sets.
        {"ViewSet 5\nbegin LumiViewSetFlat\nName \"five\"\nend LumiViewSetFlat\n", 8, false},
        // No set 9 or -1: the block is read and dropped, with a warning.
        {"ViewSet 9\nbegin LumiViewSetFlat\nName \"nine\"\nend LumiViewSetFlat\n", 0, true},
        {"ViewSet -1\nbegin LumiViewSetFlat\nSetItem \"x\" 16\nend LumiViewSetFlat\n", 0, true},
        // A height below twenty pixels.
        {"PreviewHeight -40\n", 0, true},
    };
    for (const Case& c : cases) {
        LumiObjectListPanelUIState record;
        TextIO io(std::string(c.lines) + "end LumiObjectListPanelUIState\n");
        EXPECT_EQ(io.loadObject(&record), 0) << c.lines;
        EXPECT_EQ(static_cast<int>(record.viewSets.size()), c.sets) << c.lines;
        EXPECT_EQ(!io.firstWarning().empty(), c.warned) << c.lines;
        EXPECT_GE(record.previewHeight, 20);
    }

    // The preference file carries no view sets.
    state.writeViewSets = false;
    EXPECT_EQ(linesOf(state).find("ViewSet"), std::string::npos);
}

}  // namespace lumi_object_list_panel_test

namespace lumi_object_list_panel_test {

// The program's Control+G and Control+Shift+G arrive as the list's own group commands.
TEST_F(ObjectListPanelTest, TheGroupKeysGroupAndUngroupTheSelection) {
    open();
    auto select = [this](std::vector<SceneMember*> members) {
        scene->clearSelection(false);
        for (SceneMember* m : members)
            scene->addToSelection(m, true, false, false);
        panel->layerList()->refreshRows();
    };
    select({a, b});
    panel->sendCommand(LumiLayerList::kGroupId, 0, 22);
    Object* group = scene->findObject("Group.1");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(dynamic_cast<SceneMember*>(a->parent()), group);
    EXPECT_EQ(dynamic_cast<SceneMember*>(b->parent()), group);

    select({group});
    panel->sendCommand(LumiLayerList::kUngroupId, 0, 22);
    EXPECT_EQ(scene->findObject("Group.1"), nullptr);
    EXPECT_NE(dynamic_cast<SceneMember*>(a->parent()), nullptr);
    EXPECT_STREQ(dynamic_cast<SceneMember*>(a->parent())->name(), "Objects");
}

}  // namespace lumi_object_list_panel_test
