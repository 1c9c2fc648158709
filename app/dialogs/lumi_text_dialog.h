#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/lumi_dialog.h"
#include "text/favorite_fonts.h"
#include "text/font_menu_sink.h"

class LumiFontPane;
class LumiTextEdit;
class LumiTextManager;
class TextAttr;
class TextBlock;
struct InstalledFont;
class vlButton;
class vlCaption;
class vlCheckbox;
class vlEditField;
class vlMenu;
class vlPictureButton;
class vlScrollButton;
class vlScrollbar;
class vlWidthMarker;
struct TextDialogSession;

// The "3D Text" dialog: the font pane on the left, a band of font, alignment and attribute
// controls, OK, Cancel and the rebuild box on the right, the wrap width marker and the text
// field. The text field edits a private copy of the block; the block and its character objects
// change only when OK runs to its end. Cancel leaves the block as it was opened (its wrap width
// included).
class LumiTextDialog : public LumiDialog {
  public:
    // Command ids of the controls.
    static constexpr int32_t kOkId = 1;
    static constexpr int32_t kCancelId = 2;
    static constexpr int32_t kRebuildId = 3;
    static constexpr int32_t kFontMenuId = 4;
    static constexpr int32_t kAlignLeftId = 5;  // .. 9: center, right, justify, justify all
    static constexpr int32_t kCenterBlockId = 11;
    static constexpr int32_t kPreviewsId = 13;
    static constexpr int32_t kSizeId = 14;
    static constexpr int32_t kLeadingId = 16;
    static constexpr int32_t kSpacingId = 18;
    static constexpr int32_t kWidthScaleId = 20;
    static constexpr int32_t kHeightScaleId = 22;
    static constexpr int32_t kBaseShiftId = 24;
    static constexpr int32_t kKerningId = 26;
    static constexpr int32_t kFavoriteId = 28;
    static constexpr int32_t kWidthMarkerId = 29;
    static constexpr int32_t kTextEditId = 30;
    static constexpr int32_t kHorizontalBarId = 31;
    static constexpr int32_t kVerticalBarId = 32;
    static constexpr int32_t kFontPaneId = 34;
    // A preset item whose value is 0: menus refuse the id 0.
    static constexpr int32_t kZeroPresetId = -25000;
    static constexpr int32_t kAutoLeadingPresetId = -1000;
    static constexpr int kMinWidth = 970;
    // The font pane may grow until this much of the dialog is left.
    static constexpr int kPaneRoom = 568;

    // bounds: the client rectangle (its left and top place the window); block: the block to edit
    // (not owned); fontName: the font of a new text (empty or beginning with a space: the
    // attribute default).
    LumiTextDialog(const vlRect& bounds, const char* title, TextBlock* block, const char* fontName,
                   bool builderFlag, bool temporaryBlock);
    ~LumiTextDialog() override;

    // --- around the modal run ---

    bool isCenterTextBlock() const;
    void setCenterTextBlock(bool on);
    bool isRebuildAllCharacters() const;
    void setRebuildAllCharacters(bool on);
    // The dialog makes no control for it: always false.
    bool createWhitespaces() const { return false; }
    void setCreateWhitespaces(bool) {}
    // Another block into the open dialog.
    void loadTextBlock(TextBlock* block, const char* fontName);
    // Missing fonts of the text field's copy take the substitute font, silently; true.
    bool substituteEditFonts();
    // The same, then the attributes of the copy's last character become the default attribute
    // and the font controls show its font.
    void refreshDefaultAttribute();
    bool accepted() const { return accepted_; }
    // The size warning is given once a run; a new run (and each test) starts without it.
    static void forgetSmallSizeWarning();
    // The block the dialog edits; none once OK's build replaced it.
    TextBlock* block() const { return block_; }
    // True once an OK ran to its end: the block and its characters were rebuilt.
    bool committed() const { return committed_; }
    // The window the dialog stands over (none for the screen).
    plat::Window owner() const { return ownerHandle_; }

    // --- parts, for the tests and the opener ---

    LumiFontPane* fontPane() const { return fontPane_.get(); }
    LumiTextEdit* textEdit() const { return textEdit_.get(); }
    vlMenu* fontMenu() const { return fontMenu_.get(); }
    vlCaption* fontCaption() const { return fontCaption_.get(); }
    vlEditField* field(int32_t id) const;
    // The preset list beside the number field of that id.
    vlMenu* presetMenu(int32_t fieldId) const;
    vlPictureButton* alignmentButton(int index) const;
    vlWidthMarker* widthMarker() const { return widthMarker_.get(); }
    const TextAttr& defaultAttr() const { return *defaultAttr_; }
    int alignmentIndex() const { return alignmentIndex_; }
    TextBlock* savedCopy() const { return savedCopy_; }
    // The label of the control with the id, "" for none.
    std::string controlText(int32_t id) const;

    // Shows the selection's attributes in the controls.
    void refreshControls();
    // The font pane follows the hidden font menu's selection.
    void syncFontPane();
    void layoutControls(int width, int height);
    void updateScrollbars(bool keepCaretVisible);

    // --- missing fonts of a text block ---

    // Every run's Index becomes its font's installed index (-1 for a missing font); missing fonts
    // are counted once each by name, with substitute replaced by "Times New Roman", and with
    // report the user is asked (OK, Cancel). False only on Cancel.
    static bool reportMissingFonts(TextBlock& block, vlWindow* parent, bool report,
                                   bool substitute);
    // One loaded font per distinct installed font of the runs, each with the union of its runs'
    // characters; every run's Index becomes its font's position in the block's list.
    static void loadBlockFonts(TextBlock& block);
    // The notice for the block's loaded fonts that are not installed, or "" when all are.
    static std::string missingFontNotice(const TextBlock& block);

    // One row of attribute controls in the band (a table in the dialog's source).
    struct NumericRow;
    // Handed from the opener to the character build unchanged.
    bool builderFlag() const { return builderFlag_; }

    // --- window operations ---

    std::string className() const override { return "LumiTextDialog"; }
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    bool onSize(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    void onSetFocus() override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    bool onKeyDown(vlEvent& event) override;
    void resetFields() override;

  private:
    struct OffsetControl {
        vlWindow* control;
        int offset;
    };
    void buildControls(int width, int height);
    void buildNumericRow(const NumericRow& row);
    void placeDefaultFont(const char* fontName);
    void lookUpDefaultFont();
    void refillFontMenu();
    void pressAlignment(int index);
    void focusText();
    // The font caption's text.
    void showFontName(const char* name);
    std::string leadingText(bool uniform, double leading) const;
    // The font name of the selection's last character, or the typing font without a selection.
    std::string selectionFontName() const;

    // Command handlers.
    bool fontPaneNotice(int32_t value);
    void fieldChanged(int32_t id);
    void presetChosen(int32_t id, int32_t value);
    void fontChosen(int32_t value);
    void nameFavorite();
    void addOrReplaceFavorite(const std::string& name, bool replace);
    void wrapWidthChanged(int32_t value);
    void textEditNotice(int32_t value);
    void scrollBarCommand(vlEvent& event);
    void runOk();
    void runCancel();
    // The steps of OK after its questions: nothing is written before them. False, with nothing
    // written, when the scene has no object style for the letters.
    bool commitEdit();

    bool temporaryBlock_ = false;
    bool accepted_ = false;
    bool committed_ = false;
    bool builderFlag_ = false;
    // The orientation question's answer: letters turned apart from the first are reset.
    bool resetOrientation_ = false;
    TextBlock* savedCopy_ = nullptr;
    TextBlock* block_ = nullptr;
    std::unique_ptr<TextAttr> defaultAttr_;
    int alignmentIndex_ = 1;
    LumiTextManager* texts_ = nullptr;

    std::unique_ptr<vlMenu> fontMenu_;
    std::unique_ptr<FontMenuSink> fontMenuSink_;
    std::unique_ptr<vlCaption> fontCaption_;
    std::unique_ptr<LumiFontPane> fontPane_;
    std::unique_ptr<vlPictureButton> alignButtons_[5];
    std::unique_ptr<vlCheckbox> previewsBox_;
    std::unique_ptr<vlCheckbox> centerBox_;
    std::vector<std::unique_ptr<vlCaption>> captions_;
    std::vector<std::unique_ptr<vlEditField>> fields_;
    std::vector<std::unique_ptr<vlScrollButton>> arrows_;
    std::vector<std::unique_ptr<vlMenu>> presets_;
    std::unique_ptr<vlButton> favoriteButton_;
    std::unique_ptr<vlButton> okButton_;
    std::unique_ptr<vlButton> cancelButton_;
    std::unique_ptr<vlCheckbox> rebuildBox_;
    std::unique_ptr<vlWidthMarker> widthMarker_;
    std::unique_ptr<LumiTextEdit> textEdit_;
    std::unique_ptr<vlScrollbar> verticalBar_;
    std::unique_ptr<vlScrollbar> horizontalBar_;
    std::vector<OffsetControl> controlOffsets_;
};

// The favourite fonts of the user preferences, as the text manager heads its font list with them.
class PrefsFavoriteFonts : public FavoriteFonts {
  public:
    int favoriteFontCount() const override;
    std::string favoriteLabel(int i) const override;
    std::string favoriteFontName(int i) const override;
    void setFavoriteIndex(int i, int index) override;
};
PrefsFavoriteFonts& prefsFavoriteFonts();

// The font menu of the text manager in a toolkit menu: submenus are menus of their own, owned by
// the menu they are added to.
class MenuFontSink : public FontMenuSink {
  public:
    explicit MenuFontSink(vlMenu& menu) : menu_(menu) {}
    void addItem(const char* text, int commandId) override;
    void addSeparator() override;
    FontMenuSink& addSubmenu(const char* text, const vlRect& placement) override;

  private:
    vlMenu& menu_;
    std::vector<std::unique_ptr<MenuFontSink>> submenus_;
};

// The suggestion for a favourite of the font at the size: "<font>-<size>", then "<...> 1",
// "<...> 2" ... while the name is a favourite's or an installed font's.
std::string favoriteNameSuggestion(const std::string& fontName, double size, int* counter);

// Whether the files of a font record can be read, as choosing the font checks them: a Type 1
// font's outline file (.pfa, .pfb, .t1) and the further files listed with it, a TrueType or
// OpenType font's file (.ttf, .otf, .ttc). A record of any other kind cannot.
bool fontFileReadable(const InstalledFont& record);

// Runs the dialog on the object commands' session: the answer is the built block on an OK that
// ran to its end, nothing on Cancel.
void runTextDialogSession(TextDialogSession& session);
// A text command while the dialog runs: the open dialog takes the block with the start font;
// false without an open dialog.
bool giveBlockToOpenTextDialog(TextBlock& block, const std::string& startFont);
