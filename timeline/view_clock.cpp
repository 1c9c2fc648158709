#include "timeline/view_clock.h"

#include <cmath>

#include "anim/anim_globals.h"
#include "render/gl/hud_marks.h"
#include "scene/scene_x.h"
#include "timeline/object_simulation.h"

namespace {

// The drawn scene's own settings: the current frame truncated toward zero, its full timecode and
// the end frame, with the current flag's wind gust at that frame. A scene without settings has no
// clock, so the time lines stay off.
class SceneClock : public HudClockReader {
  public:
    bool read(Scene& scene, HudClockReading& out) const override;
};

bool SceneClock::read(Scene& scene, HudClockReading& out) const {
    auto* sceneX = dynamic_cast<SceneX*>(&scene);
    const auto* globals =
        sceneX != nullptr ? dynamic_cast<const AnimGlobals*>(sceneX->animGlobals()) : nullptr;
    if (globals == nullptr) return false;
    out.frame = globals->currFrame();
    char text[32];
    globals->formatTimecode(static_cast<int>(std::trunc(out.frame)), text, sizeof text, true);
    out.timecode = text;
    out.endFrame = globals->frameEnd();
    const ObjectSimulation* simulation = objectSimulation();
    out.windVariation = simulation != nullptr
                            ? simulation->windVariation(static_cast<int>(std::trunc(out.frame)))
                            : 0.0;
    return true;
}

}  // namespace

void installViewClock() {
    static const SceneClock clock;
    setHudClockReader(&clock);
}
