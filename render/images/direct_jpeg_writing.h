#pragma once

#include <cstdio>
#include <string>

class RasterImage;

// A picture saved as a colour JPEG by the codec itself, its lines converted a band at a time
// straight from the image (a 4096 x 4096 float picture: no 48 MB bitmap written and read again).
// The file's bytes are the image library's for its 24-bit bitmap saved with its defaults: quality
// 75, colour halved across and down, baseline, a JFIF header of 72 dots an inch, the top line
// first, each component clamped to 0..1, times 255 and truncated.
//
// Writes to the open file, whose own buffer the caller flushes. False when the codec stopped (a
// failed write, a picture too large for the format, no memory), with its message in codecMessage
// and, for a failed write, the system's reason in error (0 otherwise).
bool writeJpegDirect(const RasterImage& image, std::FILE* file, int& error,
                     std::string& codecMessage);
