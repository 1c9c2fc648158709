#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "objects/object_ports.h"
#include "scene/scene_x.h"
#include "tests/objects/mesh_object.h"
#include "tests/support/started_program.h"

namespace object_texture_projection_test {

using mesh_object::makeBox;
using mesh_object::MeshObject;

// A stack whose top item maps by a rule of the test: it records what the projection handed it
// and maps u from the position's x (or, for the seam cases, to a value chosen by the sign of x).
class ProbeStack : public PartMaterialStack {
  public:
    enum class Rule { PositionX, WrapByX };

    ProbeStack(int style, bool ownMaterial, Rule rule)
        : style_(style), ownMaterial_(ownMaterial), rule_(rule) {}

    int writeCommands(CommandIO*) override { return 0; }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "MaterialStack"; }
    std::unique_ptr<PartMaterialStack> clone() const override {
        return std::make_unique<ProbeStack>(*this);
    }
    void copyFrom(Scene*, const PartMaterialStack&, MergeMode) override {}
    int itemCount() const override { return 1; }
    const char* materialName(int) const override { return ownMaterial_ ? "gold" : "defaultMtl"; }
    void setMaterialAt(int, const NameHandle&) override {}
    bool equals(const PartMaterialStack&) const override { return false; }
    bool isDefaultMaterial() const override { return !ownMaterial_; }
    void collectMaterialNames(DynArray<NameHandle>&) const override {}
    void markMaterials() override {}
    int mappingNeeds() const override { return mappingNeedsOfStyle(style_); }
    int topMappingStyle() const override { return style_; }
    bool topHasTransform() const override { return false; }
    bool topIsTiled() const override { return false; }
    bool topImageSize(int&, int&) const override { return false; }
    void keepTopTransform() override {}
    void fitTopItem(const Matrix4*, double, double, const Vector3&) override {}
    bool topApplySpread() const override { return spread; }
    bool topKeepsMeshCoordinates() const override { return keeps; }
    void setTopApplySize(double width, double height) override {
        appliedWidth = width;
        appliedHeight = height;
    }

    void mapTopItem(MappingSample& sample, int) const override {
        ++*mapped;
        if (rule_ == Rule::PositionX) {
            sample.mappedU = sample.position.x;
            sample.mappedV = sample.texCoord.y;
        } else {
            sample.mappedU = sample.position.x > 0.0 ? 0.95 : 0.05;
            sample.mappedV = 0.5;
        }
    }

    bool spread = true;
    bool keeps = false;  // maps each vertex to its own coordinates
    double appliedWidth = -1.0;
    double appliedHeight = -1.0;
    std::shared_ptr<int> mapped = std::make_shared<int>(0);

  private:
    int style_;
    bool ownMaterial_;
    Rule rule_;
};

class TextureProjectionTest : public ::testing::Test {
  protected:
    void SetUp() override { started_program::start(); }

    SceneX scene;
};

TEST_F(TextureProjectionTest, KeepsTheUnprojectedCoordinatesAndMapsEachVertexOnce) {
    MeshObject object(&scene, "box", makeBox({0, 0, 0}, 1.0));
    ProbeStack planar(kMappingPlanarZ, true, ProbeStack::Rule::PositionX);
    object.setMaterialStack(0, &planar, true);
    object.setMaterialStack(1, &planar, true);
    PackedObjDB mesh = makeBox({0, 0, 0}, 1.0);
    const PackedObjDB original = mesh;

    object.projectTextureCoordinates(mesh);

    // One list per part, each the coordinates as built.
    ASSERT_EQ(mesh.texCoordSets().count(), 2);
    for (int part = 0; part < 2; ++part) {
        const DynArray<PackedObjDB::TexPair>& kept = mesh.texCoordSets()[part];
        ASSERT_EQ(kept.count(), original.vertices().count());
        for (int v = 0; v < kept.count(); ++v) {
            EXPECT_EQ(kept[v].u, original.vertices()[v].u);
            EXPECT_EQ(kept[v].v, original.vertices()[v].v);
        }
    }
    // Planar needs the position: u now follows x.
    for (int v = 0; v < mesh.vertices().count(); ++v)
        EXPECT_FLOAT_EQ(mesh.vertices()[v].u, mesh.vertices()[v].x);
    // The display stacks are the stacks used, with the object as their mapping owner.
    auto* shown = static_cast<ProbeStack*>(object.displayMaterialSet(true).at(0));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->mappingOwner(), &object);
    // 24 vertices, each mapped once (both stacks share the counter through their copies).
    EXPECT_EQ(*planar.mapped, 24);

    // A second projection starts its lists afresh: from coordinates already mapped, which the
    // same mapping leaves where they are, so no copy of them is kept.
    const PackedObjDB mapped = mesh;
    object.projectTextureCoordinates(mesh);
    EXPECT_EQ(mesh.texCoordSets().count(), 0);
    for (int v = 0; v < mesh.vertices().count(); ++v)
        EXPECT_EQ(mesh.vertices()[v], mapped.vertices()[v]);
    // Built again, the coordinates as built come back with their lists.
    mesh = original;
    object.projectTextureCoordinates(mesh);
    EXPECT_EQ(mesh.texCoordSets().count(), 2);
}

TEST_F(TextureProjectionTest, AMappingThatKeepsTheCoordinatesLeavesThemAsBuilt) {
    MeshObject object(&scene, "box", makeBox({0, 0, 0}, 1.0));
    ProbeStack own(kMappingUV, true, ProbeStack::Rule::PositionX);
    own.keeps = true;
    object.setMaterialStack(0, &own, true);
    object.setMaterialStack(1, &own, true);
    PackedObjDB mesh = makeBox({0, 0, 0}, 1.0);
    const PackedObjDB original = mesh;

    object.projectTextureCoordinates(mesh);
    // Nothing mapped, nothing moved, no copy kept; the stacks drawn are still the object's.
    EXPECT_EQ(*own.mapped, 0);
    EXPECT_EQ(mesh.texCoordSets().count(), 0);
    for (int v = 0; v < mesh.vertices().count(); ++v)
        EXPECT_EQ(mesh.vertices()[v], original.vertices()[v]);
    auto* shown = static_cast<ProbeStack*>(object.displayMaterialSet(true).at(0));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->mappingOwner(), &object);

    // Coordinates that are not finite become 0, and the lists keep them as built.
    PackedObjDB broken = original;
    broken.vertices()[3].u = std::nanf("");
    broken.vertices()[5].v = -INFINITY;
    object.projectTextureCoordinates(broken);
    EXPECT_EQ(*own.mapped, 0);
    EXPECT_EQ(broken.vertices()[3].u, 0.0f);
    EXPECT_EQ(broken.vertices()[5].v, 0.0f);
    EXPECT_EQ(broken.vertices()[4], original.vertices()[4]);
    ASSERT_EQ(broken.texCoordSets().count(), 2);
    EXPECT_TRUE(std::isnan(broken.texCoordSets()[1][3].u));
    EXPECT_EQ(broken.texCoordSets()[0][5].v, -INFINITY);
}

TEST_F(TextureProjectionTest, AnEmptyMeshOrAPartWithoutMaterialIsLeftAlone) {
    MeshObject object(&scene, "box", makeBox({0, 0, 0}, 1.0));
    PackedObjDB empty;
    object.projectTextureCoordinates(empty);
    EXPECT_EQ(empty.texCoordSets().count(), 0);

    // No stacks at all: the lists stay empty and no coordinate moves.
    PackedObjDB mesh = makeBox({0, 0, 0}, 1.0);
    const PackedObjDB original = mesh;
    object.projectTextureCoordinates(mesh);
    EXPECT_EQ(mesh.texCoordSets().count(), 0);
    for (int v = 0; v < mesh.vertices().count(); ++v)
        EXPECT_EQ(mesh.vertices()[v].u, original.vertices()[v].u);
}

TEST_F(TextureProjectionTest, AChildWithoutMaterialMapsInTheSpaceOfTheParentItInherits) {
    auto* parent = new MeshObject(&scene, "parent", makeBox({0, 0, 0}, 1.0));
    auto* child = new MeshObject(&scene, "child", makeBox({0, 0, 0}, 1.0));
    child->setParentByName("parent");
    parent->localTransform().setTranslate(10.0, 0.0, 0.0);
    child->localTransform().setTranslate(1.0, 0.0, 0.0);

    ProbeStack parentStack(kMappingPlanarZ, true, ProbeStack::Rule::PositionX);
    ProbeStack childStack(kMappingUV, false, ProbeStack::Rule::PositionX);
    parent->setMaterialStack(0, &parentStack, true);
    child->setMaterialStack(0, &childStack, true);
    child->setInheritsMapping(true);

    PackedObjDB mesh = makeBox({0, 0, 0}, 1.0);
    child->projectTextureCoordinates(mesh);
    auto* shown = static_cast<ProbeStack*>(child->displayMaterialSet(true).at(0));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->mappingOwner(), parent);
    // Part 0 faces (the even ones) are mapped in the parent's space: one unit further along x.
    for (int e = 0; e < mesh.elementCount(); ++e) {
        const PackedElement* record = mesh.elementRecord(e);
        if (record->material != 0) continue;
        for (int k = 0; k < record->count; ++k) {
            const PackedVertex& p = mesh.vertices()[mesh.indexList()[record->first + k]];
            EXPECT_NEAR(p.u, p.x + 1.0f, 1e-5);
        }
    }

    // Without inheritance the child maps in its own space.
    child->setInheritsMapping(false);
    PackedObjDB own = makeBox({0, 0, 0}, 1.0);
    child->projectTextureCoordinates(own);
    shown = static_cast<ProbeStack*>(child->displayMaterialSet(true).at(0));
    EXPECT_EQ(shown->mappingOwner(), child);
}

TEST_F(TextureProjectionTest, WrappingProjectionsRepairTheirSeam) {
    MeshObject object(&scene, "box", makeBox({0, 0, 0}, 1.0));
    ProbeStack spherical(kMappingSpherical, true, ProbeStack::Rule::WrapByX);
    object.setMaterialStack(0, &spherical, true);
    // One quad across x = 0: two corners land at u 0.05, two at 0.95.
    PackedObjDB mesh;
    const int idx[4] = {mesh.addPackedVertex(-1, -1, 0, 0, 0, 0, 0, 1),
                        mesh.addPackedVertex(1, -1, 0, 0, 0, 0, 0, 1),
                        mesh.addPackedVertex(1, 1, 0, 0, 0, 0, 0, 1),
                        mesh.addPackedVertex(-1, 1, 0, 0, 0, 0, 0, 1)};
    mesh.appendPolygon(4, idx, 0, 0, 0);

    object.projectTextureCoordinates(mesh);
    // The quad no longer stretches back over the texture: the low side moved up by one.
    EXPECT_FLOAT_EQ(mesh.vertices()[0].u, 1.05f);
    EXPECT_FLOAT_EQ(mesh.vertices()[1].u, 0.95f);
    EXPECT_FLOAT_EQ(mesh.vertices()[2].u, 0.95f);
    EXPECT_FLOAT_EQ(mesh.vertices()[3].u, 1.05f);

    // A planar projection gives the same coordinates without any repair.
    ProbeStack planar(kMappingPlanarX, true, ProbeStack::Rule::WrapByX);
    object.setMaterialStack(0, &planar, true);
    PackedObjDB flat = mesh;
    for (int v = 0; v < 4; ++v)
        flat.vertices()[v].u = 0.0f;
    object.projectTextureCoordinates(flat);
    EXPECT_FLOAT_EQ(flat.vertices()[0].u, 0.05f);
    EXPECT_FLOAT_EQ(flat.vertices()[1].u, 0.95f);
}

TEST_F(TextureProjectionTest, ASizedItemIsFittedToTheMeshWhileItsParentIsSelected) {
    // A style without a projection size leaves the item's size as it was: a text selected whole
    // and drawn again would otherwise save its letters' UVP items with a size of 0.
    const struct {
        int style;
        double size;  // -1: untouched
    } cases[] = {
        {kMappingPlanarZ, 4.0}, {kMappingCubic, 4.0},      {kMappingUV, -1.0},
        {kMappingUVP, -1.0},    {kMappingSpherical, -1.0}, {kMappingCamera, -1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mapping style " + std::to_string(c.style));
        SceneX fresh;
        auto* parent = new MeshObject(&fresh, "holder", makeBox({0, 0, 0}, 1.0));
        auto* child = new MeshObject(&fresh, "part", makeBox({0, 0, 0}, 1.0));
        child->setParentByName("holder");
        ProbeStack sized(c.style, true, ProbeStack::Rule::PositionX);
        sized.spread = false;
        child->setMaterialStack(0, &sized, true);

        // The box spans 4 x 4 units; the size is the larger whole-number extent.
        PackedObjDB mesh = makeBox({0, 0, 0}, 2.0);
        child->projectTextureCoordinates(mesh);
        auto* stack = static_cast<ProbeStack*>(child->materialSet(true).at(0));
        EXPECT_EQ(stack->appliedWidth, -1.0);  // parent not selected: untouched

        fresh.select(parent, false);
        child->projectTextureCoordinates(mesh);
        EXPECT_EQ(stack->appliedWidth, c.size);
        EXPECT_EQ(stack->appliedHeight, c.size);
    }
}

}  // namespace object_texture_projection_test
