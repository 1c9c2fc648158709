#pragma once

#include <memory>
#include <string>

class SceneX;

// Reads a scene file to render through the named camera, the program started first; none after
// saying why on standard error.
using RenderSceneLoader = std::unique_ptr<SceneX> (*)(const char* path, const char* cameraName);

// ffdev render-frames SCENE CAMERA WIDTH HEIGHT FIRST LAST OUT: the frames FIRST..LAST of the
// scene's animation, into one movie (OUT ending in .avi or .mov) or one picture per frame (OUT a
// file name pattern with one %d, %4d or %04d for the frame number).
int renderFramesCommand(int argc, char** argv, RenderSceneLoader load);

// The file of one frame for a pattern checked by checkFramePattern.
std::string framePath(const std::string& pattern, int frame);
// Whether the pattern holds exactly one frame number (%d with an optional 0 flag and a width of
// at most 2 digits) and otherwise only "%%": an empty text, or why not.
std::string checkFramePattern(const std::string& pattern);
