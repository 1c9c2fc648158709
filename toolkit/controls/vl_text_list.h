#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/vl_control.h"

class vlScrollbar;

// A read-only view of text lines in rows of 17 pixels, with its own vertical bar (the line in the
// top row) and horizontal bar (the shift left in pixels). A paint draws only the rows in view.
class vlTextList : public vlControl {
  public:
    static constexpr int kRowHeight = 17;

    vlTextList(const vlRect& bounds, vlWindow* parent, int32_t commandId,
               const std::vector<std::string>& lines);
    ~vlTextList() override;

    // The rows a client height shows.
    int rowsInView() const;
    const std::vector<std::string>& lines() const { return lines_; }
    int maxLineWidth() const { return maxLineWidth_; }
    int visibleLines() const { return visibleLines_; }
    vlScrollbar* verticalBar() const { return verticalBar_.get(); }
    vlScrollbar* horizontalBar() const { return horizontalBar_.get(); }

    std::string className() const override { return "vlTextList"; }
    void setBounds(const vlRect& bounds) override;
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    bool onMouseWheel(double dx, float dy) override;
    bool onKeyDown(vlEvent&) override { return true; }

  private:
    std::unique_ptr<vlScrollbar> verticalBar_;
    std::unique_ptr<vlScrollbar> horizontalBar_;
    std::vector<std::string> lines_;
    int maxLineWidth_ = 0;
    int visibleLines_ = 0;
};
