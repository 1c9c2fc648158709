// Feeds arbitrary bytes to the LightWave object reader; what it reads is written, read, written
// and read again, and the two readings must agree.

#include <cstdint>
#include <vector>

#include "exchange/models/model_lwo_file.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/fuzz/model_fuzz_support.h"

namespace model_lwo_fuzz {

ModelLWO readBack(const ModelLWO& model) {
    LWOModelWriter writer(40.0);
    for (const SurfaceLWO& surface : model.surfaces)
        writer.addSurface(surface);
    size_t i = 0;
    for (const ExportPass& pass : model_fuzz::passesOf(model.pieces)) {
        while (&model.pieces[i].mesh != pass.mesh)
            ++i;
        // Each piece's surface on part 0, where its polygons are.
        const std::string parts[6] = {model.pieces[i].materialName, "", "", "", "", ""};
        SurfaceLWO named;
        named.name = parts[0];
        writer.addSurface(named);
        model_fuzz::require(writer.add(pass, parts, true), "a read piece had no polygon");
    }
    const std::vector<uint8_t> bytes = writer.finish();
    ModelLWO out;
    model_fuzz::require(parseLWOModel(bytes.data(), bytes.size(), out), "written file unread");
    return out;
}

}  // namespace model_lwo_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace model_lwo_fuzz;
    static const bool ready = [] {
        fuzz_scratch::silenceStandardOutput();
        return true;
    }();
    (void)ready;
    ModelLWO model;
    if (!parseLWOModel(data, size, model)) return 0;
    const ModelLWO first = readBack(model);
    const ModelLWO second = readBack(first);
    model_fuzz::requireSamePieces(first.pieces, second.pieces, false);
    return 0;
}
