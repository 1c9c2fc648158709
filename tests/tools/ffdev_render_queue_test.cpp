// "ffdev render-queue" run as a program: every entry is rendered in turn, an entry that fails is
// marked failed and the next one still renders, and the entries' states go back into the queue
// file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/ffdev_command.h"

namespace ffdev_render_queue_test {

const std::string kExamples = FF_EXAMPLES_DIR;

std::string quote(const std::string& s) {
    return "'" + s + "'";
}

class FfdevRenderQueueTest : public ffdev_command::WithCommands {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(path("home"));
        ffdev_ = "FACETFORGE_HOME=" + quote(path("home")) + " " + quote(FF_FFDEV_PATH);
    }
    // A queue entry rendering the project into OUT_0000.png ...
    static std::string entry(const std::string& project, const std::string& out) {
        return "begin RenderItemUnit\n Selected 0\n RenderStatus NotRendered\n"
               " CompletedRenderStatus NotQueued\n ProjectPath \"" +
               project + "\"\n OutputPath \"" + out +
               "\"\n OutputType PNG\n OutputChunk 0\n\n VariableIndex 1\nend RenderItemUnit\n";
    }
    static void write(const std::string& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string ffdev_;
};

// A project whose picture size no renderer can hold is refused when it is read, naming the
// field; its entry is marked failed, and the entries after it render.
TEST_F(FfdevRenderQueueTest, ABadEntryFailsAloneAndTheNextOnesRender) {
    const std::string scene = path("anim_title.vlscene");
    std::filesystem::copy_file(kExamples + "/anim_title.vlscene", scene);
    const std::string good = path("good.vlp");
    std::string out, err;
    ASSERT_EQ(
        run(ffdev_ + " save-project " + quote(scene) + " '|CamAlt1' " + quote(good) + " 16 12 0 1",
            out, err),
        0)
        << err;
    const std::string project = readAll(good);
    const std::string sizeLine = "RenderSize 16 12\n";
    const size_t at = project.find(sizeLine);
    ASSERT_NE(at, std::string::npos) << project.substr(0, 2000);

    struct Bad {
        const char* size;
        const char* says;
    };
    const Bad bads[] = {{"65535 65535", "RenderSize 65535 x 65535"},
                        {"-5 2147483647", "RenderSize -5 x 2147483647"},
                        {"0 12", "RenderSize 0 x 12"}};
    for (const Bad& bad : bads) {
        SCOPED_TRACE(bad.size);
        std::string damaged = project;
        damaged.replace(at, sizeLine.size(), std::string("RenderSize ") + bad.size + "\n");
        write(path("bad.vlp"), damaged);
        for (const char* name : {"first", "last"})
            std::filesystem::remove(path(std::string(name) + "_0000.png"));
        const std::string queue = path("queue");
        write(queue, entry(good, path("first")) + entry(path("bad.vlp"), path("bad")) +
                         entry(good, path("last")));

        EXPECT_EQ(run(ffdev_ + " render-queue " + quote(queue), out, err), 1);
        EXPECT_NE(err.find(bad.says), std::string::npos) << err;
        EXPECT_EQ(err.find("not enough memory"), std::string::npos) << err;
        EXPECT_TRUE(std::filesystem::exists(path("first_0000.png"))) << err;
        EXPECT_TRUE(std::filesystem::exists(path("last_0000.png"))) << err;
        EXPECT_FALSE(std::filesystem::exists(path("bad_0000.png")));

        // The outcomes, in the entries' order.
        const std::string states = readAll(queue);
        std::vector<std::string> outcomes;
        for (size_t p = states.find("CompletedRenderStatus "); p != std::string::npos;
             p = states.find("CompletedRenderStatus ", p + 1)) {
            const size_t start = p + std::string("CompletedRenderStatus ").size();
            outcomes.push_back(states.substr(start, states.find('\n', start) - start));
        }
        EXPECT_EQ(outcomes, (std::vector<std::string>{"RenderedOK", "RenderedError", "RenderedOK"}))
            << states;
    }
}

}  // namespace ffdev_render_queue_test
