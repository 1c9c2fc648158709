#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "materials/shaders/gradient.h"

// The gradient editor's undo history: whole copies of the gradient, type and blending included,
// at most 20 levels. Each gradient shader keeps its own history for the program run, so that undo
// never brings another shader's gradient into the one being edited.
class GradientUndoHistory {
  public:
    static constexpr int kMaxLevels = 20;

    // Records the gradient before a change: the levels redo could reach are dropped, and the
    // oldest when the list is full.
    void push(const Gradient& gradient);
    // Swaps the gradient with the current level and steps back; false when there is none.
    bool undo(Gradient& gradient);
    // Swaps it with the level after the current one and steps forward; false at the last level.
    bool redo(Gradient& gradient);
    void clear();

    int count() const { return static_cast<int>(levels_.size()); }
    // The level undo restores next; -1 when none.
    int current() const { return current_; }
    const Gradient& level(int index) const { return *levels_[static_cast<size_t>(index)]; }

  private:
    std::vector<std::unique_ptr<Gradient>> levels_;
    int current_ = -1;
};

class GradientUnit;

// Where the editor's 176 x 142 preview frames the gradient: zoom in percent (its scale limited to
// 0.05 to 4), angle in degrees. Writes the framing fields of the edited unit.
void applyGradientPreviewFraming(GradientUnit& unit, double zoom, double angle);

// The preview drags: Alt changes the zoom by the horizontal distance (5 to 400); Control turns
// the angle towards the pointer, measured about the preview's centre.
double gradientPreviewZoom(double pressZoom, int pressX, int x);
double gradientPreviewAngle(int type, int centreX, int centreY, int x, int y);
