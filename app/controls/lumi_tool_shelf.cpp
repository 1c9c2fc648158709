/*
 * Builds the tool shelf from static tables and keeps a current mode, tool and sub-tool, whose
 * numbers share one space and serve as control ids too. A click arrives in onCommand, which
 * changes the selection or runs a menu, slider or checkbox command, passes the result to the added
 * views and then notifies the parent. Choosing a tool restores the sub-tool last used with it and
 * lays the rows out again, because the second row belongs to the current tool. Buttons have to be
 * created before they can be selected or have a gap placed after them.
 */
#include "app/controls/lumi_tool_shelf.h"

#include <algorithm>

#include "app/controls/vl_background_chooser.h"
#include "app/controls/vl_picture_slider.h"
#include "platform/cursor.h"
#include "project/panel_registry.h"
#include "project/scene_object_commands.h"
#include "scene/camera.h"
#include "scene/standard_view.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_menu_slider.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"

namespace lumi_tool_shelf_detail {

// One number of the shelf's number space: its keyword and cursor (-1: none of its own).
struct NumberEntry {
    // Also the command id of the matching button, and the value held in mode_, tool_ or subTool_.
    int number;
    const char* keyword;
    int cursor;
};

// The gear shape has no keyword of its own; the saved states write "GearShape" for it (the empty
// text would read back as Tumble).
constexpr int kGearShape = 63;
// Modes take 0 to 3, tools 4 to 19 and sub-tools 42 to 66; the range tests further down depend on
// these bounds. Shelf controls such as 20, 25 or 28 have no entry and so neither keyword nor
// cursor.
constexpr NumberEntry kNumbers[] = {
    {0, "Camera", -1},
    {1, "Object", -1},
    {2, "Set", -1},
    {3, "Light", -1},
    {4, "Tumble", 762},
    {5, "Roll", 763},
    {6, "Track", 760},
    {7, "Hand", 760},
    {8, "Dolly", 761},
    {9, "Zoom", 764},
    {10, "ZoomOut", 765},
    {11, "Scale", 766},
    {12, "Pick", -1},
    {13, "Arrow", -1},
    {14, "Pen", -1},
    {15, "Pencil", -1},
    {16, "Corner", -1},
    {17, "Shape", -1},
    {18, "Text", -1},
    {19, "Split", 770},
    {42, "ObjectSelect", 700},
    {43, "CurveSelect", 701},
    {44, "PointSelect", 702},
    {45, "PenSub", 710},
    {46, "PenAdd", 711},
    {47, "PenSubtract", 712},
    {48, "PenConvert", 713},
    {49, "PenAuto", 714},
    {50, "PencilSub", 720},
    {51, "PencilMagnet", 721},
    {52, "BevelCorner", 731},
    {53, "RoundCorner", 730},
    {54, "RoundCorner2", 730},
    {55, "SquareShape", 740},
    {56, "RectangleShape", 740},
    {57, "RoundedRectangleShape", 740},
    {58, "CircleShape", 740},
    {59, "EllipseShape", 740},
    {60, "PolygonShape", 740},
    {61, "StarShape", 740},
    {62, "PlusShape", 740},
    {63, "GearShape", 740},
    {64, "TextBlockSub", 750},
    {65, "TextOutline", 750},
    {66, "SplitSub", -1},
};

const NumberEntry* entryOf(int number) {
    // Searched rather than indexed, because the numbers jump from 19 to 42.
    for (const NumberEntry& entry : kNumbers) {
        if (entry.number == number) return &entry;
    }
    return nullptr;
}

constexpr int kButtonWidth = 24;
constexpr int kButtonHeight = 22;
// Rows align by their bottom edges, so heights may differ: in the main row a 22-pixel button
// starts at 7 and a 17-pixel checkbox at 12.
constexpr int kMainRowBottom = 29;
// The menu slider is 31 pixels tall and hangs lower than its neighbours, from 5 to 36.
constexpr int kMenuSliderBottom = 36;
constexpr int kSubToolRowBottom = 65;
constexpr int kRowStart = 5;

// A picture button of the main row. disabled 0: none.
struct MainButton {
    int number;
    int normal;
    int down;
    int disabled;
    const char* title;
    const char* body;
    // Affects the button's look alone: makeMainControl presses it without setting tool_.
    bool startsDown;
    bool doubleClick;
};

// The order here does not decide the layout; the order of the createButton calls does. Numbers 2,
// 10, 12 and 19 have no row and no case in makeMainControl, so asking for them creates nothing.
constexpr MainButton kMainButtons[] = {
    {0, 104, 103, 356, "Camera Mode (C)",
     "Select this mode then use the\rmanipulation tools to change\rthe camera's view.", false,
     false},
    {1, 109, 107, 0, "Object Mode (O)",
     "Select this mode then use the\rmanipulation tools to change the\rposition of the selected "
     "objects.",
     false, false},
    {3, 110, 108, 312, "Light Mode (L)",
     "Select this mode then use the\rmanipulation tools to change the\rdirection of the lights.",
     false, false},
    {4, 127, 115, 128, "Tumble (T)", nullptr, true, false},
    {5, 122, 123, 121, "Roll (R)", nullptr, false, false},
    {6, 116, 117, 207, "Track (M) or Spacebar", nullptr, false, false},
    {7, 171, 189, 0, "Pan (M) or Spacebar", nullptr, false, false},
    {8, 119, 120, 118, "Dolly (D) or Control+Spacebar", nullptr, false, false},
    {9, 170, 190, 316, "Zoom (Z) Hold Option/Alt to zoom out", nullptr, false, true},
    {11, 125, 126, 124, "Scale (S)", nullptr, false, false},
    {13, 1600, 20627, 0, "Selection Tools (V)\rRepeat V to cycle through sub-tools", nullptr, false,
     true},
    {14, 1604, 20628, 0, "Pen Tools (P)\rRepeat P to cycle through sub-tools", nullptr, false,
     false},
    {15, 1612, 20631, 0, "Pencil Tool (N)", nullptr, false, false},
    {16, 1616, 20632, 0, "Cornering Tool (C) -\rRepeat C to cycle through sub-tools",
     " Click on a corner and drag out\ra rounding circle.", false, false},
    {17, 1620, 20633, 0, "Shape Tools (S) -\rRepeat S to cycle through sub-tools",
     "Option/Alt dragging creates\rthe shape from the center.\r\rShift dragging constrains "
     "the\rshape to 1:1 proportions.",
     false, false},
    {18, 1636, 20634, 0, "Text Tool (T)",
     "The position of the text in the\rdrawing window affects the\rposition of the 3D text in "
     "the\r3D scene, so it's best to create\rtext close to the origin.",
     false, false},
};

constexpr const char* kTextToolBody =
    "The position of the text in the\rdrawing window affects the\rposition of the 3D text in "
    "the\r3D scene, so it's best to create\rtext close to the origin.";

// One entry of a sub-tool row; number 0 is a 7-pixel gap.
struct SubButton {
    // The main tool under which the entry appears; createSubTools filters by it.
    int tool;
    int number;
    int normal;
    int down;
    const char* title;
    const char* body;
    bool doubleClick;
};

// Within one tool the order is the order on screen, and its first entry is the sub-tool selectTool
// falls back on. Tool 15 has no entry because its slider is built separately.
constexpr SubButton kSubButtons[] = {
    {13, 42, 1600, 1601, "Object Selection (V)",
     "Selects all paths on a single layer.\r\rDouble click this tool to Select All.", true},
    {13, 43, 28318, 28319, "Path Selection (O)", "Selects a single path at a time.", true},
    {13, 44, 1602, 1603, "Point Selection (A)",
     "Lets you select and edit points\rand control handles.", true},
    {14, 45, 1604, 1605, "Bezier Pen (P)", "Make straight lines by clicking without dragging.",
     false},
    {14, 0, 0, 0, nullptr, nullptr, false},
    {14, 49, 20629, 20630, "Auto-Curve Pen (P)", "Make curves by clicking to set anchor\rpoints.",
     false},
    {14, 0, 0, 0, nullptr, nullptr, false},
    {14, 46, 1606, 1607, "Add Point (P)", "Click on a path to add a point.", false},
    {14, 47, 1608, 1609, "Subtract Point (P)", "Click on a path to delete a point.", false},
    {14, 48, 1610, 1611, "Convert Point (P)",
     "Drag on a control handle to turn a smooth\rpoint into a corner point.", false},
    {16, 52, 20598, 20599, "Point Bevel (C)", nullptr, false},
    {16, 53, 1616, 1617, "Point Rounding (C)", nullptr, false},
    {16, 54, 20600, 20601, "Point Curvature (C)", nullptr, false},
    {17, 55, 1620, 1621, "Square Shape (S)", nullptr, false},
    {17, 56, 1622, 1623, "Rectangle Shape (S)", nullptr, false},
    {17, 57, 1624, 1625, "Rounded Rectangle Shape (S)", nullptr, false},
    {17, 58, 1626, 1627, "Circle Shape (S)", nullptr, false},
    {17, 59, 1628, 1629, "Ellipse Shape (S)", nullptr, false},
    {17, 60, 1630, 1631, "Polygon Shape (S)", nullptr, false},
    {17, 61, 1632, 1633, "Star Shape (S)", nullptr, false},
    {17, 62, 1634, 1635, "Cross Shape (S)", nullptr, false},
    {17, 63, 20624, 20625, "Gear Shape (S)", nullptr, false},
    {18, 64, 1636, 1637, "Text Tool (T)", kTextToolBody, false},
};

struct MenuItem {
    const char* text;
    int32_t id;
};

// The ids must stay consecutive and in step with the table below: handleCameraViewCommand
// subtracts the first id to get an index, so Top, 10520, is index 8 and standard view 3.
constexpr MenuItem kViewItems[] = {
    {"Front", 10512},     {"Back", 10513},     {"High Right", 10514}, {"High Left", 10515},
    {"Low Right", 10516}, {"Low Left", 10517}, {"Right", 10518},      {"Left", 10519},
    {"Top", 10520},       {"Bottom", 10521},
};

// The standard view index of each views-menu id from 10512 on.
constexpr int kStandardViewIndex[] = {0, 8, 4, 6, 5, 7, 1, 2, 3, 9};

constexpr MenuItem kColorItems[] = {
    {"Light", 2},       {"Medium", 1},      {"Dark", 3}, {"---", vlMenu::kSeparatorId},
    {"Show Grid", 100}, {"Hide Grid", 101},
};
// The separator counts: three schemes and the separator take 0 to 3. An item added above the grid
// pair has to move this number.
constexpr int kSecondGroupStart = 4;  // "Show Grid" and "Hide Grid"

void setTooltips(vlWindow& w, const char* title, const char* body) {
    w.setTooltip(title, false);
    if (body != nullptr) w.setTooltipText(body, false);
}

std::unique_ptr<vlPictureButton> makePictureButton(vlWindow* parent, int number, int normal,
                                                   int down, int disabled) {
    // Just the size matters here; layoutRows moves the button to its place.
    auto button = std::make_unique<vlPictureButton>(vlRect(0, 0, kButtonWidth, kButtonHeight),
                                                    parent, number, 0, 0, 0, 0, 0);
    // One pressed picture fills slots 2, 3 and 5; slot 6 is left unset when the button has no
    // disabled picture.
    button->setPicture1(normal);
    button->setPicture2(down);
    button->setPicture3(down);
    button->setPicture5(down);
    if (disabled != 0) button->setPicture6(disabled);
    return button;
}

// Looks in the picture-button table first and then among the special controls. An unknown number
// gives null, which createButton ignores.
std::unique_ptr<vlControl> makeMainControl(vlWindow* parent, int number) {
    for (const MainButton& b : kMainButtons) {
        if (b.number != number) continue;
        auto button = makePictureButton(parent, number, b.normal, b.down, b.disabled);
        setTooltips(*button, b.title, b.body);
        if (b.doubleClick) button->setReportsDoubleClick(true);
        if (b.startsDown) button->setDown();
        return button;
    }
    switch (number) {
        case 20: {
            // The shading switch has no pressed picture of its own.
            auto button = std::make_unique<vlPictureButton>(
                vlRect(0, 0, kButtonWidth, kButtonHeight), parent, number, 0, 0, 0, 0, 0);
            button->setPicture1(208);
            button->setPicture2(1021);
            button->setPicture3(1021);
            setTooltips(*button, "Click to change Shading Mode",
                        "This button controls draft\rpreviews only.\r\rTo see final render "
                        "quality click\rthe Render Preview button.");
            // Starts pressed, so the first click releases it and sends shading mode 0 to the
            // views.
            button->setDown();
            return button;
        }
        // The final constructor argument tells the two variants apart. As both answer to 25, a
        // search for 26 finds nothing.
        case 25:
        case 26: {
            // Both carry id 25: the shelf and the views know the chooser by it.
            auto chooser = std::make_unique<vlBackgroundChooser>(vlRect(0, 0, 83, 28), parent, 25,
                                                                 number == 25);
            chooser->setTooltip("Background Color and Image", false);
            return chooser;
        }
        case 28: {
            auto menu = std::make_unique<vlMenu>(vlRect(0, 0, 60, 17), parent, 28, false, false,
                                                 false, nullptr, false);
            for (const MenuItem& item : kViewItems)
                menu->addItem(item.text, item.id);
            menu->addSeparator();
            // This id lies apart from the standard views and is handled by a branch of its own.
            menu->addItem("Fit All", LumiToolShelf::kFitId);
            menu->setTitle("Views", false, false);
            menu->setTooltip("Change Camera View", false);
            return menu;
        }
        case 29: {
            auto slider = std::make_unique<vlMenuSlider>(vlRect(0, 0, 98, 31), parent, 29, 0, 100,
                                                         100, true, true);
            vlMenu* menu = slider->menu();
            for (const MenuItem& item : kColorItems) {
                if (item.id == vlMenu::kSeparatorId) {
                    menu->addSeparator();
                } else {
                    menu->addItem(item.text, item.id);
                }
            }
            // Splits the menu into a scheme group and a grid group, each with its own choice;
            // runColorCommand reads both back with one selectedId call.
            menu->setSecondGroupStart(kSecondGroupStart);
            menu->selectId(1);
            menu->selectId(100);
            menu->setTitle("Grid Color", false, false);
            slider->setTooltip("Set Color of Lines and Paths");
            if (slider->topSlider() != nullptr)
                slider->topSlider()->setTooltip("Set the Selected Object Opacity", false);
            if (slider->bottomSlider() != nullptr)
                slider->bottomSlider()->setTooltip("Set the Unselected Object Opacity", false);
            return slider;
        }
        case 32: {
            auto box = std::make_unique<vlCheckbox>(vlRect(0, 0, 150, 17), parent,
                                                    "Drag Using Object's Axes", 32, true, false,
                                                    nullptr, false);
            setTooltips(*box, "Change the object's transform\rusing its local orientation",
                        "Use this option to move logo\relements forward or backward\rwhile keeping "
                        "them in register.");
            return box;
        }
        case 34: {
            auto box = std::make_unique<vlCheckbox>(vlRect(0, 0, 60, 17), parent, "Auto-Fit", 34,
                                                    true, false, nullptr, false);
            // Starts checked, but no view is told here; the setting is sent when the box reports a
            // command.
            box->check();
            setTooltips(*box, "Object List Auto-Fit",
                        "Auto-Fit keeps objects centered in the\rpreview window. It refreshes "
                        "after\revery change to the object's geometry\ror a change in what's "
                        "selected.\r\rIf you do not see anything in the\rpreview window, turn "
                        "Auto-Fit on.");
            return box;
        }
        case 36: {
            auto button = std::make_unique<vlButton>(vlRect(0, 0, 115, 17), parent,
                                                     "Transfer Background", 36, false, nullptr);
            setTooltips(
                *button,
                "Apply the background in the Object Drawing Window as a map on the selected "
                "objects.",
                "You can use this command when tracing a background image.\r\rYou may also "
                "use the period '.' key to Transfer the Background when your mouse is in "
                "the drawing window.");
            return button;
        }
        default:
            return nullptr;
    }
}

std::unique_ptr<vlControl> makeSubControl(vlWindow* parent, const SubButton& b) {
    auto button = makePictureButton(parent, b.number, b.normal, b.down, 0);
    setTooltips(*button, b.title, b.body);
    if (b.doubleClick) button->setReportsDoubleClick(true);
    return button;
}

std::unique_ptr<vlControl> makePencilSlider(vlWindow* parent) {
    auto slider =
        std::make_unique<vlPictureSlider>(vlRect(0, 0, 34, 27), parent, 50, 1, 100, 50, false);
    slider->setPicture1(1612);
    slider->setPicture2(1613);
    slider->setPicture5(1613);
    setTooltips(*slider, "Pencil (N) - The slider determines curve tightness.",
                "Drag with the Pencil tool to draw curves.");
    return slider;
}

void setDown(vlControl* control, bool down) {
    // The cast gives null both for a null pointer and for a control of another kind, so either is
    // left alone.
    if (auto* button = dynamic_cast<vlPictureButton*>(control)) {
        if (down) {
            button->setDown();
        } else {
            button->setUp();
        }
    }
}

bool isDown(const vlControl* control) {
    const auto* button = dynamic_cast<const vlPictureButton*>(control);
    return button != nullptr && button->isDown();
}

// The safe answer while no panel registers its own: nothing to transfer.
class NoPanelHooks : public ToolShelfPanelHooks {};
NoPanelHooks gDefaultHooks;
ToolShelfPanelHooks* gHooks = nullptr;

}  // namespace lumi_tool_shelf_detail

using namespace lumi_tool_shelf_detail;

ToolShelfPanelHooks& toolShelfPanelHooks() {
    // Callers need no null test: with nothing registered they reach the default object.
    return gHooks != nullptr ? *gHooks : gDefaultHooks;
}

void setToolShelfPanelHooks(ToolShelfPanelHooks* hooks) {
    gHooks = hooks;
}

// Unlike toolShelfPanelHooks, this returns null when nothing is registered, so a caller can tell
// the difference.
ToolShelfPanelHooks* registeredToolShelfPanelHooks() {
    return gHooks;
}

// --- the number space ---

const char* LumiToolShelf::toolName(int number) {
    // Differs from stateKeyword for the gear shape alone.
    return number == kGearShape ? "" : stateKeyword(number);
}

const char* LumiToolShelf::stateKeyword(int number) {
    const NumberEntry* entry = entryOf(number);
    return entry != nullptr ? entry->keyword : "";
}

int LumiToolShelf::findToolIndex(std::string_view keyword) {
    for (const NumberEntry& entry : kNumbers) {
        if (keyword == entry.keyword) return entry.number;
    }
    // An unknown keyword is reported as -1 here, while toolIndex turns it into Tumble; callers
    // that must tell the two apart need this method.
    return -1;
}

int LumiToolShelf::toolIndex(std::string_view keyword) {
    const int number = findToolIndex(keyword);
    return number >= 0 ? number : 4;
}

int LumiToolShelf::cursorId(int number) {
    const NumberEntry* entry = entryOf(number);
    return entry != nullptr ? entry->cursor : -1;
}

// --- construction ---

LumiToolShelf::LumiToolShelf(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                             bool hasSubTools, bool fitOptionA, bool fitOptionB)
    : vlControl(bounds, parent, "Toolbar", commandId),
      hasSubTools_(hasSubTools),
      fitOptionA_(fitOptionA),
      fitOptionB_(fitOptionB) {
    // Creates the shelf's own window; the buttons follow later, one createButton call at a time.
    create();
}

LumiToolShelf::~LumiToolShelf() {
    // The controls are children of the shelf: they go before it.
    subTools_.clear();
    // Cleared second because each sub-tool entry holds a raw pointer to its main button in this
    // list.
    buttons_.clear();
}

void LumiToolShelf::addView(ToolShelfView* view) {
    // The view is borrowed and must outlive its use here. Duplicates are not filtered, so a view
    // added twice gets each call twice.
    if (view != nullptr) views_.push_back(view);
}

void LumiToolShelf::createButton(int number) {
    std::unique_ptr<vlControl> control = makeMainControl(this, number);
    if (control == nullptr) return;
    // Taken before the move, which empties the unique_ptr; the sub-tools need the address as their
    // parent.
    vlControl* made = control.get();
    buttons_.push_back(std::move(control));
    // The store must be at least as long as buttons_, since selectTool indexes it by button
    // position. It may already be longer, because setLastSubTool can grow it first.
    if (lastSubToolStore_.size() < buttons_.size()) lastSubToolStore_.resize(buttons_.size(), -1);
    // -1 means no sub-tool is remembered for this button, and a value set for the position earlier
    // is lost. Remembered sub-tools therefore have to be set after the buttons are made.
    lastSubToolStore_[buttons_.size() - 1] = -1;
    lastSubToolCount_ = buttons_.size();
    if (hasSubTools_) createSubTools(number, made);
}

void LumiToolShelf::createSubTools(int tool, vlControl* parent) {
    if (tool == 15) {
        subTools_.push_back({makePencilSlider(this), parent});
        // Stays hidden until layoutRows finds its tool current.
        subTools_.back().control->hide();
        return;
    }
    for (const SubButton& b : kSubButtons) {
        if (b.tool != tool) continue;
        if (b.number == 0) {
            // A gap is an entry without a control, so loops over subTools_ must test for null
            // before using one.
            subTools_.push_back({nullptr, parent});
            continue;
        }
        subTools_.push_back({makeSubControl(this, b), parent});
        subTools_.back().control->hide();
    }
}

void LumiToolShelf::addSeparator(int width) {
    // The gap belongs after the newest button: with three buttons made, 2 is stored. Call this
    // after a button exists and once per button at most, since layoutRows waits for each stored
    // position in turn.
    gapPositions_.push_back(static_cast<int>(buttons_.size()) - 1);
    gapWidths_.push_back(width);
}

vlControl* LumiToolShelf::findButton(int number) const {
    for (const auto& control : buttons_) {
        if (control->commandId() == number) return control.get();
    }
    return nullptr;
}

vlControl* LumiToolShelf::findSubToolButton(int number) const {
    for (const SubToolEntry& entry : subTools_) {
        if (entry.control != nullptr && entry.control->commandId() == number)
            return entry.control.get();
    }
    return nullptr;
}

// The result indexes both buttons_ and lastSubToolStore_; -1 means the shelf has no such button.
int LumiToolShelf::positionOf(int number) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i]->commandId() == number) return static_cast<int>(i);
    }
    return -1;
}

bool LumiToolShelf::enableButton(int number) {
    vlControl* control = findButton(number);
    // True is returned just when the state changes; a missing or already enabled button gives
    // false.
    if (control == nullptr || !control->isDisabled()) return false;
    control->enable();
    return true;
}

vlBackgroundChooser* LumiToolShelf::backgroundChooser() const {
    return dynamic_cast<vlBackgroundChooser*>(findButton(25));
}

// Copies the counted part alone; the store behind it may hold more slots.
std::vector<int32_t> LumiToolShelf::lastSubTools() const {
    return std::vector<int32_t>(
        lastSubToolStore_.begin(),
        lastSubToolStore_.begin() + static_cast<std::ptrdiff_t>(lastSubToolCount_));
}

void LumiToolShelf::setLastSubTool(int position, int32_t subTool) {
    if (position < 0) return;
    const auto p = static_cast<size_t>(position);
    // Slots skipped while growing become 0, which selectSubTool refuses as out of range.
    if (lastSubToolStore_.size() <= p) lastSubToolStore_.resize(p + 1, 0);
    lastSubToolStore_[p] = subTool;
    // The count follows the last position written, so a list is restored in rising order: writing
    // 0 to 5 gives a count of 6, and writing 2 afterwards would make it 3.
    lastSubToolCount_ = p + 1;
}

// --- classification ---

bool LumiToolShelf::isViewTool(int tool) const {
    // -1 stands for the current tool, here and in the tests below; for a sub-tool it stands for
    // the current sub-tool.
    if (tool == -1) tool = tool_;
    return tool >= 4 && tool <= 12;
}

bool LumiToolShelf::isEditTool(int tool, int subTool) const {
    if (tool == -1) tool = tool_;
    if (subTool == -1) subTool = subTool_;
    // View tools are ruled out first because subTool_ can still hold the sub-tool of an earlier
    // tool, say 45 after the pen, which would pass the last test.
    if (tool >= 4 && tool <= 12) return false;
    if (tool >= 14 && tool <= 16) return true;
    // Decides mainly for the selection tool: 13 with Point Selection, 44, edits, while 13 with 42
    // or 43 does not.
    return subTool >= 44 && subTool <= 54;
}

bool LumiToolShelf::isCurveTool(int tool, int subTool) const {
    if (tool == -1) tool = tool_;
    if (subTool == -1) subTool = subTool_;
    return (tool == 13 && subTool == 43) || tool == 17 ||
           (tool == 18 && (subTool == 65 || subTool == 43));
}

bool LumiToolShelf::isObjectTool(int tool, int subTool) const {
    if (tool == -1) tool = tool_;
    if (subTool == -1) subTool = subTool_;
    if ((tool == 13 && subTool == 42) || (tool == 18 && subTool == 64) || tool == 19) return true;
    // Whatever is neither a curve nor an edit tool counts as an object tool, so Tumble does too.
    return !isCurveTool(tool, subTool) && !isEditTool(tool, subTool);
}

bool LumiToolShelf::allowsDoubleClick(int tool, int) const {
    if (tool == -1) tool = tool_;
    // Ruled out in light mode and for the two zoom numbers.
    return mode_ != 3 && tool != 9 && tool != 10;
}

int LumiToolShelf::manipulatorSubject(int mode) {
    // Camera mode gives 2 and light mode 1; object mode and other values give 0.
    return mode == 0 ? 2 : mode == 3 ? 1 : 0;
}

int LumiToolShelf::manipulatorMode(int tool) {
    switch (tool) {
        case 4:
            return 0;
        case 5:
            return 1;
        case 6:
        case 7:
            return 2;
        case 8:
            return 3;
        case 9:
        case 10:
            return 4;
        case 11:
            return 6;
        case 19:
            return 7;
        default:
            // Covers the selection and drawing tools as well as unknown numbers.
            return 5;
    }
}

// --- selecting ---

bool LumiToolShelf::selectMode(int mode) {
    vlControl* control = findButton(mode);
    // Tools have buttons too, so finding one is not enough; the upper limit keeps a tool number
    // from becoming the mode.
    if (control == nullptr || mode > 3) return false;
    const bool ran = !control->isDisabled();
    // A disabled mode button leaves mode_ and the views as they were, yet the view tools below are
    // still set for the requested mode.
    if (ran) {
        for (int number = 0; number <= 3; ++number) {
            vlControl* c = findButton(number);
            // Number 2 has no button and is passed over here; disabled buttons keep their look.
            if (c == nullptr || c->isDisabled()) continue;
            if (number == mode) mode_ = mode;
            setDown(c, number == mode);
        }
        for (ToolShelfView* view : views_) {
            view->setManipulatorSubject(manipulatorSubject(mode));
            view->shelfToolChanged(false, true, true);
        }
    }
    // The view tools each mode offers; Hand, Zoom and the drawing tools stay as they are.
    struct Enabling {
        int tool;
        bool camera, object, light;
    };
    // In light mode Tumble alone of these five stays enabled; camera mode disables Scale, and
    // object mode enables them all.
    static constexpr Enabling kEnabling[] = {{4, true, true, true},
                                             {5, true, true, false},
                                             {6, true, true, false},
                                             {8, true, true, false},
                                             {11, false, true, false}};
    for (const Enabling& e : kEnabling) {
        vlControl* c = findButton(e.tool);
        if (c == nullptr) continue;
        const bool on = mode == 0 ? e.camera : mode == 3 ? e.light : e.object;
        if (on && c->isDisabled()) c->enable();
        if (!on && !c->isDisabled()) c->disable();
    }
    return ran;
}

// Makes a tool current and settles its sub-tool in two steps: the first of its row, then the
// requested or remembered one. With notify false neither the views nor the cursor are touched,
// which suits restoring a state.
bool LumiToolShelf::selectTool(int tool, int subTool, bool notify) {
    vlControl* control = findButton(tool);
    if (control == nullptr) return false;
    if (tool_ != -1) {
        const int position = positionOf(tool_);
        // The outgoing tool's sub-tool is saved before subTool_ can change. Choosing Star, then
        // the pen, then the shape tool again thus brings Star back; reselecting the current tool
        // keeps its sub-tool as well.
        if (position >= 0) lastSubToolStore_[static_cast<size_t>(position)] = subTool_;
    }
    bool result = false;
    if (tool >= 4 && tool <= 19 && !control->isDisabled()) {
        // Taken before tool_ and subTool_ change, so that the kinds can be compared afterwards.
        const bool wasEdit = isEditTool(-1, -1);
        const bool wasCurve = isCurveTool(-1, -1);
        const bool wasObject = isObjectTool(-1, -1);
        int position = -1;
        for (int number = 4; number <= 19; ++number) {
            vlControl* c = findButton(number);
            if (c == nullptr) continue;
            result = true;
            if (c->isDisabled()) continue;
            // The loop releases the other enabled tool buttons, so one at a time looks pressed
            // among them.
            if (number != tool) {
                setDown(c, false);
                continue;
            }
            tool_ = tool;
            setDown(c, true);
            position = positionOf(number);
            if (hasSubTools_) {
                for (const SubToolEntry& entry : subTools_) {
                    if (entry.parent != c || entry.control == nullptr) continue;
                    // Selects the first real entry of the row as a default; the choice made after
                    // the loop overrides it. It runs silently so that the views hear of the final
                    // state once.
                    selectSubTool(entry.control->commandId(), false);
                    break;
                }
            }
        }
        // An explicit sub-tool wins over the remembered one; if both are -1 the default from the
        // loop stands.
        int choice = subTool;
        if (choice == -1 && position >= 0)
            choice = lastSubToolStore_[static_cast<size_t>(position)];
        if (choice != -1) selectSubTool(choice, false);
        if (notify) {
            // The views are told of a change of kind just when edit, curve or object status
            // differs. Going from Pen to Tumble reports false, as a view tool leaves the drawing
            // alone.
            const bool changed = !isViewTool(tool) && (wasEdit != isEditTool(-1, -1) ||
                                                       wasCurve != isCurveTool(-1, -1) ||
                                                       wasObject != isObjectTool(-1, -1));
            for (ToolShelfView* view : views_) {
                view->setManipulatorMode(manipulatorMode(tool));
                view->shelfToolChanged(changed, true, true);
            }
        }
    }
    if (notify) updateCursor(-1, -1);
    // Needed even after the silent calls, as the second row has to follow tool_.
    relayout();
    return result;
}

bool LumiToolShelf::selectSubTool(int subTool, bool notify) {
    vlControl* control = findSubToolButton(subTool);
    bool result = false;
    // The range test keeps foreign ids out, and the button must exist and be enabled; otherwise
    // subTool_ stays unchanged. That the sub-tool belongs to tool_ is not checked, so callers
    // select the tool first.
    if (subTool >= 42 && subTool <= 66 && control != nullptr && !control->isDisabled()) {
        const int before = subTool_;
        const bool wasEdit = isEditTool(-1, -1);
        const bool wasCurve = isCurveTool(-1, -1);
        // Walks the rows of all tools, not just the current one, so a button pressed under another
        // tool is released too.
        for (const SubToolEntry& entry : subTools_) {
            if (entry.control == nullptr) continue;
            const int number = entry.control->commandId();
            if (number < 42 || number > 66) continue;
            subTool_ = subTool;
            result = true;
            if (!entry.control->isDisabled()) setDown(entry.control.get(), number == subTool);
        }
        if (notify) {
            // The two pens edit alike but build different curves: the views must hear of it.
            const bool special = (before == 45 && subTool == 49) || (before == 49 && subTool == 45);
            const bool changed =
                special || wasEdit != isEditTool(-1, -1) || wasCurve != isCurveTool(-1, -1);
            for (ToolShelfView* view : views_)
                view->shelfToolChanged(changed, true, true);
        }
    }
    if (notify) updateCursor(-1, -1);
    relayout();
    return result;
}

void LumiToolShelf::updateCursor(int tool, int subTool) {
    // A hidden or windowless shelf must not alter the shared cursor.
    if (isHidden() || isWindowless()) return;
    if (tool == -1) tool = tool_;
    if (subTool == -1) subTool = subTool_;
    int cursor = -1;
    // View tools and Split have cursors of their own; other tools take theirs from the sub-tool,
    // so the shape tool with Star gives 740.
    if ((tool >= 4 && tool <= 11) || tool == 19) {
        cursor = cursorId(tool);
    } else if (subTool >= 42 && subTool <= 65) {
        cursor = cursorId(subTool);
    }
    // A number without a cursor leaves -1, which becomes the arrow.
    plat::setCurrentCursor(cursor >= 0 ? cursor : plat::kArrowCursor);
}

// --- layout and drawing ---

void LumiToolShelf::relayout() {
    vlRect r;
    bounds(&r);
    // Setting the same bounds again sends the request through setBounds, which places the rows.
    setBounds(r);
}

void LumiToolShelf::setBounds(const vlRect& rect) {
    vlControl::setBounds(rect);
    // Without main buttons there are no sub-tools either, as createButton makes both.
    if (buttons_.empty()) return;
    layoutRows();
}

// Runs from left to right and keeps each control's own size, moving it alone. Two 24-pixel buttons
// with a 10-pixel gap between them land at 5 to 29 and 39 to 63.
void LumiToolShelf::layoutRows() {
    int x = kRowStart;
    size_t gap = 0;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        vlControl* c = buttons_[i].get();
        vlRect b;
        c->bounds(&b);
        const int bottom = c->commandId() == 29 ? kMenuSliderBottom : kMainRowBottom;
        c->setBounds(vlRect(x, bottom - b.height(), x + b.width(), bottom));
        x += b.width();
        // One cursor walks the gaps alongside the buttons, so stored positions must rise strictly;
        // a position that never matches would hold back those after it.
        if (gap < gapPositions_.size() && gapPositions_[gap] == static_cast<int>(i)) {
            x += gapWidths_[gap];
            ++gap;
        }
    }
    if (!hasSubTools_) return;
    // Only the current tool's sub-tools show, in one row below the main row; the pencil's
    // slider is wider and starts at the edge.
    x = tool_ == 15 ? 0 : kRowStart;
    // Null when the current tool has no button, and then the whole second row is hidden.
    const vlControl* current = findButton(tool_);
    for (SubToolEntry& entry : subTools_) {
        const bool mine = current != nullptr && entry.parent == current;
        if (entry.control == nullptr) {
            // Gaps of other tools take no room. In the pen row the first button spans 5 to 29, the
            // 7-pixel gap follows, and the next button starts at 36.
            if (mine) x += kSubToolGap;
            continue;
        }
        if (!mine) {
            entry.control->hide();
            continue;
        }
        vlRect b;
        entry.control->bounds(&b);
        entry.control->setBounds(
            vlRect(x, kSubToolRowBottom - b.height(), x + b.width(), kSubToolRowBottom));
        entry.control->show();
        x += b.width();
    }
}

bool LumiToolShelf::draw(vlEvent&) {
    // Paints the background when there is a window to paint on; the buttons are child controls
    // placed over it.
    if (!isWindowless() && handle() != nullptr) {
        vlPaintDevice device(this);
        drawBackground(device);
    }
    return false;
}

// --- commands ---

void LumiToolShelf::notifyOwner() {
    // The value is 0 whatever happened, so the parent learns that something changed and must read
    // the shelf's state itself.
    if (parent() != nullptr) parent()->sendCommand(commandId(), 0, kEventOther);
}

void LumiToolShelf::runBackgroundCommand(int value) {
    vlBackgroundChooser* chooser = backgroundChooser();
    if (chooser == nullptr) return;
    const std::array<float, 4> color = chooser->color();
    for (ToolShelfView* view : views_) {
        view->setShelfBackgroundColor(color);
        // With no image chosen the chooser's file is cleared, and the name is read again below
        // because this call may have changed it.
        if (chooser->imageName() == nullptr) chooser->setImageFile(nullptr, nullptr);
        const std::string* name = chooser->imageName();
        const char* viewImage = view->shelfBackgroundImageName();
        // The string comparison comes last because it needs both names to be non-null. When view
        // and chooser hold the same name, reload is false and just the picture's settings are
        // passed on.
        const bool reload = (value == vlBackgroundChooser::kImageId && name == nullptr) ||
                            viewImage == nullptr || name == nullptr || *name != viewImage;
        view->setShelfBackgroundImage(name, chooser->imagePicture(), chooser->isImageOn(),
                                      chooser->isLocked(), reload);
        view->redrawForShelf();
    }
    chooser->refresh();
}

void LumiToolShelf::runColorCommand(int value) {
    auto* slider = dynamic_cast<vlMenuSlider*>(findButton(29));
    if (slider == nullptr) return;
    switch (value) {
        case vlMenuSlider::kTopSliderId:
            // The slider works in percent and the views in fractions, so 75 becomes 0.75; true
            // selects the upper slider.
            for (ToolShelfView* view : views_)
                view->setSelectedOpacity(slider->value(true) * 0.01);
            break;
        case vlMenuSlider::kBottomSliderId:
            for (ToolShelfView* view : views_)
                view->setUnselectedOpacity(slider->value(false) * 0.01);
            break;
        case vlMenuSlider::kMenuId: {
            int32_t grid = 0;
            // Returns the scheme and fills grid with the choice of the second group.
            const int32_t scheme = slider->menu()->selectedId(&grid);
            vlBackgroundChooser* chooser = backgroundChooser();
            bool first = true;
            for (ToolShelfView* view : views_) {
                // The scheme is applied first, because the colours and opacities read below are
                // those the view holds afterwards.
                view->setShelfColorScheme(scheme);
                if (first) {
                    if (chooser != nullptr) {
                        const std::array<float, 4> c = view->shelfBackgroundColor();
                        // The first view alone supplies the chooser and sliders; the fourth
                        // component is the image opacity.
                        chooser->setColor(c[0], c[1], c[2]);
                        chooser->setImageOpacity(c[3]);
                    }
                    // The sliders show the scheme's opacities, chooser or not.
                    slider->setValue(view->selectedOpacity() * 100, true);
                    slider->setValue(view->unselectedOpacity() * 100, false);
                }
                first = false;
                view->setGridDisplay(grid == 100);
                // Hands the chooser's colour to each view in turn, so the others take over the
                // first one's background.
                if (chooser != nullptr) view->setShelfBackgroundColor(chooser->color());
                view->redrawForShelf();
            }
            break;
        }
        default:
            break;
    }
    // The slider cases do not redraw by themselves, so the views are refreshed here.
    for (ToolShelfView* view : views_)
        view->redrawForShelf();
}

// The id tells which control spoke and the value what it reports. Specific ids are tested before
// the broad tool range of 4 to 41, which would otherwise swallow Zoom, the selection tool and the
// special controls.
bool LumiToolShelf::onCommand(vlEvent& event) {
    const int id = event.id;
    const int value = event.value;
    // A change about to be made travels up unchanged, before anything else happens.
    if (value == kChangeBegins) {
        // Returns without notifyOwner, so the parent receives this message alone and can act while
        // the old state is still in place.
        if (parent() != nullptr) parent()->sendCommand(commandId(), kChangeBegins, kEventOther);
        return false;
    }
    if (id >= 0 && id <= 3) {
        selectMode(id);
    } else if (id == 9) {
        // The tool is selected on a double click too, before the views are fitted to the objects.
        selectTool(9, -1, true);
        if (value == kDoubleClick) {
            for (ToolShelfView* view : views_) {
                view->fitViewToObjects();
                view->redrawForShelf();
            }
        }
    } else if (id == 13 || (id >= 42 && id <= 44)) {
        if (id == 13) {
            selectTool(13, -1, true);
        } else {
            selectSubTool(id, true);
        }
        if (value == kDoubleClick) {
            // The commands may be absent, in which case the double click just selects the tool.
            if (SceneObjectCommands* commands = sceneObjectCommands()) {
                commands->selectAll(true, false);
                commands->selectionChanged(false);
            }
        }
    } else if (id == 20) {
        vlControl* shading = findButton(20);
        // The button's look is the only record of the shading state: it is read, inverted and
        // written back before the views get 2 for pressed or 0 for released.
        const bool down = !isDown(shading);
        setDown(shading, down);
        for (ToolShelfView* view : views_) {
            view->setShadingMode(down ? 2 : 0);
            view->redrawForShelf();
        }
    } else if (id == 25) {
        runBackgroundCommand(value);
    } else if (id == 28) {
        handleCameraViewCommand(event, false, fitOptionA_, fitOptionB_);
    } else if (id == 29) {
        runColorCommand(value);
    } else if (id == 32) {
        auto* box = dynamic_cast<vlCheckbox*>(findButton(32));
        if (multiView_ != nullptr && box != nullptr)
            multiView_->setObjectAxesDrag(box->isChecked());
    } else if (id == 34) {
        auto* box = dynamic_cast<vlCheckbox*>(findButton(34));
        // A missing checkbox counts as off.
        const bool on = box != nullptr && box->isChecked();
        for (ToolShelfView* view : views_)
            view->setAutoFit(on);
        // Turned on, the preview is framed at once: the switch is there for an empty preview.
        if (ProjectPanel* list = projectPanel(kObjectListPanel)) {
            // The refit comes before the refresh, which runs whether the switch went on or off.
            if (on) list->run(PanelStep::refitPreview, 1);
            list->run(PanelStep::refresh, 0);
        }
    } else if (id == 36) {
        toolShelfPanelHooks().transferBackground();
    } else if (id >= 4 && id <= 41) {
        selectTool(id, -1, true);
    } else if (id >= 42 && id <= 66) {
        selectSubTool(id, true);
    }
    // Reached by every command except kChangeBegins, also by an id no branch knows, so the parent
    // reads the state after the views were updated.
    notifyOwner();
    return false;
}

void LumiToolShelf::handleCameraViewCommand(vlEvent& event, bool fitAll, bool optionA,
                                            bool optionB) {
    const int32_t id = event.value;
    // A negative value is no menu choice, so the views are not even redrawn.
    if (id < 0) return;
    for (ToolShelfView* view : views_) {
        Camera* camera = view->shelfCamera();
        if (camera != nullptr) {
            // This range test keeps the subscript inside the index table.
            if (id >= kFirstStandardViewId && id <= kLastStandardViewId) {
                setCameraStandardView(camera, kStandardViewIndex[id - kFirstStandardViewId], fitAll,
                                      optionA, optionB, true);
            } else if (id == kFitId) {
                camera->frameSelection(0.1, optionA, optionB);
            }
        }
        // Runs for a view without a camera as well, and for an id that matched neither branch.
        view->redrawForShelf();
    }
}
