#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/matrix4.h"
#include "scene/node_transform.h"
#include "sim/flag_unit.h"
#include "sim/vl_flag.h"

class LumiFlagUnitManager;
class LumiForcesManager;
class PackedObjDB;

// What a flag object does with its cloth: keep it built for its settings, record the forces and
// its own motion over the frame range and pre-roll, bring it to a scene frame, and copy it into
// the flag plane's vertices. The settings and the cloth belong to it.
class FlagCoupling {
  public:
    FlagCoupling() : unit("FlagCluster", 64.0, 48.0, 10.0) {}

    // Sets the cloth to the frame: step time PreRollFrames + SloMo * frame, simulated when
    // simulation is on, else back to its start when it was pre-rolled. Whether the flag plane
    // must be refreshed.
    bool setTime(double frame, bool simulationOn);
    // The cloth still matches the settings: size within 0.001 of W and H times ScaleX, the grid.
    bool clothFits() const;
    // Builds a new cloth through the manager unless the present one fits and the settings did not
    // change: whether it did (the flag plane then needs the cloth's grid).
    bool ensureCloth(bool settingsChanged, LumiFlagUnitManager& manager);
    // Records per frame from start while below end: wind speed, direction and gravity from the
    // forces, the flag object's transform (transformAt sets and returns it), the nudge; places the
    // cloth at the first frame and pre-rolls it over PreRollFrames steps (0 with simulation off).
    void recordAndPreRoll(int frameStart, int frameEnd,
                          const std::function<NodeTransform(int)>& transformAt,
                          const LumiForcesManager& forces, bool simulationOn);
    // Without an animation track: no records, the cloth placed by the unit's own transform.
    void placeWithoutTrack();
    // Writes the cloth (its flattened display particles while there are any) into the first
    // vertices of the mesh, blended between previous and current position by subFrame, scaled back
    // by 1 / ScaleX and, unless local forces are used, brought into the frame of the saved
    // transform. Moves no more vertices than both hold: the count moved.
    int copyInto(PackedObjDB& mesh, const Matrix4& savedTransform) const;
    // The particles the flag plane shows: the flattened display particles while there are any.
    // The cloth must exist.
    const std::vector<vlParticle>& shownParticles() const;
    // Where the flag plane shows the particle, in the plane's own space, as copyInto puts it
    // (the saved transform given inverted).
    Vector3 planePoint(const vlParticle& particle, const Matrix4& inverseSaved) const;

    FlagUnit unit;
    std::unique_ptr<vlFlag> cloth;
    double subFrame = 0.0;
    int preRollSteps = 0;    // steps of the last pre-roll
    bool preRolled = false;  // the cloth ran from the unit's records since it was built or placed
};
