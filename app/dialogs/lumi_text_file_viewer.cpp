/*
 * Shows a text in a dialog as lines of at most 70 characters and lets the user save them. The
 * constructor reads the file whole, splits it at its line ends and wraps it before any control is
 * created. The list is filled from the resulting shownLines_, and saving writes that same vector,
 * so a saved copy has the wrapped lines rather than the file's own. A caller holding only a string
 * goes through a temporary file that lives as long as the dialog.
 */
#include "app/dialogs/lumi_text_file_viewer.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/file_types.h"
#include "platform/temp_file.h"
#include "platform/whole_file.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_text_list.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_file_dialogs.h"

namespace lumi_text_file_viewer_detail {

constexpr size_t kShownWidth = 70;
// The reader's line buffer: a longer line comes as the next line.
constexpr size_t kReadPiece = 10239;

// Breaks at the last space at or before index 70. That space is not dropped but starts the next
// piece: 100 characters with their last usable space at index 65 give pieces of 65 and 35. A space
// at index 0 counts as none, so each cut takes at least one character and the loop ends.
void breakLine(std::string line, std::vector<std::string>& out) {
    while (line.size() > kShownWidth) {
        size_t at = kShownWidth;
        while (at >= 1 && line[at] != ' ')
            --at;
        // No space to break at: a piece of the full width.
        if (at == 0) at = kShownWidth;
        out.push_back(line.substr(0, at));
        line.erase(0, at);
    }
    out.push_back(std::move(line));
}

// A file that cannot be opened reads as empty text, which gives a viewer with no lines.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace lumi_text_file_viewer_detail

// Accepts CR, LF and CR LF as line ends, even mixed. "a\r\n\r\nb" gives "a", "" and "b"; a line
// end at the very end of the text adds no empty line after it.
std::vector<std::string> fileLines(const std::string& fileText) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < fileText.size()) {
        size_t end = fileText.find_first_of("\r\n", at);
        if (end == std::string::npos) end = fileText.size();
        lines.push_back(fileText.substr(at, end - at));
        if (end < fileText.size() && fileText[end] == '\r' && end + 1 < fileText.size() &&
            fileText[end + 1] == '\n')
            ++end;
        at = end + 1;
    }
    return lines;
}

std::vector<std::string> viewerLines(const std::string& fileText) {
    using namespace lumi_text_file_viewer_detail;
    std::vector<std::string> shown;
    for (const std::string& line : fileLines(fileText)) {
        if (line.empty()) {
            // An empty line is kept as a single space, and is saved that way too.
            shown.emplace_back(" ");
            continue;
        }
        // A line of 10240 characters is wrapped as 10239 and then 1, so the last character starts
        // a line of its own.
        for (size_t piece = 0; piece < line.size(); piece += kReadPiece)
            breakLine(line.substr(piece, kReadPiece), shown);
    }
    return shown;
}

LumiTextFileViewer::LumiTextFileViewer(const vlRect& bounds, vlWindow* /*parent*/,
                                       const char* title, const std::string& path)
    : LumiDialog(bounds, title), band_(kBandPicture) {
    shownLines_ = viewerLines(lumi_text_file_viewer_detail::readWhole(path));
    create();
    setBackgroundColor(vlColor(1), true);
    const int w = bounds.width();
    const int h = bounds.height();
    // These positions are repeated in layOut(), so a change here must be made there too. For a 600
    // by 1000 window Close spans 514 to 574 and Save 434 to 494, both from 954 down, and the list
    // ends at 944.
    closeButton_ = std::make_unique<vlButton>(vlRect(w - 86, h - 46, w - 86 + 60, h - 46 + 20),
                                              this, "Close", kCloseId, false, nullptr);
    saveButton_ = std::make_unique<vlButton>(vlRect(w - 166, h - 46, w - 166 + 60, h - 46 + 20),
                                             this, "Save...", kSaveId, false, nullptr);
    list_ = std::make_unique<vlTextList>(vlRect(10, 10, 10 + w - 20, 10 + h - 66), this, kListId,
                                         shownLines_);
    makeResizable();
}

LumiTextFileViewer::~LumiTextFileViewer() = default;

bool LumiTextFileViewer::saveTo(const std::string& path) const {
    return plat::writeFileWhole(path, [this](const std::string& temporary) {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const std::string& line : shownLines_)
            out << line << '\n';
        // Flushing first makes a failure to write buffered text count in the result.
        out.flush();
        return static_cast<bool>(out);
    });
}

void LumiTextFileViewer::save() {
    vlFileChoice entry;
    const int types[] = {kFileTypeText};
    int chosenType = 0;
    int filterIndex = 0;
    if (!entry.chooseSaveFile(1, types, nullptr, "track dump", &chosenType, &filterIndex)) return;
    saveTo(entry.path());
}

bool LumiTextFileViewer::onCommand(vlEvent& event) {
    if (event.id == kCloseId)
        endRun();
    else if (event.id == kSaveId)
        save();
    return true;
}

void LumiTextFileViewer::layOut() {
    vlRect r;
    clientRect(&r);
    const int w = r.width();
    const int h = r.height();
    // Each control is tested because the window exists before its controls do.
    if (closeButton_) closeButton_->setBounds(vlRect(w - 86, h - 46, w - 86 + 60, h - 46 + 20));
    if (saveButton_) saveButton_->setBounds(vlRect(w - 166, h - 46, w - 166 + 60, h - 46 + 20));
    if (list_)
        list_->setBounds(
            vlRect(r.left() + 10, r.top() + 10, r.left() + 10 + w - 20, r.top() + 10 + h - 66));
}

bool LumiTextFileViewer::onSize(vlEvent&) {
    layOut();
    requestRedraw();
    return true;
}

bool LumiTextFileViewer::onMouseUp(vlEvent&) {
    requestRedraw();
    return true;
}

bool LumiTextFileViewer::draw(vlEvent&) {
    vlPaintDevice device(this);
    drawBackground(device);
    // A picture without width cannot be tiled. The band fills the bottom 16 rows, below the
    // buttons, which end 26 above the edge.
    if (band_.width() > 0) {
        vlRect r;
        clientRect(&r);
        for (const int x : vlPicture::tilePositions(0, r.width(), band_.width()))
            device.drawPicture(band_, x, r.height() - 16);
    }
    return false;
}

void showTextInViewer(const char* title, const std::string& text) {
    std::string path;
    if (plat::createUniqueFile("", "ff-report-", path)) {
        // The inner scope closes the stream, so the text is fully written before the viewer reads
        // it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    {
        // The viewer is destroyed at the end of this block, before the temporary file is removed.
        LumiTextFileViewer viewer(vlRect(0, 0, 600, 1000), nullptr, title != nullptr ? title : "",
                                  path);
        viewer.runModal();
    }
    if (!path.empty()) std::remove(path.c_str());
}
