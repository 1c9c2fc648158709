/*
 * Adds a caption, a workspace menu and a row of buttons to the frame window. The base class's
 * layout() supplies their rectangles, the menu entries and the button labels, and this code copies
 * them into the controls. A change therefore goes into the layout first, and the controls are then
 * placed or refilled from it.
 */
#include "toolkit/controls/vl_workspace_frame_window.h"

#include <string>

#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/vl_picture.h"
#include "toolkit/vl_resource_bitmaps.h"

namespace vl_workspace_frame_window_detail {

constexpr int kBottomBarBitmap = 22020;

// The caption's background: the bottom bar picture's middle pixel, so the caption sits in the
// bar without a seam; preset colour 6 without the picture.
vlColor captionBackground() {
    // A missing or empty picture has no middle pixel to read, so it is ruled out before the index
    // is worked out.
    const vlPicture* p = pictureForResource(kBottomBarBitmap);
    if (p == nullptr || p->width() <= 0 || p->height() <= 0) return vlColor(6);
    // Pixels take 4 bytes each, in rows without padding. A picture 10 wide and 4 high gives (2 *
    // 10 + 5) * 4 = byte 100.
    const size_t at = (static_cast<size_t>(p->height() / 2) * static_cast<size_t>(p->width()) +
                       static_cast<size_t>(p->width() / 2)) *
                      4;
    const uint8_t* px = p->pixels() + at;
    // Multiplying by 257 stretches a byte over the full 16-bit range: 0 stays 0 and 255 becomes
    // 65535.
    return vlColor(px[0] * 257, px[1] * 257, px[2] * 257, vlColor::kModelRGB);
}

void addItems(vlMenu& menu, const std::vector<vlWorkspaceMenuItem>& items, vlWindow* parent) {
    for (const vlWorkspaceMenuItem& item : items) {
        // An id of -1 makes a submenu even when it has no entries. This test precedes the
        // separator test, so a "---" entry with id -1 becomes a submenu as well.
        if (!item.submenu.empty() || item.id == -1) {
            auto* sub =
                new vlMenu(vlRect(0, 0, 0, 0), parent, -1, false, false, true, nullptr, false);
            // Recurses to any depth, and each submenu is filled before it is attached. All levels
            // share the same parent window.
            addItems(*sub, item.submenu, parent);
            menu.addSubmenu(item.text.c_str(), sub);
        } else if (item.text == "---") {
            menu.addSeparator();
        } else {
            menu.addItem(item.text.c_str(), item.id);
        }
    }
}

}  // namespace vl_workspace_frame_window_detail

using namespace vl_workspace_frame_window_detail;

vlWorkspaceFrameWindow::vlWorkspaceFrameWindow(const vlRect& bounds, vlWindow* parent,
                                               const char* name, bool showTopBar, bool popup,
                                               vlWorkspaceManager* manager,
                                               vlWorkspacePrompts* prompts,
                                               vlFrameTree* initialTree)
    : vlFrameWindow(bounds, parent, name, showTopBar, popup, manager, prompts, initialTree) {
    const vlColor background = captionBackground();
    caption_ = std::make_unique<vlCaption>(layout().captionRect(), this, "Workspace:", 0, 1,
                                           &background, true, 0, 0, nullptr, 0);
    menu_ = std::make_unique<vlMenu>(layout().menuRect(), this, 12345, false, false, false, nullptr,
                                     false);
    menu_->hideCheck();
    menu_->setMarkSubmenuOfSelection(false);
    for (int i = 0; i < vlFrameWindowLayout::kButtonCount; ++i) {
        auto& b = buttons_[static_cast<size_t>(i)];
        // Button i sends command 500 + i, so the third sends 502. The text stays empty until
        // showMenuAndLabels fills it in.
        b = std::make_unique<vlButton>(layout().buttonRect(i), this, "", 500 + i, false, nullptr);
        b->setTooltip("Arrange panel positions. Alt/Option click to clear.", false);
    }
    barsChanged();
}

// Defaulted here, where vlCaption, vlMenu and vlButton are complete types, as unique_ptr needs in
// order to delete them.
vlWorkspaceFrameWindow::~vlWorkspaceFrameWindow() = default;

void vlWorkspaceFrameWindow::buildWorkspaceMenu() {
    // The layout rebuilds its entries first; the other way round, the menu would show the old
    // ones.
    layout().buildWorkspaceMenu();
    showMenuAndLabels();
}

void vlWorkspaceFrameWindow::barsChanged() {
    // Covers calls made before the controls exist. Only caption_ is tested, so in the constructor
    // nothing may call this between making the caption and making the last button.
    if (!caption_) return;
    caption_->place(layout().captionRect(), this);
    menu_->place(layout().menuRect(), this);
    for (int i = 0; i < vlFrameWindowLayout::kButtonCount; ++i)
        buttons_[static_cast<size_t>(i)]->place(layout().buttonRect(i), this);
    showMenuAndLabels();
}

void vlWorkspaceFrameWindow::showMenuAndLabels() {
    // Without clearing, each refresh would append the entries again.
    menu_->clear();
    addItems(*menu_, layout().menuItems(), this);
    menu_->hideCheck();
    menu_->setMarkSubmenuOfSelection(false);
    // The first entry is selected after every refill, whatever was selected before; an empty menu
    // has none to select.
    if (menu_->itemCount() > 0) menu_->selectIndex(0);
    menu_->requestRedraw();
    for (int i = 0; i < vlFrameWindowLayout::kButtonCount; ++i) {
        vlButton& b = *buttons_[static_cast<size_t>(i)];
        const std::string& label = layout().buttonLabel(i);
        b.setText(label.c_str());
    }
}
