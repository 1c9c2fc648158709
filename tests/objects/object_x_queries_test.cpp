#include <gtest/gtest.h>

#include <string>

#include "core/matrix4.h"
#include "objects/object_classes.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "objects/profile_t.h"
#include "scene/group.h"
#include "scene/scene_x.h"
#include "tests/geometry/curve_builders.h"
#include "tests/support/started_program.h"

namespace object_x_queries_test {

using namespace curve_builders;

class ObjectXQueries : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        profile("face", square(0, 0, 10));
        profile("bevel", square(0, 0, 4));
        style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
        style->setPerimProfile("bevel");
        object = new ObjectX(&scene, "x");
        object->setFace("face");
        object->setStyle("style");
    }

    void profile(const char* name, const CompositeCurve2& shape) {
        auto* p = new ProfileI(&scene, name);
        InputProfile2 outline;
        outline.shapes.append(shape);
        p->profilePort()->setOutline(outline);
    }

    static const ObjectXStyle::FlattenedProfileSettings* request(const PortInput& input) {
        return dynamic_cast<const ObjectXStyle::FlattenedProfileSettings*>(input.settings());
    }

    SceneX scene;
    ObjectXStyle* style = nullptr;
    ObjectX* object = nullptr;
};

TEST_F(ObjectXQueries, ExtrusionKindAndTheBevelTheEditorShows) {
    EXPECT_TRUE(object->isStandardExtrusion());
    EXPECT_EQ(object->bevelProfile(), scene.findProfile("bevel"));
    style->setExtrusionStyle(kExtrusionLathe);
    EXPECT_FALSE(object->isStandardExtrusion());
    // A lathe's cross-section is the style's perimeter, so the editor's bevel is the face.
    EXPECT_EQ(object->bevelProfile(), scene.findProfile("face"));
    object->setStyle("");
    EXPECT_FALSE(object->isStandardExtrusion());
}

// Each quality's flattening distance comes from its own smoothness; the request stays on the
// geometry port's input and reaches the style's port of that quality.
TEST_F(ObjectXQueries, FlattenedPerimeterAndHoleRequests) {
    struct Case {
        int quality;
        double smoothness;
        double tolerance;
        const char* port;
    };
    const Case cases[] = {
        {kQualityRender, 50.0, 0.2, "RenderFlattenedPerimeterProfile"},
        {kQualityPreview, 20.0, 0.5, "PreviewFlattenedPerimeterProfile"},
        {kQualityPreview2D, 4.0, 2.5, "Preview2DFlattenedPerimeterProfile"},
        {kQualityRender, 0.0, 10.0, "RenderFlattenedPerimeterProfile"},
    };
    object->setHardShadingAngle(25.0, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        if (c.quality == kQualityRender) object->setSmoothnessRender(c.smoothness);
        if (c.quality == kQualityPreview) object->setSmoothnessPreview(c.smoothness);
        if (c.quality == kQualityPreview2D) object->setSmoothness(c.smoothness);
        ProfileGeometry* g = object->flattenedPerimeter(c.quality, true, false);
        ASSERT_NE(g, nullptr);
        PortInput& input = object->geometryPort(c.quality).flattenedPerimeterProfileInput;
        ASSERT_NE(input.sourcePort(), nullptr);
        EXPECT_STREQ(input.sourcePort()->name().c_str(), c.port);
        const auto* r = request(input);
        ASSERT_NE(r, nullptr);
        EXPECT_DOUBLE_EQ(r->tolerance, c.tolerance);
        EXPECT_EQ(r->cornerAngle, 25.0);
        EXPECT_TRUE(r->applyPointModification);
        EXPECT_FALSE(r->applyMirror);
        EXPECT_TRUE(r->orientUpward);

        ASSERT_NE(object->flattenedHole(c.quality), nullptr);
        const auto* h = request(object->geometryPort(c.quality).flattenedHoleProfileInput);
        ASSERT_NE(h, nullptr);
        EXPECT_DOUBLE_EQ(h->tolerance, c.tolerance);
        EXPECT_FALSE(h->applyPointModification);
    }
    EXPECT_NE(object->flattenedBevel(), nullptr);
    EXPECT_NE(object->flattenedOutline(true, false), nullptr);
    EXPECT_NE(object->flattenedFace(kQualityRender), nullptr);

    // Nothing linked: no outline at all.
    auto* bare = new ObjectX(&scene, "bare");
    EXPECT_EQ(bare->flattenedFace(kQualityPreview), nullptr);
}

// A style without a bevel has no flattened bevel to give: the asks answer none and leave the
// built mesh alone instead of handing the face's port a bevel request it never holds (the mesh
// would be built again on every ask, from faces read as a bevel).
TEST_F(ObjectXQueries, NoBevelToGiveLeavesTheMeshBuilt) {
    style->setPerimProfile("");
    style->setHoleProfile("");
    struct Ask {
        const char* name;
        int quality;
        ProfileGeometry* (*ask)(ObjectX&);
    };
    const Ask asks[] = {
        {"perimeter", kQualityRender,
         [](ObjectX& x) { return x.flattenedPerimeter(kQualityRender, true, false); }},
        {"hole", kQualityRender, [](ObjectX& x) { return x.flattenedHole(kQualityRender); }},
        {"bevel", kQualityPreview, [](ObjectX& x) { return x.flattenedBevel(); }},
    };
    for (const Ask& a : asks) {
        SCOPED_TRACE(a.name);
        uint64_t stamp = 0;
        ASSERT_NE(object->geometryAt(a.quality, &stamp), nullptr);
        const int builds = object->geometryPort(a.quality).computeCount();
        const int faces = object->facePort(a.quality).computeCount();
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(a.ask(*object), nullptr);
        uint64_t again = 0;
        ASSERT_NE(object->geometryAt(a.quality, &again), nullptr);
        EXPECT_EQ(again, stamp);
        EXPECT_EQ(object->geometryPort(a.quality).computeCount(), builds);
        EXPECT_EQ(object->facePort(a.quality).computeCount(), faces);
        EXPECT_FALSE(object->needsRebuild(a.quality));
    }
    // The bevel back on the style: its flattened bevel comes again.
    style->setPerimProfile("bevel");
    EXPECT_NE(object->flattenedBevel(), nullptr);
}

TEST_F(ObjectXQueries, GroupNumberFromTheParentsName) {
    EXPECT_EQ(object->groupNumber(), 0);
    new Group(&scene, "|LUMI_GROUP12");
    object->setParentByName("|LUMI_GROUP12");
    EXPECT_EQ(object->groupNumber(), 12);
    new Group(&scene, "letters");
    object->setParentByName("letters");
    EXPECT_EQ(object->groupNumber(), 0);
}

TEST_F(ObjectXQueries, CentreOriginOnBoxKeepsTheObjectInPlace) {
    NodeTransform& t = object->localTransform();
    t.setTranslate(5.0, -3.0, 2.0);
    t.setRotate(0.0, 0.0, 30.0);
    t.setScale(2.0, 2.0, 2.0);
    const Matrix4 before = t.matrix();
    Box3 box;
    box.xMin = 0;
    box.xMax = 4;
    box.yMin = 0;
    box.yMax = 2;
    box.zMin = -1;
    box.zMax = 1;
    object->centreOriginOnBox(&box);
    EXPECT_EQ(t.origin().x, 2.0);
    EXPECT_EQ(t.origin().y, 1.0);
    EXPECT_EQ(t.origin().z, 0.0);
    const Matrix4 after = t.matrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(after.m[i], before.m[i], 1e-12) << i;

    // A text character's face keeps its origin; only the order and the matrix are set again.
    new ProfileT(&scene, "char");
    auto* letter = new ObjectX(&scene, "letter");
    letter->setFace("char");
    letter->localTransform().setOrigin(1.0, 1.0, 1.0);
    letter->centreOriginOnBox(&box);
    EXPECT_EQ(letter->localTransform().origin().x, 1.0);
    // Without a face nothing happens.
    auto* faceless = new ObjectX(&scene, "faceless");
    faceless->localTransform().setOrigin(7.0, 0.0, 0.0);
    faceless->centreOriginOnBox(&box);
    EXPECT_EQ(faceless->localTransform().origin().x, 7.0);
}

TEST_F(ObjectXQueries, SelectFaceShapes) {
    profile("two", square(0, 0, 10));
    auto* two = static_cast<Profile*>(scene.findProfile("two"));
    two->outline()->shapes.append(square(20, 0, 10));
    object->setFace("two");
    DynArray<CompositeCurve2>& shapes = two->outline()->shapes;
    const auto pointsSelected = [](CompositeCurve2& shape) {
        for (Curve2& curve : shape.baseCurves)
            for (int i = 0; i < curve.pointCount(); ++i)
                if (!curve.point(i)->selected) return false;
        return true;
    };

    // Nothing selected: the first shape is.
    object->selectFaceShapes(false);
    EXPECT_TRUE(shapes[0].selected);
    EXPECT_FALSE(shapes[1].selected);
    // Something selected already: nothing changes.
    object->selectFaceShapes(false);
    EXPECT_FALSE(shapes[1].selected);
    // Inverted: the first is dropped, the second taken with all its points.
    object->selectFaceShapes(true);
    EXPECT_FALSE(shapes[0].selected);
    EXPECT_TRUE(shapes[1].selected);
    EXPECT_TRUE(pointsSelected(shapes[1]));
    EXPECT_FALSE(pointsSelected(shapes[0]));

    // A lathe selects nothing on its own.
    shapes[1].selected = 0;
    style->setExtrusionStyle(kExtrusionLathe);
    object->selectFaceShapes(false);
    EXPECT_FALSE(shapes[0].selected);
    EXPECT_FALSE(shapes[1].selected);
}

}  // namespace object_x_queries_test
