/*
 * Checks what freshly built parameter descriptors hold and how the picture button and window kinds
 * get their image and window on request.
 */
#include "toolkit/vl_param.h"

#include <gtest/gtest.h>

namespace vl_param_test {

TEST(VlParamTest, DescriptorsStartWithTheirDefaults) {
    vlSliderParam slider("Size", 12);
    EXPECT_EQ(slider.id2, 12);
    EXPECT_EQ(slider.name, "Size");
    EXPECT_FALSE(slider.flag1);
    EXPECT_TRUE(slider.flag3);
    EXPECT_DOUBLE_EQ(slider.maximum, 100);
    EXPECT_DOUBLE_EQ(slider.value(), 0);
    vlMenuParam menu("Kind", 3);
    menu.appendItem("One");
    menu.appendItem("Two");
    EXPECT_EQ(menu.items().size(), 2u);
    vlColorParam color("Tint", 4);
    float c[4];
    color.getColor(c);
    EXPECT_FLOAT_EQ(c[3], 1.0f);
    EXPECT_TRUE(vlGroupParam("G", 5).open);

    vlPictureButtonParam button("B", 6);
    button.setResourceId(22010);
    const vlPicture* image = button.image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), 6);
    // A second request must give the same picture object, not a new one.
    EXPECT_EQ(button.image(), image);

    vlWindowParam window("W", 7);
    // Without a factory there is nothing to call, and the result is null.
    EXPECT_EQ(window.makeWindow(nullptr, 1, 2), nullptr);
    int made = 0;
    // The cast gives the lambda the return type vlWindow*, which a bare nullptr would not.
    window.setFactory([&made](vlWindow*, int32_t, int32_t) {
        ++made;
        return static_cast<vlWindow*>(nullptr);
    });
    window.makeWindow(nullptr, 1, 2);
    EXPECT_EQ(made, 1);
}

}  // namespace vl_param_test
