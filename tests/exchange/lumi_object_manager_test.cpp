// The object manager's selection commands, its walk over the selected selection units, the panel
// refresh cache (which must not be fooled by deleted members) and the current-object queries.

#include "exchange/lumi_object_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anim/sim_records.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "project/panel_registry.h"
#include "scene/group.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"

namespace lumi_object_manager_test {

// A panel that counts what it is asked.
class CountingPanel : public ProjectPanel {
  public:
    void run(PanelStep step, int argument) override {
        calls.push_back(static_cast<int>(step) * 100 + argument);
    }
    std::vector<int> calls;
};

class ObjectManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        scene_ = std::make_unique<SceneX>("objects");
        manager_.setSceneSource([this] { return scene_.get(); });
        // Objects the user works with hang under a track's node.
        track_ = new Group(scene_.get(), "Track Node");
    }
    void TearDown() override {
        for (int number : {kObjectControlsPanel, kObjectDrawingPanel, kTimelinePanel})
            registerProjectPanel(number, nullptr);
    }

    ObjectP* primitive(const char* name, const char* parent = "Track Node") {
        auto* object = new ObjectP(scene_.get(), name);
        object->setParentByName(parent);
        return object;
    }
    ObjectX* extruded(const char* name, ObjectXStyle* style) {
        auto* object = new ObjectX(scene_.get(), name);
        object->setParentByName("Track Node");
        object->setStyle(style->name());
        return object;
    }
    std::vector<std::string> walk() {
        std::vector<std::string> names;
        int cursor = 0;
        while (Object* object = manager_.nextSelectedObject(&cursor))
            names.emplace_back(object->name());
        return names;
    }
    std::vector<std::string> selectedNames() {
        std::vector<std::string> names;
        for (int i = 0; i < scene_->selectionCount(); ++i)
            names.emplace_back(scene_->selected(i)->name());
        return names;
    }

    std::unique_ptr<SceneX> scene_;
    LumiObjectManager manager_;
    Group* track_ = nullptr;
};

using Names = std::vector<std::string>;

// Select All takes visible, unlocked objects below a node; Select Invisible only hidden ones; top
// level objects and objects locked through an ancestor are never taken.
TEST_F(ObjectManagerTest, SelectAllAndSelectInvisibleFilterHiddenLockedAndTopLevel) {
    primitive("Shown");
    primitive("Hidden")->setVisible(false);
    new Group(scene_.get(), "Locked Node");
    scene_->findGroup("Locked Node")->setParentByName("Track Node");
    scene_->findGroup("Locked Node")->setLocked(true);
    primitive("Under Lock", "Locked Node");
    new ObjectP(scene_.get(), "Top Level");

    manager_.selectAll(true, false);
    EXPECT_EQ(selectedNames(), Names({"Shown"}));
    manager_.selectAll(false, false);
    EXPECT_EQ(selectedNames(), Names({"Hidden"}));
    manager_.deselectAll();
    EXPECT_EQ(scene_->selectionCount(), 0);
}

// The walk yields each selection unit once, a group before its units; parts that are not units
// (a flag's pieces) resolve to their owner and never appear themselves.
TEST_F(ObjectManagerTest, WalkYieldsEachSelectionUnitOnce) {
    ObjectP* group = primitive("Group");
    primitive("Child", "Group");
    ObjectP* flag = primitive("Flag");
    ObjectP* piece = primitive("Piece", "Flag");
    piece->setFlag(ObjectFlags::selectionOwner, false);

    scene_->addToSelection(scene_->findObject("Child"), true, true, false);
    scene_->addToSelection(group, true, true, false);
    EXPECT_EQ(walk(), Names({"Child", "Group"}));
    scene_->clearSelection(false);
    scene_->addToSelection(group, true, true, false);
    scene_->addToSelection(scene_->findObject("Child"), true, true, false);
    EXPECT_EQ(walk(), Names({"Group", "Child"}));
    EXPECT_EQ(manager_.selectedObjectCount(), 2);

    scene_->select(piece, true);
    EXPECT_EQ(selectedNames(), Names({"Flag"}));
    EXPECT_EQ(walk(), Names({"Flag"}));
    (void)flag;

    // Members deleted after the walk began end it.
    manager_.deselectAll();
    scene_->addToSelection(group, true, true, false);
    int cursor = 0;
    ASSERT_NE(manager_.nextSelectedObject(&cursor), nullptr);
    deleteSceneMember(scene_->findObject("Child"));
    EXPECT_EQ(manager_.nextSelectedObject(&cursor), nullptr);
}

TEST_F(ObjectManagerTest, SharedStyleComesBackOncePerObject) {
    auto* style = new ObjectXStyle(scene_.get(), "Shared", 0);
    for (const char* name : {"A", "B", "C"})
        scene_->addToSelection(extruded(name, style), true, true, false);
    scene_->addToSelection(primitive("Sphere"), true, true, false);
    int cursor = 0;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(manager_.nextSelectedStyle(&cursor), style) << i;
    EXPECT_EQ(manager_.nextSelectedStyle(&cursor), nullptr);
}

// By name: an unselected object replaces the selection; a selected one becomes primary and keeps
// the others; an unknown name does nothing. Added by name, an object goes after the others and a
// selected one stays where it stands (a paste selects every copy so: selecting them one by one
// once left only the last).
TEST_F(ObjectManagerTest, SelectByNameReplacesMakesPrimaryOrAdds) {
    primitive("A");
    primitive("B");
    primitive("C");
    EXPECT_EQ(manager_.selectObjectByName("A", false), 1);
    EXPECT_EQ(manager_.selectObjectByName("B", true), 1);
    EXPECT_EQ(selectedNames(), Names({"A", "B"}));
    EXPECT_EQ(manager_.selectObjectByName("B", false), 1);
    EXPECT_EQ(selectedNames(), Names({"B", "A"}));
    EXPECT_EQ(manager_.selectObjectByName("C", false), 1);
    EXPECT_EQ(selectedNames(), Names({"C"}));
    EXPECT_EQ(manager_.selectObjectByName("Nobody", false), 0);
    EXPECT_EQ(selectedNames(), Names({"C"}));
    EXPECT_EQ(manager_.addObjectToSelectionByName("A"), 1);
    EXPECT_EQ(manager_.addObjectToSelectionByName("C"), 1);
    EXPECT_EQ(manager_.addObjectToSelectionByName("B"), 1);
    EXPECT_EQ(selectedNames(), Names({"C", "A", "B"}));
    EXPECT_EQ(manager_.addObjectToSelectionByName("Nobody"), 0);
    EXPECT_EQ(selectedNames(), Names({"C", "A", "B"}));
}

TEST_F(ObjectManagerTest, DescendantsComeDeepestFirstEachOnce) {
    ObjectP* top = primitive("Top");
    primitive("Mid", "Top");
    primitive("Leaf", "Mid");
    primitive("Side", "Top");
    Names names;
    for (const NameHandle& handle :
         manager_.expandWithDescendants({top, scene_->findObject("Mid"), track_}))
        names.emplace_back(handle.name());
    EXPECT_EQ(names, Names({"Leaf", "Mid", "Side", "Top"}));

    manager_.selectDescendants(top, true);
    EXPECT_EQ(selectedNames(), Names({"Mid", "Leaf", "Side"}));
    manager_.selectDescendants(scene_->findObject("Leaf"), true);
    EXPECT_EQ(scene_->selectionCount(), 0);
}

// The panels are told once per real change; a changed style alone is a change; picking a group
// selects its members.
TEST_F(ObjectManagerTest, PanelsRefreshOnlyWhenSelectionOrStyleChanged) {
    CountingPanel controls;
    registerProjectPanel(kObjectControlsPanel, &controls);
    auto* first = new ObjectXStyle(scene_.get(), "First", 0);
    auto* second = new ObjectXStyle(scene_.get(), "Second", 0);
    ObjectX* object = extruded("Letter", first);
    scene_->select(object, true);

    manager_.selectionChanged(false);
    manager_.selectionChanged(false);
    EXPECT_EQ(controls.calls.size(), 1u);
    EXPECT_EQ(manager_.currentObject(), object);
    EXPECT_EQ(manager_.currentStyle(), first);
    manager_.selectionChanged(true);
    EXPECT_EQ(controls.calls.size(), 2u);
    object->setStyle(second->name());
    manager_.selectionChanged(false);
    EXPECT_EQ(controls.calls.size(), 3u);
    EXPECT_EQ(manager_.currentStyle(), second);

    ObjectP* group = primitive("Group");
    primitive("Member", "Group");
    scene_->select(group, true);
    manager_.selectionChanged(false);
    EXPECT_EQ(selectedNames(), Names({"Group", "Member"}));
    EXPECT_EQ(controls.calls.size(), 4u);
}

// The cache never holds a deleted member: the current object of a deleted selection reads as
// none, and a new object selected in its place refreshes the panels even when it took the
// deleted one's name (and perhaps its memory).
TEST_F(ObjectManagerTest, DeletedMembersNeverLingerInTheCache) {
    CountingPanel controls;
    registerProjectPanel(kObjectControlsPanel, &controls);
    scene_->select(primitive("Primitive.1"), true);
    manager_.selectionChanged(false);
    ASSERT_NE(manager_.currentObject(), nullptr);

    scene_->clearSelection(false);
    deleteSceneMember(scene_->findObject("Primitive.1"));
    EXPECT_EQ(manager_.currentObject(), nullptr);
    EXPECT_EQ(manager_.currentStyle(), nullptr);

    scene_->select(primitive("Primitive.1"), true);
    manager_.selectionChanged(false);
    EXPECT_EQ(controls.calls.size(), 2u);
    EXPECT_STREQ(manager_.currentObject()->name(), "Primitive.1");

    // Stored objects that were deleted are skipped when selected again.
    primitive("Other");
    scene_->addToSelection(scene_->findObject("Other"), true, true, false);
    manager_.storeSelection();
    scene_->clearSelection(false);
    deleteSceneMember(scene_->findObject("Primitive.1"));
    manager_.selectStoredObjects();
    EXPECT_EQ(selectedNames(), Names({"Other"}));
}

// Opening another scene replaces the current one while the manager still remembers members of the
// old one (the panel cache, the current object and style, the stored objects). Nothing remembered
// may reach into the freed scene, whatever is asked first (the sanitizer build sees any read), and
// a member of the new scene bearing an old member's name is not taken for it.
TEST_F(ObjectManagerTest, NothingRememberedOutlivesAReplacedScene) {
    const struct {
        const char* what;
        void (*ask)(LumiObjectManager&);
    } cases[] = {
        {"current object", [](LumiObjectManager& m) { EXPECT_EQ(m.currentObject(), nullptr); }},
        {"current style", [](LumiObjectManager& m) { EXPECT_EQ(m.currentStyle(), nullptr); }},
        {"panel object", [](LumiObjectManager& m) { EXPECT_EQ(m.panelObject(), nullptr); }},
        {"refresh", [](LumiObjectManager& m) { m.selectionChanged(false); }},
        {"select stored", [](LumiObjectManager& m) { m.selectStoredObjects(); }},
        {"store", [](LumiObjectManager& m) { m.storeSelection(); }},
        {"reset", [](LumiObjectManager& m) { m.resetSelectionCache(); }},
        {"deselect", [](LumiObjectManager& m) { m.deselectAll(); }},
    };
    CountingPanel controls;
    registerProjectPanel(kObjectControlsPanel, &controls);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene_.reset();
        scene_ = std::make_unique<SceneX>("old");
        new Group(scene_.get(), "Track Node");
        auto* style = new ObjectXStyle(scene_.get(), "Style", 0);
        scene_->select(extruded("Letter", style), true);
        scene_->addToSelection(primitive("Other"), true, true, false);
        manager_.selectionChanged(true);
        manager_.storeSelection();
        ASSERT_NE(manager_.currentStyle(), nullptr);

        scene_.reset();
        scene_ = std::make_unique<SceneX>("new");
        new Group(scene_.get(), "Track Node");
        ObjectP* letter = primitive("Letter");
        primitive("Other");
        c.ask(manager_);
        EXPECT_EQ(manager_.currentObject(), nullptr);
        EXPECT_EQ(scene_->selectionCount(), 0);

        scene_->select(letter, true);
        const size_t before = controls.calls.size();
        manager_.selectionChanged(false);
        EXPECT_EQ(controls.calls.size(), before + 1);
        EXPECT_EQ(manager_.currentObject(), letter);
        EXPECT_EQ(manager_.currentStyle(), nullptr);
    }
}

// Deleting the selection takes the objects with their descendants, forgets the current object and
// leaves the others; an empty selection only refreshes.
TEST_F(ObjectManagerTest, DeleteSelectedObjectsForgetsThem) {
    primitive("Keep");
    primitive("Gone");
    primitive("Below", "Gone");
    scene_->select(scene_->findObject("Gone"), true);
    manager_.selectionChanged(false);
    ASSERT_NE(manager_.currentObject(), nullptr);
    manager_.deleteSelectedObjects(false, false, true);
    EXPECT_EQ(scene_->findObject("Gone"), nullptr);
    EXPECT_EQ(scene_->findObject("Below"), nullptr);
    EXPECT_NE(scene_->findObject("Keep"), nullptr);
    EXPECT_EQ(manager_.currentObject(), nullptr);
    EXPECT_EQ(scene_->selectionCount(), 0);
    manager_.deleteSelectedObjects(false, false, true);
    EXPECT_NE(scene_->findObject("Keep"), nullptr);
}

TEST_F(ObjectManagerTest, CurrentObjectQueries) {
    std::string name = "stale";
    EXPECT_FALSE(manager_.firstSelectedObjectName(name));
    EXPECT_EQ(name, "");
    double angle = 0;
    EXPECT_FALSE(manager_.currentObjectHardShadingAngle(angle));
    EXPECT_FALSE(manager_.currentObjectSourceFileName(name));

    ObjectP* imported = primitive("Logo");
    imported->setFilename("C:/art/logo.ai");
    scene_->select(imported, true);
    manager_.selectionChanged(false);
    EXPECT_TRUE(manager_.firstSelectedObjectName(name));
    EXPECT_EQ(name, "Logo");
    EXPECT_TRUE(manager_.currentObjectSourceFileName(name));
    EXPECT_EQ(name, "logo.ai");
    EXPECT_TRUE(manager_.currentObjectHardShadingAngle(angle));
    double tiles[2];
    double edge = 0;
    bool meshing = false;
    EXPECT_FALSE(manager_.currentObjectMeshing(true, tiles, edge, meshing));
}

// Without the windows registered every dialog is cancelled and nothing changes.
TEST_F(ObjectManagerTest, WithoutTheWindowsEveryDialogIsCancelled) {
    // The start-up unit registers the application's windows; this test goes without them.
    struct WithoutWindows {
        ObjectCommandServices* commands = registeredObjectCommandServices();
        ModelDialogServices* dialogs = registeredModelDialogServices();
        WithoutWindows() {
            setObjectCommandServices(nullptr);
            setModelDialogServices(nullptr);
        }
        ~WithoutWindows() {
            setObjectCommandServices(commands);
            setModelDialogServices(dialogs);
        }
    } withoutWindows;
    ASSERT_EQ(registeredObjectCommandServices(), nullptr);
    ASSERT_EQ(registeredModelDialogServices(), nullptr);
    ObjectP* cube = primitive("Cube");
    scene_->addToSelection(cube, true, true, false);
    const int objects = scene_->objectCount();
    EXPECT_EQ(manager_.importImages(true, false), kCancelledByUser);
    EXPECT_EQ(manager_.importImages(false, true), kCancelledByUser);
    std::string path = "kept";
    int type = -7;
    EXPECT_EQ(manager_.chooseModelFile(path, type), kCancelledByUser);
    EXPECT_EQ(path, "kept");
    EXPECT_EQ(type, -7);
    EXPECT_EQ(manager_.exportModel(), 0);
    FragmentationParams params;
    params.GlobLoc = 5;
    EXPECT_EQ(manager_.showFractureDialog({cube}, params), 1);
    EXPECT_EQ(params.GlobLoc, 5);
    EXPECT_EQ(scene_->objectCount(), objects);
}

}  // namespace lumi_object_manager_test
