#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/command_enabler.h"
#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "core/vector3.h"
#include "materials/shaders/shader_block.h"

class ImageFile;
class Scene;
struct ShadingRecord;

// One property source of a material (colour, specular, bump, transparency or reflectivity of one
// of its two sets): an ordered list of shader layers, index 0 on top, composited into one RGBA
// value. The kinds add their own settings and decide how a surface sample is evaluated.
//
// Threads: the evaluations are const apart from the record they are given (which belongs to the
// calling thread) and run on many render threads at once; editing runs on the main thread only,
// never during a render.
class MaterialChannel : public CommandEnabler {
  public:
    // The kinds, in the order of a material's channel set.
    enum Kind : int { kColor = 0, kSpecular = 1, kBump = 2, kTransparency = 3, kReflectivity = 4 };

    ~MaterialChannel() override;
    MaterialChannel(const MaterialChannel&) = delete;
    MaterialChannel& operator=(const MaterialChannel&) = delete;

    virtual Kind kind() const = 0;

    // The kind writes its own lines first, then this writes "active" and every layer as a nested
    // "ShaderBlock" block.
    int writeCommands(CommandIO* io) override;
    const char* className() const override { return "MaterialChannel"; }

    // --- composition ---

    // The layers composited over the footprint (ua, va)-(ub, vb) (equal corners: a point sample),
    // optionally over a base colour. Without allLayers an opaque Normal layer hides the layers
    // below it (they are not evaluated). scalar gives one value, the luminance of the composite,
    // in alpha; otherwise the result is premultiplied and clamped to its alpha unless lumAlpha.
    virtual float* sampleBox(float out[4], bool scalar, double ua, double va, double ub, double vb,
                             double time, const float* base, bool lumAlpha, int32_t extra1,
                             int32_t extra2, bool allLayers, bool pointSample) const;
    // sampleBox over the record's mapped footprint; scalar when the channel yields one value.
    virtual float* sampleRecord(float out[4], const ShadingRecord& record, double time,
                                const float* base, bool lumAlpha, int32_t extra1,
                                int32_t extra2) const;
    // The channel's value at a surface sample (the bump kind perturbs the record's normals).
    virtual float* evaluateAtSurface(float out[4], Scene* scene, ShadingRecord& record, double time,
                                     bool lit, int32_t extra1, int32_t extra2) const = 0;
    // The channel's value at a texture coordinate (the texture mode of material shading).
    virtual float* evaluateAtTexCoord(float out[4], bool scalar, double u, double v,
                                      double time) const;

    // --- copying and comparing ---

    // active, components and deep copies of the layers.
    void assignBase(const MaterialChannel& other);
    // assignBase, then the kind's own fields (the other is of the same kind).
    virtual void assignFrom(const MaterialChannel& other) = 0;
    // Same active, layer count and layer settings (shaders not compared).
    bool sameBaseSettings(const MaterialChannel& other) const;
    // sameBaseSettings and the kind's fields.
    virtual bool sameSettings(const MaterialChannel& other) const = 0;
    // Same layer count and deep-equal layers (active not compared); the kinds first compare their
    // own fields within 0.001.
    virtual bool equals(const MaterialChannel& other) const;
    // A new channel of the same kind with this one's settings, its media brought from the source
    // scene into the destination scene by the copy mode.
    MaterialChannel* clone(Scene* destination, Scene* source, int mode) const;
    // Every layer brings the media it refers to into the destination scene; each layer's
    // useLumForAlpha follows the kind.
    void relinkMediaBetweenScenes(Scene* destination, Scene* source, int mode);

    // --- layers ---

    // Scratch layers for the editor; never written, compared or evaluated with the channel.
    virtual ShaderBlock& defaultLayer() { return defaultLayer_; }
    ShaderBlock& defaultImageLayer() { return defaultImageLayer_; }
    virtual bool usesLuminanceAlpha() const { return false; }
    virtual bool usesBaseColor() const { return false; }
    // Appends a deep copy of the source (or a default layer); the new last layer.
    ShaderBlock& appendLayer(const ShaderBlock* source);
    // The layers become deep copies of the list.
    void setLayers(const std::vector<const ShaderBlock*>& layers);
    void forgetLayers();
    int layerCount() const { return static_cast<int>(layers_.size()); }
    // The layer, or none outside the list.
    ShaderBlock* layerAt(int index) const;
    int activeLayerCount() const;
    // On the last layer (the channel must have one): a new shader of that type as its colour
    // shader when it has none; the last layer.
    ShaderBlock& ensureImageShader();
    ShaderBlock& ensureLayerMapShader();
    ShaderBlock& ensureGridShader();
    // Appends a default layer when the switch is set or there is none, then ensureImageShader.
    ShaderBlock& addImageLayer(bool newLayer);
    // Appends a default layer only when there is none, then the matching ensure operation.
    ShaderBlock& addLayerMapLayer();
    ShaderBlock& addGridLayer();

    // Deletes every layer, active on; the kinds then set their defaults.
    virtual void reset();

    // --- queries ---

    // No layers, or every layer inactive or without shader.
    virtual bool isEmpty() const;
    // When active: width and height raised to every layer's media size.
    void imageSize(int& width, int& height) const;
    double mediaDuration() const;
    bool usesLayerMap() const;
    bool usesLayer(int index) const;
    bool usesMissingImage() const;
    void collectMissingImages(std::vector<ImageFile*>& list) const;
    void relinkMedia(Scene* scene);
    void markMedia();

    bool active() const { return active_; }
    void setActive(bool on) { active_ = on; }
    // 4: RGBA; 1: one value, the luminance of the composite, in alpha.
    int components() const { return components_; }

    // The keyword handlers every kind registers first ("active", "begin", "end").
    static int readActive(CommandIO* io, CommandEnabler* self);
    static int readBegin(CommandIO* io, CommandEnabler* self);
    static int readEnd(CommandIO* io, CommandEnabler* self);

  protected:
    explicit MaterialChannel(int components);
    // A new channel of the same kind at its defaults.
    virtual MaterialChannel* makeEmpty() const = 0;
    // "active", "begin" and "end"; the kinds add theirs, then "end" again.
    void registerBaseCommands();
    // Own fields within 0.001 of each other (the kinds' equals).
    static bool near(double a, double b) { return a - b <= 0.001 && b - a <= 0.001; }

    bool active_ = true;
    int components_ = 4;
    std::vector<std::unique_ptr<ShaderBlock>> layers_;
    ShaderBlock defaultLayer_;
    ShaderBlock defaultImageLayer_;
};

// The largest ray count of the transparency and reflectivity channels; counts from files and
// editors are kept to 1..kMaxChannelRays.
inline constexpr int kMaxChannelRays = 256;

// Replaces the list by m x m unit directions around +Y (m = the ray count's square root rounded to
// the nearest integer) that widen with the spread: row i, column j is
// normalize(k sin(phi) sin(theta), 1, k cos(phi) sin(theta)) with theta = (i + 1) / m x pi/2,
// phi = j x 2 pi / m (plus pi / m on odd rows) and k = spread x 0.001.
void coneSampleDirections(DynArray<Vector3>& list, int rayCount, double spread);
