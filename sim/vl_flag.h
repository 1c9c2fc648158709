#pragma once

#include <cstdint>

#include "core/vector3.h"
#include "sim/vl_spring_system.h"

class FlagUnit;

// The cloth of one flag: a rectangular grid of particles hanging from its pole, blown by wind
// and pulled by gravity, with looping and flattening on top of the base's stepping. Particle
// (column i, row j) is element j * columns + i; row 0 is the top edge, column 0 the left edge.
class vlFlag : public vlSpringSystem {
  public:
    // Builds the cloth from the settings, which must outlive it.
    explicit vlFlag(FlagUnit& unit);

    const char* className() const override { return "vlFlag"; }
    void prepareStep(double t, bool stepping) override;
    void applyParticleForces(vlParticle* particle, int step) override;
    void computeNormals() override;
    bool mayCollide(size_t i, size_t j) const override;
    int simulateTo(double t, bool incremental) override;

    // Pins particle (column, row); indices outside the grid are ignored.
    void lockPoint(int column, int row);
    // When set, the cloth starts at rest where it is.
    void settle(bool flag);

    double width = 0.0;
    double height = 0.0;
    int32_t columns = 2;
    int32_t rows = 2;
    int32_t meshType = 1;
    // The release switch: while it is set the views show pinned particles as free ones (the
    // stepping does not read it).
    uint8_t release = 0;
    FlagUnit* flagUnit;

  private:
    friend void buildFlagMesh(vlFlag& flag, FlagUnit& unit);
    int baseRunTo(double t, bool incremental) { return vlSpringSystem::simulateTo(t, incremental); }
};

// Fills a new cloth from the settings: parameters, the flat grid, its springs and, with
// self-collision, its triangles.
void buildFlagMesh(vlFlag& flag, FlagUnit& unit);

// (0, 0, -1) turned up by the elevation and round by the angle (degrees).
Vector3 windDirectionFromAngles(double angle, double elevation);
