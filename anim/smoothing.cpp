#include "anim/smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "anim/anim_version.h"
#include "anim/settings_record.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "scene/node_transform.h"

namespace smoothing_detail {

AnimSmoothingParams* self(CommandEnabler* object) {
    return static_cast<AnimSmoothingParams*>(object);
}

int readStartSmooth(CommandIO* io, CommandEnabler* o) {
    return io->readDouble(&self(o)->startSmooth);
}

int readEndSmooth(CommandIO* io, CommandEnabler* o) {
    return io->readDouble(&self(o)->endSmooth);
}

Vector3 blend(const Vector3& a, const Vector3& b, double s) {
    return {(1.0 - s) * a.x + s * b.x, (1.0 - s) * a.y + s * b.y, (1.0 - s) * a.z + s * b.z};
}

double distance(const Vector3& a, const Vector3& b) {
    return (b - a).length();
}

// The first of the n rising parameters that is s or more, n when none is. The parameters are
// close to even, so the search starts where s would be on an even table and widens by doubling
// steps before it bisects: a frame's lookups then touch one or two cache lines of each table
// instead of a whole bisection's worth.
int firstSampleAtOrPast(const double* params, int n, double s) {
    if (std::isnan(s)) return n;  // no parameter is s or more
    const int g = static_cast<int>((s > 0.0 ? std::min(s, 1.0) : 0.0) * (n - 1));
    int lo;  // params[lo] < s, or lo = -1
    int hi;  // params[hi] >= s, or hi = n
    if (params[g] >= s) {
        hi = g;
        int step = 1;
        lo = g - step;
        while (lo >= 0 && params[lo] >= s) {
            hi = lo;
            step *= 2;
            lo = hi - step;
        }
        lo = std::max(lo, -1);
    } else {
        lo = g;
        int step = 1;
        hi = g + step;
        while (hi < n && params[hi] < s) {
            lo = hi;
            step *= 2;
            hi = lo + step;
        }
        hi = std::min(hi, n);
    }
    return static_cast<int>(std::lower_bound(params + lo + 1, params + hi, s) - params);
}

}  // namespace smoothing_detail

namespace smd = smoothing_detail;

// --- AnimSmoothingParams ---

AnimSmoothingParams::AnimSmoothingParams() {
    reset();
}

AnimSmoothingParams::AnimSmoothingParams(const AnimSmoothingParams& other) : AnimSmoothingParams() {
    assign(other);
}

AnimSmoothingParams& AnimSmoothingParams::operator=(const AnimSmoothingParams& other) {
    assign(other);
    return *this;
}

void AnimSmoothingParams::reset() {
    startSmooth = 100.0;
    endSmooth = 100.0;
    // One shared keyword table; registering the same handlers again would change nothing.
    static const bool registered = [this] {
        registerCommands();
        return true;
    }();
    (void)registered;
}

void AnimSmoothingParams::assign(const AnimSmoothingParams& other) {
    startSmooth = other.startSmooth;
    endSmooth = other.endSmooth;
}

int AnimSmoothingParams::writeCommands(CommandIO* io) {
    const int first = io->printLine("startSmooth %f\n", startSmooth);
    const int second = io->printLine("endSmooth %f\n", endSmooth);
    return first != 0 ? first : second;
}

NameTable& AnimSmoothingParams::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void AnimSmoothingParams::registerCommands() {
    registerCommand("animVersion", readSettingsVersion);
    registerCommand("startSmooth", smd::readStartSmooth);
    registerCommand("endSmooth", smd::readEndSmooth);
    registerCommand("end", readSettingsEnd);
}

// --- SmoothingCurve ---

SmoothingCurve::SmoothingCurve() {
    controlPoints.setCount(4);
    for (int i = 0; i < 4; ++i)
        controlPoints[i] = Vector3{};
}

void SmoothingCurve::clearSamples() {
    sampleParams.setCount(0);
    samplePoints.setCount(0);
    sampleTangents.setCount(0);
    sampleNormals.setCount(0);
}

void SmoothingCurve::evaluateBezier(Vector3* point, double s, Vector3* tangent,
                                    Vector3* normal) const {
    const int n = controlPoints.count();
    if (n == 0) {
        *point = Vector3{};
        if (tangent) *tangent = Vector3{};
        if (normal) *normal = Vector3{};
        return;
    }
    // De Casteljau down to the last two points A and B. Each call reduces in its own storage, so
    // curves can be evaluated on any number of threads.
    Vector3 a;
    Vector3 b;
    if (n == 4) {
        const Vector3* p = controlPoints.data();
        const Vector3 p01 = smd::blend(p[0], p[1], s);
        const Vector3 p12 = smd::blend(p[1], p[2], s);
        const Vector3 p23 = smd::blend(p[2], p[3], s);
        a = smd::blend(p01, p12, s);
        b = smd::blend(p12, p23, s);
    } else if (n == 1) {
        a = b = controlPoints[0];
    } else {
        DynArray<Vector3> work(controlPoints);
        for (int m = n; m > 2; --m) {
            for (int i = 0; i + 1 < m; ++i)
                work[i] = smd::blend(work[i], work[i + 1], s);
        }
        a = work[0];
        b = work[1];
    }
    if (tangent || normal) {
        Vector3 t = b - a;
        if (t.x * t.x + t.y * t.y + t.z * t.z > 0.0) t = t.normalized();
        if (tangent) *tangent = t;
        // (up x T) x T with up = (0, 1, 0): the downward part of the vertical across the tangent.
        if (normal) *normal = {t.x * t.y, -(t.x * t.x + t.z * t.z), t.y * t.z};
    }
    *point = smd::blend(a, b, s);
}

void SmoothingCurve::buildSamples(int n) {
    n = std::max(n, 0);
    sampleParams.setCount(n + 1);
    samplePoints.setCount(n + 1);
    sampleTangents.setCount(n + 1);
    sampleNormals.setCount(n + 1);

    Vector3 start;
    Vector3 end;
    Vector3 endTangent;
    Vector3 endNormal;
    evaluateBezier(&start, 0.0, nullptr, nullptr);
    evaluateBezier(&end, 1.0, &endTangent, &endNormal);

    const double steps = static_cast<double>(n) + 1.0;
    for (int k = 0; k < n; ++k) {
        const double s = (k + 1) / steps;
        evaluateBezier(&samplePoints[k], s, &sampleTangents[k], &sampleNormals[k]);
        sampleParams[k] =
            k == 0 ? smd::distance(start, samplePoints[k])
                   : sampleParams[k - 1] + smd::distance(samplePoints[k - 1], samplePoints[k]);
    }
    samplePoints[n] = end;
    sampleTangents[n] = endTangent;
    sampleNormals[n] = endNormal;
    sampleParams[n] = 1.0;

    if (n == 0) return;
    // Lengths to fractions; a curve that hardly moves keeps its raw lengths.
    const double total = sampleParams[n - 1] + smd::distance(samplePoints[n - 1], end);
    if (total >= 0.0001) {
        for (int k = 0; k < n; ++k)
            sampleParams[k] /= total;
    }
}

void SmoothingCurve::evaluate(Vector3* point, double s, Vector3* tangent, Vector3* normal) const {
    const int n = sampleParams.count();
    if (n == 0) {
        evaluateBezier(point, s, tangent, normal);
        return;
    }
    const double* params = sampleParams.data();
    const int k = smd::firstSampleAtOrPast(params, n, s);
    if (k == n) {
        *point = samplePoints[n - 1];
        return;
    }
    if (k == 0) {
        *point = samplePoints[0];
        if (tangent) *tangent = sampleTangents[0];
        if (normal) *normal = sampleNormals[0];
        return;
    }
    const double u = (s - params[k - 1]) / (params[k] - params[k - 1]);
    *point = smd::blend(samplePoints[k - 1], samplePoints[k], u);
    if (tangent) *tangent = smd::blend(sampleTangents[k - 1], sampleTangents[k], u).normalized();
    if (normal) *normal = smd::blend(sampleNormals[k - 1], sampleNormals[k], u).normalized();
}

void smoothingTransform(NodeTransform* result, const SmoothingCurve* const* curves, int count,
                        bool atStart) {
    *result = NodeTransform("trs", "xyz");
    if (count != 4 || curves == nullptr) return;
    const int end = atStart ? 0 : 3;
    for (int i = 0; i < 4; ++i) {
        if (curves[i] == nullptr || curves[i]->controlPoints.count() < 4) return;
    }
    const Vector3 origin = *curves[0]->controlPoint(end);
    const Vector3 translation = *curves[1]->controlPoint(end);
    const Vector3 rotation = *curves[2]->controlPoint(end);
    const Vector3 scale = *curves[3]->controlPoint(end);
    result->setOrigin(origin.x, origin.y, origin.z);
    result->setTranslate(translation.x, translation.y, translation.z);
    result->setRotate(rotation.x, rotation.y, rotation.z);
    result->setScale(scale.x, scale.y, scale.z);
}
