#pragma once

#include <string>

#include "core/file_path.h"

class RasterImage;

// Writes a rendering to the path, its extension replaced by (or given) the file type's own; the
// path is updated to the file actually written. Types that keep alpha (Targa, PNG, TIFF) get the
// picture with its alpha; every other type a copy flattened onto the background colour (the
// project's current one), without alpha. The image writer's result: 0, or -1 with the reason in
// message when given.
int saveRenderedImage(FilePath& path, int fileType, const RasterImage& image,
                      const float backgroundColor[4], std::string* message = nullptr);

// The file name proposed for a render window's picture: its title (at most 255 characters), less
// an ending of a dot and three letters when the title has at least five characters.
std::string proposedRenderFileName(const char* title);
