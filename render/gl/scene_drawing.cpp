#include "render/gl/scene_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/box3.h"
#include "core/invariant_check.h"
#include "core/system_utils.h"
#include "geometry/packed_obj_db.h"
#include "geometry/profile_geometry.h"
#include "materials/material_channel_color.h"
#include "materials/material_channel_highlight.h"
#include "materials/material_stack.h"
#include "materials/material_stack_item.h"
#include "materials/material_x.h"
#include "objects/display_geometry.h"
#include "objects/object_ports.h"
#include "objects/object_x.h"
#include "objects/profile.h"
#include "render/gl/background_plane.h"
#include "render/gl/camera_projection.h"
#include "render/gl/editor_marks.h"
#include "render/gl/frame_overlays.h"
#include "render/gl/gl_calls.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/gl_mesh_buffers.h"
#include "render/gl/gl_shadow_map.h"
#include "render/gl/glsl_program.h"
#include "render/gl/hud_marks.h"
#include "render/gl/light_icons.h"
#include "render/gl/material_textures.h"
#include "render/gl/motion_paths.h"
#include "render/gl/offline_frame.h"
#include "render/gl/selection_marks.h"
#include "render/gl/track_solo.h"
#include "render/gl/view_offline_state.h"
#include "render/gl/view_simulations.h"
#include "render/gl/wireframe_edges.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/object.h"
#include "scene/object_c.h"
#include "scene/progress.h"
#include "scene/render_view.h"
#include "scene/scene.h"

namespace {

void uniformMatrix(GLuint program, const char* name, const Matrix4& m);
void uniform1f(GLuint program, const char* name, double value);
void uniform1i(GLuint program, const char* name, int value);

const GLShadowBinding*& activeShadow() {
    static const GLShadowBinding* binding = nullptr;
    return binding;
}

SceneSlices*& activeSlices() {
    static SceneSlices* slices = nullptr;
    return slices;
}

// What an object's drawing costs the rasteriser: the triangles its polygons make.
int64_t drawnTriangles(const PackedObjDB* mesh) {
    if (mesh == nullptr) return 0;
    return std::max<int64_t>(0, static_cast<int64_t>(mesh->indexList().count()) -
                                    2 * static_cast<int64_t>(mesh->elementCount()));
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
    const double step = shadowTapStep(m.filterSize, b->softness, b->size);
    uniform1i(program, "shadFilterSize", half);
    uniform1i(program, "shadFilterSize2", 2 * half);
    uniform1i(program, "shadFilterSize2p1", 2 * half + 1);
    uniform1f(program, "shadFilterScaleOffset", step);
    uniform1f(program, "shadFilterScaleOffsetSize", half * step);
    // The program's table holds 11 x 11 weights.
    if (half > 0)
        glUniform1fv(glGetUniformLocation(program, "shadFilter"),
                     static_cast<GLsizei>(std::min<size_t>(m.filter.size(), 121)), m.filter.data());
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, b->depthTexture);
    glActiveTexture(GL_TEXTURE0);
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

}  // namespace

void setupFrameState(const RenderView& view, bool clear) {
    float color[4];
    frameClearColor(view, color);
    glClearColor(color[0], color[1], color[2], color[3]);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthRange(0.0, 1.0);
    glClearDepth(1.0);
    if (clear) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
    glDisable(GL_TEXTURE_RECTANGLE);
}

void objectWireColor(const RenderView& view, const Object& object, float out[4]) {
    const float* colour = view.drawingColor(DrawingColor::wire);
    float scale = 1.0f;
    if (view.showHelpers != 0 || view.showObjectMarkers != 0) {
        bool ancestorSelected = false;
        // The root itself is never selected; the nodes between it and the object may be.
        for (const DAGNode* p = object.parent(); p != nullptr && p->parent() != nullptr;
             p = p->parent())
            ancestorSelected |= p->isSelected();
        if (ancestorSelected)
            colour = view.drawingColor(DrawingColor::childSelection);
        else if (object.isFirstSelected())
            colour = view.drawingColor(DrawingColor::primarySelection);
        else if (object.isSelected())
            colour = view.drawingColor(DrawingColor::secondarySelection);
        if (colour != view.drawingColor(DrawingColor::wire)) scale = 0.75f;
    }
    for (int k = 0; k < 3; ++k)
        out[k] = colour[k] * scale;
    out[3] = scale < 1.0f ? 1.0f : colour[3];
}

namespace {

// A 32-row stipple from its repeating row words, first row first.
std::array<uint8_t, 128> stippleRows(const uint32_t* words, int period) {
    std::array<uint8_t, 128> rows{};
    for (int r = 0; r < 32; ++r) {
        const uint32_t w = words[r % period];
        // Each row is four bytes, the leftmost pixels in the first byte's highest bit.
        for (int b = 0; b < 4; ++b)
            rows[static_cast<size_t>(r * 4 + b)] = static_cast<uint8_t>(w >> (24 - 8 * b));
    }
    return rows;
}

}  // namespace

std::array<uint8_t, 128> screenDoorStipple(double opacity) {
    // The repeating row words of each opacity band, first row first.
    static const uint32_t kClear[32] = {
        0x80000000u, 0, 0, 0, 0, 0, 0, 0, 0x00800000u, 0, 0, 0, 0, 0, 0, 0,
        0x00008000u, 0, 0, 0, 0, 0, 0, 0, 0x00000080u, 0, 0, 0, 0, 0, 0, 0};
    static const uint32_t kQuarter[4] = {0x88888888u, 0, 0, 0};
    static const uint32_t kHalf[4] = {0, 0x22222222u, 0, 0x88888888u};
    static const uint32_t kThreeQuarters[4] = {0x55555555u, 0, 0xAAAAAAAAu, 0};
    static const uint32_t kAlmost[2] = {0xAAAAAAAAu, 0x55555555u};
    const uint32_t* words = kAlmost;
    int period = 2;
    if (opacity <= 0.0) {
        words = kClear;
        period = 32;
    } else if (opacity < 0.25) {
        words = kQuarter;
        period = 4;
    } else if (opacity < 0.5) {
        words = kHalf;
        period = 4;
    } else if (opacity < 0.75) {
        words = kThreeQuarters;
        period = 4;
    }
    return stippleRows(words, period);
}

std::array<uint8_t, 128> soloedOffStipple() {
    static const uint32_t kDiagonal[4] = {0x11111111u, 0x22222222u, 0x44444444u, 0x88888888u};
    return stippleRows(kDiagonal, 4);
}

double objectVisibility(const RenderView& view, const Object& object) {
    if (view.is2DView != 0)
        return object.isSelected() ? view.ghostOpacitySelected : view.ghostOpacity;
    return view.isFinalRender != 0 ? object.opacity() : 1.0;
}

void unlitItemColor(int style, const float color[4], double opacity, double v, bool textured,
                    float out[4]) {
    const float a = color[3];
    const auto o = static_cast<float>(opacity * v);
    const auto vf = static_cast<float>(v);
    switch (style) {
        case kStyleMatte:
            out[0] = out[1] = out[2] = out[3] = 1.0f;
            return;
        case kStyleShadowCatcher:
            out[0] = out[1] = out[2] = 0.0f;
            out[3] = 1.0f;
            return;
        case kStyleWireframe:
        case kStyleHiddenLine:
            out[0] = color[0];
            out[1] = color[1];
            out[2] = color[2];
            out[3] = o;
            return;
        default:
            if (textured) {
                // A colour texture's alpha already holds the opacity; the Cartoon ramp has none.
                out[0] = out[1] = out[2] = a;
                out[3] = style == kStyleCartoon ? o : vf;
                return;
            }
            out[0] = color[0] * a;
            out[1] = color[1] * a;
            out[2] = color[2] * a;
            out[3] = vf;
            return;
    }
}

namespace {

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
        light->angles(0, inner, outer);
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

// How the solo switches and the view's member lists mark one drawn object.
struct MemberMarks {
    bool soloedOff = false;    // the diagonal polygon stipple
    bool dashed = false;       // a dashed line stipple as well
    bool outlineFlag = false;  // a 2D view draws no curve points over its outline
};

struct DrawContext {
    Scene* scene = nullptr;
    std::unordered_map<const Object*, MemberMarks> marks;
    RenderView* view = nullptr;
    bool shaders = false;
    bool anyAmbient = false;
    float ambient[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int lightTypes[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    Vector3 eye;
    int quality = kQualityPreview;
    // Where Cartoon materials take their light from (object meshes' cartoon coordinates).
    Vector3 cartoonLight{0.0, 0.0, 1.0};
    // The display mesh each object of the picture was given before the passes.
    std::unordered_map<const Object*, PackedObjDB*> displayMeshes;
};

// The first set's uniforms of a texture-dependent channel and the edge set's (suffix "2").
void bindSetUniforms(GLuint program, const MaterialX& material, bool set0) {
    const char* suffix = set0 ? "" : "2";
    const int base = set0 ? 0 : MaterialX::kSetSize;
    auto name = [suffix](const char* stem) { return std::string(stem) + suffix; };
    double sharpness = 0.0;
    double brightness = 0.0;
    material.specular(sharpness, brightness, set0);
    uniform1f(program, name("opacity_amount").c_str(), 1.0 - material.transparency(set0));
    uniform1f(program, name("specular_amount").c_str(),
              material.specularChannel(set0 ? 0 : 1).active() ? brightness : 0.0);
    uniform1f(program, name("specular_texture_amount").c_str(),
              findMaterialTexture(material, base + 1) != nullptr ? 1.0 : 0.0);
    const MaterialTexture* bump = findMaterialTexture(material, base + 2);
    const float offset[2] = {bump != nullptr ? 1.0f / static_cast<float>(bump->width) : 0.0f,
                             bump != nullptr ? 1.0f / static_cast<float>(bump->height) : 0.0f};
    glUniform2fv(glGetUniformLocation(program, name("bump_offset").c_str()), 1, offset);
    uniform1f(program, name("bump_amount").c_str(),
              offset[0] != 0.0f ? material.bumpAmount(set0) : 0.0);
    uniform1f(program, name("reflection_amount").c_str(),
              material.hasReflectionLayers(set0) ? material.reflectivity(set0) : 0.0);
}

// The four textures of a set on four units from the first.
void bindSetTextures(const MaterialStackItem& item, const MaterialX& material, bool set0,
                     int firstUnit) {
    const int base = set0 ? 0 : MaterialX::kSetSize;
    constexpr int channels[4] = {0, 1, 2, 4};
    for (int k = 0; k < 4; ++k)
        bindMaterialTextureUnit(firstUnit + k, item,
                                findMaterialTexture(material, base + channels[k]));
}

// The first set's specular brightness b as the specular material (b, b, b, b), its sharpness as
// the shininess within what OpenGL takes (1 to 128).
void setSpecularMaterial(const MaterialX& material) {
    double sharpness = 0.0;
    double brightness = 0.0;
    material.specular(sharpness, brightness, true);
    const auto b = static_cast<float>(brightness);
    const float specular[4] = {b, b, b, b};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS,
                static_cast<float>(std::clamp(sharpness, 1.0, 128.0)));
}

// Material state of one run of elements: the program's uniforms and textures, the colour texture
// under fixed-function lighting, or a flat colour for materials drawn unlit.
void bindMaterial(const DrawContext& c, const MaterialStackItem* item, const MaterialX* material,
                  const Object& object) {
    const double v = objectVisibility(*c.view, object);
    if (material == nullptr || item == nullptr) {
        if (c.shaders) stopShaderProgram();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_1D);
        glEnable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
        glColor4d(0.8, 0.8, 0.8, v);
        // No highlight carried over from the object drawn before.
        const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
        return;
    }
    const int style = material->materialStyle();
    const bool responds = material->respondsToLighting(style);
    float color[4];
    material->color(color);
    const double opacity = 1.0 - material->transparency(true);
    const bool unlit = c.view->is2DView != 0 || (!responds && !(c.shaders && style == 1)) ||
                       style == 3 || (!c.shaders && style == 4) || style == 2;
    const bool glsl = !unlit && c.view->keepCameraAspect == 0 &&
                      (style == 0 || style == 1 || style == 4 || style == 7) && c.shaders;
    glActiveTexture(GL_TEXTURE0);
    if (unlit || !glsl) {
        if (c.shaders) stopShaderProgram();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_COLOR_MATERIAL);
        if (unlit && style == kStyleCartoon && c.view->glRenderMode != 0 && c.view->is2DView == 0) {
            // The colour is the ramp's entry at the vertices' light coordinate.
            prepareMaterialTextures(*item, *material, c.shaders);
            const MaterialTexture* ramp = findMaterialTexture(*material, 0);
            if (ramp != nullptr && ramp->oneDimensional) {
                glDisable(GL_LIGHTING);
                float ramped[4];
                unlitItemColor(style, color, opacity, v, true, ramped);
                glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, ramped);
                glColor4fv(ramped);
                glEnable(GL_TEXTURE_1D);
                glBindTexture(GL_TEXTURE_1D, ramp->texture);
                glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                return;
            }
        }
        if (unlit) {
            glDisable(GL_LIGHTING);
            // In the full drawing mode the colour texture gives the colour of every style but
            // the flat ones (Matte, shadow catcher, the line styles).
            const MaterialTexture* texture = nullptr;
            if (c.view->glRenderMode == 2 && style != kStyleMatte && style != kStyleShadowCatcher &&
                style != kStyleWireframe && style != kStyleHiddenLine && style != kStyleCartoon) {
                prepareMaterialTextures(*item, *material, c.shaders);
                texture = findMaterialTexture(*material, 0);
                if (texture != nullptr && texture->oneDimensional) texture = nullptr;
            }
            float flat[4];
            unlitItemColor(style, color, opacity, v, texture != nullptr, flat);
            glColor4fv(flat);
            if (texture != nullptr) {
                glEnable(GL_TEXTURE_2D);
                bindMaterialTextureUnit(kColorUnit, *item, texture);
            }
            return;
        }
        glEnable(GL_LIGHTING);
        const float ambient[4] = {c.ambient[0], c.ambient[1], c.ambient[2],
                                  static_cast<float>(opacity * v)};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
        setSpecularMaterial(*material);
        prepareMaterialTextures(*item, *material, false);
        const MaterialTexture* texture = findMaterialTexture(*material, 0);
        if (c.view->is2DView != 0 || c.view->glRenderMode != 2 || texture == nullptr) {
            const float diffuse[4] = {color[0], color[1], color[2],
                                      static_cast<float>(opacity * v)};
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
            return;
        }
        // The colour comes from the texture, modulated by white lit material.
        const float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        glColor4d(1.0, 1.0, 1.0, v);
        glEnable(GL_TEXTURE_2D);
        bindMaterialTextureUnit(kColorUnit, *item, texture);
        return;
    }
    prepareMaterialTextures(*item, *material, true);
    linkShaderProgram(false);
    const GLuint program = shaderProgram();
    glEnable(GL_TEXTURE_2D);
    bindSetTextures(*item, *material, true, kColorUnit);
    if (style == kStyleFresnel) bindSetTextures(*item, *material, false, kEdgeColorUnit);
    glActiveTexture(GL_TEXTURE0);
    const float ambient[4] = {c.anyAmbient ? c.ambient[0] : 0.0f,
                              c.anyAmbient ? c.ambient[1] : 0.0f,
                              c.anyAmbient ? c.ambient[2] : 0.0f, static_cast<float>(opacity * v)};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    setSpecularMaterial(*material);
    glUniform3f(glGetUniformLocation(program, "camera_position"), static_cast<float>(c.eye.x),
                static_cast<float>(c.eye.y), static_cast<float>(c.eye.z));
    glUniform1iv(glGetUniformLocation(program, "light_types"), 8, c.lightTypes);
    uniform1i(program, "lighting_amount", responds ? 1 : 0);
    uniform1f(program, "object_visibility", v);
    uniform1f(program, "color_amount", style == 4 ? (c.view->isFinalRender != 0 ? 0.0 : 0.5) : 1.0);
    bindSetUniforms(program, *material, true);
    if (style == kStyleFresnel) {
        uniform1f(program, "fresnel_falloff_start", material->fresnelStart());
        uniform1f(program, "fresnel_falloff_end", material->fresnelEnd());
        uniform1f(program, "fresnel_falloff_tightness", material->fresnelBlend());
        bindSetUniforms(program, *material, false);
    } else {
        uniform1f(program, "fresnel_falloff_start", -1.0);
    }
    uniform1f(program, "shadOffset", glslSettings().shadowOffset);
    bindShadowUniforms(program, c.view->isFinalRender != 0);
}

// The passes an object is drawn in.
enum DrawPass {
    kShadowDepth = 0,
    kDepthPrePass = 2,
    kOpaquePass = 3,
    kTransparentPass = 4,
    kReflectionPass = 5
};

// One item of an element's stack and the material it resolves to (none when the item is not
// active or its material is gone).
struct ElementMaterial {
    const MaterialStackItem* item = nullptr;
    const MaterialX* material = nullptr;
};

ElementMaterial stackItemMaterial(const PartMaterialStack* part, int layer) {
    const auto* stack = dynamic_cast<const MaterialStack*>(part);
    ElementMaterial m;
    if (stack == nullptr) return m;
    m.item = stack->item(layer);
    if (m.item != nullptr && m.item->active)
        m.material = dynamic_cast<const MaterialX*>(m.item->material());
    return m;
}

// The stacks of an object's elements. An extruded object answers for its own mesh from the
// element's record (the part names one of its front stacks, the back part on the back side of a
// two-sided object): the stacks are read from the records here, since asking the object for
// each element pulled its mesh through its ports every time, most of the drawing of a title.
// A display copy may order its elements otherwise than the object's own mesh, so its parts come
// from its own records. Other objects are asked.
class ElementStacks {
  public:
    // As the object gives them for its own mesh (own: what geometryAt gave at the quality).
    ElementStacks(Object& object, const PackedObjDB* own, int quality)
        : ElementStacks(object, own, quality,
                        dynamic_cast<ObjectX*>(&object) != nullptr ? kOwnRecords : kAsked) {}
    // Those of the drawn mesh, the object's own or a display copy.
    ElementStacks(Object& object, const PackedObjDB* own, const PackedObjDB& drawn, int quality)
        : ElementStacks(object, &drawn, quality,
                        &drawn != own                                ? kCopyRecords
                        : dynamic_cast<ObjectX*>(&object) != nullptr ? kOwnRecords
                                                                     : kAsked) {}

    const PartMaterialStack* of(int e, bool front) const {
        if (way_ == kAsked) return object_.materialStackOfElement(e, front, quality_);
        const PackedElement* record = mesh_ != nullptr ? mesh_->elementRecord(e) : nullptr;
        int part = 0;
        if (record != nullptr)
            part = twoSided_ && !front ? record->secondMaterial : record->material;
        else if (way_ == kCopyRecords)
            return nullptr;
        return part >= 0 && part < stacks_->count() ? stacks_->at(part) : nullptr;
    }

  private:
    enum Way { kAsked, kOwnRecords, kCopyRecords };
    ElementStacks(Object& object, const PackedObjDB* mesh, int quality, Way way)
        : object_(object),
          mesh_(mesh),
          quality_(quality),
          way_(way),
          twoSided_(object.hasFlag(ObjectFlags::backMaterial)),
          stacks_(way == kAsked ? nullptr : &object.materialSet(true)) {}

    Object& object_;
    const PackedObjDB* mesh_;
    int quality_;
    Way way_;
    bool twoSided_;
    MaterialSet* stacks_;
};

// The object's layers: the largest item count among the stacks its elements use on the drawn
// sides, at least 1.
int layerCount(Object& object, const PackedObjDB* own, const PackedObjDB& mesh, int quality,
               bool backs) {
    const ElementStacks stacks(object, own, quality);
    int count = 1;
    for (int side = 0; side < (backs ? 2 : 1); ++side) {
        const PartMaterialStack* last = nullptr;
        for (int e = 0; e < mesh.elementCount(); ++e) {
            const PartMaterialStack* stack = stacks.of(e, side == 0);
            if (stack == nullptr || stack == last) continue;
            last = stack;
            count = std::max(count, stack->itemCount());
        }
    }
    return count;
}

// The styles the object's materials use, one bit each, and this bit for a see-through material.
constexpr int kSeeThroughBit = 31;

unsigned objectStyles(Object& object, int quality) {
    PackedObjDB* mesh = object.geometryAt(quality, nullptr);
    if (mesh == nullptr) return 0;
    unsigned styles = 0;
    const ElementStacks stacks(object, mesh, quality);
    const PartMaterialStack* last = nullptr;
    for (int e = 0; e < mesh->elementCount(); ++e) {
        const PartMaterialStack* stack = stacks.of(e, true);
        if (stack == last || stack == nullptr) continue;
        last = stack;
        const auto* items = dynamic_cast<const MaterialStack*>(stack);
        // A stack shows through where a material lets light through or an item blends in part.
        if (items != nullptr && items->visibleMaterialHas(0, nullptr))
            styles |= 1u << kSeeThroughBit;
        for (int i = 0; items != nullptr && i < items->itemCount(); ++i) {
            const auto* m = dynamic_cast<const MaterialX*>(items->item(i)->material());
            if (m == nullptr) continue;
            if (m->materialStyle() >= 0 && m->materialStyle() < kSeeThroughBit)
                styles |= 1u << m->materialStyle();
            if (m->transparency(true) > 0.0) styles |= 1u << kSeeThroughBit;
        }
    }
    return styles;
}

// The fixed-function reflection of a material's reflection texture, for the materials the GLSL
// program does not reflect itself; false when there is nothing to reflect.
bool bindReflectionTexture(const DrawContext& c, const ElementMaterial& m, const Object& object) {
    if (m.material == nullptr) return false;
    const int style = m.material->materialStyle();
    const bool programReflects = style == kStyleStandard || style == kStyleAbsolute ||
                                 style == kStyleFresnel || style == kStyleShadowCatcher;
    if (c.view->is2DView == 0 && programReflects && c.shaders) return false;
    prepareMaterialTextures(*m.item, *m.material, c.shaders);
    const MaterialTexture* texture = findMaterialTexture(*m.material, 4);
    if (texture == nullptr) return false;
    glEnable(GL_TEXTURE_2D);
    const double v = c.view->isFinalRender != 0 ? object.opacity() : 1.0;
    const double r = m.material->reflectivity(true) * v;
    glColor4d(r, r, r, r);
    bindMaterialTextureUnit(kColorUnit, *m.item, texture);
    return true;
}

// The 2D view's line over an extruded object: its flattened outline, twice as wide when the
// object is selected and in its ghost opacity; a selected object also shows its curve points.
void drawObjectOutline(const DrawContext& c, Object& object, bool outlineFlag) {
    auto* extruded = dynamic_cast<ObjectX*>(&object);
    if (extruded == nullptr) return;
    Profile* profile = extruded->outlineProfile();
    ProfileGeometry* outline = extruded->flattenedOutline(true, true);
    if (profile == nullptr || outline == nullptr) return;
    const RenderView& view = *c.view;
    const bool selected = object.isSelected();
    const DAGNode* parent = object.parent();
    const bool parentSelected = parent != nullptr && parent->isSelected();
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    if (c.shaders) stopShaderProgram();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // Whole lines pass, whichever pass's alpha test is on.
    glDisable(GL_ALPHA_TEST);
    // The line lies in the face's plane and shows over the object's own surfaces.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(selected ? 2.0f : 1.0f);
    const double opacity = selected ? view.ghostOpacitySelected : view.ghostOpacity;
    drawFlatOutline(profile->outline(), *outline, view, opacity, false, object.isFirstSelected(),
                    parentSelected);
    if (!outlineFlag && view.showCurvePoints != 0 && selected) {
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glLineWidth(1.0f);
        drawCurvePoints(view, profile->outline(), false, false);
    }
    glPopAttrib();
}

// The mesh an object is drawn from: the display mesh the picture gave it, else its own.
PackedObjDB* drawnMesh(const DrawContext& c, Object& object) {
    const auto given = c.displayMeshes.find(&object);
    if (given != c.displayMeshes.end() && given->second != nullptr) return given->second;
    return object.geometryAt(c.quality, nullptr);
}

// Builds the object's display-geometry request for the picture and pulls its display mesh: the
// cartoon coordinates of the light for a Cartoon material, element outlines for the line styles,
// the elements sorted back to front from the eye for a see-through object. An object whose
// request and inputs did not change keeps the mesh it has. The styles are the object's material
// styles when the caller has them (working them out walks every element of the mesh).
void pullDisplayMesh(DrawContext& c, Object& object, const Vector3& eye,
                     const unsigned* known = nullptr) {
    using Request = Object::DisplayGeometrySettings;
    const unsigned styles = known != nullptr ? *known : objectStyles(object, c.quality);
    const bool cartoon = (styles & (1u << kStyleCartoon)) != 0;
    const bool seeThrough =
        objectVisibility(*c.view, object) < 1.0 || (styles & (1u << kSeeThroughBit)) != 0;
    Request request;
    if (cartoon) request.flags |= Request::kCartoon;
    if ((styles & ((1u << kStyleWireframe) | (1u << kStyleHiddenLine))) != 0)
        request.flags |= Request::kTagOutlines;
    if (seeThrough) request.flags |= Request::kSortByDepth;
    request.lightDirection = c.cartoonLight;
    const Matrix4 world = object.worldMatrix();
    request.normalMatrix = world;
    request.rebuildVector = Vector3{15.0, 15.0, 25.0};
    if (seeThrough) request.viewPosition = eye;
    if (cartoon) {
        // Cartoon normals turn into world space by the inverse of the world matrix's rows. The
        // depth sort takes the eye into the object by the inverse of that same matrix, so the
        // eye goes in carried twice by the inverse to arrive where the world matrix puts it.
        const Matrix4 inverse = Matrix4::inverseOf(world);
        request.normalMatrix = inverse;
        if (seeThrough)
            request.viewPosition =
                Matrix4::transformPoint(inverse, Matrix4::transformPoint(inverse, eye));
    }
    DisplayGeometry* geometry = object.displayGeometry(c.quality, &request);
    c.displayMeshes[&object] = geometry != nullptr ? geometry->activeMesh : nullptr;
}

// The plain filled polygons of one object in one state, gathered as triangles and drawn with one
// call: a call per polygon costs the driver its set-up each time, which for a scene of many
// objects was most of a view's drawing. A fan's triangles (first, k, k + 1) are those the driver
// makes of the fan, in the same order.
class FanBatch {
  public:
    FanBatch() { triangles().clear(); }
    FanBatch(const FanBatch&) = delete;
    FanBatch& operator=(const FanBatch&) = delete;
    ~FanBatch() { flush(); }

    void add(const int32_t* run, int count) {
        std::vector<uint32_t>& t = triangles();
        for (int k = 1; k + 1 < count; ++k) {
            t.push_back(static_cast<uint32_t>(run[0]));
            t.push_back(static_cast<uint32_t>(run[k]));
            t.push_back(static_cast<uint32_t>(run[k + 1]));
        }
    }
    // Draws what was gathered; called before any change of the drawing state. The same
    // triangles drawn again come from the driver's kept copy.
    void flush() {
        std::vector<uint32_t>& t = triangles();
        if (t.empty()) return;
        const auto count = static_cast<GLsizei>(t.size());
        if (GLMeshBuffers::shared().bind(GLMeshBuffers::Kind::indices, t.data(),
                                         t.size() * sizeof(uint32_t))) {
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
            GLMeshBuffers::unbind(GLMeshBuffers::Kind::indices);
        } else {
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, t.data());
        }
        t.clear();
    }

  private:
    // One buffer for the drawing thread, kept from object to object.
    static std::vector<uint32_t>& triangles() {
        static std::vector<uint32_t> kept;
        return kept;
    }
};

// The wireframe's polygon outlines of one object, each its own line loop as before, given to the
// driver in one call: a call per polygon was nearly all of a wireframe redraw. The loops read
// the mesh's own index list, from the driver's kept copy when it has one.
class LoopBatch {
  public:
    void add(int32_t first, int count) {
        firsts_.push_back(first);
        counts_.push_back(count);
    }
    void draw(const DynArray<int32_t>& indices) {
        if (counts_.empty()) return;
        const bool kept =
            GLMeshBuffers::shared().bind(GLMeshBuffers::Kind::indices, indices.data(),
                                         static_cast<size_t>(indices.count()) * sizeof(int32_t));
        starts_.clear();
        for (const int32_t first : firsts_) {
            const size_t offset = static_cast<size_t>(first) * sizeof(int32_t);
            starts_.push_back(kept ? reinterpret_cast<const void*>(offset)
                                   : static_cast<const void*>(indices.data() + first));
        }
        glMultiDrawElements(GL_LINE_LOOP, counts_.data(), GL_UNSIGNED_INT, starts_.data(),
                            static_cast<GLsizei>(counts_.size()));
        if (kept) GLMeshBuffers::unbind(GLMeshBuffers::Kind::indices);
        firsts_.clear();
        counts_.clear();
    }

  private:
    std::vector<int32_t> firsts_;
    std::vector<GLsizei> counts_;
    std::vector<const void*> starts_;
};

// One element of the mesh in one pass by its material's style; a plain fill joins the batch.
void drawElement(const DrawContext& c, const PackedObjDB& mesh, const PackedElement& element,
                 const int32_t* run, const MaterialX* material, DrawPass pass, double opacity,
                 FanBatch& batch) {
    // The caller skips elements whose indices leave the mesh: the driver reads them unchecked.
    for (int k = 0; k < element.count; ++k) {
        FF_DCHECK_GE(run[k], 0);
        FF_DCHECK_LT(run[k], mesh.vertexCount());
    }
    const bool finalRender = c.view != nullptr && c.view->isFinalRender != 0;
    const int style = material != nullptr ? material->materialStyle() : kStyleStandard;
    // See-through surfaces wait for the blended pass; so does a shadow catcher under the
    // program, which only darkens what lies beneath it.
    if (pass == kOpaquePass && material != nullptr &&
        (opacity < 1.0 || material->transparency(true) > 0.0 ||
         (style == kStyleShadowCatcher && c.shaders)))
        return;
    // A Matte surface of a final render only hides what lies behind it.
    if (style == kStyleMatte && finalRender && pass != kDepthPrePass && pass != kShadowDepth)
        return;
    if (pass == kDepthPrePass && style == kStyleHiddenLine) {
        batch.flush();
        // The fill that hides the lines behind it, pushed back so that its own lines show.
        const bool fill = material->useHiddenFillMaterial();
        if (fill) {
            float colour[4];
            material->hiddenFillColor(colour);
            glDisable(GL_LIGHTING);
            glColor4fv(colour);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        } else {
            glColor4d(1.0, 1.0, 1.0, 1.0);
        }
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 2.0f);
        glDrawElements(GL_TRIANGLE_FAN, element.count, GL_UNSIGNED_INT, run);
        glDisable(GL_POLYGON_OFFSET_FILL);
        if (fill) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        return;
    }
    if (pass != kShadowDepth && (style == kStyleWireframe || style == kStyleHiddenLine)) {
        batch.flush();
        // Line styles draw the polygon's edges; each line takes its first vertex's normal.
        const DynArray<int32_t>& indices = mesh.indexList();
        const DynArray<PackedVertex>& vertices = mesh.vertices();
        const std::vector<uint32_t> pairs = wireframeEdgePairs(
            element, indices.data(), indices.count(), mesh.vertexCount(), nullptr);
        glLineWidth(static_cast<float>(material->lineWidth()));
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
        return;
    }
    batch.add(run, element.count);
}

// Draws the polygons of one object in one pass, one material run at a time. Indices and counts
// out of the mesh's range are skipped. Returns whether a material of the object asks for the
// fixed-function reflection pass.
bool drawObject(const DrawContext& c, Object& object, DrawPass pass) {
    // A hidden object, or one under a hidden parent, shows only where the view asks for hidden
    // objects too.
    if (c.view != nullptr && c.view->drawHiddenObjects == 0 && !object.isVisibleInherited())
        return false;
    PackedObjDB* mesh = drawnMesh(c, object);
    if (mesh == nullptr || mesh->vertexCount() == 0 || mesh->elementCount() == 0) return false;
    const PackedObjDB* own = object.geometryAt(c.quality, nullptr);
    const Matrix4 world = object.worldMatrix();
    const bool binds = pass == kOpaquePass || pass == kTransparentPass;
    const bool finalRender = c.view != nullptr && c.view->isFinalRender != 0;
    const bool twoD = c.view != nullptr && c.view->is2DView != 0;
    const double opacity = c.view != nullptr ? objectVisibility(*c.view, object) : 1.0;
    // Editor views show a see-through object through a screen door rather than blending it: a
    // 2D view at the ghost opacity of the object's selection state, a 3D view at the object's
    // own opacity, which its lighting leaves aside.
    const double doorOpacity = twoD ? opacity : object.opacity();
    const bool screenDoor = !finalRender && pass != kShadowDepth && c.view != nullptr &&
                            c.view->drawInLocalSpace == 0 && c.view->noScreenDoor == 0 &&
                            doorOpacity < 1.0;
    if (screenDoor) {
        const std::array<uint8_t, 128> rows = screenDoorStipple(doorOpacity);
        glPolygonStipple(rows.data());
        glEnable(GL_POLYGON_STIPPLE);
    }
    const auto marked = pass != kShadowDepth ? c.marks.find(&object) : c.marks.end();
    MemberMarks marks = marked != c.marks.end() ? marked->second : MemberMarks{};
    // The reflection pass follows the timeline's solo alone, not the view's lists.
    if (pass == kReflectionPass && marks.dashed) marks = MemberMarks{};
    if (marks.soloedOff) {
        const std::array<uint8_t, 128> rows = soloedOffStipple();
        glPolygonStipple(rows.data());
        glEnable(GL_POLYGON_STIPPLE);
    }
    if (marks.dashed) {
        glLineStipple(1, 0xAAAA);
        glEnable(GL_LINE_STIPPLE);
    }
    glPushMatrix();
    glMultMatrixd(world.m);
    if (c.shaders && binds) {
        linkShaderProgram(false);
        const GLuint program = shaderProgram();
        uniformMatrix(program, "modelview_matrix", world);
        Matrix4 normal = Matrix4::transposeOf(Matrix4::inverseOf(world));
        normal.m[12] = normal.m[13] = normal.m[14] = 0.0;
        normal.m[3] = normal.m[7] = normal.m[11] = 0.0;
        uniformMatrix(program, "normal_matrix", normal);
    }
    // The vertices come from the driver's kept copy of the same bytes when it has one: sending
    // a scene's meshes again for every picture was most of the driver's share of a redraw.
    const DynArray<PackedVertex>& vertices = mesh->vertices();
    const bool keptVertices =
        GLMeshBuffers::shared().bind(GLMeshBuffers::Kind::vertices, vertices.data(),
                                     static_cast<size_t>(vertices.count()) * sizeof(PackedVertex));
    glInterleavedArrays(GL_T2F_N3F_V3F, 0, keptVertices ? nullptr : vertices.data());
    // The wireframe drawing mode: every polygon's edges in the object's wire colour, unlit; a 2D
    // view draws only the outline then.
    const bool wires = c.view != nullptr && c.view->glRenderMode == 0 && pass != kShadowDepth;
    if (wires) {
        if (c.shaders) stopShaderProgram();
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_1D);
        float wire[4];
        objectWireColor(*c.view, object, wire);
        glColor4fv(wire);
    }
    const bool drawsWires = wires && c.view->is2DView == 0;
    const DynArray<int32_t>& indices = mesh->indexList();
    const int vertexCount = mesh->vertexCount();
    const PartMaterialStack* bound = nullptr;
    ElementMaterial boundMaterial;
    bool accepted = true;
    bool reflection = false;
    // As in the software renderer: faces turned the flagged way are not drawn (both flags: none),
    // and an object whose back faces take the back material draws two sides, front faces with
    // the front parts, then back faces with the back parts.
    const bool hideFront = object.hasFlag(ObjectFlags::warpMediaA);
    const bool hideBack = object.hasFlag(ObjectFlags::warpMediaB);
    const bool twoSided = object.hasFlag(ObjectFlags::backMaterial);
    const bool culls = !wires && (hideFront || hideBack || twoSided);
    const int sides = culls && twoSided ? 2 : 1;
    if (culls) glEnable(GL_CULL_FACE);
    // Later items of a stack are drawn over the earlier ones, layer by layer, each in the state
    // of the pass; depth alone needs only the first.
    const int layers =
        pass == kShadowDepth || wires ? 1 : layerCount(object, own, *mesh, c.quality, sides == 2);
    const ElementStacks stacks(object, own, *mesh, c.quality);
    FanBatch batch;
    LoopBatch loops;
    for (int side = 0; side < sides; ++side) {
        const bool front = side == 0;
        batch.flush();
        if (culls) {
            const bool dropsFront = twoSided ? !front || hideFront : hideFront;
            const bool dropsBack = twoSided ? front || hideBack : hideBack;
            if (dropsFront && dropsBack) continue;
            glCullFace(dropsFront ? GL_FRONT : GL_BACK);
        }
        bool first = true;
        int boundLayer = 0;
        for (int layer = 0; layer < layers; ++layer) {
            for (int e = 0; e < mesh->elementCount(); ++e) {
                const PackedElement* element = mesh->elementRecord(e);
                if (element == nullptr || element->kind != 0 || element->count < 3 ||
                    element->first < 0 ||
                    static_cast<int64_t>(element->first) + element->count > indices.count())
                    continue;
                const int32_t* run = indices.data() + element->first;
                bool bad = false;
                for (int k = 0; k < element->count; ++k)
                    bad |= run[k] < 0 || run[k] >= vertexCount;
                if (bad) continue;
                if (wires) {
                    if (drawsWires) loops.add(element->first, element->count);
                    continue;
                }
                if (pass != kShadowDepth) {
                    const PartMaterialStack* stack = stacks.of(e, front);
                    // The first layer draws a part without a usable item in the default grey;
                    // a later layer draws only the parts whose stacks hold a usable item there.
                    if (layer > 0) {
                        const ElementMaterial m = stackItemMaterial(stack, layer);
                        if (m.item == nullptr || m.material == nullptr) continue;
                    }
                    if (first || stack != bound || layer != boundLayer) {
                        batch.flush();
                        first = false;
                        bound = stack;
                        boundLayer = layer;
                        boundMaterial = stackItemMaterial(stack, layer);
                        accepted = true;
                        if (binds) {
                            bindMaterial(c, boundMaterial.item, boundMaterial.material, object);
                            reflection |= c.view->glRenderMode == 2 &&
                                          boundMaterial.material != nullptr &&
                                          boundMaterial.material->hasReflectionLayers(true);
                        } else if (pass == kReflectionPass) {
                            accepted = bindReflectionTexture(c, boundMaterial, object);
                        }
                    }
                }
                if (!accepted) continue;
                drawElement(c, *mesh, *element, run, boundMaterial.material, pass, opacity, batch);
            }
        }
    }
    batch.flush();
    loops.draw(indices);
    // Client pointers of later drawing are addresses again, not offsets into the kept copy.
    if (keptVertices) GLMeshBuffers::unbind(GLMeshBuffers::Kind::vertices);
    if (culls) glDisable(GL_CULL_FACE);
    if (screenDoor || marks.soloedOff) glDisable(GL_POLYGON_STIPPLE);
    if (marks.dashed) glDisable(GL_LINE_STIPPLE);
    // A 2D view's outline goes over the object's last fill: a see-through one is blended last.
    if (twoD && (pass == kOpaquePass || pass == kTransparentPass)) {
        const bool blended = c.view->glRenderMode != 0 &&
                             needsTransparentPass(objectStyles(object, c.quality),
                                                  objectVisibility(*c.view, object) < 1.0, *c.view);
        if (pass == (blended ? kTransparentPass : kOpaquePass))
            drawObjectOutline(c, object, marks.outlineFlag);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glPopMatrix();
    return reflection;
}

// The reflection pass of one object: its reflection texture as a sphere map added over the
// surfaces the opaque pass drew.
void drawObjectReflectionPass(const DrawContext& c, Object& object) {
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glPushAttrib(GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_CURRENT_BIT);
    glDepthFunc(GL_EQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    drawObject(c, object, kReflectionPass);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPopAttrib();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
}

bool seeThrough(Object& object, const RenderView& view) {
    return objectVisibility(view, object) < 1.0;
}

// Distance from the eye to the centre of the object's bounds; 0 in a 2D view, which keeps
// collection order.
double eyeDistance(Object& object, const RenderView& view, int quality) {
    if (view.is2DView != 0) return 0.0;
    Box3 box;
    if (view.drawInLocalSpace != 0)
        object.localBounds(box, quality);
    else
        object.worldBounds(box, quality);
    const Vector3 centre{(box.xMin + box.xMax) / 2.0, (box.yMin + box.yMax) / 2.0,
                         (box.zMin + box.zMax) / 2.0};
    const Vector3 d{centre.x - view.eyePosition.x, centre.y - view.eyePosition.y,
                    centre.z - view.eyePosition.z};
    const double squared = d.x * d.x + d.y * d.y + d.z * d.z;
    return squared > 0.0 ? std::sqrt(squared) : 0.0;
}

}  // namespace

namespace {

bool selectedParent(const Object& object) {
    const DAGNode* parent = object.parent();
    return parent != nullptr && parent->isSelected();
}

// Text-block nulls and top-level primitives carry a marker only when all pivots are shown.
bool markerExcluded(Object& object, const RenderView& view) {
    return view.showAllPivots == 0 && (isTextBlockNull(&object) || object.isTopLevelPrimitive());
}

}  // namespace

std::vector<PivotMarkerPlan> pivotMarkers(Scene& scene, const std::vector<Object*>& collected,
                                          const RenderView& view, bool playing) {
    std::vector<PivotMarkerPlan> plan;
    if (playing) return plan;
    if (view.showHelpers != 0 && view.showNullMarkers != 0 &&
        (view.isProfileView == 0 || view.editingOutline != 0)) {
        for (Object* object : collected) {
            if (!isNullObject(object) || !object->isSelected() || selectedParent(*object)) continue;
            if (object->childCount(false) == 0 && object->isTopLevel()) continue;
            if (markerExcluded(*object, view)) continue;
            plan.push_back({object, true, 1.0, true, false});
        }
    }
    if (view.isFinalRender == 0 && view.pivotObjectName.c_str()[0] != '\0') {
        Object* object = scene.findObject(view.pivotObjectName.c_str());
        if (object != nullptr && !selectedParent(*object))
            plan.push_back({object, false, 5.0, object->isSelected(), false});
    }
    if (view.showHelpers != 0 && view.showPivots != 0) {
        for (Object* object : collected) {
            if (!object->isSelected() || selectedParent(*object) || markerExcluded(*object, view))
                continue;
            plan.push_back({object, false, 1.0, true, false});
        }
    }
    return plan;
}

bool needsDepthPrePass(unsigned styles, const RenderView& view) {
    return (styles & (1u << kStyleHiddenLine)) != 0 ||
           (view.isFinalRender != 0 && (styles & (1u << kStyleMatte)) != 0);
}

bool needsTransparentPass(unsigned styles, bool objectSeeThrough, const RenderView& view) {
    const bool catcher = (styles & (1u << kStyleShadowCatcher)) != 0;
    if (catcher && shadersEnabledFor(view.isFinalRender != 0)) return true;
    const bool seeThrough = objectSeeThrough || (styles & (1u << kSeeThroughBit)) != 0;
    return seeThrough && !catcher && (styles & (1u << kStyleMatte)) == 0;
}

ObjectPasses sortObjectsIntoPasses(const std::vector<Object*>& objects, const RenderView& view,
                                   int quality) {
    ObjectPasses passes;
    if (view.glRenderMode == 0) {
        for (size_t i = 0; i < objects.size(); ++i)
            passes.opaque.push_back(static_cast<int>(i));
        return passes;
    }
    std::vector<double> distance(objects.size());
    passes.styles.resize(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        Object& object = *objects[i];
        distance[i] = eyeDistance(object, view, quality);
        const int index = static_cast<int>(i);
        const unsigned styles = objectStyles(object, quality);
        passes.styles[i] = styles;
        if (view.keepCameraAspect != 0 || needsDepthPrePass(styles, view))
            passes.depth.push_back(index);
        if (view.keepCameraAspect != 0) continue;
        passes.opaque.push_back(index);
        if (needsTransparentPass(styles, seeThrough(object, view), view))
            passes.transparent.push_back(index);
    }
    auto nearer = [&distance](int a, int b) {
        return distance[static_cast<size_t>(a)] < distance[static_cast<size_t>(b)];
    };
    std::stable_sort(passes.depth.begin(), passes.depth.end(), nearer);
    std::stable_sort(passes.opaque.begin(), passes.opaque.end(), nearer);
    std::stable_sort(passes.transparent.begin(), passes.transparent.end(),
                     [&nearer](int a, int b) { return nearer(b, a); });
    return passes;
}

namespace {

// The change bit of an object whose own simulation is to be redone.
constexpr uint32_t kSimulationChanged = 0x20;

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

namespace {

// The view's solo-off members are drawn soloed off with dashed lines; the flag bytes that go with
// a list, when there is one for each entry, give the outline-selection flags (the member list's
// only for extruded objects in a 2D view).
void markMemberLists(const RenderView& view,
                     std::unordered_map<const Object*, MemberMarks>& marks) {
    const bool soloFlags = view.soloOffStates.count() == view.soloOffMembers.count();
    for (int k = 0; k < view.soloOffMembers.count(); ++k) {
        Object* o = asObject(static_cast<SceneMember*>(view.soloOffMembers[k].target()));
        if (o == nullptr) continue;
        MemberMarks& m = marks[o];
        m.soloedOff = m.dashed = true;
        if (soloFlags) m.outlineFlag = view.soloOffStates[k] != 0;
    }
    if (view.is2DView == 0 || view.objectListStates.count() != view.objectList.count()) return;
    for (int k = 0; k < view.objectList.count(); ++k) {
        Object* o = asObject(static_cast<SceneMember*>(view.objectList[k].target()));
        if (dynamic_cast<ObjectX*>(o) != nullptr)
            marks[o].outlineFlag = view.objectListStates[k] != 0;
    }
}

// Whether any shape of the outline is selected: its edited line is drawn twice as wide then.
bool anyShapeSelected(const InputProfile2* outline) {
    if (outline == nullptr) return false;
    for (int s = 0; s < outline->shapes.count(); ++s)
        if (outline->shapeSelection(s, nullptr)) return true;
    return false;
}

// One edited profile of the bevel-profile view: its flattened line and, when `marked`, its
// corner radii and (as the view asks) its curve points.
void drawEditedProfile(const RenderView& view, Profile& profile, bool marked) {
    InputProfile2* outline = profile.outline();
    ProfileGeometry* flat = profile.flattenedProfile(kQualityPreview2D);
    glLineWidth(anyShapeSelected(outline) ? 2.0f : 1.0f);
    if (flat != nullptr) drawFlatOutline(outline, *flat, view, 1.0, true, true, false);
    glDisable(GL_LINE_STIPPLE);
    if (marked) {
        glDisable(GL_BLEND);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        drawCornerRadii(view, outline, view.cornerToolActive != 0);
        if (view.showCurvePoints != 0) {
            glDisable(GL_BLEND);
            glDisable(GL_ALPHA_TEST);
            glDisable(GL_LIGHTING);
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_TEXTURE_RECTANGLE);
            drawCurvePoints(view, outline, false, false);
        }
    }
    glLineWidth(1.0f);
}

// The bevel-profile view shows, over the first selected extruded object with a style, the face
// outline and the bevel being edited; an inactive bevel is dashed and carries no marks.
void drawProfileViewOutlines(const std::vector<Object*>& collected, const std::vector<int>& opaque,
                             const RenderView& view) {
    for (const int i : opaque) {
        auto* extruded = dynamic_cast<ObjectX*>(collected[static_cast<size_t>(i)]);
        if (extruded == nullptr || !extruded->isSelected() || extruded->style() == nullptr)
            continue;
        glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT |
                     GL_DEPTH_BUFFER_BIT);
        if (view.editingOutline != 0 && view.editedOutline != nullptr)
            drawEditedProfile(view, *view.editedOutline, true);
        if (view.editingBevel != 0 && view.editedBevel != nullptr) {
            if (view.bevelIsActive == 0) {
                glEnable(GL_LINE_STIPPLE);
                glLineStipple(1, 0x0F0F);
            }
            drawEditedProfile(view, *view.editedBevel, view.bevelIsActive != 0);
            if (view.editedHoleBevel != nullptr)
                drawEditedProfile(view, *view.editedHoleBevel, view.bevelIsActive != 0);
        }
        glPopAttrib();
        return;
    }
}

}  // namespace

int drawScene(Scene& scene, RenderView& view, bool withProgress) {
    Camera* camera = viewCamera(&scene, view);
    if (camera == nullptr) return -1;
    SceneSlices* slices = activeSlices();
    const bool firstSlice = slices == nullptr || slices->nextDrawing == 0;
    // However the picture ends, the kept mesh buffers it did not draw from grow older; a slice
    // that leaves objects to the next ends no picture.
    struct PictureEnd {
        bool ends = true;
        ~PictureEnd() {
            if (ends) GLMeshBuffers::shared().endPicture();
        }
    } pictureEnd;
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
    if (view.clearBackground != 0) setupFrameState(view, firstSlice);
    glMatrixMode(GL_PROJECTION);
    loadMatrix(projection.projection);
    glMatrixMode(GL_MODELVIEW);
    loadMatrix(projection.view);
    glEnable(GL_NORMALIZE);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE);

    if (firstSlice) {
        drawBackgroundPlane(scene, view);
        if (view.showGrid != 0) {
            if (view.isProfileView != 0)
                drawProfileEditorGrid(view);
            else
                drawGrid2D(view);
        }
        if (view.showHelpers != 0) drawHelperGeometry(scene, view);
        drawRenderCameraIcon(scene, view);
    }

    DrawContext c;
    c.scene = &scene;
    c.view = &view;
    c.shaders = shadersEnabledFor(view.isFinalRender != 0);
    c.eye = camera->worldMatrix().translation();
    c.quality = view.is2DView != 0 ? kQualityPreview2D
                                   : (view.isFinalRender != 0 ? kQualityRender : kQualityPreview);
    // With two lights or more, Cartoon materials are lit along the second light's z axis.
    if (scene.lightCount() >= 2 && scene.light(1) != nullptr) {
        const Vector3 d =
            Matrix4::transformPoint(scene.light(1)->worldMatrix(), Vector3{0.0, 0.0, 1.0});
        c.cartoonLight = d.length() != 0.0 ? d.normalized() : d;
    }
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

    // Objects into their passes: a depth pre-pass for hidden-line fills and final-render mattes,
    // opaque ones nearest first with depth writes, then the see-through ones blended, farthest
    // first.
    // The view's members when it lists them, else every object the timeline shows now.
    const auto takeCandidates = [&scene, &view] {
        std::vector<Object*> taken;
        if (view.useObjectList != 0) {
            for (const NameHandle& h : view.objectList)
                if (Object* o = asObject(static_cast<SceneMember*>(h.target()))) taken.push_back(o);
            for (const NameHandle& h : view.soloOffMembers)
                if (Object* o = asObject(static_cast<SceneMember*>(h.target()))) taken.push_back(o);
        } else {
            for (int i = 0; i < scene.objectCount(); ++i)
                taken.push_back(scene.object(i));
        }
        return taken;
    };
    std::vector<Object*> candidates = takeCandidates();
    // Objects whose own simulation is to be redone are brought to the drawn frame once their
    // display meshes are pulled. The mark is read before any geometry is asked for, since the
    // request that redoes the simulation clears it; by serial, as the objects are taken again.
    ViewSimulations* simulations = viewSimulations();
    std::unordered_set<uint64_t> simulationChanged;
    if (simulations != nullptr)
        for (Object* object : candidates)
            if (object != nullptr && object->hasChangeBits(kSimulationChanged) &&
                simulations->carriesSimulation(*object))
                simulationChanged.insert(object->serial());
    // A cluster brings its members' meshes up to date before any of them is asked for its own.
    // Its rebuild may delete members and make them anew (a flag read from a file makes its plane
    // afresh) and move them in the scene's list: the clusters are held by name meanwhile, and
    // the candidates are taken again afterwards.
    std::vector<NameHandle> clusters;
    for (Object* object : candidates)
        if (dynamic_cast<ObjectC*>(object) != nullptr) clusters.push_back(object->nameHandle());
    for (const NameHandle& h : clusters)
        if (auto* cluster = dynamic_cast<ObjectC*>(asObject(static_cast<SceneMember*>(h.target()))))
            cluster->geometryAt(c.quality, nullptr);
    if (!clusters.empty()) candidates = takeCandidates();
    TrackSoloStates* tracks = view.useObjectList == 0 ? trackSoloStates() : nullptr;
    const TrackSoloReading solo =
        tracks != nullptr ? tracks->read(scene, candidates) : TrackSoloReading{};
    const bool editorView = view.isFinalRender == 0 && view.drawInLocalSpace == 0;
    std::vector<Object*> collected;  // drawn in the passes
    std::vector<Object*> boxed;      // the same, nulls included: what selection boxes may frame
    auto collect = [&](Object* object, bool soloedOff) {
        boxed.push_back(object);
        if (isNullObject(object)) return;
        // The bevel-profile view shades nothing and outlines only extruded objects: the others'
        // meshes, a primitive's finest among them, are not built for it.
        if (view.isProfileView != 0 && dynamic_cast<ObjectX*>(object) == nullptr) return;
        collected.push_back(object);
        if (soloedOff) c.marks[object].soloedOff = true;
    };
    // A cluster's members come with it, before it. A member that is a candidate itself is
    // collected in its own turn only, so that no object is drawn twice.
    std::unordered_set<const Object*> candidateSet;
    std::unordered_set<const Object*> broughtByCluster;
    for (size_t k = 0; k < candidates.size(); ++k) {
        Object* object = candidates[k];
        if (object == nullptr) continue;
        if (view.is2DView == 0 && !object->isDrawn()) continue;
        if (tracks != nullptr && k < solo.drawnNow.size() && solo.drawnNow[k] == 0) continue;
        // A render leaves out what the tracks mark for it: the others of a ghosted track too,
        // which the editor views show ghosted.
        if (view.isFinalRender != 0 && object->DAGNode::hasFlag(DAGNodeFlags::noRender)) continue;
        if (view.is2DView == 0 && view.isProfileView == 0 &&
            isCulled(*camera, *object, view, c.quality))
            continue;
        // With solo in force an editor view shows the objects whose tracks are not soloed
        // through diagonal lines.
        const bool soloedOff = view.objectList.count() == 0 && editorView && solo.anySoloed &&
                               k < solo.soloState.size() && solo.soloState[k] == 1;
        if (const auto* cluster = dynamic_cast<const ObjectC*>(object)) {
            if (candidateSet.empty()) candidateSet.insert(candidates.begin(), candidates.end());
            for (const NameHandle& h : cluster->memberList()) {
                Object* member = asObject(static_cast<SceneMember*>(h.target()));
                if (member == nullptr || member == object || candidateSet.count(member) != 0 ||
                    !broughtByCluster.insert(member).second)
                    continue;
                collect(member, soloedOff);
            }
        }
        collect(object, soloedOff);
    }
    if (view.objectList.count() > 0) markMemberLists(view, c.marks);
    const ObjectPasses passes = sortObjectsIntoPasses(collected, view, c.quality);
    // With progress asked for, every object drawn moves the busy cursor on and may be the last:
    // a stop leaves the picture as it is, with the state restored.
    BusyCursor cursor(false, 0, 0);
    const auto stopped = [&]() {
        if (!withProgress) return false;
        cursor.step(1);
        if (!reportProgress(0, 0)) return false;
        if (c.shaders) stopShaderProgram();
        glPopAttrib();
        return true;
    };
    // The object drawings of every pass counted in order: a slice draws those from where the one
    // before stopped until its triangles are spent (one at least), and leaves the rest.
    int drawing = 0;
    int stopAt = -1;
    int64_t spent = 0;
    // Every slice repeats the set-up over all the objects: a slice draws enough of them that the
    // set-up stays a small part of it, and the slices of a picture grow with its triangles alone.
    const int64_t budget =
        slices == nullptr || slices->trianglesPerSlice <= 0
            ? 0
            : std::max(slices->trianglesPerSlice,
                       slices->trianglesPerObject * static_cast<int64_t>(collected.size()));
    const auto inSlice = [&](Object& object) {
        const int at = drawing++;
        if (slices == nullptr) return true;
        if (at < slices->nextDrawing || stopAt >= 0) return false;
        const int64_t cost = drawnTriangles(drawnMesh(c, object));
        if (budget > 0 && spent > 0 && spent + cost > budget) {
            stopAt = at;
            return false;
        }
        spent += cost;
        return true;
    };
    if (view.drawObjects != 0) {
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
        for (size_t i = 0; i < collected.size(); ++i) {
            if (stopped()) return -2;
            pullDisplayMesh(c, *collected[i], c.eye,
                            i < passes.styles.size() ? &passes.styles[i] : nullptr);
        }
        if (!simulationChanged.empty()) {
            bool advanced = false;
            for (Object* object : collected) {
                if (simulationChanged.count(object->serial()) == 0) continue;
                simulations->advanceToSceneFrame(scene, *object);
                // The advanced state reaches the object's mesh (a cluster's, its members').
                object->geometryAt(c.quality, nullptr);
                advanced = true;
            }
            if (advanced)
                for (Object* object : collected)
                    pullDisplayMesh(c, *object, c.eye);
        }
        // Boxes go in before the objects, so that see-through objects in front show them.
        if (firstSlice && (view.showHelpers != 0 || view.showObjectMarkers != 0))
            for (Object* object : boxed)
                drawObjectSelectionBox(*object, view, c.quality, false);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        // The bevel-profile view shows outlines in place of the shaded objects.
        const bool shaded = view.isProfileView == 0;
        if (shaded && !passes.depth.empty()) {
            if (c.shaders) stopShaderProgram();
            glDisable(GL_ALPHA_TEST);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            for (const int i : passes.depth) {
                if (stopped()) return -2;
                Object& object = *collected[static_cast<size_t>(i)];
                if (inSlice(object)) drawObject(c, object, kDepthPrePass);
            }
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        // The opaque pass keeps the fragments that are whole, the blended pass the ones that are
        // not, so that no surface is drawn twice over itself; a 2D view keeps every fragment.
        if (view.is2DView != 0) {
            glDisable(GL_ALPHA_TEST);
        } else {
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, 0.99f);
        }
        std::vector<char> ownReflects;
        std::vector<char>& reflects = slices != nullptr ? slices->reflects : ownReflects;
        if (firstSlice || reflects.size() != collected.size()) reflects.assign(collected.size(), 0);
        for (const int i : passes.opaque) {
            if (!shaded) break;
            if (stopped()) return -2;
            Object& object = *collected[static_cast<size_t>(i)];
            if (inSlice(object))
                reflects[static_cast<size_t>(i)] = drawObject(c, object, kOpaquePass) ? 1 : 0;
        }
        if (shaded && !passes.transparent.empty()) {
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_LESS, 1.0f);
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            for (const int i : passes.transparent) {
                if (stopped()) return -2;
                Object& object = *collected[static_cast<size_t>(i)];
                if (inSlice(object)) drawObject(c, object, kTransparentPass);
            }
        }
        if (c.shaders) stopShaderProgram();
        glDisable(GL_ALPHA_TEST);
        bool first = true;
        for (const int i : passes.opaque) {
            if (reflects[static_cast<size_t>(i)] == 0) continue;
            Object& object = *collected[static_cast<size_t>(i)];
            if (!inSlice(object)) continue;
            if (first) {
                glDisable(GL_ALPHA_TEST);
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
                glEnable(GL_DEPTH_TEST);
                first = false;
            }
            drawObjectReflectionPass(c, object);
        }
        if (!shaded && stopAt < 0) drawProfileViewOutlines(collected, passes.opaque, view);
    }
    if (slices != nullptr) {
        slices->finished = stopAt < 0;
        slices->nextDrawing = stopAt < 0 ? drawing : stopAt;
        slices->triangles += spent;
    }
    if (stopAt >= 0) {
        // What lies over the objects waits for the last slice.
        pictureEnd.ends = false;
        glPopAttrib();
        return 0;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    drawLightIcons(scene, view);
    // Pivot crosses over the collected objects, nulls included: what the view leaves out (other
    // members, timeline-hidden or culled objects) carries none.
    MotionPathTracks* playback = motionPathTracks();
    const bool playing = playback != nullptr && playback->playing();
    for (const PivotMarkerPlan& m : pivotMarkers(scene, boxed, view, playing)) {
        Box3 box;
        if (isNullObject(m.object))
            m.object->hierarchyBounds(box, kQualityPreview, false);
        else
            m.object->worldBounds(box, kQualityPreview);
        const Matrix4 matrix =
            view.drawInLocalSpace != 0 ? Matrix4::identity() : m.object->worldMatrix();
        drawPivotMarker(view, matrix, Vector3{}, pivotMarkerHalfSize(box, m.large, m.scale),
                        m.thick, selectedParent(*m.object));
    }
    if (view.showWind != 0 && view.isFinalRender == 0) drawWindIndicator(view, view.windDirection);
    if (view.is2DView != 0) drawEditedShape(view, false);
    // Window-space overlays over the finished picture.
    if (view.showViewBorder != 0) drawViewBorder(view);
    if (view.isEditorView != 0 || view.showOfflineFrame != 0)
        drawOfflineFrame(view, offlineOperationRunning());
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
        HudClockReading reading;
        if (const HudClockReader* clock = hudClockReader();
            clock != nullptr && clock->read(scene, reading))
            hudTimeLines(view, reading, hud);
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

void setActiveSlices(SceneSlices* slices) {
    activeSlices() = slices;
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
        // What the picture does not show casts no shadow either.
        if (object == nullptr || isNullObject(object) || !object->isRenderable() ||
            !object->isDrawn() || !object->isVisibleInherited())
            continue;
        drawObject(c, *object, kShadowDepth);
    }
    glPopAttrib();
}
