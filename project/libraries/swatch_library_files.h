#pragma once

#include <functional>
#include <string>
#include <vector>

class CommandEnabler;
class CommandIO;

// The files of the swatch libraries: one file per swatch, named after the swatch, in a folder
// per kind under the per-user libraries folder, and one index per kind listing the swatches of
// the bin in order.

inline constexpr char kSwatchesFolder[] = "Velloran Swatches";

// One kind of swatch library.
struct SwatchKind {
    const char* subFolder;
    const char* extension;
    const char* indexName;
};
inline constexpr SwatchKind kMaterialSwatches{"Material Swatches", ".vlm",
                                              "_Material Swatches.idx"};
inline constexpr SwatchKind kObjectStyleSwatches{"Object Style Swatches", ".vls",
                                                 "_Object Style Swatches.idx"};
inline constexpr SwatchKind kLightSwatches{"Light Swatches", ".vll", "_Light Swatches.idx"};
inline constexpr SwatchKind kLightingStyleSwatches{"Lighting Style Swatches", ".vli",
                                                   "_Lighting Style Swatches.idx"};

// libraries folder / folder / subFolder / fileName, the sub-folder created when missing; empty
// when the libraries folder does not exist. Without subFolder the file lies in folder.
std::string libraryFilePath(const char* folder, const char* subFolder, const char* fileName);

// The file name a swatch is kept under: its name made safe to stand in its folder ("/" and
// control characters become "_", a leading "." becomes "_", cut at a character boundary so that
// name and extension fit 255 bytes), then the extension.
std::string swatchFileName(const std::string& name, const char* extension);

// The index's names in file order (whole lines; LF or CR ends a line, blank lines skipped, the
// first of equal names kept), then the names of the kind's swatch files that the index does not
// list, in name order. Files whose names start with "." and the index itself are not swatches;
// the extension is compared exactly.
std::vector<std::string> readSwatchNameList(const char* folder, const SwatchKind& kind);
// The same for the kind's files in a folder given by its path (the factory copies, say).
std::vector<std::string> readSwatchNameListIn(const std::string& directory, const SwatchKind& kind);
// Writes the index as a safe save, one name and a line feed per swatch: 0, or -1 after an
// alert naming the file (an old index then stays as it was).
int writeSwatchIndex(const char* folder, const SwatchKind& kind,
                     const std::vector<std::string>& names);

// The swatch's file: deleted only when it is a regular file (never a folder or what a link
// points at); 0 when it is gone or was never there, -1 otherwise.
int deleteSwatchFile(const char* folder, const SwatchKind& kind, const std::string& name);
// Renames the swatch's file; a failure leaves both names as they were. 0 or -1.
int renameSwatchFile(const char* folder, const SwatchKind& kind, const std::string& oldName,
                     const std::string& newName);
bool swatchFileExists(const char* folder, const SwatchKind& kind, const std::string& name);

// Writes one library file through write (the stream's root is root): the file at path is
// replaced only when write answers 0 and every byte reached the disk; otherwise it stays as it
// was. 0, or -1 with the reason in words (when known) in reason.
int saveLibraryFile(const std::string& path, CommandEnabler* root,
                    const std::function<int(CommandIO*)>& write, std::string& reason);
