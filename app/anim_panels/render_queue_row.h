#pragma once

#include <cstdint>
#include <string>

class RenderItemUnit;

// The row text of a queued project: "<name>    [<output file><suffix>]", then "    (<batch>)"
// unless every text batch is rendered, then the frames it renders when known
// ("proj    [movie_0000.jpg]    (2)    frames 0-89").
std::string renderQueueLabel(const std::string& name, const RenderItemUnit& item,
                             const std::string& frames = std::string());
// The frames part of the label: "frames 0-89", or "frame 7" for one.
std::string renderQueueFrames(int first, int last);
// The status picture of a row: 20816 Queued (also for a status outside 1 to 5), 20821 Waiting,
// 20820 Rendered, 20818 Error, 20819 Partial, 20817 Rendering.
int32_t renderQueueStatusPicture(int32_t status);
// The tooltip title of a row's status picture, by the same choice.
const char* renderQueueStatusTooltip(int32_t status);
// The second part of that tooltip, its lines separated by "\r" (empty for Rendering).
const char* renderQueueStatusTooltipBody(int32_t status);
// The second part of the text batch button's tooltip.
extern const char* const kRenderQueueTextBatchTooltipBody;

// What the render-queue rows of a layer list ask of their owner, the Batch Project Rendering
// panel. Rows are named by their top-level index.
class RenderQueueOwner {
  public:
    virtual ~RenderQueueOwner() = default;
    // A project to add (useCurrentProject: the open one) or, with a row, that row's entry to
    // replace.
    virtual void addProject(bool useCurrentProject, int row) = 0;
    // The selected rows go (the list has asked already).
    virtual void removeSelected() = 0;
    // An entry's status or selection changed: the queue file follows.
    virtual void writeQueue() = 0;
    // The text batches of the row's entry.
    virtual void editRenderOptions(int row) = 0;

  protected:
    RenderQueueOwner() = default;
    RenderQueueOwner(const RenderQueueOwner&) = default;
    RenderQueueOwner& operator=(const RenderQueueOwner&) = default;
};
