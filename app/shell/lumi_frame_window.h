#pragma once

#include <vector>

#include "toolkit/controls/vl_workspace_frame_window.h"

class CompositeCurve2;
class Object;
class SceneX;

// The document window that holds the panel layout: the fall-back target of Cut, Copy, Paste and
// Duplicate, and the keeper of every keyboard shortcut that is not an accelerator of the menu
// bar. While it lives it owns the alert boxes that name no owner; its destruction saves the
// preferences and ends the main loop. Its bottom bar offers the workspaces.
class LumiFrameWindow : public vlWorkspaceFrameWindow {
  public:
    LumiFrameWindow(const vlRect& bounds, vlWindow* parent, const char* name, bool showTopBar,
                    bool popup, vlWorkspaceManager* manager = nullptr,
                    vlWorkspacePrompts* prompts = nullptr, vlFrameTree* initialTree = nullptr);
    ~LumiFrameWindow() override;
    std::string className() const override { return "LumiFrameWindow"; }

    bool onCommand(vlEvent& event) override;
    bool onDestroy(vlEvent& event) override;
    void onKillFocus() override {}
    bool onKeyDown(vlEvent& event) override;
    bool onKeyUp(vlEvent& event) override;
    bool handlesEditCommands() override { return true; }
    bool hasSelection() override;
    bool canPaste() override;
    // Cut deletes the selection only when the copy took it.
    bool cut() override;
    // True when the selection went into the clipboard; false (with a beep or the message) when
    // it did not.
    bool copy() override;
    bool paste(int32_t offset, int32_t newLayer) override;
    bool duplicate() override { return duplicate(1); }
    bool duplicate(int offset);

    // The single-key rules (viewer modes and tools, Alt with the timeline's segments); whether
    // the key was used.
    bool handleSingleKey(uint32_t key, bool shift, bool alt);

    // Whether the first curve paste without an offset still asks (once per run).
    static bool curvePasteWarningOn();
    static void setCurvePasteWarning(bool on);

  private:
    bool controlKey(uint32_t key, bool shift, bool alt);
    // The back-quote key: the frame under the pointer fills the window, or the layout returns.
    void toggleFrameUnderPointer();
    void pasteCurves(Object* target, const std::vector<CompositeCurve2>& shapes, bool offset);

    plat::Window previousAlertOwner_ = nullptr;
    class LumiFrameManager* frameManager_ = nullptr;  // the manager that made it, or none
};

inline constexpr char kCannotCopyTracks[] =
    "\rYou cannot copy Tracks. To duplicate a Track, select the track and then choose the Edit> "
    "Duplicate menu item.";
inline constexpr char kCannotDuplicateSets[] =
    "\rYou cannot duplicate Sets, but the contents of this one have been copied.\r\rSelect a Set "
    "and then choose\rEdit> Paste or type Ctrl+V.";
inline constexpr char kCurvePasteQuestion[] =
    "Pasting a curve directly on top of another curve without an offset may cause "
    "problems.\r\rWould you like to paste with a small offset or cancel the paste?";
