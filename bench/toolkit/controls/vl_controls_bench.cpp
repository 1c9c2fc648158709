// A panel of 1,000 controls (check boxes, buttons, captions, edit fields, sliders, scroll bars,
// colour swatches, fills, direction controls and knobs, rotation and scale controls and time
// rulers in equal shares) made, then all drawn in one repaint.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_color_control.h"
#include "toolkit/controls/vl_direction.h"
#include "toolkit/controls/vl_direction_knob.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/controls/vl_rotation.h"
#include "toolkit/controls/vl_scale.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/controls/vl_timeline.h"
#include "toolkit/vl_window.h"

namespace {

// The window and its controls, all built in the constructor so that one benchmark can time the
// building and the other can do it ahead of its loop. Controls are held as vlWindow pointers,
// since the vector mixes thirteen classes.
struct Panel {
    Panel()
        : top(vlRect(0, 0, 1600, 1200), nullptr, "panel", true, false, false, false, false, false,
              false) {
        // The parent window is created before the loop, as every control below is given its
        // address.
        top.create();
        for (int i = 0; i < 1000; ++i) {
            // Ten columns 160 apart and a hundred rows 12 apart: control 37 starts at (1120, 36)
            // and r ends at (1270, 52). As r is 16 high, it reaches 4 into the next row, so
            // controls in a column overlap and a full repaint paints some areas more than once.
            const int x = (i % 10) * 160, y = (i / 10) * 12;
            const vlRect r(x, y, x + 150, y + 16);
            // 1,000 is 76 x 13 + 12, so remainders 0 to 11 get 77 controls each and remainder 12
            // gets 76. A row holds ten controls, so the mix shifts from row to row.
            switch (i % 13) {
                case 0:
                    controls.push_back(std::make_unique<vlCheckbox>(r, &top, "Shadow", i, true,
                                                                    false, nullptr, false));
                    break;
                case 1:
                    controls.push_back(
                        std::make_unique<vlButton>(r, &top, "Apply", i, false, nullptr));
                    break;
                case 2:
                    controls.push_back(std::make_unique<vlCaption>(r, &top, "Depth:", 0, 1, nullptr,
                                                                   false, 0, 0, nullptr, 0));
                    break;
                // The field is kept in a typed pointer first, because setDouble is called on it
                // before it moves into the vector of vlWindow pointers. The braces limit f to this
                // case.
                case 3: {
                    auto f = std::make_unique<vlEditField>(r, &top, i, true, false, false, false,
                                                           false, false, false, false, false);
                    f->setDouble(12.5);
                    controls.push_back(std::move(f));
                    break;
                }
                case 4:
                    // From here on, most cases make a rectangle of their own from x and y instead
                    // of using r, to give the control its own size.
                    controls.push_back(std::make_unique<vlSlider>(
                        "Size", vlRect(x, y, x + 150, y + 28), &top, i, 0, 100, 40, 1, 0, true,
                        false, 0, false, false, 0, false, false));
                    break;
                case 5:
                    controls.push_back(std::make_unique<vlScrollbar>(vlRect(x, y, x + 150, y + 16),
                                                                     &top, i, false, 0, 100, 30));
                    break;
                case 6:
                    controls.push_back(std::make_unique<vlColorControl>(
                        vlRect(x, y, x + 30, y + 22), &top, "", i, vlColor(10)));
                    break;
                case 7:
                    controls.push_back(std::make_unique<vlFill>(r, &top, vlColor(5), false));
                    break;
                case 8:
                    controls.push_back(std::make_unique<vlDirection>(
                        "", vlRect(x, y, x + 60, y + 60), &top, i, 10, 20, true));
                    break;
                case 9:
                    controls.push_back(
                        std::make_unique<vlDirectionKnob>("Angle", vlRect(x, y, x + 135, y + 40),
                                                          &top, i, 30, 120, true, true, true));
                    break;
                case 10:
                    // The tallest of the controls: at 110 high it reaches over the nine rows below
                    // its own.
                    controls.push_back(std::make_unique<vlRotation>(
                        "Rotate", vlRect(x, y, x + 100, y + 110), &top, i, 10, 20, 30, 40, true));
                    break;
                case 11:
                    controls.push_back(std::make_unique<vlScale>(
                        "Scale", vlRect(x, y, x + 120, y + 100), &top, i, 1, 1.5, 2, true));
                    break;
                // Only remainder 12 gets here, as the cases above take 0 to 11.
                default:
                    controls.push_back(
                        std::make_unique<vlTimeline>("", vlRect(x, y, x + 150, y + 30), &top, i, 40,
                                                     0, 300, 20, 280, 0, 300, false, 30, false));
                    break;
            }
        }
    }
    vlWindow top;
    // Declared after top, so the controls are destroyed before the window whose address they were
    // given. Swapping the two members would turn that order round.
    std::vector<std::unique_ptr<vlWindow>> controls;
};

// The panel lives inside the loop, so each pass times creating the window, making the 1,000
// controls and destroying them all again.
void BM_ThousandControlsMade(benchmark::State& state) {
    for (auto _ : state) {
        Panel panel;
        benchmark::DoNotOptimize(panel.controls.data());
    }
}
BENCHMARK(BM_ThousandControlsMade)->Unit(benchmark::kMillisecond);

// The panel is built once, outside the timing, and each pass repaints the same controls.
void BM_ThousandControlsDrawn(benchmark::State& state) {
    Panel panel;
    for (auto _ : state) {
        // Marked again in every pass, so that each redraw has the whole tree to paint and not just
        // the first one.
        panel.top.markTreeForRedraw();
        panel.top.redrawTree(true);
    }
}
BENCHMARK(BM_ThousandControlsDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
