/*
 * Draws a scene with OpenGL into off-screen targets and delivers the picture as a float image or
 * on a window. A full frame goes through render(), which lists the wanted effects;
 * accumulatePasses() recurses through them, draws the scene at the innermost level and hands each
 * level's average to the one outside it, until the result is copied into the composite target. A
 * plain window picture takes a single renderPass() instead, whole or in slices. Either way the
 * extensions are loaded, the shared context is made current and targets of an older context family
 * are dropped before drawing starts.
 */
#include "render/gl/multi_pass_renderer.h"

#include <algorithm>
#include <cstdio>

#include "core/alert_message.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_drawing_window.h"
#include "render/gl/gl_calls.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/gl_shadow_map.h"
#include "render/gl/material_textures.h"
#include "render/gl/scene_drawing.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/render_view.h"
#include "scene/scene.h"
#include "scene/scene_animation.h"

namespace {

// One window-space quad over a target of w x h with rectangle-texture coordinates in pixels.
void drawQuad(int w, int h) {
    // Rectangle textures are addressed in texels, not 0 to 1, so each corner uses the same numbers
    // for position and texture. With a projection in pixels, texel (x, y) lands on pixel (x, y): a
    // copy without scaling or flipping.
    const auto fw = static_cast<float>(w);
    const auto fh = static_cast<float>(h);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, fh);
    glVertex2f(0.0f, fh);
    glTexCoord2f(fw, fh);
    glVertex2f(fw, fh);
    glTexCoord2f(fw, 0.0f);
    glVertex2f(fw, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glEnd();
}

// Multiplies the bound rectangle texture by `scale` while drawing it: by the target's scale
// program, or by the modulating colour where assembly programs are unusable.
void drawScaled(OffscreenTarget& out, float scale) {
    const GLuint program = out.scaleProgram();
    if (program != 0) {
        glEntries().bindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
        glEntries().programLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 0, scale, scale, scale,
                                               scale);
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
    } else {
        // Without a program the factor travels in the current colour, which GL_MODULATE multiplies
        // into each texel, alpha included.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glColor4f(scale, scale, scale, scale);
    }
    drawQuad(out.width(), out.height());
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    // The current colour outlives this draw. Left at 1/9, say, it would also dim the modulated
    // quads that accumulatePasses() adds up later.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

Camera* firstCamera(Scene& scene) {
    return scene.cameraCount() > 0 ? scene.camera(0) : nullptr;
}

}  // namespace

// Creation results are not checked here; render() asks valid() of each effect before it draws any
// pass.
MultiPassGL::MultiPassGL(int w, int h, int countX, int countY)
    : width(w), height(h), nx(countX), ny(countY) {
    passTarget.create(w, h, 16, false, 0);
    // Half floats hold a sum of nine passes near 9 only to 1/128: the opaque would come out
    // short of whole.
    sumTarget.create(w, h, 32, false, 0);
}

void AntiAliasMultiPassGL::setupPass(Scene&, RenderView& view, int i, int j) {
    // Each pass samples the middle of one cell of an n x n grid over the pixel, so the samples
    // centre on the pixel as the software renderer's do; a grid from the pixel's corner would
    // move the whole picture by half a cell.
    view.jitterX = (static_cast<double>(i) + 0.5) / nx - 0.5;
    // With n = 2 the offsets are -0.25 and 0.25 of a pixel; with n = 4 they are -0.375, -0.125,
    // 0.125 and 0.375. They sum to zero on each axis.
    view.jitterY = (static_cast<double>(j) + 0.5) / ny - 0.5;
}

void AntiAliasMultiPassGL::end(Scene&, RenderView& view) {
    // In renderToWindow() the view belongs to the caller and lives on, so the last cell's offset
    // must not shift what is drawn with it next.
    view.jitterX = 0.0;
    view.jitterY = 0.0;
}

void DepthOfFieldMultiPassGL::begin(Scene& scene, RenderView&) {
    Camera* camera = firstCamera(scene);
    // Nested inside motion blur, this runs once per blur pass, after the scene was moved, so the
    // saved angles are those of that moment and not of the frame's start.
    if (camera != nullptr) {
        savedTumble_[0] = camera->tumbleLeftRight();
        savedTumble_[1] = camera->tumbleUpDown();
    }
    // A fresh sequence at each begin gives every blur pass and every frame the same set of tilts;
    // carrying the old state on would make repeated frames differ.
    random_ = RandomSequence();
    seeded_ = false;
}

void DepthOfFieldMultiPassGL::setupPass(Scene& scene, RenderView&, int, int) {
    // The first draw after begin() passes the seed and later ones pass 0, so seeded_ marks whether
    // the sequence has been started.
    const double r1 = random_.next(seeded_ ? 0 : 12345);
    seeded_ = true;
    const double r2 = random_.next(0);
    Camera* camera = firstCamera(scene);
    if (camera == nullptr) return;
    // Offsets are taken from the saved angles, not the current ones, so tilts do not pile up from
    // pass to pass. A draw of 0 gives -0.25, 0.5 gives no tilt and 1 gives +0.25.
    camera->setTumbleLeftRight(savedTumble_[0] + (0.5 * r1 - 0.25));
    camera->setTumbleUpDown(savedTumble_[1] + (0.5 * r2 - 0.25));
}

void DepthOfFieldMultiPassGL::end(Scene& scene, RenderView&) {
    Camera* camera = firstCamera(scene);
    if (camera == nullptr) return;
    camera->setTumbleLeftRight(savedTumble_[0]);
    camera->setTumbleUpDown(savedTumble_[1]);
}

// The passes form one row, so ny is 1 and j stays 0. `time` points at the renderer's own time_
// member, so a later setSceneTime() reaches a kept effect without remaking it; the pointee must
// outlive the effect.
MotionBlurMultiPassGL::MotionBlurMultiPassGL(int w, int h, int countX, const GLSceneTime* time)
    : MultiPassGL(w, h, countX, 1), time_(time) {}

void MotionBlurMultiPassGL::begin(Scene& scene, RenderView&) {
    start_ = time_->animation != nullptr ? time_->animation->currentFrame(scene) : 0.0;
}

void MotionBlurMultiPassGL::setupPass(Scene& scene, RenderView& view, int i, int) {
    // Starting at frame 10 with no offset, a shutter of 0.5 and 5 passes, the samples fall at 10,
    // 10.1, 10.2, 10.3 and 10.4; the closing moment 10.5 is not sampled.
    const double t =
        view.motionBlurOffset + start_ + static_cast<double>(i) / nx * view.motionBlurShutter;
    // Movie textures follow the scene's time through their image maps.
    if (time_->animation != nullptr) time_->animation->updateAnimation(scene, t);
}

void MotionBlurMultiPassGL::end(Scene& scene, RenderView&) {
    if (time_->animation != nullptr) time_->animation->setCurrentFrame(scene, start_);
}

MultiPassRenderer::MultiPassRenderer()
    : generation_(glFamilyGeneration()), drawPass_(drawSceneForView) {}

MultiPassRenderer::~MultiPassRenderer() {
    release();
}

void MultiPassRenderer::release() {
    // effects_ holds plain pointers to the objects the three owners below free, so it is emptied
    // with them. The pixel buffer windowPixels_ and a WindowSlices target are not touched here.
    effects_.clear();
    antiAlias_.reset();
    depthOfField_.reset();
    motionBlur_.reset();
    mainTarget_.reset();
    composeTarget_.reset();
    windowPassTargets_.clear();
    releaseShadowTarget();
}

void MultiPassRenderer::leaveOldFamily() {
    // Must run before kept targets are reused: sizes and sample counts may still match although
    // the GL names belong to a family that no longer exists.
    if (generation_ == glFamilyGeneration()) return;
    // The targets see their family is gone and let go of the names without deleting anything.
    release();
    generation_ = glFamilyGeneration();
}

void MultiPassRenderer::releaseShadowTarget() {
    if (shadowGeneration_ != glFamilyGeneration()) {
        // Names from an older family are forgotten, not deleted: the same numbers may name other
        // objects in the current one.
        shadowTexture_ = shadowFramebuffer_ = 0;
    } else if (shadowTexture_ != 0 || shadowFramebuffer_ != 0) {
        GLContextScope scope;
        // Deleting needs a context of the family that owns the names. If none can be made current,
        // they are simply forgotten below.
        if (makeSharedCurrent() != nullptr) {
            deleteFramebuffer(shadowFramebuffer_);
            deleteTexture(shadowTexture_);
        }
    }
    shadowTexture_ = shadowFramebuffer_ = 0;
    // A size of 0 together with the cleared names makes the next prepareShadowTarget() build anew.
    shadowTextureSize_ = 0;
}

bool MultiPassRenderer::prepareShadowTarget(int size) {
    // The depth texture is kept from pass to pass while size and family stay the same; a frame of
    // many passes then allocates it once.
    if (shadowTextureSize_ == size && shadowFramebuffer_ != 0 &&
        shadowGeneration_ == glFamilyGeneration())
        return true;
    releaseShadowTarget();
    shadowGeneration_ = glFamilyGeneration();
    shadowTexture_ = genTexture();
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    // Nearest filtering hands back depths as they were stored. Averaging a near and a far depth
    // would give one that belongs to no surface.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    while (glGetError() != GL_NO_ERROR) {
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    shadowFramebuffer_ = genFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    // There is no colour attachment, so colour drawing and reading are switched off; older OpenGL
    // versions report the frame buffer as incomplete otherwise.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        std::printf("GL_FRAMEBUFFER_COMPLETE_EXT failed, CANNOT use FBO\n");
        std::fflush(stdout);
        // Drawing on would land in whatever target is bound: the pass goes without a shadow.
        releaseShadowTarget();
        return false;
    }
    shadowTextureSize_ = size;
    return true;
}

int MultiPassRenderer::renderPass(Scene& scene, RenderView& view, OffscreenTarget* target,
                                  bool clear) {
    // Cleared first so that a pass without a shadow does not carry the texture of an earlier pass
    // in its view.
    view.shadowDepthTexture = 0;
    // The first visible shadow-casting directional or spot light gets a shadow.
    GLShadowMap map;
    GLShadowBinding binding;
    if (view.renderShadows != 0) {
        for (int i = 0; i < scene.lightCount(); ++i) {
            Light* light = scene.light(i);
            // Unsuitable lights are skipped, but the first suitable one ends the search at the
            // break below, even when its map could not be built; no second light is tried.
            if (light == nullptr || !light->isVisibleInherited() || !light->castsShadow()) continue;
            const LightType type = light->lightType();
            if (type == LightType::ambient || type == LightType::point) continue;
            const int glLight = glLightIndexOfSceneLight(scene, i);
            // A requested size of 4 becomes 16 and one of 10000 becomes 8192.
            const int size = std::clamp(view.shadowMapSize, 16, 8192);
            // The checks run left to right, so the texture is made only once the light has a
            // usable index and its map was built.
            if (glLight > 0 && map.build(*light, 11, view.isFinalRender == 0) &&
                prepareShadowTarget(size)) {
                glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
                // The map's square viewport must not leak into the picture that follows, so the
                // viewport is saved here and restored after the depth drawing.
                glPushAttrib(GL_VIEWPORT_BIT);
                glViewport(0, 0, size, size);
                glClear(GL_DEPTH_BUFFER_BIT);
                drawSceneDepth(scene, map);
                glPopAttrib();
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                view.shadowDepthTexture = shadowTexture_;
                // The binding points at the local `map`, and both die with this call; that is why
                // the active shadow is reset right after the scene is drawn.
                binding.map = &map;
                binding.depthTexture = shadowTexture_;
                binding.size = size;
                binding.glLight = glLight;
                binding.darkness = light->shadowDarkness();
                binding.softness = light->shadowSoftness();
            }
            break;
        }
    }
    if (slices_ != nullptr && binding.map != nullptr) {
        // A shadowed picture is drawn whole: every slice would draw the whole shadow map again.
        if (slices_->scene.nextDrawing > 0) {
            // Earlier slices of this picture are already in the target, and the caller asked for
            // no clearing on their account. Starting over therefore has to force the clear too.
            slices_->restart();
            clear = true;
        }
        slices_->scene.trianglesPerSlice = 0;
    }
    // The target is bound only now because the shadow drawing above binds its own frame buffer and
    // leaves the default one bound.
    if (target != nullptr) target->begin(clear);
    setActiveShadow(binding.map != nullptr ? &binding : nullptr);
    // A drawer that does not slice draws the whole picture: the slice is the last.
    if (slices_ != nullptr) slices_->scene.finished = true;
    setActiveSlices(slices_ != nullptr ? &slices_->scene : nullptr);
    const int result = drawPass_(scene, view);
    setActiveSlices(nullptr);
    setActiveShadow(nullptr);
    // A failed pass is wiped while its target is still bound, so no half-drawn scene reaches the
    // sum or the window. Marking the slices finished stops further slices of the failed picture.
    if (result != 0) glClear(GL_COLOR_BUFFER_BIT);
    if (result != 0 && slices_ != nullptr) slices_->scene.finished = true;
    if (target != nullptr) target->end();
    return result;
}

void MultiPassRenderer::accumulatePasses(size_t level, Scene& scene, RenderView& view,
                                         OffscreenTarget& out) {
    if (level >= effects_.size()) return;
    MultiPassGL& e = *effects_[level];
    // Level 0 is the outermost effect. Five blur passes around 3 x 3 focus passes around 2 x 2
    // anti-aliasing passes draw the scene 5 * 9 * 4 = 180 times.
    e.begin(scene, view);
    // Opening and closing the target with the clear flag empties the sum; the passes below reopen
    // it without that flag, so that it keeps what was added before.
    e.sumTarget.begin(true);
    e.sumTarget.end();
    for (int j = 0; j < e.ny; ++j) {
        for (int i = 0; i < e.nx; ++i) {
            e.setupPass(scene, view, i, j);
            if (level + 1 < effects_.size())
                accumulatePasses(level + 1, scene, view, e.passTarget);
            else
                renderPass(scene, view, &e.passTarget);
            e.sumTarget.begin(false);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            e.passTarget.bindAsTexture();
            glEnable(GL_BLEND);
            // Source and destination both weigh one, so colour and alpha are added to the sum
            // unchanged; the division waits until the passes are done.
            glBlendFunc(GL_ONE, GL_ONE);
            drawQuad(e.width, e.height);
            glDisable(GL_BLEND);
            glDisable(GL_TEXTURE_RECTANGLE);
            e.sumTarget.end();
        }
    }
    // The scene or view is put back before the average is handed on, so the outer level's next
    // setupPass() starts from its own state.
    e.end(scene, view);
    out.begin(true);
    e.sumTarget.bindAsTexture();
    // For 3 x 3 passes the factor is 1/9: nine opaque passes sum to an alpha of 9 and come out as
    // 1. `out` is the outer level's pass target, or the main target at level 0.
    drawScaled(out, 1.0f / static_cast<float>(e.nx * e.ny));
    glDisable(GL_TEXTURE_RECTANGLE);
    out.end();
}

bool MultiPassRenderer::render(Scene& scene, RenderView& view) {
    const int w = static_cast<int>(view.viewWidth);
    const int h = static_cast<int>(view.viewHeight);
    const bool multisample = glFeatures().multisampleBlitAvailable;
    // Where multisampling is available, an interactive view at level 4 gets 3 samples and one at
    // level 1 gets none. Final renders get none and use jittered passes.
    const int samples = multisample && view.isFinalRender == 0 ? view.antiAliasLevel - 1 : 0;
    const bool keep = composeTarget_ != nullptr && composeTarget_->valid() &&
                      composeTarget_->width() == w && composeTarget_->height() == h &&
                      mainTarget_ != nullptr && mainTarget_->samples() == samples;
    // A change of size or sample count drops everything, the effects included. That is why the
    // effects below need to compare only their pass counts before they are used again.
    if (!keep) release();

    const bool blur = view.motionBlurPasses > 1 && view.motionBlurShutter > 0.0;
    const bool focus = view.depthOfFieldSamples > 1.0;
    // Interactive views with multisampling take their anti-aliasing from the samples instead.
    const bool antiAlias = view.antiAliasLevel > 1 && (view.isFinalRender != 0 || !multisample);
    // Effects this frame does not use give up their targets instead of holding them until the next
    // release.
    if (!blur) motionBlur_.reset();
    if (!focus) depthOfField_.reset();
    if (!antiAlias) antiAlias_.reset();

    if (mainTarget_ == nullptr) {
        mainTarget_ = std::make_unique<OffscreenTarget>();
        if (!mainTarget_->create(w, h, 8, true, samples)) return false;
    }
    // The list is rebuilt for each picture, and the order of the pushes is the nesting order: the
    // first one in is the outermost.
    effects_.clear();
    if (blur) {
        if (motionBlur_ == nullptr || motionBlur_->nx != view.motionBlurPasses)
            motionBlur_ =
                std::make_unique<MotionBlurMultiPassGL>(w, h, view.motionBlurPasses, &time_);
        effects_.push_back(motionBlur_.get());
    }
    if (focus) {
        // The fraction is dropped: 3.7 gives n = 3, hence 3 x 3 = 9 passes.
        const int n = static_cast<int>(view.depthOfFieldSamples);
        if (depthOfField_ == nullptr || depthOfField_->nx != n)
            depthOfField_ = std::make_unique<DepthOfFieldMultiPassGL>(w, h, n, n);
        effects_.push_back(depthOfField_.get());
    }
    if (antiAlias) {
        const int n = view.antiAliasLevel;
        if (antiAlias_ == nullptr || antiAlias_->nx != n)
            antiAlias_ = std::make_unique<AntiAliasMultiPassGL>(w, h, n, n);
        effects_.push_back(antiAlias_.get());
    }
    for (MultiPassGL* e : effects_) {
        if (!e->valid()) return false;
    }

    if (effects_.empty()) {
        renderPass(scene, view, mainTarget_.get());
    } else {
        mainTarget_->begin(true);
        mainTarget_->end();
        accumulatePasses(0, scene, view, *mainTarget_);
    }

    if (composeTarget_ == nullptr) {
        composeTarget_ = std::make_unique<OffscreenTarget>();
        // Made without samples, since glReadPixels cannot read a multisampled frame buffer
        // directly, and the main target may be one.
        if (!composeTarget_->create(w, h, 8, false, 0)) return false;
    }
    composeTarget_->begin(true);
    // Replacing takes the texels as they are, whatever current colour the scene drawing left
    // behind.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    mainTarget_->bindAsTexture();
    drawQuad(w, h);
    glDisable(GL_TEXTURE_RECTANGLE);
    // The context outlives this picture: the next one starts from the default mode.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    composeTarget_->end();
    return true;
}

bool MultiPassRenderer::readComposite(GLFrame& frame) {
    const int w = composeTarget_->width();
    const int h = composeTarget_->height();
    std::vector<unsigned char> bytes(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, composeTarget_->framebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    frame.width = w;
    frame.height = h;
    frame.rgba.resize(bytes.size());
    // GL reads bottom row first; frames keep the top line in row 0.
    for (int row = 0; row < h; ++row) {
        const unsigned char* in = bytes.data() + static_cast<size_t>(row) * w * 4;
        // With h = 4, GL's row 0 goes to frame row 3 and its row 3 to frame row 0. Each byte
        // becomes a float from 0 to 1, so 255 turns into 1.
        float* out = frame.rgba.data() + static_cast<size_t>(h - 1 - row) * w * 4;
        for (int k = 0; k < w * 4; ++k)
            out[k] = in[k] * (1.0f / 255.0f);
    }
    return true;
}

int MultiPassRenderer::renderToImage(GLFrame& frame, Scene& scene, const RenderView& source,
                                     std::string* why) {
    GLContextScope scope;
    if (!loadGLExtensions(why)) return -1;
    if (makeSharedCurrent() == nullptr) {
        if (why != nullptr) *why = "the OpenGL context is lost";
        return -1;
    }
    if (!glFeatures().framebufferObjectsUsable) {
        if (why != nullptr) *why = "frame-buffer objects are not supported";
        return -1;
    }
    leaveOldFamily();
    // Works on a copy, because the passes write jitter and the shadow texture into the view while
    // the caller's is const.
    RenderView view = source;
    // Sizes are cut to whole pixels in render(), so 0.5 would become a target of width 0.
    if (view.viewWidth < 1.0 || view.viewHeight < 1.0) {
        if (why != nullptr) *why = "the frame has no pixels";
        return -1;
    }
    if (!render(scene, view)) {
        // Drops whatever was made before the failure, so the next call does not start from a
        // partly built set.
        release();
        if (why != nullptr) *why = "the off-screen targets could not be made";
        return -1;
    }
    GLFrame first;
    readComposite(first);
    // Any value other than 4 costs a second full render, half a frame on, which is woven into the
    // first.
    if (view.renderFields != 4) {
        // The second field half a frame later; alternate rows come from it.
        SceneAnimation* animation = time_.animation;
        const double base = animation != nullptr ? animation->currentFrame(scene) : 0.0;
        if (animation != nullptr) animation->updateAnimation(scene, base + 0.5);
        if (!render(scene, view)) {
            release();
            if (why != nullptr) *why = "the off-screen targets could not be made";
            return -1;
        }
        GLFrame second;
        readComposite(second);
        // Rows counted from the bottom: even ones for field order 6, odd ones otherwise.
        const int h = first.height;
        const size_t rowFloats = static_cast<size_t>(first.width) * 4;
        // With h = 4, field order 6 takes rows 0 and 2 from the bottom, stored as rows 3 and 1;
        // the other orders take rows 1 and 3 from the bottom, stored as rows 2 and 0.
        for (int fromBottom = view.renderFields == 6 ? 0 : 1; fromBottom < h; fromBottom += 2) {
            const size_t at = static_cast<size_t>(h - 1 - fromBottom) * rowFloats;
            std::copy(second.rgba.begin() + static_cast<std::ptrdiff_t>(at),
                      second.rgba.begin() + static_cast<std::ptrdiff_t>(at + rowFloats),
                      first.rgba.begin() + static_cast<std::ptrdiff_t>(at));
        }
        if (animation != nullptr) {
            // Both calls are made so that the scene is evaluated at the base frame again and not
            // left half a frame later.
            animation->setCurrentFrame(scene, base);
            animation->updateAnimation(scene, base);
        }
    }
    // The caller's frame is written here and nowhere earlier, which leaves it untouched on each
    // failure above.
    frame = std::move(first);
    // Textures of materials this frame did not draw (freed ones among them) go.
    dropUnusedMaterialTextures();
    return 0;
}

std::array<CompositeCorner, 4> windowCompositeQuad(CompositeKind kind, int width, int height) {
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // A frame buffer's texture holds the picture's top row at t = h, a pixel buffer's at t = 0.
    const float top = kind == CompositeKind::framebuffer ? h : 0.0f;
    // For h = 480 a frame buffer gives top = 480 and bottom = 0, a pixel buffer top = 0 and bottom
    // = 480; the window positions are the same for both, so the flip lies in t alone.
    const float bottom = h - top;
    return {
        {{0.0f, h, 0.0f, top}, {w, h, w, top}, {w, 0.0f, w, bottom}, {0.0f, 0.0f, 0.0f, bottom}}};
}

OffscreenTarget* MultiPassRenderer::windowPassTarget(int width, int height) {
    // A few sizes are kept: the viewports of a layout and the panels' views.
    return keptTargetOfSize(windowPassTargets_, width, height, 8);
}

bool MultiPassRenderer::renderWindowPicture(Scene& scene, RenderView& view, bool highQuality,
                                            const std::function<bool(OffscreenTarget&)>& read,
                                            std::string* why) {
    if (!loadGLExtensions(why)) return false;
    if (makeSharedCurrent() == nullptr) {
        if (why != nullptr) *why = "the OpenGL context is lost";
        return false;
    }
    if (!glFeatures().framebufferObjectsUsable) {
        if (why != nullptr) *why = "frame-buffer objects are not supported";
        return false;
    }
    leaveOldFamily();
    const int w = static_cast<int>(view.viewWidth);
    const int h = static_cast<int>(view.viewHeight);
    bool done = false;
    if (highQuality) {
        // `read` runs while the shared context is still current and only after a successful
        // render, when composeTarget_ is sure to exist.
        done = render(scene, view) && read(*composeTarget_);
    } else if (slices_ != nullptr) {
        WindowSlices& slices = *slices_;
        std::unique_ptr<OffscreenTarget>& target = slices.target;
        if (target == nullptr || !target->valid() || target->width() != w ||
            target->height() != h) {
            // Slices drawn into a target that is gone begin again in the new one.
            slices.restart();
            target = std::make_unique<OffscreenTarget>();
            // A target that could not be created is let go, so the checks below see null and the
            // call ends as a failure.
            if (!target->create(w, h, 8, true, 0)) target.reset();
        }
        if (target != nullptr && slices.finished()) {
            // The picture is whole: read again, not drawn over.
            done = read(*target);
        } else if (target != nullptr) {
            // Clearing belongs to the first slice; later ones must add to what is already in the
            // target.
            renderPass(scene, view, target.get(), slices.scene.nextDrawing == 0);
            // An unfinished picture counts as done without being read, so the caller has to ask
            // finished() before it uses any pixels.
            done = !slices.finished() || read(*target);
        }
        if (!done) slices.restart();
    } else {
        // The window's context shares no objects with the family the scene's programs and
        // textures live in: the pass is drawn there and comes to the window as a picture.
        if (OffscreenTarget* target = windowPassTarget(w, h)) {
            renderPass(scene, view, target);
            done = read(*target);
        }
    }
    if (!done) {
        release();
        if (why != nullptr) *why = "the off-screen targets could not be made";
        return false;
    }
    // A picture's materials are known once its last slice is drawn.
    if (slices_ == nullptr || slices_->finished()) dropUnusedMaterialTextures();
    return true;
}

int MultiPassRenderer::renderToWindow(GLDrawingWindow& window, Scene& scene, RenderView& view,
                                      bool backBuffer, bool highQuality, std::string* why) {
    if (window.drawingHidden()) return 0;
    int w = 0;
    int h = 0;
    window.drawingSize(&w, &h);
    if (w <= 0 || h <= 0) {
        if (why != nullptr) *why = "the window has no pixels";
        return -1;
    }
    // The window decides the picture's size: the view's width and height are overwritten before
    // anything is drawn.
    view.viewWidth = w;
    view.viewHeight = h;
    // Read straight into the window's own pixels where it offers them: no picture of the
    // window's size is made, converted and copied on the way.
    int stride = 0;
    if (uint8_t* memory = window.pictureMemory(w, h, &stride)) {
        {
            // The inner block ends the scope, and with it the hold on the shared context, before
            // the window is asked to show its pixels.
            GLContextScope scope;
            const auto read = [&](OffscreenTarget& target) {
                return target.readWindowPixels(memory, w, h, stride);
            };
            if (!renderWindowPicture(scene, view, highQuality, read, why)) return -1;
        }
        if (slices_ != nullptr && !slices_->finished()) return 0;
        // If the window declines, the code below makes the picture again through a buffer of its
        // own. Finished slices are then read a second time from their target, not redrawn.
        if (window.showPictureMemory(w, h)) return 0;
    }
    // Kept between drawings: a drag draws the same sizes again and again.
    std::vector<unsigned char>& pixels = windowPixels_;
    {
        GLContextScope scope;
        const auto read = [&](OffscreenTarget& target) {
            return target.readPixels(pixels) && !pixels.empty();
        };
        if (!renderWindowPicture(scene, view, highQuality, read, why)) {
            pixels.clear();
            return -1;
        }
    }
    if (slices_ != nullptr && !slices_->finished()) return 0;
    // Handing the pixels over needs no drawing in the window's own context; what follows is the
    // fallback that draws them there as a texture.
    if (window.showPicture(pixels.data(), w, h)) return 0;
    if (!window.beginWindowDrawing()) {
        if (why != nullptr) *why = "the window has no OpenGL context";
        return -1;
    }
    glViewport(0, 0, w, h);
    if (backBuffer) glDrawBuffer(GL_BACK);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The window's context keeps its own state, so whatever could alter a plain copy is set here:
    // blending, depth test, fragment program, matrices, colour mask and current colour.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel with y = 0 at the bottom, matching the corners from
    // windowCompositeQuad().
    glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    // The composite's picture, rows from the bottom as its frame buffer held them.
    GLuint texture = genTexture();
    glBindTexture(GL_TEXTURE_RECTANGLE, texture);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    glEnable(GL_TEXTURE_RECTANGLE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBegin(GL_QUADS);
    for (const CompositeCorner& c : windowCompositeQuad(CompositeKind::framebuffer, w, h)) {
        glTexCoord2f(c.s, c.t);
        glVertex2f(c.x, c.y);
    }
    glEnd();
    glDisable(GL_TEXTURE_RECTANGLE);
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    // The texture serves this one drawing and is deleted while the window's context, which holds
    // it, is still current.
    deleteTexture(texture);

    window.endWindowDrawing(true);
    return 0;
}

int MultiPassRenderer::renderWindowSlice(GLDrawingWindow& window, Scene& scene, RenderView& view,
                                         WindowSlices& slices, std::string* why) {
    // slices_ is what makes renderPass() and renderWindowPicture() work in slices. It is set for
    // this call alone, so other pictures from the same renderer are drawn whole, and `slices` need
    // not outlive the call on the renderer's account.
    slices_ = &slices;
    const int result = renderToWindow(window, scene, view, true, false, why);
    slices_ = nullptr;
    return result;
}
