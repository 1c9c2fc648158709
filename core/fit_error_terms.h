#pragma once

#include "core/dyn_array.h"
#include "core/vector2.h"

class FitCurve;

// The summed squared error of a FitCurve's pieces, each written as a quadratic in its two handle
// vectors: sums over the samples that stay fixed while only the knot angles and handle lengths
// change, so one evaluation costs the pieces, not the samples.
class FitErrorTerms {
  public:
    // Takes the sums from the curve as it stands; its knots and samples must not change while
    // these terms are in use.
    explicit FitErrorTerms(const FitCurve& curve);

    // The sum of every piece's squared error at the curve's present angles and handle lengths.
    double squaredError(const FitCurve& curve);

  private:
    // Sums for one piece over its samples, r being a sample's offset from the piece as it was
    // when the terms were taken, b1 and b2 the weights of the two handles at its parameter.
    struct Piece {
        double rr = 0.0;              // sum |r|^2
        double r1x = 0.0, r1y = 0.0;  // sum b1 r
        double r2x = 0.0, r2y = 0.0;  // sum b2 r
        double b11 = 0.0, b12 = 0.0, b22 = 0.0;
        Vector2 handle0, handle1;  // the handle vectors p1 - p0 and p2 - p3 then
        bool empty = true;         // both knots at one arc length: no error
    };

    DynArray<Piece> pieces_;
    DynArray<Vector2> directions_;  // per knot (cos, sin) of its angle, refilled per evaluation
};
