#pragma once

#include <cstdint>
#include <memory>

#include "core/dyn_array.h"
#include "core/dyn_string.h"
#include "scene/port_name.h"
#include "scene/settings.h"

class PortInput;
class SceneMember;

// The process-wide change counter of the port machinery: every new timestamp is its incremented
// value, and every port made stale (marked dirty, new settings, relinked) moves it too, so that
// an unchanged counter means no output changed or went stale. 64 bits, so that it never wraps
// within a session (a wrapped counter would make every cached output look newer than its sources).
// Main thread only.
extern uint64_t portChangeCounter;
// While set, every port counts as up to date, so getOutput only hands out stored outputs and never
// computes or touches the counter. The software renderer sets it around its parallel sections,
// after pulling every output it needs on the main thread.
extern uint8_t portHoldOutputs;

// The next timestamp: ++portChangeCounter.
uint64_t nextPortTimestamp();

// A named, lazily computed output of a scene member. The port remembers when it last produced its
// output; it is stale when marked dirty, when a source produced output after it (equal stamps
// count as stale), when a source holds other settings than this port's input requests, or when a
// source is itself stale. Pulling an output recomputes exactly the stale part of the chain.
//
// Derived ports hold the stored output and their PortInput fields; the inputs register themselves
// with the port when constructed, in declaration order.
//
// Lifetime: ports are fields of their member and die with it. A dying port unlinks every input
// that is still connected to it (each port keeps the list of inputs linked to it), so an input
// whose source member was deleted reports itself unconnected instead of pointing at freed memory.
class OutputPort {
  public:
    // Longest port name; a longer name is cut so that it matches the owner's port record.
    static constexpr int kMaxName = 63;

    // Name kept (cut to 63 characters), no settings, not dirty, timestamp 0, no inputs; then
    // registered on the owner under the name (replacing a port of the same name). A null owner
    // registers nowhere.
    OutputPort(const char* name, SceneMember* owner);
    virtual ~OutputPort();
    OutputPort(const OutputPort&) = delete;
    OutputPort& operator=(const OutputPort&) = delete;

    // Produces the output for the request (null when none was ever set): true on success.
    virtual bool compute(Settings* settings) = 0;
    // The address of the stored output.
    virtual void* outputPointer() = 0;
    // Frees the stored output's storage; the base holds none.
    virtual void releaseOutput();
    // True when the stored output may be handed out without computing; marks a stale port dirty.
    virtual bool isUpToDate();
    // Makes this port and, recursively, every source it reaches newer than what was computed from
    // them: touched ports with inputs recompute on their next pull, those without count as current.
    virtual void touch();
    // True when some input has no source port (false for a port without inputs).
    virtual bool hasUnconnectedInput();
    // Keeps a copy of the request; a first or different request marks the port dirty. A null
    // request changes nothing.
    virtual void setSettings(const Settings* request);
    // setSettings, then getOutput.
    virtual void* evaluate(const Settings* request);
    // The output, computed first when stale; null when the computation fails (the port then stays
    // dirty and is tried again on the next pull) or when the chain loops back to this port.
    virtual void* getOutput();
    // getOutput and evaluate, called virtually.
    virtual void* fetch();
    virtual void* fetchWith(const Settings* request);

    const PortName& name() const { return name_; }
    Settings* settings() const { return settings_.get(); }
    bool dirty() const { return dirty_ != 0; }
    uint64_t timestamp() const { return timestamp_; }
    const DynArray<PortInput*>& inputs() const { return inputs_; }
    SceneMember* owner() const { return owner_; }

    // The member stamps the port when its own source data changed (a profile edited, a depth
    // set): timestamp = next value of the counter, so every port computed from it becomes stale.
    void stamp();
    // Asks for a recompute on the next pull. The counter moves as well, so that a cache keyed on
    // it (the picking boxes) learns that some output went stale.
    void markDirty() {
        dirty_ = 1;
        ++portChangeCounter;
    }
    // Inputs currently linked to this port (the consumers' inputs), in the order they linked.
    const DynArray<PortInput*>& dependents() const {
        if (dependentHoles_ != 0) compactDependents();
        return dependents_;
    }

  protected:
    // For ports that forward to another port (a frame-switched profile's port).
    void setDirty(bool on) {
        dirty_ = on ? 1 : 0;
        if (on) ++portChangeCounter;
    }
    void keepSettings(std::unique_ptr<Settings> settings) { settings_ = std::move(settings); }

  private:
    friend class PortInput;

    void addInput(PortInput* input);
    void removeInput(PortInput* input);
    void addDependent(PortInput* input);
    void removeDependent(PortInput* input);
    // Closes the holes removals left in the dependents, keeping their order.
    void compactDependents() const;

    PortName name_;
    std::unique_ptr<Settings> settings_;
    uint8_t dirty_ = 0;
    uint64_t timestamp_ = 0;
    // Most ports have one or two inputs and one or two dependents; a letter has dozens of ports.
    DynArray<PortInput*> inputs_{0, 2};  // not owned: fields of the derived port
    SceneMember* owner_ = nullptr;
    // Inputs linked to this port, unlinked when it dies. A removal leaves a hole (null) in
    // O(1), found through the input's slot: a port shared by thousands of members (a style's
    // bevel) would otherwise shift its whole list for each member deleted. The holes are closed
    // once they are half the list, or when the list is read.
    mutable DynArray<PortInput*> dependents_{0, 2};
    mutable int dependentHoles_ = 0;
    // Guards against wiring that loops back on itself (a member naming itself as its source).
    bool computing_ = false;
    bool touching_ = false;
};
