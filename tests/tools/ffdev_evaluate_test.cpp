// "ffdev evaluate" and "ffdev animate-title" run as programs on the bundled animated example
// (examples/anim_title.vlscene): the letters move during the transition, stand still in the poses,
// and the same frame always prints the same placements.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/ffdev_command.h"

namespace ffdev_evaluate_test {

const std::string kExamples = FF_EXAMPLES_DIR;

// Each test reads copies of the examples in its own folder: a scene file is held exclusively while
// it is read, and tests run side by side.
class FfdevEvaluateTest : public ffdev_command::WithCommands {
  protected:
    void SetUp() override {
        for (const char* name : {"anim_title.vlscene", "title.vlscene", "studio.vlscene"})
            std::filesystem::copy_file(kExamples + "/" + name, path(name));
        example_ = path("anim_title.vlscene");
        title_ = path("title.vlscene");
        studio_ = path("studio.vlscene");
    }

    std::string example_;
    std::string title_;
    std::string studio_;

    // The printed lines of the example at a frame (the environment goes before the program).
    std::vector<std::string> evaluate(const std::string& frame, const std::string& env = "") {
        std::string out;
        std::string err;
        EXPECT_EQ(run(env + std::string(FF_FFDEV_PATH) + " evaluate '" + example_ + "' " + frame,
                      out, err),
                  0)
            << err;
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

// A printed line's member name: everything before " translate".
std::string memberName(const std::string& line) {
    return line.substr(0, line.find(" translate "));
}

TEST_F(FfdevEvaluateTest, LettersMoveDuringTheTransitionAndStandInThePoses) {
    const std::vector<std::string> scattered = evaluate("29");
    const std::vector<std::string> early = evaluate("40");
    const std::vector<std::string> late = evaluate("50");
    const std::vector<std::string> set = evaluate("60");
    // The track's node, the text block's null and the ten letters of "Facetforge", in that order
    // at every frame.
    ASSERT_EQ(scattered.size(), 12u);
    EXPECT_EQ(memberName(scattered[0]), "Title");
    EXPECT_EQ(memberName(scattered[2]), "TextBlock F");
    int movedInFlight = 0;
    for (const std::vector<std::string>* lines : {&early, &late, &set}) {
        ASSERT_EQ(lines->size(), scattered.size());
        for (size_t i = 0; i < 2; ++i)
            EXPECT_EQ((*lines)[i], scattered[i]);  // the node and the null stay put
    }
    for (size_t i = 2; i < scattered.size(); ++i) {
        SCOPED_TRACE(scattered[i]);
        EXPECT_EQ(memberName(set[i]), memberName(scattered[i]));
        EXPECT_NE(set[i], scattered[i]);  // every letter flies from its scattered place
        // ... to where the title set it.
        EXPECT_NE(set[i].find(" translate 0.0000 0.0000 0.0000 rotate 0.0000 0.0000 0.0000 "),
                  std::string::npos);
        if (late[i] != early[i]) ++movedInFlight;
    }
    EXPECT_GT(movedInFlight, 0);

    // Within a pose nothing moves, and a frame gives the same lines each time, on any number of
    // threads.
    EXPECT_EQ(evaluate("0"), scattered);
    EXPECT_EQ(evaluate("89"), set);
    EXPECT_EQ(evaluate("50"), late);
    EXPECT_EQ(evaluate("50", "OMP_NUM_THREADS=1 "), late);
    EXPECT_EQ(evaluate("50", "OMP_NUM_THREADS=4 "), late);
}

// The flight takes frames 30..59 and ends where the standing pose starts: a letter is still on
// its way at 59, and all stand as set from 60.
TEST_F(FfdevEvaluateTest, TheLastLetterLandsAtFrameSixty) {
    const std::vector<std::string> set = evaluate("89");
    const std::vector<std::string> before = evaluate("59");
    ASSERT_EQ(before.size(), set.size());
    EXPECT_NE(before, set);
    EXPECT_EQ(evaluate("60"), set);
}

// One track animates each letter: the text's own track gave its letters to the title's.
TEST_F(FfdevEvaluateTest, EachLetterIsOnOneTrack) {
    const std::string scene = readAll(example_);
    for (const char* letter : {"TextBlock F", "TextBlock a", "TextBlock e.1"}) {
        const std::string line = std::string("associatedObject \"") + letter + "\"\n";
        size_t count = 0;
        for (size_t at = scene.find(line); at != std::string::npos; at = scene.find(line, at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << letter;
    }
}

TEST_F(FfdevEvaluateTest, ExampleReadsBackByteForByte) {
    std::string out;
    std::string err;
    const std::string again = path("again.vlscene");
    ASSERT_EQ(
        run(std::string(FF_FFDEV_PATH) + " scene-roundtrip '" + example_ + "' '" + again + "'", out,
            err),
        0)
        << err;
    EXPECT_EQ(readAll(again), readAll(example_));
}

// The example is made again with the same bytes: no seed is taken from the clock.
TEST_F(FfdevEvaluateTest, AnimatingTheTitleTwiceGivesTheSameFile) {
    std::string texts[2];
    for (std::string& text : texts) {
        std::string out;
        std::string err;
        const std::string file = path("animated.vlscene");
        ASSERT_EQ(run(std::string(FF_FFDEV_PATH) + " animate-title '" + title_ + "' '" + file + "'",
                      out, err),
                  0)
            << err;
        text = readAll(file);
    }
    EXPECT_NE(texts[0].find("begin AnimTrack"), std::string::npos);
    EXPECT_EQ(texts[1], texts[0]);
}

TEST_F(FfdevEvaluateTest, RefusalsSayWhy) {
    const std::string ffdev = FF_FFDEV_PATH;
    struct Case {
        std::string args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {" evaluate '" + example_ + "' 4x", 1, "bad frame \"4x\""},
        {" evaluate '" + example_ + "'", 2, "usage: ffdev evaluate"},
        {" animate-title '" + title_ + "'", 2, "usage: ffdev animate-title"},
        {" animate-title '" + studio_ + "' '" + path("a.vlscene") + "'", 1,
         "holds no text with letters"},
        // A scene animated once already has the track's node.
        {" animate-title '" + example_ + "' '" + path("b.vlscene") + "'", 1,
         "already has an object or track named \"Title\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string out;
        std::string err;
        EXPECT_EQ(run(ffdev + c.args, out, err), c.status);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

}  // namespace ffdev_evaluate_test
