/*
 * Turns a scene and a view into a float picture, through OpenGL or the software renderer, and
 * prepares views for the places that show one. renderFrame makes geometry and movie frames ready,
 * picks the renderer, and reports failure as a null picture or std::bad_alloc. The software path
 * builds motion blur and interlaced fields by moving the scene in time, drawing again and merging
 * the pictures, and then sets the frame back. The setup functions write view values only, and some
 * build on others, so the order of their assignments decides which value stays.
 */
#include "render/output/scene_renderer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <vector>

#include "core/alert_message.h"
#include "core/box3.h"
#include "materials/images/image_file.h"
#include "materials/images/image_map.h"
#include "materials/images/image_media.h"
#include "materials/images/image_services.h"
#include "render/effects/image_filters.h"
#include "render/gl/multi_pass_renderer.h"
#include "render/images/raster_image.h"
#include "render/output/float_accum_buffer.h"
#include "render/software/software_renderer.h"
#include "scene/dag_node.h"
#include "scene/object.h"
#include "scene/progress.h"
#include "scene/scene.h"

namespace {

// The pointer sits in a function-local static, so it is ready on first use whatever order the
// program's units start in. It is returned by reference so that the setter can assign through it,
// and nothing here deletes the watcher.
ProgressWatcher*& renderWatcher() {
    static ProgressWatcher* watcher = nullptr;
    return watcher;
}

void*& progressWindow() {
    static void* window = nullptr;
    return window;
}

// The renderer reads no key and pumps no message queue: the toolkit sits above it, and Escape
// reaches a render only through a progress watch: its caller's, or, for a view that shows its
// progress, the render watcher the start-up unit registers (the program's watcher when none;
// without either the render runs to its end).

// Render threads sample a movie only at the frame made ready on the main thread, so every movie
// of the scene is brought to the scene time before a pass draws.
void prepareMovieFrames(Scene& scene) {
    const double time = sceneTimeSeconds();
    for (int i = 0; i < scene.imageMapCount(); ++i) {
        // The cast gives null for an empty slot and for an image map of another kind; the chained
        // tests below then pass over it.
        auto* map = dynamic_cast<ImageMap*>(scene.imageMap(i));
        const ImageFile* file = map != nullptr ? map->imageFile() : nullptr;
        const ImageMedia* media = file != nullptr ? file->cacheEntry() : nullptr;
        if (media != nullptr && media->isAnimated()) map->prepareMedia(time);
    }
}

// The float RGBA block the passes are summed over; none for an 8-bit picture.
float* pixelBlock(RasterImage& image) {
    return image.format() == RasterImage::kFloat ? reinterpret_cast<float*>(image.pixels())
                                                 : nullptr;
}

void setViewportAids(RenderView& view, uint8_t on) {
    view.showObjectMarkers = on;
    view.showHelpers = on;
    view.showNullMarkers = on;
    view.showPivots = on;
    view.showLights = on;
    view.showRenderCamera = on;
    view.showMotionPaths = on;
    view.showViewBorder = on;
    view.isEditorView = on;
}

// The animation's hidden-for-render marks for the life of one frame: each object's flag as it
// was comes back however the render ends (done, stopped, failed or thrown), since a render
// leaves the open scene as it found it. The objects marked before are kept by identity, not by
// place, so that a list changed while the frame was made is put back right too.
class HiddenForRenderMarks {
  public:
    // The flags are read before markHiddenForRender runs, because afterwards the animation's marks
    // could not be told from those already there.
    HiddenForRenderMarks(Scene& scene, SceneAnimation* animation)
        : scene_(scene), active_(animation != nullptr) {
        if (!active_) return;
        for (int i = 0; i < scene.objectCount(); ++i) {
            const Object* object = scene.object(i);
            if (object != nullptr && object->DAGNode::hasFlag(DAGNodeFlags::noRender))
                markedBefore_.push_back(object);
        }
        // Sorted for the binary search in the destructor. std::less orders pointers to unrelated
        // objects reliably, which a plain < does not promise.
        std::sort(markedBefore_.begin(), markedBefore_.end(), std::less<>());
        animation->markHiddenForRender(scene);
    }
    // Walks the object list as it is now: an object added during the frame ends unmarked, and one
    // removed is never touched, since the kept pointers are compared but not followed. The marks
    // renderFrame sets itself are taken back here as well.
    ~HiddenForRenderMarks() {
        if (!active_) return;
        for (int i = 0; i < scene_.objectCount(); ++i) {
            Object* object = scene_.object(i);
            if (object == nullptr) continue;
            const bool marked =
                std::binary_search(markedBefore_.begin(), markedBefore_.end(),
                                   static_cast<const Object*>(object), std::less<>());
            object->DAGNode::setFlag(DAGNodeFlags::noRender, marked);
        }
    }
    // A copy would restore the flags a second time, perhaps after they had been changed again.
    HiddenForRenderMarks(const HiddenForRenderMarks&) = delete;
    HiddenForRenderMarks& operator=(const HiddenForRenderMarks&) = delete;

  private:
    Scene& scene_;
    bool active_;
    std::vector<const Object*> markedBefore_;
};

}  // namespace

void setRenderProgressWatcher(ProgressWatcher* watcher) {
    renderWatcher() = watcher;
}

ProgressWatcher* renderProgressWatcher() {
    return renderWatcher();
}

void setRenderProgressWindow(void* window) {
    progressWindow() = window;
}

void* renderProgressWindow() {
    return progressWindow();
}

// The default frame function the constructor installs. The options are derived from the view on
// each call, so a changed view takes effect with the next pass.
int renderSoftwareFrameOfView(RasterImage& image, Scene& scene, const RenderView& view) {
    return renderSoftwareFrame(image, scene, view, softwareOptionsFromView(view));
}

LumiSceneRenderer::LumiSceneRenderer() : softwareFrame_(renderSoftwareFrameOfView) {}

LumiSceneRenderer::~LumiSceneRenderer() = default;

// Not final: the next OpenGL frame creates the multi-pass renderer again.
void LumiSceneRenderer::releaseMultiPassRenderer() {
    multiPassRenderer_.reset();
}

int LumiSceneRenderer::renderOpenGLFrame(RasterImage& image, Scene& scene, const RenderView& view,
                                         std::string* why) {
    // Created for the first OpenGL frame and kept for later ones until releaseMultiPassRenderer
    // drops it.
    if (multiPassRenderer_ == nullptr) multiPassRenderer_ = std::make_unique<MultiPassRenderer>();
    GLSceneTime time;
    time.framesPerSecond = framesPerSecond_;
    // The multi-pass renderer moves the scene in time for motion blur through the animation.
    time.animation = animation();
    multiPassRenderer_->setSceneTime(time);
    GLFrame frame;
    // On failure the picture has not been written to yet, so renderFrame can hand the same one to
    // the software renderer.
    if (multiPassRenderer_->renderToImage(frame, scene, view, why) != 0) return -1;
    // Only the area both pictures share is copied, so a difference in size cannot lead to a read
    // or write outside either.
    const int w = std::min(frame.width, image.width());
    const int h = std::min(frame.height, image.height());
    // The source offset is built from frame.width, not from the clipped w, since the rows of the
    // GL frame keep their full length: with a width of 100, pixel (5, 2) starts at float (200 + 5)
    // * 4 = 820.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           frame.rgba.data() + (static_cast<size_t>(y) * frame.width + x) * 4);
    }
    if (view.antiAliasSoftness > 0.0) {
        // The soft look of the software frames: a Gaussian blur over straight colour.
        image.unpremultiplyAll();
        gaussianBlur(image, static_cast<float>(view.antiAliasSoftness), nullptr);
        // Has to come before the compositing below, which adds the picture's colours without
        // weighing them by alpha.
        image.premultiplyAll();
    }
    if (view.useBackgroundMedia != 0 || view.flattenOntoBackground != 0)
        compositeBackground(image, scene, view);
    return 0;
}

double LumiSceneRenderer::currentFrame(Scene& scene) const {
    SceneAnimation* a = animation();
    return a != nullptr ? a->currentFrame(scene) : 0.0;
}

// Puts the scene at a frame, with its movies made ready before anything draws. False means that
// there is no animation or that no move was found; the callers then use the picture they already
// have instead of drawing it again.
bool LumiSceneRenderer::moveTo(Scene& scene, double frame) {
    SceneAnimation* a = animation();
    if (a == nullptr) return false;
    a->updateAnimation(scene, frame);
    prepareMovieFrames(scene);
    return a->snapshotMoved(scene);
}

std::unique_ptr<RasterImage> LumiSceneRenderer::renderFrame(Scene& scene, const RenderView& view,
                                                            int32_t* elapsedMs) {
    const auto start = std::chrono::steady_clock::now();
    // The passes are clamped on a copy, since the caller's view must stay unchanged.
    RenderView frameView = view;
    clampRenderPasses(frameView);

    const int width = static_cast<int>(frameView.viewWidth);
    const int height = static_cast<int>(frameView.viewHeight);
    SceneAnimation* a = animation();
    // The objects the tracks hide or leave out by solo are marked for the renderers to pass over.
    const HiddenForRenderMarks hidden(scene, a);
    auto image = std::make_unique<RasterImage>(width, height, RasterImage::kFloat);
    if (frameView.auxiliaryValues != 0) image->createAuxValues();

    // Every object's geometry is made here, so that the parallel loops only read cached results.
    const int quality = frameView.renderType == 2 && frameView.isFinalRender == 0 ? 0 : 1;
    for (int i = 0; i < scene.objectCount(); ++i) {
        Object* object = scene.object(i);
        if (object == nullptr || !object->isVisibleInherited()) continue;
        if (a != nullptr && !a->isObjectShown(scene, i)) {
            // What the tracks do not show is left out of the frame too, also when they left it
            // unmarked (an object in no track under a solo): no renderer then draws an object
            // whose geometry was not made here. A faded-out object stays the renderers' own,
            // which weigh it by its opacity.
            if (object->opacity() > 0.0) object->DAGNode::setFlag(DAGNodeFlags::noRender, true);
            continue;
        }
        Box3 bounds;
        object->localBounds(bounds, frameView.isFinalRender != 0 ? 1 : 0);
        // The quality is 0 only for render type 2 in a view that is not final, as
        // setupViewportView makes it; setupViewportHQView, with the same type but final, gets 1.
        object->geometryAt(quality, nullptr);
    }
    // Covers the first pass; moveTo does the same for the later ones of the software path.
    prepareMovieFrames(scene);

    int result = -1;
    // Types 1 and 3 go straight to software. Any other type tries OpenGL first and falls back to
    // software when that fails.
    bool software = frameView.renderType == 1 || frameView.renderType == 3;
    if (!software) {
        std::string why;
        result = renderOpenGLFrame(*image, scene, frameView, &why);
        if (result != 0) {
            // Without OpenGL (no EGL, no GPU driver) the frame is still made, by software.
            if (!openGLUnavailableTold_) {
                // Each later frame tries OpenGL again, but this renderer shows the message only
                // once.
                openGLUnavailableTold_ = true;
                const std::string text = "The OpenGL renderer is not available (" + why +
                                         "); the software renderer draws instead.";
                alertMessage(text.c_str());
            }
            software = true;
        }
    }
    if (software) result = renderSoftwarePasses(*image, scene, frameView);
    // The code -4 says that renderSoftwarePasses caught an exception; it returns it only after
    // setting the frame back. A stop or a plain failure gives -1 and ends in the null picture
    // below.
    if (result == -4) throw std::bad_alloc();
    // Comes last because blur sums and compositing both work on premultiplied colours.
    if (result == 0 && frameView.unpremultiplyImage != 0) image->unpremultiplyAll();
    // The time is also reported for a frame that failed or was stopped, but not when
    // std::bad_alloc is thrown.
    if (elapsedMs != nullptr) {
        const auto spent = std::chrono::steady_clock::now() - start;
        *elapsedMs = static_cast<int32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(spent).count());
    }
    if (result != 0) return nullptr;
    return image;
}

// No exception leaves this call, so the passes can still end in order and set the frame back. The
// return value is -1 for a plain failure and for an exception alike; only exceptionCaught tells
// them apart, and it is never cleared here.
int LumiSceneRenderer::runSoftwareFrame(RasterImage& image, Scene& scene, const RenderView& view,
                                        bool& exceptionCaught) {
    try {
        return softwareFrame_ != nullptr ? softwareFrame_(image, scene, view) : -1;
    } catch (...) {
        exceptionCaught = true;
        return -1;
    }
}

// Expects the picture for the time base to be in the image already, and uses it as the first pass.
// On success the image holds the mean of all passes; on false it holds whatever was drawn last.
// The scene stays at the time of the last pass, and renderSoftwarePasses sets it back.
bool LumiSceneRenderer::blurPasses(RasterImage& image, Scene& scene, const RenderView& view,
                                   double base, bool& exceptionCaught) {
    const int passes = view.motionBlurPasses;
    const double shutter = view.motionBlurShutter;
    // The buffer works directly on the image's pixels, so writeAverage replaces the last pass with
    // the mean.
    FloatAccumBuffer sums(image.width(), image.height(), pixelBlock(image));
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0;; ++i) {
        if (i >= passes) {
            sums.writeAverage(false);
            return true;
        }
        if (i > 0) {
            // With base 10, a shutter of 0.5 and 4 passes, the samples lie at 10, 10.125, 10.25
            // and 10.375; the end of the shutter, 10.5, is not sampled.
            const double t = base + i * shutter / passes;
            // When nothing moved, the image still holds the previous pass and is summed once more.
            // The sum then has its full number of passes without the cost of drawing the same
            // picture again.
            if (moveTo(scene, t)) {
                image.fill(clear);
                if (runSoftwareFrame(image, scene, view, exceptionCaught) != 0) return false;
            }
        }
        if (reportProgress(0, 0)) return false;
        sums.accumulate(pixelBlock(image), 0);
    }
}

int LumiSceneRenderer::renderSoftwarePasses(RasterImage& image, Scene& scene,
                                            const RenderView& view) {
    // Kept apart from base below, because this is the frame the scene returns to at the end.
    const double t0 = currentFrame(scene);
    std::optional<ProgressWatch> watch;
    if (view.showProgress != 0 && !progressWatched()) {
        ProgressWatcher* render = renderWatcher();
        watch.emplace(render != nullptr ? render : progressWatcher());
    }
    bool exceptionCaught = false;
    bool aborted = false;
    try {
        // The first picture is drawn without a move, since renderFrame has already made geometry
        // and movies ready for the current time.
        aborted = runSoftwareFrame(image, scene, view, exceptionCaught) != 0;
        if (!aborted) aborted = reportProgress(0, 0);
        if (SceneAnimation* a = animation()) a->snapshotMoved(scene);
        const double base = currentFrame(scene);
        // One pass or a shutter of no length would only average a picture with itself, so neither
        // counts as blur.
        const bool blur = view.motionBlurPasses > 1 && view.motionBlurShutter > 0.0;
        if (!aborted && blur) aborted = !blurPasses(image, scene, view, base, exceptionCaught);

        // The value 4 stands for a whole frame without fields, as setupViewportView sets it; any
        // other value draws a second field.
        if (!aborted && view.renderFields != 4) {
            // The second field half a frame later; rows of the first are put back afterwards.
            RasterImage firstField(image, RasterImage::kFloat);
            const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            // When nothing moved in the half frame, the first field's picture serves as the second
            // too.
            if (moveTo(scene, base + 0.5)) {
                image.fill(clear);
                aborted = runSoftwareFrame(image, scene, view, exceptionCaught) != 0;
            }
            if (!aborted) aborted = reportProgress(0, 0);
            if (!aborted && blur) {
                // The second field gets a blur of its own, starting half a frame later: with base
                // 10, a shutter of 0.5 and 2 passes, it samples 10.5 and 10.75.
                aborted = !blurPasses(image, scene, view, base + 0.5, exceptionCaught);
            }
            image.copyFieldRows(firstField, view.renderFields == 6);
        }
    } catch (const std::bad_alloc&) {
        // Catches memory running out in the steps between the frames, such as the sums or the copy
        // of the first field; runSoftwareFrame handles what the drawing itself throws.
        exceptionCaught = true;
    }
    // Asked once more while the watch is still in place, hence before the reset below.
    if (reportProgress(0, 0)) aborted = true;
    watch.reset();
    if (exceptionCaught) aborted = true;

    // The background goes in once, under the merged picture, so the passes are averaged by their
    // own alpha first and the background is not read anew for each pass.
    if (!aborted && (view.useBackgroundMedia != 0 || view.flattenOntoBackground != 0)) {
        compositeBackground(image, scene, view);
    }
    // Also reached after a stop or a caught exception, so neither leaves the scene at the time of
    // a blur pass or a second field.
    if (SceneAnimation* a = animation()) a->setCurrentFrame(scene, t0);
    if (exceptionCaught) return -4;
    return aborted ? -1 : 0;
}

// Lays the background under the picture, pixel by pixel. The colour comes from the background
// callback where it delivers one, and otherwise from the view's background colour, which is used
// only when the view is flattened.
void LumiSceneRenderer::compositeBackground(RasterImage& image, Scene& scene,
                                            const RenderView& view) {
    const int w = static_cast<int>(view.viewWidth);
    const int h = static_cast<int>(view.viewHeight);
    const bool useMedia = view.useBackgroundMedia != 0 && background_ != nullptr;
    const bool opaque = view.flattenOntoBackground != 0;
    // The callback takes seconds, not frames: frame 45 at 30 frames per second is 1.5.
    const double seconds = currentFrame(scene) / framesPerSecond_;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float bg[4];
            std::memcpy(bg, view.backgroundColor, sizeof bg);
            bool fromMedia = false;
            if (useMedia) {
                const double u0 = static_cast<double>(x) / w;
                // Picture rows count from the top and v from the bottom: with a height of 4, row 0
                // covers v from 0.75 to 1.
                const double v0 = static_cast<double>(h - 1 - y) / h;
                const double u1 = static_cast<double>(x + 1) / w;
                const double v1 = static_cast<double>(h - y) / h;
                fromMedia = background_(backgroundContext_, scene, u0, v0, u1, v1, seconds, bg);
                // Whatever the callback left in bg when it declined the pixel is replaced by the
                // plain colour.
                if (!fromMedia) std::memcpy(bg, view.backgroundColor, sizeof bg);
            }
            if (!fromMedia && !opaque) continue;  // the pixel stays as rendered
            float p[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            if (image.getPixel(x, y, p) != 0) continue;
            const float a = p[3];
            float out[4];
            // The picture's colour already carries its alpha, so only the background is weighed:
            // 0.3 at alpha 0.5 over 0.8 gives 0.3 + 0.4 = 0.7.
            for (int c = 0; c < 3; ++c)
                out[c] = p[c] + bg[c] * (1.0f - a);
            // Over media that is not flattened, the alphas combine: 0.5 over 0.5 gives 0.25 + 0.5
            // = 0.75. A flattened picture is fully opaque.
            out[3] = view.useBackgroundMedia != 0 && !opaque ? bg[3] * (1.0f - a) + a : 1.0f;
            image.setPixel(x, y, out);
        }
    }
}

// The leading :: picks the free function that works on a view; the bare name would find this
// member instead. The three functions below do the same.
void LumiSceneRenderer::setAntiAliasPreset(int index) {
    ::setAntiAliasPreset(settings_.view, index);
}

int LumiSceneRenderer::antiAliasPresetIndex() const {
    return ::antiAliasPresetIndex(settings_.view);
}

void LumiSceneRenderer::setPixelAspectPreset(int index) {
    ::setPixelAspectPreset(settings_.view, index);
}

int LumiSceneRenderer::pixelAspectPresetIndex() const {
    return ::pixelAspectPresetIndex(settings_.view);
}

// Width and height are converted in place, while the pixel sizes are worked out from the values
// that came in. At 300 dpi, 144 points to inches gives a factor of (300 / 72) / 300, so 2 inches,
// and 144 * 300 / 72 = 600 pixels.
void LumiSceneRenderer::convertRenderSize(int fromUnit, int toUnit, double dpi, double& width,
                                          double& height, double& pixelWidth, double& pixelHeight) {
    pixelWidth = width;
    pixelHeight = height;
    if (fromUnit == toUnit) return;
    // Size of one unit in pixels at the resolution: pixels, points, inches, millimetres.
    const auto pixelsPer = [dpi](int unit) {
        switch (unit) {
            case 0:
                return 1.0;
            case 1:
                return dpi / 72.0;
            case 2:
                return dpi;
            case 3:
                return dpi / 25.4;
            default:
                return 0.0;
        }
    };
    const double from = pixelsPer(fromUnit);
    const double to = pixelsPer(toUnit);
    // An unknown unit, or a resolution of 0 with a unit that depends on it, gives a size of 0; the
    // factor 1 then keeps the numbers and avoids a division by zero.
    const double factor = from > 0.0 && to > 0.0 ? from / to : 1.0;
    width *= factor;
    height *= factor;
    if (width < 1.0) width = 1.0;
    if (height < 1.0) height = 1.0;
    const double g = from > 0.0 && to > 0.0 ? from : 1.0;
    pixelWidth *= g;
    pixelHeight *= g;
}

// Sets up a quick view for editing: one pass, no fields and no softness, with the viewport aids
// on. Only the shadow settings come from the renderer's own view; what is not assigned here keeps
// the caller's value.
void LumiSceneRenderer::setupViewportView(RenderView& view, int width, int height) const {
    view.viewWidth = width;
    view.viewHeight = height;
    view.renderType = 2;
    view.renderFields = 4;
    view.isFinalRender = 0;
    view.antiAliasLevel = 1;
    view.antiAliasSoftness = 0.0;
    view.jitterX = view.jitterY = 0.0;
    view.motionBlurPasses = 1;
    view.renderShadows = settings_.view.renderShadows;
    view.shadowMapSize = settings_.view.shadowMapSize;
    view.shadowsHaveTransparency = settings_.view.shadowsHaveTransparency;
    std::memcpy(view.clearColor, view.backgroundColor, sizeof view.clearColor);
    setViewportAids(view, 1);
}

void LumiSceneRenderer::setupViewportViewUndecorated(RenderView& view, int width,
                                                     int height) const {
    // Saved first because setupViewportView sets the softness to 0.
    const double softness = view.antiAliasSoftness;
    setupViewportView(view, width, height);
    view.antiAliasSoftness = softness;
    // Must follow setupViewportView, which switches the same aids on.
    setViewportAids(view, 0);
    view.showFloor = 0;
    view.renderActionSafe = view.renderTitleSafe = view.renderLowerThird = 0;
    view.renderUpperThird = view.render12FieldGrid = view.render4x3Inside16x9 = 0;
}

// Unlike the quick view, this takes anti-aliasing and motion blur from the renderer's settings.
// Fields, softness and shadow values stay as the caller had them.
void LumiSceneRenderer::setupViewportHQView(RenderView& view, int width, int height,
                                            bool aids) const {
    view.viewWidth = width;
    view.viewHeight = height;
    view.renderType = 2;
    view.isFinalRender = 1;
    view.jitterX = view.jitterY = 0.0;
    view.antiAliasLevel = settings_.view.antiAliasLevel;
    view.motionBlurPasses = settings_.view.motionBlurPasses;
    view.motionBlurShutter = settings_.view.motionBlurShutter;
    view.motionBlurOffset = settings_.view.motionBlurOffset;
    std::memcpy(view.clearColor, view.backgroundColor, sizeof view.clearColor);
    setViewportAids(view, aids ? 1 : 0);
}

void LumiSceneRenderer::setupOutputView(RenderView& view, int width, int height,
                                        double pixelAspect) const {
    view.viewWidth = width;
    view.viewHeight = height;
    view.isFinalRender = 1;
    view.showBusyCursor = 1;
    view.showProgress = 1;
    view.pixelAspect = pixelAspect;
    view.jitterX = view.jitterY = 0.0;
    view.glRenderMode = 2;
    view.highQualityGLTextures = 1;
    setViewportAids(view, 0);
    view.renderAlphaCheckers = 0;
    // Render type 2 clears to transparent black, so that uncovered pixels keep alpha 0 and
    // compositeBackground can fill them later.
    if (view.renderType == 2) {
        for (float& c : view.clearColor)
            c = 0.0f;
    }
}

// Square pixels and an output size equal to the view size make the picture fit its place in the
// viewport one to one. The flatten flag then makes compositeBackground give each pixel an alpha of
// 1.
void LumiSceneRenderer::setupOpaqueOutputView(RenderView& view, int width, int height) const {
    setupOutputView(view, width, height, 1.0);
    view.outputWidth = view.viewWidth;
    view.outputHeight = view.viewHeight;
    view.showBusyCursor = 1;
    view.flattenOntoBackground = 1;
}

void LumiSceneRenderer::setupProfileViewerView(RenderView& view, int width, int height) const {
    // The reset has to come first, since it would wipe out the values set below; nothing of the
    // caller's view survives it.
    view.reset();
    view.renderType = 2;
    view.viewWidth = view.outputWidth = width;
    view.viewHeight = view.outputHeight = height;
    view.isFinalRender = 0;
    view.pixelAspect = 1.0;
    for (int i = 0; i < 4; ++i)
        view.backgroundColor[i] = view.clearColor[i] = 1.0f;
    view.glRenderMode = 0;
}

// Takes over the profile viewer's values and then replaces its white with transparent black, so
// the loop must come after the call.
void LumiSceneRenderer::setupLightingViewerView(RenderView& view, int width, int height) const {
    setupProfileViewerView(view, width, height);
    for (int i = 0; i < 4; ++i)
        view.backgroundColor[i] = view.clearColor[i] = 0.0f;
}

// Render type 1 sends the thumbnail straight to the software renderer, so it needs no OpenGL.
void LumiSceneRenderer::setupThumbnailView(RenderView& view, int width, int height) const {
    view.reset();
    view.renderType = 1;
    view.viewWidth = view.outputWidth = width;
    view.viewHeight = view.outputHeight = height;
    view.isFinalRender = 1;
    view.staticTime = 1;
    view.pixelAspect = 1.0;
}
