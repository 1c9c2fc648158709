#include "materials/shaders/shader_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/alert_message.h"
#include "materials/images/image_file.h"
#include "materials/images/image_map.h"
#include "materials/images/image_media.h"
#include "materials/images/image_services.h"
#include "materials/material_channel.h"
#include "materials/material_x.h"
#include "materials/shaders/shader_block.h"
#include "materials/shaders/shader_layer_map.h"
#include "render/images/image_cache.h"
#include "render/images/image_cache_entry.h"
#include "render/images/image_services_install.h"
#include "render/images/raster_image.h"
#include "scene/default_scene_services.h"
#include "scene/image_map_interface.h"
#include "scene/scene_x.h"
#include "tests/materials/shaders/shader_lines.h"
#include "tests/support/current_scene.h"
#include "tests/support/started_program.h"

namespace shader_image_test {

std::string fixture(const char* name) {
    return std::string(FF_TEST_DATA_DIR) + "/images/" + name;
}

// The colours of the 4 x 2 fixture palette.png, bottom line (row 0) first: black, yellow, cyan,
// magenta; then red, green, blue, white.
constexpr float kPalette[2][4][3] = {{{0, 0, 0}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}},
                                     {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}};

std::string alertSeen;

class ShaderImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        alertSeen.clear();
        setAlertMessageHandler([](const char* text, vlWindow*) { alertSeen = text; });
    }
    void TearDown() override {
        shaderEditorHooks() = ShaderEditorHooks();
        setAlertMessageHandler(nullptr);
        imageCache()->clearAll();
    }

    static std::vector<float> sample(const Shader& s, bool grey, double x0, double y0, double x1,
                                     double y1, bool point) {
        std::vector<float> out(4, -1.0f);
        s.evaluate(out.data(), grey, x0, y0, x1, y1, 0.0, point, 0, 0);
        return out;
    }
    static std::vector<float> rgba(float r, float g, float b, float a) { return {r, g, b, a}; }
};

// Samples of files through their tables are within 3e-3: a point is widened to a thousandth of a
// texel, and 8-bit alpha 128 is 0.502.
void expectNear(const std::vector<float>& got, const std::vector<float>& want, const char* what,
                double tolerance = 1e-5) {
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(got[static_cast<size_t>(k)], want[static_cast<size_t>(k)], tolerance)
            << what << " component " << k;
}

// --- keyword blocks ---

TEST_F(ShaderImageTest, BlocksWriteAndReadBackUnchanged) {
    ShaderImage image;
    image.setKey("/pics/my \"best\" pic.png");
    NodeTransform t("trs", "xyz");
    t.setScale(2, 2, 1);
    image.setTransform(t);
    const std::string imageText = shader_lines::linesOf(image);
    EXPECT_EQ(imageText,
              "transform\n\t0 0 0\n\t0 0 0\n\t0 0 0\n\t2 2 1\n"
              "image \"/pics/my \\\"best\\\" pic.png\"\n");
    EXPECT_EQ(shader_lines::rewritten(image), imageText);

    ShaderLayerMap layer;
    layer.setLayerIndex(3);
    EXPECT_EQ(shader_lines::linesOf(layer), "index 3\n");
    EXPECT_EQ(shader_lines::rewritten(layer), "index 3\n");

    // Both kinds inside a block, as material channels hold them.
    ShaderBlock block;
    block.setRgbShader(image.clone());
    block.setAlphaShader(layer.clone());
    const std::string text = shader_lines::linesOf(block);
    EXPECT_NE(text.find("begin ShaderImage 0\ntransform"), std::string::npos) << text;
    EXPECT_NE(text.find("begin ShaderLayerMap 1\nindex 3\nend ShaderLayerMap\n"), std::string::npos)
        << text;
    EXPECT_EQ(shader_lines::rewritten(block), text);

    // Paths written on other systems read with our separators, and a failed read fails.
    ShaderImage other;
    ASSERT_EQ(shader_lines::readInto(other, "image \"C:\\pics\\a.png\"\nend ShaderImage\n"), 0);
    EXPECT_EQ(std::string(other.path().c_str()).find('\\'), std::string::npos);
    EXPECT_EQ(shader_lines::rewritten(other), shader_lines::linesOf(other));
    EXPECT_NE(shader_lines::readInto(layer, "index x\nend ShaderLayerMap\n"), 0);
    EXPECT_EQ(layer.layerIndex(), 3);
}

TEST_F(ShaderImageTest, CreatedByClassName) {
    for (const char* name : {"ShaderImage", "ShaderLayerMap"}) {
        std::unique_ptr<Shader> s(createShaderByClassName(name));
        ASSERT_NE(s, nullptr) << name;
        EXPECT_STREQ(s->className(), name);
    }
    EXPECT_EQ(std::unique_ptr<Shader>(createShaderByClassName("shaderimage")), nullptr);
}

TEST_F(ShaderImageTest, LayerIndexNamesTheLayer) {
    struct Case {
        int index;
        int kind;
        const char* typeName;
        const char* displayName;
    };
    const Case cases[] = {
        {3, 11, "Layer 3", "Layer Map 3"},
        {0, 8, "Layer 0", "Layer Map 0"},
        {1000, 1008, "Flag Img", "Layer Map 1000"},
    };
    for (const Case& c : cases) {
        ShaderLayerMap m;
        m.setLayerIndex(c.index);
        EXPECT_EQ(m.kind(), c.kind);
        EXPECT_STREQ(m.typeName(), c.typeName);
        EXPECT_STREQ(m.displayName(), c.displayName);
        EXPECT_TRUE(m.usesLayer(c.index));
        EXPECT_FALSE(m.usesLayer(c.index + 1));
    }
    ShaderLayerMap a;
    ShaderLayerMap b;
    EXPECT_EQ(a.kind(), Shader::kLayerMap);
    EXPECT_STREQ(a.displayName(), "Layer Map");
    a.setLayerIndex(2);
    b.setLayerIndex(5);
    EXPECT_FALSE(a.sameTransform(b));
    EXPECT_FALSE(a.equals(b));
    b.setLayerIndex(2);
    EXPECT_TRUE(a.equals(b));
    a.setDefaults();
    EXPECT_EQ(a.kind(), Shader::kLayerMap);
    EXPECT_EQ(a.layerIndex(), -1);
    EXPECT_STREQ(a.typeName(), "Layer Map");
    EXPECT_FALSE(a.hasEditor());
    EXPECT_FALSE(a.edit(nullptr, 0, false, false));
}

// --- the image shader ---

TEST_F(ShaderImageTest, EmptyPathGivesTransparentBlackAndNoMap) {
    SceneX s;
    ShaderImage image;
    EXPECT_EQ(image.hint(), "Double-click to choose an image");
    expectNear(sample(image, false, 0, 0, 1, 1, false), rgba(0, 0, 0, 0), "colour");
    expectNear(sample(image, true, 0, 0, 1, 1, true), rgba(0, 0, 0, 0), "grey");
    image.relinkMedia(&s);
    expectNear(sample(image, false, 0, 0, 1, 1, false), rgba(0, 0, 0, 0), "relinked");
    EXPECT_EQ(s.imageMapCount(), 0);
    EXPECT_EQ(s.imageFileCount(), 0);
}

TEST_F(ShaderImageTest, SamplingLinksNothingRelinkingPreparesTheMedia) {
    SceneX s;
    const std::string path = fixture("palette.png");
    ShaderImage image;
    image.setKey(path.c_str());
    EXPECT_EQ(image.hint(), path + "\rDouble-click to choose a different image");
    // Render threads never create members: before the main thread relinks, nothing shows.
    expectNear(sample(image, false, 0, 0, 1, 1, false), rgba(0, 0, 0, 0), "unlinked");
    EXPECT_EQ(s.imageMapCount(), 0);

    image.relinkMedia(&s);
    ASSERT_EQ(s.imageMapCount(), 1);
    EXPECT_STREQ(s.imageMap(0)->name(), "ImageMap.1");
    ASSERT_NE(image.imageMap(), nullptr);
    EXPECT_STREQ(image.imageMap()->imageFileName(), path.c_str());
    const ImageMedia* media = image.imageMap()->imageFile()->cacheEntry();
    ASSERT_NE(media, nullptr);
    EXPECT_TRUE(media->hasTable());

    // Point samples of a prepared medium come from its table, whose texel c spans [c, c + 1)
    // of u (w - 1), v (h - 1): the centre of pixel (c, r) is at ((c + 0.5) / 3, r + 0.5).
    struct Case {
        const char* what;
        bool grey;
        double x0, y0, x1, y1;
        bool point;
        std::vector<float> want;
    };
    const double third = 1.0 / 3;
    const float rowLum = (0.299f + 0.587f * 2 + 0.114f) / 3;
    const Case cases[] = {
        {"bottom left point", false, 0.5 * third, 0.5, 0, 0, true, rgba(0, 0, 0, 1)},
        {"top right point", false, 3.5 * third, 1.5, 0, 0, true, rgba(1, 1, 1, 1)},
        {"top left point", false, 0.5 * third, 1.5, 0, 0, true, rgba(1, 0, 0, 1)},
        // Along the bottom line: black, yellow and cyan, magenta only at its edge.
        {"bottom line", false, 0, 0, 1, 0, false, rgba(1.0f / 3, 2.0f / 3, 1.0f / 3, 1)},
        {"grey of red", true, 0.5 * third, 1.5, 0, 0, true, rgba(0.299f, 0.299f, 0.299f, 1)},
        {"grey of the bottom line", true, 0, 0, 1, 0, false, rgba(rowLum, rowLum, rowLum, 1)},
    };
    for (const Case& c : cases)
        expectNear(sample(image, c.grey, c.x0, c.y0, c.x1, c.y1, c.point), c.want, c.what, 3e-3);

    EXPECT_FALSE(image.hasAlpha());
    EXPECT_DOUBLE_EQ(image.aspect(), 2.0);
    int w = 0;
    int h = 0;
    image.textureSize(w, h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_FALSE(image.isMovie());

    // Relinking again, and a second shader of the same file, use the map that is there.
    image.relinkMedia(&s);
    ShaderImage second;
    second.setKey(path.c_str());
    second.relinkMedia(&s);
    EXPECT_EQ(s.imageMapCount(), 1);
    EXPECT_EQ(second.imageMap(), image.imageMap());
}

// A material's image layer keeps the map it samples through: a purge of the members nothing uses
// (every project read and save runs one) keeps the map with its file, and the layer goes on
// showing its picture.
TEST_F(ShaderImageTest, APurgeKeepsTheMapALayerSamplesThrough) {
    SceneX s;
    auto* material = new MaterialX(&s, "Picture");
    auto* image = new ShaderImage;
    image->setKey(fixture("palette.png").c_str());
    material->channel(0)->appendLayer(nullptr).setRgbShader(image);
    material->relinkChannels();
    ASSERT_NE(image->imageMap(), nullptr);
    s.purgeUnused(4, true);
    EXPECT_EQ(s.imageMapCount(), 1);
    EXPECT_EQ(s.imageFileCount(), 1);
    ASSERT_NE(image->imageMap(), nullptr);
    expectNear(sample(*image, false, 0.5 / 3, 1.5, 0, 0, true), rgba(1, 0, 0, 1),
               "top left after the purge", 3e-3);
}

TEST_F(ShaderImageTest, TransparentImagesComeBackStraight) {
    SceneX s;
    ShaderImage image;
    image.setKey(fixture("rgba.png").c_str());
    image.relinkMedia(&s);
    EXPECT_TRUE(image.hasAlpha());
    // rgba.png: opaque red, green at half alpha, clear blue, opaque white.
    // rgba.png, 4 x 1: pixel c is centred on u = (c + 0.5) / 3.
    expectNear(sample(image, false, 0.5, 0, 0.5, 0, true), rgba(0, 1, 0, 0.5f), "half-clear green",
               3e-3);
    expectNear(sample(image, false, 0.5 / 3, 0, 0.5 / 3, 0, true), rgba(1, 0, 0, 1), "opaque red",
               3e-3);
    // Grey samples of an image with real transparency are its alpha.
    expectNear(sample(image, true, 0.5, 0, 0.5, 0, true), rgba(0.5f, 0.5f, 0.5f, 1), "grey", 3e-3);
}

TEST_F(ShaderImageTest, MissingFileGivesTransparentBlack) {
    SceneX s;
    ShaderImage image;
    image.setKey("/no/such/folder/picture.png");
    image.relinkMedia(&s);
    ASSERT_NE(image.imageMap(), nullptr);
    expectNear(sample(image, false, 0, 0, 1, 1, false), rgba(0, 0, 0, 0), "box");
    expectNear(sample(image, true, 0.5, 0.5, 0.5, 0.5, true), rgba(0, 0, 0, 0), "point");
}

TEST_F(ShaderImageTest, RelinkFollowsTheRenderedScene) {
    const std::string path = fixture("palette.png");
    SceneX first;
    SceneX rendered;
    ShaderImage image;
    image.setKey(path.c_str());
    image.relinkMedia(&first);
    ASSERT_NE(image.imageMap(), nullptr);
    EXPECT_EQ(image.imageMap()->scene(), &first);
    // A map of the other scene is not used there: the scene rendered gets its own.
    auto* existing = new ImageMap(&rendered, "shown");
    existing->setImageFileName(path.c_str());
    image.relinkMedia(&rendered);
    EXPECT_EQ(image.imageMap(), existing);
    EXPECT_EQ(first.imageMapCount(), 1);
    EXPECT_EQ(rendered.imageMapCount(), 1);
    // A map whose file is of the scene gives its path to the shader.
    existing->imageFile()->setPath(fixture("rgba.png").c_str());
    image.relinkMedia(&rendered);
    EXPECT_STREQ(image.path().c_str(), fixture("rgba.png").c_str());
}

TEST_F(ShaderImageTest, CopiesBetweenScenesByMode) {
    const std::string path = fixture("palette.png");
    struct Case {
        int mode;
        bool targetHasMap;
        bool linkedToSource;
        int targetMaps;  // afterwards
    };
    const Case cases[] = {
        {1, false, false, 1},  // copied in
        {1, true, false, 1},   // the target's own
        {2, false, false, 1},  // copied in
        {2, true, false, 1},   // the target's own, as the layer shows it once opened again
        {5, false, true, 0},   // the source's, by name
        {0, true, false, 1},   // the target's, updated from the source
    };
    for (const Case& c : cases) {
        SceneX source;
        SceneX target;
        auto* sourceMap = new ImageMap(&source, "src");
        sourceMap->setImageFileName(path.c_str());
        sourceMap->setStartTime(4.0);
        ImageMap* targetMap = nullptr;
        if (c.targetHasMap) {
            targetMap = new ImageMap(&target, "dst");
            targetMap->setImageFileName(path.c_str());
        }
        ShaderImage image;
        image.setKey(path.c_str());
        image.copyIntoScene(&target, &source, c.mode);
        ASSERT_NE(image.imageMap(), nullptr) << c.mode;
        EXPECT_EQ(image.imageMap()->scene(), c.linkedToSource ? &source : &target) << c.mode;
        EXPECT_EQ(target.imageMapCount(), c.targetMaps) << c.mode;
        if (c.mode == 0) {
            EXPECT_EQ(image.imageMap(), targetMap);
            EXPECT_EQ(targetMap->startTime(), 4.0);
        }
    }
    // No map of the path in the source: the link goes.
    SceneX source;
    SceneX target;
    ShaderImage image;
    image.setKey(path.c_str());
    image.relinkMedia(&target);
    image.copyIntoScene(&target, &source, 1);
    EXPECT_EQ(image.imageMap(), nullptr);
}

// A copied layer (a material dropped, pasted, taken from the library or duplicated) shows what the
// original shows: the source's map it copies is the layer's own, and the map it takes in the
// target is the one every layer of the picture shares there, never a background's. (Taken by path
// alone, the copy took the first map of the picture, a background's when the picture was one
// too: it showed that map's timing, a copy into another scene was named as that scene's
// background, and a second map made within one scene was dropped by the save after reopening.)
TEST_F(ShaderImageTest, ACopiedLayerTakesTheMapItsOriginalShows) {
    const std::string picture = fixture("palette.png");
    const auto mapOf = [&](Scene& s, const char* name, double start) {
        auto* map = new ImageMap(&s, name);
        map->setImageFileName(picture.c_str());
        map->setStartTime(start);
        return map;
    };
    struct Case {
        const char* what;
        int mode;
        bool sameScene;
        bool targetBackground;  // the target shows the picture as its view's background
    };
    const Case cases[] = {
        {"into another scene", 1, false, false},
        {"as a new copy into another scene", 2, false, false},
        {"as a pasted copy into another scene", 3, false, false},
        {"updating another scene's", 0, false, false},
        {"into a scene with the picture as its background", 1, false, true},
        {"as a new copy into a scene with the picture as its background", 2, false, true},
        {"updating a scene with the picture as its background", 0, false, true},
        {"as a new copy within the scene", 2, true, false},
        {"within the scene", 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneX source;
        SceneX other;
        SceneX& target = c.sameScene ? source : other;
        // The scene's background first, then the layer's own map.
        ImageMap* sourceBackground = mapOf(source, "defaultBGImageMap", 9.0);
        ShaderImage layer;
        layer.setKey(picture.c_str());
        layer.relinkMedia(&source);
        ImageMap* own = layer.imageMap();
        ASSERT_NE(own, nullptr);
        ASSERT_NE(own, sourceBackground);
        own->setStartTime(4.0);
        ImageMap* targetBackground =
            c.targetBackground ? mapOf(target, "dflt_cam_BKGDIMG", 7.0) : nullptr;
        const int maps = target.imageMapCount();

        layer.copyIntoScene(&target, &source, c.mode);
        ImageMap* linked = layer.imageMap();
        ASSERT_NE(linked, nullptr);
        EXPECT_EQ(linked->scene(), &target);
        EXPECT_FALSE(isBackgroundMapName(linked->name())) << linked->name();
        EXPECT_NE(linked, targetBackground);
        EXPECT_EQ(linked->startTime(), 4.0);
        EXPECT_STREQ(linked->imageFileName(), picture.c_str());
        // One map of the picture besides the backgrounds.
        EXPECT_EQ(target.imageMapCount(), c.sameScene ? maps : maps + 1);
        if (c.sameScene) {
            EXPECT_EQ(linked, own);
        }
        EXPECT_EQ(sourceBackground->startTime(), 9.0);
        if (targetBackground != nullptr) {
            EXPECT_EQ(targetBackground->startTime(), 7.0);
        }
        // A second copy into the target shares the map the first made there.
        ShaderImage again;
        again.setKey(picture.c_str());
        again.relinkMedia(&source);
        again.copyIntoScene(&target, &source, c.mode);
        EXPECT_EQ(again.imageMap(), linked);
        EXPECT_EQ(target.imageMapCount(), c.sameScene ? maps : maps + 1);
    }
}

TEST_F(ShaderImageTest, CopiesKeepTheLinkOnlyWithinOneScene) {
    const std::string path = fixture("palette.png");
    SceneX a;
    SceneX b;
    ShaderImage inA;
    inA.setKey(path.c_str());
    inA.relinkMedia(&a);
    ShaderImage alsoInA;
    alsoInA.setKey(fixture("rgba.png").c_str());
    alsoInA.relinkMedia(&a);
    alsoInA.assign(inA);
    EXPECT_EQ(alsoInA.imageMap(), inA.imageMap());
    EXPECT_STREQ(alsoInA.path().c_str(), path.c_str());

    ShaderImage inB;
    inB.setKey(fixture("rgba.png").c_str());
    inB.relinkMedia(&b);
    inB.assign(inA);
    EXPECT_EQ(inB.imageMap(), nullptr);
    EXPECT_STREQ(inB.path().c_str(), path.c_str());

    std::unique_ptr<Shader> copy(inA.clone());
    EXPECT_EQ(static_cast<ShaderImage*>(copy.get())->imageMap(), inA.imageMap());
    EXPECT_TRUE(copy->equals(inA));
    EXPECT_TRUE(static_cast<ShaderImage*>(copy.get())->sameKey(inA));
    ShaderImage unrelated;
    unrelated.setKey("/elsewhere.png");
    EXPECT_TRUE(unrelated.equals(inA));  // the paths are not compared
    EXPECT_FALSE(unrelated.sameKey(inA));

    inA.setDefaults();
    EXPECT_TRUE(inA.path().isEmpty());
    EXPECT_EQ(inA.imageMap(), nullptr);
}

TEST_F(ShaderImageTest, EditorOutcomes) {
    SceneX s;
    static SceneX* current;
    current = nullptr;
    current_scene::ScopedCurrentScene serving(&current);
    ShaderImage image;
    image.setKey(fixture("rgba.png").c_str());
    image.relinkMedia(&s);
    const std::string before = image.path().c_str();

    // No toolkit, or a cancelled chooser: nothing changes, and the editor says so.
    EXPECT_FALSE(image.edit(nullptr, 0, false, false));
    std::string start;
    shaderEditorHooks().chooseOpenFile = [&](const char* prompt, const std::string& from,
                                             std::string&) {
        EXPECT_STREQ(prompt, "Image Selected: ");
        start = from;
        return EditorResult::cancelled;
    };
    EXPECT_FALSE(image.edit(nullptr, 0, false, false));
    EXPECT_EQ(start, before);
    EXPECT_EQ(image.path().c_str(), before);

    // A file that is no image: the notice, no change.
    shaderEditorHooks().chooseOpenFile = [](const char*, const std::string&, std::string& out) {
        out = fixture("not_an_image.png");
        return EditorResult::accepted;
    };
    EXPECT_FALSE(image.edit(nullptr, 0, false, false));
    EXPECT_EQ(alertSeen, "\rUnable to open this image.\r\rPlease select another image.");
    EXPECT_EQ(image.path().c_str(), before);

    // A readable file goes into the scene of the map shown so far, prepared.
    shaderEditorHooks().chooseOpenFile = [](const char*, const std::string&, std::string& out) {
        out = fixture("palette.png");
        return EditorResult::accepted;
    };
    EXPECT_TRUE(image.edit(nullptr, 0, false, false));
    EXPECT_STREQ(image.path().c_str(), fixture("palette.png").c_str());
    ASSERT_NE(image.imageMap(), nullptr);
    EXPECT_EQ(image.imageMap()->scene(), &s);
    expectNear(sample(image, false, 3.5 / 3, 1.5, 0, 0, true), rgba(1, 1, 1, 1), "after the edit",
               3e-3);

    // Without a map the current scene takes the file.
    SceneX other;
    current = &other;
    ShaderImage fresh;
    EXPECT_TRUE(fresh.edit(nullptr, 0, false, false));
    ASSERT_NE(fresh.imageMap(), nullptr);
    EXPECT_EQ(fresh.imageMap()->scene(), &other);
}

// A picture chosen that the scene shows already, for another layer or for the same one again,
// is shown through that map: a saved layer names only the path, and the layers of a project
// opened again all take the first map of the path, so a second map would be lost.
TEST_F(ShaderImageTest, AChosenPictureTheSceneShowsKeepsItsOneMap) {
    SceneX s;
    ShaderImage first;
    first.setKey(fixture("rgba.png").c_str());
    first.relinkMedia(&s);
    ShaderImage second;
    second.setKey(fixture("palette.png").c_str());
    second.relinkMedia(&s);
    ASSERT_EQ(s.imageMapCount(), 2);
    ImageMap* shown = first.imageMap();
    ASSERT_NE(shown, nullptr);
    shaderEditorHooks().chooseOpenFile = [](const char*, const std::string&, std::string& out) {
        out = fixture("rgba.png");
        return EditorResult::accepted;
    };
    for (ShaderImage* layer : {&second, &first}) {
        SCOPED_TRACE(layer == &first ? "the same layer" : "another layer");
        EXPECT_TRUE(layer->edit(nullptr, 0, false, false));
        EXPECT_EQ(layer->imageMap(), shown);
        EXPECT_EQ(s.imageMapCount(), 2);
    }
    expectNear(sample(second, false, 0.5, 0.5, 0, 0, true),
               sample(first, false, 0.5, 0.5, 0, 0, true), "the shared map");
}

// Maps the project keeps for itself, internal ones and a view's background (always kept, and
// replaced when the background changes), are not shared: a chosen picture they show gets a map
// of its own, which the next layer of the picture shares.
TEST_F(ShaderImageTest, MapsKeptForTheProjectAreNotShared) {
    SceneX s;
    static SceneX* current;
    current = &s;
    current_scene::ScopedCurrentScene serving(&current);
    const std::string picture = fixture("rgba.png");
    auto* internal = new ImageMap(&s, "|ExtMap/rgba");
    internal->setImageFileName(picture.c_str());
    auto* background = new ImageMap(&s, "dflt_cam_BKGDIMG");
    background->setImageFileName(picture.c_str());
    background->setAlwaysMark(1);
    EXPECT_EQ(ShaderImage::mapToShare(&s, picture.c_str()), nullptr);
    shaderEditorHooks().chooseOpenFile = [](const char*, const std::string&, std::string& out) {
        out = fixture("rgba.png");
        return EditorResult::accepted;
    };
    ShaderImage first;
    ShaderImage second;
    for (ShaderImage* layer : {&first, &second})
        EXPECT_TRUE(layer->edit(nullptr, 0, false, false));
    ImageMap* own = first.imageMap();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, internal);
    EXPECT_NE(own, background);
    EXPECT_EQ(second.imageMap(), own);
    EXPECT_EQ(ShaderImage::mapToShare(&s, picture.c_str()), own);
    EXPECT_EQ(s.imageMapCount(), 3);
}

// A layer read from a project names only its picture and links when it is relinked, before the
// project marks its backgrounds as kept (and a cleared background is kept no longer): it links
// past the background maps of its picture, to its own map or to a new one, never to a map that a
// background change replaces and the next save would write in place of the layer's.
TEST_F(ShaderImageTest, ARelinkedLayerPassesByTheBackgroundsOfItsPicture) {
    const std::string picture = fixture("rgba.png");
    struct Case {
        const char* what;
        std::vector<const char*> maps;  // in the scene's order, all of the picture
        const char* linked;             // the map the layer links to; none: a new one
    };
    const Case cases[] = {
        {"the scene's background", {"defaultBGImageMap"}, nullptr},
        {"a view's background", {"dflt_cam_BKGDIMG"}, nullptr},
        {"both backgrounds before the layer's own map",
         {"defaultBGImageMap", "dflt_cam_BKGDIMG", "Trace ImageMap.1"},
         "Trace ImageMap.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneX s;
        for (const char* name : c.maps)
            (new ImageMap(&s, name))->setImageFileName(picture.c_str());
        ShaderImage layer;
        layer.setKey(picture.c_str());
        layer.relinkMedia(&s);
        ImageMap* linked = layer.imageMap();
        ASSERT_NE(linked, nullptr);
        EXPECT_STREQ(linked->imageFileName(), picture.c_str());
        if (c.linked != nullptr) {
            EXPECT_STREQ(linked->name(), c.linked);
            EXPECT_EQ(s.imageMapCount(), static_cast<int>(c.maps.size()));
        } else {
            EXPECT_STREQ(linked->name(), "ImageMap.1");
            EXPECT_EQ(s.imageMapCount(), static_cast<int>(c.maps.size()) + 1);
        }
        // Relinked again (as when the scene's images are resolved anew), it stays.
        layer.relinkMedia(&s);
        EXPECT_EQ(layer.imageMap(), linked);
    }
}

TEST_F(ShaderImageTest, MovieFilesOpenTheTimingDialog) {
    SceneX s;
    ShaderImage movie;
    movie.setKey("/clips/Intro.AVI");
    EXPECT_TRUE(movie.isMovieFile());
    movie.relinkMedia(&s);
    ASSERT_NE(movie.imageMap(), nullptr);
    int shown = 0;
    EditorResult answer = EditorResult::cancelled;
    shaderEditorHooks().movieOptions = [&](ImageMap& map, double fps) {
        EXPECT_EQ(&map, movie.imageMap());
        EXPECT_GT(fps, 0.0);
        ++shown;
        return answer;
    };
    shaderEditorHooks().chooseOpenFile = [](const char*, const std::string&, std::string&) {
        ADD_FAILURE() << "the chooser opened for a movie";
        return EditorResult::cancelled;
    };
    EXPECT_FALSE(movie.edit(nullptr, 0, false, false));
    answer = EditorResult::accepted;
    EXPECT_TRUE(movie.edit(nullptr, 0, false, false));
    EXPECT_EQ(shown, 2);
    // Either flag asks for the chooser instead.
    shaderEditorHooks().chooseOpenFile = [](const char*, const std::string&, std::string&) {
        return EditorResult::cancelled;
    };
    EXPECT_FALSE(movie.edit(nullptr, 0, true, false));
    EXPECT_EQ(shown, 2);
    for (const char* name : {"a.mov", "b.MOV", "c.avi"}) {
        ShaderImage m;
        m.setKey(name);
        EXPECT_TRUE(m.isMovieFile()) << name;
    }
    for (const char* name : {"", "mov", "a.mp4", "a.movx", "amov"}) {
        ShaderImage m;
        m.setKey(name);
        EXPECT_FALSE(m.isMovieFile()) << name;
    }
}

// --- the layer map ---

class LayerMapTest : public ShaderImageTest {
  protected:
    // The palette picture as external image "|ExtMap<n>", its table built as relinking does.
    static ImageMedia* addLayer(int n) {
        auto picture = std::make_unique<RasterImage>(4, 2, RasterImage::kFloat);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                const float* c = kPalette[y][x];
                const float px[4] = {c[0], c[1], c[2], y == 1 && x == 1 ? 0.5f : 1.0f};
                picture->setPixel(x, y, px);
            }
        }
        picture->setHasAlpha(true);
        picture->setFileName(("|ExtMap" + std::to_string(n)).c_str());
        // Not owned: the entry keeps the picture beside its table.
        kept().push_back(std::move(picture));
        return imageCache()->append(
            std::make_unique<ImageCacheEntry>(kept().back().get(), false, false));
    }
    static std::vector<std::unique_ptr<RasterImage>>& kept() {
        static std::vector<std::unique_ptr<RasterImage>> pictures;
        return pictures;
    }
    void TearDown() override {
        ShaderImageTest::TearDown();
        kept().clear();
    }
};

TEST_F(LayerMapTest, PointSamplesStayInsideTheImageWithRepeat) {
    addLayer(3);
    ShaderLayerMap layer;
    layer.setLayerIndex(3);
    layer.relinkMedia(nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x;
        double y;
        int column;
        int row;
    };
    // Columns trunc(x * 3), rows trunc(y * 1); outside the tile they wrap round the image.
    const Case cases[] = {
        {0.0, 0.0, 0, 0},   {1.0, 1.0, 3, 1},   {0.5, 0.99, 1, 0},
        {1.5, 0.0, 0, 0},   {2.0, 3.0, 2, 1},   {-0.5, 0.0, 3, 0},
        {-1.0, -1.0, 1, 1}, {1e300, 0.0, 0, 0}, {nan, 1.0, 0, 1},
    };
    for (const Case& c : cases) {
        const float* want = kPalette[c.row][c.column];
        const float alpha = c.row == 1 && c.column == 1 ? 0.5f : 1.0f;
        const std::vector<float> got = sample(layer, false, c.x, c.y, c.x, c.y, true);
        expectNear(got, rgba(want[0], want[1], want[2], alpha), "point");
    }
    // Grey: the shader luminance, or the alpha when asked.
    const float lum = shaderLuminance(0.0f, 1.0f, 0.0f);
    expectNear(sample(layer, true, 1.0 / 3, 1, 0, 0, true), rgba(lum, lum, lum, 1), "grey");
    layer.setGreyFromLuminance(false);
    expectNear(sample(layer, true, 1.0 / 3, 1, 0, 0, true), rgba(0.5f, 0.5f, 0.5f, 1), "alpha");
    int w = 0;
    int h = 0;
    layer.textureSize(w, h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
}

TEST_F(LayerMapTest, FootprintsAverageThroughTheTable) {
    addLayer(2);
    ShaderLayerMap layer;
    layer.setLayerIndex(2);
    layer.relinkMedia(nullptr);
    // The bottom line, as for the image shader.
    expectNear(sample(layer, false, 0, 0, 1, 0, false), rgba(1.0f / 3, 2.0f / 3, 1.0f / 3, 1),
               "bottom line");
    // The picture has transparency, so the table's grey is its alpha: 1 along the bottom line.
    expectNear(sample(layer, true, 0, 0, 1, 0, false), rgba(1, 1, 1, 1), "grey");
}

TEST_F(LayerMapTest, AbsentLayersShowTheProxy) {
    ShaderLayerMap layer;
    layer.setLayerIndex(7);
    const std::vector<float> got = sample(layer, false, 0.5, 0.5, 0.5, 0.5, true);
    EXPECT_GT(got[3], 0.0f);
    int w = 0;
    int h = 0;
    layer.textureSize(w, h);
    EXPECT_GT(w, 1);
    EXPECT_GT(h, 1);
    // Without an image cache there is nothing to show.
    ImageMediaCache* saved = imageMediaCache();
    setImageMediaCache(nullptr);
    expectNear(sample(layer, false, 0.5, 0.5, 0.5, 0.5, true), rgba(0, 0, 0, 0), "no cache");
    setImageMediaCache(saved);
}

// --- threads ---

// A 96 x 96 bake of the block, rows split over the given number of threads.
std::vector<float> bake(const ShaderBlock& b, int threads, bool point) {
    const int n = 96;
    std::vector<float> pixels(static_cast<size_t>(n * n * 4));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            for (int y = t; y < n; y += threads) {
                for (int x = 0; x < n; ++x) {
                    const double d = 1.3 / n;
                    b.evaluate(&pixels[static_cast<size_t>((y * n + x) * 4)], false, x * d - 0.1,
                               y * d - 0.1, (x + 1) * d - 0.1, (y + 1) * d - 0.1, 0, false, 0, 0,
                               false, point);
                }
            }
        });
    }
    for (std::thread& th : pool)
        th.join();
    return pixels;
}

TEST_F(LayerMapTest, SameBakeOnOneAndEightThreads) {
    SceneX s;
    addLayer(4);
    ShaderBlock block;
    auto* image = new ShaderImage();
    image->setKey(fixture("rgba.png").c_str());
    block.setRgbShader(image);
    auto* layer = new ShaderLayerMap();
    layer->setLayerIndex(4);
    block.setAlphaShader(layer);
    block.setRgbBlur(1.5);
    block.relinkMedia(&s);
    for (bool point : {false, true}) {
        const std::vector<float> one = bake(block, 1, point);
        EXPECT_EQ(one, bake(block, 8, point)) << point;
        float total = 0.0f;
        for (float v : one)
            total += v;
        EXPECT_GT(total, 0.0f);
    }
    EXPECT_EQ(s.imageMapCount(), 1);
}

}  // namespace shader_image_test
