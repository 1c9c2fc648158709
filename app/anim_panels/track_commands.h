#pragma once

#include <cstdint>

// The Track Commands menu of the timeline panel: its command id and the ids of its items. Rows
// of the two submenus take the base plus their row index, valid until the rows change.
namespace track_commands {

constexpr int32_t kMenuId = 10029;
constexpr int32_t kAddCameraTrack = 10032;
constexpr int32_t kAddLightTrack = 10033;
constexpr int32_t kAddWarpTrack = 10034;
constexpr int32_t kNewObjectTrack = 10036;
constexpr int32_t kDuplicateTrack = 10037;
constexpr int32_t kResetTrack = 10038;
constexpr int32_t kDeleteTrack = 10039;
constexpr int32_t kAllTracks = 10040;
constexpr int32_t kFlipSelectedSegments = 10041;
constexpr int32_t kMoveToRowBase = 11000;
constexpr int32_t kSelectRowBase = 12000;
// Sent by the Animation Controls panel.
constexpr int32_t kConvertTrack = 10072;
// The panel's own "Set Warp Target" command.
constexpr int32_t kSetWarpTarget = 10329;

// Refusals the commands show.
inline constexpr const char* kOneCameraTrack = "\rOnly one camera track is allowed.";
inline constexpr const char* kWarpNeedsObjectTrack =
    "\rWarp Tracks are added to Object Tracks.\r\rSelect an Object Track and try again.";
inline constexpr const char* kFragmentedObjects =
    "\rFragmented objects cannot be moved to a new track.\r\rTurn off Fragmentation before using "
    "this command.";
inline constexpr const char* kSelectObjectsFirst =
    "\rFirst select some (non-track) objects, then use this command.";
inline constexpr const char* kIndividualTextObjects =
    "\rIndividual text objects cannot be moved to other tracks.";
inline constexpr const char* kSelectObjectTrackFirst = "\rPlease select an object track first.";

}  // namespace track_commands
