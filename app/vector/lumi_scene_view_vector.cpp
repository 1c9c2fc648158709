#include "app/vector/lumi_scene_view_vector.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "app/views/tool_numbers.h"
#include "core/box2.h"
#include "exchange/lumi_object_manager.h"
#include "geometry/curve_point2.h"
#include "geometry/profile_geometry.h"
#include "objects/object_x.h"
#include "objects/profile.h"
#include "project/panel_registry.h"
#include "scene/current_scene_source.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "text/character_objects.h"
#include "text/text_block.h"
#include "timeline/track_manager.h"
#include "toolkit/vl_event.h"

namespace lumi_scene_view_vector_detail {

using namespace tool_numbers;

VectorToolMaker gToolMaker = nullptr;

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
    Matrix4 m = Matrix4::multiply(Matrix4::translationMatrix(-centre.x, -centre.y, 0.0),
                                  rotationZ(degrees));
    return Matrix4::multiply(m, Matrix4::translationMatrix(centre.x, centre.y, 0.0));
}

Vector3 apply(const Matrix4& m, double x, double y) {
    return Matrix4::transformPoint(m, Vector3{x, y, 0.0});
}

void refreshPanels(std::initializer_list<int> numbers, int argument) {
    for (int number : numbers) {
        if (ProjectPanel* panel = projectPanel(number)) panel->run(PanelStep::update, argument);
    }
}

SceneX* scene() {
    return currentProgramScene();
}

bool inSceneSelection(const Object* object) {
    SceneX* s = scene();
    return s != nullptr && object != nullptr && s->isSelected(object);
}

Box3 includeZeroZ(Box3 box) {
    box.zMin = std::min(box.zMin, 0.0);
    box.zMax = std::max(box.zMax, 0.0);
    return box;
}

bool boxEmpty(const Box3& box) {
    return box.xMin > box.xMax || box.yMin > box.yMax;
}

}  // namespace lumi_scene_view_vector_detail

using namespace lumi_scene_view_vector_detail;

VectorToolMaker vectorToolMaker() {
    return gToolMaker;
}
void setVectorToolMaker(VectorToolMaker maker) {
    gToolMaker = maker;
}

namespace vector_tools {

bool isEditTool(int tool, int subTool) {
    return tool == kPen || tool == kPencil || tool == kCorner || (subTool >= 44 && subTool <= 54);
}

bool isCurveSelectTool(int tool, int subTool) {
    return (tool == kArrow && subTool == 43) || tool == kShape ||
           (tool == kText && (subTool == 65 || subTool == 43));
}

}  // namespace vector_tools

LumiSceneViewVector::LumiSceneViewVector(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                                         const char* cameraName)
    : LumiSceneView(bounds, parent, commandId, cameraName, false, true, false) {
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

void LumiSceneViewVector::setVectorTool(int tool, int subTool) {
    tool_ = tool;
    subTool_ = subTool;
}

void LumiSceneViewVector::setToolHandler(int tool, std::unique_ptr<VectorTool> handler) {
    if (tool < kFirstTool || tool > kLastTool) return;
    handlers_[static_cast<size_t>(tool - kFirstTool)] = std::move(handler);
}

VectorTool* LumiSceneViewVector::toolHandler(int tool) const {
    if (tool < kFirstTool || tool > kLastTool) return nullptr;
    return handlers_[static_cast<size_t>(tool - kFirstTool)].get();
}

void LumiSceneViewVector::runTool(int tool, vlEvent& event, int phase, int subTool, bool shift,
                                  bool control, bool alt) {
    VectorTool* handler = toolHandler(tool);
    if (handler == nullptr) return;
    handler->run(*this, VectorToolCall{event, phase, subTool, shift, control, alt});
}

// --- what the view edits ---

void LumiSceneViewVector::rebuildProfileList() {
    if (shownSetDirectly_) return;
    shownProfiles_.setCount(0);
    shownObjects_.setCount(0);
    SceneX* s = scene();
    if (s == nullptr) return;
    auto add = [this](Object* object) {
        auto* extruded = dynamic_cast<ObjectX*>(object);
        shownObjects_.append(object);
        shownProfiles_.append(extruded != nullptr ? extruded->outlineProfile() : nullptr);
    };
    const DynArray<NameHandle>& members = viewMembers();
    if (members.count() == 0) {
        for (int i = 0; i < s->objectCount(); ++i)
            add(s->object(i));
        return;
    }
    for (int i = 0; i < members.count(); ++i) {
        add(dynamic_cast<Object*>(static_cast<SceneMember*>(members[i].target())));
    }
}

void LumiSceneViewVector::setShownProfiles(const DynArray<Profile*>& profiles,
                                           const DynArray<Object*>& objects) {
    shownSetDirectly_ = true;
    shownProfiles_ = profiles;
    shownObjects_.setCount(0);
    for (int i = 0; i < profiles.count(); ++i) {
        shownObjects_.append(i < objects.count() ? objects[i] : nullptr);
    }
}

// --- selection ---

void LumiSceneViewVector::rebuildSelectionLists() {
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

void LumiSceneViewVector::clearSelection(bool alsoTracingImage) {
    for (int i = 0; i < shownProfiles_.count(); ++i) {
        if (shownProfiles_[i] != nullptr) shownProfiles_[i]->deselectAll();
    }
    selectedProfiles_.setCount(0);
    selectedShapes_.setCount(0);
    selectedPoints_.setCount(0);
    if (alsoTracingImage) transformsTracingImage_ = false;
}

bool LumiSceneViewVector::copySelectedShapes(DynArray<CompositeCurve2>& out) const {
    for (int i = 0; i < selectedShapes_.count(); ++i) {
        CompositeCurve2 copy;
        copy.assign(*selectedShapes_[i]);
        out.append(copy);
    }
    return out.count() > 0;
}

bool LumiSceneViewVector::sameShapePreset(const DynArray<CompositeCurve2*>& shapes) {
    if (shapes.count() == 0) return false;
    const ShapePreset first = shapes[0]->shapeType;
    if (first == ShapePreset::CUSTOM) return false;
    for (int i = 1; i < shapes.count(); ++i) {
        if (shapes[i]->shapeType != first) return false;
    }
    return true;
}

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
        if (take) selectedProfiles_.appendUnique(profile);
    }
    if (selectedProfiles_.count() > 0) transformsTracingImage_ = false;

    DynArray<CurvePoint2*> anchors;
    selectedShapes_.setCount(0);
    selectedPoints_.setCount(0);
    for (int i = 0; i < selectedProfiles_.count(); ++i) {
        selectedProfiles_[i]->collectSelection(anchors, selectedPoints_, selectedShapes_);
    }
    if (selectedProfiles_.count() == 0) clearSelection(false);

    // Points that moved since the last rebuild put the pivot back in the middle.
    bool moved = pointSnapshot_.count() != selectedPoints_.count();
    for (int i = 0; !moved && i < selectedPoints_.count(); ++i) {
        moved = std::fabs(pointSnapshot_[i].x - selectedPoints_[i]->x) >= kSamePlace ||
                std::fabs(pointSnapshot_[i].y - selectedPoints_[i]->y) >= kSamePlace;
    }
    pointSnapshot_.setCount(0);
    for (int i = 0; i < selectedPoints_.count(); ++i) {
        pointSnapshot_.append(Vector2{selectedPoints_[i]->x, selectedPoints_[i]->y});
    }

    const Vector3 oldPivot = frame_.pivot;
    frame_.shown = false;
    frame_.parametersShown = false;
    frame_.parameters = {-1.0, -1.0, -1.0, -1.0, -1.0};
    frame_.parameterLabels = {};
    outlineCopies_.setCount(0);
    shapeCopies_.setCount(0);
    framePointPositions_.setCount(0);
    if (selectedProfiles_.count() == 0) return;

    const bool pointLevel = !vector_tools::isObjectSelectTool(tool_, subTool_);
    if (pointLevel) {
        buildPointFrame(recentre || moved);
    } else {
        buildObjectFrame();
    }
    if (!(recentre || moved)) frame_.pivot = oldPivot;
    frame_.pressPivot = frame_.pivot;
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
    const bool apart = anchors == 2 && (bounds.xMax - bounds.xMin > kSamePlace ||
                                        bounds.yMax - bounds.yMin > kSamePlace);
    if (!curveLevel && anchors <= 2 && !apart) return;  // one place of an edit tool: no frame
    bounds = includeZeroZ(bounds);
    if (boxEmpty(bounds)) bounds = Box3{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

    double angle = 0.0;
    Vector3 centre{(bounds.xMin + bounds.xMax) * 0.5, (bounds.yMin + bounds.yMax) * 0.5, 0.0};
    Box3 box = bounds;
    if (selectedShapes_.count() == 1) {
        const CompositeCurve2& shape = *selectedShapes_[0];
        angle = vector_tools::isEditTool(tool_, subTool_) ? 0.0 : shape.rotAngle;
        const bool preset = shape.shapeType != ShapePreset::CUSTOM;
        if (preset) centre = Vector3{shape.shapeX, shape.shapeY, 0.0};
        if (preset && !vector_tools::isEditTool(tool_, subTool_)) {
            box = Box3{shape.shapeX - shape.shapeWidth * 0.5,
                       shape.shapeX + shape.shapeWidth * 0.5,
                       shape.shapeY - shape.shapeHeight * 0.5,
                       shape.shapeY + shape.shapeHeight * 0.5,
                       bounds.zMin,
                       bounds.zMax};
        } else if (angle != 0.0) {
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
    if (box.xMax - box.xMin <= 0.0 && box.yMax - box.yMin <= 0.0 && anchors == 0) return;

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
    finishFrame(box, angle, centre);
    const Matrix4 toFrame = Matrix4::inverseOf(frame_.matrix);
    for (int i = 0; i < selectedPoints_.count(); ++i) {
        framePointPositions_.append(apply(toFrame, selectedPoints_[i]->x, selectedPoints_[i]->y));
    }
}

void LumiSceneViewVector::buildObjectFrame() {
    for (int i = 0; i < selectedProfiles_.count(); ++i) {
        if (InputProfile2* outline = selectedProfiles_[i]->outline())
            outlineCopies_.append(*outline);
    }
    bool shared = outlineCopies_.count() > 0;
    const double firstAngle = shared ? outlineCopies_[0].rotAngle : 0.0;
    for (int i = 1; shared && i < outlineCopies_.count(); ++i) {
        shared = std::fabs(outlineCopies_[i].rotAngle - firstAngle) <= kSharedAngle;
    }
    // The flattened outline points at the 2D quality, where the drawing shows them.
    std::vector<Vector2> points;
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
    if (angle != 0.0) {
        const Matrix4 toFrame = rotationAbout(-angle, centre);
        Box3 turned;
        for (const Vector2& p : points)
            turned.include(apply(toFrame, p.x, p.y));
        box = includeZeroZ(turned);
    }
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
    finishFrame(box, angle, centre);
    const Matrix4 toFrame = Matrix4::inverseOf(frame_.matrix);
    for (int i = 0; i < outlineCopies_.count(); ++i)
        outlineCopies_[i].transform(toFrame, false, false);
}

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

// --- hit testing ---

void LumiSceneViewVector::clearHit() {
    const bool editable = hit_.editableObject;
    CompositeCurve2* outlineShape = hit_.outlineShape;
    hit_ = VectorHit{};
    hit_.editableObject = editable;
    hit_.outlineShape = outlineShape;
}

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
        const bool anchorsOnly = outline->autoHandle != 0 || cornerTool;
        profile->pickPointOrHandle(true, anchorsOnly, boxMin, boxMax, 0.0, &point, &hit_.anchor,
                                   &hit_.twinAnchor, &hit_.handleA, &hit_.handleB, &shape, false);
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
    frame_.pressPivot = frame_.pivot;
    const double minX = frame_.boxMin.x;
    const double maxX = frame_.boxMax.x;
    const double minY = frame_.boxMin.y;
    const double maxY = frame_.boxMax.y;
    const double midX = (minX + maxX) * 0.5;
    const double midY = (minY + maxY) * 0.5;
    if (frame_.width > 1e-5 && frame_.height > 1e-5) {
        const struct {
            double x, y;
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
    if (std::fabs(pressWorld_.x - frame_.pivot.x) <= 2.0 * t &&
        std::fabs(pressWorld_.y - frame_.pivot.y) <= 2.0 * t) {
        hit_.kind = kHitPivot;
        return;
    }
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
    const double dx = local.x - midX;
    const double dy = local.y - (maxY + 7.5 * upp);
    if (dx * dx + dy * dy < 17.0 * t * t) hit_.kind = kHitRotate;
}

void LumiSceneViewVector::hitTest(const vlPoint& point) {
    clearHit();
    rebuildProfileList();
    // The pick square: 3.2 pixels round the pointer, whole pixels, in world units.
    const double half = kHandlePixels * 0.8;
    const vlPoint a(static_cast<int>(point.x() - half), static_cast<int>(point.y() - half));
    const vlPoint b(static_cast<int>(point.x() + half), static_cast<int>(point.y() + half));
    const Vector3 wa = viewPointToWorld(a);
    const Vector3 wb = viewPointToWorld(b);
    hit_.pickMin = Vector2{std::min(wa.x, wb.x), std::min(wa.y, wb.y)};
    hit_.pickMax = Vector2{std::max(wa.x, wb.x), std::max(wa.y, wb.y)};
    const Vector3 cursor = viewPointToWorld(point);
    hit_.cursorWorld = Vector2{cursor.x, cursor.y};

    pointTest(hit_.pickMin, hit_.pickMax);
    hit_.outlineShape = hit_.point != nullptr ? hit_.shape : nullptr;
    if (hit_.point == nullptr) curveTest();
    if (frame_.shown) frameTest(point);
    const int t = tool_;
    if (hit_.kind == kHitNone && !(t >= kTumble && t <= kPick) && !spaceNavigation()) {
        frame_.shown = false;
        transformsTracingImage_ = false;
    }
}

bool LumiSceneViewVector::findEndpointUnder(const vlPoint& point, CompositeCurve2** shape,
                                            bool* atStart) {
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
    const int t = tool_;
    if ((t >= kTumble && t <= kScale) || t == kPencil) return false;
    if (t == kPen) {
        SceneX* s = scene();
        return s != nullptr && s->selectionCount() > 0;
    }
    if (t == kShape || t == kText) return hit_.object != nullptr || bevelEditor_;
    return true;
}

void LumiSceneViewVector::dispatchTool(vlEvent& event, int phase) {
    runTool(tool_, event, phase, subTool_, event.shift, event.control, event.alt);
}

bool LumiSceneViewVector::onMouseDown(vlEvent& event) {
    spaceAtPress_ = spaceNavigation();
    checkpointPending_ = true;
    selectionChanged_ = false;
    repeatAvailable_ = false;
    dragged_ = false;
    firstMoveDone_ = false;
    buttonDown_ = true;
    pressPoint_ = event.point;
    currentPoint_ = event.point;
    pressWorld_ = viewPointToWorld(event.point);
    currentWorld_ = pressWorld_;
    dragKind_ = kHitNone;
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
        case kText:
            if (hit_.shape != nullptr || hit_.kind != kHitNone) {
                runTool(kArrow, event, kPhasePress, 42, event.shift, event.control, event.alt);
            }
            break;
        case kSplit:
            break;
        default:
            return LumiSceneView::onMouseDown(event);
    }
    invalidate();
    refreshPanels({kPreviewPanel, kObjectListPanel}, 1);
    return true;
}

bool LumiSceneViewVector::onMouseMove(vlEvent& event) {
    if (!buttonDown_) return true;
    currentPoint_ = event.point;
    currentWorld_ = viewPointToWorld(event.point);
    if (!firstMoveDone_) {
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
    if (std::abs(currentPoint_.x() - pressPoint_.x()) >= kDragThreshold ||
        std::abs(currentPoint_.y() - pressPoint_.y()) >= kDragThreshold) {
        dragged_ = true;
    }
    invalidate();
    return true;
}

bool LumiSceneViewVector::onMouseUp(vlEvent& event) {
    buttonDown_ = false;
    penStateA = false;
    penStateB = false;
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
    if (selectionChanged_) {
        if (LumiObjectManager* objects = objectManager()) objects->selectionChanged(false);
        selectionChanged_ = false;
    }
    rebuildChangedFragments();
    refreshPanels({kPreviewPanel, kObjectListPanel}, 1);
    refreshPanels({kMaterialSplitsPanel}, 0);
    if (shelf_ != nullptr) {
        tool_ = shelf_->tool();
        subTool_ = shelf_->subTool();
        shelf_->setCursor(tool_, subTool_);
    }
    checkpointPending_ = true;
    invalidate();
    return true;
}

// --- keys ---

bool LumiSceneViewVector::onKeyDown(vlEvent& event) {
    if (event.control || event.typed) return LumiSceneView::onKeyDown(event);
    altDuplicated = false;
    int direction = -1;
    switch (event.key) {
        case kKeyLeft:
            direction = 0;
            break;
        case kKeyRight:
            direction = 1;
            break;
        case kKeyUp:
            direction = 2;
            break;
        case kKeyDown:
            direction = 3;
            break;
        default:
            return LumiSceneView::onKeyDown(event);
    }
    DynArray<SceneMember*> members;
    if (SceneX* s = scene()) {
        for (int i = 0; i < s->selectionCount(); ++i)
            members.append(s->selected(i));
    }
    if (members.count() > 0) checkpointMemberList(members, true);
    nudgeSelection(direction, event.shift, event.alt);
    return true;
}

void LumiSceneViewVector::nudgeSelection(int direction, bool shift, bool alt) {
    double step = 1.0;
    if (shift && !alt) step = 10.0;
    if (alt && !shift) step = 0.1;
    const double dx = direction == 0 ? -step : direction == 1 ? step : 0.0;
    const double dy = direction == 2 ? step : direction == 3 ? -step : 0.0;
    const Matrix4 move = Matrix4::translationMatrix(dx, dy, 0.0);
    if (!frame_.shown) {
        if (framePointPositions_.count() == selectedPoints_.count()) {
            for (int i = 0; i < selectedPoints_.count(); ++i) {
                selectedPoints_[i]->x += dx;
                selectedPoints_[i]->y += dy;
            }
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
            if (shape.shapeType == ShapePreset::CUSTOM) continue;
            shape.shapeX += dx;
            shape.shapeY += dy;
            shape.rebuildShape();
        }
    }
    if (frame_.shown) {
        frame_.matrix = Matrix4::multiply(frame_.matrix, move);
        if (!alt) {
            frame_.pivot.x += dx;
            frame_.pivot.y += dy;
        }
    }
    // The points are where the frame puts them now: the pivot is the user's, not recentred.
    pointSnapshot_.setCount(0);
    for (int i = 0; i < selectedPoints_.count(); ++i) {
        pointSnapshot_.append(Vector2{selectedPoints_[i]->x, selectedPoints_[i]->y});
    }
    notifySelectedProfilesChanged();
    rebuildChangedFragments();
    invalidate();
    refreshPanels({kPreviewPanel, kObjectListPanel}, 1);
}

// --- editing ---

void LumiSceneViewVector::checkpointBeforeEdit() {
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
    const int selectedCount = members.count();
    for (int i = 0; i < selectedCount; ++i) {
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
    for (int i = 0; i < selectedProfiles_.count(); ++i)
        profileChanged(selectedProfiles_[i]);
}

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
    if (made) {
        rebuildViewLists();
        rebuildProfileList();
        setSelectionChanged(true);
    }
    return made;
}

void LumiSceneViewVector::drawEditing(bool now) {
    (void)now;
    invalidate();
}
