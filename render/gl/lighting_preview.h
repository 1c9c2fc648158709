#pragma once

class Camera;
class Light;
class OffscreenTarget;
class Scene;
struct RenderView;

// The lighting preview of the light editor: a sphere lit by the scene's lights, each shown by a
// bulb. The sphere and the bulb are the library objects "lightIcon" and "sphere"; a library
// without them gives empty drawings.

// GL light `index` for a light whose frame the caller has already multiplied in: points,
// directional and spot lights only, cut-off min(outer, 89) + 1, always the fixed-function
// exponent and colour times intensity.
void setupGLLightBasic(const Light& light, int index);

// The bulb, its selection box and the sphere as display lists in the current context; built
// once per context family, deleted together.
void buildIconLists();
void deleteIconLists();
// Whether the lists are built in the current family.
bool iconListsBuilt();

// The light at `index` as the preview shows it: the first light keeps its type, every later one
// other than an ambient light counts as directional. Only directional lights (of the first eight,
// visible) light the sphere and get a bulb; with `drawBulb` off the light is only set up.
void drawLightBulb(const RenderView& view, Light& light, int index, bool drawBulb, bool selected);

// The whole preview through the camera into the bound frame buffer: 0.
int drawLightingPreview(Scene& scene, RenderView& view, Camera& camera, const Light* selected);

// The preview window's drawing, into an off-screen target here: the view takes the target's
// size, the preview is drawn, the colour cleared when it fails. The context current before is
// current again afterwards.
int drawLightingPreviewInTarget(OffscreenTarget& target, Scene& scene, RenderView& view,
                                Camera& camera, const Light* selected);
