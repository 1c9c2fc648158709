// The gradient editor's preview: the mask shown in green, nothing written for an empty mask or a
// cancel before the first row, padding left alone, oversampled pixels (levels capped) near the
// draft's centre samples, and the
// first target row holding the largest y.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "materials/shaders/gradient.h"
#include "materials/shaders/gradient_unit.h"
#include "project/libraries/gradient_evaluation.h"
#include "project/libraries/lumi_gradient_manager.h"
#include "tests/support/started_program.h"

namespace lumi_gradient_manager_render_test {

constexpr int kWidth = 24;
constexpr int kHeight = 18;
constexpr int kPad = 2;
constexpr float kUntouched = -7.0f;

class GradientPreviewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        manager_.setUnit(&unit_);
        unit_.size = 10.0;
    }
    // An image of the size with padding after each row, every pixel the colour.
    static std::vector<float> image(float r, float g, float b, float a, int pad) {
        std::vector<float> out;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth + pad; ++x)
                out.insert(out.end(), {r, g, b, a});
        return out;
    }
    static const float* pixel(const std::vector<float>& img, int x, int row) {
        return &img[(static_cast<size_t>(row) * (kWidth + kPad) + x) * 4];
    }
    int render(const std::vector<float>& source, std::vector<float>& target, bool draft) {
        return manager_.render(source.data(), 0, target.data(), kPad, kWidth, kHeight, 1.0, draft);
    }

    GradientUnit unit_;
    LumiGradientManager manager_;
};

TEST_F(GradientPreviewTest, ShowTargetPaintsTheMaskGreen) {
    unit_.targetShowTarget = true;
    const std::vector<float> source = image(1, 1, 1, 1, 0);
    std::vector<float> target = image(kUntouched, 0, 0, 0, kPad);
    ASSERT_EQ(render(source, target, false), 0);
    for (int row : {0, kHeight - 1}) {
        const float* p = pixel(target, kWidth / 2, row);
        EXPECT_FLOAT_EQ(p[0], 50.0f / 255.0f);
        EXPECT_FLOAT_EQ(p[1], 200.0f / 255.0f);
        EXPECT_FLOAT_EQ(p[2], 20.0f / 255.0f);
        EXPECT_FLOAT_EQ(p[3], 1.0f);
        EXPECT_EQ(pixel(target, kWidth, row)[0], kUntouched) << "padding";
    }
}

TEST_F(GradientPreviewTest, NothingIsWrittenWithoutAMaskOrWhenCancelled) {
    std::vector<float> target = image(kUntouched, 0, 0, 0, kPad);
    // No image, or a unit whose size, repeats and oversampling came damaged from a file.
    const std::vector<float> opaque = image(1, 1, 1, 1, 0);
    EXPECT_EQ(manager_.render(opaque.data(), 0, target.data(), kPad, 0, kHeight, 1.0, false), -1);
    EXPECT_EQ(manager_.render(opaque.data(), 0, target.data(), kPad, kWidth, -3, 1.0, false), -1);
    EXPECT_EQ(pixel(target, 3, 3)[0], kUntouched);
    GradientUnit damagedUnit;
    damagedUnit.size = 0.0;
    damagedUnit.scaleRepeats = -50.0;
    damagedUnit.outerEdges = Gradient::edgeMirror;
    damagedUnit.oversampling = 1 << 30;
    manager_.setUnit(&damagedUnit);
    std::vector<float> damaged = image(kUntouched, 0, 0, 0, kPad);
    EXPECT_EQ(render(opaque, damaged, false), 0);
    EXPECT_TRUE(std::isfinite(pixel(damaged, 3, 3)[3]));
    manager_.setUnit(&unit_);
    // An alpha target over a transparent source masks nothing.
    EXPECT_EQ(render(image(1, 1, 1, 0, 0), target, false), 0);
    EXPECT_EQ(pixel(target, 3, 3)[0], kUntouched);

    int asked = 0;
    manager_.setCancelCallback([&asked](int, int, int* value) {
        ++asked;
        *value = 5;
        return true;
    });
    EXPECT_EQ(render(image(1, 1, 1, 1, 0), target, false), -3);
    EXPECT_TRUE(manager_.cancelled());
    EXPECT_TRUE(manager_.checkCancel(1, 2));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(pixel(target, 3, 3)[0], kUntouched);
}

TEST_F(GradientPreviewTest, OversampledPixelsStayNearTheirCentreSample) {
    const std::vector<float> source = image(1, 1, 1, 1, 0);
    std::vector<float> draft = image(kUntouched, 0, 0, 0, kPad);
    ASSERT_EQ(render(source, draft, true), 0);
    for (int oversampling : {0, 10, 30, 1000, -5}) {
        SCOPED_TRACE(oversampling);
        unit_.oversampling = oversampling;
        std::vector<float> target = image(kUntouched, 0, 0, 0, kPad);
        ASSERT_EQ(render(source, target, false), 0);
        for (int row = 0; row < kHeight; ++row) {
            for (int x = 0; x < kWidth; ++x) {
                const float* p = pixel(target, x, row);
                const float* d = pixel(draft, x, row);
                for (int c = 0; c < 4; ++c) {
                    ASSERT_GE(p[c], 0.0f);
                    ASSERT_LE(p[c], 1.0f);
                    // The gradient changes over 10 pixels: a pixel's mean stays near its centre.
                    ASSERT_NEAR(p[c], d[c], 0.2) << x << "," << row << " channel " << c;
                }
            }
            EXPECT_EQ(pixel(target, kWidth, row)[0], kUntouched);
        }
    }
}

TEST_F(GradientPreviewTest, TheFirstRowHoldsTheLargestY) {
    // A linear gradient that runs up the image from its bottom edge: each draft pixel is the
    // gradient at its centre, the bottom of the image being the last target row.
    unit_.startPosition[0] = 0.5;
    unit_.startPosition[1] = 0.0;
    unit_.size = 2 * kHeight;  // the image spans half the gradient: its ends differ
    unit_.outerEdges = Gradient::edgeRepeat;
    const std::vector<float> source = image(1, 1, 1, 1, 0);
    std::vector<float> target = image(kUntouched, 0, 0, 0, kPad);
    ASSERT_EQ(render(source, target, true), 0);
    const GradientContext context = buildGradientContext(unit_, kWidth, kHeight);
    std::set<float> alphas;
    for (int row = 0; row < kHeight; ++row) {
        SCOPED_TRACE(row);
        float expected[4];
        evaluateGradient(unit_.gradient(), 5.5, kHeight - 1 - row + 0.5, true, unit_.outerEdges,
                         context, expected);
        // A sample without alpha adds no colour.
        if (expected[3] == 0.0f) expected[0] = expected[1] = expected[2] = 0.0f;
        const float* p = pixel(target, 5, row);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(p[c], expected[c], 1e-6) << c;
        alphas.insert(p[3]);
    }
    EXPECT_GT(alphas.size(), 2u) << "the rows must differ for the order to show";
}

}  // namespace lumi_gradient_manager_render_test
