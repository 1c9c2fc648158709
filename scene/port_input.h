#pragma once

#include <memory>

#include "core/dyn_string.h"
#include "core/name_handle.h"
#include "scene/port_name.h"
#include "scene/settings.h"

class OutputPort;

// One input of an output port: it names its source by member (a name handle, so the wiring
// survives renames) and port name, and holds the request it makes of that source. Inputs are
// fields of the derived port that they feed and are appended to its inputs when constructed.
class PortInput {
  public:
    // Name kept, no source, no settings; appended to the owner port's inputs.
    PortInput(const char* name, OutputPort* owner);
    // Unlinks itself from its source port; not removed from the owner's inputs (they die together).
    ~PortInput();
    PortInput(const PortInput&) = delete;
    PortInput& operator=(const PortInput&) = delete;

    // Links the input to the port named portName of the member the handle names (after following
    // its renames). A member without such a port prints "bad link" and leaves everything as it
    // was; an unchanged link changes nothing. Otherwise, and also when no member holds the name
    // (the old link stays then), the owner port is marked dirty and its output released.
    void connect(const NameHandle& member, const char* portName);
    // Keeps a copy of the request when there is none or when the held copy differs from it. The
    // owner is not marked dirty: its isUpToDate sees the mismatch.
    void setSettings(const Settings* request);
    // Drops the held request: the source is then read with the settings it has.
    void clearSettings();
    // True when the source port exists, holds settings matching this input's request (when it
    // makes one), is older than the owner and is itself up to date.
    bool isSourceCurrent();
    // What a consumer's compute does with an input: passes the request (when there is one) to the
    // source and returns the source's output; null when the input is unconnected or the source
    // fails.
    void* pull();

    OutputPort* owner() const { return owner_; }
    const PortName& name() const { return name_; }
    const NameHandle& sourceMember() const { return sourceMember_; }
    OutputPort* sourcePort() const { return sourcePort_; }
    Settings* settings() const { return settings_.get(); }

  private:
    friend class OutputPort;

    void linkTo(OutputPort* port);

    OutputPort* owner_;
    PortName name_;
    NameHandle sourceMember_;
    OutputPort* sourcePort_ = nullptr;
    int dependentSlot_ = -1;  // where the source port lists this input among its dependents
    std::unique_ptr<Settings> settings_;
};
