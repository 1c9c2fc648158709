#pragma once

#include <vector>

class SceneMember;

// The panels of the frame window by number, as the project commands and undo reach them. The
// interface registers each panel it builds; a panel that is not built is skipped.

// Panel numbers of the frame window.
enum PanelNumber : int {
    kOutputPanel = 0,
    kPreviewPanel = 1,
    kTimelinePanel = 2,
    kAnimationControlsPanel = 3,
    kObjectControlsPanel = 4,
    kObjectStyleSwatchesPanel = 5,
    kMaterialEditorPanel = 6,
    kMaterialDocksPanel = 7,
    kLightEditorPanel = 9,
    kLightStylePanel = 10,
    kLightingStylePanel = 11,
    kMaterialSplitsPanel = 12,
    kForcesPanel = 13,
    kObjectDrawingPanel = 14,
    kObjectListPanel = 15,
    kBatchRenderPanel = 16,
};

// What a refresh asks of a panel; each panel does the steps that apply to it.
enum class PanelStep {
    refresh,        // redraw from the scene (argument: the refresh flag)
    update,         // the panel's update operation (argument: its flag)
    reloadEdited,   // Material Editor / Light Editor: show the edited material or light again
    resetView,      // Object Drawing: reset and redraw its 2D view
    rebuildLayers,  // Object List: rebuild its layer rows (argument: the flag)
    showFrame,      // Timeline: show the current frame (argument: the flag); Object Controls:
                    // its transform fields at the current frame
    setStyle,       // Material Splits / Object Drawing: show the object manager's current style
    refreshTools,   // Object Drawing: refresh its tools for the current style
    reset,          // Light Editor: forget the light it shows and start afresh; Timeline: its
                    // playback and last applied presets
    dropEdited,     // Material Editor: let go of the swatch it edits
    rebuildBins,    // Object Style Swatches: lay its bins out again
    clearContents,  // Object List / Object Drawing: show nothing (argument: the flag)
    // Object List: refit its preview after an edit, when its Auto-Fit is on (argument 0) or
    // always (1)
    refitPreview,
    aimLight,     // 3D Preview: the views aim the Light Editor's light (argument: its index)
    holdDrawing,  // 3D Preview: its main view stops drawing the scene (1) or draws it again (0)
    // Object Style Swatches: the swatch of the object manager's current extrusion style shows
    // that style again (a bevel or its materials were edited)
    refreshStyleSwatch,
};

class ProjectPanel {
  public:
    virtual ~ProjectPanel() = default;
    virtual void run(PanelStep step, int argument) = 0;
    virtual bool isHidden() const { return false; }
    // The 3D Preview: its background chooser holds an image.
    virtual bool hasBackgroundImage() const { return false; }
    // The Material Editor: the Delete and Backspace keys, which it takes when something of its
    // own is selected (deleted, or a beep); false leaves them to the objects.
    virtual bool takeDeleteKey() { return false; }
    // The Object List: the members of its layer rows, top to bottom; false while it has none.
    virtual bool layerRowMembers(std::vector<SceneMember*>&) const { return false; }
    // The 3D Preview: its first view's background colour (red, green, blue, alpha).
    virtual bool viewBackgroundColor(float[4]) const { return false; }
};

// The panel of that number, or none when it is not built.
ProjectPanel* projectPanel(int number);
// Registers (or, with none, removes) the panel of that number; not owned.
void registerProjectPanel(int number, ProjectPanel* panel);
