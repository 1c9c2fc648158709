#include "timeline/animation_presets.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/folders.h"

std::string animationPresetRoot() {
    FilePath folder;
    librariesFolder(folder, "Libraries", "Animator Presets", false);
    return folder.c_str();
}

bool isValidPresetName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (const char c : name) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

bool isPresetCategory(const std::string& category) {
    for (const char* known :
         {kObjectAnimations, kCameraAnimations, kPosePresets, kPoseActionPresets,
          kTransitionPresets, kPathActionPresets, kFragmentationPresets}) {
        if (category == known) return true;
    }
    return false;
}

std::string animationPresetPath(const std::string& root, const std::string& category,
                                const std::string& name, std::string* why) {
    if (!isPresetCategory(category)) {
        if (why != nullptr) *why = "\"" + category + "\" is no preset category";
        return std::string();
    }
    if (!isValidPresetName(name)) {
        if (why != nullptr)
            *why = "\"" + name +
                   "\" cannot name a preset: give a name without / or \\ that is "
                   "not . or ..";
        return std::string();
    }
    return root + "/" + category + "/" + name;
}

int writePresetFile(const std::string& path, const std::string& text, std::string* why) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    const fs::path partial = target.parent_path() / (".partial-" + std::to_string(getpid()) + "-" +
                                                     target.filename().string());
    std::FILE* f = std::fopen(partial.c_str(), "wb");
    if (f == nullptr) {
        if (why != nullptr) *why = "cannot create " + partial.string();
        return -1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        fs::remove(partial, ec);
        if (why != nullptr) *why = "cannot write " + path;
        return -1;
    }
    fs::rename(partial, target, ec);
    if (ec) {
        fs::remove(partial, ec);
        if (why != nullptr) *why = "cannot replace " + path + ": " + ec.message();
        return -1;
    }
    return 0;
}
