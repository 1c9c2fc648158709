// Light and lighting style swatch records: light swatch files read back, a light applied to
// another keeping its visibility, lighting styles with their own scene of lights (empty ones
// included), their names, descriptions at the limit and copies.

#include "project/libraries/lumi_lighting_style.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "materials/material_x.h"
#include "objects/object_x_style.h"
#include "project/libraries/lumi_light_style.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/lumi_object_style.h"
#include "render/output/scene_renderer.h"
#include "scene/camera_x.h"
#include "scene/default_scene.h"
#include "scene/light_x.h"
#include "tests/project/libraries/swatch_fixture.h"
#include "tests/support/text_command_stream.h"

namespace lumi_lighting_style_test {

using ff_test::alerts;

class LumiLightingStyleTest : public ff_test::SwatchFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SwatchFixture::SetUp());
        // Lighting style thumbnails show the project scene through its camera.
        new CameraX(&project(), "dflt_cam");
    }
    LightX* light(SceneX& scene, const char* name, double intensity) {
        auto* made = new LightX(&scene, name);
        made->setIntensity(intensity);
        return made;
    }
};

TEST_F(LumiLightingStyleTest, LightSwatchFileReadsBackToTheSameLightAndBytes) {
    LumiLightStyle record(&lightBin(), light(lightBin(), "Key", 0.75f), 1);
    record.setThumbnail(std::make_unique<ImageThumbnail>(50, 50));
    const std::string file = path("Key.vll");
    ASSERT_EQ(save(file, record), 0);
    EXPECT_NE(get(file).find("\"Light Swatch\""), std::string::npos);
    SceneX scratch;
    LumiLightStyle read(&scratch);
    EXPECT_STREQ(read.name(), "");
    ASSERT_EQ(readSwatchFile(file, read), 0);
    Light* copy = scratch.findLight("Key");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isEqual(record.light()));
    read.setNameHandle(copy->nameHandle(), nullptr);
    ASSERT_EQ(save(path("again.vll"), read), 0);
    EXPECT_EQ(get(path("again.vll")), get(file));
    EXPECT_TRUE(alerts().empty());
}

TEST_F(LumiLightingStyleTest, AppliedLightKeepsItsOwnVisibility) {
    LumiLightStyle bright(&lightBin(), light(lightBin(), "Bright", 2.0f), 1);
    bright.setThumbnail(std::make_unique<ImageThumbnail>(50, 50));
    for (bool visible : {false, true}) {
        SCOPED_TRACE(visible);
        LightX* edited = light(project(), visible ? "Shown" : "Hidden", 0.5f);
        edited->setVisible(visible);
        LumiLightStyle target(&project(), edited, 1);
        bright.applyToLight(target);
        EXPECT_DOUBLE_EQ(edited->intensity(), 2.0);
        EXPECT_EQ(edited->isVisibleInherited(), visible);
        ASSERT_NE(target.currentThumbnail(), nullptr);
    }
}

TEST_F(LumiLightingStyleTest, StyleOfASceneCopiesItsLightsInOrder) {
    SceneX lit("Lit");
    light(lit, "Fill", 0.3f);
    light(lit, "Key", 1.0f);
    SceneX dark("Dark");
    for (SceneX* source : {&lit, &dark}) {
        SCOPED_TRACE(source->name());
        LumiLightingStyle style(&project(), source);
        EXPECT_EQ(std::string(style.name()).rfind("New Lighting Style.", 0), 0u);
        ASSERT_NE(style.lightScene(), nullptr);
        EXPECT_STREQ(style.lightScene()->name(), style.name());
        ASSERT_EQ(style.lightScene()->lightCount(), source->lightCount());
        for (int i = 0; i < source->lightCount(); ++i)
            EXPECT_STREQ(style.lightScene()->light(i)->name(), source->light(i)->name());
        EXPECT_NE(style.currentThumbnail(), nullptr);  // of the current project scene
        EXPECT_EQ(style.currentThumbnail()->width(), LumiLightingStyle::kThumbnailWidth);

        const std::string file = path("style.vli");
        ASSERT_EQ(save(file, style), 0);
        SceneX scratch;
        LumiLightingStyle read(&scratch, nullptr);
        EXPECT_EQ(read.lightScene(), nullptr);
        ASSERT_EQ(readSwatchFile(file, read), 0);
        ASSERT_NE(read.lightScene(), nullptr);
        EXPECT_STREQ(read.name(), style.name());
        EXPECT_EQ(read.lightScene()->lightCount(), source->lightCount());
        ASSERT_EQ(save(path("again.vli"), read), 0);
        EXPECT_EQ(get(path("again.vli")), get(file));
    }
}

TEST_F(LumiLightingStyleTest, NamesDescriptionsAndCopies) {
    light(project(), "Sun", 1.0f);
    SceneX lit("Lit");
    light(lit, "Key", 1.0f);
    LumiLightingStyle style(&project(), &lit);
    EXPECT_FALSE(style.rename("Sun"));  // a member of the owner bears it
    EXPECT_STRNE(style.lightScene()->name(), "Sun");
    EXPECT_TRUE(style.rename("Evening"));
    EXPECT_STREQ(style.name(), "Evening");
    EXPECT_STREQ(style.lightScene()->name(), "Evening");
    EXPECT_FALSE(style.hasMissingImages());

    EXPECT_TRUE(style.setDescription(std::string(254, 'x')));
    EXPECT_FALSE(style.setDescription(std::string(255, 'y')));
    EXPECT_EQ(style.description(), std::string(254, 'x'));
    const std::string file = path("desc.vli");
    put(file, "Description \"" + std::string(255, 'z') + "\"\n");
    ASSERT_EQ(readSwatchFile(file, style), 0);
    EXPECT_EQ(style.description(), std::string(254, 'x'));

    SceneX library("Library");
    LumiLightingStyle copy(&library, style, "Evening", 2);
    EXPECT_STREQ(copy.name(), "Evening");
    EXPECT_EQ(copy.description(), style.description());
    EXPECT_EQ(copy.lightScene()->lightCount(), 1);
    EXPECT_FALSE(copy.isThumbnailStale());
    LumiLightingStyle unnamed(&library, style, "", 2);
    EXPECT_EQ(std::string(unnamed.name()).rfind("New Lighting Style.", 0), 0u);
    // Default names belong to no member, yet two styles never share one.
    LumiLightingStyle second(&library, style, "", 2);
    EXPECT_STRNE(second.name(), unnamed.name());
}

// A stream whose writes fail from the scene block on: a disk that fills up under the record.
class SceneWriteFails : public text_command_stream::TextIO {
  public:
    int writeLine() override {
        if (lineText().rfind("begin SceneX", 0) == 0) failing_ = true;
        if (!failing_) return TextIO::writeLine();
        noteWriteFailure();
        return -1;
    }

  private:
    bool failing_ = false;
};

// Every kind of record reports the failed write of its scene block instead of 0, so a library
// save keeps the old file rather than a cut one.
TEST_F(LumiLightingStyleTest, AFailedSceneBlockFailsTheRecordsWrite) {
    SceneX lit("Lit");
    light(lit, "Key", 1.0f);
    LumiLightingStyle lighting(&project(), &lit);
    LumiLightStyle lightRecord(&lightBin(), light(lightBin(), "Rim", 0.5f), 1);
    LumiMaterialStyle material(&project(), new MaterialX(&project(), "Gold"), 1);
    std::vector<LumiStyle*> records{&lighting, &lightRecord, &material};
    for (LumiStyle* record : records) {
        SCOPED_TRACE(record->className());
        text_command_stream::TextIO fine;
        EXPECT_EQ(record->writeCommands(&fine), 0);
        SceneWriteFails failing;
        EXPECT_NE(record->writeCommands(&failing), 0);
    }
}

// The picture made with the style shows the scene it was saved from; a picture drawn again later
// shows the style's own lights on the ball, whatever project is open by then.
TEST_F(LumiLightingStyleTest, ARedrawnThumbnailShowsTheStylesOwnLights) {
    SceneX lit("Lit");
    addDefaultLights(&lit, 1);
    ASSERT_GT(lit.lightCount(), 0);
    SceneX dark("Dark");
    LumiLightingStyle bright(&project(), &lit);
    LumiLightingStyle unlit(&project(), &dark);
    auto redraw = [](LumiLightingStyle& style) {
        style.setThumbnailStale(true);
        const ImageThumbnail* picture = style.thumbnail(
            LumiLightingStyle::kThumbnailWidth, LumiLightingStyle::kThumbnailHeight, nullptr);
        EXPECT_NE(picture, nullptr);
        return picture != nullptr ? *picture : ImageThumbnail();
    };
    const ImageThumbnail before = redraw(bright);
    ASSERT_TRUE(before.hasPixels());
    // Another project look: a red background and a light of its own.
    float* background = manager_->sceneRenderer().renderView().backgroundColor;
    const float saved[4] = {background[0], background[1], background[2], background[3]};
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    std::copy(red, red + 4, background);
    light(project(), "Flood", 3.0f);
    const ImageThumbnail after = redraw(bright);
    std::copy(saved, saved + 4, background);
    EXPECT_TRUE(after.samePixels(before));
    // The lights make the picture: the ball without them looks otherwise.
    EXPECT_FALSE(redraw(unlit).samePixels(before));
    LumiLightingStyle none(&project(), nullptr);
    EXPECT_EQ(none.thumbnail(110, 73, nullptr), nullptr);  // no scene, no picture
}

// A scene read over another one replaces it (the old one is freed, which the leak check sees);
// a block that cannot be read leaves the record without a scene, never a freed one.
TEST_F(LumiLightingStyleTest, ReadingAScene) {
    SceneX lit("Lit");
    light(lit, "Key", 1.0f);
    LumiLightingStyle style(&project(), &lit);
    const std::string file = path("style.vli");
    ASSERT_EQ(save(file, style), 0);
    SceneX scratch;
    LumiLightingStyle read(&scratch, nullptr);
    read.setScene(SceneX::withName("Earlier"));
    ASSERT_EQ(readSwatchFile(file, read), 0);
    ASSERT_NE(read.lightScene(), nullptr);
    EXPECT_STREQ(read.lightScene()->name(), style.name());
    EXPECT_EQ(read.lightScene()->lightCount(), 1);
    put(file, "begin SceneX\n begin LightX\n name \"Key\"\n");  // cut short
    readSwatchFile(file, read);
    EXPECT_EQ(read.lightScene(), nullptr);
    EXPECT_FALSE(read.hasMember());
}

// Descriptions and names at their limit, full of quotes and backslashes, read back whole, and the
// lines after them still read: no cut ever leaves an escape that swallows the closing quote.
TEST_F(LumiLightingStyleTest, QuotedTextsAtTheirLimitReadBackWhole) {
    const std::string tricky = std::string(120, '"') + std::string(133, '\\') + "\\";
    ASSERT_EQ(tricky.size(), 254u);
    SceneX lit("Lit");
    light(lit, "Key", 1.0f);
    LumiLightingStyle lighting(&project(), &lit);
    ASSERT_TRUE(lighting.setDescription(tricky));
    const std::string file = path("quotes.vli");
    ASSERT_EQ(save(file, lighting), 0);
    SceneX scratch;
    LumiLightingStyle read(&scratch, nullptr);
    ASSERT_EQ(readSwatchFile(file, read), 0);
    EXPECT_EQ(read.description(), tricky);
    ASSERT_NE(read.lightScene(), nullptr);  // the scene block after it was read
    EXPECT_EQ(read.lightScene()->lightCount(), 1);

    auto* style = new ObjectXStyle(&project(), "Bevel", ObjectXStyle::kAllParts);
    LumiObjectStyle objectStyle(&project(), style, true, 1);
    ASSERT_TRUE(objectStyle.setDescription(tricky));
    objectStyle.needsUpdate = true;
    ASSERT_EQ(save(path("quotes.vls"), objectStyle), 0);
    SceneX other;
    LumiObjectStyle readStyle(&other);
    ASSERT_EQ(readSwatchFile(path("quotes.vls"), readStyle), 0);
    EXPECT_EQ(readStyle.description(), tricky);
    EXPECT_TRUE(readStyle.needsUpdate);  // the line after the description
    EXPECT_NE(other.findObjectStyle("Bevel"), nullptr);
    EXPECT_TRUE(alerts().empty()) << alerts().front();
}

}  // namespace lumi_lighting_style_test
