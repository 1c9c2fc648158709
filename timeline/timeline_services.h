#pragma once

#include <cstdint>
#include <vector>

struct Matrix4;
struct Vector3;
class Object;

// Process-wide flag of the timeline panel, set while it plays the animation in real time; the
// scene evaluation's step guard reads it.
bool timelinePlaying();
void setTimelinePlaying(bool on);

// The "Offline Camera" switch: while it is on, camera tracks leave the camera where it is.
bool offlineCamera();
void setOfflineCamera(bool on);

// What the track manager needs from the panels and the object manager above it (the simulation
// answers through ObjectSimulation). Every entry is optional: an empty one takes the safe answer
// written beside it.
struct TimelineServices {
    // The panels that show the current frame refresh after a change of frame. Empty: none.
    void (*frameChanged)(void* context) = nullptr;
    void* frameChangedContext = nullptr;
    // Asks the user a question with count buttons: the index of the chosen one, -1 when closed.
    // Empty: the last button (Cancel, No) is the answer, so nothing is changed or lost.
    int (*askQuestion)(const char* text, const char* const* buttons, int count) = nullptr;
    // Splits the fragmented objects again after they changed (the object manager's rebuild).
    // Empty: the fragments stay as they are.
    void (*rebuildFragments)(Object* const* objects, int count) = nullptr;
    // Milliseconds of a steady clock (the step guard's timing). Empty: the process's clock.
    uint32_t (*tickCount)() = nullptr;
    // Copies the objects (with what they need: styles, faces, their texts) into the same scene
    // under free names, as a copy and paste would; copies[k] stands for objects[k] (none when it
    // could not be copied). Empty: objects cannot be duplicated here.
    void (*duplicateObjects)(const std::vector<Object*>& objects,
                             std::vector<Object*>& copies) = nullptr;
    // Whether the Shift key is down (element settings then reach every segment). Empty: it is
    // up.
    bool (*shiftDown)() = nullptr;
};

// The process-wide services; filled in at start-up, main thread only.
TimelineServices& timelineServices();
uint32_t timelineTickCount();
