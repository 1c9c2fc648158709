#pragma once

#include <string>
#include <vector>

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

// A listed menu block holds at most this many entries: the blocks of 1000 ids that follow one
// another (apply, rename, delete, append, save into) never reach into the next.
inline constexpr int kPresetMenuLimit = 1000;

// Why a name the user typed cannot name a preset or category, as the notice to show; empty when
// it can. Beyond isValidPresetName, a leading "." is refused: such files are hidden and never
// listed, and "." and ".." name folders.
std::string typedPresetNameRefusal(const std::string& name);

// The presets of a preset folder as the menus list them: the folder's own files, then each
// category sub-folder's files, each group by name without regard to case; hidden files and names
// that could not be typed are left out. At most kPresetMenuLimit entries.
struct PresetListing {
    std::vector<std::string> names;
    std::vector<std::string> paths;
};
PresetListing listPresetFiles(const std::string& folder);
// The preset files of one folder alone (no categories), listed and capped as above.
std::vector<std::string> listPresetNames(const std::string& folder);
// The category sub-folders of a preset folder, by name; at most limit of them.
PresetListing listPresetCategories(const std::string& folder, int limit);
// The name of the entry of the folder equal to the name without regard to case (itself first
// when the name exists as it stands), or empty.
std::string presetEntryLike(const std::string& folder, const std::string& name);
