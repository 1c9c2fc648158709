// Vector and lathe conversion and the styles given to the selection: what is refused and said,
// the question (a closed one is a No), the bevel a lathe turns back with, text characters left
// alone, lathes refused a style while the rest take it, and styles made the objects' own.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "core/dyn_array.h"
#include "exchange/character_objects.h"
#include "exchange/lumi_object_manager.h"
#include "exchange/text_block_fonts.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/primitive_settings.h"
#include "objects/profile.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "scene/undo_history.h"
#include "tests/exchange/character_text.h"
#include "tests/exchange/object_command_doubles.h"
#include "tests/support/started_program.h"
#include "tests/support/text_scene.h"
#include "text/character_objects.h"
#include "text/text_attr.h"
#include "text/text_block.h"

namespace lumi_object_manager_styles_test {

// Runs the manager's convert and style commands on a default scene and checks four things after
// them: the messages said, the undo position, the objects' shape and their style names. Messages
// and the reply to the yes/no question pass through the function statics alerts() and answer(),
// which the callbacks installed in SetUp reach without capturing anything. Both outlive a test, so
// SetUp resets them. A test makes its objects, selects them through selectOnly, reads the undo
// position and then runs the command.
std::vector<std::string>& alerts() {
    static std::vector<std::string> list;
    return list;
}

// 1 accepts the question. The refusal cases below use 2 for No and -1 for a closed question.
int& answer() {
    static int value = 1;
    return value;
}

class StyleCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        alerts().clear();
        answer() = 1;
        setAlertMessageHandler([](const char* text, vlWindow*) { alerts().push_back(text); });
        windows_.yesNo = [](const char*) { return answer(); };
        scene_.reset(buildDefaultScene("Untitled", true));
        // The lambda reads scene_ each time it is called, so the manager follows whatever scene
        // the fixture holds at that moment.
        manager_.setSceneSource([this] { return scene_.get(); });
    }
    // Later alerts, such as those of another suite in the same process, no longer land in this
    // list.
    void TearDown() override { setAlertMessageHandler(nullptr); }

    ObjectX* makeExtruded(bool lathe) {
        ObjectX* object = nullptr;
        // EXPECT is used because gtest's ASSERT macros need a function returning void. A failure
        // therefore does not stop here, and callers must assert the returned pointer before using
        // it.
        EXPECT_EQ(manager_.createExtrudedObject(lathe, nullptr, false, nullptr, true, false, false,
                                                false, 0, 0, &object),
                  0);
        return object;
    }
    // The first character object of a one-letter text.
    ObjectX* makeTextCharacter() {
        TextBlock* block = text_scene::makeCharacterText(*scene_, u"A");
        std::vector<ObjectX*> characters;
        collectCharObjects(*block, characters);
        EXPECT_FALSE(characters.empty());
        // The first text of a process may tell of a font standing in for another.
        alerts().clear();
        // Null when the text gave no characters, since front() on an empty vector is undefined.
        return characters.empty() ? nullptr : characters.front();
    }
    // Makes the given objects the whole selection, in their order; an empty list leaves nothing
    // selected. The scene's selection is changed directly, so the manager is told once at the end,
    // when the selection is complete.
    void selectOnly(const std::vector<Object*>& objects) {
        scene_->clearSelection(false);
        for (Object* object : objects)
            scene_->addToSelection(object, true, false, false);
        manager_.selectionChanged(true);
    }
    int undoPosition() { return scene_->undoHistory()->position(); }

    // Members are destroyed in reverse order of declaration: manager_ first, then scene_, windows_
    // and this one. Moving it below scene_ would free the library too early.
    std::unique_ptr<SceneX> library_;  // goes after the scene
    object_command_test::ScriptedObjectCommands windows_;
    std::unique_ptr<SceneX> scene_;
    LumiObjectManager manager_;
};

// In the first three cases the answer is 1, so only the selection itself can stop the conversion.
// In the last two the selection is a valid vector object and only the answer stops it, without a
// message.
TEST_F(StyleCommandsTest, ConversionRefusalsAndTheQuestion) {
    Object* sphere = nullptr;
    ASSERT_EQ(manager_.createPrimitiveObject(nullptr, false, kPrimitiveSphere, false, false,
                                             nullptr, nullptr, &sphere),
              0);
    ObjectX* vector = makeExtruded(false);
    ObjectX* character = makeTextCharacter();
    ASSERT_TRUE(sphere && vector && character);
    struct Case {
        const char* what;
        std::vector<Object*> selected;
        int answer;
        const char* message;  // none when nothing is said
        bool converted;
    };
    const Case cases[] = {
        {"nothing selected", {}, 1, kNothingToConvertMessage, false},
        {"a primitive", {sphere}, 1, kOnlyVectorAndLatheMessage, false},
        {"a text character", {character}, 1, kTextCannotBeConvertedMessage, false},
        {"answered No", {vector}, 2, nullptr, false},
        {"question closed", {vector}, -1, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selectOnly(c.selected);
        alerts().clear();
        answer() = c.answer;
        // Read after selecting, so whatever selecting does to the history is not charged to the
        // command.
        const int before = undoPosition();
        manager_.convertObjects();
        // The whole list is compared, so an extra or repeated message fails as well as a missing
        // one.
        EXPECT_EQ(alerts(), c.message != nullptr ? std::vector<std::string>{c.message}
                                                 : std::vector<std::string>{});
        EXPECT_FALSE(vector->isLathe());
        EXPECT_EQ(undoPosition(), before);
    }
}

TEST_F(StyleCommandsTest, ConvertingThereAndBackLeavesTheMediumBevelAndSparesText) {
    ObjectX* vector = makeExtruded(false);
    ObjectX* character = makeTextCharacter();
    ASSERT_TRUE(vector && character);
    // A bevel of its own that the way back does not restore.
    vector->style()->setPerimProfile("");
    selectOnly({vector, character});
    const int before = undoPosition();
    manager_.convertObjects();
    EXPECT_TRUE(vector->isLathe());
    EXPECT_FALSE(character->isLathe());
    EXPECT_EQ(alerts(), std::vector<std::string>{kOthersConvertedMessage});
    // The mixed selection still converts in a single undo level, although one of its two objects
    // was left out.
    EXPECT_EQ(undoPosition(), before + 1);

    selectOnly({vector});
    // The same command goes both ways: a vector object becomes a lathe and a lathe becomes a
    // vector object again.
    manager_.convertObjects();
    ASSERT_FALSE(vector->isLathe());
    for (Profile* bevel : {vector->style()->perimProfile(), vector->style()->holeProfile()}) {
        ASSERT_NE(bevel, nullptr);
        EXPECT_STREQ(bevel->name(), "Bevel, Medium");
    }
}

TEST_F(StyleCommandsTest, AStyleSkipsLathesButStylesTheRest) {
    ObjectX* vector = makeExtruded(false);
    ObjectX* lathe = makeExtruded(true);
    ASSERT_TRUE(vector && lathe && lathe->isLathe());
    const std::string latheStyle = lathe->style()->name();
    // A style of another scene, as the style library holds them; the library outlives the
    // scene, as the program's does.
    library_.reset(buildDefaultScene("Library", true));
    SceneX* library = library_.get();
    // The cast gives null both when the name is not found and when the style is of another type,
    // so one check covers both.
    auto* source = dynamic_cast<ObjectXStyle*>(library->findObjectStyle("defaultObjXStyle"));
    ASSERT_NE(source, nullptr);
    auto* chosen = ObjectXStyle::cloneNamed(library, "Chrome Swatch", *source);

    selectOnly({});
    EXPECT_FALSE(manager_.applyObjectStyle(chosen, false));

    selectOnly({lathe});
    // The result is true although the only selected object refused the style. The message tells of
    // the refusal, and the lookup below shows that no unused copy of the style was left in the
    // scene.
    EXPECT_TRUE(manager_.applyObjectStyle(chosen, true));
    EXPECT_EQ(alerts(), std::vector<std::string>{kNoStylesOnLatheMessage});
    EXPECT_EQ(scene_->findObjectStyle("Chrome Swatch"), nullptr);

    selectOnly({vector, lathe});
    EXPECT_FALSE(manager_.applyObjectStyle(nullptr, true));
    // Drops anything the call with a null style may have said, so the next comparison sees one
    // command's messages only.
    alerts().clear();
    const int before = undoPosition();
    EXPECT_TRUE(manager_.applyObjectStyle(chosen, true));
    EXPECT_EQ(alerts(), std::vector<std::string>{kNoStylesOnLatheMessage});
    EXPECT_EQ(undoPosition(), before + 1);
    ASSERT_NE(vector->style(), nullptr);
    EXPECT_STREQ(vector->style()->name(), "Chrome Swatch");
    // The chosen style belongs to the library, so the object must end up with a style of the same
    // name in its own scene, not with a pointer into the library.
    EXPECT_EQ(vector->style()->scene(), scene_.get());
    EXPECT_EQ(lathe->style()->name(), latheStyle);
}

TEST_F(StyleCommandsTest, SharedStylesBecomeTheObjectsOwnInOneUndoLevel) {
    ObjectX* first = makeExtruded(false);
    ObjectX* second = makeExtruded(false);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(second->setStyle(first->style()->name()), 0);
    // Compares pointers: the two objects really share one style, not two that look alike.
    ASSERT_EQ(first->style(), second->style());
    const std::string shared = first->style()->name();
    selectOnly({first, second});

    const int before = undoPosition();
    EXPECT_EQ(manager_.makeSelectedStylesUnique(), 2);
    EXPECT_EQ(undoPosition(), before + 1);
    // The new name is built from the object's own name: an object called Letter would get
    // Letter-style.1.
    EXPECT_EQ(std::string(first->style()->name()), std::string(first->name()) + "-style.1");
    EXPECT_EQ(std::string(second->style()->name()), std::string(second->name()) + "-style.1");
    EXPECT_NE(first->style(), second->style());
    // The shared style stays in the scene though neither object uses it now; the second undo below
    // returns to it by name.
    EXPECT_NE(scene_->findObjectStyle(shared.c_str()), nullptr);

    // A second time the names are taken: each object gets a free variant.
    EXPECT_EQ(manager_.resetSelectedStylesToDefault(), 2);
    EXPECT_EQ(undoPosition(), before + 2);
    for (ObjectX* object : {first, second}) {
        const std::string name = object->style()->name();
        EXPECT_NE(name, std::string(object->name()) + "-style.1");
        // rfind with position 0 can match only at the start, which makes this a prefix test: the
        // variant still begins with the object's name.
        EXPECT_EQ(name.rfind(object->name(), 0), 0u) << name;
    }

    // Each command is one step back.
    DynArray<SceneMember*> list;
    // Undoes the reset, bringing back the -style.1 names. The second undo takes back the
    // unlinking, so both objects return to the shared style.
    undoStep(scene_.get(), list);
    EXPECT_EQ(std::string(first->style()->name()), std::string(first->name()) + "-style.1");
    list.setCount(0);
    undoStep(scene_.get(), list);
    EXPECT_EQ(std::string(first->style()->name()), shared);
    EXPECT_EQ(std::string(second->style()->name()), shared);
}

// Each case expects a number of restyled objects, and the undo position follows from it: 0 leaves
// the position alone, 1 moves it one level on. The last case shows that a refused lathe does not
// keep the vector object beside it from being reset.
TEST_F(StyleCommandsTest, StyleCommandsThatChangeNothingTakeNoUndoLevel) {
    ObjectX* vector = makeExtruded(false);
    ObjectX* lathe = makeExtruded(true);
    ASSERT_TRUE(vector && lathe);
    const std::string latheStyle = lathe->style()->name();
    Object* sphere = nullptr;
    ASSERT_EQ(manager_.createPrimitiveObject(nullptr, false, kPrimitiveSphere, false, false,
                                             nullptr, nullptr, &sphere),
              0);
    struct Case {
        const char* what;
        std::vector<Object*> selected;
        // True runs resetSelectedStylesToDefault, false runs makeSelectedStylesUnique.
        bool reset;
        int restyled;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"nothing selected, unlink", {}, false, 0, {}},
        {"nothing selected, remove", {}, true, 0, {}},
        {"a sphere has no style", {sphere}, false, 0, {}},
        // The lathe's style is its shape: removing it would lose the object.
        {"a lathe keeps its style", {lathe}, true, 0, {kNoStylesOnLatheMessage}},
        {"the vector object beside it is reset",
         {lathe, vector},
         true,
         1,
         {kNoStylesOnLatheMessage}},
    };
    for (const Case& c : cases) {
        selectOnly(c.selected);
        alerts().clear();
        const int before = undoPosition();
        const int restyled =
            c.reset ? manager_.resetSelectedStylesToDefault() : manager_.makeSelectedStylesUnique();
        EXPECT_EQ(restyled, c.restyled) << c.what;
        EXPECT_EQ(undoPosition(), before + (c.restyled > 0 ? 1 : 0)) << c.what;
        EXPECT_EQ(alerts(), c.said) << c.what;
        // Checked after every case, even those that do not select the lathe. The name was copied
        // into a string beforehand, so this compares text, not pointers.
        EXPECT_EQ(lathe->style()->name(), latheStyle) << c.what;
    }
}

}  // namespace lumi_object_manager_styles_test
