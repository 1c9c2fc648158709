#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/vector/numeric_transform.h"
#include "app/views/lumi_scene_view.h"
#include "core/box3.h"
#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "core/vector3.h"
#include "geometry/composite_curve2.h"
#include "geometry/input_profile2.h"
#include "scene/node_transform.h"

class LumiSceneViewVector;
class Object;
class Profile;
struct CurvePoint2;

// What of the selection frame lies under the pointer (VectorHit::kind; a drag keeps the kind of
// its press as LumiSceneViewVector::dragKind).
enum VectorHitKind : int {
    kHitNone = 0,
    kHitCornerMinXMaxY = 1,
    kHitCornerMaxXMaxY = 2,
    kHitCornerMinXMinY = 3,
    kHitCornerMaxXMinY = 4,
    kHitEdgeMaxY = 5,
    kHitEdgeMaxX = 6,
    kHitEdgeMinX = 7,
    kHitEdgeMinY = 8,
    kHitMove = 9,
    kHitPivot = 10,
    kHitRotate = 11,
    kHitPresetGroup = 12,
    kHitPresetParam1 = 13,  // 13 to 16: parameter handles 1 to 4
    kHitPresetConvert = 17,
    kHitPresetArea = 18,
};

// What a press found under the pointer; filled by LumiSceneViewVector::hitTest.
struct VectorHit {
    bool editableObject = true;
    Object* object = nullptr;
    Profile* profile = nullptr;
    CompositeCurve2* shape = nullptr;         // hit by a point or a curve
    CompositeCurve2* outlineShape = nullptr;  // the shape of the hit point; null without one
    CurvePoint2* point = nullptr;
    CurvePoint2* anchor = nullptr;
    CurvePoint2* twinAnchor = nullptr;
    CurvePoint2* handleA = nullptr;
    CurvePoint2* handleB = nullptr;
    int kind = kHitNone;
    Vector2 cursorWorld{0.0, 0.0};
    Vector2 pickMin{0.0, 0.0};
    Vector2 pickMax{0.0, 0.0};
    bool tracingImage = false;
};

// The phase of a mouse gesture a tool is called for.
enum VectorPhase : int { kPhasePress = 0, kPhaseDrag = 1, kPhaseRelease = 2 };

// One call of a tool: the event, its phase, the sub-tool in force and the event's modifiers (all
// false while the view hands gestures to the camera).
struct VectorToolCall {
    vlEvent& event;
    int phase = kPhasePress;
    int subTool = 0;
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// A drawing tool (Arrow, Pen, Pencil, Corner, Shape, Text, Split): the view calls the tool in
// force for each phase of a gesture. Tools change the live outlines through the view's
// selection and commit them with profileChanged / notifySelectedProfilesChanged.
class VectorTool {
  public:
    virtual ~VectorTool() = default;
    virtual void run(LumiSceneViewVector& view, const VectorToolCall& call) = 0;
    // Whether the gesture the last press began only draws a rubber band, which selects and
    // changes nothing to undo.
    virtual bool pressMadeABand() const { return false; }

  protected:
    VectorTool() = default;
    VectorTool(const VectorTool&) = default;
    VectorTool& operator=(const VectorTool&) = default;
};

// Makes the tool for a tool number (13 to 19), or none. Registered from start-up; a view built
// without one has no tools and hands its gestures nowhere (the view still selects and frames).
using VectorToolMaker = std::unique_ptr<VectorTool> (*)(int tool);
VectorToolMaker vectorToolMaker();
void setVectorToolMaker(VectorToolMaker maker);

// The tool shelf as the drawing view needs it. Without one the view keeps its own tool and
// sub-tool (setVectorTool) and sets no cursor.
class VectorToolShelf {
  public:
    virtual ~VectorToolShelf() = default;
    virtual int tool() const = 0;
    virtual int subTool() const = 0;
    // subTool -1: the tool's current sub-tool. False when the shelf refuses the tool.
    virtual bool selectTool(int tool, int subTool, bool notify) = 0;
    virtual void setCursor(int tool, int subTool) = 0;
    // The Pencil's tightness control, 0 to 100.
    virtual int pencilTightness() const { return 50; }

  protected:
    VectorToolShelf() = default;
    VectorToolShelf(const VectorToolShelf&) = default;
    VectorToolShelf& operator=(const VectorToolShelf&) = default;
};

// What the drawing view asks of the window that holds it: the frame window's copy, paste and
// duplicate of whole objects. The defaults do nothing and answer false; the application shell
// registers the program's.
class VectorViewHost {
  public:
    virtual ~VectorViewHost() = default;
    // Whole objects: the frame window's Edit commands.
    virtual bool copyObjects() { return false; }
    virtual bool pasteObjects(int32_t, int32_t) { return false; }
    virtual bool duplicateObjects() { return false; }

  protected:
    VectorViewHost() = default;
    VectorViewHost(const VectorViewHost&) = default;
    VectorViewHost& operator=(const VectorViewHost&) = default;
};
VectorViewHost* vectorViewHost();
void setVectorViewHost(VectorViewHost* host);

// The tool classes every tool and the frame test by.
namespace vector_tools {
// Pen, Pencil, Corner, or a point sub-tool (44 to 54).
bool isEditTool(int tool, int subTool);
// Arrow with CurveSelect, Shape, Text with TextOutline or CurveSelect.
bool isCurveSelectTool(int tool, int subTool);
// Everything else works on whole objects.
inline bool isObjectSelectTool(int tool, int subTool) {
    return !isEditTool(tool, subTool) && !isCurveSelectTool(tool, subTool);
}
}  // namespace vector_tools

// Where dragged anchors snap: the bevels' end points, the lines across the bevels at their
// ends (tested first) and the lines through the end points (tested last).
struct AnchorSnapTargets {
    struct Line {
        bool vertical = false;  // x = at; else y = at
        double at = 0.0;
    };
    std::vector<Vector2> ends;
    std::vector<Line> across;
    std::vector<Line> through;
    // The correction that puts the anchors on the targets (subtracted from every dragged point):
    // per anchor in order, a line across records its correction, an end point records its own
    // and moves on to the next anchor, otherwise a line through the end points records its
    // correction and ends the tests. The last recorded one wins; false when none was.
    bool correction(const DynArray<Vector2>& anchors, double tolerance, Vector2* out) const;
};

// The selection frame: a box in its own frame, turned by `matrix` (a rotation about the box's
// centre), with handles that move, scale and rotate the selection about the pivot.
struct SelectionFrame {
    bool shown = false;
    double angle = 0.0;                    // degrees
    Matrix4 matrix = Matrix4::identity();  // frame coordinates to world
    Vector3 boxMin{0.0, 0.0, 0.0};         // in frame coordinates
    Vector3 boxMax{0.0, 0.0, 0.0};
    Vector3 pivot{0.0, 0.0, 0.0};       // world
    Vector3 pressPivot{0.0, 0.0, 0.0};  // the pivot at the press
    double width = 0.0;                 // edge lengths in the drawing plane
    double height = 0.0;
    bool parametersShown = false;  // the preset parameter handles
    std::array<double, 5> parameters{-1.0, -1.0, -1.0, -1.0, -1.0};
    std::array<const char*, 5> parameterLabels{};
    std::array<double, 4> parameterStart{-1.0, -1.0, -1.0, -1.0};
    // Where the handle group is moved to from its place by the frame's top right corner, in
    // whole pixels (x 0 to 100 right, y -50 to 50 up), and that offset at the press.
    int handleOffsetX = 0;
    int handleOffsetY = 0;
    int handleOffsetStartX = 0;
    int handleOffsetStartY = 0;
    // A press on the convert button that is still over it.
    bool buttonArmed = false;
};

// The 2D drawing view in which outlines of extruded objects are drawn and edited: it keeps what
// is selected (flags in the outline data plus three lists), what lies under the pointer
// (VectorHit), the selection frame, and routes each gesture to the tool in force with one undo
// snapshot per press.
class LumiSceneViewVector : public LumiSceneView {
  public:
    LumiSceneViewVector(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                        const char* cameraName);
    ~LumiSceneViewVector() override;
    LumiSceneViewVector(const LumiSceneViewVector&) = delete;
    LumiSceneViewVector& operator=(const LumiSceneViewVector&) = delete;

    std::string className() const override { return "LumiSceneViewVector"; }
    bool onMouseDown(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    // Edits 3D text, deletes or picks points, closes the Pen's open shape or opens the numeric
    // transform of the selection frame; always ends as a release.
    bool onDoubleClick(vlEvent& event) override;
    bool onKeyDown(vlEvent& event) override;
    bool onMouseEnter(const vlPoint& point) override;
    bool onMouseLeave(const vlPoint& point) override;
    // Temporary tool switches while Shift, Alt or Control is held over the view.
    void onIdle() override;
    // The Edit menu's hooks.
    bool handlesEditCommands() override { return true; }
    bool hasSelection() override { return selectedProfiles_.count() > 0; }
    bool canPaste() override;
    bool copy() override;
    bool cut() override;
    bool paste(int32_t a, int32_t b) override;
    bool duplicate() override;
    // Paste On New Layer of copied shapes: a beep and false when none were copied.
    bool pasteCurvesOnNewLayer();

    // --- tools ---
    int vectorTool() const;
    int vectorSubTool() const;
    // The tool and sub-tool in force in this view (a tool may switch them during a press; the
    // release takes them from the shelf again).
    void setVectorTool(int tool, int subTool);
    void setToolShelf(VectorToolShelf* shelf) { shelf_ = shelf; }
    VectorToolShelf* toolShelf() const { return shelf_; }
    // Replaces the handler of a tool number (13 to 19); none removes it.
    void setToolHandler(int tool, std::unique_ptr<VectorTool> handler);
    VectorTool* toolHandler(int tool) const;
    // Calls the handler of `tool` (nothing without one).
    void runTool(int tool, vlEvent& event, int phase, int subTool, bool shift, bool control,
                 bool alt);
    // The bevel editor refuses the Text tool and takes its own undo snapshots.
    bool isBevelEditor() const { return bevelEditor_; }
    void setBevelEditor(bool on) { bevelEditor_ = on; }

    // --- inset view ---
    // A view shown inside this one (the bevel editor's): presses on it, and the drags and the
    // release that follow, go to it alone, with points relative to its corner. Not owned.
    void setInsetView(vlWindow* inset) { inset_ = inset; }
    vlWindow* insetView() const { return inset_; }
    bool insetHasPress() const { return insetHasPress_; }
    // Whether this view, shown as another's inset, is being moved or resized by its border (the
    // bevel editor's answer); while it is, its parent makes drags relative to insetDragRectangle.
    virtual bool draggedByBorder() const { return false; }
    vlRect insetDragRectangle() const;

    // --- what the view edits ---
    // The outline profile of each shown member (index for index with viewMembers()), null where
    // a member has none; refreshed by rebuildProfileList.
    const DynArray<Profile*>& shownProfiles() const { return shownProfiles_; }
    const DynArray<Object*>& shownObjects() const { return shownObjects_; }
    void rebuildProfileList();
    // Empties the shown and selected lists without touching what they point to: the members
    // may already be deleted (a project closing).
    void forgetShownMembers();
    // Sets the shown profiles directly (the bevel editor's profiles, tests); objects may be none.
    void setShownProfiles(const DynArray<Profile*>& profiles, const DynArray<Object*>& objects);

    // --- selection ---
    DynArray<Profile*>& selectedProfiles() { return selectedProfiles_; }
    DynArray<CompositeCurve2*>& selectedShapes() { return selectedShapes_; }
    DynArray<CurvePoint2*>& selectedPoints() { return selectedPoints_; }
    // Empties the lists and fills them again from the selected flags of the shown profiles.
    void rebuildSelectionLists();
    // The characters of a text move together: when the scene's selection holds a character of
    // a text whose characters are linked, the selected profiles are taken again from the scene's
    // selection, each extruded object giving its outline and such a character the outlines of
    // all the characters beside it. False (nothing changed) without such a character or in the
    // bevel editor.
    bool gatherProfilesFromSelection();
    // Deselects every shown profile and empties the lists; with alsoTracingImage also releases
    // the tracing image.
    void clearSelection(bool alsoTracingImage);
    // The frame: lists, box, pivot and preset handles rebuilt from the selection. With recentre,
    // or when the selected points moved since the last rebuild, the pivot goes to the centre.
    void updateSelectionFrame(bool recentre);
    const SelectionFrame& frame() const { return frame_; }
    SelectionFrame& frame() { return frame_; }
    bool transformsTracingImage() const { return transformsTracingImage_; }
    void setTransformsTracingImage(bool on) { transformsTracingImage_ = on; }
    // Copies of the selection in frame coordinates at the last frame rebuild, for box drags.
    const DynArray<Vector3>& framePointPositions() const { return framePointPositions_; }
    const DynArray<InputProfile2>& outlineCopies() const { return outlineCopies_; }
    const DynArray<CompositeCurve2>& shapeCopies() const { return shapeCopies_; }
    // Appends a copy of every selected shape; true when out then holds one.
    bool copySelectedShapes(DynArray<CompositeCurve2>& out) const;
    // Puts copies of the selected shapes on the curve clipboard.
    void copyShapesToScrap();
    // True when the list is not empty and all its shapes share one preset (not CUSTOM).
    static bool sameShapePreset(const DynArray<CompositeCurve2*>& shapes);

    // --- hit testing ---
    VectorHit& hit() { return hit_; }
    const VectorHit& hit() const { return hit_; }
    int dragKind() const { return dragKind_; }
    void setDragKind(int kind) { dragKind_ = kind; }
    void clearHit();
    // Fills hit() for a view pixel point: points, then curves, then the frame's handles.
    void hitTest(const vlPoint& point);
    // The open end anchor of the last hit's profile under the point (custom shapes, unselected
    // anchors): true with the shape and whether it is the shape's start.
    bool findEndpointUnder(const vlPoint& point, CompositeCurve2** shape, bool* atStart);

    // The view's numeric transform (the Transform dialog's remembered values).
    NumericTransform& numericTransform() { return numeric_; }

    // --- gesture state ---
    const vlPoint& pressPoint() const { return pressPoint_; }
    const vlPoint& currentPoint() const { return currentPoint_; }
    const Vector3& pressWorld() const { return pressWorld_; }
    const Vector3& currentWorld() const { return currentWorld_; }
    bool buttonDown() const { return buttonDown_; }
    // The pointer went 5 pixels or more from the press on an axis.
    bool dragged() const { return dragged_; }
    bool selectionChanged() const { return selectionChanged_; }
    void setSelectionChanged(bool on) { selectionChanged_ = on; }
    bool repeatAvailable() const { return repeatAvailable_; }
    void setRepeatAvailable(bool on) { repeatAvailable_ = on; }
    // Working state the tools keep between phases of a press; cleared at every release.
    bool penStateA = false;
    bool penStateB = false;
    bool altDuplicated = false;

    // --- editing ---
    // The undo snapshot of this press (selected objects and their text blocks), at most once.
    virtual void checkpointBeforeEdit();
    bool checkpointPending() const { return checkpointPending_; }
    // Automatic handles of the profile, and the selected fragmented objects marked for a rebuild.
    void profileChanged(Profile* profile);
    void notifySelectedProfilesChanged();
    // Whether recomputing the automatic handles of the selected outlines turns straight curves
    // into Bezier curves, which gives their points new storage.
    bool handlesGiveNewPoints() const;
    void rebuildChangedFragments();
    // Arrow keys: 1 unit, 10 with Shift, 0.1 with Alt (1 with both); direction 0 left, 1 right,
    // 2 up, 3 down. With Alt the pivot stays.
    void nudgeSelection(int direction, bool shift, bool alt);
    // Makes a new vector object for the drawing tools to draw into (the object manager's); true
    // when one was made. The view's lists are rebuilt for it.
    bool createVectorObjectForDrawing(bool defaultShape, bool isLathe);

    // World units per view pixel (at least a tiny positive value).
    double unitsPerPixel() const;
    Vector3 viewPointToWorld(const vlPoint& point) const;

    // --- drawing ---
    // Outlines, points, handles and the selection frame over the scene, in the current OpenGL
    // context (nothing without one).
    virtual void drawEditing(bool now);
    // The render settings the drawing of the frame and its handle group reads, brought up to
    // date without drawing; hit tests pick with the same numbers.
    void syncEditingView();

    // --- preset handles ---
    // Whether the world point lies on the convert button of the handle group (false when the
    // group is not shown).
    bool onConvertButton(const Vector3& world);
    // Every selected preset shape becomes a plain outline; the first selected profile's
    // selected shapes get all their points selected. True when a shape was converted.
    bool convertSelectedPresets();

    // The shelf's tool taken again (with fromShelf), temporary switches ended; the Pen, Pencil and
    // Corner keep only the first selected shape of the first selected profile.
    void toolChanged(bool repaint, bool fromShelf);
    // The panel's tool shelf changed: what a click edits is rebuilt when it changed.
    void shelfToolChanged(bool editStateChanged, bool takeTool, bool updateCursor) override;
    // The tool to go back to after a temporary switch; -1 for none.
    int returnSubTool() const { return returnSubTool_; }
    // Delete (keepJoined) and the second half of Cut: the tracing image when it is the
    // selection, else whole objects or the selected points.
    void deleteSelection(bool keepJoined);
    // The Corner flag and type of the view (1 bevel, 2 round, 3 round 2) for the Corner tool.
    bool cornerMode() const { return cornerMode_; }
    int cornerType() const { return cornerType_; }

    // --- operations for the tools ---
    // Shift constraint of point about origin: without a ratio (0) to the horizontal, the
    // vertical or a diagonal; with a ratio r onto the line x = -r * y through origin. z is 0.
    static Vector3 constrainToAxes(const Vector3& origin, const Vector3& point, double ratio);
    static vlPoint constrainToAxes(const vlPoint& origin, const vlPoint& point, double ratio);
    // The point as far from origin as `point`, on the ray from origin towards direction (at
    // least 0.0001 along it, and just that when point lies behind origin).
    static Vector3 constrainToDirection(const Vector3& origin, const Vector3& direction,
                                        const Vector3& point);
    // Thins a freehand stroke to a spacing of scale * (1 + 20 * (1 - tightness)); the first and
    // the last points always stay.
    static void thinStroke(DynArray<Vector2>& points, double scale, double tightness);
    // May the user draw now: yes unless some extruded object is soloed and the first selected
    // member (or its parent object) is not; then the alert is shown.
    bool checkSoloDrawing();
    // After a tool made an object: a release that never moved selects it with a plain Arrow
    // click at the same place.
    void reselectAfterCreate(vlEvent& event, int phase, int subTool);
    // Empties both lists; appends the selected anchors (with joined ends) and all selected
    // points of the selected profiles.
    void collectSelectedPoints(DynArray<CurvePoint2*>& anchors, DynArray<CurvePoint2*>& points);
    // The selected anchors of the selected profiles, by value.
    void copySelectedPoints(DynArray<CurvePoint2>& out);
    // Deletes the selected points of every selected profile (only the one at `at`, within 1e-6,
    // when given); with keepJoined the neighbours stay joined, else the path breaks there. True
    // when a profile changed.
    virtual bool deleteSelectedPoints(const Vector2* at, bool keepJoined);
    // Fits the selection to the class of the tool in force (points, curves or whole outlines).
    void matchSelectionToTool();
    // The snap targets of dragged anchors: the drawing's bevel end points (0, 0) and (0, 100).
    virtual void anchorSnapTargets(AnchorSnapTargets& out) const;

    // --- selection frame drags ---
    // Sets the selection from its state at the drag's start through `delta` (in frame
    // coordinates; for a rotation drag in world coordinates, after the frame). With start the
    // start state is recorded first. angle is the rotation in degrees the drag adds.
    void applyTransform(const Matrix4& delta, double angle, const Vector3& pivotShift, bool alt,
                        bool start);
    // Keeps the last step of the frame drag that just ended (a copy-drag's), for Duplicate to
    // repeat: its transform, the rotation it added and whether it turned or moved.
    void recordRepeatTransform();
    // Copies the selection under the same frame: point and curve level copy the selected
    // shapes inside their outlines (the copies become the selection); object level asks the
    // host. False when nothing was copied.
    bool duplicateSelection();
    // After a frame move or rotation, the text blocks whose first character's outline is wholly
    // selected follow it (once).
    void finishTransform(const Vector3& startWorld, const Vector3& endWorld, const Vector3& centre,
                         bool moved, bool rotated);
    // --- tracing image ---
    // The view's background picture with its chooser switches; with fit a new picture spans 200
    // units along its longer side, centred. Locking or hiding it releases it from the selection.
    void setTracingImage(const char* path, bool shown, bool locked, bool fit);
    // Shows no tracing picture and leaves the scene's map of it be: a project just opened holds
    // the map that its saved state, applied next, takes up again where it is listed.
    void releaseTracingImage(bool shown, bool locked);
    bool tracingImageShown() const { return tracingShown_; }
    bool tracingImageLocked() const { return tracingLocked_; }
    // The picture's pixel size; 0 x 0 without one.
    void tracingImageSize(int* width, int* height) const;
    // The size a w x h picture is fitted to: 200 along the longer side, the other side cut to
    // whole units. False (and nothing set) for a picture without pixels.
    static bool fittedImageSize(int width, int height, double* fittedWidth, double* fittedHeight);
    // Fits the camera (margin 0.3) to the given world points and, without selectedOnly, the shown
    // tracing image and every outline (mirrored too for a lathe); with selectedOnly to the
    // selected points instead. Nothing for an empty box.
    void frameOutlines(bool selectedOnly, const DynArray<Vector3>* points);
    // Trace: each selected extruded object of the view gets a copy of its first material showing
    // the tracing image, projected flat so that the picture lies on the object as it lay under
    // its outline. False (and nothing changed) without a selection or a shown, loaded picture.
    bool applyTracingImageMaterial();
    // Trace with the explanation when it cannot run ("." in the view without a host).
    void traceOrExplain();
    // The projection Trace gives a picture of w x h pixels under the placement: the placement
    // with its translation in percent of the picture's size.
    static NodeTransform traceProjection(const Matrix4& placement, int width, int height);
    // The tracing image's placement (the frame's matrix while the image is the selection).
    const Matrix4& tracingPlacement() const { return tracingPlacement_; }
    void setTracingPlacement(const Matrix4& placement) { tracingPlacement_ = placement; }

  private:
    void dispatchTool(vlEvent& event, int phase);
    // The selected shapes and points collected again from the selected profiles' flags.
    void refreshSelectionPointers();
    bool handleToolLetter(uint32_t key);
    void switchTemporarily(int tool, int subTool);
    void removeCornerRounding();
    void deleteEmptyOutlineObjects();
    bool hasEditableMember() const;
    // Scrolls the canvas while a drag is outside the view.
    void autoScroll(const vlPoint& point);
    // Sets hit().tracingImage and makes the picture the selection when the press is on it.
    void tracingImageTest();
    // After a release: tracks, profile properties and the selection brought up to date.
    void finishRelease();
    void buildImageFrame();
    bool takesCheckpointAtFirstDrag() const;
    void pointTest(const Vector2& boxMin, const Vector2& boxMax);
    void curveTest();
    void frameTest(const vlPoint& point);
    // Hit kinds 12 to 18 of the handle group; kHitNone off it.
    int presetHandleTest(const Vector3& world);
    void buildPointFrame(bool recentre);
    void buildObjectFrame();
    void showPresetSliders();
    void finishFrame(const Box3& box, double angle, const Vector3& centre);

    VectorToolShelf* shelf_ = nullptr;
    int tool_ = 13;
    int subTool_ = 42;
    std::array<std::unique_ptr<VectorTool>, 7> handlers_;
    bool bevelEditor_ = false;

    DynArray<Profile*> shownProfiles_{0, 10};
    DynArray<Object*> shownObjects_{0, 10};
    bool shownSetDirectly_ = false;

    VectorHit hit_;
    NumericTransform numeric_;
    int dragKind_ = kHitNone;
    SelectionFrame frame_;
    bool transformsTracingImage_ = false;
    DynArray<Profile*> selectedProfiles_{0, 10};
    DynArray<CompositeCurve2*> selectedShapes_{0, 10};
    DynArray<CurvePoint2*> selectedPoints_{0, 10};
    DynArray<Vector2> pointSnapshot_{0, 10};
    DynArray<CurvePoint2*> frameAnchors_{0, 10};  // scratch of the frame rebuild
    DynArray<Vector3> framePointPositions_{0, 10};
    DynArray<InputProfile2> outlineCopies_{0, 2};
    DynArray<CompositeCurve2> shapeCopies_{0, 2};

    vlPoint pressPoint_;
    vlPoint currentPoint_;
    Vector3 pressWorld_{0.0, 0.0, 0.0};
    Vector3 currentWorld_{0.0, 0.0, 0.0};
    bool buttonDown_ = false;
    bool firstMoveDone_ = false;
    bool dragged_ = false;
    bool checkpointPending_ = true;
    bool selectionChanged_ = false;
    bool repeatAvailable_ = false;
    bool spaceAtPress_ = false;
    bool pointerInside_ = false;
    bool tracingShown_ = false;
    bool tracingLocked_ = false;
    vlWindow* inset_ = nullptr;
    bool insetHasPress_ = false;
    bool insetHovered_ = false;
    int scrollX_ = 0;
    int scrollY_ = 0;
    bool switchShift_ = false;
    bool switchAlt_ = false;
    bool switchControl_ = false;
    int returnTool_ = -1;
    int returnSubTool_ = -1;
    bool cornerMode_ = false;
    int cornerType_ = 0;

    Matrix4 tracingPlacement_ = Matrix4::identity();
    Matrix4 startBox_ = Matrix4::identity();
    Vector3 startPivot_{0.0, 0.0, 0.0};
    DynArray<Vector3> dragStartPositions_{0, 10};
    DynArray<InputProfile2> startOutlines_{0, 2};
    DynArray<CompositeCurve2> startShapes_{0, 2};
    DynArray<double> startOutlineAngles_{0, 2};
    // The last frame drag step, and the copy-drag step Duplicate repeats.
    Matrix4 lastDelta_ = Matrix4::identity();
    double lastAngle_ = 0.0;
    Matrix4 repeatDelta_ = Matrix4::identity();
    double repeatAngle_ = 0.0;
    bool repeatRotation_ = false;
};
