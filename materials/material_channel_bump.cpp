#include "materials/material_channel_bump.h"

#include <algorithm>
#include <cmath>

#include "core/command_io.h"
#include "materials/material_channel_readers.h"
#include "materials/shaders/shader_color.h"
#include "materials/shading_record.h"

namespace material_channel_bump_detail {

// The finite-difference step in texture space (a single-precision constant).
constexpr double kStep = static_cast<double>(0.002f);

// The channel read as OpenGL reads its texture of width x height texels: texel k of the full
// level holds the channel at k / (n - 1) and sits at (k + 0.5) / n; each smaller level averages
// 2 x 2 texels of the one above (a texel of level L: the channel over its box of 2^L texels);
// reads blend the four nearest texels of the two levels about the footprint's level of detail.
class TextureReader {
  public:
    TextureReader(const MaterialChannelBump& channel, double time, int width, int height,
                  double lod)
        : channel_(channel), time_(time), width_(width), height_(height) {
        lod = std::clamp(lod, 0.0, 16.0);
        level_ = static_cast<int>(lod);
        blend_ = static_cast<float>(lod - level_);
    }

    void read(double u, double v, float out[4]) {
        bilinear(level_, u, v, out);
        if (blend_ <= 0.0f) return;
        float next[4];
        bilinear(level_ + 1, u, v, next);
        for (int k = 0; k < 4; ++k)
            out[k] += (next[k] - out[k]) * blend_;
    }

  private:
    struct Texel {
        int level;
        int i;
        int j;
        float rgba[4];
    };

    static int levelSize(int size, int level) { return std::max(1, size >> level); }

    void bilinear(int level, double u, double v, float out[4]) {
        const int w = levelSize(width_, level);
        const int h = levelSize(height_, level);
        const double pu = u * w - 0.5;
        const double pv = v * h - 0.5;
        const double iu = std::floor(pu);
        const double iv = std::floor(pv);
        const auto fu = static_cast<float>(pu - iu);
        const auto fv = static_cast<float>(pv - iv);
        const int i = static_cast<int>(iu);
        const int j = static_cast<int>(iv);
        const float* a = texel(level, std::clamp(i, 0, w - 1), std::clamp(j, 0, h - 1));
        const float* b = texel(level, std::clamp(i + 1, 0, w - 1), std::clamp(j, 0, h - 1));
        const float* c = texel(level, std::clamp(i, 0, w - 1), std::clamp(j + 1, 0, h - 1));
        const float* d = texel(level, std::clamp(i + 1, 0, w - 1), std::clamp(j + 1, 0, h - 1));
        for (int k = 0; k < 4; ++k) {
            const float low = a[k] + (b[k] - a[k]) * fu;
            const float high = c[k] + (d[k] - c[k]) * fu;
            out[k] = low + (high - low) * fv;
        }
    }

    const float* texel(int level, int i, int j) {
        for (int n = 0; n < count_; ++n) {
            const Texel& t = kept_[n];
            if (t.level == level && t.i == i && t.j == j) return t.rgba;
        }
        Texel& t = count_ < kKept ? kept_[count_++] : kept_[kKept - 1];
        t.level = level;
        t.i = i;
        t.j = j;
        const int span = 1 << level;
        const double su = 1.0 / std::max(1, width_ - 1);
        const double sv = 1.0 / std::max(1, height_ - 1);
        const double u0 = i * span * su;
        const double v0 = j * span * sv;
        const double u1 = std::min(width_ - 1, (i + 1) * span - 1) * su;
        const double v1 = std::min(height_ - 1, (j + 1) * span - 1) * sv;
        channel_.sampleBox(t.rgba, true, u0, v0, u1, v1, time_, nullptr, false, 0, 0, false,
                           level == 0);
        return t.rgba;
    }

    static constexpr int kKept = 24;
    const MaterialChannelBump& channel_;
    double time_;
    int width_;
    int height_;
    int level_ = 0;
    float blend_ = 0.0f;
    Texel kept_[kKept] = {};
    int count_ = 0;
};

Vector3 perturbed(const Vector3& n, const Vector3& u, const Vector3& v, double ku, double kv) {
    return (n + Vector3::cross(n, v) * ku - Vector3::cross(n, u) * kv).normalized();
}

}  // namespace material_channel_bump_detail

using namespace material_channel_bump_detail;

MaterialChannelBump::MaterialChannelBump() : MaterialChannel(1) {
    reset();
    auto* clear = new ShaderColor();
    clear->setColor(0.0f, 0.0f, 0.0f, 0.0f);
    defaultLayer_.setRgbShader(clear);
    registerBaseCommands();
    registerCommand("amount", readChannelDouble<MaterialChannelBump, &MaterialChannelBump::amount>);
    registerCommand("end", readEnd);
}

NameTable& MaterialChannelBump::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

int MaterialChannelBump::writeCommands(CommandIO* io) {
    if (io->printLine("amount %g\n", amount) != 0) return -1;
    return MaterialChannel::writeCommands(io);
}

float* MaterialChannelBump::evaluateAtSurface(float out[4], Scene* /*scene*/, ShadingRecord& record,
                                              double time, bool /*lit*/, int32_t extra1,
                                              int32_t extra2) const {
    if (!active_ || amount == 0.0 || layers_.empty()) {
        std::fill(out, out + 4, 0.0f);
        return out;
    }
    double u = record.ua;
    double v = record.va;
    double hu = 0.0;
    double hv = 0.0;
    if (extra1 > 1 && extra2 > 1) {
        // Differences one texel apart, as the OpenGL program takes them, read at the pixel's
        // centre through the level of detail of its footprint (one beyond half the square is a
        // wrapped footprint, read at the full level).
        const double tu = 1.0 / extra1;
        const double tv = 1.0 / extra2;
        const double wu = std::fabs(record.ub - record.ua);
        const double wv = std::fabs(record.vb - record.va);
        double lod = 0.0;
        if (wu < 0.5 && wv < 0.5) {
            u = 0.5 * (record.ua + record.ub);
            v = 0.5 * (record.va + record.vb);
            const double rho = std::max(wu * extra1, wv * extra2);
            if (rho > 1.0) lod = std::log2(rho);
        }
        TextureReader texture(*this, time, extra1, extra2, lod);
        float sample[4];
        texture.read(u, v, out);
        texture.read(u - tu, v, sample);
        hu = sample[3];
        texture.read(u, v - tv, sample);
        hv = sample[3];
    } else {
        float sample[4];
        hu = sampleBox(sample, true, u - kStep, v, u - kStep, v, time, nullptr, false, 0, 0, false,
                       false)[3];
        hv = sampleBox(sample, true, u, v - kStep, u, v - kStep, time, nullptr, false, 0, 0, false,
                       false)[3];
        sampleBox(out, true, u, v, u, v, time, nullptr, false, 0, 0, false, false);
    }
    const double du = (out[3] - hu) * 15.0;
    const double dv = (out[3] - hv) * 15.0;
    const double k = 3.0 * amount;
    record.normal = perturbed(record.normal, record.surfaceU, record.surfaceV, k * du, k * dv);
    if ((record.needs & kNeedLayerNormals) != 0) {
        for (Vector3& n : record.layerNormals)
            n = perturbed(n, record.surfaceU, record.surfaceV, k * du, k * dv);
    }
    return out;
}

void MaterialChannelBump::perturbNormal(Scene* /*scene*/, const ShadingRecord& record, double time,
                                        Vector3& normal) const {
    if (amount == 0.0 || layers_.empty()) return;
    // The footprint's extent, in single precision; a point footprint steps by 0.001.
    float wu = static_cast<float>(record.ub - record.ua);
    float wv = static_cast<float>(record.vb - record.va);
    if (wu == 0.0f) wu = 0.001f;
    if (wv == 0.0f) wv = 0.001f;
    float sample[4];
    const double hu = sampleBox(sample, true, record.ua - wu, record.va, record.ub - wu, record.vb,
                                time, nullptr, false, 0, 0, false, false)[3];
    const double hv = sampleBox(sample, true, record.ua, record.va - wv, record.ub, record.vb - wv,
                                time, nullptr, false, 0, 0, false, false)[3];
    const double h = sampleBox(sample, true, record.ua, record.va, record.ub, record.vb, time,
                               nullptr, false, 0, 0, false, false)[3];
    const double k = 3.0 * amount;
    normal = perturbed(normal, record.surfaceU, record.surfaceV, k * (h - hu), k * (h - hv));
}

void MaterialChannelBump::assignFrom(const MaterialChannel& other) {
    assignBase(other);
    amount = static_cast<const MaterialChannelBump&>(other).amount;
}

bool MaterialChannelBump::sameSettings(const MaterialChannel& other) const {
    return other.kind() == kBump && sameBaseSettings(other) &&
           amount == static_cast<const MaterialChannelBump&>(other).amount;
}

bool MaterialChannelBump::equals(const MaterialChannel& other) const {
    return other.kind() == kBump &&
           near(amount, static_cast<const MaterialChannelBump&>(other).amount) &&
           MaterialChannel::equals(other);
}

void MaterialChannelBump::reset() {
    MaterialChannel::reset();
    components_ = 1;
    amount = 0.0;
}
