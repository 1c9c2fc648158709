/*
 * Holds plain data describing controls: vlParam carries the identity and flags, and subclasses add
 * the settings of one sort of control. The setters store what they are given without checking it
 * or notifying anyone, so code that shows a parameter has to read the values back itself. The last
 * two subclasses also produce things on request, a picture from a resource id and a window from a
 * factory.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/vl_rect.h"
#include "toolkit/vl_picture.h"

// A forward declaration is enough, since the window is only passed around by pointer here.
class vlWindow;

// A description of one editable parameter (a slider value, a check box, a menu choice, an image,
// a colour, a group or a custom control) by name, id, flags and its own settings, from which a
// panel can be built.
class vlParam {
  public:
    vlParam(std::string_view paramName, int32_t paramId)
        : id(paramId), id2(paramId), name(paramName) {}
    virtual ~vlParam() = default;

    // Every subclass in this header returns 0, so the result cannot tell a slider from a menu.
    virtual int kind(int) const = 0;
    virtual void attach(void*, void*) {}
    void setFlag1(bool v) { flag1 = v; }
    void setFlag2(bool v) { flag2 = v; }
    void setFlag3(bool v) { flag3 = v; }

    int32_t id;
    // Starts equal to id and can then be changed on its own.
    int32_t id2;
    std::string name;
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = true;
};

class vlSliderParam : public vlParam {
  public:
    using vlParam::vlParam;
    int kind(int) const override { return 0; }
    // Neither the order of the limits nor the present value is checked: a value of 50 stays 50
    // after the maximum becomes 10.
    void setLimits(double lo, double hi, double softLo, double softHi) {
        minimum = lo, maximum = hi, softMinimum = softLo, softMaximum = softHi;
    }
    void setDecimals(int32_t d) { decimals = d; }
    void setValue(double v) { value_ = v; }
    double value() const { return value_; }

    double minimum = 0, maximum = 100, softMinimum = 0, softMaximum = 100;
    int32_t decimals = 0;

  private:
    double value_ = 0;
};

class vlCheckboxParam : public vlParam {
  public:
    using vlParam::vlParam;
    int kind(int) const override { return 0; }
    void setChecked(bool v) { checked_ = v; }
    bool checked() const { return checked_; }

  private:
    bool checked_ = false;
};

class vlMenuParam : public vlParam {
  public:
    using vlParam::vlParam;
    int kind(int) const override { return 0; }
    void appendItem(std::string_view item) { items_.emplace_back(item); }
    const std::vector<std::string>& items() const { return items_; }
    // The index is not checked against items(), and a menu without items still reports 0 at first,
    // so test the range before using it.
    void setSelected(int32_t i) { selected_ = i; }
    int32_t selected() const { return selected_; }

  private:
    std::vector<std::string> items_;
    int32_t selected_ = 0;
};

class vlImageParam : public vlParam {
  public:
    using vlParam::vlParam;
    int kind(int) const override { return 0; }
};

class vlColorParam : public vlParam {
  public:
    using vlParam::vlParam;
    int kind(int) const override { return 0; }
    void setColor(float r, float g, float b, float a) {
        color[0] = r, color[1] = g, color[2] = b, color[3] = a;
    }
    // The caller provides room for four floats, filled in the order red, green, blue, alpha.
    void getColor(float out[4]) const {
        for (int i = 0; i < 4; ++i)
            out[i] = color[i];
    }
    float color[4] = {1, 1, 1, 1};
};

class vlGroupParam : public vlParam {
  public:
    using vlParam::vlParam;
    int kind(int) const override { return 0; }
    void setOpen(bool v) { open = v; }
    void setFlag(bool v) { flag = v; }
    bool open = true;
    bool flag = false;
};

class vlCustomUIParam : public vlParam {
  public:
    using vlParam::vlParam;
    int kind(int) const override { return 0; }
    void setValues(int32_t a, int32_t b) { value1 = a, value2 = b; }
    void setValue3(int32_t c) { value3 = c; }
    virtual int customA() { return 0; }
    virtual int customB() { return 0; }
    int32_t value1 = 0, value2 = 0, value3 = 0;
};

class vlPictureButtonParam : public vlCustomUIParam {
  public:
    using vlCustomUIParam::vlCustomUIParam;
    void setImageName(std::string_view n) { imageName = n; }
    // Call this before the first image(): the picture made there is kept, and a later id does not
    // replace it.
    void setResourceId(int32_t resource) { resourceId = resource; }
    // The button's picture, made from the bitmap resource on first use.
    virtual const vlPicture* image();
    std::string imageName;
    int32_t resourceId = 0;

  private:
    // Holding the picture in a unique_ptr also means that the parameter cannot be copied.
    std::unique_ptr<vlPicture> image_;
};

class vlWindowParam : public vlCustomUIParam {
  public:
    using Factory = std::function<vlWindow*(vlWindow* owner, int32_t a, int32_t b)>;
    using vlCustomUIParam::vlCustomUIParam;
    void setFactory(Factory f) { factory = std::move(f); }
    void setWindow(vlWindow* w) { window_ = w; }
    virtual vlWindow* window() { return window_; }
    // Makes the window through the factory, when there is one.
    vlWindow* makeWindow(vlWindow* owner, int32_t a, int32_t b);
    Factory factory;
    int32_t extra[3] = {0, 0, 0};

  private:
    // Not owned: this class never deletes the window, so whoever destroys it should also clear the
    // pointer with setWindow.
    vlWindow* window_ = nullptr;
};
