#pragma once

#include "toolkit/vl_control.h"

// What panels need of a scroll bar. The scroll bar control itself is built with the other
// controls and installs its maker; without one, panels lay out their content with no bars.
class vlScrollbarBase : public vlControl {
  public:
    using vlControl::vlControl;
    ~vlScrollbarBase() override = default;
    virtual void set(int minimum, int maximum, int position) = 0;
    virtual void setPosition(int position) = 0;
    virtual int position() const = 0;
    virtual int maximum() const = 0;
    // By single steps and by pages.
    virtual void moveBy(int steps) = 0;
    virtual void stepBy(int pages) = 0;
    virtual void setPageStep(int step) = 0;
};

using ScrollbarMaker = vlScrollbarBase* (*)(const vlRect& bounds, vlWindow* parent, bool horizontal,
                                            int commandId, int minimum, int maximum, int position);
void setScrollbarMaker(ScrollbarMaker maker);
ScrollbarMaker scrollbarMaker();
