#pragma once

// ffdev factory-presets OUT: the timeline's animation presets the program is delivered with,
// each written by the track manager's own preset writer from a track laid out on a sample title
// (the object presets) or on the default camera (the camera presets), into OUT/Animator
// Presets/Object Animations and OUT/Animator Presets/Camera Animations. The same program makes
// the same bytes on every run (every seed is fixed).
int factoryPresetsCommand(int argc, char** argv);
