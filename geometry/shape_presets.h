#pragma once

#include <cstdint>

class CompositeCurve2;

// The preset a shape was built from; written and read by name. Values outside 0..9 may be held
// (they write as "CUSTOM" and rebuild as a rectangle).
enum class ShapePreset : int32_t {
    CUSTOM = 0,
    SQUARE = 1,
    RECT = 2,
    ROUND_RECT = 3,
    CIRCLE = 4,
    ELLIPSE = 5,
    POLY = 6,
    STAR = 7,
    PLUS = 8,
    GEAR = 9,
};

// Handle length of a quarter circle as a fraction of its radius.
inline constexpr double kCircleHandleFactor = 0.55228474983;

// Number of preset parameter slots and sliders.
inline constexpr int kPresetParamCount = 5;

// The counts the sliders allow: stored values outside are clamped before a rebuild.
inline constexpr int kPolySidesMin = 3;
inline constexpr int kPolySidesMax = 18;
inline constexpr int kStarPointsMin = 3;
inline constexpr int kStarPointsMax = 38;
inline constexpr int kGearTeethMin = 2;
inline constexpr int kGearTeethMax = 37;

// A count read from a file or set by code, brought into [lo, hi] (NaN gives lo) as a double.
double clampPresetCount(double value, int lo, int hi);

// The simplest outlines of the built-in profile library; each replaces the shape's base curves.
// An arch (h <= w) or a bulge to the right of the y axis (h > w) as one Bezier curve.
void buildBuiltinShape1(CompositeCurve2& shape, double w, double h);
// A straight line: variant 0 a Linear curve, variant 1 the same line as a Bezier curve.
void buildBuiltinShape2(CompositeCurve2& shape, double w, double h, int variant);
// A triangle pointing up.
void buildBuiltinShape7(CompositeCurve2& shape, double w, double h);
