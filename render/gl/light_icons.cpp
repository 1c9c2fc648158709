/*
 * Builds and draws line icons for the scene's lights and for the render camera, and derives
 * fixed-function spot parameters from cone angles. For lights, lightIconLines makes segments in
 * the light's own frame and lightIconColor picks the colour; drawLightIcons then places them with
 * a matrix chosen by light type. The camera icon is drawn directly in the camera's frame. Both
 * draw functions need a current GL context, do nothing when the view's flag is off, and restore
 * the GL state they change.
 */
#include "render/gl/light_icons.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/gl/gl_calls.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/render_view.h"
#include "scene/scene.h"

namespace {

constexpr double kRadians = M_PI / 180.0;

void add(std::vector<OverlayLine>& out, double ax, double ay, double az, double bx, double by,
         double bz) {
    OverlayLine l;
    l.a[0] = static_cast<float>(ax);
    l.a[1] = static_cast<float>(ay);
    l.a[2] = static_cast<float>(az);
    l.b[0] = static_cast<float>(bx);
    l.b[1] = static_cast<float>(by);
    l.b[2] = static_cast<float>(bz);
    out.push_back(l);
}

// A closed ring of `steps` segments through (r sin t, r cos t) in the plane the mapper picks.
template <typename Map>
void ring(std::vector<OverlayLine>& out, double r, int steps, Map map) {
    // Segment k ends at the angle where segment k + 1 starts, and the last ends at a full turn,
    // which closes the ring.
    for (int k = 0; k < steps; ++k) {
        const double t0 = 2.0 * M_PI * k / steps;
        const double t1 = 2.0 * M_PI * (k + 1) / steps;
        double a[3];
        double b[3];
        map(r * std::sin(t0), r * std::cos(t0), a);
        map(r * std::sin(t1), r * std::cos(t1), b);
        add(out, a[0], a[1], a[2], b[0], b[1], b[2]);
    }
}

}  // namespace

// GL dims a spot by the cosine of the angle off its axis raised to the exponent; log(0.9) /
// log(half) makes that factor 0.9 midway between the two angles. For 20 and 40 degrees, half is
// cos 30 = 0.866 and the exponent about 0.73.
void spotLightShape(double inner, double outer, double& exponent, double& cutoff) {
    const double half = std::cos((inner + outer) * 0.5 * kRadians);
    // A half of 1 would divide by log(1) = 0, and 0 or less has no logarithm, so these cases give
    // exponent 0.
    exponent = half > 0.0 && half < 1.0 ? std::log(0.9) / std::log(half) : 0.0;
    // GL accepts exponents from 0 to 128; a mid angle of 2 degrees would give about 173.
    exponent = std::clamp(exponent, 0.0, 128.0);
    // GL takes cutoffs of 0 to 90 degrees, or 180 for no cone, so wide angles are held at 89.
    cutoff = std::min(outer, 89.0);
}

void lightIconColor(const Light& light, float out[3]) {
    float c[4];
    light.color(c);
    const auto i = static_cast<float>(light.intensity());
    for (int k = 0; k < 3; ++k)
        out[k] = c[k] * i;
    // The limits apply only when all three channels pass them, so a strong hue survives: (1, 0.2,
    // 0.2) stays as it is, while white at intensity 2 becomes 0.95 grey and a light at intensity 0
    // draws as 0.1 grey.
    if (out[0] > 0.95f && out[1] > 0.95f && out[2] > 0.95f)
        out[0] = out[1] = out[2] = 0.95f;
    else if (out[0] < 0.1f && out[1] < 0.1f && out[2] < 0.1f)
        out[0] = out[1] = out[2] = 0.1f;
}

std::vector<OverlayLine> lightIconLines(const Light& light) {
    std::vector<OverlayLine> out;
    switch (light.lightType()) {
        case LightType::point: {
            ring(out, 35.0, 32, [](double s, double c, double* p) {
                p[0] = s;
                p[1] = c;
                p[2] = 0.0;
            });
            for (int k = 0; k <= 16; ++k) {
                const double t = 22.5 * k * kRadians;
                add(out, 42 * std::sin(t), 42 * std::cos(t), 0, 49 * std::sin(t), 49 * std::cos(t),
                    0);
            }
            ring(out, 35.0, 16, [](double s, double c, double* p) {
                p[0] = 0.0;
                p[1] = s;
                p[2] = c;
            });
            for (int k = 0; k <= 16; ++k) {
                const double t = 22.5 * k * kRadians;
                add(out, 0, 42 * std::sin(t), 42 * std::cos(t), 0, 49 * std::sin(t),
                    49 * std::cos(t));
            }
            break;
        }
        case LightType::directional: {
            ring(out, 20.0, 16, [](double s, double c, double* p) {
                p[0] = s;
                p[1] = c;
                p[2] = 150.0;
            });
            for (int k = 0; k <= 16; ++k) {
                const double t = 22.5 * k * kRadians;
                add(out, 20 * std::sin(t), 20 * std::cos(t), 140, 20 * std::sin(t),
                    20 * std::cos(t), 120);
            }
            add(out, 0, 0, 150, 0, 0, -50);
            break;
        }
        case LightType::spot: {
            double inner = 0.0;
            double outer = 0.0;
            light.angles(0, inner, outer);
            const double sb = std::sin(outer * kRadians);
            const double cb = std::cos(outer * kRadians);
            // Gives the point at distance r from the apex on the outer cone, which opens toward
            // -z. For outer 30, r 100 lands on a circle of radius 50 at z -86.6.
            const auto along = [&](double r, double t, double* p) {
                p[0] = r * sb * std::sin(t);
                p[1] = r * sb * std::cos(t);
                p[2] = -r * cb;
            };
            for (int k = 0; k < 8; ++k) {
                const double t = 45.0 * k * kRadians;
                double a[3];
                double b[3];
                along(100, t, b);
                add(out, 0, 0, 0, b[0], b[1], b[2]);
                // A dash from 110 to 120 continues the edge past the rim, which lies at 100.
                along(110, t, a);
                along(120, t, b);
                add(out, a[0], a[1], a[2], b[0], b[1], b[2]);
            }
            for (int k = 0; k < 8; ++k) {
                double a[3];
                double b[3];
                along(100, 45.0 * k * kRadians, a);
                along(100, 45.0 * (k + 1) * kRadians, b);
                add(out, a[0], a[1], a[2], b[0], b[1], b[2]);
            }
            add(out, 0, 0, 0, 0, 0, -350);
            break;
        }
        case LightType::ambient:
            break;
    }
    return out;
}

void drawLightIcons(Scene& scene, const RenderView& view) {
    if (view.showLights == 0) return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    for (int i = 0; i < scene.lightCount(); ++i) {
        Light* light = scene.light(i);
        if (light == nullptr || !light->isVisibleInherited()) continue;
        const std::vector<OverlayLine> lines = lightIconLines(*light);
        // Ambient lights have no lines and stop here, before a matrix is pushed for them.
        if (lines.empty()) continue;
        float color[3];
        lightIconColor(*light, color);
        glColor3fv(color);
        glPushMatrix();
        Matrix4 frame = light->worldMatrix();
        if (light->lightType() == LightType::point) {
            // Only the place: the rings stay upright.
            const Vector3 at = light->localTransform().matrix().translation();
            frame = Matrix4::translationMatrix(at.x, at.y, at.z);
        } else if (light->lightType() == LightType::directional) {
            // Elements 12 to 14 are the translation in GL's column order; without it the icon sits
            // at the scene origin and shows direction alone.
            frame.m[12] = frame.m[13] = frame.m[14] = 0.0;
        }
        glMultMatrixd(frame.m);
        glBegin(GL_LINES);
        for (const OverlayLine& l : lines) {
            glVertex3fv(l.a);
            glVertex3fv(l.b);
        }
        glEnd();
        glPopMatrix();
    }
    glPopAttrib();
}

void drawRenderCameraIcon(Scene& scene, const RenderView& view) {
    if (view.showRenderCamera == 0) return;
    Camera* renderCamera = scene.findCamera("dflt_cam");
    // A view that looks through this camera skips the icon, which would otherwise surround its own
    // eye point.
    if (renderCamera == nullptr || std::strcmp(view.cameraName.c_str(), "dflt_cam") == 0) return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glColor4fv(view.drawingColor(DrawingColor::cameraIcon));
    glPushMatrix();
    glMultMatrixd(renderCamera->worldMatrix().m);
    const auto square = [](double z) {
        glBegin(GL_LINE_LOOP);
        glVertex3d(-10, -10, z);
        glVertex3d(10, -10, z);
        glVertex3d(10, 10, z);
        glVertex3d(-10, 10, z);
        glEnd();
    };
    square(0);
    square(40);
    square(-20);
    glBegin(GL_LINES);
    // Four edges join the squares at 0 and 40 into the body, and four lines from the origin to the
    // square at -20 form a pyramid in front.
    for (int sx = -1; sx <= 1; sx += 2) {
        for (int sy = -1; sy <= 1; sy += 2) {
            glVertex3d(10 * sx, 10 * sy, 0);
            glVertex3d(10 * sx, 10 * sy, 40);
            glVertex3d(0, 0, 0);
            glVertex3d(10 * sx, 10 * sy, -20);
        }
    }
    glEnd();
    // Two reels on top of the body.
    for (double z : {4.0, 36.0}) {
        glBegin(GL_LINE_LOOP);
        // Centre height 25 less radius 15 is 10, the top of the body, so the reel rests on it.
        for (int k = 0; k < 16; ++k) {
            const double t = 22.5 * k * kRadians;
            glVertex3d(5, 25 + 15 * std::sin(t), z + 15 * std::cos(t));
        }
        glEnd();
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k < 16; ++k) {
            const double t = 22.5 * k * kRadians;
            const double y = 25 + 15 * std::sin(t);
            const double zz = z + 15 * std::cos(t);
            // Going across to 5 and back to -5 draws a crossbar, and the loop then runs on along
            // the rim at -5; the loop before drew the rim at 5.
            glVertex3d(-5, y, zz);
            glVertex3d(5, y, zz);
            glVertex3d(-5, y, zz);
        }
        glEnd();
    }
    glPopMatrix();
    glPopAttrib();
}
