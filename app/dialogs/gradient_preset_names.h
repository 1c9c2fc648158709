#pragma once

#include <memory>
#include <string>
#include <vector>

class Gradient;
class LumiPresetStyle;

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

// A preset of the gradient under the name, as the editor's "Save Preset" makes one: a copy of the
// gradient and its 50 x 50 thumbnail framed for the gradient's type.
std::unique_ptr<LumiPresetStyle> makeGradientPreset(const std::string& name,
                                                    const Gradient& gradient);
