#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/box3.h"
#include "core/dyn_array.h"
#include "core/file_path.h"
#include "core/matrix4.h"
#include "core/name_handle.h"
#include "core/vector3.h"
#include "geometry/packed_obj_db.h"
#include "geometry/vector3f.h"
#include "objects/object_ports.h"
#include "objects/primitive_mesh.h"
#include "objects/primitive_settings.h"
#include "scene/object.h"
#include "scene/output_port.h"
#include "scene/port_input.h"
#include "scene/settings.h"

class CommandIO;
class GeometryCmd;
class NameTable;

// A hit of the ray tracer on one element of an object, as the object shades it.
struct RayHit {
    int element = -1;
    int triangle = 0;  // k of the fan triangle (corner 0, k + 1, k + 2) of the element
    bool back = false;
    uint32_t requestFlags = 0;  // bit 0 texture base, bit 1 gradients; materials may add more
};

// What the renderer needs to interpolate a hit: bases of the triangle (e0 = c0 - c2, e1 = c1 - c2,
// base c2) for positions, normals, texture coordinates, gradients and per-vertex values.
struct HitShadingData {
    Object* object = nullptr;
    bool back = false;
    PartMaterialStack* materialStack = nullptr;
    uint32_t requestFlags = 0;
    Vector3 worldPosition[3];
    Vector3 objectPosition[3];
    Vector3 worldNormal[3];
    Vector3 objectNormal[3];
    Vector3 texCoord[3];
    Vector3 uGradient[3];
    Vector3 vGradient[3];
    double vertexValue[3] = {-1.0, 0.0, 0.0};
};

// The primitives (sphere, cube, ...), the plain and group null objects, and custom geometry kept
// in the scene file. Primitives keep no mesh of their own: their type and values go as a request
// to one mesh port per quality, which rebuilds when the request changes.
class ObjectP : public Object {
  public:
    using PrimitiveSettings = ::PrimitiveSettings;

    static constexpr int kOrigNameCapacity = 256;
    // Change-mask bit that forces the mesh ports to rebuild.
    static constexpr uint32_t kChangeForceRebuild = 0x4;

    // The request of the CustomGeometry port.
    class CustomGeometrySettings : public Settings {
      public:
        bool differs(const Settings& other) const override;
        std::unique_ptr<Settings> clone() const override;

        bool forceRebuild = false;
        double shadingAngle = -1.0;
    };

    // A primitive's mesh of one quality, rebuilt from its PrimitiveSettings request.
    class PrimitivePort : public OutputPort, public PrimitiveImageSize {
      public:
        PrimitivePort(const char* name, ObjectP* owner);
        bool compute(Settings* settings) override;
        void* outputPointer() override { return &mesh_.get(); }
        void releaseOutput() override { mesh_.clear(); }
        PackedObjDB& mesh() { return mesh_.get(); }
        // Whether a mesh was ever made: an imported or loaded mesh object never builds one.
        bool holdsMesh() const { return mesh_.exists(); }
        // Builds since construction (tests watch recomputation through it).
        int computeCount() const { return computeCount_; }

        bool imageSizeForPart(int part, int& width, int& height) const override;
        void applyMaterialMapping(PackedObjDB& mesh) const override;

      private:
        ObjectP* object_;
        LazyMesh mesh_;
        int computeCount_ = 0;
    };

    // The stored custom mesh, re-mapped and re-shaded in place when its request changes.
    class CustomGeometryPort : public OutputPort {
      public:
        CustomGeometryPort(const char* name, ObjectP* owner);
        bool compute(Settings* settings) override;
        void* outputPointer() override { return &mesh_; }
        void releaseOutput() override { mesh_.clear(); }
        PackedObjDB& mesh() { return mesh_; }
        int computeCount() const { return computeCount_; }

      private:
        ObjectP* object_;
        PackedObjDB mesh_;
        int computeCount_ = 0;
    };

    // What the element-interpolation port gathers for shading (shared with extruded objects),
    // with the material stack of a hit.
    struct ElementInterpResult : ElementInterpRecord<ObjectP> {
        // The stack a hit on the element shows: from the owner's drawing lists (draw) or
        // material lists, an empty back list standing in for the front one; none outside.
        PartMaterialStack* materialStackForHit(int element, bool front, bool draw) const;
    };
    using ElementInterpPort = ElementInterpPortOf<ObjectP, ElementInterpResult>;

    // --- constructors and copies ---

    ObjectP(Scene* scene, const char* name);
    ~ObjectP() override;
    ObjectP(const ObjectP&) = delete;
    ObjectP& operator=(const ObjectP&) = delete;

    static ObjectP* cloneNamed(Scene* scene, const char* name, const ObjectP& other);
    static ObjectP* copyFrom(Scene* scene, const ObjectP& other, MergeMode mode);
    static ObjectP* fromPackedGeometry(Scene* scene, const char* name, const PackedObjDB& mesh);
    using DAGNode::assignFrom;
    ObjectP& assignFrom(const ObjectP& other);
    ObjectP& mergeFrom(const ObjectP& other);

    static ObjectP* createSphere(Scene* scene, const char* name, double radius);
    static ObjectP* createCylinder(Scene* scene, const char* name, double radius, double height);
    static ObjectP* createCube(Scene* scene, const char* name, double width, double height,
                               double depth);
    static ObjectP* createPlane(Scene* scene, const char* name, double width, double height,
                                int meshType);
    static ObjectP* createFloor(Scene* scene, const char* name, double width, double depth,
                                int meshType);
    static ObjectP* createCone(Scene* scene, const char* name, double radius, double height);
    static ObjectP* createNullObject(Scene* scene, const char* name, int kind);

    // --- inherited operations ---

    // The writer and the keyword registration (Object keywords first, then the ObjectP ones)
    // belong to the file form (object_p_file.cpp); the constructors call registerCommands.
    int writeCommands(CommandIO* io) override;
    void registerCommands() override;
    NameTable& commandTable() override;
    const char* className() const override { return "ObjectP"; }
    void setName(const char* name) override;
    void markWithDependencies() override;
    void connectPorts() override { rewirePorts(); }
    void updateSettings() override { pushPortSettings(); }
    void localBounds(Box3& out, int quality) override;
    bool boundsFollowPorts() const override { return true; }
    void* gradients(int quality) override;
    PackedObjDB* setHardShadingAngle(double angle, bool recomputeNow) override;
    bool isClosed() override { return false; }
    int availableQuality(int quality) override;
    PackedObjDB* geometryAt(int quality, uint64_t* stampOut) override {
        return dynGeometry(quality, stampOut);
    }
    void collectMaterialNames(DynArray<NameHandle>& list, bool front) override;
    bool hasSameMaterials(int mode, Object* other) override { return sharesSetting(mode, other); }
    int worldGeometryQuery(void* /*a*/, void* /*b*/) override { return 0; }
    void resetMaterials() override { resetPartMaterials(); }
    void setMaterialByName(int part, const char* name, bool front) override {
        setPartMaterial(part, name, front);
    }
    MaterialSet& displayMaterialSet(bool front) override { return drawStackList(front); }
    MaterialSet& materialSet(bool front) override { return materialStackSet(front); }
    PartMaterialStack* materialStackOfElement(int element, bool front, int quality) override {
        return materialStackForElement(element, front, quality);
    }
    int elementPart(int element, bool front, int quality) override {
        return elementMaterial(element, front, quality);
    }
    Vector3 elementNormal(int element, int quality) override;
    bool needsRebuild(int quality) override { return needsRecompute(quality); }
    int rebuild(int quality) override { return updateGeometry(quality); }
    void boundsAtQuality(Box3& out, int quality) override { objectBounds(out, quality); }
    bool isPrimitiveKind12or13() const override;
    bool isPrimitiveKind12or13Flagged() const override;

    // --- the object's own operations ---

    void rewirePorts();
    void pushPortSettings();
    void setTime(double frame, bool simulationOn);
    bool hasAllParts() const;
    PackedObjDB* dynGeometry(int quality, uint64_t* stampOut);
    std::unique_ptr<DynArray<NameHandle>> materialNames(bool front);
    bool sharesSetting(int mode, Object* other);
    void resetPartMaterials();
    void setPartMaterial(int part, const char* materialName, bool front);
    MaterialSet& drawStackList(bool front) { return front ? frontDraw_ : backDraw_; }
    MaterialSet& materialStackSet(bool front) { return front ? frontMaterials_ : backMaterials_; }
    PartMaterialStack* materialStackForElement(int element, bool front, int quality);
    int elementMaterial(int element, bool front, int quality) const;
    bool needsRecompute(int quality);
    int updateGeometry(int quality);
    void objectBounds(Box3& out, int quality);
    int geometryQuality(int quality) const {
        return primitiveType_ == kPrimitiveCustom ? 0 : quality;
    }

    // Shading: prepareShading before a render, then shadeHit from any thread.
    void prepareShading(int quality);
    int shadeHit(RayHit& hit, HitShadingData& data) const;
    const ElementInterpResult* shadingRecord() const { return shadingRecord_; }
    int resolution(int quality) const;
    DynArray<Vector3f>* worldVertices(const Matrix4& matrix, int quality);
    DynArray<Vector3f>* worldNormals(const Matrix4& matrix, int quality);
    static bool worldSettingsDiffer(const Object::WorldCoordinateSettings& a,
                                    const Object::WorldCoordinateSettings& b);
    int scaleGeometryAbout(const Vector3& centre, double factor);

    // --- fields ---

    int32_t primitiveType() const { return primitiveType_; }
    void setPrimitiveType(int32_t type);
    double primVal1() const { return primVal1_; }
    double primVal2() const { return primVal2_; }
    double primVal3() const { return primVal3_; }
    void setPrimVal1(double value);
    void setPrimVal2(double value);
    void setPrimVal3(double value);
    void syncPrimVals();
    int32_t meshType() const { return meshType_; }
    void setMeshType(int32_t type);
    int32_t nullType() const { return nullType_; }
    void setNullType(int32_t type);
    bool faceOn(int part) const;
    void setFaceOn(int part, bool on);
    int32_t subdivisionsX() const { return subdivisionsX_; }
    int32_t subdivisionsY() const { return subdivisionsY_; }
    void setSubdivisions(int32_t x, int32_t y);
    const FilePath& filename() const { return filename_; }
    void setFilename(const char* path);
    int32_t fileType() const { return fileType_; }
    void setFileType(int32_t code) { fileType_ = code; }
    // The name of the file type code into buffer (size at least 8).
    void fileTypeName(char* buffer, int size) const;
    static int32_t fileTypeCode(const char* name);
    void setFileTypeName(const char* name) { fileType_ = fileTypeCode(name); }
    const char* origName() const { return origName_.c_str(); }
    // Longer names are cut to 255 bytes (at a UTF-8 character boundary).
    void setOrigName(const char* name);
    bool flipV() const { return flipV_; }
    void setFlipV(bool on);
    // The object's change counter: -1 until the first change, then 1, 2, ...
    int32_t changeCounter() const { return changeCounter_; }
    void advanceChangeCounter();
    const DynArray<float>& unmappedTexCoords() const { return unmappedTexCoords_; }

    OutputPort* dynGeometryPort(int quality);
    PackedObjDB* dynGeometryMesh(int quality);
    PrimitivePort& primitivePort(int quality) { return *primitivePorts_[quality == 0 ? 0 : 1]; }
    CustomGeometryPort& customGeometryPort() { return *customPort_; }

    // --- file form and imported geometry (object_p_file.cpp) ---

    // The import filled the CustomGeometryDyn mesh; the stored source takes a copy of it. 0.
    int syncCustomDynamic();
    // Spherical (u, v) for every vertex of the custom mesh, once per mesh: acts only while the
    // mesh's texture-coordinate flag is clear and raises it afterwards.
    void addSphericalTexCoords();
    // Reloading: every mesh of the other object, its change mask (plus bit 2), and its unset
    // hard-shading angle when it has one.
    void copyGeometryFrom(const ObjectP& other);
    void markGeometryChanged() { addDirtyBits(ObjectChange::boundsStale); }
    // Appends the OBJ file's geometry to the custom mesh: 0, or -1 when it cannot be opened
    // (then nothing changes).
    int readOBJ(const char* path);
    // The dynamic-geometry mesh as its port holds it (not evaluated): 0, or -1 when the file
    // cannot be written.
    int writeOBJ(const char* path);
    // Exchanges the custom mesh's texture coordinates with unmappedTexCoords (u, v pairs); with a
    // saved list and save, the current ones are kept in it first; restoring (save false) takes
    // them back from it when it fits the mesh.
    void swapUnmappedTexCoords(DynArray<float>* saved, bool save);
    // The smoothness an old flatness value stands for (render: the Render keyword's fallback).
    static double smoothnessFromFlatness(double flatness, bool render);

  private:
    void bindFrontMaterials();
    static int readBegin(CommandIO* io, CommandEnabler* self);
    static int readEnd(CommandIO* io, CommandEnabler* self);
    static int readSelected(CommandIO* io, CommandEnabler* self);
    static int readMaterial(CommandIO* io, CommandEnabler* self);
    static int readBackMaterial(CommandIO* io, CommandEnabler* self);
    static int readMaterialOfSide(CommandIO* io, CommandEnabler* self, bool front);
    static int readFilename(CommandIO* io, CommandEnabler* self);
    static int readFileType(CommandIO* io, CommandEnabler* self);
    static int readOrigName(CommandIO* io, CommandEnabler* self);
    static int readHardShadingAngle(CommandIO* io, CommandEnabler* self);
    static int readPrimitiveType(CommandIO* io, CommandEnabler* self);
    static int readNullType(CommandIO* io, CommandEnabler* self);
    template <int N>
    static int readPrimVal(CommandIO* io, CommandEnabler* self);
    template <int N>
    static int readFaceOn(CommandIO* io, CommandEnabler* self);
    static int readFlatPreview(CommandIO* io, CommandEnabler* self);
    static int readFlatRender(CommandIO* io, CommandEnabler* self);
    static int readSmoothnessPreview(CommandIO* io, CommandEnabler* self);
    static int readSmoothnessRender(CommandIO* io, CommandEnabler* self);
    static int readMeshType(CommandIO* io, CommandEnabler* self);

  public:
    // --- end of file form block ---

  private:
    ObjectP(Scene* scene, const char* newName, const ObjectP& other);
    ObjectP(Scene* scene, const ObjectP& other, MergeMode mode);
    void finishConstruction(const char* transformOrder);
    void buildPorts();
    const PackedObjDB* heldDynMesh(int quality) const;
    void addDefaultStacks();
    void copyFields(const ObjectP& other);
    void copyMeshes(const ObjectP& other, bool primitivesToo);
    void rebuildLists(const ObjectP& other, MergeMode materialMode, MergeMode drawMode);
    void assignCommon(const ObjectP& other, bool merge);

    FilePath filename_;
    int32_t fileType_ = 8;
    std::string origName_;  // at most kOrigNameCapacity - 1 bytes; most names fit in place
    int32_t primitiveType_ = kPrimitiveCustom;
    double primVal1_ = 200.0;
    double primVal2_ = 0.0;
    double primVal3_ = 0.0;
    int32_t meshType_ = 0;
    int32_t nullType_ = 0;
    bool faceOn1_ = true;
    bool faceOn2_ = true;
    bool faceOn3_ = true;
    bool faceOn4_ = true;
    bool faceOn5_ = true;
    bool faceOn6_ = true;
    int32_t subdivisionsX_ = 0;
    int32_t subdivisionsY_ = 0;
    std::unique_ptr<GeometryCmd> pendingGeometryReader_;
    MaterialSet frontMaterials_;
    MaterialSet backMaterials_;
    MaterialSet frontDraw_;
    MaterialSet backDraw_;
    DynArray<float> unmappedTexCoords_;  // u, v per vertex of the custom mesh as first loaded
    std::unique_ptr<PrimitivePort> primitivePorts_[2];
    std::unique_ptr<CustomGeometryPort> customPort_;
    std::unique_ptr<Object::ObjectDynPort> dynPorts_[3];  // Preview, Render, Custom
    std::unique_ptr<ElementInterpPort> interpPorts_[2];
    const ElementInterpResult* shadingRecord_ = nullptr;  // borrowed from the port
    bool flipV_ = false;
    int32_t changeCounter_ = -1;
};
