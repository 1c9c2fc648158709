// The program's first start with the delivered workspaces: the bar's "Materials" button puts the
// Material Swatches beside the 3D Preview, and every swatch dropped on a letter applies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "tests/support/program_window.h"
#include "tests/support/xvfb_server.h"

namespace factory_workspaces_x11_test {

using namespace program_window;

class FactoryWorkspaces : public ProgramWindowTest {
  protected:
    // A press on the point, a walk to the target in steps, each once the program has taken the
    // one before (a drag starts once the pointer has left the press by some pixels), and the
    // release there.
    void dragTo(int fromX, int fromY, int toX, int toY) {
        std::vector<std::string> steps{"mousemove " + at(fromX, fromY) + " mousedown 1",
                                       "mousemove " + at(fromX - 10, fromY + 10)};
        for (int k = 1; k <= 4; ++k)
            steps.push_back("mousemove " +
                            at(fromX + (toX - fromX) * k / 4, fromY + (toY - fromY) * k / 4));
        steps.push_back("mouseup 1");
        settled(steps);
    }
    std::string at(int dx, int dy) const {
        return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
    }
    // The pixels about a point of the window.
    std::vector<plat::Rgb> around(int dx, int dy) {
        return capture(x_ + dx - 6, y_ + dy - 6, 12, 12);
    }
};

// The bundled title in the Front Camera view (the 3D Preview's lower left): the workspace bar's
// "Materials" puts the Material Swatches beside it; each swatch dropped on a letter gives that
// letter its material, the first drop and every one after it.
TEST_F(FactoryWorkspaces, MaterialsShowsTheSwatchesBesideTheTitleAndEveryDropApplies) {
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_TRUE(still());
    // The bar's second button, 11 pixels above the window's bottom.
    const std::vector<plat::Rgb> shown = capture(x_, y_, width_, height_);
    click(329, height_ - 11);
    ASSERT_TRUE(waitForChange(shown, x_, y_, width_, height_)) << "Materials changed nothing";
    // Swatches of the delivered bin along the right half's top, letters of the title along the
    // lower left.
    struct Drop {
        int swatchX;
        int letterX;
    };
    const Drop drops[] = {{739, 48}, {920, 112}, {799, 48}, {860, 112}};
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.swatchX);
        const std::vector<plat::Rgb> letter = around(d.letterX, 686);
        ASSERT_NO_FATAL_FAILURE(dragTo(d.swatchX, 109, d.letterX, 686));
        ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
        EXPECT_GT(differing(around(d.letterX, 686), letter), 40) << "the drop changed nothing";
    }
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace factory_workspaces_x11_test
