#pragma once

// Whether the program is busy with work that runs outside the views (a frame rendered to a file,
// an animation preset being applied): the views then show the offline frame. The project library
// implements it over the scene manager and the start-up unit installs it; without one nothing is
// offline.
class ViewOfflineState {
  public:
    virtual ~ViewOfflineState() = default;

    virtual bool offline() const = 0;

  protected:
    ViewOfflineState() = default;
    ViewOfflineState(const ViewOfflineState&) = default;
    ViewOfflineState& operator=(const ViewOfflineState&) = default;
};

// The installed state, or none. Main thread.
ViewOfflineState* viewOfflineState();
void setViewOfflineState(ViewOfflineState* state);
// The installed state's answer; false without one.
bool offlineOperationRunning();
