#include "app/gl_views/gl_view_windows.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/vl_rect.h"
#include "platform/gl/egl_window_surface.h"
#include "render/gl/bevel_view.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/lighting_preview.h"
#include "render/gl/offscreen_target.h"
#include "toolkit/vl_gl_window.h"

namespace {

// The panels' small views draw into targets kept by size, the latest used first: one made anew
// at each drawing cost a frame buffer's allocation and clearing every time. Never destroyed, as
// the scene views' renderer: at exit the contexts the targets belong to are already gone.
OffscreenTarget* keptTarget(int width, int height) {
    constexpr size_t kKeptSizes = 4;
    static auto& kept = *new std::vector<std::unique_ptr<OffscreenTarget>>;
    // A target of an older family of contexts reaches nothing now.
    std::erase_if(kept, [](const auto& target) { return !target->valid(); });
    return keptTargetOfSize(kept, width, height, kKeptSizes);
}

// Draws into a target of the window's size in the family, then puts the picture on the window's
// own pixels, as the scene views show theirs: a window surface of its own cost each small view
// its making on first show and a switch of context at every drawing.
int showInWindow(vlGLWindow* window, const std::function<int(OffscreenTarget&, RenderView&)>& draw,
                 RenderView& view) {
    if (window == nullptr || window->isHidden()) return -1;
    vlRect bounds;
    window->bounds(&bounds);
    const int width = bounds.width();
    const int height = bounds.height();
    if (width <= 0 || height <= 0) return -1;

    int result = -1;
    // Drawn in the family's context, then handed to `read` in the target.
    const auto drawAndRead = [&](const std::function<bool(OffscreenTarget&)>& read) {
        GLContextScope scope;
        if (makeSharedCurrent() == nullptr) return false;
        OffscreenTarget* target = keptTarget(width, height);
        if (target == nullptr) return false;
        // Emptied first: a drawing need not clear, and the last picture must not show through.
        target->begin(true);
        target->end();
        result = draw(*target, view);
        return read(*target);
    };
    // Straight into the window's own pixels where it offers them.
    int stride = 0;
    if (uint8_t* memory = window->pictureMemory(width, height, &stride)) {
        if (!drawAndRead([&](OffscreenTarget& t) {
                return t.readWindowPixels(memory, width, height, stride);
            }))
            return -1;
        if (window->showPictureMemory(width, height)) return result;
    }
    std::vector<unsigned char> pixels;
    if (!drawAndRead([&](OffscreenTarget& t) { return t.readPixels(pixels); })) return -1;
    if (pixels.empty()) return -1;
    if (window->showPicture(pixels.data(), width, height)) return result;
    // Where the window cannot take the picture on its pixels: through a surface of its own.
    plat::GLWindowSurface* surface = window->context();
    if (surface == nullptr || !surface->beginDrawing()) return -1;
    drawPixelsInCurrentContext(width, height, pixels);
    surface->endDrawing(true);
    return result;
}

}  // namespace

int drawLightingPreviewInWindow(vlGLWindow* window, Scene& scene, RenderView& view, Camera& camera,
                                const Light* selectedLight) {
    return showInWindow(
        window,
        [&](OffscreenTarget& target, RenderView& v) {
            return drawLightingPreviewInTarget(target, scene, v, camera, selectedLight);
        },
        view);
}

void deletePreviewDisplayLists(vlGLWindow* /*window*/) {
    GLContextScope scope;
    if (makeSharedCurrent() != nullptr) deleteIconLists();
}

int drawBevelViewInWindow(vlGLWindow* window, Scene& scene, RenderView& view, Camera* camera,
                          ObjectX* object, BevelEditState& editor) {
    return showInWindow(
        window,
        [&](OffscreenTarget& target, RenderView& v) {
            return drawBevelViewInTarget(target, scene, v, camera, object, editor);
        },
        view);
}
