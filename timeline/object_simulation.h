#pragma once

struct Matrix4;
struct Vector3;
class Object;

// What the track manager asks of the objects that simulate themselves (cloth flags) and of the
// warped objects; the simulation library implements it and the start-up unit registers it.
class ObjectSimulation {
  public:
    virtual ~ObjectSimulation() = default;

    // Brings a shown object's own simulation to the frame (a flag simulates its cloth when
    // simulationOn is set, resets it otherwise).
    virtual void simulateToFrame(Object& object, double frame, bool simulationOn) = 0;
    // Whether the object is a cloth flag, which moves on every pass.
    virtual bool isFlag(const Object& object) const = 0;
    // Gives a warped object the frame matrix its warps deform in.
    virtual void setWarpMatrix(Object& object, const Matrix4& matrix) = 0;
    // The current flag's wind gust at a whole frame, which the views' wind line adds to their
    // wind speed; 0 without a flag.
    virtual double windVariation(int frame) const = 0;
    // The current flag's recorded wind at a whole frame (its last record past the end, its first
    // before the start): speed, and direction when it recorded directions; false, nothing
    // written, when it recorded none (the answer when no flag records wind).
    virtual bool recordedWind(int frame, double* speed, Vector3* direction) const {
        (void)frame;
        (void)speed;
        (void)direction;
        return false;
    }

  protected:
    ObjectSimulation() = default;
    ObjectSimulation(const ObjectSimulation&) = default;
    ObjectSimulation& operator=(const ObjectSimulation&) = default;
};

// The registered simulation, or none (a program that has not started: no object simulates, no
// object is a flag, warps are bound without a frame matrix, no gust). Main thread.
ObjectSimulation* objectSimulation();
void setObjectSimulation(ObjectSimulation* simulation);
