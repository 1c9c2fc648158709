#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/vl_alert.h"
#include "toolkit/vl_file_browser.h"
#include "toolkit/vl_file_dialogs.h"

class vlFileList;

// The program's open and save dialog: the folder in view, its folders and the files that pass
// the chosen filter, a name line, the filter and OK and Cancel. A folder's name (clicked twice or
// typed) opens it, ".." goes up; a file's name chooses it. Tests answer it through the modal
// dialog hook like every other dialog, through its items:
//   1 OK ("Open" or "Save"), 2 Cancel, 1004 the prompt, 1100 the folder, 1101 the list,
//   1102 the name line, 1103 the filter (a press shows the next one).
class vlFileDialog : public vlModalDialog {
  public:
    static constexpr int kPromptItem = 1004;
    static constexpr int kFolderItem = 1100;
    static constexpr int kListItem = 1101;
    static constexpr int kNameItem = 1102;
    static constexpr int kFilterItem = 1103;

    // `optionsHeight` makes room for a panel of options between the filter and the buttons. The
    // owner is the foreground window unless one is given.
    vlFileDialog(bool forSave, std::vector<vlFileFilter> filters, int filterIndex,
                 const std::string& folder, const char* prompt, const char* title,
                 const char* initialName, int optionsHeight = 0, plat::Window owner = nullptr);
    ~vlFileDialog() override;
    std::string className() const override { return "vlFileDialog"; }

    // Shows the dialog; true with the chosen file in target on OK, false on Cancel.
    bool choose(vlFileChoice& target);
    vlFileBrowser& browser() { return browser_; }
    // The list's lines as shown: folders end in '/', the first line ".." goes up.
    std::vector<std::string> listLines() const;
    // A click on line i of the list, or two.
    void clickLine(int index, bool twice);
    void press(int id) override;
    // The place of the options panel in the dialog; empty without one.
    const vlRect& optionsArea() const { return optionsArea_; }

  protected:
    // After the user picks another filter.
    virtual void filterChanged() {}
    // After a click picks a line: the full path of a file, or empty for a folder or "..".
    virtual void selectionChanged(const std::string& path) { (void)path; }
    // Ends the dialog with OK and this choice.
    void finish(const vlFileChoice& chosen);
    // A single click on a folder puts its name into the name line (a folder browser).
    bool namesFolders_ = false;

  private:
    void showFolder();

    vlRect optionsArea_;
    bool forSave_;
    vlFileBrowser browser_;
    vlFileChoice chosen_;
    std::unique_ptr<vlFileList> list_;
};

// The folder browser: folders only; OK chooses the folder named in the name line (a click names
// it), or the folder in view when the line is empty.
class vlFolderDialog : public vlFileDialog {
  public:
    vlFolderDialog(const std::string& folder, const char* title);
    std::string className() const override { return "vlFolderDialog"; }
    void press(int id) override;
};

// The folder the next file dialog opens in: the one the last dialog ended in, at first the
// current folder.
std::string fileDialogFolder();
void setFileDialogFolder(const std::string& folder);
