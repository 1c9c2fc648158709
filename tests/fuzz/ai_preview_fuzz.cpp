// Feeds arbitrary bytes to the reader of the preview that Illustrator files embed, as the open
// dialog's preview reads it. Whatever it returns is a picture of the size its header claimed.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tests/fuzz/fuzz_scratch.h"
#include "toolkit/vl_illustrator_thumbnail.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_scratch::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto picture =
        decodeIllustratorThumbnail(std::string_view(reinterpret_cast<const char*>(data), size));
    if (picture && (!picture->hasPixels() || picture->width() < 1 || picture->height() < 1)) {
        std::fprintf(stderr, "ai preview fuzz: a picture without pixels\n");
        std::abort();
    }
    return 0;
}
