/*
 * Runs the open, save and folder dialogs as a window over a vlFileBrowser, which holds the folder
 * and filter while the dialog holds the items and the list control. A click in the list goes to
 * clickLine; a double click on a file goes on to press(1), the same path the confirm button takes.
 * There the name is opened as a folder, refused with a beep, or passed to finish, which stores the
 * choice for choose to hand out. After the browser's folder or filter changes, showFolder must run
 * to bring the window into step.
 */
#include "toolkit/vl_file_dialog_window.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/cursor.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace vl_file_dialog_window_detail {

constexpr int kWidth = 460, kHeight = 340;
// draw and lineAt share this height and a top margin of 2, so the two must change together or
// clicks pick the wrong line.
constexpr int kLineHeight = 16;

std::string& lastFolder() {
    static std::string folder;
    return folder;
}

std::string filterText(const vlFileBrowser& b) {
    if (b.filters().empty()) return "All files (*.*)";
    const vlFileFilter& f = b.filters()[static_cast<size_t>(b.filterIndex())];
    // Descriptions that already name their pattern show once.
    if (f.pattern.empty() || f.description.find(f.pattern) != std::string::npos)
        return f.description;
    return f.description + " (" + f.pattern + ")";
}

}  // namespace vl_file_dialog_window_detail

using namespace vl_file_dialog_window_detail;

// The dialog's list of folders and files: a click picks a line, two open or choose it.
class vlFileList : public vlControl {
  public:
    vlFileList(const vlRect& r, vlFileDialog* dialog)
        : vlControl(r, dialog, "list", vlFileDialog::kListItem), dialog_(dialog) {
        setWindowId(vlFileDialog::kListItem);
        create();
    }
    int selected = -1;
    int top = 0;

    bool draw(vlEvent&) override {
        vlPaintDevice paint(this);
        // The list is composed offscreen and copied in one step, so no half-painted state shows.
        vlOffscreenDevice off(this);
        vlRect r;
        clientRect(&r);
        vlBrush white(65535, 65535, 65535);
        off.fillRect(r, white);
        // Declared after off, so it goes first and puts the previous font back while the device
        // still exists.
        vlFont font(0);
        font.select(&off);
        const std::vector<std::string> lines = dialog_->listLines();
        for (int i = top, y = 2; i < static_cast<int>(lines.size()) && y < r.height();
             ++i, y += kLineHeight) {
            const vlRect line(2, y, r.width() - 2, y + kLineHeight);
            if (i == selected) {
                // Multiplying by 257 repeats an 8-bit value in both bytes of a 16-bit channel: 51
                // * 257 is 0x3333.
                vlBrush blue(51 * 257, 102 * 257, 204 * 257);
                off.fillRect(line, blue);
                off.setTextBrush(plat::Rgb{255, 255, 255});
            } else {
                off.setTextBrush(plat::Rgb{0, 0, 0});
            }
            off.drawText(lines[static_cast<size_t>(i)].c_str(),
                         vlRect(line.left() + 2, line.top() + 1, line.right(), line.bottom()), 0);
        }
        vlBrush edge(90 * 257, 90 * 257, 90 * 257);
        off.frameRect(r, edge);
        off.copyTo(&paint);
        return false;
    }
    bool onMouseDown(vlEvent& e) override {
        dialog_->clickLine(lineAt(e.point.y()), false);
        return false;
    }
    bool onDoubleClick(vlEvent& e) override {
        // A double click carries the point of the last mouse move or left-button message, as
        // vlEvent sets it.
        dialog_->clickLine(lineAt(e.point.y()), true);
        return false;
    }
    bool onMouseUp(vlEvent&) override { return false; }
    bool onMouseWheel(double, float dy) override {
        const int count = static_cast<int>(dialog_->listLines().size());
        // A wheel delta of 120 arrives as dy -1 and moves the list three lines back. The upper
        // bound lets the last line scroll up to the top.
        top = std::clamp(top + 3 * static_cast<int>(dy), 0, std::max(0, count - 1));
        requestRedraw();
        return false;
    }

  private:
    // With top 5, y 20 gives 5 + 18 / 16 = 6. The result can lie past the last line; clickLine
    // rejects that, as it does the margin's -1.
    int lineAt(int y) const { return y < 2 ? -1 : top + (y - 2) / kLineHeight; }
    vlFileDialog* dialog_;
};

std::string fileDialogFolder() {
    // The first use takes the process's current folder, or the root when that cannot be read.
    if (lastFolder().empty()) {
        std::error_code ec;
        lastFolder() = std::filesystem::current_path(ec).string();
        if (ec) lastFolder() = "/";
    }
    return lastFolder();
}

void setFileDialogFolder(const std::string& folder) {
    lastFolder() = folder;
}

vlFileDialog::vlFileDialog(bool forSave, std::vector<vlFileFilter> filters, int filterIndex,
                           const std::string& folder, const char* prompt, const char* title,
                           const char* initialName, int optionsHeight, plat::Window owner)
    : vlModalDialog(vlRect(0, 0, kWidth, kHeight + std::max(0, optionsHeight)),
                    title && *title ? title : (forSave ? "Save As" : "Open"),
                    owner ? owner : foregroundWindow()),
      forSave_(forSave),
      browser_(std::move(filters), filterIndex) {
    // A start folder that cannot be read gives the root instead.
    if (!browser_.openFolder(folder)) browser_.openFolder("/");
    addText(kPromptItem, prompt ? prompt : "", vlRect(10, 8, 450, 24));
    addText(kFolderItem, "", vlRect(10, 28, 450, 44));
    list_ = std::make_unique<vlFileList>(vlRect(10, 48, 450, 250), this);
    addText(1105, "File name:", vlRect(10, 260, 78, 276));
    addEdit(kNameItem, initialName ? initialName : "", vlRect(80, 258, 450, 276));
    addText(1106, "Files of type:", vlRect(10, 284, 78, 300));
    addButton(kFilterItem, filterText(browser_).c_str(), vlRect(80, 282, 450, 300), false);
    // The options push the buttons down by the same height that made the window taller; a negative
    // height counts as 0.
    const int extra = std::max(0, optionsHeight);
    if (extra > 0) optionsArea_ = vlRect(5, 304, kWidth - 5, 304 + extra);
    addButton(1, forSave ? "Save" : "Open", vlRect(290, 308 + extra, 365, 330 + extra), true);
    addButton(2, "Cancel", vlRect(375, 308 + extra, 450, 330 + extra), false);
    // Comes last because it writes to list_ and to the folder and filter items.
    showFolder();
}

// Defined here because destroying list_ needs the complete vlFileList.
vlFileDialog::~vlFileDialog() = default;

std::vector<std::string> vlFileDialog::listLines() const {
    std::vector<std::string> lines;
    lines.reserve(browser_.entries().size() + 1);
    // The parent line is there at the root too, so entry n always stands on line n + 1, which
    // clickLine undoes.
    lines.emplace_back("..");
    for (const vlFileEntry& e : browser_.entries())
        lines.push_back(e.isFolder ? e.name + "/" : e.name);
    return lines;
}

void vlFileDialog::showFolder() {
    setItemText(kFolderItem, browser_.folder());
    setItemText(kFilterItem, filterText(browser_));
    // The old index would name a different entry in the new list.
    list_->selected = -1;
    list_->top = 0;
    markTreeForRedraw();
}

void vlFileDialog::clickLine(int index, bool twice) {
    const int count = static_cast<int>(browser_.entries().size()) + 1;
    if (index < 0 || index >= count) return;
    list_->selected = index;
    list_->requestRedraw();
    if (index == 0) {
        selectionChanged(std::string());
        if (twice && browser_.up()) showFolder();
        return;
    }
    // A copy, since enter replaces the entries this one comes from.
    const vlFileEntry entry = browser_.entries()[static_cast<size_t>(index - 1)];
    // Outside a folder dialog, clicking a folder leaves the name field alone, so a typed file name
    // survives browsing.
    if (!entry.isFolder || namesFolders_) setItemText(kNameItem, entry.name);
    selectionChanged(entry.isFolder
                         ? std::string()
                         : (browser_.folder() == "/" ? "" : browser_.folder()) + "/" + entry.name);
    if (!twice) return;
    if (entry.isFolder) {
        // Cleared so that confirming takes the entered folder itself, not a folder of the same
        // name inside it.
        if (namesFolders_) setItemText(kNameItem, "");
        if (browser_.enter(entry.name)) showFolder();
        return;
    }
    press(1);
}

void vlFileDialog::finish(const vlFileChoice& chosen) {
    chosen_ = chosen;
    // The folder in view is remembered, even when a typed path chose something elsewhere.
    setFileDialogFolder(browser_.folder());
    // The qualified call bypasses the overrides of press, which would check the name again and
    // come back here.
    vlModalDialog::press(1);
}

void vlFileDialog::press(int id) {
    if (id == kFilterItem) {
        const int n = static_cast<int>(browser_.filters().size());
        // Each press steps to the next filter and wraps: with 3 filters, index 2 gives (2 + 1) % 3
        // = 0.
        if (n > 1) browser_.setFilter((browser_.filterIndex() + 1) % n);
        showFolder();
        filterChanged();
        return;
    }
    if (id != 1) {
        vlModalDialog::press(id);
        return;
    }
    const std::string typed = itemText(kNameItem);
    vlFileChoice candidate;
    switch (browser_.accept(typed, candidate, forSave_)) {
        case vlFileBrowser::Result::navigated:
            // The name was a folder, so the dialog stays open and shows it, with the field ready
            // for a name inside it.
            setItemText(kNameItem, "");
            showFolder();
            return;
        case vlFileBrowser::Result::none:
            plat::beep();
            return;
        case vlFileBrowser::Result::chosen:
            break;
    }
    if (forSave_ && candidate.exists()) {
        const std::string question =
            candidate.fileName() + " already exists.\rDo you want to replace it?";
        // Any answer but 1 returns to the dialog with the typed name kept.
        if (alertDialog(this, question.c_str(), "Yes", "No", nullptr, 0, name()) != 1) return;
    }
    finish(candidate);
}

bool vlFileDialog::choose(vlFileChoice& target) {
    centerOnScreen();
    // Any other ending clears target and returns clear's own answer.
    if (run() != 1) return target.clear();
    target = chosen_;
    return true;
}

vlFolderDialog::vlFolderDialog(const std::string& folder, const char* title)
    // A filter that no file passes leaves the folders.
    : vlFileDialog(false, {{"Folders", ""}}, 0, folder, nullptr,
                   title && *title ? title : "Browse for Folder", nullptr) {
    namesFolders_ = true;
    // These numbers must match the items the base constructor added: the confirm button and the
    // name label.
    setItemText(1, "OK");
    setItemText(1105, "Folder:");
    setItemText(kFilterItem, "Folders");
}

// Confirming is handled here because the base version would open a named folder instead of
// choosing it. An empty field picks the folder in view.
void vlFolderDialog::press(int id) {
    if (id == kFilterItem) return;
    if (id != 1) {
        vlFileDialog::press(id);
        return;
    }
    namespace fs = std::filesystem;
    const std::string typed = itemText(kNameItem);
    const std::string& here = browser().folder();
    std::string full = typed.empty()          ? here
                       : typed.front() == '/' ? typed
                       : here == "/"          ? "/" + typed
                                              : here + "/" + typed;
    std::error_code ec;
    if (!fs::is_directory(fs::path(full), ec)) {
        plat::beep();
        return;
    }
    const std::string canonical = fs::weakly_canonical(fs::path(full), ec).string();
    if (!ec && !canonical.empty()) full = canonical;
    if (full.size() > 1 && full.back() == '/') full.pop_back();
    const size_t slash = full.rfind('/');
    vlFileChoice chosen;
    // The root has nothing after its slash, so it serves as its own name; "/a/b" gives "b".
    chosen.set(full, full == "/" ? full : full.substr(slash + 1));
    finish(chosen);
}
