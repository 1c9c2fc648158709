/*
 * Lists a library subfolder as file stems in two steps: the loop filters by extension and
 * collects, then the result is sorted in place.
 */
#include "project/library_file_list.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "core/file_path.h"
#include "core/folders.h"

namespace library_file_list_detail {

bool lessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace library_file_list_detail

void listLibraryFiles(const char* library, const char* subFolder, const char* extension,
                      std::vector<std::string>& out) {
    out.clear();
    FilePath folder;
    librariesFolder(folder, library, subFolder, true);
    // Passing ec keeps a folder that cannot be made or opened from throwing here: the iterator
    // then starts at its end and the list stays empty.
    std::error_code ec;
    std::filesystem::create_directories(folder.c_str(), ec);
    const std::string ext = extension != nullptr ? extension : "";
    std::unordered_set<std::string> listed;
    for (const auto& entry : std::filesystem::directory_iterator(folder.c_str(), ec)) {
        const std::string name = entry.path().filename().string();
        // The size test also keeps the subtraction below from wrapping round on a name shorter
        // than the extension.
        if (name.empty() || name[0] == '.' || name.size() <= ext.size()) continue;
        if (name.compare(name.size() - ext.size(), ext.size(), ext) != 0) continue;
        std::string stem = name.substr(0, name.size() - ext.size());
        if (listed.insert(stem).second) out.push_back(std::move(stem));
    }
    // Names that differ in case alone compare as equal and keep the order the folder gave them.
    std::stable_sort(out.begin(), out.end(), library_file_list_detail::lessNoCase);
}
