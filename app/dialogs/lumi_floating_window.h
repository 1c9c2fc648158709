#pragma once

#include <cstdint>

#include "toolkit/vl_window.h"

// A notice without caption or border that stays above the program's windows while a long task
// runs ("Preparing Font List..."). Its picture carries the notice; where the program has no
// bitmap of that id, the notice's text is drawn into a picture of its own. The opener paints it
// at once (showNow), does its work, then hides and deletes it.
class LumiFloatingWindow : public vlWindow {
  public:
    // rect: position and size of the notice's picture; name: the notice's text.
    LumiFloatingWindow(const vlRect& rect, const char* name, int32_t bitmapId);
    ~LumiFloatingWindow() override;

    // Paints the notice now, before the work that follows keeps the loop from painting.
    void showNow();

    std::string className() const override { return "LumiFloatingWindow"; }
    bool draw(vlEvent& event) override;
};
