/*
 * Checks the plain data of a render view without drawing anything. One test dirties fields and
 * resets them, one reads the palette of a freshly constructed view, and one edits a copy and then
 * clears its lists while watching the source. Each test builds its own views, so they can run in
 * any order.
 */
#include "scene/render_view.h"

#include <gtest/gtest.h>

#include "core/name_table.h"

namespace {

TEST(RenderViewTest, AResetViewRendersTheDefaultPicture) {
    RenderView v;
    // Apart from the pivot, the values set here differ from the defaults expected below, so a
    // reset that skipped one of these fields would fail.
    v.viewWidth = 33;
    v.antiAliasLevel = 5;
    v.renderShadows = 1;
    v.cameraName = "cam";
    v.drawingColors[3][0] = 0.0f;
    v.editedShapePivot[1] = 4.5;
    v.reset();
    EXPECT_EQ(v.renderType, 1);
    EXPECT_EQ(v.viewWidth, 512);
    EXPECT_EQ(v.viewHeight, 512);
    EXPECT_EQ(v.outputWidth, 512);
    EXPECT_EQ(v.antiAliasLevel, 3);
    EXPECT_EQ(v.motionBlurPasses, 1);
    EXPECT_EQ(v.depthOfFieldSamples, 1.0);
    EXPECT_EQ(v.renderShadows, 0);
    EXPECT_EQ(v.shadowMapSize, 1024);
    EXPECT_EQ(v.backgroundColor[0], 0.9f);
    EXPECT_EQ(v.backgroundColor[3], 1.0f);
    EXPECT_EQ(v.renderFields, 4);
    EXPECT_EQ(v.unpremultiplyImage, 1);
    EXPECT_STREQ(v.cameraName.c_str(), "");
    EXPECT_EQ(v.drawingColors[3][0], 0.825f);
    // The edited shape's data is not the reset's to clear.
    EXPECT_EQ(v.editedShapePivot[1], 4.5);
}

TEST(RenderViewTest, ThePaletteHoldsItsNamedColours) {
    // No reset is called, so construction alone must fill the palette.
    const RenderView v;
    struct Case {
        DrawingColor which;
        float rgba[4];
    };
    const Case cases[] = {
        {DrawingColor::cameraIcon, {0.825f, 0.106f, 0.096f, 1.0f}},
        {DrawingColor::pathDot, {1.0f, 0.0f, 0.0f, 0.5f}},
        {DrawingColor::floorGrid, {0.8f, 0.8f, 0.8f, 1.0f}},
        {DrawingColor::selectedOtherOutline, {0.25f, 0.61875f, 0.25f, 1.0f}},
        {DrawingColor::stroke, {1.0f, 1.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(v.drawingColor(c.which)[i], c.rgba[i]) << static_cast<int>(c.which);
        }
    }
    EXPECT_EQ(v.drawingColors[34][1], 0.5f);
    EXPECT_EQ(v.drawingColors[10][2], 1.0f);
}

TEST(RenderViewTest, ACopyChangesWithoutTouchingItsSource) {
    // Declared before the views, so it is destroyed after the lists whose handles were made from
    // it.
    NameTable names(31);
    RenderView source;
    source.cameraName = "main";
    source.objectList.append(NameHandle(&names, "box"));
    source.objectListStates.append(1);
    // The list holds one entry here; the append below must give 2 in the copy and leave 1 in the
    // source.
    RenderView copy = source;
    copy.cameraName = "shadow";
    copy.viewWidth = 64;
    copy.renderShadows = 1;
    copy.objectList.append(NameHandle(&names, "cone"));
    EXPECT_STREQ(source.cameraName.c_str(), "main");
    EXPECT_EQ(source.viewWidth, 512);
    EXPECT_EQ(source.renderShadows, 0);
    EXPECT_EQ(source.objectList.count(), 1);
    EXPECT_EQ(copy.objectList.count(), 2);

    copy.clearReferences();
    EXPECT_EQ(copy.objectList.count(), 0);
    EXPECT_EQ(copy.objectListStates.count(), 0);
    EXPECT_STREQ(copy.cameraName.c_str(), "shadow");
    EXPECT_EQ(source.objectList.count(), 1);
}

}  // namespace
