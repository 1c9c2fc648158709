#include <gtest/gtest.h>

#include <string>

#include "app/anim_panels/segment_bar_painter.h"
#include "app/anim_panels/transport_button.h"
#include "platform/draw/canvas.h"

namespace segment_bar_painter_test {

plat::Rgb pixel(const plat::Surface& s, int x, int y) {
    return s.pixel(x, y);
}

TEST(SegmentBarGeometry, FramesMapToPixelsAndBackAsTheRowsPlaceThem) {
    struct Case {
        int width, first, last, vs, ve;
        int x, barWidth;
    };
    const Case cases[] = {
        {1000, 0, 49, 0, 100, 1, 499},  // half the span from the left edge plus one
        {1000, 100, 109, 0, 100, 999, 99}, {1000, 50, 59, 50, 150, 1, 99},
        {1000, 0, 9, 50, 150, -498, 100},  // before the visible start: left of the row
        {1000, 7, 9, 7, 7, 1, 2994},       // an empty span counts as one frame, no division by 0
    };
    for (const Case& c : cases) {
        const BarRect r = segmentBarRect(c.width, 20, c.first, c.last, c.vs, c.ve);
        EXPECT_EQ(r.x, c.x) << c.first << ".." << c.last;
        EXPECT_EQ(r.width, c.barWidth) << c.first << ".." << c.last;
        EXPECT_EQ(r.y, 1);
        EXPECT_EQ(r.height, 18);
    }
    EXPECT_EQ(frameAtRowX(2, 1000, 0, 100), 0);
    EXPECT_EQ(frameAtRowX(998, 1000, 0, 100), 100);
    // A row too narrow to hold a frame gives frames, not a crash or garbage.
    EXPECT_EQ(frameAtRowX(2, 3, 0, 100), 0);
}

TEST(SegmentBarGeometry, EndZonesAreFivePixelsOrAThirdOfANarrowBar) {
    const int cases[][2] = {{100, 5}, {15, 5}, {14, 4}, {12, 4}, {2, 0}, {0, 0}, {-3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(edgeZoneWidth(c[0]), c[1]) << c[0];
}

TEST(SegmentBarPainter, FillsByTrackAndSegmentKindWithBevelledEdges) {
    struct Case {
        int trackType;
        bool pose;
        plat::Rgb fill;
    };
    const Case cases[] = {
        {0, true, {96, 113, 145}}, {0, false, {159, 169, 194}}, {1, true, {117, 145, 110}},
        {2, true, {193, 160, 99}}, {3, true, {120, 88, 132}},   {3, false, {169, 145, 177}},
        {9, true, {96, 113, 145}},  // an unknown kind draws as an object track
    };
    for (const Case& c : cases) {
        plat::Surface s(60, 20);
        plat::Canvas canvas(&s);
        SegmentBarLook look;
        look.trackType = c.trackType;
        look.pose = c.pose;
        drawSegmentBar(canvas, 1, 1, 51, 19, look);
        const plat::Rgb centre = pixel(s, 26, 10);
        EXPECT_EQ(centre, c.fill) << c.trackType << " " << c.pose;
        const SegmentBarColours colours = segmentBarColours(c.trackType, c.pose);
        EXPECT_EQ(pixel(s, 10, 1), colours.light);  // top lines
        EXPECT_EQ(pixel(s, 10, 2), colours.light);
        EXPECT_EQ(pixel(s, 1, 10), colours.light);  // left edge
        EXPECT_EQ(pixel(s, 50, 10), colours.dark);  // right edge
        EXPECT_EQ(pixel(s, 10, 17), colours.dark);  // bottom lines
        EXPECT_EQ(pixel(s, 10, 18), colours.dark);
        EXPECT_EQ(pixel(s, 55, 10), (plat::Rgb{0, 0, 0}));  // nothing outside
    }
}

TEST(SegmentBarPainter, SelectedBarsGetAHatchedFrameThatCrawlsWithThePhase) {
    struct Case {
        bool current;
        plat::Rgb back;
    };
    for (const Case& c : {Case{true, {255, 0, 0}}, Case{false, {0, 168, 47}}}) {
        auto framePixels = [&](int phase) {
            plat::Surface s(60, 20);
            plat::Canvas canvas(&s);
            SegmentBarLook look;
            look.selected = true;
            look.current = c.current;
            look.patternPhase = phase;
            drawSegmentBar(canvas, 1, 1, 51, 19, look);
            std::string row;
            int white = 0;
            int back = 0;
            for (int x = 1; x < 51; ++x) {
                const plat::Rgb p = pixel(s, x, 1);
                white += p == plat::Rgb{255, 255, 255};
                back += p == c.back;
                row += p == plat::Rgb{255, 255, 255} ? 'w' : 'b';
            }
            EXPECT_GT(white, 0);
            EXPECT_GT(back, white);
            EXPECT_EQ(white + back, 50);
            // The inside keeps the fill.
            EXPECT_EQ(pixel(s, 26, 10), (plat::Rgb{96, 113, 145}));
            return row;
        };
        EXPECT_NE(framePixels(0), framePixels(-1));
        EXPECT_EQ(framePixels(0), framePixels(-8));
    }
}

TEST(SegmentBarPainter, NothingLeftOfTheOriginAndOnlyEdgesForAnEmptyBar) {
    plat::Surface s(30, 20);
    plat::Canvas canvas(&s);
    SegmentBarLook look;
    drawSegmentBar(canvas, -20, 1, -5, 19, look);
    for (int x = 0; x < 30; ++x)
        EXPECT_EQ(pixel(s, x, 10), (plat::Rgb{0, 0, 0})) << x;
    // A bar of zero width: the light left edge and the dark right edge, no bottom lines.
    drawSegmentBar(canvas, 10, 1, 10, 19, look);
    EXPECT_EQ(pixel(s, 9, 10), segmentBarColours(0, true).dark);
    EXPECT_EQ(pixel(s, 10, 10), segmentBarColours(0, true).light);
    EXPECT_EQ(pixel(s, 12, 18), (plat::Rgb{0, 0, 0}));
}

TEST(SegmentBarLabel, LongTextsEndInDotsAndKeepWholeCharacters) {
    // Every byte is 5 pixels wide.
    const auto measure = [](std::string_view s) { return static_cast<int>(s.size()) * 5; };
    struct Case {
        const char* text;
        int width;
        const char* shown;
    };
    const Case cases[] = {
        {"", 10, ""},
        {"Pose", 20, "Pose"},            // fits exactly
        {"Poses", 20, "P..."},           // one too wide: at least one character goes
        {"Transition", 40, "Trans..."},  // the longest start that fits with the dots
        {"AB", 9, ""},                   // not even the dots fit
        {"ABCD", 15, "..."},             // the dots alone
        {"\xc3\x92\xc3\x93\xc3\x95xyz", 35, "\xc3\x92\xc3\x93..."},  // no character cut in two
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortenLabel(c.text, c.width, measure), c.shown) << c.text << " in " << c.width;
}

TEST(SegmentBarLabel, ShorteningMeasuresLogarithmicallyMany) {
    int calls = 0;
    const auto measure = [&](std::string_view s) {
        ++calls;
        return static_cast<int>(s.size()) * 5;
    };
    const std::string text(255, 'x');
    EXPECT_EQ(shortenLabel(text, 100, measure), std::string(17, 'x') + "...");
    EXPECT_LT(calls, 16);
}

TEST(SelectionPattern, StepsAtMostEveryFiftyMillisecondsAndWraps) {
    SelectionPattern p;
    EXPECT_TRUE(p.advance(51));
    EXPECT_EQ(p.phase(), -1);
    EXPECT_FALSE(p.advance(101));
    EXPECT_TRUE(p.advance(102));
    EXPECT_EQ(p.phase(), -2);
    int64_t t = 102;
    for (int i = 2; i < 32767; ++i)
        p.advance(t += 51);
    EXPECT_EQ(p.phase(), 0);
}

TEST(SelectionPattern, AClockThatStartsEarlierPacesFromItsOwnTime) {
    // The pattern outlives the clock a test or a window installed: a later clock that reads
    // less than the last step must not hold the crawl until it catches up.
    struct Step {
        int64_t now;
        bool steps;
    };
    const Step steps[] = {{5'000'000'100, true}, {5'000'000'000, true}, {5'000'000'050, false},
                          {5'000'000'051, true}, {4'999'999'000, true}, {4'999'999'100, true}};
    SelectionPattern p;
    for (const Step& s : steps)
        EXPECT_EQ(p.advance(s.now), s.steps) << s.now;
}

TEST(TransportKey, RaisedOrSunkWithItsSymbolInk) {
    struct Case {
        int32_t picture;
        int inkAtLeast;
    };
    // Play and stop draw filled symbols; an unknown picture only the key.
    const Case cases[] = {{1042, 30}, {1053, 60}, {1029, 20}, {1034, 20}, {9999, 0}};
    for (const Case& c : cases) {
        for (const bool sunk : {false, true}) {
            plat::Surface s(36, 22);
            plat::Canvas canvas(&s);
            drawTransportKey(canvas, 0, 0, 36, 22, c.picture, sunk);
            int ink = 0;
            for (int y = 0; y < 22; ++y)
                for (int x = 0; x < 36; ++x)
                    ink += s.pixel(x, y) == plat::Rgb{0, 0, 0};
            EXPECT_GE(ink, c.inkAtLeast) << c.picture;
            if (c.inkAtLeast == 0) {
                EXPECT_EQ(ink, 0);
            }
            // A sunk key is darker and lit from below right.
            EXPECT_EQ(s.pixel(2, 2),
                      sunk ? (plat::Rgb{0x96, 0x96, 0x96}) : (plat::Rgb{0xC8, 0xC8, 0xC8}));
            EXPECT_EQ(s.pixel(0, 5),
                      sunk ? (plat::Rgb{0x50, 0x50, 0x50}) : (plat::Rgb{0xF0, 0xF0, 0xF0}));
        }
    }
}

}  // namespace segment_bar_painter_test
