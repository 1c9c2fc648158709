#include "sim/view_cloth_reader.h"

#include "render/gl/view_cloth.h"
#include "sim/flag_cloth.h"

namespace {

class FlagClothReader : public ViewCloth {
  public:
    bool readCloth(Object& object, ClothReading& out) const override {
        const SimFlagCloth* flag = simFlagClothOf(object);
        if (flag == nullptr || flag->coupling.cloth == nullptr) return false;
        const vlFlag& cloth = *flag->coupling.cloth;
        out.positions.clear();
        out.pinned.clear();
        out.springEnds.clear();
        out.positions.reserve(cloth.particles.size());
        out.pinned.reserve(cloth.particles.size());
        for (const vlParticle& p : cloth.particles) {
            out.positions.push_back(p.position);
            out.pinned.push_back(p.locked ? 1 : 0);
        }
        out.springEnds.reserve(2 * cloth.springs.size());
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
    static FlagClothReader reader;
    setViewCloth(&reader);
}
