/*
 * Copies shipped folders and settings files back into the user's places, replacing what is there
 * only where asked and otherwise just filling in what is missing. restoreFactoryFiles goes through
 * two tables, handing folders to restoreLibraryFolder and single files to restoreFactoryFile. A
 * folder is first copied in full under a hidden name beside its target and then swapped in by
 * renaming, so a failed copy does not touch the user's folder. Failures are gathered in one list
 * of messages and the work goes on with the next item; restoreProblemsText turns that list into a
 * notice.
 */
#include "app/dialogs/factory_restore.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/dyn_string.h"
#include "core/file_path.h"
#include "core/folders.h"
#include "platform/shell.h"
#include "project/libraries/gradient_presets.h"
#include "project/version_signature.h"

namespace factory_restore_detail {

namespace fs = std::filesystem;

// Shipped folders nest a few levels; anything deeper is taken for a fault of the copy.
constexpr int kMaxDepth = 32;
// Problems listed by name in the notice; the rest are counted.
constexpr size_t kListedProblems = 5;
// Attempts at a free name for a folder set aside.
constexpr int kMaxSiblingTries = 1000;

// Copies a folder and what lies below it, returning true only if nothing failed. The destination
// must not exist yet. After a failed entry the rest are still tried, so one run reports as many
// problems as it can, and the partial copy is left for the caller to remove.
bool copyTree(const fs::path& source, const fs::path& destination, int depth,
              RestoreProblems& problems) {
    std::error_code ec;
    // create_directory answers false without an error when the folder is already there, so an
    // existing folder is refused too and not merged into.
    if (!fs::create_directory(destination, ec) || ec) {
        problems.push_back("Unable to create the folder '" + destination.string() + "'.");
        return false;
    }
    std::vector<std::string> names;
    fs::directory_iterator it(source, ec);
    if (ec) {
        problems.push_back("Unable to read the folder '" + source.string() + "'.");
        return false;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    // A failed increment sets ec and turns the iterator into the end iterator, so the loop simply
    // stops; this check tells a read error from a finished listing.
    if (ec) {
        problems.push_back("Unable to read the folder '" + source.string() + "'.");
        return false;
    }
    // The same order on every file system, so that what is copied before a failure is known.
    std::sort(names.begin(), names.end());
    bool whole = true;
    for (const std::string& name : names) {
        // Entries whose name starts with a dot are left out without counting as a problem.
        if (name.empty() || name[0] == '.') continue;
        const fs::path from = source / name;
        const fs::path to = destination / name;
        // Looked at as it is, never through a link: a link loop is never walked.
        const fs::file_status status = fs::symlink_status(from, ec);
        if (ec) {
            problems.push_back("Unable to read '" + from.string() + "'.");
            whole = false;
        } else if (fs::is_directory(status)) {
            // The top folder has depth 0, so folders down to depth 31 are copied and one at depth
            // 32 is reported, which bounds the recursion.
            if (depth + 1 >= kMaxDepth) {
                problems.push_back("The folder '" + from.string() + "' is nested too deeply.");
                whole = false;
            } else if (!copyTree(from, to, depth + 1, problems)) {
                whole = false;
            }
        } else if (fs::is_regular_file(status)) {
            if (!fs::copy_file(from, to, fs::copy_options::none, ec) || ec) {
                // Takes away whatever part of the file was written, so no half copy stays under
                // the real name.
                fs::remove(to, ec);
                problems.push_back("Unable to copy '" + from.string() + "'.");
                whole = false;
            }
        }
        // Links, devices, pipes and sockets are no part of a library.
    }
    return whole;
}

// A free name beside path, hidden so that no library listing takes it for a folder of its own.
fs::path freeSibling(const fs::path& path, const char* tag) {
    const fs::path parent = path.parent_path();
    // For a folder "Things" and the tag ".restoring-" the first name tried is
    // ".Things.restoring-1". Staying in the same parent lets the folder later be put in place by a
    // rename and not by a second copy.
    const std::string base = "." + path.filename().string() + tag;
    std::error_code ec;
    for (int n = 1; n <= kMaxSiblingTries; ++n) {
        fs::path candidate = parent / (base + std::to_string(n));
        // The link itself is looked at, so a link to nothing also counts as a taken name.
        if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
    }
    return {};
}

bool entryExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

std::string libraryPath(const char* folderName) {
    FilePath path;
    librariesFolder(path, kProductName, folderName, false);
    // A path too long for FilePath comes back as an empty string, which restoreFactoryFiles
    // reports instead of working on a shortened path.
    return path.isTruncated() ? std::string() : std::string(path.c_str());
}

std::string supportPath(const char* item) {
    FilePath path;
    supportFilesFolder(path, item);
    return path.isTruncated() ? std::string() : std::string(path.c_str());
}

}  // namespace factory_restore_detail

using namespace factory_restore_detail;

bool copyFactoryTree(const std::string& source, const std::string& destination,
                     RestoreProblems& problems) {
    return copyTree(fs::path(source), fs::path(destination), 0, problems);
}

// Without `replace` an existing destination is left alone and a missing source is passed over
// silently; with it, a missing source is a problem. The order is: copy to a staged name, move the
// user's folder aside, rename the staged copy into place, and only then send the old folder to the
// Trash.
void restoreLibraryFolder(const std::string& source, const std::string& destination, bool replace,
                          RestoreProblems& problems) {
    std::error_code ec;
    const fs::path target(destination);
    const bool present = entryExists(target);
    if (present && !replace) return;
    if (!fs::is_directory(fs::path(source), ec)) {
        if (replace) problems.push_back("The factory folder '" + source + "' is missing.");
        return;
    }
    // The shipped copy is made whole beside the user's folder before anything of it is moved.
    const fs::path staged = freeSibling(target, ".restoring-");
    if (staged.empty() || !copyTree(fs::path(source), staged, 0, problems)) {
        // Removes what was copied before the failure. The name is empty when no free one was
        // found, and then there is nothing to remove.
        if (!staged.empty()) fs::remove_all(staged, ec);
        problems.push_back("'" + destination + "' was left as it was.");
        return;
    }
    if (!present) {
        fs::rename(staged, target, ec);
        if (ec) {
            fs::remove_all(staged, ec);
            problems.push_back("Unable to create '" + destination + "'.");
        }
        return;
    }
    const fs::path aside = freeSibling(target, ".replaced-");
    // The comma expression runs the rename and then tests ec; an empty `aside` ends the condition
    // first, so no rename to an empty path is tried.
    if (aside.empty() || (fs::rename(target, aside, ec), ec)) {
        fs::remove_all(staged, ec);
        problems.push_back("Unable to replace '" + destination + "'; it was left as it was.");
        return;
    }
    fs::rename(staged, target, ec);
    if (ec) {
        // Put the user's folder back where it was.
        std::error_code back;
        fs::rename(aside, target, back);
        fs::remove_all(staged, back);
        problems.push_back("Unable to replace '" + destination + "'; it was left as it was.");
        return;
    }
    // The new folder is already in place, so a failure here does not undo the restore: the old one
    // stays under its hidden name, which the message gives.
    if (!plat::moveToTrashAs(aside.c_str(), target.c_str())) {
        problems.push_back("The replaced folder could not be moved to the Trash; it was kept as '" +
                           aside.string() + "'.");
    }
}

void restoreFactoryFile(const std::string& source, const std::string& destination, bool replace,
                        RestoreProblems& problems) {
    // Without `replace` an entry of any kind at the destination, even a link to nothing, is enough
    // to leave it alone.
    if (!replace && entryExists(fs::path(destination))) return;
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(source), ec)) {
        if (replace) problems.push_back("The factory file '" + source + "' is missing.");
        return;
    }
    // A complete copy or none: the user's file stays as it was when the copy fails.
    if (!copyFile(source.c_str(), destination.c_str()))
        problems.push_back("Unable to copy '" + source + "' to '" + destination + "'.");
}

RestoreProblems restoreFactoryFiles(bool swatches, bool workspaces, bool /*unused*/, bool gradients,
                                    bool prefs) {
    RestoreProblems problems;
    FilePath libraries;
    librariesFolder(libraries, kProductName, nullptr, true);
    struct Folder {
        const char* name;
        bool replace;
    };
    // A false flag does not skip the folder: it is still created when missing. The custom edges
    // folder is always handled that way, so the user's own is not replaced.
    const Folder folders[] = {{kSwatchFolders[0], swatches},
                              {kSwatchFolders[1], swatches},
                              {kSwatchFolders[2], swatches},
                              {kCustomEdgesFolder, false},
                              {kGradientPresetFolder, gradients}};
    for (const Folder& folder : folders) {
        const std::string source = supportPath(folder.name);
        const std::string destination = libraryPath(folder.name);
        if (source.empty() || destination.empty()) {
            problems.push_back(std::string("The path of '") + folder.name + "' is too long.");
            continue;
        }
        restoreLibraryFolder(source, destination, folder.replace, problems);
    }
    struct File {
        const char* item;
        bool replace;
    };
    const File files[] = {{kWorkspaceItems[0], workspaces},
                          {kWorkspaceItems[1], workspaces},
                          {kWorkspaceItems[2], workspaces},
                          {"Prefs", prefs}};
    for (const File& file : files) {
        DynString name;
        // The same versioned name is used for the shipped file and for the user's, so the two
        // differ only in their folder.
        versionedItemName(name, kProductName, file.item);
        FilePath user;
        appDataFolder(user, name.c_str());
        const std::string source = supportPath(name.c_str());
        if (source.empty() || user.isTruncated()) {
            problems.push_back(std::string("The path of '") + name.c_str() + "' is too long.");
            continue;
        }
        restoreFactoryFile(source, user.c_str(), file.replace, problems);
    }
    return problems;
}

// The heading is there even for an empty list, so callers should check for problems first. With 7
// problems the first 5 are listed, followed by "(and 2 more)".
std::string restoreProblemsText(const RestoreProblems& problems) {
    std::string text = "\rSome files could not be restored to factory settings.\r";
    for (size_t i = 0; i < problems.size() && i < kListedProblems; ++i)
        text += "\r" + problems[i];
    if (problems.size() > kListedProblems)
        text += "\r(and " + std::to_string(problems.size() - kListedProblems) + " more)";
    return text;
}
