/*
 * Implements an editable 2D outline made of composite shapes, from loading and saving to
 * searching, transforming and flattening. Commands arrive through handlers in a table shared by
 * all outlines: "begin" appends a shape and pushes it as the current object, and "end" normalises
 * the curves and pops the outline. Edits and searches walk shapes, then curves, then points.
 * Searches return pointers into those arrays, so they must not be kept across changes to the
 * arrays. Flattening, mirroring and corner modification are passed to free functions together with
 * the outline's switches.
 */
#include "geometry/input_profile2.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/command_io.h"
#include "core/matrix4.h"
#include "geometry/corner_modifier.h"
#include "geometry/diagnostic_print.h"
#include "geometry/element_lists.h"
#include "geometry/illustrator_outline_reader.h"
#include "geometry/obj_db.h"
#include "geometry/obj_model_reader.h"
#include "geometry/outline_flattener.h"
#include "scene/node_transform.h"

namespace input_profile2_detail {

constexpr int kShapeClassNameMax = 64;
constexpr int kEndClassNameMax = 256;

// The cast has no run-time check, so the handlers below may be run only on an InputProfile2.
InputProfile2* self(CommandEnabler* object) {
    return static_cast<InputProfile2*>(object);
}

// Keeping the pointer in a function-local static makes it ready on first use, so a reader can be
// registered during start-up whatever the initialisation order of the source files.
IllustratorOutlineReader*& registeredIllustratorReader() {
    static IllustratorOutlineReader* reader = nullptr;
    return reader;
}

int readBegin(CommandIO* io, CommandEnabler* object) {
    char name[kShapeClassNameMax];
    if (io->readToken(name, kShapeClassNameMax) != 0) return -1;
    InputProfile2* outline = self(object);
    outline->shapes.append(CompositeCurve2());
    if (std::strcmp(name, "CompositeCurve2") != 0) return -1;
    // The shape is popped at its "end" before the list can grow again, so the pointer stays put.
    io->pushObject(outline->shapes.fromEnd(0));
    return 0;
}

int readEnd(CommandIO* io, CommandEnabler* object) {
    char name[kEndClassNameMax];
    if (io->readToken(name, kEndClassNameMax) != 0) return -1;
    self(object)->normalizeCurves();
    if (std::strcmp(name, "InputProfile2") != 0) return -1;
    io->popObject();
    return 0;
}

// The field is a template argument, so one body yields a separate plain function for each switch.
// A failed read leaves the field as it was, and any non-zero value is stored as 1, which keeps
// comparison between outlines simple.
template <uint8_t InputProfile2::*Field>
int readSwitch(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    self(object)->*Field = value != 0 ? 1 : 0;
    return 0;
}

int readRotAngle(CommandIO* io, CommandEnabler* object) {
    return io->readDouble(&self(object)->rotAngle) == 0 ? 0 : -1;
}

int readOriginalOffset(CommandIO* io, CommandEnabler* object) {
    // Reading into a local pair first means a failed read leaves the old offset in place.
    double v[2] = {0.0, 0.0};
    if (io->readVector2(v) != 0) return -1;
    self(object)->originalOffset = Vector2{v[0], v[1]};
    return 0;
}

// The path is taken whole: a cut path would name another file.
int readInfileObj(CommandIO* io, CommandEnabler* object) {
    std::string path;
    if (io->readTokenText(path) != 0) return -1;
    return self(object)->appendObjFaces(path.c_str());
}

int readInfileIllustrator(CommandIO* io, CommandEnabler* object) {
    std::string path;
    if (io->readTokenText(path) != 0) return -1;
    IllustratorOutlineReader* reader = registeredIllustratorReader();
    if (reader == nullptr) {
        diagnosticPrint("infileIllustrator: no artwork reader is available to read \"%s\"\n",
                        path.c_str());
        return -1;
    }
    return reader->readOutline(self(object), path.c_str()) == 0 ? 0 : -1;
}

// The test area is a square, not a circle: with tolerance 1, a point that is off by 0.9 in both x
// and y matches although it is about 1.27 away.
bool within(const CurvePoint2& p, const Vector2& q, double tolerance) {
    return std::fabs(p.x - q.x) <= tolerance && std::fabs(p.y - q.y) <= tolerance;
}

}  // namespace input_profile2_detail

void setIllustratorOutlineReader(IllustratorOutlineReader* reader) {
    input_profile2_detail::registeredIllustratorReader() = reader;
}

IllustratorOutlineReader* illustratorOutlineReader() {
    return input_profile2_detail::registeredIllustratorReader();
}

InputProfile2::InputProfile2() {
    // The comma expression runs the registration once per process, when the first outline is
    // constructed this way. Later outlines find the handlers in the static command table.
    static const bool registered = (registerProfileCommands(this), true);
    (void)registered;
}

InputProfile2::InputProfile2(const InputProfile2& other)
    : CommandEnabler(other),
      autoHandle(other.autoHandle),
      pointModification(other.pointModification),
      mirror(other.mirror),
      rotAngle(other.rotAngle),
      originalOffset(other.originalOffset),
      shapes(other.shapes) {}

InputProfile2& InputProfile2::operator=(const InputProfile2& other) {
    assign(other);
    return *this;
}

InputProfile2::~InputProfile2() = default;

void InputProfile2::assign(const InputProfile2& other) {
    // Without this guard, clear would empty the very shapes that are about to be copied. Unlike
    // the copy constructor, assignment leaves the CommandEnabler part alone.
    if (this == &other) return;
    autoHandle = other.autoHandle;
    pointModification = other.pointModification;
    mirror = other.mirror;
    rotAngle = other.rotAngle;
    originalOffset = other.originalOffset;
    clear();
    for (const CompositeCurve2& s : other.shapes) {
        shapes.append(CompositeCurve2());
        shapes.fromEnd(0)->assign(s);
    }
}

void InputProfile2::clear() {
    for (CompositeCurve2& s : shapes)
        s.clear();
    shapes.setCount(0);
}

// Builds one shape from two closed squares. The outer runs from 0 to 0.9 and the inner from 0.1 to
// 0.8, which leaves a band 0.1 wide on each side. The fifth point repeats the first because link
// updates decide from the ends whether a curve is closed.
InputProfile2 InputProfile2::defaultSquareFrame() {
    static const Vector2 outer[5] = {{0, 0}, {0.9, 0}, {0.9, 0.9}, {0, 0.9}, {0, 0}};
    static const Vector2 inner[5] = {{0.1, 0.1}, {0.8, 0.1}, {0.8, 0.8}, {0.1, 0.8}, {0.1, 0.1}};
    InputProfile2 outline;
    CompositeCurve2 shape;
    for (const Vector2* square : {outer, inner}) {
        Curve2 curve;
        curve.type = Curve2::Linear;
        for (int i = 0; i < 5; ++i)
            curve.appendPoint(square[i]);
        curve.setFlags(Curve2::closed, 1);
        curve.computeLength();
        shape.baseCurves.append(curve);
    }
    // The links are updated only once both curves are in the shape, and before the finished shape
    // is added to the outline.
    shape.updateLinks();
    outline.shapes.append(shape);
    outline.snapBevelEndpoints();
    return outline;
}

// --- geometry ---

void InputProfile2::translate(double dx, double dy) {
    for (CompositeCurve2& s : shapes)
        s.translate(dx, dy);
}

void InputProfile2::scale(double sx, double sy) {
    for (CompositeCurve2& s : shapes) {
        for (Curve2& c : s.baseCurves)
            c.scale(sx, sy);
    }
}

void InputProfile2::scaleAbout(double sx, double sy, const Vector2& centre) {
    for (CompositeCurve2& s : shapes) {
        for (Curve2& c : s.baseCurves)
            c.scaleAbout(sx, sy, centre);
    }
}

void InputProfile2::scaleUniform(double s) {
    scale(s, s);
}

void InputProfile2::transform(const Matrix4& matrix, bool addRotation, bool negateRotation) {
    for (CompositeCurve2& s : shapes)
        transformShape(s, matrix, addRotation, negateRotation);
}

void InputProfile2::makeAllCustom() {
    for (CompositeCurve2& s : shapes)
        s.makeCustom();
}

// Returns the last point of the last curve in the last shape, but only if the first curve of the
// first shape has at least two points. Null therefore also covers an outline that has barely been
// started.
CurvePoint2* InputProfile2::lastPoint() {
    if (shapes.isEmpty() || shapes[0].baseCurves.isEmpty() ||
        shapes[0].baseCurves[0].pointCount() < 2)
        return nullptr;
    CompositeCurve2& last = *shapes.fromEnd(0);
    if (last.baseCurves.isEmpty()) return nullptr;
    return last.baseCurves.fromEnd(0)->lastPoint();
}

// Custom shapes have their points moved by the matrix itself. Presets have only their parameters
// changed and their curves rebuilt from them, so they remain presets. For example, a matrix that
// scales by 3 and then moves x by 2 takes a preset with centre x 1 and width 0.5 to centre x 5 and
// width 1.5.
void transformShape(CompositeCurve2& shape, const Matrix4& matrix, bool addRotation,
                    bool negateRotation) {
    NodeTransform parts = NodeTransform::fromMatrix(matrix, 0.0, 0.0, 0.0, "trs", "xyz");
    const Vector3 rotation = parts.rotate();
    const Vector3 scale = parts.scale();
    if (shape.shapeType == ShapePreset::CUSTOM) {
        for (Curve2& c : shape.baseCurves) {
            for (CurvePoint2& p : c.points)
                p.setPosition(Matrix4::transformPoint2(matrix, p.position()));
            // The stored length no longer fits once the points have moved.
            c.computeLength();
        }
        // The points have already been turned by the matrix, so this only updates the recorded
        // angle. The return below means negateRotation has no effect on custom shapes.
        if (addRotation) shape.rotAngle += rotation.z;
        return;
    }
    const Vector2 centre = Matrix4::transformPoint2(matrix, Vector2{shape.shapeX, shape.shapeY});
    shape.shapeX = centre.x;
    shape.shapeY = centre.y;
    shape.shapeWidth *= scale.x;
    shape.shapeHeight *= scale.y;
    if (addRotation) shape.rotAngle += rotation.z;
    // The sign changes after the addition: an angle of 10 with 20 added becomes -30.
    if (negateRotation) shape.rotAngle = -shape.rotAngle;
    shape.rebuildShape();
}

// --- queries ---

CurvePoint2* InputProfile2::findPointNear(const Vector2& position, double tolerance,
                                          bool selectedShapesOnly, bool anchorsOnly,
                                          bool nearestFallback, const CurvePoint2* excluded,
                                          int* shapeIndex) {
    int dummy = -1;
    int& outIndex = shapeIndex != nullptr ? *shapeIndex : dummy;
    // The index is reset first so that it stays -1 whenever null is returned.
    outIndex = -1;
    // The first pass returns the first point in storage order that lies within tolerance, which
    // need not be the closest. It does not consult excluded; that applies to the fallback pass
    // only.
    for (int si = 0; si < shapes.count(); ++si) {
        CompositeCurve2& s = shapes[si];
        if (selectedShapesOnly && !s.selected) continue;
        for (Curve2& c : s.baseCurves) {
            for (CurvePoint2& p : c.points) {
                if (anchorsOnly && !p.isAnchor()) continue;
                if (input_profile2_detail::within(p, position, tolerance)) {
                    outIndex = si;
                    return &p;
                }
            }
        }
    }
    if (!nearestFallback) return nullptr;
    // The fallback ignores the tolerance and takes the nearest eligible point at any distance. The
    // strict comparison keeps the earlier point on a tie, and the result is null only when no
    // point is eligible.
    CurvePoint2* best = nullptr;
    double bestDistance = 0.0;
    for (int si = 0; si < shapes.count(); ++si) {
        CompositeCurve2& s = shapes[si];
        if (selectedShapesOnly && !s.selected) continue;
        for (Curve2& c : s.baseCurves) {
            for (CurvePoint2& p : c.points) {
                if (&p == excluded || (anchorsOnly && !p.isAnchor())) continue;
                const double d = distance2D(p.position(), position);
                if (best == nullptr || d < bestDistance) {
                    best = &p;
                    bestDistance = d;
                    outIndex = si;
                }
            }
        }
    }
    return best;
}

// As in the four searches after it, shapes are asked in order and the first non-null answer wins,
// so an earlier shape takes precedence over later ones.
CurvePoint2* InputProfile2::handleBefore(const CurvePoint2* a, const CurvePoint2* b) {
    for (CompositeCurve2& s : shapes) {
        if (CurvePoint2* h = s.handleBefore(a, b)) return h;
    }
    return nullptr;
}

CurvePoint2* InputProfile2::handleAfter(const CurvePoint2* a, const CurvePoint2* b) {
    for (CompositeCurve2& s : shapes) {
        if (CurvePoint2* h = s.handleAfter(a, b)) return h;
    }
    return nullptr;
}

CurvePoint2* InputProfile2::joinedEndPoint(const CurvePoint2* point) {
    for (CompositeCurve2& s : shapes) {
        if (CurvePoint2* j = s.joinedEndPoint(point)) return j;
    }
    return nullptr;
}

CurvePoint2* InputProfile2::previousAnchor(const Vector2& position) {
    for (CompositeCurve2& s : shapes) {
        if (CurvePoint2* p = s.previousAnchor(position)) return p;
    }
    return nullptr;
}

CurvePoint2* InputProfile2::nextAnchor(const Vector2& position) {
    for (CompositeCurve2& s : shapes) {
        if (CurvePoint2* p = s.nextAnchor(position)) return p;
    }
    return nullptr;
}

CompositeCurve2* InputProfile2::firstSelectedShape() {
    for (CompositeCurve2& s : shapes) {
        if (s.selected) return &s;
    }
    return nullptr;
}

// An index out of range is answered with false for both results, so callers can pass -1 for no
// shape.
bool InputProfile2::shapeSelection(int index, bool* isPreset) const {
    bool preset = false;
    bool selected = false;
    if (index >= 0 && index < shapes.count()) {
        selected = shapes[index].selected != 0;
        preset = shapes[index].shapeType != ShapePreset::CUSTOM;
    }
    if (isPreset != nullptr) *isPreset = preset;
    return selected;
}

// Recomputes the flags from the points instead of trusting the stored values. A single point with
// a corner type and a positive radius sets the flag of both its shape and the outline.
bool InputProfile2::updatePointModificationFlags() {
    pointModification = 0;
    for (CompositeCurve2& s : shapes) {
        s.modifiedCurves.setCount(0);
        s.pointModification = 0;
        // Presets are skipped only after the reset above, so they too lose an old flag and their
        // modified curves.
        if (s.shapeType != ShapePreset::CUSTOM) continue;
        for (const Curve2& c : s.baseCurves) {
            for (const CurvePoint2& p : c.points) {
                if (p.pCornerType != CurvePoint2::NONE && p.pCornerRadius > 0.0) {
                    s.pointModification = 1;
                    pointModification = 1;
                }
            }
        }
    }
    return pointModification != 0;
}

// For each open shape, selects the last anchor of its last curve and the first point found joined
// to it. Closed and empty shapes are passed over.
void InputProfile2::selectOpenEnds() {
    for (CompositeCurve2& s : shapes) {
        if (s.isClosed() || s.baseCurves.isEmpty()) continue;
        CurvePoint2* end = s.baseCurves.fromEnd(0)->lastAnchor();
        if (end == nullptr) continue;
        s.selected = 1;
        end->selected = 1;
        // The search covers all shapes, the end's own included, and stops at the first partner, so
        // at most one joined point is selected for each open end.
        for (CompositeCurve2& other : shapes) {
            if (CurvePoint2* j = other.joinedEndPoint(end)) {
                j->selected = 1;
                break;
            }
        }
    }
}

bool InputProfile2::operator==(const InputProfile2& other) const {
    // The angle is compared exactly, while the offset goes through pointsEqual2D. Equal shape
    // counts are established here, which keeps the index into the other outline valid in the loop
    // below.
    if (rotAngle != other.rotAngle || autoHandle != other.autoHandle ||
        pointModification != other.pointModification || mirror != other.mirror ||
        !pointsEqual2D(originalOffset, other.originalOffset) ||
        shapes.count() != other.shapes.count())
        return false;
    for (int i = 0; i < shapes.count(); ++i) {
        if (!(shapes[i] == other.shapes[i])) return false;
    }
    return true;
}

// --- command stream ---

int InputProfile2::writeCommands(CommandIO* io) {
    // These keywords must match those in registerProfileCommands, or the saved text cannot be read
    // back. The %g format gives six significant digits, so an angle of 12.3456789 is written as
    // 12.3457.
    io->printLine("autoHandle %d\n", autoHandle ? 1 : 0);
    io->printLine("pointModification %d\n", pointModification ? 1 : 0);
    io->printLine("mirror %d\n", mirror ? 1 : 0);
    io->printLine("rotAngle %g\n", rotAngle);
    io->printLine("originalOffset %g %g\n", originalOffset.x, originalOffset.y);
    for (CompositeCurve2& s : shapes) {
        // The first shape that fails ends the writing with its code; what was printed before it
        // stays in the output.
        const int r = s.writeObject(io);
        if (r != 0) return r;
    }
    return 0;
}

NameTable& InputProfile2::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

int InputProfile2::appendObjFaces(const char* path) {
    ObjDB mesh;
    // The model is read completely before any shape is added, so a null path or a failed read
    // leaves the outline unchanged.
    if (path == nullptr || readOBJModel(&mesh, nullptr, path, nullptr) != 0) return -1;
    ElementLists element;
    for (int e = 0; e < mesh.elementCount(); ++e) {
        element.read(mesh, e);
        // Polylines and point sets are passed over without an error, so a file without polygons
        // succeeds and adds nothing.
        if (element.kind != GeometryInterface::kPolygon || element.count == 0) continue;
        const int count = element.count;
        CompositeCurve2 shape;
        Curve2 curve;
        curve.type = Curve2::Linear;
        // Dropping z projects the face onto the xy plane. A triangle (0,0,5), (1,0,5), (1,1,5)
        // becomes the points (0,0), (1,0), (1,1), followed by (0,0) again from the step below.
        for (int i = 0; i < count; ++i) {
            const Vector3 v = mesh.vertex(element.positions[i]);
            curve.appendPoint(Vector2{v.x, v.y});
        }
        // The first vertex again at the end: every link update (the one at the end of the
        // outline block among them) decides closedness from the ends, and a face must stay closed.
        if (count >= 3) curve.appendPoint(curve.points[0].position());
        curve.setFlags(Curve2::closed, 1);
        curve.computeLength();
        shape.baseCurves.append(curve);
        shape.closed |= CompositeCurve2::kClosedBit;
        shapes.append(shape);
    }
    return 0;
}

void InputProfile2::registerProfileCommands(InputProfile2* outline) {
    using namespace input_profile2_detail;
    using P = InputProfile2;
    outline->registerCommand("begin", readBegin);
    outline->registerCommand("end", readEnd);
    outline->registerCommand("autoHandle", readSwitch<&P::autoHandle>);
    outline->registerCommand("pointModification", readSwitch<&P::pointModification>);
    outline->registerCommand("mirror", readSwitch<&P::mirror>);
    outline->registerCommand("rotAngle", readRotAngle);
    outline->registerCommand("originalOffset", readOriginalOffset);
    outline->registerCommand("originalOffset", readOriginalOffset);
    outline->registerCommand("infileObj", readInfileObj);
    outline->registerCommand("infileIllustrator", readInfileIllustrator);
}

int InputProfile2::flatten(bool applyPointModification, bool applyMirror, double tolerance,
                           double shadingAngle, Geo2Interface* store) {
    // The stored switches and the caller's requests are passed as separate arguments, so the
    // flattener can tell what the outline has enabled from what this call asks for.
    return flattenOutline(shapes, pointModification != 0, mirror != 0, applyPointModification,
                          applyMirror, tolerance, shadingAngle, store);
}

// Differs from flatten in taking a step count in place of a tolerance, and in letting the caller
// choose whether joint points are kept.
int InputProfile2::flattenFixed(bool applyPointModification, bool applyMirror, int stepCount,
                                double shadingAngle, bool keepJointPoints, Geo2Interface* store) {
    return flattenOutlineFixed(shapes, pointModification != 0, mirror != 0, applyPointModification,
                               applyMirror, stepCount, shadingAngle, keepJointPoints, store);
}

bool InputProfile2::applyPointModification() {
    // The leading :: is needed: inside the class the plain name finds this member first, and the
    // free function would not be considered. The same holds for applyMirror.
    return ::applyPointModification(shapes, pointModification != 0);
}

void InputProfile2::applyMirror(bool usePointModified) {
    ::applyMirror(shapes, mirror != 0, usePointModified);
}
