/*
 * Writes a mesh as OBJ text, holding only the entries that its elements refer to. Each element
 * that passes the filter has its indices renumbered in order of first use, and its line goes into
 * a separate body. Only after the last element is the set of used entries known, so the vertex
 * lists are then put into the text and the body is added behind them. The file is created once the
 * whole text is ready.
 */
#include "geometry/obj_model_writer.h"

#include <charconv>
#include <string>
#include <vector>

#include "core/a_file.h"
#include "core/dyn_array.h"
#include "core/dyn_string.h"
#include "geometry/element_lists.h"
#include "geometry/geometry_interface.h"
#include "geometry/obj_state_table.h"

namespace obj_model_writer_detail {

// "%f" without the locale: fixed notation, six decimals.
void appendFixed(std::string& out, double value) {
    // The largest finite double has 309 digits before the point; with sign, point and six decimals
    // that makes 317 characters.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) {
        out += "0.000000";
        return;
    }
    // to_chars writes no terminating null, so the end comes from result.ptr.
    out.append(buffer, result.ptr);
}

void appendInt(std::string& out, long long value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendTriple(std::string& out, const char* keyword, const Vector3& v) {
    out += keyword;
    out += ' ';
    appendFixed(out, v.x);
    out += ' ';
    appendFixed(out, v.y);
    out += ' ';
    appendFixed(out, v.z);
    out += '\n';
}

// Renumbering of one index list: new 1-based number per old index, 0 when unused.
struct Renumber {
    std::vector<int> number;
    std::vector<int> order;  // old indices in order of first use

    // A negative size is treated as an empty list, so use then refuses every index.
    explicit Renumber(int size) : number(static_cast<size_t>(size > 0 ? size : 0), 0) {}

    // False for an index the mesh does not hold.
    bool use(int index) {
        if (index < 0 || static_cast<size_t>(index) >= number.size()) return false;
        // Using 7, 3 and 7 again gives order {7, 3}, with number[7] = 1 and number[3] = 2. Numbers
        // start at 1 as OBJ requires, which leaves 0 free to mean unused.
        int& n = number[static_cast<size_t>(index)];
        if (n == 0) {
            order.push_back(index);
            n = static_cast<int>(order.size());
        }
        return true;
    }
    // Valid only for an index that use has accepted; there is no range check here.
    int at(int index) const { return number[static_cast<size_t>(index)]; }
};

// The element with its side lists kept only when they give one index per corner.
void readElement(const GeometryInterface& mesh, int i, ElementLists& e) {
    e.read(mesh, i);
    // Setting the count to 0 lets later code test for the list with a single comparison.
    if (e.texCount != e.count) e.texCount = 0;
    if (e.normalCount != e.count) e.normalCount = 0;
}

// A corner whose index names nothing in the mesh makes the element unwritable.
bool elementUsable(const ElementLists& e, Renumber& p, Renumber& t, Renumber& n) {
    // Besides checking, this assigns the new numbers, so it has to run before at is called for the
    // element's corners.
    for (int k = 0; k < e.count; ++k) {
        if (!p.use(e.positions[k])) return false;
        if (e.texCount != 0 && !t.use(e.texCoords[k])) return false;
        if (e.normalCount != 0 && !n.use(e.normals[k])) return false;
    }
    // Kinds outside this range are refused, which is why the writer can treat whatever is neither
    // polygon nor polyline as a point set.
    return e.count > 0 && e.kind >= GeometryInterface::kPolygon &&
           e.kind <= GeometryInterface::kPointSet;
}

void appendStateLines(std::string& out, const OBJStateTable& table, int stateIndex) {
    OBJState state;
    if (!table.stateAt(stateIndex, state)) return;
    DynArray<int> groups;
    DynString name;
    if (table.groupListAt(state.groupList, groups) && groups.count() > 0) {
        out += 'g';
        for (int k = 0; k < groups.count(); ++k) {
            // A group whose name cannot be found is left out, while the others on the line are
            // still written.
            if (!table.groupNameAt(groups[k], name)) continue;
            out += ' ';
            out += name.c_str();
        }
        out += '\n';
    }
    if (table.materialNameAt(state.material, name) && name.length() > 0) {
        out += "usemtl ";
        out += name.c_str();
        out += '\n';
    }
    out += "s ";
    if (state.smoothingGroup == 0)
        out += "off";
    else
        appendInt(out, state.smoothingGroup);
    out += '\n';
}

int writeAll(AFile& file, const std::string& text) {
    // Pieces of at most 1 MiB keep each length within the int32_t that write is given, however
    // long the text is.
    constexpr size_t kChunk = size_t{1} << 20;
    for (size_t at = 0; at < text.size(); at += kChunk) {
        const size_t n = text.size() - at < kChunk ? text.size() - at : kChunk;
        // A short write counts as a failure, just as an error does.
        if (file.write(text.data() + at, static_cast<int32_t>(n)) != static_cast<int32_t>(n))
            return -1;
    }
    return 0;
}

}  // namespace obj_model_writer_detail

int writeObjectOBJ(const GeometryInterface* mesh, const OBJStateTable* table, const char* path,
                   OBJElementFilter filter, void* filterContext) {
    using namespace obj_model_writer_detail;
    if (path == nullptr) return -1;

    std::string body;
    std::string text;
    int written = 0;
    // A null mesh is not an error: the file then holds just the comments for 0 vertices and 0
    // elements.
    if (mesh != nullptr) {
        Renumber positions(mesh->vertexCount());
        Renumber texCoords(mesh->texCoordCount());
        Renumber normals(mesh->normalCount());
        ElementLists e;
        int lastState = -1;
        // Needed because -1 can be a real material value; comparing with lastState alone would
        // skip the state lines of a first element carrying -1.
        bool haveState = false;
        for (int i = 0; i < mesh->elementCount(); ++i) {
            if (filter != nullptr && !filter(*mesh, i, filterContext)) continue;
            readElement(*mesh, i, e);
            if (!elementUsable(e, positions, texCoords, normals)) continue;
            // State lines apply to the elements after them, so a run of elements with the same
            // material needs them once. Materials 2, 2, 5, 2 produce three blocks.
            if (table != nullptr && (!haveState || e.material != lastState)) {
                appendStateLines(body, *table, e.material);
                lastState = e.material;
                haveState = true;
            }
            body += e.kind == GeometryInterface::kPolygon    ? "f"
                    : e.kind == GeometryInterface::kPolyline ? "l"
                                                             : "p";
            for (int k = 0; k < e.count; ++k) {
                body += ' ';
                appendInt(body, positions.at(e.positions[k]));
                // Corners take the form "5", "5/2", "5//3" or "5/2/3"; the empty middle field
                // keeps a normal from being read as a texture coordinate.
                if (e.texCount == 0 && e.normalCount == 0) continue;
                body += '/';
                if (e.texCount != 0) appendInt(body, texCoords.at(e.texCoords[k]));
                if (e.normalCount == 0) continue;
                body += '/';
                appendInt(body, normals.at(e.normals[k]));
            }
            body += '\n';
            ++written;
        }

        text += "# ";
        appendInt(text, static_cast<long long>(positions.order.size()));
        text += " vertices\n";
        // Entries must be written in this order, since an entry's place in the file is the number
        // the element lines use.
        for (int index : positions.order)
            appendTriple(text, "v", mesh->vertex(index));
        if (!texCoords.order.empty()) {
            text += "# ";
            appendInt(text, static_cast<long long>(texCoords.order.size()));
            text += " texture coordinates\n";
            for (int index : texCoords.order)
                appendTriple(text, "vt", mesh->texCoord(index));
        }
        if (!normals.order.empty()) {
            text += "# ";
            appendInt(text, static_cast<long long>(normals.order.size()));
            text += " normals\n";
            for (int index : normals.order)
                appendTriple(text, "vn", mesh->normal(index));
        }
    } else {
        text += "# 0 vertices\n";
    }
    text += "# ";
    appendInt(text, written);
    text += " elements\n";
    text += body;

    AFile file(path);
    if (file.create(0, 0, 0) != 0) return -1;
    if (writeAll(file, text) != 0) {
        file.close();
        return -1;
    }
    // A failure reported by close also makes the result -1, even when each write succeeded.
    return file.close() != 0 ? -1 : 0;
}
