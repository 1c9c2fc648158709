#include "render/gl/scene_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "core/box3.h"
#include "geometry/packed_obj_db.h"
#include "materials/material_channel_color.h"
#include "materials/material_channel_highlight.h"
#include "materials/material_stack.h"
#include "materials/material_x.h"
#include "render/gl/background_plane.h"
#include "render/gl/camera_projection.h"
#include "render/gl/editor_marks.h"
#include "render/gl/frame_overlays.h"
#include "render/gl/gl_calls.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/gl_shadow_map.h"
#include "render/gl/glsl_program.h"
#include "render/gl/hud_marks.h"
#include "render/gl/light_icons.h"
#include "render/gl/offline_frame.h"
#include "render/gl/selection_marks.h"
#include "render/gl/wireframe_edges.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/object.h"
#include "scene/render_view.h"
#include "scene/scene.h"

namespace {

constexpr int kMaterialTextureSide = 64;

void uniformMatrix(GLuint program, const char* name, const Matrix4& m);
void uniform1f(GLuint program, const char* name, double value);
void uniform1i(GLuint program, const char* name, int value);

const GLShadowBinding*& activeShadow() {
    static const GLShadowBinding* binding = nullptr;
    return binding;
}

// The shadow uniforms: the light's matrix, kind and range, and the filter taps; or no shadow.
void bindShadowUniforms(GLuint program, bool finalRender) {
    const GLShadowBinding* b = activeShadow();
    const GLSLSettings& settings = glslSettings();
    const bool wanted = finalRender ? settings.finalShaderShadows : settings.draftShaderShadows;
    if (b == nullptr || b->map == nullptr || b->depthTexture == 0 || !wanted) {
        uniform1i(program, "shad_light_index", 0);
        return;
    }
    const GLShadowMap& m = *b->map;
    uniformMatrix(program, "shad_matrix", m.lightMatrix);
    uniform1i(program, "shad_light_index", b->glLight);
    uniform1f(program, "shad_darkness", 1.0 - b->darkness);
    uniform1f(program, "shadLx", m.left);
    uniform1f(program, "shadLy", m.bottom);
    uniform1f(program, "shadDx", m.right - m.left);
    uniform1f(program, "shadDy", m.top - m.bottom);
    uniform1f(program, "shadFocal", m.directional ? 0.0 : m.lensFactor);
    uniform1f(program, "shadDepth", m.clipFar - m.clipNear);
    uniform1f(program, "shadNear", m.clipNear);
    uniform1f(program, "shadFar", m.clipFar);
    const int half = m.filterSize / 2;
    const double step = 1.0 / b->size;
    uniform1i(program, "shadFilterSize", half);
    uniform1i(program, "shadFilterSize2", 2 * half);
    uniform1i(program, "shadFilterSize2p1", 2 * half + 1);
    uniform1f(program, "shadFilterScaleOffset", step);
    uniform1f(program, "shadFilterScaleOffsetSize", half * step);
    if (half > 0)
        glUniform1fv(glGetUniformLocation(program, "shadFilter"),
                     static_cast<GLsizei>(m.filter.size()), m.filter.data());
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, b->depthTexture);
    glActiveTexture(GL_TEXTURE0);
}

struct MaterialTexture {
    GLuint texture = 0;
    int generation = 0;
};

std::unordered_map<const MaterialX*, MaterialTexture>& materialTextures() {
    static std::unordered_map<const MaterialX*, MaterialTexture> cache;
    return cache;
}

// The colour channel sampled over the unit square, straight RGBA: the texture the program reads
// as the material's colour.
GLuint materialColorTexture(const MaterialX& material) {
    MaterialTexture& entry = materialTextures()[&material];
    if (entry.texture != 0 && entry.generation == glFamilyGeneration()) return entry.texture;
    entry.texture = genTexture();
    entry.generation = glFamilyGeneration();
    const MaterialChannel& channel = material.colorChannel(0);
    std::vector<float> texels(static_cast<size_t>(kMaterialTextureSide * kMaterialTextureSide) * 4);
    float flat[4];
    material.color(flat);
    const bool plain = channel.isEmpty();
    for (int y = 0; y < kMaterialTextureSide; ++y) {
        for (int x = 0; x < kMaterialTextureSide; ++x) {
            float* out = texels.data() + (static_cast<size_t>(y) * kMaterialTextureSide + x) * 4;
            if (plain) {
                std::copy(flat, flat + 4, out);
                continue;
            }
            const double u = (x + 0.5) / kMaterialTextureSide;
            const double v = (y + 0.5) / kMaterialTextureSide;
            channel.evaluateAtTexCoord(out, false, u, v, -10.0);
        }
    }
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, kMaterialTextureSide, kMaterialTextureSide, 0,
                 GL_RGBA, GL_FLOAT, texels.data());
    return entry.texture;
}

void loadMatrix(const Matrix4& m) {
    glLoadMatrixd(m.m);
}

void uniformMatrix(GLuint program, const char* name, const Matrix4& m) {
    float f[16];
    for (int i = 0; i < 16; ++i)
        f[i] = static_cast<float>(m.m[i]);
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, f);
}

void uniform1f(GLuint program, const char* name, double value) {
    glUniform1f(glGetUniformLocation(program, name), static_cast<float>(value));
}

void uniform1i(GLuint program, const char* name, int value) {
    glUniform1i(glGetUniformLocation(program, name), value);
}

// Fixed state and clear of a frame.
void setupFrameState(const RenderView& view) {
    float clear[4];
    frameClearColor(view, clear);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthRange(0.0, 1.0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
    glDisable(GL_TEXTURE_RECTANGLE);
}

void setupGLLight(Light* light, int index, const RenderView& view, bool shaders) {
    const GLenum id = static_cast<GLenum>(GL_LIGHT0 + index);
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const LightType type = light != nullptr ? light->lightType() : LightType::ambient;
    if (light == nullptr || !light->isVisibleInherited() || type == LightType::ambient ||
        view.glRenderMode == 0) {
        glLightfv(id, GL_DIFFUSE, none);
        glLightfv(id, GL_SPECULAR, none);
        return;
    }
    glPushMatrix();
    glMultMatrixd(light->worldMatrix().m);
    const float position[4] = {0.0f, 0.0f, 1.0f, type == LightType::directional ? 0.0f : 1.0f};
    glLightfv(id, GL_POSITION, position);
    if (type == LightType::spot) {
        double inner = 0.0;
        double outer = 0.0;
        light->angles(1, inner, outer);
        const float direction[3] = {0.0f, 0.0f, -1.0f};
        glLightfv(id, GL_SPOT_DIRECTION, direction);
        double exponent = 0.0;
        double cutoff = 180.0;
        spotLightShape(inner, outer, exponent, cutoff);
        glLightf(id, GL_SPOT_CUTOFF, static_cast<float>(cutoff));
        // The program reads the inner cone angle where fixed-function lighting has the exponent.
        glLightf(id, GL_SPOT_EXPONENT, static_cast<float>(shaders ? inner : exponent));
    } else {
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
    }
    glLightfv(id, GL_AMBIENT, none);
    float color[4];
    light->color(color);
    const auto intensity = static_cast<float>(light->intensity());
    float d[4];
    if (shaders) {
        d[0] = color[0];
        d[1] = color[1];
        d[2] = color[2];
        d[3] = intensity;
    } else {
        d[0] = color[0] * intensity;
        d[1] = color[1] * intensity;
        d[2] = color[2] * intensity;
        d[3] = 1.0f;
    }
    glLightfv(id, GL_DIFFUSE, d);
    glLightfv(id, GL_SPECULAR, d);
    glEnable(id);
    glPopMatrix();
}

struct DrawContext {
    Scene* scene = nullptr;
    RenderView* view = nullptr;
    bool shaders = false;
    bool anyAmbient = false;
    float ambient[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int lightTypes[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    Vector3 eye;
    int quality = kQualityPreview;
};

// Material state of one run of elements: the program's uniforms and the colour texture, or a
// flat colour for materials drawn unlit.
void bindMaterial(const DrawContext& c, const MaterialX* material, const Object& object) {
    const double v = c.view->isFinalRender != 0 ? object.opacity() : 1.0;
    if (material == nullptr) {
        if (c.shaders) stopShaderProgram();
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
        glColor4d(0.8, 0.8, 0.8, v);
        return;
    }
    const int style = material->materialStyle();
    const bool responds = material->respondsToLighting(style);
    float color[4];
    material->color(color);
    const double opacity = 1.0 - material->transparency(true);
    const bool unlit = (!responds && !(c.shaders && style == 1)) || style == 3 ||
                       (!c.shaders && style == 4) || style == 2;
    const bool glsl = !unlit && c.view->keepCameraAspect == 0 &&
                      (style == 0 || style == 1 || style == 4 || style == 7) && c.shaders;
    glActiveTexture(GL_TEXTURE0);
    if (unlit || !glsl) {
        if (c.shaders) stopShaderProgram();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_COLOR_MATERIAL);
        if (unlit) {
            glDisable(GL_LIGHTING);
            const float a = color[3];
            glColor4d(color[0] * a, color[1] * a, color[2] * a, v);
        } else {
            glEnable(GL_LIGHTING);
            const float diffuse[4] = {color[0], color[1], color[2],
                                      static_cast<float>(opacity * v)};
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
            const float ambient[4] = {c.ambient[0], c.ambient[1], c.ambient[2], diffuse[3]};
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
        }
        return;
    }
    linkShaderProgram(false);
    const GLuint program = shaderProgram();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, materialColorTexture(*material));
    const float ambient[4] = {c.anyAmbient ? c.ambient[0] : 0.0f,
                              c.anyAmbient ? c.ambient[1] : 0.0f,
                              c.anyAmbient ? c.ambient[2] : 0.0f, static_cast<float>(opacity * v)};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    double sharpness = 0.0;
    double brightness = 0.0;
    material->specular(sharpness, brightness, true);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS,
                static_cast<float>(std::clamp(sharpness, 1.0, 128.0)));
    glUniform3f(glGetUniformLocation(program, "camera_position"), static_cast<float>(c.eye.x),
                static_cast<float>(c.eye.y), static_cast<float>(c.eye.z));
    glUniform1iv(glGetUniformLocation(program, "light_types"), 8, c.lightTypes);
    uniform1i(program, "lighting_amount", responds ? 1 : 0);
    uniform1f(program, "object_visibility", v);
    uniform1f(program, "color_amount", style == 4 ? (c.view->isFinalRender != 0 ? 0.0 : 0.5) : 1.0);
    uniform1f(program, "opacity_amount", opacity);
    uniform1f(program, "specular_amount", material->specularChannel(0).active() ? brightness : 0.0);
    uniform1f(program, "specular_texture_amount", 0.0);
    uniform1f(program, "bump_amount", 0.0);
    uniform1f(program, "reflection_amount", 0.0);
    uniform1f(program, "fresnel_falloff_start", -1.0);
    uniform1f(program, "shadOffset", glslSettings().shadowOffset);
    bindShadowUniforms(program, c.view->isFinalRender != 0);
}

// Draws the polygons of one object, one material run at a time. Indices and counts out of the
// mesh's range are skipped.
void drawObject(const DrawContext& c, Object& object, bool depthOnly = false) {
    PackedObjDB* mesh = object.geometryAt(c.quality, nullptr);
    if (mesh == nullptr || mesh->vertexCount() == 0 || mesh->elementCount() == 0) return;
    const Matrix4 world = object.worldMatrix();
    glPushMatrix();
    glMultMatrixd(world.m);
    if (c.shaders && !depthOnly) {
        linkShaderProgram(false);
        const GLuint program = shaderProgram();
        uniformMatrix(program, "modelview_matrix", world);
        Matrix4 normal = Matrix4::transposeOf(Matrix4::inverseOf(world));
        normal.m[12] = normal.m[13] = normal.m[14] = 0.0;
        normal.m[3] = normal.m[7] = normal.m[11] = 0.0;
        uniformMatrix(program, "normal_matrix", normal);
    }
    const DynArray<PackedVertex>& vertices = mesh->vertices();
    glInterleavedArrays(GL_T2F_N3F_V3F, 0, vertices.data());
    const DynArray<int32_t>& indices = mesh->indexList();
    const int vertexCount = mesh->vertexCount();
    const PartMaterialStack* bound = nullptr;
    const MaterialX* boundMaterial = nullptr;
    bool first = true;
    for (int e = 0; e < mesh->elementCount(); ++e) {
        const PackedElement* element = mesh->elementRecord(e);
        if (element == nullptr || element->kind != 0 || element->count < 3 || element->first < 0 ||
            static_cast<int64_t>(element->first) + element->count > indices.count())
            continue;
        const int32_t* run = indices.data() + element->first;
        bool bad = false;
        for (int k = 0; k < element->count; ++k)
            bad |= run[k] < 0 || run[k] >= vertexCount;
        if (bad) continue;
        const PartMaterialStack* stack =
            depthOnly ? nullptr : object.materialStackOfElement(e, true, c.quality);
        if (!depthOnly && (first || stack != bound)) {
            first = false;
            bound = stack;
            const auto* materials = dynamic_cast<const MaterialStack*>(stack);
            const MaterialX* material =
                materials != nullptr ? dynamic_cast<const MaterialX*>(materials->firstMaterial())
                                     : nullptr;
            bindMaterial(c, material, object);
            boundMaterial = material;
        }
        const int style = boundMaterial != nullptr ? boundMaterial->materialStyle() : 0;
        if (!depthOnly && (style == 5 || style == 6)) {
            // Line styles draw the polygon's edges; each line takes its first vertex's normal.
            const std::vector<uint32_t> pairs =
                wireframeEdgePairs(*element, indices.data(), indices.count(), vertexCount, nullptr);
            glLineWidth(static_cast<float>(boundMaterial->lineWidth()));
            glBegin(GL_LINES);
            for (size_t k = 0; k < pairs.size(); k += 2) {
                const PackedVertex& a = vertices[static_cast<int>(pairs[k])];
                const PackedVertex& b = vertices[static_cast<int>(pairs[k + 1])];
                glNormal3f(a.nx, a.ny, a.nz);
                glTexCoord2f(a.u, a.v);
                glVertex3f(a.x, a.y, a.z);
                glTexCoord2f(b.u, b.v);
                glVertex3f(b.x, b.y, b.z);
            }
            glEnd();
            glLineWidth(1.0f);
            continue;
        }
        glDrawElements(GL_TRIANGLE_FAN, element->count, GL_UNSIGNED_INT, run);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glPopMatrix();
}

bool seeThrough(Object& object, const RenderView& view) {
    return view.isFinalRender != 0 && object.opacity() < 1.0;
}

}  // namespace

bool isCulled(Camera& camera, Object& object, const RenderView& view, int quality) {
    Box3 box;
    if (view.drawInLocalSpace != 0)
        object.localBounds(box, quality);
    else
        object.worldBounds(box, quality);
    // The pivot belongs to what the view shows of the object.
    box.include(object.worldMatrix().translation());
    if (camera.boxInFrustum(box)) return false;
    if (isTextBlockNull(&object)) return false;
    const bool proper = box.xMax > box.xMin && box.yMax > box.yMin && box.zMax > box.zMin;
    if (proper) return true;
    return !(view.drawInLocalSpace != 0 && view.is2DView != 0);
}

int glLightIndexOfSceneLight(Scene& scene, int lightIndex) {
    int next = 1;
    for (int i = 0; i < scene.lightCount(); ++i) {
        Light* light = scene.light(i);
        const bool ambient = light == nullptr || light->lightType() == LightType::ambient;
        if (i == lightIndex) return ambient || next > 7 ? -1 : next;
        if (!ambient) ++next;
    }
    return -1;
}

int drawScene(Scene& scene, RenderView& view) {
    Camera* camera = viewCamera(&scene, view);
    if (camera == nullptr) return -1;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // World units per pixel and the visible rectangle of an orthographic view, which the 2D
    // overlays size themselves by; all zero for a perspective one.
    if (camera->projection() != CameraProjection::perspective) {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        const double aspect =
            viewport[3] > 0 ? static_cast<double>(viewport[2]) / viewport[3] : 1.0;
        const double w = camera->orthoWidth();
        const Vector3 at = camera->worldMatrix().translation();
        view.worldPerPixel = view.viewHeight > 0.0 ? (w / aspect) / view.viewHeight : 1.0;
        view.visibleRect[0] = at.x - w / 2.0;
        view.visibleRect[1] = at.x + w / 2.0;
        view.visibleRect[2] = at.y - (w / aspect) / 2.0;
        view.visibleRect[3] = at.y + (w / aspect) / 2.0;
    } else {
        view.worldPerPixel = 0.0;
        for (double& v : view.visibleRect)
            v = 0.0;
    }
    glDisable(GL_BLEND);
    FrameProjection projection = computeCameraProjection(view, *camera);
    if (!projection.viewInverted) {
        // A camera that cannot be inverted would draw from nowhere: draw nothing.
        glPopAttrib();
        return -1;
    }
    if (view.clearBackground != 0) setupFrameState(view);
    glMatrixMode(GL_PROJECTION);
    loadMatrix(projection.projection);
    glMatrixMode(GL_MODELVIEW);
    loadMatrix(projection.view);
    glEnable(GL_NORMALIZE);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE);

    drawBackgroundPlane(scene, view);
    if (view.showGrid != 0 && view.isProfileView == 0) drawGrid2D(view);
    if (view.showHelpers != 0) drawFloor(view);
    drawRenderCameraIcon(scene, view);

    DrawContext c;
    c.scene = &scene;
    c.view = &view;
    c.shaders = shadersEnabledFor(view.isFinalRender != 0);
    c.eye = camera->worldMatrix().translation();
    c.quality = view.is2DView != 0 ? kQualityPreview2D
                                   : (view.isFinalRender != 0 ? kQualityRender : kQualityPreview);
    for (int i = 0; i < 8; ++i)
        glDisable(static_cast<GLenum>(GL_LIGHT0 + i));
    for (int i = 0; i < scene.lightCount(); ++i) {
        Light* light = scene.light(i);
        if (light == nullptr) continue;
        if (light->isVisibleInherited() && light->lightType() == LightType::ambient) {
            float color[4];
            light->color(color);
            for (int k = 0; k < 4; ++k)
                c.ambient[k] += color[k] * static_cast<float>(light->intensity());
            c.anyAmbient = true;
        }
        const int index = glLightIndexOfSceneLight(scene, i);
        if (index < 0) continue;
        setupGLLight(light, index, view, c.shaders);
        if (light->isVisibleInherited() && view.glRenderMode != 0)
            c.lightTypes[index] = static_cast<int>(light->lightType());
    }

    // Objects: opaque ones first with depth writes, then the see-through ones blended.
    std::vector<Object*> opaque;
    std::vector<Object*> transparent;
    for (int i = 0; i < scene.objectCount(); ++i) {
        Object* object = scene.object(i);
        if (object == nullptr || isNullObject(object)) continue;
        if (view.is2DView == 0 && !object->isDrawn()) continue;
        if (view.is2DView == 0 && view.isProfileView == 0 &&
            isCulled(*camera, *object, view, c.quality))
            continue;
        (seeThrough(*object, view) && view.glRenderMode != 0 ? transparent : opaque)
            .push_back(object);
    }
    if (view.drawObjects != 0) {
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        for (Object* object : opaque)
            drawObject(c, *object);
        if (!transparent.empty()) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            for (Object* object : transparent)
                drawObject(c, *object);
        }
        if (c.shaders) stopShaderProgram();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    drawLightIcons(scene, view);
    // Selection boxes belong to the views that show helpers or object markers.
    const bool boxes = view.showHelpers != 0 || view.showObjectMarkers != 0;
    for (int i = 0; i < scene.objectCount() && boxes; ++i) {
        Object* object = scene.object(i);
        if (object != nullptr) drawObjectSelectionBox(*object, view, c.quality, false);
    }
    if (view.showWind != 0 && view.isFinalRender == 0) drawWindIndicator(view, view.windDirection);
    if (view.is2DView != 0) drawEditedShape(view, false);
    // Window-space overlays over the finished picture.
    if (view.showViewBorder != 0) drawViewBorder(view);
    if (view.isEditorView != 0) drawFrameGuides(view);
    drawSketchLine(view);
    drawStroke(view);
    drawToolRectangles(view);
    if (view.isEditorView != 0 || view.opaqueLetterbox != 0) drawLetterboxMask(view);
    if (view.showSelectionLabel != 0 || view.showViewName != 0 || view.showPlaybackLabel != 0 ||
        view.labelText.c_str()[0] != '\0') {
        HudTexts hud;
        hud.label =
            hudLabel(view, false, view.showSelectionLabel != 0 ? selectionLabel(scene) : "");
        drawHud(view, hud);
    }
    glPopAttrib();
    return 0;
}

std::string selectionLabel(Scene& scene) {
    std::vector<HudMember> members;
    for (int i = 0; i < scene.objectCount(); ++i) {
        const Object* object = scene.object(i);
        if (object == nullptr) continue;
        const DAGNode* parent = object->parent();
        members.push_back(
            {object->name(), object->isSelected(), parent != nullptr && parent->isSelected()});
    }
    return hudSelectionLabel(members);
}

int drawSceneForView(Scene& scene, RenderView& view) {
    Camera* camera = viewCamera(&scene, view);
    if (camera == nullptr) return -1;
    view.eyePosition = camera->worldMatrix().translation();
    return drawScene(scene, view);
}

void setActiveShadow(const GLShadowBinding* binding) {
    activeShadow() = binding;
}

void drawSceneDepth(Scene& scene, const GLShadowMap& map) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glUseProgram(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (map.directional) {
        glOrtho(map.left, map.right, map.bottom, map.top, map.clipNear, map.clipFar);
    } else {
        const double half = map.clipNear * 0.5 / map.lensFactor;
        glFrustum(-half, half, -half, half, map.clipNear, map.clipFar);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(map.lightMatrix.m);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    DrawContext c;
    c.scene = &scene;
    c.quality = kQualityRender;
    for (int i = 0; i < scene.objectCount(); ++i) {
        Object* object = scene.object(i);
        if (object == nullptr || isNullObject(object) || !object->isRenderable() ||
            !object->isDrawn())
            continue;
        drawObject(c, *object, true);
    }
    glPopAttrib();
}

void releaseMaterialTextures() {
    auto& cache = materialTextures();
    if (cache.empty()) return;
    GLContextScope scope;
    const bool current = makeSharedCurrent() != nullptr;
    for (auto& [material, entry] : cache) {
        if (current && entry.generation == glFamilyGeneration()) deleteTexture(entry.texture);
    }
    cache.clear();
}
