#pragma once

// A stand-in for the object manager's side of dropped swatches: it records what it was asked.

#include <string>
#include <vector>

#include "core/name_handle.h"
#include "objects/object_x_style.h"
#include "project/libraries/style_managers.h"
#include "scene/object.h"

namespace ff_test {

// Records what the object manager was asked to apply.
class AppliedRecorder : public SelectionStyleApplier {
  public:
    bool applyStyleToSelection(const ObjectXStyle& style, bool shared) override {
        calls.push_back(std::string("style:") + style.name() + (shared ? ":shared" : ":own"));
        return true;
    }
    bool applyMaterialToPart(Object& object, int part, const NameHandle& material) override {
        calls.push_back(std::string(object.name()) + ":" + std::to_string(part) + ":" +
                        material.name());
        return true;
    }
    bool applyMaterialToSelection(int part, const char* materialName) override {
        calls.push_back("selection:" + std::to_string(part) + ":" + materialName);
        return true;
    }
    void selectionChanged() override { ++selectionChanges; }
    void recomputeTracks(const std::vector<Object*>& objects) override {
        for (Object* object : objects)
            recomputed.push_back(object->name());
    }

    std::vector<std::string> calls;
    int selectionChanges = 0;
    std::vector<std::string> recomputed;
};

}  // namespace ff_test
