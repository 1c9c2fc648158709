// Feeds arbitrary bytes to the thumbnail reader as the JPEG data of a record's thumbnail, in the
// binary and the hexadecimal form, behind a size taken from the first bytes. A thumbnail that
// reads keeps the record's size; its pixels are either the decoded image of that size or the
// untouched black canvas.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/command_enabler.h"
#include "core/command_io.h"
#include "core/jpeg_codec.h"
#include "core/mem_cmd_io.h"
#include "platform/memory_block.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "toolkit/vl_picture.h"

namespace thumbnail_fuzz {

class Record : public CommandEnabler {
  public:
    Record() {
        registerCommand("ThumbnailSize", [](CommandIO* io, CommandEnabler* self) {
            int w = 0, h = 0;
            if (io->readOnOff(&w) != 0 || io->readOnOff(&h) != 0) return -1;
            auto* record = static_cast<Record*>(self);
            record->picture = std::make_unique<vlPicture>(w, h);
            // The bytes may hold a size command of their own: the latest one counts.
            record->width = record->picture->width();
            record->height = record->picture->height();
            return 0;
        });
        registerCommand("JPEGThumbnail", [](CommandIO* io, CommandEnabler* self) {
            return static_cast<Record*>(self)->read(io, false);
        });
        registerCommand("JPEGBinaryThumbnail", [](CommandIO* io, CommandEnabler* self) {
            return static_cast<Record*>(self)->read(io, true);
        });
    }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "ThumbnailRecord"; }
    int writeCommands(CommandIO*) override { return 0; }
    int read(CommandIO* io, bool raw) {
        if (!picture) return -1;
        const int r = picture->readThumbnail(io, raw);
        if (r != 0) picture.reset();
        return r;
    }
    std::unique_ptr<vlPicture> picture;
    int width = 0;
    int height = 0;
};

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "thumbnail fuzz: %s\n", what);
    std::abort();
}

}  // namespace thumbnail_fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_scratch::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace thumbnail_fuzz;
    if (size < 3) return 0;
    const int w = 1 + data[0] % 64;
    const int h = 1 + data[1] % 64;
    const bool raw = (data[2] & 1) != 0;
    const bool exactCount = (data[2] & 2) != 0;
    const uint8_t* payload = data + 3;
    const size_t n = size - 3;
    std::string text = "ThumbnailSize " + std::to_string(w) + " " + std::to_string(h) + "\n";
    std::string body;
    if (raw) {
        body.assign(reinterpret_cast<const char*>(payload), n);
    } else {
        static const char digits[] = "0123456789abcdef";
        for (size_t i = 0; i < n; ++i) {
            body += digits[payload[i] >> 4];
            body += digits[payload[i] & 15];
        }
    }
    // The count either matches the data or comes from the data's own first bytes.
    int64_t count = static_cast<int64_t>(body.size());
    if (!exactCount && n >= 4) {
        int32_t declared = 0;
        std::memcpy(&declared, payload, 4);
        count = declared;
    }
    text += raw ? "JPEGBinaryThumbnail\n" : "JPEGThumbnail\n";
    text += std::to_string(count) + "\n";
    if (!raw) text += "  ";
    text += body;

    plat::MemoryBlock block;
    if (!block.allocate(text.size())) return 0;
    std::memcpy(block.lock(), text.data(), text.size());
    block.unlock();
    Record record;
    MemCmdIO io(&record);
    io.attachRead(&block, 0);
    const int r = io.loadRoot();
    if (record.picture) {
        check(r == 0 || r == -3 || r == -1, "unexpected result");
        check(record.picture->width() == record.width && record.picture->height() == record.height,
              "size changed");
        // An empty size (from the bytes' own size command) has no pixels to lose.
        check(record.width <= 0 || record.height <= 0 || record.picture->hasPixels(),
              "pixels lost");
    }

    // The decoder on its own, bounded by a small picture's pixel count.
    JpegImage image;
    if (JpegCodec::decompress(payload, n, 64 * 64, image) == 0) {
        check(image.width >= 1 && image.height >= 1 &&
                  int64_t{image.width} * image.height <= 64 * 64 &&
                  image.rgba.size() == static_cast<size_t>(image.width) * image.height * 4,
              "decoded image does not match its size");
    }
    return 0;
}
