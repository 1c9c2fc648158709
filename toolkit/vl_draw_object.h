#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/vl_color.h"
#include "core/vl_point.h"
#include "platform/draw/canvas.h"

class vlDevice;

// What a drawing object puts into a device's slot: a pen, a brush or a font.
struct vlGdiObject {
    enum Kind { kPen, kBrush, kFont };
    Kind kind = kPen;
    plat::Rgb color;
    int width = 1;
    plat::FontChoice font;
};

// A pen, brush or font selected into a device for one drawing pass; it puts the device's
// previous object of its kind back when it goes.
class vlDrawingItem {
  public:
    vlDrawingItem() = default;
    vlDrawingItem(const vlDrawingItem&) = delete;
    vlDrawingItem& operator=(const vlDrawingItem&) = delete;
    virtual ~vlDrawingItem();
    virtual void select(vlDevice* device);
    virtual void deselect();
    virtual void forget();
    const vlGdiObject* handle() const { return handle_.get(); }
    // False once the object's drawing item has gone.
    static bool isLiveObject(const vlGdiObject* object);

  protected:
    void makeHandle();
    std::unique_ptr<vlGdiObject> handle_;
    const vlGdiObject* previousObject_ = nullptr;
    vlDevice* device_ = nullptr;
};

// A GDI colour from a colour: the high byte of each 16-bit channel.
plat::Rgb rgbOf(const vlColor& color);

class vlPen : public vlDrawingItem {
  public:
    // A null colour gives black.
    vlPen(int width, const vlColor* color);
    ~vlPen() override = default;
    void forget() override {}
};

class vlFont : public vlDrawingItem {
  public:
    // The standard interface fonts 0 to 3: Arial 11, 11 bold, 14, 14 bold. Other styles give
    // style 0.
    explicit vlFont(int style);
    vlFont(const char* face, int height, bool bold, bool italic);
    vlFont(int ignoredA, int ignoredB, int height, const char* face);
    ~vlFont() override = default;
    void select(vlDevice* device) override;
    void forget() override {}
    const std::string& faceName() const { return faceName_; }
    int height() const { return height_; }
    bool bold() const { return bold_; }

  private:
    void make(const char* face, int height, bool bold, bool italic);
    // Only the standard interface fonts carry a face name here (their text is anti-aliased
    // and laid out by the device's own text path).
    std::string faceName_;
    int height_ = 0;
    bool bold_ = false;
};

class vlBrush : public vlDrawingItem {
  public:
    explicit vlBrush(const vlColor& color);
    // Three 16-bit channels.
    vlBrush(int32_t red, int32_t green, int32_t blue);
    ~vlBrush() override = default;
    void select(vlDevice* device) override;
    void forget() override {}
    int32_t red() const { return red_; }
    int32_t green() const { return green_; }
    int32_t blue() const { return blue_; }
    plat::Rgb rgb() const {
        return {static_cast<uint8_t>(red_), static_cast<uint8_t>(green_),
                static_cast<uint8_t>(blue_)};
    }

  private:
    int32_t red_ = 0;
    int32_t green_ = 0;
    int32_t blue_ = 0;
};

// A polygon region (even-odd fill) for the device's region operations.
class vlRegion {
  public:
    vlRegion(const vlPoint* points, int count);
    virtual ~vlRegion() = default;
    virtual void forget() { points_.reset(); }
    const int* points() const { return points_.get(); }
    int count() const { return points_ ? count_ : 0; }

  private:
    std::unique_ptr<int[]> points_;
    int count_ = 0;
};
