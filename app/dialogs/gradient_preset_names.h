#pragma once

#include <string>
#include <vector>

// The names of the gradient editor's presets. A preset's name is also its file's name in the
// gradient folder, so a name the user types is checked before it is used at all.

// A name ends at this many bytes.
inline constexpr size_t kPresetNameLimit = 255;

// Empty when the name may name a preset file; else the notice that refuses it: names that are
// empty or begin with ".", or hold "/", "\", "..", NUL or other control characters.
std::string presetNameProblem(const std::string& name);

// A free variant of name among taken: an empty name becomes "Gradient"; its trailing digits are
// cut (all digits: the base "Gradient "), a base not ending in " ", "." or "_" gets a blank; the
// number is one more than the largest that ends a taken name beginning with the base (numbers
// saturate), raised further while a taken name equals the result ignoring letter case. The
// result stays within kPresetNameLimit bytes.
std::string makeUniquePresetName(const std::string& name, const std::vector<std::string>& taken);

// Whether two names are the same ignoring the case of ASCII letters (as a file system that
// ignores case would take them).
bool samePresetName(const std::string& a, const std::string& b);
