#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/command_enabler.h"
#include "core/name_handle.h"
#include "toolkit/vl_panel.h"

class SceneX;

// The node flags a view set keeps for each member: visibility, lock, drawing-window visibility,
// 2D editor solo and ghost, and an open hierarchy.
inline constexpr uint32_t kViewSetFlagMask = 0x10 | 0x80 | 0x100 | 0x200 | 0x400 | 0x1000;
inline constexpr int kViewSetCount = 8;

class LumiViewSetFlat;

// A view set in the scene's terms: member name handles (which follow renames) and their flags.
class LumiViewSet : public CommandEnabler {
  public:
    LumiViewSet();
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "LumiViewSet"; }

    void clear();
    // A name and at least one item.
    bool isFilled() const { return !name.empty() && !items.empty(); }
    void addItem(const NameHandle& handle, int flags);
    int itemCount() const { return static_cast<int>(items.size()); }
    NameHandle itemHandle(int i) const;
    int itemFlags(int i) const;
    // The flat set's names interned in the scene (members that do not exist yet resolve later).
    void assignFromFlat(const LumiViewSetFlat& flat, SceneX* scene);

    std::string name;
    std::vector<NameHandle> items;
    std::vector<int> flags;
    // Where "SetItem" lines intern their names while the set is read.
    SceneX* readScene = nullptr;
};

// A view set in plain text terms, as the panel's saved state holds it.
class LumiViewSetFlat : public CommandEnabler {
  public:
    LumiViewSetFlat();
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "LumiViewSetFlat"; }

    void clear();
    void assignFrom(const LumiViewSet& set);

    std::string name;
    std::vector<std::string> items;
    std::vector<int> flags;
};

// The Object List panel's saved state: preview height, tool-shelf mode and tool, view quality,
// auto-fit and the eight view sets (the sets in project files only).
class LumiObjectListPanelUIState : public vlUIState {
  public:
    static constexpr int kDefaultPreviewHeight = 185;

    LumiObjectListPanelUIState();
    ~LumiObjectListPanelUIState() override;
    static std::unique_ptr<LumiObjectListPanelUIState> create();

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "LumiObjectListPanelUIState"; }

    int previewHeight = kDefaultPreviewHeight;
    int mode = 0;
    int tool = 4;
    int viewQuality = 2;
    bool autoFit = true;
    std::vector<std::unique_ptr<LumiViewSetFlat>> viewSets;
    // The view sets are written only into projects; the preference file sets this off.
    bool writeViewSets = true;

    void setViewSetCount(int n);
};
