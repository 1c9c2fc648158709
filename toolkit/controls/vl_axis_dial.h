#pragma once

#include <array>
#include <memory>
#include <string>

#include "core/vector3.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_pointer_drag.h"
#include "toolkit/vl_control.h"

// What the trackball of rotations and the cube of scale factors share: three values, one per
// axis, dragged on a picture from the part under the press, with up to three fields showing and
// taking them; a double click restores the constructed values, tab focus walks the fields.
class vlAxisDial : public vlControl {
  public:
    static constexpr int kNone = 0;
    static constexpr int kXPart = 2;
    static constexpr int kYPart = 3;
    static constexpr int kZPart = 4;

    vlAxisDial(const char* name, const vlRect& bounds, vlWindow* parent, int32_t commandId,
               double x, double y, double z);
    ~vlAxisDial() override;

    virtual void focusFirstField();
    virtual double x() const { return current_[0]; }
    virtual double y() const { return current_[1]; }
    virtual double z() const { return current_[2]; }
    virtual Vector3 values(Vector3* out) const;
    virtual void setX(double v) { setValue(0, v); }
    virtual void setY(double v) { setValue(1, v); }
    virtual void setZ(double v) { setValue(2, v); }
    virtual void setValues(double x, double y, double z);
    virtual int activePart() const { return dragPart_; }
    // The part under the pointer's last place.
    virtual int partUnderPointer() const = 0;
    vlEditField* field(int axis) const { return fields_[static_cast<size_t>(axis)].get(); }

    void resetFields() override;
    bool onDoubleClick(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool acceptTabFocus() override;
    bool acceptBackTabFocus() override;

  protected:
    // Makes the field of `axis` at `where`, reporting as `commandId`.
    void makeField(int axis, const vlRect& where, int32_t commandId);
    // Shows the values in the fields, except one being typed in.
    void writeFields();
    // Follows the pointer of a move; false when the control is not being dragged.
    bool followDrag(vlEvent& event);

    std::array<std::unique_ptr<vlEditField>, 3> fields_;
    std::array<std::string, 3> shown_;
    std::array<double, 3> defaults_{};
    std::array<double, 3> current_{};
    // The values at the press, and the pointer's place then and now.
    std::array<double, 3> start_{};
    vlPointerDrag drag_;
    int dragPart_ = kNone;

  private:
    void setValue(int axis, double v);
};
