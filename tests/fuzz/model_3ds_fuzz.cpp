// Feeds arbitrary bytes to the 3DS chunk reader; what it reads is written, read, written and read
// again, and the two readings must agree.

#include <cstdint>
#include <vector>

#include "exchange/models/model_3ds_file.h"
#include "tests/fuzz/model_fuzz_support.h"

namespace model_3ds_fuzz {

// False when the pieces do not fit the format's counts.
bool readBack(const Model3DS& model, Model3DS& out) {
    Model3DSWriter writer;
    for (const Material3DS& material : model.materials)
        writer.addMaterial(material);
    size_t i = 0;
    for (const ExportPass& pass : model_fuzz::passesOf(model.pieces)) {
        while (model.pieces[i].name != pass.name || &model.pieces[i].mesh != pass.mesh)
            ++i;
        const std::string parts[6] = {model.pieces[i].materialName, "", "", "", "", ""};
        if (!writer.add(pass, parts)) return false;
    }
    const std::vector<uint8_t> bytes = writer.finish();
    model_fuzz::require(parse3DSModel(bytes.data(), bytes.size(), out), "written file unread");
    return true;
}

}  // namespace model_3ds_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace model_3ds_fuzz;
    Model3DS model;
    if (!parse3DSModel(data, size, model)) return 0;
    Model3DS first;
    Model3DS second;
    if (!readBack(model, first)) return 0;
    model_fuzz::require(readBack(first, second), "a file read back no longer fits");
    model_fuzz::requireSamePieces(first.pieces, second.pieces);
    return 0;
}
