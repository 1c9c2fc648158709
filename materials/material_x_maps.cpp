/*
 * Puts picture or grid layers on a material's channels and links their shaders to what they show.
 * An image layer is tied to its map by name, so the preview code creates an image map under a
 * unique name first and then passes that same name to the general attaching method. Each path that
 * edits a channel calls markMapsChanged(true), because channels reached by reference do not report
 * their own changes.
 */
#include <cstdlib>
#include <cstring>

#include <string>

#include "core/name_handle.h"
#include "materials/images/image_file.h"
#include "materials/images/image_map.h"
#include "materials/images/image_services.h"
#include "materials/images/image_thumbnail.h"
#include "materials/material_channel_bump.h"
#include "materials/material_channel_color.h"
#include "materials/material_channel_reflectivity.h"
#include "materials/material_x.h"
#include "materials/shaders/shader_grid.h"
#include "scene/scene.h"

namespace material_channel_detail {

// Points an image shader at the image map of that name, or a layer-map shader at a layer
// (material_channel_media.cpp).
void linkImageShader(Shader* shader, const NameHandle& mapName);
void setLayerMapLayer(Shader* shader, int layer);

}  // namespace material_channel_detail

void MaterialX::attachImageMap(int channelIndex, const char* name, double value, bool newLayer,
                               bool resetLayers) {
    if (channelIndex < 0 || channelIndex > 4) return;
    markMapsChanged(true);
    if (channelIndex == 2) bumpChannel(0).amount = value;
    if (channelIndex == 4) reflectivityChannel(0).amount = value;
    MaterialChannel* target = channel(channelIndex);
    // Has to come before a layer is added below, or the new layer would be forgotten along with
    // the old ones.
    if (resetLayers) target->forgetLayers();
    constexpr char kExternal[] = "|ExtMap";
    constexpr size_t kExternalLength = sizeof(kExternal) - 1;
    if (std::strncmp(name, kExternal, kExternalLength) == 0) {
        // The digits after the prefix are the layer: "|ExtMap3" gives 3, and text without leading
        // digits gives 0. This path looks up no image map and ignores newLayer.
        ShaderBlock& layer = target->addLayerMapLayer();
        material_channel_detail::setLayerMapLayer(layer.rgbShader(),
                                                  std::atoi(name + kExternalLength));
        return;
    }
    ShaderBlock& layer = target->addImageLayer(newLayer);
    // The shader refers to the map by its interned name; the reference made here goes with it.
    const NameHandle mapName(scene()->nameTable(), name);
    material_channel_detail::linkImageShader(layer.rgbShader(), mapName);
}

void MaterialX::makePreviewImageMaterial() {
    Scene* owner = scene();
    if (owner == nullptr) return;
    char name[Scene::kNameBufferSize];
    std::strcpy(name, "ImageMap.1");
    owner->makeUniqueNameInPlace(name);
    setMaterialStyle(kStyleAbsolute);
    ImageMediaCache* cache = imageMediaCache();
    // A null cache gives an empty path, so the non-empty test below also guards the use of cache
    // for the thumbnail.
    const std::string path = cache != nullptr ? cache->previewPictureFile() : "";
    auto* map = new ImageMap(owner, name);
    if (!path.empty()) {
        map->setImageFileName(path.c_str());
        ImageThumbnail thumbnail;
        if (cache->makeThumbnail(path.c_str(), ImageFile::kThumbnailWidth,
                                 ImageFile::kThumbnailHeight, thumbnail))
            map->setThumbnail(&thumbnail, true);
    }
    // Reached with or without a picture file; the map already exists under this name, so the link
    // by name has something to refer to.
    attachImageMap(0, name, 0.0, false, false);
}

void MaterialX::setPreviewGrid() {
    markMapsChanged(true);
    ShaderBlock& layer = colorChannel(0).addGridLayer();
    auto* grid = dynamic_cast<ShaderGrid*>(layer.rgbShader());
    // The layer has been added by now; with another shader type it just keeps the settings it came
    // with.
    if (grid == nullptr) return;
    GridSettings& s = grid->settings();
    s.hWidth = 3.0;
    s.hSpacing = 25.0;
    s.vWidth = 5.0;
    s.vSpacing = 27.0;
    s.vCenter = -12.5;
    // Four rounds, so alpha is set too: opaque white lines over the opaque mid-grey fill below.
    for (int i = 0; i < 4; ++i) {
        s.hColor[i] = 1.0f;
        s.vColor[i] = 1.0f;
    }
    const float fill[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    std::memcpy(s.fillColor, fill, sizeof fill);
}
