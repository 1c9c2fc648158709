/*
 * Draws one textured quad behind the scene's objects, showing either the view's background picture
 * or an alpha checkerboard. drawBackgroundPlane first decides from the view's flags and sizes
 * whether there is anything to draw, then gets the corners, binds one of the two textures and
 * emits the quad between a push and a pop of the GL attributes. The checkerboard lives in a single
 * static record that is rebuilt when its size, its colour or the generation of the GL context
 * family changes. Everything that touches a texture needs a current context.
 */
#include "render/gl/background_plane.h"

#include <algorithm>
#include <cstring>

#include "materials/images/image_map.h"
#include "materials/images/image_media.h"
#include "materials/images/image_services.h"
#include "render/gl/camera_projection.h"
#include "render/gl/gl_calls.h"
#include "render/gl/gl_context_family.h"
#include "scene/camera.h"
#include "scene/render_view.h"
#include "scene/scene.h"

namespace {

// The checkerboard texture together with the key it was made for; name 0 means there is none.
struct CheckerTexture {
    GLuint name = 0;
    int generation = -1;
    int width = 0;
    int height = 0;
    float color[4] = {};
};

CheckerTexture& checker() {
    static CheckerTexture texture;
    return texture;
}

// Falls back from the output size to the view's own ratio and then to 1, so a zero height is not
// divided by. Square pixels at 1920 x 1080 give 1.78.
double outputAspect(const RenderView& view) {
    if (view.outputHeight > 0.0) return view.pixelAspect * view.outputWidth / view.outputHeight;
    return view.viewHeight > 0.0 ? view.viewWidth / view.viewHeight : 1.0;
}

}  // namespace

std::vector<float> checkerPixels(int width, int height, const float color[4]) {
    const int w = std::max(width, 0);
    const int h = std::max(height, 0);
    std::vector<float> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    const float lum = 0.299f * color[0] + 0.587f * color[1] + 0.114f * color[2];
    constexpr float kStep = 40.0f / 255.0f;
    float light[3];
    float dark[3];
    for (int c = 0; c < 3; ++c) {
        // A grey of 0.5 gives squares of 0.5 and 0.343. The dark side is clamped because one
        // channel can be below the step even when the luminance is not.
        light[c] = lum >= 0.15f ? color[c] : kStep;
        dark[c] = lum >= 0.15f ? std::max(color[c] - kStep, 0.0f) : 0.0f;
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // x / 8 and y / 8 number the squares, and equal parity is light: pixel (0, 0) is
            // light, (8, 0) dark and (8, 8) light again.
            const float* c = ((x / 8) % 2) == ((y / 8) % 2) ? light : dark;
            float* p =
                &pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) *
                        4];
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 1.0f;
        }
    }
    return pixels;
}

unsigned checkerTexture(int width, int height, const float color[4]) {
    CheckerTexture& t = checker();
    // A name from an earlier family must be forgotten rather than deleted, since the same number
    // may belong to another texture in the new one.
    if (t.generation != glFamilyGeneration()) {
        t.name = 0;  // died with the family that made it
        t.generation = glFamilyGeneration();
    }
    const bool same = t.name != 0 && t.width == width && t.height == height &&
                      std::memcmp(t.color, color, sizeof t.color) == 0;
    if (!same) {
        deleteTexture(t.name);
        t.name = genTexture();
        t.width = width;
        t.height = height;
        std::memcpy(t.color, color, sizeof t.color);
        const std::vector<float> pixels = checkerPixels(width, height, color);
        glBindTexture(GL_TEXTURE_2D, t.name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
        // A size of 0 or less yields no pixels; the texture is then allocated with sides of at
        // least 1 and no data.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, std::max(width, 1), std::max(height, 1), 0,
                     GL_RGBA, GL_FLOAT, pixels.empty() ? nullptr : pixels.data());
        // The mipmap minifying filters here and in drawBackgroundPlane need the full chain;
        // without it the texture is incomplete and does not show.
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    glBindTexture(GL_TEXTURE_2D, t.name);
    return t.name;
}

void releaseCheckerTexture() {
    CheckerTexture& t = checker();
    // Deletes only a name of the living family. The record is reset either way, so the next
    // checkerTexture call builds afresh.
    if (t.generation == glFamilyGeneration()) deleteTexture(t.name);
    t = CheckerTexture();
}

void backgroundPlaneCorners(const RenderView& view, Camera& camera, Vector3 (&out)[4]) {
    // Counterclockwise from the bottom left, the same order as the texture coordinates in
    // drawBackgroundPlane.
    static constexpr double kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    if (view.backgroundLocked != 0) {
        const double d = 0.95 * camera.clipFar();
        // Half the frame's width at distance d, by similar triangles: aperture 36, lens 50 and d =
        // 950 give 18 * 950 / 50 = 342. An orthographic frame has the same width at every
        // distance.
        const double h = camera.projection() == CameraProjection::perspective
                             ? camera.aperture() * 0.5 * d / camera.lens()
                             : camera.orthoWidth() * 0.5;
        const double v = h / outputAspect(view);
        const Matrix4 world = camera.worldMatrix();
        // The camera looks along its negative z axis, hence -d before the world matrix is applied.
        for (int i = 0; i < 4; ++i)
            out[i] =
                Matrix4::transformPoint(world, Vector3{kSigns[i][0] * h, kSigns[i][1] * v, -d});
        return;
    }
    const double w = view.backgroundMediaWidth / 2.0;
    const double h = view.backgroundMediaHeight / 2.0;
    const Matrix4 placement = view.backgroundPlacement.matrix();
    for (int i = 0; i < 4; ++i)
        out[i] = Matrix4::transformPoint(placement,
                                         Vector3{kSigns[i][0] * w, kSigns[i][1] * h, -9000.0});
}

unsigned bindImageMapTexture(ImageMap& map) {
    ImageMediaCache* cache = imageMediaCache();
    if (cache == nullptr) return 0;
    ImageMedia* media = cache->lookupMedia(&map, sceneTimeSeconds(), true);
    const unsigned name = media != nullptr ? media->texture() : 0;
    // With no texture the previous binding stays in place, so callers must check for 0 before they
    // draw.
    if (name != 0) glBindTexture(GL_TEXTURE_2D, name);
    return name;
}

void drawBackgroundPlane(Scene& scene, const RenderView& view) {
    if (view.showBackground == 0) return;
    if (view.renderAlphaCheckers == 0 && view.useBackgroundMedia == 0) return;
    if (view.renderAlphaCheckers != 0 && view.useBackgroundMedia == 0 && view.opaqueLetterbox != 0)
        return;
    Camera* camera = viewCamera(&scene, view);
    if (camera == nullptr) return;
    auto* map = dynamic_cast<ImageMap*>(scene.findImageMap(view.backgroundMedia.name()));
    const bool media = map != nullptr && view.useBackgroundMedia != 0;
    // The letterbox is taken off both sides: a 1920 wide view with letterboxX 100 leaves 1720.
    const int width = static_cast<int>(view.viewWidth) - 2 * view.letterboxX;
    const int height = static_cast<int>(view.viewHeight) - 2 * view.letterboxY;
    // When media is wanted but its map isn't found, the checkerboard steps in, provided the view
    // asks for it and the frame has an area.
    if (!media && (view.renderAlphaCheckers == 0 || width <= 0 || height <= 0)) return;
    // A map that names a file is not drawn until its pixel size is known.
    if (media && map->imageFileName()[0] != '\0' &&
        (view.backgroundMediaWidth <= 0 || view.backgroundMediaHeight <= 0))
        return;
    Vector3 corners[4];
    backgroundPlaneCorners(view, *camera, corners);
    // From here on each way out has to pop, as the early return after a failed bind does.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_TEXTURE_BIT);
    if (!media) {
        checkerTexture(width, height, view.backgroundColor);
    } else if (bindImageMapTexture(*map) == 0) {
        glPopAttrib();
        return;
    }
    glEnable(GL_ALPHA_TEST);
    // Any alpha up to 1 passes, so fully transparent fragments also reach the depth buffer.
    glAlphaFunc(GL_LEQUAL, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glColor4f(1.0f, 1.0f, 1.0f, static_cast<float>(view.backgroundOpacity));
    glEnable(GL_TEXTURE_2D);
    // Filters belong to the bound texture object, so these replace the nearest filters that
    // checkerTexture set and must come after the bind.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    static constexpr double kTex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2d(kTex[i][0], kTex[i][1]);
        glVertex3d(corners[i].x, corners[i].y, corners[i].z);
    }
    glEnd();
    glPopAttrib();
}
