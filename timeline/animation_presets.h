#pragma once

#include <string>

// Where animation presets live and how their files are written: one folder per category under
// the library's "Animator Presets" folder, the preset's name as the file name (no extension).

inline constexpr const char* kObjectAnimations = "Object Animations";
inline constexpr const char* kCameraAnimations = "Camera Animations";
inline constexpr const char* kPosePresets = "Pose Presets";
inline constexpr const char* kPoseActionPresets = "Pose Action Presets";
inline constexpr const char* kTransitionPresets = "Transition Presets";
inline constexpr const char* kPathActionPresets = "Path Action Presets";
inline constexpr const char* kFragmentationPresets = "Fragmentation Presets";

// The "Animator Presets" folder of the user's library (the documents folder's program folder).
std::string animationPresetRoot();
// Whether a name may be a preset's file name: not empty, not "." or "..", no '/', '\\' or
// control character, at most 255 bytes. A name that could climb out of its category folder or
// name the folder itself is refused.
bool isValidPresetName(const std::string& name);
bool isPresetCategory(const std::string& category);
// root/category/name; empty, with why, for an unknown category or a name that is not valid.
std::string animationPresetPath(const std::string& root, const std::string& category,
                                const std::string& name, std::string* why);
// Writes the text under a temporary name in the same folder (made when missing) and renames it
// over the file, so an old preset stays whole until the new one is complete: 0, or -1 with why.
int writePresetFile(const std::string& path, const std::string& text, std::string* why);
