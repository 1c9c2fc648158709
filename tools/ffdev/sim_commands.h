#pragma once

class SceneX;

// Reads a scene file for a tool command, saying why on standard error when it cannot: true when
// read.
using ToolSceneLoader = bool (*)(const char* path, SceneX& scene);

// ffdev sim-example IN OUT: the animated title of IN with a waving flag on a pole beside it, a
// bend warp on the word and a fragmentation on its track, saved as OUT.
int simExampleCommand(int argc, char** argv, ToolSceneLoader load);

// ffdev flag-mesh SCENE FRAME OUT.obj: the cloth of the scene's first flag at the frame, as the
// flag plane's mesh in an OBJ file; prints the vertex and face counts written.
int flagMeshCommand(int argc, char** argv, ToolSceneLoader load);

// ffdev fragment SCENE OUT.obj: every object of the first track whose segments fragment, cut into
// pieces with the track's settings; one OBJ group per piece, placed in the world. Prints the
// piece and face counts written.
int fragmentCommand(int argc, char** argv, ToolSceneLoader load);
