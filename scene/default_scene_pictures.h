#pragma once

#include <cstdint>

class RasterImage;

// The three built-in grey pictures: the first (50 x 50, a drawn figure on a light ground) backs
// the material preview's background and the material-style swatch thumbnails, the second (50 x
// 50, a dark texture) the light-style swatch thumbnails, the third (45 x 45, a white disc on grey)
// is kept with them. They exist from start-up to teardown.

// One picture's luminance table: one byte per pixel, row after row.
struct BuiltinPictureTable {
    static constexpr int kCount = 3;

    int width;
    int height;
    const uint8_t* luminance;  // width x height bytes

    // The table of picture 0, 1 or 2; the third for any other index.
    static const BuiltinPictureTable& at(int index);
};

// Loads the built-in library scene when there is none, then makes each missing picture (as a
// raster image filled from its table: grey = byte / 255, alpha 1). -1 without any picture when
// the library fails to load; 0 otherwise.
int createBuiltinPictures();
// Deletes the library scene, then the second, first and third pictures, and forgets them.
void releaseBuiltinPictures();
// The stored pictures, read, replaced or forgotten without creating or freeing anything.
void builtinPictures(RasterImage*& first, RasterImage*& second);
void setBuiltinPictures(RasterImage* first, RasterImage* second);
void forgetBuiltinPictures();
// The picture of index 0-2, or none.
RasterImage* builtinPicture(int index);
