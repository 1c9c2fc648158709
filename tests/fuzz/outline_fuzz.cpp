// Feeds arbitrary bytes to the outline readers: as the keyword lines of an input profile (read
// from a memory block), and as an OBJ file whose faces become the shapes of an outline
// (InputProfile2::appendObjFaces) and whose groups, materials and smoothing go through a state
// table. Every outline is then edited, flattened, cut into convex pieces and written back; what
// is written must read back, and after that first read writing and reading change nothing more.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/alert_message.h"
#include "core/mem_cmd_io.h"
#include "geometry/input_profile2.h"
#include "geometry/obj_db.h"
#include "geometry/obj_model_reader.h"
#include "geometry/obj_state_table.h"
#include "geometry/poly_shape2.h"
#include "geometry/shape2_db.h"
#include "platform/memory_block.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace outline_fuzz {

void quiet(const char* /*text*/, vlWindow* /*owner*/) {}

// The outline's block as a memory block holds it, with the closing end marker.
std::string writeMemory(InputProfile2& outline) {
    plat::MemoryBlock block;
    if (!block.allocate(256)) return std::string();
    MemCmdIO io(nullptr);
    io.attachWrite(&block, 0);
    outline.writeObject(&io);
    io.finishWrite();
    // The block ends with a zero byte after the text.
    std::string text(static_cast<const char*>(block.lock()), block.size() - 1);
    block.unlock();
    return text;
}

// Loads the outline's lines from a memory block; true when all of them were read.
bool readMemory(const void* data, size_t size, InputProfile2& outline) {
    plat::MemoryBlock block;
    if (!block.allocate(size == 0 ? 1 : size)) return false;
    if (size > 0) {
        std::memcpy(block.lock(), data, size);
        block.unlock();
    }
    MemCmdIO io(nullptr);
    io.attachRead(&block, 0);
    return io.loadObject(&outline) == 0;
}

// Whether the input's last token closes the outline block ("end InputProfile2").
bool endsWithBlockEnd(const void* data, size_t size) {
    std::string_view text(static_cast<const char*>(data), size);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    constexpr std::string_view kEnd = "end InputProfile2";
    if (text.size() < kEnd.size() || text.substr(text.size() - kEnd.size()) != kEnd) return false;
    return text.size() == kEnd.size() ||
           std::isspace(static_cast<unsigned char>(text[text.size() - kEnd.size() - 1]));
}

// The flattened contours as loops of one shape, consumed into convex pieces the way caps are.
void triangulate(const Shape2DB& store) {
    PolyShape2 shape;
    DynArray<int32_t> indices;
    int total = 0;
    for (int i = 0; i < store.numContours(); ++i) {
        int type = 0, shapeNumber = 0;
        store.getContour(i, type, shapeNumber, &indices, nullptr, nullptr);
        total += indices.count();
        if (total > 20000) return;  // keeps one input within the run's time limit
        DynArray<Vector2> loop;
        for (int k = 0; k < indices.count(); ++k)
            loop.append(*store.point(indices[k]));
        shape.addLoop(loop, DynArray<Vector2>());
    }
    shape.mergeCloseVertices(0.001, 0.0);
    shape.orientLoops();
    shape.buildVertexGrid();
    DynArray<int> piece;
    for (int guard = 0; guard < 100000; ++guard) {
        const int r = shape.extractConvexPolygon(piece, 4096);
        if (r == 1) continue;
        if (shape.extractLoop(piece, 4096) == 0) break;
    }
}

std::string exerciseOutline(InputProfile2& outline) {
    Shape2DB adaptive;
    outline.flatten(true, true, 0.5, 30.0, &adaptive);
    Shape2DB fixed;
    outline.flattenFixed(true, true, 6, 30.0, true, &fixed);
    triangulate(adaptive);
    outline.computeAutoHandles();
    return writeMemory(outline);
}

// Reads a written block back as the outline's own lines: without its "begin" line, with its
// "end" line. False when the text does not read back whole.
bool readWritten(const std::string& text, InputProfile2& outline) {
    const size_t body = text.find('\n');
    if (body == std::string::npos) return false;
    return readMemory(text.data() + body + 1, text.size() - body - 1, outline);
}

// The first whole read may settle the outline (its end normalises the curves, and the automatic
// handles then move handles whose types were given by the old positions); from then on a write
// read back and written again gives the same text. An input that failed before its end was never
// normalised, so the first read of what it wrote is the one that settles.
void requireSettled(const std::string& firstWrite, bool firstReadWhole) {
    std::string settledWrite = firstWrite;
    if (!firstReadWhole) {
        InputProfile2 normalised;
        if (!readWritten(firstWrite, normalised)) {
            fuzz_scratch::requireFixpoint("outline block", false, firstWrite, firstWrite);
            return;
        }
        settledWrite = exerciseOutline(normalised);
    }
    InputProfile2 second;
    if (!readWritten(settledWrite, second)) {
        fuzz_scratch::requireFixpoint("outline block", false, settledWrite, settledWrite);
        return;
    }
    const std::string secondWrite = exerciseOutline(second);
    InputProfile2 third;
    const bool readBack = readWritten(secondWrite, third);
    const std::string thirdWrite = readBack ? exerciseOutline(third) : std::string();
    fuzz_scratch::requireFixpoint("outline block", readBack, secondWrite, thirdWrite);
}

fuzz_scratch::ScratchFile& objFile() {
    static fuzz_scratch::ScratchFile file("ff_outlinefuzz_obj");
    return file;
}

}  // namespace outline_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace outline_fuzz;
    static const bool ready = [] {
        setAlertMessageHandler(quiet);
        fuzz_scratch::silenceStandardOutput();
        return true;
    }();
    (void)ready;
    {
        // What was read before a failure is exercised too. A read that ran out of lines before
        // the block's end succeeds without normalising, so only a read through the end counts
        // as settled.
        InputProfile2 outline;
        const bool whole = readMemory(data, size, outline) && endsWithBlockEnd(data, size);
        requireSettled(exerciseOutline(outline), whole);
    }
    fuzz_scratch::ScratchFile& obj = objFile();
    if (obj.assign(data, size)) {
        InputProfile2 outline;
        if (outline.appendObjFaces(obj.path()) == 0)
            requireSettled(exerciseOutline(outline), false);
        ObjDB mesh;
        OBJStateTable states;
        readOBJModel(&mesh, &states, obj.path(), nullptr);
    }
    return 0;
}
