/*
 * Keeps the state behind a file dialog without drawing anything: the folder in view, its sorted
 * entries and the chosen filter. Moves between folders go through openFolder, which builds the new
 * list aside and replaces the view once the folder could be opened. A typed name is first made
 * into a full path, then either opened as a folder or handed back as the choice. Paths are split
 * and joined at '/', and the stored folder drops its trailing slash except at the root.
 */
#include "toolkit/vl_file_browser.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace vl_file_browser_detail {

// Names equal but for case fall back to an exact comparison, so "A" and "a" keep a fixed order; a
// name that is the beginning of another comes first.
bool lessIgnoringCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

}  // namespace vl_file_browser_detail

vlFileBrowser::vlFileBrowser(std::vector<vlFileFilter> filters, int filterIndex)
    : filters_(std::move(filters)) {
    // folder_ is still empty here, so this sets the index without reading the disk.
    setFilter(filterIndex);
}

void vlFileBrowser::setFilter(int index) {
    filterIndex_ = index >= 0 && index < static_cast<int>(filters_.size()) ? index : 0;
    if (!folder_.empty()) refresh();
}

bool vlFileBrowser::openFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), fs::directory_options::skip_permission_denied, ec);
    if (ec) return false;
    std::vector<vlFileEntry> found;
    const std::string pattern =
        filters_.empty() ? std::string("*.*") : filters_[static_cast<size_t>(filterIndex_)].pattern;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // A separate code keeps a failed type check from ending the loop; such an entry counts as
        // a file and must pass the filter.
        std::error_code kindError;
        const bool isFolder = it->is_directory(kindError);
        if (!isFolder && !fileNameMatches(name, pattern)) continue;
        found.push_back({name, isFolder});
    }
    std::sort(found.begin(), found.end(), [](const vlFileEntry& a, const vlFileEntry& b) {
        if (a.isFolder != b.isFolder) return a.isFolder;
        return vl_file_browser_detail::lessIgnoringCase(a.name, b.name);
    });
    // Resolving ".." and links lets up() find the parent by cutting at the last slash: "/a/b/../c"
    // becomes "/a/c", whose parent is "/a".
    std::string canonical = fs::weakly_canonical(fs::path(folder), ec).string();
    folder_ = ec || canonical.empty() ? folder : canonical;
    if (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    entries_ = std::move(found);
    return true;
}

void vlFileBrowser::refresh() {
    openFolder(folder_);
}

bool vlFileBrowser::enter(std::string_view folderName) {
    for (const vlFileEntry& e : entries_) {
        // openFolder replaces entries_, so the loop must end with this call.
        if (e.isFolder && e.name == folderName) return openFolder(resolve(folderName));
    }
    return false;
}

bool vlFileBrowser::up() {
    if (folder_.empty() || folder_ == "/") return false;
    const size_t slash = folder_.rfind('/');
    if (slash == std::string::npos) return false;
    return openFolder(slash == 0 ? std::string("/") : folder_.substr(0, slash));
}

std::string vlFileBrowser::resolve(std::string_view typed) const {
    if (!typed.empty() && typed.front() == '/') return std::string(typed);
    if (folder_ == "/") return "/" + std::string(typed);
    return folder_ + "/" + std::string(typed);
}

vlFileBrowser::Result vlFileBrowser::accept(std::string_view typed, vlFileChoice& target,
                                            bool forSave) {
    namespace fs = std::filesystem;
    if (typed.empty()) return Result::none;
    std::string full = resolve(typed);
    std::error_code ec;
    if (fs::is_directory(fs::path(full), ec))
        return openFolder(full) ? Result::navigated : Result::none;
    std::string name = full.substr(full.rfind('/') + 1);
    if (forSave) {
        // "part" gets the extension, "part.v2" stays as typed, and an extension holding a wildcard
        // is not added.
        if (name.find('.') == std::string::npos && !filters_.empty()) {
            const std::string ext = defaultExtension({filters_[static_cast<size_t>(filterIndex_)]});
            if (!ext.empty() && ext.find_first_of("*?") == std::string::npos) {
                full += "." + ext;
                name += "." + ext;
            }
        }
        // The folder the file goes into must exist.
        if (!fs::is_directory(fs::path(full).parent_path(), ec)) return Result::none;
    } else if (!fs::is_regular_file(fs::path(full), ec)) {
        return Result::none;
    }
    target.set(full, name);
    return Result::chosen;
}
