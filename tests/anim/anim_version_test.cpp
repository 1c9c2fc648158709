/*
 * Checks which animVersion numbers can be read, first on the bare rule, then through the records
 * that read such a line, and last through the text a transition writes back. Refusals are observed
 * through the alert handler, which is global: it is installed before the loads, its captured text
 * is emptied before each one, and it is removed at the end.
 */
#include "anim/anim_version.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "anim/anim_pose.h"
#include "anim/anim_transition.h"
#include "anim/anim_vis.h"
#include "anim/path_action.h"
#include "anim/pose_settings.h"
#include "anim/sequence_params.h"
#include "anim/smoothing.h"
#include "core/alert_message.h"
#include "scene/scene_x.h"
#include "tests/anim/track_segment_test_io.h"

namespace anim_version_test {

// Holds only the latest alert, as the handler overwrites it. Unless it is emptied before a load,
// the refusal of an earlier case would be taken for the current one.
std::string alertText;
void captureAlert(const char* text, vlWindow*) {
    alertText = text;
}

// 5.6 is read: (5.6 - 5) x 10 is just below 6 in binary.
TEST(AnimVersion, NumbersAcceptedAndRefused) {
    // By the same sum 5.59 gives 5.9 and is read, while 5.65 gives 6.5 and is refused. Negative
    // numbers count as old. A NaN compares false with every number, so a plain "greater than the
    // limit" test would let it through; it has to be refused.
    const struct {
        double version;
        bool tooNew;
    } cases[] = {
        {5.5, false},     {4.2, false},         {3.0, false},  {5.0, false}, {4.9, false},
        {0.0, false},     {-2.5, false},        {5.59, false}, {5.6, false}, {5.65, true},
        {5.7, true},      {5.9, true},          {6.0, true},   {7.2, true},  {1e300, true},
        {HUGE_VAL, true}, {std::nan(""), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isAnimVersionTooNew(c.version), c.tooNew) << c.version;
}

// Every animation block that reads an animVersion line decides by the same rule and refuses with
// the same text (the path action puts a line break in front of it).
TEST(AnimVersion, EveryBlockDecidesAlike) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    // The records have different constructors, so each reader brings a function that builds a
    // fresh one; the two segment types also need the scene.
    struct Reader {
        const char* name;
        std::function<std::unique_ptr<CommandEnabler>()> make;
        // Text expected in front of the common refusal, empty except for the path action.
        const char* prefix;
    };
    const Reader readers[] = {
        {"AnimPose",
         [&] {
             auto pose = std::make_unique<AnimPose>(&scene, nullptr);
             pose->setLength(1);
             return std::unique_ptr<CommandEnabler>(std::move(pose));
         },
         ""},
        {"AnimTransition",
         [&] {
             auto transition = std::make_unique<AnimTransition>(&scene, nullptr, 0);
             transition->setLength(1);
             return std::unique_ptr<CommandEnabler>(std::move(transition));
         },
         ""},
        {"AnimSmoothingParams", [] { return std::make_unique<AnimSmoothingParams>(); }, ""},
        {"AnimSequenceParams", [] { return std::make_unique<AnimSequenceParams>(); }, ""},
        {"AnimPoseSettings", [] { return std::make_unique<AnimPoseSettings>(); }, ""},
        {"AnimVis", [] { return std::make_unique<AnimVis>(); }, ""},
        {"AnimPathAction", [] { return std::make_unique<AnimPathAction>(); }, "\r"},
    };
    const struct {
        const char* text;
        bool accepted;
    } versions[] = {
        {"5.5", true},  {"4.2", true},  {"5.6", true},  {"4.1", true}, {"5", true},
        {"5.7", false}, {"5.9", false}, {"6.0", false}, {"6", false},  {"12.3", false},
    };
    setAlertMessageHandler(captureAlert);
    for (const Reader& reader : readers) {
        for (const auto& v : versions) {
            SCOPED_TRACE(std::string(reader.name) + " " + v.text);
            alertText.clear();
            // A new record for each of the ten versions, so a refused load leaves nothing behind
            // for the next.
            std::unique_ptr<CommandEnabler> record = reader.make();
            const int result = anim_record_test::loadRecordLines(
                *record, std::string("animVersion ") + v.text + "\n");
            EXPECT_EQ(result == 0, v.accepted);
            // An accepted version must raise no alert at all, and a refused one exactly this text.
            EXPECT_EQ(alertText, v.accepted
                                     ? std::string()
                                     : std::string(reader.prefix) + kAnimVersionIncompatibleText);
        }
    }
    // Later tests must not reach captureAlert through the global handler.
    setAlertMessageHandler(nullptr);
}

// A segment keeps the version text it read and writes it back unchanged.
TEST(AnimVersion, SegmentsWriteBackWhatTheyRead) {
    SceneX scene;
    // Texts such as "4" would come back changed if the version were kept as a number and printed
    // with a fixed count of decimals.
    for (const char* text : {"4.2", "5.6", "5.3", "4"}) {
        SCOPED_TRACE(text);
        AnimTransition transition(&scene, nullptr, 0);
        transition.setLength(1);
        ASSERT_EQ(anim_record_test::loadRecordLines(transition,
                                                    std::string("animVersion \"") + text + "\"\n"),
                  0);
        const std::string saved = anim_record_test::savedRecordLines(transition);
        // The version has to be the first line saved, so the text is cut at its first newline.
        EXPECT_EQ(saved.substr(0, saved.find('\n')), std::string("animVersion \"") + text + "\"");
    }
}

}  // namespace anim_version_test
