#include "timeline/view_simulations_reader.h"

#include "anim/anim_globals.h"
#include "render/gl/view_simulations.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "timeline/object_simulation.h"

namespace {

// Over the registered object simulation, at the drawn scene's own current frame, so that any
// scene a view draws answers for itself. A scene without animation settings has no frame to
// bring anything to.
class SceneFrameSimulations : public ViewSimulations {
  public:
    bool carriesSimulation(const Object& object) const override {
        const ObjectSimulation* simulation = objectSimulation();
        return simulation != nullptr && simulation->isFlag(object);
    }

    void advanceToSceneFrame(Scene& scene, Object& object) override {
        ObjectSimulation* simulation = objectSimulation();
        auto* sceneX = dynamic_cast<SceneX*>(&scene);
        const auto* globals =
            sceneX != nullptr ? dynamic_cast<const AnimGlobals*>(sceneX->animGlobals()) : nullptr;
        if (simulation == nullptr || globals == nullptr) return;
        simulation->simulateToFrame(object, globals->currFrame(), true);
    }
};

}  // namespace

void installViewSimulations() {
    static SceneFrameSimulations simulations;
    setViewSimulations(&simulations);
}
