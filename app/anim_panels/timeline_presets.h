#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class vlButton;
class vlMenu;

// The timeline panel's animation preset menus ("Object Animations", "Camera Animations") and
// their TRY buttons: ids, texts, the order TRY walks, and the state the panel keeps for them.
namespace timeline_presets {

constexpr int32_t kObjectMenuId = 10323;
constexpr int32_t kObjectTryId = 10324;
constexpr int32_t kCameraMenuId = 10325;
constexpr int32_t kCameraTryId = 10326;
// Fixed items the menus forward to the panel.
constexpr int32_t kAddPoseItem = 10049;
constexpr int32_t kSetStartItem = 10053;
constexpr int32_t kReverseArchItem = 10054;
constexpr int32_t kSavePresetItem = 10334;
constexpr int32_t kAddCameraTrackValue = 10032;
constexpr int32_t kTrackMenuId = 10029;
constexpr int32_t kPlayWorkAreaId = 10089;
// Listed entries: the first id of each block of 1000 (a block holds no more entries).
constexpr int32_t kApplyBase = 15000;
constexpr int32_t kRenameBase = 16000;
constexpr int32_t kDeleteBase = 17000;
constexpr int32_t kAppendBase = 18000;
constexpr int32_t kSaveIntoBase = 19000;
constexpr int32_t kBlockSize = 1000;
constexpr int32_t kBlocksEnd = 20000;
// Applies remove a track's segments over these frames.
constexpr int kClearLast = 1000000;

inline constexpr const char* kSelectObjectTrack = "\rPlease select an object track first.";
inline constexpr const char* kSelectObjectTrackAgain =
    "\rPlease select an object track and try again.";
inline constexpr const char* kNoAnimationPresets = "\rThere are no animation presets.";
inline constexpr const char* kNoCameraPresets = "\rThere are no camera presets.";
inline constexpr const char* kReplaceQuestion =
    "\rA preset with this name already exists. Replace?";
inline constexpr const char* kAlreadyExists = "\rA preset with this name already exists.";
inline constexpr const char* kStartingPositionsQuestion =
    "\rWould you like to use the current object positions\ras their starting positions for this "
    "preset?";

// The order in which TRY applies a kind's presets: preset indexes and the position of the one
// TRY applies next.
class TryOrder {
  public:
    // Brought up to date with n listed presets. An empty order becomes 0 .. n-1, shuffled (draws
    // of the shared generator seeded with seed) when n > 1, position 0; a shorter one gains the
    // new indexes last, unshuffled; a longer one loses every index n or above, the position
    // following the entries it pointed past.
    void update(int n, int32_t seed);
    // Alt+TRY: two steps back, so that the apply's own step forward lands one before.
    void stepBack();
    // After a successful apply: one step on, back to 0 past the end.
    void advance();
    bool empty() const { return entries_.empty(); }
    int count() const { return static_cast<int>(entries_.size()); }
    int position() const { return position_; }
    void setPosition(int position) { position_ = position; }
    // The index TRY applies next; -1 when the order is empty.
    int32_t next() const;
    const std::vector<int32_t>& entries() const { return entries_; }
    void setEntries(std::vector<int32_t> entries) { entries_ = std::move(entries); }

  private:
    std::vector<int32_t> entries_;
    int position_ = 0;
};

// The questions the preset menus ask; the default asks through the program's dialogs. Tests
// answer them.
class PresetPrompts {
  public:
    virtual ~PresetPrompts() = default;
    // True with a confirmed non-empty text (at most 255 bytes); false leaves the text.
    virtual bool askText(const char* caption, const char* prompt, std::string& text);
    // True for "Yes".
    virtual bool askYesNo(const char* question);
};

// One preset kind's controls and lists. The submenus belong to the menu (its clear deletes
// them); the pointers are the panel's way to them until the next rebuild.
struct PresetKindState {
    std::unique_ptr<vlMenu> menu;
    std::unique_ptr<vlButton> tryButton;
    vlMenu* saveInto = nullptr;  // object kind only
    vlMenu* rename = nullptr;
    vlMenu* remove = nullptr;
    vlMenu* append = nullptr;
    // Entry i belongs to the listed entries kApplyBase + i and the same i of every block.
    std::vector<std::string> paths;
    std::vector<std::string> names;
    // The last applied preset's menu text (empty: none) and path.
    std::string lastText;
    std::string lastPath;
    TryOrder order;
};

// The preset state the timeline panel owns.
struct TimelinePresetState {
    PresetKindState kinds[2];
    // Entry 0 is the object preset folder (a new category goes in it), entry i category i.
    std::vector<std::string> categoryPaths;
    bool playWorkAreaPending = false;
    PresetPrompts defaultPrompts;
    PresetPrompts* prompts = &defaultPrompts;
};

// The folder names of the kinds, which are also the menus' titles.
const char* folderOfKind(int kind);

}  // namespace timeline_presets
