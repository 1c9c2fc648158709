#pragma once

// The modifier keys held now.
struct HeldKeys {
    bool control = false;
    bool shift = false;
    bool alt = false;
};

// Where the project commands learn which modifier keys are held: Alt and Shift while the scene
// manager is made turn multi-threaded rendering off; Control and Shift (Alt not) while a project
// is started skip the startup project, the preferences and the libraries; Shift while a project
// is read skips the new-swatch report. Optional: start-up registers the platform's keyboard
// state; the body is the safe answer, no key held.
class HeldKeysSource {
  public:
    virtual ~HeldKeysSource() = default;
    virtual HeldKeys heldKeys() const { return {}; }
};
// The registered source, or the safe answer when none is registered. Main thread.
HeldKeysSource& heldKeysSource();
HeldKeysSource* registeredHeldKeysSource();
void setHeldKeysSource(HeldKeysSource* source);
