// Swatch files kept up to date after edits: a binned material's file rewritten at once after an
// edit (its thumbnail lines first, as a JPEG that outside tools accept at the bin's size and
// quality 100, then the scene with the material), written once at the end of a drag rather than
// at every step, the object styles wearing the material saved with it, and the three bin sizes.

#include "project/libraries/swatch_edit_saver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "materials/material_settings.h"
#include "materials/material_stack.h"
#include "materials/material_x.h"
#include "objects/object_x_style.h"
#include "project/libraries/lumi_lighting_style.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/lumi_object_style.h"
#include "project/libraries/swatch_thumbnails.h"
#include "scene/camera_x.h"
#include "scene/default_scene.h"
#include "tests/project/libraries/swatch_fixture.h"
#include "tests/support/movie_tools.h"

namespace swatch_edit_saver_test {

using ff_test::alerts;
using ff_test::quoted;
using ff_test::runCommand;

// A swatch file cut into its thumbnail lines, its JPEG bytes and the lines after them.
struct SwatchFileParts {
    std::string head;  // "ThumbnailSize w h\nJPEGBinaryThumbnail\nn\n"
    std::string jpeg;
    std::string rest;
};

SwatchFileParts cut(const std::string& text) {
    SwatchFileParts parts;
    size_t at = 0;
    for (int line = 0; line < 3; ++line) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) return parts;
        at = end + 1;
    }
    parts.head = text.substr(0, at);
    const size_t countAt = parts.head.rfind('\n', parts.head.size() - 2) + 1;
    const size_t count = std::strtoul(parts.head.c_str() + countAt, nullptr, 10);
    parts.jpeg = text.substr(at, count);
    parts.rest = text.substr(std::min(text.size(), at + count));
    return parts;
}

// The outside tools the checks lean on; a missing one fails the test by name.
void requireTool(const char* tool) {
    int status = 0;
    runCommand(std::string("command -v ") + tool + " >/dev/null 2>&1", &status);
    ASSERT_EQ(status, 0) << tool << " is missing: tools/deps.sh installs it";
}

class SwatchEditSaverTest : public ff_test::SwatchFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SwatchFixture::SetUp());
        new CameraX(&project(), "dflt_cam");
        saver_ = &swatchEditSaver();
        saver_->clear();
    }
    void TearDown() override {
        saver_->clear();
        SwatchFixture::TearDown();
    }
    LumiMaterialManager& materials() { return *styleManagers().materials; }
    // A material of the project with its record in the bin's first cell.
    LumiStyle* binnedMaterial(const char* name) {
        auto* material = new MaterialX(&project(), name);
        const float gold[4] = {0.8f, 0.6f, 0.1f, 1.0f};
        material->setColor(gold);
        LumiStyle* record = materials().addMaterialSwatch(material);
        materials().list().place(record, -2, -2);
        EXPECT_TRUE(record->inBin());
        return record;
    }
    // The JPEG of a swatch file checked by the outside tools: "w h quality".
    std::string checkedJpeg(const std::string& jpeg) {
        const std::string file = path("thumb.jpg");
        put(file, jpeg);
        int status = -1;
        const std::string report = runCommand("jpeginfo -c " + quoted(file) + " 2>&1", &status);
        EXPECT_EQ(status, 0) << report;
        EXPECT_NE(report.find(" OK"), std::string::npos) << report;
        EXPECT_EQ(report.find("ERROR"), std::string::npos) << report;
        return runCommand("identify -format '%w %h %Q' " + quoted(file) + " 2>&1");
    }

    SwatchEditSaver* saver_ = nullptr;
};

TEST_F(SwatchEditSaverTest, AnEditedBinnedMaterialRewritesItsFileAtOnce) {
    ASSERT_NO_FATAL_FAILURE(requireTool("jpeginfo"));
    ASSERT_NO_FATAL_FAILURE(requireTool("identify"));
    LumiStyle* record = binnedMaterial("Gold");
    const std::string file = swatchPath(kMaterialSwatches, "Gold");
    ASSERT_FALSE(std::filesystem::exists(file));

    const float red[4] = {0.9f, 0.1f, 0.1f, 1.0f};
    static_cast<MaterialX*>(record->member())->setColor(red);
    saver_->edited(materials(), *record);
    EXPECT_EQ(saver_->filesWritten(), 1);
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string text = get(file);
    const SwatchFileParts parts = cut(text);
    ASSERT_EQ(parts.head.rfind("ThumbnailSize 50 50\nJPEGBinaryThumbnail\n", 0), 0u) << parts.head;
    ASSERT_GE(parts.jpeg.size(), 4u);
    EXPECT_EQ(parts.jpeg.substr(0, 2), "\xff\xd8");
    EXPECT_EQ(parts.jpeg.substr(parts.jpeg.size() - 2), "\xff\xd9");
    EXPECT_EQ(parts.rest.rfind("begin SceneX\n", 0), 0u) << parts.rest.substr(0, 40);
    EXPECT_NE(parts.rest.find("\"Material Swatch\""), std::string::npos);
    EXPECT_LT(parts.rest.find("\"Material Swatch\""), parts.rest.find('\n', 14));
    // Record lines the bin and the library file keep to themselves.
    for (const char* absent : {"BinPosition", "\nName ", "begin LumiMaterialStyle"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    EXPECT_EQ(checkedJpeg(parts.jpeg), "50 50 100");

    // Read back, the record has its picture and nothing to draw again.
    SceneX scratch;
    LumiMaterialStyle read(&scratch);
    ASSERT_EQ(readSwatchFile(file, read), 0);
    ASSERT_NE(read.currentThumbnail(), nullptr);
    EXPECT_FALSE(read.isThumbnailStale());
    EXPECT_EQ(read.currentThumbnail()->width(), 50);
    auto* copy = dynamic_cast<MaterialX*>(scratch.findMaterial("Gold"));
    ASSERT_NE(copy, nullptr);
    float colour[4];
    copy->color(colour);
    EXPECT_FLOAT_EQ(colour[0], 0.9f);
    EXPECT_TRUE(alerts().empty()) << alerts().front();
}

// A drag is many edits: the file waits for the release and is then written once; a record
// outside the bin only goes stale.
TEST_F(SwatchEditSaverTest, ADragWritesTheFileOnceWhenItEnds) {
    LumiStyle* record = binnedMaterial("Gold");
    const std::string file = swatchPath(kMaterialSwatches, "Gold");
    auto* material = static_cast<MaterialX*>(record->member());
    saver_->pressStarted();
    for (int step = 0; step < 100; ++step) {
        const float level = static_cast<float>(step) / 100.0f;
        const float grey[4] = {level, level, level, 1.0f};
        material->setColor(grey);
        saver_->edited(materials(), *record);
        EXPECT_TRUE(record->isThumbnailStale());
    }
    EXPECT_EQ(saver_->filesWritten(), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_EQ(saver_->pressEnded(), 0);
    EXPECT_EQ(saver_->filesWritten(), 1);
    EXPECT_FALSE(record->isThumbnailStale());  // drawn for the file
    ASSERT_TRUE(std::filesystem::exists(file));
    ASSERT_EQ(saver_->pressEnded(), 0);  // nothing left to write
    EXPECT_EQ(saver_->filesWritten(), 1);

    LumiStyle* loose = materials().addMaterialSwatch(new MaterialX(&project(), "Loose"));
    ASSERT_FALSE(loose->inBin());
    loose->thumbnail(50, 50, nullptr);
    saver_->edited(materials(), *loose);
    EXPECT_TRUE(loose->isThumbnailStale());
    EXPECT_EQ(saver_->filesWritten(), 1);
    EXPECT_FALSE(std::filesystem::exists(swatchPath(kMaterialSwatches, "Loose")));

    // A press whose end is never told: the next press writes what waits first.
    saver_->pressStarted();
    saver_->edited(materials(), *record);
    EXPECT_EQ(saver_->filesWritten(), 1);
    saver_->pressStarted();
    EXPECT_EQ(saver_->filesWritten(), 2);
    EXPECT_FALSE(saver_->hasPending());
    EXPECT_TRUE(saver_->pressHeld());
    saver_->pressEnded();

    // A record removed while its file waits is forgotten, not written.
    saver_->pressStarted();
    saver_->edited(materials(), *record);
    materials().list().remove(record);
    EXPECT_FALSE(saver_->hasPending());
}

// The object styles wearing an edited material show it: their pictures are drawn again and
// their files written with the material's, each once.
TEST_F(SwatchEditSaverTest, ObjectStylesWearingTheMaterialAreSavedWithIt) {
    LumiStyle* record = binnedMaterial("Gold");
    LumiObjectStyleManager& styles = *styleManagers().objectStyles;
    auto* wearing = new ObjectXStyle(&project(), "Wearing", ObjectXStyle::kAllParts);
    auto* stack = dynamic_cast<MaterialStack*>(wearing->mainFrontStacks().at(0));
    ASSERT_NE(stack, nullptr);
    ASSERT_NE(stack->item(0), nullptr);
    stack->item(0)->setMaterial(record->member()->nameHandle());
    auto* other = new ObjectXStyle(&project(), "Other", ObjectXStyle::kAllParts);
    auto* wearingRecord = new LumiObjectStyle(&project(), wearing, true, 1);
    auto* otherRecord = new LumiObjectStyle(&project(), other, true, 1);
    styles.list().place(wearingRecord, -2, -2);
    styles.list().place(otherRecord, -2, -2);
    ASSERT_TRUE(wearingRecord->usesMaterial(record->member()));
    ASSERT_FALSE(otherRecord->usesMaterial(record->member()));

    saver_->pressStarted();
    for (int step = 0; step < 5; ++step)
        saver_->edited(materials(), *record);
    ASSERT_EQ(saver_->pressEnded(), 0);
    EXPECT_EQ(saver_->filesWritten(), 2);
    EXPECT_TRUE(std::filesystem::exists(swatchPath(kObjectStyleSwatches, "Wearing")));
    EXPECT_FALSE(std::filesystem::exists(swatchPath(kObjectStyleSwatches, "Other")));
    EXPECT_FALSE(wearingRecord->isThumbnailStale());
}

// Every kind's file carries its picture at the kind's bin size as a JPEG of quality 100.
TEST_F(SwatchEditSaverTest, EachKindSavesItsPictureAtItsBinSize) {
    ASSERT_NO_FATAL_FAILURE(requireTool("jpeginfo"));
    ASSERT_NO_FATAL_FAILURE(requireTool("identify"));
    LumiStyle* material = binnedMaterial("Gold");
    LumiObjectStyleManager& styles = *styleManagers().objectStyles;
    auto* style = new LumiObjectStyle(
        &project(), new ObjectXStyle(&project(), "Bevel", ObjectXStyle::kAllParts), true, 1);
    styles.list().place(style, -2, -2);
    SceneX lit("Lit");
    addDefaultLights(&lit, 1);
    LumiLightingStyleManager& lightings = *styleManagers().lightingStyles;
    auto* lighting = new LumiLightingStyle(&project(), &lit);
    lightings.list().place(lighting, -2, -2);
    struct Case {
        LumiStyleManager* manager;
        LumiStyle* record;
        const SwatchKind* kind;
        const char* expected;
    };
    const Case cases[] = {
        {&materials(), material, &kMaterialSwatches, "50 50 100"},
        {&styles, style, &kObjectStyleSwatches, "64 73 100"},
        {&lightings, lighting, &kLightingStyleSwatches, "110 73 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record->className());
        c.record->setThumbnail(nullptr);  // drawn again for the file
        saver_->edited(*c.manager, *c.record);
        const std::string text = get(swatchPath(*c.kind, c.record->name()));
        const SwatchFileParts parts = cut(text);
        EXPECT_EQ(checkedJpeg(parts.jpeg), c.expected);
    }
    EXPECT_EQ(saver_->filesWritten(), 3);
}

// A Matte material shows bitmap 1150 whatever its colours. The file keeps it as a JPEG of
// quality 100: every coefficient is quantised with step 1, so what comes back differs from the
// bitmap only by the transform's rounding and the colour conversion, a few levels at most; a
// rendered ball or another bitmap differs by far more (the ball's silhouette alone is dozens of
// levels away from the ground around it).
TEST_F(SwatchEditSaverTest, AMatteThumbnailIsBitmap1150) {
    LumiStyle* record = binnedMaterial("Flat");
    auto* swatch = static_cast<LumiMaterialStyle*>(record);
    swatch->setMaterialStyle(kStyleMatte);
    saver_->edited(materials(), *record);
    SceneX scratch;
    LumiMaterialStyle read(&scratch);
    ASSERT_EQ(readSwatchFile(swatchPath(kMaterialSwatches, "Flat"), read), 0);
    const ImageThumbnail* picture = read.currentThumbnail();
    ASSERT_NE(picture, nullptr);
    const ImageThumbnail* bitmap = builtinSwatchBitmap(kMatteBitmap);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(picture->width(), bitmap->width());
    ASSERT_EQ(picture->height(), bitmap->height());
    int worst = 0;
    for (int i = 0; i < 50 * 50 * 4; ++i)
        if (i % 4 != 3)
            worst = std::max(worst, std::abs(picture->pixels()[i] - bitmap->pixels()[i]));
    EXPECT_LE(worst, 4);
    // The other bitmap is far away: the tolerance tells them apart.
    const ImageThumbnail* shadow = builtinSwatchBitmap(kShadowCatcherBitmap);
    int apart = 0;
    for (int i = 0; i < 50 * 50 * 4; ++i)
        apart = std::max(apart, std::abs(shadow->pixels()[i] - bitmap->pixels()[i]));
    EXPECT_GT(apart, 40);
}

}  // namespace swatch_edit_saver_test
