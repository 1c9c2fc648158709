/*
 * Turns mouse, key and menu input in a 2D drawing view into edits of the outlines of the scene's
 * objects. A press runs hitTest, which fills hit_ with the point, shape or frame handle under the
 * pointer; the current tool's handler then runs for press, drag and release, and the release
 * brings tracks, fragments and panels up to date. The selection lists hold raw pointers into the
 * outlines' own storage, so they must be gathered again after anything that renews that storage.
 * updateSelectionFrame builds frame_, the box round the selection, and applyTransform moves both
 * from a start state taken beforehand. An undo level has to be taken through checkpointBeforeEdit
 * before the first change, and drawEditing copies the state into the render settings and repaints.
 */
#include "app/vector/lumi_scene_view_vector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/vector/frame_double_click.h"
#include "app/views/tool_numbers.h"
#include "app/views/view_manipulator.h"
#include "core/alert_message.h"
#include "core/box2.h"
#include "core/system_utils.h"
#include "exchange/lumi_object_manager.h"
#include "geometry/curve_point2.h"
#include "geometry/profile_geometry.h"
#include "materials/images/image_file.h"
#include "materials/images/image_map.h"
#include "materials/material_mapping.h"
#include "materials/material_stack.h"
#include "materials/material_x.h"
#include "materials/shaders/shader_image.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile.h"
#include "platform/window/message.h"
#include "platform/window/native_window.h"
#include "project/object_scrap.h"
#include "project/panel_registry.h"
#include "render/gl/selection_marks.h"
#include "render/images/image_cache.h"
#include "render/images/image_services_install.h"
#include "scene/camera.h"
#include "scene/current_scene_source.h"
#include "scene/dag_node.h"
#include "scene/object.h"
#include "scene/object_services.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "text/character_objects.h"
#include "text/text_block.h"
#include "timeline/track_manager.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace lumi_scene_view_vector_detail {

using namespace tool_numbers;

// Read once for each tool in the view's constructor: a maker set later does not reach views that
// exist already, which then need setToolHandler.
VectorToolMaker gToolMaker = nullptr;
// Takes the Edit menu's commands for whole objects (copy, paste, duplicate). While it is null,
// copying objects does nothing and paste and duplicate of objects return false.
VectorViewHost* gHost = nullptr;

// Handlers sit at index tool - kFirstTool, so these two bounds guard each access to the array. A
// tool numbered outside them has no handler here, and its mouse events go to the base scene view.
constexpr int kFirstTool = kArrow;
constexpr int kLastTool = kSplit;
// Pixels round a handle that still hit it: the handle size 3 plus 1.
constexpr double kHandlePixels = 4.0;
// Two selected anchors closer than this on both axes count as one place.
constexpr double kSamePlace = 1e-6;
// Outlines whose rotations differ by no more than this share one turned frame.
constexpr double kSharedAngle = 0.01;

// Rotation by degrees counter-clockwise about z, for row vectors.
Matrix4 rotationZ(double degrees) {
    // Row vectors are multiplied from the left, so the first row is where the x axis goes: at 90
    // degrees (1, 0) becomes (cos, sin) = (0, 1).
    const double a = degrees * M_PI / 180.0;
    Matrix4 m = Matrix4::identity();
    m(0, 0) = std::cos(a);
    m(0, 1) = std::sin(a);
    m(1, 0) = -std::sin(a);
    m(1, 1) = std::cos(a);
    return m;
}

// The rotation by degrees about centre, for row vectors.
Matrix4 rotationAbout(double degrees, const Vector3& centre) {
    // With row vectors the leftmost matrix acts first: the centre goes to the origin, the turn
    // follows, then the way back. For 90 degrees about (10, 0) the point (12, 0) goes to (2, 0),
    // (0, 2) and (10, 2). The other order would turn about the wrong place.
    Matrix4 m = Matrix4::multiply(Matrix4::translationMatrix(-centre.x, -centre.y, 0.0),
                                  rotationZ(degrees));
    return Matrix4::multiply(m, Matrix4::translationMatrix(centre.x, centre.y, 0.0));
}

Vector3 apply(const Matrix4& m, double x, double y) {
    return Matrix4::transformPoint(m, Vector3{x, y, 0.0});
}

// A number for which no panel is found is skipped, so callers can name panels without asking
// whether they exist.
void refreshPanels(std::initializer_list<int> numbers, int argument) {
    for (int number : numbers) {
        if (ProjectPanel* panel = projectPanel(number)) panel->run(PanelStep::update, argument);
    }
}

SceneX* scene() {
    return currentProgramScene();
}

// A null object or a missing scene counts as not selected. Entries without an object are therefore
// tested for null by the callers first, where they mean a profile shown on its own.
bool inSceneSelection(const Object* object) {
    SceneX* s = scene();
    return s != nullptr && object != nullptr && s->isSelected(object);
}

// Stretches just the z range so that it holds 0. x and y stay as they are, so boxEmpty, which
// looks at x and y alone, still recognises a box that has taken in no point.
Box3 includeZeroZ(Box3 box) {
    box.zMin = std::min(box.zMin, 0.0);
    box.zMax = std::max(box.zMax, 0.0);
    return box;
}

template <typename T>
bool contains(const DynArray<T>& list, const T& item) {
    for (int i = 0; i < list.count(); ++i) {
        if (list[i] == item) return true;
    }
    return false;
}

// A box that has included nothing has its minimum above its maximum. A single point gives equal
// limits and is not empty, so zero size has to be tested separately.
bool boxEmpty(const Box3& box) {
    return box.xMin > box.xMax || box.yMin > box.yMax;
}

// Takes the angle from the direction in which the matrix sends the x axis, in degrees from -180 to
// 180. A positive scale does not change it, but a mirrored x axis reads as half a turn.
double rotationOf(const Matrix4& m) {
    return std::atan2(m(0, 1), m(0, 0)) * 180.0 / M_PI;
}

// The length of a row is the scale along that frame axis whatever the rotation: the row (0, 3)
// gives 3. It has no sign, so a mirrored axis still gives a positive factor and preset sizes
// scaled by it do not turn negative.
double axisScale(const Matrix4& m, int row) {
    return std::sqrt(m(row, 0) * m(row, 0) + m(row, 1) * m(row, 1));
}

}  // namespace lumi_scene_view_vector_detail

using namespace lumi_scene_view_vector_detail;

VectorToolMaker vectorToolMaker() {
    return gToolMaker;
}
void setVectorToolMaker(VectorToolMaker maker) {
    gToolMaker = maker;
}

VectorViewHost* vectorViewHost() {
    return gHost;
}
void setVectorViewHost(VectorViewHost* host) {
    gHost = host;
}

namespace vector_tools {

// The sub-tool alone is enough: the Arrow with sub-tool 44 edits points and counts here, while
// with 42 or 43 it does not. Pen, Pencil and Corner count whatever their sub-tool is.
bool isEditTool(int tool, int subTool) {
    return tool == kPen || tool == kPencil || tool == kCorner || (subTool >= 44 && subTool <= 54);
}

// The level between points and objects, where whole shapes are chosen. The Shape tool is always at
// this level, the Arrow with sub-tool 43 and the Text tool with 65 or 43.
bool isCurveSelectTool(int tool, int subTool) {
    return (tool == kArrow && subTool == 43) || tool == kShape ||
           (tool == kText && (subTool == 65 || subTool == 43));
}

}  // namespace vector_tools

LumiSceneViewVector::LumiSceneViewVector(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                                         const char* cameraName)
    // The OpenGL surface is made when the view is first drawn, not while the panel is hidden.
    : LumiSceneView(bounds, parent, commandId, cameraName, false, false, false) {
    // The Object List's drawing visibility and 2D-editor solo and ghost buttons act here.
    setDrawingEditor(true);
    setEditorVisibility(true);
    // Without a maker the slots stay null, and runTool does nothing for a tool until
    // setToolHandler gives it a handler.
    if (gToolMaker != nullptr) {
        for (int tool = kFirstTool; tool <= kLastTool; ++tool) {
            handlers_[static_cast<size_t>(tool - kFirstTool)] = gToolMaker(tool);
        }
    }
    rebuildProfileList();
}

LumiSceneViewVector::~LumiSceneViewVector() = default;

// --- tools ---

int LumiSceneViewVector::vectorTool() const {
    return tool_;
}
int LumiSceneViewVector::vectorSubTool() const {
    return subTool_;
}

// Sets the two numbers and nothing else: the cursor, the shelf and the frame stay as they were.
// Use toolChanged for a real change of tool, which also ends a temporary switch and rebuilds the
// frame at the new level.
void LumiSceneViewVector::setVectorTool(int tool, int subTool) {
    tool_ = tool;
    subTool_ = subTool;
}

// Takes ownership. The handler that held the slot is destroyed at once, so this must not be called
// from inside that handler's own run. For a tool out of range the given handler is destroyed and
// nothing changes.
void LumiSceneViewVector::setToolHandler(int tool, std::unique_ptr<VectorTool> handler) {
    if (tool < kFirstTool || tool > kLastTool) return;
    handlers_[static_cast<size_t>(tool - kFirstTool)] = std::move(handler);
}

// The view keeps ownership. Null means either a tool outside the range or a slot that was given no
// handler, and callers must allow for both.
VectorTool* LumiSceneViewVector::toolHandler(int tool) const {
    if (tool < kFirstTool || tool > kLastTool) return nullptr;
    return handlers_[static_cast<size_t>(tool - kFirstTool)].get();
}

// The tool need not be the current one: the Text tool runs the Arrow's handler with sub-tool 42 to
// grab a text. For this reason tool and sub-tool are passed in and not read from tool_ and
// subTool_.
void LumiSceneViewVector::runTool(int tool, vlEvent& event, int phase, int subTool, bool shift,
                                  bool control, bool alt) {
    VectorTool* handler = toolHandler(tool);
    if (handler == nullptr) return;
    handler->run(*this, VectorToolCall{event, phase, subTool, shift, control, alt});
}

// --- what the view edits ---

void LumiSceneViewVector::rebuildProfileList() {
    // Lists given through setShownProfiles stay in force. Many methods call this one before they
    // work, and without the return the first such call would replace the given profiles by the
    // scene's objects.
    if (shownSetDirectly_) return;
    shownProfiles_.setCount(0);
    shownObjects_.setCount(0);
    SceneX* s = scene();
    if (s == nullptr) return;
    // The two lists run in parallel: index i names an object and its outline in both. An object
    // that is no ObjectX still gets an entry, with a null profile, or the later indices would no
    // longer match. Readers therefore test the profile for null.
    auto add = [this](Object* object) {
        auto* extruded = dynamic_cast<ObjectX*>(object);
        shownObjects_.append(object);
        shownProfiles_.append(extruded != nullptr ? extruded->outlineProfile() : nullptr);
    };
    const DynArray<NameHandle>& members = viewMembers();
    // No members set means the view shows the whole scene, not an empty view.
    if (members.count() == 0) {
        for (int i = 0; i < s->objectCount(); ++i)
            add(s->object(i));
        return;
    }
    for (int i = 0; i < members.count(); ++i) {
        // A member that is not an Object gives null from the cast and is entered as a null object
        // with a null profile, which the loops over the shown profiles skip.
        add(dynamic_cast<Object*>(static_cast<SceneMember*>(members[i].target())));
    }
}

// Empties the lists without touching what they point at, unlike clearSelection, which calls into
// each shown profile. That makes it usable when the members are about to go away. Whether the
// lists were set directly is left as it was.
void LumiSceneViewVector::forgetShownMembers() {
    shownProfiles_.setCount(0);
    shownObjects_.setCount(0);
    selectedProfiles_.setCount(0);
    selectedShapes_.setCount(0);
    selectedPoints_.setCount(0);
    frameAnchors_.setCount(0);
    transformsTracingImage_ = false;
}

void LumiSceneViewVector::setShownProfiles(const DynArray<Profile*>& profiles,
                                           const DynArray<Object*>& objects) {
    // From here on rebuildProfileList leaves the lists alone. Objects may be fewer than profiles:
    // three profiles with one object give that object and two nulls, so both lists keep one
    // length. A null object makes updateSelectionFrame go by the profile's selected shapes and not
    // by the scene's selection.
    shownSetDirectly_ = true;
    shownProfiles_ = profiles;
    shownObjects_.setCount(0);
    for (int i = 0; i < profiles.count(); ++i) {
        shownObjects_.append(i < objects.count() ? objects[i] : nullptr);
    }
}

// --- selection ---

void LumiSceneViewVector::rebuildSelectionLists() {
    // Reads the selection back from the flags stored in the outlines; the scene's selection is not
    // asked, unlike in updateSelectionFrame. The collected pointers lead into the outlines' arrays
    // and hold until shapes or points are added, removed or rebuilt.
    selectedProfiles_.setCount(0);
    selectedShapes_.setCount(0);
    selectedPoints_.setCount(0);
    for (int i = 0; i < shownProfiles_.count(); ++i) {
        Profile* profile = shownProfiles_[i];
        InputProfile2* outline = profile != nullptr ? profile->outline() : nullptr;
        if (outline == nullptr) continue;
        bool added = false;
        for (int k = 0; k < outline->shapes.count(); ++k) {
            CompositeCurve2& shape = outline->shapes[k];
            // A shape that is not selected is left out with its points, even if a point of it
            // carries the selected flag. The added flag enters the profile once, however many of
            // its shapes are selected.
            if (shape.selected == 0) continue;
            if (!added) selectedProfiles_.append(profile);
            added = true;
            selectedShapes_.append(&shape);
            for (int c = 0; c < shape.baseCurves.count(); ++c) {
                Curve2& curve = shape.baseCurves[c];
                for (int p = 0; p < curve.points.count(); ++p) {
                    if (curve.points[p].selected != 0) selectedPoints_.append(&curve.points[p]);
                }
            }
        }
    }
}

// Widens a selection that contains text characters to their whole texts. It returns false with the
// lists untouched in the bevel editor, without a scene, or when no selected character has a text
// block whose isLinked() differs from 2; otherwise it replaces the lists and returns true.
bool LumiSceneViewVector::gatherProfilesFromSelection() {
    SceneX* s = scene();
    if (bevelEditor_ || s == nullptr) return false;
    const auto linkedCharacter = [](SceneMember* member) {
        TextBlock* block = nullptr;
        return isTextCharacterObject(member, &block) && block != nullptr && block->isLinked() != 2;
    };
    bool any = false;
    for (int i = 0; i < s->selectionCount() && !any; ++i)
        any = linkedCharacter(s->selected(i));
    if (!any) return false;
    selectedProfiles_.setCount(0);
    // Keeps each outline once in selectedProfiles_. An outline listed twice would be transformed
    // twice by applyTransform, which goes through that list.
    std::unordered_set<const Profile*> taken;
    const auto take = [this, &taken](SceneMember* member) {
        auto* extruded = dynamic_cast<ObjectX*>(member);
        Profile* profile = extruded != nullptr ? extruded->outlineProfile() : nullptr;
        if (profile != nullptr && taken.insert(profile).second) selectedProfiles_.append(profile);
    };
    std::unordered_set<const DAGNode*> texts;
    for (int i = 0; i < s->selectionCount(); ++i) {
        SceneMember* member = s->selected(i);
        if (!linkedCharacter(member)) {
            take(member);
            continue;
        }
        // The whole text: every character under the same parent, each text once.
        auto* node = dynamic_cast<DAGNode*>(member);
        const DAGNode* parent = node != nullptr ? node->parent() : nullptr;
        // A character without a parent has no siblings to gather, so it is taken alone.
        if (parent == nullptr) {
            take(member);
            continue;
        }
        // With three letters of a five-letter text selected, the first brings in all five and the
        // other two stop here.
        if (!texts.insert(parent).second) continue;
        for (int c = 0; c < parent->childCount(false); ++c) {
            DAGNode* child = parent->child(c);
            if (child != nullptr && isTextCharacterObject(child)) take(child);
        }
    }
    // The outlines of the gathered characters are the selection's shapes.
    frameAnchors_.setCount(0);
    // The lists are emptied after the profiles are gathered and before the loop, because
    // collectSelection is called once for each profile and adds to what the lists hold.
    selectedShapes_.setCount(0);
    selectedPoints_.setCount(0);
    for (int i = 0; i < selectedProfiles_.count(); ++i) {
        selectedProfiles_[i]->collectSelection(frameAnchors_, selectedPoints_, selectedShapes_);
    }
    return true;
}

// Takes the selection out of the shown outlines, not out of the scene: objects stay selected
// there. hitTest passes false because it has just turned transformsTracingImage_ on and wants the
// outlines alone let go.
void LumiSceneViewVector::clearSelection(bool alsoTracingImage) {
    for (int i = 0; i < shownProfiles_.count(); ++i) {
        if (shownProfiles_[i] != nullptr) shownProfiles_[i]->deselectAll();
    }
    selectedProfiles_.setCount(0);
    selectedShapes_.setCount(0);
    selectedPoints_.setCount(0);
    if (alsoTracingImage) transformsTracingImage_ = false;
}

// Adds to out without emptying it first, so the result says whether out holds any shape at the
// end. The shapes are copied by assign and come in the order of selectedShapes_.
bool LumiSceneViewVector::copySelectedShapes(DynArray<CompositeCurve2>& out) const {
    for (int i = 0; i < selectedShapes_.count(); ++i) {
        CompositeCurve2 copy;
        copy.assign(*selectedShapes_[i]);
        out.append(copy);
    }
    return out.count() > 0;
}

// False for an empty list, for custom shapes and for a mixture, so the preset sliders appear just
// when one set of parameters fits all the selected shapes.
bool LumiSceneViewVector::sameShapePreset(const DynArray<CompositeCurve2*>& shapes) {
    if (shapes.count() == 0) return false;
    const ShapePreset first = shapes[0]->shapeType;
    if (first == ShapePreset::CUSTOM) return false;
    for (int i = 1; i < shapes.count(); ++i) {
        if (shapes[i]->shapeType != first) return false;
    }
    return true;
}

// Rebuilds the selection lists from the scene's selection and the frame from those lists. The
// pivot the user has placed survives unless recentre is set or the selected points differ from
// those seen at the last rebuild. Step and repeat is switched off here, so duplicate has to switch
// it on again after calling this.
void LumiSceneViewVector::updateSelectionFrame(bool recentre) {
    repeatAvailable_ = false;
    rebuildProfileList();
    // The selected profiles: those of selected, visible extruded objects (the bevel editor's
    // shown profiles that hold a selected shape).
    selectedProfiles_.setCount(0);
    for (int i = 0; i < shownProfiles_.count(); ++i) {
        Profile* profile = shownProfiles_[i];
        if (profile == nullptr) continue;
        Object* object = shownObjects_[i];
        const bool take = object == nullptr ? profile->hasSelectedShape()
                                            : inSceneSelection(object) && object->isVisible(true) &&
                                                  object->isEditorVisible(true);
        // Shown objects that share one outline give a single entry.
        if (take) selectedProfiles_.appendUnique(profile);
    }
    // Picture and outlines are never transformed together: a selected outline ends the picture's
    // turn, so the frame below goes round the outlines.
    if (selectedProfiles_.count() > 0) transformsTracingImage_ = false;

    frameAnchors_.setCount(0);
    selectedShapes_.setCount(0);
    selectedPoints_.setCount(0);
    for (int i = 0; i < selectedProfiles_.count(); ++i) {
        selectedProfiles_[i]->collectSelection(frameAnchors_, selectedPoints_, selectedShapes_);
    }
    // With no profile selected, flags left over in the shown outlines are dropped too; otherwise
    // rebuildSelectionLists would find them again later. The picture's state is kept, since its
    // frame may be built further down.
    if (selectedProfiles_.count() == 0) clearSelection(false);

    // Points that moved since the last rebuild put the pivot back in the middle.
    bool moved = pointSnapshot_.count() != selectedPoints_.count();
    // A changed number of points already counts as moved, so choosing one more point recentres the
    // pivot. With equal numbers the points are compared by index, and one point that is off by
    // kSamePlace or more on either axis is enough.
    for (int i = 0; !moved && i < selectedPoints_.count(); ++i) {
        moved = std::fabs(pointSnapshot_[i].x - selectedPoints_[i]->x) >= kSamePlace ||
                std::fabs(pointSnapshot_[i].y - selectedPoints_[i]->y) >= kSamePlace;
    }
    pointSnapshot_.setCount(0);
    for (int i = 0; i < selectedPoints_.count(); ++i) {
        pointSnapshot_.append(Vector2{selectedPoints_[i]->x, selectedPoints_[i]->y});
    }

    // Saved now because finishFrame writes the middle of the new box into frame_.pivot; the old
    // value is put back at the end when nothing asks for a new one.
    const Vector3 oldPivot = frame_.pivot;
    frame_.shown = false;
    frame_.parametersShown = false;
    // A value of -1 marks a slider as absent. syncEditingView passes it on and presetHandleTest
    // skips such a slider.
    frame_.parameters = {-1.0, -1.0, -1.0, -1.0, -1.0};
    frame_.parameterLabels = {};
    outlineCopies_.setCount(0);
    shapeCopies_.setCount(0);
    framePointPositions_.setCount(0);
    // The frame was hidden above and stays so, but the redraw is still needed to take the previous
    // frame off the screen.
    if (selectedProfiles_.count() == 0 && !transformsTracingImage_) {
        drawEditing(false);
        return;
    }

    if (transformsTracingImage_) {
        buildImageFrame();
        drawEditing(false);
        return;
    }
    const bool pointLevel = !vector_tools::isObjectSelectTool(tool_, subTool_);
    if (pointLevel) {
        buildPointFrame(recentre || moved);
    } else {
        // Selecting one letter at object level stands for its whole text, so the lists are widened
        // before the box is measured. Where this returns false, the lists gathered above stay and
        // are used.
        gatherProfilesFromSelection();
        buildObjectFrame();
    }
    // Puts the user's pivot back over the middle chosen by finishFrame. pressPivot is set after
    // it, so a drag starts from the pivot that is really in force.
    if (!(recentre || moved)) frame_.pivot = oldPivot;
    frame_.pressPivot = frame_.pivot;
    drawEditing(false);
}

void LumiSceneViewVector::buildPointFrame(bool recentre) {
    (void)recentre;
    for (int i = 0; i < selectedProfiles_.count(); ++i) {
        if (InputProfile2* outline = selectedProfiles_[i]->outline())
            outlineCopies_.append(*outline);
    }
    for (int i = 0; i < selectedShapes_.count(); ++i)
        shapeCopies_.append(*selectedShapes_[i]);

    int anchors = 0;
    Box3 bounds;
    for (int i = 0; i < selectedPoints_.count(); ++i) {
        const CurvePoint2& p = *selectedPoints_[i];
        if (p.pType == CurvePoint2::ANCHOR) ++anchors;
        bounds.include(Vector3{p.x, p.y, 0.0});
    }
    const bool curveLevel = vector_tools::isCurveSelectTool(tool_, subTool_);
    // Two anchors make a frame when they differ on at least one axis: (0, 0) and (10, 0) do, two
    // on one spot do not. Three or more anchors go on without this test, and so does any selection
    // at curve level.
    const bool apart = anchors == 2 && (bounds.xMax - bounds.xMin > kSamePlace ||
                                        bounds.yMax - bounds.yMin > kSamePlace);
    if (!curveLevel && anchors <= 2 && !apart) return;  // one place of an edit tool: no frame
    bounds = includeZeroZ(bounds);
    // With no selected point the limits are still reversed, and their differences would be
    // useless. A zero box at the origin replaces them; unless a preset's own size fills it below,
    // the test for zero size without anchors then leaves.
    if (boxEmpty(bounds)) bounds = Box3{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

    double angle = 0.0;
    Vector3 centre{(bounds.xMin + bounds.xMax) * 0.5, (bounds.yMin + bounds.yMax) * 0.5, 0.0};
    Box3 box = bounds;
    // A lone shape gives the frame its own centre and angle. With more than one shape the frame
    // stays parallel to the axes, since their angles need not agree.
    if (selectedShapes_.count() == 1) {
        const CompositeCurve2& shape = *selectedShapes_[0];
        // Point editing uses an unturned frame even on a turned shape, so the angle is zero for
        // the edit tools.
        angle = vector_tools::isEditTool(tool_, subTool_) ? 0.0 : shape.rotAngle;
        const bool preset = shape.shapeType != ShapePreset::CUSTOM;
        if (preset) centre = Vector3{shape.shapeX, shape.shapeY, 0.0};
        // A preset's box comes from its stored centre and size, not from its points: shapeX 50
        // with shapeWidth 20 gives 40 to 60. The box is the unturned one, because finishFrame adds
        // the angle through the matrix.
        if (preset && !vector_tools::isEditTool(tool_, subTool_)) {
            box = Box3{shape.shapeX - shape.shapeWidth * 0.5,
                       shape.shapeX + shape.shapeWidth * 0.5,
                       shape.shapeY - shape.shapeHeight * 0.5,
                       shape.shapeY + shape.shapeHeight * 0.5,
                       bounds.zMin,
                       bounds.zMax};
        } else if (angle != 0.0) {
            // Turns the points back by the shape's angle before measuring, so the box fits the
            // shape tightly. A square of side 10 turned by 45 degrees spans about 14.1 along the
            // axes, but 10 by 10 once turned back.
            const Matrix4 toFrame = rotationAbout(-angle, centre);
            box = Box3{};
            for (int i = 0; i < selectedPoints_.count(); ++i) {
                box.include(apply(toFrame, selectedPoints_[i]->x, selectedPoints_[i]->y));
            }
            box = includeZeroZ(box);
        }
    }
    // A lone place still gets a frame to grab: 4 by 4 round it.
    if (anchors > 0 && box.xMax - box.xMin <= 0.0 && box.yMax - box.yMin <= 0.0) {
        const double cx = (box.xMin + box.xMax) * 0.5;
        const double cy = (box.yMin + box.yMax) * 0.5;
        box.xMin = cx - 2.0;
        box.xMax = cx + 2.0;
        box.yMin = cy - 2.0;
        box.yMax = cy + 2.0;
    }
    // Nothing with an extent and no anchor to grab: the frame stays hidden, as
    // updateSelectionFrame left it.
    if (box.xMax - box.xMin <= 0.0 && box.yMax - box.yMin <= 0.0 && anchors == 0) return;

    showPresetSliders();
    finishFrame(box, angle, centre);
    // frame_.matrix leads from the frame to the world, so its inverse gives the points' places in
    // the frame. It has to follow finishFrame, which sets the matrix.
    const Matrix4 toFrame = Matrix4::inverseOf(frame_.matrix);
    for (int i = 0; i < selectedPoints_.count(); ++i) {
        framePointPositions_.append(apply(toFrame, selectedPoints_[i]->x, selectedPoints_[i]->y));
    }
}

// Selected shapes of one preset show its parameters as sliders on the frame.
void LumiSceneViewVector::showPresetSliders() {
    // The values are those of the first selected shape, also where the others of the same preset
    // differ. At most five parameters fit into the frame, and the first four are kept a second
    // time as the start values for slider drags.
    if (sameShapePreset(selectedShapes_)) {
        double values[kPresetParamCount];
        const char* labels[kPresetParamCount];
        selectedShapes_[0]->getPresetSliders(values, labels);
        for (int i = 0; i < kPresetParamCount && i < 5; ++i) {
            frame_.parameters[static_cast<size_t>(i)] = values[i];
            frame_.parameterLabels[static_cast<size_t>(i)] = labels[i];
        }
        frame_.parametersShown = true;
        for (size_t i = 0; i < 4; ++i)
            frame_.parameterStart[i] = frame_.parameters[i];
    }
}

void LumiSceneViewVector::buildObjectFrame() {
    for (int i = 0; i < selectedProfiles_.count(); ++i) {
        if (InputProfile2* outline = selectedProfiles_[i]->outline())
            outlineCopies_.append(*outline);
    }
    // The frame is turned only if the angles of all the outlines lie within kSharedAngle of the
    // first one's. 30 and 30.005 degrees share a frame turned by 30; 30 and 45 get an upright one.
    bool shared = outlineCopies_.count() > 0;
    const double firstAngle = shared ? outlineCopies_[0].rotAngle : 0.0;
    for (int i = 1; shared && i < outlineCopies_.count(); ++i) {
        shared = std::fabs(outlineCopies_[i].rotAngle - firstAngle) <= kSharedAngle;
    }
    // The flattened outline points at the 2D quality, where the drawing shows them.
    std::vector<Vector2> points;
    // Flattened points are measured and not the control points, since Bezier handles can lie well
    // outside the curve they shape and would make the box too large.
    for (int i = 0; i < selectedProfiles_.count(); ++i) {
        ProfileGeometry* flat = selectedProfiles_[i]->flattenedProfile(kQualityPreview2D);
        if (flat == nullptr) continue;
        for (int k = 0; k < flat->numPoints(); ++k)
            points.push_back(*flat->point(k));
    }
    Box3 box;
    for (const Vector2& p : points)
        box.include(Vector3{p.x, p.y, 0.0});
    if (boxEmpty(box)) return;
    box = includeZeroZ(box);
    Vector3 centre{(box.xMin + box.xMax) * 0.5, (box.yMin + box.yMax) * 0.5, 0.0};
    const double angle = shared ? firstAngle : 0.0;
    // As in buildPointFrame, the points are turned back about the centre of the upright box and
    // measured again. That same centre goes to finishFrame: turning about another one would put
    // the box beside the outlines.
    if (angle != 0.0) {
        const Matrix4 toFrame = rotationAbout(-angle, centre);
        Box3 turned;
        for (const Vector2& p : points)
            turned.include(apply(toFrame, p.x, p.y));
        box = includeZeroZ(turned);
    }
    showPresetSliders();
    finishFrame(box, angle, centre);
    const Matrix4 toFrame = Matrix4::inverseOf(frame_.matrix);
    for (int i = 0; i < outlineCopies_.count(); ++i)
        outlineCopies_[i].transform(toFrame, false, false);
}

// Expects the box in frame coordinates, before the turn, and the centre about which the turn was
// taken out. At angle 0 the matrix changes nothing and both coordinate systems agree. The pivot
// becomes the box's middle carried into the world; pressPivot is left to the caller.
void LumiSceneViewVector::finishFrame(const Box3& box, double angle, const Vector3& centre) {
    frame_.shown = true;
    frame_.angle = angle;
    frame_.matrix = rotationAbout(angle, centre);
    frame_.boxMin = Vector3{box.xMin, box.yMin, box.zMin};
    frame_.boxMax = Vector3{box.xMax, box.yMax, box.zMax};
    frame_.width = box.xMax - box.xMin;
    frame_.height = box.yMax - box.yMin;
    frame_.pivot = apply(frame_.matrix, (box.xMin + box.xMax) * 0.5, (box.yMin + box.yMax) * 0.5);
}

// Has to be asked before the handles are recomputed, because the recomputation turns the straight
// curves it looks for into Bezier curves. It looks at all shapes of a selected profile, also
// unselected ones, since the handles are automatic for an outline as a whole.
bool LumiSceneViewVector::handlesGiveNewPoints() const {
    for (Profile* profile : selectedProfiles_) {
        const InputProfile2* outline = profile != nullptr ? profile->outline() : nullptr;
        if (outline == nullptr || outline->autoHandle == 0) continue;
        for (const CompositeCurve2& shape : outline->shapes) {
            if (shape.hasLinearCurve()) return true;
        }
    }
    return false;
}

// Renews the shape and point pointers for the profiles already listed; the profiles themselves
// stay. applyTransform matches its start state to these lists by index, so their order and length
// matter while a drag runs.
void LumiSceneViewVector::refreshSelectionPointers() {
    DynArray<CurvePoint2*> anchors;
    selectedShapes_.setCount(0);
    selectedPoints_.setCount(0);
    for (int i = 0; i < selectedProfiles_.count(); ++i) {
        selectedProfiles_[i]->collectSelection(anchors, selectedPoints_, selectedShapes_);
    }
}

// --- hit testing ---

void LumiSceneViewVector::clearHit() {
    // Two fields outlive the reset: editableObject and outlineShape. Both are saved, everything
    // else takes its default, and then they are put back; hitTest sets outlineShape anew after its
    // point test.
    const bool editable = hit_.editableObject;
    CompositeCurve2* outlineShape = hit_.outlineShape;
    hit_ = VectorHit{};
    hit_.editableObject = editable;
    hit_.outlineShape = outlineShape;
}

// Falls back to 1 when the view gives no positive scale, so that pick distances and handle sizes
// worked out from it do not shrink to nothing.
double LumiSceneViewVector::unitsPerPixel() const {
    Vector3 world;
    double scale = 0.0;
    viewToWorld(&world, vlPoint(0, 0), &scale);
    return scale > 0.0 ? scale : 1.0;
}

Vector3 LumiSceneViewVector::viewPointToWorld(const vlPoint& point) const {
    Vector3 world;
    viewToWorld(&world, point, nullptr);
    return world;
}

// Looks for an anchor or handle inside the given world box and stores the first profile that has
// one. Members selected in the scene, and profiles shown without an object, are tried before the
// rest, so a point of the selection wins where outlines overlap.
void LumiSceneViewVector::pointTest(const Vector2& boxMin, const Vector2& boxMax) {
    const bool cornerTool = tool_ == kCorner;
    auto tryProfile = [&](int i) {
        Profile* profile = shownProfiles_[i];
        InputProfile2* outline = profile != nullptr ? profile->outline() : nullptr;
        if (outline == nullptr) return false;
        Object* object = shownObjects_[i];
        if (object != nullptr && (dynamic_cast<ObjectX*>(object) == nullptr ||
                                  (!bevelEditor_ && !isEditableInView(object)))) {
            return false;
        }
        CurvePoint2* point = nullptr;
        CompositeCurve2* shape = nullptr;
        // For outlines with automatic handles, and for the Corner tool, anchors alone can be
        // picked. A handle that is worked out from the anchors would not keep a place given to it
        // by hand.
        const bool anchorsOnly = outline->autoHandle != 0 || cornerTool;
        profile->pickPointOrHandle(true, anchorsOnly, boxMin, boxMax, 0.0, &point, &hit_.anchor,
                                   &hit_.twinAnchor, &hit_.handleA, &hit_.handleB, &shape, false);
        // The pick writes its anchors and handles straight into hit_. They are cleared on a miss
        // so that nothing of this profile is left over when a later one is hit.
        if (point == nullptr) {
            hit_.anchor = hit_.twinAnchor = hit_.handleA = hit_.handleB = nullptr;
            return false;
        }
        hit_.point = point;
        hit_.shape = shape;
        hit_.profile = profile;
        hit_.object = object;
        return true;
    };
    // Members selected in the scene come first.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < shownProfiles_.count(); ++i) {
            const bool selected = shownObjects_[i] == nullptr || inSceneSelection(shownObjects_[i]);
            if (selected != (pass == 0)) continue;
            if (tryProfile(i)) return;
        }
    }
}

// Runs only when pointTest found no point, so a point wins over the curve that passes through it.
// The first shown profile with a curve in the pick box is taken; the position on the curve is not
// kept.
void LumiSceneViewVector::curveTest() {
    for (int i = 0; i < shownProfiles_.count(); ++i) {
        Profile* profile = shownProfiles_[i];
        if (profile == nullptr || profile->outline() == nullptr) continue;
        CompositeCurve2* shape = nullptr;
        int index = -1;
        double fraction = -1.0;
        if (profile->pickShape(true, hit_.pickMin, hit_.pickMax, &shape, &index, &fraction) &&
            shape != nullptr) {
            hit_.shape = shape;
            hit_.profile = profile;
            hit_.object = shownObjects_[i];
            return;
        }
    }
}

void LumiSceneViewVector::frameTest(const vlPoint& point) {
    (void)point;
    const double upp = unitsPerPixel();
    const double t = kHandlePixels * upp;
    const Vector3 p{hit_.cursorWorld.x, hit_.cursorWorld.y, 0.0};
    // The pivot as it is at the press. applyTransform measures its start state from this value,
    // even if the frame's pivot moves during the drag.
    frame_.pressPivot = frame_.pivot;
    // The preset's panel is drawn over the frame, so its controls are tested before the handles
    // beneath it.
    if (frame_.parametersShown) {
        hit_.kind = presetHandleTest(p);
        if (hit_.kind != kHitNone) return;
    }
    const double minX = frame_.boxMin.x;
    const double maxX = frame_.boxMax.x;
    const double minY = frame_.boxMin.y;
    const double maxY = frame_.boxMax.y;
    const double midX = (minX + maxX) * 0.5;
    const double midY = (minY + maxY) * 0.5;
    // A box that is flat on one axis gets no scale handles: the handles of its opposite sides
    // would lie on one spot, and there is no size to scale from. It can still be caught by its
    // pivot, its inside or its rotation handle.
    if (frame_.width > 1e-5 && frame_.height > 1e-5) {
        const struct {
            double x, y;
            // Kinds 1 to 4 are the corners top left, top right, bottom left and bottom right; 5 to
            // 8 are the middles of the top, right, left and bottom edges. Corners come first in
            // the list and win on a box so small that the handles overlap.
            int kind;
        } handles[] = {{minX, maxY, 1}, {maxX, maxY, 2}, {minX, minY, 3}, {maxX, minY, 4},
                       {midX, maxY, 5}, {minX, midY, 7}, {maxX, midY, 6}, {midX, minY, 8}};
        for (const auto& h : handles) {
            const Vector3 w = apply(frame_.matrix, h.x, h.y);
            if (std::fabs(p.x - w.x) <= t && std::fabs(p.y - w.y) <= t) {
                hit_.kind = h.kind;
                return;
            }
        }
    }
    // Measured from the point of the press and with twice the reach of a handle, 8 pixels each
    // way. pressWorld_ must therefore be set before hitTest runs, as onMouseDown and onDoubleClick
    // do. Coming after the handles, a pivot that lies on a corner leaves the corner in reach.
    if (std::fabs(pressWorld_.x - frame_.pivot.x) <= 2.0 * t &&
        std::fabs(pressWorld_.y - frame_.pivot.y) <= 2.0 * t) {
        hit_.kind = kHitPivot;
        return;
    }
    // The handles were carried into the world, but for the inside test the point goes into the
    // frame instead, where the turned box is a plain rectangle.
    const Vector3 local = Matrix4::transformPoint(Matrix4::inverseOf(frame_.matrix), p);
    if (local.x >= minX && local.x <= maxX && local.y >= minY && local.y <= maxY) {
        hit_.kind = kHitMove;
        return;
    }
    // The rotation handle hangs on a stem above the middle of the top edge.
    if (std::fabs(local.x - midX) <= 17.0 * upp && local.y > maxY && local.y <= maxY + 8.5 * upp) {
        hit_.kind = kHitMove;
        return;
    }
    // A circle round a point 7.5 pixels above the top edge. The squared radius 17 * 4 * 4 = 272
    // gives about 16.5 pixels in a frame without scale, so it reaches 24 pixels above the edge.
    // The box and the stem are tested first and cut their parts out of it.
    const double dx = local.x - midX;
    const double dy = local.y - (maxY + 7.5 * upp);
    if (dx * dx + dy * dy < 17.0 * t * t) hit_.kind = kHitRotate;
}

// Returns the code of the preset panel's part under a world point. The render settings are
// synchronised first because the boxes and sliders are worked out from them, and values left from
// an earlier frame would put the targets where nothing is drawn.
int LumiSceneViewVector::presetHandleTest(const Vector3& world) {
    syncEditingView();
    const RenderView& view = renderView();
    if (!panelShown(view)) return kHitNone;
    const double upp = view.worldPerPixel;
    const std::vector<PanelBox> boxes = panelBoxes(view);
    const auto inside = [&](const PanelBox& box, bool strictly) {
        const double x0 = std::min(box.from.x, box.to.x), x1 = std::max(box.from.x, box.to.x);
        const double y0 = std::min(box.from.y, box.to.y), y1 = std::max(box.from.y, box.to.y);
        if (strictly) return world.x > x0 && world.x < x1 && world.y > y0 && world.y < y1;
        return world.x >= x0 && world.x <= x1 && world.y >= y0 && world.y <= y1;
    };
    // The title strip and its highlight line carry the group.
    if (inside(boxes[0], false) || inside(boxes[1], false)) {
        // The offset at the press is kept beside the running one, so that a drag of the panel can
        // be measured from where it started.
        frame_.handleOffsetStartX = frame_.handleOffsetX;
        frame_.handleOffsetStartY = frame_.handleOffsetY;
        return kHitPresetGroup;
    }
    // The panel's offset is held in pixels, so it is scaled to world units and added to each
    // knob's place. This way the panel keeps its distance on screen at any zoom.
    const double ox = frame_.handleOffsetX * upp;
    const double oy = frame_.handleOffsetY * upp;
    const double reach = kSliderKnobRadius * upp;
    for (int k = 1; k <= 4; ++k) {
        const double value = view.sliderValues[k];
        if (value == -1.0) continue;
        const Vector3 knob = sliderPoint(k, view, value, false);
        const double dx = world.x - (knob.x + ox);
        const double dy = world.y - (knob.y + oy);
        // The code is counted up from the first one: slider 3 returns kHitPresetParam1 + 2. The
        // four parameter codes therefore have to be consecutive.
        if (dx * dx + dy * dy <= reach * reach) return kHitPresetParam1 + k - 1;
    }
    // The button lies within the panel's area, so it is asked before the area. The area comes last
    // and catches presses between the controls, which then do not reach the outlines behind the
    // panel.
    if (onConvertButton(world)) return kHitPresetConvert;
    if (inside(boxes[2], true)) return kHitPresetArea;
    return kHitNone;
}

bool LumiSceneViewVector::onConvertButton(const Vector3& world) {
    syncEditingView();
    const RenderView& view = renderView();
    if (view.showConvertToPaths == 0) return false;
    // The button sits in the row after the last shown slider, at its caption's corner.
    int last = 0;
    // The row depends on the sliders shown: with sliders 1 and 2 the button is in row 3, with none
    // in row 1.
    for (int k = 1; k <= 4; ++k) {
        if (view.sliderValues[k] != -1.0) last = k;
    }
    const double upp = view.worldPerPixel;
    const Vector3 corner = sliderPoint(last + 1, view, 0.0, true);
    const double x = world.x - (corner.x + frame_.handleOffsetX * upp);
    const double y = world.y - (corner.y + frame_.handleOffsetY * upp);
    const double side = 4.0 * kSliderKnobRadius * upp;
    // The sensitive patch is four knob radii wide and three high, starting one radius above the
    // corner that sliderPoint gives for the caption.
    return x >= 0.0 && x <= side && y >= kSliderKnobRadius * upp && y <= side;
}

// Turns the selected presets into custom shapes and returns whether there was one. The button is
// disarmed in both cases, so it does not stay drawn as pressed when nothing was converted.
bool LumiSceneViewVector::convertSelectedPresets() {
    bool converted = false;
    for (int i = 0; i < selectedShapes_.count(); ++i) {
        CompositeCurve2* shape = selectedShapes_[i];
        if (shape->shapeType == ShapePreset::CUSTOM) continue;
        shape->makeCustom();
        converted = true;
    }
    frame_.buttonArmed = false;
    if (!converted) return false;
    if (selectedProfiles_.count() > 0 && selectedProfiles_[0]->outline() != nullptr) {
        InputProfile2* outline = selectedProfiles_[0]->outline();
        for (int k = 0; k < outline->shapes.count(); ++k) {
            if (outline->shapes[k].selected != 0) outline->shapes[k].selectAllPoints(nullptr, true);
        }
    }
    // The order matters: the notification may give the outlines new point storage,
    // rebuildSelectionLists then reads the pointers from the flags, and the frame is built from
    // those.
    notifySelectedProfilesChanged();
    rebuildSelectionLists();
    updateSelectionFrame(false);
    return true;
}

void LumiSceneViewVector::hitTest(const vlPoint& point) {
    clearHit();
    rebuildProfileList();
    // The pick square: 3.2 pixels round the pointer, whole pixels, in world units.
    const double half = kHandlePixels * 0.8;
    // The cast cuts toward zero: for a pointer at 100 the edges 96.8 and 103.2 become 96 and 103.
    const vlPoint a(static_cast<int>(point.x() - half), static_cast<int>(point.y() - half));
    const vlPoint b(static_cast<int>(point.x() + half), static_cast<int>(point.y() + half));
    const Vector3 wa = viewPointToWorld(a);
    const Vector3 wb = viewPointToWorld(b);
    // Which of the two converted corners is the lower one depends on the axis, since y runs down
    // in the view and up in the world. The minimum and maximum put them in order.
    hit_.pickMin = Vector2{std::min(wa.x, wb.x), std::min(wa.y, wb.y)};
    hit_.pickMax = Vector2{std::max(wa.x, wb.x), std::max(wa.y, wb.y)};
    const Vector3 cursor = viewPointToWorld(point);
    hit_.cursorWorld = Vector2{cursor.x, cursor.y};

    pointTest(hit_.pickMin, hit_.pickMax);
    hit_.outlineShape = hit_.point != nullptr ? hit_.shape : nullptr;
    if (hit_.point == nullptr) curveTest();
    // Runs even when a point was hit, so hit_ may carry both a point and a frame handle. The order
    // of preference is left to the tool that reads it.
    if (frame_.shown) frameTest(point);
    tracingImageTest();
    const int t = tool_;
    // The picture gives way to a point, but otherwise takes the press for itself: object, shape
    // and anchors are dropped so that no tool edits an outline at the same time. The kind becomes
    // at least a move, which makes the press drag the picture.
    if (hit_.tracingImage && hit_.point == nullptr) {
        hit_.object = nullptr;
        hit_.profile = nullptr;
        hit_.shape = nullptr;
        hit_.anchor = hit_.twinAnchor = hit_.handleA = hit_.handleB = nullptr;
        if (hit_.kind == kHitNone) hit_.kind = kHitMove;
        // Just the first press on the picture builds its frame. Later presses keep it, so a pivot
        // moved by the user is not set back.
        if (!transformsTracingImage_) {
            transformsTracingImage_ = true;
            clearSelection(false);
            buildImageFrame();
        }
        frame_.shown = true;
    } else if (hit_.kind == kHitNone && !(t >= kTumble && t <= kPick) && !spaceNavigation()) {
        // A press that meets no part of the frame hides it and lets go of the picture. The tools
        // from kTumble to kPick and a held space bar are exempt, so moving the camera does not
        // lose the frame.
        frame_.shown = false;
        transformsTracingImage_ = false;
    }
}

void LumiSceneViewVector::tracingImageTest() {
    if (transformsTracingImage_ && hit_.kind != kHitNone && hit_.kind != kHitMove) {
        hit_.tracingImage = true;  // a handle of the frame round the picture
        return;
    }
    // The picture lies behind the outlines: unless it is already being transformed, it is
    // considered only where nothing else was hit, and for the Arrow tool alone. Hidden and locked
    // pictures are then ruled out as well.
    const bool nothingHit = hit_.kind == kHitNone && hit_.object == nullptr &&
                            hit_.shape == nullptr && hit_.point == nullptr;
    if (tool_ != kArrow || !(transformsTracingImage_ || nothingHit)) return;
    if (!tracingShown_ || tracingLocked_) return;
    int w = 0;
    int h = 0;
    tracingImageSize(&w, &h);
    if (w <= 0 || h <= 0) return;
    const Vector3 local =
        Matrix4::transformPoint(Matrix4::inverseOf(tracingPlacement_),
                                Vector3{hit_.cursorWorld.x, hit_.cursorWorld.y, 0.0});
    // The placement is undone first, so the test is against the picture's own pixels, centred on
    // zero. The upper limits are excluded: at a width of 200 the range runs from -100 up to, but
    // not including, 100.
    if (local.x >= -w * 0.5 && local.x < w * 0.5 && local.y >= -h * 0.5 && local.y < h * 0.5) {
        hit_.tracingImage = true;
    }
}

void LumiSceneViewVector::buildImageFrame() {
    int w = 0;
    int h = 0;
    tracingImageSize(&w, &h);
    frame_.shown = true;
    frame_.parametersShown = false;
    // The matrix carries the picture's scale as well as its turn and place, so the box stays in
    // the picture's pixels: 400 by 200 gives -200 to 200 and -100 to 100. Its middle is the
    // origin, which is why the translation serves as the pivot.
    frame_.matrix = tracingPlacement_;
    frame_.angle = rotationOf(tracingPlacement_);
    frame_.boxMin = Vector3{-0.5 * w, -0.5 * h, 0.0};
    frame_.boxMax = Vector3{0.5 * w, 0.5 * h, 0.0};
    frame_.width = w;
    frame_.height = h;
    frame_.pivot = tracingPlacement_.translation();
    frame_.pressPivot = frame_.pivot;
}

bool LumiSceneViewVector::fittedImageSize(int width, int height, double* fittedWidth,
                                          double* fittedHeight) {
    // A picture without pixels has no shape to fit (and would divide by zero).
    if (width <= 0 || height <= 0) return false;
    // The longer side becomes 200 and the other follows in proportion, cut to a whole number: 640
    // by 480 gives 200 by 150, and 480 by 640 gives 150 by 200. Square pictures take the first
    // branch.
    constexpr double kFit = 200.0;
    if (double(width) / height >= 1.0) {
        *fittedWidth = kFit;
        *fittedHeight = std::trunc(kFit * height / width);
    } else {
        *fittedWidth = std::trunc(kFit * width / height);
        *fittedHeight = kFit;
    }
    return true;
}

void LumiSceneViewVector::tracingImageSize(int* width, int* height) const {
    *width = 0;
    *height = 0;
    // Both sizes stay 0 without a scene, an image cache or the background's map, or when the cache
    // does not answer with 1. Callers treat zero as having no picture to work with.
    SceneX* s = scene();
    ImageCache* cache = imageCache();
    if (s == nullptr || cache == nullptr) return;
    auto* map = dynamic_cast<ImageMap*>(s->findImageMap(backgroundMapName().c_str()));
    if (map == nullptr) return;
    int w = 0;
    int h = 0;
    if (cache->mediaSize(map, 0.0, w, h, false) == 1) {
        *width = w;
        *height = h;
    }
}

void LumiSceneViewVector::setTracingImage(const char* path, bool shown, bool locked, bool fit) {
    setBackgroundImage(path, nullptr, shown);
    tracingShown_ = shown && path != nullptr && *path != 0;
    tracingLocked_ = locked;
    if (fit) {
        int w = 0;
        int h = 0;
        tracingImageSize(&w, &h);
        double fw = 0.0;
        double fh = 0.0;
        // Replaces the whole placement, so an earlier move or turn goes and the picture is centred
        // on the origin. 640 by 480 is scaled by 200 / 640 = 0.3125 on both axes. While the size
        // is not known the old placement stays, and there is no division by zero.
        if (fittedImageSize(w, h, &fw, &fh))
            tracingPlacement_ = Matrix4::scaling(fw / w, fh / h, 1.0);
    }
    // A picture that is locked or no longer shown cannot be dragged, so its frame goes with it. A
    // frame round outlines is not touched, since then transformsTracingImage_ is false.
    if ((locked || !tracingShown_) && transformsTracingImage_) {
        transformsTracingImage_ = false;
        frame_.shown = false;
    }
    drawEditing(true);
}

void LumiSceneViewVector::releaseTracingImage(bool shown, bool locked) {
    // The shown flag goes to the background alone. For this view there is no picture any more, so
    // tracingShown_ is cleared whatever was passed, while the placement is kept.
    releaseBackgroundImage(shown);
    tracingShown_ = false;
    tracingLocked_ = locked;
    if (transformsTracingImage_) {
        transformsTracingImage_ = false;
        frame_.shown = false;
    }
    drawEditing(true);
}

// Writes to out how far an anchor lies past the target near it; taking that off the anchor puts it
// on the target. With tolerance 3 the anchor (2, 99) near the end (0, 100) gives (2, -1). When
// nothing is near, the result is false and out is not written.
bool AnchorSnapTargets::correction(const DynArray<Vector2>& anchors, double tolerance,
                                   Vector2* out) const {
    bool found = false;
    const auto near = [tolerance](double a, double b) { return std::fabs(a - b) <= tolerance; };
    const auto onLine = [&](const Vector2& p, const Line& line, Vector2* c) {
        if (!near(line.vertical ? p.x : p.y, line.at)) return false;
        *c = line.vertical ? Vector2{p.x - line.at, 0.0} : Vector2{0.0, p.y - line.at};
        return true;
    };
    for (int i = 0; i < anchors.count(); ++i) {
        const Vector2& p = anchors[i];
        Vector2 c{0.0, 0.0};
        // An across line is the weakest match: it is noted, but an end point for the same anchor,
        // or a match of a later anchor, replaces it.
        for (const Line& line : across) {
            if (onLine(p, line, &c)) {
                *out = c;
                found = true;
                break;
            }
        }
        bool atEnd = false;
        for (const Vector2& end : ends) {
            if (near(p.x, end.x) && near(p.y, end.y)) {
                *out = Vector2{p.x - end.x, p.y - end.y};
                found = atEnd = true;
                break;
            }
        }
        // An end corrects both axes and a line just one, so an anchor at an end is not tested
        // against the through lines. For the other anchors a through line ends the whole search.
        if (atEnd) continue;
        for (const Line& line : through) {
            if (onLine(p, line, &c)) {
                *out = c;
                return true;
            }
        }
    }
    return found;
}

// The plain drawing view offers two end points and no lines. The lists are emptied so that a
// reused object brings no lines from an earlier call.
void LumiSceneViewVector::anchorSnapTargets(AnchorSnapTargets& out) const {
    out.ends = {Vector2{0.0, 0.0}, Vector2{0.0, 100.0}};
    out.across.clear();
    out.through.clear();
}

NodeTransform LumiSceneViewVector::traceProjection(const Matrix4& placement, int width,
                                                   int height) {
    NodeTransform t;
    t.setMatrix(placement);
    const Vector3 moved = t.translate();
    if (width > 0 && height > 0) {
        // The projection counts its offset in percent of the picture's size: a move of 50 at a
        // width of 200 becomes 25. Turn and scale stay as taken from the placement. Without a size
        // the translation is left in scene units.
        t.setTranslate(moved.x * 100.0 / width, moved.y * 100.0 / height, 0.0);
    }
    return t;
}

bool LumiSceneViewVector::applyTracingImageMaterial() {
    SceneX* s = scene();
    if (s == nullptr || s->selectionCount() == 0 || !tracingShown_) return false;
    auto* source = dynamic_cast<ImageMap*>(s->findImageMap(backgroundMapName().c_str()));
    int w = 0;
    int h = 0;
    tracingImageSize(&w, &h);
    if (source == nullptr || w <= 0 || h <= 0) return false;
    DynArray<SceneMember*> members;
    for (int i = 0; i < s->selectionCount(); ++i)
        members.append(s->selected(i));
    // With what the objects refer to: the material and its projection live in their styles.
    checkpointMemberList(members, false);
    rebuildProfileList();
    const NodeTransform projection = traceProjection(tracingPlacement_, w, h);
    // Finds a free name at the moment of the call, so it must be called anew for each member,
    // after the one before has been made. The text is cut to the scene's name buffer.
    const auto uniqueName = [&](const char* wanted) {
        char buffer[Scene::kNameBufferSize];
        std::snprintf(buffer, sizeof buffer, "%s", wanted);
        s->makeUniqueNameInPlace(buffer);
        return std::string(buffer);
    };
    // The view's objects that show an outline, looked up once for the whole selection.
    std::unordered_set<const Object*> outlined;
    for (int i = 0; i < shownObjects_.count(); ++i) {
        if (shownObjects_[i] != nullptr && shownProfiles_[i] != nullptr)
            outlined.insert(shownObjects_[i]);
    }
    std::vector<MaterialX*> traced;
    const std::string picture = source->imageFileName() != nullptr ? source->imageFileName() : "";
    for (int m = 0; m < members.count(); ++m) {
        auto* object = dynamic_cast<ObjectX*>(members[m]);
        // Objects without an outline in this view are passed over, as are those whose first
        // material slot gives no stack item below. They keep their material.
        if (object == nullptr || outlined.count(object) == 0) continue;
        auto* stack = dynamic_cast<MaterialStack*>(object->materialStack(0, true));
        MaterialStackItem* base = stack != nullptr ? stack->item(0) : nullptr;
        if (base == nullptr) continue;
        // The object's own material with the picture on its colour channel.
        const std::string materialName = uniqueName("Trace Material.1");
        auto* first = dynamic_cast<MaterialX*>(base->material());
        MaterialX* material = first != nullptr
                                  ? MaterialX::cloneNamed(s, materialName.c_str(), *first)
                                  : new MaterialX(s, materialName.c_str());
        // The picture through a map that is no background's, so that a later picture in the
        // view leaves this material as it is: the scene's map of the picture when it has one, as
        // every layer of the picture shows it once saved and opened again (a map of each
        // letter's own would be dropped by the save after that), else a copy of the view's map.
        ImageMap* map = ShaderImage::mapToShare(s, picture.c_str());
        if (map == nullptr) {
            map = new ImageMap(s, uniqueName("Trace ImageMap.1").c_str(), *source);
            // A still keeps the scene's file of its path, into which an opened project merges
            // any copy; a movie's use has a file of its own.
            ImageFile* file = source->imageFile();
            if (file != nullptr && file->isMovieFile()) {
                const std::string fileName = uniqueName("Trace ImageFile.1");
                new ImageFile(s, fileName.c_str(), *file);
                map->setImageFileByName(fileName.c_str());
            }
        }
        material->attachImageMap(0, map->name(), 0.0, false, false);
        traced.push_back(material);
        // The picture projected flat along z, once over its own size, where it lay.
        base->mappingStyle = kMappingPlanarZ;
        base->applySpread = true;
        base->tilingStyle = kTilingRepeat;
        base->applyWidth = w;
        base->applyHeight = h;
        base->applyCenter = Vector3{0.0, 0.0, 0.0};
        // The object's world matrix goes along with the projection, so the picture falls where it
        // lies in the drawing and not relative to each object's own origin.
        base->setObjectMatrix(object->worldMatrix());
        base->setTransform(projection);
        object->setMaterialByName(0, material->name(), true);
        // The stack used for drawing can be a separate one. It gets a copy of the edited stack, or
        // the object would go on showing its old material; where both are the same there is
        // nothing to copy.
        if (auto* drawn = dynamic_cast<MaterialStack*>(object->drawMaterialStack(0, true))) {
            if (drawn != stack) drawn->assign(*stack);
        }
    }
    // A saved layer names its picture by path alone, which each new layer takes from its map
    // now: saved before, it would be written without one and show nothing opened again. (Once
    // all are made: a copy made of a material already traced here takes no map along.)
    for (MaterialX* material : traced)
        material->relinkChannels();
    refreshPanels({kMaterialDocksPanel, kPreviewPanel, kObjectListPanel, kObjectDrawingPanel}, 0);
    return true;
}

void LumiSceneViewVector::traceOrExplain() {
    if (applyTracingImageMaterial()) return;
    alertMessage(
        "Make sure you have a background image loaded in the Object Drawing Panel.\r\r"
        "Then select outlines in the drawing window and try again.");
}

bool LumiSceneViewVector::findEndpointUnder(const vlPoint& point, CompositeCurve2** shape,
                                            bool* atStart) {
    // Works on the profile found by the last hitTest, so that must have run for this pointer
    // position. A profile without an object is accepted in the bevel editor alone. On a false
    // result shape and atStart are not written.
    if (hit_.profile == nullptr || (hit_.object == nullptr && !bevelEditor_)) return false;
    const vlPoint a(point.x() - 4, point.y() - 4);
    const vlPoint b(point.x() + 4, point.y() + 4);
    const Vector3 wa = viewPointToWorld(a);
    const Vector3 wb = viewPointToWorld(b);
    const Vector2 lo{std::min(wa.x, wb.x), std::min(wa.y, wb.y)};
    const Vector2 hi{std::max(wa.x, wb.x), std::max(wa.y, wb.y)};
    CurvePoint2* hitPoint = nullptr;
    CurvePoint2* anchor = nullptr;
    CurvePoint2* twin = nullptr;
    CompositeCurve2* found = nullptr;
    hit_.profile->pickPointOrHandle(false, true, lo, hi, 0.0, &hitPoint, &anchor, &twin, nullptr,
                                    nullptr, &found, true);
    if (hitPoint == nullptr || found == nullptr || found->shapeType != ShapePreset::CUSTOM) {
        return false;
    }
    CurvePoint2* first = found->firstAnchor();
    CurvePoint2* last = found->lastAnchor();
    // Where two anchors lie on one spot, the pick gives both, and either may be the open end; so
    // the twin is tried after the first. If a shape has a single anchor, it is first and last at
    // once and atStart becomes true.
    for (CurvePoint2* candidate : {anchor != nullptr ? anchor : hitPoint, twin}) {
        if (candidate == nullptr) continue;
        if (candidate == first || candidate == last) {
            *shape = found;
            *atStart = candidate == first;
            return true;
        }
    }
    return false;
}

// --- mouse ---

bool LumiSceneViewVector::takesCheckpointAtFirstDrag() const {
    // Says whether the first mouse move of a drag takes an undo level. Camera tools change no
    // outline, and the Pencil takes none here. The Pen takes one only with something selected,
    // since the level is made of the selected members.
    const int t = tool_;
    if ((t >= kTumble && t <= kScale) || t == kPencil) return false;
    if (t == kPen) {
        SceneX* s = scene();
        return s != nullptr && s->selectionCount() > 0;
    }
    if (t == kShape || t == kText) return hit_.object != nullptr || bevelEditor_;
    // A rubber band of the Arrow only selects: a level for it would give nothing back. (The
    // bevel editor's press takes its level for the copies it commits.)
    if (t == kArrow && !bevelEditor_) {
        // Whether the press began a rubber band is known to the Arrow's handler alone. Without a
        // handler the answer is yes.
        const VectorTool* arrow = toolHandler(kArrow);
        return arrow == nullptr || !arrow->pressMadeABand();
    }
    return true;
}

void LumiSceneViewVector::dispatchTool(vlEvent& event, int phase) {
    runTool(tool_, event, phase, subTool_, event.shift, event.control, event.alt);
}

bool LumiSceneViewVector::onMouseDown(vlEvent& event) {
    // A press gives the view the keyboard, as in the other scene views; a space bar already held
    // then makes this press a camera move at once, before the next idle would notice it.
    takeFocus(this);
    if (!spaceNavigation() && keysEnabled() && isSpaceDown()) syncToolMode();
    spaceAtPress_ = spaceNavigation();
    // Armed anew for each press. checkpointBeforeEdit clears it, so a long drag of many moves
    // gives a single undo level.
    checkpointPending_ = true;
    selectionChanged_ = false;
    repeatAvailable_ = false;
    dragged_ = false;
    firstMoveDone_ = false;
    buttonDown_ = true;
    pressPoint_ = event.point;
    currentPoint_ = event.point;
    scrollX_ = 0;
    scrollY_ = 0;
    // Has to come before hitTest, whose pivot test measures from pressWorld_.
    pressWorld_ = viewPointToWorld(event.point);
    currentWorld_ = pressWorld_;
    dragKind_ = kHitNone;
    insetHasPress_ = false;
    // A press on the inset belongs to it for the whole drag: it gets the point relative to its own
    // corner, and this view does no hit test, so the selection beneath is not changed.
    if (inset_ != nullptr) {
        vlRect r;
        inset_->bounds(&r);
        if (r.containsPoint(event.point)) {
            vlEvent relative = event;
            relative.point = vlPoint(event.point.x() - r.left(), event.point.y() - r.top());
            insetHasPress_ = true;
            inset_->onMouseDown(relative);
            return true;
        }
    }
    hitTest(event.point);
    dragKind_ = hit_.kind;
    if (spaceAtPress_) return LumiSceneView::onMouseDown(event);
    switch (tool_) {
        case kArrow:
        case kPen:
        case kPencil:
        case kCorner:
        case kShape:
            dispatchTool(event, kPhasePress);
            break;
        // Away from its own editing, the Text tool moves texts by running the Arrow's handler with
        // sub-tool 42 when something was hit. In the bevel editor it explains itself, and with
        // nothing editable it beeps, unless the sub-tool is 64.
        case kText:
            if (shelf_ != nullptr) shelf_->setCursor(tool_, subTool_);
            if (bevelEditor_) {
                alertMessage("\rThe Text tool is unavailable in the Bevel Editor.");
            } else if (!hasEditableMember() && subTool_ != 64) {
                beep();
            } else if (hit_.shape != nullptr || hit_.kind != kHitNone) {
                runTool(kArrow, event, kPhasePress, 42, event.shift, event.control, event.alt);
            }
            break;
        case kSplit:
            // The Split tool acts at the release: the press sets just the cursor, and moves pass
            // it by.
            if (shelf_ != nullptr) shelf_->setCursor(tool_, subTool_);
            break;
        default:
            return LumiSceneView::onMouseDown(event);
    }
    drawEditing(false);
    refreshPanels({kPreviewPanel, kObjectListPanel}, 1);
    return true;
}

bool LumiSceneViewVector::onMouseMove(vlEvent& event) {
    // The inset gets moves while it owns the press or while no button is down. A drag that began
    // in this view and passes over the inset stays here.
    if (inset_ != nullptr && (insetHasPress_ || !buttonDown_)) {
        vlRect r;
        inset_->bounds(&r);
        if (insetHasPress_ || r.containsPoint(event.point)) {
            const auto* insetVector = dynamic_cast<const LumiSceneViewVector*>(inset_);
            const bool byBorder =
                insetHasPress_ && insetVector != nullptr && insetVector->draggedByBorder();
            // A drag of the inset's border measures from insetDragRectangle instead of the bounds
            // read above, because the bounds change while the inset follows the pointer. The base
            // version gives the current bounds.
            const vlRect origin = byBorder ? insetDragRectangle() : r;
            vlEvent relative = event;
            relative.point =
                vlPoint(event.point.x() - origin.left(), event.point.y() - origin.top());
            // Enter is sent once, before the first move over the inset. The inset lies within this
            // view, so crossing its edge has to be noticed here.
            if (!insetHovered_) inset_->onMouseEnter(relative.point);
            insetHovered_ = true;
            inset_->onMouseMove(relative);
            return true;
        }
        // The counterpart: the inset is told once that the pointer has left, and this view that it
        // is back in it.
        if (insetHovered_) {
            insetHovered_ = false;
            inset_->onMouseLeave(vlPoint(event.point.x() - r.left(), event.point.y() - r.top()));
            onMouseEnter(event.point);
            return true;
        }
    }
    if (!buttonDown_) return true;
    // Comes before currentWorld_ is worked out, because it may move the camera; the other way
    // round the world point would lag one scroll step behind.
    autoScroll(event.point);
    currentPoint_ = event.point;
    currentWorld_ = viewPointToWorld(event.point);
    if (!firstMoveDone_) {
        // An Alt-drag that moves or turns the frame takes no undo level at this point. The flag
        // below is set all the same, so the question is asked once for each press.
        const bool copyDrag = event.alt && (hit_.kind == kHitMove || hit_.kind == kHitRotate);
        if (!copyDrag && takesCheckpointAtFirstDrag()) checkpointBeforeEdit();
        firstMoveDone_ = true;
    }
    if (spaceAtPress_) return LumiSceneView::onMouseMove(event);
    if (tool_ >= kArrow && tool_ <= kShape) {
        dispatchTool(event, kPhaseDrag);
    } else if (tool_ == kText) {
        if (!bevelEditor_ && (hit_.shape != nullptr || hit_.kind != kHitNone)) {
            runTool(kArrow, event, kPhaseDrag, 42, event.shift, event.control, event.alt);
        }
    } else if (tool_ != kSplit) {
        return LumiSceneView::onMouseMove(event);
    }
    // The distance is taken from pressPoint_ after the tool has run, so a handler sees dragged_
    // from the previous move. Once set it holds until the next press, even if the pointer comes
    // back, and reselectAfterCreate uses it to tell a click from a drag.
    if (std::abs(currentPoint_.x() - pressPoint_.x()) >= kDragThreshold ||
        std::abs(currentPoint_.y() - pressPoint_.y()) >= kDragThreshold) {
        dragged_ = true;
    }
    drawEditing(false);
    return true;
}

vlRect LumiSceneViewVector::insetDragRectangle() const {
    vlRect r;
    if (inset_ != nullptr) inset_->bounds(&r);
    return r;
}

void LumiSceneViewVector::autoScroll(const vlPoint& point) {
    const int w = viewWidth();
    const int h = viewHeight();
    const bool outside = point.x() < 0 || point.y() < 0 || point.x() >= w || point.y() >= h;
    // Scrolling starts only when the pointer is outside the view, and not while the manipulator is
    // in mode 3.
    if (!outside || (manipulator() != nullptr && manipulator()->mode() == 3)) return;
    // An axis outside sets its offset; one inside keeps the last (the farther out, the faster).
    if (point.x() < 0) scrollX_ = point.x();
    if (point.x() >= w) scrollX_ = point.x() - w;
    if (point.y() < 0) scrollY_ = -point.y();
    if (point.y() >= h) scrollY_ = h - point.y();
    Camera* cam = camera();
    if (cam == nullptr) return;
    const double upp = unitsPerPixel();
    // One step for each mouse move: 10 pixels beyond the right edge shifts the camera by 10
    // pixels' worth of world units. y is reversed, so 5 pixels above the top edge moves it up by
    // 5. Eye and target move together, which keeps the viewing direction.
    const Vector3 shift{scrollX_ * upp, scrollY_ * upp, 0.0};
    const Vector3 eye = cam->eye();
    const Vector3 target = cam->target();
    cam->setEye(Vector3{eye.x + shift.x, eye.y + shift.y, eye.z});
    cam->setTarget(Vector3{target.x + shift.x, target.y + shift.y, target.z});
    // The press point stays over the same world point.
    pressPoint_ = vlPoint(pressPoint_.x() - scrollX_, pressPoint_.y() + scrollY_);
}

void LumiSceneViewVector::finishRelease() {
    SceneX* s = scene();
    LumiObjectManager* objects = objectManager();
    LumiTrackManager* tracks = objects != nullptr ? objects->trackManager() : nullptr;
    std::vector<Object*> selected;
    for (int i = 0; s != nullptr && i < s->selectionCount(); ++i) {
        auto* object = dynamic_cast<Object*>(s->selected(i));
        if (object == nullptr) continue;
        selected.push_back(object);
        // Every perimeter shape gets its profile properties.
        if (auto* extruded = dynamic_cast<ObjectX*>(object)) {
            if (ObjectXStyle* style = extruded->style()) style->fitPerimProperties();
            // A lathe sweeps its outline in place: its meshes are made again on the next pull.
            if (extruded->isLathe()) {
                for (int quality : {kQualityPreview2D, kQualityPreview, kQualityRender}) {
                    extruded->facePort(quality).markDirty();
                    extruded->frontBackPort(quality).markDirty();
                    extruded->geometryPort(quality).markDirty();
                }
            }
        }
    }
    // The tracks animate the edited outlines.
    if (tracks != nullptr && !selected.empty()) tracks->recomputeTracksOfObjects(selected);
    // Listeners hear of a changed selection once, at the end of the drag. The flag is cleared so
    // that the next release does not report it again.
    if (selectionChanged_) {
        if (objects != nullptr) objects->selectionChanged(false);
        if (tracks != nullptr) tracks->syncSelectionToTimeline();
        selectionChanged_ = false;
    }
}

// Given points count in both modes; on top of them come either the selected points or, without
// selectedOnly, the visible picture and the shown outlines.
void LumiSceneViewVector::frameOutlines(bool selectedOnly, const DynArray<Vector3>* points) {
    Camera* cam = camera();
    if (cam == nullptr) return;
    Box3 box;
    if (points != nullptr) {
        for (int i = 0; i < points->count(); ++i)
            box.include((*points)[i]);
    }
    if (!selectedOnly) {
        int w = 0;
        int h = 0;
        tracingImageSize(&w, &h);
        if (tracingShown_ && renderView().backgroundOpacity > 0.0 && w > 0 && h > 0) {
            for (double sx : {-0.5, 0.5}) {
                for (double sy : {-0.5, 0.5})
                    box.include(apply(tracingPlacement_, sx * w, sy * h));
            }
        }
        rebuildProfileList();
        for (int i = 0; i < shownProfiles_.count(); ++i) {
            if (shownProfiles_[i] == nullptr) continue;
            Box2 bounds;
            shownProfiles_[i]->outlineBounds(bounds, false);
            // An outline without points leaves its bounds reversed, and including them would
            // stretch the view to meaningless corners.
            if (bounds.xMin > bounds.xMax) continue;
            box.include(Vector3{bounds.xMin, bounds.yMin, 0.0});
            box.include(Vector3{bounds.xMax, bounds.yMax, 0.0});
            auto* extruded = dynamic_cast<ObjectX*>(shownObjects_[i]);
            // A lathe turns its outline about x = 0, so the mirrored half belongs in the view: an
            // outline from 20 to 60 is framed from -60 to 60.
            if (extruded != nullptr && extruded->isLathe()) {
                box.include(Vector3{-bounds.xMin, bounds.yMin, 0.0});
                box.include(Vector3{-bounds.xMax, bounds.yMax, 0.0});
            }
        }
    } else {
        for (int i = 0; i < selectedPoints_.count(); ++i) {
            box.include(Vector3{selectedPoints_[i]->x, selectedPoints_[i]->y, 0.0});
        }
        box = includeZeroZ(box);
    }
    // With nothing to show, the camera stays where it is.
    if (boxEmpty(box)) return;
    DynArray<Vector3> corners;
    for (double x : {box.xMin, box.xMax}) {
        for (double y : {box.yMin, box.yMax}) {
            for (double z : {box.zMin, box.zMax})
                corners.append(Vector3{x, y, z});
        }
    }
    cam->framePoints(box, corners, 0.3, false);
    drawEditing(false);
}

bool LumiSceneViewVector::onMouseUp(vlEvent& event) {
    buttonDown_ = false;
    penStateA = false;
    penStateB = false;
    if (insetHasPress_ && inset_ != nullptr) {
        vlRect r;
        inset_->bounds(&r);
        vlEvent relative = event;
        relative.point = vlPoint(event.point.x() - r.left(), event.point.y() - r.top());
        inset_->onMouseUp(relative);
        insetHasPress_ = false;
        // Armed again after the release, so that an edit by key or menu takes an undo level of its
        // own and not the one of the finished drag.
        checkpointPending_ = true;
        return true;
    }
    currentPoint_ = event.point;
    currentWorld_ = viewPointToWorld(event.point);
    if (spaceAtPress_) {
        checkpointPending_ = true;
        return LumiSceneView::onMouseUp(event);
    }
    if (tool_ >= kArrow && tool_ <= kShape) {
        dispatchTool(event, kPhaseRelease);
    } else if (tool_ == kText || tool_ == kSplit) {
        runTool(tool_, event, kPhaseRelease, subTool_, event.shift, event.control, event.alt);
    } else {
        checkpointPending_ = true;
        return LumiSceneView::onMouseUp(event);
    }
    // The tracks are recomputed from the finished outline first, then the fragments marked during
    // the drag are rebuilt, and the panels are refreshed last so that they show the result.
    finishRelease();
    rebuildChangedFragments();
    refreshPanels({kPreviewPanel, kObjectListPanel}, 1);
    refreshPanels({kMaterialSplitsPanel}, 0);
    // Returns to the shelf's tool, as a handler may have changed it for the press (see
    // reselectAfterCreate). While a modifier key holds a temporary switch, returnSubTool_ is set
    // and onIdle does the returning instead.
    if (shelf_ != nullptr && returnSubTool_ == -1) {
        tool_ = shelf_->tool();
        subTool_ = shelf_->subTool();
        shelf_->setCursor(tool_, subTool_);
    }
    checkpointPending_ = true;
    drawEditing(false);
    return true;
}

// --- keys ---

bool LumiSceneViewVector::onDoubleClick(vlEvent& event) {
    if (!editable() || mode() == kLightMode || tool_ == kZoom || tool_ == kZoomOut) {
        onMouseUp(event);
        return false;
    }
    if (inset_ != nullptr) {
        vlRect r;
        inset_->bounds(&r);
        if (r.containsPoint(event.point)) {
            vlEvent relative = event;
            relative.point = vlPoint(event.point.x() - r.left(), event.point.y() - r.top());
            // The inset has dealt with the double-click. Its claim on the press is cleared before
            // onMouseUp, which would otherwise pass the release to it as well.
            inset_->onDoubleClick(relative);
            insetHasPress_ = false;
            onMouseUp(event);
            return true;
        }
    }
    // An object-level double-click on 3D text opens the text editing and ends there.
    SceneX* s = scene();
    LumiObjectManager* objects = objectManager();
    if (vector_tools::isObjectSelectTool(tool_, subTool_) && s != nullptr && objects != nullptr &&
        s->selectionCount() > 0) {
        auto* object = dynamic_cast<Object*>(s->selected(0));
        // Calls the plain control's release further down and not this class's: onMouseUp here
        // would run the Arrow's release on an object whose text is now being edited.
        if (object != nullptr && objects->editTextObject(object)) {
            buttonDown_ = false;
            penStateA = false;
            penStateB = false;
            vlControl::onMouseUp(event);
            return true;
        }
    }
    // The double-click stands where the second press would: the pivot test measures from it.
    pressPoint_ = currentPoint_ = event.point;
    pressWorld_ = currentWorld_ = viewPointToWorld(event.point);
    hitTest(event.point);
    editByDoubleClick(*this, numeric_, &event);
    rebuildChangedFragments();
    refreshPanels({kPreviewPanel, kObjectListPanel}, 1);
    refreshPanels({kMaterialSplitsPanel}, 0);
    onMouseUp(event);
    return false;
}

bool LumiSceneViewVector::onKeyDown(vlEvent& event) {
    if (event.control) return LumiSceneView::onKeyDown(event);
    altDuplicated = false;
    const uint32_t key = event.key;
    // Key codes from 1000 up that were not typed are navigation keys. The distinction keeps
    // characters out of the arrow and Delete branches, and navigation keys out of the tool
    // letters.
    const bool navigation = !event.typed && key >= 1000;
    if (navigation && key >= kKeyLeft && key <= kKeyDown) {
        static constexpr int kDirections[] = {0, 2, 1, 3};  // Left, Up, Right, Down
        DynArray<SceneMember*> members;
        if (SceneX* s = scene()) {
            for (int i = 0; i < s->selectionCount(); ++i)
                members.append(s->selected(i));
        }
        // With what the objects refer to: the nudged points live in their outlines.
        if (members.count() > 0) checkpointMemberList(members, false);
        nudgeSelection(kDirections[key - kKeyLeft], event.shift, event.alt);
        return true;
    }
    // Key 8 is Backspace and does the same as Delete. With the Corner tool the rounding goes and
    // the points stay. Alt asks for the outline to be left open where points are taken out.
    if ((navigation && key == kKeyDelete) || key == 8) {
        if (tool_ == kCorner) {
            removeCornerRounding();
        } else {
            deleteSelection(!event.alt);
        }
        return true;
    }
    if (key == '.') {
        traceOrExplain();
        return true;
    }
    if (!navigation && handleToolLetter(key)) return true;
    if (key == 27) {
        // Esc lets go of the outlines' selection and the tracing image, then of the scene's.
        clearSelection(true);
        frame_.shown = false;
        if (escapeDeselects()) deselectAll();
        drawEditing(false);
        return true;
    }
    return LumiSceneView::onKeyDown(event);
}

// Returns true for a letter that belongs to the view, even if it changes nothing. The value -1
// leaves the sub-tool to the shelf. C, P, S, T and V are taken in lower case alone; a capital of
// these goes on to the base view.
bool LumiSceneViewVector::handleToolLetter(uint32_t key) {
    int tool = -1;
    int sub = -1;
    switch (key) {
        case 'a':
        case 'A':
            tool = kArrow;
            sub = 44;
            break;
        case 'd':
        case 'D':
            tool = kDolly;
            break;
        case 'm':
        case 'M':
            tool = kTrack;
            break;
        case 'n':
        case 'N':
            tool = kPencil;
            sub = 50;
            break;
        case 'o':
        case 'O':
            tool = kArrow;
            sub = 43;
            break;
        case 'r':
        case 'R':
            tool = kRoll;
            break;
        case 'z':
        case 'Z':
            tool = kZoom;
            break;
        case 'c':
            tool = kCorner;
            // The first press chooses the tool, further ones go round: 52, 53, 54 and back to 52.
            if (tool_ == kCorner) sub = subTool_ == 53 ? 54 : subTool_ == 54 ? 52 : 53;
            break;
        case 'p': {
            tool = kPen;
            // The Pen's sub-tools do not follow their numbers: 45, 49, 46, 47, 48 and back to 45.
            // A sub-tool not in the table starts again at 45.
            static constexpr int kCycle[][2] = {{45, 49}, {49, 46}, {46, 47}, {47, 48}, {48, 45}};
            if (tool_ == kPen) {
                sub = 45;
                for (const auto& step : kCycle) {
                    if (step[0] == subTool_) sub = step[1];
                }
            }
            break;
        }
        case 's':
            tool = kShape;
            // Steps from 55 up to 63 and then returns to 55; any other sub-tool also leads to 55.
            if (tool_ == kShape) sub = subTool_ >= 55 && subTool_ < 63 ? subTool_ + 1 : 55;
            break;
        case 't':
            if (tool_ == kText) return true;
            tool = kText;
            break;
        case 'v':
            tool = kArrow;
            if (tool_ == kArrow) sub = subTool_ == 42 ? 43 : subTool_ == 43 ? 44 : 42;
            break;
        default:
            return false;
    }
    // Without a shelf the keys are still the view's: they choose nothing.
    if (shelf_ == nullptr) return true;
    // Where the shelf refuses the Track tool, the Hand takes its place. toolChanged then reads
    // back what the shelf really holds, so a refused choice leaves view and shelf in agreement.
    if (!shelf_->selectTool(tool, sub, true) && tool == kTrack) shelf_->selectTool(kHand, -1, true);
    toolChanged(true, true);
    return true;
}

void LumiSceneViewVector::removeCornerRounding() {
    // A key press has no mouse press before it to arm the checkpoint, so it is armed here; the
    // level must be taken before the points are changed.
    checkpointPending_ = true;
    checkpointBeforeEdit();
    for (int i = 0; i < selectedPoints_.count(); ++i) {
        selectedPoints_[i]->pCornerType = CurvePoint2::NONE;
        selectedPoints_[i]->pCornerRadius = 0.0;
    }
    notifySelectedProfilesChanged();
    drawEditing(false);
    rebuildChangedFragments();
    refreshPanels({kPreviewPanel, kObjectListPanel}, 1);
}

// Deletes at the level of the current tool: the tracing picture when it is being transformed,
// whole objects at object level, and otherwise points. In the last case an object whose outline is
// fully selected goes as a whole, and the others lose just their selected points.
void LumiSceneViewVector::deleteSelection(bool keepJoined) {
    if (transformsTracingImage_) {
        // Only the image goes; the outlines stay.
        setBackgroundImage(nullptr, nullptr, tracingShown_);
        tracingShown_ = false;
        transformsTracingImage_ = false;
        frame_.shown = false;
        tracingPlacement_ = Matrix4::identity();
        drawEditing(false);
        return;
    }
    SceneX* s = scene();
    LumiObjectManager* objects = objectManager();
    if (vector_tools::isObjectSelectTool(tool_, subTool_)) {
        if (!bevelEditor_ && objects != nullptr) objects->deleteSelectedObjects(true, true, true);
    } else {
        DynArray<Profile*> whole;
        DynArray<Profile*> partly;
        for (int i = 0; i < selectedProfiles_.count(); ++i) {
            (selectedProfiles_[i]->isFullySelected() ? whole : partly).append(selectedProfiles_[i]);
        }
        // Objects left with a part of their outline stay selected after the others go.
        std::vector<Object*> kept;
        if (partly.count() > 0) {
            // deleteSelectedPoints works through selectedProfiles_, so the list is narrowed to the
            // partly selected outlines for this call. Points go first, while the objects are all
            // still there.
            selectedProfiles_ = partly;
            checkpointPending_ = true;
            checkpointBeforeEdit();
            deleteSelectedPoints(nullptr, keepJoined);
            for (int i = 0; s != nullptr && whole.count() > 0 && i < shownProfiles_.count(); ++i) {
                Object* object = shownObjects_[i];
                InputProfile2* outline =
                    shownProfiles_[i] != nullptr ? shownProfiles_[i]->outline() : nullptr;
                // An outline that has lost its last shape is not kept: its object stays selected
                // and goes with the others. Objects in kept therefore still have shapes, so
                // deleteEmptyOutlineObjects does not remove them and their pointers hold until
                // they are selected again.
                if (object == nullptr || !contains(partly, shownProfiles_[i]) ||
                    !s->isSelected(object) || outline == nullptr || outline->shapes.count() == 0) {
                    continue;
                }
                // deleteSelectedObjects works on the scene's selection, so the objects that are to
                // survive are taken out of it first.
                s->toggleSelect(object, false, false);
                kept.push_back(object);
            }
        }
        if (whole.count() > 0 && objects != nullptr && s != nullptr) {
            selectedProfiles_ = whole;
            objects->deleteSelectedObjects(true, true, true);
        }
        deleteEmptyOutlineObjects();
        for (Object* object : kept) {
            if (s == nullptr) break;
            s->addToSelection(object, false, false, false);
            if (auto* extruded = dynamic_cast<ObjectX*>(object)) {
                Profile* profile = extruded->outlineProfile();
                if (profile != nullptr && profile->outline() != nullptr) {
                    profile->outline()->selectOpenEnds();
                }
            }
        }
        rebuildProfileList();
        updateSelectionFrame(true);
    }
    if (objects != nullptr) objects->selectionChanged(false);
    drawEditing(false);
}

void LumiSceneViewVector::deleteEmptyOutlineObjects() {
    SceneX* s = scene();
    LumiObjectManager* objects = objectManager();
    if (s == nullptr || objects == nullptr) return;
    rebuildProfileList();
    DynArray<Object*> empty;
    for (int i = 0; i < shownProfiles_.count(); ++i) {
        InputProfile2* outline =
            shownProfiles_[i] != nullptr ? shownProfiles_[i]->outline() : nullptr;
        if (shownObjects_[i] != nullptr && outline != nullptr && outline->shapes.count() == 0) {
            empty.append(shownObjects_[i]);
        }
    }
    // Returns before the scene's selection is cleared, so with nothing to delete the user's
    // selection is untouched. Otherwise the selection is replaced by the empty objects, because
    // that is what the deletion works on.
    if (empty.count() == 0) return;
    s->clearSelection(false);
    for (int i = 0; i < empty.count(); ++i)
        s->addToSelection(empty[i], false, false, false);
    objects->deleteSelectedObjects(true, true, false);
    selectedProfiles_.setCount(0);
    selectedShapes_.setCount(0);
    selectedPoints_.setCount(0);
}

// --- tools and temporary switches ---

bool LumiSceneViewVector::hasEditableMember() const {
    for (int i = 0; i < shownObjects_.count(); ++i) {
        if (shownObjects_[i] != nullptr && isEditableInView(shownObjects_[i])) return true;
    }
    return false;
}

// The base view is told first, then the drawing state follows the shelf, so that toolChanged has
// the last word on tool and cursor.
void LumiSceneViewVector::shelfToolChanged(bool editStateChanged, bool takeTool, bool) {
    LumiSceneView::shelfToolChanged(editStateChanged, takeTool, false);
    toolChanged(editStateChanged, takeTool);
}

void LumiSceneViewVector::toolChanged(bool repaint, bool fromShelf) {
    if (fromShelf && shelf_ != nullptr) {
        tool_ = shelf_->tool();
        subTool_ = shelf_->subTool();
    }
    // Choosing a tool ends a temporary switch for good. Forgetting the return tool keeps onIdle
    // from bringing back the old one when the modifier key is let go.
    switchShift_ = switchAlt_ = switchControl_ = false;
    returnTool_ = -1;
    returnSubTool_ = -1;
    if (shelf_ != nullptr) shelf_->setCursor(tool_, subTool_);
    if ((tool_ == kCorner || tool_ == kPen || tool_ == kPencil) && frame_.shown) {
        // The drawing tools work on one shape: the first selected one.
        Profile* first = selectedProfiles_.count() > 0 ? selectedProfiles_[0] : nullptr;
        // The shape is looked up before clearSelection, which wipes the flags firstSelectedShape
        // goes by. Afterwards that shape alone is marked again, without its points, so the Pen,
        // Pencil or Corner tool starts with no point chosen.
        CompositeCurve2* shape = nullptr;
        if (first != nullptr && first->outline() != nullptr) {
            shape = first->outline()->firstSelectedShape();
        }
        clearSelection(true);
        if (shape != nullptr) {
            shape->selected = 1;
            selectedProfiles_.append(first);
            selectedShapes_.append(shape);
        }
        frame_.shown = false;
        drawEditing(true);
    } else if (repaint) {
        // The frame is made again round the selection at the new tool's level: one kept from
        // another level named no points, and its drags moved nothing.
        if (frame_.shown) updateSelectionFrame(false);
        drawEditing(false);
    }
    cornerMode_ = tool_ == kCorner;
    cornerType_ = !cornerMode_     ? 0
                  : subTool_ == 52 ? 1
                  : subTool_ == 53 ? 2
                  : subTool_ == 54 ? 3
                                   : 0;
    drawEditing(false);
}

bool LumiSceneViewVector::onMouseEnter(const vlPoint& point) {
    // onIdle reads this flag, so modifier keys switch tools just while the pointer is over the
    // view.
    pointerInside_ = true;
    return LumiSceneView::onMouseEnter(point);
}

bool LumiSceneViewVector::onMouseLeave(const vlPoint& point) {
    pointerInside_ = false;
    return LumiSceneView::onMouseLeave(point);
}

// The shelf keeps showing its own tool; the view and the cursor change alone. toolChanged or a
// release can thus take the real tool back from the shelf.
void LumiSceneViewVector::switchTemporarily(int tool, int subTool) {
    tool_ = tool;
    subTool_ = subTool;
    if (shelf_ != nullptr) shelf_->setCursor(tool_, subTool_);
    drawEditing(false);
}

// Modifier keys are polled at idle, so a temporary tool comes and goes without a mouse move. At
// most one of the three switches is active: a new one starts only when none is, and while it lasts
// the other keys are looked at only in the Control case.
void LumiSceneViewVector::onIdle() {
    LumiSceneView::onIdle();
    if (!pointerInside_) return;
    const bool shift = plat::keyState(plat::key::kShift);
    const bool alt = plat::keyState(plat::key::kAlt);
    const bool control = plat::keyState(plat::key::kControl);
    // returnSubTool_ serves as a second mark of a running switch. While the space bar moves the
    // camera no switch may start, or the tool would change in the middle of the camera move.
    const bool none = !switchShift_ && !switchAlt_ && !switchControl_ && returnSubTool_ == -1 &&
                      !spaceNavigation();
    auto enter = [this](bool* flag, int tool, int subTool) {
        returnTool_ = tool_;
        returnSubTool_ = subTool_;
        *flag = true;
        switchTemporarily(tool, subTool);
    };
    auto leave = [this](bool* flag, bool restore) {
        *flag = false;
        if (restore) switchTemporarily(returnTool_, returnSubTool_);
        returnTool_ = -1;
        returnSubTool_ = -1;
    };
    // Alt and Control restore the tool only if the switch began from Arrow 44, the Pen or the
    // Pencil. Otherwise the marks are cleared and the current tool stays.
    const bool backToDrawing =
        returnSubTool_ == 44 || returnTool_ == kPen || returnTool_ == kPencil;
    if (none) {
        // Shift exchanges Pen 46 and 47 while it is held, whichever of the two was chosen. Other
        // sub-tools of the Pen do not react to it.
        if (shift && tool_ == kPen && (subTool_ == 46 || subTool_ == 47)) {
            enter(&switchShift_, kPen, subTool_ == 46 ? 47 : 46);
        } else if (alt &&
                   ((tool_ == kArrow && subTool_ == 44) || tool_ == kPen || tool_ == kPencil)) {
            enter(&switchAlt_, kPen, 48);
        } else if (control && tool_ == kPencil) {
            enter(&switchControl_, kArrow, shift ? 43 : 44);
        } else if (control && tool_ == kPen) {
            if (shift) {
                enter(&switchControl_, kPen, 47);
            } else {
                enter(&switchControl_, kArrow, 44);
            }
        }
    } else if (switchShift_) {
        if (!shift) leave(&switchShift_, true);
    } else if (switchAlt_) {
        if (!alt) leave(&switchAlt_, backToDrawing);
    } else if (switchControl_) {
        if (!control) {
            leave(&switchControl_, backToDrawing);
        } else if (returnTool_ == kPen && returnSubTool_ != 47 && shift &&
                   !(tool_ == kPen && subTool_ == 47)) {
            // Reached while Control stays down over the Pen: pressing or releasing Shift changes
            // between Pen 47 and Arrow 44 without starting a new switch, so the first return tool
            // is kept. The test of the current tool keeps each idle from switching again.
            switchTemporarily(kPen, 47);
        } else if (returnTool_ == kPen && returnSubTool_ != 46 && !shift &&
                   !(tool_ == kArrow && subTool_ == 44)) {
            switchTemporarily(kArrow, 44);
        }
    }
}

// --- Edit menu ---

bool LumiSceneViewVector::canPaste() {
    ObjectScrap* scrap = objectScrap();
    return scrap != nullptr && (scrap->hasMembers() || !scrap->curveScrap().empty());
}

bool LumiSceneViewVector::copy() {
    if (vector_tools::isObjectSelectTool(tool_, subTool_)) {
        if (VectorViewHost* host = vectorViewHost()) host->copyObjects();
        return true;
    }
    copyShapesToScrap();
    return true;
}

void LumiSceneViewVector::copyShapesToScrap() {
    DynArray<CompositeCurve2> shapes;
    copySelectedShapes(shapes);
    if (ObjectScrap* scrap = objectScrap()) {
        std::vector<CompositeCurve2> list;
        for (int i = 0; i < shapes.count(); ++i)
            list.push_back(shapes[i]);
        scrap->setCurves(list);
    }
}

bool LumiSceneViewVector::cut() {
    // The copy must come first, as it reads the selected shapes that the deletion removes.
    copy();
    deleteSelection(false);
    return true;
}

bool LumiSceneViewVector::paste(int32_t a, int32_t b) {
    VectorViewHost* host = vectorViewHost();
    return host != nullptr && host->pasteObjects(a, b);
}

bool LumiSceneViewVector::pasteCurvesOnNewLayer() {
    ObjectScrap* scrap = objectScrap();
    if (scrap == nullptr || scrap->curveScrap().empty()) {
        beep();
        return false;
    }
    return paste(0, 1);
}

bool LumiSceneViewVector::duplicate() {
    // Holds only after a copy-drag and below object level. A press or a rebuild of the frame
    // clears repeatAvailable_, so the step repeats the last copy-drag and nothing older.
    if (repeatAvailable_ && !vector_tools::isObjectSelectTool(tool_, subTool_)) {
        // Step and repeat: one more copy, moved or turned as the last copy-drag moved its copy.
        checkpointPending_ = true;
        checkpointBeforeEdit();
        // Arms the checkpoint again, so the undo level just taken covers this copy alone and the
        // next edit gets its own.
        checkpointPending_ = true;
        if (!duplicateSelection()) return false;
        const int kind = dragKind_;
        // applyTransform takes the kind of drag from dragKind_, and the kind decides on which side
        // the step is multiplied. It is set to the recorded drag's kind for the two calls and put
        // back afterwards.
        dragKind_ = repeatRotation_ ? kHitRotate : kHitMove;
        frame_.pressPivot = frame_.pivot;
        const Matrix4 step = repeatDelta_;
        const double angle = repeatAngle_;
        // Works like a drag in two calls: the first stores the new copies' start state, the second
        // applies the recorded step to it. Without the first the step would be applied to the
        // start state of the last drag.
        applyTransform(Matrix4::identity(), 0.0, Vector3{0.0, 0.0, 0.0}, false, true);
        applyTransform(step, angle, Vector3{0.0, 0.0, 0.0}, false, false);
        lastDelta_ = step;
        lastAngle_ = angle;
        dragKind_ = kind;
        updateSelectionFrame(true);
        rebuildChangedFragments();
        refreshPanels({kObjectDrawingPanel, kPreviewPanel}, 0);
        // updateSelectionFrame has just cleared the flag. Setting it again lets the command be
        // given over and over, each copy one step further: after a step of 10 the copies lie at
        // 10, 20 and 30.
        repeatAvailable_ = true;
        drawEditing(false);
        return true;
    }
    if (vector_tools::isObjectSelectTool(tool_, subTool_)) {
        VectorViewHost* host = vectorViewHost();
        return host != nullptr && host->duplicateObjects();
    }
    checkpointPending_ = true;
    checkpointBeforeEdit();
    return duplicateSelection();
}

void LumiSceneViewVector::nudgeSelection(int direction, bool shift, bool alt) {
    // 1 unit, 10 with Shift, 0.1 with Alt; with both keys it is 1 again. Directions count 0 left,
    // 1 right, 2 up and 3 down, with y upward as in the world.
    double step = 1.0;
    if (shift && !alt) step = 10.0;
    if (alt && !shift) step = 0.1;
    const double dx = direction == 0 ? -step : direction == 1 ? step : 0.0;
    const double dy = direction == 2 ? step : direction == 3 ? -step : 0.0;
    const Matrix4 move = Matrix4::translationMatrix(dx, dy, 0.0);
    if (!frame_.shown) {
        // No frame (a lone anchor, or anchors on one spot): the selected points move alone.
        for (int i = 0; i < selectedPoints_.count(); ++i) {
            selectedPoints_[i]->x += dx;
            selectedPoints_[i]->y += dy;
        }
    } else if (vector_tools::isObjectSelectTool(tool_, subTool_)) {
        for (int i = 0; i < selectedProfiles_.count(); ++i) {
            if (InputProfile2* outline = selectedProfiles_[i]->outline()) {
                outline->transform(move, false, false);
            }
        }
    } else {
        for (int i = 0; i < selectedPoints_.count(); ++i) {
            selectedPoints_[i]->x += dx;
            selectedPoints_[i]->y += dy;
        }
        for (int i = 0; i < selectedShapes_.count(); ++i) {
            CompositeCurve2& shape = *selectedShapes_[i];
            // A custom shape is finished once its points have moved. A preset is rebuilt from its
            // centre and size, so its centre has to move too, or the rebuild would put the points
            // back.
            if (shape.shapeType == ShapePreset::CUSTOM) continue;
            shape.shapeX += dx;
            shape.shapeY += dy;
            shape.rebuildShape();
        }
    }
    if (frame_.shown) {
        frame_.matrix = Matrix4::multiply(frame_.matrix, move);
        // With Alt the frame moves without its pivot, so the pivot can be shifted relative to the
        // shapes.
        if (!alt) {
            frame_.pivot.x += dx;
            frame_.pivot.y += dy;
        }
    }
    // rebuildShape may give the presets new points, so the pointers are gathered again before the
    // snapshot and the notification read through them.
    refreshSelectionPointers();
    // The points are where the frame puts them now: the pivot is the user's, not recentred.
    pointSnapshot_.setCount(0);
    for (int i = 0; i < selectedPoints_.count(); ++i) {
        pointSnapshot_.append(Vector2{selectedPoints_[i]->x, selectedPoints_[i]->y});
    }
    notifySelectedProfilesChanged();
    rebuildChangedFragments();
    drawEditing(false);
    refreshPanels({kPreviewPanel, kObjectListPanel}, 1);
}

// --- editing ---

void LumiSceneViewVector::checkpointBeforeEdit() {
    // Does nothing unless armed. The bevel editor takes its undo levels in another way, and
    // dragging the preset panel by its title or area moves just the panel, so neither makes a
    // level here. A caller that needs a fresh level sets checkpointPending_ first.
    if (!checkpointPending_ || bevelEditor_ || hit_.kind == kHitPresetGroup ||
        hit_.kind == kHitPresetArea) {
        return;
    }
    checkpointPending_ = false;
    SceneX* s = scene();
    if (s == nullptr) return;
    DynArray<SceneMember*> members;
    for (int i = 0; i < s->selectionCount(); ++i)
        members.append(s->selected(i));
    // The list grows in the loops that follow, so they run over the original selection alone and
    // not over the blocks and outlines they add.
    const int selectedCount = members.count();
    for (int i = 0; i < selectedCount; ++i) {
        // A character is placed from its text block, so the block is saved as well. appendUnique
        // keeps a block once even when many of its characters are selected.
        SceneMember* block = textBlockOfObject(members[i]);
        if (block != nullptr) members.appendUnique(block);
    }
    // The outlines are members of their own: without them an undo would bring back the objects
    // but not the shapes drawn into them.
    for (int i = 0; i < selectedCount; ++i) {
        auto* object = dynamic_cast<ObjectX*>(members[i]);
        if (object != nullptr && object->outlineProfile() != nullptr) {
            members.appendUnique(object->outlineProfile());
        }
    }
    for (Profile* profile : selectedProfiles_)
        members.appendUnique(profile);
    if (members.count() > 0) checkpointMemberList(members, true);
}

void LumiSceneViewVector::profileChanged(Profile* profile) {
    if (profile == nullptr) return;
    // Recomputes the automatic handles, which can give the outline new points; pointers into it
    // must then be gathered again. The fragments are just marked here, since rebuilding them at
    // each step of a drag would be slow; rebuildChangedFragments does it later.
    profile->updateAutoHandles();
    SceneX* s = scene();
    if (s == nullptr) return;
    for (int i = 0; i < s->selectionCount(); ++i) {
        auto* object = dynamic_cast<Object*>(s->selected(i));
        if (object != nullptr && object->hasFlag(ObjectFlags::hasFragments)) {
            object->addDirtyBits(ObjectFlags::isFragment);
        }
    }
}

void LumiSceneViewVector::notifySelectedProfilesChanged() {
    // Straight outlines with automatic handles become Bezier curves at their first
    // recomputation, with new point storage: the selection's pointers are gathered again, and a
    // snapshot that held the old points' places is taken of the new points (the anchors stay).
    const bool renewed = handlesGiveNewPoints();
    // Only a snapshot that still matched the points is renewed. If the points had really moved,
    // the old one stays, so updateSelectionFrame still sees the move and recentres the pivot. It
    // has to be compared before profileChanged, while the old points exist.
    bool snapshotCurrent = renewed && pointSnapshot_.count() == selectedPoints_.count();
    for (int i = 0; snapshotCurrent && i < selectedPoints_.count(); ++i) {
        snapshotCurrent = std::fabs(pointSnapshot_[i].x - selectedPoints_[i]->x) < kSamePlace &&
                          std::fabs(pointSnapshot_[i].y - selectedPoints_[i]->y) < kSamePlace;
    }
    for (int i = 0; i < selectedProfiles_.count(); ++i)
        profileChanged(selectedProfiles_[i]);
    if (!renewed) return;
    refreshSelectionPointers();
    if (!snapshotCurrent) return;
    pointSnapshot_.setCount(0);
    for (const CurvePoint2* p : selectedPoints_)
        pointSnapshot_.append(Vector2{p->x, p->y});
}

// Rebuilds in one call the fragments of the selected objects that profileChanged has marked. The
// release of the mouse and the key commands call it once the outline is final.
void LumiSceneViewVector::rebuildChangedFragments() {
    SceneX* s = scene();
    LumiObjectManager* objects = objectManager();
    if (s == nullptr || objects == nullptr) return;
    std::vector<Object*> marked;
    for (int i = 0; i < s->selectionCount(); ++i) {
        auto* object = dynamic_cast<Object*>(s->selected(i));
        if (object != nullptr && object->hasFlag(ObjectFlags::hasFragments) &&
            object->hasChangeBits(ObjectFlags::isFragment)) {
            marked.push_back(object);
        }
    }
    if (!marked.empty()) objects->rebuildFragments(marked, false);
}

bool LumiSceneViewVector::createVectorObjectForDrawing(bool defaultShape, bool isLathe) {
    LumiObjectManager* objects = objectManager();
    if (objects == nullptr) return false;
    const bool made = objects->createVectorObjectFromDrawing(defaultShape, isLathe) == 1;
    // The new object has to be in the shown lists before the tool goes on drawing into it. The
    // changed selection is just noted here and is reported at the release.
    if (made) {
        rebuildViewLists();
        rebuildProfileList();
        setSelectionChanged(true);
    }
    return made;
}

void LumiSceneViewVector::drawEditing(bool now) {
    // Comes first because the renderer reads the render settings and not frame_: a redraw without
    // it would show the frame of the edit before.
    syncEditingView();
    // At once only where it shows; otherwise at the next redraw.
    if (now && !isWindowless() && handle() != nullptr && plat::isViewable(handle())) {
        // The edit is drawn, not the picture kept from before it.
        forgetKeptPicture();
        vlEvent paint;
        draw(paint);
    } else {
        invalidate();
    }
}

void LumiSceneViewVector::syncEditingView() {
    // The renderer draws the outlines, their points and the frame from the view's render
    // settings: the frame in its own coordinates with its matrix, the pivot, the preset handles.
    RenderView& view = renderView();
    view.worldPerPixel = unitsPerPixel();
    view.is2DView = 1;
    // The outline opacities stay as the shelf's sliders and the colour scheme set them.
    view.showCurvePoints = vector_tools::isObjectSelectTool(tool_, subTool_) ? 0 : 1;
    view.cornerToolActive = cornerMode_ ? 1 : 0;
    view.cornerToolType = cornerMode_ ? cornerType_ : -1;
    view.showEditedShape = frame_.shown ? 1 : 0;
    view.editedShapeMatrix = frame_.matrix;
    // Corners run bottom left, bottom right, top left, top right, in frame coordinates; the matrix
    // above carries them into the world when drawn.
    const double corners[4][2] = {{frame_.boxMin.x, frame_.boxMin.y},
                                  {frame_.boxMax.x, frame_.boxMin.y},
                                  {frame_.boxMin.x, frame_.boxMax.y},
                                  {frame_.boxMax.x, frame_.boxMax.y}};
    for (int i = 0; i < 4; ++i) {
        view.editedShapeCorners[i][0] = corners[i][0];
        view.editedShapeCorners[i][1] = corners[i][1];
        view.editedShapeCorners[i][2] = 0.0;
    }
    const double box[6] = {frame_.boxMin.x, frame_.boxMax.x, frame_.boxMin.y,
                           frame_.boxMax.y, frame_.boxMin.z, frame_.boxMax.z};
    for (int i = 0; i < 6; ++i)
        view.editedShapeBox[i] = box[i];
    view.editedShapePivot[0] = frame_.pivot.x;
    view.editedShapePivot[1] = frame_.pivot.y;
    view.editedShapePivot[2] = frame_.pivot.z;
    // The drawing numbers its sliders 1 to 4: the preset's first four parameters; the fifth
    // has no handle.
    view.sliderValues[0] = -1.0;
    view.sliderLabels[0] = "";
    // Moves the numbering by one: parameter 0 goes to slider 1 and parameter 3 to slider 4. Hidden
    // sliders get -1 and an empty caption, so a value from an earlier selection does not stay on
    // screen.
    for (size_t k = 1; k < 5; ++k) {
        const size_t i = k - 1;
        const bool shown = frame_.parametersShown && frame_.parameterLabels[i] != nullptr;
        view.sliderValues[k] = shown ? frame_.parameters[i] : -1.0;
        view.sliderLabels[k] = shown ? frame_.parameterLabels[i] : "";
    }
    view.showConvertToPaths = frame_.shown && frame_.parametersShown ? 1 : 0;
    view.convertToPaths = frame_.buttonArmed ? 1 : 0;
    view.panelOffsetX = frame_.handleOffsetX;
    view.panelOffsetY = frame_.handleOffsetY;
    view.backgroundPlacement.setMatrix(tracingPlacement_);
    view.backgroundLocked = tracingLocked_ ? 1 : 0;
}

// --- operations for the tools ---

Vector3 LumiSceneViewVector::constrainToAxes(const Vector3& origin, const Vector3& point,
                                             double ratio) {
    const double r = ratio != 0.0 ? ratio : 1.0;
    const double dx = (point.x - origin.x) * r;
    const double dy = point.y - origin.y;
    if (ratio != 0.0) {
        // With a ratio the result lies on the falling diagonal whose width is ratio times its
        // height. At ratio 1 from the origin, (10, -4) gives (4, -4) and (3, -10) gives (3, -3):
        // the smaller extent decides.
        if (-dy < dx) return Vector3{origin.x - dy * r, origin.y + dy, 0.0};
        return Vector3{origin.x + dx, origin.y - dx / r, 0.0};
    }
    // Without a ratio the point snaps to one of eight directions by the steepness |dx / dy|. From
    // the origin, (10, 4) has 2.5 and becomes (10, 0); (3, 10) has 0.3 and becomes (0, 10); (10,
    // 6) lies between 0.5 and 2 and becomes (10, 10), the longer side setting the diagonal. A
    // point already level or upright from the origin comes back unchanged.
    const double s = dy != 0.0 ? std::fabs(dx / dy) : 0.0;
    if (s == 0.0) return Vector3{point.x, point.y, 0.0};
    if (s >= 2.0) return Vector3{point.x, origin.y, 0.0};
    if (s < 0.5) return Vector3{origin.x, point.y, 0.0};
    if (std::fabs(dy) > std::fabs(dx)) {
        return Vector3{origin.x + std::copysign(std::fabs(dy), dx), point.y, 0.0};
    }
    return Vector3{point.x, origin.y + std::copysign(std::fabs(dx), dy), 0.0};
}

vlPoint LumiSceneViewVector::constrainToAxes(const vlPoint& origin, const vlPoint& point,
                                             double ratio) {
    const Vector3 out = constrainToAxes(Vector3{double(origin.x()), double(origin.y()), 0.0},
                                        Vector3{double(point.x()), double(point.y()), 0.0}, ratio);
    // The same rule on pixels, with the result cut toward zero to whole pixels.
    return vlPoint(static_cast<int>(out.x), static_cast<int>(out.y));
}

Vector3 LumiSceneViewVector::constrainToDirection(const Vector3& origin, const Vector3& direction,
                                                  const Vector3& point) {
    constexpr double kLeast = 0.0001;
    // direction is a point that the ray from origin passes through, not a vector. The result keeps
    // the distance of point from origin, it is not a projection: with direction (1, 0), the point
    // (3, 4) at distance 5 gives (5, 0).
    const double ux = direction.x - origin.x;
    const double uy = direction.y - origin.y;
    const double uz = direction.z - origin.z;
    const double length = std::sqrt(ux * ux + uy * uy + uz * uz);
    if (length <= 0.0) return origin;
    const double px = point.x - origin.x;
    const double py = point.y - origin.y;
    const double pz = point.z - origin.z;
    double distance = std::sqrt(px * px + py * py + pz * pz);
    // A point behind the origin or almost on it is held at a tiny distance in front, so the result
    // does not flip over and still differs from the origin. If direction equals origin there is no
    // ray, and origin was returned above.
    if (px * ux + py * uy + pz * uz < 0.0 || distance < kLeast) distance = kLeast;
    const double k = distance / length;
    return Vector3{origin.x + ux * k, origin.y + uy * k, origin.z + uz * k};
}

void LumiSceneViewVector::thinStroke(DynArray<Vector2>& points, double scale, double tightness) {
    const int n = points.count();
    if (n < 2) return;
    // Tightness 1 gives a spacing of scale, tightness 0 one of 21 * scale, so a loose stroke keeps
    // far fewer points.
    const double d = scale * (1.0 + 20.0 * (1.0 - tightness));
    const double d2 = d * d;
    // Walk back from the second-to-last point, keeping points at least d from the last kept.
    std::vector<uint8_t> keep(static_cast<size_t>(n), 1);
    Vector2 kept = points[n - 1];
    for (int i = n - 2; i >= 1; --i) {
        const double dx = points[i].x - kept.x;
        const double dy = points[i].y - kept.y;
        // A point at exactly the distance d goes too. With d = 1 and x at 0, 0.5, 1.5 and 3, the
        // point 1.5 stays, 0.5 lies 1 from it and goes, and the result is 0, 1.5, 3. The first and
        // last points are outside the loop and stay.
        if (dx * dx + dy * dy <= d2) {
            keep[static_cast<size_t>(i)] = 0;
        } else {
            kept = points[i];
        }
    }
    // Moves the kept points forward in the same array. out never passes i, so no point is
    // overwritten before it has been read.
    int out = 0;
    for (int i = 0; i < n; ++i) {
        if (keep[static_cast<size_t>(i)] != 0) points[out++] = points[i];
    }
    points.setCount(out);
}

bool LumiSceneViewVector::checkSoloDrawing() {
    SceneX* s = scene();
    if (s == nullptr) return true;
    bool anySolo = false;
    for (int i = 0; i < s->objectCount() && !anySolo; ++i) {
        auto* extruded = dynamic_cast<ObjectX*>(s->object(i));
        // The node's own flag word, not the object flags of the same name.
        anySolo = extruded != nullptr &&
                  static_cast<const DAGNode&>(*extruded).hasFlag(DAGNodeFlags::editorSolo);
    }
    // Without any soloed object drawing is allowed everywhere; the selection matters just when
    // something is soloed.
    if (!anySolo) return true;
    if (s->selectionCount() > 0) {
        auto* node = dynamic_cast<DAGNode*>(s->selected(0));
        // For a member below another object, such as a letter in its text, the parent's solo flag
        // is the one that counts. Only the first selected member is looked at.
        if (node != nullptr && node->parent() != nullptr &&
            dynamic_cast<Object*>(node->parent()) != nullptr) {
            node = node->parent();
        }
        if (node != nullptr && node->hasFlag(DAGNodeFlags::editorSolo)) return true;
    }
    alertMessage("Select a soloed track to draw on, or turn off soloing before drawing.");
    return false;
}

void LumiSceneViewVector::reselectAfterCreate(vlEvent& event, int phase, int subTool) {
    if (shelf_ != nullptr) shelf_->setCursor(tool_, subTool);
    // A click without a drag created nothing, so it is played again as an Arrow press and release
    // at object level, which selects what lies under the pointer. The modifiers are dropped to
    // make it a plain click. onMouseUp afterwards returns to the shelf's tool unless a temporary
    // switch is running.
    if (phase != kPhaseRelease || dragged_) return;
    setVectorTool(kArrow, 42);
    vlEvent plain = event;
    plain.control = false;
    plain.shift = false;
    plain.alt = false;
    onMouseDown(plain);
    onMouseUp(plain);
}

void LumiSceneViewVector::collectSelectedPoints(DynArray<CurvePoint2*>& anchors,
                                                DynArray<CurvePoint2*>& points) {
    anchors.setCount(0);
    points.setCount(0);
    DynArray<CompositeCurve2*> shapes;
    for (int i = 0; i < selectedProfiles_.count(); ++i) {
        selectedProfiles_[i]->collectSelection(anchors, points, shapes);
    }
}

void LumiSceneViewVector::copySelectedPoints(DynArray<CurvePoint2>& out) {
    out.setCount(0);
    DynArray<CurvePoint2*> anchors;
    DynArray<CurvePoint2*> points;
    collectSelectedPoints(anchors, points);
    // Of the two lists gathered, just the anchors are copied. They are copies by value and stay
    // valid when the outline's points are renewed.
    for (int i = 0; i < anchors.count(); ++i)
        out.append(*anchors[i]);
}

bool LumiSceneViewVector::deleteSelectedPoints(const Vector2* at, bool keepJoined) {
    bool any = false;
    for (int i = 0; i < selectedProfiles_.count(); ++i) {
        Profile* profile = selectedProfiles_[i];
        // Works on the profiles in selectedProfiles_; those where nothing was deleted are not
        // reported as changed. The result is true if at least one profile lost points.
        if (!profile->deleteSelectedPoints(at, keepJoined)) continue;
        any = true;
        // The Pen goes on drawing from the open ends.
        if (tool_ == kPen && profile->hasSelectedShape()) {
            if (InputProfile2* outline = profile->outline()) outline->selectOpenEnds();
        }
        profileChanged(profile);
    }
    // The points the lists named may be gone.
    rebuildSelectionLists();
    return any;
}

void LumiSceneViewVector::matchSelectionToTool() {
    if (shelf_ == nullptr) return;
    rebuildProfileList();
    // The edit tools keep the selection as it is, apart from presets: a preset has no single
    // points to edit, so all of its points are selected together.
    if (vector_tools::isEditTool(tool_, subTool_)) {
        for (int i = 0; i < selectedShapes_.count(); ++i) {
            if (selectedShapes_[i]->shapeType != ShapePreset::CUSTOM) {
                selectedShapes_[i]->selectAllPoints(nullptr, true);
            }
        }
        return;
    }
    const bool curves = vector_tools::isCurveSelectTool(tool_, subTool_);
    for (int round = 0; round < 2; ++round) {
        selectedProfiles_.setCount(0);
        selectedShapes_.setCount(0);
        selectedPoints_.setCount(0);
        for (int i = 0; i < shownProfiles_.count(); ++i) {
            Profile* profile = shownProfiles_[i];
            if (profile == nullptr || profile->outline() == nullptr) continue;
            Object* object = shownObjects_[i];
            const bool take =
                object == nullptr ? profile->hasSelectedShape() : inSceneSelection(object);
            if (!take) continue;
            // At curve level a profile with selected shapes keeps exactly those; one without any
            // gets all its shapes selected. At object level each shape is taken in both cases.
            const bool onlySelected = curves && profile->hasSelectedShape();
            InputProfile2* outline = profile->outline();
            for (int k = 0; k < outline->shapes.count(); ++k) {
                CompositeCurve2& shape = outline->shapes[k];
                if (onlySelected && shape.selected == 0) continue;
                shape.selected = 1;
                selectedShapes_.append(&shape);
                // Presets pass no list: their points are marked but do not enter selectedPoints_,
                // as they are rebuilt from the preset's parameters.
                shape.selectAllPoints(
                    shape.shapeType == ShapePreset::CUSTOM ? &selectedPoints_ : nullptr, true);
            }
            selectedProfiles_.append(profile);
        }
        SceneX* s = scene();
        // When the scene changes its selection while normalising it, the lists gathered just now
        // no longer match, so they are gathered once more. Two rounds at most, and one at curve
        // level.
        if (curves || s == nullptr || !s->normalizeSelection()) return;
    }
}

// --- selection frame drags ---

void LumiSceneViewVector::applyTransform(const Matrix4& delta, double angle,
                                         const Vector3& pivotShift, bool alt, bool start) {
    // Called once with start set to store the start state, then with the total change since then
    // for each step. Steps do not build on each other, so rounding errors do not add up and a drag
    // can come back exactly to its start. Selection and tool level must stay the same between the
    // calls.
    const bool rotation = dragKind_ == kHitRotate;
    if (start) {
        // Straight outlines with automatic handles become Bezier curves, with new point storage,
        // at their first recomputation: done before the start state is taken, so that the moves
        // write into points that stay (the anchors keep their places).
        if (handlesGiveNewPoints()) notifySelectedProfilesChanged();
        // The start state in frame coordinates, so every step recomputes from the press.
        startBox_ = frame_.matrix;
        startPivot_ = frame_.pressPivot;
        const Matrix4 toFrame = Matrix4::inverseOf(startBox_);
        dragStartPositions_.setCount(0);
        for (int i = 0; i < selectedPoints_.count(); ++i) {
            dragStartPositions_.append(
                apply(toFrame, selectedPoints_[i]->x, selectedPoints_[i]->y));
        }
        startShapes_.setCount(0);
        for (int i = 0; i < selectedShapes_.count(); ++i)
            startShapes_.append(*selectedShapes_[i]);
        startOutlines_.setCount(0);
        startOutlineAngles_.setCount(0);
        for (int i = 0; i < selectedProfiles_.count(); ++i) {
            InputProfile2* outline = selectedProfiles_[i]->outline();
            InputProfile2 copy = outline != nullptr ? *outline : InputProfile2();
            // Kept apart from the copy, because the copy is carried into the unturned frame; each
            // step sets the angle anew from this value and does not depend on what transform does
            // to it.
            startOutlineAngles_.append(copy.rotAngle);
            copy.transform(toFrame, false, false);
            startOutlines_.append(copy);
            profileChanged(selectedProfiles_[i]);
        }
    }
    // The starting call carries no real step, so it must not overwrite the step that
    // recordRepeatTransform is to keep.
    if (!start) {
        lastDelta_ = delta;
        lastAngle_ = angle;
    }
    // A rotation comes after the frame's matrix and so acts in world coordinates; moves and scales
    // come before it and act along the frame's own axes. In a frame turned by 90 degrees a delta
    // of (10, 0) shifts the outlines by 10 upward in the world.
    const Matrix4 box =
        rotation ? Matrix4::multiply(startBox_, delta) : Matrix4::multiply(delta, startBox_);
    const Matrix4 toFrame = Matrix4::inverseOf(startBox_);
    const double turn = rotationOf(box) - rotationOf(startBox_);
    const bool curves = vector_tools::isCurveSelectTool(tool_, subTool_);
    if (vector_tools::isObjectSelectTool(tool_, subTool_) && !transformsTracingImage_) {
        for (int i = 0; i < selectedProfiles_.count() && i < startOutlines_.count(); ++i) {
            InputProfile2* outline = selectedProfiles_[i]->outline();
            if (outline == nullptr) continue;
            // Starts again from the stored outline at every step, then carries it from frame to
            // world with the new matrix. The angle is added to the start angle, not to the current
            // one.
            outline->assign(startOutlines_[i]);
            outline->transform(box, false, false);
            outline->rotAngle = startOutlineAngles_[i] + angle;
        }
    } else if (!transformsTracingImage_) {
        // If the number of points no longer matches the stored start, the points are left alone,
        // since by index the positions would go to the wrong ones.
        if (dragStartPositions_.count() == selectedPoints_.count()) {
            for (int i = 0; i < selectedPoints_.count(); ++i) {
                const Vector3 p = Matrix4::transformPoint(box, dragStartPositions_[i]);
                selectedPoints_[i]->x = p.x;
                selectedPoints_[i]->y = p.y;
            }
        }
        const bool lone = selectedShapes_.count() == 1;
        for (int i = 0; i < selectedShapes_.count() && i < startShapes_.count(); ++i) {
            CompositeCurve2& shape = *selectedShapes_[i];
            const CompositeCurve2& was = startShapes_[i];
            if (shape.shapeType != ShapePreset::CUSTOM) {
                const Vector3 local = apply(toFrame, was.shapeX, was.shapeY);
                const Vector3 p = Matrix4::transformPoint(box, local);
                shape.shapeX = p.x;
                shape.shapeY = p.y;
                // The size follows the frame's own axes: the box scale relative to the start.
                shape.shapeWidth = was.shapeWidth * axisScale(box, 0) / axisScale(startBox_, 0);
                shape.shapeHeight = was.shapeHeight * axisScale(box, 1) / axisScale(startBox_, 1);
                // A lone shape takes the frame's angle, because the frame was built with that
                // shape's own. Among several shapes, each adds the turn to the angle it had. The
                // edit tools leave the angle alone.
                if (curves) shape.rotAngle = lone ? rotationOf(box) : was.rotAngle + turn;
                // Replaces the points placed in the loop above by those of the preset's new
                // centre, size and angle, so the shape remains a true preset and does not become a
                // set of loose points.
                shape.rebuildShape();
            } else if (curves) {
                shape.rotAngle = was.rotAngle + turn;
            }
        }
    }
    // Rebuilt presets and restored outlines own new point storage.
    refreshSelectionPointers();
    notifySelectedProfilesChanged();
    const Matrix4 startToNow = Matrix4::multiply(toFrame, box);
    frame_.matrix = box;
    // A move shifts the pivot by the given world distance, a scale carries it along with the box
    // unless alt is set, and a rotation leaves it where it is, as it is the centre of the turn.
    if (dragKind_ == kHitMove) {
        frame_.pivot = Vector3{startPivot_.x + pivotShift.x, startPivot_.y + pivotShift.y, 0.0};
    } else if (!rotation && !alt) {
        frame_.pivot = Matrix4::transformPoint(startToNow, startPivot_);
    }
    frame_.angle = rotationOf(box);
    if (transformsTracingImage_) tracingPlacement_ = box;
}

void LumiSceneViewVector::recordRepeatTransform() {
    // Must run while dragKind_ still names the finished drag, since a turn is repeated in another
    // way than a move. It stores the step only; whether the repeat is offered depends on
    // repeatAvailable_.
    repeatDelta_ = lastDelta_;
    repeatAngle_ = lastAngle_;
    repeatRotation_ = dragKind_ == kHitRotate;
}

bool LumiSceneViewVector::duplicateSelection() {
    if (vector_tools::isObjectSelectTool(tool_, subTool_)) {
        return false;  // whole objects are copied by the frame window
    }
    // The copies sit under the frame the originals had.
    const SelectionFrame kept = frame_;
    bool copied = false;
    // Copy first, then append: appending moves the shapes the lists point at.
    for (int p = 0; p < selectedProfiles_.count(); ++p) {
        InputProfile2* outline = selectedProfiles_[p]->outline();
        if (outline == nullptr) continue;
        DynArray<CompositeCurve2> copies;
        for (int k = 0; k < outline->shapes.count(); ++k) {
            CompositeCurve2& shape = outline->shapes[k];
            if (shape.selected == 0) continue;
            // Copied while its points are still marked and before the original is deselected, so
            // the copy brings its selected points along and becomes the new selection.
            copies.append(shape);
            shape.deselectAll();
            shape.selected = 0;
        }
        for (int k = 0; k < copies.count(); ++k) {
            outline->shapes.append(copies[k]);
            CompositeCurve2& made = outline->shapes[outline->shapes.count() - 1];
            made.selected = 1;
            copied = true;
        }
        profileChanged(selectedProfiles_[p]);
    }
    // Appending may have moved the shapes in memory, so the old pointers are replaced by those of
    // the copies, which are now the ones marked as selected.
    rebuildSelectionLists();
    frame_ = kept;
    drawEditing(false);
    return copied;
}

// Carries the result of a drag over to the text blocks, whose characters are laid out from the
// block's origin and rotation. Without it the next layout would put the letters back where they
// were.
void LumiSceneViewVector::finishTransform(const Vector3& startWorld, const Vector3& endWorld,
                                          const Vector3& centre, bool moved, bool rotated) {
    SceneX* s = scene();
    if (s == nullptr) return;
    const double dx = endWorld.x - startWorld.x;
    const double dy = endWorld.y - startWorld.y;
    for (int i = 0; i < s->selectionCount(); ++i) {
        auto* character = dynamic_cast<ObjectX*>(s->selected(i));
        if (character == nullptr) continue;
        TextBlock* block = textBlockOfObject(character);
        Profile* profile = character->outlineProfile();
        // Applies only when the outline is selected as a whole: editing some points of a letter
        // changes its shape and must not move the text.
        if (block == nullptr || profile == nullptr || !profile->isFullySelected()) continue;
        // The first character stands for its block. With all letters of a text selected, the block
        // would otherwise move once for each of them.
        if (charIndexOfObject(character) != 0) continue;
        const InputProfile2* outline = profile->outline();
        if (outline == nullptr) continue;
        Vector3 origin = block->origin();
        if (rotated) {
            // The block turns by the difference between the outline's angle now and its own: a
            // block at 10 degrees with outlines at 40 has its origin turned by 30 about the
            // centre. The shift is added after the turn, so it is not turned with it.
            const Matrix4 turn = rotationAbout(outline->rotAngle - block->textRotation(), centre);
            origin = Matrix4::transformPoint(turn, origin);
        }
        // The block moves by the drag once; its characters are placed from it.
        if (moved) origin = Vector3{origin.x + dx, origin.y + dy, origin.z};
        block->setOrigin(origin);
        block->setTextRotation(outline->rotAngle);
    }
}
