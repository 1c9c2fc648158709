#pragma once

#include <string_view>

// The numbers of the tool shelf's modes, tools and sub-tools, and the keywords saved records
// carry for them.
namespace tool_numbers {

enum Mode : int { kCameraMode = 0, kObjectMode = 1, kSetMode = 2, kLightMode = 3 };
enum Tool : int {
    kTumble = 4,
    kRoll = 5,
    kTrack = 6,
    kHand = 7,
    kDolly = 8,
    kZoom = 9,
    kZoomOut = 10,
    kScale = 11,
    kPick = 12,
    kArrow = 13,
    kPen = 14,
    kPencil = 15,
    kCorner = 16,
    kShape = 17,
    kText = 18,
    kSplit = 19,
};

// The keyword of a number ("Camera", "Tumble", "SplitSub" …), or "" for a number that has none.
const char* toolName(int number);
// The number of a keyword; 0 for an unknown keyword.
int toolIndex(std::string_view keyword);

}  // namespace tool_numbers
