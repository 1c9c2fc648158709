/*
 * Resolves a stored picture path to a readable file by trying its bare file name in a fixed series
 * of folders, and asks the user only when they all fail. Each candidate goes through one check
 * that fills the found path and the preview together, and the first hit ends the search. A file
 * picked in the dialog is remembered, so its folder is tried first for later pictures. One shared
 * instance carries that memory between calls.
 */
#include "project/missing_picture_locator.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "core/folders.h"
#include "materials/images/image_file.h"
#include "materials/images/image_services.h"
#include "materials/images/image_thumbnail.h"
#include "project/version_signature.h"

namespace missing_picture_locator_detail {

// A candidate counts when it can be opened for reading.
bool canRead(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// The file name of a stored path, whichever separator it was written with.
std::string fileNameOf(const char* stored) {
    const std::string path = stored != nullptr ? stored : "";
    // Both separators count, so "C:\Art\wood.png" and "/art/wood.png" both give "wood.png"; a path
    // ending in a separator gives an empty name.
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string folderOf(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::unique_ptr<ImageThumbnail> previewOf(const std::string& path) {
    auto picture =
        std::make_unique<ImageThumbnail>(ImageFile::kThumbnailWidth, ImageFile::kThumbnailHeight);
    ImageMediaCache* cache = imageMediaCache();
    // A null preview does not fail the search: the caller still gets 0 and the found path.
    if (cache == nullptr || !cache->makeThumbnail(path.c_str(), ImageFile::kThumbnailWidth,
                                                  ImageFile::kThumbnailHeight, *picture))
        return nullptr;
    return picture;
}

}  // namespace missing_picture_locator_detail

LocateFileRequest MissingPictureLocator::request(const std::string& name) {
    LocateFileRequest r;
    r.title = "Locate file";
    r.prompt =
        "A picture is missing from one of your materials or object styles. Please locate image: " +
        name;
    r.skipLabel = "Skip";
    r.skipAllLabel = "Skip All";
    r.notes = {
        "If you decide to skip you will see a question mark on the swatch with the missing "
        "image.",
        "Delete the swatch and the program will stop asking."};
    // The movie layer is always present here, so movies are offered.
    r.fileTypes = {
        "All Image Files", "QuickTime Movies", "PNG", "Targa", "JPEG", "JPEG 2000", "BMP", "TIFF"};
    return r;
}

int MissingPictureLocator::locate(const char* stored, FilePath& found,
                                  std::unique_ptr<ImageThumbnail>& preview, bool ask) {
    using namespace missing_picture_locator_detail;
    const std::string name = fileNameOf(stored);
    // The outputs are written only on success, so a failed candidate leaves them untouched. An
    // empty name is refused here, since the path would then name just the folder.
    auto take = [&](const std::string& candidate) {
        if (name.empty() || !canRead(candidate)) return false;
        found.assignNormalized(candidate.c_str());
        preview = previewOf(candidate);
        return true;
    };
    for (const std::string& entry : remembered_)
        if (take(folderOf(entry) + "/" + name)) return 0;
    // A project being read takes precedence over the current one. The test of the callback matters
    // because calling an empty std::function throws.
    if (!reading_.empty() || projectPath_) {
        std::string project = !reading_.empty() ? reading_ : projectPath_();
        // folderOf cuts at forward slashes only, so backslashes are converted first.
        std::replace(project.begin(), project.end(), '\\', '/');
        if (!project.empty()) {
            const std::string folder = folderOf(project);
            if (take(folder + "/" + name) || take(folder + "/Velloran Files/" + name)) return 0;
        }
    }
    FilePath libraries;
    librariesFolder(libraries, kProductName, nullptr, false);
    const std::string environments = std::string(libraries.c_str()) + "/Velloran Environments/";
    const std::string maps = std::string(libraries.c_str()) + "/Velloran Maps/";
    if (take(environments + name) || take(maps + name)) return 0;
    // "oak" is retried as "oak.tga", but "oak.v2" is not, because it has a dot.
    if (name.find('.') == std::string::npos &&
        (take(environments + name + ".tga") || take(maps + name + ".tga")))
        return 0;
    if (!ask || name.empty()) return -1;

    // Without a dialog the default answer is a plain skip, which gives -1.
    const LocateFileAnswer answer = dialog_ ? dialog_(request(name)) : LocateFileAnswer{};
    if (answer.skipped || answer.path.empty()) return answer.skipAll ? -3 : -1;
    found.assignNormalized(answer.path.c_str());
    // Only an exactly equal path counts as a duplicate.
    if (std::find(remembered_.begin(), remembered_.end(), answer.path) == remembered_.end())
        remembered_.push_back(answer.path);
    preview = previewOf(answer.path);
    return 0;
}

MissingPictureLocator& missingPictureLocator() {
    static MissingPictureLocator locator;
    return locator;
}
