// A 400 x 300 colour picker dragged along its hue strip: each step renders the
// saturation/value square again and repaints the picker (60 steps a second is the target).

#include <benchmark/benchmark.h>

#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_color_opacity_picker.h"

namespace {

void BM_PickerHueDragStep(benchmark::State& state) {
    ReportingParent parent(vlRect(0, 0, 500, 400));
    vlRect bounds(0, 0, 400, 300);
    vlColorOpacityPicker picker(bounds, &parent, 30, 31);
    picker.setFromColor(vlColor(0x2000, 0x8000, 0xC000, vlColor::kModelRGB), true, true);
    vlEvent down = mouseAt(&picker, 20, 20);
    picker.onMouseDown(down);
    int x = 20;
    for (auto _ : state) {
        x = x >= 380 ? 20 : x + 1;
        vlEvent move = mouseAt(&picker, x, 20);
        picker.onMouseMove(move);
        picker.markTreeForRedraw();
        picker.redrawTree(true);
        parent.reports.clear();
    }
}
BENCHMARK(BM_PickerHueDragStep)->Unit(benchmark::kMillisecond);

}  // namespace
