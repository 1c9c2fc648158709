// Swatches dropped on a 3D view: a material to the part under the point (of the object alone or
// of the whole selection, brought into the scene under a free name unless it is the scene's own),
// object styles to the object under the point or to the selection, and drops onto empty space.

#include "project/libraries/style_managers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/vl_point.h"
#include "core/vl_rect.h"
#include "exchange/lumi_object_manager.h"
#include "materials/material_x.h"
#include "objects/object_picking.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/lumi_object_style.h"
#include "scene/camera_x.h"
#include "scene/render_view.h"
#include "scene/undo_checkpoints.h"
#include "tests/geometry/curve_builders.h"
#include "tests/objects/mesh_object.h"
#include "tests/project/libraries/applied_recorder.h"
#include "tests/project/libraries/swatch_fixture.h"

namespace style_managers_apply_test {

using ff_test::AppliedRecorder;
using Names = std::vector<std::string>;
using ff_test::alerts;
using mesh_object::kFrontFace;
using mesh_object::makeBox;
using mesh_object::MeshObject;

// A 101 x 101 view through the project's "dflt_cam" (at (0, 0, 100) looking down -z) onto a box
// at the origin, "front", and a second box "side" out of the view's centre.
class ViewDropTest : public ff_test::SwatchFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SwatchFixture::SetUp());
        kept_ = selectionStyleApplier();
        setSelectionStyleApplier(&applied_);
        new CameraX(&project(), "dflt_cam");
        front_ = new MeshObject(&project(), "front", makeBox({0, 0, 0}, 1.0));
        side_ = new MeshObject(&project(), "side", makeBox({0, 0, 0}, 1.0));
        side_->localTransform().setTranslate(60.0, 0.0, 0.0);
        view_.outputWidth = 101;
        view_.outputHeight = 101;
        view_.pixelAspect = 1.0;
        auto* gold = new MaterialX(&project(), "Gold");
        gold_ = styleManagers().materials->list().placeNew(
            new LumiMaterialStyle(&project(), gold, 1), 0, 0);
    }
    void TearDown() override {
        setSelectionStyleApplier(kept_);
        SwatchFixture::TearDown();
    }

    AppliedRecorder applied_;
    SelectionStyleApplier* kept_ = nullptr;
    MeshObject* front_ = nullptr;
    MeshObject* side_ = nullptr;
    RenderView view_;
    LumiStyle* gold_ = nullptr;
    const vlRect rect_{0, 0, 101, 101};
    const vlPoint centre_{50, 50};
    const vlPoint corner_{0, 0};
};

TEST_F(ViewDropTest, MaterialsGoToThePartUnderThePoint) {
    const std::string part = std::to_string(kFrontFace % 2);
    struct Case {
        const char* what;
        bool selectFront;
        bool selectSide;
        vlPoint point;
        Names calls;
        Names recomputed;
    };
    const Case cases[] = {
        {"unselected object alone", false, true, {50, 50}, {"front:" + part + ":Gold"}, {"front"}},
        {"selected object: the whole selection",
         true,
         true,
         {50, 50},
         {"selection:" + part + ":Gold"},
         {"front", "side"}},
        {"empty space", true, false, {0, 0}, {}, {}},
    };
    LumiMaterialManager& m = *styleManagers().materials;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        applied_ = AppliedRecorder{};
        project().clearSelection(false);
        if (c.selectFront) project().toggleSelect(front_, false, false);
        if (c.selectSide) project().toggleSelect(side_, false, false);
        const bool applied = m.applyMaterialAtPoint(view_, gold_, rect_, c.point, true, nullptr);
        EXPECT_EQ(applied, !c.calls.empty());
        EXPECT_EQ(applied_.calls, c.calls);
        EXPECT_EQ(applied_.recomputed, c.recomputed);
        EXPECT_EQ(applied_.selectionChanges, c.calls.empty() ? 0 : 1);
    }
}

TEST_F(ViewDropTest, ALibraryMaterialComesInUnderAFreeNameAndItsRecordGoes) {
    LumiMaterialManager& m = *styleManagers().materials;
    const int materials = project().materialCount();
    ASSERT_TRUE(m.applyMaterialAtPoint(view_, gold_, rect_, centre_, false, nullptr));
    ASSERT_EQ(applied_.calls.size(), 1u);
    const std::string used = applied_.calls[0].substr(applied_.calls[0].rfind(':') + 1);
    EXPECT_NE(used, "Gold");
    ASSERT_NE(project().findMember(used.c_str()), nullptr);
    EXPECT_EQ(project().materialCount(), materials + 1);
    // The bin holds the swatch it held; the copy's record is gone, its material unmarked.
    ASSERT_EQ(m.list().count(), 1);
    EXPECT_EQ(m.list().at(0), gold_);
    EXPECT_EQ(project().findMember(used.c_str())->alwaysMark(), 0);
}

TEST_F(ViewDropTest, ObjectStylesOnTheViewOrTheSelection) {
    LumiObjectStyleManager& m = *styleManagers().objectStyles;
    auto* style = new ObjectXStyle(&project(), "Chunky", ObjectXStyle::kAllParts);
    LumiStyle* record = m.list().placeNew(new LumiObjectStyle(&project(), style, true, 1), -2, -2);

    // An object that takes no style (no extruded object) is left alone, without a word.
    EXPECT_FALSE(m.applyStyleAtPoint(view_, record, centre_, rect_, true, nullptr));
    EXPECT_FALSE(m.applyStyleAtPoint(view_, record, corner_, rect_, true, nullptr));
    EXPECT_TRUE(alerts().empty());

    // Onto the selection: refused while an unselected object is under the point.
    project().clearSelection(false);
    project().toggleSelect(side_, false, false);
    EXPECT_FALSE(m.applyStyleToSelection(&view_, record, centre_, rect_, true, nullptr));
    EXPECT_TRUE(applied_.calls.empty());
    EXPECT_TRUE(m.applyStyleToSelection(&view_, record, corner_, rect_, false, nullptr));
    project().toggleSelect(front_, false, false);
    EXPECT_TRUE(m.applyStyleToSelection(&view_, record, centre_, rect_, true, nullptr));
    // A drop from the bin onto no control has no view to look at.
    EXPECT_TRUE(m.applyStyleToSelection(nullptr, record, centre_, rect_, false, nullptr));
    EXPECT_EQ(applied_.calls,
              (Names{"style:Chunky:own", "style:Chunky:shared", "style:Chunky:own"}));
}

// Extruded objects under the point: a vector object takes the style (shared, or a copy of its
// own), a lathe object is told off and keeps its style.
TEST_F(ViewDropTest, ObjectStylesOnExtrudedObjectsUnderThePoint) {
    LumiObjectStyleManager& m = *styleManagers().objectStyles;
    auto* chunky = new ObjectXStyle(&project(), "Chunky", ObjectXStyle::kAllParts);
    LumiStyle* record = m.list().placeNew(new LumiObjectStyle(&project(), chunky, true, 1), -2, -2);
    ASSERT_NE(objectManager(), nullptr);
    // New extruded objects start from the scene's default style.
    manager_->fixUpProjectScene();
    struct Case {
        const char* what;
        bool lathe;
        bool shared;
        bool taken;
        size_t alertCount;
    };
    const Case cases[] = {
        {"vector, shared", false, true, true, 0},
        {"vector, own copy", false, false, true, 0},
        {"lathe", true, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alerts().clear();
        // Only the new object stands under the point.
        front_->setVisible(false);
        ObjectX* object = nullptr;
        ASSERT_EQ(objectManager()->createExtrudedObject(c.lathe, &project(), true, nullptr, true,
                                                        false, false, true, 40.0, 40.0, &object),
                  0);
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(
            pickMemberAt(view_, project().findCamera("dflt_cam"), 101, 101, 50, 50, false, nullptr),
            object);
        const std::string before = object->style()->name();
        EXPECT_EQ(m.applyStyleAtPoint(view_, record, centre_, rect_, c.shared, nullptr), c.taken);
        EXPECT_EQ(alerts().size(), c.alertCount);
        const std::string after = object->style()->name();
        if (!c.taken) {
            EXPECT_EQ(after, before);
        } else if (c.shared) {
            EXPECT_EQ(after, "Chunky");
        } else {
            // A style of its own, copied from the swatch's.
            EXPECT_NE(after, "Chunky");
            EXPECT_NE(after, before);
        }
        object->setVisible(false);
    }
}

// A noodle made by the object manager's command, its path drawn through the view's centre: a
// drop there changes nothing, says nothing and stores no undo level, shared or not. (Noodle
// sides are not meshed yet, so the pick finds no surface there; once they are, the style check
// refuses the noodle and the outcome must stay the same.)
TEST_F(ViewDropTest, ObjectStylesLeaveANoodleAlone) {
    LumiObjectStyleManager& m = *styleManagers().objectStyles;
    auto* chunky = new ObjectXStyle(&project(), "Chunky", ObjectXStyle::kAllParts);
    LumiStyle* record = m.list().placeNew(new LumiObjectStyle(&project(), chunky, true, 1), -2, -2);
    ASSERT_NE(objectManager(), nullptr);
    manager_->fixUpProjectScene();
    front_->setVisible(false);
    side_->setVisible(false);
    ASSERT_EQ(objectManager()->createNoodleObject(&project(), true, false), 0);
    auto* noodle = dynamic_cast<ObjectX*>(project().findMember("Noodle.1"));
    ASSERT_NE(noodle, nullptr);
    ASSERT_TRUE(noodle->isNoodle());
    // The command makes the noodle without a path; the user draws one.
    auto* path = new ProfileI(&project(), "Noodle.1-path");
    path->profilePort()->setOutline(
        curve_builders::outlineOf({curve_builders::ring({{-40, 0}, {40, 0}, {40, 30}})}));
    ASSERT_EQ(noodle->setFace(path->name()), 0);
    noodle->pushPortSettings();
    const std::string before = noodle->style()->name();
    const int styles = project().objectStyleCount();
    int position = 0, redo = 0;
    undoState(&project(), position, redo);
    alerts().clear();
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared" : "own");
        EXPECT_FALSE(m.applyStyleAtPoint(view_, record, centre_, rect_, shared, nullptr));
        EXPECT_EQ(noodle->style()->name(), before);
        EXPECT_TRUE(noodle->isNoodle());
        EXPECT_EQ(project().objectStyleCount(), styles);
        EXPECT_TRUE(alerts().empty());
        int positionAfter = 0, redoAfter = 0;
        undoState(&project(), positionAfter, redoAfter);
        EXPECT_EQ(positionAfter, position);
    }
}

}  // namespace style_managers_apply_test
