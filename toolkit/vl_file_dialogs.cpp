/*
 * Runs the modal open, save and folder dialogs for a choice and does the text work around them:
 * matching names against wildcard filters, swapping export extensions and showing scales as
 * percent. The open and save methods turn type ids into filters, start in the folder from
 * fileDialogFolder and pass *this to the dialog as the target of the result. The model helpers
 * share one table and address it by row, so its row order is part of how they work.
 */
#include "toolkit/vl_file_dialogs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/file_types.h"
#include "toolkit/vl_file_dialog_window.h"

vlFileChoice::vlFileChoice(std::string_view path) : path_(path) {
    const size_t slash = path_.rfind('/');
    fileName_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

void vlFileChoice::set(std::string_view path, std::string_view fileName) {
    path_ = path;
    fileName_ = fileName;
}

// The error_code overload keeps a failed lookup from throwing; it counts as not existing.
bool vlFileChoice::exists() const {
    if (path_.empty()) return false;
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(path_), ec);
}

bool vlFileChoice::clear() {
    path_.clear();
    fileName_.clear();
    return false;
}

std::string vlFileChoice::copySlashPath() const {
    std::string out = path_;
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

// On false, out keeps whatever it held before.
bool vlFileChoice::extensionForType(int type, std::string& out) {
    switch (type) {
        case 1:
            out = ".bmp";
            return true;
        case 14:
            out = ".ai";
            return true;
        case 34:
            out = ".*";
            return true;
        default:
            return false;
    }
}

std::vector<vlFileFilter> fileFiltersForTypes(const std::vector<int>& typeIds) {
    std::vector<vlFileFilter> out;
    for (int id : typeIds)
        out.push_back({fileTypeDescription(id, false), fileTypeFilter(id)});
    return out;
}

namespace vl_file_dialogs_detail {

// For "a.b.obj" against "*.obj", the first '.' matches but 'b' fails against 'o', so the star
// takes one character more and the match resumes, until ".obj" fits the end.
bool wildcardMatch(std::string_view name, std::string_view pattern) {
    // Iterative match with one backtrack point for the last '*': linear in practice.
    size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    // tolower is undefined for negative values other than EOF, so bytes above 127 must pass
    // through unsigned char.
    auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // Retry just after the star with one more character given to it; mark moves forward on
            // each retry, so the loop ends.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // The name is used up, and stars left in the pattern can match nothing; other leftovers mean
    // no match.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace vl_file_dialogs_detail

bool fileNameMatches(std::string_view name, std::string_view pattern) {
    size_t start = 0;
    // In "*.jpg;*.jpeg" the pieces are 0 to 5 and 6 to 12; start then becomes 13, past the size,
    // and the loop ends. Empty pieces are skipped, so an empty pattern matches no name.
    while (start <= pattern.size()) {
        const size_t end = std::min(pattern.find(';', start), pattern.size());
        const std::string_view one = pattern.substr(start, end - start);
        // "*.*" is every file, as on the system the patterns come from.
        if (one == "*.*" || (!one.empty() && vl_file_dialogs_detail::wildcardMatch(name, one)))
            return true;
        start = end + 1;
    }
    return false;
}

std::string defaultExtension(const std::vector<vlFileFilter>& filters) {
    if (filters.empty()) return std::string();
    std::string p = filters.back().pattern;
    // "*.jpg;*.jpeg" gives "jpg": just the first wildcard of the last filter counts.
    p = p.substr(0, p.find(';'));
    if (p.rfind("*.", 0) == 0) p = p.substr(2);
    return p;
}

// Row 0 must stay the combined entry, because exportPathForFilter skips it. Code 0 stands in two
// rows, so the order also decides which one modelFilterIndexForCode finds.
const std::vector<vlModelFormat>& modelFormats() {
    static const std::vector<vlModelFormat> table = {
        {"All formats", "*.vlo;*.obj;*.3ds;*.lwo;*.fac;*.c4d;*.dxf", 9},
        {"Velloran Objects (*.vlo)", "*.vlo", 0},
        {"FBX Scenes (*.fbx)", "*.fbx", 3},
        {"Maya/Wavefront Models (*.obj)", "*.obj", 6},
        {"3D Studio Models (*.3ds)", "*.3ds", 5},
        {"Lightwave Models (*.lwo)", "*.lwo", 1},
        {"ElectricImage Models (*.fac)", "*.fac", 2},
        {"Cinema 4D Models (*.c4d)", "*.c4d", 4},
        {"Autocad Models (*.dxf)", "*.dxf", 0},
    };
    return table;
}

int modelFilterIndexForCode(int code, int first) {
    const auto& table = modelFormats();
    int found = 0;
    for (size_t i = static_cast<size_t>(first); i < table.size(); ++i) {
        // The search goes on after a hit, so later rows win: code 0 with first 1 ends at row 8 and
        // returns 7.
        if (table[i].code == code) found = static_cast<int>(i) - first;
    }
    return found;
}

vlFileChoice exportPathForFilter(std::string_view chosenPath, int filterIndex) {
    const auto& table = modelFormats();
    const size_t row = static_cast<size_t>(filterIndex) + 1;
    std::string path(chosenPath);
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // The dot must lie after the first character of the name, so dots in folder names and a name
    // such as ".obj" are kept. With filter 1, "/m/v1.2/cube.obj" becomes "/m/v1.2/cube.fbx".
    if (dot != std::string::npos && dot > nameStart) path.erase(dot);
    // substr(1) drops the '*' of the pattern. An index outside the table adds nothing, which
    // leaves the path without its extension.
    if (filterIndex >= 0 && row < table.size()) path += std::string(table[row].pattern).substr(1);
    return vlFileChoice(path);
}

std::string scaleAsPercentText(double scale) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", scale * 100.0);
    return text;
}

bool scaleFromPercentText(std::string_view text, double& scale) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    double percent = 0;
    // Parsing stops at the first character that is not part of the number, so "50%" gives 0.5. On
    // failure scale is left unchanged.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), percent);
    if (ec != std::errc() || end == text.data()) return false;
    scale = percent / 100.0;
    return true;
}

bool vlFileChoice::chooseOpenFile(int count, const int* typeIds, const char* prompt,
                                  const char* title) {
    // Without a type there is nothing the user could pick: nothing is chosen.
    if (count < 1 || typeIds == nullptr) return clear();
    vlFileDialog dialog(false, fileFiltersForTypes(std::vector<int>(typeIds, typeIds + count)), 0,
                        fileDialogFolder(), prompt, title, nullptr);
    return dialog.choose(*this);
}

bool vlFileChoice::chooseOpenFileUntitled(int count, const int* typeIds, const char* prompt) {
    return chooseOpenFile(count, typeIds, prompt, nullptr);
}

bool vlFileChoice::chooseSaveFile(int count, const int* typeIds, const char* prompt,
                                  const char* initialName, int* chosenType, int* filterIndex) {
    if (count < 1 || typeIds == nullptr) return clear();
    const std::vector<int> types(typeIds, typeIds + count);
    // The clamp keeps a remembered index valid when this call offers fewer types than the one
    // before.
    const int first = filterIndex != nullptr ? std::clamp(*filterIndex, 0, count - 1) : 0;
    vlFileDialog dialog(true, fileFiltersForTypes(types), first, fileDialogFolder(), prompt,
                        nullptr, initialName);
    const bool ok = dialog.choose(*this);
    // After Cancel the index is 0, which is valid because count is at least 1 here. The early
    // return above leaves both output values untouched.
    const int index = ok ? dialog.browser().filterIndex() : 0;
    if (chosenType != nullptr) *chosenType = types[static_cast<size_t>(index)];
    if (filterIndex != nullptr) *filterIndex = index;
    return ok;
}

bool vlFileChoice::chooseFolder(const char* title, bool startAtCurrent) {
    std::error_code ec;
    // An unreadable or missing path makes is_directory false without throwing, and the dialog then
    // opens in the shared folder.
    const bool here = startAtCurrent && !path_.empty() && std::filesystem::is_directory(path_, ec);
    vlFolderDialog dialog(here ? path_ : fileDialogFolder(), title);
    return dialog.choose(*this);
}
