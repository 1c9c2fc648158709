#pragma once

// The file dialogs' record of a chosen file and the file-type filters and tables they list.

#include <string>
#include <string_view>
#include <vector>

// One file or folder the user chose: its full path and its name. Paths and names have any length.
class vlFileChoice {
  public:
    vlFileChoice() = default;
    // The name is the part after the path's last '/'.
    explicit vlFileChoice(std::string_view path);
    virtual ~vlFileChoice() = default;

    const std::string& path() const { return path_; }
    const std::string& fileName() const { return fileName_; }
    void set(std::string_view path, std::string_view fileName);
    // Whether the path names an existing file or folder; false for an empty path.
    bool exists() const;
    // Empties both; false, the answer of a cancelled dialog.
    bool clear();
    // The path with every backslash turned into '/'.
    std::string copySlashPath() const;
    // The open dialog over the filters of the file types: true with the chosen file; false with
    // both emptied on Cancel or without types. The title is the dialog's caption when given.
    virtual bool chooseOpenFile(int count, const int* typeIds, const char* prompt,
                                const char* title);
    // The open dialog with the default caption.
    virtual bool chooseOpenFileUntitled(int count, const int* typeIds, const char* prompt);
    // The save dialog: the initial name, the filter preselected by the index when one is passed.
    // OK gives the chosen filter's type and index; Cancel the first type and index 0.
    virtual bool chooseSaveFile(int count, const int* typeIds, const char* prompt,
                                const char* initialName, int* chosenType, int* filterIndex);
    // The folder browser, at the folder of the path when asked and the path names one, else
    // where the last dialog ended: true with the folder's path and name; false, emptied, on
    // Cancel.
    virtual bool chooseFolder(const char* title, bool startAtCurrent);
    // ".bmp", ".ai" or ".*" for the image, Illustrator and all-files types; false otherwise.
    static bool extensionForType(int type, std::string& out);

  private:
    std::string path_;
    std::string fileName_;
};

// One entry of a dialog's list of file types.
struct vlFileFilter {
    std::string description;
    std::string pattern;  // "*.jpg;*.jpeg"
};

// The filters for a list of file type ids, in order.
std::vector<vlFileFilter> fileFiltersForTypes(const std::vector<int>& typeIds);
// Whether a file name matches a pattern of ';'-separated wildcards ('*' and '?'), ignoring case as
// the patterns' extensions are written in one case and files come in any.
bool fileNameMatches(std::string_view name, std::string_view pattern);
// The save dialog's default extension: the last type's pattern without its leading "*.".
std::string defaultExtension(const std::vector<vlFileFilter>& filters);

// The table of 3D model formats of the model import and export dialogs.
struct vlModelFormat {
    const char* description;
    const char* pattern;
    int code;
};
const std::vector<vlModelFormat>& modelFormats();
// The filter preselected for a format code: the last row with that code, counted within the
// rows from `first` on; 0 when none has it.
int modelFilterIndexForCode(int code, int first);
// The path an export goes to: the chosen path with its extension replaced by that of the chosen
// export filter (index into the table without its first row).
vlFileChoice exportPathForFilter(std::string_view chosenPath, int filterIndex);
// A scale as the model dialogs show it (percent, three decimals) and read back from the text.
std::string scaleAsPercentText(double scale);
bool scaleFromPercentText(std::string_view text, double& scale);
