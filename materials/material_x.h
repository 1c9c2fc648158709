#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "materials/material_channel.h"
#include "scene/material_interface.h"
#include "scene/scene_member.h"

class ImageFile;
class ImageMedia;
class MaterialChannelBump;
class MaterialChannelColor;
class MaterialChannelReflectivity;
class MaterialChannelSpecular;
class MaterialChannelTransparency;
class MemberClassRegistry;
class Shader;
struct ShadingNeeds;
struct ShadingRecord;
class vlColor;

// How a material looks; written by name (materialStyleName).
enum MaterialStyle : int32_t {
    kStyleStandard = 0,
    kStyleAbsolute = 1,
    kStyleCartoon = 2,
    kStyleMatte = 3,
    kStyleShadowCatcher = 4,
    kStyleWireframe = 5,
    kStyleHiddenLine = 6,
    kStyleFresnel = 7,
};

// "Standard" ... "Fresnel"; "Standard" for a value outside 0-7.
const char* materialStyleName(int32_t style);
// The style of a name; 0 (Standard) for any other name.
int32_t materialStyleFromName(const char* name);
// The older upper-case names ("STANDARD" ... "HIDDENLINE"; Fresnel has none); 0 for any other.
int32_t materialStyleFromOldName(const char* name);
// The tiling-style names of the stack items are with the mapping (material_mapping.h).

// What a shading call asks for besides the record.
struct ShadeOptions {
    // Evaluate the channels at the time -10 instead of the scene time.
    bool staticTime = false;
    // -1: the material's own style; otherwise the style to use.
    int32_t styleOverride = -1;
    // Channels to evaluate: 0x02 Specular, 0x04 Bump, 0x08 Color and Transparency,
    // 0x10 Reflectivity; in texture mode also 0x200, 0x400, 0x800, 0x1000 for set 1. 0 means 0x1f.
    int32_t requestMask = 0;
    // Multiply the lit colour and the highlights by their alpha before they are added up.
    bool premultiply = false;
    // 0: channel set 0; otherwise set 1 (the Fresnel style on its own edge).
    int32_t edgeSet = 0;
    // Context words handed to the Color channel in the Absolute style.
    int32_t colorExtra1 = 0;
    int32_t colorExtra2 = 0;
    // Sample channels at the record's texture coordinate (ua, va); Absolute style only.
    bool textureMode = false;
};

// The request mask bits.
inline constexpr int32_t kShadeSpecular = 0x02;
inline constexpr int32_t kShadeBump = 0x04;
inline constexpr int32_t kShadeColor = 0x08;
inline constexpr int32_t kShadeReflectivity = 0x10;
inline constexpr int32_t kShadeAll = 0x1f;
inline constexpr int32_t kShadeSpecular1 = 0x200;
inline constexpr int32_t kShadeBump1 = 0x400;
inline constexpr int32_t kShadeColor1 = 0x800;
inline constexpr int32_t kShadeReflectivity1 = 0x1000;

// The abstract material member (kind 8): what every renderer reaches a surface's look through.
class Material : public SceneMember {
  public:
    int32_t typeId() const override { return kMemberMaterial; }
    // The per-vertex data the material's channels need (bits 1, 2 and 4 of the needs flags).
    virtual void collectShadingNeeds(ShadingNeeds& needs) const = 0;
    // The colour of the record's sample (also returned); red, green and blue never exceed alpha.
    // A Matte sample gives alpha -1. Safe on many render threads at once; only the record is
    // written (the bump channels perturb its normals).
    virtual float* shade(float result[4], ShadingRecord& record,
                         const ShadeOptions& options) const = 0;

  protected:
    Material(Scene* scene, const char* name) : SceneMember(scene, kMemberMaterial, name) {}
    Material(Scene* scene, const Material& source, MergeMode mode)
        : SceneMember(scene, kMemberMaterial, source, mode) {}
};

// The one concrete material: a style, ten channels in two sets of five (Color, Specular, Bump,
// Transparency, Reflectivity; set 1 is the edge of the Fresnel style), the Fresnel blend, the
// line and hidden-fill settings of the line styles, the size of its OpenGL textures and the eight
// texture slots holding them.
class MaterialX : public Material, public MaterialInterface {
  public:
    static constexpr int kChannelCount = 10;
    static constexpr int kSetSize = 5;

    // All fields at their defaults, the ten channels created, then resetToDefaults.
    MaterialX(Scene* scene, const char* name);
    // A copy into the scene: settings and channels, each channel's media brought over by the mode
    // (cloneNamed uses mode 2); the texture slots start empty.
    MaterialX(Scene* scene, const char* name, const MaterialX& source);
    MaterialX(Scene* scene, const MaterialX& source, MergeMode mode);
    ~MaterialX() override;

    static MaterialX* cloneNamed(Scene* scene, const char* name, const MaterialX& source);
    static MaterialX* copyFrom(Scene* scene, const MaterialX& source, MergeMode mode);

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "MaterialX"; }
    // Same style and every channel in use equal to its counterpart.
    bool isEqual(const SceneMember* other) override;
    // Marks this member and the media of every channel.
    void markWithDependencies() override;

    void collectShadingNeeds(ShadingNeeds& needs) const override;
    float* shade(float result[4], ShadingRecord& record,
                 const ShadeOptions& options) const override;

    // --- copying ---

    // Settings (not the texture sizes) and every channel, the channels' media relinked from the
    // other's scene; the texture slots handed back and cleared.
    MaterialX& assign(const MaterialX& other);
    void assignForMerge(const MaterialX& other) { assign(other); }
    void assignFrom(const MaterialX& other) { assign(other); }
    void resetToDefaults();

    // --- settings ---

    int32_t materialStyle() const { return materialStyle_; }
    void setMaterialStyle(int32_t style) override {
        materialStyle_ = style;
        noteChanged();
    }
    double fresnelStart() const { return fresnelStart_; }
    double fresnelEnd() const { return fresnelEnd_; }
    double fresnelRangeScale() const { return fresnelRangeScale_; }
    double fresnelBlend() const { return fresnelBlend_; }
    // The two setters recompute the range scale: 1 / (end - start), 1 when they are equal.
    void setFresnelStart(double v);
    void setFresnelEnd(double v);
    void setFresnelBlend(double v) {
        fresnelBlend_ = v;
        noteChanged();
    }
    int32_t shaderTextureWidth() const { return shaderTextureWidth_; }
    int32_t shaderTextureHeight() const { return shaderTextureHeight_; }
    void setShaderTextureSize(int32_t width, int32_t height) {
        shaderTextureWidth_ = width;
        shaderTextureHeight_ = height;
        noteChanged();
    }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w) {
        lineWidth_ = w;
        noteChanged();
    }
    bool useHiddenFillMaterial() const { return useHiddenFillMaterial_; }
    void setUseHiddenFillMaterial(bool on) {
        useHiddenFillMaterial_ = on;
        noteChanged();
    }
    void hiddenFillColor(float out[4]) const;
    // From 16-bit channels; alpha 1.
    void setHiddenFillColor(const vlColor& c);
    void setHiddenFillColor(const float rgba[4]);
    bool lightingOff() const { return lightingOff_; }
    void setLightingOff(bool off) {
        lightingOff_ = off;
        noteChanged();
    }

    // The Color channel's colour when it uses its base colour, else transparent black.
    void color(float out[4]) const;
    void setColor(const float rgba[4]);
    // set0: the channel of set 0 (true) or set 1 (false).
    void specular(double& sharpness, double& brightness, bool set0) const;
    void setSpecular(double sharpness, double brightness);
    // The Transparency amount, 0 when that channel is not active.
    double transparency(bool set0) const;
    void setTransparency(double amount);
    double reflectivity(bool set0) const;
    void setReflectivity(double amount);
    double bumpAmount(bool set0) const;
    void setBumpAmount(double amount);
    // False for Matte and ShadowCatcher; otherwise whether that set's Reflectivity has layers.
    bool hasReflectionLayers(bool set0) const;

    // --- style queries ---

    // Style -1: the material's own. False when lighting is off, and for Absolute and Matte.
    bool respondsToLighting(int32_t style) const;
    bool needsSecondaryRays() const;
    bool isSeeThrough(bool checkRefraction, bool* refracts) const;

    // --- channels ---

    MaterialChannel* channel(int index) const;
    MaterialChannelColor& colorChannel(int set) const;
    MaterialChannelSpecular& specularChannel(int set) const;
    MaterialChannelBump& bumpChannel(int set) const;
    MaterialChannelTransparency& transparencyChannel(int set) const;
    MaterialChannelReflectivity& reflectivityChannel(int set) const;
    // The channels the style writes and evaluates, in index order, with their set numbers.
    void channelsInUse(std::vector<MaterialChannel*>& channels, std::vector<int>* sets) const;
    bool usesLayerMap() const;
    bool usesLayer(int index) const;
    bool usesMissingImage() const;
    void collectMissingImages(std::vector<ImageFile*>& list) const;
    // Every image shader of all ten channels (colour shader, then alpha shader of each layer).
    void collectImageShaders(std::vector<Shader*>& list) const;
    double mediaDuration() const;
    // Raises width and height to the channel's image size; the Color and Transparency channels
    // of a set share one texture (a zero size from the Color channel counts as 8).
    void textureSizeFor(int& width, int& height, int channelIndex) const;
    // numRays of the Transparency and Reflectivity channels in use limited to the maximum.
    void clampRayCounts(int maximum);
    // The channels' image links re-resolved in the material's scene.
    void relinkChannels();

    // Attaches an image map (or with "|ExtMap<n>" a layer-map shader showing layer n) to the
    // set-0 channel 0-4, as the older per-map keywords did; the Bump and Reflectivity channels
    // take the value as their amount.
    void attachImageMap(int channelIndex, const char* name, double value, bool newLayer,
                        bool resetLayers);
    // The preview grid on the Color channel's last layer.
    void setPreviewGrid();
    // Makes this an Absolute material showing the program's preview picture: a new image map
    // ("ImageMap.1", made unique in the scene) on the picture's file, with its thumbnail, on the
    // Color channel as the "colorMap" keyword attaches one. The map is linked to no file when the
    // image services cannot provide the picture.
    void makePreviewImageMaterial();

    // --- what the scene asks of a material ---

    // Every channel's media found again by name in the material's scene.
    void remapMedia() override { relinkChannels(); }
    // Whether a shader of any channel is an image shader, which reads the image cache.
    bool usesImageCache() const override;
    // Whether a channel in use shows the layer of that number.
    bool matches(int layer) const override { return usesLayer(layer); }
    void makePreviewBackground() override { makePreviewImageMaterial(); }
    void makePreviewEnvironment() override { setPreviewGrid(); }
    // The map slots emptied (not handed back: the cache is being rebuilt) and marked for a new
    // lookup.
    void forgetImageLinks() override { clearMapImages(); }

    // --- texture slots ---

    void setColorMapImage(ImageMedia* entry, bool set0) { setSlot(0, set0, entry); }
    void setSpecularMapImage(ImageMedia* entry, bool set0) { setSlot(1, set0, entry); }
    void setBumpMapImage(ImageMedia* entry, bool set0) { setSlot(2, set0, entry); }
    void setReflectivityMapImage(ImageMedia* entry, bool set0) { setSlot(3, set0, entry); }
    // The slot of a channel index (0, 1, 2, 4, 5, 6, 7, 9); other indexes change nothing.
    void setMapImageForChannel(int channelIndex, ImageMedia* entry);
    ImageMedia* mapImageForChannel(int channelIndex) const;
    bool mapImageDirty(int channelIndex) const;
    // The image cache drops the entry: the first slot of each set that holds it is emptied.
    void forgetMapImage(const ImageMedia* entry);
    void clearMapImages();
    // Sets (true: and takes a new change stamp) or clears every slot's dirty byte; whoever edits
    // a channel through its reference calls it with true.
    void markMapsChanged(bool changed) override;
    bool hasMapImages() const;
    // A process-wide unique number, taken anew by each change made through this class's setters
    // and by markMapsChanged(true). A new material takes a number no material had before, so what
    // is stamped with it (the OpenGL textures sampled from the material) is never taken for the
    // picture of a changed material, nor of another material made at the same address.
    uint64_t changeStamp() const { return changeStamp_; }

  private:
    void noteChanged();
    static NameTable& materialTable();
    void registerMaterialCommands();
    void createChannels();
    void copySettings(const MaterialX& source);
    void copyChannels(const MaterialX& source, MergeMode mode);
    void updateRangeScale();
    // Hands every non-empty slot back to the image cache.
    void releaseSlots(bool clearOwner);
    void setSlot(int slotKind, bool set0, ImageMedia* entry);

    float* shadeSurface(float result[4], ShadingRecord& record, const ShadeOptions& options) const;

    int32_t materialStyle_ = kStyleStandard;
    double fresnelStart_ = 0.0;
    double fresnelEnd_ = 1.0;
    double fresnelRangeScale_ = 1.0;
    double fresnelBlend_ = 0.5;
    int32_t shaderTextureWidth_ = -1;
    int32_t shaderTextureHeight_ = -1;
    double lineWidth_ = 1.0;
    bool useHiddenFillMaterial_ = false;
    float hiddenFillColor_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool lightingOff_ = false;
    std::unique_ptr<MaterialChannel> channels_[kChannelCount];
    // Slots: Color, Specular, Bump, Reflectivity, each for set 0 and set 1.
    ImageMedia* slots_[4][2] = {};
    bool slotDirty_[4][2] = {{true, true}, {true, true}, {true, true}, {true, true}};
    uint64_t changeStamp_ = 0;
};

// Registers "MaterialX" with the scene's member factory, cloning and merging; call at start-up.
void registerMaterialClasses(MemberClassRegistry& registry);
void registerMaterialClasses();
