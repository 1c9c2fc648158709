/*
 * Checks how a cloth reading turns into coloured points and spring lines, and that these appear
 * only for a selected object that has a cloth. The first test passes readings straight to
 * clothMarks and compares colours and counts. The second installs a ViewCloth that answers for one
 * object, draws through drawObjectSelectionBox and reads single pixels back. Both use the same
 * three particles, so the pixel positions follow from the coordinates in threeParticles.
 */
#include "render/gl/view_cloth.h"

#include <gtest/gtest.h>

#include <vector>

#include "objects/object_p.h"
#include "render/gl/gl_calls.h"
#include "render/gl/offscreen_target.h"
#include "render/gl/selection_marks.h"
#include "scene/render_view.h"
#include "scene/scene_x.h"
#include "tests/render/gl/gl_fixture.h"
#include "tests/support/started_program.h"

namespace {

// Three particles on pixel centres, the outer two pinned, joined by two springs; a third spring
// names a particle the cloth does not have.
ClothReading threeParticles(bool released) {
    ClothReading cloth;
    cloth.positions = {{10.5, 10.5, 0.0}, {30.5, 30.5, 0.0}, {50.5, 10.5, 0.0}};
    cloth.pinned = {1, 0, 1};
    // A flat list of index pairs: 0-1, 1-2 and 0-7, where 7 is past the last particle.
    cloth.springEnds = {0, 1, 1, 2, 0, 7};
    cloth.released = released;
    return cloth;
}

// Answers for one object only.
class OneCloth : public ViewCloth {
  public:
    explicit OneCloth(const Object* owner) : owner_(owner) {}
    bool readCloth(Object& object, ClothReading& out) const override {
        // Objects are matched by address; on false `out` is left as it was.
        if (&object != owner_) return false;
        out = threeParticles(false);
        return true;
    }

  private:
    // Borrowed, and only compared, never dereferenced.
    const Object* owner_;
};

}  // namespace

TEST(ClothMarks, PinnedParticlesAreBlueUntilReleasedAndStraySpringsAreDropped) {
    const RenderView view;
    const float* particle = view.drawingColor(DrawingColor::particle);
    struct Case {
        bool released;
        bool blue[3];
    };
    const Case cases[] = {{false, {true, false, true}}, {true, {false, false, false}}};
    for (const Case& c : cases) {
        const ClothMarks marks = clothMarks(view, threeParticles(c.released));
        ASSERT_EQ(marks.points.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            // Null stands for the pinned blue, whose red is 0 and blue is 1; otherwise the view's
            // particle colour is expected.
            const float* want = c.blue[i] ? nullptr : particle;
            EXPECT_FLOAT_EQ(marks.points[i].rgba[0], want != nullptr ? want[0] : 0.0f) << i;
            EXPECT_FLOAT_EQ(marks.points[i].rgba[2], want != nullptr ? want[2] : 1.0f) << i;
        }
        // Two of the three springs remain, with two ends each. Index 3 is the far end of spring
        // 1-2, which is particle 2 at x = 50.5.
        ASSERT_EQ(marks.springLines.size(), 4u) << c.released;
        EXPECT_DOUBLE_EQ(marks.springLines[3].x, 50.5);
        EXPECT_FLOAT_EQ(marks.springRgba[0], view.drawingColor(DrawingColor::primarySelection)[0]);
    }
    // Fewer pin flags than particles: the rest are free.
    ClothReading shortPins = threeParticles(false);
    // Particle 2 loses its flag of 1 here, so it goes from blue to the particle colour.
    shortPins.pinned.resize(1);
    EXPECT_FLOAT_EQ(clothMarks(view, shortPins).points[2].rgba[0], particle[0]);
}

TEST_F(GLTest, SelectedObjectShowsItsClothParticlesAndSprings) {
    started_program::start();
    SceneX scene;
    ObjectP* flag = ObjectP::createNullObject(&scene, "F", 0);
    ObjectP* other = ObjectP::createNullObject(&scene, "O", 0);
    OneCloth reader(flag);
    ViewCloth* installed = viewCloth();
    setViewCloth(&reader);
    OffscreenTarget target;
    ASSERT_TRUE(target.create(64, 64, 8, true, 0));
    struct Case {
        ObjectP* object;
        bool selected;
        bool shown;
    };
    // The last two cases each lack one condition: F has a cloth but is not selected, O is selected
    // but the reader has no cloth for it.
    const Case cases[] = {{flag, true, true}, {flag, false, false}, {other, true, false}};
    for (const Case& c : cases) {
        // The scene is shared by the cases, so F would otherwise still be selected in the second
        // one.
        scene.clearSelection(false);
        if (c.selected) scene.addToSelection(c.object, false, false, false);
        RenderView view;
        view.drawInLocalSpace = 1;  // the cloth sits where the simulation holds it anyway
        target.begin(true);
        drawObjectSelectionBox(*c.object, view, 0, false);
        target.end();
        const std::vector<unsigned char> p = target.readPixels();
        const auto at = [&](int x, int y) { return &p[4 * static_cast<size_t>(y * 64 + x)]; };
        if (!c.shown) {
            EXPECT_EQ(at(12, 9)[2], 0) << c.object->name();
            EXPECT_EQ(at(20, 20)[0], 0) << c.object->name();
            continue;
        }
        // Points five pixels wide, beside the springs that run through their centres.
        EXPECT_EQ(at(12, 9)[2], 255);  // pinned: blue
        EXPECT_EQ(at(12, 9)[0], 0);
        EXPECT_EQ(at(30, 32)[0], 255);  // free: the particle red
        EXPECT_EQ(at(30, 32)[2], 0);
        // (20, 20) is on the diagonal between the points, which end at 12 and begin again at 28.
        // Adding 0.5 before the cast rounds to the nearest byte.
        EXPECT_EQ(at(20, 20)[0], static_cast<unsigned char>(
                                     view.drawingColor(DrawingColor::primarySelection)[0] * 255.0f +
                                     0.5f));  // on a spring
        EXPECT_EQ(at(12, 30)[0], 0);          // off the cloth
    }
    setViewCloth(installed);
}
