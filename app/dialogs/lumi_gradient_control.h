#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/vl_rect.h"
#include "materials/shaders/gradient.h"
#include "toolkit/controls/vl_color_control.h"
#include "toolkit/vl_control.h"

class vlDevice;
class vlPicture;

// The control in which the user edits a gradient's two stop lists: colour stops as markers above
// a bar that shows the gradient as a linear ramp, opacity stops below it. It never owns the
// gradient: every change goes straight into the attached one's stop lists.
//
// Reports to the parent (kind 22, its command id): 1 at the first movement of a drag that hit or
// added a stop, before it is applied (the host's undo checkpoint); 0 after each drag step, each
// operation and a release that changed nothing; 2 at a release that added, moved or removed stops.
class LumiGradient : public vlControl {
  public:
    static constexpr int kReportChangeBegins = 1;
    static constexpr int kReportStep = 0;
    static constexpr int kReportChanged = 2;

    LumiGradient(const vlRect& bounds, vlWindow* parent, int32_t commandId, Gradient* gradient);
    ~LumiGradient() override;
    LumiGradient(const LumiGradient&) = delete;
    LumiGradient& operator=(const LumiGradient&) = delete;

    std::string className() const override { return "LumiGradient"; }
    bool draw(vlEvent& event) override;
    bool onDoubleClick(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    void resetFields() override;

    // The caller keeps the gradient alive while attached and attaches again after replacing it.
    void setGradient(Gradient* gradient);
    Gradient* gradient() const { return gradient_; }

    // The stops the host's colour picker shows: copies of the first selected stop of each row,
    // kept after the selection empties until something replaces them.
    void setCurrentStops(bool hasColor, const ColorStop& colorStop, bool hasOpacity,
                         const ColorStop& opacityStop);
    void getCurrentStops(bool* hasColor, ColorStop* colorStop, bool* hasOpacity,
                         ColorStop* opacityStop) const;
    // Drops the bar picture and copies the first selected stops into the current ones.
    void syncCurrentStops();

    // The keyboard operations the host binds.
    void selectNextStop();
    void selectPreviousStop();
    void deleteSelectedStops();
    void nudgeSelectionRight(double step, bool large);
    void nudgeSelectionLeft(double step, bool large);
    void reverseStops();
    void selectAllStops();

    // Geometry shared by drawing, hit tests and the mouse.
    int barLeft() const { return barLeft_; }
    int barTop() const { return barTop_; }
    int barWidth() const { return barWidth_; }
    int barHeight() const { return barHeight_; }
    int positionToX(double position) const;
    double xToPosition(int x) const;
    // Index of the first stop of the row under the point; -1 when none.
    int hitColorStop(int px, int py) const;
    int hitOpacityStop(int px, int py) const;
    bool colorStopInBand(double position, const vlRect& band) const;
    bool opacityStopInBand(double position, const vlRect& band) const;

    // The bar as last rendered; null until a draw renders it again.
    const vlPicture* barPicture() const { return barPicture_.get(); }
    bool isBanding() const { return banding_; }
    bool isHeldOff() const { return removed_; }

  private:
    void refreshSelection(bool positionsToo);
    void finishOperation(bool sync);
    void buildBarPicture();
    void drawStopMarker(vlDevice& device, int x, int y, const vlColor& color, bool colorRow,
                        bool selected);
    void addStopAt(int x, int y, bool extend);
    void prepareDrag(bool opacityRow, bool alt);
    void dragStep(bool opacityRow, int x, int y);
    void bringBack(bool opacityRow, int x);
    void bandStep(int x, int y);
    void clampPointToClient(int& x, int& y) const;
    int clientRight() const;
    int clientBottom() const;

    Gradient* gradient_ = nullptr;
    std::unique_ptr<vlPicture> barPicture_;
    int barLeft_ = 12;
    int barTop_ = 32;
    int barWidth_ = 0;
    int barHeight_ = 0;
    int pressX_ = 0;
    int pressY_ = 0;
    bool scaleMode_ = false;
    bool hitAtPress_ = false;
    bool changed_ = false;
    bool moved_ = false;
    bool addedAtPress_ = false;
    bool banding_ = false;
    vlRect band_;
    double dragStart_ = 0;
    double pivot_ = 0;
    double span_ = 0;
    // Indices into the gradient's lists, re-found after every sort; -1 when none.
    int colorAnchor_ = -1;
    int opacityAnchor_ = -1;
    bool hasCurrentColor_ = false;
    ColorStop currentColor_;
    bool hasCurrentOpacity_ = false;
    ColorStop currentOpacity_{true};
    bool removed_ = false;
    bool removedAnchorIsColor_ = false;
    std::vector<ColorStop> pressColorStops_;
    std::vector<ColorStop> pressOpacityStops_;
    std::vector<int> selColorIndices_;
    std::vector<double> selColorPositions_;
    std::vector<int> selOpacityIndices_;
    std::vector<double> selOpacityPositions_;
    std::vector<ColorStop> heldColorStops_;
    std::vector<ColorStop> heldOpacityStops_;
    ColorStop heldColorAnchor_;
    ColorStop heldOpacityAnchor_{true};
};
