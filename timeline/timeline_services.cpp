#include "timeline/timeline_services.h"

#include <chrono>

namespace {
bool gTimelinePlaying = false;
bool gOfflineCamera = false;
}  // namespace

bool timelinePlaying() {
    return gTimelinePlaying;
}

void setTimelinePlaying(bool on) {
    gTimelinePlaying = on;
}

bool offlineCamera() {
    return gOfflineCamera;
}

void setOfflineCamera(bool on) {
    gOfflineCamera = on;
}

TimelineServices& timelineServices() {
    static TimelineServices services;
    return services;
}

uint32_t timelineTickCount() {
    if (timelineServices().tickCount != nullptr) return timelineServices().tickCount();
    using namespace std::chrono;
    // Wraps like a 32-bit millisecond counter; the step guard compares unsigned differences.
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
