// The object creation commands: the names of new objects and their companion members, the
// primitive defaults, the lathe's three profiles, sized faces, one undo level per command, and a
// command whose object the track refuses, which leaves no member behind and no object handed out.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/primitive_settings.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_history.h"
#include "sim/flag_cloth.h"
#include "tests/support/started_program.h"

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

// A scene without the default extrusion style cannot make extruded objects: the command is
// abandoned by the null exception and hands out no object.
TEST_F(CreateObjectsTest, NoDefaultStyleAbandonsTheCommand) {
    scene_ = std::make_unique<SceneX>("bare");
    ObjectX* out = nullptr;
    EXPECT_THROW(manager_.createExtrudedObject(false, nullptr, false, nullptr, true, false, false,
                                               false, 0, 0, &out),
                 void*);
    EXPECT_EQ(out, nullptr);
    EXPECT_THROW(manager_.createNoodleObject(nullptr, false, false), void*);
    EXPECT_EQ(scene_->objectCount(), 0);
    EXPECT_EQ(scene_->profileCount(), 0);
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

}  // namespace lumi_object_manager_create_test
