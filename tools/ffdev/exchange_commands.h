#pragma once

class SceneX;

// Reads a scene file for a tool; false after saying why on standard error.
using ToolSceneLoader = bool (*)(const char* path, SceneX& scene);

// ffdev export SCENE FORMAT OUT: the scene's objects (those under a track's node) written as a
// model file of FORMAT (obj, 3ds, lwo, dxf, fac, c4d, vlo or fbx), OUT taking the format's
// extension as the export dialog gives it. Exit code 3 when the build has no writer for FORMAT.
int exportModelCommand(int argc, char** argv, ToolSceneLoader load);
// ffdev import FILE OUT.vlscene: the model file read by the reader of its extension into a new
// scene, written as a scene file.
int importModelCommand(int argc, char** argv);
