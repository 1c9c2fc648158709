// The Output panel: sizes typed in a unit and checked as pixels, unit changes, the settings shown
// and written back, the text substitution file and batch, the three arrangements, and Render
// Frame with its stop; the render window's sizing, scrolling and saving.

#include "app/anim_panels/lumi_output_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/anim_panels/lumi_render_window.h"
#include "core/alert_message.h"
#include "platform/window/document_frame.h"
#include "platform/window/message.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "render/images/image_file_io.h"
#include "render/images/raster_image.h"
#include "render/output/scene_renderer.h"
#include "scene/default_scene.h"
#include "scene/progress.h"
#include "scene/scene_x.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/swapped_service.h"
#include "timeline/timeline_services.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_cap_ed.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"

namespace lumi_output_panel_test {

std::string text(const vlRect& r) {
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
           std::to_string(r.right()) + "," + std::to_string(r.bottom());
}

class OutputPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        manager = std::make_unique<LumiSceneManager>();
        setSceneManager(manager.get());
        setAlertMessageHandler(ff_test::recordAlert);
        ff_test::alerts().clear();
        questions.clear();
        setModalDialogHook([this](vlModalDialog& dialog) {
            questions.push_back(dialog.itemText(11));
            dialog.press(1);
        });
        view().outputWidth = view().viewWidth = 640;
        view().outputHeight = view().viewHeight = 480;
        settings().renderResolution = 0;
        settings().renderDPI = 72;
    }
    void TearDown() override {
        panel.reset();
        setModalDialogHook(nullptr);
        setAlertMessageHandler(nullptr);
        setSceneManager(nullptr);
        manager.reset();
    }
    LumiOutputPanel& make(int width = 390, int height = 180) {
        panel = std::make_unique<LumiOutputPanel>(vlRect(0, 0, width, height), nullptr);
        return *panel;
    }
    RenderView& view() { return manager->sceneRenderer().renderView(); }
    RenderSettings& settings() { return manager->sceneRenderer().settings(); }
    // Types the text into the field and commits it, as Enter does.
    static void type(vlEditField& field, const char* text) {
        field.setText(text);
        field.commit();
    }
    void chooseUnit(int unit) {
        panel->sendCommand(LumiOutputPanel::kUnitsMenu, LumiOutputPanel::kFirstUnitItem + unit,
                           kEventCommand);
    }

    std::unique_ptr<LumiSceneManager> manager;
    std::unique_ptr<LumiOutputPanel> panel;
    std::vector<std::string> questions;
};

TEST_F(OutputPanelTest, SizesAreCheckedInTheUnitShown) {
    struct Case {
        const char* what;
        int unit;
        double dpi;
        bool width;
        const char* typed;
        const char* message;  // null: taken
        double widthPx;
        double heightPx;
    };
    const Case cases[] = {
        {"too wide", 0, 72, true, "5000", "\rRender width must be between 1 and 4096", 640, 480},
        {"widest", 0, 72, true, "4096", nullptr, 4096, 480},
        {"too high", 0, 72, false, "4097", "\rRender height must be between 1 and 4096", 640, 480},
        {"none", 0, 72, true, "0", "\rRender width must be between 1 and 4096", 640, 480},
        {"inches", 2, 72, true, "10", nullptr, 720, 480},
        {"inches high", 2, 72, false, "2.5", nullptr, 640, 180},
        // 60 inches at 72 dpi: past 4096 pixels, but the number is within 1..4096.
        {"sixty inches", 2, 72, true, "60", nullptr, 4320, 480},
        {"too many inches", 2, 72, true, "4097", "\rRender width must be between 1 and 4096", 640,
         480},
        // 100 inches at 1200 dpi would be 120000 pixels: no picture that size is made.
        {"inches at 1200 dpi", 2, 1200, true, "100", "\rRender width must be between 1 and 4096",
         640, 480},
        {"points", 1, 144, true, "72", nullptr, 144, 480},
        {"millimetres", 3, 72, true, "25.4", nullptr, 72, 480},
        // Less than one of the unit is refused; one point at 50 dpi is still a whole pixel.
        {"a tenth of a point", 1, 72, true, "0.1", "\rRender width must be between 1 and 4096", 640,
         480},
        {"one point at 50 dpi", 1, 50, true, "1", nullptr, 1, 480},
    };
    for (const Case& c : cases) {
        SetUp();
        settings().renderResolution = c.unit;
        settings().renderDPI = c.dpi;
        make();
        vlEditField& field = c.width ? *panel->widthField() : *panel->heightField();
        type(field, c.typed);
        if (c.message != nullptr) {
            ASSERT_EQ(questions.size(), 1u) << c.what;
            EXPECT_EQ(questions[0], c.message) << c.what;
        } else {
            EXPECT_TRUE(questions.empty()) << c.what;
        }
        EXPECT_NEAR(view().outputWidth, c.widthPx, 1e-9) << c.what;
        EXPECT_NEAR(view().outputHeight, c.heightPx, 1e-9) << c.what;
        EXPECT_NEAR(view().viewWidth, c.widthPx, 1e-9) << c.what;
        if (c.message != nullptr) {
            // The field shows the size that stays, not the refused one.
            const double shown = c.width ? 640 : 480;
            const double per = c.unit == 0 ? 1 : c.unit == 2 ? c.dpi : c.dpi / 72;
            EXPECT_NEAR(field.doubleValue(), shown / per, 1e-3) << c.what;
        }
        TearDown();
    }
}

TEST_F(OutputPanelTest, UnitChangesKeepThePixelSizeAndShowItInTheUnit) {
    make();
    chooseUnit(3);  // millimetres
    EXPECT_EQ(settings().renderResolution, 3);
    EXPECT_NEAR(panel->widthField()->doubleValue(), 640 * 25.4 / 72, 1e-3);
    chooseUnit(0);
    EXPECT_EQ(view().outputWidth, 640);
    EXPECT_EQ(view().outputHeight, 480);
    EXPECT_EQ(panel->widthField()->getText(), "640");
    chooseUnit(2);
    view().outputWidth = 720;
    panel->refreshFromSettings(false);
    EXPECT_EQ(panel->widthField()->getText(), "10");
    EXPECT_EQ(panel->unitsMenu()->selectedIndex(), 2);

    // A size outside what a picture may have is clamped by the change, and only then.
    view().outputWidth = 5000;
    view().outputHeight = 0.25;
    chooseUnit(0);
    EXPECT_EQ(view().outputWidth, 4096);
    EXPECT_EQ(view().outputHeight, 1);
    // The cancel values of a menu change nothing.
    for (int32_t ignored : {-12345, -1, 10538, 10543}) {
        panel->sendCommand(LumiOutputPanel::kUnitsMenu, ignored, kEventCommand);
        EXPECT_EQ(settings().renderResolution, 0) << ignored;
    }
}

TEST_F(OutputPanelTest, ControlsShowTheSettingsAndWriteThemBack) {
    view().flattenOntoBackground = 1;
    view().renderType = 3;
    settings().renderDPI = 299.9;
    manager->sceneRenderer().setAntiAliasPreset(10);
    make();
    EXPECT_FALSE(panel->alphaCheckbox()->isChecked());
    EXPECT_EQ(panel->rendererMenu()->selectedId(nullptr), 3);
    EXPECT_EQ(panel->antiAliasMenu()->selectedId(nullptr), 10);
    EXPECT_EQ(panel->dpiField()->getText(), "299");

    panel->alphaCheckbox()->check();
    panel->sendCommand(LumiOutputPanel::kAlphaCheckbox, 0, kEventCommand);
    EXPECT_EQ(view().flattenOntoBackground, 0);
    panel->sendCommand(LumiOutputPanel::kAntiAliasMenu, 1, kEventCommand);
    EXPECT_EQ(view().antiAliasLevel, 1);
    panel->sendCommand(LumiOutputPanel::kAntiAliasMenu, 14, kEventCommand);
    EXPECT_EQ(view().antiAliasLevel, 5);
    // Only the three renderers reach the settings.
    for (int32_t id : {2, 0, 4, -12345}) {
        panel->sendCommand(LumiOutputPanel::kRendererMenu, id, kEventCommand);
        EXPECT_EQ(view().renderType, 2) << id;
    }

    // The resolution takes the field's range only: it divides every conversion.
    struct Dpi {
        const char* typed;
        double kept;
    };
    for (const Dpi& d :
         {Dpi{"300", 300}, Dpi{"0", 300}, Dpi{"49", 300}, Dpi{"1200", 1200}, Dpi{"1201", 1200}}) {
        type(*panel->dpiField(), d.typed);
        EXPECT_EQ(settings().renderDPI, d.kept) << d.typed;
        EXPECT_EQ(panel->dpiField()->doubleValue(), d.kept) << d.typed;
    }
}

TEST(TextSubstitutionLabel, LongNamesEndInDotsAndNoneAsksToChoose) {
    struct Case {
        const char* path;
        const char* label;
    };
    const Case cases[] = {
        {"/home/u/abcdefghijklmnopqrstuvwxyz.txt", "abcdefghijklmnopq..."},
        {"abcdefghijklmnop.txt", "abcdefghijklmnop.txt"},  // exactly 20: whole
        {"/a/abcdefghijklmnopq.txt", "abcdefghijklmnopq..."},
        {"/a/b/names.txt", "names.txt"},
        {"", "Click to Choose..."},
        {"/folder/", "Click to Choose..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textSubstitutionLabel(c.path), c.label) << c.path;
}

TEST_F(OutputPanelTest, BatchNumbersOutsideTheFileAreRefused) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "ff_output_panel_batches.txt";
    {
        std::ofstream out(file);
        out << "Ann\tParis\nBob\tRome\nCy\tOslo\n";
    }
    manager->textVariableFile = file.string();
    manager->loadTextSubstitutionFile();
    manager->textVariableBatchNumber = 1;
    make();
    EXPECT_EQ(panel->textSubstitutionButton()->name(), std::string("ff_output_panel_b..."));
    EXPECT_EQ(panel->batchCountCaption()->name(), std::string("of 3"));
    struct Case {
        const char* typed;
        int batch;
    };
    for (const Case& c : {Case{"2", 2}, Case{"3", 3}, Case{"4", 3}, Case{"0", 3}, Case{"1", 1}}) {
        type(*panel->batchField()->field(), c.typed);
        EXPECT_EQ(manager->textVariableBatchNumber, c.batch) << c.typed;
        EXPECT_EQ(panel->batchField()->field()->intValue(), c.batch) << c.typed;
    }
    // Without a file there is no batch to choose.
    manager->textVariableFile.clear();
    manager->loadTextSubstitutionFile();
    panel->updateTextSubstitutionControls();
    EXPECT_EQ(panel->batchCountCaption()->name(), std::string());
    EXPECT_EQ(panel->textSubstitutionButton()->name(), std::string("Click to Choose..."));
    type(*panel->batchField()->field(), "1");
    EXPECT_EQ(panel->batchField()->field()->intValue(), 1);
    std::filesystem::remove(file);
}

TEST_F(OutputPanelTest, TheClientSizeChoosesTheArrangement) {
    struct Case {
        int width;
        int height;
        LumiOutputPanel::Arrangement arrangement;
        int contentWidth;
        int contentHeight;
        vlRect widthField;
    };
    using A = LumiOutputPanel::Arrangement;
    const Case cases[] = {
        {496, 123, A::wide, 998, 35, vlRect(185, 5, 235, 22)},
        {495, 123, A::block, 390, 180, vlRect(66, 47, 116, 64)},
        {177, 175, A::narrow, 150, 288, vlRect(35, 50, 85, 67)},
        {178, 175, A::block, 390, 180, vlRect(66, 47, 116, 64)},
        {177, 174, A::block, 390, 180, vlRect(66, 47, 116, 64)},
    };
    for (const Case& c : cases) {
        make(c.width, c.height);
        EXPECT_EQ(panel->arrangement(), c.arrangement) << c.width << "x" << c.height;
        EXPECT_EQ(panel->contentWidth(), c.contentWidth) << c.width << "x" << c.height;
        EXPECT_EQ(panel->contentHeight(), c.contentHeight) << c.width << "x" << c.height;
        vlRect r;
        panel->widthField()->bounds(&r);
        EXPECT_EQ(text(r), text(c.widthField)) << c.width << "x" << c.height;
        // The batch count follows the batch field's arrows, never over them.
        vlRect arrows;
        vlRect count;
        panel->batchField()->arrows()->bounds(&arrows);
        panel->batchCountCaption()->bounds(&count);
        EXPECT_GE(count.left(), arrows.right()) << c.width << "x" << c.height;
    }
    // The batch field moves as a whole: its caption stays left of the number.
    make(177, 300);
    vlRect field;
    vlRect caption;
    panel->batchField()->field()->bounds(&field);
    panel->batchField()->caption()->bounds(&caption);
    EXPECT_EQ(field.left(), 50);
    EXPECT_EQ(field.top(), 264);
    EXPECT_LE(caption.right(), field.left());
    // A client without height leaves every control where it was.
    panel->setBounds(vlRect(0, 0, 600, 0));
    panel->layoutControls();
    panel->widthField()->bounds(&field);
    EXPECT_EQ(text(field), text(vlRect(35, 50, 85, 67)));
}

// The software frame the render tests use: a flat colour, and a hook run while it renders.
struct FrameStub {
    static LumiOutputPanel*& pressDuring() {
        static LumiOutputPanel* panel = nullptr;
        return panel;
    }
    // Whether the offline camera switch was on while the last frame rendered.
    static bool& cameraOfflineDuring() {
        static bool on = false;
        return on;
    }
    static int frame(RasterImage& image, Scene&, const RenderView&) {
        cameraOfflineDuring() = offlineCamera();
        const float red[4] = {1, 0, 0, 1};
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, red);
        if (LumiOutputPanel* panel = pressDuring())
            panel->sendCommand(LumiOutputPanel::kRenderButton, 0, kEventCommand);
        return 0;
    }
};

TEST_F(OutputPanelTest, RenderFrameOpensAWindowAndASecondPressStopsIt) {
    manager->setScene(buildDefaultScene("Untitled", false));
    manager->fixUpProjectScene();
    LumiSceneRenderer& renderer = manager->sceneRenderer();
    renderer.setSoftwareFrame(FrameStub::frame);
    view().outputWidth = view().viewWidth = 40;
    view().outputHeight = view().viewHeight = 30;
    make();

    panel->sendCommand(LumiOutputPanel::kRenderButton, 0, kEventCommand);
    ASSERT_EQ(panel->unlistedWindows().size(), 1u);
    const LumiRenderWindow& window = *panel->unlistedWindows()[0];
    EXPECT_EQ(std::string(window.name()).rfind("Untitled - Render 1 - ", 0), 0u) << window.name();
    ASSERT_NE(window.image(), nullptr);
    EXPECT_EQ(window.image()->width(), 40);
    EXPECT_EQ(window.image()->height(), 30);
    EXPECT_FALSE(panel->rendering());
    EXPECT_EQ(std::string(panel->renderButton()->name()), "Render Frame");

    // Pressed again while the frame renders: no window, the button reads "Render Frame". The
    // offline camera switch is off while it renders, on again afterwards.
    setOfflineCamera(true);
    FrameStub::pressDuring() = panel.get();
    panel->sendCommand(LumiOutputPanel::kRenderButton, 0, kEventCommand);
    FrameStub::pressDuring() = nullptr;
    EXPECT_FALSE(FrameStub::cameraOfflineDuring());
    EXPECT_TRUE(offlineCamera());
    setOfflineCamera(false);
    EXPECT_EQ(panel->unlistedWindows().size(), 1u);
    EXPECT_FALSE(panel->rendering());
    EXPECT_EQ(std::string(panel->renderButton()->name()), "Render Frame");
    renderer.setSoftwareFrame(renderSoftwareFrameOfView);
}

// A picture whose left half is opaque blue and whose right half is clear.
std::unique_ptr<RasterImage> halfClearImage(int width, int height);

// While "Render Frame" renders, the scene is offline and the renderer's pump (what keeps the
// interface alive) passes the button's clicks: "Stop" pressed from the pump ends the render
// without a window, and the scene is back online after the render either way.
struct PumpProbe {
    static PumpProbe& it() {
        static PumpProbe probe;
        return probe;
    }
    static void pump(void* window) {
        PumpProbe& p = it();
        ++p.calls;
        p.offline = p.offline || (sceneManager() != nullptr && sceneManager()->offline());
        p.window = window;
        if (p.stop != nullptr)
            p.stop->sendCommand(LumiOutputPanel::kRenderButton, 0, kEventCommand);
    }
    static int frame(RasterImage& image, Scene& scene, const RenderView& view) {
        FrameStub::frame(image, scene, view);
        // Between pixel blocks, as the software renderer reports.
        return reportProgress(0, 0) ? -1 : 0;
    }
    int calls = 0;
    bool offline = false;
    void* window = nullptr;
    LumiOutputPanel* stop = nullptr;
};

// Stands in for the program's render watcher: each report is a pump of the progress window.
class PumpProbeWatcher : public ProgressWatcher {
  public:
    void progressed(int, int) override { PumpProbe::pump(renderProgressWindow()); }
};

TEST_F(OutputPanelTest, RenderFrameRunsOfflineAndStopsFromThePump) {
    manager->setScene(buildDefaultScene("Untitled", false));
    manager->fixUpProjectScene();
    LumiSceneRenderer& renderer = manager->sceneRenderer();
    renderer.setSoftwareFrame(PumpProbe::frame);
    view().outputWidth = view().viewWidth = 40;
    view().outputHeight = view().viewHeight = 30;
    make();
    {
        PumpProbeWatcher probe;
        const ff_test::SwappedService<ProgressWatcher> swap(renderProgressWatcher,
                                                            setRenderProgressWatcher, &probe);
        for (const bool stop : {false, true}) {
            PumpProbe::it() = PumpProbe();
            PumpProbe::it().stop = stop ? panel.get() : nullptr;
            const size_t before = panel->unlistedWindows().size();
            panel->sendCommand(LumiOutputPanel::kRenderButton, 0, kEventCommand);
            EXPECT_GT(PumpProbe::it().calls, 0) << stop;
            EXPECT_TRUE(PumpProbe::it().offline) << stop;
            EXPECT_EQ(PumpProbe::it().window, static_cast<void*>(panel->renderButton())) << stop;
            EXPECT_FALSE(manager->offline()) << stop;
            EXPECT_EQ(renderProgressWindow(), nullptr) << stop;
            EXPECT_EQ(panel->unlistedWindows().size(), before + (stop ? 0u : 1u)) << stop;
            EXPECT_FALSE(panel->rendering()) << stop;
            EXPECT_EQ(std::string(panel->renderButton()->name()), "Render Frame") << stop;
        }
    }
    setProgressAbort(false, 0);
    renderer.setSoftwareFrame(renderSoftwareFrameOfView);
}

// With the program's own pump, a press on an older render window's close box while a frame
// renders stops that render (no new window); the press stays queued for the window to close.
TEST_F(OutputPanelTest, APressOnARenderWindowsCloseBoxStopsTheRender) {
    manager->setScene(buildDefaultScene("Untitled", false));
    manager->fixUpProjectScene();
    LumiSceneRenderer& renderer = manager->sceneRenderer();
    renderer.setSoftwareFrame(PumpProbe::frame);
    view().outputWidth = view().viewWidth = 40;
    view().outputHeight = view().viewHeight = 30;
    make();
    ASSERT_NE(renderProgressWatcher(), nullptr);
    const float background[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const int w = plat::DocumentFrame::outerWidth(16);
    LumiRenderWindow older(vlRect(0, 0, w, plat::DocumentFrame::outerHeight(16)), "older",
                           halfClearImage(16, 16), background);
    const plat::DocumentFrame::Box close = plat::DocumentFrame::closeBox(w);
    struct Case {
        const char* what;
        int x, y;
        bool stops;
    };
    const Case cases[] = {
        {"beside the box", 5, 40, false},
        {"on the box", close.left + 2, close.top + 2, true},
    };
    for (const Case& c : cases) {
        plat::Message m;
        while (plat::peekMessage(&m, true, plat::msg::kLeftDown, plat::msg::kLeftDown)) {
        }
        plat::postMessage(older.drawingHandle(), plat::msg::kLeftDown, 0,
                          plat::packPoint(c.x, c.y));
        const size_t before = panel->unlistedWindows().size();
        panel->sendCommand(LumiOutputPanel::kRenderButton, 0, kEventCommand);
        EXPECT_EQ(panel->unlistedWindows().size(), before + (c.stops ? 0u : 1u)) << c.what;
        EXPECT_EQ(std::string(panel->renderButton()->name()), "Render Frame") << c.what;
        // The press is left for the loop, whichever way it went.
        EXPECT_TRUE(plat::peekMessage(&m, true, plat::msg::kLeftDown, plat::msg::kLeftDown))
            << c.what;
        setProgressAbort(false, 0);
    }
    renderer.setSoftwareFrame(renderSoftwareFrameOfView);
}

std::unique_ptr<RasterImage> halfClearImage(int width, int height) {
    auto image = std::make_unique<RasterImage>(width, height, RasterImage::kFloat);
    const float opaque[4] = {0, 0, 1, 1};
    const float clear[4] = {0, 0, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->setPixel(x, y, x < width / 2 ? opaque : clear);
    return image;
}

// A 64×48 picture's window at (10, 20) on black, its frame just around the picture.
std::unique_ptr<LumiRenderWindow> smallRenderWindow() {
    const float background[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const int w = plat::DocumentFrame::outerWidth(64);
    const int h = plat::DocumentFrame::outerHeight(48);
    return std::make_unique<LumiRenderWindow>(vlRect(10, 20, 10 + w, 20 + h), "Render 1",
                                              halfClearImage(64, 48), background);
}

TEST_F(OutputPanelTest, RenderWindowsShrinkToThePictureAndScrollALargerOne) {
    const float background[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    LumiRenderWindow small(vlRect(0, 0, 100, 80), "small", halfClearImage(64, 48), background);
    // The content inside the window's own frame is the picture's size.
    EXPECT_EQ(small.contentRect().width(), 64);
    EXPECT_EQ(small.contentRect().height(), 48);
    vlRect client;
    small.clientRect(&client);
    EXPECT_EQ(client.width(), plat::DocumentFrame::outerWidth(64));
    EXPECT_EQ(client.height(), plat::DocumentFrame::outerHeight(48));
    EXPECT_EQ(small.horizontalBar()->maximum(), 0);
    EXPECT_EQ(small.verticalBar()->maximum(), 0);

    LumiRenderWindow large(
        vlRect(0, 0, plat::DocumentFrame::outerWidth(32), plat::DocumentFrame::outerHeight(40)),
        "large", halfClearImage(64, 48), background);
    EXPECT_EQ(large.horizontalBar()->maximum(), 32);
    EXPECT_EQ(large.verticalBar()->maximum(), 8);
    large.onMouseWheel(0, 3);
    EXPECT_EQ(large.scrollY(), 3);
    // The shown copy lies over the background; the picture keeps its alpha.
    float shown[4];
    large.displayImage()->getPixel(60, 10, shown);
    EXPECT_NEAR(shown[0], 0.5f, 1e-6);
    EXPECT_NEAR(shown[3], 1.0f, 1e-6);
    large.image()->getPixel(60, 10, shown);
    EXPECT_EQ(shown[3], 0.0f);
}

// The window's own frame: its close box closes the window through the message loop only when
// the press is released over it; the title bar moves the window; the picture sits inside.
TEST_F(OutputPanelTest, RenderWindowsCloseFromTheirCloseBoxAndMoveByTheirTitleBar) {
    const std::unique_ptr<LumiRenderWindow> owned = smallRenderWindow();
    LumiRenderWindow& window = *owned;
    const int w = plat::DocumentFrame::outerWidth(64);
    const plat::DocumentFrame::Box close = plat::DocumentFrame::closeBox(w);
    const auto mouse = [&window](int x, int y, bool down) {
        vlEvent e;
        e.point = vlPoint(x, y);
        if (down)
            window.onMouseDown(e);
        else
            window.onMouseUp(e);
    };
    const auto closesQueued = [&window] {
        int n = 0;
        plat::Message m;
        while (plat::peekMessage(&m, true, plat::msg::kClose, plat::msg::kClose))
            n += m.window == window.drawingHandle() ? 1 : 0;
        return n;
    };
    closesQueued();
    struct Case {
        const char* what;
        int downX, downY, upX, upY;
        int closes;
    };
    const Case cases[] = {
        {"released over the box", close.left + 2, close.top + 2, close.left + 3, close.top + 3, 1},
        {"released beside it", close.left + 2, close.top + 2, 20, 100, 0},
        {"a press on the picture", 30, 40, close.left + 2, close.top + 2, 0},
    };
    for (const Case& c : cases) {
        mouse(c.downX, c.downY, true);
        mouse(c.upX, c.upY, false);
        EXPECT_FALSE(window.closeBoxPressed()) << c.what;
        EXPECT_EQ(closesQueued(), c.closes) << c.what;
    }
    // A drag of the title bar by (15, 7) moves the window as much.
    int x0 = 0;
    int y0 = 0;
    plat::windowBounds(window.drawingHandle(), &x0, &y0, nullptr, nullptr);
    mouse(20, 8, true);
    vlEvent move;
    move.point = vlPoint(35, 15);
    window.onMouseMove(move);
    // The release through the window's procedure, which posts it back as a press (to the
    // window's host, the window itself): the press is none of the user's, and the pointer moved
    // on with the button up leaves the window where the drag put it. It started the drag again.
    plat::sendMessage(window.drawingHandle(), plat::msg::kLeftUp, 0, plat::packPoint(35, 15));
    plat::Message m;
    while (plat::peekMessage(&m, true, plat::msg::kLeftDown, plat::msg::kLeftDown))
        plat::dispatchMessage(m);
    EXPECT_FALSE(window.closeBoxPressed());
    int x1 = 0;
    int y1 = 0;
    plat::windowBounds(window.drawingHandle(), &x1, &y1, nullptr, nullptr);
    EXPECT_EQ(x1 - x0, 15);
    EXPECT_EQ(y1 - y0, 7);
    move.point = vlPoint(80, 40);
    window.onMouseMove(move);
    int x2 = 0;
    int y2 = 0;
    plat::windowBounds(window.drawingHandle(), &x2, &y2, nullptr, nullptr);
    EXPECT_EQ(x2, x1);
    EXPECT_EQ(y2, y1);
    // The same for a release over the close box: it asks the close once, and the press it comes
    // back as holds the box down no more.
    closesQueued();
    mouse(close.left + 2, close.top + 2, true);
    plat::sendMessage(window.drawingHandle(), plat::msg::kLeftUp, 0,
                      plat::packPoint(close.left + 2, close.top + 2));
    while (plat::peekMessage(&m, true, plat::msg::kLeftDown, plat::msg::kLeftDown))
        plat::dispatchMessage(m);
    EXPECT_FALSE(window.closeBoxPressed());
    EXPECT_EQ(closesQueued(), 1);
}

// A quick drag of the title bar, its moves and release read before the window has followed any
// of them: the window ends as far from where it stood as the pointer moved. Each move once
// counted from the window's new place and the window ran on past the pointer.
TEST_F(OutputPanelTest, ARenderWindowDrawnQuicklyByItsTitleBarEndsUnderThePointer) {
    const std::unique_ptr<LumiRenderWindow> window = smallRenderWindow();
    const plat::Window handle = window->drawingHandle();
    int x0 = 0;
    int y0 = 0;
    plat::windowBounds(handle, &x0, &y0, nullptr, nullptr);
    plat::injectButton(handle, 20, 8, 1, true);
    for (int step = 1; step <= 4; ++step)
        plat::injectMouseMove(handle, 20 + 10 * step, 8 + 5 * step);
    plat::injectButton(handle, 60, 28, 1, false);
    plat::Message m;
    while (plat::peekMessage(&m, true, plat::msg::kMouseFirst, plat::msg::kMouseLast))
        plat::dispatchMessage(m);
    EXPECT_FALSE(window->closeBoxPressed());
    int x1 = 0;
    int y1 = 0;
    plat::windowBounds(handle, &x1, &y1, nullptr, nullptr);
    EXPECT_EQ(x1 - x0, 40);
    EXPECT_EQ(y1 - y0, 20);
}

TEST_F(OutputPanelTest, SavedPicturesKeepAlphaOnlyWhereTheTypeHasIt) {
    const float background[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    LumiRenderWindow window(vlRect(0, 0, 16, 16), "Untitled - Render 1 - 0.005 seconds",
                            halfClearImage(16, 16), background);
    // The project's background of the time of saving fills the clear half of a JPEG.
    view().backgroundColor[0] = 1.0f;
    view().backgroundColor[1] = 1.0f;
    view().backgroundColor[2] = 0.0f;
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    struct Case {
        int type;
        const char* file;
        float alpha;  // of the clear half read back
        float red;    // of the clear half read back
    };
    for (const Case& c : {Case{10, "ff_render_window.png", 0.0f, 0.0f},
                          Case{8, "ff_render_window.jpg", 1.0f, 1.0f}}) {
        const std::string asked = (folder / "ff_render_window.xyz").string();
        ASSERT_EQ(window.savePictureAs(asked, c.type), 0) << c.file;
        EXPECT_EQ(std::string(window.name()), c.file);
        RasterImage back(1, 1, RasterImage::kFloat);
        ASSERT_EQ(loadImageFile(back, (folder / c.file).string().c_str()), 0) << c.file;
        float px[4];
        back.getPixel(12, 8, px);
        EXPECT_NEAR(px[3], c.alpha, 0.02) << c.file;
        EXPECT_NEAR(px[0], c.red, 0.05) << c.file;
        std::filesystem::remove(folder / c.file);
    }
    // A path the fixed-length writer would cut is refused, not written somewhere else.
    const std::string longPath = (folder / std::string(300, 'a')).string() + ".png";
    EXPECT_EQ(window.savePictureAs(longPath, 10), -1);
    EXPECT_EQ(std::string(window.name()), "ff_render_window.jpg");

    LumiRenderWindow empty(vlRect(0, 0, 16, 16), "empty", nullptr, background);
    const int types[] = {10};
    EXPECT_EQ(empty.savePicture(1, types), -1);
}

}  // namespace lumi_output_panel_test
