// Shading a stack item's material over a footprint, and over the unit square into pixels.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

#include "materials/colour_blend.h"
#include "materials/material_stack_item.h"
#include "materials/material_stack_links.h"
#include "materials/material_x.h"
#include "materials/shading_record.h"
#include "scene/object_services.h"

namespace material_stack_sampling_detail {

// The least estimated time of a texture's shading, on one thread, that a thread team shortens.
constexpr double kTextureTeamFromSeconds = 0.004;

// The footprint of a record, as the sampler splits it.
struct Footprint {
    double ua, va, ub, vb;
};

void setFootprint(ShadingRecord& record, const Footprint& f) {
    record.ua = f.ua;
    record.va = f.va;
    record.ub = f.ub;
    record.vb = f.vb;
}

// Where the footprint [a, b] crosses a whole-number boundary: 0 when it runs from below 0,
// otherwise the boundary between the integer parts of its ends. False without a seam.
bool seamOf(double a, double b, double& seam) {
    if (a < 0.0 && b >= 0.0) {
        seam = 0.0;
        return true;
    }
    const double ta = std::trunc(a);
    const double tb = std::trunc(b);
    if (ta == tb) return false;
    seam = b >= 0.0 ? tb : ta;
    return true;
}

// out += colour x weight, all four components.
void addWeighted(float out[4], const float colour[4], double weight) {
    for (int k = 0; k < 4; ++k)
        out[k] += static_cast<float>(colour[k] * weight);
}

// Each component x 256, truncated, clamped to 0 .. 255.
unsigned char toByte(float value) {
    const float scaled = value * 256.0f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<unsigned char>(scaled);
}

// The channel selects what the material evaluates into its texture.
int32_t requestMaskOfChannel(int channel) {
    constexpr int32_t kMasks[10] = {9, 2, 4, 3, 24, 2304, 512, 1024, 8, 6144};
    return channel >= 0 && channel < 10 ? kMasks[channel] : channel;
}

}  // namespace material_stack_sampling_detail

float* MaterialStackItem::sample(float out[4], ShadingRecord& record, const ShadeOptions& options,
                                 bool meshOnly) const {
    using namespace material_stack_sampling_detail;
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    const auto* m = dynamic_cast<const Material*>(material());
    if (m == nullptr) return out;

    if (!meshOnly) {
        MappingRecord r;
        loadProjection(r);
        record.applySpread = r.spread ? 1 : 0;
        record.applyWidth = r.width;
        record.applyHeight = r.height;
        record.inverseWidth = r.sx;
        record.inverseHeight = r.sy;
        record.applyCenter = r.centre;
        record.applyMatrix = r.objectMatrix;
        r.objectPoint = record.objectPoint;
        r.objectNormal = record.objectNormal;
        r.meshA = record.meshA;
        r.meshB = record.meshB;
        mapCoordinates(r, true);
        record.ua = r.ua;
        record.va = r.va;
        record.wa = r.wa;
        record.ub = r.ub;
        record.vb = r.vb;
        record.wb = r.wb;
    } else {
        record.ua = record.meshA.x;
        record.va = record.meshA.y;
        record.wa = record.meshA.z;
        record.ub = record.meshB.x;
        record.vb = record.meshB.y;
        record.wb = record.meshB.z;
    }

    switch (tilingStyle) {
        case kTilingNone:
            record.ua = clampUnit(record.ua);
            record.va = clampUnit(record.va);
            record.ub = clampUnit(record.ub);
            record.vb = clampUnit(record.vb);
            break;
        case kTilingRepeat:
        case kTilingMirror:
            break;
        case kTilingNoneClip: {
            double& ua = record.ua;
            double& ub = record.ub;
            double& va = record.va;
            double& vb = record.vb;
            // Wholly outside the texture: nothing of it shows.
            if ((ua < 0.0 && ub < 0.0) || (ua > 1.0 && ub > 1.0) || (va < 0.0 && vb < 0.0) ||
                (va > 1.0 && vb > 1.0))
                return out;
            if (ua < 0.0 && 0.0 < ub) ua = 0.0;
            if (ua < 1.0 && 1.0 < ub) ub = 1.0;
            if (va < 0.0 && 0.0 < vb) va = 0.0;
            if (va < 1.0 && 1.0 < vb) vb = 1.0;
            ua = wrapUnit(ua);
            ub = wrapUnit(ub);
            va = wrapUnit(va);
            vb = wrapUnit(vb);
            break;
        }
        default:
            record.ua = wrapUnit(record.ua);
            record.va = wrapUnit(record.va);
            record.ub = wrapUnit(record.ub);
            record.vb = wrapUnit(record.vb);
            break;
    }
    if (!meshOnly) {
        if (record.ub < record.ua) std::swap(record.ua, record.ub);
        if (record.vb < record.va) std::swap(record.va, record.vb);
    }
    record.meshOnly = meshOnly ? 1 : 0;

    ShadeOptions shading = options;
    shading.edgeSet = 0;
    shading.textureMode = meshOnly;
    const Footprint whole{record.ua, record.va, record.ub, record.vb};
    double su = 0.0, sv = 0.0;
    const bool seamU = seamOf(whole.ua, whole.ub, su);
    const bool seamV = seamOf(whole.va, whole.vb, sv);
    if (!seamU && !seamV) return m->shade(out, record, shading);

    float part[4];
    if (seamU != seamV) {
        // One seam: the two sides, weighted by their lengths.
        const double a = seamU ? whole.ua : whole.va;
        const double b = seamU ? whole.ub : whole.vb;
        const double s = seamU ? su : sv;
        const double da = std::fabs(a - s);
        const double db = std::fabs(b - s);
        const double total = da + db;
        Footprint low = whole, high = whole;
        (seamU ? low.ub : low.vb) = s;
        (seamU ? high.ua : high.va) = s;
        setFootprint(record, low);
        m->shade(part, record, shading);
        addWeighted(out, part, total > 0.0 ? da / total : 0.5);
        setFootprint(record, high);
        m->shade(part, record, shading);
        addWeighted(out, part, total > 0.0 ? db / total : 0.5);
        setFootprint(record, whole);
        return out;
    }

    // Seams both ways: four quarters, weighted by their areas.
    const Footprint quarters[4] = {{whole.ua, whole.va, su, sv},
                                   {su, whole.va, whole.ub, sv},
                                   {whole.ua, sv, su, whole.vb},
                                   {su, sv, whole.ub, whole.vb}};
    double areas[4];
    double total = 0.0;
    for (int i = 0; i < 4; ++i) {
        areas[i] =
            std::fabs(quarters[i].ub - quarters[i].ua) * std::fabs(quarters[i].vb - quarters[i].va);
        total += areas[i];
    }
    for (int i = 0; i < 4; ++i) {
        setFootprint(record, quarters[i]);
        m->shade(part, record, shading);
        addWeighted(out, part, total > 0.0 ? areas[i] / total : 0.25);
    }
    setFootprint(record, whole);
    return out;
}

void MaterialStackItem::collectShadingNeeds(ShadingNeeds& needs) const {
    const SceneMember* m = material();
    if (m == nullptr) return;
    if (mappingStyle >= kMappingSpherical && mappingStyle <= kMappingDrawing)
        needs.flags |= kNeedProjectedCoords;
    stackMaterialNeeds(m, needs);
}

bool MaterialStackItem::usesMissingImage() const {
    const SceneMember* m = material();
    return m != nullptr && stackMaterialUsesMissingImage(m);
}

void MaterialStackItem::collectMissingImages(std::vector<ImageFile*>& list) const {
    if (const SceneMember* m = material()) stackMaterialMissingImages(m, list);
}

bool MaterialStackItem::imageSize(int& widthOut, int& heightOut, int channel) const {
    const SceneMember* m = material();
    return m != nullptr && stackMaterialImageSize(m, channel, widthOut, heightOut);
}

bool MaterialStackItem::renderToPixels(int width, int height, int channel,
                                       unsigned char* rgba) const {
    using namespace material_stack_sampling_detail;
    if (width <= 0 || height <= 0 || rgba == nullptr) return false;
    ShadeOptions options;
    options.staticTime = false;
    options.styleOverride = kStyleAbsolute;
    options.requestMask = requestMaskOfChannel(channel);
    options.premultiply = false;
    const bool keepPremultiplied = channel == 4 || channel == 9;
    const double stepU = width > 1 ? 1.0 / (width - 1) : 0.0;
    const double stepV = height > 1 ? 1.0 / (height - 1) : 0.0;

    // One sample first, on this thread, so that media load before the threads start.
    {
        ShadingRecord record;
        float colour[4];
        sample(colour, record, options, true);
    }
    std::atomic<bool> seeThrough{false};
    const auto shadeRow = [&](int y) {
        unsigned char* row = rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; ++x) {
            ShadingRecord record;
            record.meshA = Vector3{x * stepU, y * stepV, 0.0};
            record.meshB = record.meshA;
            float colour[4];
            sample(colour, record, options, true);
            if (!keepPremultiplied) unpremultiplyRGBA(colour);
            if (colour[3] < 1.0f) seeThrough.store(true, std::memory_order_relaxed);
            for (int k = 0; k < 4; ++k)
                row[x * 4 + k] = toByte(colour[k]);
        }
    };
    // The first row, timed on this thread, tells what the whole costs: a thread team wakes only
    // for work that outlasts its own waiting (OpenMP's idle threads spin some milliseconds each
    // after a loop), so a plain material's texture is made here alone. Every pixel is shaded on
    // its own, so the pixels are the same either way.
    const auto began = std::chrono::steady_clock::now();
    shadeRow(0);
    const double rowSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const bool team = rowSeconds * (height - 1) >= kTextureTeamFromSeconds;
#pragma omp parallel for schedule(dynamic, 1) if (team)
    for (int y = 1; y < height; ++y)
        shadeRow(y);
    return seeThrough.load();
}
