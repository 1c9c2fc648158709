// Feeds arbitrary bytes to the workspace reader as a memory block holding vlFrameTree blocks.
// Every workspace read must write, read back and write again unchanged; one that keeps the layout
// rules is shown in a window layout and built into live frames, and one that does not is replaced
// by the default layout. The built layout must keep the rules too.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/command_enabler.h"
#include "core/command_io.h"
#include "core/mem_cmd_io.h"
#include "platform/memory_block.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/toolkit/frame_fakes.h"
#include "toolkit/vl_frame_tree.h"
#include "toolkit/vl_frame_window_layout.h"

namespace workspace_fuzz {

// Serves as both the root object of the command stream and the store that finished trees are
// handed to. The begin handler parks a new tree in reading, and adoptWorkspace moves it on to
// trees, so a block that is never adopted is neither written nor shown.
class WorkspaceFile : public CommandEnabler, public vlWorkspaceStore {
  public:
    WorkspaceFile() {
        // The constructor runs for every instance while the table is shared, so the handler
        // captures nothing and reaches its own file through self. Another class name, or no token
        // at all, returns -1 before a tree is made.
        registerCommand("begin", [](CommandIO* io, CommandEnabler* self) {
            std::string cls;
            if (io->readTokenText(cls) != 0 || cls != "vlFrameTree") return -1;
            auto* file = static_cast<WorkspaceFile*>(self);
            file->reading = std::make_unique<vlFrameTree>();
            file->reading->setStore(file);
            // The stream gets a bare pointer; ownership stays with reading, so the tree must stay
            // alive there while its block is parsed.
            io->pushObject(file->reading.get());
            return 0;
        });
    }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "WorkspaceFile"; }
    int writeCommands(CommandIO* io) override {
        for (auto& tree : trees) {
            if (tree->writeObject(io) != 0) return -1;
        }
        return 0;
    }
    void adoptWorkspace(vlFrameTree* tree) override {
        // The pointer comparison ties the move to the tree being read. After the move reading is
        // null, so a second call for the same tree adds nothing.
        if (tree == reading.get()) trees.push_back(std::move(reading));
    }

    std::unique_ptr<vlFrameTree> reading;
    std::vector<std::unique_ptr<vlFrameTree>> trees;
};

bool read(const void* data, size_t size, WorkspaceFile& file) {
    plat::MemoryBlock block;
    // Empty input still gets a block of one byte, and nothing is copied into it.
    if (!block.allocate(size == 0 ? 1 : size)) return false;
    if (size > 0) {
        std::memcpy(block.lock(), data, size);
        block.unlock();
    }
    MemCmdIO io(&file);
    io.attachRead(&block, 0);
    const int r = io.loadRoot();
    // A result of -3 means the reader stopped at the block's end, which counts as a completed read
    // here.
    return r == 0 || r == -3;
}

std::string write(WorkspaceFile& file) {
    plat::MemoryBlock block;
    if (!block.allocate(256)) return std::string();
    MemCmdIO io(&file);
    io.attachWrite(&block, 0);
    file.writeCommands(&io);
    io.finishWrite();
    // The last byte of the finished block is left out of the text, so it is not fed back as input
    // on the second read.
    std::string text(static_cast<const char*>(block.lock()), block.size() - 1);
    block.unlock();
    return text;
}

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "workspace fuzz: %s\n", what);
    std::abort();
}

}  // namespace workspace_fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_scratch::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace workspace_fuzz;
    WorkspaceFile file;
    // The result is ignored on purpose: trees adopted before a failure are still worth testing.
    read(data, size, file);
    if (file.trees.empty()) return 0;
    const std::string first = write(file);
    WorkspaceFile again;
    const bool readBack = read(first.data(), first.size(), again);
    // A failed second read is not written, so requireFixpoint gets an empty text beside the false
    // flag.
    fuzz_scratch::requireFixpoint("workspace", readBack, first, readBack ? write(again) : "");

    frame_fakes::FakePanels panels(12);
    for (auto& tree : file.trees) {
        // Taken before useTree, which receives the tree by non-const reference.
        const bool valid = tree->isValid();
        vlFrameWindowLayout window(false, 1000, 700, nullptr, nullptr);
        window.useTree(*tree, &panels, 12);
        std::string why;
        check(window.currentTree()->isValid(&why), why.c_str());
        // A tree that broke the rules must have been replaced by a layout whose root is a single
        // leaf; a valid tree may have any root.
        check(valid || window.currentTree()->root()->isLeaf(), "a broken layout was shown");
        // Shrinking from 1000 by 700 checks that resizing the live frames keeps the rules as well.
        window.onSize(640, 480);
        check(window.currentTree()->isValid(&why), why.c_str());
    }
    return 0;
}
