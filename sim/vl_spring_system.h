#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/command_enabler.h"
#include "core/matrix4.h"
#include "core/vector3.h"
#include "sim/cloth_records.h"

// The cloth engine: particles and springs advanced through fixed time steps with Verlet
// integration, damping and spring passes, self-collision, and a cache of past steps so that
// scrubbing back restarts from a stored step. Forces, normals and the placement of the pins come
// from a subclass.
class vlSpringSystem : public CommandEnabler {
  public:
    vlSpringSystem();
    ~vlSpringSystem() override = default;

    int writeCommands(CommandIO*) override { return 0; }
    NameTable& commandTable() override;
    const char* className() const override { return "vlSpringSystem"; }

    virtual Vector3 collideParticle(size_t i, const Vector3& from, const Vector3& to, bool& hit);
    virtual void prepareStep(double /*time*/, bool /*stepping*/) {}
    virtual void applyParticleForces(vlParticle* /*particle*/, int /*step*/) {}
    virtual void computeNormals() {}
    virtual bool mayCollide(size_t /*i*/, size_t /*j*/) const { return false; }
    virtual void beginRun(int /*step*/) {}
    virtual void beginStep(int /*step*/) {}
    virtual void endRun(int /*step*/) {}
    // Brings the cloth to time t (in steps): forward, from the cache, or replayed from rest.
    virtual int simulateTo(double t, bool incremental);

    void saveFlatState();
    void saveRestState();
    void storeFrame(int step);
    bool restoreFromCache(int step);
    int lastCachedStep() const;
    void clearCache() { frames.clear(); }
    int rebuildTo(int target);
    void resetToRest();
    // Without a target the live particles are placed from the rest shape; with one, the target's
    // own positions are moved.
    void placeAll(const Matrix4& m, const Vector3& offset, std::vector<vlParticle>* target);
    void movePins(const Matrix4& m, const Vector3& offset);
    void setPlacement(const Matrix4& m, const Vector3& offset) {
        placementMatrix = m;
        placementOffset = offset;
    }
    double meanDistanceTo(const CachedFrame& frame) const;
    int currentStep() const { return currentStep_; }
    void setCurrentStep(int step) { currentStep_ = step; }

    // Threads for the fast self-collision tests; 0 uses every core. The result is the same bit
    // for bit whatever the count.
    void setThreadCount(int count) { threadCount_ = count; }
    // Steps run since construction; lets a caller see how much work a request cost.
    int64_t stepsRun() const { return stepsRun_; }
    // Fast self-collision of every particle at once: the same corrections, in the same order, as
    // collideParticle called for each particle in turn, found through a grid of nearby spheres.
    void collideAllFast();
    // Accurate self-collision of every particle in turn, as collideParticle called for each:
    // whether some particle was moved.
    bool collideAllAccurate();

    std::vector<vlParticle> restParticles;
    std::vector<vlParticle> flatParticles;
    std::vector<vlParticle> displayParticles;
    std::vector<vlSpring> restSprings;
    std::vector<vlParticle> particles;
    std::vector<vlSpring> springs;
    std::vector<CachedFrame> frames;  // ascending by step
    int32_t cacheInterval = 30;
    int32_t cacheCapacity = 200;  // negative: no limit
    std::vector<ClothTriangle> triangles;
    Vector3 gravity{0.0, -9.8, 0.0};
    Vector3 windDirection;
    double windSpeed = 0.0;
    double damping = 0.0;  // share of the previous motion lost per step
    Matrix4 placementMatrix = Matrix4::identity();
    Vector3 placementOffset;
    Matrix4 lastMatrix = Matrix4::identity();
    Vector3 lastOffset;
    double timeStep = 1.0 / 30.0;
    int32_t iterations = 1;
    int32_t collisionMode = 0;  // 2 fast, 3 accurate, else none
    double collisionThickness = 0.0;
    double collisionThicknessSquared = 0.0;
    bool replaying = false;

  protected:
    // The target step of a time: floor(t) + 1 for t >= 0, 0 for negative t.
    static int targetStep(double t);
    void runStep(int s);

  private:
    // One hit of the fast self-collision: the partner and the correction vector u * d.
    struct FastHit {
        size_t partner;
        Vector3 push;
    };
    // A cell of the fast self-collision's grid and its run of spheres; end 0 marks a free slot.
    struct CellRun {
        uint64_t key = 0;
        uint32_t begin = 0;
        uint32_t end = 0;
    };
    // Kept between steps so that a step allocates nothing once the cloth has run.
    std::vector<std::pair<uint64_t, size_t>> fastCells_;
    std::vector<CellRun> fastTable_;
    std::vector<std::vector<FastHit>> fastHits_;
    std::vector<uint32_t> accurateAlways_;
    std::vector<std::pair<uint64_t, uint32_t>> accurateEntries_;
    std::vector<CellRun> accurateTable_;
    std::vector<uint32_t> accurateCellTriangles_;
    std::vector<uint32_t> accurateCandidates_;
    int currentStep_ = -1;
    int threadCount_ = 1;
    int64_t stepsRun_ = 0;
};

// Free geometric tests of the self-collision.
// Sweep from a to b against the sphere (centre k, squared radius r2): on a hit, the direction,
// entry distance and sweep length.
bool sweepHitsSphere(const Vector3& a, const Vector3& b, const Vector3& k, double r2, Vector3& u,
                     double& entry, double& length);
// Segment p0-p1 against triangle q1 q2 q3: the crossing point.
bool segmentCrossesTriangle(const Vector3& p0, const Vector3& p1, const Vector3& q1,
                            const Vector3& q2, const Vector3& q3, Vector3& crossing);
