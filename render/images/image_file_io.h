#pragma once

#include <cstdint>
#include <string>

class RasterImage;

// Image files through the FreeImage library; plain colour JPEGs and 8-bit RGB and RGBA PNGs are
// decoded straight into the float picture with the same codecs (direct_pixel_reading.h), to the
// same floats.

// Movies named ".mov", ".MOV" or ".Mov" are accepted at once (the image cache opens them
// itself); any other file when its first bytes carry the signature of a format FreeImage reads,
// or else when its name names a format that has no signature (as loadImageFile decides). A file
// that is not there goes by its name.
bool isLoadableImageFile(const char* path);

// What reading a picture costs at its peak, in bytes a pixel: the codec's bitmap, its conversion,
// the float picture and the copy made of it, measured through the loader.
inline constexpr std::uint64_t kBytesPerReadPixel = 48;
// The share of the physical memory (one in this many bytes) that reading one picture may take.
inline constexpr std::uint64_t kPixelBudgetMemoryShare = 8;

// The most pixels (width x height) an image file may have to be read: checked against the size
// the file's header claims before any pixel is decoded, and against the decoded size. By default
// 16,384 x 16,384, or fewer on a machine where kBytesPerReadPixel for each would pass
// 1 / kPixelBudgetMemoryShare of the physical memory. Main thread; 0 restores the default.
std::uint64_t imagePixelBudget();
void setImagePixelBudget(std::uint64_t pixels);
// What a refusal for size says ("20000 x 20000 pixels is more than the image size limit of ...
// pixels"): such a file is not handed to any other reader either.
inline constexpr char kOverPixelBudget[] = "more than the image size limit";

// Reads the file into a float RGBA image, straight colours, the file's bottom line in row 0
// (rowOrder bottomLineFirst).
// Every pixel type FreeImage reads is converted through it: palette and grey images keep their
// colours, 16-bit and float images keep their range (16-bit channels scale by 1/65535; float
// values that are no number read as 0). hasAlpha is set for files with an alpha channel or a
// transparent palette. Only regular files are opened (a FIFO or a device is refused unopened),
// and a picture over imagePixelBudget() is refused naming its size. 0, or -1 with the reason in
// message (when given).
int loadImageFile(RasterImage& image, const char* path, std::string* message = nullptr);

// Writes the image as a 24-bit file, or 32-bit with alpha, in the format the file name names;
// the picture's top line (by the image's row order) becomes the file's top line and components are
// clamped to 0..1 before they become bytes. 0 when the file was written; -1 when the format or
// depth cannot be written or writing failed, with the reason in message (when given).
int saveImageFile(const RasterImage& image, const char* path, bool withAlpha,
                  std::string* message = nullptr);
