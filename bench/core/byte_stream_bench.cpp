/*
 * Times ByteStream over the same generated text in two ways: byte by byte from a temporary file,
 * and word by word from memory. The text is built before the timed loops, but each iteration
 * constructs its own stream, so that setup counts in both figures.
 */
#include "core/byte_stream.h"
#include "core/numbered_name.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace byte_stream_bench {

// About 1 MB of words as a Type 1 font's clear text would hold them.
std::string sampleText() {
    std::string text;
    // The size is tested before each append, so the text overshoots 1,048,576 bytes by less than
    // one line.
    for (int i = 0; text.size() < (1u << 20); ++i) {
        text += numberedName("/glyph", i) + " 12 34 rlineto closepath\n";
    }
    return text;
}

struct SampleFile {
    SampleFile() {
        // The process id keeps benchmarks running at the same time off each other's file.
        path = std::filesystem::temp_directory_path() /
               (numberedName("ff_byte_stream_bench_", getpid()) + ".txt");
        // The unnamed stream dies with this statement, which flushes and closes the file before it
        // is read or measured.
        std::ofstream(path, std::ios::binary) << sampleText();
    }
    ~SampleFile() { std::filesystem::remove(path); }
    std::filesystem::path path;
};

}  // namespace byte_stream_bench

static void BM_ByteStreamFileBytes(benchmark::State& state) {
    const byte_stream_bench::SampleFile file;
    for (auto _ : state) {
        ByteStream stream(file.path.c_str());
        int byte = 0;
        int64_t sum = 0;
        while (stream.readByte(&byte) == 0)
            sum += byte;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(std::filesystem::file_size(file.path)));
}
BENCHMARK(BM_ByteStreamFileBytes);

static void BM_ByteStreamMemoryWords(benchmark::State& state) {
    const std::string text = byte_stream_bench::sampleText();
    for (auto _ : state) {
        // The length, barely over 2^20, fits an int32_t.
        ByteStream stream(text.data(), static_cast<int32_t>(text.size()));
        std::string word;
        int64_t words = 0;
        while (stream.hasMore()) {
            stream.readWordString(word);
            ++words;
        }
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ByteStreamMemoryWords);
