#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/dyn_string.h"
#include "core/file_path.h"

// Where the program keeps its files, and the user set-up that seeds the user's folders from the
// read-only copies shipped with the program.
//
// Per-user folders come from the platform layer (XDG; FACETFORGE_HOME moves them all under one
// root). The program folder is the folder of the running executable; when FACETFORGE_PROGRAM_DIR
// is set it is used instead (read on every call, never cached), which is how tests point
// supportFilesFolder at a fixture: $FACETFORGE_PROGRAM_DIR/Support Files - Do not edit.
//
// Folder paths end without '/'. Creation failures are not reported: a missing folder makes the
// later file operations in it fail with their own codes.

// The per-user application-data folder's "Velloran" folder (created when missing), plus
// "/item" when item is given.
FilePath& appDataFolder(FilePath& out, const char* item = nullptr);
// The documents folder, plus sub. With a name: documents/Velloran/<name with version>/sub, where
// "Libraries" takes no version. create makes "Velloran" and the named folder (never sub).
FilePath& librariesFolder(FilePath& out, const char* name, const char* sub, bool create);
// source, plus " <major version>" when withVersion.
DynString& nameWithVersion(const char* source, DynString& destination, bool withVersion);
// The program folder; with an item: folder[/subFolder]/item.
FilePath& programFolder(FilePath& out, const char* item, const char* subFolder);
// programFolder with the "Support Files - Do not edit" folder.
FilePath& supportFilesFolder(FilePath& out, const char* item);
// "Velloran <product> <major> <item>", the name of a per-version file.
DynString& versionedItemName(DynString& out, const char* productName, const char* item);
// The online documentation address of a page: base, page, "/<major>.<minor>", spaces as '_'.
DynString& onlineDocsUrl(const char* page, DynString& out);

// The library folders seeded from the support files: three of swatches, the user's edge styles
// (never replaced) and the gradient presets (the one name they have everywhere).
inline constexpr const char* kSwatchLibraryFolders[] = {"Velloran Swatches",
                                                        "Velloran Environments", "Velloran Maps"};
inline constexpr char kCustomEdgesFolder[] = "Custom Edges";
inline constexpr char kGradientLibraryFolder[] = "Huesweepcraft Gradients";
// The timeline's presets, in the shared "Libraries" folder: one folder per kind.
inline constexpr char kAnimatorPresetsFolder[] = "Animator Presets";
inline constexpr const char* kAnimationPresetKinds[] = {"Object Animations", "Camera Animations"};

// Seeds the user's libraries, workspaces and preferences from the support files, or restores the
// chosen ones: the swatch folders with refreshSwatches, the gradient presets with
// refreshGradients, the three workspace files with overwriteWorkspaces and "Prefs" with
// overwritePrefs; "Custom Edges" and each kind of animation preset only ever when missing. With
// every flag off only what is missing is added. The problems met, one line each in order; empty
// when all went well.
std::vector<std::string> setUpUserFolders(const char* productName, bool refreshSwatches,
                                          bool overwriteWorkspaces, bool unusedFlag,
                                          bool refreshGradients, bool overwritePrefs);
// Copies a support folder into the user's libraries: source defaults to
// supportFilesFolder(folderName), destination to librariesFolder(productName, folderName,
// create). An existing destination is left alone unless refresh. A replaced folder is never lost
// on the way: the shipped copy is made whole beside it first (see plat::copyFolderTree for what a
// copy takes), the two are swapped, and only then does the old folder go to the trash under its
// own name. A copy that fails leaves the user's folder as it was. A missing shipped folder is a
// problem only with refresh. Problems are added to problems when given.
void seedLibraryFolder(const char* productName, const char* folderName, const FilePath* source,
                       const FilePath* destination, bool refresh,
                       std::vector<std::string>* problems = nullptr);
// Copies a shipped file over the user's one with overwrite, or when the user has none: a complete
// copy or none. A missing shipped file is a problem only with overwrite.
void seedFile(const char* source, const char* destination, bool overwrite,
              std::vector<std::string>& problems);
// True when a probe file can be created (and is deleted again) in the product's libraries folder.
bool canWriteLibrariesFolder(const char* productName);

// The n-th entry of a folder (1-based, file-system order, "." and ".." included) as folder/name;
// null when the folder cannot be read or has fewer entries. folderFound tells whether the
// folder could be read.
std::unique_ptr<FilePath> folderEntryAt(const char* folder, int n, bool* folderFound);
std::unique_ptr<FilePath> folderEntryAt(const FilePath& folder, int n, bool* folderFound);
// Deletes everything inside a folder. Links are removed as links, never followed.
void deleteFolderContents(const char* folder);
void deleteFolderContents(const FilePath& folder);
// Deletes a file, or a folder with its contents; nothing when the path does not exist. 0.
int deleteFileOrFolder(const char* path);
int deleteFileOrFolder(const FilePath& path);
// Copies a whole file. The destination is replaced only by a complete copy: when anything fails
// the old destination stays as it was. True on success, and at once when the paths are equal.
bool copyFile(const char* source, const char* destination);
bool copyFile(const FilePath& source, const FilePath& destination);
