/*
 * Runs a button that shows one chosen item and opens a popup to change it. Texts, ids, records and
 * submenus are parallel lists with one entry per row, and the selection is a row index plus, for a
 * nested item, the row of its submenu; in that case selectedIndex_ counts inside the submenu. A
 * mouse press builds a popup from the lists, tracks it, stores the choice and then notifies the
 * parent, while typed names and arrow keys move the selection without a popup and notify in the
 * same way. Idle calls drive the focus blink and forget typed letters after a pause.
 */
#include "toolkit/controls/vl_menu.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "core/alert_message.h"
#include "toolkit/controls/vl_control_paint.h"
#include "toolkit/controls/vl_popup_menu.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

using vl_control_paint::brushOf;
using vl_control_paint::polyline;

namespace {

constexpr plat::Rgb kPal1{238, 238, 238};
constexpr plat::Rgb kPal2{180, 180, 180};
constexpr plat::Rgb kPal5{170, 170, 170};
constexpr plat::Rgb kPal7{136, 136, 136};
constexpr plat::Rgb kPal8{119, 119, 119};
constexpr plat::Rgb kPal9{102, 102, 102};
constexpr plat::Rgb kMenuOutline{64, 64, 64};
constexpr plat::Rgb kFocusBlue{102, 102, 204};
constexpr plat::Rgb kMenuDisabledText{100, 100, 100};  // preset 3
constexpr int kBlinkMs = 500;
constexpr int kTypeResetMs = 1000;

// One value for the whole process; menus without a window of their own use it as the owner of
// their popup.
plat::Window& popupOwner() {
    static plat::Window w = nullptr;
    return w;
}

// With npos the whole strings must match; otherwise both must hold at least count characters and
// agree in those. With count 4, "Gold leaf" matches "gold", but "Go" does not.
bool equalsIgnoringCase(const std::string& a, const std::string& b, size_t count) {
    if (count == std::string::npos) {
        if (a.size() != b.size()) return false;
        count = a.size();
    } else if (a.size() < count || b.size() < count) {
        return false;
    }
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char above 127 can have.
    for (size_t i = 0; i < count; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The fraction is cut off, so 65535 becomes 49151.
uint16_t threeQuarterChannel(uint16_t c) {
    return static_cast<uint16_t>(c * 0.75);
}

}  // namespace

void setPopupOwnerWindow(plat::Window owner) {
    popupOwner() = owner;
}

vlMenu::vlMenu(const vlRect& bounds, vlWindow* parent, int32_t commandId, bool largeFont, bool,
               bool invisible, const vlColor* faceColor, bool)
    : vlPictureButton(bounds, parent, commandId, 0, 0, 0, 0, 0) {
    // This leaves the two colours, invisible_ and largeFont_ alone; they are set only by the lines
    // below.
    resetMenuFields();
    if (faceColor) {
        faceColor_ = std::make_unique<vlColor>(faceColor->rgbRed(), faceColor->rgbGreen(),
                                               faceColor->rgbBlue(), vlColor::kModelRGB);
        // The pressed colour exists only together with a face colour, at three quarters of each
        // channel, and only the flat face uses it.
        pressedColor_ = std::make_unique<vlColor>(
            threeQuarterChannel(faceColor->rgbRed()), threeQuarterChannel(faceColor->rgbGreen()),
            threeQuarterChannel(faceColor->rgbBlue()), vlColor::kModelRGB);
    }
    invisible_ = invisible;
    largeFont_ = largeFont;
}

vlMenu::~vlMenu() {
    clear();
}

void vlMenu::resetFields() {
    vlPictureButton::resetFields();
    resetMenuFields();
}

void vlMenu::resetMenuFields() {
    selectedIndex_ = 0;
    selectedId_ = 0;
    selectedSubmenu_ = -1;
    texts_.clear();
    showCheck_ = true;
    title_.clear();
    records_.clear();
    ids_.clear();
    submenus_.clear();
    hasFocus_ = focusable_ = false;
    blinkTime_ = 0;
    marked_ = false;
    titleGivesWay_ = false;
    markSubmenuOfSelection_ = true;
    typeResetTime_ = 0;
    typed_.clear();
    secondGroupStart_ = -1;
    multiCheck_ = false;
    checks_.clear();
    flat_ = false;
}

int64_t vlMenu::now() const {
    // A steady clock keeps the blink and typing deadlines right when the system time is changed.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---- Items ----

void vlMenu::addSeparator() {
    addItem("---", kSeparatorId);
}

void vlMenu::addItem(const char* text, int32_t id) {
    // Id 0 could not be told from a popup closed without a choice, which onMouseDown() reads as 0.
    // The item is still added after the alert.
    if (id == 0)
        alertMessage("\rALERT: 0-based menus aren't allowed. Contact Velloran Tech Support.");
    texts_.emplace_back(text ? text : "");
    ids_.push_back(id);
    // Keeps submenus_ in step with the rows: a plain item gets an empty slot here, while a submenu
    // row gets its slot from addSubmenu(). A row added with kSubmenuId in another way would shift
    // the slots of the rows after it.
    if (id != kSubmenuId) submenus_.emplace_back();
    addItemRecord(id);
    if (multiCheck_) checks_.push_back(0);
}

// Takes ownership of the submenu. A null one leaves a row that the popup and the arrow keys pass
// over.
void vlMenu::addSubmenu(const char* text, vlMenu* submenu) {
    addItem(text, kSubmenuId);
    submenus_.emplace_back(submenu);
}

void vlMenu::addItemRecord(int32_t id) {
    auto record = std::make_unique<ItemRecord>();
    record->id = id;
    records_.push_back(std::move(record));
}

// Submenus are emptied before they are destroyed. The selection keeps its old index, so a refilled
// menu shows the same row again if it has one.
void vlMenu::clear() {
    for (auto& sub : submenus_)
        if (sub) sub->clear();
    submenus_.clear();
    records_.clear();
    texts_.clear();
    ids_.clear();
}

// Null both for an index out of range and for a row that is no submenu, so callers use it as the
// test for a submenu row.
vlMenu* vlMenu::submenuAt(int index) const {
    return index >= 0 && index < static_cast<int>(submenus_.size()) ? submenus_[index].get()
                                                                    : nullptr;
}

vlMenu::ItemRecord* vlMenu::itemAt(int index) {
    return index >= 0 && index < static_cast<int>(records_.size()) ? records_[index].get()
                                                                   : nullptr;
}

// Own rows come before submenus, and the first match wins. Separators share one id, so asking for
// kSeparatorId reaches only the first of them.
vlMenu::ItemRecord* vlMenu::itemById(int32_t id) {
    for (auto& r : records_)
        if (r->id == id) return r.get();
    for (auto& sub : submenus_)
        if (sub)
            if (ItemRecord* r = sub->itemById(id)) return r;
    return nullptr;
}

void vlMenu::setItemStyle(int32_t id, bool bold, bool italic, bool checked) {
    if (ItemRecord* r = itemById(id)) {
        r->bold = bold;
        r->italic = italic;
        r->checked = checked;
    }
}

void vlMenu::setItemStyleAt(int index, bool bold, bool italic, bool checked) {
    if (ItemRecord* r = itemAt(index)) {
        r->bold = bold;
        r->italic = italic;
        r->checked = checked;
    }
}

// Only bold and italic of this menu's own rows are cleared; check marks, disabled flags and
// submenus stay as they are.
void vlMenu::clearItemStyles() {
    for (auto& r : records_)
        r->bold = r->italic = 0;
}

void vlMenu::enableItem(int32_t id, bool enabled) {
    if (ItemRecord* r = itemById(id)) r->disabled = !enabled;
}

void vlMenu::enableItemAt(int index, bool enabled) {
    if (ItemRecord* r = itemAt(index)) r->disabled = !enabled;
}

// An unknown id counts as enabled. The arrow key loop in onKeyDown() relies on this to stop when
// selectedId() gives -1.
bool vlMenu::isItemEnabled(int32_t id) const {
    const ItemRecord* r = const_cast<vlMenu*>(this)->itemById(id);
    return !r || !r->disabled;
}

int vlMenu::indexOfText(const char* text) const {
    const std::string t = text ? text : "";
    for (int i = 0; i < itemCount(); ++i)
        if (equalsIgnoringCase(texts_[i], t, std::string::npos)) return i;
    return -1;
}

// All own rows are compared before any submenu is entered, so an own item wins over a nested one
// of the same name. On a miss *id is not written.
bool vlMenu::idOfTextDeep(const std::string& text, int32_t* id) const {
    for (int i = 0; i < itemCount(); ++i)
        if (equalsIgnoringCase(texts_[i], text, std::string::npos)) {
            *id = ids_[i];
            return true;
        }
    for (const auto& sub : submenus_)
        if (sub && sub->idOfTextDeep(text, id)) return true;
    return false;
}

// The found flag tells a miss from an item whose id really is -1.
int32_t vlMenu::idOfText(const char* text, bool* found) const {
    int32_t id = -1;
    const bool hit = idOfTextDeep(text ? text : "", &id);
    if (found) *found = hit;
    return hit ? id : -1;
}

// Changes every row with this id, nested ones included, whereas the lookups stop at the first
// match.
void vlMenu::setTextOfId(int32_t id, const char* text) {
    for (int i = 0; i < itemCount(); ++i)
        if (ids_[i] == id) texts_[i] = text ? text : "";
    for (auto& sub : submenus_)
        if (sub) sub->setTextOfId(id, text);
}

void vlMenu::setTextAt(int index, const char* text) {
    if (index >= 0 && index < itemCount()) texts_[index] = text ? text : "";
}

// Goes row by row and enters a submenu at its place, so a nested item in row 1 is found before an
// own item in row 2. On a miss *out is not written.
bool vlMenu::textOfIdDeep(int32_t id, std::string* out) const {
    for (int i = 0; i < itemCount(); ++i) {
        if (ids_[i] == id) {
            *out = texts_[i];
            return true;
        }
        if (const vlMenu* sub = submenuAt(i); sub && sub->textOfIdDeep(id, out)) return true;
    }
    return false;
}

bool vlMenu::textOfId(int32_t id, std::string* out) const {
    return textOfIdDeep(id, out);
}

int vlMenu::indexOfId(int32_t id) const {
    for (int i = 0; i < itemCount(); ++i)
        if (ids_[i] == id) return i;
    return -1;
}

// True even for an index out of range, which gives an empty string.
bool vlMenu::textAtString(int index, std::string* out) const {
    textAt(index, out);
    return true;
}

void vlMenu::textAt(int index, std::string* out) const {
    *out = index >= 0 && index < itemCount() ? texts_[index] : std::string();
}

void vlMenu::setTitle(const char* text, bool showCheck, bool titleGivesWay) {
    title_ = text ? text : "";
    // Governs the single-choice marks only; with multiCheck_ on, the popup shows the stored checks
    // regardless.
    showCheck_ = showCheck;
    titleGivesWay_ = titleGivesWay;
    requestRedraw();
}

void vlMenu::setFlat() {
    flat_ = true;
    requestRedraw();
}

void vlMenu::setCheckedAt(int index, bool on) {
    if (index >= 0 && index < static_cast<int>(checks_.size())) checks_[index] = on;
}

bool vlMenu::isCheckedAt(int index) const {
    return index >= 0 && index < static_cast<int>(checks_.size()) && checks_[index] != 0;
}

// ---- Selection ----

void vlMenu::selectIndex(int index) {
    // Rows from secondGroupStart_ on form a second, independent choice; 0 or less means there is
    // one group. With a start of 4, index 2 changes the first choice and index 5 the second, and
    // neither disturbs the other.
    if (secondGroupStart_ <= 0 || index < secondGroupStart_) {
        selectedIndex_ = index;
        selectedId_ = index >= 0 && index < itemCount() ? ids_[index] : 0;
    } else {
        secondIndex_ = index;
        secondId_ = index >= 0 && index < itemCount() ? ids_[index] : 0;
    }
    selectedSubmenu_ = -1;
    if (!invisible_) requestRedraw();
}

// The id is read from the rows by index rather than from selectedId_, so it is right even after a
// rebuild. *second is written only when the menu has a second group.
int32_t vlMenu::selectedId(int32_t* second) const {
    if (second && secondGroupStart_ > 0) *second = secondId_;
    if (itemCount() == 0) return -1;
    // The index is checked against the items: a rebuilt menu may hold fewer than before.
    if (selectedSubmenu_ != -1) {
        const vlMenu* sub = submenuAt(selectedSubmenu_);
        if (!sub || selectedIndex_ < 0 || selectedIndex_ >= sub->itemCount()) return -1;
        return sub->ids_[selectedIndex_];
    }
    if (selectedIndex_ < 0 || selectedIndex_ >= itemCount()) return -1;
    return ids_[selectedIndex_];
}

// Selects the first item that fits, by id or through match, looking into submenus one level deep.
// With byId the match function is null and must not be called.
int32_t vlMenu::selectWhere(
    const std::function<bool(const std::string& text, const std::string& prefix)>& match,
    int32_t id, bool byId) {
    // Row i decides the group, while index is what gets stored: the same number for an own item,
    // but the place inside the submenu for a nested one.
    auto place = [&](int i, int index, int32_t found) {
        if (secondGroupStart_ <= 0 || i < secondGroupStart_) {
            selectedIndex_ = index;
            selectedId_ = found;
        } else {
            secondIndex_ = index;
            secondId_ = found;
        }
    };
    for (int i = 0; i < itemCount(); ++i) {
        if (vlMenu* sub = submenuAt(i)) {
            for (int j = 0; j < sub->itemCount(); ++j) {
                const bool hit = byId ? sub->ids_[j] == id : match(sub->texts_[j], texts_[i] + " ");
                if (!hit) continue;
                // The submenu's own selection is kept in step, and its submenu row is cleared
                // because the hit is one of its direct items.
                sub->selectedIndex_ = j;
                sub->selectedId_ = sub->ids_[j];
                sub->selectedSubmenu_ = -1;
                selectedSubmenu_ = i;
                place(i, j, sub->ids_[j]);
                requestRedraw();
                return sub->ids_[j];
            }
            // A submenu row is never a hit itself, even if its own text or id would fit.
            continue;
        }
        const bool hit = byId ? ids_[i] == id : match(texts_[i], std::string());
        if (!hit) continue;
        selectedSubmenu_ = -1;
        place(i, i, ids_[i]);
        requestRedraw();
        return ids_[i];
    }
    // A miss falls back to row 0 but leaves selectedId_ alone, which is why onKeyDown() need only
    // put back the index and the submenu.
    selectedSubmenu_ = -1;
    selectedIndex_ = 0;
    requestRedraw();
    return -1;
}

int32_t vlMenu::selectId(int32_t id) {
    return selectWhere(nullptr, id, true);
}

// With usePath a nested item is named by its submenu's text, a space and its own text: "Gold"
// under "Metal" is "Metal Gold". prefixMatch counts only together with usePath; then "metal"
// selects the first item of that submenu, and an empty text the first item of all.
int32_t vlMenu::selectText(const char* text, bool usePath, bool prefixMatch) {
    const std::string wanted = text ? text : "";
    return selectWhere(
        [&](const std::string& itemText, const std::string& prefix) {
            const std::string name = usePath ? prefix + itemText : itemText;
            return equalsIgnoringCase(name, wanted,
                                      prefixMatch && usePath ? wanted.size() : std::string::npos);
        },
        0, false);
}

bool vlMenu::moveSelection(bool forward) {
    // Every place a selection can be, in order: own items, and the items of each submenu in
    // place of its submenu item.
    struct Place {
        // A sub of -1 marks an own item; otherwise it is the index inside the submenu at row item.
        int item, sub;
    };
    // For the rows A, a submenu of B and C, then D, the places are (0,-1), (1,0), (1,1), (2,-1),
    // so a step forward from C lands on D.
    std::vector<Place> places;
    for (int i = 0; i < itemCount(); ++i) {
        if (const vlMenu* sub = submenuAt(i)) {
            for (int j = 0; j < sub->itemCount(); ++j)
                places.push_back({i, j});
        } else if (ids_[i] != kSubmenuId) {
            places.push_back({i, -1});
        }
    }
    const auto idOf = [&](const Place& p) {
        return p.sub < 0 ? ids_[p.item] : submenuAt(p.item)->ids_[p.sub];
    };
    int at = -1;
    for (int k = 0; k < static_cast<int>(places.size()); ++k) {
        const Place& p = places[k];
        if (selectedSubmenu_ == -1 ? (p.sub < 0 && p.item == selectedIndex_)
                                   : (p.item == selectedSubmenu_ && p.sub == selectedIndex_)) {
            at = k;
            break;
        }
    }
    // The stored selection fits no place, for instance after the menu was rebuilt with fewer
    // items; nothing is changed then.
    if (at < 0) return false;
    const int last = static_cast<int>(places.size()) - 1;
    int k = at + (forward ? 1 : -1);
    if (k < 0 || k > last) return false;
    // Separators are passed over unless they end the list.
    while (idOf(places[k]) == kSeparatorId && (forward ? k < last : k > 0))
        k += forward ? 1 : -1;
    const Place& p = places[k];
    const int32_t id = idOf(p);
    if (p.sub < 0) {
        selectedSubmenu_ = -1;
        selectedIndex_ = p.item;
    } else {
        vlMenu* sub = submenuAt(p.item);
        // As in selectWhere(), the submenu remembers the item too.
        sub->selectedIndex_ = p.sub;
        sub->selectedId_ = id;
        selectedSubmenu_ = p.item;
        selectedIndex_ = p.sub;
    }
    selectedId_ = id;
    return true;
}

// Moves one place without a redraw or a notice to the parent, and may land on a disabled item;
// onKeyDown() adds all three for the arrow keys.
bool vlMenu::selectNext() {
    return moveSelection(true);
}

bool vlMenu::selectPrevious() {
    return moveSelection(false);
}

// The result is -1 both for an own item and for an id found nowhere; an own item hides a nested
// one with the same id.
int vlMenu::submenuIndexOfId(int32_t id) const {
    if (indexOfId(id) >= 0) return -1;
    for (int i = 0; i < itemCount(); ++i)
        if (const vlMenu* sub = submenuAt(i); sub && sub->indexOfId(id) >= 0) return i;
    return -1;
}

void vlMenu::applyChoice(int32_t choice) {
    // Only the low 16 bits count, with their sign: 0xFFFF gives -1, and 70000 would come back as
    // 4464. Ids that go through the popup must therefore lie between -32768 and 32767.
    const int32_t id = static_cast<int16_t>(choice & 0xFFFF);
    int i = indexOfId(id);
    const bool own = i >= 0;
    // The search ends at the first submenu that has the id, and i is then an index inside that
    // submenu.
    for (int k = 0; i < 0 && k < itemCount(); ++k)
        if (const vlMenu* sub = submenuAt(k)) i = sub->indexOfId(id);
    if (i < 0) return;
    if (secondGroupStart_ <= 0 || i < secondGroupStart_) {
        selectedIndex_ = i;
        selectedId_ = id;
    } else {
        secondIndex_ = i;
        secondId_ = id;
    }
    // For a nested item this is only half the state: onMouseDown() finds the submenu row
    // afterwards, and until then selectedIndex_ would be read as an own row.
    selectedSubmenu_ = -1;
    // checks_ runs parallel to the own rows, so an index from a submenu must not toggle anything
    // here.
    if (multiCheck_ && own && i < static_cast<int>(checks_.size())) checks_[i] = !checks_[i];
}

std::unique_ptr<vlPopupMenu> vlMenu::buildPopup(int32_t checkedId, int checkedSubmenu,
                                                bool showChecks) {
    // The popup is a snapshot of the rows, built anew for each press, so changes to texts, checks
    // or disabled flags appear at the next opening.
    auto popup = std::make_unique<vlPopupMenu>();
    for (int i = 0; i < itemCount(); ++i) {
        const std::string& t = texts_[i];
        if (vlMenu* sub = submenuAt(i)) {
            // A leading ">" marks the submenu that holds the selection.
            const std::string label =
                i == selectedSubmenu_ && markSubmenuOfSelection_ ? ">" + t : t;
            // Only the submenu holding the selection is given the checked id; the others get -1
            // and no marks, so an equal id elsewhere is not checked as well.
            auto built = i == checkedSubmenu ? sub->buildPopup(checkedId, -1, showChecks)
                                             : sub->buildPopup(-1, -1, false);
            if (built) popup->appendSubmenu(label, std::move(built));
        } else if (t == "---") {
            // A separator is known by its text here, not by its id.
            popup->appendSeparator(i + 1);
        } else if (ids_[i] != kSubmenuId) {
            ItemRecord* r = itemAt(i);
            bool checked = false;
            // Multi-check rows each show their own state. Otherwise the first choice is marked,
            // plus the second group's choice if there is one, and no own row is marked while the
            // selection lies in a submenu.
            if (multiCheck_)
                checked = isCheckedAt(i);
            else
                checked = checkedSubmenu == -1 && showChecks &&
                          (ids_[i] == checkedId || (secondGroupStart_ > 0 && ids_[i] == secondId_));
            // The record takes over the mark just worked out, replacing what setItemStyle() may
            // have stored.
            if (r) r->checked = checked;
            popup->appendItem(t, ids_[i], r && r->disabled, checked);
        }
    }
    return popup;
}

// ---- Mouse, keys, focus ----

bool vlMenu::onMouseDown(vlEvent& event) {
    // The whole choice happens within the press: the popup is tracked to its end in this call, and
    // the button is up again on return. A disabled menu only goes down and up.
    setDown();
    if (!isDisabled()) {
        vlControl::onMouseDown(event);
        // The popup opens below the button, one pixel in from its left edge.
        vlRect r;
        int x = 0, y = 0;
        plat::Window owner = nullptr;
        // A menu with its own window places and owns the popup itself. A windowless one takes its
        // bounds in the host window, maps them through the host's handle, and uses the owner set
        // by setPopupOwnerWindow().
        if (handle()) {
            plat::updateWindow(handle());
            clientRect(&r);
            x = r.left() + 1;
            y = r.bottom();
            plat::mapPoint(handle(), nullptr, &x, &y);
            owner = handle();
        } else {
            boundsInHost(&r, false);
            x = r.left() + 1;
            y = r.bottom();
            if (vlWindow* host = hostWindow(); host && host->handle()) {
                plat::updateWindow(host->handle());
                plat::mapPoint(host->handle(), nullptr, &x, &y);
            }
            owner = popupOwner();
        }
        int32_t chosen = 0;
        if (std::unique_ptr<vlPopupMenu> popup =
                buildPopup(selectedId_, selectedSubmenu_, showCheck_)) {
            chosen = trackPopupMenu(*popup, x, y, owner);
            if (chosen != 0) applyChoice(chosen);
        }
        // The base class gets the mouse-up that completes its press, with click suppression on for
        // just that call and the former setting put back.
        const bool was = suppressClick();
        setSuppressClick(true);
        vlControl::onMouseUp(event);
        setSuppressClick(was);
        releaseMouse();
        if (chosen != 0) {
            const int32_t id = static_cast<int16_t>(chosen & 0xFFFF);
            // Completes what applyChoice() began: the submenu row is looked up, and that submenu
            // then stores the same index for itself. This must come before notifyParent(), so that
            // a parent asking for the selection gets the new one.
            selectedSubmenu_ = submenuIndexOfId(id);
            if (vlMenu* sub = submenuAt(selectedSubmenu_)) sub->selectIndex(selectedIndex_);
            requestRedraw();
            // Sent for every choice, even when the item was already selected.
            notifyParent(id, kEventOther);
        } else {
            requestRedraw();
        }
        if (focusable_) {
            hasFocus_ = true;
            if (handle()) plat::setFocus(handle());
            requestRedraw();
        }
    }
    setUp();
    return false;
}

void vlMenu::onSetFocus() {
    if (!focusable_) return;
    hasFocus_ = true;
    requestRedraw();
}

void vlMenu::onKillFocus() {
    hasFocus_ = false;
    requestRedraw();
}

bool vlMenu::onKeyDown(vlEvent& event) {
    const uint32_t key = event.key;
    // A space is part of a name only after another character, as in "metal gold"; on its own it
    // belongs to the parent.
    if (typed_.empty() && key == ' ') return parent() ? parent()->onKeyDown(event) : true;
    // A letter held with Control or Alt is a shortcut the frame did not take, not a name typed.
    const bool typeable = !event.control && !event.alt &&
                          ((key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z') || key == ' ' ||
                           key == '(' || key == ')' || key == '-' || key == '_');
    if (typeable) {
        // Characters past the limit are dropped, but the search below still runs with the text so
        // far.
        if (static_cast<int>(typed_.size()) < kTypedLimit)
            typed_.push_back(static_cast<char>(std::tolower(static_cast<int>(key))));
        // selectText() overwrites both on a miss, so they are saved first.
        const int savedIndex = selectedIndex_, savedSub = selectedSubmenu_;
        // The whole name must have been typed, not just its start: "gold" selects at the "d". The
        // buffer is kept after a hit, so going on to "gold leaf" can select a longer name until
        // the pause runs out.
        if (!typed_.empty() && selectText(typed_.c_str(), true, false) != -1) {
            notifyParent(selectedId(nullptr), kEventOther);
            if (focusable_) {
                hasFocus_ = true;
                takeFocus(this);
            }
            if (pictureId()) setUp();
            requestRedraw();
            typeResetTime_ = now() + kTypeResetMs;
            return true;
        }
        // A miss would leave the first item shown without a word to the parent, so the shown and
        // saved choice would differ from the one in force: the selection stays as it was.
        selectedIndex_ = savedIndex;
        selectedSubmenu_ = savedSub;
        typeResetTime_ = now() + kTypeResetMs;
    }
    // An arrow held with Control or Alt is the frame's (a frame step, a segment step), not a
    // step of the choice: it goes on to the parent like any other key.
    const bool stepKey = !event.typed && !event.control && !event.alt;
    const bool back = stepKey && (key == kKeyLeft || key == kKeyUp);
    const bool forward = stepKey && (key == kKeyRight || key == kKeyDown);
    if (back || forward) {
        // moveSelection() writes each step into the selection, so the starting point is saved
        // before disabled items are stepped over.
        const int savedIndex = selectedIndex_, savedSub = selectedSubmenu_;
        const int32_t savedId = selectedId_;
        // At either end of the list the arrow is used up without a notice to the parent.
        if (!moveSelection(forward)) return true;
        while (!isItemEnabled(selectedId(nullptr))) {
            if (!moveSelection(forward)) {
                // Only disabled items lie that way: the selection stays where it was.
                selectedIndex_ = savedIndex;
                selectedSubmenu_ = savedSub;
                selectedId_ = savedId;
                return true;
            }
        }
        requestRedraw();
        notifyParent(selectedId(nullptr), kEventOther);
        return true;
    }
    // Any key not used above, including a letter that completed no name, goes to the parent, which
    // takes the focus first. Without a parent it is dropped.
    if (vlWindow* p = parent()) {
        p->takeFocus(p);
        p->onKeyDown(event);
    }
    return true;
}

void vlMenu::onIdle() {
    if (!hasFocus_) return;
    const int64_t t = now();
    bool changed = false;
    // Both deadlines are tested with a strict comparison, hence the + 1 in the wake-up below: at
    // 1000 with a blink due at 1500 and a reset at 1800 it asks for 501 ms, and 1501 is past 1500.
    if (t > blinkTime_) {
        blinkOn_ = !blinkOn_;
        blinkTime_ = t + kBlinkMs;
        changed = true;
    }
    if (t > typeResetTime_) {
        typed_.clear();
        // Set again even when nothing was typed, because a deadline left in the past would make
        // the wake-up time zero or negative and keep the loop from resting.
        typeResetTime_ = t + kTypeResetMs;
        changed = true;
    }
    if (changed) requestRedraw();
    // The loop sleeps at rest: the next blink is asked for.
    wakeIdleWithin(std::min(blinkTime_, typeResetTime_) + 1 - t);
}

// ---- Drawing ----

std::string vlMenu::shownText() const {
    if (itemCount() == 0) return std::string();
    std::string text;
    // A title replaces the item's text; with titleGivesWay_ it does so only while the selected
    // index is 0.
    if (!title_.empty() && !(titleGivesWay_ && selectedIndex_ != 0)) {
        text = title_;
    } else if (selectedSubmenu_ != -1) {
        const vlMenu* sub = submenuAt(selectedSubmenu_);
        if (sub) sub->textAt(selectedIndex_, &text);
    } else {
        textAt(selectedIndex_, &text);
    }
    // "Preset:Gold" shows as "Gold".
    if (const size_t colon = text.find(':'); colon != std::string::npos) text.erase(0, colon + 1);
    // Only the part up to the first colon has gone, so "A:B:C" gives "B:C"; a title is cut in the
    // same way.
    return text;
}

void vlMenu::drawFace(vlDevice& d) {
    vlRect r;
    clientRect(&r);
    const int L = r.left(), T = r.top(), Rr = r.right(), B = r.bottom();
    const int h = B - T;
    // Buttons under 18 pixels high get a narrower arrow column, smaller arrows and a text box that
    // reaches further right.
    const bool small = h < 18;
    const int w = small ? 19 : 22;
    const bool pressed = isShowingPressed();
    if (flat_) {
        const vlColor* c = pressed && pressedColor_ ? pressedColor_.get() : faceColor_.get();
        if (c)
            d.fillRect(r, vlBrush(*c));
        else
            drawBackground(d);
    } else {
        if (faceColor_)
            d.fillRect(r, vlBrush(*faceColor_));
        else
            drawBackground(d);
        // With the bevelled face the press shows in the edge lines and arrows, not in the fill:
        // the white top and left edges turn grey.
        if (pressed) {
            vl_control_paint::outlinedRect(d, r, kMenuOutline, kPal9);
            polyline(d, kPal8, 1,
                     {vlPoint(L + 1, B - 2), vlPoint(L + 1, T + 1), vlPoint(Rr - 1, T + 1)});
            polyline(d, kPal7, 1,
                     {vlPoint(L + 1, B - 2), vlPoint(Rr - 2, B - 2), vlPoint(Rr - 2, T + 1)});
            polyline(d, kPal7, 1, {vlPoint(Rr - w, T + 1), vlPoint(Rr - w, B - 2)});
            polyline(d, kPal8, 1, {vlPoint(Rr - w - 1, T + 1), vlPoint(Rr - w - 1, B - 2)});
        } else if (isDisabled()) {
            vl_control_paint::outlinedRect(d, r, kPal7, kPal2);
            polyline(d, kPal5, 1, {vlPoint(Rr - 1 - w, T + 3), vlPoint(Rr - 1 - w, B - 3)});
        } else {
            vl_control_paint::outlinedRect(d, r, kMenuOutline, kPal2);
            polyline(d, vl_control_paint::kWhite, 1,
                     {vlPoint(L + 1, B - 2), vlPoint(L + 1, T + 1), vlPoint(Rr - 1, T + 1)});
            polyline(d, kPal8, 1,
                     {vlPoint(L + 1, B - 2), vlPoint(Rr - 2, B - 2), vlPoint(Rr - 2, T + 1)});
            polyline(d, kPal1, 1, {vlPoint(Rr - w, T + 2), vlPoint(Rr - w, B - 2)});
            polyline(d, kPal5, 1, {vlPoint(Rr - w - 1, T + 2), vlPoint(Rr - w - 1, B - 2)});
        }
        // The up and down arrows.
        const int n = small ? 2 : 3;
        const int a = small ? w - 11 : w - 13;
        const int e = w - 7;
        // Centres both arrows as one block of 2n + 4 rows. For a height of 20, n is 3 and the
        // block has 10 rows, so y0 is T + 5: the up arrow fills rows 5 to 8, widening downwards,
        // and the down arrow rows 11 to 14, narrowing to its tip.
        const int y0 = T + (h - (2 * n + 4)) / 2;
        // The blink shows only on an enabled menu that is not pressed; the disabled and pressed
        // colours take precedence.
        const plat::Rgb ink = isDisabled() ? kPal7
                              : pressed    ? vl_control_paint::kWhite
                              : hasFocus_  ? (blinkOn_ ? kFocusBlue : plat::Rgb{0, 0, 0})
                                           : plat::Rgb{0, 0, 0};
        const int down = small ? 5 : 6;
        for (int i = 0; i <= n; ++i) {
            polyline(d, ink, 1, {vlPoint(Rr - e + n - i, y0 + i), vlPoint(Rr - a - n + i, y0 + i)});
            polyline(d, ink, 1,
                     {vlPoint(Rr - e + i, y0 + down + i), vlPoint(Rr - a - i, y0 + down + i)});
        }
    }
    // An empty menu shows its face alone, even when it has a title.
    if (itemCount() == 0) return;
    vlFont font(largeFont_ ? 2 : 0);
    font.select(&d);
    const int cy = d.textHeight("X");
    const int ty = T + (h - cy) / 2;
    vlRect box = flat_ ? vlRect(L, T + 3, Rr, B + 3)
                       : vlRect(L + 5, ty - 1, small ? Rr - 24 : Rr - 27, ty + cy);
    if (isWindowless())
        d.fillRect(flat_ ? vlRect(L, ty, Rr, ty + cy) : vlRect(L + 8, ty, Rr - 19, ty + cy),
                   brushOf(kPal2));
    vlBrush ink = brushOf(isDisabled() ? kMenuDisabledText : plat::Rgb{0, 0, 0});
    ink.select(&d);
    const std::string text = shownText();
    d.drawTextInRect(text.c_str(), box, 1, false);
    // Brush and font are both deselected before they go out of scope, in the reverse order of
    // their selection.
    ink.deselect();
    font.deselect();
}

bool vlMenu::draw(vlEvent& event) {
    if (invisible_) return true;
    // With a picture the base button does all the drawing, and the face and text below are not
    // used.
    if (pictureId()) return vlPictureButton::draw(event);
    vlPaintDevice paint(this);
    if (isWindowless()) {
        drawFace(paint);
        return true;
    }
    // The face is built up from many fills and lines, so it is drawn off screen and copied in one
    // go to avoid flicker.
    vlOffscreenDevice off(this);
    drawFace(off);
    off.copyTo(&paint);
    return true;
}
