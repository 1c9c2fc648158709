/*
 * Joins flag objects to the cloth simulation: it supplies their cloth model, moves them to a frame
 * and answers the views' questions about wind. The work on settings and cloth is passed to each
 * flag's FlagCoupling, while the managers come from one process-wide environment. A flag on an
 * animation track is recorded over the scene's frames and pre-rolled; without a track it is just
 * placed. The manager holds plain pointers to the current flag's unit and cloth, which the flag
 * goes on owning. installFlagObjects has to run before flags get their cloth from here.
 */
#include "sim/flag_cloth.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/file_path.h"
#include "core/folders.h"
#include "scene/object.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "sim/flag_unit_manager.h"
#include "sim/forces_manager.h"
#include "timeline/object_simulation.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

FlagEnvironment& flagEnvironment() {
    static LumiFlagUnitManager flagUnits;
    static LumiForcesManager forces;
    static FlagEnvironment environment{&flagUnits, &forces, nullptr};
    return environment;
}

void SimFlagCloth::assignSettings(const FlagClothModel& other) {
    // Another kind of model leaves the settings as they are, but the cloth goes in either case.
    // FlagCoupling::clothFits is false without a cloth, so the next prepareCloth builds one.
    if (const auto* o = dynamic_cast<const SimFlagCloth*>(&other))
        coupling.unit.assign(o->coupling.unit);
    coupling.cloth.reset();
}

FlagLayout SimFlagCloth::layout() const {
    const FlagUnit& u = coupling.unit;
    FlagLayout l;
    l.width = u.Width;
    l.height = u.Height;
    l.poleRadius = u.FlagpoleRadius;
    l.poleLength = u.FlagpoleLength;
    l.pivotY = u.PolePivot.y;
    l.nudgeX = u.FlagNudge.x;
    l.nudgeY = u.FlagNudge.y;
    l.lockEdge = u.LockEdge;
    l.showPole = u.ShowFlagpole;
    l.poleType = u.FlagpoleType;
    l.showCap = u.ShowFlagpoleCap;
    l.topCapStyle = u.FlagpoleTopCapStyle;
    l.topCapScale = u.FlagpoleTopCapScale;
    l.bottomCapStyle = u.FlagpoleBottomCapStyle;
    l.bottomCapScale = u.FlagpoleBottomCapScale;
    l.meshType = u.MeshType;
    l.nu = u.Nu;
    l.nv = u.Nv;
    return l;
}

SimFlagCloth::~SimFlagCloth() {
    LumiFlagUnitManager& units = *flagEnvironment().flagUnits;
    // Only the flag that is current clears the entry; when some other flag goes, the current one
    // stays. Without this the manager would keep a pointer into a destroyed object.
    if (units.currentUnit() == &coupling.unit) units.setCurrent(nullptr, nullptr);
}

void SimFlagCloth::releaseCurrent() {
    flagEnvironment().flagUnits->setCurrent(nullptr, nullptr);
}

bool SimFlagCloth::prepareCloth(bool rebuild) {
    return coupling.ensureCloth(rebuild, *flagEnvironment().flagUnits);
}

namespace flag_cloth_detail {

// The index of the flag object's track in the scene of the flags' track manager, or -1.
int trackIndexOf(Object& flagObject) {
    LumiTrackManager* tracks = flagEnvironment().tracks;
    // A missing track manager and an object without a track both give -1, so an index of 0 or more
    // also proves that tracks is not null.
    return tracks != nullptr ? tracks->trackIndexOfObject(&flagObject) : -1;
}

}  // namespace flag_cloth_detail

bool SimFlagCloth::preRollsOnTrack(Object& flagObject) const {
    return flag_cloth_detail::trackIndexOf(flagObject) >= 0;
}

void SimFlagCloth::recordAndPreRoll(Object& flagObject) {
    FlagEnvironment& env = flagEnvironment();
    LumiTrackManager* tracks = env.tracks;
    const int index = flag_cloth_detail::trackIndexOf(flagObject);
    if (index < 0) {
        coupling.placeWithoutTrack();
        return;
    }
    // Recording evaluates the flag's track at every frame of the range and so moves the object.
    // The whole frame is noted first, and updateAnimation returns to it at the end.
    const double current = std::trunc(tracks->sceneCurrentFrame());
    auto transformAt = [&](int frame) {
        tracks->evaluateOneTrackAt(frame, index);
        // A copy is taken because the next evaluation changes the object's own transform.
        return flagObject.localTransform().copy();
    };
    coupling.recordAndPreRoll(tracks->sceneFrameStart(), tracks->sceneFrameEnd(), transformAt,
                              *env.forces, tracks->simulationOn());
    tracks->updateAnimation(current, true, 0, true);
}

void SimFlagCloth::handToManager() {
    flagEnvironment().flagUnits->setCurrent(&coupling.unit, coupling.cloth.get());
}

Object* SimFlagCloth::loadCap(FlagCluster& flag, bool top, const char* memberName) {
    const std::string& name = top ? coupling.unit.topCapName : coupling.unit.bottomCapName;
    // The name comes from a file: it names a file inside the library folder or nothing.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return nullptr;
    LumiTrackManager* tracks = flagEnvironment().tracks;
    if (tracks == nullptr || tracks->mainScene() == nullptr ||
        static_cast<Scene*>(tracks->mainScene()) != flag.scene())
        return nullptr;
    FilePath folder;
    librariesFolder(folder, "Libraries", top ? "Flagpole Top Caps" : "Flagpole Bottom Caps", true);
    const std::string path = std::string(folder.c_str()) + "/" + name + ".vlo";
    // The file is read into a scene of its own, which is released on every return path once the
    // import has been tried.
    std::unique_ptr<SceneX> caps(SceneX::withName(top ? "Top Cap Scene" : "Bottom Cap Scene"));
    const int read = loadSceneFile(path.c_str(), caps.get(), false);
    if ((read != 0 && read != -3) || caps->objectCount() == 0) return nullptr;
    // The first object takes the member name before the import, since importObjects and the final
    // findObject both go by that name.
    caps->object(0)->setName(memberName);
    if (tracks->importObjects(caps.get(), &flag, memberName) != 0) return nullptr;
    if (TimelineObjectEditor* editor = timelineObjectEditor()) editor->finishImportedObjects();
    return flag.scene()->findObject(memberName);
}

SimFlagCloth* simFlagClothOf(Object& object) {
    auto* flag = dynamic_cast<FlagCluster*>(&object);
    // Two casts, because a FlagCluster may hold a cloth model of another class; that gives null as
    // well.
    return flag != nullptr ? dynamic_cast<SimFlagCloth*>(&flag->unit()) : nullptr;
}

namespace flag_cloth_detail {

class SimClothMaker : public FlagClothMaker {
  public:
    std::unique_ptr<FlagClothModel> makeCloth() const override {
        return std::make_unique<SimFlagCloth>();
    }
};

class FlagSimulation : public ObjectSimulation {
  public:
    void simulateToFrame(Object& object, double frame, bool simulationOn) override {
        if (auto* flag = dynamic_cast<FlagCluster*>(&object)) flag->setTime(frame, simulationOn);
    }

    bool isFlag(const Object& object) const override {
        return dynamic_cast<const FlagCluster*>(&object) != nullptr;
    }

    void setWarpMatrix(Object& object, const Matrix4& matrix) override {
        object.setAnimationMatrix(matrix);
    }

    // The gust of the flag built last, which the views' wind line shows; none without a flag.
    double windVariation(int frame) const override {
        FlagUnit* unit = flagEnvironment().flagUnits->currentUnit();
        // This may change the unit although the method is const: windVariationAt picks a seed and
        // builds its curve when they are missing.
        return unit != nullptr ? unit->windVariationAt(frame) : 0.0;
    }

    // The wind the current flag recorded per frame, clamped to its records.
    bool recordedWind(int frame, double* speed, Vector3* direction) const override {
        FlagUnit* unit = flagEnvironment().flagUnits->currentUnit();
        if (unit == nullptr || unit->windSpeedRecords.empty()) return false;
        // With 10 records, frame 25 reads record 9 and frame -3 reads record 0. The count must not
        // be 0, which the checks for empty lists ensure.
        const auto at = [frame](size_t count) {
            return static_cast<size_t>(std::clamp(frame, 0, static_cast<int>(count) - 1));
        };
        *speed = unit->windSpeedRecords[at(unit->windSpeedRecords.size())];
        // Without direction records the caller's direction is left untouched and the answer is
        // still true.
        if (!unit->windDirectionRecords.empty())
            *direction = unit->windDirectionRecords[at(unit->windDirectionRecords.size())];
        return true;
    }
};

}  // namespace flag_cloth_detail

void installFlagObjects() {
    // Made before any flag, so that the manager outlives every flag that names it current.
    flagEnvironment();
    // Static, because its address is handed over and must stay valid after this function returns;
    // the same goes for the simulation below.
    static const flag_cloth_detail::SimClothMaker cloth;
    setFlagClothMaker(&cloth);
    registerFlagClusterClass();
    static flag_cloth_detail::FlagSimulation simulation;
    setObjectSimulation(&simulation);
}
