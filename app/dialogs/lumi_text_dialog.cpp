// The 3D Text dialog's window: its controls as a table of places, the layout that keeps the
// band at fixed offsets from the font pane and the buttons at the right edge, the controls
// refreshed from the text's selection, and the run on the object commands' session.

#include "app/dialogs/lumi_text_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "app/controls/lumi_text_edit.h"
#include "app/dialogs/lumi_floating_window.h"
#include "app/dialogs/lumi_font_pane.h"
#include "core/alert_message.h"
#include "core/system_utils.h"
#include "core/vl_color.h"
#include "exchange/lumi_object_manager.h"
#include "exchange/text_dialog_session.h"
#include "platform/window/native_window.h"
#include "project/project_prefs.h"
#include "scene/scene_x.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_manager.h"
#include "text/text_services.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_control_paint.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/controls/vl_width_marker.h"
#include "toolkit/ui_string_source.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"

namespace lumi_text_dialog_detail {

// The font pane starts at this width, and the band's controls are first built against it. Once the
// window is laid out, layoutControls reads the pane's actual width instead, so this number is a
// starting value and not a fixed edge.
constexpr int kPaneStartWidth = 400;
constexpr int kBarThickness = 16;
// The text field starts right under the width marker: the marker is 10 pixels high from
// kMarkerTop, and 90 + 10 = 100. Moving one of the two constants alone opens a gap or makes the
// two controls overlap.
constexpr int kTextTop = 100;
constexpr int kMarkerTop = 90;

// One line of a preset menu: the text shown and the command id the menu item gets. For a plain
// number the id is the value itself, so a negative preset has a negative id.
struct Preset {
    const char* text;
    int32_t id;
};

const std::vector<Preset> kSizePresets = {{" 60", 60},   {" 72", 72},   {" 100", 100},
                                          {" 120", 120}, {" 150", 150}, {" 200", 200}};
// The "---" entry becomes a separator in buildNumericRow, which then leaves its id of 0 unread.
// "Auto" has no number of its own and so carries a named id.
const std::vector<Preset> kLeadingPresets = {{"Auto", LumiTextDialog::kAutoLeadingPresetId},
                                             {"---", 0},
                                             {" 60", 60},
                                             {" 72", 72},
                                             {" 100", 100},
                                             {" 120", 120},
                                             {" 150", 150},
                                             {" 200", 200}};
// The zero entry carries kZeroPresetId where its neighbours carry their own value, so a chosen id
// has to be translated back before it is used as a number. The kerning and base shift lists follow
// the same rule.
const std::vector<Preset> kSpacingPresets = {
    {" -100", -100}, {" -75", -75},  {" -50", -50},
    {" -20", -20},   {" -10", -10},  {" 0", LumiTextDialog::kZeroPresetId},
    {" 50", 50},     {" 100", 100},  {" 200", 200},
    {" 500", 500},   {" 1000", 1000}};
const std::vector<Preset> kKerningPresets = {
    {" -100", -100}, {" -75", -75}, {" -50", -50},
    {" -20", -20},   {" -10", -10}, {" 0", LumiTextDialog::kZeroPresetId},
    {" 10", 10},     {" 20", 20},   {" 50", 50},
    {" 75", 75},     {" 100", 100}};
const std::vector<Preset> kScalePresets = {
    {" 25", 25},   {" 50", 50},   {" 75", 75},   {" 90", 90},   {" 100", 100},
    {" 110", 110}, {" 125", 125}, {" 150", 150}, {" 175", 175}, {" 200", 200}};
const std::vector<Preset> kShiftPresets = {{" -50", -50},
                                           {" -36", -36},
                                           {" -20", -20},
                                           {" -10", -10},
                                           {" 0", LumiTextDialog::kZeroPresetId},
                                           {" 10", 10},
                                           {" 20", 20},
                                           {" 36", 36},
                                           {" 50", 50}};

// A catalogue entry that is absent or empty gives the built-in text, so a control never ends up
// without a label for want of a translation.
const char* catalogueText(int32_t index, const char* fallback) {
    const char* text = catalogueString(index);
    return text != nullptr && *text != 0 ? text : fallback;
}

// Made at the first call and kept until the program ends, so dialogs that fall back on it one
// after another share one font list and need not build it again.
LumiTextManager& fallbackTextManager() {
    static LumiTextManager manager;
    return manager;
}

}  // namespace lumi_text_dialog_detail

// One row of the band: caption, field, arrows and presets at offsets from the font pane.
struct LumiTextDialog::NumericRow {
    // Index of the caption's text in the string catalogue; label is what shows when the catalogue
    // has nothing for it.
    int32_t catalogue;
    const char* label;
    const char* tip;
    const char* longTip;
    // The field and its arrows share this command id, and the preset menu takes the next one. Two
    // rows therefore need ids at least 2 apart, or field() and presetMenu() could no longer tell
    // their controls from each other by id.
    int32_t fieldId;
    // Horizontal places are offsets from the font pane's right edge, not window coordinates, so
    // that layoutControls can move the row when the pane changes width. The row's y is a window
    // coordinate and stays as built.
    int captionX;
    int captionWidth;
    int fieldX;
    int y;
    // The amount one press of an arrow adds or takes away; buildNumericRow hands it over with both
    // signs. shiftStep is the second, larger pair given to the same arrows.
    double step;
    double shiftStep;
    // Points at one of the lists above, which live as long as the program; the row does not own
    // it.
    const std::vector<lumi_text_dialog_detail::Preset>* presets;
};

namespace lumi_text_dialog_detail {

const char kSizeLongTip[] =
    "Using large sizes for text will create\rbetter 3D models. Stay above 72.\r\rEvery character "
    "can have its own Size, Font,\rScale, etc. In order to make a change to a\rcharacter it needs "
    "to be selected.\r\rSelect characters by dragging over them.\rDouble click to select entire "
    "words.";
const char kKerningLongTip[] =
    "Use Option (Alt) and the left/right\rarrow keys to adjust kerning with\ryour keyboard.";
const char kCenterLongTip[] =
    "When OFF, the baseline of the top line of\rtext is used as the registration point.\rGood for "
    "lower thirds.\r\rWhen ON, the center of the text block is\rused as the registration "
    "point.\rGood for doing main titles.";
const char kFavoriteLongTip[] =
    "A Favorite holds all character attributes:\rfont, size, scale, baseline shift, "
    "etc.\r\rFavorites are added to the top of the font list.\r\rFavorites can be deleted by "
    "selecting one\rand hitting the delete key.";
const char kRebuildLongTip[] =
    "Strips away custom position, rotation\rand scale adjustments, for all\rcharacters in this "
    "text block.\r\rUse it when letters got out of alignment\rafter a few were moved and the "
    "words\rthen edited. Custom position changes may\rhave to be applied again.\r\rWith text "
    "substitution, move letters with\rthe 3D controls rather than in the\rObject Drawing panel.";
const char kMarkerLongTip[] =
    "Sets where text will soft-wrap.\r\rEven though this is a text block,\rcharacters are not "
    "locked together.\rEvery object can be moved\rindependently in the 3D windows.\r\rIf doing "
    "Text Substitution be sure\rto make the block size large enough\rto handle the substituted "
    "text.";

// The rows stand in two columns, with fields at 267 and 412, and are 20 pixels apart. Beside a
// pane of 400 the Size field covers 667 to 697, its arrows 697 to 711 and its preset menu 711 to
// 729. refreshControls looks up each of these seven fields without a null check, so a row taken
// out here must be taken out there too.
const LumiTextDialog::NumericRow kRows[] = {
    {26, "Size", "Scrub or type numbers to\rset the size of the text", kSizeLongTip,
     LumiTextDialog::kSizeId, 222, 45, 267, 5, 1, 4, &kSizePresets},
    {27, "Leading", "Set the space between lines of text", nullptr, LumiTextDialog::kLeadingId, 222,
     45, 267, 25, 1, 4, &kLeadingPresets},
    {28, "Spacing", "Set the space between the selected characters", nullptr,
     LumiTextDialog::kSpacingId, 222, 45, 267, 45, 1, 10, &kSpacingPresets},
    {32, "Kerning", "Set the space between two characters", kKerningLongTip,
     LumiTextDialog::kKerningId, 222, 45, 267, 65, 1, 10, &kKerningPresets},
    {29, "Width Scale", "Adjust the width of the selected characters", nullptr,
     LumiTextDialog::kWidthScaleId, 345, 70, 412, 5, 1, 5, &kScalePresets},
    {30, "Height Scale", "Adjust the height of the selected characters", nullptr,
     LumiTextDialog::kHeightScaleId, 345, 70, 412, 25, 1, 5, &kScalePresets},
    {31, "Base Shift", "Move characters above or below the baseline", nullptr,
     LumiTextDialog::kBaseShiftId, 345, 70, 412, 45, 1, 2, &kShiftPresets},
};

struct AlignmentButton {
    int x;
    const char* tip;
};
// An alignment button that draws its own face: four lines set as the alignment sets text.
class AlignmentFace : public vlPictureButton {
  public:
    // The picture ids are passed as 0 because drawButton paints the face itself. The alignment is
    // the button's index in kAlignments, the same number the text attribute holds.
    AlignmentFace(int alignment, const vlRect& bounds, vlWindow* parent, int32_t commandId)
        : vlPictureButton(bounds, parent, commandId, 0, 0, 0, 0, 0), alignment_(alignment) {}
    void drawButton(vlDevice& device) override {
        vlRect r;
        clientRect(&r);
        const bool down = isDown() || isShowingPressed();
        vl_control_paint::outlinedRect(device, r, plat::Rgb{90, 90, 90},
                                       down ? plat::Rgb{150, 150, 200} : plat::Rgb{225, 225, 225});
        // Line lengths in pixels for a ragged text. The first equals the room inside a button 25
        // wide, 25 - 10 = 15, so that line looks the same under every alignment and the shorter
        // ones show the difference.
        const int lengths[4] = {15, 9, 13, 7};
        const int left = r.left() + 5;
        const int room = r.width() - 10;
        for (int k = 0; k < 4; ++k) {
            const bool last = k == 3;
            int length = lengths[k];
            // Alignment 4 stretches the four lines to the full room; alignment 3 stretches the
            // first three and leaves the last at its 7 pixels.
            if (alignment_ == 4 || (alignment_ == 3 && !last)) length = room;
            // Alignments 0, 3 and 4 keep the left edge. For the line of 9 in a room of 15,
            // centring moves it right by (15 - 9) / 2 = 3 pixels and right alignment by 6.
            int x = left;
            if (alignment_ == 1) x = left + (room - length) / 2;
            if (alignment_ == 2) x = left + room - length;
            // The lines fall on rows 2, 5, 8 and 11 below the top, which just fits the button's
            // height of 13 with the outline's last row left free.
            const int y = r.top() + 2 + 3 * k;
            device.fillRect(vlRect(x, y, x + length, y + 1),
                            vl_control_paint::brushOf(plat::Rgb{0, 0, 0}));
        }
    }

  private:
    int alignment_;
};

// The position in this table is the alignment value itself: 0 left, 1 centre, 2 right, 3 and 4
// justified. It also gives the command id, counted from kAlignLeftId, so the order must not
// change. The offsets step by the button width of 25, which sets the buttons edge to edge.
const AlignmentButton kAlignments[5] = {
    {42, "Align Left"},         {67, "Align Center"},
    {92, "Align Right"},        {117, "Justify with last line\raligned left"},
    {142, "Justify all lines"},
};

// The text shown for a numeric attribute: its integer part.
std::string integerText(double value) {
    // Cuts towards zero and does not round: 72.9 shows as "72" and -12.7 as "-12". Going through
    // an integer also turns -0.5 into "0" and not "-0".
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

// Whether the block uses a font that is not installed and that the user was not yet told of in
// this run; every such font counts as told from now on.
bool noteMissingFonts(const TextBlock& block) {
    // The loop runs on after the first untold font on purpose. firstMissingFontNotice is what
    // marks a font as told, so leaving early would let the remaining ones raise the same notice
    // again at the next load.
    bool untold = false;
    for (int k = 0; k < block.fontCount(); ++k) {
        const std::string& name = block.font(k)->fontName;
        bool found = false;
        installedFontIndex(name.c_str(), &found);
        // The test of found comes first so that an installed font is never put on record as
        // missing.
        if (!found && firstMissingFontNotice(name.c_str())) untold = true;
    }
    return untold;
}

}  // namespace lumi_text_dialog_detail

using namespace lumi_text_dialog_detail;

// Builds the window in an order the helpers depend on: font menu and its caption, then the font
// list, then the pane that reads both, then the default attribute, which selects in menu and pane,
// and last the other controls. The text field does not exist until loadTextBlock runs, after the
// window is shown. The base class gets a rectangle at the origin, already widened to kMinWidth,
// and moveTo puts the window in its place.
LumiTextDialog::LumiTextDialog(const vlRect& bounds, const char* title, TextBlock* block,
                               const char* fontName, bool builderFlag, bool temporaryBlock)
    : LumiDialog(vlRect(0, 0, std::max(bounds.width(), kMinWidth), bounds.height()), title),
      temporaryBlock_(temporaryBlock),
      builderFlag_(builderFlag) {
    // The installed font service may be absent or of another type; the cast then gives null and
    // the shared fallback steps in, so the rest of the class uses texts_ without checking it.
    texts_ = dynamic_cast<LumiTextManager*>(installedFontService());
    if (texts_ == nullptr) texts_ = &fallbackTextManager();
    // The window tells of no font while it is being built: the notice of a font that is missing
    // comes as the text loads, over the window shown, and holds the keys until it is answered.
    std::optional<QuietFontStandIns> quiet(std::in_place);
    create();
    moveTo(bounds.left(), bounds.top());
    setBackgroundColor(vlColor(1), false);
    makeResizable();

    const int width = std::max(bounds.width(), kMinWidth);
    const int height = bounds.height();
    // The hidden font menu: the font pane mirrors its ids.
    fontMenu_ = std::make_unique<vlMenu>(vlRect(405, 4, 605, 21), this, kFontMenuId, false, false,
                                         false, nullptr, false);
    // The sink writes into the menu it was given, so the menu must exist first. refillFontMenu
    // replaces the sink each time it refills.
    fontMenuSink_ = std::make_unique<MenuFontSink>(*fontMenu_);
    controlOffsets_.push_back({fontMenu_.get(), 0});
    const vlColor band(1);
    fontCaption_ = std::make_unique<vlCaption>(vlRect(405, 4, 605, 21), this, "", 1, 0, &band, true,
                                               0, 0, nullptr, 0);
    // An offset of 0 keeps the caption's left edge on the pane's right edge. The list holds plain
    // pointers, so a control registered here has to stay alive as long as layouts are made.
    controlOffsets_.push_back({fontCaption_.get(), 0});
    {
        // The first list of the run takes a while: the user is told.
        std::unique_ptr<LumiFloatingWindow> preparing;
        // An empty list means that no dialog has built it yet. The notice window belongs to this
        // block and goes away at its end, as soon as the menu is filled.
        if (texts_->fontEntries().empty()) {
            preparing = std::make_unique<LumiFloatingWindow>(vlRect(100, 100, 300, 120),
                                                             "Preparing Font List...", 20643);
            preparing->showNow();
        }
        // Must come before the font pane is made, because the pane is handed this menu and the
        // address of the entries the call fills in.
        refillFontMenu();
    }
    fontPane_ =
        std::make_unique<LumiFontPane>(vlRect(0, 0, kPaneStartWidth, height), this, kFontPaneId,
                                       fontMenu_.get(), &texts_->fontEntries());

    defaultAttr_ = std::make_unique<TextAttr>();
    // A text's last character gives the default before any font is looked up: the attribute
    // default ("Times New Roman") is resolved only for a text that has no characters to take a
    // font from.
    if (block != nullptr && block->charCount() > 0) {
        // The last character, not the first, sets the default, so the controls start out with the
        // attributes found at the end of the text.
        defaultAttr_->copyFrom(*block->attrAt(block->charCount() - 1));
        lookUpDefaultFont();
    } else {
        placeDefaultFont(fontName);
    }
    // The attribute's number is used as an index into the five alignment buttons, so a value out
    // of range is pulled to the nearest end.
    alignmentIndex_ = std::clamp(static_cast<int>(defaultAttr_->Alignment), 0, 4);

    buildControls(width, height);
    fontPane_->setShowPreviews(projectPrefs().showNativeFonts != 0);
    if (block != nullptr) setCenterTextBlock(block->centerTextBlock());

    // The quiet period ends just before the window shows, so that loadTextBlock below can raise
    // its notice over a visible window.
    quiet.reset();
    show();
    refreshControls();
    loadTextBlock(block, fontName);
    updateScrollbars(false);
    fontPane_->setMaxWidth(width - kPaneRoom);
    refresh();
    // Selecting the whole text comes last, when the text field has its final size and scroll
    // range. Without a block there is no field and nothing to select.
    if (textEdit_) textEdit_->selectAll();
}

LumiTextDialog::~LumiTextDialog() {
    // The text field's working copy is a member of the block's scene: it goes first.
    if (textEdit_) textEdit_->releaseTextBlock();
    textEdit_.reset();
    // The saved copy is a member of a scene and is taken out through deleteSceneMember, not with a
    // plain delete. It is null when no block was ever loaded.
    if (savedCopy_ != nullptr) deleteSceneMember(savedCopy_);
    setCursorById(-1);
}

void LumiTextDialog::placeDefaultFont(const char* fontName) {
    // A name that is empty or begins with a space means the attribute default.
    if (fontName != nullptr && fontName[0] != 0 && fontName[0] != ' ')
        defaultAttr_->Name = fontName;
    // Size 72 and centred (alignment 1) apply whether or not a name was given; only the name
    // depends on the argument. The lookup comes after them so that it works on the finished
    // attribute.
    defaultAttr_->Size = 72.0;
    defaultAttr_->Alignment = 1;
    lookUpDefaultFont();
}

// Brings menu, pane and attribute in line with the default attribute's font name. Two lookups are
// needed because they answer different questions: where the name stands in the dialog's font list,
// and which installed face it is.
void LumiTextDialog::lookUpDefaultFont() {
    bool found = false;
    const int entry = texts_->findEntry(defaultAttr_->Name.c_str(), &found);
    if (found) {
        // Menu ids are list positions plus one, since id 0 stands for no single font: entry 0 has
        // id 1, entry 11 has id 12. A name that is not in the list leaves menu and pane as they
        // were.
        fontMenu_->selectId(entry + 1);
        syncFontPane();
    }
    bool installed = false;
    const int index = installedFontIndex(defaultAttr_->Name.c_str(), &installed);
    // -1 marks a font that is not installed. The name is kept, so the text still says which font
    // it asked for.
    defaultAttr_->Index = installed ? index : -1;
    defaultAttr_->emWidth();
}

void LumiTextDialog::refillFontMenu() {
    fontMenu_->clear();
    fontMenuSink_ = std::make_unique<MenuFontSink>(*fontMenu_);
    // The favourites are handed over before the list is built because they are part of it.
    // Positions in the finished list are what the menu ids are counted from.
    texts_->setFavoriteFonts(&prefsFavoriteFonts());
    texts_->buildFontList(fontMenuSink_.get(), false);
}

// Makes the band to the right of the pane and the controls tied to the window's right and bottom
// edges. Band controls go into controlOffsets_ and later follow the pane; OK, Cancel, the rebuild
// box, the marker and the scrollbars are not in that list, because layoutControls computes their
// rectangles itself. A new control needs one of these two treatments or it stays behind at a
// resize.
void LumiTextDialog::buildControls(int width, int height) {
    const int p = kPaneStartWidth;
    auto inBand = [&](vlWindow* control, int offset) {
        controlOffsets_.push_back({control, offset});
    };
    for (int i = 0; i < 5; ++i) {
        const AlignmentButton& a = kAlignments[i];
        alignButtons_[i] = std::make_unique<AlignmentFace>(i, vlRect(p + a.x, 24, p + a.x + 25, 37),
                                                           this, kAlignLeftId + i);
        alignButtons_[i]->setTooltip(a.tip, false);
        inBand(alignButtons_[i].get(), a.x);
    }
    previewsBox_ =
        std::make_unique<vlCheckbox>(vlRect(p + 39, 38, p + 179, 55), this, "Show Font Previews",
                                     kPreviewsId, true, false, nullptr, false);
    previewsBox_->setTooltip("Turn off font previews", false);
    if (projectPrefs().showNativeFonts != 0) previewsBox_->check();
    inBand(previewsBox_.get(), 39);
    centerBox_ = std::make_unique<vlCheckbox>(vlRect(p + 39, 55, p + 179, 72), this,
                                              catalogueText(24, "Center Text Block"),
                                              kCenterBlockId, true, false, nullptr, false);
    centerBox_->setTooltip("Used when doing versioning", false);
    centerBox_->setTooltipText(kCenterLongTip, false);
    inBand(centerBox_.get(), 39);
    for (const NumericRow& row : kRows)
        buildNumericRow(row);
    favoriteButton_ =
        std::make_unique<vlButton>(vlRect(p + 348, 65, p + 474, 82), this, "Add Font To Favorites",
                                   kFavoriteId, false, nullptr);
    favoriteButton_->setTooltip("Turns the selected character into a Favorite", false);
    favoriteButton_->setTooltipText(kFavoriteLongTip, false);
    inBand(favoriteButton_.get(), 348);

    okButton_ = std::make_unique<vlButton>(vlRect(width - 80, 5, width - 10, 25), this,
                                           catalogueText(5, "OK"), kOkId, false, nullptr);
    cancelButton_ =
        std::make_unique<vlButton>(vlRect(width - 80, 30, width - 10, 50), this,
                                   catalogueText(7, "Cancel"), kCancelId, false, nullptr);
    rebuildBox_ = std::make_unique<vlCheckbox>(vlRect(width - 80, 55, width, 85), this,
                                               "Rebuild all\rcharacters", kRebuildId, true, false,
                                               nullptr, false);
    rebuildBox_->setTooltip("Resets the letters back\rto default position", false);
    rebuildBox_->setTooltipText(kRebuildLongTip, false);

    // A first value for the marker; loadTextBlock sets it again from the block it loads.
    const int maxWidth = block_ != nullptr ? block_->maxWidth() : TextBlock::kDefaultMaxWidth;
    widthMarker_ = std::make_unique<vlWidthMarker>(
        vlRect(p + 3, kMarkerTop, width - kBarThickness, kMarkerTop + 10), this, kWidthMarkerId, 50,
        10000, maxWidth);
    widthMarker_->setTooltip("Set the size of the Text Block", false);
    widthMarker_->setTooltipText(kMarkerLongTip, false);
    // Both bars start with an empty range, since there is no text to measure yet. updateScrollbars
    // gives them their real range once the text field exists.
    verticalBar_ = std::make_unique<vlScrollbar>(
        vlRect(width - kBarThickness, kTextTop, width, height - kBarThickness), this,
        kVerticalBarId, true, 0, 0, 0);
    horizontalBar_ = std::make_unique<vlScrollbar>(
        vlRect(p, height - kBarThickness, width - kBarThickness, height), this, kHorizontalBarId,
        false, 0, 0, 0);
    // One position is 20 pixels on the vertical bar and 10 on the horizontal one, so a page of 25
    // moves the text by 500 and 250 pixels.
    verticalBar_->setPageStep(25);
    horizontalBar_->setPageStep(25);
    pressAlignment(alignmentIndex_);
}

// Makes the caption, field, arrows and preset menu of one row. The pointers go into
// controlOffsets_ before the owners are moved into the member lists; moving a unique_ptr leaves
// the control at its address, so they stay valid.
void LumiTextDialog::buildNumericRow(const NumericRow& row) {
    const int p = kPaneStartWidth;
    auto caption = std::make_unique<vlCaption>(
        vlRect(p + row.captionX, row.y + 2, p + row.captionX + row.captionWidth, row.y + 19), this,
        catalogueText(row.catalogue, row.label), 0, 1, nullptr, false, 0, 0, nullptr, 0);
    caption->setTooltip(row.tip, false);
    if (row.longTip != nullptr) caption->setTooltipText(row.longTip, false);
    controlOffsets_.push_back({caption.get(), row.captionX});
    captions_.push_back(std::move(caption));

    auto field = std::make_unique<vlEditField>(
        vlRect(p + row.fieldX, row.y, p + row.fieldX + 30, row.y + 17), this, row.fieldId, false,
        false, false, false, false, false, false, true, false);
    // The numeric fields join the tab order as they are built, so the keyboard walks them in the
    // order of kRows.
    addToTabOrder(field.get());
    controlOffsets_.push_back({field.get(), row.fieldX});

    // The arrows get the field itself besides its id, and so depend on the field staying alive.
    auto arrows = std::make_unique<vlScrollButton>(
        vlRect(p + row.fieldX + 30, row.y, p + row.fieldX + 44, row.y + 17), this, row.fieldId,
        field.get(), row.step, -row.step, row.shiftStep, -row.shiftStep);
    arrows->setUpperPicture(1087);
    arrows->setLowerPicture(1088);
    arrows->setPicture1(1089);
    controlOffsets_.push_back({arrows.get(), row.fieldX + 30});

    auto presets = std::make_unique<vlMenu>(
        vlRect(p + row.fieldX + 44, row.y, p + row.fieldX + 62, row.y + 17), this, row.fieldId + 1,
        false, false, false, nullptr, false);
    // Compared as a std::string, so that the characters decide and not the addresses of the two
    // literals.
    for (const Preset& preset : *row.presets) {
        if (std::string(preset.text) == "---")
            presets->addSeparator();
        else
            presets->addItem(preset.text, preset.id);
    }
    // The button shows only its picture: the list's texts do not fit its 18 pixels.
    presets->setPicture1(1090);
    presets->setPicture2(1091);
    if (row.fieldId == kBaseShiftId) presets->setTooltip(row.tip, false);
    controlOffsets_.push_back({presets.get(), row.fieldX + 44});

    fields_.push_back(std::move(field));
    arrows_.push_back(std::move(arrows));
    presets_.push_back(std::move(presets));
}

// Finds a field by either its command id or its window id and gives null for an id that no row
// uses.
vlEditField* LumiTextDialog::field(int32_t id) const {
    for (const auto& f : fields_)
        if (f->commandId() == id || f->windowId() == id) return f.get();
    return nullptr;
}

// Takes the id of the field, not of the menu, and adds the one that buildNumericRow added.
vlMenu* LumiTextDialog::presetMenu(int32_t fieldId) const {
    for (const auto& m : presets_)
        if (m->commandId() == fieldId + 1) return m.get();
    return nullptr;
}

vlPictureButton* LumiTextDialog::alignmentButton(int index) const {
    return index >= 0 && index < 5 ? alignButtons_[index].get() : nullptr;
}

// An empty answer can mean two things: there is no such field, or the field is blank because the
// selection mixes several values.
std::string LumiTextDialog::controlText(int32_t id) const {
    if (vlEditField* f = field(id)) return f->getText();
    return "";
}

bool LumiTextDialog::isCenterTextBlock() const {
    return centerBox_ != nullptr && centerBox_->isChecked();
}

void LumiTextDialog::setCenterTextBlock(bool on) {
    if (centerBox_ == nullptr) return;
    if (on)
        centerBox_->check();
    else
        centerBox_->uncheck();
}

bool LumiTextDialog::isRebuildAllCharacters() const {
    return rebuildBox_ != nullptr && rebuildBox_->isChecked();
}

void LumiTextDialog::setRebuildAllCharacters(bool on) {
    if (rebuildBox_ == nullptr) return;
    if (on)
        rebuildBox_->check();
    else
        rebuildBox_->uncheck();
}

// Puts one button down and the others up, so the five act as a radio group. An index outside 0 to
// 4, such as the -1 used for a mixed selection, leaves none down. Buttons not made yet are passed
// over.
void LumiTextDialog::pressAlignment(int index) {
    for (int i = 0; i < 5; ++i) {
        if (!alignButtons_[i]) continue;
        if (i == index)
            alignButtons_[i]->setDown();
        else
            alignButtons_[i]->setUp();
    }
}

void LumiTextDialog::showFontName(const char* name) {
    fontCaption_->setName(name);
    fontCaption_->refresh();
}

void LumiTextDialog::focusText() {
    if (textEdit_) textEdit_->takeFocus(textEdit_.get());
}

// --- loading ---

void LumiTextDialog::loadTextBlock(TextBlock* block, const char* fontName) {
    // Replaces the text being edited, both at opening and when a block is handed to a dialog
    // already open. It saves a copy for Cancel, derives the default attribute, swaps the text
    // field while keeping its scrap, and then lays everything out. A null block leaves the dialog
    // without a text field, which is why the other methods test textEdit_ first.
    BusyCursor busy(true, 0, 0);
    fontPane_->setFavoriteCount(projectPrefs().favoriteFontCount(), false);
    // Loading the same block again keeps the first copy. A fresh one would hold later changes, and
    // Cancel could no longer go back to the state at opening.
    if (block != block_ || savedCopy_ == nullptr) {
        // The block as it was opened: what Cancel restores and what the build compares with.
        if (savedCopy_ != nullptr) deleteSceneMember(savedCopy_);
        savedCopy_ = block != nullptr ? TextBlock::copyOf(*block) : nullptr;
        // Numbered in order, as the text field numbers its copy of the editor text: an edited
        // character names the one it was by that number.
        if (savedCopy_ != nullptr) savedCopy_->renumberChars();
    }
    block_ = block;
    // A newly loaded block starts undecided, whatever was accepted or committed for the one before
    // it.
    accepted_ = false;
    committed_ = false;
    if (block != nullptr) {
        // Once a font a run: the font pane goes on showing the font that stands in.
        const std::string notice = missingFontNotice(*block);
        // noteMissingFonts is asked after the notice is known to have text, since asking marks the
        // fonts as told.
        if (!notice.empty() && noteMissingFonts(*block)) alertMessage(notice.c_str(), this);
    }
    if (block == nullptr || block->charCount() == 0) {
        // An empty text gets size 72 even without a font name; with one, placeDefaultFont also
        // sets the name and centres the text.
        defaultAttr_->Size = 72.0;
        if (fontName != nullptr) placeDefaultFont(fontName);
    } else {
        defaultAttr_->copyFrom(*block->attrAt(block->charCount() - 1));
    }
    lookUpDefaultFont();
    alignmentIndex_ = std::clamp(static_cast<int>(defaultAttr_->Alignment), 0, 4);
    const int maxWidth = block != nullptr ? block->maxWidth() : TextBlock::kDefaultMaxWidth;
    widthMarker_->setValue(maxWidth);

    vlRect client;
    clientRect(&client);
    // The scrap outlives the text field that held it: it is the dialog's, not the block's.
    TextBlock* scrap = nullptr;
    int scrapStart = 0;
    int scrapLength = 0;
    if (textEdit_) textEdit_->privateScrap(&scrap, &scrapStart, &scrapLength);
    // The field lets go of its working copy before it is destroyed, as in the destructor. The
    // scrap had to be fetched earlier, while the field was still there.
    if (textEdit_) textEdit_->releaseTextBlock();
    textEdit_.reset();
    if (block != nullptr) {
        // Placed as if the pane still had its starting width; the layoutControls call below moves
        // it to where the pane really ends.
        textEdit_ = std::make_unique<LumiTextEdit>(
            vlRect(kPaneStartWidth, kTextTop, client.width() - kBarThickness,
                   client.height() - kBarThickness),
            this, kTextEditId, maxWidth, block, *defaultAttr_);
        textEdit_->applyAttribute(*defaultAttr_);
        if (scrap != nullptr) textEdit_->setPrivateScrap(scrap, scrapStart, scrapLength);
        textEdit_->refresh();
    }
    // privateScrap leaves the scrap to the caller, so it is freed here, after the new field has
    // been given it. Deleting is harmless when there was none.
    delete scrap;
    updateScrollbars(false);
    refreshControls();
    // Zero sizes ask for the current client area. This comes after the new text field is in place,
    // because the layout also sets that field's bounds.
    layoutControls(0, 0);
    focusText();
    restoreArrowCursor();
}

// Works on the text field's working copy and not on the block that was opened, so Cancel is not
// affected. The result is true even when there is no text to look at.
bool LumiTextDialog::substituteEditFonts() {
    refresh();
    if (textEdit_ && textEdit_->textBlock() != nullptr)
        reportMissingFonts(*textEdit_->textBlock(), nullptr, false, true);
    return true;
}

void LumiTextDialog::refreshDefaultAttribute() {
    substituteEditFonts();
    const TextBlock* work = textEdit_ ? textEdit_->textBlock() : nullptr;
    if (work == nullptr || work->charCount() == 0) return;
    // Read after the substitution above, so the default takes the font the last character has now
    // and not the one it was loaded with.
    defaultAttr_->copyFrom(*work->attrAt(work->charCount() - 1));
    lookUpDefaultFont();
    fontMenu_->setTitle(defaultAttr_->Name.c_str(), false, false);
}

// --- layout ---

void LumiTextDialog::layoutControls(int width, int height) {
    // Sizes are taken from the arguments when both are above zero and from the client area
    // otherwise. The pane keeps its width and gets the full height; everything else is placed from
    // the pane's right edge or from the window's edges.
    vlRect client;
    clientRect(&client);
    const int w = width > 0 && height > 0 ? width : client.width();
    const int h = width > 0 && height > 0 ? height : client.height();
    vlRect paneBounds;
    fontPane_->bounds(&paneBounds);
    const int p = paneBounds.width();
    fontPane_->setBounds(vlRect(0, 0, p, h));
    okButton_->setBounds(vlRect(w - 80, 5, w - 10, 25));
    cancelButton_->setBounds(vlRect(w - 80, 30, w - 10, 50));
    rebuildBox_->setBounds(vlRect(w - 80, 55, w, 85));
    widthMarker_->setBounds(vlRect(p + 3, kMarkerTop, w - kBarThickness, kMarkerTop + 10));
    if (textEdit_) textEdit_->setBounds(vlRect(p, kTextTop, w - kBarThickness, h - kBarThickness));
    verticalBar_->setBounds(vlRect(w - kBarThickness, kTextTop, w, h - kBarThickness));
    horizontalBar_->setBounds(vlRect(p, h - kBarThickness, w - kBarThickness, h));
    // Each band control keeps its top and its size and changes only its left edge. With a pane 300
    // wide, the Size field at offset 267 moves to x = 567.
    for (const OffsetControl& c : controlOffsets_) {
        vlRect r;
        c.control->bounds(&r);
        c.control->setBounds(vlRect(p + c.offset, r.top(), p + c.offset + r.width(), r.bottom()));
    }
    pressAlignment(alignmentIndex_);
    updateScrollbars(false);
    refreshControls();
}

bool LumiTextDialog::onSize(vlEvent& /*event*/) {
    // Creating and sizing the window can send this message before the pane exists, and resetFields
    // takes the pane away again; there is nothing to lay out in either case.
    if (!fontPane_) return true;
    vlRect client;
    clientRect(&client);
    layoutControls(client.width(), client.height());
    int32_t outerWidth = 0;
    int32_t outerHeight = 0;
    outerSize(&outerWidth, &outerHeight);
    // The pane may grow until kPaneRoom is left for the band and the text, so the limit has to
    // follow the window's width.
    fontPane_->setMaxWidth(outerWidth - kPaneRoom);
    refresh();
    return true;
}

void LumiTextDialog::updateScrollbars(bool keepCaretVisible) {
    if (!textEdit_) return;
    vlRect client;
    textEdit_->clientRect(&client);
    int caretX = 0;
    int caretY = 0;
    int caretHeight = 0;
    textEdit_->caretGeometry(&caretX, &caretY, &caretHeight);
    // The scrollable width is the wrap width or the widest line, whichever is larger, so the whole
    // block can be reached even when its text is short.
    const int wide = std::max(textEdit_->maxWidth(), textEdit_->textWidth());
    // Rounds up to whole scroll steps so that the last pixels can be reached, and gives 0 when
    // everything fits. With a width of 1000 in a client of 600, 406 pixels remain and make 41
    // steps; 170 pixels of height make 9 steps of 20.
    auto units = [](int n, int unit) { return n <= 0 ? 0 : (n + unit - 1) / unit; };
    const int hRange = units(wide - client.width() + 6, 10);
    const int vRange = units(textEdit_->textHeight() - client.height(), 20);
    horizontalBar_->setRange(0, hRange);
    verticalBar_->setRange(0, vRange);
    // The old position may lie past the end after text was deleted or the window grew, so it is
    // brought into the new range.
    int h = std::clamp(horizontalBar_->position(), 0, hRange);
    int v = std::clamp(verticalBar_->position(), 0, vRange);
    if (keepCaretVisible) {
        // Scrolls when the caret comes within 10 pixels of a side, and goes two steps further than
        // needed so the next character does not scroll again. At h = 0 in a client of 600, a caret
        // at 650 gives h = 0 + 2 + 50 / 10 = 7; the text moves 70 pixels and the caret stands at
        // 580.
        const int cw = client.width();
        const int ch = client.height();
        if (caretX - 10 * h - 10 < 0)
            h = h - 2 + (caretX - 10 * h) / 10;
        else if (caretX - 10 * h + 10 > cw)
            h = h + 2 + (caretX - 10 * h - cw) / 10;
        if (caretY - 2 * caretHeight - 20 * v < 0)
            v = v - 2 + (caretY - caretHeight - 20 * v) / 20;
        else if (caretY + caretHeight - 20 * v > ch)
            v = v + 2 + (caretY - 20 * v - ch) / 20;
        // The two extra steps can overshoot either end. A caret near the top at v = 0, for
        // example, gives a negative v, which becomes 0 again here.
        h = std::clamp(h, 0, hRange);
        v = std::clamp(v, 0, vRange);
    }
    horizontalBar_->setPosition(h);
    verticalBar_->setPosition(v);
    // Positions become pixels here with the same 10 and 20 used for the ranges. The marker gets
    // the horizontal shift too, so that it stays above the wrap edge it sets.
    textEdit_->setScroll(10 * h, 20 * v);
    widthMarker_->setOffset(10 * h);
    widthMarker_->refresh();
    textEdit_->refresh();
    horizontalBar_->refresh();
    verticalBar_->refresh();
}

// --- the controls from the selection ---

std::string LumiTextDialog::leadingText(bool uniform, double leading) const {
    if (!uniform) return "";
    // A negative leading is set in parentheses and keeps its sign, so -86.4 shows as "(-86)". A
    // selection with mixed leadings shows nothing.
    if (leading < 0) return "(" + integerText(leading) + ")";
    return integerText(leading);
}

// Shows the selection's attributes in the controls: a value where the selected characters agree, a
// blank or raised state where they differ. It also carries the selection's font into defaultAttr_,
// so it does more than repaint.
void LumiTextDialog::refreshControls() {
    if (!textEdit_) return;
    int fontIndex = -1;
    if (!textEdit_->fontIndexOfSelection(&fontIndex)) {
        // No single font fits the selection, so menu and pane get id 0 and the default attribute
        // is left alone.
        fontMenu_->selectId(0);
        fontMenu_->setTitle(" ", false, false);
        fontPane_->selectByMenuId(0);
        showFontName("multiple selected");
    } else if (const InstalledFontFace* face = installedFontAt(fontIndex)) {
        const std::string name = face->fullName;
        // A font that is not installed keeps its name: the pane shows the font that stands in.
        const std::string chosen = selectionFontName();
        const ProjectPrefs& prefs = projectPrefs();
        // A favourite is matched on the whole default attribute and accepted only when its font is
        // also the selection's. Otherwise the name is looked up in the list, and a name that is
        // not there falls back to the first entry. A favourite's index serves directly as a list
        // position, which requires the favourites to stand at the top of the list.
        int position = prefs.indexOfFavoriteFont(*defaultAttr_);
        if (position < 0 || prefs.favoriteFont(position)->Name != name) {
            bool found = false;
            position = texts_->findEntry(name.c_str(), &found);
            if (!found) position = 0;
        }
        // The pane is changed only when it shows another font, so it does not jump back to the
        // selected entry at every refresh while the user scrolls it.
        const std::vector<InstalledFont>& entries = texts_->fontEntries();
        if (position >= 0 && static_cast<size_t>(position) < entries.size() &&
            fontPane_->currentFontName() != entries[static_cast<size_t>(position)].fullName) {
            fontMenu_->selectId(position + 1);
            syncFontPane();
        }
        // Name and index may differ on purpose: the name is the font the text asks for, the index
        // the installed face that stands in for it.
        defaultAttr_->Name = chosen.empty() ? name : chosen;
        defaultAttr_->Index = fontIndex;
        defaultAttr_->emWidth();
        fontMenu_->setTitle(defaultAttr_->Name.c_str(), false, false);
        showFontName(defaultAttr_->Name.c_str());
    }
    int alignment = 0;
    if (textEdit_->alignmentOfSelection(&alignment)) {
        alignmentIndex_ = std::clamp(alignment, 0, 4);
        pressAlignment(alignmentIndex_);
    } else {
        pressAlignment(-1);
    }
    double value = 0.0;
    const bool leadingUniform = textEdit_->leadingOfSelection(&value);
    field(kLeadingId)->setText(leadingText(leadingUniform, value).c_str());
    struct Query {
        int32_t id;
        bool (LumiTextEdit::*get)(double*) const;
    };
    // The six fields whose value is shown as a plain integer; leading is handled above because of
    // its own format. Each getter returns false when the selected characters differ, and the value
    // it leaves is then not used.
    const Query queries[] = {
        {kSizeId, &LumiTextEdit::sizeOfSelection},
        {kSpacingId, &LumiTextEdit::spacingOfSelection},
        {kWidthScaleId, &LumiTextEdit::widthScaleOfSelection},
        {kHeightScaleId, &LumiTextEdit::heightScaleOfSelection},
        {kBaseShiftId, &LumiTextEdit::baseShiftOfSelection},
        {kKerningId, &LumiTextEdit::kerningOfSelection},
    };
    for (const Query& q : queries) {
        const bool uniform = (textEdit_.get()->*q.get)(&value);
        field(q.id)->setText(uniform ? integerText(value).c_str() : "");
    }
}

std::string LumiTextDialog::selectionFontName() const {
    const TextBlock* work = textEdit_ ? textEdit_->textBlock() : nullptr;
    if (work == nullptr) return "";
    // Without a selection, the font that the next typed character will get is the one to show.
    if (textEdit_->selectionLength() == 0) return textEdit_->typingAttr().Name;
    // Takes the last selected character: with the caret at 4 and a length of 3, that is character
    // 6.
    const TextAttr* last = work->attrAt(textEdit_->caret() + textEdit_->selectionLength() - 1);
    return last != nullptr ? last->Name : std::string();
}

// Copies the menu's choice to the pane. The ranges are updated before the entry is scrolled into
// view, because the scroll depends on them.
void LumiTextDialog::syncFontPane() {
    if (!fontPane_) return;
    fontPane_->selectByMenuId(fontMenu_->selectedId(nullptr));
    fontPane_->updateScrollRanges();
    fontPane_->ensureVisible(true);
    showFontName(fontPane_->currentFontName().c_str());
}

// --- small handlers ---

bool LumiTextDialog::draw(vlEvent& /*event*/) {
    vlPaintDevice device(this);
    drawBackground(device);
    return false;
}

void LumiTextDialog::onSetFocus() {
    focusText();
}

bool LumiTextDialog::onKeyDown(vlEvent& event) {
    if (!textEdit_) return true;
    // A key that reaches the dialog itself is passed to the text field, which also takes the
    // focus, so that typing is not lost after a click on another control.
    focusText();
    textEdit_->onKeyDown(event);
    return true;
}

bool LumiTextDialog::onMouseUp(vlEvent& event) {
    // A click or drag that ends inside the text may have changed the selection, so the controls
    // are read again.
    if (textEdit_ && textEdit_->containsPoint(event.point)) refreshControls();
    return true;
}

bool LumiTextDialog::onMouseDown(vlEvent& /*event*/) {
    return true;
}

bool LumiTextDialog::onMouseMove(vlEvent& /*event*/) {
    return true;
}

void LumiTextDialog::resetFields() {
    LumiDialog::resetFields();
    fontPane_.reset();
}

// --- the run on a session ---

namespace lumi_text_dialog_detail {

// The dialog of the session that runs, for a text command that comes while it is open.
LumiTextDialog*& openDialog() {
    // Handed out by reference so that runTextDialogSession can set and clear it. It is null
    // whenever no dialog is running, which is what both users of it test.
    static LumiTextDialog* dialog = nullptr;
    return dialog;
}

// The text editor's scrap as the session answers it: a copy made in the session's editor scene
// with its range, for the next dialog. Nothing when the editor holds no scrap.
void answerEditorText(LumiTextDialog& dialog, TextDialogSession& session) {
    if (dialog.textEdit() == nullptr || session.editorTextScene == nullptr) return;
    TextBlock* scrap = nullptr;
    int start = 0;
    int length = 0;
    dialog.textEdit()->privateScrap(&scrap, &start, &length);
    if (scrap == nullptr) return;
    // The copy goes into the editor scene so that it outlives the dialog. The scrap that
    // privateScrap handed over is then freed here.
    session.editorTextOut = TextBlock::copyFrom(session.editorTextScene, *scrap, 2);
    delete scrap;
    session.editorValues[0] = start;
    session.editorValues[1] = length;
}

}  // namespace lumi_text_dialog_detail

bool giveBlockToOpenTextDialog(TextBlock& block, const std::string& startFont) {
    LumiTextDialog* dialog = openDialog();
    // False tells the caller that no dialog is open and the block was not taken.
    if (dialog == nullptr) return false;
    dialog->loadTextBlock(&block, startFont.c_str());
    return true;
}

void runTextDialogSession(TextDialogSession& session) {
    // One dialog at a time: a second call while one is running returns at once and leaves the
    // session untouched.
    if (session.block == nullptr || openDialog() != nullptr) return;
    TextBlock* block = session.block;
    // The window that has the keys now has them back when the dialog closes (the main window's
    // single keys, Delete among them, go through it).
    const plat::Window keys = plat::focusWindow();
    auto dialog = std::make_unique<LumiTextDialog>(
        vlRect(session.x, session.y, session.x + session.width, session.y + session.height),
        session.title != nullptr ? session.title : "3D Text", block, session.startFont.c_str(),
        session.dialogSwitch, session.temporaryBlock);
    // Read now, because it is needed after the dialog has been destroyed.
    const plat::Window owner = dialog->owner();
    dialog->setCenterTextBlock(session.centre);
    dialog->setRebuildAllCharacters(false);
    if (dialog->substituteEditFonts() && block->charCount() > 0) dialog->refreshDefaultAttribute();
    // The text editor's private scrap carries over from the last dialog.
    if (session.editorText != nullptr && dialog->textEdit() != nullptr)
        dialog->textEdit()->setPrivateScrap(session.editorText, session.editorValues[0],
                                            session.editorValues[1]);
    {
        // Registered just for the modal run. The local object clears the pointer when the block is
        // left, also by an exception, so giveBlockToOpenTextDialog cannot reach a dialog that has
        // ended.
        openDialog() = dialog.get();
        struct Closed {
            ~Closed() { openDialog() = nullptr; }
        } closed;
        dialog->runModal();
    }
    // The two switches, the window's place and the scrap are answered after Cancel as well; the
    // text result further down is answered only when the dialog committed.
    session.centre = dialog->isCenterTextBlock();
    session.rebuild = dialog->isRebuildAllCharacters();
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    // Kept as the dialog is placed again next time: by its frame's corner, not its pixels'.
    dialog->framePlace(&x, &y);
    dialog->outerSize(&w, &h);
    session.placementAnswered = true;
    session.windowX = x;
    session.windowY = y;
    session.windowWidth = w;
    // Our windows measure their client area, without the title bar the session counts in: the
    // next dialog must open as tall as this one closed.
    session.windowHeight = h + TextDialogSession::kFrameHeight;
    // Must run before the dialog is destroyed, since the scrap is fetched from its text field.
    answerEditorText(*dialog, session);
    if (dialog->committed()) {
        session.committed = true;
        session.whitespace = dialog->createWhitespaces();
        // None when the build deleted the block (a text left without characters).
        session.result = dialog->block();
        session.applied = session.result != nullptr;
    }
    // The dialog is destroyed before the focus moves, so its closing cannot take the keys away
    // again. The earlier window gets them if it still exists, is visible and is enabled; if not,
    // the owner is activated, provided it is still there.
    dialog.reset();
    // The keys go back to the window the dialog stood over.
    if (vlWindow* before = vlWindow::fromHandle(keys);
        before != nullptr && plat::isWindowVisible(keys) && plat::isWindowEnabled(keys))
        before->takeFocus(nullptr);
    else if (owner != nullptr && vlWindow::fromHandle(owner) != nullptr)
        plat::activateWindow(owner);
}
