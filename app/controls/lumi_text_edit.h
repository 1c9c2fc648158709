#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/text_attr.h"
#include "text/text_char.h"
#include "toolkit/vl_control.h"

class TextBlock;
class vlDevice;

// The desktop's clipboard as the text editor uses it: copies offer their plain text there and
// pastes read what other programs offered. The system clipboard by default; tests put their own
// in its place.
class TextEditClipboard {
  public:
    virtual ~TextEditClipboard() = default;
    // The clipboard's text as UTF-8; false when there is none or it cannot be read in time.
    virtual bool readText(std::string* utf8) = 0;
    // Offers the text to every program.
    virtual void writeText(const std::string& utf8) = 0;
};
// The reader in use (never null); null puts the system clipboard back.
TextEditClipboard& textEditClipboard();
void setTextEditClipboard(TextEditClipboard* clipboard);

// One saved state of the text editor. The text is kept packed (code, attribute, original index
// per character, and the attribute runs): fifty states of a long text stay small.
struct TextEditState {
    struct PackedChar {
        uint32_t code = 0;
        int32_t attrIndex = 0;
        int32_t origIndex = 0;
    };
    // Whether the state holds the text or only the caret, selection, attribute and width.
    bool hasText = false;
    std::vector<PackedChar> chars;
    std::vector<std::unique_ptr<TextAttr>> attrs;
    std::unique_ptr<TextAttr> typingAttr;
    int caret = 0;
    int selectionLength = 0;
    int maxWidth = 0;
};

// The rich text field of the text dialog: edits a private copy of a text block, laid out and
// drawn as its 3D letters will be, with its own undo history and a private scrap for copy and
// paste inside the editor. A copy also offers its plain text on the desktop's clipboard; a paste
// takes the styled scrap while the clipboard still holds that copy's text, and the clipboard's
// text once anything newer is there. It reports to its parent only through command events.
class LumiTextEdit : public vlControl {
  public:
    // Values of the command events sent to the parent (kind 22).
    static constexpr int32_t kNotifyKey = 12345;
    static constexpr int32_t kNotifyMouse = 0;
    static constexpr int32_t kNotifyAccept = -1;
    static constexpr int32_t kNotifyCancel = -1234567;
    static constexpr int32_t kNotifyAcceptJ = -1234566;
    static constexpr int32_t kNotifyFontList = -1234565;
    // Control+1 .. Control+5 report kNotifyFavouriteFont + 0 .. 4.
    static constexpr int32_t kNotifyFavouriteFont = -1234564;

    static constexpr const char* kEditedBlockName = "__TempLumiTextBlock";
    static constexpr const char* kScrapBlockName = "__TempLumiTextBlockPrivateScrap";
    // Milliseconds between caret blinks.
    static constexpr int kBlinkMs = 400;

    // Edits a copy of the source block's editor block (of the source itself when it has none).
    LumiTextEdit(const vlRect& bounds, vlWindow* parent, int32_t commandId, int maxWidth,
                 TextBlock* source, const TextAttr& defaultAttr);
    ~LumiTextEdit() override;

    // --- the owner's operations ---

    TextBlock* textBlock() const { return block_; }
    // Deletes the undo states, then the edited block (null afterwards).
    void releaseTextBlock();
    void selectAll();
    void setMaxWidth(int width, bool recordUndo);
    int maxWidth() const { return maxWidth_; }
    // Deletes the block the caller holds (when any); hands out a copy of the scrap and its range
    // when there is a scrap.
    void privateScrap(TextBlock** block, int* start, int* length) const;
    // The scrap becomes a copy of the block (none for null) with the range.
    void setPrivateScrap(const TextBlock* block, int start, int length);
    void caretGeometry(int* x, int* baseline, int* height) const;
    // The widest line.
    int textWidth() const;
    // The leadings of the lines (the running sum truncated) plus the deepest line descent.
    int textHeight() const;
    // The layout point shown at the top-left corner (plus the margin).
    void setScroll(int x, int y);

    // --- attribute setters (the dialog's fields); each redraws ---

    void applyAttribute(const TextAttr& attr);
    void setFontName(const char* name);
    using vlWindow::setSize;
    void setAlignment(int value);
    void setSize(double value);
    void setLeading(double value);
    void setSpacing(double value);
    void setWidthScale(double value);
    void setHeightScale(double value);
    void setBaseShift(double value);
    void setKerning(double value);

    // --- attribute queries: the last selected character's value (the typing attribute's with
    // nothing selected); false when two neighbouring selected characters disagree ---

    bool fontIndexOfSelection(int* value) const;
    bool alignmentOfSelection(int* value) const;
    bool sizeOfSelection(double* value) const;
    // Automatic leading reads as -1.2 x Size.
    bool leadingOfSelection(double* value) const;
    bool spacingOfSelection(double* value) const;
    bool widthScaleOfSelection(double* value) const;
    bool heightScaleOfSelection(double* value) const;
    bool baseShiftOfSelection(double* value) const;
    bool kerningOfSelection(double* value) const;

    // --- state ---

    int caret() const { return caret_; }
    int selectionLength() const { return selectionLength_; }
    bool activeEndIsRight() const { return activeEndIsRight_; }
    const TextAttr& typingAttr() const { return *typingAttr_; }
    bool caretVisible() const { return caretVisible_; }
    bool hasFocus() const { return hasFocus_; }
    int undoStateCount() const { return static_cast<int>(undoStates_.size()); }
    int undoIndex() const { return undoIndex_; }
    const TextEditState* undoState(int i) const;
    const std::vector<TextLine>& lines() const { return lines_; }
    // Lays the text out into the control's lines without drawing (what a paint does first).
    void relayout();
    // The character index at a point of the control; `dragging` asks for the second kind, which
    // puts a point right of a line's end at the next line's start.
    int hitTest(int x, int y, bool dragging) const;

    // --- the layout with drawing ---

    // The layout of the 3D letters (TextLayout) with the editor's drawing: measureLines, then
    // placeChars; with `draw`, the characters are drawn onto the device.
    static void layoutText(TextBlock& block, std::vector<TextLine>& lines, int maxWidth,
                           TextAttr& defaultAttr, bool draw, int yOffset, int scrollX, int scrollY,
                           vlDevice* device);
    static void placeChars(vlDevice* device, TextBlock& block, std::vector<TextLine>& lines,
                           int maxWidth, const TextAttr& defaultAttr, bool draw, bool enabled,
                           int yOffset, int scrollX, int scrollY);

    // One character stretched by the attribute's width and height scales into the rectangle,
    // combined by exclusive or so that it shows on any background.
    static void drawScaledChar(vlDevice& device, uint32_t code, int ascent, const TextAttr& attr,
                               const vlRect& rect);
    // Draws the laid-out characters: black when enabled, grey when not, text variables in red.
    static void drawChars(vlDevice& device, const TextBlock& block, int maxWidth, bool enabled,
                          int yOffset, int scrollX, int scrollY);

    // --- window operations ---

    std::string className() const override { return "LumiTextEdit"; }
    void setBounds(const vlRect& rect) override;
    bool draw(vlEvent& event) override;
    bool onDoubleClick(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    void onSetFocus() override;
    void onKillFocus() override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    bool onMouseEnter(const vlPoint&) override { return true; }
    bool onMouseLeave(const vlPoint&) override { return true; }
    bool onKeyDown(vlEvent& event) override;
    void onIdle() override;

  private:
    // Undo history.
    std::unique_ptr<TextEditState> captureState(bool withText) const;
    void restoreState(const TextEditState& state);
    void recordUndo(bool withText);
    void undo();
    void redo();

    // Editing.
    void insertCode(uint32_t code, const TextAttr& attr, bool forceRun);
    void deleteSelection();
    void copyToScrap();
    void pasteText();
    // The characters of the scrap's range.
    std::vector<uint32_t> scrapCodes() const;
    // The attribute shown before the caret (none in an empty block).
    const TextAttr* attrBeforeCaret() const;
    void takeTypingAttrFromCaret();
    void setTypingAttr(const TextAttr& attr);

    // Setters' shared step: the characters a setter changes (first, count), their runs split at
    // the edges; count 0 for none.
    void affectedRange(bool beforeCaretWhenEmpty, int* first, int* count) const;
    template <typename Change>
    void changeAttrs(bool beforeCaretWhenEmpty, Change change);
    template <typename T, typename Get>
    bool queryOfSelection(T* value, Get get) const;

    // Moving.
    int lineOf(int index) const;
    int lineEnd(int line) const;
    int lineBaseline(int line) const;
    double leftEdge(int index) const;
    int verticalTarget(int from, bool up) const;
    int paragraphTarget(int from, bool up) const;
    void placeCaret(int target, bool shift);
    void moveActiveEnd(int target);
    bool handleMoveKey(uint32_t key, bool shift, bool alt, bool control);

    void notify(int32_t value);
    void updateCaretGeometry();

    TextBlock* block_ = nullptr;
    int maxWidth_ = 0;
    bool hasFocus_ = true;
    std::unique_ptr<TextAttr> typingAttr_;
    int64_t lastBlinkMs_ = 0;
    bool caretVisible_ = true;
    int caret_ = 0;
    int selectionLength_ = 0;
    bool activeEndIsRight_ = true;
    int caretX_ = 0;
    int caretBaseline_ = 0;
    int caretHeight_ = 0;
    int caretLine_ = 0;
    int scrollX_ = 0;
    int scrollY_ = 0;
    std::vector<TextLine> lines_;
    int mouseDownX_ = 0;
    int mouseDownY_ = 0;
    int dragAnchor_ = 0;
    int dragAnchorWordEnd_ = 0;
    bool movedSinceMouseDown_ = false;
    bool dragging_ = false;
    TextBlock* scrap_ = nullptr;
    int scrapStart_ = 0;
    int scrapLength_ = 0;
    std::vector<std::unique_ptr<TextEditState>> undoStates_;
    int undoIndex_ = -1;
};
