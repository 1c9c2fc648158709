#pragma once

// The views' camera manager (the start-up registers the program's). Optional: without one the
// safe answer is to leave every view's camera where it is.
class CameraViewService {
  public:
    virtual ~CameraViewService() = default;

    // Puts the current view's camera back at its recorded view.
    virtual void restoreCurrentView() = 0;
    // Forgets the recorded current view.
    virtual void resetCurrentView() {}
    // Points the current camera at the standard view of the view menu index (0-10).
    virtual void setCameraView(int /*view*/) {}

  protected:
    CameraViewService() = default;
    CameraViewService(const CameraViewService&) = default;
    CameraViewService& operator=(const CameraViewService&) = default;
};

// The registered camera manager, or none. Main thread.
CameraViewService* cameraViewService();
void setCameraViewService(CameraViewService* service);
