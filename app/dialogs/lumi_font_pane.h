#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/installed_fonts.h"
#include "toolkit/vl_control.h"

class vlDevice;
class vlMenu;
class vlScrollbar;

// The font chooser of the 3D Text dialog: family rows on the right (the user's favourites first,
// then a separator row, then one row per installed family), the styles of the highlighted family
// on the left, a draggable divider between them and a grip on the right edge that resizes the
// pane. The mouse and the keys move a highlight; committing it makes it the selection, which the
// pane reports to its owner (kind 22) and mirrors in the font menu.
//
// The pane owns no font data: the rows come from the text manager's font entries (favourites,
// separator, installed fonts with their family groups) and the owner's font menu, whose item ids
// are the entries' positions + 1.
class LumiFontPane : public vlControl {
  public:
    // Values of the reports to the owner besides -1 and the favourite rows 0 .. f - 1.
    static constexpr int32_t kNotifyResized = 1000;
    static constexpr int32_t kNotifyAcceptControl = 1001;
    static constexpr int32_t kNotifyDone = 1002;
    static constexpr int32_t kNotifyFavoriteDeleted = 1003;
    static constexpr int32_t kNotifyUndo = 1004;
    static constexpr int32_t kNotifyRedo = 1005;

    static constexpr int kRowHeight = 20;
    static constexpr int kGrip = 5;
    static constexpr int kScrollbarWidth = 16;
    static constexpr int kMinDivider = 66;
    static constexpr int kRightRoom = 76;
    static constexpr int kMinWidth = 142;
    static constexpr int kStartDivider = 150;
    static constexpr int kTypeAheadLimit = 19;
    static constexpr int kTypeAheadPauseMs = 1000;

    // The menu may be none (the pane then mirrors nothing); the entries must outlive the pane.
    LumiFontPane(const vlRect& bounds, vlWindow* parent, int32_t commandId, vlMenu* fontMenu,
                 const std::vector<InstalledFont>* entries);
    ~LumiFontPane() override;

    // --- the owner's operations ---

    // Ids below 1 clear the selection; an id matching no entry changes nothing. No report.
    void selectByMenuId(int32_t id);
    // The entry position of the selected family row and style, or -1.
    int flatIndexOfSelection() const;
    // The selected entry's full name, or "multiple selected" without a selected family row.
    std::string currentFontName() const;
    void ensureVisible(bool useSelection);
    void updateScrollRanges();
    // With adjust, the selection follows the rows that the favourites' change added or removed.
    void setFavoriteCount(int count, bool adjust);
    // Favourite k (1-based) becomes the selection and is reported as -1.
    void selectFavorite(int k);
    void commitHighlight(bool search);
    // The first row (with the style) whose entry's full name equals the text, or with prefix
    // begins with it whatever the letter case; it is highlighted and committed without search.
    // -1 when none matches.
    int findByName(const std::string& text, bool prefix, bool skipFavorites);

    void setShowPreviews(bool on) { showPreviews_ = on; }
    bool showPreviews() const { return showPreviews_; }
    void setMaxWidth(int width) { maxWidth_ = width; }
    int maxWidth() const { return maxWidth_; }
    void setPaneWidth(int width);
    void setDivider(int x);

    // --- the rows ---

    int familyRowCount() const;
    // The entry position of the row's first entry, or -1.
    int familyStart(int row) const;
    // The row's styles: further styles + 1, or 0 for a family of one font.
    int styleCount(int row) const;
    // The menu's top-level item text of the row, or the entries' own label without a menu;
    // "<unknown font>" outside the rows.
    std::string familyLabel(int row) const;
    bool isSeparatorRow(int row) const { return favoriteCount_ > 0 && row == favoriteCount_; }

    // --- state ---

    int selectedRow() const { return selectedRow_; }
    int selectedStyle() const { return selectedStyle_; }
    int highlightedRow() const { return highlightedRow_; }
    int highlightedStyle() const { return highlightedStyle_; }
    bool keysToFamilies() const { return keysToFamilies_; }
    bool notFocused() const { return notFocused_; }
    int favoriteCount() const { return favoriteCount_; }
    int divider() const { return divider_; }
    const std::string& typeAhead() const { return typeAhead_; }
    vlScrollbar* familyBar() const { return familyBar_.get(); }
    vlScrollbar* styleBar() const { return styleBar_.get(); }

    // --- window operations ---

    std::string className() const override { return "LumiFontPane"; }
    void setBounds(const vlRect& rect) override;
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    void onSetFocus() override;
    void onKillFocus() override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    bool onMouseWheel(double dx, float dy) override;
    bool onKeyDown(vlEvent& event) override;
    void onIdle() override;

  private:
    struct Rows {
        const InstalledFont* data = nullptr;
        size_t size = 0;
        std::vector<int> starts;
    };
    const Rows& rows() const;
    int clientWidth() const;
    int clientHeight() const;
    void notify(int32_t value);
    void mirrorInMenu();
    void trackPoint(const vlPoint& point);
    void moveHighlight(uint32_t key);
    void typeAheadKey(char c);
    void deleteFavorite();
    void drawStyleColumn(vlDevice& device, int row);

    vlMenu* fontMenu_ = nullptr;
    const std::vector<InstalledFont>* entries_ = nullptr;
    mutable Rows rows_;
    bool showPreviews_ = true;
    bool notFocused_ = true;
    bool keysToFamilies_ = true;
    int selectedRow_ = -1;
    int selectedStyle_ = -1;
    int highlightedRow_ = -1;
    int highlightedStyle_ = -1;
    int favoriteCount_ = 0;
    std::unique_ptr<vlScrollbar> familyBar_;
    std::unique_ptr<vlScrollbar> styleBar_;
    int maxWidth_ = 0;
    int divider_ = kStartDivider;
    int dragOffset_ = 0;
    bool resizing_ = false;
    bool draggingDivider_ = false;
    int64_t typeAheadDeadline_ = 0;
    std::string typeAhead_;
};

// The pane's label of an entry that heads a family row: "---" for the separator, the family name
// for a family of several fonts, else the entry's display name.
std::string fontRowLabel(const InstalledFont& entry);
