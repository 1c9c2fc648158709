#pragma once

#include <cstdint>
#include <memory>

#include "core/box2.h"
#include "geometry/input_profile2.h"
#include "geometry/profile_geometry.h"
#include "geometry/segment_intersection.h"
#include "scene/output_port.h"
#include "scene/port_input.h"
#include "scene/profile_interface.h"
#include "scene/scene_member.h"
#include "scene/settings.h"

struct Matrix4;
struct Vector3;

// Which source a profile's outline comes from.
enum ProfileKind : int32_t {
    kProfileI = 1,  // artwork stored with the profile
    kProfileL = 2,  // an entry of the built-in library
    kProfileM = 3,  // whichever listed profile is current at the profile frame
    kProfileT = 4,  // one character of a text block
};

// Quality level of a geometry request; port names carry it as a prefix.
enum ProfileQuality : int32_t {
    kProfilePreview = 0,
    kProfileRender = 1,
    kProfilePreview2D = 2,
};

// The range of a flattened outline's contours: minX, maxX, minY, maxY. Empty when min > max.
struct ProfileBounds {
    double minX = 1e20;
    double maxX = -1e20;
    double minY = 1e20;
    double maxY = -1e20;
    bool operator==(const ProfileBounds& o) const = default;
};

// A named 2D outline (member kind 9) offered as the outline itself, flattened into contours at
// three qualities, and as the bounds of those contours. The kinds that hold their own outline
// (all but the frame-switched one) create the outline port with createPorts, and the flattened
// and bounds ports of a quality when first asked for (a letter that is only rendered never makes
// the others); the services below then work through them, and a kind without them answers none.
class Profile : public SceneMember, public ProfileInterface {
  public:
    // The request of a flattened-profile port.
    class FlattenedProfileSettings : public Settings {
      public:
        double tolerance = 1.5;      // adaptive flattening distance, outline units
        double shadingAngle = 30.0;  // degrees; joints turning by less are smooth
        // Use the point-modified curves when the outline has them.
        bool applyPointModification = true;
        bool applyMirror = false;     // use the mirrored curves when the outline mirrors
        bool orientUpward = false;    // reverse shapes whose last anchor lies below the first
        double minContourArea = 0.0;  // adaptive only: smaller contours (> 2 points) dropped
        bool fixedSteps = false;      // stepCount samples per curve instead of adaptive
        int32_t stepCount = 0;
        bool keepJointPoints = false;  // fixed-step joint rule of the flattener
        bool addBoundsPoints = false;  // two loose points at the corners of the anchor bounds

        FlattenedProfileSettings() = default;
        FlattenedProfileSettings(const FlattenedProfileSettings&) = default;
        FlattenedProfileSettings& operator=(const FlattenedProfileSettings&) = default;

        // Any field differs; doubles by exact comparison, so a NaN always differs.
        bool differs(const Settings& other) const override;
        std::unique_ptr<Settings> clone() const override;
    };

    // "Profile": holds the outline. Computing changes nothing; it only gives a port marked
    // changed (dirty) a fresh stamp when the outline is read through it.
    class ProfilePort : public OutputPort {
      public:
        ProfilePort(const char* name, SceneMember* owner) : OutputPort(name, owner) {}
        bool compute(Settings*) override { return true; }
        void* outputPointer() override { return &outline; }
        // Copies the outline in and stamps the port with the next counter value.
        void setOutline(const InputProfile2& source);

        InputProfile2 outline;
    };

    // "<Quality>FlattenedProfile": the outline of the input "Profile" flattened under the request.
    class FlattenedProfilePort : public OutputPort {
      public:
        FlattenedProfilePort(const char* name, SceneMember* owner)
            : OutputPort(name, owner), profileInput("Profile", this) {}
        // Fails (and the port stays dirty) without an outline to read, or when a curve of the
        // outline cannot be flattened; the contours made before the failing curve stay in
        // geometry, but nobody is handed them as a result.
        bool compute(Settings* settings) override;
        // The flattened outline; flattened again first when given away.
        void* outputPointer() override;
        void releaseOutput() override { geometry.clear(); }
        // Once the faces built from it hold the outline, its storage is freed; the port stays
        // current, and the outline is flattened again, alike, when next asked for.
        void giveAway();
        bool givenAway() const { return givenAway_; }

        ProfileGeometry geometry;
        PortInput profileInput;

      private:
        bool givenAway_ = false;
    };

    // "<Quality>Bounds": the range of the contours of the input "FlattenedProfile".
    class BoundsPort : public OutputPort {
      public:
        BoundsPort(const char* name, SceneMember* owner)
            : OutputPort(name, owner), flattenedInput("FlattenedProfile", this) {}
        bool compute(Settings* settings) override;
        void* outputPointer() override { return &bounds; }

        ProfileBounds bounds;
        PortInput flattenedInput;
    };

    ~Profile() override;

    int32_t typeId() const override { return kMemberProfile; }
    // Links each flattened port made so far to "Profile" and each bounds port to its flattened
    // port.
    void connectPorts() override;
    OutputPort* makePortOnFirstUse(const char* portName) override;

    int32_t kind() const { return kind_; }
    // How the artwork was painted: 2 filled and stroked, 1 filled, 0 stroked or unpainted. Not
    // saved.
    int32_t paintMode = 2;

    // --- services every kind offers ---

    // The change stamp of the "Profile" port (0 without one).
    virtual uint64_t outlineStamp();
    // The outline-changed notice: recomputes the automatic handles when the outline asks for
    // them (answering whether it did); kinds then mark the outline changed.
    bool updateAutoHandles() override;
    void copyOutlineFrom(SceneMember& source) override;
    // The outline, read through the "Profile" port; edits through the pointer change it directly
    // (follow them with updateAutoHandles). None for a kind without one.
    virtual InputProfile2* outline();
    // The Preview port evaluated adaptively with these values (no minimum area, no bounds
    // points); none when the flattening failed. *stamp gets the port's change stamp.
    virtual ProfileGeometry* flattened(bool applyPointModification, bool applyMirror,
                                       bool orientUpward, double tolerance, double shadingAngle,
                                       uint64_t* stamp = nullptr);
    // The same port with fixed steps (tolerance 1.5, no orientation, no bounds points).
    virtual ProfileGeometry* flattenedFixed(bool applyPointModification, bool applyMirror,
                                            int stepCount, double shadingAngle,
                                            bool keepJointPoints, uint64_t* stamp = nullptr);
    // The output of "PreviewBounds"; the empty value when it gives none.
    virtual void bounds(ProfileBounds& out);
    // The output of the port of that quality under the request it holds: 2 Preview2D,
    // 0 Preview, any other value Render. None when it fails.
    virtual ProfileGeometry* flattenedProfile(int quality);

    // The range of the base-curve points of every shape (handles skipped with anchorsOnly);
    // an empty outline leaves out at {1e20, -1e20, 1e20, -1e20}.
    Box2& outlineBounds(Box2& out, bool anchorsOnly);
    void transform(const Matrix4& matrix);
    void orientShapesUpward();
    void deselectAll();

    // --- outline editing for the 2D editors (profile_edit.cpp) ---
    // Pick boxes are two corners in outline coordinates, boxMin the lower-left. Edits end with
    // the outline-changed notice (updateAutoHandles) unless said otherwise.

    // Selects every shape (only the selected ones with onlySelected), and every point of the
    // custom ones, appending those points to points when given; true when any shape was visited.
    bool selectShapes(DynArray<CurvePoint2*>* points, bool onlySelected);
    bool hasSelectedShape();
    // Every shape selected and every base point of every custom shape; true without shapes.
    bool isFullySelected();
    bool ownsShape(const CompositeCurve2* shape);
    // Selected shapes into shapes, their selected anchors (with joined ends) into anchors and
    // those plus handles into points; true when a shape was selected or a point collected.
    bool collectSelection(DynArray<CurvePoint2*>& anchors, DynArray<CurvePoint2*>& points,
                          DynArray<CompositeCurve2*>& shapes);
    // The innermost shape whose flattened outline encloses p (nearest crossing along +x), or
    // none; *distance gets the distance to that crossing, or -1.
    CompositeCurve2* shapeEnclosing(const Vector2& p, double* distance);

    // Shapes whose flattened outline crosses the box, each once; *fraction is how far along the
    // first hit shape's outline the hit lies (-1 without a hit).
    bool pickShapes(bool includePresets, const Vector2& boxMin, const Vector2& boxMax,
                    DynArray<CompositeCurve2*>& shapes, DynArray<int>& indices, double* fraction,
                    bool firstOnly);
    // The first hit shape; *index is -1 and *shape is left alone without a hit.
    bool pickShape(bool includePresets, const Vector2& boxMin, const Vector2& boxMax,
                   CompositeCurve2** shape, int* index, double* fraction);
    // The first outline segment within tolerance of p; *index is -1 and *fraction -1 without one.
    bool pickOutlineFraction(bool includePresets, const Vector2& p, double tolerance,
                             CompositeCurve2** shape, int* index, double* fraction);
    // A point in the box (selected shapes first) with the anchor it belongs to, the coincident
    // anchor of the neighbouring curve and the anchor's handles; failing that, a shape whose
    // outline crosses the box widened by margin (only *shape is set then). Null outputs are
    // skipped.
    bool pickPointOrHandle(bool includePresets, bool anchorsOnly, const Vector2& boxMin,
                           const Vector2& boxMax, double margin, CurvePoint2** hit,
                           CurvePoint2** anchor, CurvePoint2** twin, CurvePoint2** before,
                           CurvePoint2** after, CompositeCurve2** shape, bool skipSelected);

    // Splits the curve whose flattened outline crosses the box at p; *newPoint gets the new
    // joint (null when nothing was inserted).
    bool insertPointAt(const Vector2& p, const Vector2& boxMin, const Vector2& boxMax, bool exact,
                       bool secondPart, CurvePoint2** newPoint, bool broken);
    // Rubber-band and click selection of the point tools; the index of the shape of the first
    // selected point (or of a shape picked instead), or -1.
    int selectPointsInBox(DynArray<Profile*>& profiles, DynArray<CurvePoint2*>& points,
                          const Vector2& boxMin, const Vector2& boxMax, bool select, bool toggle);
    // The pen's next point on the first selected shape (a new shape on an empty outline); with
    // constrain the step from the last anchor snaps to a multiple of 45 degrees and the position
    // used goes to *constrained.
    bool penAddPoint(const Vector2& p, bool joinStart, bool constrain, Vector3* constrained);
    // Sets the outline's autoHandle and turns its Linear base curves into Bezier curves; no
    // notice.
    void setAutoHandle(bool on);
    void removeDegenerateEndCurves();
    // Cuts every shape at its breaks into separate shapes.
    void splitAtBreaks();
    // Deletes the targeted points of every shape (at position, or the selected ones without it)
    // and drops shapes left empty; true when any point was targeted.
    bool deleteSelectedPoints(const Vector2* position, bool rejoin);
    bool removeShape(const CompositeCurve2* shape);

    // --- freehand stroke (profile_stroke.cpp) ---
    // Fits the drawn polyline with Bezier curves and puts it into the outline as a new shape, a
    // closed shape, the closing piece or an extension of an open shape, or a bridge between two
    // anchors. The shape now holding the stroke, or none. No notice: the caller sends it.
    CompositeCurve2* addStroke(const DynArray<Vector2>& stroke, double snapDistance,
                               double smoothness);

    // The ports, null for a kind that has none of its own; the flattened and bounds ports are
    // made, linked and given their requests when first asked for.
    ProfilePort* profilePort() const { return profilePort_.get(); }
    FlattenedProfilePort* flattenedPort(int quality) const;
    BoundsPort* boundsPort(int quality) const;

  protected:
    Profile(Scene* scene, const char* name);
    Profile(Scene* scene, const Profile& source, MergeMode mode);

    void setKind(int32_t kind) { kind_ = kind; }
    // The outline port; the other six follow on first use.
    void createPorts();
    // The name lines of the base; derived writers add their own.
    void registerProfileCommands();
    // The requests the flattened ports of an outline profile start with: Preview2D tolerance 0.1
    // with bounds points, Preview and Render 1.5 without; angle 30, point modification on. Ports
    // made later start with them too.
    void setOutlineFlatteningDefaults();

  private:
    // Index by quality: 0 Preview, 1 Render, 2 Preview2D.
    static int slotOf(int quality);
    FlattenedProfilePort* madeFlattenedPort(int slot);
    BoundsPort* madeBoundsPort(int slot);
    // The default request of the flattened port in the slot.
    static void outlineDefaultsOf(int slot, FlattenedProfileSettings& request);

    int32_t kind_ = 0;
    // Declared in creation order so they die in reverse order.
    std::unique_ptr<ProfilePort> profilePort_;
    std::unique_ptr<FlattenedProfilePort> flattenedPorts_[3];
    std::unique_ptr<BoundsPort> boundsPorts_[3];
    bool outlineDefaults_ = false;
};

// The range of the base-curve points of every shape of the outline (handles skipped with
// anchorsOnly) into out, which starts empty.
void outlineAnchorBounds(const InputProfile2& outline, bool anchorsOnly, Box2& out);
