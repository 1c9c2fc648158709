#pragma once

#include <cstdint>
#include <vector>

#include "core/box3.h"
#include "core/vector3.h"

// The plain records of the cloth: particles, springs between two of them, surface triangles and
// cached steps. They refer to each other by index into the system's arrays.

struct vlParticle {
    Vector3 position;
    Vector3 previousPosition;   // the Verlet history: position at the end of the previous step
    Vector3 stepStartPosition;  // before forces, springs and collisions moved it this step
    bool locked = false;        // pinned: only the cloth's placement moves it
    double mass = 1.0;
    Vector3 normal{0.0, 0.0, 1.0};
    double inverseMass = 1.0;  // 0 for mass 0
    Vector3 velocity;          // scene units per second
    Vector3 acceleration;
    Vector3 correctionSum;  // collision corrections gathered in the current step
    int32_t correctionCount = 0;

    vlParticle() = default;
    vlParticle(const Vector3& at, double m)
        : position(at), previousPosition(at), mass(m), inverseMass(m == 0.0 ? 0.0 : 1.0 / m) {}
    vlParticle(const vlParticle& other) = default;
    // The state copy: the target keeps its own pin and collision gathering, so restoring a
    // cached step never pins or frees a particle.
    vlParticle& operator=(const vlParticle& o) {
        position = o.position;
        previousPosition = o.previousPosition;
        stepStartPosition = o.stepStartPosition;
        mass = o.mass;
        normal = o.normal;
        inverseMass = o.inverseMass;
        velocity = o.velocity;
        acceleration = o.acceleration;
        return *this;
    }
    void move(const Vector3& d) {
        if (!locked) position = position + d;
    }
};

struct vlSpring {
    int32_t first = 0;
    int32_t second = 0;
    double restLength = 0.0;
    double tolerance = 0.1;  // half width of the band in which the spring does nothing
    double maxLength = 0.0;
    double maxLengthSquared = 0.0;
    double minLength = 0.0;
    double minLengthSquared = 0.0;
    double pushLengthSquared = 0.0;  // below it the spring also pushes along the normals

    vlSpring() = default;
    // A rest length of exactly 0 takes the particles' current distance.
    vlSpring(const std::vector<vlParticle>& particles, int32_t a, int32_t b, double tol,
             double rest);

    // Brings the pair back into the length band: true when it had to act.
    bool satisfy(std::vector<vlParticle>& particles, double timeStep) const;
};

struct ClothTriangle {
    int32_t first = 0;
    int32_t second = 0;
    int32_t third = 0;
    Box3 bounds;                  // thickened by the collision thickness
    uint32_t borderEdges = 0;     // bit 0: first->second on the grid border, bit 1, bit 2
    uint32_t cornerVertices = 0;  // bit k: vertex k is a corner of the grid

    void set(int32_t a, int32_t b, int32_t c, uint32_t edges, uint32_t corners) {
        first = a;
        second = b;
        third = c;
        borderEdges = edges;
        cornerVertices = corners;
    }
    void updateBounds(const std::vector<vlParticle>& particles, double thickness);
};

struct CachedFrame {
    double step = 0.0;
    std::vector<vlParticle> particles;
};
