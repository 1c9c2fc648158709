#pragma once

#include <initializer_list>
#include <memory>

#include "app/controls/lumi_tool_shelf.h"
#include "toolkit/vl_window.h"

// The control galleries show tool shelves as their panels build them.
namespace gallery_tool_shelf {

// A shelf of the buttons of the row (-1 a gap), then in the given mode, tool and sub-tool.
inline std::unique_ptr<vlControl> make(vlWindow* parent, const vlRect& r, bool subTools,
                                       std::initializer_list<int> row, int mode, int tool,
                                       int subTool) {
    auto shelf = std::make_unique<LumiToolShelf>(r, parent, 1, subTools, false, false);
    for (int number : row) {
        if (number < 0) {
            shelf->addSeparator(LumiToolShelf::kSeparatorWidth);
        } else {
            shelf->createButton(number);
        }
    }
    shelf->relayout();
    shelf->selectMode(mode);
    shelf->selectTool(tool, subTool, false);
    return shelf;
}

// The 3D Preview panel's row.
constexpr std::initializer_list<int> kPreviewRow = {0,  3,  1, -1, 4,  5,  6,  8,  11,
                                                    -1, 13, 9, -1, 20, -1, 26, -1, 32};

}  // namespace gallery_tool_shelf
