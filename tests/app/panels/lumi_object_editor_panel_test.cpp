// The Object Drawing panel without a display: its shelf and views in place, the two drawing
// cameras made in any scene it is given, a Pen outline drawn as one undo level, and its saved
// state written back byte for byte after being applied to a new panel.

#include "app/panels/lumi_object_editor_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/lumi_tool_shelf.h"
#include "app/controls/vl_background_chooser.h"
#include "app/panels/lumi_object_editor_panel_ui_state.h"
#include "app/shell/lumi_frame_manager.h"
#include "app/shell/panel_makers.h"
#include "app/vector/lumi_scene_view_profile.h"
#include "app/vector/lumi_scene_view_vector.h"
#include "app/views/lumi_multi_scene_view.h"
#include "app/views/tool_numbers.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "core/mem_cmd_io.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/primitive_settings.h"
#include "objects/profile.h"
#include "platform/memory_block.h"
#include "project/lumi_scene_manager.h"
#include "project/project_undo.h"
#include "scene/camera.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_history.h"
#include "tests/app/shell/frame_manager_fakes.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/text_command_stream.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_menu_slider.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"

namespace lumi_object_editor_panel_test {

using namespace tool_numbers;
using text_command_stream::linesOf;
using text_command_stream::readInto;

constexpr int kWidth = 400;
constexpr int kHeight = 477;

class ObjectEditorPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        ff_test::alerts().clear();
        setAlertMessageHandler(ff_test::recordAlert);
        manager_.setScene(buildDefaultScene("Untitled", true));
        manager_.fixUpProjectScene();
        setSceneManager(&manager_);
        panel_ = std::make_unique<LumiObjectEditorPanel>(vlRect(0, 0, kWidth, kHeight), nullptr);
    }
    void TearDown() override {
        panel_.reset();
        setSceneManager(nullptr);
        setAlertMessageHandler(nullptr);
    }

    SceneX* scene() { return manager_.scene(); }
    int undoLevels() {
        const UndoHistory* history = scene()->existingUndoHistory();
        return history != nullptr ? history->position() : 0;
    }
    // A press and release on the canvas at a world point.
    void click(double x, double y) {
        vlEvent e;
        panel_->canvas()->worldToView(&e.point, Vector3{x, y, 0.0}, nullptr);
        panel_->canvas()->onMouseDown(e);
        panel_->canvas()->onMouseUp(e);
    }
    std::string savedText(LumiObjectEditorPanel& panel) {
        LumiObjectEditorPanelUIState state;
        panel.saveUIState(state);
        return linesOf(state);
    }

    LumiSceneManager manager_;
    std::unique_ptr<LumiObjectEditorPanel> panel_;
};

TEST_F(ObjectEditorPanelTest, BuiltWithItsShelfViewsAndCameras) {
    LumiObjectEditorPanel& panel = *panel_;
    EXPECT_EQ(projectPanel(kObjectDrawingPanel), &panel);
    EXPECT_STREQ(panel.description(), "This is where you draw vector paths\rto create 3D objects");
    EXPECT_EQ(std::string(panel.hint()).rfind("This panel lets you draw and edit 3D vector\r", 0),
              0u);

    // The shelf's row in order, with its tooltips.
    const std::vector<int> row = {13, 14, 15, 16, 17, 18, 7, 8, 9, 20, 25, 29, 36};
    const auto& buttons = panel.toolShelf()->buttons();
    ASSERT_EQ(buttons.size(), row.size());
    for (size_t i = 0; i < row.size(); ++i)
        EXPECT_EQ(buttons[i]->commandId(), row[i]) << i;
    const struct {
        int number;
        const char* title;
    } tips[] = {{13, "Selection Tools (V)\rRepeat V to cycle through sub-tools"},
                {9, "Zoom (Z) Hold Option/Alt to zoom out"},
                {25, "Background Color and Image"},
                {29, "Set Color of Lines and Paths"}};
    // The tooltip shows the title's line breaks as new lines.
    for (const auto& t : tips) {
        std::string title = t.title;
        std::replace(title.begin(), title.end(), '\r', '\n');
        EXPECT_EQ(panel.toolShelf()->findButton(t.number)->tooltipText(), title);
    }
    EXPECT_EQ(panel.toolShelf()->currentMode(), 0);
    EXPECT_EQ(panel.toolShelf()->currentTool(), kArrow);

    vlRect r;
    panel.toolShelf()->bounds(&r);
    EXPECT_EQ(r.top(), 5);
    EXPECT_EQ(r.bottom(), 72);
    panel.multiView()->bounds(&r);
    EXPECT_EQ(r.top(), 77);
    EXPECT_EQ(r.bottom(), kHeight);
    EXPECT_EQ(panel.multiView()->layout(), LumiMultiSceneView::kInset);
    panel.canvas()->bounds(&r);
    EXPECT_EQ(r.width(), kWidth);
    EXPECT_EQ(r.height(), kHeight - 77);
    // The edge view over the canvas's lower right part.
    panel.edgeView()->bounds(&r);
    EXPECT_EQ(r.left(), 260);
    EXPECT_EQ(r.right(), kWidth);
    EXPECT_EQ(panel.canvas()->insetView(), panel.edgeView());

    for (const char* name : {"|VectorCanvasCam", "|VectorEdgeCam"}) {
        SCOPED_TRACE(name);
        Camera* camera = scene()->findCamera(name);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->projection(), CameraProjection::orthographic);
        EXPECT_EQ(camera->eye().z, 500.0);
    }
    panel_.reset();
    EXPECT_EQ(projectPanel(kObjectDrawingPanel), nullptr);
}

TEST_F(ObjectEditorPanelTest, ANewSceneGetsItsCamerasAtTheFirstRefresh) {
    manager_.setScene(buildDefaultScene("Second", true));
    manager_.fixUpProjectScene();
    ASSERT_EQ(scene()->findCamera("|VectorCanvasCam"), nullptr);
    panel_->run(PanelStep::refresh, 0);
    EXPECT_NE(scene()->findCamera("|VectorCanvasCam"), nullptr);
    EXPECT_NE(scene()->findCamera("|VectorEdgeCam"), nullptr);
    EXPECT_TRUE(ff_test::alerts().empty());

    // Mode 1 only redraws: the members the canvas was given stay.
    DynArray<NameHandle> one;
    one.append(NameHandle(scene()->nameTable(), "dflt_cam"));
    panel_->canvas()->setViewMembers(one, false);
    panel_->refresh(1);
    EXPECT_EQ(panel_->canvas()->viewMembers().count(), 1);
    panel_->refresh(0);
    EXPECT_EQ(panel_->canvas()->viewMembers().count(), 0);
}

// A project is taken up as the frame manager does after opening it: the canvas shows the drawn
// outlines from its first drawing on, never every object of the scene (a primitive among them
// would have its finest mesh built for the drawing).
TEST_F(ObjectEditorPanelTest, AnOpenedProjectsCanvasShowsItsOutlinesAndNoPrimitive) {
    panel_->toolShelf()->selectTool(kPen, -1, true);
    for (const Vector2& a : {Vector2{-20, -20}, Vector2{20, -20}, Vector2{0, 20}})
        click(a.x, a.y);
    ObjectX* outline = nullptr;
    for (int i = 0; i < scene()->objectCount(); ++i)
        if (auto* x = dynamic_cast<ObjectX*>(scene()->object(i))) outline = x;
    ASSERT_NE(outline, nullptr);
    // Under a group, as a text's letters are under their block.
    auto* group = new ObjectP(scene(), "group");
    group->setPrimitiveType(kPrimitiveNull);
    outline->setParentByName("group");
    outline->setFlag(ObjectFlags::selectionOwner, true);
    ObjectP::createSphere(scene(), "ball", 20.0);

    panel_->refreshFromScene();
    const RenderView& view = panel_->canvas()->renderView();
    EXPECT_EQ(view.useObjectList, 1);
    ASSERT_EQ(view.objectList.count(), 1);
    EXPECT_STREQ(view.objectList[0].name(), outline->name());
}

// Anchors at distinct places of the newest outline of the object (joined ends repeat one).
int anchorCount(SceneX* scene, const std::string& object) {
    auto* x = dynamic_cast<ObjectX*>(scene->findObject(object.c_str()));
    if (x == nullptr || x->outlineProfile() == nullptr) return -1;
    const InputProfile2* outline = x->outlineProfile()->outline();
    if (outline == nullptr || outline->shapes.count() == 0) return 0;
    std::vector<Vector2> seen;
    for (const Curve2& c : outline->shapes[outline->shapes.count() - 1].baseCurves) {
        for (const CurvePoint2& p : c.points) {
            if (p.pType != CurvePoint2::ANCHOR) continue;
            bool known = false;
            for (const Vector2& q : seen)
                known = known || (std::fabs(q.x - p.x) < 1e-9 && std::fabs(q.y - p.y) < 1e-9);
            if (!known) seen.push_back(p.position());
        }
    }
    return static_cast<int>(seen.size());
}

// Each press of the Pen is one undo level: one undo takes the last anchor away.
TEST_F(ObjectEditorPanelTest, EachPenPressIsOneUndoLevel) {
    panel_->toolShelf()->selectTool(kPen, -1, true);
    ASSERT_EQ(panel_->canvas()->vectorTool(), kPen);
    const int objects = scene()->objectCount();
    const int levels = undoLevels();
    const Vector2 anchors[] = {{-20, -20}, {20, -20}, {0, 20}};
    for (int i = 0; i < 3; ++i) {
        click(anchors[i].x, anchors[i].y);
        EXPECT_EQ(undoLevels(), levels + i + 1) << "press " << i;
    }
    std::string name;
    for (int i = objects; i < scene()->objectCount(); ++i) {
        if (auto* x = dynamic_cast<ObjectX*>(scene()->object(i))) name = x->name();
    }
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(anchorCount(scene(), name), 3);
    EXPECT_GT(undoProject(manager_), 0);
    // What undo asks of the panel: its views let go of what the snapshot replaced.
    panel_->run(PanelStep::resetView, 0);
    EXPECT_EQ(anchorCount(scene(), name), 2);
    for (Profile* p : panel_->canvas()->selectedProfiles())
        EXPECT_NE(p->outline(), nullptr);
}

// A closing project deletes its objects before it tells the panel: the views let go of their
// outlines without reaching into them.
TEST_F(ObjectEditorPanelTest, ClearingAfterTheObjectsAreDeletedReachesIntoNone) {
    panel_->toolShelf()->selectTool(kPen, -1, true);
    const Vector2 anchors[] = {{-20, -20}, {20, -20}, {0, 20}};
    for (const Vector2& a : anchors)
        click(a.x, a.y);
    LumiSceneViewVector& canvas = *panel_->canvas();
    canvas.rebuildProfileList();
    canvas.rebuildSelectionLists();
    ASSERT_GT(canvas.shownProfiles().count(), 0);
    ASSERT_GT(canvas.selectedProfiles().count(), 0);
    for (int i = scene()->objectCount() - 1; i >= 0; --i) {
        if (auto* x = dynamic_cast<ObjectX*>(scene()->object(i))) deleteSceneMember(x);
    }
    panel_->run(PanelStep::clearContents, 0);
    EXPECT_EQ(canvas.shownProfiles().count(), 0);
    EXPECT_EQ(canvas.selectedProfiles().count(), 0);
    EXPECT_FALSE(canvas.hasSelection());
}

TEST_F(ObjectEditorPanelTest, TransferWithoutAPictureExplainsOnce) {
    panel_->transferBackground();
    ASSERT_EQ(ff_test::alerts().size(), 1u);
    EXPECT_EQ(ff_test::alerts()[0],
              "Make sure you have a background image loaded in the Object Drawing Panel.\r\r"
              "Then select outlines in the drawing window and try again.");
    int w = -1;
    int h = -1;
    panel_->backgroundImageSize(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

// The canvas's tool keys choose on the panel's shelf, and the inset's keys on the same shelf.
TEST_F(ObjectEditorPanelTest, ToolKeysInEitherViewChooseOnTheShelf) {
    struct Case {
        LumiSceneViewVector* view;
        uint32_t key;
        int tool;
        int subTool;
    };
    const Case cases[] = {
        {panel_->canvas(), 'p', kPen, 45},
        {panel_->canvas(), 'o', kArrow, 43},
        {panel_->edgeView(), 'n', kPencil, 50},
        {panel_->edgeView(), 'a', kArrow, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.key));
        vlEvent key;
        key.key = c.key;
        key.typed = true;
        c.view->onKeyDown(key);
        EXPECT_EQ(panel_->toolShelf()->currentTool(), c.tool);
        EXPECT_EQ(panel_->toolShelf()->currentSubTool(), c.subTool);
        EXPECT_EQ(panel_->canvas()->vectorTool(), c.tool);
    }
}

// The shelf's Transfer Background reaches the panel through the program's start-up.
TEST_F(ObjectEditorPanelTest, TheShelfsTransferButtonRunsThePanels) {
    vlEvent transfer;
    transfer.id = 36;
    transfer.value = 0;
    panel_->toolShelf()->onCommand(transfer);
    ASSERT_EQ(ff_test::alerts().size(), 1u);
    EXPECT_EQ(ff_test::alerts()[0].rfind("Make sure you have a background image loaded", 0), 0u);
}

// A picture chosen in the shelf's background chooser is the canvas's tracing picture: its size is
// reported, the saved state names it with a thumbnail, and Transfer lays it onto the drawn
// outline's object as one undo level.
TEST_F(ObjectEditorPanelTest, TheChosenPictureIsTracedSavedAndTransferred) {
    const std::string png = std::string(FF_TEST_DATA_DIR) + "/images/palette.png";
    LumiToolShelf& shelf = *panel_->toolShelf();
    vlBackgroundChooser* chooser = shelf.backgroundChooser();
    ASSERT_NE(chooser, nullptr);
    chooser->setImageFile(&png, nullptr);
    vlEvent chosen;
    chosen.id = 25;
    chosen.value = vlBackgroundChooser::kImageId;
    shelf.onCommand(chosen);
    ASSERT_NE(panel_->canvas()->backgroundImagePath(), nullptr);
    EXPECT_EQ(panel_->canvas()->backgroundImagePath(), png);
    EXPECT_TRUE(panel_->canvas()->tracingImageShown());
    int w = 0;
    int h = 0;
    panel_->backgroundImageSize(&w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);

    LumiObjectEditorPanelUIState state;
    panel_->saveUIState(state);
    EXPECT_EQ(state.backgroundImage, png);
    EXPECT_NE(state.thumbnail, nullptr);

    shelf.selectTool(kPen, -1, true);
    for (const Vector2& p :
         {Vector2{-20, -20}, Vector2{20, -20}, Vector2{0, 20}, Vector2{-20, -20}})
        click(p.x, p.y);
    ASSERT_GT(scene()->selectionCount(), 0);
    const int levels = undoLevels();
    ff_test::alerts().clear();
    panel_->transferBackground();
    EXPECT_TRUE(ff_test::alerts().empty()) << ff_test::alerts()[0];
    EXPECT_EQ(undoLevels(), levels + 1);
}

// A project opened with a picture in the panel holds the maps of both views; the panel made for
// it and given its saved state takes them up where they are listed, so that the project saves as
// it was read. A state without the picture lets the canvas's map go.
TEST_F(ObjectEditorPanelTest, AnOpenedProjectsPictureMapsKeepTheirPlace) {
    const std::string png = std::string(FF_TEST_DATA_DIR) + "/images/palette.png";
    vlBackgroundChooser* chooser = panel_->toolShelf()->backgroundChooser();
    ASSERT_NE(chooser, nullptr);
    chooser->setImageFile(&png, nullptr);
    vlEvent chosen;
    chosen.id = 25;
    chosen.value = vlBackgroundChooser::kImageId;
    panel_->toolShelf()->onCommand(chosen);
    const auto maps = [this] {
        std::vector<std::string> names;
        for (int i = 0; i < scene()->imageMapCount(); ++i)
            names.emplace_back(scene()->imageMap(i)->name());
        return names;
    };
    const std::vector<std::string> chosenMaps = maps();
    ASSERT_EQ(chosenMaps,
              (std::vector<std::string>{"|VectorCanvasCam_BKGDIMG", "|VectorEdgeCam_BKGDIMG"}));
    LumiObjectEditorPanelUIState state;
    panel_->saveUIState(state);
    for (const bool withPicture : {true, false}) {
        SCOPED_TRACE(withPicture ? "with the picture" : "without");
        if (!withPicture) panel_->captureUIState(state);
        panel_.reset();
        panel_ = std::make_unique<LumiObjectEditorPanel>(vlRect(0, 0, kWidth, kHeight), nullptr);
        panel_->applyUIState(state);
        if (withPicture) {
            EXPECT_EQ(maps(), chosenMaps);
            ASSERT_NE(panel_->canvas()->backgroundImagePath(), nullptr);
            EXPECT_EQ(panel_->canvas()->backgroundImagePath(), png);
            EXPECT_TRUE(panel_->canvas()->tracingImageShown());
        } else {
            EXPECT_EQ(scene()->findImageMap("|VectorCanvasCam_BKGDIMG"), nullptr);
            EXPECT_FALSE(panel_->canvas()->tracingImageShown());
        }
    }
}

TEST_F(ObjectEditorPanelTest, SavingWithoutAPictureWritesAnEmptyNameAndNoThumbnail) {
    LumiObjectEditorPanelUIState state;
    state.backgroundImage = "/old/picture.png";
    panel_->saveUIState(state);
    EXPECT_TRUE(state.backgroundImage.empty());
    EXPECT_EQ(state.thumbnail, nullptr);
    EXPECT_EQ(state.tool, kArrow);
    EXPECT_EQ(state.viewQuality, 2);
    EXPECT_EQ(state.lastSubTools.size(), 13u);
    EXPECT_EQ(state.insetLeft, 0.65);
    // The reset after a project load forgets the picture's name only.
    state.backgroundImage = "/old/picture.png";
    panel_->captureUIState(state);
    EXPECT_TRUE(state.backgroundImage.empty());
    EXPECT_EQ(state.tool, kArrow);
}

TEST_F(ObjectEditorPanelTest, AMaximisedInsetSavesItsPlaceBefore) {
    panel_->edgeView()->setPlacement(0.5, 0.9, 0.25, 0.75);
    panel_->edgeView()->toggleMaximized(true);
    LumiObjectEditorPanelUIState state;
    panel_->saveUIState(state);
    EXPECT_EQ(state.insetLeft, 0.5);
    EXPECT_EQ(state.insetRight, 0.9);
    EXPECT_EQ(state.insetTop, 0.25);
    EXPECT_EQ(state.insetBottom, 0.75);
}

// What a user changed on the panel, saved, read back and applied to a new panel, saves the same
// bytes; each change also reaches the panel.
TEST_F(ObjectEditorPanelTest, AnAppliedStateIsWrittenBackByteForByte) {
    LumiToolShelf& shelf = *panel_->toolShelf();
    shelf.selectTool(kShape, -1, true);
    shelf.selectSubTool(61, true);
    shelf.selectTool(kPen, -1, true);
    shelf.selectSubTool(46, true);
    vlEvent shading;
    shading.id = 20;
    shelf.onCommand(shading);
    auto* lines = dynamic_cast<vlMenuSlider*>(shelf.findButton(29));
    ASSERT_NE(lines, nullptr);
    lines->menu()->selectId(LumiObjectEditorPanelUIState::kSchemeDark);
    lines->setValue(40, true);
    lines->setValue(15, false);
    vlBackgroundChooser* chooser = shelf.backgroundChooser();
    ASSERT_NE(chooser, nullptr);
    chooser->setColor(0.2f, 0.4f, 0.6f);
    chooser->setImageOpacity(0.5f);
    chooser->setImageOn(false);
    panel_->edgeView()->setPlacement(0.1, 0.6, 0.3, 0.9);
    const std::string first = savedText(*panel_);
    EXPECT_NE(first.find("Tool \"Pen\"\nSubTool \"PenAdd\"\n"), std::string::npos) << first;
    EXPECT_NE(first.find("ViewQuality 0\n"), std::string::npos) << first;
    EXPECT_NE(first.find("ColorScheme Dark\n"), std::string::npos) << first;
    EXPECT_NE(first.find("ColorSchemeSelectedOpacity 0.4\n"), std::string::npos) << first;
    EXPECT_NE(first.find("InsetViewLeft 0.1\n"), std::string::npos) << first;

    LumiObjectEditorPanelUIState record;
    ASSERT_EQ(readInto(record, first), 0);
    panel_.reset();
    panel_ = std::make_unique<LumiObjectEditorPanel>(vlRect(0, 0, kWidth, kHeight), nullptr);
    panel_->applyUIState(record);
    EXPECT_EQ(savedText(*panel_), first);
    EXPECT_EQ(panel_->canvas()->vectorTool(), kPen);
    EXPECT_EQ(panel_->canvas()->vectorSubTool(), 46);
    EXPECT_EQ(panel_->canvas()->colorScheme(), LumiObjectEditorPanelUIState::kSchemeDark);
    EXPECT_EQ(panel_->canvas()->renderView().glRenderMode, 0);
    EXPECT_DOUBLE_EQ(panel_->canvas()->selectedOpacity(), 0.4);
    EXPECT_EQ(panel_->edgeView()->placementLeft(), 0.1);
    // The shape tool remembers its star.
    panel_->toolShelf()->selectTool(kShape, -1, true);
    EXPECT_EQ(panel_->toolShelf()->currentSubTool(), 61);
}

// The object's whole block through a memory stream, which carries the thumbnail's binary form.
std::string memoryBlock(CommandEnabler& object) {
    plat::MemoryBlock block;
    if (!block.allocate(256)) return std::string();
    MemCmdIO io(&object);
    io.attachWrite(&block, 0);
    object.writeObject(&io);
    io.finishWrite();
    std::string text(static_cast<const char*>(block.lock()), block.size() - 1);
    block.unlock();
    return text;
}

// Reads a block written by memoryBlock into the object: 0 when it loaded.
int readMemoryBlock(CommandEnabler& object, const std::string& text) {
    plat::MemoryBlock block;
    if (!block.allocate(text.size())) return -1;
    std::memcpy(block.lock(), text.data(), text.size());
    block.unlock();
    MemCmdIO io(&object);
    io.attachRead(&block, 0);
    std::string token;
    if (io.readTokenText(token) != 0 || io.readTokenText(token) != 0) return -1;
    return io.loadObject(&object);
}

// The frame manager's block as the preference file and a project carry it, with the program's
// own maker of panel 14: the preferences leave the picture out, a project keeps it, and a
// project's block read back by another frame manager and applied writes the same bytes again.
TEST_F(ObjectEditorPanelTest, TheFrameManagersBlockComesBackByteForByte) {
    panel_.reset();
    const PanelMaker* program = panelMakers().maker(kObjectDrawingPanel);
    ASSERT_NE(program, nullptr) << "the start-up unit registers no maker of panel 14";
    PanelMakers makers;
    makers.registerMaker(kObjectDrawingPanel, *program);
    int32_t width = 1280, height = 1024;
    auto frames = [&] {
        auto fm = std::make_unique<LumiFrameManager>(
            makers, frame_manager_fakes::testEnvironment(&width, &height));
        fm->createPanels(false, false);
        return fm;
    };
    auto fm = frames();
    auto* drawing = dynamic_cast<LumiObjectEditorPanel*>(fm->panel(kObjectDrawingPanel));
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(projectPanel(kObjectDrawingPanel), drawing);
    drawing->toolShelf()->selectTool(kShape, -1, true);
    drawing->toolShelf()->selectSubTool(58, true);
    drawing->edgeView()->setPlacement(0.5, 1.0, 0.5, 1.0);
    const std::string png = std::string(FF_TEST_DATA_DIR) + "/images/palette.png";
    drawing->toolShelf()->backgroundChooser()->setImageFile(&png, nullptr);

    manager_.writingPrefs = true;
    const std::string prefs = text_command_stream::blockText(*fm);
    manager_.writingPrefs = false;
    EXPECT_NE(prefs.find(" begin LumiObjectEditorPanelUIState\n"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("  SubTool \"CircleShape\"\n"), std::string::npos) << prefs;
    for (const char* key : {"BackgroundImage ", "ThumbnailSize", "BackgroundImageTransform"})
        EXPECT_EQ(prefs.find(key), std::string::npos) << key;

    const std::string project = memoryBlock(*fm);
    EXPECT_NE(project.find("BackgroundImage " + CommandIO::quoted(png) + "\n"), std::string::npos)
        << project;
    EXPECT_NE(project.find("ThumbnailSize "), std::string::npos);
    EXPECT_NE(project.find("InsetViewLeft 0.5\n"), std::string::npos);

    auto again = frames();
    ASSERT_EQ(readMemoryBlock(*again, project), 0) << commandErrorText;
    again->endBlockRead();
    again->applyUIStates();
    auto* reopened = dynamic_cast<LumiObjectEditorPanel*>(again->panel(kObjectDrawingPanel));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->toolShelf()->currentSubTool(), 58);
    EXPECT_EQ(reopened->edgeView()->placementLeft(), 0.5);
    // The picture's thumbnail is encoded afresh from its pixels; everything else comes back byte
    // for byte.
    const auto withoutJpeg = [](const std::string& text) {
        const size_t from = text.find("JPEG");
        const size_t to = text.find("BackgroundImageOn");
        return from == std::string::npos || to == std::string::npos || to < from
                   ? text
                   : text.substr(0, from) + text.substr(to);
    };
    EXPECT_EQ(withoutJpeg(memoryBlock(*again)), withoutJpeg(project));
    auto* state = dynamic_cast<LumiObjectEditorPanelUIState*>(again->uiState(kObjectDrawingPanel));
    ASSERT_NE(state, nullptr);
    EXPECT_NE(state->thumbnail, nullptr);
}

}  // namespace lumi_object_editor_panel_test
