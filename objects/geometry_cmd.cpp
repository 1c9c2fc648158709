#include "objects/geometry_cmd.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/command_io.h"
#include "core/dyn_array.h"
#include "core/vector3.h"
#include "geometry/diagnostic_print.h"
#include "geometry/packed_element.h"
#include "geometry/packed_obj_db.h"
#include "geometry/polygon_builder.h"

namespace geometry_cmd_detail {

// Buffer size (terminator included) of index tokens and of the class name after "end".
constexpr int kWordMax = 256;

GeometryCmd* self(CommandEnabler* object) {
    return static_cast<GeometryCmd*>(object);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value of the decimal digits at the start of text (0 when there are none); *end goes past
// them. False when they overflow an int: such an index can name nothing.
bool leadingIndex(const char* text, int* value, const char** end = nullptr) {
    int v = 0;
    while (isDigit(*text)) {
        const int digit = *text - '0';
        if (v > (INT_MAX - digit) / 10) return false;
        v = v * 10 + digit;
        ++text;
    }
    *value = v;
    if (end != nullptr) *end = text;
    return true;
}

// The corner count of "fn", "ln", "pn", "pfn" and "Pfn". A count the element record cannot hold
// is refused rather than wrapped.
int readCount(CommandIO* io, int* n) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    if (value < 0) return -1;
    if (value > PackedObjDB::kMaxElementCount) {
        diagnosticPrint("GeometryCmd: element of %d corners refused (at most %d)\n", value,
                        PackedObjDB::kMaxElementCount);
        return -1;
    }
    *n = value;
    return 0;
}

// Materials are stored in 16 bits: a value outside that range is malformed, not wrapped.
int readMaterial(CommandIO* io, int* material) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    if (value < INT16_MIN || value > INT16_MAX) return -1;
    *material = value;
    return 0;
}

int readVector(CommandIO* io, CommandEnabler* object, int (PackedObjDB::*add)(const Vector3&)) {
    double xyz[3] = {0.0, 0.0, 0.0};
    if (io->readVector3(xyz) != 0) return -1;
    PackedObjDB* mesh = self(object)->mesh;
    if (mesh == nullptr) return -1;
    (mesh->*add)(Vector3{xyz[0], xyz[1], xyz[2]});
    return 0;
}

int readPosition(CommandIO* io, CommandEnabler* object) {
    return readVector(io, object, &PackedObjDB::addVertex);
}
int readNormal(CommandIO* io, CommandEnabler* object) {
    return readVector(io, object, &PackedObjDB::addNormal);
}
int readTexCoord(CommandIO* io, CommandEnabler* object) {
    return readVector(io, object, &PackedObjDB::addTexCoord);
}

// One "p/t/n", "p//n", "p/t/" or "p//" corner into the builder: 0, -1 for a malformed token.
// *inRange turns false when an index names no entry of its list.
int parseCorner(const char* token, const PackedObjDB& mesh, PolygonBuilder& builder,
                bool* inRange) {
    const char* slash = std::strchr(token, '/');
    if (slash == nullptr) return -1;
    int position = 0;
    if (!leadingIndex(token, &position)) {
        *inRange = false;
        position = 0;
    }
    if (position >= mesh.stagedPositionCount()) *inRange = false;
    builder.addVertexIndex(position);
    const char* normalPart = nullptr;
    if (slash[1] == '/') {
        normalPart = slash + 2;
    } else {
        const char* second = std::strchr(slash + 1, '/');
        if (second == nullptr) return -1;
        int texCoord = 0;
        if (!leadingIndex(slash + 1, &texCoord)) *inRange = false;
        if (texCoord >= mesh.stagedTexCoordCount()) *inRange = false;
        builder.addTexCoordIndex(texCoord);
        normalPart = second + 1;
    }
    if (isDigit(*normalPart)) {
        int normal = 0;
        if (!leadingIndex(normalPart, &normal)) *inRange = false;
        if (normal >= mesh.stagedNormalCount()) *inRange = false;
        builder.addNormalIndex(normal);
    }
    return 0;
}

// The indexed element keywords. Count 0 means "read the count first".
template <int Kind, int FixedCount>
int readIndexedElement(CommandIO* io, CommandEnabler* object) {
    PackedObjDB* mesh = self(object)->mesh;
    if (mesh == nullptr) return -1;
    int n = FixedCount;
    if (FixedCount == 0 && readCount(io, &n) != 0) return -1;
    int material = 0;
    if (readMaterial(io, &material) != 0) return -1;
    PolygonBuilder builder;
    builder.init(mesh, Kind);
    builder.clear();
    builder.setMaterial(material);
    // Every corner is read even after a bad index, so that the stream stays in step; the
    // element is then rejected whole.
    bool inRange = true;
    char token[kWordMax];
    for (int k = 0; k < n; ++k) {
        if (io->readToken(token, kWordMax) != 0) return -1;
        if (parseCorner(token, *mesh, builder, &inRange) != 0) return -1;
    }
    if (!inRange) return -1;
    return builder.emit() < 0 ? -1 : 0;
}

int readPackedVertex(CommandIO* io, CommandEnabler* object) {
    double v[8] = {};
    for (double& value : v) {
        if (io->readDouble(&value) != 0) return -1;
    }
    PackedObjDB* mesh = self(object)->mesh;
    if (mesh == nullptr) return -1;
    auto f = [](double d) { return static_cast<float>(d); };
    mesh->addPackedVertex(f(v[0]), f(v[1]), f(v[2]), f(v[3]), f(v[4]), f(v[5]), f(v[6]), f(v[7]));
    return 0;
}

// The packed polygon keywords; Full reads both materials and both flags. Every index must name
// an existing packed vertex, or the element is rejected and the index list left as it was.
template <int FixedCount, bool Full>
int readPackedElement(CommandIO* io, CommandEnabler* object) {
    PackedObjDB* mesh = self(object)->mesh;
    if (mesh == nullptr) return -1;
    int n = FixedCount;
    if (FixedCount == 0 && readCount(io, &n) != 0) return -1;
    int material = 0;
    if (readMaterial(io, &material) != 0) return -1;
    int secondMaterial = material;
    int cap = 0;
    int loops = 0;
    if (Full) {
        if (readMaterial(io, &secondMaterial) != 0) return -1;
        if (io->readOnOff(&cap) != 0) return -1;
        if (io->readOnOff(&loops) != 0) return -1;
    }
    // Grown as indices arrive, so a count larger than what follows costs nothing up front.
    DynArray<int32_t> run;
    bool inRange = true;
    char token[kWordMax];
    for (int k = 0; k < n; ++k) {
        if (io->readToken(token, kWordMax) != 0) return -1;
        int index = 0;
        if (!leadingIndex(token, &index) || index >= mesh->vertexCount()) inRange = false;
        run.append(index);
    }
    if (!inRange) return -1;
    DynArray<int32_t>& indices = mesh->indexList();
    PackedElement record;
    record.kind = 0;
    record.count = static_cast<uint16_t>(n);
    record.first = indices.count();
    record.material = static_cast<int16_t>(material);
    record.secondMaterial = static_cast<int16_t>(secondMaterial);
    record.tag = -1;
    record.cap = cap != 0 ? 1 : 0;
    record.severalLoops = loops != 0 ? 1 : 0;
    for (int32_t index : run)
        indices.append(index);
    if (mesh->appendElementRecord(record) < 0) {
        indices.setCount(record.first);
        return -1;
    }
    return 0;
}

int readEnd(CommandIO* io, CommandEnabler* object) {
    char word[kWordMax];
    if (io->readToken(word, kWordMax) != 0) return -1;
    if (std::strcmp(word, object->className()) != 0) return -1;
    io->popObject();
    return 0;
}

// An element the writer can use: its run lies inside the index list and names only vertices.
bool elementWritable(const PackedObjDB& mesh, const PackedElement& e) {
    const DynArray<int32_t>& indices = mesh.indexList();
    if (e.first < 0 || static_cast<int64_t>(e.first) + e.count > indices.count()) return false;
    for (int k = 0; k < e.count; ++k) {
        const int32_t v = indices[e.first + k];
        if (v < 0 || v >= mesh.vertexCount()) return false;
    }
    return true;
}

}  // namespace geometry_cmd_detail

GeometryCmd::GeometryCmd(PackedObjDB* mesh_) : mesh(mesh_) {
    registerGeometryCommands(this);
}

NameTable& GeometryCmd::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void GeometryCmd::registerGeometryCommands(GeometryCmd* cmd) {
    using namespace geometry_cmd_detail;
    constexpr int kPolygon = GeometryInterface::kPolygon;
    constexpr int kPolyline = GeometryInterface::kPolyline;
    constexpr int kPoints = GeometryInterface::kPointSet;
    cmd->registerCommand("v", readPosition);
    cmd->registerCommand("vn", readNormal);
    cmd->registerCommand("vt", readTexCoord);
    cmd->registerCommand("f3", readIndexedElement<kPolygon, 3>);
    cmd->registerCommand("f4", readIndexedElement<kPolygon, 4>);
    cmd->registerCommand("fn", readIndexedElement<kPolygon, 0>);
    cmd->registerCommand("l2", readIndexedElement<kPolyline, 2>);
    cmd->registerCommand("l3", readIndexedElement<kPolyline, 3>);
    cmd->registerCommand("l4", readIndexedElement<kPolyline, 4>);
    cmd->registerCommand("ln", readIndexedElement<kPolyline, 0>);
    cmd->registerCommand("p", readIndexedElement<kPoints, 1>);
    cmd->registerCommand("pn", readIndexedElement<kPoints, 0>);
    cmd->registerCommand("pv", readPackedVertex);
    cmd->registerCommand("pf3", readPackedElement<3, false>);
    cmd->registerCommand("pf4", readPackedElement<4, false>);
    cmd->registerCommand("pfn", readPackedElement<0, false>);
    cmd->registerCommand("Pf3", readPackedElement<3, true>);
    cmd->registerCommand("Pf4", readPackedElement<4, true>);
    cmd->registerCommand("Pfn", readPackedElement<0, true>);
    cmd->registerCommand("end", readEnd);
}

int GeometryCmd::writeCommands(CommandIO* io) {
    using namespace geometry_cmd_detail;
    if (mesh == nullptr) return 0;
    const PackedObjDB& db = *mesh;
    const DynArray<PackedVertex>& vertices = db.vertices();
    const DynArray<int32_t>& indices = db.indexList();
    const int elementCount = db.elementCount();

    // Mark the elements that can be written; a damaged run is dropped with a note.
    std::vector<char> writable(static_cast<size_t>(elementCount), 0);
    for (int i = 0; i < elementCount; ++i) {
        const PackedElement& e = *db.elementRecord(i);
        writable[static_cast<size_t>(i)] = elementWritable(db, e) ? 1 : 0;
        if (writable[static_cast<size_t>(i)] == 0)
            diagnosticPrint("GeometryCmd: element %d names indices outside the mesh, not written\n",
                            i);
    }

    // Written index of each vertex, given in order of first use by a polygon.
    std::vector<int> written(static_cast<size_t>(vertices.count()), -1);
    int writtenCount = 0;
    for (int i = 0; i < elementCount; ++i) {
        const PackedElement& e = *db.elementRecord(i);
        if (writable[static_cast<size_t>(i)] == 0 || e.kind != GeometryInterface::kPolygon)
            continue;
        for (int k = 0; k < e.count; ++k) {
            const int32_t v = indices[e.first + k];
            int& slot = written[static_cast<size_t>(v)];
            if (slot >= 0) continue;
            slot = writtenCount++;
            const PackedVertex& pv = vertices[v];
            io->printLine("pv %f %f %f %f %f %f %f %f\n", static_cast<double>(pv.x),
                          static_cast<double>(pv.y), static_cast<double>(pv.z),
                          static_cast<double>(pv.u), static_cast<double>(pv.v),
                          static_cast<double>(pv.nx), static_cast<double>(pv.ny),
                          static_cast<double>(pv.nz));
        }
    }
    io->printLine("# %d packed vertices\n", writtenCount);

    for (int i = 0; i < elementCount; ++i) {
        const PackedElement& e = *db.elementRecord(i);
        if (writable[static_cast<size_t>(i)] == 0 || e.kind != GeometryInterface::kPolygon)
            continue;
        if (e.count == 4) {
            io->formatLine("pf4");
        } else if (e.count == 3) {
            io->formatLine("pf3");
        } else {
            io->formatLine("pfn %d", static_cast<int>(e.count));
        }
        io->appendLine(" %d", static_cast<int>(e.material));
        for (int k = 0; k < e.count; ++k)
            io->appendLine(" %d", written[static_cast<size_t>(indices[e.first + k])]);
        io->appendLine("\n");
        io->writeLine();
    }

    // Polylines and point sets: one "v", "vt", "vn" triple per vertex at its first use, then the
    // element in the indexed form, so that nothing of the mesh is lost.
    std::vector<int> staged(static_cast<size_t>(vertices.count()), -1);
    int stagedCount = 0;
    for (int i = 0; i < elementCount; ++i) {
        const PackedElement& e = *db.elementRecord(i);
        if (writable[static_cast<size_t>(i)] == 0) continue;
        if (e.kind != GeometryInterface::kPolyline && e.kind != GeometryInterface::kPointSet)
            continue;
        for (int k = 0; k < e.count; ++k) {
            const int32_t v = indices[e.first + k];
            int& slot = staged[static_cast<size_t>(v)];
            if (slot >= 0) continue;
            slot = stagedCount++;
            const PackedVertex& pv = vertices[v];
            io->printLine("v %f %f %f\n", static_cast<double>(pv.x), static_cast<double>(pv.y),
                          static_cast<double>(pv.z));
            io->printLine("vt %f %f %f\n", static_cast<double>(pv.u), static_cast<double>(pv.v),
                          0.0);
            io->printLine("vn %f %f %f\n", static_cast<double>(pv.nx), static_cast<double>(pv.ny),
                          static_cast<double>(pv.nz));
        }
        io->formatLine("%s %d %d", e.kind == GeometryInterface::kPolyline ? "ln" : "pn",
                       static_cast<int>(e.count), static_cast<int>(e.material));
        for (int k = 0; k < e.count; ++k) {
            const int s = staged[static_cast<size_t>(indices[e.first + k])];
            io->appendLine(" %d/%d/%d", s, s, s);
        }
        io->appendLine("\n");
        io->writeLine();
    }

    io->printLine("# %d elements\n", elementCount);
    return 0;
}
