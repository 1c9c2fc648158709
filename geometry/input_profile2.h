#pragma once

#include <cstdint>

#include "core/command_enabler.h"
#include "core/dyn_array.h"
#include "core/vector2.h"
#include "geometry/composite_curve2.h"
#include "geometry/curve_point2.h"

struct Matrix4;
class Geo2Interface;

// An editable 2D outline: the ordered shapes of a profile (a bevel cross-section, a face outline)
// with the outline-wide switches. Saved as a "begin InputProfile2" block inside a profile's block.
class InputProfile2 : public CommandEnabler {
  public:
    // The bevel square runs from 0 to 100; a bevel side goes from (0, 0) up to (0, 100).
    static constexpr double kBevelTop = 100.0;
    // Points within this of a bevel end (each axis, bounds included) snap onto it.
    static constexpr double kBevelSnap = 0.05;

    uint8_t autoHandle = 0;         // Bezier handles follow the anchors
    uint8_t pointModification = 0;  // some custom shape has a rounded or bevelled corner
    uint8_t mirror = 0;             // mirrored about x = 0
    double rotAngle = 0.0;          // degrees; kept, copied and saved only
    Vector2 originalOffset{0.0, 0.0};
    DynArray<CompositeCurve2> shapes{0, 2};

    InputProfile2();
    InputProfile2(const InputProfile2& other);
    InputProfile2& operator=(const InputProfile2& other);
    ~InputProfile2() override;

    void assign(const InputProfile2& other);
    // Every shape emptied, then none left (storage kept).
    void clear();
    // The default frame: an outer and an inner square in one shape.
    static InputProfile2 defaultSquareFrame();

    // --- geometry ---
    void translate(double dx, double dy);
    // Base curves only; preset descriptions stay.
    void scale(double sx, double sy);
    void scaleAbout(double sx, double sy, const Vector2& centre);
    void scaleUniform(double s);
    void transform(const Matrix4& matrix, bool addRotation, bool negateRotation);
    void makeAllCustom();
    // The last point of the last curve of the last shape, when the first shape's first curve has
    // at least two points; else null.
    CurvePoint2* lastPoint();

    // --- queries ---
    // The first point within tolerance of position on both axes (bounds included); with
    // nearestFallback the nearest one when none is that close. *shapeIndex gets its shape's
    // position, or -1.
    CurvePoint2* findPointNear(const Vector2& position, double tolerance, bool selectedShapesOnly,
                               bool anchorsOnly, bool nearestFallback, const CurvePoint2* excluded,
                               int* shapeIndex);
    CurvePoint2* handleBefore(const CurvePoint2* a, const CurvePoint2* b);
    CurvePoint2* handleAfter(const CurvePoint2* a, const CurvePoint2* b);
    CurvePoint2* joinedEndPoint(const CurvePoint2* point);
    CurvePoint2* previousAnchor(const Vector2& position);
    CurvePoint2* nextAnchor(const Vector2& position);
    CompositeCurve2* firstSelectedShape();
    // The shape's selected flag and whether it is a preset; false and false outside the list.
    bool shapeSelection(int index, bool* isPreset) const;
    // Recomputes which shapes have corners to treat; returns the outline's flag.
    bool updatePointModificationFlags();
    // Selects the last anchors of open shapes and the ends joined to them.
    void selectOpenEnds();
    bool operator==(const InputProfile2& other) const;

    // --- bevel outlines and loading ---
    // Open shapes run upward, then the ends snap.
    void orientBevel();
    void orientShapesUpward();
    void snapBevelEndpoints();
    // The end anchors of every open shape, lower one first: 0, or -1 when the outline cannot be a
    // bevel outline.
    int bevelEndPoints(DynArray<Vector2>& lowerEnds, DynArray<Vector2>& upperEnds);
    // Curve degrees and point types brought into shape after reading. A raised quadratic's length
    // is computed again, or with deferLengths left for later (Curve2::deferLength): for outlines
    // that are only copied out.
    void normalizeCurves(bool deferLengths = false);

    // --- outline editing ---
    // Appends one custom shape per shape of other holding its base curves moved by (dx, dy).
    void appendTranslated(const InputProfile2& other, double dx, double dy);
    // Replaces the section of the selected shape between the anchors at start and end by copies
    // of the stroke's curves; the changed shape, or null.
    CompositeCurve2* joinStroke(const CompositeCurve2& stroke, const CurvePoint2* start,
                                const CurvePoint2* end);
    // Automatic handles on every shape when autoHandle is set; false when it is not.
    bool computeAutoHandles();
    // Automatic handles when autoHandle is set, then the links of every shape.
    void refreshHandlesAndLinks();
    // Gives the anchor *point Bezier handles on both sides (HANDLE_BROKEN with broken); with
    // keepHandles the existing outgoing handle and the previous curve's incoming one stay.
    // *point follows the anchor when it moves to another record.
    void convertCurveAtPoint(CurvePoint2** point, bool broken, bool keepHandles);
    // Joins the open end from to the open end to (of one shape or two); true when both were
    // found.
    bool joinEndpoints(CurvePoint2* from, CurvePoint2* to);

    // --- command stream ---
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "InputProfile2"; }

    // Appends one closed shape per face of the OBJ file (the faces' x and y, the first vertex
    // repeated at the end): 0, or -1 when the file cannot be read (shapes appended before stay).
    int appendObjFaces(const char* path);

    // --- flattening (the outline's own options decide where the request may derive curves) ---

    // Flattens every shape adaptively into the store; the first failing shape ends it (-1).
    int flatten(bool applyPointModification, bool applyMirror, double tolerance,
                double shadingAngle, Geo2Interface* store);
    // The same in fixed steps per curve.
    int flattenFixed(bool applyPointModification, bool applyMirror, int stepCount,
                     double shadingAngle, bool keepJointPoints, Geo2Interface* store);
    // Derives the point-modified curves of every shape when the outline's option is on; true
    // when some shape got them.
    bool applyPointModification();
    // Derives the mirrored curves of every shape when the outline's option is on.
    void applyMirror(bool usePointModified);

  private:
    static void registerProfileCommands(InputProfile2* outline);
};

// Transforms one shape: a custom shape's points go through the matrix; a preset's centre goes
// through it, its size is scaled by the matrix's scale factors and it is rebuilt. With
// addRotation the shape's rotAngle grows by the matrix's rotation about z; with negateRotation a
// preset's rotAngle then changes its sign. The derived curve lists are not touched.
void transformShape(CompositeCurve2& shape, const Matrix4& matrix, bool addRotation,
                    bool negateRotation);
