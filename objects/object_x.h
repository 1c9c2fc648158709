#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/box2.h"
#include "core/name_handle.h"
#include "core/vector2.h"
#include "geometry/packed_obj_db.h"
#include "geometry/poly_shape2.h"
#include "objects/bevel_sampling.h"
#include "objects/lazy_mesh.h"
#include "objects/object_ports.h"
#include "scene/extruded_object_interface.h"
#include "scene/object.h"
#include "scene/output_port.h"
#include "scene/port_input.h"
#include "scene/settings.h"
#include "scene/text_character_interface.h"

class Geo2Interface;
class ObjectXStyle;
class Profile;
class ProfileGeometry;
struct HitShadingData;
struct RayHit;

// The extruded text or logo object: a face profile's outline extruded and bevelled as its style
// says. It owns no geometry of its own; per quality (Preview2D, Preview, Render) a chain of ports
// turns the flattened face into loops (Face), flat caps (FrontBackGeometry), the whole extrusion
// (Geometry) and the warped mesh (DynGeometry). Every setter ends by pushing fresh requests, and
// a port recomputes only when its request or an input changed.
class ObjectX : public Object, public ExtrudedObjectInterface, public TextCharacterInterface {
  public:
    // Change-mask bit that forces the Preview and Render geometry to rebuild (material changes).
    static constexpr uint32_t kChangeForceRebuild = 0x4;
    // Tile sizes and edge lengths below this are raised to it, smoothness above the largest is
    // lowered to it: values from files may ask for meshes no machine can hold.
    static constexpr double kMinMeshingSize = 0.01;
    static constexpr double kMaxSmoothness = 1000.0;
    // The face mode every request carries.
    static constexpr int32_t kFaceMode = 2;

    class FaceSettings : public Settings {
      public:
        bool differs(const Settings& other) const override;
        std::unique_ptr<Settings> clone() const override;

        double shadingAngle = 40.0;
        double tolerance = 0.5;
        double spikeAngle = 0.0;
        double pullBackDistance = 0.1;
        double frontFaceOffset = 0.0;
        int32_t faceMode = kFaceMode;
        bool noodle = false;
        int32_t steps = 1;
        bool legacyFaceFlag = false;
    };

    class FrontBackGeometrySettings : public Settings {
      public:
        bool differs(const Settings& other) const override;
        std::unique_ptr<Settings> clone() const override;

        bool meshingOn = false;
        Vector2 tileResolution{25.0, 25.0};
        int32_t parts = 1;  // bit 0 front, bit 1 back
        bool hasDepth = false;
        double depth = 0.0;
        int32_t frontMtlIdx = 0;
        int32_t backMtlIdx = 0;
        double frontFactor = 0.5;
        double frontOffset = 0.0;
        double backFactor = 0.5;
        double backOffset = 0.0;
        bool legacyFaceFlag = false;
        double buildAngleStart = 0.0;
        double buildAngleEnd = 360.0;
        int32_t buildAxis = 3;
    };

    class GeometrySettings : public Settings {
      public:
        bool differs(const Settings& other) const override;
        std::unique_ptr<Settings> clone() const override;

        bool forceRebuild = false;
        Vector2 tileResolution{25.0, 25.0};
        double edgeMeshing = 10.0;
        bool meshingOn = false;
        int32_t faceMode = kFaceMode;
        double shadingAngle = 40.0;
        int32_t parts = 1;
        bool flat2D = false;  // Preview2D: pad the bounds with two loose points
        bool hasDepth = false;
        double depth = 0.0;
        double perimXScale = 1.0;
        double holeXScale = 1.0;
        int32_t mitreMethod = 0;
        double tolerance = 0.5;
        int32_t headCapType = 2;
        double headCapScale = 50.0;
        double headCapOffset = 0.0;
        int32_t tailCapType = 2;
        double tailCapScale = 50.0;
        double tailCapOffset = 0.0;
        bool legacyFaceFlag = false;
        bool closedFace = true;
        int32_t buildAxis = 3;
        double buildAngleStart = 0.0;
        double buildAngleEnd = 360.0;
        int32_t frontMtlIdx = 0;
        int32_t backMtlIdx = 0;
    };

    // The face loops of one quality: always exactly one record.
    class FacePort : public OutputPort {
      public:
        FacePort(const char* name, ObjectX* owner);
        bool compute(Settings* settings) override;
        // The faces; built again first when given away.
        void* outputPointer() override;
        void releaseOutput() override { faces_.clear(); }
        // The faces as stored: empty while given away.
        const std::vector<PolyShape2>& faces() const { return faces_; }
        int computeCount() const { return computeCount_; }
        // Once the caps and the whole mesh are built from the faces, their storage is freed; the
        // port stays current, and the faces are built again, alike (not counted as a compute),
        // when next asked for.
        void giveAway();
        bool givenAway() const { return givenAway_; }

        PortInput flattenedProfileInput{"FlattenedProfileInput", this};

      private:
        friend class ObjectX;
        // compute without touching any port: the face from the flattened outline (none: empty).
        bool build(const Settings* settings, const Geo2Interface* geometry);

        ObjectX* object_;
        std::vector<PolyShape2> faces_;
        int computeCount_ = 0;
        bool givenAway_ = false;
    };

    class FrontBackGeometryPort : public OutputPort {
      public:
        FrontBackGeometryPort(const char* name, ObjectX* owner);
        bool compute(Settings* settings) override;
        // The caps; built again first when given away.
        void* outputPointer() override;
        void releaseOutput() override { mesh_.clear(); }
        // The caps as stored: empty while given away.
        const PackedObjDB& mesh() const { return mesh_.view(); }
        int computeCount() const { return computeCount_; }
        // Once the whole mesh holds the caps, their own storage is freed; the port stays
        // current, and the caps are built again, alike (not counted as a compute), when next
        // asked for.
        void giveAway();
        // The same, for a whole mesh that starts as the caps: it takes their storage.
        void giveAwayInto(PackedObjDB& whole);
        bool givenAway() const { return givenAway_; }

        // What compute reads outside the face: the lathe's bevel end points.
        struct Inputs {
            int32_t extrusionStyle = 0;
            DynArray<Vector2> latheStarts;
            DynArray<Vector2> latheEnds;
        };

        PortInput faceInput{"FaceInput", this};

      private:
        friend class ObjectX;
        void gather(const FrontBackGeometrySettings& request, Inputs& in) const;
        // compute without touching any port; faces is the face port's output (null: none).
        bool build(const Settings* settings, const Inputs& in,
                   const std::vector<PolyShape2>* faces);

        ObjectX* object_;
        LazyMesh mesh_;
        int computeCount_ = 0;
        bool givenAway_ = false;
    };

    class GeometryPort : public OutputPort {
      public:
        GeometryPort(const char* name, ObjectX* owner);
        bool compute(Settings* settings) override;
        void* outputPointer() override { return &mesh_.get(); }
        void releaseOutput() override { mesh_.clear(); }
        const PackedObjDB& mesh() const { return mesh_.view(); }
        int computeCount() const { return computeCount_; }
        // Whether the last build finished whole: false when a hole bevel could not be sampled
        // or a ring came out empty (the mesh then holds what was built before).
        bool lastBuildComplete() const { return lastBuildComplete_; }

        PortInput flattenedHoleProfileInput{"FlattenedHoleProfileInput", this};
        PortInput flattenedPerimeterProfileInput{"FlattenedPerimeterProfileInput", this};
        PortInput faceInput{"FaceInput", this};
        PortInput frontBackGeometryInput{"FrontBackGeometryInput", this};

        // What compute reads outside the face and the caps, gathered on the main thread: the
        // sampled bevels, the image sizes of their materials, the lathe's bevel end points and
        // the outline bounds of a flat mesh.
        struct Inputs {
            enum Sides { kNoSides, kBadHole, kBuildSides };
            Sides sides = kNoSides;
            bool hasStyle = false;
            int32_t extrusionStyle = 0;
            DynArray<BevelCrossSection> perimeter;
            DynArray<BevelCrossSection> hole;
            // Looked up on the fly when set (one thread), else read from images.
            std::function<bool(int part, int& width, int& height)> imageSize;
            struct Image {
                int part = 0;
                bool shown = false;
                int width = 1;
                int height = 1;
            };
            std::vector<Image> images;
            bool latheEnds = false;
            DynArray<Vector2> lower;
            DynArray<Vector2> upper;
            bool hasOutlineBox = false;
            Box2 outlineBox;
        };

      private:
        friend class ObjectX;
        // Fills in: the outline bounds, and with sides the bevels, pulled with the inputs'
        // requests set first. sizesNow: image sizes looked up on the fly, as on one thread.
        void gather(const GeometrySettings& request, bool sides, bool sizesNow, Inputs& in);
        // The mesh from the face list and caps without touching any port and without the texture
        // projection; false without either. With capsPort (the port caps is the mesh of, given
        // away once the build is done) the whole mesh takes the caps' storage instead of a copy.
        bool build(GeometrySettings& request, const Inputs& in,
                   const std::vector<PolyShape2>* faces, const PackedObjDB* caps,
                   FrontBackGeometryPort* capsPort = nullptr);

        ObjectX* object_;
        LazyMesh mesh_;
        int computeCount_ = 0;
        bool lastBuildComplete_ = true;
    };

    // What ray-hit shading reads, and the port that gathers it (shared with primitive objects).
    using ElementInterpResult = ElementInterpRecord<ObjectX>;
    using ElementInterpPort = ElementInterpPortOf<ObjectX, ElementInterpResult>;

    // --- construction and copies ---

    ObjectX(Scene* scene, const char* name);
    ~ObjectX() override;
    ObjectX(const ObjectX&) = delete;
    ObjectX& operator=(const ObjectX&) = delete;

    static ObjectX* cloneNamed(Scene* scene, const char* name, const ObjectX& source);
    // A copy in the scene; face and style are shared, copied or re-bound as the mode says.
    static ObjectX* copyFrom(Scene* scene, const ObjectX& source, MergeMode mode);
    // In-place updates from an object of the same name, possibly of another scene: assignFrom
    // for merge mode 0 (same-named profile and style take the source's settings), mergeFrom for
    // the other modes (same-named members are referred to by name and, the style, left alone).
    using DAGNode::assignFrom;
    ObjectX& assignFrom(const ObjectX& source);
    ObjectX& mergeFrom(const ObjectX& source);

    // --- inherited operations ---

    int writeCommands(CommandIO* io) override;
    void registerCommands() override;
    NameTable& commandTable() override;
    const char* className() const override { return "ObjectX"; }
    void markWithDependencies() override;
    void connectPorts() override { rewirePorts(); }
    void updateSettings() override { pushPortSettings(); }
    void* gradients(int quality) override;
    PackedObjDB* setHardShadingAngle(double angle, bool recomputeNow) override;
    bool isClosed() override { return true; }
    int availableQuality(int quality) override;
    PackedObjDB* geometryAt(int quality, uint64_t* stampOut) override {
        return dynGeometry(quality, stampOut);
    }
    void collectMaterialNames(DynArray<NameHandle>& list, bool front) override;
    bool hasSameMaterials(int mode, Object* other) override;
    int worldGeometryQuery(void* /*a*/, void* /*b*/) override { return 0; }
    void resetMaterials() override;
    void setMaterialByName(int part, const char* name, bool front) override;
    MaterialSet& displayMaterialSet(bool front) override;
    MaterialSet& materialSet(bool front) override;
    PartMaterialStack* materialStackOfElement(int element, bool front, int quality) override;
    int elementPart(int element, bool forceFront, int quality) override;
    Vector3 elementNormal(int element, int quality) override;
    bool needsRebuild(int quality) override;
    void boundsAtQuality(Box3& out, int quality) override;
    // The mesh's box at the quality (built when it is not yet), so that views frame, pick and
    // snap extruded objects by what they show.
    void localBounds(Box3& out, int quality) override { boundsAtQuality(out, quality); }
    bool boundsFollowPorts() const override { return true; }
    // A text character, unless plain is asked, measures by its character's metrics: the width it
    // takes in its line, standing on its base line, so that rows of letters keep the text's
    // spacing and base. Characters outside their block's list measure as other objects.
    void boundsAroundPivot(Box3& out, Vector3& centreOut, bool plain) override;
    void setSmoothness(double v) override;
    void setSmoothnessPreview(double v) override;
    void setSmoothnessRender(double v) override;
    void selectOutline() override;

    // --- face and style ---

    int setFace(const char* name);
    int setStyle(const char* name);
    Profile* faceProfile() const;
    ObjectXStyle* style() const;
    const NameHandle& faceName() const { return face_; }
    const NameHandle& styleName() const override { return style_; }
    bool isLathe() const override;
    bool isNoodle() const override;
    // A face that is a text character (a ProfileT) answers for its character.
    bool textCharacterBlock(SceneMember** blockOut) const override;
    int textCharIndex() const override;
    void setTextCharIndex(int index) override;
    // False without a style.
    bool isStandardExtrusion() const;
    // The profile the profile editor shows as the bevel: the face for a lathe (whose cross-section
    // is the style's perimeter profile), else the style's perimeter profile; none without a style.
    Profile* bevelProfile() const;
    // The flattened outline the 2D views draw: a lathe's perimeter at Preview2D, else the
    // Preview2D face's flattened profile; none when nothing is linked.
    ProfileGeometry* flattenedOutline(bool applyPointModification, bool applyMirror);
    // The Preview flattened outline of bevelProfile; none when nothing is linked.
    ProfileGeometry* flattenedBevel();
    // The face port's flattened profile under the request its input holds.
    ProfileGeometry* flattenedFace(int quality);
    // The style's flattened perimeter (hole) profile for the quality: the request (tolerance from
    // the quality's smoothness, the hard-shading angle, the flags, oriented upward) stays on the
    // geometry port's input.
    ProfileGeometry* flattenedPerimeter(int quality, bool applyPointModification, bool applyMirror);
    ProfileGeometry* flattenedHole(int quality);
    // The number after "|LUMI_GROUP" in the parent's name; 0 under any other parent or none.
    int groupNumber() const;
    // With a box and a face that is no text character: the origin moves to the box's centre.
    // With any face the order becomes "trs" and the object keeps its place. Nothing without a
    // face.
    void centreOriginOnBox(const Box3* box);
    // On the face's shapes: with invert every shape's selection flips, newly selected shapes with
    // all their points; without, the first shape is selected when none is and the object is no
    // lathe. Nothing without a face.
    void selectFaceShapes(bool invert);
    // The profile whose outline is the object's 2D shape (a lathe's is the style's perimeter).
    Profile* outlineProfile() const;
    // Marks the three face ports for recomputing.
    int invalidateFaces();
    // Sets the style's kind and marks the face ports; the callers rewire and push.
    void setExtrusionStyle(int32_t kind);
    bool legacyFaceFlag() const { return legacyFaceFlag_; }
    // Stores the flag and marks the face ports for recomputing; the next push carries it.
    void setLegacyFaceFlag(bool on);

    // --- text characters and conversion ---

    // The face is one character of a text block.
    bool isTextCharacter() const;
    // An outline the vector views can edit: a drawn or imported face (a lathe's perimeter), never
    // a text character, whose outline comes from its font.
    bool isEditable() const override;
    // A text character becomes an outline object: its glyph is copied into a new ProfileI
    // "Converted <name>" that becomes the face, and the object takes a numbered variant of that
    // name. Nothing for other objects.
    void convertFaceToProfile();
    // Standard extrusion to lathe and back (a noodle stays); defaultBevel names the bevel both
    // style profiles get when a lathe turns back into a standard extrusion.
    void convertExtrusionKind(const char* defaultBevel);
    // Whether the object has no outline to draw; a blank character has none but is not empty.
    bool hasEmptyOutline();

    // --- meshing values as saved ---

    bool meshingOn() const { return meshingOn_; }
    Vector2 draftTileResolution() const { return draftTile_; }
    Vector2 bestTileResolution() const { return bestTile_; }
    double draftEdgeMeshing() const { return draftEdge_; }
    double bestEdgeMeshing() const { return bestEdge_; }
    void setMeshingOn(bool on);
    void setDraftTileResolution(double x, double y);
    void setBestTileResolution(double x, double y);
    void setDraftEdgeMeshing(double value);
    void setBestEdgeMeshing(double value);

    // The meshing the ports are asked for.
    struct Meshing {
        bool on = false;
        Vector2 draftTile;
        Vector2 bestTile;
        double draftEdge = 0.0;
        double bestEdge = 0.0;
    };
    Meshing meshing() const;
    // While the object carries warps and meshing is off, meshing is switched on with tiles of at
    // most 10 (draft) and 5 (best) and edges of at most 5 and 2; the change is the object's own,
    // kept when the warps are removed. Called by every push of the port settings.
    void forceMeshingForWarps();

    // --- ports ---

    void rewirePorts();
    // The part of rewirePorts that follows the face and the style: the face inputs and the bevel
    // inputs.
    void rewireStyleLinks();
    void pushPortSettings();
    // quality: 2 Preview2D, 0 Preview, any other Render. A quality's ports are made, wired and
    // given their requests when one of them is first asked for, here or by name (findPort), in
    // two groups: the four that build the mesh (Face, FrontBackGeometry, Geometry, DynGeometry),
    // and the six that show and shade it (the port factory's five and ElementInterp). A letter
    // that is only rendered carries no preview ports, and one only meshed no showing ports.
    FacePort& facePort(int quality) { return *madePorts(quality).face; }
    FrontBackGeometryPort& frontBackPort(int quality) { return *madePorts(quality).frontBack; }
    GeometryPort& geometryPort(int quality) { return *madePorts(quality).geometry; }
    Object::ObjectDynPort& dynPort(int quality) { return *madePorts(quality).dyn; }
    ElementInterpPort& interpPort(int quality) { return *madeShowingPorts(quality).interp; }
    // Whether the quality's building ports are made yet.
    bool hasPortsOf(int quality) const { return qualityPorts_[slotOf(quality)].face != nullptr; }
    PackedObjDB* dynGeometry(int quality, uint64_t* stampOut);
    // Brings the Face, FrontBackGeometry and Geometry ports of the quality up to date for every
    // object, as pulling each object's geometry in turn would (the same meshes, the same ports
    // left current), with the objects' own meshing shared out over up to `threads` threads (0:
    // the processors left idle, no more than the objects). What objects share (bevel profiles,
    // fonts, materials) is read on the calling thread first. The objects must be distinct.
    static void buildGeometries(const std::vector<ObjectX*>& objects, int quality, int threads);

    // --- shading: prepareShading before a render, then shadeHit from any thread ---

    void prepareShading(int quality);
    // Fills data from the record of the last prepareShading: 0, or -1 without a record, without
    // world vertices, or for a hit whose element, fan triangle or corners lie outside the mesh.
    int shadeHit(RayHit& hit, HitShadingData& data) const;
    const ElementInterpResult* shadingRecord() const { return shadingRecord_; }
    // The stack of the style's drawing (draw) or material lists a hit on the element shows; an
    // empty back list stands in for the front one. None without a style or outside the list.
    PartMaterialStack* materialStackForHit(int element, bool front, bool draw) const;

    // The smoothness an old flatness value stands for (render: the Render keyword's fallback).
    static double smoothnessFromFlatness(double flatness, bool render);
    // A smoothness as stored: not a number reads as 0, and nothing above kMaxSmoothness.
    static double mendSmoothness(double value);
    // A tile size or edge length as stored: at least kMinMeshingSize; not a number or infinite
    // gives the fallback.
    static double mendMeshingSize(double value, double fallback);

  private:
    ObjectX(Scene* scene, const char* newName, const ObjectX& source);
    ObjectX(Scene* scene, const ObjectX& source, MergeMode mode);

    // The smoothness that sets the flattening distance of a quality.
    double smoothnessOf(int quality) const;
    // The request of flattenedPerimeter / flattenedHole stored on the input, then its source
    // evaluated with it.
    ProfileGeometry* flattenedSide(PortInput& input, int quality, bool applyPointModification,
                                   bool applyMirror);
    // The three qualities in the order of their port slots (slotOf), which is also the order the
    // ports are wired and set in.
    static constexpr int kSlotQualities[3] = {kQualityPreview2D, kQualityPreview, kQualityRender};
    // Index by quality: 0 Preview2D, 1 Preview, 2 Render (construction order).
    static int slotOf(int quality) {
        return quality == kQualityPreview2D ? 0 : quality == kQualityPreview ? 1 : 2;
    }
    // The ports of one quality level, made together.
    struct QualityPorts {
        std::unique_ptr<FacePort> face;
        std::unique_ptr<FrontBackGeometryPort> frontBack;
        std::unique_ptr<GeometryPort> geometry;
        std::unique_ptr<Object::ObjectDynPort> dyn;
        std::unique_ptr<ElementInterpPort> interp;
    };
    // The quality's building ports, made, wired and given their requests first when they are not
    // yet; then also its showing ports.
    QualityPorts& madePorts(int quality);
    QualityPorts& madeShowingPorts(int quality);
    OutputPort* makePortOnFirstUse(const char* portName) override;
    // The wiring and the requests of one quality's ports (made); the showing ports' inputs alone.
    void rewireQuality(int quality);
    void rewireShowing(int quality);
    void rewireStyleLinksOf(int quality);
    void pushQualitySettings(int quality);
    void finishConstruction();
    void registerKeywords();
    void copyMeshingFrom(const ObjectX& source);
    NameHandle internName(const char* name) const;
    // The member this scene holds under the name, or none.
    SceneMember* memberNamed(const char* name) const;
    // The face and style a copy by mode takes for the source's.
    NameHandle carryFace(const ObjectX& source, MergeMode mode);
    NameHandle carryStyle(const ObjectX& source, MergeMode mode);
    void carryTextCharacter(const ObjectX& source);
    ObjectX& takeFrom(const ObjectX& source, bool merge);
    // Connects the face input of the quality as the style says (a lathe's Preview2D face reads
    // the style's perimeter profile).
    void connectFaceInput(int quality);
    // Members read after the object (profiles follow objects in a scene file), or bevels named
    // later, leave links that rewirePorts could not make; they are made on the next pull.
    void refreshStaleLinks();
    // A new ProfileI under a free variant of the name; the name it got goes to out.
    Profile* newOutlineProfile(const std::string& wanted);

    static int readEnd(CommandIO* io, CommandEnabler* self);
    static int readHardShadingAngle(CommandIO* io, CommandEnabler* self);
    static int readFace(CommandIO* io, CommandEnabler* self);
    static int readStyle(CommandIO* io, CommandEnabler* self);
    static int readFlatPreview(CommandIO* io, CommandEnabler* self);
    static int readFlatRender(CommandIO* io, CommandEnabler* self);
    static int readSmoothnessPreview(CommandIO* io, CommandEnabler* self);
    static int readSmoothnessRender(CommandIO* io, CommandEnabler* self);
    static int readSelected(CommandIO* io, CommandEnabler* self);
    static int readMeshingOn(CommandIO* io, CommandEnabler* self);
    static int readDraftTileResolution(CommandIO* io, CommandEnabler* self);
    static int readBestTileResolution(CommandIO* io, CommandEnabler* self);
    static int readDraftEdgeMeshing(CommandIO* io, CommandEnabler* self);
    static int readBestEdgeMeshing(CommandIO* io, CommandEnabler* self);

    bool legacyFaceFlag_ = false;
    bool meshingOn_ = false;
    Vector2 draftTile_{25.0, 25.0};
    Vector2 bestTile_{15.0, 15.0};
    double draftEdge_ = 10.0;
    double bestEdge_ = 5.0;
    NameHandle face_;
    NameHandle style_;
    // By slot; each quality's members declared in construction order, so they die in reverse.
    QualityPorts qualityPorts_[3];
    // Set once the object is whole: before, nothing is wired or pushed and no port is made.
    bool constructed_ = false;
    MaterialSet noMaterials_;
    // Borrowed from an ElementInterp port by prepareShading.
    const ElementInterpResult* shadingRecord_ = nullptr;
};
