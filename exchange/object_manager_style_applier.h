#pragma once

#include <vector>

#include "project/libraries/style_managers.h"

// Dropped swatches reach the selection and the picked objects through the program's object
// manager; without one nothing is applied.
class ObjectManagerStyleApplier : public SelectionStyleApplier {
  public:
    bool applyStyleToSelection(const ObjectXStyle& style, bool shared) override;
    bool applyMaterialToPart(Object& object, int part, const NameHandle& material) override;
    bool applyMaterialToSelection(int part, const char* materialName) override;
    void selectionChanged() override;
    void recomputeTracks(const std::vector<Object*>& objects) override;
};

// Registers the program's applier with the swatch managers.
void installSelectionStyleApplier();
