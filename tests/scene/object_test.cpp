/*
 * Checks the scene Object base class through Piece, a small concrete subclass whose overrides
 * return fixed answers or count how often the base calls them. Keyword lines go in through
 * readLines, which closes the block and loads it into an object, and come out through writeLines
 * or a whole-scene write, so reading and writing are held against each other. The other cases set
 * up pieces in a scene and compare materials, smoothness, copies, bounds, tree order and selection
 * with values worked out by hand.
 */
#include "scene/object.h"

#include <gtest/gtest.h>

#include <string>

#include "core/command_io.h"
#include "scene/group.h"
#include "scene/member_class_registry.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "tests/scene/object_test_support.h"
#include "tests/scene/scene_test_members.h"

namespace object_test {

using object_test_support::writeLines;
using scene_test_members::ScopedClass;
using scene_test_members::TextReader;

// A concrete object: a box of its own, material sets, and counters for the settings and wiring
// pushes the base makes.
class Piece : public Object {
  public:
    // Each constructor registers the commands itself, because a virtual call made while Object is
    // still being constructed reaches Object's version and would leave out the keywords added
    // here.
    Piece(Scene* scene, const char* name) : Object(scene, name) { registerCommands(); }
    // A clone takes over the box only; the material sets and both counters start from their member
    // initializers, so pushes counted on the source don't show up on the clone.
    Piece(Scene* scene, const char* newName, const Piece& source)
        : Object(scene, newName, source), box(source.box) {
        registerCommands();
    }
    Piece(Scene* scene, const Piece& source, MergeMode mode)
        : Object(scene, source, mode), box(source.box) {
        registerCommands();
    }
    // The static table is built on the first call and shared by every Piece, while the
    // constructors run registerCommands again for each object.
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "ObjectP"; }
    void registerCommands() override {
        Object::registerCommands();
        // A value that can't be read returns -1 before the setter runs, so the old angle stays.
        // The cast relies on the handler being run for a Piece.
        registerCommand("hardShadingAngle", [](CommandIO* io, CommandEnabler* self) {
            double angle = 0.0;
            if (io->readDouble(&angle) != 0) return -1;
            static_cast<Piece*>(self)->setHardShadingAngle(angle, false);
            return 0;
        });
        // Handles the closing "end ObjectP" line that readLines adds after the keyword lines.
        registerCommand("end", readBlockEnd);
    }
    void markWithDependencies() override { setMarked(1); }
    void updateSettings() override { ++settingsPushes; }
    void connectPorts() override { ++wirings; }
    // Quality is ignored in both bounds overrides, so a test fixes an object's local extent simply
    // by assigning box.
    void localBounds(Box3& out, int /*quality*/) override { out = box; }
    void boundsAtQuality(Box3& out, int /*quality*/) override { out = box; }

    void* gradients(int /*quality*/) override { return nullptr; }
    bool isClosed() override { return true; }
    int availableQuality(int quality) override { return quality; }
    PackedObjDB* geometryAt(int /*quality*/, uint64_t* /*stampOut*/) override { return nullptr; }
    void collectMaterialNames(DynArray<NameHandle>& list, bool /*front*/) override {
        list.setCount(0);
    }
    bool hasSameMaterials(int /*mode*/, Object* /*other*/) override { return false; }
    int worldGeometryQuery(void* /*a*/, void* /*b*/) override { return 0; }
    void resetMaterials() override {}
    void setMaterialByName(int /*part*/, const char* /*name*/, bool /*front*/) override {}
    // The four sets are laid out as display front 0, display back 1, material front 2 and material
    // back 3. Display and material sets must stay separate elements, or the commit test could not
    // tell a copy from the original.
    MaterialSet& displayMaterialSet(bool front) override { return sets[front ? 0 : 1]; }
    MaterialSet& materialSet(bool front) override { return sets[front ? 2 : 3]; }
    PartMaterialStack* materialStackOfElement(int, bool, int) override { return nullptr; }
    int elementPart(int, bool, int) override { return 0; }
    bool needsRebuild(int) override { return false; }

    // Extents come in pairs, min then max for x, y and z, so the default is a cube with sides of 2
    // around the origin.
    Box3 box{-1, 1, -1, 1, -1, 1};
    MaterialSet sets[4];
    int settingsPushes = 0;
    int wirings = 0;
};

SceneMember* createPiece(Scene* scene, const char* name) {
    return new Piece(scene, name);
}

// Runs keyword lines on the object: the load result.
int readLines(Object& object, const std::string& lines) {
    // The end line is appended directly, so the caller's text must finish with a newline or the
    // last keyword line would run into it.
    TextReader reader(lines + "end ObjectP\n", nullptr);
    return reader.io.loadObject(&object);
}

// GoogleTest builds a new fixture for each test, so names and selection don't carry over. Pieces
// declared inside a test body are destroyed before this scene is.
class ObjectTest : public ::testing::Test {
  protected:
    SceneX scene;
};

TEST_F(ObjectTest, WritesTheNodeLinesThenFragmentsAndTheAngle) {
    struct Case {
        uint32_t flags;
        double angle;
        std::string tail;
    };
    // A negative angle is stored as -1 and written as "-1.0", while other angles get six decimals.
    // Flag 0x20 brings out the count line and 0x40 the index line.
    const Case cases[] = {
        {0, 40.0, "hardShadingAngle 40.000000\n"},
        {0, -5.0, "hardShadingAngle -1.0\n"},
        {0x20, 12.5, "has_fragments 1\nnum_fragments 4\nhardShadingAngle 12.500000\n"},
        // has_fragments wins over is_fragment.
        {0x20 | 0x40, 40.0, "has_fragments 1\nnum_fragments 4\nhardShadingAngle 40.000000\n"},
        {0x40, 40.0, "is_fragment 1\nfragment_index 2\nhardShadingAngle 40.000000\n"},
    };
    for (const Case& c : cases) {
        Piece piece(&scene, "piece");
        // Count and index are set in every case, including those that write neither, so the flags
        // alone decide which lines appear.
        ASSERT_EQ(readLines(piece, "num_fragments 4\nfragment_index 2\n"), 0);
        piece.setFlag(c.flags, true);
        piece.setHardShadingAngle(c.angle, false);
        const std::string text = writeLines(piece);
        const std::string parentLine = "parent \"root\"\n";
        const size_t at = text.find(parentLine);
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.substr(0, text.find('\n') + 1), "name \"piece\"\n");
        // The node lines for a fresh object: links children, closed hierarchy.
        EXPECT_NE(text.find("open_hierarchy 0\nlink_children 1\n"), std::string::npos);
        // The tail is everything after the parent line, so an extra or reordered line fails the
        // comparison too.
        EXPECT_EQ(text.substr(at + parentLine.size()), c.tail) << "flags " << c.flags;
    }
}

TEST_F(ObjectTest, FragmentKeywordsAndFailedReads) {
    Piece piece(&scene, "piece");
    struct Case {
        const char* lines;
        int result;
        int count;
        uint32_t flags;
    };
    // One piece goes through all the rows, so each starts from what the last one left: the count
    // 12 persists, 0x20 set in the third row is joined by 0x40 in the fourth to give 0x60, and the
    // fifth clears both. Reordering the rows changes the expected values.
    const Case cases[] = {
        {"animate_fragments on\n", 0, 0, 0x188},
        {"num_fragments 12\n", 0, 12, 0x188},
        // isFragment belongs to the subclasses: skipped here.
        {"has_fragments on\nisFragment 1\n", 0, 12, 0x188 | 0x20},
        {"has_fragments on\nis_fragment 1\n", 0, 12, 0x188 | 0x60},
        {"has_fragments 0\nis_fragment off\n", 0, 12, 0x188},
        // Unreadable or negative values keep the field and fail the line.
        {"num_fragments abc\n", -1, 12, 0x188},
        {"num_fragments -3\n", -1, 12, 0x188},
        {"has_fragments\n", -1, 12, 0x188},
    };
    for (const Case& c : cases) {
        const int r = readLines(piece, c.lines);
        // Any nonzero load result is folded to -1, so the table states only success or failure.
        EXPECT_EQ(r == 0 ? 0 : -1, c.result) << c.lines;
        EXPECT_EQ(piece.fragmentCount(), c.count) << c.lines;
        EXPECT_EQ(piece.objectFlags(), c.flags) << c.lines;
    }
}

TEST_F(ObjectTest, WriteReadWriteInsideASceneIsByteIdentical) {
    // Registers the class name for the length of this test, so that reading the scene text can
    // create pieces through createPiece.
    ScopedClass pieces("ObjectP", MemberClass{createPiece, nullptr, nullptr, nullptr});
    SceneX original;
    auto* parent = new Piece(&original, "parent");
    auto* split = new Piece(&original, "split");
    split->setParentByName("parent");
    ASSERT_EQ(readLines(*split, "has_fragments 1\nnum_fragments 3\n"), 0);
    // The -5.0 is held as -1.0, which is the value expected from the copy after reading.
    split->setHardShadingAngle(-5.0, false);
    parent->localTransform().setTranslate(1.5, -2, 3);
    parent->setHardShadingAngle(22.25, false);
    original.markForWrite(1, true);
    const std::string first = scene_test_members::writeSceneToMemory(original);
    ASSERT_NE(first.find("num_fragments 3"), std::string::npos);

    SceneX copy;
    ASSERT_EQ(scene_test_members::readSceneFromMemory(copy, first), 0) << commandErrorText;
    // The cast holds because members of this class are created by createPiece, which makes a
    // Piece.
    auto* readSplit = static_cast<Piece*>(copy.findObject("split"));
    ASSERT_NE(readSplit, nullptr);
    EXPECT_EQ(readSplit->fragmentCount(), 3);
    EXPECT_EQ(readSplit->hardShadingAngle(), -1.0);
    copy.markForWrite(1, true);
    // Comparing the whole text catches settings that the single checks above don't look at, such
    // as the translation and the parent link.
    EXPECT_EQ(scene_test_members::writeSceneToMemory(copy), first);
}

TEST_F(ObjectTest, MaterialStacksAreCreatedOnDemandForPartsZeroToFive) {
    Piece piece(&scene, "piece");
    // Asking for part 3 fills the set up to it, giving stacks 0 to 3, each with the default
    // material.
    PartMaterialStack* fourth = piece.materialStack(3, true);
    ASSERT_NE(fourth, nullptr);
    ASSERT_EQ(piece.materialSet(true).count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(piece.materialSet(true).at(i)->materialName(0), "defaultMtl");
    }
    EXPECT_EQ(fourth, piece.materialSet(true).at(3));
    // Parts outside 0 to 5 give null and must not grow the set, hence the count of 4 checked again
    // below.
    EXPECT_EQ(piece.materialStack(6, true), nullptr);
    EXPECT_EQ(piece.materialStack(-1, true), nullptr);
    EXPECT_EQ(piece.materialSet(true).count(), 4);
    EXPECT_TRUE(piece.materialSet(false).isEmpty());
    // Drawing uses the display set: asking for part 5 on the back creates six stacks there.
    EXPECT_NE(piece.drawMaterialStack(5, false), nullptr);
    EXPECT_EQ(piece.displayMaterialSet(false).count(), 6);

    // Explicit stores have no upper limit; negative parts are ignored.
    piece.setMaterialStack(7, fourth, false);
    EXPECT_EQ(piece.materialSet(false).count(), 8);
    // Storing at part 7 makes the count 8, and the gap before it holds empty stacks, unlike the
    // default-filled ones made on demand.
    EXPECT_EQ(piece.materialSet(false).at(6)->itemCount(), 0);
    EXPECT_STREQ(piece.materialSet(false).at(7)->materialName(0), "defaultMtl");
    piece.setMaterialStack(-2, fourth, false);
    EXPECT_EQ(piece.materialSet(false).count(), 8);
    EXPECT_EQ(piece.maxStackDepth(), 1);
    EXPECT_EQ(piece.topMappingStyle(0), kMappingUV);
}

TEST_F(ObjectTest, CommitMaterialsCopiesBothSetsAndPushesSettings) {
    Piece piece(&scene, "piece");
    piece.materialStack(1, true);
    piece.materialStack(0, false);
    // Puts one stack in the display set beforehand. The commit must replace it: the count expected
    // afterwards is 2, where appending would give 3.
    piece.displayMaterialSet(true).append(newMaterialStack());
    piece.commitMaterials();
    EXPECT_EQ(piece.displayMaterialSet(true).count(), 2);
    EXPECT_STREQ(piece.displayMaterialSet(true).at(1)->materialName(0), "defaultMtl");
    EXPECT_EQ(piece.displayMaterialSet(false).count(), 1);
    // The commit leaves bits 0x1 and 0x4 set in the change mask.
    EXPECT_EQ(piece.changeMask(), 0x5u);
    EXPECT_EQ(piece.settingsPushes, 1);
    EXPECT_EQ(piece.wirings, 1);
    // The display copy is a copy.
    EXPECT_NE(piece.displayMaterialSet(true).at(1), piece.materialSet(true).at(1));
}

TEST_F(ObjectTest, SmoothnessSettersPushOnlyChanges) {
    Piece piece(&scene, "piece");
    // The preview value is already 20.0, so this is no change: nothing is pushed and smoothness()
    // keeps its initial 100.0.
    piece.setSmoothnessPreview(20.0);
    EXPECT_EQ(piece.settingsPushes, 0);
    EXPECT_EQ(piece.smoothness(), 100.0);
    piece.setSmoothnessPreview(30.0);
    EXPECT_EQ(piece.settingsPushes, 1);
    EXPECT_EQ(piece.smoothness(), 30.0);
    // Likewise 50.0 is the render value already held. The later change to 60.0 does push, but
    // smoothness() stays at the preview's 30.0.
    piece.setSmoothnessRender(50.0);
    EXPECT_EQ(piece.settingsPushes, 1);
    piece.setSmoothnessRender(60.0);
    EXPECT_EQ(piece.smoothness(), 30.0);
    EXPECT_EQ(piece.settingsPushes, 2);
}

TEST_F(ObjectTest, PlanarPlacement) {
    Piece piece(&scene, "piece");
    EXPECT_EQ(piece.planarX(5.0), 5.0);
    piece.setPlanarMappingOn(true);
    // The coordinate is divided by the scale and then the offset is taken off: y gives 5 / 2 - 0.5
    // = 2, where subtracting first would give 2.25. A zero scale leaves the coordinate undivided,
    // so x gives 5 - 1 = 4.
    piece.setPlanarScale(0.0, 2.0, 1.0);
    piece.setPlanarOffset(1.0, 0.5, 0.0);
    EXPECT_EQ(piece.planarX(5.0), 4.0);
    EXPECT_EQ(piece.planarY(5.0), 2.0);
}

TEST_F(ObjectTest, QualityMismatchReadsOnlyTheMask) {
    // Quality 1 matches when bit 0x10 is set and quality 0 when it is clear. With the bit set, 2
    // mismatches as 0 does and 7 matches as 1 does.
    EXPECT_TRUE(Object::qualityMismatch(1, 0));
    EXPECT_FALSE(Object::qualityMismatch(1, 0x10));
    EXPECT_FALSE(Object::qualityMismatch(0, 0));
    EXPECT_TRUE(Object::qualityMismatch(0, 0x10));
    EXPECT_TRUE(Object::qualityMismatch(2, 0x10));
    EXPECT_FALSE(Object::qualityMismatch(7, 0x10));
}

TEST_F(ObjectTest, CloneKeepsSettingsButNotFragmentsMaskOrTree) {
    Piece source(&scene, "source");
    ASSERT_EQ(readLines(source, "num_fragments 5\n"), 0);
    source.setFlag(0x1 | 0x20, true);
    source.setOpacity(0.25);
    // Gives the source a nonzero mask, so the clone's 0 shows that pending changes are not carried
    // over.
    source.addDirtyBits(0x15);
    source.setSmoothnessRender(70.0);
    source.localTransform().setTranslate(3, 0, 0);
    Piece clone(&scene, "clone", source);
    // The flags are copied whole, 0x20 included, although the fragment count that goes with it
    // restarts at 0.
    EXPECT_EQ(clone.objectFlags(), source.objectFlags());
    EXPECT_EQ(clone.opacity(), 0.25);
    EXPECT_EQ(clone.smoothnessRender(), 70.0);
    EXPECT_EQ(clone.fragmentCount(), 0);
    EXPECT_EQ(clone.changeMask(), 0u);
    EXPECT_EQ(clone.rayStructure(), nullptr);
    EXPECT_EQ(clone.localTransform().translate().x, 3.0);
    EXPECT_STREQ(clone.parent()->name(), "root");
}

// A merge copy is what an undo level keeps of a member and what Undo and Redo put back: a
// shattered object's piece count and a piece's number come back with it, in the saved lines too
// (a piece put back by Redo once saved "fragment_index 0").
TEST_F(ObjectTest, AMergeCopyKeepsTheFragmentCountAndIndex) {
    Piece whole(&scene, "whole");
    ASSERT_EQ(readLines(whole, "has_fragments 1\nnum_fragments 5\n"), 0);
    Piece piece(&scene, "piece");
    ASSERT_EQ(readLines(piece, "is_fragment 1\nfragment_index 3\n"), 0);
    // The copies go into a second scene, since this constructor takes no new name and the sources
    // still live in the first.
    SceneX other;
    const struct {
        const Piece* source;
        const char* line;
    } cases[] = {{&whole, "num_fragments 5\n"}, {&piece, "fragment_index 3\n"}};
    for (const auto& c : cases) {
        Piece copy(&other, *c.source, 0);
        EXPECT_EQ(copy.fragmentCount(), c.source->fragmentCount()) << c.line;
        EXPECT_EQ(copy.fragmentIndex(), c.source->fragmentIndex()) << c.line;
        EXPECT_NE(writeLines(copy).find(c.line), std::string::npos) << writeLines(copy);
    }
}

// The matrices a ray is carried through are the identity until they are made from the world
// matrix; a clone takes them as they are, a fresh object has none.
TEST_F(ObjectTest, RayMatricesAreMadeFromTheWorldAndCopiedByClones) {
    Piece source(&scene, "source");
    EXPECT_TRUE(source.rayWorldMatrix().isIdentity());
    EXPECT_TRUE(source.rayInverseMatrix().isIdentity());
    source.localTransform().setTranslate(3, -2, 0);
    source.localTransform().setRotate(0, 0, 90);
    // The ray matrices are brought up to date by this call, after both transform changes; the
    // comparisons below need it.
    source.updateRayTransforms();
    const Matrix4 world = source.worldMatrix();
    const Vector3 p{1, 2, 3};
    const Vector3 there = Matrix4::transformPoint(source.rayWorldMatrix(), p);
    EXPECT_NEAR((there - Matrix4::transformPoint(world, p)).length(), 0.0, 1e-12);
    EXPECT_NEAR((Matrix4::transformPoint(source.rayInverseMatrix(), there) - p).length(), 0.0,
                1e-9);
    EXPECT_FALSE(source.worldIsIdentity());
    Piece clone(&scene, "clone", source);
    // updateRayTransforms is not called on the clone, so a match here means the matrices
    // themselves were copied.
    EXPECT_NEAR((Matrix4::transformPoint(clone.rayWorldMatrix(), p) - there).length(), 0.0, 1e-12);
    Piece fresh(&scene, "fresh");
    EXPECT_TRUE(fresh.rayWorldRotation().isIdentity());
    EXPECT_TRUE(fresh.rayInverseRotation().isIdentity());
}

TEST_F(ObjectTest, HierarchyBoundsLeaveOutSplitObjectsButCountTheirFragments) {
    auto* top = new Piece(&scene, "top");
    auto* split = new Piece(&scene, "split");
    auto* fragment = new Piece(&scene, "fragment");
    split->setParentByName("top");
    fragment->setParentByName("split");
    // The three boxes are chosen to tell the outcomes apart: top and fragment together span x 0 to
    // 5, while counting split would pull xMin down to -50.
    top->box = Box3{0, 1, 0, 1, 0, 1};
    split->box = Box3{-50, 50, -50, 50, -50, 50};
    fragment->box = Box3{4, 5, 0, 1, 0, 1};
    split->setFlag(ObjectFlags::hasFragments | ObjectFlags::fragmentsShown, true);
    fragment->setFlag(ObjectFlags::isFragment, true);
    EXPECT_FALSE(split->isDrawn());
    EXPECT_TRUE(fragment->isDrawn());

    Box3 box;
    top->hierarchyBounds(box, kQualityPreview, false);
    EXPECT_EQ(box, (Box3{0, 5, 0, 1, 0, 1}));
    // Without the fragment rule the split object counts.
    top->hierarchyBoundsAt(box, kQualityPreview, false, nullptr);
    EXPECT_EQ(box.xMin, -50);
    // Hidden objects give the empty box.
    top->setVisible(false);
    // The box still holds the extents from the call before, so getting an empty one back shows
    // that the output is reset and not merely extended.
    top->hierarchyBounds(box, kQualityPreview, false);
    EXPECT_EQ(box, Box3());
}

TEST_F(ObjectTest, EmptyBoxesStayEmptyThroughTransforms) {
    auto* piece = new Piece(&scene, "piece");
    piece->box = Box3();
    piece->localTransform().setRotate(0, 45, 0);
    piece->localTransform().setTranslate(3, 4, 5);
    Box3 box;
    piece->worldBounds(box, kQualityPreview);
    EXPECT_EQ(box, Box3());
    piece->snapBounds(box, kQualityPreview);
    EXPECT_EQ(box, Box3());
    // Starting at -1 proves that the zeros for an empty box are really written.
    int width = -1;
    int height = -1;
    mappingProjectionSize(kMappingPlanarZ, box, width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);

    // Only y is checked because the turn about the y axis leaves it alone: 0 to 4 moved up by 4
    // gives 4 to 8. Around the pivot the translation drops out, so yMax is 4 and the centre 2.
    piece->box = Box3{0, 2, 0, 4, 0, 6};
    piece->worldBounds(box, kQualityPreview);
    EXPECT_NEAR(box.yMin, 4.0, 1e-9);
    EXPECT_NEAR(box.yMax, 8.0, 1e-9);
    Vector3 centre;
    Box3 pivotBox;
    piece->boundsAroundPivot(pivotBox, centre, false);
    EXPECT_NEAR(pivotBox.yMax, 4.0, 1e-9);
    EXPECT_NEAR(centre.y, 2.0, 1e-9);
}

TEST_F(ObjectTest, DescendantsTopLevelAndGroupNumbers) {
    auto* top = new Piece(&scene, "top");
    auto* a = new Piece(&scene, "a");
    auto* b = new Piece(&scene, "b");
    auto* c = new Piece(&scene, "c");
    a->setParentByName("top");
    b->setParentByName("a");
    c->setParentByName("top");
    DynArray<NameHandle> list;
    // Without the second argument a parent comes before its children, giving a, b, c; with it b
    // comes before its parent a.
    top->collectDescendants(list, false);
    ASSERT_EQ(list.count(), 3);
    EXPECT_STREQ(list[0].name(), "a");
    EXPECT_STREQ(list[1].name(), "b");
    EXPECT_STREQ(list[2].name(), "c");
    DynArray<NameHandle> post;
    top->collectDescendants(post, true);
    EXPECT_STREQ(post[0].name(), "b");
    EXPECT_STREQ(post[1].name(), "a");

    EXPECT_EQ(b->topLevelAncestor(), top);
    EXPECT_TRUE(top->isTopLevel());
    EXPECT_FALSE(b->isTopLevel());

    EXPECT_EQ(a->parentGroupNumber(), 0);
    // The group is found by name when c is linked below, and its number 42 comes from the digits
    // ending that name. A parent that is a plain object gives 0.
    new Group(&scene, "|LUMI_GROUP42");
    c->setParentByName("|LUMI_GROUP42");
    EXPECT_EQ(c->parentGroupNumber(), 42);

    // b is the only child of a, so once it is flagged as a fragment the removal must leave a with
    // none.
    b->setFlag(ObjectFlags::isFragment, true);
    a->removeFragmentChildren();
    EXPECT_EQ(a->childCount(false), 0);
}

TEST_F(ObjectTest, DeletingASelectedObjectLeavesTheSelection) {
    auto* piece = new Piece(&scene, "piece");
    scene.select(piece, false);
    ASSERT_EQ(scene.selectionCount(), 1);
    // Deletes the object without deselecting it first; the selection must drop it as part of the
    // deletion.
    delete piece;
    EXPECT_EQ(scene.selectionCount(), 0);
}

TEST_F(ObjectTest, PivotToCentreMovesTheOriginAndAdoptsListedMembers) {
    auto* holder = new Piece(&scene, "holder");
    // An empty box keeps the holder from adding to the bounds, so the centre comes from a alone: x
    // 10 to 12 gives 11, y 0 to 2 gives 1.
    holder->box = Box3();
    auto* a = new Piece(&scene, "a");
    a->box = Box3{0, 2, 0, 2, 0, 2};
    a->localTransform().setTranslate(10, 0, 0);
    DynArray<NameHandle> members;
    members.append(NameHandle(scene.nameTable(), "a"));
    // No member has this name; the entry must be passed over without disturbing the centre or the
    // adoption of a.
    members.append(NameHandle(scene.nameTable(), "missing"));
    Vector3 centre;
    holder->pivotToCentre(centre, &members);
    EXPECT_NEAR(centre.x, 11.0, 1e-9);
    EXPECT_NEAR(holder->localTransform().origin().y, 1.0, 1e-9);
    EXPECT_EQ(a->parent(), holder);
}

}  // namespace object_test
