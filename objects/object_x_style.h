#pragma once

#include <cstdint>

#include <memory>

#include "core/name_handle.h"
#include "geometry/profile_geometry.h"
#include "objects/profile_property.h"
#include "scene/extrusion_style_interface.h"
#include "scene/object_services.h"
#include "scene/output_port.h"
#include "scene/port_input.h"
#include "scene/scene_member.h"
#include "scene/settings.h"

class Profile;

// Kind of extrusion a style builds.
enum ExtrusionStyle : int32_t {
    kExtrusionStandard = 0,
    kExtrusionNoodle = 1,
    kExtrusionLathe = 2,
};

// Cap shapes of a lathe object's ends; values outside 2..8 stand for none.
enum CapType : int32_t {
    kCapNone = 1,
    kCapFlat = 2,
    kCapBeveled = 3,
    kCapPointed = 4,
    kCapRounded = 5,
    kCapDomed = 6,
    kCapNotchedHead = 7,
    kCapNotchedTail = 8,
};

enum MitreMethod : int32_t {
    kMitreFast = 0,
    kMitreComplex = 1,
};

// Axis of a lathe sweep.
enum BuildAxis : int32_t {
    kBuildAxisX = 1,
    kBuildAxisY = 2,
    kBuildAxisZ = 3,
};

// What ObjectXStyle::compareAspect compares.
enum StyleAspect : int32_t {
    kAspectPerimProfile = 0,
    kAspectHoleProfile = 1,
    kAspectPerimProperties = 2,
    kAspectHoleProperties = 3,
    kAspectMaterials = 4,
};

// Saved names of the enumerations and their lenient readers: an unlisted text reads as the
// fallback value, never as an error.
const char* extrusionStyleName(int32_t style);
int32_t parseExtrusionStyle(const char* text);
const char* capTypeName(int32_t type);
int32_t parseCapType(const char* text);
int32_t parseMitreMethod(const char* text);
int32_t parseBuildAxis(const char* text);

// Profile name redirection of the "perim" and "hole" readers: a name ending in "." and one or
// two digits stands for the library profile of the cut name when the scene holds one.
void redirectProfileName(Scene* scene, const char* name, char* out, int outSize);

// How an extruded object turns its face outline into a solid (member kind 2): which parts are
// built, the bevel profiles (named, not owned), depth, bevel scales, lathe settings and the
// material stacks of the style's material slots.
class ObjectXStyle : public SceneMember, public ExtrusionStyleInterface {
  public:
    // Part flag bits.
    static constexpr uint16_t kFrontPart = 1;
    static constexpr uint16_t kBackPart = 2;
    static constexpr uint16_t kPerimPart = 4;
    static constexpr uint16_t kHolePart = 8;
    static constexpr uint16_t kAllParts = 15;

    // The request of the flattened bevel ports.
    class FlattenedProfileSettings : public Settings {
      public:
        double tolerance = 1.5;              // adaptive flattening distance, outline units
        double cornerAngle = 30.0;           // degrees; joints turning by less are smooth
        bool applyPointModification = true;  // flatten the point-modified curves
        bool applyMirror = false;            // flatten the mirrored curves
        bool orientUpward = true;  // reverse shapes whose last anchor lies below the first

        FlattenedProfileSettings() = default;
        FlattenedProfileSettings(const FlattenedProfileSettings&) = default;
        FlattenedProfileSettings& operator=(const FlattenedProfileSettings&) = default;
        // Doubles by exact comparison, so a NaN always differs.
        bool differs(const Settings& other) const override;
        std::unique_ptr<Settings> clone() const override;
    };

    // A bevel profile's outline flattened under the port's request.
    class FlattenedProfilePort : public OutputPort {
      public:
        FlattenedProfilePort(const char* name, ObjectXStyle* style)
            : OutputPort(name, style), profileInput("Profile", this), style_(style) {}
        ~FlattenedProfilePort() override;
        FlattenedProfilePort(const FlattenedProfilePort&) = delete;
        FlattenedProfilePort& operator=(const FlattenedProfilePort&) = delete;
        bool compute(Settings* settings) override;
        // The flattened bevel; flattened again first when given away.
        void* outputPointer() override;
        // Once the meshes have sampled the bevel, its storage is freed; the port stays current,
        // and the bevel is flattened again, alike, when next asked for.
        void giveAway();
        bool givenAway() const { return givenAway_; }

        ProfileGeometry geometry;
        PortInput profileInput;

        // Forgets every flattening that other ports could take over (after a profile changed in
        // place, which no timestamp shows).
        static void forgetShared();

      private:
        // Whether this port holds, as a pull would judge it, the flattening of from's profile
        // under the request: computed under it after the profile's last change, not given away.
        bool holdsCurrent(const OutputPort* from, const Settings& request) const;

        ObjectXStyle* style_;
        bool givenAway_ = false;
    };

    // Port order: Preview2D, Preview, Render of the perimeter, then the same of the hole.
    static constexpr int kPortCount = 6;
    // The flattened bevel for {tolerance, cornerAngle, point modification on, mirror off, oriented
    // upward}: a port already holding that request, else the Preview port evaluated with it.
    ProfileGeometry* flattenedPerimeterFor(double tolerance, double cornerAngle);
    ProfileGeometry* flattenedHoleFor(double tolerance, double cornerAngle);
    // Made and linked to its bevel when first asked for, here or by name (a letter's style that
    // is only rendered makes its Render ports alone); none outside 0..kPortCount-1.
    FlattenedProfilePort* flattenedPort(int i) {
        return i >= 0 && i < kPortCount ? madePort(i) : nullptr;
    }

    ObjectXStyle(Scene* scene, const char* name, uint16_t partFlags);
    ~ObjectXStyle() override;

    // A new style under the name with the source's fields, names and stack lists.
    static ObjectXStyle* cloneNamed(Scene* scene, const char* name, const ObjectXStyle& source);
    // A copy of the source in the scene; name, registration and profiles follow the mode.
    static ObjectXStyle* copyFrom(Scene* scene, const ObjectXStyle& source, MergeMode mode);
    // Replaces every field with the source's, its profiles resolved in this style's scene.
    void assignFrom(const ObjectXStyle& source, MergeMode mode);

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override { return styleTable(); }
    const char* className() const override { return "ObjectXStyle"; }
    int32_t typeId() const override { return kMemberObjectStyle; }
    bool isEqual(const SceneMember* other) override;
    void markWithDependencies() override;
    void connectPorts() override { rewirePorts(); }
    OutputPort* makePortOnFirstUse(const char* portName) override;
    void updateSettings() override { pushPortSettings(); }

    bool equals(const ObjectXStyle& other) const;
    bool compareAspect(int aspect, const ObjectXStyle& other) const;

    // Links the style's ports to the profiles it names; counted for tests.
    void rewirePorts();
    // Makes the objects that use the style rebuild their requests; counted for tests.
    void pushPortSettings();
    int rewireCount() const { return rewireCount_; }
    int pushCount() const { return pushCount_; }

    // --- accessors ---
    int32_t extrusionStyle() const { return extrusionStyle_; }
    bool isStandard() const { return extrusionStyle_ == kExtrusionStandard; }
    bool isNoodle() const { return extrusionStyle_ == kExtrusionNoodle; }
    bool isLathe() const { return extrusionStyle_ == kExtrusionLathe; }
    uint16_t partFlags() const { return partFlags_; }
    int32_t frontMtlIdx() const { return frontMtlidx_; }
    int32_t backMtlIdx() const { return backMtlidx_; }
    int32_t mitreMethod() const { return mitreMethod_; }
    double spikeAngle() const { return spikeAngle_; }
    double pullBackDistance() const { return pullBackDistance_; }
    double frontFaceOffset() const { return frontFaceOffset_; }
    double perimXScale() const { return perimXScale_; }
    double holeXScale() const { return holeXScale_; }
    double depth() const { return depth_; }
    bool trackProfile() const { return trackProfile_; }
    bool trackProperties() const { return trackProperties_; }
    bool trackXScale() const { return trackXScale_; }
    int32_t headCapType() const { return headCapType_; }
    double headCapScale() const { return headCapScale_; }
    double headCapOffset() const { return headCapOffset_; }
    int32_t tailCapType() const { return tailCapType_; }
    double tailCapScale() const { return tailCapScale_; }
    double tailCapOffset() const { return tailCapOffset_; }
    int32_t buildAxis() const { return buildAxis_; }
    double buildAngleStart() const { return buildAngleStart_; }
    double buildAngleEnd() const { return buildAngleEnd_; }
    const NameHandle& perimName() const { return perimName_; }
    const NameHandle& holeName() const { return holeName_; }

    // The profile the perimeter name resolves to, or none.
    Profile* perimProfile() const;
    // The perimeter profile while trackProfile is on, else the hole name's profile, or none.
    Profile* holeProfile() const;

    // Material intervals per shape of the perimeter and hole profiles.
    ProfileProperty& perimProperties() { return perimProperties_; }
    ProfileProperty& holeProperties() { return holeProperties_; }
    const ProfileProperty& perimProperties() const { return perimProperties_; }
    const ProfileProperty& holeProperties() const { return holeProperties_; }

    // Material stack lists, one stack per material slot.
    MaterialSet& mainFrontStacks() { return mainFront_; }
    MaterialSet& mainBackStacks() { return mainBack_; }
    MaterialSet& drawFrontStacks() { return drawFront_; }
    MaterialSet& drawBackStacks() { return drawBack_; }
    const MaterialSet& mainFrontStacks() const { return mainFront_; }
    const MaterialSet& mainBackStacks() const { return mainBack_; }
    MaterialSet& mainStacks(bool front) { return front ? mainFront_ : mainBack_; }
    MaterialSet& drawStacks(bool front) { return front ? drawFront_ : drawBack_; }

    // The stack of an ordinary slot (0 to 5), appending "defaultMtl" stacks up to it; none for
    // any other slot.
    PartMaterialStack* materialStackForPart(int slot, bool front);
    PartMaterialStack* drawMaterialStackForPart(int slot, bool front);
    // The stack at the slot becomes a copy of the given one, empty stacks appended up to it. A
    // negative slot is ignored.
    void setMaterialStackAt(int slot, const PartMaterialStack& stack, bool front);
    void setDrawMaterialStackAt(int slot, const PartMaterialStack& stack, bool front);
    // Names the material in the slot: item 0 of both front stacks for slots 0 to 5, a one-item
    // stack in the side's lists above; an unknown name or a negative slot changes no stack. Pushes.
    void setPartMaterial(int slot, const char* materialName, bool front);
    // Every main slot back to "defaultMtl", then a push.
    void resetPartMaterials();
    // Marks the maps of every material its stacks name as changed (flag non-zero) or current, so
    // that images relinked with a refresh are looked up again.
    void resetShaderImages(int flag);
    // The material names of every item of the main front or back stacks, in order.
    DynArray<NameHandle> collectMaterialNames(bool front) const;

    // Per-shape property entries; none when the shape has none.
    ProfileProperty::Entry* perimPropertyAt(int shape);
    // The perimeter's entry while trackProperties is on.
    ProfileProperty::Entry* holePropertyAt(int shape);
    // Adds entries for the profile's shapes that have none; the hole entries continue the
    // intervals of the last shape that had one. Nothing happens without the profile.
    void fitPerimProperties();
    void fitHoleProperties();
    // The shape's entry (every shape of the perimeter profile for a negative shape) gets a copy of
    // the intervals: 0, or -1 when an entry cannot be added.
    int setPerimPropertyIntervals(int shape, const DynArray<MaterialInterval>& intervals);
    int setHolePropertyIntervals(int shape, const DynArray<MaterialInterval>& intervals);

    // --- setters; all but setMitreMethod (when unchanged) and setExtrusionStyle push ---
    void setPartFlag(bool on, uint16_t bits);
    void setMitreMethod(int32_t method);
    void setFrontFaceOffset(double d);
    void setSpikeAngle(double d);
    void setPullBackDistance(double d);
    void setDepth(double d);
    void setPerimXScale(double d);
    void setHoleXScale(double d);
    void setPerimProfile(const char* name) override;
    void setHoleProfile(const char* name) override;
    void setFrontMtlIdx(int32_t i);
    void setBackMtlIdx(int32_t i);
    // Change counters the split editor bumps so that drawings know to refresh: the first after a
    // face-material change, the second after a split or interval-material change. They skip 0 on
    // wrapping, so 0 always means "never changed".
    uint32_t faceChangeCount = 0;
    uint32_t splitChangeCount = 0;
    static void bumpChangeCount(uint32_t& count) { count = count == 0xFFFFFFFFu ? 1u : count + 1u; }
    // The shape's split entry of the perimeter or the hole (made when missing) takes the selected
    // interval and a copy of the intervals.
    void setPerimSplits(int shape, int selected, const DynArray<MaterialInterval>& intervals);
    void setHoleSplits(int shape, int selected, const DynArray<MaterialInterval>& intervals);
    void setTrackProfile(bool on);
    void setTrackProperties(bool on);
    void setTrackXScale(bool on);
    void setHeadCapType(int32_t t);
    void setHeadCapScale(double d);
    void setHeadCapOffset(double d);
    void setTailCapType(int32_t t);
    void setTailCapScale(double d);
    void setTailCapOffset(double d);
    void setBuildAxis(int32_t a);
    void setBuildAngleStart(double d);
    void setBuildAngleEnd(double d);
    void setExtrusionStyle(int32_t e) { extrusionStyle_ = e; }

    // Every field but the kind and the profile names back to its default, all four parts, each
    // stack list six empty stacks; no re-wiring, no push.
    void resetToDefaults();

  private:
    ObjectXStyle(Scene* scene, const ObjectXStyle& source, MergeMode mode);

    static NameTable& styleTable();
    void registerCommands();
    void registerKeywords();
    // The fields that are plain values and the property lists (not the names and stacks).
    void copyValues(const ObjectXStyle& source);
    // The profile the name resolves to in the scene, or none.
    static Profile* resolveProfile(const NameHandle& name);
    NameHandle internName(const char* name) const;
    // The name this style should give for the source's profile, copying it into this scene as
    // the mode says; an empty handle when the source name resolves to nothing.
    NameHandle carryProfile(const NameHandle& sourceName, Scene* sourceScene, MergeMode mode,
                            bool assigning);
    void copyStacks(const ObjectXStyle& source, MergeMode mainMode, MergeMode drawMode);
    // Flattened bevel port i, made and linked to its bevel when first asked for.
    FlattenedProfilePort* madePort(int i);
    void connectPortInput(int i);
    void connectPortInputs();
    ProfileGeometry* flattenedFor(int firstPort, double tolerance, double cornerAngle);
    void stampPorts(int firstPort);
    PartMaterialStack* defaultStackAt(MaterialSet& list, int slot);
    void putStackAt(MaterialSet& list, int slot, const PartMaterialStack& stack);
    int setPropertyIntervals(ProfileProperty& property, int shape,
                             const DynArray<MaterialInterval>& intervals);

    static int readExtrusionStyle(CommandIO* io, CommandEnabler* self);
    static int readPerim(CommandIO* io, CommandEnabler* self);
    static int readHole(CommandIO* io, CommandEnabler* self);
    static int readFrontPart(CommandIO* io, CommandEnabler* self);
    static int readBackPart(CommandIO* io, CommandEnabler* self);
    static int readPerimPart(CommandIO* io, CommandEnabler* self);
    static int readHolePart(CommandIO* io, CommandEnabler* self);
    static int readPerimXScale(CommandIO* io, CommandEnabler* self);
    static int readHoleXScale(CommandIO* io, CommandEnabler* self);
    static int readFrontFaceOffset(CommandIO* io, CommandEnabler* self);
    static int readSpikeAngle(CommandIO* io, CommandEnabler* self);
    static int readPullBackDistance(CommandIO* io, CommandEnabler* self);
    static int readDepth(CommandIO* io, CommandEnabler* self);
    static int readFrontMtlidx(CommandIO* io, CommandEnabler* self);
    static int readBackMtlidx(CommandIO* io, CommandEnabler* self);
    static int readMitreMethod(CommandIO* io, CommandEnabler* self);
    static int readTrackProfile(CommandIO* io, CommandEnabler* self);
    static int readTrackProperties(CommandIO* io, CommandEnabler* self);
    static int readTrackXScale(CommandIO* io, CommandEnabler* self);
    static int readHeadCapType(CommandIO* io, CommandEnabler* self);
    static int readTailCapType(CommandIO* io, CommandEnabler* self);
    static int readHeadCapScale(CommandIO* io, CommandEnabler* self);
    static int readHeadCapOffset(CommandIO* io, CommandEnabler* self);
    static int readTailCapScale(CommandIO* io, CommandEnabler* self);
    static int readTailCapOffset(CommandIO* io, CommandEnabler* self);
    static int readBuildAngleStart(CommandIO* io, CommandEnabler* self);
    static int readBuildAngleEnd(CommandIO* io, CommandEnabler* self);
    static int readBuildAxis(CommandIO* io, CommandEnabler* self);
    static int readMaterial(CommandIO* io, CommandEnabler* self);
    static int readBackMaterial(CommandIO* io, CommandEnabler* self);
    static int readPartMaterial(CommandIO* io, CommandEnabler* self, bool front);
    static int readBegin(CommandIO* io, CommandEnabler* self);
    static int readEnd(CommandIO* io, CommandEnabler* self);

    int32_t extrusionStyle_ = kExtrusionStandard;
    NameHandle perimName_;
    NameHandle holeName_;
    int32_t frontMtlidx_ = 0;
    int32_t backMtlidx_ = 0;
    ProfileProperty perimProperties_;
    ProfileProperty holeProperties_;
    MaterialSet mainFront_;
    MaterialSet mainBack_;
    MaterialSet drawFront_;
    MaterialSet drawBack_;
    uint16_t partFlags_ = kAllParts;
    int32_t mitreMethod_ = kMitreFast;
    double spikeAngle_ = 0.0;
    double pullBackDistance_ = 0.1;
    double frontFaceOffset_ = 0.0;
    double perimXScale_ = 1.0;
    double holeXScale_ = 1.0;
    double depth_ = 8.0;
    bool trackProfile_ = true;
    bool trackProperties_ = true;
    bool trackXScale_ = true;
    int32_t headCapType_ = kCapFlat;
    double headCapScale_ = 50.0;
    double headCapOffset_ = 0.0;
    int32_t tailCapType_ = kCapFlat;
    double tailCapScale_ = 50.0;
    double tailCapOffset_ = 0.0;
    int32_t buildAxis_ = kBuildAxisZ;
    double buildAngleStart_ = 0.0;
    double buildAngleEnd_ = 360.0;
    std::unique_ptr<FlattenedProfilePort> ports_[kPortCount];
    int rewireCount_ = 0;
    int pushCount_ = 0;
};
