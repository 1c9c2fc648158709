/*
 * Builds tool shelves from lists of control numbers and checks their layout, pictures, tool and
 * sub-tool choice, cursors and what they tell the views. Commands go in through sendCommand,
 * through the select methods or, once, through a real click; the effects are read back from
 * recording views, cameras and scene commands and from the reports of the parent. A usual test
 * builds the row first, adds the views, then acts and compares the recorded texts, whose order
 * matters. Shelves are locals of a test, so they are gone before the fixture's parent and views.
 * The last two tests leave the shelf aside and check that the pictures and cursors it names can be
 * drawn.
 */
#include "app/controls/lumi_tool_shelf.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/controls/vl_background_chooser.h"
#include "app/controls/vl_picture_slider.h"
#include "platform/cursor.h"
#include "project/scene_object_commands.h"
#include "scene/camera_x.h"
#include "scene/scene_x.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_menu_slider.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/vl_cursor_pictures.h"
#include "toolkit/vl_picture.h"
#include "toolkit/vl_resource_bitmaps.h"

namespace lumi_tool_shelf_test {

// A view that records what the shelf tells it, as short texts.
class RecordingView : public ToolShelfView {
  public:
    // Subject, mode and tool changes share one list with the fit calls, so a test can check their
    // order as well as their presence.
    void setManipulatorSubject(int subject) override {
        calls.push_back("subject " + std::to_string(subject));
    }
    void setManipulatorMode(int mode) override { calls.push_back("mode " + std::to_string(mode)); }
    // The three digits are changed, take and cursor in that order: "changed 011" means that what a
    // click edits stayed the same while the other two flags were set.
    void shelfToolChanged(bool changed, bool take, bool cursor) override {
        calls.push_back(std::string("changed ") + (changed ? "1" : "0") + (take ? "1" : "0") +
                        (cursor ? "1" : "0"));
    }
    void redrawForShelf() override { ++redraws; }
    void fitViewToObjects() override { calls.push_back("fit"); }
    void setShadingMode(int mode) override { shading = mode; }
    Camera* shelfCamera() const override { return camera; }
    void setShelfBackgroundColor(const std::array<float, 4>& c) override { background = c; }
    std::array<float, 4> shelfBackgroundColor() const override { return background; }
    // An empty name is handed out as null, the way this view says that it has no image.
    const char* shelfBackgroundImageName() const override {
        return image.empty() ? nullptr : image.c_str();
    }
    // A null name clears the image. The reload flag is kept for each call, since it is the only
    // trace of whether the shelf took the view to have that image already; the picture itself is
    // ignored.
    void setShelfBackgroundImage(const std::string* name, const vlPicture*, bool on, bool,
                                 bool reload) override {
        image = name != nullptr ? *name : "";
        imageOn = on;
        reloads.push_back(reload);
    }
    // Scheme 3 gives opacities 0.5 and 0.25, any other scheme 0.9 and 0.6. The distance between
    // the two sets lets a test tell from the shelf's controls which scheme was read back.
    void setShelfColorScheme(int chosen) override {
        scheme = chosen;
        // Each scheme brings its own background and opacities.
        background = scheme == 3 ? std::array<float, 4>{0.25f, 0.25f, 0.25f, 1.0f}
                                 : std::array<float, 4>{0.75f, 0.75f, 0.75f, 1.0f};
        selected = scheme == 3 ? 0.5 : 0.9;
        unselected = scheme == 3 ? 0.25 : 0.6;
    }
    double selectedOpacity() const override { return selected; }
    double unselectedOpacity() const override { return unselected; }
    void setSelectedOpacity(double v) override { selected = v; }
    void setUnselectedOpacity(double v) override { unselected = v; }
    void setGridDisplay(bool on) override { grid = on; }
    void setAutoFit(bool on) override { autoFit = on; }

    std::vector<std::string> calls;
    std::vector<bool> reloads;
    int redraws = 0;
    // Starts at 2 to agree with the shading switch, which starts down: the first toggle gives 0,
    // the second 2 again.
    int shading = 2;
    // Borrowed, and null unless a test sets it; the tests of the views menu point it at a camera
    // of their own.
    Camera* camera = nullptr;
    std::array<float, 4> background{1, 1, 1, 1};
    std::string image;
    bool imageOn = false;
    int scheme = 1;
    double selected = 1.0;
    double unselected = 1.0;
    bool grid = false;
    bool autoFit = false;
};

// A camera that records the framing it is asked for.
class FramingCamera : public CameraX {
  public:
    using CameraX::CameraX;
    // Only records and moves nothing, so the eye stays where the shelf placed it. The margin is
    // cut to three characters: 0.1 prints as "0.100000" and is kept as "0.1". The last flag is
    // dropped.
    void frameAllObjects(double margin, bool a, bool b, bool) override {
        calls.push_back("all " + std::to_string(margin).substr(0, 3) + (a ? " 1" : " 0") +
                        (b ? "1" : "0"));
    }
    // Same text form with another first word, so a test can tell a fit to the selection from a fit
    // to the whole scene: "selection 0.1 10" is margin 0.1, a set, b not set.
    void frameSelection(double margin, bool a, bool b) override {
        calls.push_back("selection " + std::to_string(margin).substr(0, 3) + (a ? " 1" : " 0") +
                        (b ? "1" : "0"));
    }
    std::vector<std::string> calls;
};

// Stands in for the scene's commands and records the selection calls. The three empty overrides
// leave no trace, so a test cannot notice them being called.
class RecordingCommands : public SceneObjectCommands {
  public:
    void deselectAll() override { calls.push_back("deselectAll"); }
    // First digit visible, second digit top: "selectAll 10" asks for the visible objects without
    // the top flag.
    void selectAll(bool visible, bool top) override {
        calls.push_back(std::string("selectAll ") + (visible ? "1" : "0") + (top ? "1" : "0"));
    }
    void selectionChanged(bool force) override {
        calls.push_back(std::string("selectionChanged ") + (force ? "1" : "0"));
    }
    void deleteSelectedObjects(bool, bool, bool) override {}
    void resetSelectionCache() override {}
    void removeOrphanObjects() override {}
    std::vector<std::string> calls;
};

// The three shelves the panels build, control by control; -1 stands for a 10-pixel gap.
const std::vector<int> kPreviewRow = {0,  3,  1, -1, 4,  5,  6,  8,  11,
                                      -1, 13, 9, -1, 20, -1, 26, -1, 32};
// Holds thirteen controls. Their positions in this row, not counting the gaps, are the indices
// that lastSubTools and setLastSubTool work with: Arrow 0, Pen 1, Pencil 2, Corner 3, Shape 4.
const std::vector<int> kDrawingRow = {13, 14, 15, 16, 17, 18, -1, 7, 8,
                                      9,  -1, 20, -1, 25, -1, 29, 36};
const std::vector<int> kListRow = {4, 6, 8, -1, 20, -1, 28, -1, 34};

// Makes the controls and gaps in row order, since each one is placed after those before it. The
// layout is run once at the end, so the bounds a test reads are those of the finished row.
void build(LumiToolShelf& shelf, const std::vector<int>& row) {
    for (int number : row) {
        if (number < 0) {
            shelf.addSeparator(LumiToolShelf::kSeparatorWidth);
        } else {
            shelf.createButton(number);
        }
    }
    shelf.relayout();
}

// Turns the out-parameter of bounds into a return value, so a rectangle can be compared within one
// expression.
vlRect boundsOf(const vlWindow* w) {
    vlRect r;
    w->bounds(&r);
    return r;
}

// The composed tooltip begins with its title, "\r" shown as a line break.
bool startsWithTitle(const std::string& composed, std::string title) {
    for (char& ch : title)
        if (ch == '\r') ch = '\n';
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test that does not scan the rest of the text.
    return composed.rfind(title, 0) == 0;
}

// Also answers false for a null pointer and for a control that is no picture button, so lookups
// can be passed in without a check of their own.
bool isDown(const vlControl* c) {
    const auto* b = dynamic_cast<const vlPictureButton*>(c);
    return b != nullptr && b->isDown();
}

class ToolShelfTest : public ::testing::Test {
  protected:
    // Input state and cursor are global, so both are put back to a known start before each test.
    void SetUp() override {
        plat::resetInputState();
        plat::setCurrentCursor(plat::kArrowCursor);
    }
    // The recording commands are a local of the test that installs them; the global pointer must
    // not outlive them.
    void TearDown() override { setSceneObjectCommands(nullptr); }
    // Hands the shelf a command as if the control with this id had reported the value, without any
    // mouse events. For buttons, 0 is a click and 1 a double click; for menus and sliders the
    // value names the item or the part that changed.
    void command(LumiToolShelf& shelf, int id, int value) {
        shelf.sendCommand(id, value, kEventOther);
    }
    ReportingParent parent{vlRect(0, 0, 700, 80)};
    RecordingView a;
    RecordingView b;
};

// Checks the table in both directions: number to keyword and keyword back to number, plus the
// cursor, where -1 means that the number has none of its own. Several numbers may share a cursor,
// as the nine shapes do with 740.
TEST(ToolShelfNumbers, KeywordsAndCursorsOfEveryNumber) {
    struct Case {
        int number;
        const char* keyword;
        int cursor;
    };
    const Case cases[] = {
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
    for (const Case& c : cases) {
        EXPECT_STREQ(LumiToolShelf::stateKeyword(c.number), c.keyword) << c.number;
        // Holds for the gear too: "GearShape" is found as 63 although toolName gives no text for
        // 63.
        EXPECT_EQ(LumiToolShelf::toolIndex(c.keyword), c.number) << c.keyword;
        EXPECT_EQ(LumiToolShelf::cursorId(c.number), c.cursor) << c.number;
        // The gear has no keyword: only the saved states name it.
        EXPECT_STREQ(LumiToolShelf::toolName(c.number), c.number == 63 ? "" : c.keyword)
            << c.number;
    }
    // The other controls and numbers outside the space have no keyword.
    for (int number : {20, 25, 41, -1, 67, 10522}) {
        EXPECT_STREQ(LumiToolShelf::toolName(number), "") << number;
        EXPECT_STREQ(LumiToolShelf::stateKeyword(number), "") << number;
    }
    // Unknown text, case differences and the empty text fall back to Tumble; findToolIndex says so.
    for (const char* text : {"", "tumble", "SPLIT", "Square", "NoSuchTool"}) {
        // Keywords match only as a whole and in their exact case: "Square" is not taken for
        // "SquareShape". Because 4 is also the right answer for "Tumble", a caller that must
        // notice unknown text needs findToolIndex and its -1.
        EXPECT_EQ(LumiToolShelf::toolIndex(text), 4) << text;
        EXPECT_EQ(LumiToolShelf::findToolIndex(text), -1) << text;
    }
}

TEST(ToolShelfNumbers, ManipulatorSubjectsAndModes) {
    // Pairs of mode and subject: Camera gives 2, Light 1, Object 0. Numbers that are no mode, such
    // as -1 and 7, fall back to 0.
    const int subjects[][2] = {{0, 2}, {1, 0}, {2, 0}, {3, 1}, {-1, 0}, {7, 0}};
    for (const auto& s : subjects)
        EXPECT_EQ(LumiToolShelf::manipulatorSubject(s[0]), s[1]) << s[0];
    // Pairs of tool and manipulator mode. Track and Hand share 2, Zoom and ZoomOut share 4, and 5
    // is the answer for whatever has no mode of its own, including the drawing tools, sub-tool
    // numbers and -1.
    const int modes[][2] = {{4, 0},  {5, 1},  {6, 2},  {7, 2},  {8, 3},  {9, 4},  {10, 4},
                            {11, 6}, {19, 7}, {12, 5}, {13, 5}, {17, 5}, {-1, 5}, {42, 5}};
    for (const auto& m : modes)
        EXPECT_EQ(LumiToolShelf::manipulatorMode(m[0]), m[1]) << m[0];
}

// The four classes are not exclusive, so each one is checked for every pair: 17/44 counts as edit
// and curve, 19/44 as edit and object. With a view tool the sub-tool has no say: 4/44 is no edit
// tool although 13/44 is one.
TEST_F(ToolShelfTest, ClassificationOfToolAndSubToolPairs) {
    LumiToolShelf shelf(vlRect(0, 0, 600, 70), &parent, 1, true, false, false);
    struct Case {
        int tool, sub;
        bool view, edit, curve, object;
    };
    const Case cases[] = {
        {4, 44, true, false, false, true},   {12, 50, true, false, false, true},
        {13, 42, false, false, false, true}, {13, 43, false, false, true, false},
        {13, 44, false, true, false, false}, {14, 45, false, true, false, false},
        {15, 50, false, true, false, false}, {16, 52, false, true, false, false},
        {17, 55, false, false, true, false}, {17, 44, false, true, true, false},
        {18, 64, false, false, false, true}, {18, 65, false, false, true, false},
        {18, 43, false, false, true, false}, {19, 66, false, false, false, true},
        {19, 44, false, true, false, true},  {3, 54, false, true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shelf.isViewTool(c.tool), c.view) << c.tool << "/" << c.sub;
        EXPECT_EQ(shelf.isEditTool(c.tool, c.sub), c.edit) << c.tool << "/" << c.sub;
        EXPECT_EQ(shelf.isCurveTool(c.tool, c.sub), c.curve) << c.tool << "/" << c.sub;
        EXPECT_EQ(shelf.isObjectTool(c.tool, c.sub), c.object) << c.tool << "/" << c.sub;
    }
    // -1 stands for the current values: a new shelf is in Tumble with ObjectSelect.
    EXPECT_EQ(shelf.currentMode(), 0);
    EXPECT_EQ(shelf.currentTool(), 4);
    EXPECT_EQ(shelf.currentSubTool(), 42);
    EXPECT_TRUE(shelf.isViewTool(-1));
    EXPECT_TRUE(shelf.isObjectTool(-1, -1));
    // Each -1 is filled in separately: 13 with the current sub-tool 42 is an object pair, and the
    // current tool 4 with 44 is a view tool, so neither one edits points.
    EXPECT_TRUE(shelf.isEditTool(13, -1) == false && shelf.isEditTool(-1, 44) == false);
    // Double clicks: never in Light mode nor with the zoom tools.
    EXPECT_TRUE(shelf.allowsDoubleClick(4, -1));
    // The tool asked about is given, so the answer does not depend on Tumble being current; the -1
    // leaves the mode at the shelf's own, here Camera.
    EXPECT_FALSE(shelf.allowsDoubleClick(9, -1));
    EXPECT_FALSE(shelf.allowsDoubleClick(10, -1));
}

// Compares exact rectangles for the three kinds of shelf. Buttons are 24 wide and start at x 5, so
// the first three end at 5 + 3 * 24 = 77 and the 10-pixel gap puts Tumble at 87.
TEST_F(ToolShelfTest, EachShelfLaysItsRowOutWithItsGaps) {
    struct Place {
        int number, left, top, right, bottom;
    };
    LumiToolShelf preview(vlRect(5, 5, 700, 36), &parent, 1, false, false, false);
    build(preview, kPreviewRow);
    // The row asks for 26, but the control is found under 25. It is 83 wide and begins above the
    // buttons, at y 1 instead of 7, while its lower edge stays on their line at 29.
    const Place previewPlaces[] = {
        {0, 5, 7, 29, 29},      {3, 29, 7, 53, 29},   {1, 53, 7, 77, 29},    {4, 87, 7, 111, 29},
        {5, 111, 7, 135, 29},   {6, 135, 7, 159, 29}, {8, 159, 7, 183, 29},  {11, 183, 7, 207, 29},
        {13, 217, 7, 241, 29},  {9, 241, 7, 265, 29}, {20, 275, 7, 299, 29}, {25, 309, 1, 392, 29},
        {32, 402, 12, 552, 29},
    };
    for (const Place& p : previewPlaces) {
        vlControl* c = preview.findButton(p.number);
        ASSERT_NE(c, nullptr) << p.number;
        EXPECT_TRUE(boundsOf(c).equals(vlRect(p.left, p.top, p.right, p.bottom))) << p.number;
    }
    // Eighteen entries in the row less five gaps leave thirteen: separators are not counted as
    // buttons.
    EXPECT_EQ(preview.buttons().size(), 13u);
    // Arrow is in this row too, but a shelf built with the first flag off makes no sub-tool
    // controls for it.
    EXPECT_EQ(preview.findSubToolButton(42), nullptr);

    LumiToolShelf drawing(vlRect(5, 5, 700, 70), &parent, 1, true, true, true);
    build(drawing, kDrawingRow);
    // No gap stands between 29 and 36 in this row, so 36 starts at 466, right where 29 ends.
    const Place drawingPlaces[] = {
        {13, 5, 7, 29, 29},    {18, 125, 7, 149, 29}, {7, 159, 7, 183, 29},  {9, 207, 7, 231, 29},
        {20, 241, 7, 265, 29}, {25, 275, 1, 358, 29}, {29, 368, 5, 466, 36}, {36, 466, 12, 581, 29},
    };
    for (const Place& p : drawingPlaces) {
        vlControl* c = drawing.findButton(p.number);
        ASSERT_NE(c, nullptr) << p.number;
        EXPECT_TRUE(boundsOf(c).equals(vlRect(p.left, p.top, p.right, p.bottom))) << p.number;
    }

    LumiToolShelf list(vlRect(5, 5, 700, 36), &parent, 1, false, true, false);
    build(list, kListRow);
    // The menu is 60 wide: it starts at 121, ten pixels after the shading switch ends at 111, and
    // ends at 181. The next gap puts the check box at 191.
    EXPECT_TRUE(boundsOf(list.findButton(28)).equals(vlRect(121, 12, 181, 29)));
    EXPECT_TRUE(boundsOf(list.findButton(34)).equals(vlRect(191, 12, 251, 29)));
    // A number without a control of its own makes nothing.
    for (int number : {2, 10, 12, 19, 21, 42, 66})
        list.createButton(number);
    // Still the six controls of the row: the seven numbers tried above add neither a button nor an
    // empty place.
    EXPECT_EQ(list.buttons().size(), 6u);
}

TEST_F(ToolShelfTest, ControlsCarryTheirPicturesTooltipsAndFirstStates) {
    LumiToolShelf shelf(vlRect(5, 5, 700, 70), &parent, 1, true, true, true);
    // A mixed row that none of the panels uses, chosen so that one shelf holds every control the
    // checks below look up.
    build(shelf, {0, 3, 1, 4, 5, 9, 13, 14, 15, 17, 20, 29, 34});
    struct Pictures {
        int number, normal, down, disabled;
        const char* title;
    };
    // Picture ids for the normal, down and disabled state; 0 means that the button has no picture
    // for that state.
    const Pictures cases[] = {
        {0, 104, 103, 356, "Camera Mode (C)"},
        {1, 109, 107, 0, "Object Mode (O)"},
        {3, 110, 108, 312, "Light Mode (L)"},
        {4, 127, 115, 128, "Tumble (T)"},
        {9, 170, 190, 316, "Zoom (Z) Hold Option/Alt to zoom out"},
        {13, 1600, 20627, 0, "Selection Tools (V)\rRepeat V to cycle through sub-tools"},
        {20, 208, 1021, 0, "Click to change Shading Mode"},
    };
    for (const Pictures& p : cases) {
        auto* button = dynamic_cast<vlPictureButton*>(shelf.findButton(p.number));
        // Stops the test before the button is used: the cast gives null for a missing control as
        // well as for one of another type.
        ASSERT_NE(button, nullptr) << p.number;
        EXPECT_EQ(button->pictureIdAt(vlPictureButton::kNormal), p.normal) << p.number;
        EXPECT_EQ(button->pictureIdAt(vlPictureButton::kDown), p.down) << p.number;
        EXPECT_EQ(button->pictureIdAt(vlPictureButton::kDisabled), p.disabled) << p.number;
        EXPECT_TRUE(startsWithTitle(button->tooltipText(), p.title)) << p.number;
    }
    // The pressed picture is the down one, except on the shading switch.
    EXPECT_EQ(
        dynamic_cast<vlPictureButton*>(shelf.findButton(4))->pictureIdAt(vlPictureButton::kPressed),
        115);
    // The shading switch has no pressed picture of its own, so its entry is 0 rather than a repeat
    // of the down picture.
    EXPECT_EQ(dynamic_cast<vlPictureButton*>(shelf.findButton(20))
                  ->pictureIdAt(vlPictureButton::kPressed),
              0);
    // Tumble and the shading switch start down; double clicks report on Zoom and the selection
    // tools only.
    EXPECT_TRUE(isDown(shelf.findButton(4)));
    EXPECT_TRUE(isDown(shelf.findButton(20)));
    EXPECT_FALSE(isDown(shelf.findButton(5)));
    for (int number : {9, 13})
        EXPECT_TRUE(dynamic_cast<vlPictureButton*>(shelf.findButton(number))->reportsDoubleClick());
    EXPECT_FALSE(dynamic_cast<vlPictureButton*>(shelf.findButton(14))->reportsDoubleClick());
    // Sub-tool controls are kept apart from the row and have a lookup of their own; findButton is
    // for the numbers of the row.
    for (int number : {42, 43, 44})
        EXPECT_TRUE(
            dynamic_cast<vlPictureButton*>(shelf.findSubToolButton(number))->reportsDoubleClick());
    // The pencil's sub-tool is its tightness slider, 1 to 100 at 50.
    auto* pencil = dynamic_cast<vlPictureSlider*>(shelf.findSubToolButton(50));
    // The cast doubles as the type check: the pencil's control has to be a slider, not a picture
    // button like the other sub-tools.
    ASSERT_NE(pencil, nullptr);
    EXPECT_EQ(pencil->value(), 50);
    EXPECT_EQ(pencil->minimum(), 1);
    EXPECT_EQ(pencil->maximum(), 100);
    // Gear has a control; the hidden variants 51 and 65 have none.
    EXPECT_NE(shelf.findSubToolButton(63), nullptr);
    EXPECT_EQ(shelf.findSubToolButton(51), nullptr);
    // The colour menu: Medium and Show Grid chosen; Auto-Fit checked.
    auto* colors = dynamic_cast<vlMenuSlider*>(shelf.findButton(29));
    ASSERT_NE(colors, nullptr);
    int32_t grid = 0;
    // The menu has two independent choices. The scheme comes back as the result and the grid item
    // through the pointer: 1 and 100 here.
    EXPECT_EQ(colors->menu()->selectedId(&grid), 1);
    EXPECT_EQ(grid, 100);
    // The argument picks the slider: true is the top one, which holds the opacity of selected
    // objects in percent.
    EXPECT_EQ(colors->value(true), 100);
    EXPECT_TRUE(dynamic_cast<vlCheckbox*>(shelf.findButton(34))->isChecked());
}

TEST_F(ToolShelfTest, LightModeTakesTheCameraToolsAwayUntilAnotherModeComes) {
    LumiToolShelf shelf(vlRect(5, 5, 700, 36), &parent, 1, false, false, false);
    build(shelf, kPreviewRow);
    shelf.addView(&a);
    // A null view is ignored, as the count of two below shows, so a caller may pass on a view that
    // it does not have.
    shelf.addView(nullptr);
    shelf.addView(&b);
    EXPECT_EQ(shelf.views().size(), 2u);
    // Camera mode offers no Scale.
    EXPECT_TRUE(shelf.selectMode(0));
    EXPECT_TRUE(shelf.findButton(11)->isDisabled());
    EXPECT_TRUE(shelf.selectTool(5, -1, true));
    EXPECT_EQ(shelf.currentTool(), 5);

    a.calls.clear();
    EXPECT_TRUE(shelf.selectMode(3));
    EXPECT_EQ(shelf.currentMode(), 3);
    // The subject comes before the change notice. The whole list is compared, so it also shows
    // that no "mode" text is sent: entering Light mode leaves the tool as it was.
    EXPECT_EQ(a.calls, (std::vector<std::string>{"subject 1", "changed 011"}));
    EXPECT_TRUE(isDown(shelf.findButton(3)));
    EXPECT_FALSE(isDown(shelf.findButton(0)));
    for (int number : {5, 6, 8, 11})
        EXPECT_TRUE(shelf.findButton(number)->isDisabled()) << number;
    EXPECT_FALSE(shelf.findButton(4)->isDisabled());
    EXPECT_FALSE(shelf.findButton(9)->isDisabled());
    // A disabled tool cannot be chosen: the tool stays.
    EXPECT_FALSE(shelf.selectTool(6, -1, true));
    // Roll stays current although its own button is disabled in Light mode; disabling a control
    // does not choose another tool.
    EXPECT_EQ(shelf.currentTool(), 5);

    EXPECT_TRUE(shelf.selectMode(1));
    for (int number : {5, 6, 8, 11})
        EXPECT_FALSE(shelf.findButton(number)->isDisabled()) << number;
    EXPECT_TRUE(shelf.selectTool(6, -1, true));
    EXPECT_EQ(b.calls.back(), "changed 011");
    // The manipulator mode is sent before the change notice, so a view already has the new mode
    // when it hears of the change. Track's mode is 2.
    EXPECT_EQ(b.calls[b.calls.size() - 2], "mode 2");
    // Modes without a control, and numbers past the modes, are refused.
    EXPECT_FALSE(shelf.selectMode(2));
    EXPECT_FALSE(shelf.selectMode(4));
    EXPECT_EQ(shelf.currentMode(), 1);
    // A disabled mode control still applies the enabling of the mode asked for.
    shelf.findButton(3)->disable();
    EXPECT_FALSE(shelf.selectMode(3));
    EXPECT_EQ(shelf.currentMode(), 1);
    EXPECT_TRUE(shelf.findButton(5)->isDisabled());
    // Drawing tools and ZoomOut have no control here.
    EXPECT_FALSE(shelf.selectTool(14, -1, true));
    EXPECT_FALSE(shelf.selectTool(10, -1, true));
    // Returns true only if the call changed something. Roll was left disabled by the refused
    // change to Light mode, so the first call succeeds and the second finds it enabled already;
    // Pen has no control on this shelf.
    EXPECT_TRUE(shelf.enableButton(5));
    EXPECT_FALSE(shelf.enableButton(5));
    EXPECT_FALSE(shelf.enableButton(14));
}

// Walks from tool to tool and back to show where the sub-tool comes from: an explicit one first,
// then the one remembered for the tool, then the tool's first.
TEST_F(ToolShelfTest, EachToolKeepsItsOwnSubTool) {
    LumiToolShelf shelf(vlRect(5, 5, 700, 70), &parent, 1, true, true, true);
    build(shelf, kDrawingRow);
    shelf.addView(&a);
    EXPECT_TRUE(shelf.selectTool(14, -1, true));
    EXPECT_EQ(shelf.currentSubTool(), 45);  // a first visit starts at the first sub-tool
    EXPECT_TRUE(shelf.selectSubTool(46, true));
    EXPECT_TRUE(isDown(shelf.findSubToolButton(46)));
    EXPECT_FALSE(isDown(shelf.findSubToolButton(45)));
    EXPECT_TRUE(shelf.selectTool(13, -1, true));
    EXPECT_EQ(shelf.currentSubTool(), 42);
    EXPECT_TRUE(shelf.selectTool(14, -1, true));
    // Coming back to Pen gives 46, the sub-tool chosen before leaving it, and not the 45 of the
    // first visit.
    EXPECT_EQ(shelf.currentSubTool(), 46);
    EXPECT_TRUE(shelf.selectTool(17, -1, true));
    EXPECT_EQ(shelf.currentSubTool(), 55);
    // A given sub-tool wins over the remembered one.
    EXPECT_TRUE(shelf.selectTool(14, 48, true));
    EXPECT_EQ(shelf.currentSubTool(), 48);
    EXPECT_TRUE(isDown(shelf.findButton(14)));
    EXPECT_FALSE(isDown(shelf.findButton(17)));
    // The row positions keep them: Arrow 0, Pen 1, ..., Shape 4.
    const std::vector<int32_t> last = shelf.lastSubTools();
    // One entry for each control of the row, including those without sub-tools. The index is the
    // control's position, not its tool number, so another row order gives other indices.
    ASSERT_EQ(last.size(), shelf.buttons().size());
    EXPECT_EQ(last[0], 42);
    EXPECT_EQ(last[4], 55);
    // A sub-tool is stored as given, even one of another tool.
    EXPECT_TRUE(shelf.selectSubTool(58, false));
    EXPECT_EQ(shelf.currentTool(), 14);
    EXPECT_EQ(shelf.currentSubTool(), 58);
    // Outside the sub-tools, or without a control, nothing changes.
    EXPECT_FALSE(shelf.selectSubTool(51, true));
    EXPECT_FALSE(shelf.selectSubTool(7, true));
    EXPECT_EQ(shelf.currentSubTool(), 58);
}

TEST_F(ToolShelfTest, ViewsHearWhenWhatAClickEditsChanges) {
    LumiToolShelf shelf(vlRect(5, 5, 700, 70), &parent, 1, true, true, true);
    build(shelf, kDrawingRow);
    shelf.addView(&a);
    struct Step {
        int tool, sub;
        const char* heard;
    };
    // Arrow/ObjectSelect to Pen (an edit tool), pen to auto pen (both edit, yet the views must
    // build other curves), to Shape (curves), back to the view tool Hand (never "changed").
    const Step steps[] = {
        {14, -1, "changed 111"}, {-1, 49, "changed 111"}, {-1, 45, "changed 111"},
        {-1, 46, "changed 011"}, {17, -1, "changed 111"}, {7, -1, "changed 011"},
    };
    for (const Step& s : steps) {
        a.calls.clear();
        // A tool of -1 in a step means that only the sub-tool changes.
        if (s.tool >= 0) {
            shelf.selectTool(s.tool, s.sub, true);
        } else {
            shelf.selectSubTool(s.sub, true);
        }
        ASSERT_FALSE(a.calls.empty());
        // Only the last text is compared, since choosing a tool may send its manipulator mode
        // first.
        EXPECT_EQ(a.calls.back(), s.heard) << s.tool << "/" << s.sub;
    }
    // Without notify the views hear nothing.
    a.calls.clear();
    shelf.selectTool(13, -1, false);
    shelf.selectSubTool(44, false);
    EXPECT_TRUE(a.calls.empty());
}

TEST_F(ToolShelfTest, OnlyTheCurrentToolsSubToolsShowInTheSecondRow) {
    LumiToolShelf shelf(vlRect(5, 5, 700, 70), &parent, 1, true, true, true);
    build(shelf, kDrawingRow);
    shelf.selectTool(15, -1, true);
    vlControl* pencil = shelf.findSubToolButton(50);
    EXPECT_FALSE(pencil->isHidden());
    // The slider has a place of its own, 34 by 27 pixels at the left edge, unlike the 24 by 22
    // buttons that begin at x 5 and y 43.
    EXPECT_TRUE(boundsOf(pencil).equals(vlRect(0, 38, 34, 65)));
    EXPECT_TRUE(shelf.findSubToolButton(55)->isHidden());

    shelf.selectTool(17, -1, true);
    EXPECT_TRUE(pencil->isHidden());
    int x = 5;
    // The nine shapes stand side by side without gaps, so the last one begins at 5 + 8 * 24 = 197.
    for (int number = 55; number <= 63; ++number) {
        vlControl* c = shelf.findSubToolButton(number);
        EXPECT_FALSE(c->isHidden()) << number;
        EXPECT_TRUE(boundsOf(c).equals(vlRect(x, 43, x + 24, 65))) << number;
        x += 24;
    }
    for (int number : {42, 45, 52, 64})
        EXPECT_TRUE(shelf.findSubToolButton(number)->isHidden()) << number;

    // The pen row has its two gaps: Bezier | Auto | Add, Subtract, Convert.
    shelf.selectTool(14, -1, true);
    // The gaps in this row are 7 pixels, narrower than those of the first row: 45 ends at 5 + 24 =
    // 29 and 49 begins at 36, then 49 ends at 60 and 46 begins at 67.
    const int penLefts[][2] = {{45, 5}, {49, 36}, {46, 67}, {47, 91}, {48, 115}};
    for (const auto& p : penLefts)
        EXPECT_EQ(boundsOf(shelf.findSubToolButton(p[0])).left(), p[1]) << p[0];
    // A view tool shows no sub-tools at all.
    shelf.selectTool(8, -1, true);
    for (int number : {45, 49, 46})
        EXPECT_TRUE(shelf.findSubToolButton(number)->isHidden()) << number;
}

TEST_F(ToolShelfTest, ARestoredShorterListLeavesTheLaterEntriesStored) {
    LumiToolShelf shelf(vlRect(5, 5, 700, 70), &parent, 1, true, true, true);
    build(shelf, kDrawingRow);
    // -1 marks a tool that has not been visited yet; choosing such a tool starts at its first
    // sub-tool.
    EXPECT_EQ(shelf.lastSubTools(), std::vector<int32_t>(shelf.buttons().size(), -1));
    shelf.setLastSubTool(4, 60);  // Shape
    shelf.setLastSubTool(0, 44);
    shelf.setLastSubTool(1, 47);
    // Each call sets the visible length to one past its own index: 5 after position 4, then 1,
    // then 2. So entries have to be restored in rising order if the whole list is to show.
    EXPECT_EQ(shelf.lastSubTools(), (std::vector<int32_t>{44, 47}));
    // Shape, beyond the restored count, still keeps its stored sub-tool.
    shelf.selectTool(17, -1, true);
    EXPECT_EQ(shelf.currentSubTool(), 60);
    shelf.selectTool(14, -1, true);
    // Pen sits at position 1, so it takes up the 47 restored there.
    EXPECT_EQ(shelf.currentSubTool(), 47);
    // Far past the row: the list grows, the new entries in between are 0.
    shelf.setLastSubTool(14, 42);
    const std::vector<int32_t> grown = shelf.lastSubTools();
    // Index 14 needs 15 entries, two more than the row has controls. The new entry at 13 is 0, not
    // the -1 of a tool that was not visited.
    ASSERT_EQ(grown.size(), 15u);
    EXPECT_EQ(grown[13], 0);
    EXPECT_EQ(grown[14], 42);
}

TEST_F(ToolShelfTest, CursorsFollowTheToolOrItsSubTool) {
    LumiToolShelf shelf(vlRect(5, 5, 700, 70), &parent, 1, true, true, true);
    build(shelf, kDrawingRow);
    struct Case {
        int tool, sub, cursor;
    };
    // The tool's own cursor wins over that of the sub-tool: 9/44 shows 764. A tool without one
    // takes the sub-tool's, as 12/44 shows 702. If neither has one, or the sub-tool number is out
    // of range as 70 is, the arrow is shown.
    const Case cases[] = {
        {12, 44, 702}, {9, 44, 764},  {13, 66, plat::kArrowCursor}, {19, 42, 770}, {4, 55, 762},
        {17, 63, 740}, {15, 51, 721}, {13, 70, plat::kArrowCursor},
    };
    for (const Case& c : cases) {
        // A marker that no cursor in the table uses, so a cursor left untouched can be told from
        // one that was set.
        plat::setCurrentCursor(12345);
        shelf.updateCursor(c.tool, c.sub);
        EXPECT_EQ(plat::currentCursor(), c.cursor) << c.tool << "/" << c.sub;
    }
    // -1 takes the current pair; selecting with notify shows it.
    shelf.selectTool(14, 47, true);
    // The choice with notify has set the cursor already, with no call to updateCursor in between:
    // Pen has none of its own, so sub-tool 47 decides.
    EXPECT_EQ(plat::currentCursor(), 712);
    // A hidden shelf, or one without a window of its own, leaves the cursor alone.
    plat::setCurrentCursor(12345);
    shelf.hide();
    shelf.updateCursor(4, -1);
    EXPECT_EQ(plat::currentCursor(), 12345);
    LumiToolShelf windowless(vlRect(0, 0, 100, 36), &parent, 1, false, false, false);
    // The shelf is not hidden here, so the missing window is the only reason for the cursor to
    // stay as it was.
    windowless.setWindowless(true);
    windowless.updateCursor(4, -1);
    EXPECT_EQ(plat::currentCursor(), 12345);
}

TEST_F(ToolShelfTest, ClicksAndDoubleClicksOnZoomAndSelection) {
    RecordingCommands commands;
    setSceneObjectCommands(&commands);
    // Command id 7 instead of the usual 1, so the reports below can be recognised as the shelf's
    // own.
    LumiToolShelf shelf(vlRect(5, 5, 700, 70), &parent, 7, true, true, true);
    build(shelf, kDrawingRow);
    shelf.addView(&a);
    shelf.addView(&b);
    command(shelf, 9, 0);
    EXPECT_EQ(shelf.currentTool(), 9);
    EXPECT_EQ(std::count(a.calls.begin(), a.calls.end(), "fit"), 0);
    // The double click arrives after the single click that chose Zoom, as it would from the mouse.
    // It fits every view once, where the click alone fits none.
    command(shelf, 9, 1);
    EXPECT_EQ(std::count(a.calls.begin(), a.calls.end(), "fit"), 1);
    EXPECT_EQ(std::count(b.calls.begin(), b.calls.end(), "fit"), 1);
    // Every command ends with the owner hearing of it.
    EXPECT_EQ(parent.reports, (std::vector<std::string>{"7=0", "7=0"}));

    command(shelf, 14, 1);  // a double click on Pen only selects the pen
    EXPECT_EQ(shelf.currentTool(), 14);
    EXPECT_TRUE(commands.calls.empty());
    command(shelf, 42, 0);
    EXPECT_EQ(shelf.currentSubTool(), 42);
    EXPECT_TRUE(commands.calls.empty());
    command(shelf, 42, 1);
    // The selection is made first and announced after. The plain click on 42 just above made
    // neither call.
    EXPECT_EQ(commands.calls, (std::vector<std::string>{"selectAll 10", "selectionChanged 0"}));
    command(shelf, 13, 1);
    EXPECT_EQ(shelf.currentTool(), 13);
    // A double click on Arrow itself does the same as one on its sub-tool, adding two more calls
    // to the first two.
    EXPECT_EQ(commands.calls.size(), 4u);
    // A change about to be made reaches the owner unchanged, and nothing else happens.
    parent.reports.clear();
    command(shelf, 17, vlControl::kChangeBegins);
    EXPECT_EQ(shelf.currentTool(), 13);
    EXPECT_EQ(parent.reports, (std::vector<std::string>{"7=-12345"}));
}

// Goes the whole way from the mouse through the button to the shelf, which the tests that use
// command skip. One click must give one round of view calls and one report to the owner.
TEST_F(ToolShelfTest, ARealClickOnAButtonChoosesItsTool) {
    LumiToolShelf shelf(vlRect(5, 5, 700, 36), &parent, 1, false, false, false);
    build(shelf, kPreviewRow);
    shelf.addView(&a);
    vlControl* dolly = shelf.findButton(8);
    vlEvent e = mouseAt(dolly, 10, 10);
    dolly->onMouseDown(e);
    dolly->onMouseUp(e);
    EXPECT_EQ(shelf.currentTool(), 8);
    EXPECT_TRUE(isDown(dolly));
    EXPECT_FALSE(isDown(shelf.findButton(4)));
    // Mode 3 is the manipulator mode of Dolly, not the tool number 8.
    EXPECT_EQ(a.calls, (std::vector<std::string>{"mode 3", "changed 011"}));
    EXPECT_EQ(parent.reports, (std::vector<std::string>{"1=0"}));
}

TEST_F(ToolShelfTest, TheShadingSwitchTogglesEveryViewsShading) {
    LumiToolShelf shelf(vlRect(5, 5, 700, 36), &parent, 1, false, false, false);
    build(shelf, kPreviewRow);
    shelf.addView(&a);
    shelf.addView(&b);
    command(shelf, 20, 0);
    // The switch starts down with shading 2, so the first command lifts it and sets 0. Both views
    // take the state of the one switch rather than each toggling its own.
    EXPECT_FALSE(isDown(shelf.findButton(20)));
    EXPECT_EQ(a.shading, 0);
    EXPECT_EQ(b.shading, 0);
    command(shelf, 20, 0);
    EXPECT_TRUE(isDown(shelf.findButton(20)));
    EXPECT_EQ(a.shading, 2);
    // One redraw for each of the two toggles; the views do not redraw by themselves when the
    // shading is set.
    EXPECT_EQ(b.redraws, 2);
}

TEST_F(ToolShelfTest, TheViewsMenuPlacesOrFitsEveryCamera) {
    SceneX scene;
    // Two cameras, one for each view, show that a menu choice reaches every view and not just the
    // first. The shelf is declared after them, so it is destroyed before them.
    FramingCamera camA(&scene, "a");
    FramingCamera camB(&scene, "b");
    a.camera = &camA;
    b.camera = &camB;
    LumiToolShelf shelf(vlRect(5, 5, 700, 36), &parent, 1, false, true, false);
    build(shelf, kListRow);
    shelf.addView(&a);
    shelf.addView(&b);
    auto* menu = dynamic_cast<vlMenu*>(shelf.findButton(28));
    ASSERT_NE(menu, nullptr);
    std::string text;
    ASSERT_TRUE(menu->textOfId(10523, &text));
    EXPECT_EQ(text, "Fit All");
    EXPECT_EQ(menu->indexOfId(10512), 0);
    // The standard views have consecutive ids, so the last one stands at 10521 - 10512 = 9.
    EXPECT_EQ(menu->indexOfId(10521), 9);

    // "Front" places every camera at the front view and fits it to the selection.
    command(shelf, 28, 10512);
    EXPECT_EQ(camA.calls, (std::vector<std::string>{"selection 0.1 10"}));
    EXPECT_EQ(camB.calls, (std::vector<std::string>{"selection 0.1 10"}));
    // The front view puts the eye 500 away on the z axis. The fit that follows is only recorded by
    // this camera, so the distance can be read unchanged.
    EXPECT_NEAR(camA.eye().z, 500, 1e-9);
    // "Right" is standard view 1, "Back" 8.
    command(shelf, 28, 10518);
    EXPECT_NEAR(camA.eye().x, 500, 1e-9);
    // "Fit All" (10523) fits the selection; 10522 is no item of this menu and does nothing.
    camA.calls.clear();
    command(shelf, 28, 10523);
    // Despite the item's text, the recorded call is the one for the selection; a fit to the whole
    // scene would read "all" instead.
    EXPECT_EQ(camA.calls, (std::vector<std::string>{"selection 0.1 10"}));
    camA.calls.clear();
    command(shelf, 28, 10522);
    EXPECT_TRUE(camA.calls.empty());
    // No item chosen changes nothing.
    camA.calls.clear();
    command(shelf, 28, -1);
    EXPECT_TRUE(camA.calls.empty());
}

TEST_F(ToolShelfTest, TheColourMenuResetsBackgroundsAndOpacitiesFromTheFirstView) {
    LumiToolShelf shelf(vlRect(5, 5, 700, 70), &parent, 1, true, true, true);
    build(shelf, kDrawingRow);
    shelf.addView(&a);
    shelf.addView(&b);
    auto* colors = dynamic_cast<vlMenuSlider*>(shelf.findButton(29));
    vlBackgroundChooser* chooser = shelf.backgroundChooser();
    ASSERT_NE(chooser, nullptr);
    // Gives the two views different states, so the checks below can tell which one the shelf reads
    // its values from.
    b.setShelfColorScheme(1);       // b alone would say light grey
    colors->menu()->selectId(3);    // Dark
    // Scheme and grid are separate groups of one menu: choosing 101 leaves the chosen scheme 3 in
    // place, and one command applies both.
    colors->menu()->selectId(101);  // Hide Grid
    command(shelf, 29, vlMenuSlider::kMenuId);
    EXPECT_EQ(a.scheme, 3);
    EXPECT_EQ(b.scheme, 3);
    EXPECT_FALSE(a.grid);
    // The chooser takes the grey that the scheme brought to the first view, so the shelf has to
    // set the scheme before it reads the background back.
    EXPECT_NEAR(chooser->color()[0], 0.25f, 1e-3);
    EXPECT_NEAR(b.background[0], 0.25f, 1e-3);
    // Views hold opacities from 0 to 1, the sliders show percent: 0.5 becomes 50 on the top slider
    // and 0.25 becomes 25 on the bottom one.
    EXPECT_NEAR(colors->value(true), 50, 1e-9);
    EXPECT_NEAR(colors->value(false), 25, 1e-9);

    // The sliders set every view's opacities.
    colors->setValue(80, true);
    command(shelf, 29, vlMenuSlider::kTopSliderId);
    colors->setValue(10, false);
    command(shelf, 29, vlMenuSlider::kBottomSliderId);
    // Back from percent to a fraction: 80 gives 0.8 and 10 gives 0.1. One value is read from each
    // view, which covers both views and both sliders.
    EXPECT_NEAR(a.selected, 0.8, 1e-9);
    EXPECT_NEAR(b.unselected, 0.1, 1e-9);
    colors->menu()->selectId(100);
    command(shelf, 29, vlMenuSlider::kMenuId);
    EXPECT_TRUE(b.grid);
}

TEST_F(ToolShelfTest, TheBackgroundChooserReachesEveryView) {
    LumiToolShelf shelf(vlRect(5, 5, 700, 36), &parent, 1, false, false, false);
    build(shelf, {0, 4, 25});
    shelf.addView(&a);
    shelf.addView(&b);
    vlBackgroundChooser* chooser = shelf.backgroundChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_NE(chooser->lockButton(), nullptr);
    // Setting colour and image only changes the chooser; the views hear of it through the command
    // below.
    chooser->setColor(0.5f, 0.0f, 1.0f);
    const std::string name = "|marble";
    chooser->setImageFile(&name, nullptr);
    // Gives the second view the chooser's image name beforehand, the one difference between the
    // views that the reload flags depend on.
    b.image = "|marble";
    command(shelf, 25, vlBackgroundChooser::kColorId);
    EXPECT_NEAR(a.background[0], 0.5f, 1e-3);
    EXPECT_NEAR(b.background[2], 1.0f, 1e-3);
    EXPECT_EQ(a.image, "|marble");
    // A view that had the same image keeps it; one without it loads it.
    EXPECT_EQ(a.reloads, (std::vector<bool>{true}));
    EXPECT_EQ(b.reloads, (std::vector<bool>{false}));
    // On a shelf without the chooser the command does nothing.
    LumiToolShelf bare(vlRect(5, 5, 700, 36), &parent, 1, false, false, false);
    // The same view is used again on a second shelf, so its reload list is emptied before the
    // command and has to stay empty.
    build(bare, {0, 4});
    bare.addView(&a);
    a.reloads.clear();
    command(bare, 25, 1);
    EXPECT_TRUE(a.reloads.empty());
}

TEST_F(ToolShelfTest, CheckBoxesReachTheMultiViewAndTheViews) {
    struct Multi : ToolShelfMultiView {
        void setObjectAxesDrag(bool on) override { calls.push_back(on); }
        std::vector<bool> calls;
    } multi;
    LumiToolShelf preview(vlRect(5, 5, 700, 36), &parent, 1, false, false, false);
    build(preview, kPreviewRow);
    auto* axes = dynamic_cast<vlCheckbox*>(preview.findButton(32));
    ASSERT_NE(axes, nullptr);
    // Sets the box without sending a command, so the test sends it itself. The shelf then reads
    // the state from the box, as the command's value is 0 either way.
    axes->check();
    command(preview, 32, 0);  // without a multi view: nothing
    preview.setMultiView(&multi);
    command(preview, 32, 0);
    // Exactly one entry: the command sent before the multi view was set was not kept for later.
    EXPECT_EQ(multi.calls, (std::vector<bool>{true}));

    LumiToolShelf list(vlRect(5, 5, 700, 36), &parent, 1, false, true, false);
    build(list, kListRow);
    list.addView(&a);
    auto* fit = dynamic_cast<vlCheckbox*>(list.findButton(34));
    command(list, 34, 0);
    // The box starts checked, so the first command turns auto-fit on without any change to the
    // box.
    EXPECT_TRUE(a.autoFit);
    fit->uncheck();
    command(list, 34, 0);
    EXPECT_FALSE(a.autoFit);
}

// Every picture a shelf control names is drawn, at the button's size; the down and disabled
// pictures of a button differ from its normal one.
TEST(ToolShelfPictures, EveryButtonPictureIsDrawnInItsThreeStates) {
    // Normal, down and disabled ids for each button, 0 where there is no disabled picture. A
    // normal id may appear twice, as 1600 does, when a tool and one of its sub-tools share it but
    // have different down pictures.
    const int triples[][3] = {
        {104, 103, 356},   {109, 107, 0},     {110, 108, 312},   {127, 115, 128},
        {122, 123, 121},   {116, 117, 207},   {171, 189, 0},     {119, 120, 118},
        {170, 190, 316},   {125, 126, 124},   {1600, 20627, 0},  {1604, 20628, 0},
        {1612, 20631, 0},  {1616, 20632, 0},  {1620, 20633, 0},  {1636, 20634, 0},
        {208, 1021, 0},    {1600, 1601, 0},   {28318, 28319, 0}, {1602, 1603, 0},
        {1604, 1605, 0},   {20629, 20630, 0}, {1606, 1607, 0},   {1608, 1609, 0},
        {1610, 1611, 0},   {20598, 20599, 0}, {1616, 1617, 0},   {20600, 20601, 0},
        {1620, 1621, 0},   {1622, 1623, 0},   {1624, 1625, 0},   {1626, 1627, 0},
        {1628, 1629, 0},   {1630, 1631, 0},   {1632, 1633, 0},   {1634, 1635, 0},
        {20624, 20625, 0}, {1636, 1637, 0},
    };
    // Starts from a 1 by 1 picture, so the expected 24 by 22 can only come from the drawing call.
    // The pixels are copied out at four bytes each, because the picture is gone when the lambda
    // returns.
    const auto pixels = [](int id) {
        vlPicture p(1, 1);
        EXPECT_TRUE(drawResourceBitmap(id, p)) << id;
        EXPECT_EQ(p.width(), 24) << id;
        EXPECT_EQ(p.height(), 22) << id;
        return std::vector<uint8_t>(p.pixels(), p.pixels() + p.width() * p.height() * 4);
    };
    for (const auto& t : triples) {
        const std::vector<uint8_t> normal = pixels(t[0]);
        EXPECT_NE(pixels(t[1]), normal) << t[1];
        if (t[2] != 0) {
            EXPECT_NE(pixels(t[2]), normal) << t[2];
        }
    }
    // The shapes each have a glyph of their own.
    for (int id = 1620; id < 1634; id += 2)
        EXPECT_NE(pixels(id), pixels(id + 2)) << id;
    vlPicture none(1, 1);
    // 1638 follows directly on 1637, the highest of the 16xx ids in the table, and has to be
    // reported as not drawn.
    EXPECT_FALSE(drawResourceBitmap(1638, none));
}

TEST(ToolShelfPictures, EveryCursorOfTheTableIsDrawn) {
    std::vector<int> ids;
    // Starts at 4 because the modes 0 to 3 have no cursor. Numbers without one are skipped, and a
    // shared cursor such as 740 is simply checked several times.
    for (int number = 4; number <= 66; ++number) {
        const int cursor = LumiToolShelf::cursorId(number);
        if (cursor >= 0) ids.push_back(cursor);
    }
    for (int id : ids) {
        const plat::PointerPicture p = cursorPictureForId(id);
        ASSERT_EQ(p.width, 32) << id;
        // One cell for each pixel. This and the width are ASSERTs because the checks after them
        // make sense only for a picture that was found.
        ASSERT_EQ(p.cells.size(), 32u * 32u) << id;
        EXPECT_TRUE(p.hotX >= 0 && p.hotX < 32 && p.hotY >= 0 && p.hotY < 32) << id;
        int black = 0;
        // Cells of value 1 are the black ones; asking for more than 20 of them rules out a blank
        // or nearly blank picture.
        for (uint8_t c : p.cells)
            black += c == 1 ? 1 : 0;
        EXPECT_GT(black, 20) << id;
    }
    // Cursors of different tools look different; ids outside the table have none.
    EXPECT_NE(cursorPictureForId(764).cells, cursorPictureForId(765).cells);
    EXPECT_NE(cursorPictureForId(700).cells, cursorPictureForId(702).cells);
    // These ids lie right beside used ones, such as 703 after 702 or 769 and 771 around 770, so a
    // lookup by range instead of by exact id would show here.
    for (int id : {703, 715, 769, 771})
        EXPECT_TRUE(cursorPictureForId(id).cells.empty()) << id;
}

}  // namespace lumi_tool_shelf_test
