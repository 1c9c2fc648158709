// Feeds arbitrary bytes to the Cinema 4D reader; what it reads is written, read, written and read
// again, and the two readings must agree.

#include <cstdint>
#include <vector>

#include "exchange/models/model_c4d_file.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/fuzz/model_fuzz_support.h"

namespace model_c4d_fuzz {

// Puts a model through the writer and the parser in memory, aborting when a piece is refused or
// the bytes do not parse; the entry point does this twice, so the two models compared have both
// been written once and the raw input's own form does not count.
ModelC4D readBack(const ModelC4D& model) {
    C4DModelWriter writer(40.0);
    for (const MaterialC4D& material : model.materials)
        writer.addMaterial(material);
    size_t i = 0;
    for (const ExportPass& pass : model_fuzz::passesOf(model.pieces)) {
        // Passes keep the order of the pieces but skip those without elements or vertices, so i
        // only moves forward: with pieces empty, A, B it stops at 1, then 2.
        while (&model.pieces[i].mesh != pass.mesh)
            ++i;
        C4DPlacement placement;
        placement.world = model.pieces[i].world;
        const std::string parts[6] = {model.pieces[i].materialName, "", "", "", "", ""};
        model_fuzz::require(writer.add(pass, placement, parts, true),
                            "a read piece had no polygon");
    }
    const std::vector<uint8_t> bytes = writer.finish();
    ModelC4D out;
    model_fuzz::require(parseC4DModel(bytes.data(), bytes.size(), out), "written file unread");
    return out;
}

}  // namespace model_c4d_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace model_c4d_fuzz;
    static const bool ready = [] {
        fuzz_scratch::silenceStandardOutput();
        return true;
    }();
    (void)ready;
    ModelC4D model;
    if (!parseC4DModel(data, size, model)) return 0;
    const ModelC4D first = readBack(model);
    const ModelC4D second = readBack(first);
    model_fuzz::requireSamePieces(first.pieces, second.pieces, false);
    return 0;
}
