// Feeds arbitrary text to the OBJ model parser; what it reads is written, read, written and read
// again, and the two readings must agree.

#include <cstdint>
#include <vector>

#include "exchange/models/obj_model_file.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/fuzz/model_fuzz_support.h"

namespace model_obj_fuzz {

std::vector<ImportedPiece> readBack(const std::vector<ImportedPiece>& pieces) {
    OBJModelWriter writer("\r\n");
    for (const ExportPass& pass : model_fuzz::passesOf(pieces))
        writer.add(pass);
    std::vector<ImportedPiece> out;
    bool normals = false;
    parseOBJModel(reinterpret_cast<const uint8_t*>(writer.text().data()), writer.text().size(), out,
                  normals);
    return out;
}

}  // namespace model_obj_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace model_obj_fuzz;
    static const bool ready = [] {
        fuzz_scratch::silenceStandardOutput();
        return true;
    }();
    (void)ready;
    std::vector<ImportedPiece> pieces;
    bool normals = false;
    parseOBJModel(data, size, pieces, normals);
    const auto first = readBack(pieces);
    const auto second = readBack(first);
    model_fuzz::requireSamePieces(first, second);
    return 0;
}
