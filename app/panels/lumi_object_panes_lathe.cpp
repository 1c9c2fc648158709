// The Lathe Settings pane of the Object Controls panel: the axis a lathe profile turns around,
// the angles it sweeps, the object parts and the two end caps.

#include <memory>

#include "app/panels/lumi_object_controls_panel.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_direction_knob.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/controls/vl_twirly_pane.h"

namespace lumi_object_panes_lathe {

// A name's position plus one is its item id in both cap menus and the cap type kept in the style,
// so Flat is type 2. Reordering the names would change what stored types show, and buildLathePanes
// counts to six by hand.
constexpr const char* kCapNames[] = {"None", "Flat", "Beveled", "Pointed", "Rounded", "Domed"};
constexpr const char* kCapTip =
    "End caps are formed when the lathe\rprofile doesn't touch the axis";
constexpr const char* kCapSizeTip = "Set the size of the End Cap's point or rounding";

// One end cap column: its caption, type menu and size slider.
struct LatheCapRow {
    const char* caption;
    int captionY;
    int32_t menuId;
    int menuY;
    int32_t sliderId;
    int sliderY;
};
// The first row's controls, 703 and 704, carry the style's tail cap and the second row's, 705 and
// 706, its head cap. loadLathePanes and applyLatheEdit use these ids as plain numbers, so they
// have to change together.
constexpr LatheCapRow kLatheCaps[] = {
    {"Front/Top End Cap", 5, 703, 22, 704, 44},
    {"Back/Bottom End Cap", 79, 705, 96, 706, 118},
};

struct LathePartBox {
    int32_t id;
    const char* text;
    int x;
    int y;
};
// loadLathePanes finds these boxes by counting up from 56, so the ids must stay consecutive and in
// this order.
constexpr LathePartBox kLatheParts[] = {
    {56, "Front Face", 3, 63},
    {57, "Back Face", 3, 81},
    {58, "Outer Edge", 78, 63},
    {59, "Hole Edge", 78, 81},
};
// Masks for the style's part flags, matched by position with ids 56 to 59. Flags of 5 are 1 + 4,
// which checks Front Face and Outer Edge and unchecks the other two.
constexpr uint16_t kLathePartBits[] = {1, 2, 4, 8};

// A menu shows the item of the value, or its first item for a value it does not list.
void selectValue(vlMenu* menu, int32_t value) {
    // Callers pass the result of a dynamic_cast straight in, so an absent menu arrives as null and
    // is skipped.
    if (menu == nullptr) return;
    // A stored cap type of 0 matches none of the ids 1 to 6, so the menu shows None.
    if (menu->indexOfId(value) < 0) {
        menu->selectIndex(0);
    } else {
        menu->selectId(value);
    }
}

}  // namespace lumi_object_panes_lathe

// The choices made here are starting values that loadLathePanes replaces with those of an object's
// style. The finished pane is moved into the list, so the local pointer is empty after the push.
void LumiObjectPanel::buildLathePanes(PaneList& list) {
    using namespace lumi_object_panes_lathe;
    vlRect area = sectionArea_;
    area.setBottom(area.top() + 172);
    auto pane =
        std::make_unique<vlTwirlyPane>(area, this, kPaneId, "Lathe Settings", false, false, 0);
    // The same 172 sets the bottom edge above, so a new pane height has to go into both places.
    pane->setOpenHeight(172);
    pane->setTitleTooltip("Controls how lathe objects are built");
    vlCaption* axisCaption = pane->addLabel(5, 5, "Build Axis");
    axisCaption->setTooltip("Select the axis around which a lathe profile is revolved", false);
    axisCaption->setTooltipText(
        "X axis creates lathe objects\r   that are lying down\rY axis creates lathe objects\r   "
        "that are standing up\rZ axis creates lathe objects\r   that are pointed toward you",
        false);
    vlMenu* axis = pane->addMenu(12, 22, 701, 135);
    axis->addItem("X Axis", 1);
    axis->addItem("Y Axis", 2);
    axis->addItem("Z Axis", 3);
    axis->selectId(3);
    pane->addLabel(5, 47, "Object Parts");
    for (const LathePartBox& box : kLatheParts)
        pane->addCheckbox(box.x, box.y, box.id, box.text, false);
    pane->addKnob(5, 107, 702, "Build Angles", 0, 360, true);
    pane->addVerticalDivider(160, 5, 146);
    for (const LatheCapRow& cap : kLatheCaps) {
        pane->addLabel(170, cap.captionY, cap.caption);
        vlMenu* menu = pane->addMenu(177, cap.menuY, cap.menuId, 135);
        for (int i = 0; i < 6; ++i)
            menu->addItem(kCapNames[i], i + 1);
        menu->selectId(2);
        menu->setTooltip(kCapTip, false);
        vlSlider* size =
            pane->addSlider(170, cap.sliderY, cap.sliderId, "End Cap Size", 0, 100, 20, 0, false);
        size->setPreNotifies(true);
        size->setTooltip(kCapSizeTip, false);
        pane->addToTabOrder(size);
    }
    pane->showOpen(false);
    list.push_back(std::move(pane));
}

// An object without a style leaves the controls as they were. Each control is looked up by id and
// cast, so an absent one is passed over while the others still load.
void LumiObjectPanel::loadLathePanes(ObjectX* object) {
    using namespace lumi_object_panes_lathe;
    ObjectXStyle* style = object->style();
    if (style == nullptr) return;
    selectValue(dynamic_cast<vlMenu*>(findControl(701)), style->buildAxis());
    for (int i = 0; i < 4; ++i) {
        if (auto* box = dynamic_cast<vlCheckbox*>(findControl(56 + i)))
            (style->partFlags() & kLathePartBits[i]) != 0 ? box->check() : box->uncheck();
    }
    selectValue(dynamic_cast<vlMenu*>(findControl(703)), style->tailCapType());
    if (auto* slider = dynamic_cast<vlSlider*>(findControl(704)))
        slider->setCurrentValue(style->tailCapScale());
    selectValue(dynamic_cast<vlMenu*>(findControl(705)), style->headCapType());
    if (auto* slider = dynamic_cast<vlSlider*>(findControl(706)))
        slider->setCurrentValue(style->headCapScale());
    // The knob's first angle is the start of the sweep and its second the end.
    if (auto* knob = dynamic_cast<vlDirectionKnob*>(findControl(702))) {
        knob->setAngle(style->buildAngleStart());
        knob->setSecondAngle(style->buildAngleEnd());
    }
}

// Writes one edited control to the style. Menu edits store the passed value as it stands, while
// sliders and the knob are read again from the control. An id outside 701 to 706 changes nothing.
void LumiObjectPanel::applyLatheEdit(int32_t id, int32_t value, ObjectX* object) {
    ObjectXStyle* style = object->style();
    if (style == nullptr) return;
    // The fallback is the scale the style already has, so a slider that can't be found writes the
    // same number back.
    const auto slider = [this](int32_t sliderId, double fallback) {
        auto* found = dynamic_cast<vlSlider*>(findControl(sliderId));
        return found != nullptr ? found->currentValue() : fallback;
    };
    switch (id) {
        case 701:
            style->setBuildAxis(value);
            break;
        case 702:
            // The edit names the knob but not which of its angles moved, so both are written.
            if (auto* knob = dynamic_cast<vlDirectionKnob*>(findControl(702))) {
                style->setBuildAngleStart(knob->angle());
                style->setBuildAngleEnd(knob->secondAngle());
            }
            break;
        case 703:
            style->setTailCapType(value);
            break;
        case 704:
            style->setTailCapScale(slider(704, style->tailCapScale()));
            break;
        case 705:
            style->setHeadCapType(value);
            break;
        case 706:
            style->setHeadCapScale(slider(706, style->headCapScale()));
            break;
        default:
            break;
    }
}
