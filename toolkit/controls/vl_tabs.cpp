/*
 * Draws the strip as one whole picture, that of the selected tab, and turns a mouse release into a
 * tab index for the parent. The release does not itself change the selection; that is done through
 * setSelectedTab.
 */
#include "toolkit/controls/vl_tabs.h"

#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"

vlTabs::vlTabs(const vlRect& bounds, vlWindow* parent, int32_t commandId)
    : vlControl(bounds, parent, nullptr, commandId) {
    create();
}

vlTabs::~vlTabs() {
    while (!tabs_.empty())
        tabs_.pop_back();
}

void vlTabs::resetFields() {
    vlControl::resetFields();
    selectedTab_ = -1;
}

void vlTabs::addTab(int32_t bitmapId, int width) {
    if (bitmapId == 0) return;
    Tab tab;
    tab.picture = std::make_unique<vlPicture>(bitmapId);
    tab.width = width;
    tabs_.push_back(std::move(tab));
    requestRedraw();
}

void vlTabs::setSelectedTab(int index) {
    selectedTab_ = index;
    requestRedraw();
}

// Takes widths off x until nothing is left, so a boundary pixel belongs to the tab on its left:
// with widths 50 and 60, x 50 gives 0, 51 gives 1 and 111 gives -1.
int vlTabs::tabAt(int x) const {
    for (int i = 0; i < tabCount(); ++i) {
        x -= tabs_[i].width;
        if (x <= 0) return i;
    }
    return -1;
}

bool vlTabs::draw(vlEvent&) {
    vlPaintDevice d(this);
    if (selectedTab_ >= 0 && selectedTab_ < tabCount() && tabs_[selectedTab_].picture)
        d.drawPicture(*tabs_[selectedTab_].picture, 0, 0);
    return false;
}

bool vlTabs::onMouseUp(vlEvent& event) {
    releaseMouse();
    const int tab = tabAt(event.point.x());
    if (tab >= 0) notifyParent(tab, kEventOther);
    return false;
}
