#pragma once

#include "core/command_enabler.h"
#include "core/dyn_array.h"
#include "core/vector3.h"

class CommandIO;
class NodeTransform;

// A transition's auto-smoothing settings: how far the inner control points of each element's
// curves reach, in percent (100 puts them at 0.3875 of the distance between the curve's ends).
class AnimSmoothingParams : public CommandEnabler {
  public:
    double startSmooth = 100.0;
    double endSmooth = 100.0;

    AnimSmoothingParams();
    AnimSmoothingParams(const AnimSmoothingParams& other);
    AnimSmoothingParams& operator=(const AnimSmoothingParams& other);
    ~AnimSmoothingParams() override = default;

    // Both values back to 100.
    void reset();
    void assign(const AnimSmoothingParams& other);

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "AnimSmoothingParams"; }
    // "animVersion", "startSmooth", "endSmooth" and "end".
    void registerCommands();
};

// One cubic Bezier curve through space (four control points) along which a smoothed value of an
// element moves, with an optional table of samples by arc length so that the element moves along
// it at an even speed.
class SmoothingCurve {
  public:
    static constexpr int kSampleGrowStep = 10;

    DynArray<Vector3> controlPoints{0, kSampleGrowStep};
    DynArray<double> sampleParams{0, kSampleGrowStep};  // arc-length fraction of each sample
    DynArray<Vector3> samplePoints{0, kSampleGrowStep};
    DynArray<Vector3> sampleTangents{0, kSampleGrowStep};  // unit
    DynArray<Vector3> sampleNormals{0, kSampleGrowStep};

    // Four control points at the origin, no samples.
    SmoothingCurve();

    Vector3* controlPoint(int i) { return &controlPoints[i]; }
    const Vector3* controlPoint(int i) const { return &controlPoints[i]; }
    void setControlPoint(int i, const Vector3& v) { controlPoints[i] = v; }
    // Empties the sample tables; the control points stay.
    void clearSamples();

    // n + 1 samples: n inside the curve at the parameters (k + 1) / (n + 1) and the curve's end,
    // each with its arc-length fraction. The transition passes its length in frames, so that the
    // samples fall on its frames. A negative n counts as 0.
    void buildSamples(int n);

    // The point at arc-length fraction s when samples exist, else at parameter s. The tangent is
    // a unit vector (or zero); the normal may be asked for only with the tangent.
    void evaluate(Vector3* point, double s, Vector3* tangent, Vector3* normal) const;
    // The point at parameter s, the unit tangent there, and the part of the downward vector
    // (0, -1, 0) perpendicular to the tangent (not made unit).
    void evaluateBezier(Vector3* point, double s, Vector3* tangent, Vector3* normal) const;
};

// The transform at the start (cp0) or the end (cp3) of an element's curves: origin, translation,
// rotation and scale from the first four curves, orders "trs" and "xyz". The identity unless the
// list holds exactly four curves.
void smoothingTransform(NodeTransform* result, const SmoothingCurve* const* curves, int count,
                        bool atStart);
