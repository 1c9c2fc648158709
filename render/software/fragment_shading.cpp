/*
 * Turns the resolved coverage nodes of a pixel into a premultiplied colour and a Matte mask.
 * TileShading::prepare has to run first for a tile; FragmentShader::shade then walks the nodes
 * beside each other, calls itself for those behind see-through surfaces and leaves the single
 * surface to shadeSurface, which fetches an interpolant, evaluates the material and applies fading
 * and ambient occlusion. An exclusion list of faded parents travels down the recursion.
 */
#include "render/software/fragment_shading.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "materials/colour_blend.h"
#include "materials/material_stack.h"
#include "materials/material_x.h"
#include "materials/shading_record.h"
#include "scene/object.h"
#include "scene/scene.h"

namespace {

// Feature bits of an interpolant from the needs of its material stack.
int32_t featuresOf(int32_t needs) {
    int32_t features = 0;
    // Texture coordinates come with their footprint, for filtered lookups.
    if ((needs & kNeedTexCoords) != 0)
        features |= TriangleInterpolant::kTexCoords | TriangleInterpolant::kFootprint;
    if ((needs & kNeedSurfaceVectors) != 0) features |= TriangleInterpolant::kTangents;
    if ((needs & kNeedProjectedCoords) != 0) features |= TriangleInterpolant::kObjectSpace;
    return features;
}

}  // namespace

// A member of that name in the scene ends the search even when it is not a Material: the cast then
// gives null and the library is not asked.
const SceneMember* findDefaultMaterial(Scene* scene, Scene* libraryScene) {
    const SceneMember* m = scene != nullptr ? scene->findMaterial(kDefaultMaterialName) : nullptr;
    if (m == nullptr && libraryScene != nullptr)
        m = libraryScene->findMaterial(kDefaultMaterialName);
    return dynamic_cast<const Material*>(m) != nullptr ? m : nullptr;
}

// Keeps the addresses of both arguments, so rasterizer and tile must stay alive until the last
// interpolant call for this tile.
void TileShading::prepare(const FragmentRasterizer& rasterizer, const RasterTile& tile) {
    rasterizer_ = &rasterizer;
    tile_ = &tile;
    const size_t count = tile.triangles.size();
    interpolants_.resize(count);
    // Resizing leaves interpolants of the previous tile in place; clearing the flags is what makes
    // them stale.
    ready_.assign(count, 0);
    stacks.assign(count, nullptr);
    needs.assign(count, 0);
    const std::vector<RasterObject>& objects = rasterizer.objects();
    const MaterialStack* previous = nullptr;
    int32_t previousNeeds = 0;
    for (size_t k = 0; k < count; ++k) {
        const TileTriangle& t = tile.triangles[k];
        const RasterObject& object = objects[static_cast<size_t>(t.objectIndex)];
        const MaterialStack* stack = object.faceStacks[static_cast<size_t>(t.faceIndex)];
        stacks[k] = stack;
        // Needs are collected only when the stack changes. For stacks A, A, null, A, B that is
        // twice: the null entry gets 0 and leaves previous at A.
        if (stack != nullptr && stack != previous) {
            ShadingNeeds n;
            stack->collectShadingNeeds(n);
            previous = stack;
            previousNeeds = n.flags;
        }
        needs[k] = stack != nullptr ? previousNeeds : 0;
    }
}

// Const, but it fills the mutable arrays without a lock, so one TileShading serves one thread. The
// reference holds until the next prepare, which may move the array.
const TriangleInterpolant& TileShading::interpolant(int k) const {
    const auto at = static_cast<size_t>(k);
    if (ready_[at] == 0) {
        const TileTriangle& t = tile_->triangles[at];
        const RasterObject& object = rasterizer_->objects()[static_cast<size_t>(t.objectIndex)];
        interpolants_[at].prepare(object, t.faceIndex, t.fanIndex, featuresOf(needs[at]));
        ready_[at] = 1;
    }
    return interpolants_[at];
}

// Sums the beside chain weighted by coverage: one opaque surface over half the pixel gives alpha
// 0.5, and a root of -1 leaves colour and mask zero.
void FragmentShader::shade(float out[4], const std::vector<CoverageNode>& nodes, int root,
                           double& mask, int* firstId, std::vector<Object*>* exclusion,
                           int level) const {
    std::fill(out, out + 4, 0.0f);
    mask = 0.0;
    std::vector<Object*> local;
    const bool useExclusion = exclusion != nullptr;
    std::vector<Object*>& list = useExclusion ? *exclusion : local;
    for (int at = root; at >= 0; at = nodes[static_cast<size_t>(at)].beside) {
        const CoverageNode& node = nodes[static_cast<size_t>(at)];
        float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        double m = 0.0;
        // A fill of the hidden-line style stands for triangle -2 - id; -1 is an empty fill.
        const int record = node.id >= 0 ? node.id : (node.id <= -2 ? -2 - node.id : -1);
        bool excluded = false;
        if (record >= 0) {
            const TileTriangle& t = tile->triangles[static_cast<size_t>(record)];
            Object* parent =
                rasterizer->objects()[static_cast<size_t>(t.objectIndex)].fadedFragmentParent;
            excluded =
                parent != nullptr && std::find(list.begin(), list.end(), parent) != list.end();
        }
        // An excluded surface or an empty fill keeps alpha 0, so what lies behind it shows. A fill
        // with id -5 is shaded as triangle 3.
        if (record >= 0 && !excluded)
            shadeSurface(colour, node, record, node.id < 0, m, firstId, list, true);
        if (m == 0.0 && !shadowPass && node.behind >= 0 && colour[3] < 1.0f) {
            float behind[4];
            double behindMask = 0.0;
            shade(behind, nodes, node.behind, behindMask, nullptr, &list, level + 1);
            // The nested call weighted its result by shares of the whole pixel, while colour is
            // still unweighted. With coverage 0.5 and a Matte surface behind half of it,
            // behindMask goes from 0.25 to 0.5; a front alpha of 0.4 makes m 0.3, and the
            // weighting below adds 0.15.
            if (node.coverage > 1e-10) {
                for (float& c : behind)
                    c = static_cast<float>(c / node.coverage);
                behindMask /= node.coverage;
            }
            m = colour[3] * m + (1.0 - colour[3]) * behindMask;
            accumulateBehind(colour, behind);
        }
        for (int c = 0; c < 4; ++c)
            out[c] += static_cast<float>(colour[c] * node.coverage);
        mask += m * node.coverage;
        // Each node of the top chain starts with an empty list, so a parent recorded for one does
        // not hide surfaces in the next. Nested calls leave the list to their caller.
        if (level == 0) list.clear();
    }
}

void FragmentShader::shadeSurface(float out[4], const CoverageNode& node, int index, bool fill,
                                  double& mask, int* firstId, std::vector<Object*>& exclusion,
                                  bool useExclusion) const {
    const auto k = static_cast<size_t>(index);
    const TileTriangle& t = tile->triangles[k];
    const RasterObject& o = rasterizer->objects()[static_cast<size_t>(t.objectIndex)];
    SurfaceSample s;
    shading->interpolant(index).evaluate(s, node.u, node.v, node.cornerU, node.cornerV);

    ShadingRecord record;
    record.elementIndex[0] = t.faceIndex;
    record.elementIndex[1] = t.fanIndex;
    record.fillMarker = fill ? -1 : 0;
    record.frontFacing = s.backFacing != 0 ? 0 : 1;
    record.rayOrigin = context->eye;
    record.point = s.position;
    record.normal = s.normal;
    record.objectPoint = s.objectPosition;
    record.objectNormal = s.objectNormal;
    record.meshA = Vector3{s.uMin, s.vMin, 0.0};
    record.meshB = Vector3{s.uMax, s.vMax, 0.0};
    record.ua = s.uMin;
    record.va = s.vMin;
    record.ub = s.uMax;
    record.vb = s.vMax;
    record.surfaceU = s.tangentA;
    record.surfaceV = s.tangentB;
    record.copyLayers();
    record.needs = shading->needs[k];
    record.vertexAmbient = s.scalar;

    ShadeOptions options;
    options.staticTime = shadowPass ? false : context->staticTime;
    options.styleOverride = -1;
    options.requestMask = shadowPass ? kShadeColor : 0;
    const MaterialStack* stack = shading->stacks[k];
    // Only the first item of the stack is sampled. A null stack or item falls back to the default
    // material, and without one to opaque mid grey.
    const MaterialStackItem* item = stack != nullptr ? stack->item(0) : nullptr;
    if (item != nullptr) {
        item->sample(out, record, options, false);
    } else if (const auto* m = dynamic_cast<const Material*>(context->defaultMaterial)) {
        m->shade(out, record, options);
    } else {
        out[0] = out[1] = out[2] = 0.5f;
        out[3] = 1.0f;
    }

    // Alpha of exactly -1 marks a Matte surface. It is tested before the fade, since an opacity of
    // 0.5 would turn it into -0.5 and the comparison would miss it.
    if (out[3] == -1.0f) {
        std::fill(out, out + 4, 0.0f);
        mask = 1.0;
        return;
    }
    // A faded fragment hides the other fragments of its parent behind its opaque parts.
    Object* parent = o.fadedFragmentParent;
    // Alpha is compared before the object's opacity is applied; at opacity 0.5 an opaque part
    // would drop to 0.5 and never enter the list.
    if (useExclusion && out[3] >= 1.0f && parent != nullptr &&
        std::find(exclusion.begin(), exclusion.end(), parent) == exclusion.end())
        exclusion.push_back(parent);
    if (o.opacity < 1.0) {
        for (int c = 0; c < 4; ++c)
            out[c] = static_cast<float>(out[c] * o.opacity);
    }
    // Tested after the fade, so an object of opacity 0 reports no id.
    if (shadowPass && firstId != nullptr && *firstId < 0 && out[3] > 0.0f) *firstId = node.id;

    if (shadowPass) return;
    double a = 1.0;
    if (context->ambientOcclusion == 3 && context->ambientFactor != nullptr) {
        a = context->ambientFactor(context->numAmbientRays, context->ambientDistance, o.object,
                                   record.point, record.normal, -1);
    } else if (context->ambientOcclusion == 2 && record.vertexAmbient >= 0.0) {
        a = record.vertexAmbient;
    }
    // The darkness limits the effect: with 0.8, a = 0.25 gives f = 0.4 and a = 0 still leaves 0.2.
    // Alpha is not scaled.
    if (a < 1.0) {
        const double f = a * context->ambientDarkness + 1.0 - context->ambientDarkness;
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<float>(out[c] * f);
    }
}

void warmUpMaterials(const std::vector<RasterObject>& objects, const SceneMember* defaultMaterial) {
    std::vector<const Material*> materials;
    std::unordered_set<const void*> seen;
    const auto add = [&](const SceneMember* member) {
        const auto* m = dynamic_cast<const Material*>(member);
        if (m != nullptr && seen.insert(m).second) materials.push_back(m);
    };
    add(defaultMaterial);
    std::unordered_set<const MaterialStack*> stacks;
    for (const RasterObject& object : objects) {
        for (const MaterialStack* stack : object.faceStacks) {
            // faceStacks has an entry per polygon; this test walks a stack shared by a thousand
            // polygons once.
            if (stack == nullptr || !stacks.insert(stack).second) continue;
            for (int i = 0; i < stack->itemCount(); ++i)
                add(stack->item(i)->material());
        }
    }
    // The colours are thrown away; the calls matter for what they leave behind. Record fields not
    // set here keep their defaults.
    for (const Material* m : materials) {
        ShadingNeeds needs;
        m->collectShadingNeeds(needs);
        ShadingRecord record;
        record.needs = needs.flags;
        record.normal = Vector3{0.0, 0.0, 1.0};
        record.copyLayers();
        float rgba[4];
        m->shade(rgba, record, ShadeOptions{});
    }
}
