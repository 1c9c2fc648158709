/*
 * Saves a rendering in the chosen file type and proposes a file name for it. The type decides
 * whether the picture is written with its alpha or first flattened onto a colour.
 */
#include "render/output/render_saving.h"

#include <cctype>
#include <cstring>

#include "core/file_types.h"
#include "render/images/image_file_io.h"
#include "render/images/raster_image.h"

int saveRenderedImage(FilePath& path, int fileType, const RasterImage& image,
                      const float backgroundColor[4], std::string* message) {
    // The path changes before anything is written, so the caller sees the new extension even when
    // saving fails.
    replaceExtensionForType(path, fileType);
    if (fileTypeHasAlpha(fileType)) return saveImageFile(image, path.c_str(), true, message);
    // The rendering holds straight colours (the scene renderer converts it).
    const std::unique_ptr<RasterImage> flat = image.flattenOverColor(backgroundColor, true);
    if (flat == nullptr) {
        if (message != nullptr) *message = "The picture could not be flattened.";
        return -1;
    }
    return saveImageFile(*flat, path.c_str(), false, message);
}

std::string proposedRenderFileName(const char* title) {
    std::string name = title != nullptr ? title : "";
    if (name.size() > 255) name.resize(255);
    const size_t n = name.size();
    // "shot.tga" becomes "shot", while "shot.mp4" stays whole because 4 is not a letter.
    if (n >= 5 && name[n - 4] == '.') {
        bool letters = true;
        for (size_t i = n - 3; i < n; ++i) {
            letters = letters && std::isalpha(static_cast<unsigned char>(name[i])) != 0;
        }
        if (letters) name.resize(n - 4);
    }
    return name;
}
