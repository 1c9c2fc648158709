#pragma once

#include <cstdint>
#include <memory>

#include "scene/object_c.h"

class CommandEnabler;
class CommandIO;
class PackedObjDB;
struct Matrix4;

class FlagCluster;

// The settings a flag object reads to make, size and place its members.
struct FlagLayout {
    double width = 64.0;
    double height = 48.0;
    double poleRadius = 0.96;
    double poleLength = 96.0;
    double pivotY = 48.0;
    double nudgeX = 0.0;
    double nudgeY = 0.0;
    int lockEdge = 2;  // 1 None, 2 Left, 3 Right, 4 Top, 5 Bottom, 6 Left_Right, 7 Top_Bottom,
                       // 8 All, 9 Center
    bool showPole = true;
    int poleType = 2;  // 1 None, 2 Cylinder, 3 Cube, 4 Plane
    bool showCap = true;
    int topCapStyle = 2;  // 1 None, 2 Ball, otherwise a cap file
    double topCapScale = 1.0;
    int bottomCapStyle = 1;
    double bottomCapScale = 1.0;
    int meshType = 1;
    int nu = 21;
    int nv = 21;
};

// What a flag object needs of its settings and its cloth; the simulation library supplies it.
// The settings live from the flag object's construction to its destruction, the cloth only
// from the first rebuild (copies have none).
class FlagClothModel {
  public:
    virtual ~FlagClothModel() = default;
    // The settings as they read themselves from a "FlagUnit" block and write it.
    virtual CommandEnabler& settings() = 0;
    // Takes every setting of the other model (names included, recorded frames not); the cloth
    // is dropped.
    virtual void assignSettings(const FlagClothModel& other) = 0;
    virtual FlagLayout layout() const = 0;
    virtual bool hasCloth() const = 0;
    virtual void dropCloth() = 0;
    // Brings the cloth to the scene frame: whether the flag plane must be refreshed.
    virtual bool setTime(double frame, bool simulationOn) = 0;
    // The fractional part of the last step time setTime asked for.
    virtual double subFrame() const = 0;
    // The flag-unit manager forgets its current flag (before a cloth may be built).
    virtual void releaseCurrent() = 0;
    // Keeps the cloth while it fits its settings and rebuild is false, else builds it anew:
    // whether it did.
    virtual bool prepareCloth(bool rebuild) = 0;
    // Records the forces and the flag object's own motion over the frame range and pre-rolls,
    // or, when the flag object has no animation track, only places the cloth.
    virtual void recordAndPreRoll(Object& flagObject) = 0;
    // Whether recordAndPreRoll pre-rolls the flag object on its track and brings the cloth to the
    // scene's frame (it only places the cloth without a track).
    virtual bool preRollsOnTrack(Object& flagObject) const = 0;
    // Writes the cloth into the mesh's first vertices: the count written.
    virtual int copyInto(PackedObjDB& mesh, const Matrix4& savedTransform) const = 0;
    // The flag-unit manager takes this flag as its current one.
    virtual void handToManager() = 0;
    // Reads the top or bottom cap file the settings name from the cap libraries into the flag's
    // scene, its first object under the member name and the others under it: that object, or
    // none when there is no such file or it holds no object.
    virtual Object* loadCap(FlagCluster& flag, bool top, const char* memberName) = 0;
};

// Makes the settings and cloth of a new flag object; the simulation library implements it and the
// start-up unit registers it (required).
class FlagClothMaker {
  public:
    virtual ~FlagClothMaker() = default;
    virtual std::unique_ptr<FlagClothModel> makeCloth() const = 0;

  protected:
    FlagClothMaker() = default;
    FlagClothMaker(const FlagClothMaker&) = default;
    FlagClothMaker& operator=(const FlagClothMaker&) = default;
};
// The registered maker, or none. Main thread.
void setFlagClothMaker(const FlagClothMaker* maker);
const FlagClothMaker* flagClothMaker();

// A waving cloth flag on poles: a cluster whose members (a plane carrying the cloth, up to four
// poles and four caps) it makes, names "<flag>|Flag", "<flag>|Pole1".. and "<flag>|Cap1".., places
// and keeps in step with its settings.
class FlagCluster : public ObjectC {
  public:
    // Change bits of a flag object.
    static constexpr uint32_t kResimulateCloth = 0x20;
    static constexpr uint32_t kRefreshFlagGeometry = 0x400;
    static constexpr uint32_t kClothSettingsChanged = 0x800;
    static constexpr uint32_t kPolesCapsChanged = 0x1000;
    static constexpr int kPartCount = 6;

    FlagCluster(Scene* scene, const char* name);
    // With the given settings copied (none: the defaults of a new flag).
    static FlagCluster* withFlagUnit(Scene* scene, const char* name, const FlagClothModel* unit);
    FlagCluster(Scene* scene, const char* newName, const FlagCluster& source);
    FlagCluster(Scene* scene, const FlagCluster& source, MergeMode mode);
    ~FlagCluster() override;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "ObjectC-FlagCluster"; }
    void registerCommands() override;
    void* gradients(int /*quality*/) override { return nullptr; }
    int mapPartIndexOfChild(Object* child, int part) override { return clusterPartOf(child, part); }
    // A material dropped on a member: see applyMaterialToPart.
    void setMaterialOfChild(Object* /*child*/, int part, const char* name, bool front) override {
        applyMaterialToPart(part, name, front);
    }
    PartMaterialStack* materialStack(int part, bool front) override {
        return flagMaterialStack(part, front, false);
    }
    bool needsRebuild(int quality) override;
    int rebuild(int quality) override;
    void addDirtyBits(uint32_t bits) override;

    // The merge's assignment: object settings, flag settings, change mask (plus bit 2), both
    // material sets, smoothness and angle; the cloth is dropped.
    using DAGNode::assignFrom;
    void assignFrom(const FlagCluster& source);
    // Brings the cloth to the frame; a flag waiting for its resimulation on a track is left to
    // it (see rebuild).
    void setTime(double frame, bool simulationOn);
    // A member's part as a part of the flag: the flag member's back is 1, its other parts 0;
    // poles 2; caps 3; anything else keeps its part.
    int clusterPartOf(Object* member, int part);
    // The flag's own stack of the part (1 back, 2 poles, 3 caps, any other the front) takes the
    // material, and so do the members showing that part. A front drop also colours the back
    // while the back shows "defaultMtl" or the front's material.
    void applyMaterialToPart(int part, const char* name, bool front);
    // The flag's stack of a part (made with "defaultMtl" when missing), none above part 5.
    PartMaterialStack* flagMaterialStack(int part, bool front, bool checkCaps);
    // Replaces the member of that name by the top or bottom cap from the cap libraries: the new
    // cap, or none.
    Object* loadCapScene(bool top, const char* memberName);
    // Deletes caps 1 and 2 (top) or 3 and 4 with their descendants.
    void removeCaps(bool top);

    FlagClothModel& unit() { return *unit_; }
    const FlagClothModel& unit() const { return *unit_; }
    double subFrame() const { return unit_->subFrame(); }
    // The member's name: suffix "Flag", "Pole1".."Pole4", "Cap1".."Cap4".
    std::string memberName(const char* suffix) const;

  private:
    static int readBegin(CommandIO* io, CommandEnabler* self);
    static int readEnd(CommandIO* io, CommandEnabler* self);
    void setUpFlag();
    Object* findMember(const char* suffix) const;
    void placePoles(const FlagLayout& l, double x, double y, Object* poles[4]);
    void placeCaps(const FlagLayout& l, double x, double y, Object* caps[4]);
    void passMaterials(Object* flag, Object* const poles[4], Object* const caps[4]);

    std::unique_ptr<FlagClothModel> unit_;
    // Set while the rebuild's own resimulation brings the cloth to the frame.
    bool resimulating_ = false;
};

// Deletes the object with its descendants, the last collected first; nothing for none.
void deleteObjectTree(Object* object);

// The flag cluster's member class ("ObjectC-FlagCluster"): made, cloned, copied and assigned.
void registerFlagClusterClass();
