// Feeds arbitrary bytes to the image loader as a file, whatever format its content names, under
// a small pixel budget (headers that claim more are refused before decoding). Bytes that name no
// format are read again as a ".tga" file: TGA has no signature and is known by its name. A picture
// that loads is written as a PNG and read again: the second PNG written must equal the first, and
// the picture the same size.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "render/images/image_file_io.h"
#include "render/images/raster_image.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace image_fuzz {

constexpr char kFolderPrefix[] = "image_fuzz_";

// The run's folder for the link that names unsigned bytes ".tga" and for the PNG written back,
// made on first use and removed when the run ends; folders that ended runs left are removed then
// too.
fuzz_scratch::RunFolder& runFolder() {
    static fuzz_scratch::RunFolder folder(kFolderPrefix);
    return folder;
}

// Writes the picture as a PNG in the run's folder and answers the file's bytes (empty when it
// could not be written).
std::string savedPng(const RasterImage& image, RasterImage* readBack) {
    if (!runFolder().usable()) return std::string();
    const std::string path = runFolder().at("out.png");
    std::string bytes;
    if (saveImageFile(image, path.c_str(), true) == 0) {
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            char buffer[65536];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                bytes.append(buffer, n);
            std::fclose(f);
        }
        if (readBack != nullptr && readBack->load(path.c_str(), false) != 0) bytes.clear();
    }
    std::remove(path.c_str());
    return bytes;
}

// Loads the input's file under a name ending ".tga": a link to it in the run's folder, made once
// (the file is the same for every input).
int loadNamedTarga(const char* target, RasterImage& image, std::string* message) {
    static const std::string link = [target] {
        if (!runFolder().usable()) return std::string();
        std::string path = runFolder().at("in.tga");
        return symlink(target, path.c_str()) == 0 ? path : std::string();
    }();
    if (link.empty()) {
        *message = "no scratch folder for the link";
        return -1;
    }
    return image.load(link.c_str(), false, message);
}

}  // namespace image_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz_scratch::silenceStandardOutput();
        // 16 bytes a float pixel: at most 64 MB a picture, far below the run's memory limit.
        setImagePixelBudget(uint64_t{2048} * 2048);
        return true;
    }();
    (void)ready;
    if (size > (1u << 20)) return 0;
    // One file for every input, so that the ".tga" link to it is made once.
    static fuzz_scratch::ScratchFile file("image_fuzz");
    if (!file.usable() || !file.assign(data, size)) return 0;
    RasterImage image;
    std::string message;
    int loaded = image.load(file.path(), false, &message);
    if (loaded != 0 && message.find("not an image file") != std::string::npos) {
        loaded = image_fuzz::loadNamedTarga(file.path(), image, &message);
    }
    if (loaded != 0) {
        if (message.empty()) {
            std::fprintf(stderr, "image_fuzz: a refused file without a reason\n");
            std::abort();
        }
        return 0;
    }
    if (image.width() < 1 || image.height() < 1 ||
        static_cast<uint64_t>(image.width()) * static_cast<uint64_t>(image.height()) >
            imagePixelBudget()) {
        std::fprintf(stderr, "image_fuzz: a picture of %d x %d pixels was accepted\n",
                     image.width(), image.height());
        std::abort();
    }
    RasterImage back;
    const std::string first = image_fuzz::savedPng(image, &back);
    if (first.empty()) return 0;
    if (back.width() != image.width() || back.height() != image.height()) {
        std::fprintf(stderr, "image_fuzz: %d x %d read back as %d x %d\n", image.width(),
                     image.height(), back.width(), back.height());
        std::abort();
    }
    const std::string second = image_fuzz::savedPng(back, nullptr);
    fuzz_scratch::requireFixpoint("image_fuzz", true, first, second);
    return 0;
}
