// A text list of 100,000 lines: made (every line measured once), then scrolled a page at a time
// with a repaint after each step; and a 2,000-item font menu opened and closed again.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/window/native_window.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_popup_menu.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/controls/vl_text_list.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_window.h"

namespace {

std::vector<std::string> dumpLines(int count) {
    std::vector<std::string> lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.push_back("Object " + std::to_string(i) + ": 1024 vertices, 2040 faces, bevel " +
                        std::to_string(i % 7));
    return lines;
}

// The window is made on the first call and shared by the benchmarks here. It is never deleted, so
// it outlives each list and menu built on it.
vlWindow* host() {
    static vlWindow* w = [] {
        auto* top = new vlWindow(vlRect(0, 0, 800, 600), nullptr, "host", true, false, false, false,
                                 false, false, false);
        top->create();
        return top;
    }();
    return w;
}

void BM_TextListMade(benchmark::State& state) {
    const std::vector<std::string> lines = dumpLines(100000);
    for (auto _ : state) {
        // The list is built inside the loop and the strings outside it, so the time covers making
        // and destroying the list but not formatting the text.
        vlTextList list(vlRect(0, 0, 600, 400), host(), 1, lines);
        benchmark::DoNotOptimize(list.maxLineWidth());
    }
}
BENCHMARK(BM_TextListMade)->Unit(benchmark::kMillisecond);

void BM_TextListScrolledAPage(benchmark::State& state) {
    vlTextList list(vlRect(0, 0, 600, 400), host(), 1, dumpLines(100000));
    vlEvent page(&list, 0, 0, 0);
    page.id = 1;
    for (auto _ : state) {
        // At the end of the range the step becomes a kEventScrollTo with value 0 instead of
        // another page down, which would have nothing left to scroll.
        page.kind = list.verticalBar()->position() >= list.verticalBar()->maximum()
                        ? kEventScrollTo
                        : kEventScrollPageDown;
        page.value = 0;
        list.onCommand(page);
        list.markTreeForRedraw();
        list.redrawTree(true);
    }
}
BENCHMARK(BM_TextListScrolledAPage)->Unit(benchmark::kMicrosecond);

void BM_FontMenuOpened(benchmark::State& state) {
    vlMenu menu(vlRect(10, 10, 160, 26), host(), 2, false, false, false, nullptr, false);
    for (int i = 1; i <= 2000; ++i)
        menu.addItem(("Font family number " + std::to_string(i)).c_str(), i);
    menu.selectIndex(1500);
    // The hook posts an Escape key press to the tracker's panel 0, so an opened menu is closed
    // without a user. It has to be set before the first onMouseDown.
    setPopupMenuHook([](vlPopupMenuTracker& t) {
        plat::postMessage(t.panelWindow(0), plat::msg::kKeyDown, plat::key::kEscape, 1);
    });
    vlEvent press(&menu, 0, 0, 0);
    press.point.set(5, 5);
    for (auto _ : state)
        menu.onMouseDown(press);
    // The hook is not tied to this menu, so it is removed before other code opens one.
    setPopupMenuHook(nullptr);
}
BENCHMARK(BM_FontMenuOpened)->Unit(benchmark::kMillisecond);

}  // namespace
