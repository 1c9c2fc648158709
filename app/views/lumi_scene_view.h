#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/controls/lumi_tool_shelf.h"
#include "core/dyn_array.h"
#include "core/name_handle.h"
#include "core/vector3.h"
#include "core/vl_point.h"
#include "core/vl_rect.h"
#include "scene/image_map_interface.h"
#include "scene/render_view.h"
#include "toolkit/vl_gl_window.h"

class Camera;
class ImageThumbnail;
class LumiSceneViewTopMenu;
class NameTable;
struct NameEntry;
class Object;
class ViewManipulator;
class Scene;
class SceneMember;
class SceneX;
class vlPicture;
struct WindowSlices;

// An OpenGL viewport on the current scene, seen through one named scene camera. It keeps its own
// render settings (camera, background, display colours), draws through the OpenGL renderer and
// falls back to a draft (its background colour) where the window cannot have a context.
//
// Mouse gestures go to the view's ViewManipulator, which the panel's tool shelf sets up: the view
// takes its mode, tool and sub-tool from the shelf, and its keys choose on the shelf (C, O and L
// the mode, D Dolly, M Track, R Roll, S Scale, T Tumble, V Arrow and Z Zoom). Without a shelf
// those keys are taken and do nothing.
class LumiSceneView : public vlGLWindow, public ToolShelfView {
  public:
    static constexpr int kDragThreshold = 5;  // pixels in both directions before a drag counts

    // The three flags: the first and third have no effect; the second makes the OpenGL context
    // at once (every owner passes true).
    LumiSceneView(const vlRect& bounds, vlWindow* parent, int32_t commandId, const char* cameraName,
                  bool flagA, bool makeContext, bool flagC);
    ~LumiSceneView() override;
    LumiSceneView(const LumiSceneView&) = delete;
    LumiSceneView& operator=(const LumiSceneView&) = delete;

    std::string className() const override { return "LumiSceneView"; }
    void setBounds(const vlRect& rect) override;
    bool onCommand(vlEvent&) override { return false; }
    bool draw(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    // Releases, then opens the text of the 3D text under the point for editing (a fragment
    // stands for its parent).
    bool onDoubleClick(vlEvent& event) override;
    // Space going down is recorded with the timeline panel (while nothing is recorded there),
    // and coming up clears it, as does any key coming up while a mouse button is held.
    bool onKeyDown(vlEvent& event) override;
    bool onKeyUp(vlEvent& event) override;
    void onKillFocus() override;
    // Swatches dragged from a swatch bin: the drag control's payload is its SwatchControlState.
    // Materials, object styles and lighting styles are taken, with a marker of the swatch's size
    // following the pointer; a drop applies the swatch at the point (lighting styles to the
    // scene's lights).
    bool dragEnter(vlDragCtl* drag, vlEvent& event) override;
    bool dragLeave(vlDragCtl* drag, vlEvent& event) override;
    bool dragOver(vlDragCtl* drag, vlEvent& event, bool* allowed) override;
    bool drop(vlDragCtl* drag, vlEvent& event) override;
    // 0 none, 1 material, 2 object style, 3 lighting style.
    int dropKind() const { return dropKind_; }
    // Entering takes the keyboard focus (Space and the tool keys then reach this view); both
    // directions end a temporary tool switch at the next idle pass.
    bool onMouseEnter(const vlPoint& point) override;
    bool onMouseLeave(const vlPoint& point) override;
    // The idle pass: space-bar navigation while Space is held, and the Zoom tool turning into
    // ZoomOut while Alt is held.
    void onIdle() override;
    void syncToolMode();

    // --- cameras ---
    const std::string& cameraName() const { return cameraName_; }
    // The current scene's camera named cameraName, or none.
    Camera* camera() const;
    bool isMainCameraName() const;
    // Shows the named camera; a scene without it gets the notice "Missing Camera: " and the name,
    // and the view keeps the name.
    void setCameraByName(Scene* scene, const char* name);
    // Standard camera 1 to 9; any other number changes no camera but still resets the pixel
    // aspect and the render-camera look.
    void setStandardCamera(int number);
    void resetToDefaultCamera();
    bool renderCameraLook() const { return renderCameraLook_; }
    bool mainCameraFlag() const { return mainCameraFlag_; }
    void setMainCamera(bool on) { mainCameraFlag_ = on; }

    // --- top menu (owned) ---
    void setTopMenu(LumiSceneViewTopMenu* menu);
    LumiSceneViewTopMenu* topMenu() const { return topMenu_.get(); }

    // --- state ---
    RenderView& renderView() { return renderView_; }
    const RenderView& renderView() const { return renderView_; }
    // Leaving the busy state draws the scene again: the window shows the rendering's frame.
    void setBusy(bool on);
    bool busy() const { return busy_; }
    // A different picture replaces (and deletes) the old one; a redraw follows unless both are
    // none.
    void setBusyPicture(vlPicture* picture);
    const vlPicture* busyPicture() const { return busyPicture_.get(); }
    void resetContents();
    // The view's background picture, kept in the scene as the image map named after the camera
    // with "_BKGDIMG"; the view and the scene renderer both show it when show is set. Another
    // path replaces the map; none (or "") removes it with its image file when nothing else uses
    // that file. The thumbnail, when given, is copied.
    void setBackgroundImage(const char* path, const ImageThumbnail* thumbnail, bool show);
    // Shows none, as setBackgroundImage with none, but leaves the map in the scene for a later
    // setBackgroundImage to take up again or remove.
    void releaseBackgroundImage(bool show);
    // The path of the view's background picture, or none.
    const char* backgroundImagePath() const;
    std::string backgroundMapName() const { return cameraName_ + kViewBackgroundMapSuffix; }
    void setDrawScene(bool on) { drawScene_ = on; }
    void setColorScheme(int scheme);
    int colorScheme() const { return colorScheme_; }
    void sceneBackgroundColor(float out[4]) const;
    void setSceneBackgroundColor(float red, float green, float blue, float imageOpacity);
    bool profileFlag() const { return layoutFlag_; }
    void setProfileFlag(bool on) { layoutFlag_ = on; }
    bool keysEnabled() const { return keysEnabled_; }
    void setKeysEnabled(bool on) { keysEnabled_ = on; }
    void setEscapeDeselects(bool on) { selectionEnabled_ = on; }
    // Only where clicks select: empties the scene's selection, follows it in the timeline,
    // reports it to the object manager and refreshes the panels that show it.
    void deselectAll();
    bool escapeDeselects() const { return selectionEnabled_; }
    void setEditable(bool on) { editable_ = on; }
    bool editable() const { return editable_; }
    double insetLeft() const { return insetLeft_; }
    double insetRight() const { return insetRight_; }
    double insetTop() const { return insetTop_; }
    double insetBottom() const { return insetBottom_; }
    void setInsetContainer(const vlRect& rect) { insetContainer_ = rect; }
    const vlRect& insetContainer() const { return insetContainer_; }

    // --- tools ---
    // The shelf the view takes its tools from, not owned. A shelf with a background chooser shows
    // the view's background colour and image opacity.
    void setToolShelf(LumiToolShelf* shelf);
    LumiToolShelf* toolShelf() const { return toolShelf_; }
    // After a command of the view's top menu: the shelf's owner hears of it as of a shelf edit.
    void notifyToolShelf();
    int mode() const { return mode_; }
    int tool() const { return tool_; }
    int subTool() const { return subTool_; }
    // The view's own copies, with the manipulator's target kind and mode to match (temporary
    // switches and views without a shelf).
    void setMode(int mode);
    void setTool(int tool);

    // --- what the tool shelf asks of the view ---
    void setManipulatorSubject(int subject) override;
    void setManipulatorMode(int mode) override;
    void shelfToolChanged(bool editStateChanged, bool takeTool, bool updateCursor) override;
    void redrawForShelf() override { requestRedraw(); }
    void fitViewToObjects() override { frameMembers(false); }
    void setAutoFit(bool on) override { autoFit_ = on; }
    bool autoFit() const { return autoFit_; }
    // The shelf's settings ask for their redraw through redrawForShelf; the kept picture goes at
    // once.
    void setShadingMode(int mode) override {
        renderView_.glRenderMode = mode;
        forgetKeptPicture();
    }
    Camera* shelfCamera() const override { return camera(); }
    void setShelfBackgroundColor(const std::array<float, 4>& color) override;
    std::array<float, 4> shelfBackgroundColor() const override;
    const char* shelfBackgroundImageName() const override { return backgroundImagePath(); }
    void setShelfBackgroundImage(const std::string* name, const vlPicture* picture, bool on,
                                 bool locked, bool reload) override;
    void setShelfColorScheme(int scheme) override { setColorScheme(scheme); }
    double selectedOpacity() const override { return renderView_.ghostOpacitySelected; }
    double unselectedOpacity() const override { return renderView_.ghostOpacity; }
    void setSelectedOpacity(double opacity) override {
        renderView_.ghostOpacitySelected = opacity;
        forgetKeptPicture();
    }
    void setUnselectedOpacity(double opacity) override {
        renderView_.ghostOpacity = opacity;
        forgetKeptPicture();
    }
    void setGridDisplay(bool on) override {
        renderView_.showGrid = on ? 1 : 0;
        forgetKeptPicture();
    }
    ViewManipulator* manipulator() const { return manipulator_.get(); }
    // Fixed orthographic views (not the main or user cameras) track where others tumble or roll.
    void updateToolsForCamera();

    // --- member lists ---
    // The members the view shows and edits. A locked member is drawn but not editable. A view
    // given members, and a drawing view, take them from the Object List's rows once it has any:
    // its solo members alone are drawn, with the others as ghosts when one of them ghosts. Until
    // then an empty list means the whole scene: drawn, and every object pickable. With refresh the
    // camera is framed on the members.
    void setViewMembers(const DynArray<NameHandle>& members, bool refresh);
    void rebuildViewLists();
    // What the rows' passes take: only selected members; the editor's visibility and solo flags
    // instead of the normal ones; hidden members too; no nulls; members not drawn (split) too.
    void setSelectedOnly(bool on) { selectedOnly_ = on; }
    bool selectedOnly() const { return selectedOnly_; }
    void setEditorVisibility(bool on) { editorVisibility_ = on; }
    void setShowHidden(bool on) { showHidden_ = on; }
    void setSkipNullObjects(bool on) { skipNullObjects_ = on; }
    void setIncludeUndrawn(bool on) { includeUndrawn_ = on; }
    // A drawing view: the rows give it only the outlined (extruded) objects.
    void setDrawingEditor(bool on) { drawingEditor_ = on; }
    const DynArray<NameHandle>& viewMembers() const { return memberHandles_; }
    bool isEditableInView(const Object* object) const;
    // Fits the camera to the members (the scene's objects without a member list) and their
    // descendants, only the selected ones with selectedOnly, with a margin of 0.1. Nulls directly
    // under the root and text-block nulls frame nothing (a lone object is framed whatever it is).
    // The boxes are always framed where the objects stand: nothing draws them in a frame of their
    // own.
    void frameMembers(bool selectedOnly);

    bool spaceNavigation() const { return spaceNavigation_; }
    bool altZoomOut() const { return altZoomOut_; }

    // --- gesture state ---
    bool mouseIsDown() const { return mouseDown_; }
    bool dragStarted() const { return dragStarted_; }
    const vlPoint& downPoint() const { return downPoint_; }
    const vlPoint& lastPoint() const { return lastPoint_; }

    // --- geometry ---
    // Client width and height, at least 1 each: every aspect and scale divides by them.
    int viewWidth() const;
    int viewHeight() const;
    // The bearing of the point from the rectangle's centre in degrees, clockwise from straight
    // up (0 up, 90 right, 180 down, 270 left; the centre itself gives 90).
    static double directionAngle(const vlPoint& point, const vlRect& rect);
    // View point to world point and back for an orthographic camera (zero for a perspective
    // camera or none); scale, when given, receives world units per pixel.
    void viewToWorld(Vector3* out, const vlPoint& point, double* scale) const;
    void worldToView(vlPoint* out, const Vector3& world, double* scale) const;

    // --- drawing ---
    // Every redraw request draws the scene again, whether the view is shown or hidden (a hidden
    // view keeps the request until it is shown). A paint without one (the view shown again, its
    // panel brought forward, an expose) shows the picture kept from the last drawing, unless the
    // view's size, scene or camera differ from that drawing's.
    void requestRedraw() override;
    void refresh() override { requestRedraw(); }
    void invalidate() override;
    bool redrawRequested() const { return renderWanted_; }
    // For a change that asks for no redraw now: the next paint draws rather than showing the
    // kept picture.
    void forgetKeptPicture() { kept_.valid = false; }
    // Notes what the picture the renderer shows stands for, so that the window can show it
    // again without drawing.
    bool showPicture(const unsigned char* rgba, int width, int height) override;
    bool showPictureMemory(int width, int height) override;
    // Draws so far; a draw that found another view drawing is kept and done at idle.
    int drawCount() const { return drawCount_; }
    // Paints that showed the kept picture instead of drawing.
    int keptShowCount() const { return keptShowCount_; }
    // Pictures a drawing of the scene showed, counted once for each run of the same frame: a
    // picture drawn again at the frame the last one showed is not counted. What a viewer sees
    // change while an animation plays.
    int framePicturesShown() const { return framePicturesShown_; }
    bool drawPending() const { return drawPending_; }
    // With a number of triangles (kTrianglesPerSlice: about 50 ms of the software rasteriser's
    // work), a picture whose objects make more is drawn that many at a time, one slice per idle
    // pass, so that input is answered between them; meanwhile the window shows its last picture
    // when it stands for the same size, scene and camera, else the background colour. A picture
    // whose last drawing did not fit one slice, or the view's first, begins at the idle pass
    // after the paint that asked for it. 0 (the default) draws every picture at once.
    static constexpr int64_t kTrianglesPerSlice = 200'000;
    // 0 also ends the slices of a picture begun.
    void setTrianglesPerSlice(int64_t triangles);
    int64_t trianglesPerSlice() const { return trianglesPerSlice_; }
    // Whether a picture is being drawn in slices, some of them left.
    bool slicesLeft() const;
    // The slices of the last picture begun, so far.
    int sliceCount() const { return sliceCount_; }
    // True when the last draw was a draft (no OpenGL for this window).
    bool drewDraft() const { return drewDraft_; }
    // Whether the reason a view could not draw with OpenGL has been told in this run.
    static bool draftReasonTold();
    // Set while any scene view draws: one view's drawing never starts inside another's.
    static bool isDrawing();
    // The tweak warning is shown once a run; a new run (and each test) starts without it.
    static void forgetTweakWarning();
    class DrawingScope {
      public:
        DrawingScope();
        ~DrawingScope();
        DrawingScope(const DrawingScope&) = delete;
        DrawingScope& operator=(const DrawingScope&) = delete;
    };

  private:
    // The member lists from the Object List's rows, top to bottom, in two passes.
    void rebuildFromRows(const std::vector<SceneMember*>& rows);
    // The render view of the program's scene renderer, or none when the program has none.
    static const RenderView* rendererView();
    void applyCameraToView(Camera* camera);
    void drawScene();
    // A new picture's first slice (the whole picture when it is small); true when the drawing
    // finished and asks for one more.
    bool drawPass();
    // The next slice of the picture begun; true as drawPass.
    bool drawSlice();
    // The idle pass while slices are left: the next one, or a new picture when what the
    // picture stands for changed.
    void continueSlices();
    void setSlicing(bool on);
    // The slices of the picture begun given up, and the loops no longer held for them.
    void stopSlices();
    // What the window shows until the last slice is drawn.
    void showWhileSlicing();
    // The whole window in the view's background colour.
    void fillBackground();
    void drawDraft(const std::string& why);
    // What the kept picture depends on besides the redraw requests: the window's size, the
    // scene and the camera's placement and lens.
    uint64_t pictureKey() const;
    void notePictureShown(bool shown, int width, int height);
    // Shows the kept picture when it still stands for what a drawing would show; false when the
    // view must be drawn.
    bool showKeptPicture();
    void drawBusyPicture();
    bool handleToolKey(uint32_t key);
    // Alt+Home: the timeline to the first frame of the range, or of the work area.
    void timelineHome(bool workArea);
    // Alt+arrows: the timeline's segment selection one segment back (step -1) or on.
    void stepSegmentSelection(int step, bool extend);
    void nudge(int direction, bool shift);
    // The view of this panel under the pointer, else this one: the one the tool keys choose for.
    LumiSceneView* viewUnderPointer();
    // Marks this view and the other views of its panel for redraw.
    void redrawPanelViews();
    // While Space is held the mouse moves the camera: Track, with Control Dolly, with Alt Tumble
    // and with Control and Alt Roll (the last two not in orthographic fixed views).
    void updateSpaceNavigation(bool control, bool alt);
    // Whether the space bar is held for navigation: down, and recorded with the timeline panel
    // when there is one (the key reached this window), so that a Space typed elsewhere does not
    // move the camera.
    bool spaceHeld() const;
    void endSpaceNavigation();
    void placeDropMarker(int x, int y, int width, int height);
    // The first drag of objects in a run, while object drags are tweaks, asks the user first:
    // the drag ends where it started and the warning is shown. True when it did.
    bool warnBeforeTweak(vlEvent& event);

    std::string cameraName_;
    std::unique_ptr<LumiSceneViewTopMenu> topMenu_;
    bool busy_ = false;
    std::unique_ptr<vlPicture> busyPicture_;
    RenderView renderView_;
    std::unique_ptr<ViewManipulator> manipulator_;
    DynArray<NameHandle> memberHandles_;
    bool selectedOnly_ = false;
    bool editorVisibility_ = false;
    bool showHidden_ = false;
    bool skipNullObjects_ = false;
    bool includeUndrawn_ = false;
    bool drawingEditor_ = false;
    bool autoFit_ = false;
    // Members were given: the rows stand in for them even when none of the rows is drawn.
    bool membersGiven_ = false;
    // Where each name of the member lists first appears, so that asking whether an object is
    // editable costs one lookup however many members the view has. Keyed by the names' entries,
    // as the lists' handles follow names (a later member of a name takes its place); made again
    // when the lists' lengths change or a table they name into has renamed since.
    struct MemberPlace {
        int list;  // 0 the object list, 1 the solo-off members
        int index;
    };
    mutable std::unordered_map<const NameEntry*, MemberPlace> memberPlaces_;
    mutable std::vector<std::pair<const NameTable*, uint64_t>> indexedRenames_;
    mutable int indexedCounts_[2] = {-1, -1};
    void indexMembers() const;
    bool memberIndexStale(const NameTable* table) const;
    int colorScheme_ = 1;
    bool keysEnabled_ = true;
    double insetLeft_ = 0.65;
    double insetRight_ = 1.0;
    double insetTop_ = 0.65;
    double insetBottom_ = 1.0;
    vlRect insetContainer_;
    bool drawScene_ = true;
    bool editable_ = true;
    bool selectionEnabled_ = true;
    bool mouseDown_ = false;
    bool dragStarted_ = false;
    vlPoint downPoint_;
    vlPoint lastPoint_;
    bool renderCameraLook_ = false;
    bool mainCameraFlag_ = false;
    bool layoutFlag_ = true;
    LumiToolShelf* toolShelf_ = nullptr;
    int mode_ = 0;
    int tool_ = -1;
    int subTool_ = -1;
    int dropKind_ = 0;
    bool restorePending_ = false;
    bool spaceNavigation_ = false;
    bool spaceActive_ = false;
    bool altZoomOut_ = false;
    int savedKind_ = 0;
    int savedMode_ = 0;
    int savedTool_ = -1;
    int spaceSavedTool_ = -1;
    int drawCount_ = 0;
    int keptShowCount_ = 0;
    int framePicturesShown_ = 0;
    // The frame of the last picture counted in framePicturesShown_, when there was one.
    bool pictureFrameKnown_ = false;
    double pictureFrame_ = 0.0;
    bool drawPending_ = false;
    std::unique_ptr<WindowSlices> slices_;
    int64_t trianglesPerSlice_ = 0;
    // The first slice of the picture begun is left to the idle pass.
    bool firstSliceLeft_ = false;
    // The loop's resting pass after which the last slice was drawn.
    uint64_t slicePass_ = 0;
    // Triangles of the last picture drawn in slices; -1 before the first.
    int64_t lastPictureTriangles_ = -1;
    int sliceCount_ = 0;
    // What the picture being drawn in slices stands for (see pictureKey).
    uint64_t slicesKey_ = 0;
    // A finished picture may ask for one more drawing, once.
    bool repeatAllowed_ = false;
    // A redraw was asked for since the last drawing (kept while the view is hidden).
    bool renderWanted_ = true;
    // What the window's last picture stands for: valid when a drawing of the scene showed it.
    struct KeptPicture {
        bool valid = false;
        int width = 0;
        int height = 0;
        uint64_t key = 0;
    };
    KeptPicture kept_;
    // Set while a drawing runs: the picture shown then is the one kept.
    bool keeping_ = false;
    bool drewDraft_ = false;
};
