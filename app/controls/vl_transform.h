#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/vector3.h"
#include "scene/node_transform.h"
#include "toolkit/controls/vl_cap_ed.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/vl_control.h"

class vlTwirlyPane;

// Shared by every transform control for the run: the lock of the scale's proportions starts in
// the state the last click left it.
bool scaleLockOn();
void setScaleLockOn(bool on);

// Columns of labelled fields for a node transform: optional pivot, position, rotation and scale
// in percent, each with a Reset button, and a lock that keeps the scale's proportions. The
// percent form (image placement) has no Z fields and one rotation angle.
class vlTransform : public vlControl {
  public:
    // Command ids of the children.
    static constexpr int kPivotX = 5, kPivotReset = 8;
    static constexpr int kPositionX = 13, kPositionReset = 16;
    static constexpr int kRotationX = 21, kRotationZ = 23, kRotationReset = 24;
    static constexpr int kLock = 25;
    static constexpr int kScaleX = 30, kScaleReset = 33;

    vlTransform(const vlRect& bounds, vlWindow* parent, int32_t commandId, bool hasPivot,
                bool percentMode);
    ~vlTransform() override;

    void setTransform(const NodeTransform& transform);
    // The first child with the command id (or, for a child of id 0, the window id).
    vlWindow* findChild(int id) const;
    // The edit field of a labelled field by its command id; null when there is none.
    vlEditField* fieldOf(int id) const;
    bool isLockDown() const { return lockDown_; }
    vlPictureButton* lockButton() const { return lockButton_; }
    const Vector3& lockReference() const { return lockReference_; }
    bool percentMode() const { return percentMode_; }

    NodeTransform transform{"trs", "xyz"};

    std::string className() const override { return "vlTransform"; }
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    void setBackgroundColor(const vlColor& color, bool all) override;
    void resetFields() override {}
    bool onMouseDown(vlEvent&) override { return true; }
    bool onMouseUp(vlEvent&) override { return true; }
    bool onMouseMove(vlEvent&) override { return true; }

  private:
    void addColumn(const char* title, const char* tooltip, int titleX, int fieldsX, int firstId,
                   double value, double step, double bigStep, int resetId, int resetY,
                   const char* resetTooltip);
    void setFields(int firstId, double x, double y, double z);
    void scaleEdit(int axis, double v, int32_t value);

    bool percentMode_ = false;
    bool lockDown_ = true;
    bool lockCaptured_ = false;
    Vector3 lockReference_{1, 1, 1};
    std::vector<std::unique_ptr<vlWindow>> children_;
    vlPictureButton* lockButton_ = nullptr;
};

// Height 85 in percent form, else 105; the caller owns it.
vlTransform* makeTransform(vlWindow* parent, int x, int y, int width, int32_t commandId,
                           bool hasPivot, bool percentMode);
// A transform made in a pane's contents in the contents' colour; the pane keeps it.
vlTransform* addTransform(vlTwirlyPane& pane, int x, int y, int width, int32_t commandId,
                          bool hasPivot, bool percentMode);
