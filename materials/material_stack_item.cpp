/*
 * Holds the settings of one material application, compares them, and carries them to and from a
 * text block. The constructor ties each keyword to a static reader, and writeCommands emits the
 * same keywords, so the two lists have to change together. A reader gets the item as self and
 * returns -1 when its value cannot be read. A material read from a block is only a pending name
 * until resolveMaterialName turns it into a handle, through which material() then answers.
 * setTransform derives the texture matrix and its flag together, and the transform reader goes
 * through it for that reason.
 */
#include "materials/material_stack_item.h"

#include <cmath>
#include <cstring>

#include "core/command_io.h"
#include "materials/colour_blend.h"
#include "scene/scene.h"
#include "scene/scene_member.h"

namespace material_stack_item_detail {

MaterialStackItem* itemOf(CommandEnabler* self) {
    return static_cast<MaterialStackItem*>(self);
}

// Reads one double into the field only when the read succeeds.
int readDoubleInto(CommandIO* io, double& field) {
    double value = field;
    if (io->readDouble(&value) != 0) return -1;
    field = value;
    return 0;
}

// The name up to its last ".", or whole when it has none.
std::string_view baseName(const char* name) {
    // The result is a view into name and is valid only as long as that text. Only the last dot
    // counts: "Black.7" gives "Black" and "a.b.3" gives "a.b".
    const std::string_view text(name);
    const size_t dot = text.rfind('.');
    return dot == std::string_view::npos ? text : text.substr(0, dot);
}

// The tolerance is absolute and applies to each axis on its own. A NaN in either vector makes the
// result false.
bool nearlyEqual(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6 &&
           std::fabs(a.z - b.z) < 1e-6;
}

}  // namespace material_stack_item_detail

MaterialStackItem::MaterialStackItem() {
    // Every item shares one keyword table, filled by the first item made.
    static const bool registered = [this] {
        registerCommand("applySpread", readApplySpread);
        registerCommand("applyWidth", readApplyWidth);
        registerCommand("applyHeight", readApplyHeight);
        registerCommand("applyCenter", readApplyCenter);
        registerCommand("applyObjectMatrix", readApplyObjectMatrix);
        registerCommand("material", readMaterial);
        registerCommand("mappingStyle", readMappingStyle);
        registerCommand("blendingAmount", readBlendingAmount);
        registerCommand("blendingStyle", readBlendingStyle);
        registerCommand("tilingStyle", readTilingStyle);
        registerCommand("tilingX", readTilingX);
        registerCommand("tilingY", readTilingY);
        registerCommand("transform", readTransform);
        registerCommand("end", readEnd);
        return true;
    }();
    (void)registered;
}

// Copying does not go through the registration above. It has no need to, since the item being
// copied goes back to one that did.
MaterialStackItem::MaterialStackItem(const MaterialStackItem& other) = default;
MaterialStackItem& MaterialStackItem::operator=(const MaterialStackItem& other) = default;

NameTable& MaterialStackItem::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

// --- material ---

SceneMember* MaterialStackItem::material() const {
    // The target is looked up again on each call, so the answer follows the handle. The type check
    // keeps a member of another kind from being treated as a material.
    auto* member = static_cast<SceneMember*>(material_.target());
    return member != nullptr && member->typeId() == kMemberMaterial ? member : nullptr;
}

const char* MaterialStackItem::materialName() const {
    // The handle wins: a pending name set on an item that already has a handle shows only once it
    // is resolved. The pointer belongs to the item's name and should not be kept across a change
    // of material.
    return material_.isEmpty() ? pendingMaterialName_.c_str() : material_.name();
}

void MaterialStackItem::setMaterial(const NameHandle& material) {
    material_ = material;
    // Without this, a later resolveMaterialName would replace the new handle with the older name.
    pendingMaterialName_.clear();
}

void MaterialStackItem::setPendingMaterialName(const char* name) {
    // A std::string must not be assigned a null pointer, so null becomes the empty name, which
    // resolveMaterialName ignores.
    pendingMaterialName_ = name != nullptr ? name : "";
}

void MaterialStackItem::resolveMaterialName(Scene* scene) {
    // Without a scene or a name table the name stays pending, so the call can be repeated once
    // there is one.
    if (pendingMaterialName_.empty() || scene == nullptr || scene->nameTable() == nullptr) return;
    material_ = NameHandle(scene->nameTable(), pendingMaterialName_.c_str());
    pendingMaterialName_.clear();
}

// --- comparison ---

bool MaterialStackItem::equals(const MaterialStackItem& other) const {
    using material_stack_item_detail::nearlyEqual;
    // Unresolved items compare by name, so two stacks read from the same text are equal.
    const SceneMember* mine = material();
    const SceneMember* theirs = other.material();
    // As soon as one side has a material, both must refer to the same member and names no longer
    // count. An unresolved "Red" therefore differs from an item whose handle already reaches the
    // material "Red".
    const bool sameMaterial = mine != nullptr || theirs != nullptr
                                  ? mine == theirs
                                  : std::strcmp(materialName(), other.materialName()) == 0;
    // Only the centre is compared with a tolerance; sizes, amounts, tiling counts and matrices
    // must match exactly.
    return sameMaterial && active == other.active && applySpread == other.applySpread &&
           applyWidth == other.applyWidth && applyHeight == other.applyHeight &&
           nearlyEqual(applyCenter, other.applyCenter) &&
           applyObjectMatrix == other.applyObjectMatrix && mappingStyle == other.mappingStyle &&
           blendingStyle == other.blendingStyle && blendingAmount == other.blendingAmount &&
           hasTextureTransform_ == other.hasTextureTransform_ && transform_ == other.transform_ &&
           tilingStyle == other.tilingStyle && tilingX == other.tilingX && tilingY == other.tilingY;
}

bool MaterialStackItem::sameMaterialName(const MaterialStackItem& other) const {
    using material_stack_item_detail::baseName;
    return baseName(materialName()) == baseName(other.materialName());
}

// --- texture transform ---

void MaterialStackItem::setTransform(const NodeTransform& t) {
    // The matrix acts on texture coordinates, not on the image, so each part enters inverted: a
    // scale x of 2 gives the factor 0.5, which makes the image twice as wide. The shifts by 0.5
    // make the middle of the unit square the pivot for turning and scaling. The origin is stored
    // but takes no part in the matrix.
    transform_ = t;
    const Vector3 move = transform_.translate();
    const Vector3 turn = transform_.rotate();
    const Vector3 size = transform_.scale();
    // A scale of 0 would divide by zero: it counts as 1.
    const double inverseX = size.x != 0.0 ? 1.0 / size.x : 1.0;
    const double inverseY = size.y != 0.0 ? 1.0 / size.y : 1.0;
    Matrix4 m = Matrix4::translationMatrix(-0.5, -0.5, 0.0);
    // Translation counts in hundredths of the texture: a move x of 50 becomes a shift of -0.5.
    m = Matrix4::multiply(m, Matrix4::translationMatrix(-0.01 * move.x, -0.01 * move.y, 0.0));
    m = Matrix4::multiply(m, Matrix4::fromEuler(0.0, 0.0, -turn.z, "xyz"));
    m = Matrix4::multiply(m, Matrix4::scaling(inverseX, inverseY, 1.0));
    m = Matrix4::multiply(m, Matrix4::translationMatrix(0.5, 0.5, 0.0));
    textureMatrix_ = m;
    // A transform that changes no coordinates counts as none, and writeCommands then leaves out
    // its block.
    hasTextureTransform_ = !m.isIdentity();
}

// --- file ---

int MaterialStackItem::writeCommands(CommandIO* io) {
    std::string line = "material ";
    // materialName() also covers a name still pending, so an item that was read but not resolved
    // writes its material back.
    CommandIO::appendQuoted(line, materialName());
    line += '\n';
    io->writeText(line);
    io->printLine("applySpread %d\n", applySpread ? 1 : 0);
    io->printLine("applyWidth %g\n", applyWidth);
    io->printLine("applyHeight %g\n", applyHeight);
    io->printLine("applyCenter %g %g %g\n", applyCenter.x, applyCenter.y, applyCenter.z);
    // Identity is the value a new item starts with, so leaving the keyword out reads back the
    // same.
    if (!applyObjectMatrix.isIdentity()) {
        const double* m = applyObjectMatrix.m;
        io->printLine(
            "applyObjectMatrix\n\t%g %g %g %g\n\t%g %g %g %g\n\t%g %g %g %g\n\t%g %g %g %g\n", m[0],
            m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14],
            m[15]);
    }
    // Styles are stored as words; the readers turn them back with the matching FromName functions,
    // so each pair must agree on every word.
    io->printLine("mappingStyle \"%s\"\n", mappingStyleName(mappingStyle));
    io->printLine("blendingAmount %g\n", blendingAmount);
    io->printLine("blendingStyle \"%s\"\n", blendModeName(blendingStyle));
    io->printLine("tilingStyle \"%s\"\n", tilingStyleName(tilingStyle));
    io->printLine("tilingX %g\n", tilingX);
    io->printLine("tilingY %g\n", tilingY);
    if (hasTextureTransform_) {
        const Vector3 o = transform_.origin();
        const Vector3 t = transform_.translate();
        const Vector3 r = transform_.rotate();
        const Vector3 s = transform_.scale();
        // The order origin, translation, rotation, scale is the one readTransform expects; the
        // groups carry no labels.
        io->printLine("transform\n\t%g %g %g\n\t%g %g %g\n\t%g %g %g\n\t%g %g %g\n", o.x, o.y, o.z,
                      t.x, t.y, t.z, r.x, r.y, r.z, s.x, s.y, s.z);
    }
    // No single line is checked above; the failure state is asked for once, after the last one.
    return io->writeFailed() ? -1 : 0;
}

int MaterialStackItem::readApplySpread(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    material_stack_item_detail::itemOf(self)->applySpread = value != 0;
    return 0;
}

int MaterialStackItem::readApplyWidth(CommandIO* io, CommandEnabler* self) {
    return material_stack_item_detail::readDoubleInto(
        io, material_stack_item_detail::itemOf(self)->applyWidth);
}

int MaterialStackItem::readApplyHeight(CommandIO* io, CommandEnabler* self) {
    return material_stack_item_detail::readDoubleInto(
        io, material_stack_item_detail::itemOf(self)->applyHeight);
}

int MaterialStackItem::readApplyCenter(CommandIO* io, CommandEnabler* self) {
    double values[3];
    // Reading into a local array first leaves the old centre whole when the read fails.
    if (io->readVector3(values) != 0) return -1;
    material_stack_item_detail::itemOf(self)->applyCenter =
        Vector3{values[0], values[1], values[2]};
    return 0;
}

int MaterialStackItem::readApplyObjectMatrix(CommandIO* io, CommandEnabler* self) {
    Matrix4 m;
    if (io->readMatrix(m.m) != 0) return -1;
    material_stack_item_detail::itemOf(self)->applyObjectMatrix = m;
    return 0;
}

int MaterialStackItem::readMaterial(CommandIO* io, CommandEnabler* self) {
    char name[256];
    if (io->readToken(name, sizeof name) != 0) return -1;
    // A reader has no scene at hand to look the material up in, so it only records the name.
    material_stack_item_detail::itemOf(self)->setPendingMaterialName(name);
    return 0;
}

int MaterialStackItem::readMappingStyle(CommandIO* io, CommandEnabler* self) {
    char name[256];
    if (io->readToken(name, sizeof name) != 0) return -1;
    material_stack_item_detail::itemOf(self)->mappingStyle = mappingStyleFromName(name);
    return 0;
}

int MaterialStackItem::readBlendingAmount(CommandIO* io, CommandEnabler* self) {
    return material_stack_item_detail::readDoubleInto(
        io, material_stack_item_detail::itemOf(self)->blendingAmount);
}

int MaterialStackItem::readBlendingStyle(CommandIO* io, CommandEnabler* self) {
    char name[256];
    if (io->readToken(name, sizeof name) != 0) return -1;
    material_stack_item_detail::itemOf(self)->blendingStyle = blendModeFromName(name);
    return 0;
}

int MaterialStackItem::readTilingStyle(CommandIO* io, CommandEnabler* self) {
    char name[256];
    if (io->readToken(name, sizeof name) != 0) return -1;
    material_stack_item_detail::itemOf(self)->tilingStyle = tilingStyleFromName(name);
    return 0;
}

int MaterialStackItem::readTilingX(CommandIO* io, CommandEnabler* self) {
    return material_stack_item_detail::readDoubleInto(
        io, material_stack_item_detail::itemOf(self)->tilingX);
}

int MaterialStackItem::readTilingY(CommandIO* io, CommandEnabler* self) {
    return material_stack_item_detail::readDoubleInto(
        io, material_stack_item_detail::itemOf(self)->tilingY);
}

int MaterialStackItem::readTransform(CommandIO* io, CommandEnabler* self) {
    // All four groups are read before the item is touched, so a block that breaks off in the third
    // group changes nothing.
    double groups[4][3];
    for (auto& group : groups) {
        if (io->readVector3(group) != 0) return -1;
    }
    NodeTransform t("trs", "xyz");
    t.setOrigin(groups[0][0], groups[0][1], groups[0][2]);
    t.setTranslate(groups[1][0], groups[1][1], groups[1][2]);
    t.setRotate(groups[2][0], groups[2][1], groups[2][2]);
    t.setScale(groups[3][0], groups[3][1], groups[3][2]);
    // Assigning transform_ directly would leave the texture matrix and its flag at their old
    // values.
    material_stack_item_detail::itemOf(self)->setTransform(t);
    return 0;
}

int MaterialStackItem::readEnd(CommandIO* io, CommandEnabler* self) {
    char name[64];
    if (io->readToken(name, sizeof name) != 0) return -1;
    // The end keyword must name the class of the object being read. On a mismatch the object is
    // not popped and the read fails.
    if (std::strcmp(name, self->className()) != 0) return -1;
    io->popObject();
    return 0;
}
