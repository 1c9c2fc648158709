#pragma once

#include <cstdint>

// The panels of the frame window by number: titles, content sizes and scroll bars, and the
// order of the Panel menu.
struct FramePanelInfo {
    const char* title;
    int32_t contentWidth;  // 0 x 0 for panels that size themselves
    int32_t contentHeight;
    bool horizontalBar;
    bool verticalBar;
    bool reserved;  // no panel is ever made under this number
};

inline constexpr int kFramePanelCount = 17;

inline constexpr FramePanelInfo kFramePanels[kFramePanelCount] = {
    {"Output", 0, 0, false, false, false},
    {"3D Preview", 0, 0, false, false, false},
    {"Animation Timeline", 975, 400, false, false, false},
    {"Animation Controls", 0, 0, false, false, false},
    {"Object Controls", 336, 520, true, true, false},
    {"Object Style Swatches", 316, 415, false, false, false},
    {"Material Editor", 358, 270, true, true, false},
    {"Material Docks", 302, 160, true, true, false},
    {"Material Swatches", 316, 415, false, false, false},
    {"Light Editor", 360, 410, true, true, false},
    {"Light Swatches", 316, 415, false, false, false},
    {"Lighting Style Swatches", 316, 415, false, false, false},
    {"Material Splits", 0, 0, false, false, false},
    {"Forces", 180, 355, true, true, false},
    {"Object Drawing", 350, 300, false, false, false},
    {"Object List", 300, 300, false, false, false},
    {"Batch Project Rendering", 0, 0, false, false, false},
};

// The Panel menu's panels in menu order; item i has command id kFirstPanelCommand + i.
inline constexpr int32_t kMenuPanels[] = {0, 1, 15, 4, 14, 5, 6, 7, 12, 8, 9, 10, 11, 3, 16, 13};
inline constexpr int kMenuPanelCount = static_cast<int>(sizeof(kMenuPanels) / sizeof(int32_t));
inline constexpr int kFirstPanelCommand = 4001;
// Panels made but not listed in the Panel menu.
inline constexpr int32_t kExtraPanels[] = {2};
