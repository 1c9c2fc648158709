/*
 * Links an input to the port it reads and pulls that port's output through the link. connect finds
 * the port by member and name, and both it and the destructor change the link through linkTo,
 * which keeps the source's list of dependents in step with sourcePort_. Changes of link or request
 * raise portChangeCounter.
 */
#include "scene/port_input.h"

#include <cstdio>
#include <cstring>

#include "scene/output_port.h"
#include "scene/scene_member.h"

PortInput::PortInput(const char* name, OutputPort* owner)
    : owner_(owner), name_(PortName::kept(name)) {
    if (owner_ != nullptr) owner_->addInput(this);
}

PortInput::~PortInput() {
    linkTo(nullptr);
    // Normally the owner dies with its inputs; an input that goes first must not stay listed.
    if (owner_ != nullptr) owner_->removeInput(this);
}

void PortInput::linkTo(OutputPort* port) {
    if (port == sourcePort_) return;
    // The input has a single dependentSlot_, so it leaves the old port's list before it joins the
    // new one.
    if (sourcePort_ != nullptr) sourcePort_->removeDependent(this);
    sourcePort_ = port;
    if (sourcePort_ != nullptr) sourcePort_->addDependent(this);
    ++portChangeCounter;
}

void PortInput::connect(const NameHandle& member, const char* portName) {
    member.resolve();
    auto* target = static_cast<SceneMember*>(member.target());
    if (target != nullptr) {
        OutputPort* port = target->findPort(portName != nullptr ? portName : "");
        if (port == nullptr) {
            std::fputs("bad link", stdout);
            return;
        }
        // Both must match: the same port reached through a different handle still stores that
        // handle and dirties the owner, though linkTo then returns early.
        if (port == sourcePort_ && member == sourceMember_) return;
        sourceMember_ = member;
        linkTo(port);
    }
    if (owner_ != nullptr) {
        owner_->markDirty();
        owner_->releaseOutput();
    }
}

void PortInput::setSettings(const Settings* request) {
    if (request == nullptr) return;
    if (settings_ == nullptr || settings_->differs(*request)) {
        settings_ = request->clone();
        ++portChangeCounter;
    }
}

void PortInput::clearSettings() {
    if (settings_ == nullptr) return;
    settings_.reset();
    ++portChangeCounter;
}

bool PortInput::isSourceCurrent() {
    if (sourcePort_ == nullptr || owner_ == nullptr) return false;
    // A source that holds no settings does not satisfy a request.
    if (settings_ != nullptr &&
        (sourcePort_->settings() == nullptr || settings_->differs(*sourcePort_->settings()))) {
        return false;
    }
    // The comparison is strict: with both stamps at 7 the source does not count as current.
    return sourcePort_->timestamp() < owner_->timestamp() && sourcePort_->isUpToDate();
}

void* PortInput::pull() {
    if (sourcePort_ == nullptr) return nullptr;
    if (settings_ != nullptr) sourcePort_->setSettings(settings_.get());
    return sourcePort_->getOutput();
}
