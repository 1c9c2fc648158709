#pragma once

// What the scene asks of an extrusion style, which the extruded-object library builds
// (ObjectXStyle): the bevel profiles a new project's style names.
class ExtrusionStyleInterface {
  public:
    virtual ~ExtrusionStyleInterface() = default;

    // The profile the perimeter (and, while the hole tracks it, the hole) is bevelled with.
    virtual void setPerimProfile(const char* name) = 0;
    // The profile the holes are bevelled with.
    virtual void setHoleProfile(const char* name) = 0;

  protected:
    ExtrusionStyleInterface() = default;
    ExtrusionStyleInterface(const ExtrusionStyleInterface&) = default;
    ExtrusionStyleInterface& operator=(const ExtrusionStyleInterface&) = default;
};
