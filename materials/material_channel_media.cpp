#include <vector>

#include "materials/images/image_file.h"
#include "materials/images/image_map.h"
#include "materials/shaders/shader_block.h"
#include "materials/shaders/shader_image.h"
#include "materials/shaders/shader_layer_map.h"

// The links from channel layers to the image and layer-map shaders.

namespace material_channel_detail {

// The image file of a layer's shader when it is an image shader linked to a map; else none.
ImageFile* imageFileOf(const Shader* shader) {
    const auto* image = dynamic_cast<const ShaderImage*>(shader);
    if (image == nullptr) return nullptr;
    ImageMap* map = image->imageMap();
    return map != nullptr ? map->imageFile() : nullptr;
}

bool layerUsesMissingImage(const ShaderBlock& layer) {
    for (const Shader* shader : {static_cast<const Shader*>(layer.rgbShader()),
                                 static_cast<const Shader*>(layer.alphaShader())}) {
        ImageFile* file = imageFileOf(shader);
        if (file != nullptr && file->missing()) return true;
    }
    return false;
}

void collectLayerMissingImages(const ShaderBlock& layer, std::vector<ImageFile*>& list) {
    for (const Shader* shader : {static_cast<const Shader*>(layer.rgbShader()),
                                 static_cast<const Shader*>(layer.alphaShader())}) {
        ImageFile* file = imageFileOf(shader);
        if (file != nullptr && file->missing()) list.push_back(file);
    }
}

void linkImageShader(Shader* shader, const NameHandle& mapName) {
    if (auto* image = dynamic_cast<ShaderImage*>(shader)) image->setImageMap(mapName);
}

void setLayerMapLayer(Shader* shader, int layer) {
    if (auto* map = dynamic_cast<ShaderLayerMap*>(shader)) map->setLayerIndex(layer);
}

}  // namespace material_channel_detail
