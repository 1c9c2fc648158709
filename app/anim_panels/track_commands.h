#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class AnimTrackSegment;
struct Matrix4;
class LumiTrackManager;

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
// The panel's own "Set Warp Target" command, and "Reverse Arch Direction".
constexpr int32_t kSetWarpTarget = 10329;
constexpr int32_t kReverseArch = 10054;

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
inline constexpr const char* kScrapMismatch =
    "The items in the scrap do not match the items selected, therefore some items were not "
    "pasted.";

// The inverse of a warp target; the identity for a singular one.
Matrix4 inverseOrIdentity(const Matrix4& m);

// The timeline's copied segments: full copies of the selected segments with the kind of track
// each came from. The program's object scrap lists them while their owner keeps them.
class SegmentScrap {
  public:
    SegmentScrap() = default;
    SegmentScrap(const SegmentScrap&) = delete;
    SegmentScrap& operator=(const SegmentScrap&) = delete;
    // Takes its copies out of the object scrap when it still lists them.
    ~SegmentScrap();

    // The selected segments of every row, rows top to bottom and bars left to right, copied
    // into the scrap: false (the scrap unchanged) when none is selected.
    bool copySelected(LumiTrackManager& manager);
    // The scrap holds copies.
    bool canPaste() const;
    // The settings of the copies go onto the selected segments in order, their timing kept; a
    // copy of another track kind or segment kind, or a count that differs, gives the mismatch
    // notice and leaves that segment and the rest unchanged. One undo level before the first
    // change. False without copies, or (with a beep) without a selected segment.
    bool pasteOntoSelected(LumiTrackManager& manager);

  private:
    void forgetCopiesInObjectScrap();
    std::vector<std::unique_ptr<AnimTrackSegment>> copies_;
    std::vector<int> kinds_;
};

}  // namespace track_commands
