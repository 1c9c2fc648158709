#pragma once

// The numbers of the tool shelf's modes and tools, as the views name them (the shelf keeps their
// keywords, LumiToolShelf::toolName).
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

}  // namespace tool_numbers
