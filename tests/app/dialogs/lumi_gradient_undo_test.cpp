// The gradient editor's undo history (twenty levels, type included) and
// the preview's framing, zoom and turning rules.

#include "app/dialogs/lumi_gradient_undo.h"

#include <gtest/gtest.h>

#include "materials/shaders/gradient_unit.h"

namespace lumi_gradient_undo_test {

// A gradient told apart by one stop position and its type.
Gradient marked(double position, int type = Gradient::linear) {
    Gradient g;
    // Empties the list first so that the stop added below is at index 0, where mark() looks.
    g.clearStops();
    ColorStop s;
    s.position = position;
    g.addStop(false, s);
    g.type = type;
    return g;
}

double mark(const Gradient& g) {
    return g.colorStops.at(0).position;
}

TEST(GradientUndoHistory, UndoAndRedoWalkTheEditsAndRestoreTheType) {
    GradientUndoHistory h;
    Gradient g = marked(0.1, Gradient::linear);
    // Three edits, each recorded before it is made; the last one changes the type.
    h.push(g);
    g = marked(0.2, Gradient::linear);
    h.push(g);
    g = marked(0.3, Gradient::linear);
    h.push(g);
    g = marked(0.3, Gradient::circle);
    // current() is the zero-based index of the newest level, so three pushes give 2.
    EXPECT_EQ(h.count(), 3);
    EXPECT_EQ(h.current(), 2);

    struct Step {
        bool undo;
        bool done;
        double mark;
        int type;
    };
    // The present state (0.3, circle) was never pushed, yet the redos end on it, so undo has to
    // keep it on the way back. The fourth undo and the last redo have nowhere to go: they return
    // false and leave the gradient as it was.
    const Step steps[] = {
        {true, true, 0.3, Gradient::linear},  {true, true, 0.2, Gradient::linear},
        {true, true, 0.1, Gradient::linear},  {true, false, 0.1, Gradient::linear},
        {false, true, 0.2, Gradient::linear}, {false, true, 0.3, Gradient::linear},
        {false, true, 0.3, Gradient::circle}, {false, false, 0.3, Gradient::circle},
    };
    int i = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(s.undo ? h.undo(g) : h.redo(g), s.done) << "step " << i;
        EXPECT_EQ(mark(g), s.mark) << "step " << i;
        EXPECT_EQ(g.type, s.type) << "step " << i;
        ++i;
    }
    // After an undo a new edit drops what redo could have reached.
    h.undo(g);
    h.undo(g);
    // The two undos stepped from the circle back to 0.2, so the levels left after this push are
    // 0.1 and 0.2.
    h.push(g);
    EXPECT_EQ(h.count(), 2);
    EXPECT_FALSE(h.redo(g));
}

TEST(GradientUndoHistory, TwentyOneEditsKeepTheLastTwenty) {
    GradientUndoHistory h;
    Gradient g = marked(0.0);
    // The pushes record 0.00 to 0.20 and the gradient ends at 0.21. The twenty-first push removes
    // the oldest level, 0.00, so twenty undos stop at 0.01.
    for (int i = 0; i < 21; ++i) {
        h.push(g);
        g = marked((i + 1) / 100.0);
    }
    EXPECT_EQ(h.count(), 20);
    int undos = 0;
    while (h.undo(g))
        ++undos;
    EXPECT_EQ(undos, 20);
    EXPECT_DOUBLE_EQ(mark(g), 0.01) << "the first edit's level was dropped";
}

TEST(GradientPreviewFraming, SizeAndCentreByType) {
    struct Case {
        const char* what;
        int type;
        double zoom, angle;
        double size, x, y;
    };
    // Circle and square take 86.24 per 100 of zoom, and the circle stops at a factor of 4. Radial
    // ignores the zoom, triangle uses it directly as its size, and linear takes 142 x zoom / 100.
    // A linear start lies half the size from the centre (88, 71), turned clockwise from the top:
    // at 90 degrees and size 71 it is 35.5 to the right.
    const Case cases[] = {
        {"circle", Gradient::circle, 100, 0, 86.24, 88, 71},
        {"square at 200", Gradient::square, 200, 0, 172.48, 88, 71},
        {"circle limited to 4", Gradient::circle, 1000, 0, 344.96, 88, 71},
        {"radial", Gradient::radial, 250, 30, 142, 88, 71},
        {"triangle takes the zoom", Gradient::triangle, 250, 0, 250, 88, 71},
        {"linear at 0", Gradient::linear, 100, 0, 142, 88, 0},
        {"linear at 180", Gradient::linear, 100, 180, 142, 88, 142},
        {"linear at 90, half size", Gradient::linear, 50, 90, 71, 88 + 35.5, 71},
    };
    for (const Case& c : cases) {
        GradientUnit unit("Editor Gradient");
        unit.gradient().type = c.type;
        applyGradientPreviewFraming(unit, c.zoom, c.angle);
        EXPECT_NEAR(unit.size, c.size, 1e-9) << c.what;
        EXPECT_NEAR(unit.startPosition[0], c.x, 1e-4) << c.what;
        EXPECT_NEAR(unit.startPosition[1], c.y, 1e-4) << c.what;
        EXPECT_EQ(unit.rotation, c.angle) << c.what;
        EXPECT_EQ(unit.targetType, 2) << c.what;
        EXPECT_EQ(unit.oversampling, 1) << c.what;
        EXPECT_EQ(unit.boost, 1.0) << c.what;
    }
}

TEST(GradientPreviewFraming, ZoomAndTurnFollowThePointer) {
    // The zoom is the first value plus the pointer's travel from the second to the third, held
    // between 5 and 400: 100 + (230 - 200) = 130, while 100 - 1200 ends at 5.
    EXPECT_EQ(gradientPreviewZoom(100, 200, -1000), 5);
    EXPECT_EQ(gradientPreviewZoom(100, 200, 1000), 400);
    EXPECT_EQ(gradientPreviewZoom(100, 200, 230), 130);
    struct Case {
        int type, x, y;
        double angle;
    };
    // The preview's centre is (126, 111).
    const Case cases[] = {
        {Gradient::circle, 126, 50, 360},  {Gradient::linear, 126, 50, 540},
        {Gradient::circle, 200, 111, 90},  {Gradient::linear, 200, 111, 270},
        {Gradient::square, 126, 170, 180}, {Gradient::triangle, 50, 111, 450},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(gradientPreviewAngle(c.type, 126, 111, c.x, c.y), c.angle, 1e-4)
            << c.type << " " << c.x << "," << c.y;
}

}  // namespace lumi_gradient_undo_test
