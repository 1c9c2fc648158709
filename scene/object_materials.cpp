// The part-material operations of Object: material sets, their display copies and the mapping fit.
#include "scene/object.h"

#include "scene/scene.h"

namespace object_materials_detail {

// A stack holding one item that names the scene's "defaultMtl".
std::unique_ptr<PartMaterialStack> defaultStack(Scene* scene) {
    std::unique_ptr<PartMaterialStack> stack = newMaterialStack();
    NameTable* table = scene != nullptr ? scene->nameTable() : nullptr;
    stack->setMaterialAt(0, NameHandle(table, kDefaultMaterialName));
    return stack;
}

bool hasTopItem(const PartMaterialStack* stack) {
    return stack != nullptr && stack->itemCount() > 0;
}

}  // namespace object_materials_detail

// A registered factory decides how the stack is built. Without one, a null material yields a stack
// whose first item has an empty name handle. The caller owns the result.
std::unique_ptr<PartMaterialStack> makeSingleMaterialStack(const SceneMember* material) {
    if (const MaterialStackFactory* factory = materialStackFactory())
        return factory->stackOfMaterial(material);
    std::unique_ptr<PartMaterialStack> stack = newMaterialStack();
    stack->setMaterialAt(0, material != nullptr ? material->nameHandle() : NameHandle());
    return stack;
}

// Looking up a part can grow the set: asking for part 3 of a set with one stack appends default
// stacks for parts 1, 2 and 3. The range test keeps that growth bounded, and an index outside it
// gives null.
PartMaterialStack* Object::partStack(MaterialSet& set, int part) {
    if (part < 0 || part > kMaxPartIndex) return nullptr;
    while (set.count() <= part)
        set.append(object_materials_detail::defaultStack(scene()));
    return set.at(part);
}

PartMaterialStack* Object::materialStack(int part, bool front) {
    return partStack(materialSet(front), part);
}

PartMaterialStack* Object::drawMaterialStack(int part, bool front) {
    return partStack(displayMaterialSet(front), part);
}

// Unlike materialStack, this does not grow the set, so callers must expect null.
PartMaterialStack* Object::existingMaterialStack(int part, bool front) {
    return materialSet(front).at(part);
}

namespace object_materials_detail {

// Stores a clone, so the caller keeps its own stack. Gaps are filled with new stacks rather than
// default ones, and a null stack grows the set without replacing anything. Only negative parts are
// refused here; the upper limit is up to the caller, as in readMaterial.
void storeStack(MaterialSet& set, int part, const PartMaterialStack* stack) {
    if (part < 0) return;
    while (set.count() <= part)
        set.append(newMaterialStack());
    if (stack != nullptr) set.set(part, stack->clone());
}

}  // namespace object_materials_detail

void Object::setDrawMaterialStack(int part, const PartMaterialStack* stack, bool front) {
    object_materials_detail::storeStack(displayMaterialSet(front), part, stack);
}

void Object::setMaterialStack(int part, const PartMaterialStack* stack, bool front) {
    object_materials_detail::storeStack(materialSet(front), part, stack);
}

// Clones the material sets into the display sets, so later edits to a material stack stay out of
// the display until the next commit. Display stacks beyond the source's count are left in place.
void Object::commitMaterials() {
    for (bool front : {true, false}) {
        MaterialSet& source = materialSet(front);
        MaterialSet& display = displayMaterialSet(front);
        for (int i = 0; i < source.count(); ++i) {
            while (display.count() <= i)
                display.append(newMaterialStack());
            const PartMaterialStack* stack = source.at(i);
            display.set(i, stack != nullptr ? stack->clone() : newMaterialStack());
        }
    }
    addDirtyBits(ObjectChange::materials);
    addDirtyBits(ObjectChange::geometrySettings);
    updateSettings();
    connectPorts();
}

void Object::keepMappingTransforms() {
    MaterialSet& set = materialSet(true);
    for (int i = 0; i < set.count(); ++i) {
        PartMaterialStack* stack = set.at(i);
        if (object_materials_detail::hasTopItem(stack)) stack->keepTopTransform();
    }
}

void Object::fitMaterialsToObject() {
    Box3 box;
    const Object* parentObj = parentObject();
    const bool hiddenFragment =
        hasFlag(ObjectFlags::isFragment) &&
        (parentObj == nullptr || !parentObj->hasFlag(ObjectFlags::fragmentsShown));
    const bool showsFragments =
        hasFlag(ObjectFlags::hasFragments) && hasFlag(ObjectFlags::fragmentsShown);
    // For a null object, a hidden fragment or an object showing its fragments, the box stays as
    // constructed, and the centre and projection size below come from that.
    if (!isNullObject(this) && !hiddenFragment && !showsFragments) {
        worldBounds(box, kQualityPreview);
    }
    const Vector3 centre = box.center();
    const Matrix4 world = worldMatrix();
    MaterialSet& set = materialSet(true);
    for (int i = 0; i < set.count(); ++i) {
        PartMaterialStack* stack = set.at(i);
        if (!object_materials_detail::hasTopItem(stack)) continue;
        const int style = stack->topMappingStyle();
        int width = 0;
        int height = 0;
        mappingProjectionSize(style, box, width, height);
        // Camera mapping is fitted without the object's world matrix; the other styles receive it.
        stack->fitTopItem(style == kMappingCamera ? nullptr : &world, width, height, centre);
    }
    // Assigning the whole set also drops surplus display stacks, which commitMaterials alone would
    // keep: with 2 material stacks and 4 display stacks, 2 remain.
    displayMaterialSet(true) = materialSet(true);
    commitMaterials();
}

// One part is enough: its top item needs mapping when the style is neither UV nor UVP, or when it
// has a transform or is tiled. Parts without items do not count.
bool Object::materialsNeedMapping() {
    MaterialSet& set = materialSet(true);
    for (int i = 0; i < set.count(); ++i) {
        const PartMaterialStack* stack = set.at(i);
        if (!object_materials_detail::hasTopItem(stack)) continue;
        const int style = stack->topMappingStyle();
        if ((style != kMappingUV && style != kMappingUVP) || stack->topHasTransform() ||
            stack->topIsTiled()) {
            return true;
        }
    }
    return false;
}

void Object::keepMaterialSnapshot() {
    materialSnapshot_ = materialSet(true);
}

MaterialSet& Object::materialSnapshot() {
    return materialSnapshot_;
}

// The result tells whether the part's mapping qualifies, not whether an image was found: true can
// come with 1 x 1. Because it goes through materialStack, the call may add default stacks to the
// set.
bool Object::imageSizeForPart(int part, int& widthOut, int& heightOut, bool anyMapping) {
    widthOut = 1;
    heightOut = 1;
    const PartMaterialStack* stack = materialStack(part, true);
    if (!object_materials_detail::hasTopItem(stack)) return false;
    if (!anyMapping && stack->topMappingStyle() != kMappingUVP) return false;
    int width = 0;
    int height = 0;
    // The builders divide by the size: a missing or empty image keeps 1 x 1.
    if (stack->topImageSize(width, height) && width > 0 && height > 0) {
        widthOut = width;
        heightOut = height;
    }
    return true;
}

int Object::maxStackDepth() {
    // Starting at 1 means that an object without any stacks still reports a depth of 1.
    int depth = 1;
    for (bool front : {true, false}) {
        MaterialSet& set = materialSet(front);
        for (int i = 0; i < set.count(); ++i) {
            const PartMaterialStack* stack = set.at(i);
            if (stack != nullptr && stack->itemCount() > depth) depth = stack->itemCount();
        }
    }
    return depth;
}

int Object::topMappingStyle(int part) {
    const PartMaterialStack* stack = materialStack(part, true);
    // A part without items, or with an index out of range, is treated as UVP.
    if (!object_materials_detail::hasTopItem(stack)) return kMappingUVP;
    return stack->topMappingStyle();
}

int Object::mappingNeedsOfAllParts() {
    int needs = 0;
    for (bool front : {true, false}) {
        MaterialSet& set = materialSet(front);
        for (int i = 0; i < set.count(); ++i) {
            const PartMaterialStack* stack = set.at(i);
            // The needs are bit flags joined over front and back, so parts needing 1 and 4 give 5.
            if (stack != nullptr) needs |= stack->mappingNeeds();
        }
    }
    return needs;
}
