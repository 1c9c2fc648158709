#pragma once

#include <vector>

#include "render/gl/frame_overlays.h"

class Light;
class Scene;
struct RenderView;

// The fixed-function spot of cone angles inner and outer (degrees): the exponent that lets the
// intensity fall to 90 % halfway between the cones (0..128), and the cut-off min(outer, 89).
void spotLightShape(double inner, double outer, double& exponent, double& cutoff);

// The wire icon's colour: colour times intensity, held between 0.1 and 0.95 grey at the ends.
void lightIconColor(const Light& light, float out[3]);

// The wire icon of a light in its own frame (scene units): a point light's two rayed circles, a
// directional light's ring and axis high above the origin, a spot light's cone; none for an
// ambient light.
std::vector<OverlayLine> lightIconLines(const Light& light);

// Light icons of every visible light when the view shows lights; the render camera's icon
// (of "dflt_cam" when the view looks through another camera) when it shows the render camera.
void drawLightIcons(Scene& scene, const RenderView& view);
void drawRenderCameraIcon(Scene& scene, const RenderView& view);
