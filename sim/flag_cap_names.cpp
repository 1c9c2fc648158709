/*
 * Turns the cap files of the two library folders into sorted name lists, and a name into a style
 * id. The lists live in one function static, are filled on first request and stay until
 * forgetFlagCapNames empties them. An id is a position in such a list, so it fits only the list it
 * was made from, and a reference got from flagCapNames must not be kept across a call that forgets
 * the lists.
 */
#include "sim/flag_cap_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <optional>
#include <unordered_set>

#include "core/file_path.h"
#include "core/folders.h"

namespace flag_cap_names_detail {

constexpr char kExtension[] = ".vlo";
constexpr int32_t kNoCap = 1;
constexpr int32_t kFirstNamedCap = 3;

bool lessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // tolower is undefined for negative values other than EOF, which a plain char can hold,
        // hence the casts.
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

std::vector<std::string> readFolder(const char* subFolder) {
    FilePath folder;
    librariesFolder(folder, "Libraries", subFolder, true);
    const std::string ext = kExtension;
    std::vector<std::string> names;
    std::unordered_set<std::string> listed;
    std::error_code ec;
    // A folder that cannot be opened sets ec and yields the end iterator, so its list comes out
    // empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder.c_str(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.' || name.size() <= ext.size()) continue;
        // The extension is compared with its case: a file ending in ".VLO" is not listed.
        if (name.compare(name.size() - ext.size(), ext.size(), ext) != 0) continue;
        std::string stem = name.substr(0, name.size() - ext.size());
        if (listed.insert(stem).second) names.push_back(std::move(stem));
    }
    std::stable_sort(names.begin(), names.end(), lessNoCase);
    return names;
}

std::array<std::optional<std::vector<std::string>>, 2>& lists() {
    static std::array<std::optional<std::vector<std::string>>, 2> read;
    return read;
}

}  // namespace flag_cap_names_detail

const std::vector<std::string>& flagCapNames(bool top) {
    using namespace flag_cap_names_detail;
    std::optional<std::vector<std::string>>& list = lists()[top ? 0 : 1];
    if (!list) list = readFolder(top ? "Flagpole Top Caps" : "Flagpole Bottom Caps");
    return *list;
}

void forgetFlagCapNames() {
    for (auto& list : flag_cap_names_detail::lists())
        list.reset();
}

int32_t capStyleOfName(const std::vector<std::string>& names, const std::string& name) {
    using namespace flag_cap_names_detail;
    const auto at = std::find(names.begin(), names.end(), name);
    if (name.empty() || at == names.end()) return kNoCap;
    // With the names Ace and Eagle, Eagle is at index 1 and gets 3 + 1 = 4.
    return kFirstNamedCap + static_cast<int32_t>(at - names.begin());
}
