/*
 * Passes the vector views' tool, sub-tool and cursor requests on to the shelf and keeps no copy of
 * its state.
 */
#include "app/vector/tool_shelf_vector_tools.h"

#include <cmath>

#include "app/controls/lumi_tool_shelf.h"
#include "app/controls/vl_picture_slider.h"

int ToolShelfVectorTools::tool() const {
    return shelf_.currentTool();
}

int ToolShelfVectorTools::subTool() const {
    return shelf_.currentSubTool();
}

bool ToolShelfVectorTools::selectTool(int tool, int subTool, bool notify) {
    return shelf_.selectTool(tool, subTool, notify);
}

void ToolShelfVectorTools::setCursor(int tool, int subTool) {
    shelf_.updateCursor(tool, subTool);
}

int ToolShelfVectorTools::pencilTightness() const {
    // The cast gives null both for a missing button and for one that is not a slider.
    const auto* slider = dynamic_cast<const vlPictureSlider*>(shelf_.findSubToolButton(50));
    return slider != nullptr ? static_cast<int>(std::lround(slider->value())) : 50;
}
