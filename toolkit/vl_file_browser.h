#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/vl_file_dialogs.h"

// One line of a file dialog's list.
struct vlFileEntry {
    std::string name;
    bool isFolder = false;
};

// What the program's open and save dialogs show and do, without their windows: the folder in
// view, its folders and the files that pass the chosen filter, moving between folders and taking
// a typed or clicked name.
class vlFileBrowser {
  public:
    enum class Result { none, navigated, chosen };

    explicit vlFileBrowser(std::vector<vlFileFilter> filters, int filterIndex = 0);

    // Shows a folder; false (the view unchanged) when it cannot be read.
    bool openFolder(const std::string& folder);
    const std::string& folder() const { return folder_; }
    // Folders first, then files, each by name ignoring case; hidden names (a leading '.') are
    // left out.
    const std::vector<vlFileEntry>& entries() const { return entries_; }
    const std::vector<vlFileFilter>& filters() const { return filters_; }
    int filterIndex() const { return filterIndex_; }
    void setFilter(int index);
    bool enter(std::string_view folderName);
    // The parent folder; false at the root.
    bool up();
    void refresh();
    // A name typed or clicked: a folder is opened, a file is chosen into target. For a save, a
    // name without an extension gets the chosen filter's; a name of a file that is not there is
    // chosen too. An open needs an existing file.
    Result accept(std::string_view typed, vlFileChoice& target, bool forSave);

  private:
    std::string resolve(std::string_view typed) const;

    std::vector<vlFileFilter> filters_;
    int filterIndex_ = 0;
    std::string folder_;
    std::vector<vlFileEntry> entries_;
};
