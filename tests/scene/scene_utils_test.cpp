#include "scene/scene_utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "core/numbered_name.h"
#include "scene/default_scene_services.h"
#include "scene/extruded_object_interface.h"
#include "scene/group.h"
#include "scene/material_interface.h"
#include "scene/progress.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "tests/scene/scene_test_members.h"
#include "tests/support/current_scene.h"
#include "tests/support/test_files.h"

namespace scene_utils_test {

using namespace scene_test_members;

// The default-scene hooks and the alert handler as they were, restored when the test ends;
// alerts are collected instead of shown, and the input dialog answers from a script.
class PromptTest : public ::testing::Test {
  protected:
    // The lists are static and outlive a single test, so they are emptied here. The services
    // registered before are read first, because the last line replaces them.
    void SetUp() override {
        saved_ = registeredDefaultSceneServices();
        alerts.clear();
        answers.clear();
        prompts.clear();
        swatches.clear();
        current = &scene;
        setAlertMessageHandler([](const char* text, vlWindow*) { alerts.emplace_back(text); });
        setDefaultSceneServices(&answering_);
    }
    // The registered services point at answering_, a member of this fixture, so they must be put
    // back before the fixture is destroyed. The current scene is cleared for the same reason: it
    // points at the scene member.
    void TearDown() override {
        setDefaultSceneServices(saved_);
        setAlertMessageHandler(nullptr);
        current = nullptr;
    }

    // Runs the prompt on a copy of the text; the buffer afterwards in `result`.
    bool rename(const char* text, int kind = 0) {
        // The text must fit kNameBufferSize with its terminator, since strcpy does not check.
        // Zeroing the buffer first keeps the tail of an earlier, longer name out of the next run.
        std::memset(buffer, 0, sizeof buffer);
        std::strcpy(buffer, text);
        return promptRenameMember(buffer, kind);
    }

    // Static because the alert handler is a lambda without captures and Answering holds no pointer
    // to the fixture; neither could reach ordinary members.
    static inline std::vector<std::string> alerts;
    static inline std::vector<const char*> answers;  // nullptr: cancel
    static inline std::vector<std::string> prompts;
    static inline std::vector<std::string> swatches;
    static inline SceneX* current = nullptr;
    // Receives the address of the pointer, not the scene itself, so a test can change or remove
    // the current scene midway by assigning to current.
    current_scene::ScopedCurrentScene serving_{&current};

    SceneX scene;
    char buffer[Scene::kNameBufferSize];

  private:
    // The dialog answers from `answers`; the material swatches are `swatches`.
    class Answering : public DefaultSceneServices {
      public:
        // Takes one scripted answer per call. An exhausted script cancels just as a nullptr entry
        // does, so a test that sets no answers cancels each prompt, and a helper that asks again
        // cannot block. The text buffer needs maxLength + 1 bytes.
        int runInputDialog(const char* prompt, char* text, int maxLength) override {
            // Logged before the answer overwrites the text, so the entry shows what the dialog was
            // prefilled with.
            prompts.push_back(std::string(prompt) + "|" + text);
            if (answers.empty() || answers.front() == nullptr) {
                if (!answers.empty()) answers.erase(answers.begin());
                return -1;  // cancelled
            }
            std::strncpy(text, answers.front(), static_cast<size_t>(maxLength));
            // strncpy leaves no terminator when the answer has maxLength characters or more.
            text[maxLength] = 0;
            answers.erase(answers.begin());
            return 0;
        }
        // Only kind 1 has swatches here, so the same name is taken for kind 1 and free for other
        // kinds.
        bool swatchExists(int kind, const char* name) override {
            for (const std::string& swatch : swatches) {
                if (kind == 1 && swatch == name) return true;
            }
            return false;
        }
    };

    DefaultSceneServices* saved_ = nullptr;
    Answering answering_;
};

TEST_F(PromptTest, ReservedNamesAndIllegalCharactersGetTheSafeSuggestion) {
    // No answers are scripted, so the dialog is cancelled; the prompt still returns true and
    // leaves its suggestion in the buffer.
    ASSERT_TRUE(rename("defaultMtl"));
    EXPECT_STREQ(buffer, "Pick_A_Different_Name");
    ASSERT_EQ(alerts.size(), 1u);
    // A reserved name gets the same message as one with illegal characters, although "defaultMtl"
    // contains none of those listed.
    EXPECT_EQ(alerts[0],
              "\r'defaultMtl' contains illegal characters.\r(\\ / : * ? \" < > |)\r\rPlease "
              "type a new name.\r\rSuggestion: Pick_A_Different_Name");
    EXPECT_EQ(prompts, (std::vector<std::string>{"New Name:|Pick_A_Different_Name"}));

    // Cancelling keeps the suggestion: the colon becomes '_'.
    alerts.clear();
    ASSERT_TRUE(rename("a:b"));
    EXPECT_STREQ(buffer, "a_b");

    // A name that begins with two underscores would never be saved.
    alerts.clear();
    ASSERT_TRUE(rename("__Gold"));
    // Only the second underscore is replaced, which is enough to break the leading pair.
    EXPECT_STREQ(buffer, "_-Gold");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("Suggestion: _-Gold"), std::string::npos);

    // A clean, free name is taken without asking.
    alerts.clear();
    ASSERT_TRUE(rename("Fresh"));
    EXPECT_STREQ(buffer, "Fresh");
    EXPECT_TRUE(alerts.empty());
}

// With "Ball" and "Ball.1" in the scene, the search for a free number passes over 1 and ends at
// "Ball.2", which cancelling then keeps.
TEST_F(PromptTest, TakenNamesGetTheUniqueVariant) {
    new Group(&scene, "Ball");
    new Group(&scene, "Ball.1");
    ASSERT_TRUE(rename("Ball"));
    EXPECT_STREQ(buffer, "Ball.2");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0],
              "\r'Ball' already exists.\r\rPlease type a new name.\r\rSuggestion: Ball.2");

    // Typing the starting name back gives up.
    answers = {"Ball"};
    // This is the one way shown here for the rename to return false; cancelling returns true with
    // the suggestion instead.
    EXPECT_FALSE(rename("Ball"));
    EXPECT_STREQ(buffer, "Ball");

    // A typed name that is free is accepted after its characters were checked again.
    answers = {"Ball 3"};
    ASSERT_TRUE(rename("Ball"));
    EXPECT_STREQ(buffer, "Ball 3");

    // Scene names are compared case-sensitively.
    alerts.clear();
    // Only "Ball" exists, so the lower-case name is free and passes without an alert.
    ASSERT_TRUE(rename("ball"));
    EXPECT_TRUE(alerts.empty());
}

TEST_F(PromptTest, ANameTypedAfterTheIllegalPromptIsCheckedForClashesAgain) {
    new Group(&scene, "Taken");
    new Group(&scene, "Other");
    // "Other" is taken; the user types "x:y" (free but illegal), then "Taken" into the
    // illegal-characters prompt, then cancels: "Taken" must not slip through.
    answers = {"x:y", "Taken", nullptr};
    // Each answer restarts the checks: "Other" clashes, "x:y" is free but illegal, "Taken" is
    // legal but clashes. The cancelled third prompt then leaves the suggestion "Taken.1". If the
    // clash check ran only once, the buffer would end as "Taken".
    ASSERT_TRUE(rename("Other"));
    EXPECT_STREQ(buffer, "Taken.1");
}

TEST_F(PromptTest, SwatchNamesCountAsTakenForTheirKind) {
    // Neither name is in the scene, so the numbering has to consult the swatches as well.
    // Otherwise it would suggest "Brass.1", which is taken too.
    swatches = {"Brass", "Brass.1"};
    // Cancelling the prompt must end on a free name, not ask for ever.
    ASSERT_TRUE(rename("Brass", 1));
    EXPECT_STREQ(buffer, "Brass.2");
    alerts.clear();
    ASSERT_TRUE(rename("Brass", 5));
    EXPECT_STREQ(buffer, "Brass");
    EXPECT_TRUE(alerts.empty());

    // Without a current scene only the swatches count.
    current = nullptr;
    swatches = {"Gold"};
    ASSERT_TRUE(rename("Gold", 1));
    EXPECT_STREQ(buffer, "Gold.1");
}

// The scripted dialog writes its answer straight into the text it is handed, so "start" survives a
// refused answer only if the caller's buffer is changed after the answer has been accepted.
TEST_F(PromptTest, PromptForTextTakesOnlyANonEmptyConfirmedText) {
    char text[Scene::kNameBufferSize] = "start";
    answers = {nullptr};
    EXPECT_FALSE(promptForText("New Name:", text));
    EXPECT_STREQ(text, "start");
    answers = {""};
    EXPECT_FALSE(promptForText("New Name:", text));
    EXPECT_STREQ(text, "start");
    answers = {"typed"};
    EXPECT_TRUE(promptForText("New Name:", text));
    EXPECT_STREQ(text, "typed");
    // With no services registered there is no dialog to run; this counts as a refusal and leaves
    // the text alone. TearDown registers the saved services again.
    setDefaultSceneServices(nullptr);
    EXPECT_FALSE(promptForText("New Name:", text));
    EXPECT_STREQ(text, "typed");
}

TEST(SceneNames, GroupNamesAndNumbers) {
    struct Case {
        const char* name;
        bool group;
        int number;
    };
    // A group name needs the whole "|LUMI_GROUP" prefix, including the bar, so "Group12" is an
    // ordinary name with number 0. Missing or non-digit characters after the prefix also give 0
    // while the name still counts as a group name. 99999999999 does not fit an int and is held at
    // INT_MAX.
    const Case cases[] = {
        {"|LUMI_GROUP12", true, 12}, {"|LUMI_GROUP", true, 0},
        {"|LUMI_GROUPx", true, 0},   {"|LUMI_GRO", false, 0},
        {"Group12", false, 0},       {"", false, 0},
        {nullptr, false, 0},         {"|LUMI_GROUP99999999999", true, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
        EXPECT_EQ(isGroupName(c.name), c.group);
        EXPECT_EQ(groupNumberFromName(c.name), c.number);
    }
}

TEST(SceneNames, LookupAndFreeNames) {
    SceneX scene;
    SceneX other;
    new Group(&scene, "Cube");
    new Group(&other, "Cube.1");
    EXPECT_TRUE(isNameInScene(&scene, "Cube", true));
    EXPECT_FALSE(isNameInScene(&scene, "Sphere", true));
    EXPECT_FALSE(isNameInScene(nullptr, "Cube", true));

    char buffer[Scene::kNameBufferSize];
    // "Cube" is taken in the first scene and "Cube.1" in the second; the name must be free in
    // both, which gives "Cube.2".
    makeUniqueNameFrom(&scene, "Cube", buffer, &other);
    EXPECT_STREQ(buffer, "Cube.2");
    takeFreeName(&scene, "Sphere", buffer);
    EXPECT_STREQ(buffer, "Sphere");
    // Only the one scene is asked here, so "Cube.1" is free although the other scene has a member
    // of that name.
    takeFreeName(&scene, "Cube", buffer);
    EXPECT_STREQ(buffer, "Cube.1");
    // Too long a base is cut to the 255 characters of a name.
    takeFreeName(&scene, std::string(400, 'n').c_str(), buffer);
    EXPECT_EQ(std::strlen(buffer), 255u);
}

TEST(SceneNodes, WorldOriginAndMovingTheOrigin) {
    SceneX scene;
    auto* parent = new Group(&scene, "parent");
    auto* child = new Group(&scene, "child");
    child->setParentByName("parent");
    parent->localTransform().setTranslate(10, 0, 0);
    child->localTransform().setOrigin(1, 2, 3);
    child->localTransform().setTranslate(0, 5, 0);
    // The child's own origin and translation add up to (1, 7, 3), and the parent's translation of
    // 10 along x makes it (11, 7, 3) in the world.
    const Vector3 origin = worldOrigin(child);
    EXPECT_NEAR(origin.x, 11.0, 1e-9);
    EXPECT_NEAR(origin.y, 7.0, 1e-9);
    EXPECT_NEAR(origin.z, 3.0, 1e-9);
    // The target is in world coordinates, so the parent's offset has to be taken out. Ignoring it
    // would put x at 6 instead of -4.
    EXPECT_EQ(moveNodeOriginTo(child, -4, 0, 8), 0);
    const Vector3 moved = worldOrigin(child);
    EXPECT_NEAR(moved.x, -4.0, 1e-9);
    EXPECT_NEAR(moved.y, 0.0, 1e-9);
    EXPECT_NEAR(moved.z, 8.0, 1e-9);
    // A null node is accepted and answered with 0, the same result as a successful move.
    EXPECT_EQ(moveNodeOriginTo(nullptr, 0, 0, 0), 0);
}

// An extruded object of a chosen extrusion kind.
class ExtrudedTestObject : public TestObject, public ExtrudedObjectInterface {
  public:
    ExtrudedTestObject(Scene* scene, const char* name) : TestObject(scene, name, "ObjectX") {}
    const NameHandle& styleName() const override { return style; }
    bool isLathe() const override { return lathe; }
    bool isNoodle() const override { return noodle; }

    NameHandle style;
    bool lathe = false;
    bool noodle = false;
};

TEST(SceneMembers, KindTestsAndTheRenamePolicy) {
    SceneX scene;
    // The three objects share one C++ type and differ only in class token, so the different
    // answers below come from the token: ObjectX and ObjectT take a style, ObjectP does not.
    auto* extruded = new TestObject(&scene, "extruded", "ObjectX");
    auto* text = new TestObject(&scene, "text", "ObjectT");
    auto* primitive = new TestObject(&scene, "primitive", "ObjectP");
    auto* group = new Group(&scene, "group");
    EXPECT_TRUE(memberIsObject(extruded));
    EXPECT_FALSE(memberIsObject(group));
    EXPECT_FALSE(memberIsObject(nullptr));
    EXPECT_TRUE(acceptsObjectStyle(extruded));
    EXPECT_TRUE(acceptsObjectStyle(text));
    EXPECT_FALSE(acceptsObjectStyle(primitive));
    EXPECT_FALSE(acceptsObjectStyle(group));
    // Lathe and noodle extrusions take no object style.
    for (const bool lathe : {false, true}) {
        auto* object = new ExtrudedTestObject(&scene, lathe ? "lathe" : "noodle");
        // Exactly one of the two flags is set in each pass, so each is shown to be enough to
        // refuse the style.
        object->lathe = lathe;
        object->noodle = !lathe;
        EXPECT_FALSE(acceptsObjectStyle(object)) << object->name();
    }
    // With both flags clear the style is accepted, so it is the extrusion kind that refuses it,
    // not the interface itself.
    EXPECT_TRUE(acceptsObjectStyle(new ExtrudedTestObject(&scene, "plain")));
    EXPECT_EQ(renameNewPolicy(extruded, group), kMergeRenameNew);
    EXPECT_EQ(renameNewPolicy(nullptr, nullptr), kMergeRenameNew);
}

TEST(SceneRendering, SubpixelSampleOffsets) {
    struct Case {
        int level, i;
        double x, y;
    };
    // From level 6 up the samples form a grid with a step of 1 / (level - 1), the column being i %
    // level and the row i / level. Level 7 with i = 8 is column 1, row 1, hence 1/6 for both.
    // Levels 2 to 5 give tabled points: level 5 still has one at index 15, while index 16 is
    // outside and gives the origin.
    const Case cases[] = {
        {2, 3, 0.77, 0.63},
        {2, 0, 0.0, 0.0},
        {3, 7, 0.37, 0.88},
        {4, 10, 0.3, 0.97},
        {5, 15, 0.74, 0.94},
        {6, 7, 0.2, 0.2},
        {6, 35, 1.0, 1.0},
        {1, 0, 0.0, 0.0},
        {1, 2, 0.0, 1.0},              // level 1: always x 0, y 1 past the first
        {7, 8, 1.0 / 6.0, 1.0 / 6.0},  // the grid step keeps its rule above 6
        {2, 5, 0.0, 0.0},
        {5, 16, 0.0, 0.0},
        {3, -1, 0.0, 0.0},  // outside a pattern
        {0, 3, 0.0, 0.0},
        {-2, 1, 0.0, 0.0},  // no such level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + numberedName("/", c.i));
        const Vector2 v = subpixelSampleOffset(c.level, c.i);
        EXPECT_DOUBLE_EQ(v.x, c.x);
        EXPECT_DOUBLE_EQ(v.y, c.y);
    }
}

TEST(SceneRendering, ScaleColorFormsTheProductInDouble) {
    // Each product rounded once from double; a product of floats ends one step higher
    // (0x1.47ae16p-7, 0x1.47ae16p-6, 0x1.47ae16p-4) for the first three.
    const float colour[4] = {0.1f, 0.2f, 0.8f, 1.0f};
    // Hexadecimal literals fix the exact float values, and the comparison below allows no
    // tolerance, since the two ways of multiplying differ only in the last place. The fourth
    // channel cannot tell them apart: 1.0 times 0.1 rounds to the same float either way.
    const float golden[4] = {0x1.47ae14p-7f, 0x1.47ae14p-6f, 0x1.47ae14p-4f, 0x1.99999ap-4f};
    float out[4];
    scaleColor(colour, out, 0.1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(out[k], golden[k]) << k;
}

TEST(SceneText, SameFormatComparesNameAlignmentAndMetrics) {
    const TextFormat base{"Times New Roman"};
    EXPECT_TRUE(sameTextFormat(base, base));
    TextFormat other = base;
    other.name = "Times New Roman";  // another copy of the same text
    EXPECT_TRUE(sameTextFormat(base, other));
    // Each entry changes a single field, so a comparison that forgot that field would report the
    // formats as equal and fail at its index. The first entry also shows that names are compared
    // with regard to case.
    const std::vector<void (*)(TextFormat&)> changes = {
        [](TextFormat& f) { f.name = "times new roman"; },
        [](TextFormat& f) { f.name = nullptr; },
        [](TextFormat& f) { f.alignment = 1; },
        [](TextFormat& f) { f.size = 72.0000001; },
        [](TextFormat& f) { f.leading = 0.0; },
        [](TextFormat& f) { f.spacing = 1.0; },
        [](TextFormat& f) { f.widthScale = 99.0; },
        [](TextFormat& f) { f.heightScale = 101.0; },
        [](TextFormat& f) { f.baseShift = -2.0; },
        [](TextFormat& f) { f.kerning = 0.5; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        TextFormat changed = base;
        changes[i](changed);
        EXPECT_FALSE(sameTextFormat(base, changed)) << i;
        // Compared the other way round as well, so that a null name is met on either side.
        EXPECT_FALSE(sameTextFormat(changed, base)) << i;
    }
    TextFormat unnamed;
    TextFormat empty;
    empty.name = "";
    EXPECT_TRUE(sameTextFormat(unnamed, empty));
}

TEST(SceneLog, SkippingMissingMapLine) {
    // Capturing stays on until GetCapturedStdout collects the text, so the two calls must remain
    // paired. A null map name is printed as an empty one.
    testing::internal::CaptureStdout();
    EXPECT_EQ(logSkippingMissingMap("wood.jpg"), 0);
    EXPECT_EQ(logSkippingMissingMap(nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\rLUMENBRIGHT: Skipping Missing Map 'wood.jpg'\n"
              "\rLUMENBRIGHT: Skipping Missing Map ''\n");
}

class ProgressTest : public ::testing::Test {
  protected:
    // The abort flag is process-wide; left set, it would stop the loops of whatever test runs
    // next.
    void TearDown() override { setProgressAbort(false, 0); }
};

// Records every report; stops the loop at done == 37, as a user pressing Escape would.
class RecordingWatcher : public ProgressWatcher {
  public:
    void progressed(int done, int total) override {
        reports.push_back(done);
        lastTotal = total;
        // Set during the report itself, so the reportProgress call that led here already answers
        // true.
        if (done == 37) setProgressAbort(true, 0);
    }
    std::vector<int> reports;
    int lastTotal = 0;
};

TEST_F(ProgressTest, AbortFlagIsAnsweredWithOrWithoutACallback) {
    EXPECT_FALSE(reportProgress(1, 10));
    // The flag stays set over repeated reports until it is cleared, and its second argument is
    // what progressState answers.
    setProgressAbort(true, 7);
    EXPECT_TRUE(reportProgress(2, 10));
    EXPECT_TRUE(reportProgress(3, 10));
    EXPECT_EQ(progressState(), 7);
    setProgressAbort(false, 0);
    EXPECT_FALSE(reportProgress(4, 10));
    EXPECT_EQ(progressState(), 0);
}

TEST_F(ProgressTest, TheWatcherSeesEveryReportAndCanStopTheLoop) {
    RecordingWatcher record;
    const int total = 1000000;
    int reached = 0;
    {
        ProgressWatch watch(&record);
        for (int i = 0; i < total; ++i) {
            reached = i;
            if (reportProgress(i, total)) break;
        }
        EXPECT_EQ(reached, 37);
        // Reports 0 to 37 make 38: the one that raised the abort was recorded before the loop
        // broke off.
        EXPECT_EQ(record.reports.size(), 38u);
        EXPECT_EQ(record.lastTotal, total);

        // A watch opened inside takes the reports until it closes.
        RecordingWatcher inner;
        {
            ProgressWatch innerWatch(&inner);
            // The answer is true because the flag raised at 37 is still set; the inner watcher
            // only records the report.
            EXPECT_TRUE(reportProgress(1, 2));
        }
        EXPECT_EQ(inner.reports, std::vector<int>{1});
        EXPECT_TRUE(reportProgress(2, 2));
        // Closing the inner watch gave the reports back to the outer watcher. It gained the one
        // just made, 38 to 39, and not the one that went to the inner watcher.
        EXPECT_EQ(record.reports.size(), 39u);
    }
    // With the watch closed only the flag answers.
    EXPECT_TRUE(reportProgress(38, total));
    EXPECT_EQ(record.reports.size(), 39u);
}

// Image relinking: the declined flag, the refresh of the current scene and the suppress flag.
class RelinkTest : public ::testing::Test {
  protected:
    // A material that records being told to forget its images.
    class ForgettingMaterial : public TestMember, public MaterialInterface {
      public:
        ForgettingMaterial(Scene* scene, const char* name)
            : TestMember(scene, kMemberMaterial, name, "MaterialX") {}
        void setMaterialStyle(int32_t) override {}
        void forgetImageLinks() override { calls.push_back(std::string("forget ") + name()); }
    };

    void SetUp() override {
        savedDefault_ = registeredDefaultSceneServices();
        calls.clear();
        declined = 0;
        suppressed = 0;
        current = &scene;
        setDefaultSceneServices(&managerState_);
        // The leading "b" makes the image file start out missing. File, material and style resets
        // all write to the same log, so a test can check the order between them.
        file = new TestImageFile(&scene, "b.png", &calls);
        new ForgettingMaterial(&scene, "mtl");
        new TestMember(&scene, kMemberObjectStyle, "style", "ObjectXStyle");
    }
    void TearDown() override {
        setDefaultSceneServices(savedDefault_);
        current = nullptr;
    }

    static inline std::vector<std::string> calls;
    static inline uint8_t declined = 0;
    static inline uint8_t suppressed = 0;
    static inline SceneX* current = nullptr;
    current_scene::ScopedCurrentScene serving_{&current};

    SceneX scene;
    TestImageFile* file = nullptr;

  private:
    // The scene manager's flags are `declined` and `suppressed`; style resets are logged.
    class ManagerState : public DefaultSceneServices {
      public:
        // The flags are handed out by address, so the relinking code can both read and set them,
        // and a test sees the change in the static members.
        uint8_t* imagesDeclinedFlag() override { return &declined; }
        uint8_t* suppressImageResolvingFlag() override { return &suppressed; }
        void resetShaderImages(SceneMember* s, int flag) override {
            calls.push_back(std::string("reset ") + s->name() + numberedName(" ", flag));
        }
    };

    DefaultSceneServices* savedDefault_ = nullptr;
    ManagerState managerState_;
};

TEST_F(RelinkTest, DecliningStopsTheQuestionsUntilARefresh) {
    // The file is missing and the user is asked, so the failure sets the declined flag. The second
    // call finds the flag set and resolves quietly, though it too was told to ask.
    EXPECT_EQ(relinkSceneImages(&scene, nullptr, nullptr, true, false, false), -1);
    EXPECT_EQ(declined, 1);
    EXPECT_EQ(relinkSceneImages(&scene, nullptr, nullptr, true, false, false), -1);
    EXPECT_EQ(calls, (std::vector<std::string>{"resolve asking b.png", "resolve quiet b.png"}));

    calls.clear();
    file->missing = false;
    // The last argument requests the refresh: material links and shader images are dropped before
    // any file is resolved, and the declined flag is cleared, so the file is asked for again.
    EXPECT_EQ(relinkSceneImages(&scene, nullptr, nullptr, true, false, true), 0);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"forget mtl", "reset style 1", "resolve asking b.png"}));
    EXPECT_EQ(declined, 0);

    // Not asking counts as declining.
    EXPECT_EQ(relinkSceneImages(&scene, nullptr, nullptr, false, false, false), 0);
    EXPECT_EQ(declined, 1);
}

TEST_F(RelinkTest, SuppressedResolvingAnswersZero) {
    suppressed = 1;
    // The missing file would give -1; with resolving suppressed nothing is called, the answer is 0
    // and the declined flag is not touched.
    EXPECT_EQ(relinkSceneImages(&scene, nullptr, nullptr, true, false, false), 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(declined, 0);
    suppressed = 0;
    EXPECT_EQ(relinkSceneImages(nullptr, nullptr, nullptr, true, false, false), 0);
}

class SceneFileTest : public ff_test::TempFolderTest {};

TEST_F(SceneFileTest, OpenReadsTheSceneLinesUpToTheClosingLine) {
    // Gives the reader a class for the "begin MaterialX" block; an unknown class makes opening
    // fail, as the next test shows. Only the create function is supplied, which is all that
    // reading needs here.
    ScopedClass material("MaterialX", {[](Scene* s, const char* n) -> SceneMember* {
                             return new TestMember(s, kMemberMaterial, n, "MaterialX");
                         }});
    // The child names its parent before the parent is read.
    const std::string body =
        "name \"Quoted \\\"scene\\\"\"\n"
        "begin Group\n name \"child\"\n parent \"top\"\nend Group\n"
        "begin Group\n name \"top\"\nend Group\n"
        "begin MaterialX\n name \"defaultMtl\"\nend MaterialX\n";
    for (const std::string& text :
         {body + "end SceneX\n", body + "end SceneX\n**EndOfStream**\n"}) {
        put(path("s.vlscene"), text);
        // The caller owns the scene that is returned, hence the unique_ptr.
        std::unique_ptr<SceneX> scene(openSceneFile(path("s.vlscene").c_str()));
        ASSERT_NE(scene, nullptr) << commandErrorText;
        EXPECT_STREQ(scene->name(), "Quoted \"scene\"");
        DAGNode* child = scene->findGroup("child");
        ASSERT_NE(child, nullptr);
        ASSERT_NE(child->parent(), nullptr);
        EXPECT_STREQ(child->parent()->name(), "top");
        // The text has no line asking for this, so the mark on the default material comes from
        // opening the scene.
        EXPECT_EQ(scene->findMaterial("defaultMtl")->alwaysMark(), 1);
    }
}

TEST_F(SceneFileTest, OpenRefusesMissingAndDamagedFiles) {
    EXPECT_EQ(openSceneFile(path("missing.vlscene").c_str()), nullptr);
    EXPECT_EQ(openSceneFile(nullptr), nullptr);
    // The first three fail inside the text: an unknown class, a rotate with two numbers, and an
    // end before the group closes. The binary entries pass their length because a string built
    // from a plain literal would stop at its first zero byte.
    const std::vector<std::string> damaged = {
        "begin NoSuchClass\nend NoSuchClass\nend SceneX\n",
        "begin Group\n name \"g\"\n rotate 1 2\nend Group\nend SceneX\n",
        "begin Group\n name \"g\"\n",
        // Cut between two members: the closing line is missing.
        "begin Group\n name \"g\"\nend Group\n",
        // No scene file: empty, zero bytes only, binary data.
        "", std::string("\0\0\0", 3), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)};
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        put(path("bad.vlscene"), text);
        std::unique_ptr<SceneX> scene(openSceneFile(path("bad.vlscene").c_str()));
        EXPECT_EQ(scene, nullptr);
    }
}

TEST_F(SceneFileTest, WriteIsASafeSave) {
    SceneX scene("kept");
    // The test never marks the groups, yet expects all 200 of them back.
    scene.setWriteAll(true);
    for (int i = 0; i < 200; ++i)
        new Group(&scene, (numberedName("group ", i)).c_str());
    put(path("old.vlscene"), "old contents\n");
    {
        // 200 groups need far more than 1000 bytes, so the write fails partway. The limit ends
        // with this block, before the writes that must succeed.
        ff_test::ScopedFileSizeLimit limit(1000);
        EXPECT_NE(writeObjectToFile(path("old.vlscene").c_str(), &scene), 0);
    }
    EXPECT_EQ(get(path("old.vlscene")), "old contents\n");
    EXPECT_NE(writeObjectToFile(path("no/such/folder/x.vlscene").c_str(), &scene), 0);
    EXPECT_NE(writeObjectToFile(path("x.vlscene").c_str(), nullptr), 0);
    ASSERT_EQ(writeObjectToFile(path("old.vlscene").c_str(), &scene), 0);
    EXPECT_NE(get(path("old.vlscene")).find("group 199"), std::string::npos);
    // The scene file writer is a safe save too, and closes the scene's lines.
    {
        ff_test::ScopedFileSizeLimit limit(1000);
        EXPECT_NE(writeSceneFile(path("old.vlscene").c_str(), &scene), 0);
    }
    // The old contents are now those of the successful write above, and the failed scene write
    // must leave them in place.
    EXPECT_NE(get(path("old.vlscene")).find("group 199"), std::string::npos);
    ASSERT_EQ(writeSceneFile(path("old.vlscene").c_str(), &scene), 0);
    // Reading back also proves that the closing line was written, since a text without it is
    // refused.
    std::unique_ptr<SceneX> read(openSceneFile(path("old.vlscene").c_str()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->groupCount(), 200);
    EXPECT_STREQ(read->name(), "kept");
}

TEST(SceneMembers, SceneBoundsWithoutASceneIsTheOrigin) {
    DynArray<SceneMember*> members;
    // Starts away from the origin so that the check below shows the centre being overwritten, not
    // merely left alone.
    Vector3 centre{1, 2, 3};
    const Vector3 result = sceneBoundsOf(nullptr, centre, members, nullptr);
    EXPECT_EQ(result.x, 0.0);
    EXPECT_EQ(centre.z, 0.0);
}

}  // namespace scene_utils_test
