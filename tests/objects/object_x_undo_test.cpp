// Letters taken out of the scene and brought back by undo: each comes back with its own outline
// under the name it had, so that the scene saves as it was.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "core/dyn_array.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_t.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "tests/geometry/curve_builders.h"
#include "tests/support/scene_files.h"
#include "tests/support/started_program.h"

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

}  // namespace object_x_undo_test
