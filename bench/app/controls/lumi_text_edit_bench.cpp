// The text layout and the text editor at the sizes a user types: laying out long blocks, one
// typed key at the end of a long text (relayout and paint), and the memory of a full undo history.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/controls/lumi_text_edit.h"
#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "text/text_block.h"
#include "text/text_layout.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_window.h"

namespace lumi_text_edit_bench {

// Words of three to nine letters and a line break every sixty characters or so.
void fillText(TextBlock& block, int count) {
    TextAttr attr;
    attr.Name = "DejaVu Sans";
    const char* words[] = {"layout", "of", "text", "blocks", "in", "three", "dimensions"};
    int w = 0;
    while (block.charCount() < count) {
        for (const char* p = words[w++ % 7]; *p != 0 && block.charCount() < count; ++p)
            block.insertChar(block.charCount(), static_cast<uint8_t>(*p), attr, false);
        if (block.charCount() < count)
            block.insertChar(block.charCount(), w % 9 == 0 ? 13 : ' ', attr, false);
    }
}

class Host : public vlWindow {
  public:
    Host()
        : vlWindow(vlRect(0, 0, 900, 600), nullptr, "host", true, false, false, false, false, false,
                   false) {
        create();
    }
};

// Layout of a block of Arg characters, metrics cached per attribute and code.
void layoutBlock(benchmark::State& state) {
    startProgramOrExit();
    SceneX scene;
    auto* block = new TextBlock(&scene, "B");
    fillText(*block, static_cast<int>(state.range(0)));
    std::vector<TextLine> lines;
    TextAttr fallback;
    for (auto _ : state) {
        TextLayout::layoutText(*block, lines, 600, fallback);
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(layoutBlock)->Arg(1000)->Arg(10000)->Iterations(20)->Unit(benchmark::kMillisecond);

// One key typed at the end of 2,000 characters: the edit, the relayout and the paint, on one
// core. The frame budget is 16 ms.
void typeAtTheEnd(benchmark::State& state) {
    startProgramOrExit();
    SceneX scene;
    auto* source = new TextBlock(&scene, "Source");
    fillText(*source->editorTextBlock(), 2000);
    Host host;
    TextAttr attr;
    attr.Name = "DejaVu Sans";
    LumiTextEdit edit(vlRect(0, 0, 880, 580), &host, 1, 600, source, attr);
    for (auto _ : state) {
        vlEvent key(&edit, 0, 0, 0);
        key.kind = kEventKeyDown;
        key.key = 'x';
        key.typed = true;
        edit.onKeyDown(key);
        edit.markTreeForRedraw();
        edit.redrawTree(true);
        benchmark::DoNotOptimize(plat::windowSurface(edit.handle()));
    }
    state.counters["chars"] = edit.textBlock()->charCount();
}
BENCHMARK(typeAtTheEnd)->Iterations(50)->Unit(benchmark::kMillisecond);

// Fifty undo states of a 10,000-character text: the bytes the packed states hold.
void undoHistoryMemory(benchmark::State& state) {
    startProgramOrExit();
    SceneX scene;
    auto* source = new TextBlock(&scene, "Source");
    fillText(*source->editorTextBlock(), 10000);
    Host host;
    TextAttr attr;
    attr.Name = "DejaVu Sans";
    double bytes = 0;
    for (auto _ : state) {
        LumiTextEdit edit(vlRect(0, 0, 880, 580), &host, 1, 600, source, attr);
        for (int i = 0; i < 60; ++i) {
            vlEvent key(&edit, 0, 0, 0);
            key.kind = kEventKeyDown;
            key.key = ' ';
            key.typed = true;
            edit.onKeyDown(key);
        }
        bytes = 0;
        for (int i = 0; i < edit.undoStateCount(); ++i) {
            const TextEditState* s = edit.undoState(i);
            bytes += static_cast<double>(s->chars.capacity() * sizeof(TextEditState::PackedChar) +
                                         s->attrs.size() * sizeof(TextAttr) + sizeof(*s));
        }
        state.counters["states"] = edit.undoStateCount();
    }
    state.counters["MB"] = bytes / (1024.0 * 1024.0);
}
BENCHMARK(undoHistoryMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace lumi_text_edit_bench
