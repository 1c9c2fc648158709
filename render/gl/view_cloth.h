#pragma once

#include <cstdint>
#include <vector>

#include "core/vector3.h"

class Object;
struct RenderView;

// A cloth as the views show it: its particles where they are now, which of them are pinned, the
// springs between them, and whether the release switch lets the pinned ones go.
struct ClothReading {
    std::vector<Vector3> positions;
    std::vector<uint8_t> pinned;      // one per particle
    std::vector<int32_t> springEnds;  // two particle indices per spring
    bool released = false;
};

// What the views read of objects that carry a cloth (flags). The simulation library implements
// it and the start-up unit installs it; without one no object shows a cloth.
class ViewCloth {
  public:
    virtual ~ViewCloth() = default;
    // Fills `out` and answers true when the object has a cloth simulation.
    virtual bool readCloth(Object& object, ClothReading& out) const = 0;

  protected:
    ViewCloth() = default;
    ViewCloth(const ViewCloth&) = default;
    ViewCloth& operator=(const ViewCloth&) = default;
};

// The installed reader, or none. Main thread.
ViewCloth* viewCloth();
void setViewCloth(ViewCloth* cloth);

// What the views draw of a cloth: each particle as a point (blue while pinned and not released,
// else the particle colour), then each spring whose ends are both particles as a line in the
// primary selection colour. Springs naming a particle the cloth does not have are left out.
struct ClothPoint {
    Vector3 at;
    float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};
struct ClothMarks {
    std::vector<ClothPoint> points;
    std::vector<Vector3> springLines;  // two ends per spring
    float springRgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};
ClothMarks clothMarks(const RenderView& view, const ClothReading& cloth);
// Points of size 5 and springs of width 1, in the current matrix; nothing for an object without
// a cloth. Leaves the point size, line width and colour as they were.
void drawClothParticles(const RenderView& view, Object& object);
