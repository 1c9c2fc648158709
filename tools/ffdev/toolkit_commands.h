#pragma once

// ffdev workspace-demo OUT.png: a frame window with a split workspace of a few empty panels,
// shown on the current X display and saved as the server shows it.
int workspaceDemoCommand(int argc, char** argv);
