#pragma once

#include "tools/ffdev/timeline_commands.h"

// ffdev save-project SCENE CAMERA OUT WIDTH HEIGHT FIRST LAST [ROWS]: the scene as a project
// rendering frames FIRST..LAST (its work area) at WIDTH x HEIGHT, with the text substitution
// file ROWS when given.
int saveProjectCommand(int argc, char** argv, RenderSceneLoader load);
// ffdev render-queue QUEUE: renders every entry of a batch render queue file, with each frame's
// title on the terminal, and writes the entries' outcomes back into the file.
int renderQueueCommand(int argc, char** argv);
