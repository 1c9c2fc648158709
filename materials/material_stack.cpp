/*
 * Keeps a part's list of material items and answers the object base's questions about materials
 * and mapping, many of them from item 0 alone. Copies share one list: reading goes through
 * items(), changing through editItems(), which first gives this stack its own list if another
 * still holds the same one. While a stack is read, readBegin adds items and readEnd resolves their
 * names against the owner's scene. For vertex mapping, loadTopApply puts the projection settings
 * into a sample and mapTopItem then uses them.
 */
#include "materials/material_stack.h"

#include <cstring>

#include "core/command_io.h"
#include "materials/material_stack_links.h"
#include "materials/shading_record.h"
#include "scene/member_class_registry.h"
#include "scene/object.h"
#include "scene/scene.h"
#include "scene/scene_member.h"

namespace material_stack_detail {

MaterialStack* stackOf(CommandEnabler* self) {
    return static_cast<MaterialStack*>(self);
}

}  // namespace material_stack_detail

MaterialStack::MaterialStack() {
    // No room kept ahead: a stack holds one or two items, each hundreds of bytes, and every part
    // of every letter has its own stack.
    static const bool registered = [this] {
        // Only the first stack made by this constructor registers the handlers; the table is
        // shared by all stacks.
        registerCommand("begin", readBegin);
        registerCommand("end", readEnd);
        return true;
    }();
    (void)registered;
}

// Copying takes over the pointer to the item list, so both stacks share the items until one is
// changed through editItems().
MaterialStack::MaterialStack(const MaterialStack& other) = default;
MaterialStack& MaterialStack::operator=(const MaterialStack& other) = default;

// Makes one item even for a null material, so the result is never an empty stack.
std::unique_ptr<MaterialStack> MaterialStack::ofMaterial(const SceneMember* material) {
    auto stack = std::make_unique<MaterialStack>();
    MaterialStackItem& first = stack->appendItem();
    if (material != nullptr) first.setMaterial(material->nameHandle());
    first.mappingStyle = kMappingUV;
    return stack;
}

NameTable& MaterialStack::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

// --- file ---

int MaterialStack::writeCommands(CommandIO* io) {
    // Writing changes no item, so shared items are written as they are.
    for (const MaterialStackItem& item : items())
        const_cast<MaterialStackItem&>(item).writeObject(io);
    return 0;
}

// Adds an item and makes it the reader's current object, so that the commands after it go to the
// item. The pushed pointer holds only until the list grows or is replaced, so the item has to be
// popped before the next one begins.
int MaterialStack::readBegin(CommandIO* io, CommandEnabler* self) {
    char name[64];
    if (io->readToken(name, sizeof name) != 0) return -1;
    if (std::strcmp(name, "MaterialStackItem") != 0)
        return io->failWith(CommandMessage::unknownClass, name);
    io->pushObject(&material_stack_detail::stackOf(self)->appendItem());
    return 0;
}

// Pops the stack only when the name matches its own class; on a mismatch it stays the current
// object.
int MaterialStack::readEnd(CommandIO* io, CommandEnabler* self) {
    char name[64];
    if (io->readToken(name, sizeof name) != 0) return -1;
    if (std::strcmp(name, self->className()) != 0) return -1;
    io->popObject();
    // The owner below on the reader's stack gives the scene: names read resolve right away, so a
    // stack is usable even where its owner does not bind it after reading.
    if (const auto* owner = dynamic_cast<const SceneMember*>(io->topObject()))
        material_stack_detail::stackOf(self)->resolveMaterialNames(owner->scene());
    return 0;
}

// --- items ---

const std::vector<MaterialStackItem>& MaterialStack::items() const {
    // Lets callers loop over a stack that has no list without a null check.
    static const std::vector<MaterialStackItem> kNone;
    return items_ != nullptr ? *items_ : kNone;
}

// Every change to an item has to come through here. After a clone the use count is 2: the first
// edit on either side copies the list, and the other side keeps the old one. References taken from
// items() earlier may then point into that old list. Because the pointer can be replaced, this
// must not run on a stack that other threads are shading.
std::vector<MaterialStackItem>& MaterialStack::editItems() {
    if (items_ == nullptr)
        items_ = std::make_shared<std::vector<MaterialStackItem>>();
    else if (items_.use_count() > 1)
        items_ = std::make_shared<std::vector<MaterialStackItem>>(*items_);
    return *items_;
}

int MaterialStack::itemCount() const {
    return items_ != nullptr ? static_cast<int>(items_->size()) : 0;
}

MaterialStackItem* MaterialStack::item(int i) {
    // Even a caller that only reads separates a shared list through this overload; the const one
    // leaves the sharing alone.
    return i >= 0 && i < itemCount() ? &editItems()[static_cast<size_t>(i)] : nullptr;
}

const MaterialStackItem* MaterialStack::item(int i) const {
    return i >= 0 && i < itemCount() ? &items()[static_cast<size_t>(i)] : nullptr;
}

// The reference is valid until the list next grows or is replaced.
MaterialStackItem& MaterialStack::appendItem() {
    std::vector<MaterialStackItem>& list = editItems();
    list.emplace_back();
    return list.back();
}

// Drops only this stack's hold on the list; copies that share it keep their items.
void MaterialStack::clear() {
    items_.reset();
}

// Fills up with default items as needed: index 2 on an empty stack creates items 0, 1 and 2 and
// gives the material to item 2. A negative index does nothing.
void MaterialStack::setMaterialAt(int i, const NameHandle& material) {
    if (i < 0) return;
    while (itemCount() <= i)
        appendItem();
    editItems()[static_cast<size_t>(i)].setMaterial(material);
}

const char* MaterialStack::materialName(int i) const {
    const MaterialStackItem* it = item(i);
    return it != nullptr ? it->materialName() : "";
}

bool MaterialStack::materialExists(int i) const {
    const MaterialStackItem* it = item(i);
    return it != nullptr && it->material() != nullptr;
}

void MaterialStack::resolveMaterialNames(Scene* scene) {
    // Leaves early so that editItems() does not give an empty stack a list.
    if (itemCount() == 0) return;
    for (MaterialStackItem& it : editItems())
        it.resolveMaterialName(scene);
}

// --- comparisons ---

bool MaterialStack::equals(const PartMaterialStack& other) const {
    const auto* stack = dynamic_cast<const MaterialStack*>(&other);
    if (stack == nullptr || stack->itemCount() != itemCount()) return false;
    const std::vector<MaterialStackItem>& mine = items();
    const std::vector<MaterialStackItem>& theirs = stack->items();
    for (size_t i = 0; i < mine.size(); ++i) {
        if (!mine[i].equals(theirs[i])) return false;
    }
    return true;
}

bool MaterialStack::sameMaterialNames(const MaterialStack& other) const {
    if (other.itemCount() != itemCount()) return false;
    const std::vector<MaterialStackItem>& mine = items();
    const std::vector<MaterialStackItem>& theirs = other.items();
    for (size_t i = 0; i < mine.size(); ++i) {
        if (!mine[i].sameMaterialName(theirs[i])) return false;
    }
    return true;
}

// --- queries ---

SceneMember* MaterialStack::firstMaterial() const {
    // Null also when item 0 names a material that has not been resolved.
    return itemCount() == 0 ? nullptr : items()[0].material();
}

bool MaterialStack::isDefaultMaterial() const {
    // By name: a stack naming "defaultMtl" is a default stack also in a scene that has not made
    // its default material yet (the object base compares sets with it).
    return itemCount() > 0 && std::strcmp(items()[0].materialName(), kDefaultMaterialName) == 0;
}

bool MaterialStack::hasNonDefaultMaterial() const {
    if (itemCount() == 0) return false;
    // Two or more items count as non-default whatever they name.
    if (itemCount() >= 2) return true;
    // Looks at the resolved material, unlike isDefaultMaterial(), so for a single unresolved name
    // other than the default both answer false.
    const SceneMember* first = firstMaterial();
    return first != nullptr && std::strcmp(first->name(), kDefaultMaterialName) != 0;
}

bool MaterialStack::usesMaterial(const SceneMember* material) const {
    for (const MaterialStackItem& it : items()) {
        // A null argument matches nothing, not even items without a material.
        if (it.active && material != nullptr && it.material() == material) return true;
    }
    return false;
}

bool MaterialStack::usesMaterialStyle(int style) const {
    for (const MaterialStackItem& it : items()) {
        if (!it.active) continue;
        const SceneMember* m = it.material();
        if (m != nullptr && stackMaterialStyle(m) == style) return true;
    }
    return false;
}

SceneMember* MaterialStack::findMaterialWithStyle(int style) const {
    for (const MaterialStackItem& it : items()) {
        if (!it.active) continue;
        SceneMember* m = it.material();
        if (m != nullptr && stackMaterialStyle(m) == style) return m;
    }
    return nullptr;
}

bool MaterialStack::usesMissingImage() const {
    for (const MaterialStackItem& it : items()) {
        if (it.usesMissingImage()) return true;
    }
    return false;
}

void MaterialStack::collectMissingImages(std::vector<ImageFile*>& list) const {
    for (const MaterialStackItem& it : items())
        it.collectMissingImages(list);
}

void MaterialStack::collectShadingNeeds(ShadingNeeds& needs) const {
    // Whatever the caller had in these two fields is dropped.
    needs.stackWord = 0;
    needs.flags = 0;
    for (const MaterialStackItem& it : items())
        it.collectShadingNeeds(needs);
}

bool MaterialStack::visibleMaterialHas(int flag, void* out) const {
    for (const MaterialStackItem& it : items()) {
        if (!it.active) continue;
        const SceneMember* m = it.material();
        if (m != nullptr && stackMaterialSeeThrough(m, flag, out)) return true;
        // A partly blended item counts even when it has no material.
        if (it.blendingAmount < 1.0) return true;
    }
    return false;
}

void MaterialStack::collectMaterialNames(DynArray<NameHandle>& list) const {
    for (const MaterialStackItem& it : items()) {
        // Names that resolve to nothing are left out.
        if (it.material() != nullptr) list.append(it.materialHandle());
    }
}

void MaterialStack::markMaterials() {
    for (const MaterialStackItem& it : items()) {
        if (SceneMember* m = it.material()) m->markWithDependencies();
    }
}

int MaterialStack::mappingNeeds() const {
    int needs = 0;
    for (const MaterialStackItem& it : items()) {
        // The needs are combined as bits; inactive items and those without a material add none.
        if (it.active && it.material() != nullptr) needs |= mappingNeedsOfStyle(it.mappingStyle);
    }
    return needs;
}

// --- copies ---

std::unique_ptr<PartMaterialStack> MaterialStack::clone() const {
    return std::make_unique<MaterialStack>(*this);
}

// Overwrites items pairwise and appends what is lacking. With 3 items here and 2 in the other, the
// third stays as it is; with 1 here, the second is appended together with its material, whatever
// takeMaterials says. An empty other changes nothing.
void MaterialStack::copySettingsFrom(const MaterialStack& other, bool takeMaterials) {
    if (other.itemCount() == 0) return;
    // Taken first: the other's items may be these very items, shared.
    std::vector<MaterialStackItem>& mine = editItems();
    for (int i = 0; i < other.itemCount(); ++i) {
        const MaterialStackItem& source = other.items()[static_cast<size_t>(i)];
        if (i < static_cast<int>(mine.size())) {
            MaterialStackItem& target = mine[static_cast<size_t>(i)];
            // Copied out before the assignment below overwrites them; the name goes along with the
            // handle so that an unresolved one is carried over too.
            const NameHandle keptHandle = target.materialHandle();
            const std::string keptName = target.materialName();
            target = source;
            if (!takeMaterials) {
                target.setMaterial(keptHandle);
                target.setPendingMaterialName(keptName.c_str());
            }
        } else {
            mine.push_back(source);
        }
    }
}

// Builds the new list aside and puts it in at the end, so the other stack may share this one's
// items, and copies of this stack keep the old list. Resolved materials go through
// resolveCopiedMaterial, while bare names are only interned in the target scene's table.
void MaterialStack::copyFrom(Scene* scene, const PartMaterialStack& other, MergeMode mode) {
    NameTable* table = scene != nullptr ? scene->nameTable() : nullptr;
    const auto* stack = dynamic_cast<const MaterialStack*>(&other);
    std::vector<MaterialStackItem> fresh;
    if (stack != nullptr) {
        fresh.reserve(stack->items().size());
        for (const MaterialStackItem& source : stack->items()) {
            MaterialStackItem copy = source;
            if (source.material() != nullptr) {
                copy.setMaterial(resolveCopiedMaterial(scene, source.materialHandle(), mode));
            } else if (table != nullptr && source.materialName()[0] != '\0') {
                // A name that resolves to nothing is kept, in the target's table.
                copy.setMaterial(NameHandle(table, source.materialName()));
            }
            fresh.push_back(std::move(copy));
        }
        spareWord = stack->spareWord;
    } else {
        // Another kind of stack: its names and the top item's mapping are all it can tell.
        for (int i = 0; i < other.itemCount(); ++i) {
            MaterialStackItem copy;
            if (table != nullptr && other.materialName(i)[0] != '\0')
                copy.setMaterial(NameHandle(table, other.materialName(i)));
            if (i == 0) copy.mappingStyle = other.topMappingStyle();
            fresh.push_back(std::move(copy));
        }
    }
    // No items means no list, the state clear() leaves.
    if (fresh.empty())
        items_.reset();
    else
        items_ = std::make_shared<std::vector<MaterialStackItem>>(std::move(fresh));
}

// Chooses the handle a copied item uses in the target scene. Mode 5 takes the name alone, mode 0
// overwrites a material of the same name, mode 2 copies even when the name is taken, unless it is
// the default, and other modes reuse the one found. A material not found there is normally copied.
// An unusable source gives the default name, or an empty handle without a target scene.
NameHandle resolveCopiedMaterial(Scene* targetScene, const NameHandle& source, MergeMode mode) {
    NameTable* table = targetScene != nullptr ? targetScene->nameTable() : nullptr;
    // The name alone is taken over, interned in the target's own table.
    if (mode == 5)
        return table == nullptr || source.table() == table ? source
                                                           : NameHandle(table, source.name());
    const auto defaultName = [&] {
        return table != nullptr ? NameHandle(table, kDefaultMaterialName) : NameHandle();
    };
    auto* material = static_cast<SceneMember*>(source.target());
    if (material == nullptr || material->typeId() != kMemberMaterial || targetScene == nullptr)
        return defaultName();
    const char* name = material->name();
    const bool isDefault = std::strcmp(name, kDefaultMaterialName) == 0;
    SceneMember* found = targetScene->findMaterial(name);
    MemberClassRegistry& registry = MemberClassRegistry::instance();
    if (found != nullptr && mode == 0) {
        if (targetScene == material->scene()) return source;
        // This changes the target scene's own material, so whatever already uses it there changes
        // too.
        registry.assign(found->className(), found, material, mode);
        return found->nameHandle();
    }
    if (found != nullptr && mode != 2) return found->nameHandle();
    // The default material is not duplicated: if the target has it, or its name table knows the
    // name, the name is enough.
    if (isDefault && (found != nullptr || (table != nullptr && table->contains(name, true, false))))
        return defaultName();
    SceneMember* copy = registry.copyFrom(material->className(), targetScene, material, mode);
    return copy != nullptr ? copy->nameHandle() : defaultName();
}

// --- the top item, for the object base ---

int MaterialStack::topMappingStyle() const {
    return itemCount() == 0 ? 0 : items()[0].mappingStyle;
}

bool MaterialStack::topHasTransform() const {
    return itemCount() > 0 && items()[0].hasTextureTransform();
}

bool MaterialStack::topIsTiled() const {
    return itemCount() > 0 && items()[0].isTiled();
}

bool MaterialStack::topImageSize(int& widthOut, int& heightOut) const {
    return itemCount() > 0 && items()[0].imageSize(widthOut, heightOut, 0);
}

void MaterialStack::keepTopTransform() {
    if (itemCount() > 0) editItems()[0].keepTransformAsReference();
}

bool MaterialStack::topApplySpread() const {
    // An empty stack answers true here, while the other yes-or-no queries about the top item
    // answer false.
    return itemCount() == 0 || items()[0].applySpread;
}

void MaterialStack::setTopApplySize(double width, double height) {
    if (itemCount() == 0) return;
    MaterialStackItem& top = editItems()[0];
    top.applyWidth = width;
    top.applyHeight = height;
}

// Has to run before mapTopItem, which takes the projection from the sample and not from the item;
// a later change to the item's size or centre needs a new load. An empty stack leaves the sample
// untouched.
void MaterialStack::loadTopApply(MappingSample& sample) const {
    if (itemCount() == 0) return;
    MappingRecord record;
    items()[0].loadProjection(record);
    sample.applySpread = record.spread;
    sample.applyWidth = record.width;
    sample.applyHeight = record.height;
    sample.inverseWidth = record.sx;
    sample.inverseHeight = record.sy;
    sample.applyCenter = record.centre;
    sample.applyMatrix = record.objectMatrix;
}

bool MaterialStack::topKeepsMeshCoordinates() const {
    return itemCount() > 0 && items()[0].keepsMeshCoordinates();
}

void MaterialStack::mapTopItem(MappingSample& sample, int /*needs*/) const {
    if (itemCount() == 0) {
        sample.mappedU = sample.texCoord.x;
        sample.mappedV = sample.texCoord.y;
        return;
    }
    MappingRecord record;
    record.objectPoint = sample.position;
    record.objectNormal = sample.normal;
    record.meshA = sample.texCoord;
    // Both corners start from the same vertex, so they come out equal and reading the first one is
    // enough.
    record.meshB = sample.texCoord;
    record.spread = sample.applySpread;
    record.width = sample.applyWidth;
    record.height = sample.applyHeight;
    record.sx = sample.inverseWidth;
    record.sy = sample.inverseHeight;
    record.centre = sample.applyCenter;
    record.objectMatrix = sample.applyMatrix;
    // Vertex coordinates are not wrapped: a triangle spanning a repeat keeps its run.
    items()[0].mapCoordinates(record, false);
    sample.mappedU = record.ua;
    sample.mappedV = record.va;
}

// Sets the projection of item 0 to the given size and centre and turns applySpread on, without
// which mapCoordinates would not apply the matrix. A null matrix keeps the present one. Samples
// loaded earlier still carry the old values.
void MaterialStack::fitTopItem(const Matrix4* applyMatrix, double width, double height,
                               const Vector3& centre) {
    if (itemCount() == 0) return;
    MaterialStackItem& top = editItems()[0];
    top.applySpread = true;
    if (applyMatrix != nullptr) top.applyObjectMatrix = *applyMatrix;
    top.applyWidth = width;
    top.applyHeight = height;
    top.applyCenter = centre;
}
