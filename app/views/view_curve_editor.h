#pragma once

#include <memory>

#include "app/views/int_quad.h"

class Camera;

// What a view manipulator needs of the profile curve editor that its owner drives directly for the
// Split tool. The editor lives in the vector views above this library: the start-up unit
// registers its maker; without one (a program without the vector views) a manipulator holds no
// editor and the Split mode only changes the manipulator's own mode.
class ViewCurveEditor {
  public:
    virtual ~ViewCurveEditor() = default;
    virtual void setViewport(Camera* camera, const IntQuad& viewport) = 0;
    // 1 while the Split tool is active; 0 leaves the editor's mode and resets its pick state.
    virtual void setMode(int mode) = 0;

  protected:
    ViewCurveEditor() = default;
    ViewCurveEditor(const ViewCurveEditor&) = default;
    ViewCurveEditor& operator=(const ViewCurveEditor&) = default;
};

using ViewCurveEditorMaker = std::unique_ptr<ViewCurveEditor> (*)(Camera* camera,
                                                                  const IntQuad& viewport);

// The registered maker, or none (optional: no editor). Main thread.
ViewCurveEditorMaker viewCurveEditorMaker();
void setViewCurveEditorMaker(ViewCurveEditorMaker maker);
