// Feeds arbitrary bytes to the command stream, as a file through AFileIO and as a memory block
// through MemCmdIO, into a tree of nested blocks, numbers, quoted texts, blobs and a thumbnail;
// whatever was read is written back.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/a_file_io.h"
#include "core/command_io.h"
#include "core/mem_cmd_io.h"
#include "platform/memory_block.h"
#include "tests/core/command_test_tree.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "toolkit/vl_picture.h"

namespace command_stream_fuzz {

using command_test_tree::TestRoot;

// The test root plus a thumbnail, read the way image records read theirs.
class FuzzRoot : public TestRoot {
  public:
    FuzzRoot() {
        registerTestRootCommands();
        registerCommand("ThumbnailSize", [](CommandIO* io, CommandEnabler* self) {
            int w = 0, h = 0;
            if (io->readOnOff(&w) != 0 || io->readOnOff(&h) != 0) return -1;
            // Keeps each run small; the picture refuses absurd sizes by itself.
            if (w > 512 || h > 512) return -1;
            static_cast<FuzzRoot*>(self)->thumbnail = std::make_unique<vlPicture>(w, h);
            return 0;
        });
        registerCommand("JPEGThumbnail", [](CommandIO* io, CommandEnabler* self) {
            return readThumbnail(io, self, false);
        });
        registerCommand("JPEGBinaryThumbnail", [](CommandIO* io, CommandEnabler* self) {
            return readThumbnail(io, self, true);
        });
    }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "FuzzRoot"; }
    int writeCommands(CommandIO* io) override {
        if (thumbnail) thumbnail->writeThumbnail(io, true);
        return TestRoot::writeCommands(io);
    }

    std::unique_ptr<vlPicture> thumbnail;

  private:
    static int readThumbnail(CommandIO* io, CommandEnabler* self, bool raw) {
        auto* root = static_cast<FuzzRoot*>(self);
        if (!root->thumbnail) return -1;
        int r = root->thumbnail->readThumbnail(io, raw);
        if (r != 0) root->thumbnail.reset();
        return r;
    }
};

void writeBack(FuzzRoot& root) {
    plat::MemoryBlock block;
    if (!block.allocate(256)) return;
    MemCmdIO io(&root);
    io.attachWrite(&block, 0);
    root.writeCommands(&io);
    io.finishWrite();
}

const std::string& scratchPath() {
    static const std::string path = fuzz_scratch::newScratchFile("/tmp/ff_cmdfuzz_XXXXXX");
    return path;
}

}  // namespace command_stream_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace command_stream_fuzz;
    {
        plat::MemoryBlock block;
        if (block.allocate(size == 0 ? 1 : size)) {
            if (size > 0) std::memcpy(block.lock(), data, size);
            if (size > 0) block.unlock();
            FuzzRoot root;
            MemCmdIO io(&root);
            io.attachRead(&block, 0);
            char peek[64];
            io.peekToken(peek, sizeof peek);
            if (io.loadRoot() == 0) writeBack(root);
        }
    }
    {
        const std::string& path = scratchPath();
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            if (size > 0) std::fwrite(data, 1, size, f);
            std::fclose(f);
            FuzzRoot root;
            AFileIO io(&root, false);
            if (io.openRead(path.c_str()) == 0) {
                // Small chunks put chunk ends inside tokens, strings and comments.
                io.setChunkSize(size % 2 == 0 ? AFileIO::kChunkSize : 7);
                if (io.loadRoot() == 0) writeBack(root);
            }
        }
    }
    return 0;
}
