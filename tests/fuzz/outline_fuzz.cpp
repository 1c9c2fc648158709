// Feeds arbitrary bytes to the outline readers: as the keyword lines of an input profile (read
// from a memory block), whose shapes are then edited, flattened, cut into convex pieces and
// written back; and as an OBJ file read into a mesh store and an outline.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/alert_message.h"
#include "core/mem_cmd_io.h"
#include "geometry/input_profile2.h"
#include "geometry/obj_db.h"
#include "geometry/obj_model_reader.h"
#include "geometry/poly_shape2.h"
#include "geometry/shape2_db.h"
#include "platform/memory_block.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace outline_fuzz {

void quiet(const char* /*text*/, vlWindow* /*owner*/) {}

void writeBack(InputProfile2& outline) {
    plat::MemoryBlock block;
    if (!block.allocate(256)) return;
    MemCmdIO io(nullptr);
    io.attachWrite(&block, 0);
    outline.writeObject(&io);
    io.finishWrite();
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
    writeBack(outline);
}

const std::string& scratchPath() {
    static const std::string path = fuzz_scratch::newScratchFile("/tmp/ff_outlinefuzz_XXXXXX");
    return path;
}

}  // namespace outline_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace outline_fuzz;
    static const bool ready = [] {
        setAlertMessageHandler(quiet);
        return true;
    }();
    (void)ready;
    {
        plat::MemoryBlock block;
        if (block.allocate(size == 0 ? 1 : size)) {
            if (size > 0) {
                std::memcpy(block.lock(), data, size);
                block.unlock();
            }
            MemCmdIO io(nullptr);
            io.attachRead(&block, 0);
            InputProfile2 outline;
            io.loadObject(&outline);
            exerciseOutline(outline);
        }
    }
    {
        const std::string& path = scratchPath();
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            if (size > 0) std::fwrite(data, 1, size, f);
            std::fclose(f);
            ObjDB mesh;
            readOBJModel(&mesh, nullptr, path.c_str(), nullptr);
        }
    }
    return 0;
}
