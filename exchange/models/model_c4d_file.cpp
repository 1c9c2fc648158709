/*
 * Reads and writes the Cinema 4D chunk format: an 8-byte id and length, then a body that may hold
 * sub-chunks. Reading runs from parseC4DModel into C4DReader::run, which hands object and material
 * bodies to loops of their own; they share the cursor check in header() and the materials
 * gathered, so a link reaches only a material standing earlier in the file. Writing collects
 * materials and objects in two buffers that finish joins, materials first. Call addMaterial before
 * add, since link numbers are looked up in the names already added. Both directions mirror z, so
 * their signs must change together.
 */
#include "exchange/models/model_c4d_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/checked_reader.h"
#include "core/jpeg_codec.h"
#include "core/math_constants.h"
#include "exchange/models/iff_bytes.h"

namespace {

constexpr uint32_t kC4DObject = 0x139C;
constexpr uint32_t kC4DObjectHeader = 0x139D;
constexpr uint32_t kC4DEmpty = 0x13EC;
constexpr uint32_t kC4DVertices = 0x15E0;
constexpr uint32_t kC4DTriangles16 = 0x15E1;
constexpr uint32_t kC4DQuads16 = 0x15E2;
constexpr uint32_t kC4DTriangles32 = 0x1615;
constexpr uint32_t kC4DQuads32 = 0x1616;
constexpr uint32_t kC4DTexCoords = 0x15F2;
constexpr uint32_t kC4DPartMark = 0x15FD;
constexpr uint32_t kC4DSmoothing = 0x15EC;
constexpr uint32_t kC4DMaterialLink = 0x15F0;
constexpr uint32_t kC4DMaterial = 0x1647;
constexpr uint32_t kC4DMaterialName = 0x1648;
constexpr uint32_t kC4DColour = 0x170C;
constexpr uint32_t kC4DTransparency = 0x170E;
constexpr uint32_t kC4DSpecular = 0x1714;
constexpr size_t kPreviewBytes = 1458;

// The material preview: a 64 x 64 baseline JPEG padded by a comment segment to the size the
// format's material chunk has room for.
const std::vector<uint8_t>& preview() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> pixels(64 * 64 * 3, 160);
        std::vector<uint8_t> jpeg;
        std::vector<uint8_t> out(kPreviewBytes, 0);
        // A failed or too large picture leaves a zeroed block of the full size, so the chunk
        // lengths still hold. The 4 spare bytes are the least a comment segment takes: two for its
        // marker and two for its length.
        if (JpegCodec::compress(pixels.data(), 64, 64, 3, 64 * 3, 50, jpeg) != 0 ||
            jpeg.size() + 4 > kPreviewBytes) {
            return out;
        }
        // The length field counts itself and the text but not the marker, hence the 2 taken off. A
        // 1000-byte JPEG gives comment = 458 and a length of 456 (0x01, 0xC8); its bytes after the
        // two-byte start marker then go to offset 460 and end exactly at 1458.
        const size_t comment = kPreviewBytes - jpeg.size();  // 0xFFFE, length, text
        out[0] = 0xFF;
        out[1] = 0xD8;
        out[2] = 0xFF;
        out[3] = 0xFE;
        out[4] = static_cast<uint8_t>((comment - 2) >> 8);
        out[5] = static_cast<uint8_t>((comment - 2) & 0xFF);
        std::copy(jpeg.begin() + 2, jpeg.end(), out.begin() + 2 + static_cast<long>(comment));
        return out;
    }();
    return bytes;
}

void putHeader(IffBytes& out, uint32_t id, uint32_t length) {
    out.u32(id & 0xFFFFFF);
    out.u32(length);
}

void putVector(IffBytes& out, double x, double y, double z) {
    out.f32(x);
    out.f32(y);
    out.f32(z);
}

// The text goes out as a 16-bit byte count and then the bytes, cut at 65535 with no terminator.
// Callers that add a name's length to a chunk length clamp it the same way; otherwise the length
// would not match the body.
void putString(IffBytes& out, const std::string& text) {
    const size_t n = std::min<size_t>(text.size(), 0xFFFF);
    out.u16(static_cast<uint32_t>(n));
    out.bytes().insert(out.bytes().end(), text.begin(), text.begin() + static_cast<long>(n));
}

// A texture entry as the unpacked mesh reports it; the shared texture block's nine values.
void putChannelTail(IffBytes& out) {
    // The tail is 50 bytes: 2 + 4 + 4 + 12 + 4 + 16 + 4 + 4. The 66 of the colour chunk and the 78
    // of the specular chunk in addMaterial include it.
    out.u16(0);  // empty texture name
    out.f32(0);
    out.u32(2);
    putVector(out, 0.5, 0.5, 0.5);
    out.u32(0xFFFFFFFFu);
    for (int k = 0; k < 4; ++k)
        out.u32(0);
    out.u32(1);
    out.u32(0);
}

class C4DReader {
  public:
    C4DReader(const uint8_t* data, size_t size, ReadBudget& budget)
        : r_(data, size), budget_(budget) {}
    bool run(ModelC4D& model);
    const CheckedReader& reader() const { return r_; }

  private:
    // The bits are copied with memcpy, as a pointer cast would break aliasing rules. Infinity and
    // NaN turn into 0, so no coordinate, colour or axis read here carries them into the model.
    float f32(uint64_t at) const {
        const uint32_t bits = r_.u32Or0(at);
        float f = 0.0f;
        std::memcpy(&f, &bits, 4);
        return std::isfinite(f) ? f : 0.0f;
    }
    Vector3 vec(uint64_t at) const { return {f32(at), f32(at + 4), f32(at + 8)}; }
    // Reads a counted string that must lie inside end, and sets after to the byte behind it. at >
    // end is tested first because end - at would wrap. With 10 bytes left a count of 8 fits; a
    // count of 9 gives an empty string and after = end, so that fields expected behind the string
    // fail their own bounds test.
    std::string str(uint64_t at, uint64_t end, uint64_t& after) const {
        const uint64_t n = r_.u16Or0(at);
        if (at > end || end - at < 2 || n > end - at - 2) {
            after = end;
            return {};
        }
        after = at + 2 + n;
        return std::string(reinterpret_cast<const char*>(r_.data() + at + 2), n);
    }
    // The chunk header at `at` inside end: its id and body end. False at the end marker (done
    // true) or, with the failure kept, for a header or body that runs past end: the file is cut
    // short or a length is damaged.
    bool header(uint64_t at, uint64_t end, uint32_t& id, uint64_t& bodyEnd, bool& done) {
        done = false;
        const bool top = end == r_.size();
        // The end marker too needs its full 8 bytes, so this test comes before the id is looked
        // at. It also keeps the subtraction of 8 below from wrapping.
        if (at > end || end - at < 8) {
            r_.fail(at, top ? "an 8-byte chunk header or the end marker, where the file ends"
                            : "an 8-byte sub-chunk header or the end marker, where its chunk ends");
            return false;
        }
        id = r_.u32Or0(at) & 0xFFFFFF;
        const uint64_t length = r_.u32Or0(at + 4);
        if (id == 0) {
            done = true;
            return false;
        }
        if (length > end - at - 8) {
            r_.fail(at, ((top ? "a chunk of " : "a sub-chunk of ") + std::to_string(length) +
                         " bytes, where " + (top ? "the file" : "its chunk") + " ends after " +
                         std::to_string(end - at - 8))
                            .c_str());
            return false;
        }
        // bodyEnd lies at least 8 bytes past at, so a loop that continues from it moves forward
        // even over empty chunks.
        bodyEnd = at + 8 + length;
        return true;
    }
    bool material(uint64_t at, uint64_t end);
    bool object(uint64_t at, uint64_t end, ModelC4D& model);

    CheckedReader r_;
    ReadBudget& budget_;
    std::vector<MaterialC4D> materials_;
};

bool C4DReader::material(uint64_t at, uint64_t end) {
    MaterialC4D material;
    material.name = "C4D material";
    double x = 0.0;
    uint32_t id = 0;
    uint64_t bodyEnd = 0;
    bool done = false;
    for (; header(at, end, id, bodyEnd, done); at = bodyEnd) {
        const uint64_t body = at + 8;
        uint64_t after = 0;
        if (id == kC4DMaterialName) {
            material.name = str(body, bodyEnd, after);
        } else if (id == kC4DColour && bodyEnd - body >= 12) {
            for (int k = 0; k < 3; ++k)
                material.colour[k] = f32(body + static_cast<uint64_t>(k) * 4);
        } else if (id == kC4DTransparency && bodyEnd - body >= 16) {
            material.transparency = f32(body + 12);
        } else if (id == kC4DSpecular) {
            // The string is read just for where it ends, because the fixed part after it moves
            // with its length. A string that overruns sets after to bodyEnd, and the test below
            // then leaves the defaults.
            str(body + 16, bodyEnd, after);
            // Past the string come 48 bytes, then the two values. In a chunk from addMaterial the
            // empty name ends at 18, so they lie at 66 and 70 of the 78 bytes.
            const uint64_t kept = after + 4 + 4 + 12 + 28;
            if (r_.fits(kept, 8) && kept + 8 <= bodyEnd) {
                x = f32(kept);
                material.amount = f32(kept + 4);
            }
        }
    }
    if (!done) return false;
    // Undoes the writer's 1 - sharpness / 200: 50 is stored as 0.75 and comes back as 50. Without
    // a specular value x stays 0 and the sharpness is 200.
    material.sharpness = (1.0 - x) * 200.0;
    materials_.push_back(material);
    return true;
}

bool C4DReader::object(uint64_t at, uint64_t end, ModelC4D& model) {
    std::vector<Vector3f> positions;
    std::vector<PieceMeshBuilder::TexPair> tex;
    std::vector<std::vector<uint32_t>> polygons;
    uint32_t materialNumber = 0;
    std::string name = "C4D object";
    Vector3 position{}, axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, origin{};
    uint32_t id = 0;
    uint64_t bodyEnd = 0;
    bool done = false;
    for (; header(at, end, id, bodyEnd, done); at = bodyEnd) {
        const uint64_t body = at + 8;
        const uint64_t length = bodyEnd - body;
        // A body under 8 bytes counts as no entries. In the branches below length - 8 then wraps
        // to a huge number, but min picks the 0.
        const uint32_t n = length >= 8 ? r_.u32Or0(body) : 0;
        if (id == kC4DVertices) {
            // Counts are checked against the chunk's own bytes.
            const uint64_t count = std::min<uint64_t>(n, (length - 8) / 12);
            if (!budget_.addPoints(static_cast<int64_t>(count))) return false;
            for (uint64_t i = 0; i < count; ++i) {
                const Vector3 p = vec(body + 8 + i * 12);
                positions.push_back(
                    {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(-p.z)});
            }
        } else if (id == kC4DTriangles16 || id == kC4DQuads16 || id == kC4DTriangles32 ||
                   id == kC4DQuads32) {
            const uint64_t corners = id == kC4DTriangles16 || id == kC4DTriangles32 ? 3 : 4;
            const uint64_t width = id == kC4DTriangles32 || id == kC4DQuads32 ? 4 : 2;
            // A 40-byte body of 16-bit quads holds (40 - 8) / (4 * 2) = 4 faces, so a count of 10
            // is cut to 4.
            const uint64_t count = std::min<uint64_t>(n, (length - 8) / (corners * width));
            if (!budget_.addPoints(static_cast<int64_t>(count * corners))) return false;
            for (uint64_t i = 0; i < count; ++i) {
                std::vector<uint32_t> polygon;
                for (uint64_t c = 0; c < corners; ++c) {
                    const uint64_t p = body + 8 + (i * corners + c) * width;
                    polygon.push_back(width == 2 ? r_.u16Or0(p) : r_.u32Or0(p));
                }
                polygons.push_back(std::move(polygon));
            }
        } else if (id == kC4DTexCoords && length >= 10) {
            // The data starts at 10, not 8, and an 8-byte body may still give a nonzero count,
            // which is why this branch asks for length >= 10 before subtracting.
            const uint64_t count = std::min<uint64_t>(n, (length - 10) / 8);
            if (!budget_.addPoints(static_cast<int64_t>(count))) return false;
            for (uint64_t i = 0; i < count; ++i)
                tex.push_back({f32(body + 10 + i * 8), f32(body + 14 + i * 8)});
        } else if (id == kC4DMaterialLink && length >= 71) {
            materialNumber = r_.u32Or0(body + 67);
        } else if (id == kC4DObjectHeader && length >= 8 + 7 * 12 + 2) {
            const auto mapped = [&](uint64_t p) {
                const Vector3 v = vec(p);
                return Vector3{v.x, v.y, -v.z};
            };
            // The fixed fields end at 92: 8 bytes, then seven vectors of 12, of which the scale at
            // 68 and the rotation at 80 are passed over. The name follows.
            position = mapped(body + 8);
            for (int k = 0; k < 2; ++k)
                axes[k] = mapped(body + 20 + static_cast<uint64_t>(k) * 12);
            const Vector3 row2 = vec(body + 44);
            // Mirroring z on both sides of a rotation flips the elements that mix z with x or y
            // and keeps the rest, so the third row negates x and y while the first two negate z.
            // Done twice it gives the first matrix back, so the writer uses the same rule.
            axes[2] = {-row2.x, -row2.y, row2.z};
            origin = mapped(body + 56);
            uint64_t after = 0;
            name = str(body + 92, bodyEnd, after);
        }
    }
    if (!done) return false;
    model.pieces.emplace_back();
    // This reference, and the mesh pointer the builder gets, last only while model.pieces does not
    // grow, so nothing may be added to it before builder.end().
    ImportedPiece& piece = model.pieces.back();
    piece.name = name;
    // Material numbers count from 1 into the file's materials; others name none.
    if (materialNumber > 0 && materialNumber <= materials_.size()) {
        piece.materialName = materials_[materialNumber - 1].name;
    }
    piece.placed = true;
    piece.world = Matrix4::fromAxes(position, axes[0], axes[1], axes[2]);
    // The vertices are written relative to the exported pivot: it is their origin now.
    piece.pivot = {};
    (void)origin;
    // Texture coordinates count whenever the object has one per vertex, before or after its
    // polygons.
    const bool withTex = !tex.empty() && tex.size() == positions.size();
    const std::vector<Vector3f> noNormals;
    PieceMeshBuilder builder(positions, tex, noNormals);
    builder.begin(&piece.mesh);
    std::vector<int> corners;
    for (const auto& polygon : polygons) {
        corners.clear();
        for (uint32_t v : polygon) {
            if (v >= positions.size()) break;  // a vertex number naming nothing drops the face
            corners.push_back(
                builder.corner(static_cast<int>(v), withTex ? static_cast<int>(v) : -1, -1));
        }
        if (corners.size() == polygon.size()) {
            piece.mesh.appendElement(GeometryInterface::kPolygon, 0,
                                     static_cast<int>(corners.size()), corners.data(), -1);
        }
    }
    builder.end();
    return true;
}

bool C4DReader::run(ModelC4D& model) {
    const uint8_t* head = r_.bytesAt(0, 16, "the 16-byte header");
    if (head == nullptr || std::memcmp(head, "MC50", 4) != 0 ||
        std::memcmp(head + 8, "DOK5", 4) != 0 || r_.u32Or0(12) < 5000) {
        return false;
    }
    // Chunks up to the end marker; a file that ends before it is cut short.
    uint64_t at = 16;
    uint32_t id = 0;
    uint64_t bodyEnd = 0;
    bool done = false;
    for (; header(at, r_.size(), id, bodyEnd, done); at = bodyEnd) {
        if ((id == kC4DObject || id == kC4DMaterial) && !budget_.addRecords()) return false;
        if (id == kC4DObject && !object(at + 8, bodyEnd, model)) return false;
        if (id == kC4DMaterial && !material(at + 8, bodyEnd)) return false;
        if (budget_.exceeded()) return false;
    }
    if (!done) return false;
    model.materials = std::move(materials_);
    return true;
}

}  // namespace

bool parseC4DModel(const uint8_t* data, size_t size, ModelC4D& model, ReadBudget& budget) {
    model = {};
    C4DReader reader(data, size, budget);
    if (!reader.run(model)) {
        model = {};
        model.failure = reader.reader().failureText();
        return false;
    }
    return true;
}

bool parseC4DModel(const uint8_t* data, size_t size, ModelC4D& model) {
    ReadBudget budget;
    return parseC4DModel(data, size, model, budget);
}

// Names decide: a second material with a known name is ignored even if its values differ. The list
// starts with "defaultMtl" at index 0, so that name is not written and the first real material
// gets index 1, the number from which links count.
void C4DModelWriter::addMaterial(const MaterialC4D& material) {
    if (std::find(materialNames_.begin(), materialNames_.end(), material.name) !=
        materialNames_.end()) {
        return;
    }
    materialNames_.push_back(material.name);
    IffBytes out;
    const auto nameLength = static_cast<uint32_t>(std::min<size_t>(material.name.size(), 0xFFFF));
    // Both lengths are sums over what follows and must change with it. 1477 = 2 (string count) +
    // 12 + 1 + 4 + 1458; 1653 = (8 + 1477) + (8 + 66) + (8 + 78) + 8 for the end marker.
    putHeader(out, kC4DMaterial, nameLength + 1653);
    putHeader(out, kC4DMaterialName, nameLength + 1477);
    putString(out, material.name);
    for (uint32_t b : {1u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u, 0u})
        out.u8(b);
    out.u8(1);
    out.u32(static_cast<uint32_t>(kPreviewBytes));
    out.bytes().insert(out.bytes().end(), preview().begin(), preview().end());
    putHeader(out, kC4DColour, 66);
    putVector(out, material.colour[0], material.colour[1], material.colour[2]);
    out.f32(1.0);
    putChannelTail(out);
    putHeader(out, kC4DSpecular, 78);
    for (int k = 0; k < 4; ++k)
        out.f32(1.0);
    putChannelTail(out);
    out.f32(1.0 - material.sharpness / 200.0);
    out.f32(material.amount);
    out.u32(0);
    putHeader(out, 0, 0);
    materials_.insert(materials_.end(), out.bytes().begin(), out.bytes().end());
}

void C4DModelWriter::object(const ExportPass& pass, const C4DPlacement& placement, int part,
                            bool first, const std::string& name, const std::string& material) {
    const PackedObjDB& mesh = *pass.mesh;
    const DynArray<int32_t>& indices = mesh.indexList();
    std::vector<int> fileIndex(static_cast<size_t>(mesh.vertexCount()), -1);
    std::vector<int> used;
    std::vector<std::array<uint32_t, 4>> quads;
    std::vector<std::array<uint32_t, 3>> triangles;
    // Gives a mesh vertex its number in this object on first use, so just the vertices of the
    // chosen polygons are written. used maps back from that number, and the vertex and texture
    // loops both follow it, which keeps them in step.
    const auto number = [&](int v) {
        int& slot = fileIndex[static_cast<size_t>(v)];
        if (slot < 0) {
            slot = static_cast<int>(used.size());
            used.push_back(v);
        }
        return static_cast<uint32_t>(slot);
    };
    for (int e = 0; e < mesh.elementCount(); ++e) {
        const PackedElement* record = mesh.elementRecord(e);
        if (record->kind != GeometryInterface::kPolygon) continue;
        if (part >= 0 ? elementPart(mesh, e) != part : record->material >= 0) continue;
        const int* c = &indices[record->first];
        // Quadrangles fanned from the first corner, a triangle for two corners left over.
        int k = 1;
        // Six corners give quads 0-1-2-3 and 0-3-4-5; five give 0-1-2-3 and the triangle 0-3-4; a
        // triangle skips the loop. Fewer than three give nothing.
        for (; k + 2 < record->count; k += 2)
            quads.push_back({number(c[0]), number(c[k]), number(c[k + 1]), number(c[k + 2])});
        if (k + 1 < record->count)
            triangles.push_back({number(c[0]), number(c[k]), number(c[k + 1])});
    }
    const auto v = static_cast<uint32_t>(used.size());
    const auto q = static_cast<uint32_t>(quads.size());
    const auto t = static_cast<uint32_t>(triangles.size());
    // One width serves quads and triangles alike, and the chunk ids tell the reader which it is.
    // With 65535 vertices the highest number is 65534, which fits 16 bits.
    const bool wide = v >= 65536;
    const auto nameLength = static_cast<uint32_t>(std::min<size_t>(name.size(), 0xFFFF));
    // The length goes out before the body, so it is summed up front. 251 is 8 for the empty chunk,
    // 102 around the name, 18 texture, 16 vertices, 20 smoothing, 79 material link and 8 end
    // marker; each vertex adds 8 + 12. A chunk added below needs its bytes, header included, added
    // here.
    uint32_t s = nameLength + 20 * v + 251;
    if (q > 0) s += (wide ? 16 : 8) * q + 16;
    if (t > 0) s += (wide ? 12 : 6) * t + 16;
    if (part >= 1) s += 16;
    IffBytes out;
    putHeader(out, kC4DObject, s);
    putHeader(out, kC4DEmpty, 0);
    putHeader(out, kC4DObjectHeader, nameLength + 94);
    // Part 0 carries the object's placement; every other part, and polygons without a part,
    // are marked as following it.
    out.u32(part != 0 ? 1 : 0);
    out.u32(4);
    const Matrix4 world = first ? placement.world : Matrix4::identity();
    // The vertices are stored relative to the origin, so the position has to be the transformed
    // origin: world * p = world * origin + axes * (p - origin).
    const Vector3 position = Matrix4::transformPoint(world, placement.origin);
    putVector(out, position.x, position.y, -position.z);
    for (unsigned row = 0; row < 3; ++row) {
        const Vector3 r = world.row(row);
        if (row < 2)
            putVector(out, r.x, r.y, -r.z);
        else
            putVector(out, -r.x, -r.y, r.z);
    }
    putVector(out, placement.origin.x, placement.origin.y, -placement.origin.z);
    putVector(out, placement.scale.x, placement.scale.y, placement.scale.z);
    putVector(out, placement.rotation.x, placement.rotation.y, -placement.rotation.z);
    putString(out, name);
    if (q > 0) {
        putHeader(out, wide ? kC4DQuads32 : kC4DQuads16, (wide ? 16 : 8) * q + 8);
        out.u32(q);
        out.u32(0);
        for (const auto& quad : quads)
            for (uint32_t c : quad)
                wide ? out.u32(c) : out.u16(c);
    }
    if (t > 0) {
        putHeader(out, wide ? kC4DTriangles32 : kC4DTriangles16, (wide ? 12 : 6) * t + 8);
        out.u32(t);
        out.u32(0);
        for (const auto& triangle : triangles)
            for (uint32_t c : triangle)
                wide ? out.u32(c) : out.u16(c);
    }
    putHeader(out, kC4DTexCoords, 10 + 8 * v);
    out.u32(v);
    out.u32(0);
    out.u8(0);
    out.u8(0);
    for (int i : used) {
        const Vector3 uv = mesh.texCoord(i);
        out.f32(uv.x);
        out.f32(uv.y);
    }
    putHeader(out, kC4DVertices, 8 + 12 * v);
    out.u32(v);
    out.u32(0);
    for (int i : used) {
        const Vector3 p = mesh.vertex(i);
        putVector(out, p.x - placement.origin.x, p.y - placement.origin.y,
                  -(p.z - placement.origin.z));
    }
    if (part >= 1) {
        putHeader(out, kC4DPartMark, 8);
        out.u32(0);
        out.u32(0);
    }
    putHeader(out, kC4DSmoothing, 12);
    out.u32(0);
    out.u32(0);
    // The smoothing angle in radians, as outside readers take it (the LightWave writer's too).
    out.f32(angle_ * kPi / 180.0);
    putHeader(out, kC4DMaterialLink, 71);
    out.u32(0);
    out.u32(0);
    for (double f : {0.0, 0.0, 0.0, 100.0, 100.0, 100.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0})
        out.f32(f);
    out.u8(1);
    out.u8(0);
    out.u8(0);
    out.u32(2);
    // 0 stays when the name is empty or was not added before, and the reader takes 0 as no
    // material. The search starts at 1 because index 0 is the name that is not written.
    uint32_t materialNumber = 0;
    for (size_t i = 1; i < materialNames_.size(); ++i)
        if (!material.empty() && materialNames_[i] == material)
            materialNumber = static_cast<uint32_t>(i);
    out.u32(materialNumber);
    putHeader(out, 0, 0);
    objects_.insert(objects_.end(), out.bytes().begin(), out.bytes().end());
}

bool C4DModelWriter::add(const ExportPass& pass, const C4DPlacement& placement,
                         const std::string partMaterials[6], bool everyPart) {
    const PartFaceCounts counts = countFacesByPart(*pass.mesh);
    const std::string frame = pass.frame >= 0 ? "-Frm" + std::to_string(pass.frame + 1) : "";
    if (!counts.anyPart()) {
        if (counts.faces[6] == 0) {
            // Skipped; the rest of the export goes on.
            std::printf("write_c4d: no geometry to export!\r\n");
            return false;
        }
        object(pass, placement, -1, true, "Lumi Export" + frame, "");
        return true;
    }
    bool first = true;
    for (int part = 0; part < 6; ++part) {
        if (counts.faces[part] == 0) continue;
        const std::string material =
            everyPart && partMaterials != nullptr ? partMaterials[part] : std::string();
        object(pass, placement, part, first,
               pass.name + frame + "-Section " + std::to_string(part + 1), material);
        first = false;
    }
    return true;
}

std::vector<uint8_t> C4DModelWriter::finish() const {
    IffBytes out;
    out.id("MC50");
    out.u32(0);
    out.id("DOK5");
    out.u32(5190);
    out.append(materials_);
    out.append(objects_);
    // The two fixed chunks are skipped by run(), which acts on objects and materials only. Their
    // lengths, 132 and 163, are the exact byte sums of the fields below, so adding or resizing a
    // field means changing them.
    putHeader(out, 2000, 132);
    for (double f : {600.0, 400.0, -600.0, 1.0, 1.0, 1.0})
        out.f32(f);
    out.u32(0x3F490FDB);
    out.u32(0xBEDF66F4);
    out.f32(0.0);
    out.f32(50.0);
    for (uint32_t u : {0u, 0u, 3u})
        out.u32(u);
    for (double f : {1.0, 0.0, 0.0, 0.0})
        out.f32(f);
    out.u32(5);
    for (uint32_t b : {0u, 0u, 0u, 0u, 0u, 1u, 1u, 0u, 0u, 0u, 1u, 1u})
        out.u8(b);
    out.u32(25);
    out.f32(0.0);
    out.f32(1.0);
    for (uint32_t u : {0u, 0u, 0u, 5u})
        out.u32(u);
    for (int k = 0; k < 5; ++k)
        for (uint32_t b : {1u, 1u, 1u, 0u})
            out.u8(b);
    putHeader(out, 4000, 163);
    for (uint32_t u : {3u, 320u, 240u, 3u, 1u, 6u, 2u, 2u, 2u, 0u, 6u, 6u, 0u, 0u, 25u})
        out.u32(u);
    out.u16(0);
    out.u16(0);
    for (uint32_t u : {0u, 3u, 0u, 0u, 0u, 0u, 0u})
        out.u32(u);
    out.u8(0);
    out.u8(1);
    out.u32(4);
    out.f32(1.0);
    for (uint32_t b : {1u, 1u, 1u, 1u, 1u, 0u, 0u, 0u, 0u})
        out.u8(b);
    for (double f : {4.0, 3.0, 1.0, 1.0, 1.0, 0.15, 0.0, 1.0, 0.0, 1.0})
        out.f32(f);
    for (uint32_t u : {0u, 36u, 3u})
        out.u32(u);
    putHeader(out, 0, 0);
    std::vector<uint8_t> bytes = out.bytes();
    // The length leaves out the 16 header bytes and goes in high byte first: 0x00012345 is stored
    // as 00 01 23 45.
    const auto length = static_cast<uint32_t>(bytes.size() - 16);
    for (int k = 0; k < 4; ++k)
        bytes[4 + static_cast<size_t>(k)] = static_cast<uint8_t>(length >> (24 - 8 * k));
    return bytes;
}
