// The fonts of the text dialog: missing fonts of a text block, its loaded fonts, the notice for a
// block whose fonts are not installed, the favourites as the text manager lists them and the
// font menu in a toolkit menu.

#include <string>

#include "app/dialogs/lumi_text_dialog.h"
#include "exchange/text_block_fonts.h"
#include "project/project_prefs.h"
#include "text/fonts/font.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_services.h"
#include "toolkit/controls/vl_menu.h"

namespace lumi_text_dialog_fonts_detail {

const char kNoticeStart[] =
    "This text uses fonts that are not available on this computer. NOTE: There was a change in "
    "how fonts were tracked between version 4 and version 5, so sometimes this message appears "
    "even though the font is installed on your computer.  Not to worry, just reselect the font "
    "and everything will work fine.\r\r\r\r\rMissing fonts: ";
// The notice stays below this many characters: further names are counted, not listed.
constexpr size_t kNoticeLimit = 512;

}  // namespace lumi_text_dialog_fonts_detail

bool LumiTextDialog::reportMissingFonts(TextBlock& block, vlWindow* /*parent*/, bool report,
                                        bool substitute) {
    // The question goes through the object commands' windows, as every text command's does.
    return ::reportMissingFonts(block, report, substitute);
}

void LumiTextDialog::loadBlockFonts(TextBlock& block) {
    loadTextBlockFonts(block);
}

std::string LumiTextDialog::missingFontNotice(const TextBlock& block) {
    using namespace lumi_text_dialog_fonts_detail;
    std::string text = kNoticeStart;
    int missing = 0;
    int listed = 0;
    for (int k = 0; k < block.fontCount(); ++k) {
        const std::string& name = block.font(k)->fontName;
        bool found = false;
        installedFontIndex(name.c_str(), &found);
        if (found) continue;
        ++missing;
        // The font that stands in for it is named, so the user sees what the letters are set in.
        std::string shown = name;
        InstalledFontService* service = installedFontService();
        std::string told;
        const int standInIndex =
            service != nullptr ? service->substituteFont(name.c_str(), &told) : -1;
        const InstalledFontFace* standIn =
            standInIndex >= 0 ? installedFontAt(standInIndex) : nullptr;
        if (standIn != nullptr && standIn->fullName != name)
            shown += " (\"" + standIn->fullName + "\" is used in its place)";
        const std::string separator = listed > 0 ? ", " : "";
        if (text.size() + separator.size() + shown.size() >= kNoticeLimit) continue;
        text += separator;
        // Bytes beyond ASCII show as spaces: the notice's font may not have them.
        for (const char c : shown)
            text += static_cast<unsigned char>(c) > 127 ? ' ' : c;
        ++listed;
    }
    return missing > 0 ? text : std::string();
}

int PrefsFavoriteFonts::favoriteFontCount() const {
    return projectPrefs().favoriteFontCount();
}

std::string PrefsFavoriteFonts::favoriteLabel(int i) const {
    const TextAttr* favorite = projectPrefs().favoriteFont(i);
    return favorite != nullptr ? favorite->DisplayName : std::string();
}

std::string PrefsFavoriteFonts::favoriteFontName(int i) const {
    const TextAttr* favorite = projectPrefs().favoriteFont(i);
    return favorite != nullptr ? favorite->Name : std::string();
}

void PrefsFavoriteFonts::setFavoriteIndex(int i, int index) {
    if (TextAttr* favorite = projectPrefs().favoriteFont(i)) favorite->Index = index;
}

PrefsFavoriteFonts& prefsFavoriteFonts() {
    static PrefsFavoriteFonts favorites;
    return favorites;
}

void MenuFontSink::addItem(const char* text, int commandId) {
    menu_.addItem(text, commandId);
}

void MenuFontSink::addSeparator() {
    menu_.addSeparator();
}

FontMenuSink& MenuFontSink::addSubmenu(const char* text, const vlRect& placement) {
    // A submenu is never shown as a window of its own: the menu builds its popup from it.
    auto* submenu =
        new vlMenu(placement, nullptr, menu_.commandId(), false, false, true, nullptr, false);
    menu_.addSubmenu(text, submenu);
    submenus_.push_back(std::make_unique<MenuFontSink>(*submenu));
    return *submenus_.back();
}
