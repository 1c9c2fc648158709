#pragma once

#include <vector>

#include "core/vector3.h"

class Camera;
class Scene;
struct RenderView;

// The alpha checkerboard: 8-pixel squares, RGBA floats rows from the bottom. On a colour of
// luminance 0.15 or more the light squares take the colour and the dark ones 40/255 less; on a
// darker one they are 40/255 grey and black.
std::vector<float> checkerPixels(int width, int height, const float color[4]);
// Binds the checkerboard texture of that size and colour, made again only when either changes;
// its name.
unsigned checkerTexture(int width, int height, const float color[4]);
// Deletes the checkerboard texture; the master context must be current.
void releaseCheckerTexture();

// The background quad's corners: locked, a back plate filling the output frame at 0.95 of the
// camera's far clip in the camera's world frame; unlocked, the media's pixel size at z -9000
// placed by backgroundPlacement.
void backgroundPlaneCorners(const RenderView& view, Camera& camera, Vector3 (&out)[4]);

// The background plane behind the objects: the view's background media (the image map's picture
// from the image cache at the current media time) when it uses them, else the alpha checkerboard
// when the view asks for it.
void drawBackgroundPlane(Scene& scene, const RenderView& view);
// Binds the texture of the map's medium at the current media time (made on first use); its name,
// 0 when there is none.
class ImageMap;
unsigned bindImageMapTexture(ImageMap& map);
