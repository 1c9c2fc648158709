#pragma once

// A rectangle of the screen compared with a golden picture. Two pictures agree when they have the
// same size and at most 1 % of their pixels differ by more than 24 in a channel: the drawing is the
// same, while the software rasteriser's rounding on another processor and the fonts' hinting may
// move an edge by a pixel. The goldens are written, on purpose, by a run with the folder's
// variable set (the tools/ scripts that make them set it).

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"

namespace screen_golden {

constexpr int kChannelTolerance = 24;
constexpr double kPixelShareTolerance = 0.01;

struct GoldenFolder {
    const char* writeVariable;  // names the folder a run writes the goldens to
    std::string folder;         // where the tests read them
    std::string remake;         // the command that makes them again
};

// Why the screen's rectangle does not agree with the golden picture of that name; empty when it
// does (or was written as the golden). A disagreeing screen is saved beside the temporary files.
inline std::string compare(const GoldenFolder& goldens, const std::string& name, int x, int y,
                           int width, int height) {
    plat::Surface shot(0, 0);
    if (!plat::captureScreen(x, y, width, height, &shot) || shot.empty())
        return "the screen could not be read";
    if (const char* folder = std::getenv(goldens.writeVariable)) {
        const std::string out = std::string(folder) + "/" + name;
        return shot.writePng(out) ? std::string() : "could not write " + out;
    }
    const std::string golden = goldens.folder + "/" + name;
    plat::Surface expected(0, 0);
    if (!expected.readPng(golden)) return golden + " is missing: make it with " + goldens.remake;
    const std::string seen =
        (std::filesystem::temp_directory_path() / ("seen-" + std::to_string(getpid()) + "-" + name))
            .string();
    if (expected.width() != shot.width() || expected.height() != shot.height()) {
        shot.writePng(seen);
        return golden + " is " + std::to_string(expected.width()) + "x" +
               std::to_string(expected.height()) + ", the screen " + std::to_string(shot.width()) +
               "x" + std::to_string(shot.height()) + " (saved as " + seen + ")";
    }
    long differing = 0;
    for (int py = 0; py < shot.height(); ++py) {
        for (int px = 0; px < shot.width(); ++px) {
            const plat::Rgb a = shot.pixel(px, py);
            const plat::Rgb b = expected.pixel(px, py);
            if (std::abs(a.r - b.r) > kChannelTolerance ||
                std::abs(a.g - b.g) > kChannelTolerance || std::abs(a.b - b.b) > kChannelTolerance)
                ++differing;
        }
    }
    const long total = static_cast<long>(shot.width()) * shot.height();
    if (static_cast<double>(differing) <= kPixelShareTolerance * static_cast<double>(total))
        return std::string();
    shot.writePng(seen);
    return std::to_string(differing) + " of " + std::to_string(total) + " pixels differ from " +
           golden + " (the screen saved as " + seen + ")";
}

}  // namespace screen_golden
