#pragma once

class Object;
class Scene;

// What the views ask of objects that simulate themselves (cloth flags) before drawing them. The
// timeline library implements it over the objects' simulations and the start-up unit installs
// it; without one no object carries a simulation and nothing is advanced.
class ViewSimulations {
  public:
    virtual ~ViewSimulations() = default;

    // Whether the object carries a simulation of its own.
    virtual bool carriesSimulation(const Object& object) const = 0;
    // Brings the object's simulation to the scene's current frame; the object's geometry is
    // refreshed on its next request.
    virtual void advanceToSceneFrame(Scene& scene, Object& object) = 0;

  protected:
    ViewSimulations() = default;
    ViewSimulations(const ViewSimulations&) = default;
    ViewSimulations& operator=(const ViewSimulations&) = default;
};

// The installed simulations, or none. Main thread.
ViewSimulations* viewSimulations();
void setViewSimulations(ViewSimulations* simulations);
