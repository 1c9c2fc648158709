// The flag creation command: a waving cloth flag whose poles and caps the cluster builds.

#include <algorithm>
#include <string>
#include <vector>

#include "core/dyn_array.h"
#include "exchange/lumi_object_manager.h"
#include "objects/flag_cluster.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "sim/flag_cloth.h"
#include "timeline/track_manager.h"

namespace lumi_object_manager_flag_detail {

// The smallest flag scale: a size of 0 still gives a flag that can be seen and grown.
constexpr double kMinimumFlagScale = 0.01;

// The name is made unique inside the buffer itself, so the buffer has the scene's full name size
// rather than just the length of "Flag.1". The result is returned as a string because the buffer
// ends with the call.
std::string freeFlagName(SceneX* scene) {
    char buffer[Scene::kNameBufferSize] = "Flag.1";
    scene->makeUniqueNameInPlace(buffer);
    return buffer;
}

}  // namespace lumi_object_manager_flag_detail

using namespace lumi_object_manager_flag_detail;

// Returns 0 on success, and -1 when there is no scene or root or when the track does not take the
// flag. A null scene means the current one.
int LumiObjectManager::createFlagObject(SceneX* scene, bool addToScene, bool newTrack, double size,
                                        const FlagClothModel* flagUnit, Object** outObject) {
    if (scene == nullptr) scene = currentScene();
    if (scene == nullptr || scene->root() == nullptr) return -1;
    const TrackTarget target = beginCreation(true, true);
    const std::string name = freeFlagName(scene);
    FlagCluster* flag = FlagCluster::withFlagUnit(scene, name.c_str(), flagUnit);
    // Without a flag cloth in the cluster, size has no effect.
    if (SimFlagCloth* cloth = simFlagClothOf(*flag)) {
        // A size of 2.5 is kept, while 0 or -3 becomes 0.01.
        const double scale = std::max(size, kMinimumFlagScale);
        cloth->coupling.unit.ScaleX = scale;
        cloth->coupling.unit.ScaleY = scale;
    }
    flag->setParentByName(scene->root()->name());
    // Without addToScene the flag still gets its parent above and is selected below; only shading,
    // bounds and the track are skipped.
    if (addToScene) {
        flag->setHardShadingAngle(hardShadingAngleDefault(), true);
        flag->updateBounds(kQualityPreview);
        if (tracks_ != nullptr) {
            // The cluster goes onto the track with every member it built.
            std::vector<Object*> members{flag};
            DynArray<NameHandle> descendants(0, 16);
            flag->collectDescendants(descendants, false);
            for (const NameHandle& handle : descendants) {
                if (Object* member = asObject(static_cast<SceneMember*>(handle.target())))
                    members.push_back(member);
            }
            // Index -1 stands for a new track, whatever row beginCreation returned.
            const int index = newTrack ? -1 : target.index;
            if (tracks_->addObjectsToTrack(index, members, target.animated, true, true) != 0) {
                // This leaves before the flag is selected, so the selection is never given the
                // deleted cluster.
                deleteSceneMember(flag);
                return -1;
            }
        }
    }
    selectCreated(flag);
    finishObjectCreation(true, true);
    refreshPanelsAfterCreation(false, 0);
    selectionChanged(false);
    // Written on success only: after -1 the caller's pointer keeps its earlier value.
    if (outObject != nullptr) *outObject = flag;
    return 0;
}
