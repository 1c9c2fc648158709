/*
 * Registers the factory through which scene objects get their material stacks, either empty or
 * holding one item for a given material.
 */
#include "materials/material_services.h"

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

}  // namespace material_services_detail

void installMaterialServices() {
    // Static because only its address is handed over, so it has to outlive this call.
    static const material_services_detail::StackMaker stacks;
    setMaterialStackFactory(&stacks);
}
