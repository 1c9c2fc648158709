/*
 * Reads who currently fills the program's services and turns the answers into one list of rows,
 * each naming a service, an operation or a command range and what answers it. Three groups go into
 * the same vector in a fixed order: the library services, then selected operations of the window
 * interfaces, then the command ids that lead nowhere. A service is judged by whether its slot is
 * filled, an operation by comparing virtual table entries with those of a class that overrides
 * nothing. Where nobody answers, the filler is kDefaultAnswer, and a reason may travel beside it.
 * No answer is kept between calls, so the rows describe the moment they are asked for.
 */
#include "startup/service_report.h"

#include <cxxabi.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>

#include "anim/pose_settings.h"
#include "app/anim_panels/output_panel_host.h"
#include "app/anim_panels/parent_menu_source.h"
#include "app/controls/lumi_material_channel_dialogs.h"
#include "app/controls/lumi_timeline_controls.h"
#include "app/controls/lumi_tool_shelf.h"
#include "app/panels/lumi_light_panel.h"
#include "app/panels/lumi_material_panel_dialogs.h"
#include "app/shell/app_command_table.h"
#include "app/shell/app_services.h"
#include "app/vector/bevel_editor_host.h"
#include "app/vector/lumi_profile_viewer.h"
#include "app/vector/lumi_scene_view_vector.h"
#include "app/vector/numeric_transform.h"
#include "app/views/render_test_service.h"
#include "app/views/view_curve_editor.h"
#include "core/alert_message.h"
#include "exchange/character_objects.h"
#include "exchange/lumi_object_manager.h"
#include "geometry/illustrator_outline_reader.h"
#include "materials/images/image_file_locator.h"
#include "materials/images/image_services.h"
#include "materials/material_ray.h"
#include "materials/shaders/shader.h"
#include "objects/flag_cluster.h"
#include "objects/warp_deformer.h"
#include "platform/cursor.h"
#include "platform/file_handle.h"
#include "platform/screen_font.h"
#include "project/camera_view_service.h"
#include "project/held_keys_source.h"
#include "project/libraries/style_managers.h"
#include "project/libraries/swatch_map_repair.h"
#include "project/object_scrap.h"
#include "project/project_undo.h"
#include "project/project_windows.h"
#include "project/scene_object_commands.h"
#include "project/swatch_library_service.h"
#include "project/text_batch_applier.h"
#include "render/gl/hud_marks.h"
#include "render/gl/motion_paths.h"
#include "render/gl/track_solo.h"
#include "render/gl/view_cloth.h"
#include "render/gl/view_offline_state.h"
#include "render/gl/view_simulations.h"
#include "render/images/avi_writer.h"
#include "render/output/scene_renderer.h"
#include "scene/current_scene_source.h"
#include "scene/default_scene_services.h"
#include "scene/light_services.h"
#include "scene/object_geometry_services.h"
#include "scene/object_services.h"
#include "scene/primitive_factory.h"
#include "scene/progress.h"
#include "scene/raster_image_factory.h"
#include "scene/ray_tree_builder.h"
#include "scene/scene_animation.h"
#include "scene/undo_services.h"
#include "text/text_services.h"
#include "timeline/object_simulation.h"
#include "timeline/timeline_services.h"
#include "toolkit/controls/vl_color_control.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/ui_string_source.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_scrollbar_base.h"

namespace service_report_detail {

// The filling object's class as the compiler names it, without namespaces' decoration.
template <typename Service>
std::string classOf(const Service* service) {
    // An empty slot has to be caught before the typeid below: applied to a dereferenced null
    // pointer of a polymorphic class, typeid throws std::bad_typeid instead of giving a name.
    if (service == nullptr) return kDefaultAnswer;
    // Because the pointer is dereferenced, a polymorphic service gives the class of the object
    // really installed, not the interface the slot is declared with. typeid also needs the
    // complete class, so the header defining each reported interface must be included above.
    const char* mangled = typeid(*service).name();
    int status = 0;
    // Called without a buffer, __cxa_demangle allocates the text with malloc, which is why the
    // owner releases it with std::free and not delete. A failed call returns null, and unique_ptr
    // then calls no deleter.
    std::unique_ptr<char, void (*)(void*)> plain(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    // The text is copied into the result before the owner frees the buffer. For example,
    // "N3app4HostE" becomes "app::Host", with the namespace kept; if demangling fails, the raw
    // name is reported, so a filled slot still differs from an empty one.
    return status == 0 && plain != nullptr ? std::string(plain.get()) : std::string(mangled);
}

// A slot that holds a plain function (or a std::function hook) has no class to name.
template <typename Function>
std::string functionOf(const Function& function) {
    // Comparing with nullptr works for a function pointer and for an empty std::function alike.
    // Every filled slot gives the same word, so the report tells that a function is installed but
    // not which one.
    return function != nullptr ? "function" : kDefaultAnswer;
}

// Argument order matters to callers: the filler comes third and is moved into the row, while the
// reason comes last and is an empty text when the caller has none to give.
ServiceRow row(const char* name, bool required, std::string filler, const char* whenDefault = "") {
    return ServiceRow{name, required, std::move(filler), whenDefault};
}

#if !defined(__GXX_ABI_VERSION)
#error "the operations' report reads virtual tables as the Itanium C++ ABI lays them out"
#endif

// A class that derives from the interface and overrides nothing.
template <typename Interface>
struct Plain final : Interface {};

// The animation's pure operations are answered by every animation; only the two with default
// bodies are compared.
template <>
struct Plain<SceneAnimation> final : SceneAnimation {
    // These bodies exist only to make the class concrete, so that answers() can hold an instance
    // and read its table; their results are never used. A pure operation added to SceneAnimation
    // needs a body here too, or the instance no longer compiles. An operation that is compared
    // must not be overridden here, since its default body would then look like an answer of the
    // filling class.
    double currentFrame(Scene&) override { return 0.0; }
    void setCurrentFrame(Scene&, double) override {}
    void updateAnimation(Scene&, double) override {}
    bool snapshotMoved(Scene&) override { return false; }
};

// Whether the object's class answers a virtual operation itself rather than with the
// interface's default body: its virtual table's entry for the operation differs from that of the
// plain class. In the Itanium C++ ABI (GCC and Clang) a pointer to a virtual member holds 1 plus
// the entry's byte offset.
template <typename Interface, typename Operation>
bool answers(const Interface& object, Operation operation) {
    // An object is needed because the table is reached through an instance. It is built on the
    // first call for each pairing of interface and operation type and then reused, so the
    // interface must be default-constructible.
    static const Plain<Interface> plain;
    // A pointer to a member function is two words here, the function word and the adjustment of
    // the this pointer. If the size differed, the copy below would read a wrong layout, so the
    // build stops instead.
    static_assert(sizeof(Operation) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t words[2];
    std::memcpy(words, &operation, sizeof words);
    // The low bit tells the two kinds apart: a set bit marks a table offset, a clear one the
    // address of an ordinary function. This test has to come before the division, which would make
    // a meaningless index out of an address.
    if ((words[0] & 1) == 0) return true;  // not virtual: no default body stands in
    // With 8-byte pointers, a word of 25 means byte offset 24, and 24 / 8 gives entry 3. The
    // adjustment in words[1] is not looked at, so the operation must belong to the table that the
    // interface part of the object points to first.
    const auto entry = static_cast<std::size_t>(words[0] - 1) / sizeof(void*);
    // The first word of a polymorphic object is its table pointer. Copying it out with memcpy
    // avoids reading the object through a pointer of an unrelated type. The parameter is the
    // interface itself, so an object with several bases is read at its interface part, where the
    // index taken from the operation applies.
    const auto table = [](const Interface& o) {
        const void* const* t = nullptr;
        std::memcpy(&t, static_cast<const void*>(&o), sizeof t);
        return t;
    };
    // An inherited default body leaves the same address in both tables, while an override anywhere
    // between the interface and the object's class changes it. An override that merely calls the
    // default body therefore still counts as an answer.
    return table(object)[entry] != table(plain)[entry];
}

// One operation a library calls on the program. An operation that may keep its default body
// says why; any other default answer is a command that does nothing.
template <typename Interface, typename Operation>
struct OperationRow {
    const char* name;
    // Operations with different signatures have different pointer types, so the type is a template
    // parameter and rows cannot share one array; addOperations takes them as a parameter pack for
    // that reason.
    Operation operation;
    const char* whenDefault = "";
};

// A row per operation of a registered interface: the filling class when it answers the
// operation itself, else the default answer.
template <typename Interface, typename... Operations>
void addOperations(std::vector<ServiceRow>& rows, const char* interface, const Interface* filler,
                   const OperationRow<Interface, Operations>&... operations) {
    // Generic, because each row may have its own operation type. The fold below calls it from left
    // to right, so the report keeps the order in which the operations were written.
    const auto add = [&](const auto& one) {
        // The null test must come first, since answers() takes a reference to the filler. With
        // nothing registered, every operation of the interface is reported with the default
        // answer.
        const bool answered = filler != nullptr && answers(*filler, one.operation);
        // The row is named after interface and operation, as in "ProjectWindows.screenSize", and
        // is never marked required. The joined text lives only until this statement ends, so a row
        // has to own its copy. The reason is stored even when the operation is answered; it
        // explains something only beside the default answer.
        rows.push_back(row((std::string(interface) + "." + one.name).c_str(), false,
                           answered ? classOf(filler) : std::string(kDefaultAnswer),
                           one.whenDefault));
    };
    (add(operations), ...);
}

// The interface is named by the caller and the operation's type is deduced from the pointer. An
// overloaded operation cannot be deduced this way and would need a cast to the wanted signature.
template <typename Interface, typename Operation>
OperationRow<Interface, Operation> op(const char* name, Operation operation,
                                      const char* whenDefault = "") {
    return {name, operation, whenDefault};
}

// The questions the bevel editor's default body asks itself through the toolkit's alerts and
// prompt, owned by the host's window.
constexpr const char* kOwnQuestion =
    "the interface's own body asks the user through the toolkit's alert and prompt";

// The operations of the interfaces the libraries call on the windows and the program.
void addWindowOperations(std::vector<ServiceRow>& rows) {
    using O = ObjectCommandServices;
    // The lists in this function are written by hand, and nothing ties the quoted name to the
    // member pointer beside it, so both have to be changed together. A new virtual operation stays
    // out of the report until it gets a row here.
    addOperations(
        rows, "ObjectCommandServices", registeredObjectCommandServices(),
        op<O>("askYesNo", &O::askYesNo), op<O>("showText", &O::showText),
        op<O>("askYesNoCancel", &O::askYesNoCancel), op<O>("askOkCancel", &O::askOkCancel),
        op<O>("chooseImageSource", &O::chooseImageSource),
        op<O>("editorMaterial", &O::editorMaterial),
        op<O>("editFragmentation", &O::editFragmentation),
        op<O>("splitEditorEntry", &O::splitEditorEntry), op<O>("runTextDialog", &O::runTextDialog),
        op<O>("giveOpenTextDialog", &O::giveOpenTextDialog),
        op<O>("timelinePlaying", &O::timelinePlaying), op<O>("stopTimeline", &O::stopTimeline),
        op<O>("sendTimelineCommand", &O::sendTimelineCommand),
        op<O>("chooseIllustratorFile", &O::chooseIllustratorFile),
        op<O>("locateFile", &O::locateFile), op<O>("shiftDown", &O::shiftDown));
    using M = ModelDialogServices;
    // If nothing is registered, both operations show the default answer, and the interface's own
    // row from libraryServices shows it as well. If something is registered, that row names the
    // class even when one of these operations is left to the default body.
    addOperations(rows, "ModelDialogServices", registeredModelDialogServices(),
                  op<M>("chooseImportFile", &M::chooseImportFile),
                  op<M>("chooseExportFile", &M::chooseExportFile));
    using V = VectorViewHost;
    addOperations(rows, "VectorViewHost", vectorViewHost(), op<V>("copyObjects", &V::copyObjects),
                  op<V>("pasteObjects", &V::pasteObjects),
                  op<V>("duplicateObjects", &V::duplicateObjects));
    // The project commands' windows: the frame manager registers its own over the application's
    // while the main window stands.
    using P = ProjectWindows;
    // Shared by the operations that need a frame manager, so that a default answer in a start
    // without a main window reads as expected and not as a forgotten override.
    constexpr const char* kFrameManager =
        "the frame manager's windows (FrameManagerWindows) answer it while the main window "
        "stands; a start without one (ffdev, the library tests) has no frame manager to ask";
    // projectWindows() is read at this moment, so the same operation can name a different class
    // depending on whether the main window stands. The operations from renameDocumentWindows
    // onwards carry no reason: a default answer there is not excused by a missing frame manager.
    addOperations(
        rows, "ProjectWindows", projectWindows(),
        op<P>("closeSwatchEditors", &P::closeSwatchEditors, kFrameManager),
        op<P>("clearWorkspaces", &P::clearWorkspaces, kFrameManager),
        op<P>("loadWorkspaces", &P::loadWorkspaces, kFrameManager),
        op<P>("restoreCurrentLayout", &P::restoreCurrentLayout, kFrameManager),
        op<P>("resetPanels", &P::resetPanels, kFrameManager),
        op<P>("refreshPanelViews", &P::refreshPanelViews, kFrameManager),
        op<P>("fitFrameWindow", &P::fitFrameWindow, kFrameManager),
        op<P>("syncFrameLayout", &P::syncFrameLayout, kFrameManager),
        op<P>("hasDocumentWindow", &P::hasDocumentWindow, kFrameManager),
        op<P>("documentWindowRect", &P::documentWindowRect, kFrameManager),
        op<P>("documentWindowMaximized", &P::documentWindowMaximized, kFrameManager),
        op<P>("showDocumentWindowMaximized", &P::showDocumentWindowMaximized, kFrameManager),
        op<P>("placeDocumentWindow", &P::placeDocumentWindow, kFrameManager),
        op<P>("focusDocumentWindow", &P::focusDocumentWindow, kFrameManager),
        op<P>("renameDocumentWindows", &P::renameDocumentWindows),
        op<P>("mainWindowRect", &P::mainWindowRect), op<P>("moveMainWindow", &P::moveMainWindow),
        op<P>("screenSize", &P::screenSize), op<P>("askQuestion", &P::askQuestion),
        op<P>("chooseFileToOpen", &P::chooseFileToOpen),
        op<P>("editPreferences", &P::editPreferences));
    using T = TimelineUserInterface;
    // Only forwardedCommand carries a reason here. For the others, a default answer means that the
    // timeline's call does nothing.
    addOperations(
        rows, "TimelineUserInterface", registeredTimelineUserInterface(),
        op<T>("frameChanged", &T::frameChanged), op<T>("askQuestion", &T::askQuestion),
        op<T>("shiftDown", &T::shiftDown), op<T>("refreshRows", &T::refreshRows),
        op<T>("layoutRows", &T::layoutRows), op<T>("updateRowLabels", &T::updateRowLabels),
        op<T>("forwardedCommand", &T::forwardedCommand,
              "no command reaches it: nothing in the libraries forwards a command through the "
              "track manager, and the timeline control has no command of four arguments"),
        op<T>("refreshPanel", &T::refreshPanel), op<T>("timelineCommand", &T::timelineCommand),
        op<T>("showFrame", &T::showFrame));
    using B = BevelEditorHost;
    // For the three questions a default answer still works, because the interface's own body asks
    // the user; the reason keeps them from being read as dead commands. The last two have no such
    // fallback and so carry no reason.
    addOperations(rows, "BevelEditorHost", registeredBevelEditorHost(),
                  op<B>("askCopyLockedBevel", &B::askCopyLockedBevel, kOwnQuestion),
                  op<B>("askBevelName", &B::askBevelName, kOwnQuestion),
                  op<B>("tellUser", &B::tellUser, kOwnQuestion),
                  op<B>("reloadEdgeStyles", &B::reloadEdgeStyles),
                  op<B>("bevelEdited", &B::bevelEdited));
    using A = SceneAnimation;
    // Only operations with a default body are worth listing: a pure one must be overridden by any
    // class that can be instantiated, so it would always count as answered. The comparison uses
    // the SceneAnimation form of Plain.
    addOperations(rows, "SceneAnimation", sceneAnimation(),
                  op<A>("isObjectShown", &A::isObjectShown),
                  op<A>("isObjectDrawn", &A::isObjectDrawn),
                  op<A>("markHiddenForRender", &A::markHiddenForRender));
}

// The libraries' services and the windows' interfaces, in subsystem order.
std::vector<ServiceRow> libraryServices() {
    // Named so that each row below says what its flag means. The flag is only recorded in the row;
    // an empty required service does not stop the report.
    constexpr bool kRequired = true;
    constexpr bool kOptional = false;
    // Each accessor is called while the list is built, from top to bottom, so a slot filled later
    // does not show. Slots that hold an object go through classOf and those that hold a function
    // through functionOf, which has no class to look up. A new service belongs under its
    // subsystem's heading, because the rows keep this order in the report.
    return {
        // platform
        row("CursorPresenter", kRequired, classOf(plat::cursorPresenter())),
        row("WarningSound", kRequired, classOf(plat::warningSound())),
        row("FileEventObserver", kOptional, classOf(plat::fileEventObserver()),
            "nothing in the program watches its own saves; tests fill it to see a safe save's "
            "order"),
        // core
        row("AlertPresenter", kRequired, classOf(alertPresenter())),
        // scene
        row("LibrarySceneSource", kRequired, classOf(librarySceneSource())),
        row("MaterialStackFactory", kRequired, classOf(materialStackFactory())),
        row("ObjectPortFactory", kRequired, classOf(objectPortFactory())),
        row("ShadowRayCaster", kRequired, classOf(shadowRayCaster())),
        row("CurrentSceneSource", kRequired, classOf(currentSceneSource())),
        row("ObjectSelectionService", kRequired, classOf(objectSelectionService())),
        row("DefaultSceneServices", kOptional, classOf(registeredDefaultSceneServices())),
        row("TrackListService", kOptional, classOf(trackListService())),
        row("TimelinePlaybackService", kOptional, classOf(timelinePlaybackService())),
        row("ProgressWatcher", kRequired, classOf(progressWatcher())),
        // geometry
        row("IllustratorOutlineReader", kRequired, classOf(illustratorOutlineReader())),
        // objects
        row("ObjectGeometryServices", kRequired, classOf(objectGeometryServices())),
        row("PrimitiveFactory", kRequired, classOf(primitiveFactory())),
        row("RayTreeBuilder", kRequired, classOf(rayTreeBuilder())),
        row("WarpDeformer", kRequired, classOf(warpDeformer())),
        // text
        row("InstalledFontService", kRequired, classOf(installedFontService())),
        row("ScreenFontMeasurer", kOptional, classOf(plat::screenFontMeasurer())),
        // materials
        row("ImageMediaCache", kRequired, classOf(imageMediaCache())),
        row("MaterialRayCaster", kRequired, classOf(materialRayCaster())),
        row("ImageFileLocator", kRequired, classOf(imageFileLocator())),
        row("ShaderEditorHooks.shaderDialog", kOptional,
            functionOf(shaderEditorHooks().shaderDialog)),
        row("ShaderEditorHooks.gradientEditor", kOptional,
            functionOf(shaderEditorHooks().gradientEditor)),
        row("ShaderEditorHooks.pickColor", kOptional, functionOf(shaderEditorHooks().pickColor)),
        row("ShaderEditorHooks.chooseOpenFile", kOptional,
            functionOf(shaderEditorHooks().chooseOpenFile)),
        row("ShaderEditorHooks.movieOptions", kOptional,
            functionOf(shaderEditorHooks().movieOptions)),
        // render
        row("RasterImageFactory", kRequired, classOf(rasterImageFactory())),
        row("RenderProgressWatcher", kOptional, classOf(renderProgressWatcher())),
        row("TrackSoloStates", kOptional, classOf(trackSoloStates())),
        row("ViewCloth", kOptional, classOf(viewCloth())),
        row("MotionPathTracks", kOptional, classOf(motionPathTracks())),
        row("ViewOfflineState", kOptional, classOf(viewOfflineState())),
        row("ViewSimulations", kOptional, classOf(viewSimulations())),
        row("HudClockReader", kOptional, classOf(hudClockReader())),
        row("AviCompressionDialog", kOptional, classOf(aviCompressionDialog())),
        // anim
        row("SceneAnimation", kRequired, classOf(sceneAnimation())),
        row("AnimTickSource", kOptional, classOf(animTickSource())),
        // timeline
        row("TimelineClock", kRequired, classOf(timelineClock())),
        row("TimelineUserInterface", kOptional, classOf(registeredTimelineUserInterface())),
        row("SceneCameraRecords", kOptional, classOf(registeredSceneCameraRecords())),
        row("TimelineWarpFitter", kOptional, classOf(timelineWarpFitter())),
        row("SceneOfflineSwitch", kOptional, classOf(sceneOfflineSwitch())),
        // sim
        row("FlagClothMaker", kRequired, classOf(flagClothMaker())),
        row("ObjectSimulation", kRequired, classOf(objectSimulation())),
        // project
        row("TextBatchApplier", kRequired, classOf(textBatchApplier())),
        row("SelectionStyleApplier", kRequired, classOf(selectionStyleApplier())),
        row("SceneObjectCommands", kRequired, classOf(sceneObjectCommands())),
        row("ProjectWindows", kOptional, classOf(projectWindows())),
        row("UndoRefreshHooks", kOptional, classOf(registeredUndoRefreshHooks())),
        row("HeldKeysSource", kOptional, classOf(registeredHeldKeysSource())),
        row("CameraViewService", kOptional, classOf(cameraViewService())),
        row("SwatchLibraryService", kOptional, classOf(swatchLibraryService())),
        row("ObjectScrap", kOptional, classOf(objectScrap())),
        row("SwatchQuestions", kOptional, classOf(swatchQuestions())),
        // exchange
        row("TimelineObjectEditor", kRequired, classOf(timelineObjectEditor())),
        row("ModelDialogServices", kOptional, classOf(registeredModelDialogServices())),
        row("ObjectCommandServices", kOptional, classOf(registeredObjectCommandServices())),
        row("CharacterBuildSteps", kOptional, classOf(characterBuildSteps()),
            "no window takes part in a text build, which goes on without asking; tests fill it "
            "to run out of memory part way"),
        // toolkit
        row("UiStringSource", kRequired, classOf(uiStringSource())),
        row("ModalDialogAnswerer", kOptional, classOf(modalDialogAnswerer()),
            "the user answers the dialogs; a run nobody watches (ffdev's screenshot runs) fills "
            "it at start-up with answers on standard error"),
        row("LoopIdleWatcher", kOptional, classOf(loopIdleWatcher()),
            "facetforge fills it with its drawn-and-idle mark when FACETFORGE_IDLE_FD names a "
            "pipe (window tests and scripts wait on the marks); nobody else watches the loops"),
        // toolkit/controls
        row("ScrollbarMaker", kRequired, functionOf(scrollbarMaker())),
        row("ColorChooser", kRequired, classOf(colorChooser())),
        row("ScreenPixelReader", kOptional, classOf(screenPixelReader())),
        // app/controls
        row("TimelineControlEdits", kOptional, classOf(timelineControlEdits())),
        row("LumiMaterialChannelDialogs", kOptional, classOf(registeredMaterialChannelDialogs())),
        row("ToolShelfPanelHooks", kOptional, classOf(registeredToolShelfPanelHooks())),
        // app/views
        row("RenderTestService", kOptional, classOf(renderTestService())),
        row("ViewCurveEditorMaker", kOptional, functionOf(viewCurveEditorMaker())),
        // app/vector
        row("TransformDialogRunner", kOptional, classOf(transformDialogRunner())),
        row("MaterialDockService", kOptional, classOf(registeredMaterialDockService())),
        row("VectorToolMaker", kOptional, functionOf(vectorToolMaker())),
        row("VectorViewHost", kOptional, classOf(vectorViewHost())),
        row("BevelEditorHost", kOptional, classOf(registeredBevelEditorHost())),
        // app/panels
        row("LightEditorNeighbours", kRequired, classOf(registeredLightEditorNeighbours())),
        row("LumiMaterialPanelDialogs", kOptional, classOf(materialPanelDialogs())),
        // app/anim_panels
        row("ParentMenuSource", kOptional, classOf(parentMenuSource())),
        row("OutputPanelHost", kOptional, classOf(outputPanelHost())),
        // app/shell
        row("PreferencesEditor", kOptional, functionOf(registeredPreferencesEditor())),
    };
}

// The command table's ids that no handler or panel takes: each is consumed without effect.
void addUnhandledCommands(std::vector<ServiceRow>& rows) {
    // One table entry may cover a range of ids and still gives a single row, in the order of the
    // table.
    for (const AppCommand& command : appCommands()) {
        // Either a handler or a panel number of zero or more means the command has a taker. Panel
        // 0 counts as a panel, so only a negative number stands for none.
        if (command.run != nullptr || command.panel >= 0) continue;
        // An entry from 40 to 44 is named "Command.40-44", and one whose first and last id are
        // both 40 is just "Command.40".
        std::string name = "Command." + std::to_string(command.first);
        if (command.last != command.first) name += "-" + std::to_string(command.last);
        // These rows always hold the default answer, as the test above has already ruled out a
        // taker, and they all give the same reason. An entry that loses its handler by mistake
        // would therefore appear with this reason too.
        rows.push_back(row(name.c_str(), false, kDefaultAnswer,
                           "an id of no menu item or key between the items' ids: the menu bar "
                           "never sends it, and it is consumed without effect"));
    }
}

}  // namespace service_report_detail

// Builds the whole report afresh on each call. The two later steps only append, so the services
// stay first, then the window operations, then the unhandled commands. Called before the services
// are registered, it shows default answers for slots that are filled afterwards.
std::vector<ServiceRow> serviceReport() {
    std::vector<ServiceRow> rows = service_report_detail::libraryServices();
    service_report_detail::addWindowOperations(rows);
    service_report_detail::addUnhandledCommands(rows);
    return rows;
}
