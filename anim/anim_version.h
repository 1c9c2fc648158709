#pragma once

// The one rule by which every animation block (segments and their nested settings records)
// decides whether it can read the animVersion it was saved with.

// Shown when a block's animVersion is newer than this program reads.
inline constexpr char kAnimVersionIncompatibleText[] =
    "The animation information in this file is incompatible with this version of the software.";

// Whether a block saved with this animVersion number is refused: the major number (the number
// truncated) above 5, or major 5 with a minor number above 5, the minor being (number - major) x
// 10 truncated. Both are taken from the binary double, so "5.6" (just below 5.6 in binary) reads
// as 5.5 and is accepted while "5.7" is refused. A number that is not finite is refused.
bool isAnimVersionTooNew(double version);
