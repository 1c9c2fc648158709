// The 3D Text dialog's commands: the attribute controls into the text field's selection, the
// font pane and the font menu, favourites, the wrap width, and OK and Cancel.

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/controls/lumi_text_edit.h"
#include "app/dialogs/lumi_font_pane.h"
#include "app/dialogs/lumi_prompts.h"
#include "app/dialogs/lumi_text_dialog.h"
#include "core/alert_message.h"
#include "exchange/character_objects.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "scene/node_transform.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "text/character_objects.h"
#include "text/fonts/font.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_layout.h"
#include "text/text_manager.h"
#include "text/text_services.h"
#include "text/text_variables.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/controls/vl_width_marker.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"

namespace lumi_text_dialog_commands_detail {

// The event kind on each command the dialog sends to itself. It lies outside the scroll kinds 14
// to 18 that scrollBarCommand tells apart.
constexpr int32_t kNotifyKind = 22;
constexpr int32_t kTabValue = 2;
// Compared with a strict less-than in runOk: a run of size 60 passes silently, one of 59.5 brings
// the warning.
constexpr double kSmallSize = 60.0;
// A text field notice with this value makes textEditNotice ask updateScrollbars to keep the caret
// visible; with another value the scroll position need not follow the caret.
constexpr int32_t kCaretIntoView = 12345;
// The layout count a text block starts with when it is read: such a block has no object of its
// own to put on a track yet.
constexpr int kReaderLayoutCount = 5;

// The scroll kinds of the text field's bars.
constexpr int32_t kLineForward = 14;
constexpr int32_t kLineBack = 15;
constexpr int32_t kPageForward = 16;
constexpr int32_t kPageBack = 17;
constexpr int32_t kThumb = 18;

const char kSmallSizeWarning[] =
    "Warning: You have set the font size below 60.\rPresets and smoothing are designed to work "
    "with\r72 point letters. Using smaller values will\rmake your letters look blocky and will "
    "require\rextra adjustments. Only use values smaller than 72\rwhen you know what you're "
    "doing.";
// Follows the quoted variable text in runOk's message, so it begins with its own line breaks.
const char kVariableErrorTail[] =
    "\r\rExample variable format: <<1:description>>\r\rIf you Keep Edits, the variable will be "
    "ignored.";
const char kFavoriteExists[] =
    "\rThis favorite already exists. Would you like to replace it with this favorite or would you "
    "like to pick another name?";
const char kFavoriteIsFont[] =
    "\rThis name already exists as a font name. Please choose another name.";
// Used as a snprintf format in fontChosen: it must keep exactly one %s, which takes the font's
// full name.
const char kMissingPrinterFont[] =
    "\rThe font '%s' is missing its printer font.\rI will now rebuild the font list, removing all "
    "missing fonts.\rYour can avoid this message in the future by not selecting this font.";

// The size warning comes once in a run of the program.
bool& smallSizeWarned() {
    // Handed out by reference, so runOk can set the same flag that forgetSmallSizeWarning clears.
    static bool warned = false;
    return warned;
}

// The attribute of the text edit's selection that a field edits.
struct FieldAttribute {
    // The number field's command id. The preset menu beside the field has this id plus 1, for
    // example 14 for the size field and 15 for its presets.
    int32_t id;
    double TextAttr::*member;
    void (LumiTextEdit::*apply)(double);
};
// Member and setter of a row must name the same attribute, because fieldChanged writes the value
// through both. The ids step by two so that id + 1 stays free for the preset menu; a new row has
// to leave that gap as well.
const FieldAttribute kFieldAttributes[] = {
    {LumiTextDialog::kSizeId, &TextAttr::Size, &LumiTextEdit::setSize},
    {LumiTextDialog::kLeadingId, &TextAttr::Leading, &LumiTextEdit::setLeading},
    {LumiTextDialog::kSpacingId, &TextAttr::Spacing, &LumiTextEdit::setSpacing},
    {LumiTextDialog::kWidthScaleId, &TextAttr::WidthScale, &LumiTextEdit::setWidthScale},
    {LumiTextDialog::kHeightScaleId, &TextAttr::HeightScale, &LumiTextEdit::setHeightScale},
    {LumiTextDialog::kBaseShiftId, &TextAttr::BaseShift, &LumiTextEdit::setBaseShift},
    {LumiTextDialog::kKerningId, &TextAttr::Kerning, &LumiTextEdit::setKerning},
};

const FieldAttribute* fieldAttribute(int32_t id) {
    // A null answer also serves onCommand as the test for "not a number field", so an unknown id
    // is an ordinary case here.
    for (const FieldAttribute& f : kFieldAttributes)
        if (f.id == id) return &f;
    return nullptr;
}

// An opened variable ("<<") that no ">>" closes, from its "<<" on; empty when every variable is
// closed.
std::string unclosedVariable(const TextBlock& block) {
    // Index of the "<<" still waiting for its end, or -1. While one is open, a further "<<" does
    // not move it, so the text returned starts at the first unclosed one: "a<<1:x" gives open = 1
    // and the answer "<<1:x".
    int open = -1;
    for (int i = 0; i + 1 < block.charCount(); ++i) {
        const uint32_t a = block.charAt(i)->Char;
        const uint32_t b = block.charAt(i + 1)->Char;
        if (open < 0 && a == '<' && b == '<') {
            open = i;
            ++i;
        } else if (open >= 0 && a == '>' && b == '>') {
            open = -1;
            ++i;
        }
    }
    if (open < 0) return "";
    std::string text;
    for (int i = open; i < block.charCount(); ++i) {
        const uint32_t c = block.charAt(i)->Char;
        // One byte per character, whatever the character: runOk shortens this text by bytes and so
        // cannot cut a character in half.
        text += c < 128 ? static_cast<char>(c) : '?';
    }
    return text;
}

// UTF-8 fields of a text substitution row as the variables take them.
std::vector<std::u16string> utf16Fields(const std::vector<std::string>& row) {
    std::vector<std::u16string> out;
    for (const std::string& field : row) {
        std::u16string text;
        for (size_t i = 0; i < field.size();) {
            // Through unsigned char, as a plain char may be negative for bytes from 0x80 up and
            // would then fail the range tests below.
            const auto c = static_cast<unsigned char>(field[i]);
            uint32_t code = c;
            size_t length = 1;
            if (c >= 0xF0 && i + 3 < field.size()) {
                // The length test comes before the following bytes are read, so a sequence cut off
                // by the end of the field is not read past it. The masks keep the six payload bits
                // of a following byte and drop any sign extension.
                code = ((c & 0x07u) << 18) | ((field[i + 1] & 0x3Fu) << 12) |
                       ((field[i + 2] & 0x3Fu) << 6) | (field[i + 3] & 0x3Fu);
                length = 4;
            } else if (c >= 0xE0 && i + 2 < field.size()) {
                // Example: the bytes E2 82 AC give 0x2000 | 0x80 | 0x2C = 0x20AC, one 16-bit code.
                // The four bytes F0 9F 98 80 give 0x1F600, which is above 0xFFFF and becomes a
                // question mark.
                code = ((c & 0x0Fu) << 12) | ((field[i + 1] & 0x3Fu) << 6) | (field[i + 2] & 0x3Fu);
                length = 3;
            } else if (c >= 0xC0 && i + 1 < field.size()) {
                code = ((c & 0x1Fu) << 6) | (field[i + 1] & 0x3Fu);
                length = 2;
            }
            // Text codes are 16-bit: anything beyond is dropped to a question mark.
            text += code <= 0xFFFF ? static_cast<char16_t>(code) : u'?';
            // Steps over the whole sequence just decoded; length is at least 1, so the loop always
            // ends.
            i += length;
        }
        out.push_back(std::move(text));
    }
    return out;
}

const char kOrientationQuestion[] =
    "The requested edits may reset the orientation of some characters.\r\rYou may reset the "
    "orientations, preserve the orientations, or cancel the edits and return to the Text Editor.";

// Whether some letter differs from the first in rotation or scale by more than 0.1 (squared
// distance of the triples above 0.01).
bool orientationsDiffer(const std::vector<ObjectX*>& letters) {
    // front() below needs at least one letter; a text without letters has nothing to reset.
    if (letters.empty()) return false;
    const NodeTransform& first = letters.front()->localTransform();
    const Vector3 rotation = first.rotate();
    const Vector3 scale = first.scale();
    // Works on the squared distance to save the root. A difference of (0.05, 0.05, 0.05) sums to
    // 0.0075 and counts as equal; (0.08, 0.08, 0) sums to 0.0128 and counts as different.
    auto far = [](const Vector3& a, const Vector3& b) {
        const Vector3 d = a - b;
        return d.x * d.x + d.y * d.y + d.z * d.z > 0.01;
    };
    // Position is left out of the comparison, since letters of a line stand in different places
    // anyway. Comparing the first letter with itself is harmless.
    for (ObjectX* letter : letters) {
        const NodeTransform& t = letter->localTransform();
        if (far(t.rotate(), rotation) || far(t.scale(), scale)) return true;
    }
    return false;
}

bool readable(const std::string& path) {
    return !path.empty() && access(path.c_str(), R_OK) == 0;
}

}  // namespace lumi_text_dialog_commands_detail

bool fontFileReadable(const InstalledFont& record) {
    using lumi_text_dialog_commands_detail::readable;
    // Points into the record's own string, so it is valid as long as the record is.
    const char* path = record.filePath.c_str();
    if (record.kind == kFontType1) {
        // Debian names its Type 1 files .t1.
        const size_t dot = record.filePath.find_last_of('.');
        // The npos test has to come first: without a dot, path + dot would point outside the
        // string. Case is ignored, so ".T1" passes too.
        const bool t1 = dot != std::string::npos && strcasecmp(path + dot, ".t1") == 0;
        if (!(velloran::isType1FontFile(path) || t1) || !readable(record.filePath)) return false;
        // The metrics files listed with it must still be there.
        for (const std::string& further : record.furtherFiles)
            if (!further.empty() && !readable(further)) return false;
        // Reached when the outline file and every listed further file can be read; empty entries
        // in the list were skipped, not counted as missing.
        return true;
    }
    if (record.kind == kFontTrueType || record.kind == kFontOpenType)
        return velloran::isTrueTypeFontFile(path) && readable(record.filePath);
    return false;
}

using namespace lumi_text_dialog_commands_detail;

void LumiTextDialog::forgetSmallSizeWarning() {
    smallSizeWarned() = false;
}

bool LumiTextDialog::onCommand(vlEvent& event) {
    const int32_t value = event.value;
    // The base class sees this value first. If it does not take the command, handling goes on
    // below by value and id.
    if (value == kTabValue && vlTabbedWindow::onCommand(event)) return false;
    // The text field's notices are matched by value before the id is looked at. A control whose
    // command value equals one of these constants is therefore handled here and not in the switch.
    if (value == LumiTextEdit::kNotifyFontList) {
        fontPane_->takeFocus(fontPane_.get());
        return false;
    }
    if (value >= LumiTextEdit::kNotifyFavouriteFont &&
        value < LumiTextEdit::kNotifyFavouriteFont + 5) {
        // There is no return after this: the command runs on into the id switch, so one sent by
        // the text field still reaches textEditNotice.
        fontPane_->selectFavorite(value - LumiTextEdit::kNotifyFontList);
    }
    if (value == LumiTextEdit::kNotifyCancel) {
        // Sent as the Cancel button's command, so that keyboard and button end in the same
        // runCancel.
        sendCommand(kCancelId, 0, kNotifyKind);
        return false;
    }
    if (value == LumiTextEdit::kNotifyAcceptJ) {
        sendCommand(kOkId, 0, kNotifyKind);
        return false;
    }
    const int32_t id = event.id;
    switch (id) {
        case kOkId:
            runOk();
            return false;
        case kCancelId:
            runCancel();
            return false;
        case kFontMenuId:
            fontChosen(value);
            return false;
        case kPreviewsId:
            fontPane_->setShowPreviews(previewsBox_->isChecked());
            fontPane_->refresh();
            // Changes the preferences in memory; this case does not call savePrefs.
            projectPrefs().showNativeFonts = previewsBox_->isChecked() ? 1 : 0;
            return false;
        case kFavoriteId:
            nameFavorite();
            return false;
        case kWidthMarkerId:
            wrapWidthChanged(value);
            return false;
        case kTextEditId:
            textEditNotice(value);
            return false;
        case kHorizontalBarId:
        case kVerticalBarId:
            scrollBarCommand(event);
            return false;
        case kFontPaneId:
            return fontPaneNotice(value);
        // The rebuild and center boxes have no case of their own and match nothing below either:
        // commitEdit reads their state when OK runs.
        default:
            break;
    }
    if (id >= kAlignLeftId && id < kAlignLeftId + 5) {
        // Maps ids 5 to 9 onto 0 to 4, the positions in alignButtons_.
        alignmentIndex_ = id - kAlignLeftId;
        pressAlignment(alignmentIndex_);
        if (textEdit_) textEdit_->setAlignment(alignmentIndex_);
        focusText();
    } else if (fieldAttribute(id) != nullptr) {
        // Only the field's closing report applies its text; the others announce it.
        if (value == vlEditField::kFinished) fieldChanged(id);
    } else if (fieldAttribute(id - 1) != nullptr) {
        // The menu's id is one above its field's: id 15 arrives here because 14 is the size field.
        presetChosen(id, value);
    }
    return false;
}

// --- attribute fields ---

void LumiTextDialog::fieldChanged(int32_t id) {
    // Takes the field's text into both the default attribute and the text field's selection. Runs
    // for a typed value and, by way of presetChosen, for a preset.
    const FieldAttribute* attribute = fieldAttribute(id);
    vlEditField* f = field(id);
    if (attribute == nullptr || f == nullptr || !textEdit_) return;
    const std::string text = f->getText();
    // The shown automatic leading "(-86)" is no value of its own.
    if (id == kLeadingId && !text.empty() && text.front() == '(' && text.back() == ')') return;
    // An empty field states no value, so the selection keeps what it has.
    if (text.empty()) return;
    const double v = lenientDouble(text);
    // Compared with the default attribute, which textEditNotice copies from the typing attribute.
    // A field that is left with an unchanged value thus makes no edit in the text.
    if (v == (*defaultAttr_).*(attribute->member)) return;
    (*defaultAttr_).*(attribute->member) = v;
    (textEdit_.get()->*(attribute->apply))(v);
    // Automatic leading has no number of its own, so its shown text is fetched again once the new
    // size is in the selection; asking before the setter ran would show the leading of the old
    // size.
    if (id == kSizeId && defaultAttr_->Leading == TextAttr::kAutoLeading) {
        double leading = 0.0;
        const bool uniform = textEdit_->leadingOfSelection(&leading);
        field(kLeadingId)->setText(leadingText(uniform, leading).c_str());
    }
    focusText();
}

void LumiTextDialog::presetChosen(int32_t id, int32_t value) {
    const int32_t fieldId = id - 1;
    // Handled ahead of the ordinary presets because -1000 is a marker here and must not reach
    // setInt as a leading. The field receives display text instead, and the attribute stores
    // kAutoLeading.
    if (value == kAutoLeadingPresetId && fieldId == kLeadingId) {
        defaultAttr_->Leading = TextAttr::kAutoLeading;
        if (textEdit_) {
            textEdit_->setLeading(TextAttr::kAutoLeading);
            double leading = 0.0;
            const bool uniform = textEdit_->leadingOfSelection(&leading);
            field(kLeadingId)->setText(leadingText(uniform, leading).c_str());
        }
        focusText();
        return;
    }
    // A menu reports its choices only with their ids; anything else is no choice.
    bool listed = false;
    // Looks for the value among the items of the menu that sent the command; a value that is not
    // an item id ends the method without touching the field.
    for (const auto& menu : presets_) {
        if (menu->commandId() != id) continue;
        for (int i = 0; i < menu->itemCount(); ++i)
            if (menu->itemAt(i) != nullptr && menu->itemAt(i)->id == value) listed = true;
    }
    if (!listed) return;
    const int32_t number = value == kZeroPresetId ? 0 : value;
    if (vlEditField* f = field(fieldId)) f->setInt(number);
    // A preset takes the same path as typing: choosing 72 in menu 15 writes 72 into field 14, and
    // the closing report makes fieldChanged read it back and apply it.
    sendCommand(fieldId, vlEditField::kFinished, kNotifyKind);
}

// --- fonts ---

void LumiTextDialog::fontChosen(int32_t value) {
    const int32_t id = fontMenu_->selectedId(nullptr);
    const std::vector<InstalledFont>& entries = texts_->fontEntries();
    // Menu ids count from 1 and list entries from 0, so id 1 is entries[0]; 0 or less, or an id
    // past the end, means no usable choice.
    if (id < 1 || static_cast<size_t>(id) > entries.size()) return;
    // A copy, since it may be exchanged below for another entry while the list itself stays as it
    // is.
    InstalledFont record = entries[static_cast<size_t>(id - 1)];
    // The files are checked only as long as the list has not been rebuilt. A failed check rebuilds
    // the list and returns, leaving the typing font and the selection unchanged.
    if (!texts_->listRebuilt() && !fontFileReadable(record)) {
        char message[1024];
        std::snprintf(message, sizeof message, kMissingPrinterFont, record.fullName.c_str());
        alertMessage(message, this);
        fontMenu_->clear();
        // The old sink refers to submenus of the menu just cleared, so a new one is made before
        // the list is filled again.
        fontMenuSink_ = std::make_unique<MenuFontSink>(*fontMenu_);
        texts_->buildFontList(fontMenuSink_.get(), true);
        fontPane_->setFavoriteCount(projectPrefs().favoriteFontCount(), false);
        if (textEdit_) textEdit_->refresh();
        return;
    }
    if (value >= 0) {
        // From the pane: the installed entry of that name, not its favourite copy.
        bool found = false;
        const int at = texts_->findEntry(record.fullName.c_str(), &found);
        if (found) record = entries[static_cast<size_t>(at)];
    }
    defaultAttr_->Name = record.fullName;
    bool installed = false;
    const int index = installedFontIndex(record.fullName.c_str(), &installed);
    // -1 marks a font that is not installed, the same convention reportMissingFonts uses for the
    // runs.
    defaultAttr_->Index = installed ? index : -1;
    fontMenu_->setTitle(record.fullName.c_str(), false, false);
    if (textEdit_) {
        textEdit_->setFontName(record.fullName.c_str());
        textEdit_->refresh();
    }
}

bool LumiTextDialog::fontPaneNotice(int32_t value) {
    const ProjectPrefs& prefs = projectPrefs();
    // Values from 0 to 999 are indices of favourites. A favourite brings its whole attribute, not
    // just a font name; the command to the text field then lets textEditNotice refill the controls
    // from it.
    if (value >= 0 && value < 1000) {
        if (const TextAttr* favorite = prefs.favoriteFont(value)) {
            if (textEdit_) textEdit_->applyAttribute(*favorite);
            // The pane's flat index counts from 0, the menu ids from 1.
            fontMenu_->selectId(fontPane_->flatIndexOfSelection() + 1);
            sendCommand(kTextEditId, 0, kNotifyKind);
        }
    }
    switch (value) {
        case LumiFontPane::kNotifyResized:
            layoutControls(0, 0);
            refresh();
            return false;
        case LumiFontPane::kNotifyAcceptControl:
            sendCommand(kOkId, 0, kNotifyKind);
            return false;
        case LumiFontPane::kNotifyDone:
            focusText();
            return false;
        case LumiFontPane::kNotifyFavoriteDeleted:
            // Favourites head the font list, so deleting one shifts the entries behind it. The
            // menu is refilled first, and the pane takes the new count and selection from there.
            refillFontMenu();
            fontPane_->setFavoriteCount(prefs.favoriteFontCount(), true);
            syncFontPane();
            return false;
        case LumiFontPane::kNotifyUndo:
        case LumiFontPane::kNotifyRedo: {
            if (!textEdit_) return false;
            // The text field's own keys carry its undo history.
            vlEvent key;
            key.control = true;
            key.typed = true;
            key.key = value == LumiFontPane::kNotifyUndo ? 'z' : 'y';
            textEdit_->onKeyDown(key);
            return false;
        }
        default:
            break;
    }
    // Values without a case of their own end here, favourites included. The menu must be on the
    // pane's row before the command goes out, because fontChosen reads the font from the menu's
    // selection and uses the value only to tell where the choice came from.
    showFontName(fontPane_->currentFontName().c_str());
    fontMenu_->selectId(fontPane_->flatIndexOfSelection() + 1);
    sendCommand(kFontMenuId, value, kNotifyKind);
    return false;
}

// --- favourites ---

std::string favoriteNameSuggestion(const std::string& fontName, double size, int* counter) {
    char base[TextAttr::kMaxText + 32];
    // %g drops needless zeros: the font "Serif" at size 72.0 gives "Serif-72", at 72.5
    // "Serif-72.5". snprintf cuts a name too long for the buffer.
    std::snprintf(base, sizeof base, "%s-%g", fontName.c_str(), size);
    const ProjectPrefs& prefs = projectPrefs();
    // Favourites and fonts stand in one list, so a name has to be free among both.
    auto taken = [&](const std::string& name) {
        bool installed = false;
        installedFontIndex(name.c_str(), &installed);
        return prefs.hasFavoriteFont(name) || installed;
    };
    std::string suggestion = base;
    // The counter goes in and out. From 0, with "Serif-72" taken, the answer is "Serif-72 1" and
    // the counter 1; a caller that raises it to 2 gets "Serif-72 2" or a later free one next time.
    int k = counter != nullptr ? *counter : 0;
    if (k > 0) suggestion = std::string(base) + " " + std::to_string(k);
    while (taken(suggestion)) {
        ++k;
        suggestion = std::string(base) + " " + std::to_string(k);
    }
    if (counter != nullptr) *counter = k;
    return suggestion;
}

void LumiTextDialog::nameFavorite() {
    int counter = 0;
    std::string suggestion =
        favoriteNameSuggestion(defaultAttr_->Name, defaultAttr_->Size, &counter);
    // Asks until a name is stored or the user gives up. Cancelling or answering with an empty name
    // leaves the favourites as they were.
    for (;;) {
        std::string answer;
        if (!askTextInput(this, "Favorite Name", "Give this favorite a name:", -1, suggestion,
                          answer) ||
            answer.empty()) {
            favoriteButton_->refresh();
            focusText();
            return;
        }
        // Asked before the font test, so the name of an existing favourite can be replaced, while
        // the name of an installed font is refused further down.
        if (projectPrefs().hasFavoriteFont(answer)) {
            const int choice =
                alertDialog(this, kFavoriteExists, "Replace", "Pick Another", "Cancel", 0, "");
            if (choice == 1) {
                addOrReplaceFavorite(answer, true);
                break;
            }
            if (choice != 2) break;
            // Keeps the name just typed as the next suggestion, so the user can alter it.
            suggestion = answer;
            continue;
        }
        bool installed = false;
        installedFontIndex(answer.c_str(), &installed);
        if (installed) {
            if (alertDialog(this, kFavoriteIsFont, "OK", "Cancel", nullptr, 0, "") != 1) break;
            // Raised first, so the next suggestion carries a new number and does not repeat the
            // one before.
            ++counter;
            suggestion = favoriteNameSuggestion(defaultAttr_->Name, defaultAttr_->Size, &counter);
            continue;
        }
        addOrReplaceFavorite(answer, false);
        break;
    }
    favoriteButton_->refresh();
    focusText();
}

void LumiTextDialog::addOrReplaceFavorite(const std::string& name, bool replace) {
    ProjectPrefs& prefs = projectPrefs();
    int index = 0;
    if (replace) {
        index = prefs.setFavoriteFont(name, *defaultAttr_);
    } else {
        // The name goes onto a copy: the default attribute keeps describing the typing font and is
        // not itself turned into a favourite.
        TextAttr favorite(*defaultAttr_);
        favorite.DisplayName = name;
        prefs.appendFavoriteFont(favorite);
        // Appended at the end, so its index is the count less one.
        index = prefs.favoriteFontCount() - 1;
        if (TextAttr* stored = prefs.favoriteFont(index)) stored->Alignment = -1;
    }
    // The menu and the pane's count have to include the favourite before it can be selected by its
    // id; index 2, for example, is menu id 3.
    refillFontMenu();
    fontPane_->setFavoriteCount(prefs.favoriteFontCount(), false);
    // The favourite's row is its entry: favourites head the font list.
    fontPane_->selectByMenuId(index + 1);
    fontMenu_->selectId(index + 1);
    // Goes through fontPaneNotice as a click on the row would, which also applies the favourite to
    // the text field's selection.
    sendCommand(kFontPaneId, index, kNotifyKind);
    syncFontPane();
    // Without a scene manager the favourite stays in the preferences in memory and is not saved
    // here.
    if (LumiSceneManager* manager = sceneManager()) savePrefs(*manager);
}

// --- the text field ---

void LumiTextDialog::wrapWidthChanged(int32_t value) {
    // The marker's value is cut to whole units, and block and text field receive the same number,
    // so the layout in commitEdit wraps at the width the field shows.
    const int width = static_cast<int>(widthMarker_->value());
    // The wrap width goes into the block at once; Cancel puts the opened width back.
    if (block_ != nullptr) block_->setMaxWidth(width);
    if (textEdit_) textEdit_->setMaxWidth(width, value != 0);
    updateScrollbars(false);
    focusText();
}

void LumiTextDialog::textEditNotice(int32_t value) {
    if (!textEdit_) return;
    if (value == LumiTextEdit::kNotifyAccept) {
        sendCommand(kOkId, 0, kNotifyKind);
        return;
    }
    // From here the text field is the source: default attribute, width marker, controls and font
    // pane are all brought in line with it. The attribute is copied first, as fieldChanged
    // compares later input with it.
    defaultAttr_->copyFrom(textEdit_->typingAttr());
    widthMarker_->setValue(textEdit_->maxWidth());
    updateScrollbars(value == kCaretIntoView);
    refreshControls();
    syncFontPane();
    textEdit_->refresh();
}

void LumiTextDialog::scrollBarCommand(vlEvent& event) {
    // onCommand sends just the two bar ids here, so an id other than the horizontal one means the
    // vertical bar.
    vlScrollbar* bar = event.id == kHorizontalBarId ? horizontalBar_.get() : verticalBar_.get();
    switch (event.kind) {
        case kLineForward:
            bar->moveBy(1);
            break;
        case kLineBack:
            bar->moveBy(-1);
            break;
        case kPageForward:
            bar->moveBy(bar->pageStep());
            break;
        case kPageBack:
            bar->moveBy(-bar->pageStep());
            break;
        case kThumb:
            // For this kind the event's value is the new position; the line and page kinds move
            // relative to the present one.
            bar->setPosition(event.value);
            break;
        default:
            // An unknown kind leaves the bar alone and skips the update and redraw below.
            return;
    }
    updateScrollbars(false);
    if (textEdit_) textEdit_->refresh();
}

// --- OK and Cancel ---

void LumiTextDialog::runCancel() {
    // Nothing of the text was written; the wrap width that a drag wrote goes back.
    if (block_ != nullptr && savedCopy_ != nullptr && !committed_)
        block_->setMaxWidth(savedCopy_->maxWidth());
    // The text field lets go of its copy before the dialog finishes.
    if (textEdit_) textEdit_->releaseTextBlock();
    finish(false);
}

void LumiTextDialog::runOk() {
    // Without a text field, a block or a working copy there is nothing to commit, and the run ends
    // as not accepted.
    if (!textEdit_ || block_ == nullptr || textEdit_->textBlock() == nullptr) {
        finish(false);
        return;
    }
    // The text field's private copy. The questions about size and variables look at this one,
    // since the block still holds the old text.
    TextBlock& work = *textEdit_->textBlock();
    // 1. The size warning, once a run.
    if (!smallSizeWarned()) {
        bool small = false;
        for (int k = 0; k < work.attrCount(); ++k)
            small = small || work.attr(k)->Size < kSmallSize;
        if (small) {
            // Set before the question, so going back with "Edit" does not bring the warning again
            // at the next OK.
            smallSizeWarned() = true;
            if (alertDialog(this, kSmallSizeWarning, "OK", "Edit", nullptr, 0, "") == 2) return;
        }
    }
    // 2. A variable without its end: the user may go back to the text before anything changes.
    std::string error = unclosedVariable(work);
    if (!error.empty()) {
        // Texts up to 13 characters stay whole; a longer one keeps 11 and gains three dots:
        // "<<1:description" (15) becomes "<<1:descrip...".
        if (error.size() > 13) error = error.substr(0, 11) + "...";
        const std::string question =
            "Error while parsing the variable: " + error + kVariableErrorTail;
        if (alertDialog(this, question.c_str(), "Keep Edits", "Edit Text Again", nullptr, 0, "") !=
            1)
            return;
    }
    accepted_ = true;
    // 3. Letters turned or scaled apart from the first: reset them, keep them, or go back.
    resetOrientation_ = false;
    std::vector<ObjectX*> letters;
    // Taken from the block and not from the working copy, because the letters in the scene belong
    // to the text as it was before the edit.
    collectCharObjects(*block_, letters);
    if (orientationsDiffer(letters)) {
        const int answer =
            alertDialog(this, kOrientationQuestion, "Reset", "Preserve", "Cancel Edits", 0, "");
        if (answer != 1 && answer != 2) return;
        // 1 is "Reset" and 2 "Preserve"; every other answer has already gone back to the dialog.
        // commitEdit reads the flag for its build options.
        resetOrientation_ = answer == 1;
    }
    // The typed text is one undo level: the letters, the text block and the tracks as they were.
    UndoAction level(UndoAction::Level::content, dynamic_cast<SceneX*>(block_->scene()));
    // Runs while the undo level above is alive. A false answer comes before any write, so
    // runCancel can still put the opened wrap width back and close.
    if (!commitEdit()) {
        alertMessage(kUnableToCompleteMessage, this);
        runCancel();
        return;
    }
    finish(true);
}

bool LumiTextDialog::commitEdit() {
    // Valid until releaseTextBlock below; the text must have been copied into the block by then.
    TextBlock& work = *textEdit_->textBlock();
    TextBlock& block = *block_;
    auto* scene = dynamic_cast<SceneX*>(block.scene());
    // The letters' style first: without one nothing is written, and the user is told.
    ObjectXStyle* style = nullptr;
    if (scene != nullptr && !temporaryBlock_) {
        // Looks for the style by name and falls back to the scene's first one. A temporary block,
        // or one outside a scene, needs no style: it is laid out and given its fonts, but no
        // letters are built.
        style = dynamic_cast<ObjectXStyle*>(scene->findObjectStyle("defaultObjXStyle"));
        if (style == nullptr && scene->objectStyleCount() > 0)
            style = dynamic_cast<ObjectXStyle*>(scene->objectStyle(0));
        if (style == nullptr) return false;
    }
    LumiObjectManager* objects = objectManager();
    if (objects != nullptr) objects->deselectAll();
    work.setCreateWhitespaces(false);
    block.setCreateWhitespaces(false);
    // The typed text becomes the block's editor text, and the block's characters are made from
    // it with the current row of the text substitution file in its variables.
    if (TextBlock* editor = block.editorTextBlock()) editor->copyContent(work);
    static const std::vector<std::string> kNoRow;
    LumiSceneManager* manager = sceneManager();
    std::u16string pending;
    // Without a scene manager an empty row is used, so there are no fields to put into the
    // variables.
    substituteVariables(block, utf16Fields(manager != nullptr ? manager->textRowAt(-1) : kNoRow),
                        pending);
    // After the substitution, since the replaced variables change the characters that have to be
    // wrapped.
    TextLayout::layoutBlock(block, block.maxWidth());
    textEdit_->releaseTextBlock();
    // Loads for the final characters: run before the substitution, it would miss those the
    // variables brought in.
    loadBlockFonts(block);

    if (scene != nullptr && !temporaryBlock_) scene->clearSelection(false);
    block.setCenterTextBlock(isCenterTextBlock());
    // From here runCancel no longer puts the old wrap width back.
    committed_ = true;
    if (style == nullptr) return true;
    CharacterBuildOptions options;
    options.createWhitespaces = false;
    options.rebuildAll = isRebuildAllCharacters();
    // Rebuilding all characters resets their placement too, even if the orientation question was
    // answered with "Preserve" or never asked.
    options.resetPlacement = isRebuildAllCharacters() || resetOrientation_;
    // Unless the user chose to reset them, the letters keep where they were moved in each pose.
    options.carryPosePlacement = !resetOrientation_;
    options.selectObjects = true;
    options.tracks = objects != nullptr ? objects->trackManager() : nullptr;
    // Taken before the build, which may delete the block. Afterwards the block is looked up again
    // through the handle, and block_ becomes null if it is gone; the reference above must not be
    // used past that point.
    const NameHandle name = block.nameHandle();
    // The copy of the block as it was opened goes along as the earlier state; without one the
    // block stands in for it.
    buildCharacterObjects(block, savedCopy_ != nullptr ? *savedCopy_ : block, style, options);
    // A block left without characters is deleted by the build.
    block_ = dynamic_cast<TextBlock*>(static_cast<SceneMember*>(name.target()));
    if (LumiTrackManager* tracks = options.tracks) {
        // Groups and tracks the edit left empty go; the text's own object joins its track, and
        // the animation is evaluated again at the current frame.
        tracks->removeUnusedElementGroups();
        tracks->removeOrphanTracks(false);
        if (block_ != nullptr && block_->layoutCount() != kReaderLayoutCount && scene != nullptr) {
            if (Object* object = scene->findObject(block_->officialName(true).c_str()))
                tracks->addObjectToItsTrack(object, false);
        }
        // Last, so that the evaluation sees the tracks after the empty ones went and the text's
        // object was added.
        tracks->updateAnimation(-1, true, 0, true);
    }
    return true;
}
