#include "materials/material_services.h"

#include "materials/material_shading.h"
#include "materials/material_stack.h"
#include "scene/object_services.h"

namespace material_services_detail {

std::unique_ptr<PartMaterialStack> newStack() {
    return std::make_unique<MaterialStack>();
}

std::unique_ptr<PartMaterialStack> stackOfMaterial(const SceneMember* material) {
    return MaterialStack::ofMaterial(material);
}

float* sampleItem(const MaterialStackItem& item, ShadingRecord& record, const ShadeOptions& options,
                  bool meshOnly, float out[4]) {
    return item.sample(out, record, options, meshOnly);
}

}  // namespace material_services_detail

void installMaterialServices() {
    ObjectServices& services = objectServices();
    services.newMaterialStack = material_services_detail::newStack;
    services.stackOfMaterial = material_services_detail::stackOfMaterial;
    setStackItemSampler(material_services_detail::sampleItem);
}
