#pragma once

#include <memory>

#include "materials/images/image_thumbnail.h"

class CommandIO;
class RasterImage;
class Scene;

// The largest side a swatch or preset thumbnail may declare: bins show them at 110 x 73 at most,
// so a larger size in a file is damage, and refusing it keeps a short line from allocating a
// large picture.
inline constexpr int kMaxSwatchThumbnailSide = 1024;

// The picture a ThumbnailSize line declares: black, width x height; none for a size outside
// 1..kMaxSwatchThumbnailSide.
std::unique_ptr<ImageThumbnail> declaredThumbnail(int width, int height);

// Reads the count and JPEG data that follow JPEGBinaryThumbnail (binary) or JPEGThumbnail into
// the picture. Without a picture the data are still read past, so they are never taken for
// keywords. True when the picture now holds the decoded image (which must have the declared
// size); false leaves it as it was.
bool readThumbnailData(CommandIO* io, ImageThumbnail* picture, bool binary);

// How the swatch records draw their thumbnails: a small software render of a preview scene,
// copied into the record's picture.

// The picture of a rendered image: each component clamped to [0, 1], times 255 and rounded (1.2
// gives 255, 0.999 gives 255, 0.5 gives 128); a position beyond the image reads its nearest edge
// pixel. Line y of the picture is the image's line y counted from the top.
std::unique_ptr<ImageThumbnail> thumbnailFromImage(const RasterImage& image, int width, int height);

// A software render of the scene at width x height through the scene manager's renderer, the
// view set up for thumbnails (background off unless background is given); the ray bounces are
// held at most 3 while it runs. None without a scene manager or when the render failed.
std::unique_ptr<RasterImage> renderSwatchScene(Scene& scene, int width, int height,
                                               const float* background);

// Lays the image over the built-in backdrop picture (0 material, 1 light) when both are
// width x height; otherwise leaves it as it is.
void layOverBackdrop(RasterImage& image, int backdrop);

// A copy of the picture resampled to width x height (each target pixel takes the source pixel
// under its centre).
std::unique_ptr<ImageThumbnail> resampledThumbnail(const ImageThumbnail& source, int width,
                                                   int height);

// The built-in bitmaps of the material styles that render to nothing of their own: 1150 Matte
// (the ball's flat dark silhouette) and 1151 ShadowCatcher (the soft shadow the ball casts), each
// 50 x 50 over the material backdrop's ground; none for another id.
inline constexpr int kMatteBitmap = 1150;
inline constexpr int kShadowCatcherBitmap = 1151;
inline constexpr int kStyleBitmapSide = 50;
const ImageThumbnail* builtinSwatchBitmap(int id);

// The thumbnail of a Matte or ShadowCatcher material: its bitmap, at another size with its last
// row and column repeated (or cut). None for the other styles.
std::unique_ptr<ImageThumbnail> materialStylePicture(int style, int width, int height);
