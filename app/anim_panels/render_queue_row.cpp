/*
 * Builds what a row of the render queue shows: the label text, and a status picture with a
 * two-part tooltip. The status is mapped to a picture number in one place, and both tooltip
 * functions switch on that number instead of on the status. Picture and texts therefore agree, and
 * a status without a case reads as Queued in all three. Nothing here keeps state, and the tooltip
 * texts are string literals, so the returned pointers stay valid for the whole run.
 */
#include "app/anim_panels/render_queue_row.h"

#include "render/output/batch_queue.h"

std::string renderQueueLabel(const std::string& name, const RenderItemUnit& item,
                             const std::string& frames) {
    std::string label = name + "    [";
    const std::string output = item.outputPath.c_str();
    const size_t slash = output.rfind('/');
    // A path without a slash is taken whole as the file name.
    std::string file = slash == std::string::npos ? output : output.substr(slash + 1);
    // The cut comes before the suffix is added: a 300-byte name loses its last 45 bytes but still
    // shows its suffix.
    if (file.size() > 255) file.resize(255);
    label += file;
    label += outputTypeSuffix(item.outputType, true, -1);
    label += "]";
    // Only -1 leaves the batch out; index 0 is a batch like the others and shows as "(0)".
    if (item.variableIndex != -1) label += "    (" + std::to_string(item.variableIndex) + ")";
    if (!frames.empty()) label += "    " + frames;
    return label;
}

std::string renderQueueFrames(int first, int last) {
    if (first == last) return "frame " + std::to_string(first);
    return "frames " + std::to_string(first) + "-" + std::to_string(last);
}

int32_t renderQueueStatusPicture(int32_t status) {
    switch (status) {
        case kRenderNotQueued:
            return 20821;
        case kRenderedOK:
            return 20820;
        case kRenderedError:
            return 20818;
        case kRenderedPartial:
            return 20819;
        case kRenderRendering:
            return 20817;
        default:
            return 20816;
    }
}

const char* renderQueueStatusTooltip(int32_t status) {
    // A new picture number needs a case here and in renderQueueStatusTooltipBody, or its row would
    // show the new picture with the Queued texts.
    switch (renderQueueStatusPicture(status)) {
        case 20821:
            return "This project is waiting to be rendered.";
        case 20820:
            return "This project has rendered successfully.";
        case 20818:
            return "Rendering this project failed with an error.";
        case 20819:
            return "This project has been partially rendered.";
        case 20817:
            return "This project is currently rendering.";
        default:
            return "This project is Queued and ready to render.";
    }
}

const char* renderQueueStatusTooltipBody(int32_t status) {
    switch (renderQueueStatusPicture(status)) {
        case 20821:
            return "If you'd like to render this project click\rthe dash to change the status to "
                   "\"Queued\"";
        case 20820:
            return "If you'd like to render this project again,\rclick the check mark to change "
                   "the status to Not Rendered.";
        case 20818:
            return "While rendering this project, an error occurred.\rThe system may have run out "
                   "of memory\ror the software may have crashed.\r\rIt will not be rendered in "
                   "the next batch.\r\rClick the exclamation point to reset the status to Not "
                   "Rendered.";
        case 20819:
            return "A user interrupted this rendering.\r\rIt will not be be rendered in the next "
                   "batch.\r\rClick the partially filled circle to reset the status to Not "
                   "Rendered.";
        case 20817:
            // An empty string rather than null, so a caller can use the result as text without
            // testing it.
            return "";
        default:
            return "It will be rendered in the next batch.\r\rIf you do not want to render this "
                   "project\rin the next batch, click the Q to change\rthe status to "
                   "\"Waiting.\"";
    }
}

const char* const kRenderQueueTextBatchTooltipBody =
    "The default is to render all Text Batches for the project,\rwhich will create one movie or "
    "image sequence\rfor each Text Batch Index.";
