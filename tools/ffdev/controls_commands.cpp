/*
 * Renders the control galleries in memory and saves them as PNG files. The two single-picture
 * commands differ just in the command name and draw function they hand to writeGallery, which
 * checks the argument, draws and writes. The goldens command runs its own loop and writes one
 * picture for each pairing of gallery entry and look. Status is 0 on success, 2 for a wrong
 * argument count and 1 for other failures.
 */
#include "tools/ffdev/controls_commands.h"

#include <cstdio>
#include <string>

#include "app/controls/app_controls_gallery.h"
#include "app/controls/vl_control_gallery.h"
#include "platform/draw/canvas.h"
#include "tools/ffdev/output_files.h"

namespace {

// Draws a gallery picture into the .png file the one argument names.
int writeGallery(const char* command, int argc, char** argv, bool (*draw)(plat::Surface*)) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: ffdev %s OUT.png\n", command);
        return 2;
    }
    // Tested before drawing, so a wrong file name ends the command early with nothing written.
    if (!ffdev_output::namesPngFile(argv[0])) {
        std::fprintf(stderr, "ffdev %s: %s does not name a .png file\n", command, argv[0]);
        return 1;
    }
    // One pixel is just a starting size; draw gets the surface by pointer and is responsible for
    // the final picture.
    plat::Surface gallery(1, 1);
    if (!draw(&gallery)) {
        std::fprintf(stderr, "ffdev %s: some controls could not be drawn\n", command);
        return 1;
    }
    if (!ffdev_output::writeWhole(
            argv[0], [&gallery](const std::string& file) { return gallery.writePng(file); })) {
        // When no reason is known the colon is dropped as well, so the message ends at the file
        // name.
        const std::string why = ffdev_output::withSystemReason(argv[0], "");
        std::fprintf(stderr, "ffdev %s: could not write %s%s%s\n", command, argv[0],
                     why.empty() ? "" : ": ", why.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int controlsGalleryCommand(int argc, char** argv) {
    return writeGallery("controls-gallery", argc, argv, drawControlGallery);
}

int appControlsGalleryCommand(int argc, char** argv) {
    return writeGallery("app-controls-gallery", argc, argv, drawAppControlsGallery);
}

int controlsGoldensCommand(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: ffdev controls-goldens DIR\n");
        return 2;
    }
    const std::string dir = argv[0];
    int written = 0;
    for (const vlGalleryEntry& e : controlGalleryEntries()) {
        for (int k = 0; k < kControlLookCount; ++k) {
            // The cast needs the look values to run without gaps from 0 to kControlLookCount - 1.
            const auto look = static_cast<vlControlLook>(k);
            plat::Surface picture(1, 1);
            // With DIR "out", an entry named "knob" and a look named "hot", this gives
            // out/knob-hot.png.
            const std::string path = dir + "/" + e.name + "-" + controlLookName(look) + ".png";
            // A failed draw skips the write. Either failure stops the run at once, and pictures
            // written earlier stay in the directory.
            if (!drawControlLook(e, look, &picture) ||
                !ffdev_output::writeWhole(
                    path, [&picture](const std::string& file) { return picture.writePng(file); })) {
                std::fprintf(stderr, "ffdev controls-goldens: could not write %s\n", path.c_str());
                return 1;
            }
            ++written;
        }
    }
    std::printf("%d pictures written to %s\n", written, dir.c_str());
    return 0;
}
