#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Scene;
struct GLShadowMap;
struct RenderView;

// The shadow the GLSL program samples during a colour pass, set by the pass render around it.
struct GLShadowBinding {
    const GLShadowMap* map = nullptr;
    uint32_t depthTexture = 0;
    int size = 0;         // the depth texture's side in pixels
    int glLight = 0;      // GL light number (1-7) of the shadow-casting light
    double darkness = 0;  // the light's shadow darkness
    int softness = 1;     // the light's shadow softness
};
// None (null) switches shadows off.
void setActiveShadow(const GLShadowBinding* binding);

// Draws the depth of the scene's renderable objects as the shadow map's light sees them into the
// bound frame buffer (its depth only).
void drawSceneDepth(Scene& scene, const GLShadowMap& map);

// The fixed state of a frame and, with `clear`, its clear to the view's clear colour: depth
// test, smooth shading, two-sided lighting under a white ambient model.
void setupFrameState(const RenderView& view, bool clear = true);

// A picture drawn a slice of its objects at a time into one frame buffer that is not cleared
// between the slices. Every slice sets up the same frame; the first draws what lies under the
// objects, each draws the object drawings (every pass's, in their order) from where the last
// stopped until its triangles are spent, and the last draws what lies over them. The pixels are
// those of the picture drawn at once.
struct SceneSlices {
    // Triangles one slice draws at most (it draws one object at least); 0 for no limit.
    int64_t trianglesPerSlice = 0;
    // The least a slice may draw for each object of the picture: the set-up every slice repeats
    // over all of them (collecting, pulling their meshes, sorting) costs about as much as drawing
    // 30 triangles an object on the software rasteriser. 0 lets a slice be as small as asked.
    int64_t trianglesPerObject = 160;
    // Where the next slice starts: the object drawings done so far.
    int nextDrawing = 0;
    bool finished = false;
    // Triangles the slices of this picture have drawn.
    int64_t triangles = 0;
    // Which opaque objects take a reflection pass, found as they are drawn, for the slice that
    // draws the reflections.
    std::vector<char> reflects;
    void restart() {
        nextDrawing = 0;
        finished = false;
        triangles = 0;
        reflects.clear();
    }
};
// The slices the next drawings of the scene draw in; none (null) draws whole pictures. Set around
// a pass by the renderer of a window drawn in slices.
void setActiveSlices(SceneSlices* slices);

// Draws one complete picture of the scene into the current context's bound frame buffer for the
// view: clear and projection, lights, then the drawn objects lit by the GLSL program (or
// fixed-function lighting when it is off) in a depth pre-pass, an opaque and a transparent pass.
// 0 drawn; -1 when the scene has no camera for the view or the camera's placement cannot be
// inverted (nothing is drawn then). Leaves the GL attribute state as it found it. With
// `withProgress`, each object drawn steps the busy cursor and reports progress (0, 0); an abort
// answered there stops the picture at that object with -2.
int drawScene(Scene& scene, RenderView& view, bool withProgress = false);
// The heads-up selection label over the scene's objects.
std::string selectionLabel(Scene& scene);
// The pass render's entry: the camera's place goes into the view's eyePosition first.
int drawSceneForView(Scene& scene, RenderView& view);

// Whether the object lies wholly outside the camera's frustum (the planes the last projection
// set-up gave the camera) and can be skipped. Text-block nulls are never culled.
class Camera;
class Object;
bool isCulled(Camera& camera, Object& object, const RenderView& view, int quality);

// The objects of a picture sorted into the depth pre-pass (hidden-line fills and, in a final
// render, mattes; every object when the view keeps the camera's aspect), the opaque pass (nearest
// first) and the transparent pass (see-through objects, farthest first), as indices into the list.
// A 2D view keeps list order; glRenderMode 0 draws everything in the opaque pass.
struct ObjectPasses {
    std::vector<int> depth;
    std::vector<int> opaque;
    std::vector<int> transparent;
    // Each object's material styles as the sorting found them (one bit per style, see-through
    // in bit 31), for the drawing to reuse; empty where glRenderMode 0 sorted nothing.
    std::vector<unsigned> styles;
};
ObjectPasses sortObjectsIntoPasses(const std::vector<Object*>& objects, const RenderView& view,
                                   int quality);
// Whether materials of these styles (one bit per style) need the depth pre-pass in the view.
bool needsDepthPrePass(unsigned styles, const RenderView& view);
// The colour an object's wires are drawn in: the palette's wire colour, or where the view shows
// helpers or object markers, three quarters of the child, primary or secondary selection colour
// (alpha 1) for an object under a selected group, the first selected and another selected one.
void objectWireColor(const RenderView& view, const Object& object, float out[4]);
// The 32 x 32 polygon stipple (rows of four bytes, first row first) through which an editor view
// shows an object of that opacity below 1: denser the more opaque, four dots in 1024 at 0.
std::array<uint8_t, 128> screenDoorStipple(double opacity);
// The diagonal-line stipple of objects soloed off (by the timeline, or the view's solo-off list).
std::array<uint8_t, 128> soloedOffStipple();
// How visible an object's surfaces are drawn: its ghost opacity in a 2D view (the selected or the
// plain one), its opacity in a final render, else fully.
double objectVisibility(const RenderView& view, const Object& object);
// The flat colour of a material drawn unlit, by its style: white for Matte, black for a shadow
// catcher, the plain colour at opacity x visibility for the line styles; under a Cartoon ramp or
// a colour texture (`textured`) the colour's alpha a as (a, a, a, opacity x visibility) for the
// ramp and (a, a, a, v) for the texture, whose alpha holds the opacity already; else the colour
// weighted by its alpha at the object's visibility v.
void unlitItemColor(int style, const float color[4], double opacity, double v, bool textured,
                    float out[4]);
// Whether the object is drawn in the transparent pass: a shadow catcher under the GLSL program, or
// a see-through object (its opacity, or bit 31 of the styles for a see-through material) whose
// materials are neither mattes nor shadow catchers.
bool needsTransparentPass(unsigned styles, bool objectSeeThrough, const RenderView& view);

// One pivot cross the view marks.
struct PivotMarkerPlan {
    Object* object = nullptr;
    bool large = false;
    double scale = 1.0;
    bool thick = true;
    bool parentSelected = false;
};
// The pivot crosses of a picture over the collected objects: selected nulls with children or
// below another node (large), the view's pivot object (small, five times the size, thick when
// selected) and selected objects whose parent is not selected (small); text-block nulls and
// top-level primitives only with showAllPivots. None while the timeline plays.
std::vector<PivotMarkerPlan> pivotMarkers(Scene& scene, const std::vector<Object*>& collected,
                                          const RenderView& view, bool playing);

// GL light numbers the scene's lights take: light 0 carries only the ambient term, so the
// scene's non-ambient lights take 1..7 in list order; -1 for an ambient light or one past the
// seventh.
int glLightIndexOfSceneLight(Scene& scene, int lightIndex);
