#pragma once

class NameHandle;

// What the scene asks of an extruded object, which the extruded-object library builds
// (ObjectX): the style it names and the extrusion kinds that take no object style.
class ExtrudedObjectInterface {
  public:
    virtual ~ExtrudedObjectInterface() = default;

    // The name of the extrusion style the object names.
    virtual const NameHandle& styleName() const = 0;
    virtual bool isLathe() const = 0;
    virtual bool isNoodle() const = 0;

  protected:
    ExtrudedObjectInterface() = default;
    ExtrudedObjectInterface(const ExtrudedObjectInterface&) = default;
    ExtrudedObjectInterface& operator=(const ExtrudedObjectInterface&) = default;
};
