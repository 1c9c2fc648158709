// The material's answers as a stack sees them.
#include "materials/material_stack_links.h"

#include "materials/material_channel.h"
#include "materials/material_x.h"
#include "scene/scene_member.h"

namespace material_stack_links_detail {

const MaterialX* materialOf(const SceneMember* member) {
    // Gives null for a null member as well as for one of another class, so the callers need only
    // one test.
    return dynamic_cast<const MaterialX*>(member);
}

}  // namespace material_stack_links_detail

int stackMaterialStyle(const SceneMember* material) {
    const MaterialX* m = material_stack_links_detail::materialOf(material);
    // -1 stands for no style, for a member that is not a MaterialX.
    return m != nullptr ? m->materialStyle() : -1;
}

bool stackMaterialSeeThrough(const SceneMember* material, int flag, void* out) {
    const MaterialX* m = material_stack_links_detail::materialOf(material);
    // out must point to a bool if it is given; it is not touched when there is no MaterialX.
    return m != nullptr && m->isSeeThrough(flag != 0, static_cast<bool*>(out));
}

bool stackMaterialImageSize(const SceneMember* material, int channel, int& widthOut,
                            int& heightOut) {
    const MaterialX* m = material_stack_links_detail::materialOf(material);
    const MaterialChannel* c = m != nullptr ? m->channel(channel) : nullptr;
    if (c == nullptr) return false;
    int width = 0;
    int height = 0;
    c->imageSize(width, height);
    // A size left at 0 counts as no image. The caller's variables are set only on success, so they
    // keep their values when this returns false.
    if (width <= 0 || height <= 0) return false;
    widthOut = width;
    heightOut = height;
    return true;
}

void stackMaterialNeeds(const SceneMember* material, ShadingNeeds& needs) {
    // This casts to Material rather than MaterialX, so other kinds of Material add their needs
    // too.
    if (const auto* m = dynamic_cast<const Material*>(material)) m->collectShadingNeeds(needs);
}

bool stackMaterialUsesMissingImage(const SceneMember* material) {
    const MaterialX* m = material_stack_links_detail::materialOf(material);
    return m != nullptr && m->usesMissingImage();
}

void stackMaterialMissingImages(const SceneMember* material, std::vector<ImageFile*>& list) {
    // Nothing is cleared here, so one list can gather the files of several materials.
    if (const MaterialX* m = material_stack_links_detail::materialOf(material))
        m->collectMissingImages(list);
}
