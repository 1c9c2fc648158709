/*
 * Passes dropped styles and materials, selection changes and track updates on to the object
 * manager. The manager is asked for anew on each call, so the applier keeps no state and works
 * whether or not one exists at that moment. Without one, the calls that return a bool give false
 * and the others do nothing.
 */
#include "exchange/object_manager_style_applier.h"

#include "exchange/lumi_object_manager.h"
#include "timeline/track_manager.h"

bool ObjectManagerStyleApplier::applyStyleToSelection(const ObjectXStyle& style, bool shared) {
    LumiObjectManager* manager = objectManager();
    // Shared: the objects use the scene's copy of the style itself.
    return manager != nullptr && manager->applyObjectStyle(&style, shared);
}

bool ObjectManagerStyleApplier::applyMaterialToPart(Object& object, int part,
                                                    const NameHandle& material) {
    LumiObjectManager* manager = objectManager();
    return manager != nullptr && manager->applyMaterialToPart(&object, part, material);
}

bool ObjectManagerStyleApplier::applyMaterialToSelection(int part, const char* materialName) {
    LumiObjectManager* manager = objectManager();
    // A drop means the one material: no question about differing materials.
    return manager != nullptr && manager->applyMaterialToPart(part, materialName, true, false);
}

void ObjectManagerStyleApplier::selectionChanged() {
    if (LumiObjectManager* manager = objectManager()) manager->selectionChanged(false);
}

void ObjectManagerStyleApplier::recomputeTracks(const std::vector<Object*>& objects) {
    LumiObjectManager* manager = objectManager();
    // Either link may be absent, the object manager or its track manager, and then no track is
    // recomputed.
    LumiTrackManager* tracks = manager != nullptr ? manager->trackManager() : nullptr;
    if (tracks != nullptr) tracks->recomputeTracksOfObjects(objects);
}

void installSelectionStyleApplier() {
    // Static because its address is handed over and must stay valid after this function returns.
    static ObjectManagerStyleApplier applier;
    setSelectionStyleApplier(&applier);
}
