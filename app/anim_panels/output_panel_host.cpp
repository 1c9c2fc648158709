/*
 * Keeps one process-wide host pointer, null until set and not owned here.
 */
#include "app/anim_panels/output_panel_host.h"

namespace {

OutputPanelHost* gOutputPanelHost = nullptr;

}  // namespace

OutputPanelHost* outputPanelHost() {
    return gOutputPanelHost;
}

void setOutputPanelHost(OutputPanelHost* host) {
    gOutputPanelHost = host;
}
