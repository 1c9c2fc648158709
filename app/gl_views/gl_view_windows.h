#pragma once

class Camera;
class Light;
class ObjectX;
class Scene;
class vlGLWindow;
struct BevelEditState;
struct RenderView;

// The preview windows' drawings. Each is drawn in the GL family's off-screen context at the size
// of the window's bounds (the view takes that size), the colour cleared when the drawing fails,
// and the picture shown on the window through its own context, which does not share objects
// with the family. The context current before is current again afterwards. Nothing happens for
// a hidden window or one without a context: -1 then, else the drawing's result.

// The Light Editor's preview: the sphere lit by the scene's lights, a bulb per light.
int drawLightingPreviewInWindow(vlGLWindow* window, Scene& scene, RenderView& view, Camera& camera,
                                const Light* selectedLight);
// Deletes the preview's display lists; they live in the family's context, where the preview is
// drawn, so they are deleted there.
void deletePreviewDisplayLists(vlGLWindow* window);
// The Material Splits bevel viewer.
int drawBevelViewInWindow(vlGLWindow* window, Scene& scene, RenderView& view, Camera* camera,
                          ObjectX* object, BevelEditState& editor);
