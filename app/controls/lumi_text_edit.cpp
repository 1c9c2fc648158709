/*
 * Runs a styled text field on a private copy of a text block: it turns keys, clicks and drags into
 * edits and moves, and tells the parent window by notification codes. The key and mouse handlers
 * drive caret_, the left end of the selection, and selectionLength_, which is zero or more;
 * activeEndIsRight_ tells which end a Shift move carries. Positions are read from lines_ and the
 * character places, so relayout has to run after a text change before hit tests or line moves are
 * used. Changes to text or style call recordUndo first, and undo and redo swap the saved state
 * with the present one. The attribute setters change the selected characters' attributes together
 * with typingAttr_, the style of the next typed character.
 */
#include "app/controls/lumi_text_edit.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/clock.h"
#include "platform/window/native_window.h"
#include "project/project_prefs.h"
#include "text/text_block.h"
#include "text/text_layout.h"
#include "text/text_services.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace lumi_text_edit_detail {

// The system clipboard, read as UTF-8 with a time limit: a program that owns the clipboard but
// does not answer must not hang the editor.
class SystemClipboard : public TextEditClipboard {
  public:
    // On a failed read the false return makes pasteText fall back on the private scrap.
    bool readText(std::string* utf8) override { return plat::clipboardText(utf8, 1000); }
    void writeText(const std::string& utf8) override { plat::setClipboardText(utf8); }
};

// Not owned. While it is null, textEditClipboard gives the system clipboard instead.
TextEditClipboard* gClipboard = nullptr;

// Converts towards zero with the ends held at plus and minus 2147483647 and NaN read as 0, because
// casting a double outside int's range is undefined. For example 28.8 gives 28 and 1e12 gives
// 2147483647.
int truncInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483647.0) return -2147483647;
    return static_cast<int>(v);
}

// Windows-1252's characters of 0x80 .. 0x9F; the rest of its bytes are their own code points.
constexpr uint16_t kCp1252[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                  0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// The code points of UTF-8 text; text that is not valid UTF-8 is read as Windows-1252.
std::vector<uint32_t> decodeText(const std::string& s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    bool valid = true;
    // Tries strict UTF-8 first. One bad sequence ends the loop, and the whole text is then read
    // again byte by byte, so a result never mixes the two readings.
    for (size_t i = 0; i < s.size() && valid;) {
        const auto b = static_cast<uint8_t>(s[i]);
        int extra = 0;
        uint32_t code = 0;
        if (b < 0x80) {
            code = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            code = b & 0x1Fu;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            code = b & 0x0Fu;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            code = b & 0x07u;
        } else {
            valid = false;
            break;
        }
        // The last continuation byte must still lie inside the string. With the four bytes of
        // "caf" and 0xE9, the lead at index 3 asks for two more, 3 + 2 >= 4, so the text is not
        // UTF-8 and 0xE9 is later read as its own code point.
        if (extra > 0 && i + static_cast<size_t>(extra) >= s.size()) {
            valid = false;
            break;
        }
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) valid = false;
            // Each continuation byte adds six bits. For E2 82 AC the code goes from 0x02 to 0x82
            // to 0x20AC.
            code = code << 6 | (c & 0x3Fu);
        }
        // The smallest code that needs each sequence length. A longer form than necessary, such as
        // C0 80 for 0, is refused, as are surrogates and values past 0x10FFFF.
        const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
        if (code < least[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            valid = false;
        out.push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    if (valid) return out;
    // Drops the code points gathered before the bad sequence, since the second reading starts
    // again at the first byte.
    out.clear();
    for (char ch : s) {
        const auto b = static_cast<uint8_t>(ch);
        out.push_back(b >= 0x80 && b < 0xA0 ? kCp1252[b - 0x80] : b);
    }
    return out;
}

// Clipboard text as the characters a paste inserts: up to the first 0, with a carriage return
// and line feed pair, a lone line feed and a lone carriage return each one line break.
std::vector<uint32_t> pastedCodes(const std::string& utf8) {
    std::vector<uint32_t> codes = decodeText(utf8);
    std::vector<uint32_t> out;
    out.reserve(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
        const uint32_t c = codes[i];
        if (c == 0) break;
        // Skips the line feed of a pair while c still holds the carriage return, so the pair adds
        // one character and not two.
        if (c == 13 && i + 1 < codes.size() && codes[i + 1] == 10) ++i;
        out.push_back(c == 10 ? TextChar::kLineBreak : c);
    }
    return out;
}

// Reads a position without a character as 0, so callers can compare the result with a line break
// without a null check of their own.
uint32_t codeAt(const TextBlock& block, int i) {
    const TextChar* c = block.charAt(i);
    return c != nullptr ? c->Char : 0;
}

// The codes as other programs read text: UTF-8 with a line feed for each line break.
std::string clipboardTextOf(const std::vector<uint32_t>& codes) {
    std::string out;
    for (uint32_t c : codes) {
        if (c == TextChar::kLineBreak) c = '\n';
        // Lone surrogates and values past Unicode have no UTF-8 form.
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
        // Picks the shortest UTF-8 form for the code. For 0x20AC the three-byte branch writes E2,
        // 82 and AC, which decodeText reads back as the same code.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace lumi_text_edit_detail

// The system clipboard object is made on the first call and lives until the program ends. A
// replacement set by setTextEditClipboard is looked up on each call, so switching takes effect at
// once.
TextEditClipboard& textEditClipboard() {
    static lumi_text_edit_detail::SystemClipboard system;
    return lumi_text_edit_detail::gClipboard != nullptr ? *lumi_text_edit_detail::gClipboard
                                                        : system;
}

// The caller keeps ownership and must keep the object alive until it is replaced; null goes back
// to the system clipboard.
void setTextEditClipboard(TextEditClipboard* clipboard) {
    lumi_text_edit_detail::gClipboard = clipboard;
}

// --- construction ---

LumiTextEdit::LumiTextEdit(const vlRect& bounds, vlWindow* parent, int32_t commandId, int maxWidth,
                           TextBlock* source, const TextAttr& defaultAttr)
    : vlControl(bounds, parent, "", commandId) {
    // The editor reports its own clicks; the base's release report would be a second one.
    setSuppressClick(true);
    create();
    hasFocus_ = true;
    maxWidth_ = maxWidth;
    // The block's own editor text is preferred and the block itself is the fallback. With neither,
    // block_ stays null and the editing methods return early.
    TextBlock* editor = source != nullptr ? source->editorTextBlock() : nullptr;
    if (editor == nullptr) editor = source;
    if (editor != nullptr) {
        // The copy is numbered, not the editor text: opening the field changes nothing.
        block_ = TextBlock::copyOf(*editor);
        block_->renumberChars();
        block_->setName(kEditedBlockName);
        block_->setMaxWidth(maxWidth);
        // The scrap starts as a copy emptied of its characters and attributes, so a block exists
        // before the first copy while its range is still empty.
        scrap_ = TextBlock::copyOf(*block_);
        scrap_->setName(kScrapBlockName);
        scrap_->removeChars(0, scrap_->charCount());
        scrap_->purgeUnusedAttrs();
        // Takes over the lines already laid out for the source text, so there is a layout to read
        // before the first relayout.
        lines_ = editor->lines();
    }
    const int n = block_ != nullptr ? block_->charCount() : 0;
    caret_ = n;
    // Typing continues in the style of the last character; defaultAttr serves a text that is empty
    // or absent.
    const TextAttr* last = n > 0 ? block_->attrAt(n - 1) : nullptr;
    typingAttr_ = std::make_unique<TextAttr>(last != nullptr ? *last : defaultAttr);
    caretVisible_ = true;
    lastBlinkMs_ = plat::steadyMillis();
    // The first saved state holds the text as opened, so letters typed before another state is
    // recorded can be undone.
    if (block_ != nullptr) recordUndo(true);
}

// The edited block goes through releaseTextBlock, which may have run already: it leaves block_
// null, so deleting again does nothing.
LumiTextEdit::~LumiTextEdit() {
    releaseTextBlock();
    delete scrap_;
}

// Gives null for an index outside the history. The pointer belongs to the history and dies when
// its state is dropped or swapped by an undo or redo.
const TextEditState* LumiTextEdit::undoState(int i) const {
    return i >= 0 && i < undoStateCount() ? undoStates_[static_cast<size_t>(i)].get() : nullptr;
}

// --- owner operations ---

void LumiTextEdit::releaseTextBlock() {
    // The history goes with the block, because its saved characters and attribute indices have no
    // meaning without one. Methods called after this find block_ null.
    undoStates_.clear();
    undoIndex_ = -1;
    delete block_;
    block_ = nullptr;
}

void LumiTextEdit::selectAll() {
    if (block_ == nullptr) return;
    caret_ = 0;
    selectionLength_ = block_->charCount();
    refresh();
}

void LumiTextEdit::setMaxWidth(int width, bool recordUndoState) {
    // Recorded before the width changes, and without text: the old width, caret and typing
    // attribute are enough to take this step back.
    if (recordUndoState) recordUndo(false);
    maxWidth_ = width;
    if (block_ != nullptr) block_->setMaxWidth(width);
    refresh();
}

// Hands the caller a copy it must delete. The block passed in is deleted first, so *block must be
// null or a block the caller owns. Without a scrap it comes back null, and start and length are
// left as they were.
void LumiTextEdit::privateScrap(TextBlock** block, int* start, int* length) const {
    if (block == nullptr) return;
    delete *block;
    *block = nullptr;
    if (scrap_ == nullptr) return;
    *block = TextBlock::copyOf(*scrap_);
    if (start != nullptr) *start = scrapStart_;
    if (length != nullptr) *length = scrapLength_;
}

void LumiTextEdit::setPrivateScrap(const TextBlock* block, int start, int length) {
    // Copied before the old scrap goes: the block given may be that scrap.
    TextBlock* copy = block != nullptr ? TextBlock::copyOf(*block) : nullptr;
    delete scrap_;
    scrap_ = copy;
    scrapStart_ = 0;
    scrapLength_ = 0;
    if (scrap_ == nullptr) return;
    scrap_->setName(kScrapBlockName);
    // A range the block does not hold is no range.
    if (start >= 0 && length > 0 && start <= scrap_->charCount() - length) {
        // The test subtracts length from the count instead of adding it to start, so a huge range
        // cannot overflow. With 10 characters, start 8 and length 3, 8 <= 7 fails and the range
        // stays empty.
        scrapStart_ = start;
        scrapLength_ = length;
    }
}

// Reports what the last updateCaretGeometry stored, so it is current only after a relayout. A null
// pointer skips that value.
void LumiTextEdit::caretGeometry(int* x, int* baseline, int* height) const {
    if (x != nullptr) *x = caretX_;
    if (baseline != nullptr) *baseline = caretBaseline_;
    if (height != nullptr) *height = caretHeight_;
}

int LumiTextEdit::textWidth() const {
    int widest = 0;
    for (const TextLine& line : lines_)
        widest = std::max(widest, TextLayout::value(line, TextLayout::kWidth));
    return widest;
}

// Adds up the line leadings, truncating after each line as lineBaseline does so that both agree,
// then adds the deepest descent. Two leadings of 14.4 give 14, then 28 and not 28.8; a descent of
// 4 makes the height 32.
int LumiTextEdit::textHeight() const {
    int sum = 0;
    int deepest = 0;
    for (const TextLine& line : lines_) {
        sum = lumi_text_edit_detail::truncInt(sum + TextLayout::leading(line));
        deepest = std::max(deepest, TextLayout::value(line, TextLayout::kDescent));
    }
    return sum + deepest;
}

void LumiTextEdit::setScroll(int x, int y) {
    scrollX_ = x;
    scrollY_ = y;
    refresh();
}

void LumiTextEdit::setBounds(const vlRect& rect) {
    vlControl::setBounds(rect);
    // The text wraps at maxWidth_, not at the control's new width, so that value is set on the
    // block again after a resize.
    if (block_ != nullptr) block_->setMaxWidth(maxWidth_);
}

void LumiTextEdit::notify(int32_t value) {
    notifyParent(value, kEventOther);
}

// --- undo history ---

std::unique_ptr<TextEditState> LumiTextEdit::captureState(bool withText) const {
    auto state = std::make_unique<TextEditState>();
    // Without text the state still holds the typing attribute, caret, selection and width, which
    // is enough for steps that only move the caret or change the width.
    state->hasText = withText && block_ != nullptr;
    if (state->hasText) {
        state->chars.reserve(static_cast<size_t>(block_->charCount()));
        for (int i = 0; i < block_->charCount(); ++i) {
            const TextChar* c = block_->charAt(i);
            // Keeps the attribute index as it is: the attributes are saved in the same order
            // below, so restoreState can use it unchanged.
            state->chars.push_back({c->Char, c->AttrIndex, c->OrigIndex});
        }
        for (int a = 0; a < block_->attrCount(); ++a)
            state->attrs.push_back(std::make_unique<TextAttr>(*block_->attr(a)));
    }
    state->typingAttr = std::make_unique<TextAttr>(*typingAttr_);
    state->caret = caret_;
    state->selectionLength = selectionLength_;
    state->maxWidth = maxWidth_;
    return state;
}

void LumiTextEdit::restoreState(const TextEditState& state) {
    if (state.hasText && block_ != nullptr) {
        // The characters go first so that no attribute is in use when the purge runs. The saved
        // attributes are then added in their old order, which is what makes the stored indices
        // point at the right ones.
        block_->removeChars(0, block_->charCount());
        block_->purgeUnusedAttrs();
        for (const auto& attr : state.attrs)
            block_->addAttr(new TextAttr(*attr));
        for (const TextEditState::PackedChar& packed : state.chars) {
            auto* c = new TextChar(packed.code);
            c->AttrIndex = packed.attrIndex;
            c->OrigIndex = packed.origIndex;
            block_->addChar(c);
        }
    }
    setTypingAttr(*state.typingAttr);
    const int n = block_ != nullptr ? block_->charCount() : 0;
    // A state without text may be restored over a text of another length, so the caret and then
    // the selection are held inside the present text.
    caret_ = std::clamp(state.caret, 0, n);
    selectionLength_ = std::clamp(state.selectionLength, 0, n - caret_);
    maxWidth_ = state.maxWidth;
    if (block_ != nullptr) block_->setMaxWidth(maxWidth_);
}

// Saves the state as it is before a change, so callers must call it first.
void LumiTextEdit::recordUndo(bool withText) {
    if (block_ == nullptr) return;
    // Drops the states after undoIndex_, so a new change ends the chance to redo. With four states
    // and undoIndex_ at 1, two remain and the new one takes index 2.
    undoStates_.resize(static_cast<size_t>(undoIndex_ + 1));
    const int limit = std::max(1, projectPrefs().numberUndos);
    // Makes room by dropping the oldest states. With a limit of 3, three states and undoIndex_ at
    // 2, one is erased, the index falls to 1, and the new state is stored at 2.
    while (undoStateCount() >= limit && !undoStates_.empty()) {
        undoStates_.erase(undoStates_.begin());
        --undoIndex_;
    }
    undoStates_.push_back(captureState(withText));
    undoIndex_ = undoStateCount() - 1;
}

// Swaps the present with the state at undoIndex_ and steps back. The slot then holds what redo
// needs, so one list serves both directions. The present is captured with text exactly when the
// slot has text, otherwise redo could not bring the text back.
void LumiTextEdit::undo() {
    if (undoIndex_ < 0 || undoIndex_ >= undoStateCount()) return;
    auto& slot = undoStates_[static_cast<size_t>(undoIndex_)];
    std::unique_ptr<TextEditState> present = captureState(slot->hasText);
    restoreState(*slot);
    slot = std::move(present);
    --undoIndex_;
    refresh();
    notify(kNotifyMouse);
}

void LumiTextEdit::redo() {
    if (undoIndex_ + 1 >= undoStateCount()) return;
    // The slot after undoIndex_ holds the state that undo put there. It is swapped the same way,
    // which makes it an undo state again.
    auto& slot = undoStates_[static_cast<size_t>(undoIndex_) + 1];
    std::unique_ptr<TextEditState> present = captureState(slot->hasText);
    restoreState(*slot);
    slot = std::move(present);
    ++undoIndex_;
    refresh();
    notify(kNotifyMouse);
}

// --- editing ---

void LumiTextEdit::setTypingAttr(const TextAttr& attr) {
    // Replacing the attribute by itself would free the object that the caller's reference still
    // names.
    if (&attr == typingAttr_.get()) return;
    typingAttr_ = std::make_unique<TextAttr>(attr);
}

// The character before the caret sets the style; at position 0 the first character does. An empty
// text gives null, and takeTypingAttrFromCaret then keeps the present typing attribute, so the
// style outlives deleting everything.
const TextAttr* LumiTextEdit::attrBeforeCaret() const {
    if (block_ == nullptr || block_->charCount() == 0) return nullptr;
    const int i = caret_ > 0 ? caret_ - 1 : 0;
    return block_->displayAttrAt(i);
}

void LumiTextEdit::takeTypingAttrFromCaret() {
    if (const TextAttr* a = attrBeforeCaret()) setTypingAttr(*a);
}

// Leaves the caret where it is, because caret_ is the left end of the selection and so already
// stands at the gap. Callers record the undo state.
void LumiTextEdit::deleteSelection() {
    if (block_ == nullptr || selectionLength_ <= 0) return;
    block_->removeChars(caret_, selectionLength_);
    selectionLength_ = 0;
}

// Puts one character at the caret in place of the selection and moves the caret past it. In a
// paste the first character removes the selection and the rest follow the moving caret. Undo
// states are left to the callers, so that a whole paste is one step.
void LumiTextEdit::insertCode(uint32_t code, const TextAttr& attr, bool forceRun) {
    using lumi_text_edit_detail::codeAt;
    if (block_ == nullptr) return;
    const int n = block_->charCount();
    int reference = -1;
    if (n > 0) reference = block_->charAt(caret_ > 0 ? caret_ - 1 : 0)->OrigIndex;
    if (selectionLength_ > 0) {
        // Read before the deletion, since the first selected character is gone afterwards.
        reference = block_->charAt(caret_)->OrigIndex;
        deleteSelection();
    }
    // Every paragraph starts attributes of its own: alignment is kept per attribute.
    const bool afterBreak =
        caret_ > 0 && codeAt(*block_, caret_ - 1) == TextChar::kLineBreak && code != 13;
    block_->insertChar(caret_, code, attr, forceRun || afterBreak);
    TextChar* c = block_->charAt(caret_);
    // An inserted character is marked by a negative OrigIndex made from the neighbour's. After a
    // character numbered 5 it gets -105, and the next one typed after that keeps -105 as it is, so
    // a typed run shares its mark. An empty text starts from -1 and gives -99.
    if (c != nullptr) c->OrigIndex = reference < -1 ? reference : -100 - reference;
    ++caret_;
}

std::vector<uint32_t> LumiTextEdit::scrapCodes() const {
    std::vector<uint32_t> codes;
    if (scrap_ == nullptr) return codes;
    const int end = std::min(scrapStart_ + scrapLength_, scrap_->charCount());
    for (int i = scrapStart_; i < end; ++i)
        codes.push_back(lumi_text_edit_detail::codeAt(*scrap_, i));
    return codes;
}

// The scrap takes a copy of the whole block and marks the selection as its range, so the
// characters keep their attributes. With the caret at 4 and six characters selected, scrapCodes
// reads positions 4 to 9.
void LumiTextEdit::copyToScrap() {
    if (block_ == nullptr) return;
    setPrivateScrap(block_, caret_, selectionLength_);
    if (scrap_ != nullptr) {
        scrapStart_ = caret_;
        scrapLength_ = selectionLength_;
    }
    // Other programs get the plain text; an empty selection leaves their clipboard alone.
    if (scrapLength_ > 0)
        textEditClipboard().writeText(lumi_text_edit_detail::clipboardTextOf(scrapCodes()));
}

void LumiTextEdit::pasteText() {
    if (block_ == nullptr) return;
    recordUndo(true);
    std::string text;
    const bool scrapHasRange = scrap_ != nullptr && scrapLength_ > 0;
    std::vector<uint32_t> pasted;
    // The clipboard text and scrapCodes are both lists of code points with line feeds already
    // turned into line breaks, so they can be compared directly to find out whether another
    // program has copied since.
    if (textEditClipboard().readText(&text)) pasted = lumi_text_edit_detail::pastedCodes(text);
    // The styled scrap while the clipboard still holds its text (or cannot be read); anything
    // newer on the clipboard is what the user copied last.
    const bool clipboardIsNewer = !pasted.empty() && !(scrapHasRange && pasted == scrapCodes());
    if (!scrapHasRange && !clipboardIsNewer) return;
    // Plain text takes the present typing attribute. The scrap's characters each bring their own,
    // and the last one's stays as the typing attribute.
    if (clipboardIsNewer) {
        for (uint32_t code : pasted)
            insertCode(code, *typingAttr_, false);
    } else {
        const int end = std::min(scrapStart_ + scrapLength_, scrap_->charCount());
        for (int i = scrapStart_; i < end; ++i) {
            const TextAttr* a = scrap_->attrAt(i);
            if (a == nullptr) continue;
            setTypingAttr(*a);
            insertCode(scrap_->charAt(i)->Char, *typingAttr_, false);
        }
    }
    refresh();
}

// --- attribute setters ---

void LumiTextEdit::affectedRange(bool beforeCaretWhenEmpty, int* first, int* count) const {
    *first = caret_;
    *count = selectionLength_;
    // Leading, spacing and kerning ask for this: with no selection they act on the character
    // before the caret. At position 0 the count stays zero and only the typing attribute changes.
    if (selectionLength_ == 0 && beforeCaretWhenEmpty && caret_ > 0) {
        *first = caret_ - 1;
        *count = 1;
    }
}

// Shared path of most attribute setters. It separates the range's attributes from the rest of the
// text, changes each once, then changes the typing attribute so that new text matches. The caller
// records the undo state before calling.
template <typename Change>
void LumiTextEdit::changeAttrs(bool beforeCaretWhenEmpty, Change change) {
    if (block_ == nullptr) return;
    int first = 0;
    int count = 0;
    affectedRange(beforeCaretWhenEmpty, &first, &count);
    if (count > 0) {
        // Characters outside the range may share an attribute with those inside, and would change
        // too without this. The list of done attributes is sized afterwards, because the split may
        // add some.
        block_->isolateAttrRuns(first, count);
        // Each attribute once, however many characters share it.
        std::vector<bool> done(static_cast<size_t>(block_->attrCount()), false);
        for (int i = first; i < first + count && i < block_->charCount(); ++i) {
            TextChar* c = block_->charAt(i);
            c->changed = true;
            const int a = c->AttrIndex;
            if (a < 0 || a >= block_->attrCount() || done[static_cast<size_t>(a)]) continue;
            done[static_cast<size_t>(a)] = true;
            change(*block_->attr(a));
        }
    }
    change(*typingAttr_);
    refresh();
}

void LumiTextEdit::applyAttribute(const TextAttr& attr) {
    recordUndo(true);
    changeAttrs(false, [&attr](TextAttr& a) {
        // An Alignment of -1 in attr means leave it alone, so each attribute's own value is kept
        // aside before the copy.
        const int alignment = a.Alignment;
        a.copyFrom(attr);
        if (attr.Alignment == -1) a.Alignment = alignment;
        a.Index = installedFontForUse(a.Name.c_str());
        a.rebuildFont();
        a.EmWidth = a.emWidth();
    });
}

void LumiTextEdit::setFontName(const char* name) {
    if (name == nullptr) return;
    if (typingAttr_->Name != name) recordUndo(true);
    // Copied first, because name may point into the Name of an attribute that the change
    // overwrites.
    const std::string wanted = name;
    changeAttrs(false, [&wanted](TextAttr& a) {
        a.Name = wanted;
        a.Index = installedFontForUse(a.Name.c_str());
        a.rebuildFont();
        a.EmWidth = a.emWidth();
    });
}

void LumiTextEdit::setAlignment(int value) {
    using lumi_text_edit_detail::codeAt;
    if (block_ == nullptr) return;
    recordUndo(true);
    const int n = block_->charCount();
    // From the start of the caret's paragraph to the end of the paragraph holding the selection's
    // last character, its line break included.
    int from = std::min(caret_, n);
    while (from > 0 && codeAt(*block_, from - 1) != TextChar::kLineBreak)
        --from;
    int to = std::min(caret_ + selectionLength_, n - 1);
    while (to >= 0 && to < n - 1 && codeAt(*block_, to) != TextChar::kLineBreak)
        ++to;
    // Changes whole attributes without isolating the range, so it relies on paragraphs not sharing
    // one, which insertCode arranges for text that it adds after a break.
    std::vector<bool> done(static_cast<size_t>(block_->attrCount()), false);
    for (int i = from; i <= to && i < n; ++i) {
        const int a = block_->charAt(i)->AttrIndex;
        if (a < 0 || a >= block_->attrCount() || done[static_cast<size_t>(a)]) continue;
        done[static_cast<size_t>(a)] = true;
        block_->attr(a)->Alignment = value;
    }
    typingAttr_->Alignment = value;
    refresh();
}

void LumiTextEdit::setSize(double value) {
    recordUndo(true);
    changeAttrs(false, [value](TextAttr& a) {
        a.Size = value;
        a.rebuildFont();
    });
}

void LumiTextEdit::setLeading(double value) {
    recordUndo(true);
    changeAttrs(true, [value](TextAttr& a) {
        // Zero or less asks for automatic leading, and a positive value is held at 0.1 or more, so
        // 0.05 becomes 0.1.
        a.Leading = value > 0.0 ? std::max(value, 0.1) : TextAttr::kAutoLeading;
    });
    typingAttr_->Leading = value;
}

void LumiTextEdit::setSpacing(double value) {
    recordUndo(true);
    changeAttrs(true, [value](TextAttr& a) { a.Spacing = value; });
}

void LumiTextEdit::setWidthScale(double value) {
    recordUndo(true);
    changeAttrs(false, [value](TextAttr& a) { a.WidthScale = value; });
}

void LumiTextEdit::setHeightScale(double value) {
    recordUndo(true);
    changeAttrs(false, [value](TextAttr& a) { a.HeightScale = value; });
}

void LumiTextEdit::setBaseShift(double value) {
    recordUndo(true);
    changeAttrs(false, [value](TextAttr& a) { a.BaseShift = value; });
}

void LumiTextEdit::setKerning(double value) {
    recordUndo(true);
    changeAttrs(true, [value](TextAttr& a) { a.Kerning = value; });
}

// --- attribute queries ---

template <typename T, typename Get>
bool LumiTextEdit::queryOfSelection(T* value, Get get) const {
    // Returns true when the whole selection agrees. When it does not, the value given is the last
    // character's: sizes 12, 12 and 14 give 14 and false. With no selection the typing attribute
    // answers, and a null pointer gives false.
    if (value == nullptr) return false;
    if (block_ == nullptr || selectionLength_ <= 0) {
        *value = get(*typingAttr_);
        return true;
    }
    bool same = true;
    T previous = static_cast<T>(-1);
    bool first = true;
    const int end = std::min(caret_ + selectionLength_, block_->charCount());
    for (int i = caret_; i < end; ++i) {
        const TextAttr* a = block_->attrAt(i);
        const T v = get(a != nullptr ? *a : *typingAttr_);
        if (!first && v != previous) same = false;
        first = false;
        previous = v;
    }
    *value = previous;
    return same;
}

bool LumiTextEdit::fontIndexOfSelection(int* value) const {
    return queryOfSelection(value, [](const TextAttr& a) { return static_cast<int>(a.Index); });
}
bool LumiTextEdit::alignmentOfSelection(int* value) const {
    return queryOfSelection(value, [](const TextAttr& a) { return static_cast<int>(a.Alignment); });
}
bool LumiTextEdit::sizeOfSelection(double* value) const {
    return queryOfSelection(value, [](const TextAttr& a) { return a.Size; });
}
bool LumiTextEdit::leadingOfSelection(double* value) const {
    return queryOfSelection(value, [](const TextAttr& a) {
        // Automatic leading is reported as a negative number whose size is 1.2 times the text
        // size. Size 10 gives -12, so a caller can see that it is automatic and still use 12 as
        // the height.
        return a.Leading == TextAttr::kAutoLeading ? -1.2 * a.Size : a.Leading;
    });
}
bool LumiTextEdit::spacingOfSelection(double* value) const {
    return queryOfSelection(value, [](const TextAttr& a) { return a.Spacing; });
}
bool LumiTextEdit::widthScaleOfSelection(double* value) const {
    return queryOfSelection(value, [](const TextAttr& a) { return a.WidthScale; });
}
bool LumiTextEdit::heightScaleOfSelection(double* value) const {
    return queryOfSelection(value, [](const TextAttr& a) { return a.HeightScale; });
}
bool LumiTextEdit::baseShiftOfSelection(double* value) const {
    return queryOfSelection(value, [](const TextAttr& a) { return a.BaseShift; });
}
bool LumiTextEdit::kerningOfSelection(double* value) const {
    return queryOfSelection(value, [](const TextAttr& a) { return a.Kerning; });
}

// --- layout helpers ---

void LumiTextEdit::relayout() {
    if (block_ == nullptr) return;
    TextLayout::layoutText(*block_, lines_, maxWidth_, *typingAttr_);
    updateCaretGeometry();
}

int LumiTextEdit::lineOf(int index) const {
    if (lines_.empty()) return 0;
    // The last line starting at or before the index.
    const auto after =
        std::upper_bound(lines_.begin(), lines_.end(), index,
                         [](int i, const TextLine& line) { return i < TextLayout::start(line); });
    return std::max(0, static_cast<int>(after - lines_.begin()) - 1);
}

int LumiTextEdit::lineEnd(int line) const {
    const int n = block_ != nullptr ? block_->charCount() : 0;
    if (line + 1 >= static_cast<int>(lines_.size())) return n;
    return TextLayout::start(lines_[static_cast<size_t>(line) + 1]) - 1;
}

// Sums the leadings down to and including the given line, so the first baseline lies one leading
// below the top. Truncating after each line matches the steps of hitTest, which keeps clicks and
// caret on the same line.
int LumiTextEdit::lineBaseline(int line) const {
    int y = 0;
    for (int k = 0; k <= line && k < static_cast<int>(lines_.size()); ++k)
        y = lumi_text_edit_detail::truncInt(y +
                                            TextLayout::leading(lines_[static_cast<size_t>(k)]));
    return y;
}

// Turns CharPosX into a distance from the left by adding half of maxWidth_ and taking off 2.5.
// With a width of 200, a CharPosX of -97.5 gives 0. A position without a character gives 0.
double LumiTextEdit::leftEdge(int index) const {
    const TextChar* c = block_ != nullptr ? block_->charAt(index) : nullptr;
    return c != nullptr ? c->CharPosX - 2.5 + maxWidth_ * 0.5 : 0.0;
}

// The caret stands at the right edge of the character before it. After a line break it goes to the
// start of the following line, since the break itself belongs to the line above. At position 0 the
// first line's offset is used.
void LumiTextEdit::updateCaretGeometry() {
    using lumi_text_edit_detail::codeAt;
    if (block_ == nullptr || lines_.empty()) return;
    int line = 0;
    if (caret_ == 0) {
        caretX_ = TextLayout::value(lines_[0], TextLayout::kOffset);
    } else {
        const int before = caret_ - 1;
        line = lineOf(before);
        if (codeAt(*block_, before) == TextChar::kLineBreak &&
            line + 1 < static_cast<int>(lines_.size())) {
            ++line;
            caretX_ = TextLayout::value(lines_[static_cast<size_t>(line)], TextLayout::kOffset);
        } else {
            caretX_ = lumi_text_edit_detail::truncInt(leftEdge(before) +
                                                      block_->charAt(before)->CharWidth);
        }
    }
    caretLine_ = line;
    caretBaseline_ = lineBaseline(line);
    caretHeight_ = TextLayout::value(lines_[static_cast<size_t>(line)], TextLayout::kAscent);
}

// Maps a point in the control to a caret position using the last layout. Above the text gives 0
// and below it the character count.
int LumiTextEdit::hitTest(int x, int y, bool dragging) const {
    using lumi_text_edit_detail::codeAt;
    using lumi_text_edit_detail::truncInt;
    if (block_ == nullptr) return 0;
    const int n = block_->charCount();
    // Undoes the scroll and the margin of 5 pixels, giving the point in the text's own
    // coordinates.
    const int lx = x + scrollX_ - 5;
    const int ly = y + scrollY_ - 5;
    if (ly < 0 || lines_.empty()) return 0;
    int line = -1;
    int bottom = 0;
    for (int k = 0; k < static_cast<int>(lines_.size()); ++k) {
        bottom = truncInt(bottom + TextLayout::leading(lines_[static_cast<size_t>(k)]));
        if (ly < bottom) {
            line = k;
            break;
        }
    }
    if (line < 0) return n;
    const TextLine& l = lines_[static_cast<size_t>(line)];
    const int start = TextLayout::start(l);
    const int offset = TextLayout::value(l, TextLayout::kOffset);
    const bool last = line + 1 == static_cast<int>(lines_.size());
    if (lx < offset) return codeAt(*block_, start) == TextChar::kLineBreak ? start + 1 : start;
    // A drag past the right end of a line reaches the next line's start, so the rest of the line
    // is selected. A plain click does not take this path and stays on the clicked line.
    if (dragging && !last && lx >= offset + TextLayout::value(l, TextLayout::kWidth)) {
        const int next = TextLayout::start(lines_[static_cast<size_t>(line) + 1]);
        return codeAt(*block_, start) == TextChar::kLineBreak ? next - 1 : next;
    }
    int end = lineEnd(line);
    if (end < n && codeAt(*block_, end) == TextChar::kLineBreak) end = std::min(end + 1, n);
    double left = offset;
    for (int i = start; i < end && i < n; ++i) {
        const double width = block_->charAt(i)->CharWidth;
        // The middle of a character decides the side. With the line starting at 10 and widths of
        // 8, x 13 lies before the middle at 14 and gives the first character, while x 14 gives the
        // second.
        if (left + width * 0.5 > lx) return i;
        left += width;
    }
    return end;
}

// --- moving ---

int LumiTextEdit::verticalTarget(int from, bool up) const {
    using lumi_text_edit_detail::codeAt;
    // Finds the position on the neighbouring line closest to the horizontal place of from. At the
    // text's end there is no character to read, so the right edge of the last one is used.
    const int n = block_->charCount();
    const int lineCount = static_cast<int>(lines_.size());
    double target = 0.0;
    if (from >= n && n > 0) {
        target = block_->charAt(n - 1)->CharPosX + block_->charAt(n - 1)->CharWidth;
    } else if (n > 0) {
        target = block_->charAt(from)->CharPosX;
    }
    target = std::trunc(target);
    const int line = lineOf(from);
    // From the first line, up goes to the start of the text; from the last line, down goes to its
    // end.
    if (up && line == 0) return 0;
    if (!up && line >= lineCount - 1) return n;
    const int k = up ? line - 1 : line + 1;
    const int start = TextLayout::start(lines_[static_cast<size_t>(k)]);
    const int end = lineEnd(k);
    int found = end;
    // The line's last position counts too: a line break's place is the end of its line.
    for (int i = start; i <= end && i < n; ++i) {
        const double x = block_->charAt(i)->CharPosX;
        if (up ? x > target : x >= target) {
            found = i;
            if (i > start) {
                // Compares the character found with the one before it and takes the nearer. With
                // characters at 8 and 16 and a target of 10, the distances are 2 and 6, so the one
                // at 8 wins; a tie keeps the later one.
                const double before = block_->charAt(i - 1)->CharPosX;
                if (std::fabs(before - target) < std::fabs(x - target)) found = i - 1;
            }
            break;
        }
    }
    // Moving up must not end behind a line break, which would show the caret one line too low, so
    // it steps back in front of it.
    if (up && found > 0 && codeAt(*block_, found - 1) == TextChar::kLineBreak && found - 1 >= start)
        --found;
    return std::clamp(found, 0, n);
}

int LumiTextEdit::paragraphTarget(int from, bool up) const {
    using lumi_text_edit_detail::codeAt;
    const int n = block_->charCount();
    auto isBreak = [this](int i) { return codeAt(*block_, i) == TextChar::kLineBreak; };
    // In "ab", a break, "cd", a break, "ef", going up from 4 gives 3, the start of "cd". From 3
    // the break at 2 is stepped over first and the result is 0.
    if (up) {
        int p = from;
        // At a paragraph start, the previous paragraph's start.
        if (p > 0 && isBreak(p - 1)) --p;
        while (p > 0 && !isBreak(p - 1))
            --p;
        return p;
    }
    int p = from;
    // At a paragraph end, the next paragraph's end.
    if (p < n && isBreak(p)) ++p;
    // In the same text, going down from 3 stops at the break at 5. A second move starts on that
    // break, steps over it and runs to the end at 8.
    while (p < n && !isBreak(p))
        ++p;
    return p;
}

// The other end of the selection is the anchor and stays put. With caret 5, length 3 and the right
// end active, a target of 3 leaves anchor 5, so caret becomes 3, length 2, and the left end is now
// active.
void LumiTextEdit::moveActiveEnd(int target) {
    const int n = block_->charCount();
    target = std::clamp(target, 0, n);
    const int anchor = activeEndIsRight_ ? caret_ : caret_ + selectionLength_;
    caret_ = std::min(anchor, target);
    selectionLength_ = std::abs(target - anchor);
    if (target != anchor) activeEndIsRight_ = target > anchor;
}

// With Shift the move stretches the selection; without it the selection collapses at the target
// and the right end becomes active for the next Shift move.
void LumiTextEdit::placeCaret(int target, bool shift) {
    if (shift) {
        moveActiveEnd(target);
        return;
    }
    caret_ = std::clamp(target, 0, block_->charCount());
    selectionLength_ = 0;
    activeEndIsRight_ = true;
}

// Carries out caret moves and the Alt adjustments, and returns false for a key it does not know.
// It needs a block and lines fresh from relayout. The keys are accepted in two numberings 1000
// apart.
bool LumiTextEdit::handleMoveKey(uint32_t key, bool shift, bool alt, bool control) {
    const int n = block_->charCount();
    const int active = activeEndIsRight_ ? caret_ + selectionLength_ : caret_;
    // Shift moves start from the active end, the others from the selection's left end.
    const int from = shift ? active : caret_;
    switch (key) {
        case 1033:
        case 2033:
            placeCaret(paragraphTarget(from, true), shift);
            return true;
        case 1034:
        case 2034:
            placeCaret(paragraphTarget(from, false), shift);
            return true;
        case 1035:
        case 2035:
            placeCaret(lineEnd(lineOf(caret_)), shift);
            return true;
        case 1036:
        case 2036:
            placeCaret(TextLayout::start(lines_[static_cast<size_t>(lineOf(caret_))]), shift);
            return true;
        case 1037:
        case 2037:
        case 1039:
        case 2039: {
            const bool left = key == 1037 || key == 2037;
            if (alt) {
                const double step = (control ? 100.0 : 20.0) * (left ? -1.0 : 1.0);
                double value = 0.0;
                // Alt with left or right changes the gap at the caret through kerning when nothing
                // is selected, and the spacing of the selected characters otherwise. The step is
                // 20, or 100 with Control.
                if (selectionLength_ == 0) {
                    kerningOfSelection(&value);
                    setKerning(value + step);
                } else {
                    spacingOfSelection(&value);
                    setSpacing(value + step);
                }
                return true;
            }
            if (shift) {
                moveActiveEnd(active + (left ? -1 : 1));
            } else if (selectionLength_ > 0) {
                // An arrow without Shift first closes the selection at the side it points to,
                // without moving further.
                placeCaret(left ? caret_ : caret_ + selectionLength_, false);
            } else {
                placeCaret(std::clamp(caret_ + (left ? -1 : 1), 0, n), false);
            }
            return true;
        }
        case 1038:
        case 2038:
        case 1040:
        case 2040: {
            const bool up = key == 1038 || key == 2038;
            if (alt) {
                double value = 0.0;
                leadingOfSelection(&value);
                // The absolute value turns automatic leading into a usable start. At size 10 the
                // query gives -12, so Alt with down sets a fixed 14, and Alt with up sets 10.
                setLeading(std::fabs(value) + (control ? 10.0 : 2.0) * (up ? -1.0 : 1.0));
                return true;
            }
            placeCaret(verticalTarget(from, up), shift);
            return true;
        }
        default:
            return false;
    }
}

// --- keys ---

bool LumiTextEdit::onKeyDown(vlEvent& event) {
    if (block_ == nullptr || isHidden()) return true;
    // A key press shows the caret and starts the blink period again, so it does not vanish while
    // the user types.
    caretVisible_ = true;
    lastBlinkMs_ = plat::steadyMillis();
    const bool control = event.control || isControlKeyDown();
    const bool shift = event.shift;
    const bool alt = event.alt;
    uint32_t key = event.key;
    // A typed character whose code equals a navigation key's is text.
    const bool navigation = !event.typed && key >= 1000;
    if (control) {
        if (key == 'f' || key == 'F') {
            notify(kNotifyFontList);
            return true;
        }
        if (key == 'j' || key == 'J') {
            notify(kNotifyAcceptJ);
            return true;
        }
        // Brings a second set of digit keys down to the characters '1' to '5': 1049 - 1000 is 49,
        // which is '1'. The codes sent then run from -1234564 to -1234560.
        if (navigation && key >= 1049 && key <= 1053) key -= 1000;
        if (key >= '1' && key <= '5') {
            notify(-1234613 + static_cast<int32_t>(key));
            return true;
        }
    }
    if (key == 27) {
        notify(kNotifyCancel);
        return true;
    }
    // The moves read the lines: a setter or the owner may have changed the text since the last
    // paint.
    relayout();
    const int n = block_->charCount();
    bool handled = true;
    if (navigation) {
        if (key == 1046) {
            if (n > 0) {
                // The state is saved before the removal. Without a selection the character after
                // the caret goes and the caret itself stays.
                recordUndo(true);
                if (selectionLength_ > 0) {
                    deleteSelection();
                } else if (caret_ < n) {
                    block_->removeChars(caret_, 1);
                }
                selectionLength_ = 0;
            }
        } else if (key == 1009) {
            // Tab: nothing.
        } else if (!handleMoveKey(key, shift, alt, control)) {
            return true;
        }
    } else if (control && (key == 'v' || key == 'V')) {
        pasteText();
    } else if (control && (key == 'c' || key == 'C')) {
        copyToScrap();
    } else if (control && (key == 'x' || key == 'X')) {
        // Saved while the selected text is still there, and copied before it is deleted, since the
        // copy reads the same range.
        recordUndo(true);
        copyToScrap();
        deleteSelection();
    } else if (control && (key == 'a' || key == 'A')) {
        selectAll();
    } else if (control && (key == 'z' || key == 'Z')) {
        undo();
    } else if (control && (key == 'y' || key == 'Y')) {
        redo();
    } else if (key == 8) {
        if (n > 0) {
            recordUndo(true);
            if (selectionLength_ > 0) {
                deleteSelection();
            } else if (caret_ > 0) {
                // The caret moves back with the removed character. At position 0 with no selection
                // nothing is removed.
                block_->removeCharBefore(caret_);
                --caret_;
            }
            selectionLength_ = 0;
        }
    } else if (key == 9) {
        // Tab: nothing.
    } else if (key == 10) {
        notify(kNotifyAccept);
        return false;
    } else if (key == 13 || (control && key == 'm')) {
        // Control+Return arrives as Control+M, the character it types.
        if (control) {
            notify(kNotifyAccept);
            return false;
        }
        // A line break is an undo step of its own and is inserted with a forced attribute run, so
        // the paragraphs can be aligned separately.
        recordUndo(true);
        insertCode(TextChar::kLineBreak, *typingAttr_, true);
    } else if (key > 31 && !(control && std::isalpha(static_cast<int>(key)) != 0 && key < 128)) {
        // With Control a letter is a shortcut or nothing, never text.
        if (key == TextChar::kSpace) recordUndo(true);
        insertCode(key, *typingAttr_, false);
    } else {
        handled = false;
    }
    if (!handled) return true;
    // Common end of the edits and moves: the caret and selection are brought back inside the text,
    // the typing attribute follows the character before the caret, and the layout is refreshed
    // before the parent hears of the key.
    caret_ = std::clamp(caret_, 0, block_->charCount());
    selectionLength_ = std::clamp(selectionLength_, 0, block_->charCount() - caret_);
    takeTypingAttrFromCaret();
    relayout();
    refresh();
    notify(kNotifyKey);
    return false;
}

// --- mouse ---

bool LumiTextEdit::onMouseDown(vlEvent& event) {
    if (block_ == nullptr) return true;
    // Taken before the base handler runs, because that call may change the focus.
    const bool hadFocus = hasFocus_ && focusedWindow() == this;
    vlControl::onMouseDown(event);
    if (!hadFocus) onSetFocus();
    mouseDownX_ = event.point.x();
    mouseDownY_ = event.point.y();
    dragging_ = true;
    movedSinceMouseDown_ = false;
    selectionLength_ = 0;
    // hitTest reads lines_, which may be older than the text, so the layout comes first.
    relayout();
    const int index = hitTest(mouseDownX_, mouseDownY_, false);
    // A moved caret is an undo step without text, and has to be saved before caret_ takes its new
    // value.
    if (index != caret_) recordUndo(false);
    caret_ = index;
    dragAnchor_ = index;
    activeEndIsRight_ = true;
    refresh();
    // The click that brings the focus places the caret but leaves the typing attribute alone and
    // sends no notification.
    if (!hadFocus) return false;
    takeTypingAttrFromCaret();
    notify(kNotifyMouse);
    return false;
}

bool LumiTextEdit::onMouseMove(vlEvent& event) {
    if (isHidden() || isDisabled()) return true;
    vlControl::onMouseMove(event);
    if (!dragging_ || block_ == nullptr) return false;
    if (event.point.x() != mouseDownX_ || event.point.y() != mouseDownY_)
        movedSinceMouseDown_ = true;
    const int index = hitTest(event.point.x(), event.point.y(), true);
    // dragAnchor_ stays where the button went down. With the anchor at 7 and the pointer at 4, the
    // caret is 4, the length 3, and the left end is active.
    caret_ = std::min(dragAnchor_, index);
    selectionLength_ = std::abs(index - dragAnchor_);
    activeEndIsRight_ = index >= dragAnchor_;
    if (selectionLength_ > 0) {
        // While text is selected its first character sets the typing attribute; with the selection
        // closed again the character before the caret does.
        if (const TextAttr* a = block_->attrAt(caret_)) setTypingAttr(*a);
    } else {
        takeTypingAttrFromCaret();
    }
    refresh();
    notify(kNotifyMouse);
    return false;
}

bool LumiTextEdit::onMouseUp(vlEvent& event) {
    vlControl::onMouseUp(event);
    dragging_ = false;
    return false;
}

bool LumiTextEdit::onDoubleClick(vlEvent& event) {
    if (block_ == nullptr) return true;
    mouseDownX_ = event.point.x();
    mouseDownY_ = event.point.y();
    dragging_ = false;
    relayout();
    const int index = hitTest(mouseDownX_, mouseDownY_, false);
    const int n = block_->charCount();
    if (n > 0) {
        int first = 0;
        int last = 0;
        // A click past the last character counts as one on it. The last index is part of the word,
        // hence the + 1: a word at 4 to 8 gives caret 4 and length 5.
        block_->wordBounds(std::min(index, n - 1), &first, &last);
        caret_ = first;
        selectionLength_ = std::max(0, last + 1 - first);
        activeEndIsRight_ = true;
        dragAnchor_ = first;
        dragAnchorWordEnd_ = last + 1;
    }
    refresh();
    notify(kNotifyMouse);
    // Ends the press here in the same way as a button release, so later moves do not drag the word
    // selection.
    onMouseUp(event);
    return false;
}

// --- focus and blinking ---

void LumiTextEdit::onSetFocus() {
    hasFocus_ = true;
    caretVisible_ = true;
    refresh();
}

// Hides the caret at once instead of leaving it as the last blink had it.
void LumiTextEdit::onKillFocus() {
    hasFocus_ = false;
    caretVisible_ = false;
    refresh();
}

void LumiTextEdit::onIdle() {
    const int64_t now = plat::steadyMillis();
    // Nothing changes until more than kBlinkMs has passed. The wake-up is asked for one
    // millisecond past that, since at exactly kBlinkMs this test would still hold.
    if (now - lastBlinkMs_ <= kBlinkMs) {
        // The loop sleeps at rest: the next blink is asked for.
        if (focusedWindow() == this) wakeIdleWithin(lastBlinkMs_ + kBlinkMs + 1 - now);
        return;
    }
    lastBlinkMs_ = now;
    // The state keeps toggling without the focus, but only the focused field repaints and asks for
    // its next wake-up, so an idle field does not keep the loop busy.
    caretVisible_ = !caretVisible_;
    if (focusedWindow() == this) {
        refresh();
        wakeIdleWithin(kBlinkMs + 1);
    }
}
