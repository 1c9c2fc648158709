/*
 * Keeps chains of cached outputs current by recomputing on demand. A pull through getOutput first
 * asks isUpToDate, which walks from each input to its source comparing settings and timestamps; a
 * stale port then runs the derived class's compute and takes a new stamp. All stamps come from one
 * counter, so a larger stamp means later. Links are recorded on both sides, in the input and in
 * the source's dependents, and must change together.
 */
#include "scene/output_port.h"

#include <string>

#include "core/invariant_check.h"
#include "scene/port_input.h"
#include "scene/scene_member.h"

uint64_t portChangeCounter = 0;
uint8_t portHoldOutputs = 0;

// Increments first, so the first stamp is 1 and 0 is left to ports that were never stamped.
uint64_t nextPortTimestamp() {
    return ++portChangeCounter;
}

namespace output_port_detail {

PortName cutPortName(const char* name) {
    if (name == nullptr) return PortName();
    int n = 0;
    while (n < OutputPort::kMaxName && name[n] != '\0')
        ++n;
    // A name of exactly 63 characters stops on its terminator and is kept whole; one of 64 loses
    // its last character.
    if (name[n] == '\0') return PortName::kept(name);
    const std::string cut(name, static_cast<size_t>(n));
    return PortName::kept(cut.c_str());
}

}  // namespace output_port_detail

OutputPort::OutputPort(const char* name, SceneMember* owner)
    : name_(output_port_detail::cutPortName(name)), owner_(owner) {
    // Registers the cut name, not the argument. The derived port isn't constructed yet, so the
    // owner may store the pointer here but must not pull the port.
    if (owner_ != nullptr) owner_->registerPort(this, name_.c_str());
}

OutputPort::~OutputPort() {
    // Consumers that still link here must not keep a pointer to a dead port.
    for (PortInput* input : dependents_) {
        if (input == nullptr) continue;
        input->sourcePort_ = nullptr;
        input->dependentSlot_ = -1;
    }
    if (!dependents_.isEmpty()) ++portChangeCounter;
}

void OutputPort::releaseOutput() {}

bool OutputPort::isUpToDate() {
    if (portHoldOutputs != 0) return true;
    if (dirty_ != 0) return false;
    for (PortInput* input : inputs_) {
        OutputPort* source = input->sourcePort_;
        bool satisfied = source != nullptr;
        // An input without settings accepts its source under whatever settings it holds.
        if (satisfied && input->settings_ != nullptr &&
            (source->settings_ == nullptr || input->settings_->differs(*source->settings_))) {
            satisfied = false;
        }
        // Equal stamps count as stale. Testing the stamps before asking the source also ends the
        // walk on wiring that loops back, since no port can be newer than itself.
        if (satisfied && !(timestamp_ > source->timestamp_)) satisfied = false;
        // Asking a stale source marks it dirty too.
        if (satisfied && !source->isUpToDate()) satisfied = false;
        if (!satisfied) {
            // Set directly rather than through markDirty: finding staleness is not a new change,
            // so the counter stays put.
            dirty_ = 1;
            return false;
        }
    }
    // A port without inputs gets here whenever it isn't dirty, even with stamp 0.
    return true;
}

void OutputPort::touch() {
    if (touching_) return;
    touching_ = true;
    dirty_ = 0;
    // Stamped before its sources, so that they end up newer: with 11 here and 12 on the source, 11
    // > 12 fails and this port recomputes.
    timestamp_ = nextPortTimestamp();
    for (PortInput* input : inputs_) {
        if (input->sourcePort_ != nullptr) input->sourcePort_->touch();
    }
    touching_ = false;
}

bool OutputPort::hasUnconnectedInput() {
    for (PortInput* input : inputs_) {
        if (input->sourcePort_ == nullptr) return true;
    }
    return false;
}

void OutputPort::setSettings(const Settings* request) {
    if (request == nullptr) return;
    if (settings_ == nullptr || request->differs(*settings_)) {
        // Stores a clone, so the request stays the caller's. Repeating an equal request keeps the
        // cached output.
        settings_ = request->clone();
        markDirty();
    }
}

void* OutputPort::evaluate(const Settings* request) {
    setSettings(request);
    return getOutput();
}

void* OutputPort::getOutput() {
    if (!isUpToDate()) {
        // A chain that leads back to a port being computed has no answer.
        if (computing_) return nullptr;
        computing_ = true;
        const bool ok = compute(settings_.get());
        computing_ = false;
        if (!ok) {
            dirty_ = 1;
            return nullptr;
        }
        dirty_ = 0;
        // Must come after compute, which may itself pull sources and stamp them: sources at 20 and
        // 21 leave this port at 22.
        timestamp_ = nextPortTimestamp();
        // Computed after every source it read: until a source changes, the port is current.
        for (PortInput* input : inputs_)
            if (input->sourcePort_ != nullptr)
                FF_CHECK_GT(timestamp_, input->sourcePort_->timestamp_);
    }
    return outputPointer();
}

void* OutputPort::fetch() {
    return getOutput();
}

void* OutputPort::fetchWith(const Settings* request) {
    return evaluate(request);
}

void OutputPort::stamp() {
    timestamp_ = nextPortTimestamp();
}

void OutputPort::addInput(PortInput* input) {
    inputs_.append(input);
}

void OutputPort::addDependent(PortInput* input) {
    input->dependentSlot_ = dependents_.count();
    dependents_.append(input);
}

namespace output_port_detail {

// Shifts the later entries down to keep their order; an input that isn't listed changes nothing.
void removeFrom(DynArray<PortInput*>& list, PortInput* input) {
    const int n = list.count();
    for (int i = 0; i < n; ++i) {
        if (list[i] == input) {
            for (int j = i + 1; j < n; ++j)
                list[j - 1] = list[j];
            list.setCount(n - 1);
            return;
        }
    }
}

}  // namespace output_port_detail

void OutputPort::removeDependent(PortInput* input) {
    const int slot = input->dependentSlot_;
    input->dependentSlot_ = -1;
    if (slot < 0 || slot >= dependents_.count() || dependents_[slot] != input) {
        // The slot can't be relied on here, so the input is searched for. Closing the holes first
        // leaves a dense list; the second pass renumbers the entries that the removal shifted.
        compactDependents();
        output_port_detail::removeFrom(dependents_, input);
        compactDependents();
        return;
    }
    dependents_[slot] = nullptr;
    ++dependentHoles_;
    // With four dependents, the second removal leaves its hole (4 > 4 fails) and the third closes
    // them all (6 > 4).
    if (2 * dependentHoles_ > dependents_.count()) compactDependents();
}

// Works in place: kept never overtakes the reading position, so only entries already read are
// overwritten. Each moved input gets its new slot, which removeDependent needs to find it.
void OutputPort::compactDependents() const {
    int kept = 0;
    for (PortInput* input : dependents_) {
        if (input == nullptr) continue;
        input->dependentSlot_ = kept;
        dependents_[kept++] = input;
    }
    // Every hole was counted when it was made, and nothing else left one.
    FF_CHECK_EQ(dependents_.count() - kept, dependentHoles_);
    dependents_.setCount(kept);
    dependentHoles_ = 0;
}

void OutputPort::removeInput(PortInput* input) {
    output_port_detail::removeFrom(inputs_, input);
}
