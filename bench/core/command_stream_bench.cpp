#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "core/a_file_io.h"
#include "core/command_io.h"
#include "core/mem_cmd_io.h"
#include "core/numbered_name.h"
#include "platform/memory_block.h"
#include "tests/core/command_test_tree.h"

namespace command_stream_bench {

using command_test_tree::TestRoot;

// About 50 MB of keyword text: 7,500 nodes with five child blocks each, numbers, quoted texts and
// 4,000-byte blobs, half of them as hexadecimal lines.
const TestRoot& sampleTree() {
    static const std::unique_ptr<TestRoot> tree = command_test_tree::makeTree(7500, 5, 4000);
    return *tree;
}

struct SampleFile {
    SampleFile() {
        path = std::filesystem::temp_directory_path() /
               (numberedName("ff_command_stream_bench_", getpid()) + ".txt");
        AFileIO io(const_cast<TestRoot*>(&sampleTree()), false);
        io.openWrite(path.c_str());
        const_cast<TestRoot&>(sampleTree()).writeCommands(&io);
        io.closeWrite();
        size = static_cast<int64_t>(std::filesystem::file_size(path));
    }
    ~SampleFile() { std::filesystem::remove(path); }
    std::filesystem::path path;
    int64_t size = 0;
};

const SampleFile& sampleFile() {
    static const SampleFile file;
    return file;
}

// Runs body(root, io) once an iteration on a fresh stream that has opened the sample file, and
// counts the file's bytes as processed.
template <typename Body>
void overSampleFile(benchmark::State& state, Body body) {
    const SampleFile& file = sampleFile();
    for (auto _ : state) {
        TestRoot root;
        AFileIO io(&root, false);
        io.openRead(file.path.c_str());
        body(root, io);
    }
    state.SetBytesProcessed(state.iterations() * file.size);
}

// The tree written into a memory block as a whole-scene snapshot would be (5,000,000 bytes at
// first, grown as needed).
struct SampleBlock {
    SampleBlock() {
        block.allocate(5000000);
        MemCmdIO io(const_cast<TestRoot*>(&sampleTree()));
        io.attachWrite(&block, 0);
        const_cast<TestRoot&>(sampleTree()).writeCommands(&io);
        io.finishWrite();
        size = static_cast<int64_t>(block.size());
    }
    plat::MemoryBlock block;
    int64_t size = 0;
};

SampleBlock& sampleBlock() {
    static SampleBlock block;
    return block;
}

}  // namespace command_stream_bench

static void BM_CommandStreamWriteFile(benchmark::State& state) {
    using namespace command_stream_bench;
    const SampleFile& file = sampleFile();
    const std::string out = file.path.string() + ".out";
    auto& tree = const_cast<TestRoot&>(sampleTree());
    for (auto _ : state) {
        AFileIO io(&tree, false);
        io.openWrite(out.c_str());
        benchmark::DoNotOptimize(tree.writeCommands(&io));
        io.closeWrite();
    }
    std::filesystem::remove(out);
    state.SetBytesProcessed(state.iterations() * file.size);
}
BENCHMARK(BM_CommandStreamWriteFile)->Unit(benchmark::kMillisecond);

static void BM_CommandStreamReadFile(benchmark::State& state) {
    using namespace command_stream_bench;
    overSampleFile(state, [&state](TestRoot& root, AFileIO& io) {
        benchmark::DoNotOptimize(io.loadRoot());
        if (root.nodes.size() != sampleTree().nodes.size()) state.SkipWithError("short read");
    });
}
BENCHMARK(BM_CommandStreamReadFile)->Unit(benchmark::kMillisecond);

// The yardstick of the file read: the file read whole, split at white space and every short token
// that starts like a number given to strtod. The read above does all this and builds the tree.
static void BM_PlainSplitAndStrtodFile(benchmark::State& state) {
    using namespace command_stream_bench;
    const SampleFile& file = sampleFile();
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::string text;
    for (auto _ : state) {
        std::FILE* f = std::fopen(file.path.c_str(), "rb");
        if (f == nullptr) {
            state.SkipWithError("cannot open the sample file");
            return;
        }
        text.resize(static_cast<size_t>(file.size));
        const size_t got = std::fread(text.data(), 1, text.size(), f);
        std::fclose(f);
        text.resize(got);
        double sum = 0.0;
        int64_t tokens = 0;
        std::string token;
        size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && isSpace(text[i]))
                ++i;
            const size_t start = i;
            while (i < text.size() && !isSpace(text[i]))
                ++i;
            if (i == start) continue;
            ++tokens;
            const char c = text[start];
            // Numbers as written are short; a long run of digits is a blob's hexadecimal line.
            if (((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') && i - start <= 64) {
                token.assign(text, start, i - start);
                sum += std::strtod(token.c_str(), nullptr);
            }
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * file.size);
}
BENCHMARK(BM_PlainSplitAndStrtodFile)->Unit(benchmark::kMillisecond);

// The tokenizer alone over the same file.
static void BM_CommandStreamTokenizeFile(benchmark::State& state) {
    using namespace command_stream_bench;
    overSampleFile(state, [](TestRoot&, AFileIO& io) {
        std::string token;
        int64_t tokens = 0;
        while (io.readTokenText(token) == 0)
            ++tokens;
        benchmark::DoNotOptimize(tokens);
    });
}
BENCHMARK(BM_CommandStreamTokenizeFile)->Unit(benchmark::kMillisecond);

static void BM_CommandStreamWriteMemory(benchmark::State& state) {
    using namespace command_stream_bench;
    auto& tree = const_cast<TestRoot&>(sampleTree());
    const int64_t size = sampleBlock().size;
    for (auto _ : state) {
        plat::MemoryBlock block;
        block.allocate(5000000);
        MemCmdIO io(&tree);
        io.attachWrite(&block, 0);
        benchmark::DoNotOptimize(tree.writeCommands(&io));
        io.finishWrite();
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_CommandStreamWriteMemory)->Unit(benchmark::kMillisecond);

static void BM_CommandStreamReadMemory(benchmark::State& state) {
    using namespace command_stream_bench;
    SampleBlock& sample = sampleBlock();
    for (auto _ : state) {
        TestRoot root;
        MemCmdIO io(&root);
        io.attachRead(&sample.block, 0);
        benchmark::DoNotOptimize(io.loadRoot());
        if (root.nodes.size() != sampleTree().nodes.size()) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(state.iterations() * sample.size);
}
BENCHMARK(BM_CommandStreamReadMemory)->Unit(benchmark::kMillisecond);
