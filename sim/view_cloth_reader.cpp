/*
 * Gives the views a reading of a flag object's cloth: world-space positions, pin marks, pairs of
 * spring ends and the release switch. readCloth looks up the simulated cloth, takes the flag
 * plane's placement as the way into world space, then walks the particles and the springs.
 * installViewCloth registers one reader for the whole program.
 */
#include "sim/view_cloth_reader.h"

#include "core/matrix4.h"
#include "objects/flag_cluster.h"
#include "render/gl/view_cloth.h"
#include "scene/object.h"
#include "scene/scene.h"
#include "sim/flag_cloth.h"

namespace {

// The flag plane's world placement, or the flag's own while it has no plane.
Matrix4 planeWorldMatrix(Object& flagObject) {
    auto* cluster = dynamic_cast<FlagCluster*>(&flagObject);
    Scene* scene = flagObject.scene();
    Object* plane = cluster != nullptr && scene != nullptr
                        ? scene->findObject(cluster->memberName("Flag").c_str())
                        : nullptr;
    return plane != nullptr ? plane->worldMatrix() : flagObject.worldMatrix();
}

class FlagClothReader : public ViewCloth {
  public:
    bool readCloth(Object& object, ClothReading& out) const override {
        const SimFlagCloth* flag = simFlagClothOf(object);
        if (flag == nullptr || flag->coupling.cloth == nullptr) return false;
        const vlFlag& cloth = *flag->coupling.cloth;
        // Nothing in out is touched before this point, so a false result leaves the caller's
        // reading as it was.
        out.positions.clear();
        out.pinned.clear();
        out.springEnds.clear();
        out.positions.reserve(cloth.particles.size());
        out.pinned.reserve(cloth.particles.size());
        // The simulation runs at ScaleX times the flag's size: the particles are shown where the
        // flag plane shows the cloth, in world space.
        const Matrix4 toWorld = planeWorldMatrix(object);
        const Matrix4 inverseSaved = Matrix4::inverseOf(object.localTransform().copy().matrix());
        const std::vector<vlParticle>& shown = flag->coupling.shownParticles();
        for (size_t i = 0; i < cloth.particles.size(); ++i) {
            // The shown list may be shorter than the cloth; past its end the simulated particle
            // stands in, so positions and pins keep equal lengths.
            const vlParticle& p = i < shown.size() ? shown[i] : cloth.particles[i];
            out.positions.push_back(
                Matrix4::transformPoint(toWorld, flag->coupling.planePoint(p, inverseSaved)));
            out.pinned.push_back(cloth.particles[i].locked ? 1 : 0);
        }
        out.springEnds.reserve(2 * cloth.springs.size());
        // Spring s fills entries 2s and 2s + 1.
        for (const vlSpring& s : cloth.springs) {
            out.springEnds.push_back(s.first);
            out.springEnds.push_back(s.second);
        }
        out.released = cloth.release != 0;
        return true;
    }
};

}  // namespace

void installViewCloth() {
    // Static, because setViewCloth is handed its address and the reader has to outlive this call.
    static FlagClothReader reader;
    setViewCloth(&reader);
}
