// The object creation commands: the names of new objects and their companion members, the
// primitive defaults, the lathe's three profiles, sized faces, one undo level per command, the
// commands refused in a scene without the default extrusion style, and flags.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "core/dyn_array.h"
#include "core/name_handle.h"
#include "exchange/lumi_object_manager.h"
#include "geometry/input_profile2.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/primitive_settings.h"
#include "objects/profile.h"
#include "scene/default_scene.h"
#include "scene/node_transform.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "scene/undo_history.h"
#include "sim/flag_cloth.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"

namespace lumi_object_manager_create_test {

class CreateObjectsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        scene_.reset(buildDefaultScene("Untitled", true));
        manager_.setSceneSource([this] { return scene_.get(); });
    }
    std::string firstSelected() {
        return scene_->selectionCount() > 0 ? scene_->selected(0)->name() : "";
    }

    std::unique_ptr<SceneX> scene_;
    LumiObjectManager manager_;
};

TEST_F(CreateObjectsTest, PrimitivesAndNullsTakeTheNextFreeNumber) {
    struct Case {
        int type;
        const char* name;
        double v1, v2, v3;
    };
    const Case cases[] = {
        {kPrimitiveSphere, "Primitive.1", 50, -1, -1},
        {kPrimitiveSphere, "Primitive.2", 50, -1, -1},
        {kPrimitiveSlab, "Primitive.3", 100, 5, 100},
        {kPrimitiveTorus, "Primitive.4", 50, 50, 12},
        {kPrimitiveNull, "Null.1", 0, -1, -1},
        {kPrimitiveNull, "Null.2", 0, -1, -1},
        {kPrimitiveGroupNull, "Group.1", 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* made = nullptr;
        ASSERT_EQ(manager_.createPrimitiveObject(nullptr, false, c.type, false, true, nullptr,
                                                 nullptr, &made),
                  0);
        auto* object = dynamic_cast<ObjectP*>(scene_->findObject(c.name));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(made, object);
        EXPECT_EQ(object->primitiveType(), c.type);
        EXPECT_EQ(object->primVal1(), c.v1);
        if (c.v2 >= 0) {
            EXPECT_EQ(object->primVal2(), c.v2);
        }
        if (c.v3 >= 0) {
            EXPECT_EQ(object->primVal3(), c.v3);
        }
        EXPECT_EQ(object->parent(), scene_->root());
        EXPECT_EQ(firstSelected(), c.name);
        EXPECT_EQ(manager_.currentObject(), object);
    }
    // One undo level of the selection per command.
    EXPECT_EQ(scene_->undoHistory()->position(), 7);
}

TEST_F(CreateObjectsTest, ExtrudedObjectsComeWithTheirCompanionMembers) {
    ObjectX* lathe = nullptr;
    ASSERT_EQ(manager_.createExtrudedObject(true, nullptr, false, nullptr, true, false, true, false,
                                            0, 0, &lathe),
              0);
    ASSERT_NE(lathe, nullptr);
    EXPECT_STREQ(lathe->name(), "Lathe Object.1");
    for (const char* profile : {"Lathe Object.1-faceProfile", "Lathe Object.1-perimProfile"})
        EXPECT_NE(scene_->findProfile(profile), nullptr) << profile;
    ObjectXStyle* style = lathe->style();
    ASSERT_NE(style, nullptr);
    EXPECT_STREQ(style->name(), "Lathe Object.1-style");
    EXPECT_EQ(style->extrusionStyle(), 2);
    EXPECT_EQ(style->buildAxis(), kBuildAxisY);
    EXPECT_EQ(firstSelected(), "Lathe Object.1");

    ObjectX* sized = nullptr;
    ASSERT_EQ(manager_.createExtrudedObject(false, nullptr, false, nullptr, false, false, true,
                                            true, 120.7, 80.2, &sized),
              0);
    EXPECT_STREQ(sized->name(), "Vector Object.1");
    EXPECT_EQ(sized->style()->depth(), 0.0);
    EXPECT_NE(scene_->findProfile("Vector Object.1-faceProfile"), nullptr);
    EXPECT_EQ(scene_->findProfile("Vector Object.1-perimProfile"), nullptr);

    ASSERT_EQ(manager_.createNoodleObject(nullptr, false, false), 0);
    auto* noodle = dynamic_cast<ObjectX*>(scene_->findObject("Noodle.1"));
    ASSERT_NE(noodle, nullptr);
    EXPECT_STREQ(noodle->style()->name(), "Noodle.1-style");
    EXPECT_EQ(noodle->style()->extrusionStyle(), 1);
}

// A bare scene (never fixed up as a project) lacks "defaultObjXStyle". The commands that clone
// it are refused with the notice and -1, leaving the scene, its selection and its undo history as
// they were and handing out no object; the others make their object as in any scene.
TEST_F(CreateObjectsTest, BareSceneRefusesOnlyTheCommandsNeedingTheDefaultStyle) {
    ff_test::alerts().clear();
    setAlertMessageHandler(ff_test::recordAlert);
    struct Case {
        const char* command;
        std::function<int(LumiObjectManager&, ObjectX**)> run;
        const char* made;  // the object made, or none when the command is refused
    };
    const Case cases[] = {
        {"vector",
         [](LumiObjectManager& m, ObjectX** out) {
             return m.createExtrudedObject(false, nullptr, false, nullptr, true, false, true, false,
                                           0, 0, out);
         },
         nullptr},
        {"sized vector",
         [](LumiObjectManager& m, ObjectX** out) {
             return m.createExtrudedObject(false, nullptr, true, nullptr, false, true, true, true,
                                           40, 20, out);
         },
         nullptr},
        {"lathe",
         [](LumiObjectManager& m, ObjectX** out) {
             return m.createExtrudedObject(true, nullptr, true, nullptr, true, false, true, false,
                                           0, 0, out);
         },
         nullptr},
        {"noodle",
         [](LumiObjectManager& m, ObjectX**) { return m.createNoodleObject(nullptr, true, false); },
         nullptr},
        {"illustrator",
         [](LumiObjectManager& m, ObjectX**) {
             std::vector<Object*> created;
             return m.importIllustratorObjects("never-read.ai", false, false, false, false, 0,
                                               false, created);
         },
         nullptr},
        {"images",
         [](LumiObjectManager& m, ObjectX**) {
             return m.importImageFiles({"never-read.png"}, nullptr).empty() ? -1 : 0;
         },
         nullptr},
        {"sphere",
         [](LumiObjectManager& m, ObjectX**) {
             return m.createPrimitiveObject(nullptr, false, kPrimitiveSphere, false, true);
         },
         "Primitive.1"},
        {"null",
         [](LumiObjectManager& m, ObjectX**) {
             return m.createNullObject(nullptr, false, false, true);
         },
         "Null.1"},
        {"group null",
         [](LumiObjectManager& m, ObjectX**) {
             return m.createGroupNullObject(nullptr, false, false, true);
         },
         "Group.1"},
        {"flag",
         [](LumiObjectManager& m, ObjectX**) {
             return m.createFlagObject(nullptr, false, false, 1.0);
         },
         "Flag.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        scene_ = std::make_unique<SceneX>("bare");
        auto* kept = new ObjectP(scene_.get(), "Kept");
        kept->setParentByName(scene_->root()->name());
        scene_->addToSelection(kept, true, true, true);
        const int objects = scene_->objectCount();
        ff_test::alerts().clear();
        ObjectX* out = nullptr;
        const int result = c.run(manager_, &out);
        if (c.made != nullptr) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(ff_test::alerts().empty());
            EXPECT_NE(scene_->findObject(c.made), nullptr);
            EXPECT_EQ(firstSelected(), c.made);
            continue;
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(ff_test::alerts(), std::vector<std::string>{kUnableToCompleteMessage});
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(scene_->objectCount(), objects);
        EXPECT_EQ(scene_->profileCount(), 0);
        EXPECT_EQ(scene_->objectStyleCount(), 0);
        EXPECT_EQ(firstSelected(), "Kept");
        EXPECT_EQ(scene_->selectionCount(), 1);
        EXPECT_EQ(scene_->existingUndoHistory() != nullptr
                      ? scene_->existingUndoHistory()->position()
                      : 0,
                  0);
    }
    setAlertMessageHandler(nullptr);
}

// A flag takes the next free "Flag.N" and the size as its scale, never below 0.01.
TEST_F(CreateObjectsTest, FlagScaleIsTheSizeButAtLeastAHundredth) {
    struct Case {
        double size;
        const char* name;
        double scale;
    };
    const Case cases[] = {{0.0, "Flag.1", 0.01}, {-3.0, "Flag.2", 0.01}, {2.5, "Flag.3", 2.5}};
    for (const Case& c : cases) {
        Object* flag = nullptr;
        ASSERT_EQ(manager_.createFlagObject(nullptr, false, false, c.size, nullptr, &flag), 0);
        ASSERT_NE(flag, nullptr);
        EXPECT_STREQ(flag->name(), c.name);
        SimFlagCloth* cloth = simFlagClothOf(*flag);
        ASSERT_NE(cloth, nullptr);
        EXPECT_EQ(cloth->coupling.unit.ScaleX, c.scale);
        EXPECT_EQ(cloth->coupling.unit.ScaleY, c.scale);
        EXPECT_EQ(firstSelected(), c.name);
    }
}

// A part of a flag's pole is seen by the flag as its pole part; the flag itself, a selection
// unit, keeps the part it was given.
TEST_F(CreateObjectsTest, PolePartsAreTranslatedByTheFlag) {
    Object* flag = nullptr;
    ASSERT_EQ(manager_.createFlagObject(nullptr, false, false, 1.0, nullptr, &flag), 0);
    EXPECT_EQ(manager_.partThroughSelectionUnit(flag, 4), 4);
    // A pole as the flag names its own, a part of the flag rather than a unit of its own.
    auto* pole = new ObjectP(scene_.get(), (std::string(flag->name()) + "|Pole1").c_str());
    pole->reparent(flag->nameHandle());
    pole->setFlag(ObjectFlags::selectionOwner | ObjectFlags::materialOwner, false);
    EXPECT_EQ(manager_.partThroughSelectionUnit(pole, 0), 2);
}

// A flag builds its parts where they stand under it, whatever places the flag: a flag built
// first under a group that an animation had moved and turned (as a duplicated grouped flag is)
// once had its parts placed against the group's place as well, standing displaced and turned.
TEST_F(CreateObjectsTest, AFlagsPartsStandUnderItAlikeWhereverItHangs) {
    const auto partPlaces = [](Object& flag) {
        std::vector<std::string> places;
        DynArray<NameHandle> parts(0, 8);
        flag.collectDescendants(parts, false);
        for (const NameHandle& handle : parts) {
            auto* part = dynamic_cast<Object*>(static_cast<SceneMember*>(handle.target()));
            if (part == nullptr) continue;
            const NodeTransform& t = part->localTransform();
            const std::string name = part->name();
            places.push_back(name.substr(name.find('|')) + " " + std::to_string(t.translate().x) +
                             " " + std::to_string(t.translate().y) + " " +
                             std::to_string(t.translate().z) + " " + std::to_string(t.rotate().y));
        }
        return places;
    };
    Object* atRoot = nullptr;
    ASSERT_EQ(manager_.createFlagObject(nullptr, false, false, 1.0, nullptr, &atRoot), 0);
    atRoot->updateBounds(kQualityPreview);
    const std::vector<std::string> expected = partPlaces(*atRoot);
    ASSERT_GE(expected.size(), 3u);  // cloth, pole and cap

    auto* group = new ObjectP(scene_.get(), "Group");
    group->localTransform().setTranslate(156.0, -198.0, -83.0);
    group->localTransform().setRotate(0.0, 90.0, 0.0);
    Object* grouped = nullptr;
    ASSERT_EQ(manager_.createFlagObject(nullptr, false, false, 1.0, nullptr, &grouped), 0);
    grouped->reparent(group->nameHandle());
    grouped->updateBounds(kQualityPreview);
    EXPECT_EQ(partPlaces(*grouped), expected);
    // Rebuilt where it hangs, the parts stay.
    grouped->addDirtyBits(0x40);
    grouped->updateBounds(kQualityPreview);
    EXPECT_EQ(partPlaces(*grouped), expected);
}

// The drawing tools ask the program's object manager for an object to draw into. It goes on the
// track of the first selected object, or a new one; a hidden object, or the hidden node of the
// set being drawn into, refuses it without touching the scene or its undo history.
class DrawingTargetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        scene_.reset(buildDefaultScene("Untitled", true));
        tracks_.setSceneSource([this] { return scene_.get(); });
        tracks_.setTimelineControl(&rows_);
        manager()->setSceneSource([this] { return scene_.get(); });
        manager()->setTrackManager(&tracks_);
    }
    void TearDown() override {
        manager()->setSceneSource(nullptr);
        manager()->setTrackManager(nullptr);
        tracks_.setTimelineControl(nullptr);
    }
    static LumiObjectManager* manager() { return objectManager(); }
    int undoLevels() const {
        const UndoHistory* history = scene_->existingUndoHistory();
        return history != nullptr ? history->position() : 0;
    }

    std::unique_ptr<SceneX> scene_;
    LumiMultiTrackControl rows_;
    LumiTrackManager tracks_;
};

TEST_F(DrawingTargetTest, ObjectToDrawIntoJoinsTheVisibleTarget) {
    enum class Target { none, sphere, sphereInGroup, set };
    struct Case {
        const char* what;
        Target target;
        bool hideSphere, hideGroup, hideSetNode, lathe;
        const char* made;  // none when drawing is refused
    };
    const Case cases[] = {
        {"nothing selected", Target::none, false, false, false, false, "Vector Object.1"},
        {"lathe, nothing selected", Target::none, false, false, false, true, "Lathe Object.1"},
        {"visible object", Target::sphere, false, false, false, false, "Vector Object.1"},
        {"hidden object", Target::sphere, true, false, false, false, nullptr},
        {"object in a visible group", Target::sphereInGroup, false, false, false, false,
         "Vector Object.1"},
        {"object in a hidden group", Target::sphereInGroup, false, true, false, false, nullptr},
        {"visible set", Target::set, false, false, false, false, "Vector Object.1"},
        {"hidden set", Target::set, false, false, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene_.reset(buildDefaultScene("Untitled", true));
        // The rows of the scene before go with it.
        tracks_.rebuildTimeline();
        tracks_.setSetMode(false);
        Object* sphere = nullptr;
        if (c.target == Target::sphere || c.target == Target::sphereInGroup) {
            ASSERT_EQ(manager()->createPrimitiveObject(nullptr, true, kPrimitiveSphere, true, false,
                                                       nullptr, nullptr, &sphere),
                      0);
            ASSERT_NE(tracks_.trackOfObject(sphere), nullptr);
            sphere->setVisible(!c.hideSphere);
            if (c.target == Target::sphereInGroup) {
                auto* group = new ObjectP(scene_.get(), "Holder");
                group->setPrimitiveType(kPrimitiveGroupNull);
                group->setParentByName(scene_->root()->name());
                group->setVisible(!c.hideGroup);
                sphere->reparent(group->nameHandle());
            }
            scene_->clearSelection(true);
            scene_->select(sphere, true);
        }
        AnimTrack* setTrack = nullptr;
        if (c.target == Target::set) {
            tracks_.setSetMode(true);
            tracks_.rebuildTimeline();
            setTrack = tracks_.sceneTracks().at(0);
            ASSERT_NE(setTrack->node(), nullptr);
            setTrack->node()->setVisible(!c.hideSetNode);
            scene_->clearSelection(true);
        }
        AnimTrack* sphereTrack = sphere != nullptr ? tracks_.trackOfObject(sphere) : nullptr;
        const size_t tracks = tracks_.sceneTracks().size();
        const int objects = scene_->objectCount();
        const int levels = undoLevels();
        const int selected = scene_->selectionCount();

        const int result = manager()->createVectorObjectFromDrawing(true, c.lathe);
        if (c.made == nullptr) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(scene_->objectCount(), objects);
            EXPECT_EQ(undoLevels(), levels);
            EXPECT_EQ(scene_->selectionCount(), selected);
            continue;
        }
        EXPECT_EQ(result, 1);
        auto* made = dynamic_cast<ObjectX*>(scene_->findObject(c.made));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(undoLevels(), levels + 1);
        EXPECT_EQ(manager()->currentObject(), made);
        // The outline to draw on comes selected: the perimeter for a lathe, else the face.
        Profile* drawn = made->outlineProfile();
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn, c.lathe ? scene_->findProfile("Lathe Object.1-perimProfile")
                                 : scene_->findProfile("Vector Object.1-faceProfile"));
        ASSERT_NE(drawn->outline(), nullptr);
        EXPECT_TRUE(drawn->outline()->shapeSelection(0, nullptr));
        AnimTrack* joined = tracks_.trackOfObject(made);
        ASSERT_NE(joined, nullptr);
        if (sphereTrack != nullptr) {
            EXPECT_EQ(joined, sphereTrack);
        } else if (setTrack != nullptr) {
            EXPECT_EQ(joined, setTrack);
        } else {
            EXPECT_EQ(tracks_.sceneTracks().size(), tracks + 1);
        }
    }
    tracks_.setSetMode(false);
}

// A scene that cannot make extruded objects refuses the drawing with the notice and keeps its
// undo history.
TEST_F(DrawingTargetTest, BareSceneRefusesWithoutAnUndoLevel) {
    ff_test::alerts().clear();
    setAlertMessageHandler(ff_test::recordAlert);
    scene_ = std::make_unique<SceneX>("bare");
    tracks_.rebuildTimeline();
    const int objects = scene_->objectCount();
    EXPECT_EQ(manager()->createVectorObjectFromDrawing(true, false), 0);
    EXPECT_EQ(ff_test::alerts(), std::vector<std::string>{kUnableToCompleteMessage});
    EXPECT_EQ(scene_->objectCount(), objects);
    EXPECT_EQ(undoLevels(), 0);
    setAlertMessageHandler(nullptr);
}

}  // namespace lumi_object_manager_create_test
