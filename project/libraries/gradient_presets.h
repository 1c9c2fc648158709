#pragma once

#include <string>
#include <vector>

#include "core/folders.h"
#include "project/libraries/swatch_library_files.h"

class LumiPresetStyle;

// The gradient editor's presets: one ".vgr" file per preset (a LumiPresetStyle) and the index
// "Gradient List.idx" giving the order of the editor's list, in a folder of the libraries
// folder that is not created here.
inline constexpr const char* kGradientPresetFolder = kGradientLibraryFolder;
inline constexpr SwatchKind kGradientPresets{nullptr, ".vgr", "Gradient List.idx"};

// Reads the preset file of name into record: 0 when the file gave the record a name; -1 when it
// cannot be opened or named nothing; a failing command's result.
int loadGradientPreset(const char* folder, const std::string& name, LumiPresetStyle& record);
// The same for the preset file at path.
int readPresetFile(const char* path, LumiPresetStyle& record);

// Writes record as the preset file of name (skipped without a record or a name), thumbnail data
// raw whatever the save mode; then, with writeIndex and records, the index in the list's order.
// Both are safe saves, so a failure keeps the old file. 0, or -1 after the message.
int saveGradientPreset(const char* folder, const std::string& name, LumiPresetStyle* record,
                       bool writeIndex, const std::vector<LumiPresetStyle*>* records);
