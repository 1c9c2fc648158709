#pragma once

#include <string>

class RasterImage;

// Image files through the FreeImage library.

// Movies named ".mov", ".MOV" or ".Mov" are accepted at once (the image cache opens them
// itself); any other file when FreeImage recognises its content (or else its name) and can read
// that format.
bool isLoadableImageFile(const char* path);

// Reads the file into a float RGBA image, straight colours, the file's bottom line in row 0.
// Every pixel type FreeImage reads is converted through it: palette and grey images keep their
// colours, 16-bit and float images keep their range (16-bit channels scale by 1/65535; float
// values that are no number read as 0). hasAlpha is set for files with an alpha channel or a
// transparent palette. 0, or -1 with the reason in message (when given).
int loadImageFile(RasterImage& image, const char* path, std::string* message = nullptr);

// Writes the image as a 24-bit file, or 32-bit with alpha, in the format the file name names;
// row 0 becomes the file's top line and components are clamped to 0..1 before they become bytes.
// 0 when the file was written; -1 when the format or depth cannot be written or writing failed,
// with the reason in message (when given).
int saveImageFile(const RasterImage& image, const char* path, bool withAlpha,
                  std::string* message = nullptr);
