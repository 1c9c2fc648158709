#include "render/effects/target_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/images/raster_image.h"

namespace target_mask_test {

// A float RGBA source of w x h pixels (plus pad pixels after each row), every pixel c.
struct Source {
    Source(int width, int height, const float c[4], int pad = 0)
        : w(width),
          h(height),
          rowPad(pad),
          pixels(static_cast<size_t>((width + pad) * height) * 4) {
        for (size_t i = 0; i < pixels.size(); i += 4) {
            for (int k = 0; k < 4; ++k)
                pixels[i + static_cast<size_t>(k)] = c[k];
        }
    }
    float* at(int x, int r) {
        return &pixels[(static_cast<size_t>(r) * static_cast<size_t>(w + rowPad) +
                        static_cast<size_t>(x)) *
                       4];
    }
    int w;
    int h;
    int rowPad;
    std::vector<float> pixels;
};

const float kOpaqueWhite[4] = {1, 1, 1, 1};
const float kClear[4] = {0, 0, 0, 0};

struct Built {
    RasterImage mask;
    Box2 target;
    Box2 alpha;
    int result = 0;
};

void build(Built& b, Source& s, TargetSettings& t, bool singlePass = false,
           const TargetMaskProgress& progress = nullptr) {
    b.mask.allocate(s.w, s.h, RasterImage::kFloat);
    b.result = buildTargetMask(b.mask, t, s.pixels.data(), s.rowPad, s.w, s.h, 1.0, singlePass,
                               b.target, b.alpha, progress);
}

// Mask value for source pixel (x, r): mask rows run the other way.
float m(const Built& b, int x, int r) {
    float v[4];
    b.mask.getPixel(x, b.mask.height() - 1 - r, v);
    return v[3];
}

TEST(TargetMask, NoneInvertedIsEmpty) {
    Source s(6, 4, kOpaqueWhite);
    TargetSettings t;
    t.type = TargetSettings::typeNone;
    t.processing = TargetSettings::processInvert;
    Built b;
    build(b, s, t);
    for (int r = 0; r < 4; ++r) {
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(m(b, x, r), 0.0f);
    }
    EXPECT_EQ(b.target, Box2{});
    EXPECT_EQ(b.alpha, (Box2{0, 5, 0, 3}));
}

TEST(TargetMask, SquareOfWholePixels) {
    // Half sizes 10 x 5 at a whole-pixel position: 19 x 9 pixels, no partial rim.
    Source s(40, 30, kOpaqueWhite);
    TargetSettings t;
    t.type = TargetSettings::typeSquare;
    t.sizeH = 10;
    t.sizeV = 5;
    t.positionX = 20;
    t.positionY = 12;
    Built b;
    build(b, s, t);
    int inside = 0;
    for (int r = 0; r < 30; ++r) {
        for (int x = 0; x < 40; ++x) {
            const bool in = std::abs(x - 20) <= 9 && std::abs(r - 12) <= 4;
            EXPECT_EQ(m(b, x, r), in ? 1.0f : 0.0f) << x << "," << r;
            inside += in ? 1 : 0;
        }
    }
    EXPECT_EQ(inside, 19 * 9);
    // Mask coordinates: source rows 8..16 are mask rows 21..13.
    EXPECT_EQ(b.target, (Box2{11, 29, 13, 21}));
}

TEST(TargetMask, ShearSlantsTheShape) {
    // Each source row shifts by 2 * shear pixels per row away from positionY.
    Source s(40, 11, kOpaqueWhite);
    TargetSettings t;
    t.type = TargetSettings::typeSquare;
    t.sizeH = 3;
    t.sizeV = 20;
    t.positionX = 20;
    t.positionY = 5;
    t.shear = 0.5;
    Built b;
    build(b, s, t);
    for (int r : {0, 5, 10}) {
        const int centre = 20 - (r - 5);
        EXPECT_EQ(m(b, centre + 2, r), 1.0f) << r;
        EXPECT_EQ(m(b, centre - 2, r), 1.0f) << r;
        EXPECT_EQ(m(b, centre + 3, r), 0.0f) << r;
        EXPECT_EQ(m(b, centre - 3, r), 0.0f) << r;
    }
}

TEST(TargetMask, CircleRim) {
    // Radius 5 centred at (5.3, 0): pixel (10, 0) lies 0.3 inside the circle.
    Source s(16, 3, kOpaqueWhite);
    TargetSettings t;
    t.type = TargetSettings::typeCircle;
    t.sizeH = 5;
    t.sizeV = 5;
    t.positionX = 5.3;
    t.positionY = 0;
    struct Case {
        bool singlePass;
        int x, r;
        float want;
    };
    const Case cases[] = {{false, 10, 0, 0.3f},
                          {true, 10, 0, 1.0f},
                          {false, 5, 0, 1.0f},
                          {false, 11, 0, 0.0f},
                          {false, 5, 2, 1.0f}};
    for (const Case& c : cases) {
        Built b;
        build(b, s, t, c.singlePass);
        EXPECT_NEAR(m(b, c.x, c.r), c.want, 1e-5) << c.x << "," << c.r << " " << c.singlePass;
    }
    // A wider than high ellipse: 8 across, 2 down.
    t.sizeH = 8;
    t.sizeV = 2;
    t.positionX = 8;
    t.positionY = 0;
    Built wide;
    build(wide, s, t, true);
    EXPECT_EQ(m(wide, 0, 0), 1.0f);
    EXPECT_EQ(m(wide, 8, 2), 1.0f);
    EXPECT_EQ(m(wide, 6, 2), 0.0f);
}

TEST(TargetMask, ShapesWithoutExtentSelectNothing) {
    // A zero half size used to divide by zero in the ellipse's axis ratio.
    const double sizes[][2] = {{0, 0}, {0, 5}, {5, 0}, {-3, 5}};
    for (const auto& size : sizes) {
        for (int32_t type : {TargetSettings::typeCircle, TargetSettings::typeCircleAlpha}) {
            Source s(8, 8, kOpaqueWhite);
            TargetSettings t;
            t.type = type;
            t.sizeH = size[0];
            t.sizeV = size[1];
            t.positionX = 4;
            t.positionY = 4;
            Built b;
            build(b, s, t);
            for (int r = 0; r < 8; ++r) {
                for (int x = 0; x < 8; ++x)
                    ASSERT_EQ(m(b, x, r), 0.0f) << size[0] << "x" << size[1];
            }
            EXPECT_EQ(b.target, Box2{});
        }
    }
}

TEST(TargetMask, BrightnessSelectsAndAlwaysFeathers) {
    // Dark pixels on the left (luminance 0.1), light ones on the right.
    const float dark[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    Source s(20, 4, dark);
    for (int r = 0; r < 4; ++r) {
        for (int x = 10; x < 20; ++x) {
            float* p = s.at(x, r);
            p[0] = p[1] = p[2] = 0.6f;
        }
    }
    TargetSettings t;
    t.type = TargetSettings::typeBrightness;
    t.darkCutoff = 0.25;
    t.brightCutoff = 1.0;
    Built b;
    build(b, s, t, true);
    EXPECT_EQ(t.feather, 1.0);
    EXPECT_EQ(m(b, 2, 2), 0.0f);
    EXPECT_NEAR(m(b, 17, 2), 1.0f, 1e-6);
    // Softened at the border by the feather of 1.
    EXPECT_GT(m(b, 10, 2), 0.0f);
    EXPECT_LT(m(b, 10, 2), 1.0f);
    EXPECT_GT(m(b, 9, 2), 0.0f);
}

TEST(TargetMask, RowsAreReversedAndBoundsKept) {
    // Alpha only in the first source row (with row padding in the source).
    Source s(5, 4, kClear, 3);
    for (int x = 1; x < 4; ++x)
        s.at(x, 0)[3] = 0.5f;
    TargetSettings t;
    Built b;
    build(b, s, t);
    float v[4];
    b.mask.getPixel(2, 3, v);
    EXPECT_EQ(v[3], 0.5f);
    b.mask.getPixel(2, 0, v);
    EXPECT_EQ(v[3], 0.0f);
    EXPECT_EQ(b.alpha, (Box2{1, 3, 3, 3}));
    EXPECT_EQ(b.target, (Box2{1, 3, 3, 3}));
}

TEST(TargetMask, ProgressAborts) {
    Source s(4, 6, kOpaqueWhite);
    TargetSettings t;
    t.type = TargetSettings::typeNone;
    int calls = 0;
    Built b;
    build(b, s, t, false, [&calls](int row, int height, int* result) {
        EXPECT_EQ(height, 6);
        ++calls;
        if (row < 2) return false;
        *result = 7;
        return true;
    });
    EXPECT_EQ(b.result, 7);
    EXPECT_EQ(calls, 3);
    // Rows 0 and 1 were written, the rest never.
    EXPECT_EQ(m(b, 0, 1), 1.0f);
    EXPECT_EQ(m(b, 0, 2), 0.0f);
}

// A filled disc of radius 8 in a 32 x 32 picture, as alpha.
Source disc() {
    Source s(32, 32, kClear);
    for (int r = 0; r < 32; ++r) {
        for (int x = 0; x < 32; ++x) {
            if (std::hypot(x - 16.0, r - 16.0) <= 8.0) s.at(x, r)[3] = 1.0f;
        }
    }
    return s;
}

TEST(TargetMask, BandsAlongTheEdge) {
    struct Case {
        int32_t processing;
        double size;
        // Along the middle row: centre, well inside, just inside, just outside, far outside;
        // -1 stands for "above 0".
        float want[5];
    };
    // The blur's premultiply step scales the selection kept in red by the blurred alpha, so the
    // outer glow also shows just inside the edge.
    const Case cases[] = {
        {TargetSettings::processEdgesOnly, 2.0, {0, 0, 1, 1, 0}},
        {TargetSettings::processInnerGlow, 4.0, {0, 0, -1, 0, 0}},
        {TargetSettings::processOuterGlow, 4.0, {0, 0, -1, -1, 0}},
    };
    const int columns[5] = {16, 20, 23, 25, 31};
    for (const Case& c : cases) {
        Source s = disc();
        TargetSettings t;
        t.processing = c.processing;
        t.thickness = c.size;
        t.feather = c.processing == TargetSettings::processEdgesOnly ? 0.0 : c.size;
        Built b;
        build(b, s, t, true);
        for (int i = 0; i < 5; ++i) {
            const float got = m(b, columns[i], 16);
            if (c.want[i] < 0)
                EXPECT_GT(got, 0.0f) << c.processing << " at " << columns[i];
            else
                EXPECT_NEAR(got, c.want[i], 1e-6) << c.processing << " at " << columns[i];
        }
    }
}

TEST(TargetMask, EmptyTargetStaysEmpty) {
    // Nothing selected: glows do nothing, the edge band and the feather process the whole mask
    // and find nothing either.
    for (int32_t processing : {TargetSettings::processInnerGlow, TargetSettings::processOuterGlow,
                               TargetSettings::processEdgesOnly, TargetSettings::processNone}) {
        Source s(12, 9, kClear);
        TargetSettings t;
        t.processing = processing;
        t.feather = 3.0;
        Built b;
        build(b, s, t);
        EXPECT_EQ(b.alpha, Box2{});
        for (int r = 0; r < 9; ++r) {
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(m(b, x, r), 0.0f) << processing;
        }
        if (processing == TargetSettings::processInnerGlow ||
            processing == TargetSettings::processOuterGlow) {
            EXPECT_EQ(b.target, Box2{}) << processing;
        }
    }
}

}  // namespace target_mask_test
