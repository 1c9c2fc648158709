// Feeds arbitrary bytes to the frame manager twice: as the body of its "LumiFrameManager" block
// (as "Prefs" and project files carry it) and as each of the three workspace files. The block
// that was read must write, read back and write again unchanged; the workspaces read must keep
// at most eight named Button layouts, and whatever layout is put on screen, from the files or
// recorded, must keep the layout rules.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/shell/lumi_frame_manager.h"
#include "core/alert_message.h"
#include "startup/program_startup.h"
#include "tests/app/shell/frame_manager_fakes.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/support/text_command_stream.h"
#include "toolkit/vl_frame_window.h"

namespace frame_manager_fuzz {

void quiet(const char* /*text*/, vlWindow* /*owner*/) {}

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "frame manager fuzz: %s\n", what);
    std::abort();
}

PanelMakers& makers() {
    static PanelMakers registered = [] {
        PanelMakers m;
        frame_manager_fakes::registerTestMakers(m);
        return m;
    }();
    return registered;
}

int32_t gScreenW = 1280;
int32_t gScreenH = 1024;

std::unique_ptr<LumiFrameManager> newManager() {
    return std::make_unique<LumiFrameManager>(
        makers(), frame_manager_fakes::testEnvironment(&gScreenW, &gScreenH));
}

int readBlock(LumiFrameManager& fm, const std::string& text) {
    text_command_stream::TextIO io(text);
    const int r = io.loadObject(&fm);
    fm.endBlockRead();
    return r;
}

std::string writeBlock(LumiFrameManager& fm) {
    text_command_stream::TextIO io;
    fm.writeCommands(&io);
    return io.text;
}

void checkShownLayout(LumiFrameManager& fm) {
    std::string why;
    check(fm.frameWindow()->currentTree()->isValid(&why), why.c_str());
}

}  // namespace frame_manager_fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_scratch::silenceStandardOutput();
    fuzz_scratch::useOwnHome();
    startProgramOrExit();
    setAlertMessageHandler(frame_manager_fuzz::quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace frame_manager_fuzz;
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The block: what reads writes, and the write is a fixed point.
    {
        auto fm = newManager();
        const int r = readBlock(*fm, text + "\nend LumiFrameManager\n");
        if (r == 0 || r == -3) {
            const std::string first = writeBlock(*fm);
            auto again = newManager();
            const int back = readBlock(*again, first + "end LumiFrameManager\n");
            fuzz_scratch::requireFixpoint("frame manager block", back == 0 || back == -3, first,
                                          back == 0 || back == -3 ? writeBlock(*again) : "");
        }
        fm->createPanels(false, false);
        checkShownLayout(*fm);
        fm->syncFrameLayout();
        checkShownLayout(*fm);
    }

    // The same bytes as each workspace file.
    auto fm = newManager();
    for (int kind = 0; kind < 3; ++kind) {
        std::ofstream(fm->workspacePath(kind), std::ios::binary) << text;
        fm->loadWorkspaces(kind);
    }
    int named = 0;
    for (int i = 0; i < LumiFrameManager::kButtonSlots; ++i) {
        vlFrameTree* slot = fm->buttonWorkspace(i);
        check(slot == nullptr || (!slot->name.empty() && slot->root() != nullptr),
              "an empty Button layout kept its slot");
        named += slot != nullptr ? 1 : 0;
    }
    fm->createPanels(false, false);
    checkShownLayout(*fm);
    for (int i = 0; i < fm->systemCount() && i < 16; ++i) {
        fm->useSystemWorkspace(i);
        checkShownLayout(*fm);
    }
    for (int i = 0; i < fm->userCount() && i < 16; ++i) {
        fm->useUserWorkspace(i);
        checkShownLayout(*fm);
    }
    for (int i = 0; i < LumiFrameManager::kButtonSlots; ++i) {
        if (vlFrameTree* slot = fm->buttonWorkspace(i)) fm->useWorkspace(slot);
        checkShownLayout(*fm);
    }
    // What was read writes and reads back to the same lists.
    const int systems = fm->systemCount(), users = fm->userCount();
    for (int kind = 0; kind < 3; ++kind)
        check(fm->saveWorkspace(kind), "a workspace file could not be written");
    auto back = newManager();
    for (int kind = 0; kind < 3; ++kind)
        back->loadWorkspaces(kind);
    check(back->systemCount() == systems && back->userCount() == users,
          "the workspace lists changed on a write and read");
    int namedBack = 0;
    for (int i = 0; i < LumiFrameManager::kButtonSlots; ++i)
        namedBack += back->buttonWorkspace(i) != nullptr ? 1 : 0;
    check(namedBack == named, "the Button slots changed on a write and read");
    return 0;
}
