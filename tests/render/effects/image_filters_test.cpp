/*
 * Holds the box and Gaussian filters to hand-worked pixel values first, and then to plain versions
 * of the same algorithms. Small pictures come from filled, dot or noise, are filtered in place,
 * and are read back through expectPixel or expectSamePixels. The reference box filter takes its
 * sums from buildFilterSums, which has a test of its own. The two families differ in their output:
 * the box filters return colour multiplied by alpha, while the Gaussian leaves the colour
 * unmultiplied.
 */
#include "render/effects/image_filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "render/images/raster_image.h"

namespace image_filters_test {

struct Rgba {
    float r, g, b, a;
};

// The caller owns the new image; the tests hold it in a unique_ptr.
RasterImage* filled(int w, int h, Rgba c, int format = RasterImage::kFloat) {
    auto* image = new RasterImage(w, h, format);
    const float v[4] = {c.r, c.g, c.b, c.a};
    image->fill(v);
    return image;
}

void put(RasterImage& image, int x, int y, Rgba c) {
    const float v[4] = {c.r, c.g, c.b, c.a};
    image.setPixel(x, y, v);
}

Rgba get(const RasterImage& image, int x, int y) {
    float v[4];
    image.getPixel(x, y, v);
    return {v[0], v[1], v[2], v[3]};
}

void expectPixel(const RasterImage& image, int x, int y, Rgba want, float tolerance = 1e-6f) {
    const Rgba got = get(image, x, y);
    EXPECT_NEAR(got.r, want.r, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(got.a, want.a, tolerance) << "at " << x << "," << y;
}

TEST(GaussianKernel, WeightsFollowTheSampleGrid) {
    struct Case {
        float radius;
        int n;
        int row, col;
        double ratioToCentre;  // weight / weight at the middle entry
    };
    // Radius 2: samples -1, -0.5, 0, 0.5, 1 on each axis; 2^(-2 (x^2 + y^2)).
    const Case cases[] = {
        {2.0f, 5, 0, 0, 0.0625},
        {2.0f, 5, 2, 0, 0.25},
        {2.0f, 5, 2, 1, std::exp2(-0.5)},
        {2.0f, 5, 4, 4, 0.0625},
        {1.0f, 3, 0, 1, 0.25},
        {1.0f, 3, 0, 2, 0.0625},
        // Radius 1.5 keeps its off-centre samples -1, -1/3, 1/3: the middle column equals the
        // next one, and the first is lighter.
        {1.5f, 3, 1, 2, 1.0},
        {1.5f, 3, 1, 0, std::exp2(-2.0 * (1.0 - 1.0 / 9.0))},
    };
    // Sample i lies at -1 + i / radius. For radius 2, row 2 and column 1 are y = 0 and x = -0.5,
    // which gives 2^(-2 * 0.25) = 2^-0.5.
    for (const Case& c : cases) {
        std::vector<float> k;
        gaussianKernel(c.radius, c.n, k);
        ASSERT_EQ(k.size(), static_cast<size_t>(c.n * c.n));
        const int mid = c.n / 2;
        // Dividing by the middle entry cancels the normalisation, so the shape is checked here and
        // the total of 1 separately below.
        EXPECT_NEAR(
            k[static_cast<size_t>(c.row * c.n + c.col)] / k[static_cast<size_t>(mid * c.n + mid)],
            c.ratioToCentre, 1e-6)
            << "radius " << c.radius << " at " << c.row << "," << c.col;
        double total = 0;
        for (float v : k)
            total += v;
        EXPECT_NEAR(total, 1.0, 1e-6);
    }
    std::vector<float> one;
    // A single weight divided by itself is exactly 1, so this can compare without a tolerance.
    gaussianKernel(0.5f, 1, one);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], 1.0f);
}

TEST(GaussianKernel, FullSpanEndsAtOne) {
    // Whatever n, the edge middle is 0.25 and the corner 0.0625 of the centre.
    for (int n : {3, 5, 7, 9}) {
        std::vector<float> k;
        gaussianKernelFullSpan(n, k);
        const int mid = n / 2;
        const float centre = k[static_cast<size_t>(mid * n + mid)];
        // k[mid] is the middle of the first row, at distance 1 from the centre: 2^-2 = 0.25. A
        // corner has x^2 + y^2 = 2, hence 2^-4 = 0.0625.
        EXPECT_NEAR(k[static_cast<size_t>(mid)] / centre, 0.25, 1e-6) << n;
        EXPECT_NEAR(k[0] / centre, 0.0625, 1e-6) << n;
        EXPECT_NEAR(k[static_cast<size_t>(n * n - 1)] / centre, 0.0625, 1e-6) << n;
    }
}

TEST(FilterSums, PrefixSumsOfOpaquePixels) {
    // 3 x 2: the pixel (1, 0) is below the opacity threshold and adds nothing.
    std::unique_ptr<RasterImage> image(filled(3, 2, {0.5f, 0.25f, 1.0f, 1.0f}));
    put(*image, 1, 0, {0.9f, 0.9f, 0.9f, 0.0005f});
    FilterSums sums;
    buildFilterSums(*image, sums, FilterRed | FilterAlpha);
    struct Case {
        int x, y;
        double red, green, alpha;
        uint32_t count;
    };
    // Each entry covers the rectangle from (0, 0) to its own pixel, both included. At (2, 1) that
    // is all six pixels less the clear one: 5 * 0.5 = 2.5 red and a count of 5.
    const Case cases[] = {{0, 0, 0.5, 0, 1, 1}, {1, 0, 0.5, 0, 1, 1}, {2, 0, 1.0, 0, 2, 2},
                          {0, 1, 1.0, 0, 2, 2}, {1, 1, 1.5, 0, 3, 3}, {2, 1, 2.5, 0, 5, 5}};
    for (const Case& c : cases) {
        const size_t i = static_cast<size_t>(c.y * 3 + c.x);
        EXPECT_DOUBLE_EQ(sums.sums[i * 4 + 0], c.red) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(sums.sums[i * 4 + 1], c.green) << "green is not selected";
        EXPECT_DOUBLE_EQ(sums.sums[i * 4 + 3], c.alpha);
        EXPECT_EQ(sums.counts[i], c.count);
    }
    // Without FilterAlpha the counts are not gathered.
    buildFilterSums(*image, sums, FilterRed);
    // The same object held a count of 5 here after the first build, so a build without alpha must
    // also clear what was there.
    EXPECT_EQ(sums.counts[5], 0u);
}

// A white pixel at (4, 4) of a transparent 9 x 9 image.
RasterImage* dot() {
    RasterImage* image = filled(9, 9, {0, 0, 0, 0});
    put(*image, 4, 4, {1, 1, 1, 1});
    return image;
}

TEST(BoxFilter, BoxesAndBlendWeights) {
    struct Case {
        const char* what;
        float size;
        int x, y;
        Rgba want;
    };
    // The dot is the only opaque pixel, so the colour averaged over opaque pixels stays 1 wherever
    // a box meets it. Multiplying by alpha then makes every colour channel equal to the alpha.
    const Case cases[] = {
        // Size 1: inner box the pixel itself, outer 3 x 3, blend 0.5. Alpha 1 * 0.5 + 1/9 * 0.5.
        {"dot itself, size 1", 1.0f, 4, 4, {5.0f / 9, 5.0f / 9, 5.0f / 9, 5.0f / 9}},
        // A clear inner box takes the outer colour; alpha 1/9 * 0.5, colour premultiplied.
        {"next to the dot, size 1", 1.0f, 5, 4, {1.0f / 18, 1.0f / 18, 1.0f / 18, 1.0f / 18}},
        {"two away, size 1", 1.0f, 6, 4, {0, 0, 0, 0}},
        // Size 2: inner 3 x 3, blend weight 0.
        {"dot itself, size 2", 2.0f, 4, 4, {1.0f / 9, 1.0f / 9, 1.0f / 9, 1.0f / 9}},
        {"diagonal, size 2", 2.0f, 5, 5, {1.0f / 9, 1.0f / 9, 1.0f / 9, 1.0f / 9}},
        // The outer box sees the dot but with weight 0 only its colour counts: alpha 0.
        {"two away, size 2", 2.0f, 6, 4, {0, 0, 0, 0}},
        // Size 1.5: k = 0, blend 0.75 of the 3 x 3 box. Alpha 1/9 * 0.75 + 1 * 0.25.
        {"dot itself, size 1.5",
         1.5f,
         4,
         4,
         {1.0f / 12 + 0.25f, 1.0f / 12 + 0.25f, 1.0f / 12 + 0.25f, 1.0f / 12 + 0.25f}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RasterImage> image(dot());
        boxFilter(*image, c.size, nullptr, FilterRed | FilterGreen | FilterBlue | FilterAlpha);
        SCOPED_TRACE(c.what);
        expectPixel(*image, c.x, c.y, c.want);
        EXPECT_TRUE(image->hasTransparentPixels());
    }
}

TEST(BoxFilter, RimKeepsTheShapeColour) {
    // Opaque red on the left half, transparent on the right; size 2 (3 x 3 boxes).
    std::unique_ptr<RasterImage> image(filled(8, 8, {0, 0, 0, 0}));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 4; ++x)
            put(*image, x, y, {1, 0, 0, 1});
    }
    boxFilter(*image, 2.0f, nullptr, 15);
    // Colour is averaged over the opaque pixels (stays red) and then multiplied by alpha.
    expectPixel(*image, 3, 4, {2.0f / 3, 0, 0, 2.0f / 3});
    // The box of (4, 4) spans columns 3 to 5 and one of them is red, so alpha is 1/3. The average
    // over the opaque pixels is still 1 and becomes 1/3 when multiplied.
    expectPixel(*image, 4, 4, {1.0f / 3, 0, 0, 1.0f / 3});
    expectPixel(*image, 2, 4, {1, 0, 0, 1});
    expectPixel(*image, 5, 4, {0, 0, 0, 0});
}

TEST(BoxFilter, FirstRowAndColumnLeftOutOfBoxes) {
    // The lower bound of a box is exclusive and clamped to 0, so boxes that reach past the first
    // row or column never include it; finished frames depend on this.
    std::unique_ptr<RasterImage> image(filled(6, 6, {0, 0, 0, 1}));
    for (int y = 0; y < 6; ++y)
        put(*image, 0, y, {1, 0, 0, 1});
    boxFilter(*image, 2.0f, nullptr, 15);
    // The box of x = 1 would start at column 0, but its clamped lower bound is exclusive. It
    // covers columns 1 and 2 and misses the red.
    expectPixel(*image, 1, 3, {0, 0, 0, 1});
    // In the first row with size 1 the inner box is empty: the outer colour, alpha 0.5.
    std::unique_ptr<RasterImage> white(filled(6, 6, {1, 1, 1, 1}));
    boxFilter(*white, 1.0f, nullptr, 15);
    // The outer box still holds row 1, so its alpha is 1 and the blend gives 1 * 0.5 + 0 * 0.5 =
    // 0.5.
    expectPixel(*white, 3, 0, {0.5f, 0.5f, 0.5f, 0.5f});
    expectPixel(*white, 0, 3, {0.5f, 0.5f, 0.5f, 0.5f});
    expectPixel(*white, 3, 3, {1, 1, 1, 1});
    // The last row and column lose nothing: the upper bound is inclusive, and the average divides
    // by the clipped area.
    expectPixel(*white, 5, 5, {1, 1, 1, 1});
}

TEST(BoxFilter, AlphaOnlyAndWholeBox) {
    // Alpha only: colour stays the pixel's own, then premultiplied by the new alpha.
    std::unique_ptr<RasterImage> image(dot());
    put(*image, 5, 4, {0.5f, 0.5f, 0.5f, 0});
    boxFilter(*image, 2.0f, nullptr, FilterAlpha);
    // The pixel keeps its own 0.5 although it was clear before. Its new alpha of 1/9 then scales
    // that colour to 0.5/9.
    expectPixel(*image, 5, 4, {0.5f / 9, 0.5f / 9, 0.5f / 9, 1.0f / 9});

    // Whole box of size 3: box of 4 x 4 pixels (x - 1 .. x + 2), no blend.
    std::unique_ptr<RasterImage> whole(dot());
    boxFilter(*whole, 3.0f, nullptr, FilterAlpha | FilterWholeBox);
    expectPixel(*whole, 4, 4, {1.0f / 16, 1.0f / 16, 1.0f / 16, 1.0f / 16});
    expectPixel(*whole, 3, 3, {0, 0, 0, 1.0f / 16});
    // The box reaches one pixel back and two ahead: at x = 2 it covers 1 to 4 and meets the dot,
    // at x = 6 it covers 5 to 8 and misses it. Colour is not selected, so black pixels stay black
    // while their alpha rises.
    expectPixel(*whole, 2, 4, {0, 0, 0, 1.0f / 16});
    expectPixel(*whole, 1, 4, {0, 0, 0, 0});
    expectPixel(*whole, 6, 4, {0, 0, 0, 0});
}

TEST(BoxFilter, SizesThatDoNothing) {
    const float sizes[] = {0.0f, -2.0f, std::nanf("")};
    // The region must stay as given too, since nothing was spread beyond it.
    for (float size : sizes) {
        std::unique_ptr<RasterImage> image(dot());
        Box2 region{1, 2, 1, 2};
        boxFilter(*image, size, &region, 15);
        expectPixel(*image, 4, 4, {1, 1, 1, 1});
        EXPECT_EQ(region, (Box2{1, 2, 1, 2}));
    }
    std::unique_ptr<RasterImage> image(dot());
    // The size is cut to a whole number, so 0.9 counts as 0 and the whole box leaves the dot as it
    // was.
    boxFilter(*image, 0.9f, nullptr, FilterAlpha | FilterWholeBox);
    expectPixel(*image, 4, 4, {1, 1, 1, 1});
}

TEST(BoxFilter, RegionGrowsAndLimitsThePixels) {
    // An empty region stands for the image plus margin.
    std::unique_ptr<RasterImage> image(dot());
    Box2 empty;
    // Size 2.5 has n = 2 and a margin of n + 1 = 3. The empty region starts as 0 to 9, the image's
    // width rather than its last index, and so ends as -3 to 12.
    boxFilter(*image, 2.5f, &empty, 15);
    EXPECT_EQ(empty, (Box2{-3, 12, -3, 12}));
    // A given region grows by n + 1; only its pixels are written.
    std::unique_ptr<RasterImage> part(dot());
    Box2 region{4, 4, 4, 4};
    boxFilter(*part, 1.0f, &region, 15);
    EXPECT_EQ(region, (Box2{2, 6, 2, 6}));
    expectPixel(*part, 5, 4, {1.0f / 18, 1.0f / 18, 1.0f / 18, 1.0f / 18});
    // A region wholly outside the image writes nothing.
    std::unique_ptr<RasterImage> outside(dot());
    Box2 away{-40, -20, 4, 4};
    // Grown by 2, the region still ends at x = -18. The dot therefore keeps alpha 1 instead of the
    // 5/9 this size would give it.
    boxFilter(*outside, 1.0f, &away, 15);
    expectPixel(*outside, 0, 4, {0, 0, 0, 0});
    expectPixel(*outside, 4, 4, {1, 1, 1, 1});
}

TEST(BoxFilter, LargeFramesAverageWithoutBanding) {
    // Single-precision prefix sums lose the small values far down a large frame.
    const float grey = 0.3f;
    // The sum at the last pixel is about 0.3 * 4,000,000 = 1.2 million. Neighbouring floats are
    // 0.125 apart there, too coarse for the difference of two such sums to give back 0.3.
    std::unique_ptr<RasterImage> image(filled(2000, 2000, {grey, grey, grey, 1}));
    boxFilter(*image, 2.0f, nullptr, 15);
    for (int y : {1000, 1998}) {
        for (int x : {1, 1000, 1998})
            expectPixel(*image, x, y, {grey, grey, grey, 1}, 1e-6f);
    }
}

TEST(BoxFilter, ByteImagesFilterThroughFloat) {
    std::unique_ptr<RasterImage> image(filled(9, 9, {0, 0, 0, 0}, RasterImage::kByte));
    put(*image, 4, 4, {1, 1, 1, 1});
    // 255 / 9 is 28.33, stored as 28. The looser tolerance is still far below one byte step of
    // about 0.0039, so a result one step off fails.
    boxFilter(*image, 2.0f, nullptr, 15);
    // 1/9 through 8 bits.
    expectPixel(*image, 4, 4, {28.0f / 255, 28.0f / 255, 28.0f / 255, 28.0f / 255}, 1e-4f);
}

TEST(TripleBoxBlur, ThreePassesAtTwoThirds) {
    // Size 3 becomes 2.0000000596: n = 2, the region grows by 3 three times.
    std::unique_ptr<RasterImage> image(dot());
    Box2 region{4, 4, 4, 4};
    // The factor lies just above 2/3, so that 3 times it does not fall below 2 and get cut to n =
    // 1, which would shrink each margin from 3 to 2.
    tripleBoxBlur(*image, 3.0f, &region, 15);
    EXPECT_EQ(region, (Box2{-5, 13, -5, 13}));
    // Mass spreads over a wider area; the dot's own pixel keeps a little.
    const Rgba centre = get(*image, 4, 4);
    EXPECT_GT(centre.a, 0.0f);
    EXPECT_LT(centre.a, 1.0f / 9);
    // One pass of this size leaves alpha 0 two pixels from the dot, so a value here shows that
    // later passes work on the result of earlier ones.
    EXPECT_GT(get(*image, 6, 4).a, 0.0f);

    std::unique_ptr<RasterImage> still(dot());
    tripleBoxBlur(*still, 0.0f, nullptr, 15);
    expectPixel(*still, 4, 4, {1, 1, 1, 1});
}

TEST(GaussianBlur, TransparentTapsGiveNoColour) {
    // A white square on transparent black stays white at its rim while alpha falls off.
    std::unique_ptr<RasterImage> image(filled(12, 12, {0, 0, 0, 0}));
    for (int y = 4; y < 8; ++y) {
        for (int x = 4; x < 8; ++x)
            put(*image, x, y, {1, 1, 1, 1});
    }
    Box2 region{4, 7, 4, 7};
    gaussianBlur(*image, 2.0f, &region);
    // Radius 2 gives a kernel of n = 5 taps a side, and the region grows by n on each side: 4 - 5
    // = -1 and 7 + 5 = 12.
    EXPECT_EQ(region, (Box2{-1, 12, -1, 12}));
    const Rgba rim = get(*image, 3, 5);
    // The weight of the clear taps is divided out of the colour, which therefore stays full white
    // although alpha is below 1.
    EXPECT_FLOAT_EQ(rim.r, 1.0f);
    EXPECT_GT(rim.a, 0.0f);
    EXPECT_LT(rim.a, 1.0f);
    // Even this inner pixel loses alpha: its taps span 3 to 7, and column 3 lies outside the
    // square.
    EXPECT_LT(get(*image, 5, 5).a, 1.0f);
    // Out of the square's reach: transparent black.
    expectPixel(*image, 0, 0, {0, 0, 0, 0});
}

TEST(GaussianBlur, SmallRadiusKeepsPixels) {
    // Radius up to 0.5 is a 1 x 1 kernel: only fully transparent pixels lose their colour.
    std::unique_ptr<RasterImage> image(filled(3, 3, {0.2f, 0.4f, 0.6f, 0.5f}));
    put(*image, 1, 1, {0.7f, 0.7f, 0.7f, 0.0f});
    Box2 region{1, 1, 1, 1};
    // The region grows by n = 1 and so covers the whole 3 x 3 image. The clear pixel's only tap is
    // itself, which leaves no colour to gather.
    gaussianBlur(*image, 0.5f, &region);
    EXPECT_EQ(region, (Box2{0, 2, 0, 2}));
    expectPixel(*image, 0, 0, {0.2f, 0.4f, 0.6f, 0.5f});
    expectPixel(*image, 1, 1, {0, 0, 0, 0});
}

TEST(GaussianBlur, UniformImageStaysUniform) {
    for (float radius : {1.0f, 1.5f, 3.0f}) {
        std::unique_ptr<RasterImage> image(filled(10, 7, {0.25f, 0.5f, 0.75f, 1.0f}));
        // Taps beyond the border read the nearest edge pixel, so the corners neither darken nor
        // turn transparent. Weights that add up to 1 keep the value even for the lopsided kernel
        // of radius 1.5.
        gaussianBlur(*image, radius, nullptr);
        expectPixel(*image, 0, 0, {0.25f, 0.5f, 0.75f, 1.0f}, 1e-6f);
        expectPixel(*image, 9, 6, {0.25f, 0.5f, 0.75f, 1.0f}, 1e-6f);
    }
}

// --- Reference filters: the plain algorithms over whole-image copies, to hold the windowed
// filters to the same pictures. ---

// A random picture with transparent, partly transparent and opaque pixels.
RasterImage* noise(int w, int h, unsigned seed) {
    auto* image = new RasterImage(w, h, RasterImage::kFloat);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // About 30% of the pixels are clear, 30% partly transparent and 40% opaque. Clear
            // pixels get random colours too, so a filter that lets them bleed in gives a different
            // picture. Equal seeds give equal pictures, which the comparisons below depend on.
            const float pick = unit(random);
            const float a = pick < 0.3f ? 0.0f : (pick < 0.6f ? unit(random) : 1.0f);
            put(*image, x, y, {unit(random), unit(random), unit(random), a});
        }
    }
    return image;
}

void referenceBox(RasterImage& image, float size, int channels) {
    const int n = static_cast<int>(size);
    const bool whole = (channels & FilterWholeBox) != 0;
    const bool alpha = (channels & FilterAlpha) != 0;
    const int w = image.width();
    const int h = image.height();
    FilterSums sums;
    // Alpha is added to the selection because counts are gathered only with it, and the colour
    // averages divide by the counts even when alpha itself is not filtered.
    buildFilterSums(image, sums, channels | FilterAlpha);
    // An empty box gives 0 here instead of a division by zero.
    auto recip = [](uint32_t i) { return i == 0 ? 0.0 : 1.0 / static_cast<double>(i); };
    // k is the half width of the inner box and f the share of the outer one, from 0 up to but not
    // including 1. Size 3.7 gives n = 3, k = 1 and f = (3.7 - 2) * 0.5 = 0.85; size 2 gives f = 0.
    const int k = n >> 1;
    const double f = (static_cast<double>(size) - 2.0 * k) * 0.5;
    // Takes the sum of a box from four prefix sums. The lower corner is exclusive, so a box spans
    // lower + upper pixels unless clipped. count holds its opaque pixels, area all of its pixels.
    auto boxAt = [&](int x, int y, int lower, int upper, double out[4], uint32_t& count,
                     uint32_t& area) {
        const int xHi = std::min(w - 1, x + upper);
        const int xLo = std::max(0, x - lower);
        const int yHi = std::min(h - 1, y + upper);
        const int yLo = std::max(0, y - lower);
        auto s = [&](int cx, int cy, int c) { return sums.sums[(cy * w + cx) * 4 + c]; };
        auto n4 = [&](int cx, int cy) { return sums.counts[cy * w + cx]; };
        for (int c = 0; c < 4; ++c)
            out[c] = s(xHi, yHi, c) - s(xLo, yHi, c) - s(xHi, yLo, c) + s(xLo, yLo, c);
        // The unsigned difference may wrap below zero on the way, but the last addition brings it
        // back to the right count.
        count = n4(xHi, yHi) - n4(xLo, yHi) - n4(xHi, yLo) + n4(xLo, yLo);
        area = static_cast<uint32_t>((xHi - xLo) * (yHi - yLo));
    };
    std::vector<float> out(static_cast<size_t>(w * h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float p[4];
            image.getPixel(x, y, p);
            double r[4] = {p[0], p[1], p[2], p[3]};
            double b[4];
            uint32_t count = 0;
            uint32_t area = 0;
            // A whole box is n + 1 pixels wide before clipping: an odd n = 3 has k = 1 and needs
            // the extra pixel ahead to span 2 + 2 = 4, while n = 4 spans 3 + 2 = 5 without it.
            boxAt(x, y, k + 1, whole && (n & 1) ? k + 1 : k, b, count, area);
            // Colour is averaged over opaque pixels only, alpha over the full area. Dividing both
            // by the area would darken the rim of a shape twice.
            for (int c = 0; c < 3; ++c) {
                if (channels & (1 << c)) r[c] = b[c] * recip(count);
            }
            if (alpha) r[3] = b[3] * recip(area);
            if (!whole) {
                boxAt(x, y, k + 2, k + 1, b, count, area);
                const double oa = alpha ? b[3] * recip(area) : 0.0;
                const double a = r[3];
                for (int c = 0; c < 3; ++c) {
                    if (!(channels & (1 << c))) continue;
                    const double o = b[c] * recip(count);
                    // The tests use the inner alpha, so r[3] is blended only after this loop. A
                    // clear inner box has no colour of its own and takes the outer one; a clear
                    // outer box leaves the inner colour alone.
                    if (a < 0.001)
                        r[c] = o;
                    else if (oa >= 0.001)
                        r[c] = o * f + r[c] * (1.0 - f);
                }
                if (alpha) r[3] = oa * f + a * (1.0 - f);
            }
            if (r[3] < 1.0) {
                for (int c = 0; c < 3; ++c)
                    r[c] *= r[3];
            }
            for (int c = 0; c < 4; ++c)
                out[static_cast<size_t>((y * w + x) * 4 + c)] =
                    static_cast<float>(std::clamp(r[c], 0.0, 1.0));
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, &out[static_cast<size_t>((y * w + x) * 4)]);
    }
}

void referenceGaussian(RasterImage& image, float radius) {
    // The reach is the radius rounded with halves going down: 1.5 gives 1 and n = 3, 2 gives 2 and
    // n = 5.
    const int n = 2 * static_cast<int>(std::ceil(radius - 0.5)) + 1;
    std::vector<float> kernel;
    gaussianKernel(radius, n, kernel);
    const int w = image.width();
    const int h = image.height();
    // The taps must read unfiltered neighbours, while the loop overwrites the image pixel by
    // pixel.
    RasterImage copy(image, RasterImage::kFloat);
    const int reach = (n - 1) / 2;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double colour[3] = {0, 0, 0};
            double alpha = 0;
            double z = 0;
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    float p[4];
                    copy.getPixel(std::clamp(x - reach + i, 0, w - 1),
                                  std::clamp(y - reach + j, 0, h - 1), p);
                    const double wt = kernel[static_cast<size_t>(j * n + i)];
                    // z gathers the weight of the clear taps, whose colour is left out. Partly
                    // transparent taps count with their full colour, not scaled by alpha.
                    if (p[3] == 0.0f) {
                        z += wt;
                    } else {
                        for (int c = 0; c < 3; ++c)
                            colour[c] += wt * p[c];
                    }
                    alpha += wt * p[3];
                }
            }
            // Scales the colour up to the weight that did contribute: with z = 0.25 it is divided
            // by 0.75. With z = 1 there is no colour, and the guard avoids a division by zero.
            if (z > 0 && z != 1) {
                for (double& c : colour)
                    c *= 1.0 / (1.0 - z);
            }
            const float v[4] = {static_cast<float>(std::clamp(colour[0], 0.0, 1.0)),
                                static_cast<float>(std::clamp(colour[1], 0.0, 1.0)),
                                static_cast<float>(std::clamp(colour[2], 0.0, 1.0)),
                                static_cast<float>(std::clamp(alpha, 0.0, 1.0))};
            image.setPixel(x, y, v);
        }
    }
}

// Compares for exact equality, so a filter must also round as its reference does. The first
// difference ends this helper, not the calling test.
void expectSamePixels(const RasterImage& a, const RasterImage& b) {
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            float p[4];
            float q[4];
            a.getPixel(x, y, p);
            b.getPixel(x, y, q);
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(p[c], q[c]) << x << "," << y << " channel " << c;
        }
    }
}

TEST(FiltersMatchReference, BoxFilterOnNoise) {
    struct Case {
        float size;
        int channels;
    };
    const Case cases[] = {
        {1.0f, 15}, {1.5f, 15}, {2.0f, 15}, {3.7f, 15}, {6.2f, 8},
        {3.0f, 40}, {4.0f, 40}, {2.5f, 9},  {30.0f, 15} /* boxes wider than the image */};
    // Size 30 gives boxes clipped on every side of the 23 x 17 picture, which exercises the
    // clamped bounds together.
    for (const Case& c : cases) {
        std::unique_ptr<RasterImage> ours(noise(23, 17, 5));
        std::unique_ptr<RasterImage> reference(noise(23, 17, 5));
        boxFilter(*ours, c.size, nullptr, c.channels);
        referenceBox(*reference, c.size, c.channels);
        SCOPED_TRACE(testing::Message() << "size " << c.size << " channels " << c.channels);
        expectSamePixels(*ours, *reference);
    }
}

TEST(FiltersMatchReference, TripleBoxBlurSharesItsStorageSafely) {
    for (float size : {1.0f, 2.5f, 7.0f}) {
        std::unique_ptr<RasterImage> ours(noise(19, 26, 3));
        std::unique_ptr<RasterImage> reference(noise(19, 26, 3));
        tripleBoxBlur(*ours, size, nullptr, 15);
        // Each pass filters the output of the one before. Size 1 becomes about 0.667, which has n
        // = 0 and yet blends in a third of the 3 x 3 box.
        for (int pass = 0; pass < 3; ++pass)
            referenceBox(*reference, size * 0.6666666865f, 15);
        SCOPED_TRACE(testing::Message() << "size " << size);
        expectSamePixels(*ours, *reference);
    }
}

TEST(FiltersMatchReference, GaussianOnNoise) {
    // Radius 12 needs 25 taps a side, more than the 21 x 15 picture has, so taps are clamped at
    // both borders at once.
    for (float radius : {0.7f, 1.0f, 1.5f, 2.0f, 3.3f, 12.0f}) {
        std::unique_ptr<RasterImage> ours(noise(21, 15, 9));
        std::unique_ptr<RasterImage> reference(noise(21, 15, 9));
        gaussianBlur(*ours, radius, nullptr);
        referenceGaussian(*reference, radius);
        SCOPED_TRACE(testing::Message() << "radius " << radius);
        expectSamePixels(*ours, *reference);
    }
}

}  // namespace image_filters_test
