#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "toolkit/vl_picture.h"

// The preview that Illustrator files embed (an 8-bit, colour-table, optionally run-length coded
// picture in hexadecimal lines), shown by the Illustrator open dialog. Null when the file cannot
// be read or has no usable preview; every size, count and run is checked against the data.
std::unique_ptr<vlPicture> readIllustratorThumbnail(const std::string& path);
std::unique_ptr<vlPicture> decodeIllustratorThumbnail(std::string_view file);
