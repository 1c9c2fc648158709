#pragma once

class LumiSceneView;

// What the 3D Preview panel's Render Test asks of the Output panel, which lives above the views:
// render one frame of the scene as the viewport shows it, at the current frame. The start-up
// unit registers the Output panel's answer; without one Render Test renders nothing.
class RenderTestService {
  public:
    virtual ~RenderTestService() = default;
    virtual void renderViewport(LumiSceneView& viewport) = 0;

  protected:
    RenderTestService() = default;
    RenderTestService(const RenderTestService&) = default;
    RenderTestService& operator=(const RenderTestService&) = default;
};

// The registered service, or none (optional). Main thread.
RenderTestService* renderTestService();
void setRenderTestService(RenderTestService* service);
