// "ffdev save-project" run as a program: the project it writes carries the text dialog's
// placement of the program's text manager, in the order the project file keeps.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "render/images/image_file_io.h"
#include "render/images/raster_image.h"
#include "tests/tools/ffdev_command.h"

namespace ffdev_save_project_test {

// Runs the ffdev program as a shell command and checks what it leaves on disk: the text of a saved
// project, the stills rendered from a queue, or the refusal printed on the error stream. Tests
// that render first write a queue file naming the project, then run save-project and render-queue
// in that order, since the queue refers to the project only by its path. The stills come back
// through levels(), which turns each picture into one flat list of numbers that can be compared
// pixel by pixel.
const std::string kExamples = FF_EXAMPLES_DIR;

// Wraps an argument for the shell. Nothing inside is escaped, so s must not hold a single quote
// itself.
std::string quote(const std::string& s) {
    return "'" + s + "'";
}

class FfdevSaveProjectTest : public ffdev_command::WithCommands {};

TEST_F(FfdevSaveProjectTest, TheProjectCarriesTheTextDialogPlacement) {
    const std::string scene = path("anim_title.vlscene");
    std::filesystem::copy_file(kExamples + "/anim_title.vlscene", scene);
    std::filesystem::create_directories(path("home"));
    const std::string project = path("title.vlp");
    std::string out, err;
    // The camera name needs its quotes: a bare | would be taken by the shell as a pipe. The
    // assignment in front sets FACETFORGE_HOME for this one command only.
    ASSERT_EQ(
        run("FACETFORGE_HOME=" + quote(path("home")) + " " + quote(FF_FFDEV_PATH) +
                " save-project " + quote(scene) + " '|CamAlt1' " + quote(project) + " 64 48 0 1",
            out, err),
        0)
        << err;
    const std::string saved = readAll(project);
    size_t at = 0;
    for (const char* line : {"\n TextDialogPos 100 100\n", "\n TextDialogSize 990 500\n",
                             "\n TextDialogLastFontUsed "}) {
        const size_t found = saved.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << saved.substr(0, 4000);
        // The next search starts at this match, not after it, because neighbouring lines share a
        // newline: the one ending the TextDialogPos text also begins the TextDialogSize text.
        // Starting past the match would miss a line that follows directly, while starting here
        // still fails on a line that comes earlier.
        at = found;
    }
}

// Straight RGBA levels 0..255, row by row; empty when the file cannot be read.
std::vector<int> levels(const std::string& file) {
    RasterImage image;
    std::vector<int> out;
    if (loadImageFile(image, file.c_str(), nullptr) != 0) return out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            float p[4];
            image.getPixel(x, y, p);
            // Adding 0.5 before the cast rounds to the nearest level instead of cutting down: 0.5
            // gives 127.5, then 128, and 1.0 gives 255.5, then 255.
            for (float c : p)
                out.push_back(static_cast<int>(c * 255.0f + 0.5f));
        }
    }
    return out;
}

// The queue renders a saved project through the camera save-project was given, and a single
// frame is a range: the still of frame 89 is the picture "ffdev render" makes of the scene (which
// stands at 89) through the same camera.
TEST_F(FfdevSaveProjectTest, TheQueueRendersTheNamedCameraForASingleFrame) {
    const std::string scene = path("anim_title.vlscene");
    std::filesystem::copy_file(kExamples + "/anim_title.vlscene", scene);
    std::filesystem::create_directories(path("home"));
    std::filesystem::create_directories(path("out"));
    const std::string ffdev = "FACETFORGE_HOME=" + quote(path("home")) + " " + quote(FF_FFDEV_PATH);
    std::string out, err;
    ASSERT_EQ(run(ffdev + " save-project " + quote(scene) + " '|CamAlt1' " +
                      quote(path("title.vlp")) + " 96 54 89 89",
                  out, err),
              0)
        << err;
    {
        std::FILE* f = std::fopen(path("queue").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f,
                     "begin RenderItemUnit\n RenderStatus NotRendered\n ProjectPath \"%s\"\n"
                     " OutputPath \"%s\"\n OutputType PNG\n VariableIndex -1\nend "
                     "RenderItemUnit\n",
                     path("title.vlp").c_str(), path("out/title").c_str());
        // Closing flushes the buffered text, so the queue is whole on disk before another process
        // reads it.
        std::fclose(f);
    }
    ASSERT_EQ(run(ffdev + " render-queue " + quote(path("queue")), out, err), 0) << err;
    std::vector<std::string> stills;
    for (const auto& entry : std::filesystem::directory_iterator(path("out")))
        if (entry.path().extension() == ".png") stills.push_back(entry.path().string());
    // Stops the test here on any other count, since stills[0] is read below.
    ASSERT_EQ(stills.size(), 1u) << "one frame, one still";
    EXPECT_NE(stills[0].find("0089"), std::string::npos) << stills[0];

    ASSERT_EQ(run(ffdev + " render " + quote(scene) + " '|CamAlt1' 96 54 " + quote(path("ref.png")),
                  out, err),
              0)
        << err;
    const std::vector<int> queued = levels(stills[0]);
    const std::vector<int> reference = levels(path("ref.png"));
    // 96 x 54 pixels of four levels make 20736 numbers. An unreadable still gives an empty list
    // and fails here, and the equal sizes checked next keep the loop's indexing of both lists in
    // range.
    ASSERT_EQ(queued.size(), 96u * 54u * 4u);
    ASSERT_EQ(reference.size(), queued.size());
    size_t off = 0;
    // Counts the reference pixels with any alpha. Without this, two blank pictures would agree and
    // pass.
    size_t letters = 0;
    for (size_t i = 0; i < queued.size(); i += 4) {
        if (reference[i + 3] > 0) ++letters;
        for (size_t c = 0; c < 4; ++c)
            if (std::abs(queued[i + c] - reference[i + c]) > 8) {
                // A pixel counts once however many of its channels are off by more than 8 levels.
                ++off;
                break;
            }
    }
    // The title fills a good part of the frame through "|CamAlt1".
    EXPECT_GT(letters, queued.size() / 4 / 20);
    // Of 5184 pixels, at most 103 may differ, and more than 259 must show the title.
    EXPECT_LE(off, queued.size() / 4 / 50) << off << " pixels differ";
}

// A text variable typed into text-scene's text is filled by each batch row: the rows' stills
// differ.
TEST_F(FfdevSaveProjectTest, TextVariablesOfATextSceneAreFilledByEachRow) {
    std::filesystem::create_directories(path("home"));
    std::filesystem::create_directories(path("out"));
    const std::string ffdev = "FACETFORGE_HOME=" + quote(path("home")) + " " + quote(FF_FFDEV_PATH);
    std::string out, err;
    ASSERT_EQ(
        run(ffdev + " text-scene 'DejaVu Sans Bold' '<<1>>' " + quote(path("v.vlscene")), out, err),
        0)
        << err;
    {
        std::FILE* f = std::fopen(path("rows.txt").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("Alpha\nBeta\n", f);
        std::fclose(f);
        f = std::fopen(path("queue").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f,
                     "begin RenderItemUnit\n RenderStatus NotRendered\n ProjectPath \"%s\"\n"
                     " OutputPath \"%s\"\n OutputType PNG\n VariableIndex -1\nend "
                     "RenderItemUnit\n",
                     path("v.vlp").c_str(), path("out/v").c_str());
        std::fclose(f);
    }
    // The range 0 0 is a single frame, so each line of rows.txt gives one still: v_1_0000 for
    // Alpha and v_2_0000 for Beta.
    ASSERT_EQ(run(ffdev + " save-project " + quote(path("v.vlscene")) + " dflt_cam " +
                      quote(path("v.vlp")) + " 64 36 0 0 " + quote(path("rows.txt")),
                  out, err),
              0)
        << err;
    ASSERT_EQ(run(ffdev + " render-queue " + quote(path("queue")), out, err), 0) << err;
    const std::vector<int> alpha = levels(path("out/v_1_0000.png"));
    const std::vector<int> beta = levels(path("out/v_2_0000.png"));
    // Two unreadable stills would both be empty and pass the size comparison, so emptiness is
    // ruled out first.
    ASSERT_FALSE(alpha.empty());
    ASSERT_EQ(alpha.size(), beta.size());
    size_t differ = 0;
    // Starts at 3 and steps by 4 to compare alpha alone. If both rows drew the same text, the
    // count would stay near 0; it must exceed 46 of the 2304 pixels.
    for (size_t i = 3; i < alpha.size(); i += 4)
        if (std::abs(alpha[i] - beta[i]) > 64) ++differ;
    EXPECT_GT(differ, alpha.size() / 4 / 50) << "the rows' words are not in their stills";
}

// Files that cannot be read and sizes no queue can render are refused with the reason, before
// anything is written; a queue whose entries' states cannot be written back is a failure.
TEST_F(FfdevSaveProjectTest, RefusalsSayWhy) {
    const std::string scene = path("anim_title.vlscene");
    std::filesystem::copy_file(kExamples + "/anim_title.vlscene", scene);
    std::filesystem::create_directories(path("home"));
    std::filesystem::create_directories(path("folder"));
    const std::string ffdev = "FACETFORGE_HOME=" + quote(path("home")) + " " + quote(FF_FFDEV_PATH);
    const std::string save = ffdev + " save-project " + quote(scene) + " '|CamAlt1' ";
    const std::string project = quote(path("title.vlp"));
    struct Case {
        std::string command;
        const char* says;
    };
    // Each save-project case spoils one argument of an otherwise accepted command, so the message
    // can be tied to it: 40 39 is a range that runs backwards, and 64 0 a size without height.
    const Case cases[] = {
        {save + project + " 64 48 0 1 " + quote(path("folder")), "it is a folder"},
        {save + project + " 64 48 0 1 " + quote(path("missing.txt")), "no such file"},
        {save + project + " 99999 48 0 1", "give a size from 1 x 1 to"},
        {save + project + " 64 0 0 1", "give a size from 1 x 1 to"},
        {save + project + " 64 48 40 39", "the first not after the last"},
        {save + project + " 64 48 -1 3", "give whole numbers from 0"},
        {ffdev + " render-queue " + quote(path("missing.queue")), "no such file"},
        {ffdev + " render-queue " + quote(path("folder")), "it is a folder"},
    };
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(run(c.command, out, err), 1) << c.command;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.command << ": " << err;
        // No command in this test is meant to succeed, so the project can exist only if a refusal
        // came after writing had begun.
        EXPECT_FALSE(std::filesystem::exists(path("title.vlp"))) << c.command;
    }
}

}  // namespace ffdev_save_project_test
