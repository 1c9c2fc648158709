#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/anim_panels/render_queue_row.h"
#include "toolkit/vl_panel.h"

class LumiLayer;
class LumiLayerList;
class RenderItemUnit;
class vlButton;

// Batch Project Rendering (docked panel 16): the batch render queue as rows, the projects added
// from disk or the open project with their output, and "Render Projects", which renders every
// queued project in turn, keeps each entry's status and the queue file up to date, and opens the
// user's own project again afterwards.
class LumiRenderPanel : public vlPanelChild, public RenderQueueOwner {
  public:
    static constexpr int32_t kRenderButton = 1;
    static constexpr int32_t kList = 2;
    static constexpr int kButtonWidth = 150;
    static constexpr int kButtonHeight = 25;
    // A run cannot start this soon after a stop with the button.
    static constexpr int64_t kRestartDelayMs = 3000;
    static constexpr int kMinimumWidth = 300;
    static constexpr int kMinimumHeight = 160;

    // Renders one queue entry (a copy of the row's), watching keepRunning: 0 finished, -3
    // stopped or the project could not be opened, -1 failed, another value the failure of a
    // saved frame. By default the project library's queue renderer.
    using ProjectRenderer =
        std::function<int(const RenderItemUnit& item, const volatile uint8_t* keepRunning)>;

    LumiRenderPanel(const vlRect& bounds, vlWindow* parent);
    ~LumiRenderPanel() override;
    LumiRenderPanel(const LumiRenderPanel&) = delete;
    LumiRenderPanel& operator=(const LumiRenderPanel&) = delete;

    std::string className() const override { return "LumiRenderPanel"; }
    bool onCommand(vlEvent& event) override;
    bool onSize(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    void reload(int32_t) override;
    void onTabActivated(int32_t) override {}

    void layoutControls();
    void refreshList();
    // The queue file into the rows, and the rows into the queue file.
    void readQueue();
    void writeQueue() override;
    // A row for an entry read from the queue file; the panel takes it.
    void addItem(std::unique_ptr<RenderItemUnit> item);
    // Adds a project (the open one with useCurrentProject, else one chosen on disk), or with a
    // row (0 and up) replaces that row's entry; asks for the output file and type.
    void addProject(bool useCurrentProject, int row) override;
    void removeSelected() override;
    void editRenderOptions(int row) override;
    // The batch run.
    void renderAll();

    bool rendering() const { return rendering_ != 0; }
    // The queue's rows: a layer list in render-queue mode, each top-level row owning one entry.
    LumiLayerList* list() const { return list_.get(); }
    int rowCount() const;
    // The entry of row i, none outside the rows.
    RenderItemUnit* item(int row) const;
    vlButton* renderButton() const { return renderButton_.get(); }
    const std::vector<uint8_t>& lastMovieSettings() const { return lastMovieSettings_; }

    // The queue file (the per-user one unless set; tests give their own); the rows are read
    // from it again.
    void setQueuePath(const std::string& path);
    const std::string& queuePath() const { return queuePath_; }
    void setProjectRenderer(ProjectRenderer renderer) { renderer_ = std::move(renderer); }

  private:
    // The output file and type for a project: false when cancelled.
    bool chooseOutput(const std::string& projectPath, const RenderItemUnit* editing,
                      std::string& outputPath, int32_t& outputType);
    // Movie settings for a movie entry: false when cancelled or movies cannot be written.
    bool chooseMovieSettings(const RenderItemUnit* editing, std::vector<uint8_t>& settings);
    void restoreUserProject(const std::string& path, int batch);

    std::unique_ptr<vlButton> renderButton_;
    // Deselects every row and entry.
    void deselectRows();
    void selectRow(int row, bool on);
    LumiLayer* appendQueueRow(const std::string& name, std::unique_ptr<RenderItemUnit> item);
    // The row's label takes the frames its project renders.
    static void showFrames(LumiLayer& row, const std::string& projectPath);

    std::unique_ptr<LumiLayerList> list_;
    std::vector<uint8_t> lastMovieSettings_;
    // Read by the project renderer between frames: cleared, the run stops.
    volatile uint8_t rendering_ = 0;
    // A run is on the stack: presses after its stop wait for it to end rather than nesting.
    bool insideRun_ = false;
    std::string queuePath_;
    ProjectRenderer renderer_;
};

// The file name part of a path with an ending of a dot and three characters removed, when the
// name is longer than four characters ("movie.mov" -> "movie", "a.mov" -> "a.mov").
std::string withoutThreeLetterExtension(const std::string& name);
