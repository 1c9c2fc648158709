// Letters taken out of the scene and brought back by undo: each comes back with its own outline
// under the name it had, so that the scene saves as it was.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "core/dyn_array.h"
#include "materials/material_x.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_t.h"
#include "scene/object_services.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "tests/geometry/curve_builders.h"
#include "tests/support/scene_files.h"
#include "tests/support/started_program.h"
#include "text/text_block.h"

namespace object_x_undo_test {

using namespace curve_builders;

class ObjectXUndo : public scene_files::WithSceneFiles<> {
  protected:
    void SetUp() override {
        started_program::start();
        scene_ = std::make_unique<SceneX>();
    }

    // A letter of its own outline (a square of the given size) and style, under the root.
    ObjectX* letter(const char* name, const char* face, double size) {
        auto* profile = new ProfileT(scene_.get(), face);
        InputProfile2 outline;
        outline.shapes.append(square(0, 0, size));
        profile->setOutline(outline);
        const std::string styleName = std::string(name) + "-style";
        new ObjectXStyle(scene_.get(), styleName.c_str(), ObjectXStyle::kAllParts);
        auto* x = new ObjectX(scene_.get(), name);
        x->setFace(face);
        x->setStyle(styleName.c_str());
        return x;
    }
    void deleteLetters(std::initializer_list<const char*> names) {
        scene_->clearSelection(false);
        for (const char* name : names)
            scene_->addToSelection(scene_->findObject(name), true, true, false);
        scene_->deleteSelected(true);
        scene_->clearSelection(false);
    }
    int undo() {
        DynArray<SceneMember*> list;
        return undoStep(scene_.get(), list);
    }
    int redo() {
        DynArray<SceneMember*> list;
        return redoStep(scene_.get(), list);
    }
    std::string saved(const char* name) { return readAll(write(*scene_, name)); }

    std::unique_ptr<SceneX> scene_;
};

// Deleted (a deletion's level, or a level of the whole content such as the timeline takes) and
// undone, also after a redo: every letter names its own outline again, the one written under that
// name, and the scene writes the bytes it wrote before. The outlines the deletion left behind are
// the letters' own; the undo once gave every letter a copy under one new name that never reached
// the file.
TEST_F(ObjectXUndo, DeletedLettersComeBackWithTheirOwnOutlines) {
    for (const bool beforeDelete : {true, false}) {
        SCOPED_TRACE(beforeDelete ? "deletion level" : "content level");
        scene_ = std::make_unique<SceneX>();
        letter("T A", "ProfileT.1", 10.0);
        letter("T B", "ProfileT.2", 20.0);
        letter("T C", "ProfileT.3", 30.0);
        const std::string before = saved("before.vlscene");
        ASSERT_EQ(beforeDelete ? checkpointSceneContentBeforeDelete(scene_.get(), true)
                               : checkpointSceneContent(scene_.get(), true),
                  0);
        deleteLetters({"T A", "T B", "T C"});
        ASSERT_EQ(scene_->findObject("T A"), nullptr);
        ASSERT_GE(undo(), 0);

        std::set<const Profile*> faces;
        for (const char* name : {"T A", "T B", "T C"}) {
            auto* x = dynamic_cast<ObjectX*>(scene_->findObject(name));
            ASSERT_NE(x, nullptr) << name;
            ASSERT_NE(x->faceProfile(), nullptr) << name;
            EXPECT_EQ(scene_->findMember(x->faceProfile()->name()), x->faceProfile()) << name;
            faces.insert(x->faceProfile());
        }
        EXPECT_EQ(faces.size(), 3u) << "letters share an outline";
        EXPECT_TRUE(saved("after.vlscene") == before) << "the undone deletion changed the scene";
        // Deleted again by redo and brought back once more: the same bytes.
        DynArray<SceneMember*> list;
        ASSERT_GE(redoStep(scene_.get(), list), 0);
        ASSERT_GE(undo(), 0);
        EXPECT_TRUE(saved("again.vlscene") == before) << "undo, redo, undo changed the scene";
    }
}

// An outline of the deleted letter's name that a letter made meanwhile took: the undo takes that
// letter away (it was made after the level) and the letter brought back has an outline of its own
// in the scene's profiles, never a name left without its block.
TEST_F(ObjectXUndo, AnOutlineTakenMeanwhileStaysWithItsLetter) {
    letter("T A", "ProfileT.1", 10.0);
    ASSERT_EQ(checkpointSceneContentBeforeDelete(scene_.get(), true), 0);
    deleteLetters({"T A"});
    // A letter typed since uses the outline the deletion left behind.
    auto* typed = new ObjectX(scene_.get(), "T Z");
    typed->setFace("ProfileT.1");
    typed->setStyle("T A-style");
    ASSERT_NE(typed->faceProfile(), nullptr);
    ASSERT_GE(undo(), 0);

    EXPECT_EQ(scene_->findObject("T Z"), nullptr) << "a letter made after the level outlived it";
    auto* back = dynamic_cast<ObjectX*>(scene_->findObject("T A"));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->faceProfile(), nullptr);
    EXPECT_EQ(scene_->findMember(back->faceProfile()->name()), back->faceProfile());
    int listed = 0;
    for (SceneMember* m : scene_->memberList(SceneX::kProfileList))
        listed += m == back->faceProfile() ? 1 : 0;
    EXPECT_EQ(listed, 1) << "the letter's outline is missing from the scene's profiles";
}

// The title's letters taken away with their outlines (as a conversion to outlines takes them),
// then another text typed whose letter takes the freed outline name, then both undone: the other
// text's undo leaves its letter's outline behind with its text gone, and the title's letter, back,
// takes that outline over by name. It stays the title's: it kept the gone text and was written
// with no text at all.
TEST_F(ObjectXUndo, AnOutlineLeftByAnotherTextComesBackAsTheLettersOwn) {
    auto* title = new TextBlock(scene_.get(), "T Block");
    title->addChar()->Char = 'A';
    ObjectX* a = letter("T A", "ProfileT.1", 10.0);
    dynamic_cast<ProfileT*>(a->faceProfile())->setTextBlock(title);
    const std::string before = saved("before.vlscene");
    ASSERT_NE(before.find("textBlock \"T Block\""), std::string::npos);

    ASSERT_EQ(checkpointSceneContent(scene_.get(), true), 0);
    deleteLetters({"T A"});
    deleteSceneMember(scene_->findMember("ProfileT.1"));
    ASSERT_EQ(checkpointSceneContent(scene_.get(), true), 0);
    auto* other = new TextBlock(scene_.get(), "U Block");
    other->addChar()->Char = 'U';
    ObjectX* u = letter("U A", "ProfileT.1", 20.0);
    dynamic_cast<ProfileT*>(u->faceProfile())->setTextBlock(other);

    ASSERT_GE(undo(), 0);
    ASSERT_EQ(scene_->findMember("U Block"), nullptr);
    ASSERT_GE(undo(), 0);
    auto* back = dynamic_cast<ObjectX*>(scene_->findObject("T A"));
    ASSERT_NE(back, nullptr);
    auto* face = dynamic_cast<ProfileT*>(back->faceProfile());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->textBlock(), scene_->findMember("T Block"));
    EXPECT_TRUE(saved("undone.vlscene") == before) << "the undone steps changed the scene";
}

// Letters given a style that names one material on every part, in one level of the letters (as a
// style swatch gives it): undone, the scene writes what it wrote before; redone, what the style
// gave it, and so on back and forth. Recording the redo once copied the style's material once per
// part and the letters' outlines a second time, under new names the redo brought into the scene.
TEST_F(ObjectXUndo, ARestyleUndoneAndRedoneWritesWhatEachStepWrote) {
    letter("T A", "ProfileT.1", 10.0);
    letter("T B", "ProfileT.2", 20.0);
    new MaterialX(scene_.get(), "Red Plastic");
    auto* red = new ObjectXStyle(scene_.get(), "Red Block", ObjectXStyle::kAllParts);
    for (int slot = 0; slot < 5; ++slot)
        red->setPartMaterial(slot, "Red Plastic", true);
    const std::string before = saved("before.vlscene");
    DynArray<SceneMember*> letters;
    for (const char* name : {"T A", "T B"})
        letters.append(scene_->findObject(name));
    ASSERT_EQ(checkpointMemberList(letters, false), 0);
    for (SceneMember* member : letters)
        dynamic_cast<ObjectX*>(member)->setStyle("Red Block");
    const std::string styled = saved("styled.vlscene");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_GE(undo(), 0);
        EXPECT_TRUE(saved("undone.vlscene") == before) << "the undo did not give the scene back";
        ASSERT_GE(redo(), 0);
        EXPECT_TRUE(saved("redone.vlscene") == styled) << "the redo did not give the style back";
        EXPECT_EQ(scene_->findMember("Red Plastic.1"), nullptr);
        EXPECT_EQ(scene_->findMember("ProfileT.3"), nullptr);
    }
}

// A letter and a lathe object given one material in one level of both (as a material swatch
// dropped on the two selected): redone, both name that material again, and undone and redone
// again likewise. The lathe's style, its own, went into the redo's record with materials of its
// own, numbered after the one the letter had brought there, and the redo gave it "Red Plastic.1".
TEST_F(ObjectXUndo, ALetterAndALatheGivenOneMaterialGetItBackFromRedo) {
    letter("T A", "ProfileT.1", 10.0);
    letter("Lathe", "ProfileT.2", 20.0)->style()->setExtrusionStyle(kExtrusionLathe);
    new MaterialX(scene_.get(), "Red Plastic");
    DynArray<SceneMember*> both;
    for (const char* name : {"T A", "Lathe"})
        both.append(scene_->findObject(name));
    ASSERT_EQ(checkpointMemberList(both, false), 0);
    for (SceneMember* member : both)
        for (int slot = 0; slot < 5; ++slot)
            dynamic_cast<ObjectX*>(member)->style()->setPartMaterial(slot, "Red Plastic", true);
    const std::string given = saved("given.vlscene");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_GE(undo(), 0);
        ASSERT_GE(redo(), 0);
        EXPECT_TRUE(saved("redone.vlscene") == given) << "the redo did not give the material back";
        EXPECT_EQ(scene_->findMember("Red Plastic.1"), nullptr);
    }
}

// A warp of no particular kind: forcing the meshing only asks whether the object has one.
class AnyWarp : public WarpSetting {
  public:
    std::unique_ptr<WarpSetting> clone() const override { return std::make_unique<AnyWarp>(); }
    bool equals(const WarpSetting& other) const override {
        return dynamic_cast<const AnyWarp*>(&other) != nullptr;
    }
};

// A letter warped after a level of the whole content (a new warp track's warp forces its meshing
// on, with lowered limits) comes back with the meshing it had, and Redo gives the forced one back.
// The restored letter once still carried the warp as it took its recorded meshing, which the warp
// forced on again at once.
TEST_F(ObjectXUndo, AWarpedLetterComesBackWithItsMeshing) {
    auto* a = letter("T A", "ProfileT.1", 10.0);
    letter("T B", "ProfileT.2", 20.0);
    ASSERT_FALSE(a->meshingOn());
    const std::string before = saved("before.vlscene");
    ASSERT_EQ(checkpointSceneContent(scene_.get(), true), 0);
    a->addWarpInstance(AnyWarp());
    a->commitWarpInstances();
    ASSERT_TRUE(a->meshingOn());
    const std::string warped = saved("warped.vlscene");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_GE(undo(), 0);
        EXPECT_FALSE(a->meshingOn());
        EXPECT_TRUE(saved("undone.vlscene") == before) << "the undo left the forced meshing";
        ASSERT_GE(redo(), 0);
        EXPECT_TRUE(saved("redone.vlscene") == warped) << "the redo lost the forced meshing";
    }
}

// The same vertices, indices and element records, bit for bit.
bool sameMesh(const PackedObjDB& a, const PackedObjDB& b) {
    const auto bytes = [](const auto& list) {
        return std::string(reinterpret_cast<const char*>(list.count() > 0 ? &list[0] : nullptr),
                           sizeof(list[0]) * static_cast<size_t>(list.count()));
    };
    if (a.elementCount() != b.elementCount()) return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const PackedElement& x = *a.elementRecord(i);
        const PackedElement& y = *b.elementRecord(i);
        if (x.kind != y.kind || x.count != y.count || x.first != y.first ||
            x.material != y.material || x.tag != y.tag)
            return false;
    }
    return a.vertexCount() > 0 && bytes(a.vertices()) == bytes(b.vertices()) &&
           bytes(a.indexList()) == bytes(b.indexList());
}

// A letter makes the ports of a quality only when one of them is first asked for (by the mesh, or
// by name as the bounds are): a letter never shown writes the bytes of one meshed at every
// quality, a letter read from the file or brought back by undo (a copy made without ports) meshes
// as its original, and a change made before a quality's ports exist reaches them when made.
TEST_F(ObjectXUndo, PortsMadeOnFirstUseChangeNeitherTheFileNorTheMeshes) {
    letter("T A", "ProfileT.1", 10.0);
    letter("T B", "ProfileT.2", 20.0);
    auto* a = dynamic_cast<ObjectX*>(scene_->findObject("T A"));
    ASSERT_NE(a, nullptr);
    for (int q : {kQualityPreview2D, kQualityPreview, kQualityRender})
        EXPECT_FALSE(a->hasPortsOf(q)) << q;
    const std::string untouched = saved("untouched.vlscene");

    Box3 box;
    a->boundsAtQuality(box, kQualityRender);
    EXPECT_TRUE(a->hasPortsOf(kQualityRender));
    EXPECT_FALSE(a->hasPortsOf(kQualityPreview));
    EXPECT_FALSE(a->hasPortsOf(kQualityPreview2D));
    EXPECT_GT(box.xMax, box.xMin) << "the bounds asked for by name found no mesh";
    ASSERT_NE(a->geometryAt(kQualityRender, nullptr), nullptr);
    const PackedObjDB render = *a->geometryAt(kQualityRender, nullptr);
    for (int q : {kQualityPreview2D, kQualityPreview})
        ASSERT_NE(a->geometryAt(q, nullptr), nullptr) << q;
    EXPECT_TRUE(saved("meshed.vlscene") == untouched) << "meshing changed the saved letter";

    // Read back: the letter meshes as the one written.
    SceneX read;
    ASSERT_EQ(loadSceneFile(path("untouched.vlscene").c_str(), &read, false), 0);
    auto* readBack = dynamic_cast<ObjectX*>(read.findObject("T A"));
    ASSERT_NE(readBack, nullptr);
    ASSERT_NE(readBack->geometryAt(kQualityRender, nullptr), nullptr);
    EXPECT_TRUE(sameMesh(*readBack->geometryAt(kQualityRender, nullptr), render));

    // Deleted and brought back by undo: the copy meshes alike and writes the same bytes.
    ASSERT_EQ(checkpointSceneContentBeforeDelete(scene_.get(), true), 0);
    deleteLetters({"T A"});
    ASSERT_GE(undo(), 0);
    auto* back = dynamic_cast<ObjectX*>(scene_->findObject("T A"));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->geometryAt(kQualityRender, nullptr), nullptr);
    EXPECT_TRUE(sameMesh(*back->geometryAt(kQualityRender, nullptr), render));
    EXPECT_TRUE(saved("undone.vlscene") == untouched);

    // A deeper style set after Render's ports were made but before Preview's: both meshes are
    // those of a letter made with the deeper style from the start.
    auto* b = dynamic_cast<ObjectX*>(scene_->findObject("T B"));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->geometryAt(kQualityRender, nullptr), nullptr);
    // Meshed only: the ports that show and shade the mesh follow when first asked for, wired to
    // it.
    const auto listed = [](const SceneMember& member, const char* name) {
        for (const PortRecord& record : member.ports()) {
            if (std::strcmp(record.name, name) == 0) return true;
        }
        return false;
    };
    EXPECT_TRUE(listed(*b, "RenderDynGeometry"));
    EXPECT_FALSE(listed(*b, "RenderBounds"));
    EXPECT_FALSE(listed(*b, "RenderElementInterp"));
    Box3 shown;
    b->boundsAtQuality(shown, kQualityRender);
    EXPECT_TRUE(listed(*b, "RenderElementInterp"));
    EXPECT_GT(shown.xMax, shown.xMin) << "the bounds made after the mesh found none";
    b->style()->setDepth(35.0);
    ObjectX* fresh = letter("T C", "ProfileT.3", 20.0);
    fresh->style()->setDepth(35.0);
    for (int q : {kQualityRender, kQualityPreview, kQualityPreview2D}) {
        const PackedObjDB* late = b->geometryAt(q, nullptr);
        const PackedObjDB* made = fresh->geometryAt(q, nullptr);
        ASSERT_NE(late, nullptr) << q;
        ASSERT_NE(made, nullptr) << q;
        EXPECT_TRUE(sameMesh(*late, *made)) << q;
    }
}

}  // namespace object_x_undo_test
