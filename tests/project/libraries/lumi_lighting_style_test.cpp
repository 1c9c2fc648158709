// Light and lighting style swatch records: light swatch files read back, a light applied to
// another keeping its visibility, lighting styles with their own scene of lights (empty ones
// included), their names, descriptions at the limit and copies.

#include "project/libraries/lumi_lighting_style.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "project/libraries/lumi_light_style.h"
#include "scene/camera_x.h"
#include "scene/light_x.h"
#include "tests/project/libraries/swatch_fixture.h"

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

}  // namespace lumi_lighting_style_test
