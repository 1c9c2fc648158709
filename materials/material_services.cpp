#include "materials/material_services.h"

#include "materials/material_shading.h"
#include "materials/material_stack.h"
#include "scene/object_services.h"

namespace material_services_detail {

// Every stack an object makes is a MaterialStack.
class StackMaker : public MaterialStackFactory {
  public:
    std::unique_ptr<PartMaterialStack> newStack() const override {
        return std::make_unique<MaterialStack>();
    }
    std::unique_ptr<PartMaterialStack> stackOfMaterial(const SceneMember* material) const override {
        return MaterialStack::ofMaterial(material);
    }
};

float* sampleItem(const MaterialStackItem& item, ShadingRecord& record, const ShadeOptions& options,
                  bool meshOnly, float out[4]) {
    return item.sample(out, record, options, meshOnly);
}

}  // namespace material_services_detail

void installMaterialServices() {
    static const material_services_detail::StackMaker stacks;
    setMaterialStackFactory(&stacks);
    setStackItemSampler(material_services_detail::sampleItem);
}
