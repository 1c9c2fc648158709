/*
 * Holds a material as two sets of five channels plus style settings, reads and writes it as
 * keyword lines, and answers questions about how it shades. The keyword handlers change the
 * material they are called with, directly or through its setters; a begin line hands reading to a
 * channel, and the material's end line relinks the media. Many queries go through channelsInUse,
 * where the style decides which channels count. Texture slots point to image media entries made
 * from the channels: releaseSlots hands them back to the cache, and noteChanged gives the material
 * a fresh stamp after a change.
 */
#include "materials/material_x.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/command_io.h"
#include "core/vl_color.h"
#include "materials/images/image_media.h"
#include "materials/images/image_services.h"
#include "materials/material_channel_bump.h"
#include "materials/material_channel_color.h"
#include "materials/material_channel_highlight.h"
#include "materials/material_channel_reflectivity.h"
#include "materials/material_channel_transparency.h"
#include "materials/noise/noise_shaders.h"
#include "objects/member_class_of.h"
#include "scene/member_class_registry.h"

namespace material_x_detail {

// The position is the style number: materialStyleName indexes this table and materialStyleFromName
// returns the position found, so the order must not change.
constexpr const char* kStyleNames[] = {"Standard",      "Absolute",  "Cartoon",    "Matte",
                                       "ShadowCatcher", "Wireframe", "HiddenLine", "Fresnel"};
// Same order as kStyleNames but without a Fresnel entry, so the old style keyword cannot select
// style 7.
constexpr const char* kOldStyleNames[] = {"STANDARD",       "ABSOLUTE",  "CARTOON",   "MATTE",
                                          "SHADOW_CATCHER", "WIREFRAME", "HIDDENLINE"};

// The order must match createChannels, because readBeginChannel uses the position found here as
// the channel's index within its set.
constexpr const char* kChannelClasses[] = {"MaterialChannelColor", "MaterialChannelSpecular",
                                           "MaterialChannelBump", "MaterialChannelTransparency",
                                           "MaterialChannelReflectivity"};

MaterialX* self(CommandEnabler* object) {
    // The cast is unchecked; it relies on these handlers being registered by MaterialX for its own
    // objects.
    return static_cast<MaterialX*>(object);
}

// --- keyword handlers: a value that cannot be read fails and leaves the field as it was ---

int readMaterialStyle(CommandIO* io, CommandEnabler* object) {
    char token[255];
    if (io->readToken(token, sizeof token) != 0) return -1;
    // An unknown name is not a read error: it selects Standard.
    self(object)->setMaterialStyle(materialStyleFromName(token));
    return 0;
}

int readOldStyle(CommandIO* io, CommandEnabler* object) {
    char token[255];
    if (io->readToken(token, sizeof token) != 0) return -1;
    self(object)->setMaterialStyle(materialStyleFromOldName(token));
    return 0;
}

int readTextureWidth(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    MaterialX* m = self(object);
    // The setter takes both sizes, so the height is passed back as it stands.
    m->setShaderTextureSize(value, m->shaderTextureHeight());
    return 0;
}

int readTextureHeight(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    MaterialX* m = self(object);
    m->setShaderTextureSize(m->shaderTextureWidth(), value);
    return 0;
}

int readBeginChannel(CommandIO* io, CommandEnabler* object) {
    char token[64];
    if (io->readToken(token, sizeof token) != 0) return -1;
    int kind = 0;
    while (kind < MaterialX::kSetSize && std::strcmp(token, kChannelClasses[kind]) != 0)
        ++kind;
    // The search ran off the end, so the token names no channel class; nothing has been reset or
    // pushed yet.
    if (kind == MaterialX::kSetSize) return io->failWith(CommandMessage::unknownClass, token);
    int set = 0;
    if (io->readOnOff(&set) != 0) return -1;
    // A positive set number means the second set: MaterialChannelBump with set 1 gives index 2 + 5
    // = 7, with set 0 it gives 2.
    MaterialChannel* channel = self(object)->channel(kind + (set > 0 ? MaterialX::kSetSize : 0));
    // A channel the block contains is rebuilt from it; one it leaves out keeps its values.
    channel->reset();
    // Makes the channel the object that the following lines are read into, until it is popped.
    io->pushObject(channel);
    return 0;
}

int readEndMaterial(CommandIO* io, CommandEnabler* object) {
    char token[256];
    if (io->readToken(token, sizeof token) != 0) return -1;
    // The name is checked before the pop, so a mismatched end line fails with the object stack
    // untouched.
    if (std::strcmp(token, "MaterialX") != 0) return -1;
    io->popObject();
    // The media are relinked once the block is complete, over both sets, which also gives the
    // material a new change stamp.
    self(object)->relinkChannels();
    return 0;
}

int readIgnoredColour(CommandIO* io, CommandEnabler* /*object*/) {
    // The value is still read, so that the reader moves past it, and is then dropped; a colour
    // that cannot be read fails the line all the same.
    float c[3] = {0.0f, 0.0f, 0.0f};
    return io->readColor(c, 3) == 0 ? 0 : -1;
}

int readIgnoredInteger(CommandIO* io, CommandEnabler* /*object*/) {
    int value = 0;
    return io->readOnOff(&value) == 0 ? 0 : -1;
}

int readIgnoredDouble(CommandIO* io, CommandEnabler* /*object*/) {
    double value = 0.0;
    return io->readDouble(&value) == 0 ? 0 : -1;
}

int readDiffuse(CommandIO* io, CommandEnabler* object) {
    MaterialX* m = self(object);
    float c[4];
    std::copy(m->colorChannel(0).color(), m->colorChannel(0).color() + 4, c);
    if (io->readColor(c, 3) != 0) return -1;
    // The keyword carries three components; the fourth, alpha, becomes 1 whatever it was before.
    m->colorChannel(0).setColor(c[0], c[1], c[2], 1.0f);
    return 0;
}

int readSpecular(CommandIO* io, CommandEnabler* object) {
    MaterialChannelSpecular& s = self(object)->specularChannel(0);
    // Both numbers go through locals, so a line with a good sharpness and a bad brightness changes
    // neither.
    double sharpness = s.sharpness;
    double brightness = s.brightness;
    if (io->readDouble(&sharpness) != 0 || io->readDouble(&brightness) != 0) return -1;
    s.sharpness = sharpness;
    s.brightness = brightness;
    return 0;
}

int readTransparency(CommandIO* io, CommandEnabler* object) {
    // Reads straight into the channel without a change stamp; the stamp follows when the end line
    // runs relinkChannels.
    return io->readDouble(&self(object)->transparencyChannel(0).amount) == 0 ? 0 : -1;
}

int readReflectivity(CommandIO* io, CommandEnabler* object) {
    return io->readDouble(&self(object)->reflectivityChannel(0).amount) == 0 ? 0 : -1;
}

// The older per-map keywords: a map name for a set-0 channel.
// "colorMap", "specularMap", "transparencyMap" and "reflectionMap": the image map of a channel
// (the reflection map replaces any reflectivity amount read before it).
template <int ChannelIndex>
int readMapFor(CommandIO* io, CommandEnabler* object) {
    char name[256];
    if (io->readToken(name, sizeof name) != 0) return -1;
    // The Reflectivity channel takes the value 0 as its amount; the others do not read it.
    self(object)->attachImageMap(ChannelIndex, name, 0.0, false, false);
    return 0;
}

int readBumpMap(CommandIO* io, CommandEnabler* object) {
    char name[256];
    if (io->readToken(name, sizeof name) != 0) return -1;
    MaterialX* m = self(object);
    double amount = m->bumpChannel(0).amount;
    // The amount is required: if it cannot be read, the map is not attached either.
    if (io->readDouble(&amount) != 0) return -1;
    m->attachImageMap(2, name, amount, false, false);
    return 0;
}

// The older map switches: the last layer of a set-0 channel made an image layer and switched.
template <int ChannelIndex>
int readMapFlag(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    MaterialChannel* channel = self(object)->channel(ChannelIndex);
    // With no layer there is nothing to switch, and the line is accepted without creating one.
    if (channel->layerCount() == 0) return 0;
    channel->ensureImageShader().active = value != 0;
    return 0;
}

int readLineWidth(CommandIO* io, CommandEnabler* object) {
    double value = self(object)->lineWidth();
    if (io->readDouble(&value) != 0) return -1;
    self(object)->setLineWidth(value);
    return 0;
}

int readRespondToLighting(CommandIO* io, CommandEnabler* object) {
    // The keyword says whether lighting applies while the material stores whether it is off, so 0
    // sets the flag and another value clears it.
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    MaterialX* m = self(object);
    // Only the line styles may switch lighting off, so the style line must come first.
    const int32_t style = m->materialStyle();
    if (style == kStyleWireframe || style == kStyleHiddenLine) m->setLightingOff(value == 0);
    return 0;
}

int readUseHiddenFill(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    self(object)->setUseHiddenFillMaterial(value != 0);
    return 0;
}

int readHiddenFillColor(CommandIO* io, CommandEnabler* object) {
    float c[4];
    self(object)->hiddenFillColor(c);
    if (io->readColor(c, 4) != 0) return -1;
    self(object)->setHiddenFillColor(c);
    return 0;
}

int readFresnelStart(CommandIO* io, CommandEnabler* object) {
    // The setter recomputes the range scale at once, from the new start and the end held so far.
    // From the defaults 0 and 1, a start of 0.5 gives scale 2, and a following end of 0.75 settles
    // it at 4.
    double value = self(object)->fresnelStart();
    if (io->readDouble(&value) != 0) return -1;
    self(object)->setFresnelStart(value);
    return 0;
}

int readFresnelEnd(CommandIO* io, CommandEnabler* object) {
    double value = self(object)->fresnelEnd();
    if (io->readDouble(&value) != 0) return -1;
    self(object)->setFresnelEnd(value);
    return 0;
}

int readFresnelBlend(CommandIO* io, CommandEnabler* object) {
    double value = self(object)->fresnelBlend();
    if (io->readDouble(&value) != 0) return -1;
    self(object)->setFresnelBlend(value);
    return 0;
}

void assignMaterial(MaterialX& to, const MaterialX& from, MergeMode /*mode*/) {
    // The registry's assign function takes a merge mode; MaterialX::assign has no parameter for
    // it, so it is dropped here.
    to.assign(from);
}

}  // namespace material_x_detail

using namespace material_x_detail;

const char* materialStyleName(int32_t style) {
    // A number outside 0 to 7 gives "Standard" instead of reading past the table.
    return style >= 0 && style <= 7 ? kStyleNames[style] : kStyleNames[0];
}

int32_t materialStyleFromName(const char* name) {
    for (int32_t i = 0; i < 8; ++i) {
        // The match is exact, case included: "fresnel" does not match "Fresnel" and ends up as
        // Standard.
        if (std::strcmp(name, kStyleNames[i]) == 0) return i;
    }
    return kStyleStandard;
}

int32_t materialStyleFromOldName(const char* name) {
    for (int32_t i = 0; i < 7; ++i) {
        if (std::strcmp(name, kOldStyleNames[i]) == 0) return i;
    }
    return kStyleStandard;
}

// --- construction and copying ---

MaterialX::MaterialX(Scene* scene, const char* name) : Material(scene, name) {
    // The channels must exist before resetToDefaults, which calls reset on each of them. It also
    // walks slots_ through releaseSlots, so those pointers must already be null from their
    // declaration.
    registerMaterialCommands();
    createChannels();
    resetToDefaults();
    noteChanged();
}

MaterialX::MaterialX(Scene* scene, const char* name, const MaterialX& source)
    : Material(scene, name) {
    // There is no createChannels here, because copyChannels fills the empty pointers with clones.
    // The copy takes over none of the source's texture entries: its slots start empty, and
    // markMapsChanged(false) then clears the dirty flags that clearMapImages has just set.
    registerMaterialCommands();
    copySettings(source);
    copyChannels(source, 2);
    clearMapImages();
    markMapsChanged(false);
    noteChanged();
}

MaterialX::MaterialX(Scene* scene, const MaterialX& source, MergeMode mode)
    : Material(scene, source, mode) {
    // The mode reaches both the base constructor and the channel clones; the remaining steps are
    // those of the named copy.
    registerMaterialCommands();
    copySettings(source);
    copyChannels(source, mode);
    clearMapImages();
    markMapsChanged(false);
    noteChanged();
}

MaterialX::~MaterialX() {
    // Detaches the held entries from this material before handing them back, so that they keep no
    // owner pointer to a destroyed object.
    releaseSlots(true);
}

MaterialX* MaterialX::cloneNamed(Scene* scene, const char* name, const MaterialX& source) {
    return new MaterialX(scene, name, source);
}

MaterialX* MaterialX::copyFrom(Scene* scene, const MaterialX& source, MergeMode mode) {
    return new MaterialX(scene, source, mode);
}

NameTable& MaterialX::materialTable() {
    // One table serves all materials. It is built on the first call, so it does not depend on the
    // order in which static objects are constructed.
    static NameTable table(kCommandTableBuckets);
    return table;
}

NameTable& MaterialX::commandTable() {
    return materialTable();
}

void MaterialX::registerMaterialCommands() {
    // Each constructor calls this, so the same keywords are registered again for each new
    // material, and registration has to tolerate the repeats.
    registerCommands();
    registerCommand("materialStyle", readMaterialStyle);
    registerCommand("shaderTextureWidth", readTextureWidth);
    registerCommand("shaderTextureHeight", readTextureHeight);
    registerCommand("begin", readBeginChannel);
    registerCommand("end", readEndMaterial);
    registerCommand("ambient", readIgnoredColour);
    registerCommand("diffuse", readDiffuse);
    registerCommand("specular", readSpecular);
    registerCommand("transparency", readTransparency);
    registerCommand("reflectivity", readReflectivity);
    // The template argument is the channel index within the first set: 0 Color, 1 Specular, 2
    // Bump, 3 Transparency, 4 Reflectivity.
    registerCommand("colorMap", readMapFor<0>);
    registerCommand("specularMap", readMapFor<1>);
    registerCommand("transparencyMap", readMapFor<3>);
    registerCommand("reflectionMap", readMapFor<4>);
    registerCommand("bumpMap", readBumpMap);
    registerCommand("style", readOldStyle);
    registerCommand("ambientFlag", readIgnoredInteger);
    registerCommand("diffuseFlag", readIgnoredInteger);
    registerCommand("specularFlag", readIgnoredInteger);
    registerCommand("transparencyFlag", readIgnoredInteger);
    registerCommand("colorMapFlag", readMapFlag<0>);
    registerCommand("specularMapFlag", readMapFlag<1>);
    registerCommand("reflectionMapFlag", readMapFlag<4>);
    registerCommand("transparencyMapFlag", readMapFlag<3>);
    registerCommand("bumpMapFlag", readMapFlag<2>);
    registerCommand("lineWidth", readLineWidth);
    registerCommand("lineWidth2", readIgnoredDouble);
    registerCommand("respondToLighting", readRespondToLighting);
    registerCommand("thickenSilhouette", readIgnoredInteger);
    registerCommand("useHiddenFillMaterial", readUseHiddenFill);
    registerCommand("hiddenFillColor", readHiddenFillColor);
    registerCommand("fresnelStart", readFresnelStart);
    registerCommand("fresnelEnd", readFresnelEnd);
    registerCommand("fresnelBlend", readFresnelBlend);
}

void MaterialX::createChannels() {
    // The positions are a contract, since the typed accessors cast by them without a check. Set 0
    // takes indices 0 to 4 and set 1 takes 5 to 9.
    for (int set = 0; set < 2; ++set) {
        const int at = set * kSetSize;
        channels_[at + 0] = std::make_unique<MaterialChannelColor>();
        channels_[at + 1] = std::make_unique<MaterialChannelSpecular>();
        channels_[at + 2] = std::make_unique<MaterialChannelBump>();
        channels_[at + 3] = std::make_unique<MaterialChannelTransparency>();
        channels_[at + 4] = std::make_unique<MaterialChannelReflectivity>();
    }
}

void MaterialX::copySettings(const MaterialX& source) {
    // Copies the plain settings only; channels, texture slots and the change stamp are left to the
    // caller.
    materialStyle_ = source.materialStyle_;
    shaderTextureWidth_ = source.shaderTextureWidth_;
    shaderTextureHeight_ = source.shaderTextureHeight_;
    fresnelStart_ = source.fresnelStart_;
    fresnelEnd_ = source.fresnelEnd_;
    fresnelBlend_ = source.fresnelBlend_;
    fresnelRangeScale_ = source.fresnelRangeScale_;
    lineWidth_ = source.lineWidth_;
    useHiddenFillMaterial_ = source.useHiddenFillMaterial_;
    std::copy(source.hiddenFillColor_, source.hiddenFillColor_ + 4, hiddenFillColor_);
    lightingOff_ = source.lightingOff_;
}

void MaterialX::copyChannels(const MaterialX& source, MergeMode mode) {
    // Each clone is made for this material's scene, with the source's scene passed along. The
    // unique pointer takes ownership of it and destroys a channel it held before.
    for (int i = 0; i < kChannelCount; ++i)
        channels_[i].reset(source.channels_[i]->clone(scene(), source.scene(), mode));
}

MaterialX& MaterialX::assign(const MaterialX& other) {
    // Without this test, assigning a material to itself would still give up its texture entries
    // and take a new stamp.
    if (&other == this) return *this;
    // The texture sizes stay the target's.
    const int32_t width = shaderTextureWidth_;
    const int32_t height = shaderTextureHeight_;
    copySettings(other);
    shaderTextureWidth_ = width;
    shaderTextureHeight_ = height;
    // The channels are assigned in place and not replaced, so pointers to them stay valid; their
    // media are then relinked from the other scene to this one.
    for (int i = 0; i < kChannelCount; ++i) {
        channels_[i]->assignFrom(*other.channels_[i]);
        channels_[i]->relinkMediaBetweenScenes(scene(), other.scene(), 1);
    }
    // The entries were made from the former channel contents. They must be handed back before
    // clearMapImages, which drops the pointers without telling the cache and marks the slots
    // dirty.
    releaseSlots(false);
    clearMapImages();
    noteChanged();
    return *this;
}

void MaterialX::resetToDefaults() {
    // The texture sizes are not touched by a reset.
    materialStyle_ = kStyleStandard;
    fresnelStart_ = 0.0;
    fresnelEnd_ = 1.0;
    // Set by hand to agree with the range above: 1 / (1 - 0) = 1.
    fresnelRangeScale_ = 1.0;
    fresnelBlend_ = 0.5;
    lineWidth_ = 1.0;
    useHiddenFillMaterial_ = false;
    std::fill(hiddenFillColor_, hiddenFillColor_ + 4, 1.0f);
    lightingOff_ = false;
    for (auto& channel : channels_)
        channel->reset();
    releaseSlots(false);
    clearMapImages();
    noteChanged();
}

// --- writing ---

int MaterialX::writeCommands(CommandIO* io) {
    // A non-zero result from the base ends the writing before any material line goes out.
    const int named = SceneMember::writeCommands(io);
    if (named != 0) return named;
    // The style goes out ahead of the line settings, because readRespondToLighting tests the style
    // that is already set.
    std::string line = "materialStyle ";
    CommandIO::appendQuoted(line, materialStyleName(materialStyle_));
    line += '\n';
    io->writeText(line);
    io->printLine("shaderTextureWidth %d\n", shaderTextureWidth_);
    io->printLine("shaderTextureHeight %d\n", shaderTextureHeight_);
    // Settings that belong to other styles are left out, so a Fresnel range held by a Standard
    // material is not written. HiddenLine falls through to write the line settings it shares with
    // Wireframe.
    switch (materialStyle_) {
        case kStyleHiddenLine:
            io->printLine("useHiddenFillMaterial %d\n", useHiddenFillMaterial_ ? 1 : 0);
            io->printLine("hiddenFillColor %g %g %g %g\n", static_cast<double>(hiddenFillColor_[0]),
                          static_cast<double>(hiddenFillColor_[1]),
                          static_cast<double>(hiddenFillColor_[2]),
                          static_cast<double>(hiddenFillColor_[3]));
            [[fallthrough]];
        case kStyleWireframe:
            io->printLine("respondToLighting %d\n", lightingOff_ ? 0 : 1);
            io->printLine("lineWidth %f\n", lineWidth_);
            break;
        case kStyleFresnel:
            io->printLine("fresnelStart %g\n", fresnelStart_);
            io->printLine("fresnelEnd %g\n", fresnelEnd_);
            io->printLine("fresnelBlend %g\n", fresnelBlend_);
            break;
        default:
            break;
    }
    std::vector<MaterialChannel*> channels;
    std::vector<int> sets;
    channelsInUse(channels, &sets);
    // The set number goes along with each channel, as the counterpart of the one readBeginChannel
    // reads to choose the set. A style with no channels in use, such as Matte, writes none.
    for (size_t i = 0; i < channels.size(); ++i)
        channels[i]->writeIndexedObject(io, sets[i]);
    return io->writeFailed() ? -1 : 0;
}

bool MaterialX::isEqual(const SceneMember* other) {
    const auto* o = dynamic_cast<const MaterialX*>(other);
    // Equal styles give both lists the same channel indices, so the pairs below compare like with
    // like. Differences in channels that the style does not use are ignored.
    if (o == nullptr || o->materialStyle_ != materialStyle_) return false;
    std::vector<MaterialChannel*> mine;
    std::vector<MaterialChannel*> theirs;
    channelsInUse(mine, nullptr);
    o->channelsInUse(theirs, nullptr);
    if (mine.size() != theirs.size()) return false;
    for (size_t i = 0; i < mine.size(); ++i) {
        if (!mine[i]->equals(*theirs[i])) return false;
    }
    return true;
}

void MaterialX::markWithDependencies() {
    // The style plays no part here: media in channels that are not in use are marked as well.
    setMarked(1);
    for (auto& channel : channels_)
        channel->markMedia();
}

// --- settings ---

void MaterialX::updateRangeScale() {
    // The reciprocal of the range, kept so that users of the range can multiply: start 0.2 and end
    // 0.7 give 1 / 0.5 = 2. Equal ends would divide by zero and give 1 instead; an end below the
    // start gives a negative scale.
    fresnelRangeScale_ = fresnelEnd_ == fresnelStart_ ? 1.0 : 1.0 / (fresnelEnd_ - fresnelStart_);
}

void MaterialX::setFresnelStart(double v) {
    fresnelStart_ = v;
    updateRangeScale();
    noteChanged();
}

void MaterialX::setFresnelEnd(double v) {
    fresnelEnd_ = v;
    updateRangeScale();
    noteChanged();
}

void MaterialX::hiddenFillColor(float out[4]) const {
    std::copy(hiddenFillColor_, hiddenFillColor_ + 4, out);
}

void MaterialX::setHiddenFillColor(const vlColor& c) {
    // Dividing by 65535 maps the integer components to 0 to 1: 13107 becomes 0.2. This form
    // carries no alpha, so the fill becomes opaque.
    hiddenFillColor_[0] = static_cast<float>(c.rgbRed() / 65535.0);
    hiddenFillColor_[1] = static_cast<float>(c.rgbGreen() / 65535.0);
    hiddenFillColor_[2] = static_cast<float>(c.rgbBlue() / 65535.0);
    hiddenFillColor_[3] = 1.0f;
    noteChanged();
}

void MaterialX::setHiddenFillColor(const float rgba[4]) {
    std::copy(rgba, rgba + 4, hiddenFillColor_);
    noteChanged();
}

void MaterialX::color(float out[4]) const {
    // With the base colour off the result is four zeros, alpha included, and not the colour still
    // stored in the channel.
    const MaterialChannelColor& c = colorChannel(0);
    if (c.useBaseColor())
        std::copy(c.color(), c.color() + 4, out);
    else
        std::fill(out, out + 4, 0.0f);
}

void MaterialX::setColor(const float rgba[4]) {
    colorChannel(0).setColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    noteChanged();
}

void MaterialX::specular(double& sharpness, double& brightness, bool set0) const {
    const MaterialChannelSpecular& s = specularChannel(set0 ? 0 : 1);
    sharpness = s.sharpness;
    brightness = s.brightness;
}

void MaterialX::setSpecular(double sharpness, double brightness) {
    // Like setColor, setTransparency, setReflectivity and setBumpAmount, this changes the first
    // set; values of the second are changed through its channels.
    specularChannel(0).sharpness = sharpness;
    specularChannel(0).brightness = brightness;
    noteChanged();
}

double MaterialX::transparency(bool set0) const {
    const MaterialChannelTransparency& t = transparencyChannel(set0 ? 0 : 1);
    // An inactive channel reports 0 although its stored amount is kept; reflectivity and
    // bumpAmount return the stored amount without such a test.
    return t.active() ? t.amount : 0.0;
}

void MaterialX::setTransparency(double amount) {
    transparencyChannel(0).amount = amount;
    noteChanged();
}

double MaterialX::reflectivity(bool set0) const {
    return reflectivityChannel(set0 ? 0 : 1).amount;
}

void MaterialX::setReflectivity(double amount) {
    reflectivityChannel(0).amount = amount;
    noteChanged();
}

double MaterialX::bumpAmount(bool set0) const {
    return bumpChannel(set0 ? 0 : 1).amount;
}

void MaterialX::setBumpAmount(double amount) {
    bumpChannel(0).amount = amount;
    noteChanged();
}

bool MaterialX::hasReflectionLayers(bool set0) const {
    // These two styles have no channels in use, so layers stored in the channel do not count.
    if (materialStyle_ == kStyleMatte || materialStyle_ == kStyleShadowCatcher) return false;
    return reflectivityChannel(set0 ? 0 : 1).layerCount() > 0;
}

// --- style queries ---

bool MaterialX::respondsToLighting(int32_t style) const {
    // The value -1 stands for the material's own style. The lighting switch is tested whatever
    // style is passed in, so it also overrides a style chosen by the caller.
    if (style == -1) style = materialStyle_;
    if (lightingOff_) return false;
    return style != kStyleAbsolute && style != kStyleMatte;
}

bool MaterialX::needsSecondaryRays() const {
    if (materialStyle_ == kStyleMatte || materialStyle_ == kStyleShadowCatcher) return false;
    // A set needs further rays when its refraction differs from 1.0, when it asks for more than
    // one transparency ray, or when it has a ray-traced reflection amount. The second set counts
    // under Fresnel only.
    auto setNeeds = [this](int set) {
        const MaterialChannelTransparency& t = transparencyChannel(set);
        return t.refraction != 1.0 || t.numRays() > 1 ||
               reflectivityChannel(set).raytraceAmount > 0.0;
    };
    if (materialStyle_ == kStyleFresnel && setNeeds(1)) return true;
    return setNeeds(0);
}

bool MaterialX::isSeeThrough(bool checkRefraction, bool* refracts) const {
    // This comes before the style test, so with the check on, a refraction other than exactly 1.0
    // gives false even for Wireframe. Only the first set's refraction is looked at.
    if (checkRefraction && transparencyChannel(0).refraction != 1.0) {
        if (refracts != nullptr) *refracts = true;
        return false;
    }
    if (refracts != nullptr) *refracts = false;
    switch (materialStyle_) {
        case kStyleShadowCatcher:
        case kStyleWireframe:
        case kStyleHiddenLine:
            return true;
        case kStyleFresnel:
            // Fresnel uses both sets, so a see-through channel in either one is enough.
            return transparencyChannel(0).layerCount() > 0 ||
                   transparencyChannel(1).layerCount() > 0 || colorChannel(0).mayBeTransparent() ||
                   colorChannel(1).mayBeTransparent();
        default:
            return transparencyChannel(0).layerCount() > 0 || colorChannel(0).mayBeTransparent();
    }
}

// --- channels ---

MaterialChannel* MaterialX::channel(int index) const {
    // An index out of range gives null here. The typed accessors below make no such check and need
    // a set of 0 or 1.
    return index >= 0 && index < kChannelCount ? channels_[index].get() : nullptr;
}

MaterialChannelColor& MaterialX::colorChannel(int set) const {
    return static_cast<MaterialChannelColor&>(*channels_[set * kSetSize + 0]);
}

MaterialChannelSpecular& MaterialX::specularChannel(int set) const {
    return static_cast<MaterialChannelSpecular&>(*channels_[set * kSetSize + 1]);
}

MaterialChannelBump& MaterialX::bumpChannel(int set) const {
    return static_cast<MaterialChannelBump&>(*channels_[set * kSetSize + 2]);
}

MaterialChannelTransparency& MaterialX::transparencyChannel(int set) const {
    return static_cast<MaterialChannelTransparency&>(*channels_[set * kSetSize + 3]);
}

MaterialChannelReflectivity& MaterialX::reflectivityChannel(int set) const {
    return static_cast<MaterialChannelReflectivity&>(*channels_[set * kSetSize + 4]);
}

void MaterialX::channelsInUse(std::vector<MaterialChannel*>& channels,
                              std::vector<int>* sets) const {
    channels.clear();
    if (sets != nullptr) sets->clear();
    auto add = [&](int index) {
        channels.push_back(channels_[index].get());
        // Integer division turns the index into its set: 0 to 4 give 0, and 5 to 9 give 1.
        if (sets != nullptr) sets->push_back(index / kSetSize);
    };
    // Absolute leaves out Specular, index 1. Matte and ShadowCatcher end in the default branch
    // with empty lists, so the queries built on this method answer false or 0 for them.
    switch (materialStyle_) {
        case kStyleAbsolute:
            for (int i : {0, 2, 3, 4})
                add(i);
            break;
        case kStyleStandard:
        case kStyleCartoon:
        case kStyleWireframe:
        case kStyleHiddenLine:
            for (int i = 0; i < kSetSize; ++i)
                add(i);
            break;
        case kStyleFresnel:
            for (int i = 0; i < kChannelCount; ++i)
                add(i);
            break;
        default:
            break;
    }
}

bool MaterialX::usesLayerMap() const {
    std::vector<MaterialChannel*> channels;
    channelsInUse(channels, nullptr);
    return std::any_of(channels.begin(), channels.end(),
                       [](const MaterialChannel* c) { return c->usesLayerMap(); });
}

bool MaterialX::usesLayer(int index) const {
    std::vector<MaterialChannel*> channels;
    channelsInUse(channels, nullptr);
    return std::any_of(channels.begin(), channels.end(),
                       [index](const MaterialChannel* c) { return c->usesLayer(index); });
}

bool MaterialX::usesMissingImage() const {
    std::vector<MaterialChannel*> channels;
    channelsInUse(channels, nullptr);
    return std::any_of(channels.begin(), channels.end(),
                       [](const MaterialChannel* c) { return c->usesMissingImage(); });
}

void MaterialX::collectMissingImages(std::vector<ImageFile*>& list) const {
    std::vector<MaterialChannel*> channels;
    channelsInUse(channels, nullptr);
    for (const MaterialChannel* c : channels)
        c->collectMissingImages(list);
}

void MaterialX::collectImageShaders(std::vector<Shader*>& list) const {
    // Walks the channels of both sets whatever the style, unlike the queries built on
    // channelsInUse. A layer may give its colour shader, its alpha shader, both or neither, and a
    // shader reached twice is listed twice.
    for (const auto& channel : channels_) {
        for (int i = 0; i < channel->layerCount(); ++i) {
            const ShaderBlock* layer = channel->layerAt(i);
            for (Shader* shader : {layer->rgbShader(), layer->alphaShader()}) {
                if (shader != nullptr && shader->kind() == Shader::kImage) list.push_back(shader);
            }
        }
    }
}

bool MaterialX::usesImageCache() const {
    // Image shaders in channels the style does not use count too, since the collection ignores the
    // style.
    std::vector<Shader*> images;
    collectImageShaders(images);
    return !images.empty();
}

double MaterialX::mediaDuration() const {
    std::vector<MaterialChannel*> channels;
    channelsInUse(channels, nullptr);
    // The longest medium decides, not the sum: durations of 2 and 5 give 5. Without channels in
    // use the result stays 0.
    double longest = 0.0;
    for (const MaterialChannel* c : channels)
        longest = std::max(longest, c->mediaDuration());
    return longest;
}

void MaterialX::textureSizeFor(int& width, int& height, int channelIndex) const {
    // An index out of range leaves the caller's width and height as they were.
    if (channelIndex < 0 || channelIndex >= kChannelCount) return;
    const int kind = channelIndex % kSetSize;
    if (kind == 0 || kind == 3) {
        // The opacity is sampled into the Color texture: the two channels share one size.
        const int set = channelIndex / kSetSize;
        // Index 8 is kind 3 in set 1, so it asks channel 5 and then channel 8, the same pair as
        // index 5. A side that is still 0 after the Color channel becomes 8 before the
        // Transparency channel is asked.
        channels_[set * kSetSize]->imageSize(width, height);
        if (width == 0) width = 8;
        if (height == 0) height = 8;
        channels_[set * kSetSize + 3]->imageSize(width, height);
        return;
    }
    channels_[channelIndex]->imageSize(width, height);
}

void MaterialX::clampRayCounts(int maximum) {
    auto clampSet = [maximum](MaterialChannelTransparency& t, MaterialChannelReflectivity& r) {
        // Counts are lowered but not raised: with a maximum of 8, a count of 16 becomes 8 and a
        // count of 4 stays. The second set is limited under Fresnel only and otherwise keeps its
        // counts.
        t.setNumRays(std::min(t.numRays(), maximum));
        r.setNumRays(std::min(r.numRays(), maximum));
    };
    if (materialStyle_ == kStyleFresnel) clampSet(transparencyChannel(1), reflectivityChannel(1));
    clampSet(transparencyChannel(0), reflectivityChannel(0));
}

void MaterialX::relinkChannels() {
    for (auto& channel : channels_)
        channel->relinkMedia(scene());
    noteChanged();
}

// --- texture slots ---

namespace material_x_detail {

// The slot kind of a channel index within its set: Color 0, Specular 1, Bump 2, Reflectivity 3;
// -1 for the Transparency channels, whose opacity goes into the Color texture.
int slotKindOf(int channelIndex) {
    // Index 7 gives 7 % 5 = 2, the Bump slot kind, and index 9 gives 3; indices 3 and 8 give -1,
    // so callers must test the result before indexing slots_.
    if (channelIndex < 0 || channelIndex >= MaterialX::kChannelCount) return -1;
    constexpr int kinds[MaterialX::kSetSize] = {0, 1, 2, -1, 3};
    return kinds[channelIndex % MaterialX::kSetSize];
}

void handBack(ImageMedia* entry) {
    // When there is no cache the entry is left alone; releaseSlots still empties its slot.
    if (ImageMediaCache* cache = imageMediaCache()) cache->removeEntry(entry);
}

// Change stamps are handed out once each, process-wide.
uint64_t nextChangeStamp() {
    static std::atomic<uint64_t> next{1};
    // The atomic increment alone makes the stamps distinct between threads. Relaxed order is
    // enough because the counter publishes no other data.
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace material_x_detail

void MaterialX::noteChanged() {
    // The stamps are not counted per material, so two materials do not end up with the same one,
    // and a stamp noted earlier differs after a later change.
    changeStamp_ = nextChangeStamp();
}

void MaterialX::setSlot(int slotKind, bool set0, ImageMedia* entry) {
    // The slot kind must be 0 to 3 and is not checked here. The pointer held before is simply
    // replaced; handing entries back is the work of releaseSlots. Storing an entry, or null, also
    // clears the dirty flag.
    const int set = set0 ? 0 : 1;
    slots_[slotKind][set] = entry;
    slotDirty_[slotKind][set] = false;
    // The texture made from the channels changes as long as the longest medium in them plays.
    if (entry != nullptr) entry->setDuration(mediaDuration());
}

void MaterialX::setMapImageForChannel(int channelIndex, ImageMedia* entry) {
    // Transparency channels have no slot of their own, so for them the entry is neither stored nor
    // given a duration.
    const int kind = slotKindOf(channelIndex);
    if (kind >= 0) setSlot(kind, channelIndex < kSetSize, entry);
}

ImageMedia* MaterialX::mapImageForChannel(int channelIndex) const {
    const int kind = slotKindOf(channelIndex);
    // Null means either an empty slot or a channel index that has none.
    return kind >= 0 ? slots_[kind][channelIndex < kSetSize ? 0 : 1] : nullptr;
}

bool MaterialX::mapImageDirty(int channelIndex) const {
    const int kind = slotKindOf(channelIndex);
    // For a Transparency channel this is false; the flag that concerns its opacity is that of the
    // Color channel in the same set.
    return kind >= 0 && slotDirty_[kind][channelIndex < kSetSize ? 0 : 1];
}

void MaterialX::forgetMapImage(const ImageMedia* entry) {
    // Drops the pointer without calling the cache, unlike releaseSlots. The break ends the search
    // in one set only, so an entry held in both sets is cleared from both.
    for (int set = 0; set < 2; ++set) {
        for (int kind = 0; kind < 4; ++kind) {
            if (slots_[kind][set] == entry) {
                slots_[kind][set] = nullptr;
                slotDirty_[kind][set] = false;
                break;
            }
        }
    }
}

void MaterialX::clearMapImages() {
    // Does not hand anything back, so a material that may hold entries must run releaseSlots
    // first, as assign and resetToDefaults do. The dirty flags end up set for both sets.
    for (int kind = 0; kind < 4; ++kind) {
        for (int set = 0; set < 2; ++set) {
            slots_[kind][set] = nullptr;
            slotDirty_[kind][set] = true;
        }
    }
}

void MaterialX::markMapsChanged(bool changed) {
    // A new stamp is taken only when the maps are marked as changed; clearing the flags leaves the
    // stamp alone. The slot pointers stay in either case.
    if (changed) noteChanged();
    for (auto& kind : slotDirty_) {
        kind[0] = changed;
        kind[1] = changed;
    }
}

bool MaterialX::hasMapImages() const {
    for (const auto& kind : slots_) {
        if (kind[0] != nullptr || kind[1] != nullptr) return true;
    }
    return false;
}

void MaterialX::releaseSlots(bool clearOwner) {
    // The loop variable is a reference to the slot itself, so setting it to null empties slots_
    // and a second call finds nothing to hand back. The dirty flags are not changed.
    for (auto& kind : slots_) {
        for (ImageMedia*& entry : kind) {
            if (entry == nullptr) continue;
            // The owner is cleared while the slot still holds the entry, before the cache is asked
            // to remove it.
            if (clearOwner) entry->setOwner(nullptr);
            handBack(entry);
            entry = nullptr;
        }
    }
}

// --- registration ---

void registerMaterialClasses(MemberClassRegistry& registry) {
    // The name is the one readEndMaterial expects on the end line, so the two must stay the same.
    registry.registerClass("MaterialX", memberClassOf<MaterialX, assignMaterial>());
    // Channel layers name their shaders by class; the noise kinds live in a library of their own.
    registerNoiseShaders();
}

void registerMaterialClasses() {
    // Fills the shared registry instance; the overload above takes another one.
    registerMaterialClasses(MemberClassRegistry::instance());
}
