/*
 * Samples a picture found in the shared image cache by layer index, or a proxy picture in its
 * place. The index drives the rest: setting it rewrites the kind and both names, and the size
 * query and the sampler look the image up by it at each call, so this class keeps no image
 * pointer. Sampling reads either one pixel of the image or an area of the prepared table. The
 * constructor and relinkMedia prepare those tables, so they have to run before render threads call
 * evaluate.
 */
#include "materials/shaders/shader_layer_map.h"

#include <cmath>
#include <cstdint>

#include "core/command_io.h"
#include "materials/images/image_media.h"
#include "materials/images/image_services.h"

namespace shader_layer_map_detail {

// Goes through setLayerIndex so that the kind and names follow the index; a failed read leaves the
// object unchanged. The cast is unchecked, so object must be a ShaderLayerMap.
int readIndex(CommandIO* io, CommandEnabler* object) {
    int index = 0;
    if (io->readOnOff(&index) != 0) return -1;
    static_cast<ShaderLayerMap*>(object)->setLayerIndex(index);
    return 0;
}

const ImageMedia* proxy() {
    ImageMediaCache* cache = imageMediaCache();
    return cache != nullptr ? cache->layerMapProxy() : nullptr;
}

// The pixel column (or row) of a coordinate on an image n pixels wide: trunc(u (n - 1)) inside
// the tile; a repeating footprint reaches outside it, and there the column wraps round the image.
int pixelIndex(double u, int n) {
    // With n = 100, u = 0.5 gives column 49 and u = 1 gives 99, the last one. Outside the tile, u
    // = 1.25 gives 123, which wraps to 23, and u = -0.5 gives -49, which wraps to 51.
    const double x = std::trunc(u * (n - 1));
    if (x >= 0.0 && x <= n - 1) return static_cast<int>(x);
    // NaN and infinity have no column, and converting them to int would be undefined.
    if (!std::isfinite(x)) return 0;
    const double wrapped = x - n * std::floor(x / n);
    // For very large x the subtraction can round to a value outside the image, hence the second
    // range test.
    return wrapped >= 0.0 && wrapped < n ? static_cast<int>(wrapped) : 0;
}

void unpremultiply(float rgba[4]) {
    const float a = rgba[3];
    // Zero alpha would divide by zero and full alpha changes nothing. Otherwise (0.2, 0.1, 0, 0.5)
    // becomes (0.4, 0.2, 0, 0.5).
    if (a > 0.0f && a < 1.0f) {
        for (int k = 0; k < 3; ++k)
            rgba[k] /= a;
    }
}

}  // namespace shader_layer_map_detail

ShaderLayerMap::ShaderLayerMap() {
    kind_ = kLayerMap;
    static const bool registered = [this] {
        registerShaderCommands();
        registerCommand("index", shader_layer_map_detail::readIndex);
        return true;
    }();
    (void)registered;
    // The proxy is shared by every layer map and sampled from render threads: loaded and given
    // its table here, on the main thread, once.
    ImageMediaCache* cache = imageMediaCache();
    if (ImageMedia* p = cache != nullptr ? cache->layerMapProxy() : nullptr) p->prepare();
}

// A copy neither registers commands nor prepares the proxy. It does not set kind_ either, and
// relies on the base copy for it.
ShaderLayerMap::ShaderLayerMap(const ShaderLayerMap& other)
    : Shader(other),
      displayName_(other.displayName_),
      typeName_(other.typeName_),
      layerIndex_(other.layerIndex_),
      greyFromLuminance_(other.greyFromLuminance_) {}

NameTable& ShaderLayerMap::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

int ShaderLayerMap::writeCommands(CommandIO* io) {
    if (Shader::writeCommands(io) != 0) return -1;
    return io->printLine("index %d\n", layerIndex_);
}

void ShaderLayerMap::assign(const Shader& other) {
    Shader::assign(other);
    const auto* map = dynamic_cast<const ShaderLayerMap*>(&other);
    // A shader of another class has no layer to give, so only the base assignment takes effect.
    if (map == nullptr || map == this) return;
    displayName_ = map->displayName_;
    typeName_ = map->typeName_;
    layerIndex_ = map->layerIndex_;
    greyFromLuminance_ = map->greyFromLuminance_;
}

// The grey setting is not compared: two maps that differ only in it are equal.
bool ShaderLayerMap::equals(const Shader& other) const {
    if (!sameTransform(other)) return false;
    const auto* map = dynamic_cast<const ShaderLayerMap*>(&other);
    return map != nullptr && map->layerIndex_ == layerIndex_;
}

// Not the same as setLayerIndex(-1), which would give kind 7 and put -1 in both names. The grey
// setting is kept.
void ShaderLayerMap::setDefaults() {
    kind_ = kLayerMap;
    displayName_ = "Layer Map";
    typeName_ = "Layer Map";
    layerIndex_ = -1;
}

// Index 3 gives kind 11, "Layer Map 3" and "Layer 3"; index 1000 gives kind 1008, "Layer Map 1000"
// and "Flag Img".
void ShaderLayerMap::setLayerIndex(int index) {
    layerIndex_ = index;
    // Modular for indices near the top of the range, which no layer uses.
    kind_ = static_cast<int32_t>(static_cast<int64_t>(kLayerMap) + index);
    displayName_ = "Layer Map " + std::to_string(index);
    typeName_ = index == kFlagLayer ? "Flag Img" : "Layer " + std::to_string(index);
}

// setLayerIndex does not prepare the new layer's image, so this has to run again after the index
// changes and before areas are sampled.
void ShaderLayerMap::relinkMedia(Scene*) {
    ImageMediaCache* cache = imageMediaCache();
    if (ImageMedia* entry = cache != nullptr ? cache->findExternal(layerIndex_, true) : nullptr)
        entry->prepare();
}

void ShaderLayerMap::textureSize(int& width, int& height) const {
    width = 0;
    height = 0;
    ImageMediaCache* cache = imageMediaCache();
    const ImageMedia* entry = cache != nullptr ? cache->findExternal(layerIndex_, true) : nullptr;
    if (entry != nullptr && entry->hasImage()) {
        width = entry->imageWidth();
        height = entry->imageHeight();
    } else if (const ImageMedia* p = shader_layer_map_detail::proxy()) {
        width = p->hasImage() ? p->imageWidth() : p->width();
        height = p->hasImage() ? p->imageHeight() : p->height();
    }
}

float* ShaderLayerMap::evaluate(float* out, bool grey, double x0, double y0, double x1, double y1,
                                double, bool pointSample, int32_t, int32_t) const {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    ImageMediaCache* cache = imageMediaCache();
    if (cache == nullptr) return out;
    const ImageMedia* entry = cache->findExternal(layerIndex_, true);
    float rgba[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // A missing layer is read as a single proxy pixel even when an area was asked for. A point
    // sample takes the table path only when the entry has a table but no image.
    if (entry == nullptr || (pointSample && (entry->hasImage() || !entry->hasTable()))) {
        const ImageMedia* image = pointSample && entry != nullptr && entry->hasImage()
                                      ? entry
                                      : shader_layer_map_detail::proxy();
        if (image == nullptr || !image->hasImage()) return out;
        const int w = image->imageWidth();
        const int h = image->imageHeight();
        if (w < 1 || h < 1) return out;
        // Only the first corner of the footprint counts here; (x1, y1) is ignored.
        image->imagePixel(shader_layer_map_detail::pixelIndex(x0, w),
                          shader_layer_map_detail::pixelIndex(y0, h), rgba);
        if (grey) {
            const float g = greyFromLuminance_ ? shaderLuminance(rgba) : rgba[3];
            out[0] = out[1] = out[2] = g;
            out[3] = 1.0f;
            return out;
        }
    } else {
        // The table wraps footprints that reach past the image's edges itself.
        const double sx = entry->tableWidth() - 1;
        const double sy = entry->tableHeight() - 1;
        if (entry->tableSampleArea(x0 * sx, y0 * sy, x1 * sx, y1 * sy, rgba) != 0) return out;
        if (grey) {
            float g = 0.0f;
            // Channels 4 and 3 match the luminance and alpha choice of the pixel path. The value
            // is taken before the colour is divided by its alpha.
            if (entry->tableChannelValue(rgba, greyFromLuminance_ ? 4 : 3, g) != 0) return out;
            out[0] = out[1] = out[2] = g;
            out[3] = 1.0f;
            return out;
        }
        // The table holds premultiplied colour; loaded images are kept straight.
        shader_layer_map_detail::unpremultiply(rgba);
    }
    for (int k = 0; k < 4; ++k)
        out[k] = rgba[k];
    return out;
}
