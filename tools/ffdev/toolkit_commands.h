#pragma once

// ffdev workspace-demo OUT.png [--keep-open]: a frame window with a split workspace of a few empty
// panels, shown on the current X display and saved as the server shows it; with --keep-open the
// window stays until it is closed. Workspaces saved from its menu and buttons go to
// OUT.workspaces.
int workspaceDemoCommand(int argc, char** argv);
