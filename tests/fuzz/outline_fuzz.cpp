// Feeds arbitrary bytes to the outline readers: as the keyword lines of an input profile (read
// from a memory block), and as an OBJ file whose faces become the shapes of an outline
// (InputProfile2::appendObjFaces) and whose groups, materials and smoothing go through a state
// table. Every outline is then edited, flattened, cut into convex pieces and written back.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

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

// Loads the outline's lines from a memory block.
void readMemory(const void* data, size_t size, InputProfile2& outline) {
    plat::MemoryBlock block;
    if (!block.allocate(size == 0 ? 1 : size)) return;
    if (size > 0) {
        std::memcpy(block.lock(), data, size);
        block.unlock();
    }
    MemCmdIO io(nullptr);
    io.attachRead(&block, 0);
    io.loadObject(&outline);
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

void exerciseOutline(InputProfile2& outline) {
    Shape2DB adaptive;
    outline.flatten(true, true, 0.5, 30.0, &adaptive);
    Shape2DB fixed;
    outline.flattenFixed(true, true, 6, 30.0, true, &fixed);
    triangulate(adaptive);
    outline.computeAutoHandles();
    writeMemory(outline);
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
        // What was read before a failure is exercised too.
        InputProfile2 outline;
        readMemory(data, size, outline);
        exerciseOutline(outline);
    }
    fuzz_scratch::ScratchFile& obj = objFile();
    if (obj.assign(data, size)) {
        InputProfile2 outline;
        if (outline.appendObjFaces(obj.path()) == 0) exerciseOutline(outline);
        ObjDB mesh;
        OBJStateTable states;
        readOBJModel(&mesh, &states, obj.path(), nullptr);
    }
    return 0;
}
