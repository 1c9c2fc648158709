/*
 * Stores the process-wide flags and the service objects through which timeline code reaches the
 * parts above it. Each setter replaces the pointer without taking ownership, so a service must be
 * unregistered with null before it is destroyed. The user interface and camera records fall back
 * to built-in default objects, while the other getters hand out null for the caller to check.
 * Nothing here is locked.
 */
#include "timeline/timeline_services.h"

namespace timeline_services_detail {

// These start from constants, set before any dynamic initialiser runs, so a service registered
// during static start-up is not overwritten.
bool gTimelinePlaying = false;
bool gOfflineCamera = false;
TimelineObjectEditor* gObjectEditor = nullptr;
TimelineClock* gClock = nullptr;
TimelineUserInterface* gUserInterface = nullptr;
SceneCameraRecords* gCameraRecords = nullptr;
TimelineWarpFitter* gWarpFitter = nullptr;
SceneOfflineSwitch* gOfflineSwitch = nullptr;

}  // namespace timeline_services_detail

bool timelinePlaying() {
    return timeline_services_detail::gTimelinePlaying;
}

void setTimelinePlaying(bool on) {
    timeline_services_detail::gTimelinePlaying = on;
}

bool offlineCamera() {
    return timeline_services_detail::gOfflineCamera;
}

void setOfflineCamera(bool on) {
    timeline_services_detail::gOfflineCamera = on;
}

TimelineObjectEditor* timelineObjectEditor() {
    return timeline_services_detail::gObjectEditor;
}

void setTimelineObjectEditor(TimelineObjectEditor* editor) {
    timeline_services_detail::gObjectEditor = editor;
}

TimelineClock* timelineClock() {
    return timeline_services_detail::gClock;
}

void setTimelineClock(TimelineClock* clock) {
    timeline_services_detail::gClock = clock;
}

uint32_t timelineTickCount() {
    const TimelineClock* clock = timeline_services_detail::gClock;
    // Without a clock each reading is 0, so any difference between two readings is 0 too.
    return clock != nullptr ? clock->tickCount() : 0u;
}

TimelineUserInterface& timelineUserInterface() {
    // Made on the first call and kept for the process. Its base-class bodies do the answering: a
    // question with three buttons returns 2.
    static TimelineUserInterface safeAnswers;
    TimelineUserInterface* ui = timeline_services_detail::gUserInterface;
    return ui != nullptr ? *ui : safeAnswers;
}

// Shows null where the getter above would hand out its default object, so a caller can tell the
// two apart.
TimelineUserInterface* registeredTimelineUserInterface() {
    return timeline_services_detail::gUserInterface;
}

void setTimelineUserInterface(TimelineUserInterface* ui) {
    timeline_services_detail::gUserInterface = ui;
}

SceneCameraRecords& sceneCameraRecords() {
    // Unlike the interface's defaults, this one has state: a held camera has to be restored from
    // the same object, so one shared instance serves all calls.
    static SceneCameraRecords safeAnswers;
    SceneCameraRecords* records = timeline_services_detail::gCameraRecords;
    return records != nullptr ? *records : safeAnswers;
}

SceneCameraRecords* registeredSceneCameraRecords() {
    return timeline_services_detail::gCameraRecords;
}

void setSceneCameraRecords(SceneCameraRecords* records) {
    timeline_services_detail::gCameraRecords = records;
}

TimelineWarpFitter* timelineWarpFitter() {
    return timeline_services_detail::gWarpFitter;
}

void setTimelineWarpFitter(TimelineWarpFitter* fitter) {
    timeline_services_detail::gWarpFitter = fitter;
}

SceneOfflineSwitch* sceneOfflineSwitch() {
    return timeline_services_detail::gOfflineSwitch;
}

void setSceneOfflineSwitch(SceneOfflineSwitch* offline) {
    timeline_services_detail::gOfflineSwitch = offline;
}
