/*
 * Measures what it costs to pull a value through a chain of connected ports. Each member owns one
 * port, whose compute pulls the port before it and adds one, so a single getOutput() on the last
 * port reaches back along the whole chain. One benchmark pulls with nothing changed, the other
 * stamps the first port before every pull.
 */
#include "scene/output_port.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/numbered_name.h"
#include "scene/port_input.h"
#include "scene/scene_member.h"
#include "scene/scene_x.h"

namespace output_port_bench {

// A port that adds one to its source's output.
class StepPort : public OutputPort {
  public:
    explicit StepPort(SceneMember* owner) : OutputPort("Out", owner), input("Input", this) {}
    bool compute(Settings* /*settings*/) override {
        // An unconnected input reads the local zero, so the first port yields 1 and a chain of 4
        // ends in 4. A null from a connected source makes this compute fail and leaves value as it
        // was.
        const void* source = input.sourcePort() != nullptr ? input.pull() : &zero;
        if (source == nullptr) return false;
        value = *static_cast<const int*>(source) + 1;
        return true;
    }
    // Points into the port itself, so the next compute overwrites what a reader sees through it.
    void* outputPointer() override { return &value; }

    PortInput input;
    int value = 0;
    int zero = 0;
};

class ChainMember : public SceneMember {
  public:
    ChainMember(Scene* scene, const char* name)
        : SceneMember(scene, kMemberNode, name), port(this) {
        // Marked dirty at birth so that the first pull computes instead of handing out the initial
        // 0.
        port.markDirty();
    }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "ChainMember"; }
    int32_t typeId() const override { return kMemberNode; }
    void markWithDependencies() override { setMarked(1); }

    StepPort port;
};

// A chain of `depth` ports, each member fed by the one before it.
struct Chain {
    explicit Chain(int depth) {
        for (int i = 0; i < depth; ++i) {
            const std::string name = numberedName("m", i);
            members.push_back(new ChainMember(&scene, name.c_str()));
            if (i > 0) {
                const std::string source = numberedName("m", i - 1);
                // The source is looked up by name, and it already exists because members are
                // created in chain order.
                members.back()->port.input.connect(NameHandle(scene.nameTable(), source.c_str()),
                                                   "Out");
            }
        }
    }
    SceneX scene;
    std::vector<ChainMember*> members;
};

// Pulling a chain whose outputs are all current: the staleness walk only.
void BM_PullCurrentChain(benchmark::State& state) {
    Chain chain(static_cast<int>(state.range(0)));
    OutputPort& head = chain.members.back()->port;
    // Brings every port up to date before timing starts, so the loop recomputes nothing.
    head.getOutput();
    for (auto _ : state)
        benchmark::DoNotOptimize(head.getOutput());
}
BENCHMARK(BM_PullCurrentChain)->Arg(4)->Arg(16)->Arg(64);

// The first port's data changes before every pull: every port below recomputes.
void BM_PullAfterSourceStamp(benchmark::State& state) {
    Chain chain(static_cast<int>(state.range(0)));
    // The pull starts at head, the last member, and ends at tail, the first one, which has no
    // source.
    OutputPort& head = chain.members.back()->port;
    OutputPort& tail = chain.members.front()->port;
    for (auto _ : state) {
        tail.stamp();
        benchmark::DoNotOptimize(head.getOutput());
    }
}
BENCHMARK(BM_PullAfterSourceStamp)->Arg(4)->Arg(16)->Arg(64);

}  // namespace output_port_bench
