/*
 * Builds and checks the paths of preset files, writes those files, and lists preset folders for
 * the menus. A path is made only from a known category and a valid name, and writing goes through
 * a hidden partial file that is renamed into place. The listings read the folders afresh on each
 * call and share one filter, the refusal used for typed names, so the partial files never show up
 * in them. Failures come back as an empty string, -1 or a shorter list, with a reason where the
 * caller passes why.
 */
#include "timeline/animation_presets.h"

#include <unistd.h>

#include <algorithm>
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
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
        // there, compare below 0x20 and get every accented name refused.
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
    // The category is tested first, so when both parts are bad why speaks of the category. On
    // success why is left as it was.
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
    // The error code is not read here: if the folder could not be made, the fopen below fails and
    // reports it.
    fs::create_directories(target.parent_path(), ec);
    // The process id keeps two running programs from writing into the same partial file. Staying
    // in the target's folder keeps the rename within one file system.
    const fs::path partial = target.parent_path() / (".partial-" + std::to_string(getpid()) + "-" +
                                                     target.filename().string());
    std::FILE* f = std::fopen(partial.c_str(), "wb");
    if (f == nullptr) {
        if (why != nullptr) *why = "cannot create " + partial.string();
        return -1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Buffered bytes may reach the disk only at fclose, so a full disk can first show here. The
    // file is closed even after a short write, before the partial is removed.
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

namespace animation_presets_detail {

std::string lowered(const std::string& s) {
    std::string out = s;
    // Only ASCII letters change, whatever the locale; the bytes of multi-byte UTF-8 characters
    // pass through, so "É" and "é" stay different.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool byNameIgnoringCase(const std::string& a, const std::string& b) {
    const std::string la = lowered(a);
    const std::string lb = lowered(b);
    // Names equal but for case fall back to byte order, so "Fade" comes before "fade". Without
    // this their order would hang on the directory order, which is unspecified.
    return la != lb ? la < lb : a < b;
}

// The listable entries of one folder: files, or (folders) sub-folders, sorted.
std::vector<std::string> entriesOf(const std::string& folder, bool folders) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that is missing or cannot be opened gives an empty list, and an error on the way
    // ends the loop with the names found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Has its own error code so that one entry whose kind cannot be read is skipped without
        // ending the whole loop through ec.
        std::error_code kind;
        const bool wanted = folders ? it->is_directory(kind) : it->is_regular_file(kind);
        if (!wanted || kind) continue;
        const std::string name = it->path().filename().string();
        if (!typedPresetNameRefusal(name).empty()) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), byNameIgnoringCase);
    return names;
}

}  // namespace animation_presets_detail

std::string typedPresetNameRefusal(const std::string& name) {
    // The order matters: isValidPresetName refuses the empty name before name[0] is looked at.
    if (!isValidPresetName(name) || name[0] == '.')
        return "\rA preset name cannot contain \"/\", \"\\\" or control characters, begin with "
               "\".\" or be longer than 255 bytes.";
    return std::string();
}

PresetListing listPresetFiles(const std::string& folder) {
    using namespace animation_presets_detail;
    PresetListing out;
    auto add = [&out](const std::string& in, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            // The cap counts the whole listing, not one folder: with 990 files in the folder
            // itself and 30 in the first category, only 10 of those 30 are added.
            if (out.names.size() >= static_cast<size_t>(kPresetMenuLimit)) return;
            out.names.push_back(name);
            out.paths.push_back(in + "/" + name);
        }
    };
    add(folder, entriesOf(folder, false));
    // Takes in every listable sub-folder, not just the categories isPresetCategory knows. The same
    // name may then appear twice in names; the entry at the same index in paths tells the two
    // apart.
    for (const std::string& category : entriesOf(folder, true)) {
        const std::string in = folder + "/" + category;
        add(in, entriesOf(in, false));
    }
    return out;
}

std::vector<std::string> listPresetNames(const std::string& folder) {
    std::vector<std::string> names = animation_presets_detail::entriesOf(folder, false);
    if (names.size() > static_cast<size_t>(kPresetMenuLimit)) names.resize(kPresetMenuLimit);
    return names;
}

PresetListing listPresetCategories(const std::string& folder, int limit) {
    using namespace animation_presets_detail;
    PresetListing out;
    for (const std::string& name : entriesOf(folder, true)) {
        // Tested before adding, so a limit of zero or less gives an empty listing.
        if (static_cast<int>(out.names.size()) >= limit) break;
        out.names.push_back(name);
        out.paths.push_back(folder + "/" + name);
    }
    return out;
}

std::string presetEntryLike(const std::string& folder, const std::string& name) {
    using namespace animation_presets_detail;
    namespace fs = std::filesystem;
    std::error_code ec;
    // This covers entries of any kind, hidden ones and folders included, as does the search below,
    // which does not use the listing filter.
    if (fs::exists(fs::path(folder) / name, ec)) return name;
    const std::string wanted = lowered(name);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (lowered(file) == wanted) return file;
    }
    return std::string();
}
