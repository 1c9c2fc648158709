// Feeds arbitrary bytes to the FACT reader; what it reads is written, read, written and read
// again, and the two readings must agree.

#include <cstdint>
#include <vector>

#include "exchange/models/model_fact_file.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/fuzz/model_fuzz_support.h"

namespace model_fact_fuzz {

// Carries each non-empty piece's mesh and world placement through the writer and back through the
// parser, twice in a row from the entry point, and aborts if the second trip changes what the
// first one gave.
ModelFACT readBack(const ModelFACT& model) {
    FACTModelWriter writer;
    size_t i = 0;
    for (const ExportPass& pass : model_fuzz::passesOf(model.pieces)) {
        // Matched by mesh address, since names may repeat; the search has no bound, so the passes
        // must point into this same model.
        while (&model.pieces[i].mesh != pass.mesh)
            ++i;
        FACTPlacement placement;
        placement.world = model.pieces[i].world;
        model_fuzz::require(writer.add(pass, placement, nullptr, false),
                            "a read piece had no polygon");
    }
    const std::vector<uint8_t> bytes = writer.finish();
    ModelFACT out;
    model_fuzz::require(parseFACTModel(bytes.data(), bytes.size(), out), "written file unread");
    return out;
}

}  // namespace model_fact_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace model_fact_fuzz;
    static const bool ready = [] {
        fuzz_scratch::silenceStandardOutput();
        return true;
    }();
    (void)ready;
    ModelFACT model;
    // Refused input ends the run quietly, while refused writer output aborts in readBack.
    if (!parseFACTModel(data, size, model)) return 0;
    const ModelFACT first = readBack(model);
    const ModelFACT second = readBack(first);
    model_fuzz::requireSamePieces(first.pieces, second.pieces, false);
    return 0;
}
