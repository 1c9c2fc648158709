#pragma once

#include <limits>
#include <numbers>

// Numeric constants shared by the maths code, fixed at compile time.

inline constexpr double kSqrt2 = std::numbers::sqrt2;
inline constexpr double kInvSqrt2 = std::numbers::sqrt2 / 2.0;
inline constexpr double kSqrt3 = std::numbers::sqrt3;
inline constexpr double kHalfSqrt3 = std::numbers::sqrt3 / 2.0;
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kE = std::numbers::e;
inline constexpr double kLn2 = std::numbers::ln2;
inline constexpr double kInvLn2 = std::numbers::log2e;
// The golden ratio (sqrt(5) + 1) / 2 and its inverse (sqrt(5) - 1) / 2.
inline constexpr double kGoldenRatio = std::numbers::phi;
inline constexpr double kInvGoldenRatio = std::numbers::phi - 1.0;

// Pi as the maths code writes it: in double precision, and the single-precision literal
// that the degree-radian conversions use.
inline constexpr double kPi = std::numbers::pi;
inline constexpr float kPiF = 3.1415927f;
// The degree-radian conversions of placements, cameras and lights use these exact figures, so
// that stored angles give the same matrices everywhere.
inline constexpr double kDegreePi = 3.1415927;
inline constexpr double kDegreesToRadians = 0.01745329278;
inline constexpr double kRadiansToDegrees = 57.2957786667;
// 1 / sqrt(2 pi), the normal density's factor.
inline constexpr double kInvSqrt2Pi = std::numbers::inv_sqrtpi / std::numbers::sqrt2;
inline constexpr double kLnPi = 1.1447298858494002;
inline constexpr double kTwoPiOver3 = 2.0 * std::numbers::pi / 3.0;
inline constexpr double kPiOver6Squared = (std::numbers::pi / 6.0) * (std::numbers::pi / 6.0);
inline constexpr double kPiOver12Squared = (std::numbers::pi / 12.0) * (std::numbers::pi / 12.0);
