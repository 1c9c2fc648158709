// Feeds arbitrary bytes to the command stream, as a file through AFileIO and as a memory block
// through MemCmdIO, into a tree of nested blocks, numbers, quoted texts, blobs and a thumbnail.
// Whatever loads is written, read back and written again through the same carrier; the two
// writes must be the same bytes.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/a_file_io.h"
#include "core/command_io.h"
#include "core/mem_cmd_io.h"
#include "core/numbered_name.h"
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
        if (thumbnail && withThumbnail) thumbnail->writeThumbnail(io, true);
        return TestRoot::writeCommands(io);
    }

    // The thumbnail's size as text, "none" without one (a picture without pixels is not
    // written).
    std::string thumbnailSize() const {
        if (!thumbnail || !thumbnail->hasPixels()) return "none";
        return std::to_string(thumbnail->width()) + numberedName("x", thumbnail->height());
    }

    std::unique_ptr<vlPicture> thumbnail;
    bool withThumbnail = true;

  private:
    static int readThumbnail(CommandIO* io, CommandEnabler* self, bool raw) {
        auto* root = static_cast<FuzzRoot*>(self);
        if (!root->thumbnail) return -1;
        int r = root->thumbnail->readThumbnail(io, raw);
        if (r != 0) root->thumbnail.reset();
        return r;
    }
};

// The root's lines as a memory block holds them (with the closing end marker).
std::string writeMemory(FuzzRoot& root) {
    plat::MemoryBlock block;
    if (!block.allocate(256)) return std::string();
    MemCmdIO io(&root);
    io.attachWrite(&block, 0);
    root.writeCommands(&io);
    io.finishWrite();
    // The block ends with a zero byte after the text.
    std::string text(static_cast<const char*>(block.lock()), block.size() - 1);
    block.unlock();
    return text;
}

// Loads the bytes from a memory block into the root: whether the load ended normally.
bool readMemory(const void* data, size_t size, FuzzRoot& root) {
    plat::MemoryBlock block;
    if (!block.allocate(size == 0 ? 1 : size)) return false;
    if (size > 0) {
        std::memcpy(block.lock(), data, size);
        block.unlock();
    }
    MemCmdIO io(&root);
    io.attachRead(&block, 0);
    char peek[64];
    io.peekToken(peek, sizeof peek);
    const int r = io.loadRoot();
    return r == 0 || r == -3;
}

// Thumbnails are JPEG images, encoded again from the decoded pixels at every write, which is
// lossy: the written texts are compared without them, and the thumbnails by size.
void requireRootFixpoint(const char* what, FuzzRoot& first, FuzzRoot* second,
                         std::string (*write)(FuzzRoot&, int), int firstSlot) {
    first.withThumbnail = false;
    const std::string a = write(first, firstSlot) + "thumbnail " + first.thumbnailSize();
    std::string b;
    if (second != nullptr) {
        second->withThumbnail = false;
        b = write(*second, firstSlot + 1) + "thumbnail " + second->thumbnailSize();
    }
    fuzz_scratch::requireFixpoint(what, second != nullptr, a, b);
}

// Saves the root's lines as a file (a safe save through the file carrier) and copies what was
// written into the scratch file for reading back.
std::string writeFile(FuzzRoot& root, fuzz_scratch::ScratchFile& scratch) {
    const std::string text = fuzz_scratch::writeThroughFolder("ff_cmdfuzz", [&](const char* path) {
        AFileIO io(&root, false);
        if (io.openWrite(path) != 0) return -1;
        root.writeCommands(&io);
        return io.closeWrite();
    });
    scratch.assign(text.data(), text.size());
    return text;
}

// Loads the scratch file into the root through the file carrier, in chunks of the given size.
bool readFile(fuzz_scratch::ScratchFile& scratch, FuzzRoot& root, int chunkSize) {
    AFileIO io(&root, false);
    if (io.openRead(scratch.path()) != 0) return false;
    io.setChunkSize(chunkSize);
    const int r = io.loadRoot();
    return r == 0 || r == -3;
}

fuzz_scratch::ScratchFile& inputFile() {
    static fuzz_scratch::ScratchFile file("ff_cmdfuzz_in");
    return file;
}

// Slot 0 holds the text that is read back; slots 1 and 2 the two compared writes.
fuzz_scratch::ScratchFile& outputFile(int slot) {
    static fuzz_scratch::ScratchFile files[3] = {fuzz_scratch::ScratchFile("ff_cmdfuzz_out0"),
                                                 fuzz_scratch::ScratchFile("ff_cmdfuzz_out1"),
                                                 fuzz_scratch::ScratchFile("ff_cmdfuzz_out2")};
    return files[slot];
}

}  // namespace command_stream_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace command_stream_fuzz;
    static const bool ready = [] {
        fuzz_scratch::silenceStandardOutput();
        return true;
    }();
    (void)ready;
    // Memory carrier: whatever loads writes, reads back and writes again unchanged.
    {
        FuzzRoot root;
        if (readMemory(data, size, root)) {
            const std::string written = writeMemory(root);
            FuzzRoot again;
            const bool readBack = readMemory(written.data(), written.size(), again);
            requireRootFixpoint(
                "memory block", root, readBack ? &again : nullptr,
                [](FuzzRoot& r, int) { return writeMemory(r); }, 0);
        }
    }
    // File carrier, the same through files. Small chunks put chunk ends inside tokens, strings
    // and comments.
    fuzz_scratch::ScratchFile& input = inputFile();
    if (input.assign(data, size)) {
        const int chunk = size % 2 == 0 ? AFileIO::kChunkSize : 7;
        FuzzRoot root;
        if (readFile(input, root, chunk)) {
            writeFile(root, outputFile(0));
            FuzzRoot again;
            const bool readBack = readFile(outputFile(0), again, chunk);
            requireRootFixpoint(
                "file", root, readBack ? &again : nullptr,
                [](FuzzRoot& r, int slot) { return writeFile(r, outputFile(slot)); }, 1);
        }
    }
    return 0;
}
