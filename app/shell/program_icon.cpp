/*
 * Decodes the embedded icon PNGs of up to 64 pixels, repacks their pixels and hands the whole set
 * to the platform in one call.
 */
#include "app/shell/program_icon.h"

#include <vector>

#include "platform/window/native_window.h"
#include "toolkit/vl_picture.h"
#include "toolkit/vl_toolkit_pictures.h"

bool showProgramIcon() {
    std::vector<plat::IconPicture> pictures;
    for (const ProgramIconPng& png : programIconPngs()) {
        // Larger pictures cost every window a large property and no desktop shows them there.
        if (png.size > 64) continue;
        vlPicture decoded(1, 1);
        // One bad picture ends the call before setProgramIcon, so no partial set is installed.
        if (!decodePng(png.bytes, png.byteCount, decoded, nullptr)) return false;
        plat::IconPicture picture;
        picture.width = decoded.width();
        picture.height = decoded.height();
        picture.argb.reserve(static_cast<size_t>(picture.width) *
                             static_cast<size_t>(picture.height));
        // Four bytes in the order red, green, blue, alpha become one word with alpha on top: 10 20
        // 30 FF (hex) gives FF102030.
        const uint8_t* p = decoded.pixels();
        for (int i = 0; i < picture.width * picture.height; ++i, p += 4)
            picture.argb.push_back(static_cast<uint32_t>(p[3]) << 24 |
                                   static_cast<uint32_t>(p[0]) << 16 |
                                   static_cast<uint32_t>(p[1]) << 8 | p[2]);
        pictures.push_back(std::move(picture));
    }
    return plat::setProgramIcon(pictures);
}
