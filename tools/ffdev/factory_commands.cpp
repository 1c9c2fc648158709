#include "tools/ffdev/factory_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/dialogs/gradient_preset_names.h"
#include "app/shell/lumi_frame_manager.h"
#include "core/folders.h"
#include "materials/material_channel_color.h"
#include "materials/material_x.h"
#include "materials/noise/shader_noise_perlin.h"
#include "materials/noise/shader_noise_worley.h"
#include "materials/shaders/gradient.h"
#include "materials/shaders/shader_block.h"
#include "materials/shaders/shader_gradient.h"
#include "objects/object_x_style.h"
#include "project/libraries/gradient_presets.h"
#include "project/libraries/lumi_lighting_style.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/lumi_object_style.h"
#include "project/libraries/lumi_preset_style.h"
#include "project/libraries/style_managers.h"
#include "project/libraries/swatch_library_files.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "project/project_files.h"
#include "project/version_signature.h"
#include "scene/default_scene.h"
#include "scene/light_x.h"
#include "scene/node_transform.h"
#include "scene/scene_x.h"
#include "toolkit/vl_frame_tree.h"
#include "toolkit/vl_frame_tree_node.h"

namespace factory_commands_detail {

struct Rgb {
    float r, g, b;
};

// What sets a material apart from the plain default; the procedural ones lay a shader over the
// colour channel.
enum class Pattern { none, marble, clouds, cells, gradient };

struct Factory {
    const char* name;
    Rgb colour;
    double transparency;
    double reflectivity;
    double sharpness;  // highlight; 0 keeps the default
    double brightness;
    int32_t style;
    Pattern pattern;
    Rgb second;  // the procedural pattern's second colour
};

// The bin as it is delivered, in order: plain colours, metals, glass, procedural patterns and
// the special styles.
const Factory kFactory[] = {
    {"Red Plastic", {0.80f, 0.08f, 0.08f}, 0, 0, 0, 0, kStyleStandard, Pattern::none, {}},
    {"Blue Plastic", {0.15f, 0.30f, 0.85f}, 0, 0, 0, 0, kStyleStandard, Pattern::none, {}},
    {"Orange", {1.00f, 0.50f, 0.00f}, 0, 0, 0, 0, kStyleStandard, Pattern::none, {}},
    {"Leaf Green", {0.25f, 0.60f, 0.20f}, 0, 0, 0, 0, kStyleStandard, Pattern::none, {}},
    {"White", {0.95f, 0.95f, 0.95f}, 0, 0, 0, 0, kStyleStandard, Pattern::none, {}},
    {"Charcoal", {0.12f, 0.12f, 0.13f}, 0, 0, 0, 0, kStyleStandard, Pattern::none, {}},
    {"Gold", {0.85f, 0.62f, 0.12f}, 0, 0.30, 60, 0.6, kStyleStandard, Pattern::none, {}},
    {"Chrome", {0.75f, 0.75f, 0.80f}, 0, 0.70, 90, 0.8, kStyleStandard, Pattern::none, {}},
    {"Copper", {0.72f, 0.40f, 0.20f}, 0, 0.30, 60, 0.5, kStyleStandard, Pattern::none, {}},
    {"Clear Glass", {0.90f, 0.90f, 0.95f}, 0.80, 0, 90, 0.9, kStyleStandard, Pattern::none, {}},
    {"Green Glass", {0.20f, 0.70f, 0.30f}, 0.60, 0, 90, 0.9, kStyleStandard, Pattern::none, {}},
    {"Marble",
     {0.30f, 0.28f, 0.26f},
     0,
     0,
     0,
     0,
     kStyleStandard,
     Pattern::marble,
     {0.95f, 0.93f, 0.90f}},
    {"Clouds",
     {0.20f, 0.40f, 0.85f},
     0,
     0,
     0,
     0,
     kStyleStandard,
     Pattern::clouds,
     {1.00f, 1.00f, 1.00f}},
    {"Cells",
     {0.10f, 0.05f, 0.02f},
     0,
     0,
     0,
     0,
     kStyleStandard,
     Pattern::cells,
     {0.95f, 0.70f, 0.20f}},
    {"Sunset",
     {0.95f, 0.80f, 0.10f},
     0,
     0,
     0,
     0,
     kStyleStandard,
     Pattern::gradient,
     {0.70f, 0.05f, 0.30f}},
    {"Cartoon Red", {0.85f, 0.10f, 0.10f}, 0, 0, 0, 0, kStyleCartoon, Pattern::none, {}},
    {"Wireframe", {0.10f, 0.10f, 0.10f}, 0, 0, 0, 0, kStyleWireframe, Pattern::none, {}},
    {"Matte", {0.50f, 0.50f, 0.50f}, 0, 0, 0, 0, kStyleMatte, Pattern::none, {}},
};

void rgba(const Rgb& c, float out[4]) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = 1.0f;
}

uint16_t channel16(float v) {
    return static_cast<uint16_t>(v * 65535.0f + 0.5f);
}

Shader* patternShader(const Factory& f) {
    float first[4], second[4];
    rgba(f.colour, first);
    rgba(f.second, second);
    switch (f.pattern) {
        case Pattern::none:
            return nullptr;
        case Pattern::marble:
        case Pattern::clouds: {
            auto* noise = new ShaderNoisePerlin();
            PerlinParams p;
            p.Type = f.pattern == Pattern::marble ? 2 : 1;
            p.Size = f.pattern == Pattern::marble ? 3.0 : 6.0;
            p.NumStripes = 4.0;
            p.setColor1(first);
            p.setColor2(second);
            noise->setParams(p);
            return noise;
        }
        case Pattern::cells: {
            auto* cells = new ShaderNoiseWorley();
            CellularParams p;
            p.Size = 8.0;
            p.setColor1(first);
            p.setColor2(second);
            cells->setParams(p);
            return cells;
        }
        case Pattern::gradient: {
            auto* ramp = new ShaderGradient();
            std::vector<ColorStop>& stops = ramp->gradientUnit().gradient().stops(false);
            const Rgb ends[2] = {f.colour, f.second};
            for (size_t i = 0; i < stops.size(); ++i) {
                const Rgb& c = ends[i == 0 ? 0 : 1];
                stops[i].setRGB(channel16(c.r), channel16(c.g), channel16(c.b));
            }
            return ramp;
        }
    }
    return nullptr;
}

MaterialX* makeMaterial(SceneX& scene, const Factory& f) {
    auto* material = new MaterialX(&scene, f.name);
    float colour[4];
    rgba(f.colour, colour);
    material->setColor(colour);
    if (f.sharpness > 0) material->setSpecular(f.sharpness, f.brightness);
    if (f.transparency > 0) material->setTransparency(f.transparency);
    if (f.reflectivity > 0) material->setReflectivity(f.reflectivity);
    if (f.style != kStyleStandard) material->setMaterialStyle(f.style);
    if (Shader* shader = patternShader(f))
        material->colorChannel(0).appendLayer(nullptr).setRgbShader(shader);
    return material;
}

// One light of a factory lighting style: its type, colour, intensity and the rotation (x, y, z
// degrees) that aims a directional light.
struct FactoryLight {
    LightType type;
    Rgb colour;
    double intensity;
    double rx, ry, rz;
};

struct Lighting {
    const char* name;
    const char* description;
    FactoryLight lights[4];
    int count;
};

// The lighting styles as delivered: an ambient light and directional lights around the scene.
const Lighting kLightings[] = {
    {"Studio",
     "A white key light, a cool fill and a rim light behind.",
     {{LightType::ambient, {0.10f, 0.10f, 0.10f}, 1.0, 0, 0, 0},
      {LightType::directional, {1.00f, 1.00f, 1.00f}, 1.0, -38, -42, 0},
      {LightType::directional, {0.75f, 0.80f, 1.00f}, 0.5, 20, 60, 0},
      {LightType::directional, {1.00f, 1.00f, 1.00f}, 0.6, 10, -170, 0}},
     4},
    {"Warm Sunset",
     "A low orange sun with a blue sky fill.",
     {{LightType::ambient, {0.12f, 0.08f, 0.06f}, 1.0, 0, 0, 0},
      {LightType::directional, {1.00f, 0.60f, 0.30f}, 1.0, -10, -70, 0},
      {LightType::directional, {0.40f, 0.45f, 0.80f}, 0.4, 30, 80, 0}},
     3},
    {"Cool Night",
     "Dim blue moonlight from above and a pale rim light.",
     {{LightType::ambient, {0.05f, 0.06f, 0.10f}, 1.0, 0, 0, 0},
      {LightType::directional, {0.50f, 0.60f, 1.00f}, 0.9, -50, 30, 0},
      {LightType::directional, {0.80f, 0.90f, 1.00f}, 0.5, 10, -170, 0}},
     3},
    {"High Noon",
     "One warm white sun straight overhead.",
     {{LightType::ambient, {0.15f, 0.15f, 0.15f}, 1.0, 0, 0, 0},
      {LightType::directional, {1.00f, 0.98f, 0.92f}, 1.1, -80, 0, 0}},
     2},
};

// A style holds as many lights as a new scene: applying a style pairs the lights by index and
// leaves a scene with more lights than the style untouched. The style's own lights come first;
// the new scene's other lights follow switched off, so they add nothing to the style's look.
void addLights(SceneX& scene, const Lighting& l) {
    addDefaultLights(&scene, 0);
    for (int i = 0; i < scene.lightCount(); ++i) {
        Light* light = scene.light(i);
        if (light == nullptr) continue;
        if (i >= l.count) {
            light->setVisible(false);
            continue;
        }
        const FactoryLight& f = l.lights[i];
        light->setType(static_cast<int>(f.type));
        light->setFalloff(static_cast<int>(LightFalloff::none));
        float colour[4];
        rgba(f.colour, colour);
        light->setColor(colour);
        light->setIntensity(f.intensity);
        if (f.type == LightType::directional) light->localTransform().setRotate(f.rx, f.ry, f.rz);
    }
}

// A factory object style: a bevel of the built-in library, a depth, and the factory material
// of the faces and of the bevels and sides.
struct ObjectStyle {
    const char* name;
    const char* description;
    const char* bevel;
    double depth;
    const char* faces;
    const char* sides;
};

const ObjectStyle kObjectStyles[] = {
    {"Gold Bevel", "Gold throughout with a medium bevel.", "Bevel, Medium", 30, "Gold", "Gold"},
    {"Chrome Bead", "Chrome with a rounded bead edge.", "Bead, Medium", 25, "Chrome", "Chrome"},
    {"Red Block", "Red plastic with flat sides.", "Basic, Flat Sides", 40, "Red Plastic",
     "Red Plastic"},
};

ObjectXStyle* makeObjectStyle(SceneX& scene, const ObjectStyle& o) {
    auto* style = new ObjectXStyle(&scene, o.name, ObjectXStyle::kAllParts);
    // The bevel is the scene's copy of the library entry, as the bevel menus make it: a name
    // that names no profile of the scene is dropped when the style is copied into its swatch.
    SceneMember* bevel = addLibraryProfile(&scene, findLibraryProfileIndex(o.bevel));
    if (bevel == nullptr || std::strcmp(bevel->name(), o.bevel) != 0) return nullptr;
    style->setPerimProfile(bevel->name());
    style->fitPerimProperties();
    style->setDepth(o.depth);
    // Slots 0 and 5 are the two faces; the slots between them the bevels and the sides.
    for (int slot = 0; slot < 6; ++slot)
        style->setPartMaterial(slot, slot == 0 || slot == 5 ? o.faces : o.sides, true);
    return style;
}

// A factory gradient preset: its type and colour stops (position, colour), fully opaque.
struct GradientStop {
    double position;
    Rgb colour;
};

struct GradientPreset {
    const char* name;
    int32_t type;
    GradientStop stops[5];
    int count;
};

const GradientPreset kGradients[] = {
    {"Sunset Sky",
     Gradient::linear,
     {{0.0, {0.10f, 0.10f, 0.35f}},
      {0.45, {0.80f, 0.25f, 0.35f}},
      {0.75, {1.00f, 0.60f, 0.15f}},
      {1.0, {1.00f, 0.90f, 0.50f}}},
     4},
    {"Chrome Bands",
     Gradient::linear,
     {{0.0, {0.95f, 0.95f, 1.00f}},
      {0.45, {0.35f, 0.35f, 0.40f}},
      {0.5, {0.10f, 0.10f, 0.12f}},
      {0.55, {0.60f, 0.55f, 0.45f}},
      {1.0, {0.95f, 0.95f, 0.90f}}},
     5},
    {"Rainbow",
     Gradient::linear,
     {{0.0, {1.00f, 0.00f, 0.00f}},
      {0.25, {1.00f, 1.00f, 0.00f}},
      {0.5, {0.00f, 0.80f, 0.20f}},
      {0.75, {0.00f, 0.40f, 1.00f}},
      {1.0, {0.55f, 0.00f, 0.80f}}},
     5},
    {"Glow",
     Gradient::circle,
     {{0.0, {1.00f, 1.00f, 0.85f}}, {0.4, {1.00f, 0.70f, 0.10f}}, {1.0, {0.30f, 0.05f, 0.00f}}},
     3},
};

Gradient makeGradient(const GradientPreset& g) {
    Gradient gradient;
    gradient.setWhiteDefault();
    gradient.type = g.type;
    gradient.colorStops.clear();
    for (int i = 0; i < g.count; ++i) {
        ColorStop stop(false);
        stop.position = g.stops[i].position;
        stop.setRGB(channel16(g.stops[i].colour.r), channel16(g.stops[i].colour.g),
                    channel16(g.stops[i].colour.b));
        gradient.colorStops.push_back(stop);
    }
    return gradient;
}

// The library folder the command writes through, in a FACETFORGE_HOME made for the purpose:
// created now and empty; empty text (after saying why) otherwise. The writers go through the
// user's libraries, so the command never runs on a real home.
std::string emptyFolderOfOwnHome(const char* command, const char* libraryFolder,
                                 const char* passing, const char* what) {
    const char* home = std::getenv("FACETFORGE_HOME");
    if (home == nullptr || *home == '\0') {
        std::fprintf(stderr,
                     "ffdev %s: set FACETFORGE_HOME to an empty folder of its own; the %s pass "
                     "through its libraries folder\n",
                     command, passing);
        return std::string();
    }
    const std::string probe = libraryFilePath(libraryFolder, nullptr, "x");
    const std::string folder = probe.empty() ? probe : probe.substr(0, probe.size() - 2);
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (folder.empty() || !std::filesystem::is_empty(folder, ec) || ec) {
        std::fprintf(stderr, "ffdev %s: the %s folder of %s is not empty\n", command, what, home);
        return std::string();
    }
    return folder;
}

// The workspaces of the bar's first buttons. Each is laid out on a 1000 x 700 area (a workspace
// is scaled onto the window it is used in) and holds every panel, so that none is out of reach;
// a frame shows its first panel in front.
// The Material Swatches panel, which the panel list names by its number only.
constexpr int32_t kMaterialSwatchesPanel = 8;

struct FactoryFrame {
    int32_t direction;            // 0 a frame of panels, 1 side by side, 2 one above the other
    int32_t share;                // per mille of the rectangle the first part takes
    std::vector<int32_t> panels;  // a frame's panels
};

std::unique_ptr<vlFrameTreeNode> factoryFrame(const vlRect& r, const FactoryFrame* parts,
                                              int* next) {
    const FactoryFrame& part = parts[(*next)++];
    if (part.direction == 0) {
        auto leaf = std::make_unique<vlFrameTreeNode>();
        leaf->frameRect = r;
        leaf->panelNumbers = part.panels;
        leaf->selectedPanel = 0;  // the frame's first tab
        return leaf;
    }
    const int32_t span = part.direction == 1 ? r.width() : r.height();
    const int32_t amount = span * part.share / 1000;
    vlRect first = r, second = r;
    if (part.direction == 1) {
        first.setRight(r.left() + amount);
        second.setLeft(r.left() + amount);
    } else {
        first.setBottom(r.top() + amount);
        second.setTop(r.top() + amount);
    }
    std::unique_ptr<vlFrameTreeNode> a = factoryFrame(first, parts, next);
    std::unique_ptr<vlFrameTreeNode> b = factoryFrame(second, parts, next);
    return std::make_unique<vlFrameTreeNode>(part.direction, r, amount, std::move(a), std::move(b));
}

struct FactoryWorkspace {
    const char* name;
    std::vector<FactoryFrame> frames;  // preorder: a split, then its first and second parts
};

std::vector<FactoryWorkspace> factoryWorkspaces() {
    return {
        {"Modeling",
         {{1, 650, {}},
          {0, 0, {kPreviewPanel}},
          {2, 550, {}},
          {0,
           0,
           {kObjectControlsPanel, kObjectListPanel, kObjectDrawingPanel, kMaterialSplitsPanel}},
          {0,
           0,
           {kObjectStyleSwatchesPanel, kMaterialSwatchesPanel, kMaterialEditorPanel,
            kMaterialDocksPanel, kLightEditorPanel, kLightStylePanel, kLightingStylePanel,
            kTimelinePanel, kAnimationControlsPanel, kForcesPanel, kOutputPanel,
            kBatchRenderPanel}}}},
        {"Materials",
         {{1, 600, {}},
          {0, 0, {kPreviewPanel}},
          {2, 500, {}},
          {0,
           0,
           {kMaterialSwatchesPanel, kObjectStyleSwatchesPanel, kLightingStylePanel,
            kLightStylePanel}},
          {0,
           0,
           {kMaterialEditorPanel, kMaterialDocksPanel, kMaterialSplitsPanel, kLightEditorPanel,
            kObjectControlsPanel, kObjectListPanel, kObjectDrawingPanel, kTimelinePanel,
            kAnimationControlsPanel, kForcesPanel, kOutputPanel, kBatchRenderPanel}}}},
        {"Animation",
         {{2, 600, {}},
          // The Animation Controls beside the 3D Preview need their whole width (950 pixels)
          // once the layout is scaled onto a window 1920 wide.
          {1, 470, {}},
          {0, 0, {kPreviewPanel}},
          {0, 0, {kAnimationControlsPanel, kForcesPanel, kObjectControlsPanel, kObjectListPanel}},
          {0,
           0,
           {kTimelinePanel, kObjectStyleSwatchesPanel, kMaterialSwatchesPanel, kMaterialEditorPanel,
            kMaterialDocksPanel, kMaterialSplitsPanel, kLightEditorPanel, kLightStylePanel,
            kLightingStylePanel, kObjectDrawingPanel, kOutputPanel, kBatchRenderPanel}}}},
        {"Rendering",
         {{1, 600, {}},
          {0, 0, {kPreviewPanel}},
          {0,
           0,
           {kOutputPanel, kBatchRenderPanel, kLightingStylePanel, kLightEditorPanel,
            kLightStylePanel, kTimelinePanel, kAnimationControlsPanel, kForcesPanel,
            kObjectControlsPanel, kObjectListPanel, kObjectDrawingPanel, kObjectStyleSwatchesPanel,
            kMaterialSwatchesPanel, kMaterialEditorPanel, kMaterialDocksPanel,
            kMaterialSplitsPanel}}}},
    };
}

}  // namespace factory_commands_detail

using namespace factory_commands_detail;

int factorySwatchesCommand(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: ffdev factory-swatches OUT\n");
        return 2;
    }
    const std::string folder =
        emptyFolderOfOwnHome("factory-swatches", kSwatchesFolder, "swatches", "swatches");
    if (folder.empty()) return 1;

    LumiSceneManager manager;
    manager.setScene(new SceneX("Project"));
    LumiSceneManager* previous = sceneManager();
    setSceneManager(&manager);
    bool made = true;
    const auto thumbnailed = [&made](LumiStyle& record, const char* name) {
        int width = 0, height = 0;
        record.binThumbnailSize(width, height);
        // A lighting style's first picture shows the project it was saved from: the factory one
        // shows the ball its own lights light, as a re-rendered one does.
        record.setThumbnail(record.renderThumbnail(width, height));
        if (record.currentThumbnail() == nullptr) {
            std::fprintf(stderr, "ffdev factory-swatches: no thumbnail for %s\n", name);
            made = false;
        }
    };
    LumiMaterialManager& materials = *styleManagers().materials;
    materials.list().deleteAll();
    for (const Factory& f : kFactory) {
        MaterialX* material = makeMaterial(*manager.scene(), f);
        auto* record = new LumiMaterialStyle(manager.scene(), material, 1);
        materials.list().place(record, -2, -2);
        thumbnailed(*record, f.name);
    }
    LumiLightingStyleManager& lightings = *styleManagers().lightingStyles;
    lightings.list().deleteAll();
    for (const Lighting& l : kLightings) {
        SceneX lit("Lit");
        addLights(lit, l);
        auto* record = new LumiLightingStyle(manager.scene(), &lit);
        if (!record->rename(l.name) || !record->setDescription(l.description)) made = false;
        lightings.list().place(record, -2, -2);
        thumbnailed(*record, l.name);
    }
    LumiObjectStyleManager& objectStyles = *styleManagers().objectStyles;
    objectStyles.list().deleteAll();
    for (const ObjectStyle& o : kObjectStyles) {
        ObjectXStyle* style = makeObjectStyle(*manager.scene(), o);
        if (style == nullptr) {
            std::fprintf(stderr,
                         "ffdev factory-swatches: the bevel \"%s\" of %s is not in the "
                         "library\n",
                         o.bevel, o.name);
            setSceneManager(previous);
            return 1;
        }
        auto* record = new LumiObjectStyle(manager.scene(), style, true, 1);
        if (!record->setDescription(o.description)) made = false;
        objectStyles.list().place(record, -2, -2);
        thumbnailed(*record, o.name);
    }
    int written = made ? materials.writeSwatchIndex(nullptr, false) : -1;
    if (written == 0) written = lightings.writeSwatchIndex(nullptr, false);
    if (written == 0) written = objectStyles.writeSwatchIndex(nullptr, false);
    objectStyles.list().deleteAll();
    materials.list().deleteAll();
    lightings.list().deleteAll();
    setSceneManager(previous);
    if (written != 0) return 1;

    const std::filesystem::path target = std::filesystem::path(argv[0]) / kSwatchesFolder;
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    if (!ec)
        std::filesystem::copy(folder, target,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing,
                              ec);
    if (ec) {
        std::fprintf(stderr, "ffdev factory-swatches: could not write %s: %s\n",
                     target.string().c_str(), ec.message().c_str());
        return 1;
    }
    std::printf("%zu material swatches, %zu lighting styles and %zu object styles written to %s\n",
                std::size(kFactory), std::size(kLightings), std::size(kObjectStyles),
                target.string().c_str());
    return 0;
}

int factorySettingsCommand(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: ffdev factory-settings OUT\n");
        return 2;
    }
    const char* home = std::getenv("FACETFORGE_HOME");
    if (home == nullptr || *home == '\0') {
        std::fprintf(stderr,
                     "ffdev factory-settings: set FACETFORGE_HOME to an empty folder of its "
                     "own; the workspaces pass through its settings folder\n");
        return 1;
    }
    const std::filesystem::path out(argv[0]);
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    const auto itemPath = [&out](const char* item) {
        DynString name;
        versionedItemName(name, kProductName, item);
        return (out / name.c_str()).string();
    };

    // The preferences of a program that has never run: the settings a new project starts with.
    LumiSceneManager manager;
    newProject(manager, nullptr, true);
    if (writePrefsFile(manager, itemPath("Prefs").c_str()) != 0) {
        std::fprintf(stderr, "ffdev factory-settings: could not write %s\n",
                     itemPath("Prefs").c_str());
        return 1;
    }
    // The workspace lists of a program that has never run, written by the frame manager and
    // copied from where it keeps them.
    LumiFrameManager frames;
    // The workspace bar's first buttons: a frame for each kind of work beside the 3D Preview.
    int slot = 0;
    for (const factory_commands_detail::FactoryWorkspace& w :
         factory_commands_detail::factoryWorkspaces()) {
        auto tree = std::make_unique<vlFrameTree>();
        tree->name = w.name;
        int next = 0;
        tree->setRoot(
            factory_commands_detail::factoryFrame(vlRect(0, 0, 1000, 700), w.frames.data(), &next));
        frames.setButtonWorkspace(slot++, std::move(tree));
    }
    const char* const items[] = {"System Workspaces", "User Workspaces", "Button Workspaces"};
    for (int kind = 0; kind < 3; ++kind) {
        const std::string written = frames.workspacePath(kind);
        if (!frames.saveWorkspace(kind) ||
            !std::filesystem::copy_file(written, itemPath(items[kind]),
                                        std::filesystem::copy_options::overwrite_existing, ec)) {
            std::fprintf(stderr, "ffdev factory-settings: could not write %s\n",
                         itemPath(items[kind]).c_str());
            return 1;
        }
    }
    std::printf("the preferences and three workspace files written to %s\n", out.string().c_str());
    return 0;
}

int factoryGradientsCommand(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: ffdev factory-gradients OUT\n");
        return 2;
    }
    const std::string folder =
        emptyFolderOfOwnHome("factory-gradients", kGradientPresetFolder, "presets", "gradient");
    if (folder.empty()) return 1;
    // Each preset as the gradient editor saves one, then the list in this order.
    std::vector<std::unique_ptr<LumiPresetStyle>> presets;
    std::vector<LumiPresetStyle*> listed;
    for (const GradientPreset& g : kGradients) {
        presets.push_back(makeGradientPreset(g.name, makeGradient(g)));
        listed.push_back(presets.back().get());
        if (saveGradientPreset(kGradientPresetFolder, g.name, listed.back(), false, nullptr) != 0)
            return 1;
    }
    if (saveGradientPreset(kGradientPresetFolder, "", nullptr, true, &listed) != 0) return 1;

    const std::filesystem::path target = std::filesystem::path(argv[0]) / kGradientPresetFolder;
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    if (!ec)
        std::filesystem::copy(folder, target,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing,
                              ec);
    if (ec) {
        std::fprintf(stderr, "ffdev factory-gradients: could not write %s: %s\n",
                     target.string().c_str(), ec.message().c_str());
        return 1;
    }
    std::printf("%zu gradient presets written to %s\n", std::size(kGradients),
                target.string().c_str());
    return 0;
}
