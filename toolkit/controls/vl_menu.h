#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/vl_color.h"
#include "platform/window/native_window.h"
#include "toolkit/controls/vl_picture_button.h"

class vlPopupMenu;

// The choice button: shows the selected item (or a title) with an up-and-down arrow pair, and
// opens a popup menu of its items when pressed. Items have a text of any length, a command id, a
// check and an enabled state; an item may open a submenu, itself a vlMenu owned by the item. A
// choice, a keyboard step or a type-ahead hit reports the chosen id to the parent (kind 22).
class vlMenu : public vlPictureButton {
  public:
    // Ids of the separator ("---") and of a submenu item.
    static constexpr int32_t kSeparatorId = 9999;
    static constexpr int32_t kSubmenuId = -12345;
    static constexpr int kTypedLimit = 19;

    struct ItemRecord {
        int32_t id = 0;
        uint8_t bold = 0;
        uint8_t italic = 0;
        uint8_t checked = 0;
        uint8_t disabled = 0;
    };

    // flagA and flagB are accepted and ignored.
    vlMenu(const vlRect& bounds, vlWindow* parent, int32_t commandId, bool largeFont, bool flagA,
           bool invisible, const vlColor* faceColor, bool flagB);
    ~vlMenu() override;

    virtual void setSecondGroupStart(int index) { secondGroupStart_ = index; }
    virtual void addSeparator();
    virtual void addItem(const char* text, int32_t id);
    // The menu owns the submenu from now on.
    virtual void addSubmenu(const char* text, vlMenu* submenu);
    virtual void clear();
    virtual void setItemStyle(int32_t id, bool bold, bool italic, bool checked);
    virtual void setItemStyleAt(int index, bool bold, bool italic, bool checked);
    virtual void clearItemStyles();
    virtual void enableItem(int32_t id, bool enabled);
    virtual bool isItemEnabled(int32_t id) const;
    virtual int indexOfText(const char* text) const;
    virtual int32_t idOfText(const char* text, bool* found) const;
    virtual void setTextOfId(int32_t id, const char* text);
    virtual void setTextAt(int index, const char* text);
    virtual bool textOfId(int32_t id, std::string* out) const;
    virtual int indexOfId(int32_t id) const;
    virtual void selectIndex(int index);
    virtual int32_t selectedId(int32_t* second) const;
    virtual bool textAtString(int index, std::string* out) const;
    virtual void textAt(int index, std::string* out) const;
    virtual void setFocusable(bool on) { focusable_ = on; }
    virtual void setTitle(const char* text, bool showCheck, bool titleGivesWay);
    virtual void hideCheck() { showCheck_ = false; }
    virtual void setMarked() { marked_ = true; }
    virtual void setFlat();
    virtual bool marksSubmenuOfSelection() const { return markSubmenuOfSelection_; }
    virtual void setMarkSubmenuOfSelection(bool on) { markSubmenuOfSelection_ = on; }
    virtual void setMultiCheck(bool on) { multiCheck_ = on; }
    virtual void setCheckedAt(int index, bool on);
    virtual bool isCheckedAt(int index) const;
    virtual ItemRecord* itemById(int32_t id);
    virtual ItemRecord* itemAt(int index);
    virtual void addItemRecord(int32_t id);
    virtual int positionOfId(int32_t id) const { return indexOfId(id); }
    virtual void enableItemAt(int index, bool enabled);

    // Selection by id or text (falling back to the first item); the id found or -1.
    int32_t selectId(int32_t id);
    int32_t selectText(const char* text, bool usePath, bool prefixMatch);
    bool selectNext();
    bool selectPrevious();
    // The popup of the items with the checks as the button shows them.
    std::unique_ptr<vlPopupMenu> buildPopup(int32_t checkedId, int checkedSubmenu, bool showChecks);
    // Takes a choice from the popup (the id's low 16 bits, sign-extended).
    void applyChoice(int32_t id);
    // The index of the submenu item whose submenu holds the id; -1 for an own item or none.
    int submenuIndexOfId(int32_t id) const;
    // The text the button shows now.
    std::string shownText() const;

    int itemCount() const { return static_cast<int>(texts_.size()); }
    int selectedIndex() const { return selectedIndex_; }
    int selectedSubmenu() const { return selectedSubmenu_; }
    int secondIndex() const { return secondIndex_; }
    int32_t secondId() const { return secondId_; }
    vlMenu* submenuAt(int index) const;
    bool hasFocus() const { return hasFocus_; }
    bool blinkOn() const { return blinkOn_; }
    const std::string& typed() const { return typed_; }
    bool isFlat() const { return flat_; }
    const vlColor* faceColor() const { return faceColor_.get(); }
    const vlColor* pressedColor() const { return pressedColor_.get(); }

    std::string className() const override { return "vlMenu"; }
    bool draw(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent&) override { return false; }
    void onSetFocus() override;
    void onKillFocus() override;
    bool onKeyDown(vlEvent& event) override;
    void onIdle() override;
    void resetFields() override;

  protected:
    // Milliseconds of a steady clock (tests step it).
    virtual int64_t now() const;

  private:
    void resetMenuFields();
    void drawFace(vlDevice& device);
    bool idOfTextDeep(const std::string& text, int32_t* id) const;
    int32_t selectWhere(
        const std::function<bool(const std::string& text, const std::string& prefix)>& match,
        int32_t id, bool byId);
    bool textOfIdDeep(int32_t id, std::string* out) const;
    bool moveSelection(bool forward);

    std::vector<std::string> texts_;
    std::unique_ptr<vlColor> faceColor_;
    std::unique_ptr<vlColor> pressedColor_;
    int selectedIndex_ = 0;
    int32_t selectedId_ = 0;
    int selectedSubmenu_ = -1;
    int64_t blinkTime_ = 0;
    bool hasFocus_ = false;
    bool focusable_ = false;
    bool blinkOn_ = false;
    int64_t typeResetTime_ = 0;
    std::string typed_;
    bool largeFont_ = false;
    std::vector<int32_t> ids_;
    bool showCheck_ = true;
    std::string title_;
    std::vector<std::unique_ptr<ItemRecord>> records_;
    std::vector<std::unique_ptr<vlMenu>> submenus_;
    bool marked_ = false;
    bool invisible_ = false;
    bool titleGivesWay_ = false;
    bool markSubmenuOfSelection_ = true;
    int secondGroupStart_ = -1;
    int secondIndex_ = 0;
    int32_t secondId_ = 0;
    bool multiCheck_ = false;
    std::vector<uint8_t> checks_;
    bool flat_ = false;
};

// Set by the application: the window that owns the popups of windowless menus.
void setPopupOwnerWindow(plat::Window owner);
