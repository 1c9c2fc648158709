// Feeds arbitrary text to the DXF 3DFACE reader; what it reads is written, read, written and read
// again, and the two readings must agree (layer names grow by their section suffix each time, so
// only the geometry is compared).

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/models/model_dxf_file.h"
#include "tests/fuzz/model_fuzz_support.h"

namespace model_dxf_fuzz {

ModelDXF readBack(const ModelDXF& model) {
    DXFModelWriter writer("\r\n");
    for (const ExportPass& pass : model_fuzz::passesOf(model.pieces))
        model_fuzz::require(writer.add(pass, nullptr, false), "a read piece had no polygon");
    const std::string text = writer.finish();
    ModelDXF out;
    model_fuzz::require(
        parseDXFModel(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out),
        "written file unread");
    return out;
}

}  // namespace model_dxf_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace model_dxf_fuzz;
    ModelDXF model;
    if (!parseDXFModel(data, size, model)) return 0;
    const ModelDXF first = readBack(model);
    const ModelDXF second = readBack(first);
    model_fuzz::requireSamePieces(first.pieces, second.pieces, false);
    return 0;
}
