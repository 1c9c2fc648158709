#include "startup/program_startup.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "anim/anim_globals.h"
#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "anim/track_scene_animation.h"
#include "app/anim_panels/anim_controls_panel.h"
#include "app/anim_panels/forces_panel.h"
#include "app/anim_panels/lumi_output_panel.h"
#include "app/anim_panels/lumi_render_panel.h"
#include "app/anim_panels/lumi_render_window.h"
#include "app/anim_panels/movie_settings_dialog.h"
#include "app/anim_panels/output_panel_host.h"
#include "app/anim_panels/parent_menu_source.h"
#include "app/anim_panels/timeline_motion_paths.h"
#include "app/anim_panels/timeline_panel.h"
#include "app/anim_panels/timeline_panel_services.h"
#include "app/controls/lumi_tool_shelf.h"
#include "app/controls/vl_picture_chooser.h"
#include "app/dialogs/lumi_channel_dialogs.h"
#include "app/dialogs/lumi_gradient_editor.h"
#include "app/dialogs/lumi_material_options_dialog.h"
#include "app/dialogs/lumi_material_prefs_dialog.h"
#include "app/dialogs/lumi_preferences_dialog.h"
#include "app/dialogs/lumi_shader_dialog.h"
#include "app/dialogs/lumi_text_dialog.h"
#include "app/dialogs/lumi_texture_options_dialog.h"
#include "app/dialogs/lumi_transform_dialog.h"
#include "app/dialogs/unattended_answers.h"
#include "app/panels/lumi_light_panel.h"
#include "app/panels/lumi_material_dock_panel.h"
#include "app/panels/lumi_material_panel.h"
#include "app/panels/lumi_material_panel_dialogs.h"
#include "app/panels/lumi_object_controls_panel.h"
#include "app/panels/lumi_object_editor_panel.h"
#include "app/panels/lumi_object_list_panel.h"
#include "app/panels/swatch_panels.h"
#include "app/shell/app_parts.h"
#include "app/shell/app_services.h"
#include "app/shell/catalogue_string_source.h"
#include "app/shell/panel_makers.h"
#include "app/shell/velloran_app.h"
#include "app/vector/lumi_profile_panel.h"
#include "app/vector/numeric_transform.h"
#include "app/vector/profile_curve_editor.h"
#include "app/vector/vector_drawing_tools.h"
#include "app/views/lumi_3d_panel.h"
#include "app/views/render_test_service.h"
#include "app/views/view_curve_editor.h"
#include "core/system_utils.h"
#include "exchange/character_objects.h"
#include "exchange/lumi_object_manager.h"
#include "exchange/object_manager_style_applier.h"
#include "exchange/text_batch.h"
#include "materials/images/image_services.h"
#include "materials/material_ray.h"
#include "materials/material_services.h"
#include "materials/material_x.h"
#include "materials/shaders/shader.h"
#include "objects/flag_cluster.h"
#include "objects/object_classes.h"
#include "objects/object_p_factory.h"
#include "objects/object_ports.h"
#include "platform/clock.h"
#include "platform/gl/gl_context.h"
#include "platform/thread_runtime.h"
#include "platform/window/message.h"
#include "platform/window/native_window.h"
#include "project/camera_view_manager.h"
#include "project/forces_blocks.h"
#include "project/libraries/project_scene_services.h"
#include "project/libraries/style_managers.h"
#include "project/libraries/swatch_library_loaders.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "project/project_services.h"
#include "project/project_windows.h"
#include "project/scene_object_commands.h"
#include "project/text_batch_applier.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/glsl_program.h"
#include "render/images/avi_writer.h"
#include "render/images/image_services_install.h"
#include "render/images/raster_image_maker.h"
#include "render/output/batch_queue.h"
#include "render/output/scene_renderer.h"
#include "render/raytrace/kd_ray_tree_builder.h"
#include "render/raytrace/ray_caster.h"
#include "scene/default_scene_services.h"
#include "scene/light_services.h"
#include "scene/member_class_registry.h"
#include "scene/object.h"
#include "scene/object_geometry_services.h"
#include "scene/object_services.h"
#include "scene/primitive_factory.h"
#include "scene/progress.h"
#include "scene/raster_image_factory.h"
#include "scene/ray_tree_builder.h"
#include "scene/scene_animation.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "scene/undo_services.h"
#include "sim/flag_cloth.h"
#include "sim/track_warp_fitter.h"
#include "sim/view_cloth_reader.h"
#include "sim/warp_deformation.h"
#include "startup/service_report.h"
#include "startup/window_services.h"
#include "text/illustrator/illustrator_reader.h"
#include "text/text_block.h"
#include "text/text_classes.h"
#include "text/text_manager.h"
#include "text/text_services.h"
#include "timeline/object_simulation.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"
#include "timeline/track_solo_reader.h"
#include "timeline/view_clock.h"
#include "timeline/view_simulations_reader.h"
#include "toolkit/controls/vl_color_control.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/ui_string_source.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_loop.h"

namespace program_startup_detail {

// The step guard times evaluations with the platform's steady clock.
class PlatformTimelineClock : public TimelineClock {
  public:
    uint32_t tickCount() const override {
        // Truncated to 32 bits: the step guard compares unsigned differences.
        return static_cast<uint32_t>(plat::steadyMillis());
    }
};

// The keys held at start-up and while a project is read, as the keyboard is now.
class PlatformHeldKeys : public HeldKeysSource {
  public:
    HeldKeys heldKeys() const override {
        HeldKeys keys;
        keys.control = plat::isKeyDown(plat::key::kControl, true);
        keys.shift = plat::isKeyDown(plat::key::kShift, true);
        keys.alt = plat::isKeyDown(plat::key::kAlt, true);
        return keys;
    }
};

// Long work the user may stop (the motion paths' sampling, a render whose view shows its
// progress) is stopped by a held Escape key.
class EscapeKeyWatcher : public ProgressWatcher {
  public:
    void progressed(int, int) override {
        if (plat::isKeyDown(plat::key::kEscape, true)) setProgressAbort(true, 0);
    }
};

// A render shown with progress stops on Escape and otherwise keeps the interface alive between
// pixel blocks, passing the progress window's mouse input (its Stop button) through.
class RenderPumpWatcher : public ProgressWatcher {
  public:
    void progressed(int, int) override {
        if (plat::isKeyDown(plat::key::kEscape, true)) {
            setProgressAbort(true, 0);
            return;
        }
        // A press on a render window's close box stops the render at once; the press stays
        // queued and closes the window when the render has ended.
        plat::Message press;
        if (plat::peekMessage(&press, false, plat::msg::kLeftDown, plat::msg::kLeftDown)) {
            const auto* shown = dynamic_cast<LumiRenderWindow*>(vlWindow::fromHandle(press.window));
            if (shown != nullptr &&
                shown->closeBoxAt(plat::pointX(press.lParam), plat::pointY(press.lParam))) {
                setProgressAbort(true, LumiRenderWindow::kClosedAbortCode);
                return;
            }
        }
        pumpPendingMessages(static_cast<vlWindow*>(renderProgressWindow()));
    }
};

// Until the interface registers its windows, the project commands know the screen alone: the
// X display's size, none without a display (so the off-screen check is skipped headless).
class PlatformScreenWindows : public ProjectWindows {
  public:
    bool screenSize(int& width, int& height) const override {
        if (!plat::hasDisplay()) return false;
        width = plat::screenWidth();
        height = plat::screenHeight();
        return true;
    }
};

// The Material Editor's small windows: the style options and the preview texture size.
class DialogMaterialPanelWindows : public LumiMaterialPanelDialogs {
  public:
    void openStyleOptions(MaterialX& material, const char* title, int width, int height) override {
        runMaterialOptionsDialog(material, title, width, height);
    }
    bool openPreviewTexture(MaterialX& material) override {
        return showPreviewTextureDialog(material);
    }
};

// The scene manager's whole-scene commands as the object manager's library gives them, with the
// two steps of a project's life that the object manager's own commands answer.
class ProjectSceneCommands : public SceneObjectCommands {
  public:
    explicit ProjectSceneCommands(SceneObjectCommands* base) : base_(base) {}

    void deselectAll() override { base_->deselectAll(); }
    void selectAll(bool visible, bool includeTopLevel) override {
        base_->selectAll(visible, includeTopLevel);
    }
    void selectionChanged(bool force) override { base_->selectionChanged(force); }
    void deleteSelectedObjects(bool withTracks, bool withText, bool undoCheckpoint) override {
        base_->deleteSelectedObjects(withTracks, withText, undoCheckpoint);
    }
    void resetSelectionCache() override { base_->resetSelectionCache(); }
    void removeOrphanObjects() override { base_->removeOrphanObjects(); }
    void rebuildSelectionList() override {
        if (LumiObjectManager* objects = objectManager()) {
            int cursor = 0;
            (void)objects->nextSelectedObject(&cursor);
        }
    }
    void linkTextBlocks(bool afterCreation) override {
        if (LumiObjectManager* objects = objectManager()) objects->linkTextBlocks(afterCreation);
    }

  private:
    SceneObjectCommands* base_;
};

// The scene utilities' questions to the project, with the toolkit's one-line prompt (its owner,
// the main frame window, comes with the application shell).
class ProgramSceneServices : public ProjectSceneServices {
  public:
    int runInputDialog(const char* prompt, char* buffer, int maxLength) override {
        vlInputDialog dialog(1083, nullptr, prompt, 1004, 1003, buffer, "");
        std::string text;
        if (dialog.runForText(&text) != 0) return -1;
        const size_t kept = std::min(text.size(), static_cast<size_t>(std::max(maxLength, 0)));
        std::memcpy(buffer, text.data(), kept);
        buffer[kept] = 0;
        return 0;
    }
};

// The vector views' numeric transform on the Transform dialog: no Z rows, a check box before each
// part (the offered ones checked), values in the view's own units.
class DialogTransformRunner : public TransformDialogRunner {
  public:
    bool run(const char* title, vlRect& bounds, NodeTransform& values,
             TransformOffer offer) override {
        LumiTransformDialog dialog(bounds, title, false, true, nullptr, 0, false);
        dialog.setValues(values, offer.move, offer.rotate, offer.scale);
        const bool accepted = dialog.runModal();
        int x = 0;
        int y = 0;
        dialog.screenPosition(&x, &y);
        bounds = vlRect(x, y, x + bounds.width(), y + bounds.height());
        if (!accepted) return false;
        NodeTransform typed;
        bool on[3] = {false, false, false};
        dialog.applyTo(typed, on[0], on[1], on[2], false);
        // An offered part the user unchecked is applied as no change.
        const Vector3 t = on[0] ? typed.translate() : Vector3{0, 0, 0};
        const Vector3 r = on[1] ? typed.rotate() : Vector3{0, 0, 0};
        const Vector3 s = on[2] ? typed.scale() : Vector3{1, 1, 1};
        if (offer.move) values.setTranslate(t.x, t.y, t.z);
        if (offer.rotate) values.setRotate(r.x, r.y, r.z);
        if (offer.scale) values.setScale(s.x, s.y, s.z);
        return true;
    }
};

// The Output panel's render windows in the application's window list and document area.
class ApplicationOutputHost : public OutputPanelHost {
  public:
    std::string documentTitle() const override {
        vlWindow* frame = appFrameManager().frameWindow();
        return frame != nullptr ? frame->name() : "Untitled";
    }
    int listedWindowCount() const override {
        VelloranApp* app = theApp();
        if (app == nullptr) return 0;
        // The document window that holds the panels is listed too but numbers no rendering.
        vlWindow* frame = appFrameManager().frameWindow();
        int count = 0;
        for (vlWindow* window : app->windows())
            count += window != frame ? 1 : 0;
        return count;
    }
    bool adoptWindow(vlWindow* window) override {
        VelloranApp* app = theApp();
        if (app == nullptr) return false;
        app->registerWindow(window);
        return true;
    }
    bool closeWindow(vlWindow* window) override {
        VelloranApp* app = theApp();
        const auto& listed = app != nullptr ? app->windows() : std::vector<vlWindow*>();
        if (std::find(listed.begin(), listed.end(), window) == listed.end()) return false;
        app->unregisterWindow(window);
        delete window;
        return true;
    }
    bool documentArea(vlRect& area) const override {
        VelloranApp* app = theApp();
        if (app == nullptr || app->mdiClient() == nullptr) return false;
        int w = 0;
        int h = 0;
        plat::windowBounds(app->mdiClient(), nullptr, nullptr, &w, &h);
        area = vlRect(0, 0, w, h);
        return w > 0 && h > 0;
    }
    void retitleWindow(vlWindow* window, const std::string& title) override {
        window->setName(title.c_str());
        if (VelloranApp* app = theApp()) app->retitleWindow(window, title);
    }
    std::string projectFile() const override {
        VelloranApp* app = theApp();
        return app != nullptr ? app->projectPath() : std::string();
    }
    void setProjectFile(const std::string& path) override {
        if (VelloranApp* app = theApp()) app->setProjectPath(path);
    }
    bool confirmClose() override {
        VelloranApp* app = theApp();
        return app == nullptr || app->confirmClose();
    }
};

// The scene's tracks move it to a frame; for the scene the track manager animates, the manager
// also answers which objects its hide, solo and fade switches leave undrawn, so that the
// renderer's geometry pass and the views' picking pass over them, and marks for a render the
// objects its hide and solo switches leave out. Other scenes (the previews, a start without the
// main window) draw every object.
class ProgramSceneAnimation : public TrackSceneAnimation {
  public:
    bool isObjectShown(Scene& scene, int objectIndex) override {
        const LumiTrackManager* tracks = managerOf(&scene);
        return tracks == nullptr || tracks->isObjectShown(scene.object(objectIndex));
    }
    bool isObjectDrawn(Object& object) override {
        const LumiTrackManager* tracks = managerOf(object.scene());
        return tracks == nullptr || tracks->isObjectShown(&object);
    }
    void markHiddenForRender(Scene& scene) override {
        if (LumiTrackManager* tracks = managerOf(&scene)) tracks->markHiddenForRender();
    }

  private:
    static LumiTrackManager* managerOf(const Scene* scene) {
        const VelloranApp* app = theApp();
        LumiTrackManager* tracks = app != nullptr ? app->trackManager() : nullptr;
        if (tracks == nullptr || scene == nullptr) return nullptr;
        return static_cast<const Scene*>(tracks->mainScene()) == scene ? tracks : nullptr;
    }
};

// Render Test of the 3D Preview is the Output panel's render over a viewport.
class OutputPanelRenderTest : public RenderTestService {
  public:
    void renderViewport(LumiSceneView& viewport) override {
        if (auto* output = dynamic_cast<LumiOutputPanel*>(appFrameManager().panel(kOutputPanel)))
            output->renderCurrentFrame(&viewport);
    }
};

// The colour shader's editor: the program's colour chooser on the shader's colour. The chooser
// keeps the run's custom colours for every swatch; the shader's own are left as they are.
EditorResult pickShaderColor(uint8_t rgb[3], uint8_t (*)[3]) {
    plat::Rgb chosen{rgb[0], rgb[1], rgb[2]};
    if (!chooseColor(nullptr, chosen, &chosen)) return EditorResult::cancelled;
    rgb[0] = chosen.r;
    rgb[1] = chosen.g;
    rgb[2] = chosen.b;
    return EditorResult::accepted;
}

// The image shader's editor: the image file dialog, starting at the shader's file.
EditorResult chooseShaderImage(const char* prompt, const std::string& start, std::string& chosen) {
    return chooseImageFile(prompt, start, chosen) ? EditorResult::accepted
                                                  : EditorResult::cancelled;
}

std::unique_ptr<LumiTextManager>& textManager() {
    static std::unique_ptr<LumiTextManager> manager;
    return manager;
}

// The panels the frame manager builds, by number.
void registerPanelMakers() {
    PanelMaker preview;
    preview.make = [](const vlRect& bounds, vlWindow* parent) {
        return std::unique_ptr<vlPanelChild>(makePreviewPanel(bounds, parent));
    };
    preview.makeUIState = makePreviewPanelUIState;
    preview.saveUIState = savePreviewPanelUIState;
    preview.applyUIState = applyPreviewPanelUIState;
    preview.resetUIState = resetPreviewPanelUIState;
    preview.refresh = refreshPreviewPanel;
    // A workspace keeps the panel's split layout and its viewports' cameras, and gives back the
    // layout with its two fractions.
    preview.readViewSettings = [](vlPanelChild& panel, PreviewViewSettings& out) {
        auto* p = dynamic_cast<Lumi3DPanel*>(&panel);
        if (p == nullptr) return;
        out.viewType = p->splitLayout();
        out.horizSplit = p->horizSplit();
        out.vertSplit = p->vertSplit();
        for (int k = 1; k <= Lumi3DPanel::kViewportCount; ++k)
            out.cameras[k - 1] = p->viewportCameraName(k);
    };
    preview.applyViewSettings = [](vlPanelChild& panel, const PreviewViewSettings& settings) {
        auto* p = dynamic_cast<Lumi3DPanel*>(&panel);
        if (p == nullptr || settings.viewType < 1 || settings.viewType > 4) return;
        p->setSplitLayout(settings.viewType);
        p->setHorizSplit(settings.horizSplit);
        p->setVertSplit(settings.vertSplit);
    };
    panelMakers().registerMaker(kPreviewPanel, std::move(preview));
    PanelMaker lights;
    lights.make = [](const vlRect& bounds, vlWindow* parent) -> std::unique_ptr<vlPanelChild> {
        return std::make_unique<LumiLightPanel>(bounds, parent);
    };
    lights.refresh = [](vlPanelChild& panel) {
        if (auto* editor = dynamic_cast<LumiLightPanel*>(&panel)) editor->refreshFromScene();
    };
    panelMakers().registerMaker(kLightEditorPanel, std::move(lights));
}

// The Light Editor's questions to the 3D Preview panel, answered by the frame manager's panel.
class PreviewOfLightEditor : public LightEditorNeighbours {
  public:
    void refreshPreview(int mode) override {
        if (Lumi3DPanel* preview = panel()) preview->update(mode);
    }
    void redrawPreviewViews() override {
        if (Lumi3DPanel* preview = panel()) preview->update(1);
    }
    void aimPreviewLight(int index) override {
        if (Lumi3DPanel* preview = panel()) preview->setAimedLight(index);
    }

  private:
    static Lumi3DPanel* panel() {
        return dynamic_cast<Lumi3DPanel*>(appFrameManager().panel(kPreviewPanel));
    }
};

// The tool shelf's Transfer Background, run in the Object Drawing panel.
class ObjectDrawingShelfHooks : public ToolShelfPanelHooks {
  public:
    void transferBackground() override { transferObjectEditorBackground(); }
};

// Each library's registration call, lowest library first: a class or service may only rely on
// what the libraries below it registered.
void registerLibraries() {
    // scene
    registerSceneMemberClasses(MemberClassRegistry::instance());
    static EscapeKeyWatcher escapeKey;
    setProgressWatcher(&escapeKey);
    // objects: member classes, ports, profiles, styles and the built-in profile library
    registerObjectClasses();
    static ObjectPFactory primitives;
    setPrimitiveFactory(&primitives);
    // text
    registerTextClasses();
    installIllustratorReader();
    // materials
    registerMaterialClasses();
    installMaterialServices();
    // render
    installImageServices();
    static RasterImageMaker rasterImages;
    setRasterImageFactory(&rasterImages);
    static KdRayTreeBuilder rayTrees;
    setRayTreeBuilder(&rayTrees);
    static SceneRayCaster rays;
    setMaterialRayCaster(&rays);
    setShadowRayCaster(&rays);
    // anim
    registerAnimGlobalsClass();
    registerAnimTrackClass();
    registerAnimPoseClass();
    registerAnimTransitionClass();
    static ProgramSceneAnimation animation;
    setSceneAnimation(&animation);
    // timeline
    installViewClock();
    installTrackSoloReader();
    installViewSimulations();
    static PlatformTimelineClock clock;
    setTimelineClock(&clock);
    // sim
    static WarpDeformation warps;
    setWarpDeformer(&warps);
    static TrackWarpFitter warpFitter;
    setTimelineWarpFitter(&warpFitter);
    installFlagObjects();
    installViewCloth();
    // project
    registerProjectServices();
    installSceneManagerOfflineState();
    registerStyleManagers();
    registerSwatchLibraries();
    static ProgramSceneServices sceneServices;
    setDefaultSceneServices(&sceneServices);
    static PlatformHeldKeys heldKeys;
    setHeldKeysSource(&heldKeys);
    static PlatformScreenWindows screen;
    if (projectWindows() == nullptr) setProjectWindows(&screen);
    static LumiCameraManager cameraViews;
    setCameraViewService(&cameraViews);
    registerCameraViewBlocks(&cameraViews);
    // the forces the flags simulate with, saved in projects and preferences
    registerForcesBlocks(flagEnvironment().forces);
    // exchange
    installObjectManager();
    static ProjectSceneCommands sceneCommands(sceneObjectCommands());
    setSceneObjectCommands(&sceneCommands);
    installTextBatchHook();
    installSelectionStyleApplier();
    // toolkit
    registerToolkitServices();
    // toolkit/controls
    registerControlServices();
    // app/dialogs: the material channel rows' transform, blur and number dialogs
    static LumiChannelDialogs channelDialogs;
    setMaterialChannelDialogs(&channelDialogs);
    // app/shell: the interface texts, for the libraries below the shell, and the windows'
    // answers to the libraries' questions
    static CatalogueStringSource catalogue;
    setUiStringSource(&catalogue);
    registerAppShellServices();
    // the windows' answers: playback clock, object clipboard, bins' questions, dropper, timeline
    registerWindowServices();
    // app/dialogs: the File menu's "User Preferences"
    setPreferencesEditor(&runPreferencesDialog);
    // app/dialogs: the image shader's "Movie Options"
    shaderEditorHooks().movieOptions = &runMovieOptionsDialog;
    // app/dialogs: the grid and noise shaders' parameter editors
    shaderEditorHooks().shaderDialog = &runShaderDialog;
    // app/dialogs: the gradient shader's "Gradient Editor"
    shaderEditorHooks().gradientEditor = &editGradientShader;
    // toolkit/controls: the colour shader's editor is the colour chooser every swatch opens
    shaderEditorHooks().pickColor = &program_startup_detail::pickShaderColor;
    // app/controls: the image shader's editor is the image chooser of the picture wells
    shaderEditorHooks().chooseOpenFile = &program_startup_detail::chooseShaderImage;
    // app/dialogs: the Material Editor's "Preview Texture"
    static DialogMaterialPanelWindows materialPanelWindows;
    setMaterialPanelDialogs(&materialPanelWindows);
    registerPanelMakers();
    // app/vector: the split editor every view manipulator holds, and the Material Splits panel
    setViewCurveEditorMaker(&ProfileCurveEditor::make);
    PanelMaker splits;
    splits.make = [](const vlRect& bounds, vlWindow* parent) -> std::unique_ptr<vlPanelChild> {
        return std::make_unique<LumiProfilePanel>(bounds, parent);
    };
    splits.refresh = [](vlPanelChild& panel) {
        if (auto* splitsPanel = dynamic_cast<LumiProfilePanel*>(&panel))
            splitsPanel->refreshPanel();
    };
    panelMakers().registerMaker(kMaterialSplitsPanel, std::move(splits));
    // app/panels: the Material Editor
    PanelMaker materialEditor;
    materialEditor.make = [](const vlRect& bounds, vlWindow* parent) {
        return std::unique_ptr<vlPanelChild>(makeMaterialPanel(bounds, parent));
    };
    materialEditor.makeUIState = makeMaterialPanelUIState;
    materialEditor.saveUIState = saveMaterialPanelUIState;
    materialEditor.applyUIState = applyMaterialPanelUIState;
    materialEditor.refresh = refreshMaterialPanel;
    panelMakers().registerMaker(kMaterialEditorPanel, std::move(materialEditor));
    // app/panels: the swatch bin panels
    for (const int number : swatch_panels::kNumbers) {
        PanelMaker bin;
        bin.make = [number](const vlRect& bounds, vlWindow* parent) {
            return swatch_panels::make(number, bounds, parent);
        };
        bin.makeUIState = [number] { return swatch_panels::makeUIState(number); };
        bin.saveUIState = swatch_panels::saveUIState;
        bin.applyUIState = swatch_panels::applyUIState;
        bin.refresh = swatch_panels::refreshFromScene;
        panelMakers().registerMaker(number, std::move(bin));
    }
    // app/panels: the Object Controls panel
    PanelMaker objectControls;
    objectControls.make = [](const vlRect& bounds,
                             vlWindow* parent) -> std::unique_ptr<vlPanelChild> {
        return std::make_unique<LumiObjectPanel>(bounds, parent);
    };
    objectControls.refresh = [](vlPanelChild& panel) {
        if (auto* objectPanel = dynamic_cast<LumiObjectPanel*>(&panel)) objectPanel->refresh(0);
    };
    panelMakers().registerMaker(kObjectControlsPanel, std::move(objectControls));
    // app/panels: the Material Docks panel, and the docks as the Material Splits viewer sees them
    PanelMaker docks;
    docks.make = [](const vlRect& bounds, vlWindow* parent) -> std::unique_ptr<vlPanelChild> {
        return std::make_unique<LumiPalettePanel>(bounds, parent);
    };
    docks.refresh = [](vlPanelChild& panel) {
        if (auto* palette = dynamic_cast<LumiPalettePanel*>(&panel)) palette->refresh(0);
    };
    panelMakers().registerMaker(kMaterialDocksPanel, std::move(docks));
    static PaletteDockService dockService;
    setMaterialDockService(&dockService);
    // app/panels: the Object Drawing panel, and the tool shelf's Transfer Background in it
    PanelMaker objectDrawing;
    objectDrawing.make = [](const vlRect& bounds, vlWindow* parent) {
        return std::unique_ptr<vlPanelChild>(makeObjectEditorPanel(bounds, parent));
    };
    objectDrawing.makeUIState = makeObjectEditorPanelUIState;
    objectDrawing.saveUIState = saveObjectEditorPanelUIState;
    objectDrawing.applyUIState = applyObjectEditorPanelUIState;
    objectDrawing.resetUIState = resetObjectEditorPanelUIState;
    objectDrawing.refresh = refreshObjectEditorPanel;
    panelMakers().registerMaker(kObjectDrawingPanel, std::move(objectDrawing));
    static ObjectDrawingShelfHooks objectDrawingShelf;
    setToolShelfPanelHooks(&objectDrawingShelf);
    // app/panels: the Object List (panel 15) with its view sets
    PanelMaker objectList;
    objectList.make = [](const vlRect& bounds, vlWindow* parent) -> std::unique_ptr<vlPanelChild> {
        return std::make_unique<LumiObjectListPanel>(bounds, parent);
    };
    objectList.makeUIState = [] {
        return std::unique_ptr<vlUIState>(LumiObjectListPanelUIState::create());
    };
    objectList.saveUIState = [](vlPanelChild& panel, vlUIState& record) {
        auto* list = dynamic_cast<LumiObjectListPanel*>(&panel);
        auto* state = dynamic_cast<LumiObjectListPanelUIState*>(&record);
        if (list != nullptr && state != nullptr) list->saveUIState(*state);
    };
    objectList.applyUIState = [](vlPanelChild& panel, vlUIState& record) {
        auto* list = dynamic_cast<LumiObjectListPanel*>(&panel);
        auto* state = dynamic_cast<LumiObjectListPanelUIState*>(&record);
        if (list != nullptr && state != nullptr) list->restoreUIState(*state);
    };
    objectList.resetUIState = [](vlPanelChild&, vlUIState& record) {
        if (auto* state = dynamic_cast<LumiObjectListPanelUIState*>(&record))
            LumiObjectListPanel::forgetProjectState(*state);
    };
    objectList.refresh = [](vlPanelChild& panel) {
        if (auto* list = dynamic_cast<LumiObjectListPanel*>(&panel)) list->refresh(0);
    };
    panelMakers().registerMaker(kObjectListPanel, std::move(objectList));
    // app/panels: the Object List fills the Animation Controls' Parenting menus
    static ObjectListParentMenus parentMenus;
    setParentMenuSource(&parentMenus);
    // app/vector: the drawing tools of the vector views
    setVectorToolMaker(makeVectorDrawingTool);
    // app/panels: the Light Editor reaches the 3D Preview through the frame manager
    static PreviewOfLightEditor lightEditorPreview;
    setLightEditorNeighbours(&lightEditorPreview);
    // app/vector: the numeric transform's dialog
    static DialogTransformRunner transformRunner;
    setTransformDialogRunner(&transformRunner);
    // app/anim_panels: the Animation Timeline (panel 2), and what the track manager and undo wait
    // for from it (over the shell's answers to questions)
    installTimelinePanelServices();
    // app/anim_panels: the views' motion paths over the program's timeline
    setMotionPathTracks(&timelineMotionPaths());
    PanelMaker timeline;
    timeline.make = [](const vlRect& bounds, vlWindow* parent) -> std::unique_ptr<vlPanelChild> {
        return std::make_unique<LumiAnimTimelinePanel>(bounds, parent, nullptr);
    };
    timeline.refresh = [](vlPanelChild& panel) {
        if (auto* timelinePanel = dynamic_cast<LumiAnimTimelinePanel*>(&panel))
            timelinePanel->refreshPanel();
    };
    panelMakers().registerMaker(kTimelinePanel, std::move(timeline));
    // app/anim_panels: the Output panel (panel 0), its render windows and the 3D Preview's Render
    // Test
    PanelMaker output;
    output.make = [](const vlRect& bounds, vlWindow* parent) -> std::unique_ptr<vlPanelChild> {
        return std::make_unique<LumiOutputPanel>(bounds, parent);
    };
    output.refresh = [](vlPanelChild& panel) {
        if (auto* outputPanel = dynamic_cast<LumiOutputPanel*>(&panel))
            outputPanel->refreshFromSettings(false);
    };
    panelMakers().registerMaker(kOutputPanel, std::move(output));
    static ApplicationOutputHost outputHost;
    setOutputPanelHost(&outputHost);
    static OutputPanelRenderTest renderTest;
    setRenderTestService(&renderTest);
    // app/anim_panels: Batch Project Rendering (panel 16)
    PanelMaker batch;
    batch.make = [](const vlRect& bounds, vlWindow* parent) -> std::unique_ptr<vlPanelChild> {
        return std::make_unique<LumiRenderPanel>(bounds, parent);
    };
    batch.refresh = [](vlPanelChild& panel) { panel.reload(0); };
    panelMakers().registerMaker(kBatchRenderPanel, std::move(batch));
    // toolkit: a render shown with progress stops on Escape and keeps the windows alive
    static RenderPumpWatcher renderPump;
    setRenderProgressWatcher(&renderPump);
    // app/anim_panels: the codec settings of AVI movies, the movie settings dialog
    static MovieCompressionDialog aviCompression;
    setAviCompressionDialog(&aviCompression);
    // app/anim_panels: the Animation Controls (panel 3), made at its own size
    PanelMaker animControls;
    animControls.make = [](const vlRect&, vlWindow* parent) -> std::unique_ptr<vlPanelChild> {
        return std::make_unique<LumiAnimControlPanel>(vlRect(0, 0, 975, 411), parent, nullptr);
    };
    animControls.refresh = [](vlPanelChild& panel) {
        if (auto* controls = dynamic_cast<LumiAnimControlPanel*>(&panel)) controls->refresh(0);
    };
    panelMakers().registerMaker(kAnimationControlsPanel, std::move(animControls));
    // app/anim_panels: Forces (panel 13), the wind and gravity of the cloth flags
    PanelMaker forces;
    forces.make = [](const vlRect& bounds, vlWindow* parent) -> std::unique_ptr<vlPanelChild> {
        return std::make_unique<LumiForcesPanel>(bounds, parent);
    };
    forces.refresh = [](vlPanelChild& panel) { panel.reload(0); };
    panelMakers().registerMaker(kForcesPanel, std::move(forces));

    // The default style and the library profiles exist only once their classes do.
    loadBuiltinLibrary();
    // Text blocks find their fonts by full name through the manager's list.
    textManager() = std::make_unique<LumiTextManager>();
    setInstalledFontService(textManager().get());
    // app/dialogs: the user's favourite fonts head the text manager's font list
    textManager()->setFavoriteFonts(&prefsFavoriteFonts());
    // Listed on a thread of their own while the start goes on (the splash, the preferences).
    textManager()->startFontList();
}

}  // namespace program_startup_detail

std::vector<std::string> missingRequiredServices() {
    std::vector<std::string> missing;
    for (const ServiceRow& r : serviceReport()) {
        if (r.required && r.filler == kDefaultAnswer) missing.push_back(r.name);
    }
    return missing;
}

std::string missingServiceMessage(const std::string& name) {
    return "Start-up failed: the required service " + name + " is missing.";
}

const std::string& startProgram() {
    static const std::string failure = [] {
        // Before any parallel loop: a dead process's empty registration under this process's id
        // would make the thread runtime fault at its first one.
        plat::dropEmptyThreadRuntimeRegistration();
        program_startup_detail::registerLibraries();
        const std::vector<std::string> missing = missingRequiredServices();
        return missing.empty() ? std::string() : missingServiceMessage(missing.front());
    }();
    return failure;
}

void startProgramOrExit() {
    const std::string& failure = startProgram();
    if (failure.empty()) return;
    std::fprintf(stderr, "%s\n", failure.c_str());
    plat::awaitGLAhead();
    std::exit(1);
}

OpenGLStartedAhead startOpenGLAhead() {
    // The family's and the program's records are made here, so that they outlive the thread.
    glFamilyGeneration();
    glslUsable();
    plat::startGLAhead([] {
        // A failure is left for the first drawing to meet again, with the same reason.
        if (makeSharedCurrent() == nullptr) return;
        linkShaderProgram(false);
        stopShaderProgram();
        plat::GLContext::clearCurrent();
    });
    return OpenGLStartedAhead();
}

OpenGLStartedAhead::~OpenGLStartedAhead() {
    plat::awaitGLAhead();
}

void answerDialogsUnattended() {
    static StandardErrorAnswers answers;
    setModalDialogAnswerer(&answers);
    setAlertPresenter(&answers);
}

LumiTextManager& programTextManager() {
    startProgramOrExit();
    return *program_startup_detail::textManager();
}
