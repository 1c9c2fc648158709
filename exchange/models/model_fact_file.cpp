/*
 * Reads and writes a chunked binary model format built from nested FORM chunks, converting between
 * the file's z-mirrored frame and the program's own. Reading is one forward walk over the chunks:
 * each GRUP form opens a group, later chunks fill the newest group, and once the walk ends every
 * group becomes one piece. That makes chunk order matter, since faces are decoded against the
 * positions read so far. Writing goes the other way: add() appends a finished GRUP form for each
 * section, and finish() wraps the collected bytes in the outer form. Both directions share the
 * 12-byte extended numbers, the z mirror and the corner-width rule.
 */
#include "exchange/models/model_fact_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/checked_reader.h"
#include "exchange/models/iff_bytes.h"

namespace {

constexpr uint32_t kFactFlags = 0x24600007;

// S * M * S with S = diag(1, 1, -1): the same in both directions.
Matrix4 mirrorMatrixZ(const Matrix4& m) {
    // m[10] would be negated twice, by row and by column, so it keeps its sign. m[11] is left
    // alone too, so the result equals S * M * S when that entry is 0, as in a matrix without
    // perspective.
    Matrix4 r = m;
    r.m[2] = -r.m[2];
    r.m[6] = -r.m[6];
    r.m[14] = -r.m[14];
    r.m[8] = -r.m[8];
    r.m[9] = -r.m[9];
    return r;
}

void putExtended(IffBytes& out, double value) {
    uint8_t bytes[12];
    doubleToFACTExtended(value, bytes);
    out.bytes().insert(out.bytes().end(), bytes, bytes + 12);
}

void putMatrix(IffBytes& out, const Matrix4& m) {
    for (double v : m.m)
        putExtended(out, v);
}

// Four bytes, with a first. Factors are clamped to 0-1 and scaled by 255.99 before truncation, so
// 1.0 gives 255 without overflowing a byte and 0.5 gives 127.
void putQuad(IffBytes& out, double a, double r, double g, double b) {
    for (double c : {a, r, g, b})
        out.u8(static_cast<uint32_t>(std::clamp(c, 0.0, 1.0) * 255.99));
}

// Takes 32 bytes whatever the name: a length byte, then 31 bytes padded with zeros. The fixed size
// matters because the fields after it in GINF are read at fixed offsets.
void putName32(IffBytes& out, const std::string& name) {
    size_t length = std::min<size_t>(name.size(), 31);
    // Only a cut name can enter the loop. With a two-byte character at bytes 30 and 31, the cut at
    // 31 falls on its second byte, so the length drops to 30 and the whole character goes.
    while (length > 0 && length < name.size() &&
           (static_cast<uint8_t>(name[length]) & 0xC0) == 0x80) {
        --length;  // never half a UTF-8 character
    }
    out.u8(static_cast<uint32_t>(length));
    for (size_t i = 0; i < 31; ++i)
        out.u8(i < length ? static_cast<uint8_t>(name[i]) : 0);
}

float factFiniteOr0(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// What the walk has gathered for one group. Positions and normals are already in the program's
// frame, and faces hold 3 or 4 zero-based indices into positions.
struct FACTGroup {
    std::string name;
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<std::vector<int>> faces;
    Matrix4 world = Matrix4::identity();
    Vector3 pivot{};
    bool placed = false;
    int material = -1;  // into the materials
    // Counts down as later groups are taken as children; it stays 0 until a GINF sets it.
    int64_t childrenExpected = 0;
};

class FACTReader {
  public:
    FACTReader(const uint8_t* data, size_t size, ReadBudget& budget)
        : r_(data, size), budget_(budget) {}
    bool run(ModelFACT& model);
    const CheckedReader& reader() const { return r_; }

  private:
    void nameDefault() { groups_[0].name = "FACT default"; }
    float f32(uint64_t at) {
        uint32_t bits = r_.u32Or0(at);
        float f = 0.0f;
        std::memcpy(&f, &bits, 4);
        return factFiniteOr0(f);
    }
    // Zero for a number that doesn't fit in the data or isn't finite, so infinities never reach a
    // matrix or a pivot.
    double ext(uint64_t at) {
        const uint8_t* p = r_.fits(at, 12) ? r_.data() + at : nullptr;
        if (p == nullptr) return 0.0;
        const double v = factExtendedToDouble(p);
        return std::isfinite(v) ? v : 0.0;
    }
    FACTGroup& top() { return groups_.back(); }
    void newGroup();
    void info(uint64_t at, uint64_t end);
    void place(uint64_t at, uint64_t end);
    void attributes(uint64_t at, uint64_t end);
    void elements(uint64_t at, uint64_t end);

    CheckedReader r_;
    ReadBudget& budget_;
    // The default group, for chunks before the first group, stays first until the end.
    std::vector<FACTGroup> groups_ = std::vector<FACTGroup>(1);
    // Indices rather than pointers, because adding a group can move the whole vector.
    std::vector<size_t> open_;  // groups still expecting children
    int counter_ = 1;
    std::vector<Material3DS> materials_;
};

// Rebuilds the nesting from child counts alone, as the walk doesn't track where a form ends. If A
// expects 2 children, B leaves A at 1 with depth 2; C first pops the childless B, then takes A to
// 0; the next group pops C and A and stands at depth 1. The nesting serves the budget's depth
// check and isn't passed to the pieces.
void FACTReader::newGroup() {
    if (!budget_.addRecords()) return;
    while (!open_.empty() && groups_[open_.back()].childrenExpected <= 0)
        open_.pop_back();
    if (!open_.empty()) groups_[open_.back()].childrenExpected -= 1;
    groups_.emplace_back();
    groups_.back().name = "FACT group" + std::to_string(counter_++);
    open_.push_back(groups_.size() - 1);
    budget_.noteDepth(static_cast<int64_t>(open_.size()));
}

void FACTReader::info(uint64_t at, uint64_t end) {
    // 858 bytes is the full chunk as group() writes it: 40 before the name, 32 for the name, 6
    // more, four matrices of 192 and three 32-bit numbers. Passing this check is what makes the
    // direct data() reads below stay inside the chunk.
    if (end - at < 858) return;
    FACTGroup& group = top();
    const uint64_t name = at + 40;
    // The length byte can claim up to 255, but the field has room for 31 characters.
    const uint32_t length = std::min<uint32_t>(r_.data()[name], 31);
    group.name.assign(reinterpret_cast<const char*>(r_.data() + name + 1), length);
    Matrix4 world;
    // Of the four matrices only the first, the world matrix, is read; the child count follows the
    // fourth, at 78 + 4 * 192 = 846.
    for (int k = 0; k < 16; ++k)
        world.m[k] = ext(at + 78 + static_cast<uint64_t>(k) * 12);
    group.world = mirrorMatrixZ(world);
    group.placed = true;
    group.childrenExpected = r_.u32Or0(at + 78 + 4 * 192);
    if (group.childrenExpected > 1'000'000) group.childrenExpected = 0;  // a forged count
}

void FACTReader::place(uint64_t at, uint64_t end) {
    if (end - at < 144) return;
    // The pivot is the fourth to sixth of the chunk's twelve numbers, with z mirrored. group()
    // writes zeros there, so its own files come back with a pivot of 0.
    top().pivot = {ext(at + 36), ext(at + 48), -ext(at + 60)};
}

void FACTReader::attributes(uint64_t at, uint64_t end) {
    if (end - at < 58 || !budget_.addRecords()) return;
    FACTGroup& group = top();
    Material3DS material;
    // Uses the name the group has at this point, so a GINF must come before the GATR for the
    // file's name to appear here. A second GATR adds another material and the group then points to
    // that one.
    material.name = group.name + " Material";
    const uint32_t flags = r_.u16Or0(at);
    // Quads at 2, 6, 10, 18; the eighth quad at 50.
    const uint64_t colour = (flags & 7) == 0 ? at + 50 : at + 2;
    for (int k = 0; k < 3; ++k)
        material.diffuse[k] = r_.data()[colour + 1 + static_cast<uint64_t>(k)] / 255.0f;
    // The transparency quad's first byte holds the opacity.
    material.transparency = 1.0 - r_.data()[at + 18] / 255.0;
    group.material = static_cast<int>(materials_.size());
    materials_.push_back(material);
}

// Needs the group's positions to be read already: their count sets how many bytes a corner takes
// and which numbers are valid. With no positions before it, every corner is dropped and no face
// results.
void FACTReader::elements(uint64_t at, uint64_t end) {
    FACTGroup& group = top();
    const size_t n = group.positions.size();
    // Corner numbers start at 1, so the largest equals n: 255 vertices still fit one byte, 256
    // need two. The same thresholds stand in group(), and changing one side alone would make the
    // faces unreadable.
    const uint64_t width = n < 256 ? 1 : n < 65536 ? 2 : n <= 16777215 ? 3 : 4;
    while (end > at && end - at >= 2) {
        const uint32_t type = r_.u16Or0(at);
        // Records of other types carry their own length after the type, so they can be stepped
        // over. The length is compared with what remains of the chunk before it is added to at.
        if (type != 0) {
            if (end - at < 6) break;
            const uint64_t length = r_.u32Or0(at + 2);
            if (length > end - at - 6) break;
            at += 6 + length;
            continue;
        }
        // A face record is a 2-byte type, a 4-byte colour that is not read, and four corners, high
        // byte first: 14 bytes in all at a width of 2.
        if (end - at < 6 + 4 * width) break;  // a record past the chunk
        std::vector<int> face;
        for (uint64_t k = 0; k < 4; ++k) {
            uint64_t v = 0;
            for (uint64_t b = 0; b < width; ++b)
                v = v << 8 | r_.data()[at + 6 + k * width + b];
            // 0 is "no corner"; a number past the vertices names nothing.
            if (v > 0 && v <= n) face.push_back(static_cast<int>(v - 1));
        }
        at += 6 + 4 * width;
        // Dropped corners can leave a point or a line, which is no polygon. Three corners left
        // make a triangle, which is how a stored 0 in the fourth place is read.
        if (face.size() < 3) continue;
        if (!budget_.addPoints(static_cast<int64_t>(face.size()))) return;
        group.faces.push_back(std::move(face));
    }
}

bool FACTReader::run(ModelFACT& model) {
    const uint64_t size = r_.size();
    if (size < 8 || std::memcmp(r_.data(), "FORM", 4) != 0) return false;
    nameDefault();
    uint64_t at = 0;
    // Each round either steps into a form by moving just past its type, or jumps to the chunk's
    // end. The next header is expected directly at that end, with no padding byte after an odd
    // length.
    while (size > at) {
        if (budget_.exceeded()) return false;
        if (size - at < 8) {
            r_.fail(at, "an 8-byte chunk header");
            return false;
        }
        const uint8_t* id = r_.data() + at;
        const uint64_t length = r_.u32Or0(at + 4);
        const uint64_t body = at + 8;
        // Every chunk, forms too, lies inside the file: one that runs past it is cut short.
        if (length > size - body) {
            r_.fail(at, ("a " + std::string(reinterpret_cast<const char*>(id), 4) + " chunk of " +
                         std::to_string(length) + " bytes, where the file ends after " +
                         std::to_string(size - body))
                            .c_str());
            return false;
        }
        const uint64_t end = body + length;
        if (std::memcmp(id, "FORM", 4) == 0) {
            if (length < 4) {
                at = end;
                continue;
            }
            const uint8_t* type = r_.data() + body;
            // These forms are opened so that their chunks come up in the same loop; other forms,
            // such as the FHDR that finish() writes, are skipped whole.
            if (std::memcmp(type, "3DFL", 4) == 0 || std::memcmp(type, "GHDR", 4) == 0) {
                at = body + 4;  // read on inside
            } else if (std::memcmp(type, "GRUP", 4) == 0) {
                if (length > 4) newGroup();  // an empty group makes nothing
                at = body + 4;
            } else {
                at = end;
            }
            continue;
        }
        if (std::memcmp(id, "GINF", 4) == 0) {
            info(body, end);
        } else if (std::memcmp(id, "GSTR", 4) == 0) {
            place(body, end);
        } else if (std::memcmp(id, "GATR", 4) == 0) {
            attributes(body, end);
        } else if (std::memcmp(id, "CORD", 4) == 0) {
            // The budget is charged for the whole chunk before anything is stored, so a huge chunk
            // is refused before it takes memory. Bytes left over after the last full 12 are
            // ignored.
            if (!budget_.addPoints(static_cast<int64_t>(length / 12))) return false;
            for (uint64_t p = body; end - p >= 12; p += 12)
                top().positions.push_back({f32(p), f32(p + 4), -f32(p + 8)});
        } else if (std::memcmp(id, "DCOR", 4) == 0) {
            if (!budget_.addPoints(static_cast<int64_t>(length / 24))) return false;
            for (uint64_t p = body; end - p >= 24; p += 24) {
                double xyz[3];
                for (int k = 0; k < 3; ++k) {
                    // A double is stored as two 32-bit words, the high one first.
                    const uint64_t bits =
                        uint64_t{r_.u32Or0(p + 8 * k)} << 32 | r_.u32Or0(p + 8 * k + 4);
                    std::memcpy(&xyz[k], &bits, 8);
                    // The negated comparison also catches NaN. The limit lies just below the
                    // largest float, so the casts below stay in range.
                    if (!(std::fabs(xyz[k]) <= 3.0e38)) xyz[k] = 0.0;
                }
                top().positions.push_back({static_cast<float>(xyz[0]), static_cast<float>(xyz[1]),
                                           static_cast<float>(xyz[2])});
            }
        } else if (std::memcmp(id, "NVRT", 4) == 0) {
            if (!budget_.addPoints(static_cast<int64_t>(length / 12))) return false;
            for (uint64_t p = body; end - p >= 12; p += 12) {
                Vector3f n{f32(p), f32(p + 4), -f32(p + 8)};
                const float length2 = n.x * n.x + n.y * n.y + n.z * n.z;
                // A zero length, or one whose squares overflow to infinity, can't be scaled to 1.
                // A zero normal is stored instead of none, keeping normals matched to positions by
                // index.
                if (length2 > 0.0f && std::isfinite(length2)) {
                    const float s = 1.0f / std::sqrt(length2);
                    n = {n.x * s, n.y * s, n.z * s};
                } else {
                    n = {};
                }
                top().normals.push_back(n);
            }
        } else if (std::memcmp(id, "ELEM", 4) == 0) {
            elements(body, end);
        }
        at = end;
    }
    if (budget_.exceeded()) return false;
    // The default group is turned into a piece as well, even when it is empty, so piece 0 is
    // always that one and the file's first group is piece 1.
    for (const FACTGroup& group : groups_) {
        model.pieces.emplace_back();
        ImportedPiece& piece = model.pieces.back();
        piece.name = group.name;
        piece.placed = group.placed;
        piece.world = group.world;
        piece.pivot = group.pivot;
        if (group.material >= 0)
            piece.materialName = materials_[static_cast<size_t>(group.material)].name;
        // All-zero normals are a writer's "none", not normals to keep.
        bool normals = group.normals.size() == group.positions.size();
        normals = normals &&
                  std::any_of(group.normals.begin(), group.normals.end(),
                              [](const Vector3f& n) { return n.x != 0 || n.y != 0 || n.z != 0; });
        piece.fileNormals = normals;
        const std::vector<PieceMeshBuilder::TexPair> noTex;
        PieceMeshBuilder builder(group.positions, noTex, group.normals);
        piece.mesh.reserve(0, static_cast<int>(group.faces.size()) * 4,
                           static_cast<int>(group.faces.size()));
        builder.begin(&piece.mesh);
        // Four are enough: elements() stores no face with more corners.
        int corners[4];
        for (const auto& face : group.faces) {
            for (size_t k = 0; k < face.size(); ++k)
                corners[k] = builder.corner(face[k], -1, normals ? face[k] : -1);
            piece.mesh.appendElement(GeometryInterface::kPolygon, 0, static_cast<int>(face.size()),
                                     corners, -1);
        }
        builder.end();
    }
    // Moved out only now, because the loop above still takes the material names from it.
    model.materials = std::move(materials_);
    return true;
}

}  // namespace

// Layout: the 64-bit mantissa in bytes 0-7, low byte first, two zero bytes, then sign and exponent
// in bytes 10-11. For 1.0 frexp gives 0.5 and e = 1, so the mantissa is 2^63 and the exponent
// 16383: byte 7 is 0x80, byte 10 is 0xFF and byte 11 is 0x3F. NaN is stored like an infinity, and
// -0.0 loses its sign.
void doubleToFACTExtended(double value, uint8_t out[12]) {
    std::memset(out, 0, 12);
    uint32_t sign = std::signbit(value) ? 0x8000 : 0;
    uint32_t exponent = 0;
    uint64_t mantissa = 0;
    if (std::isnan(value) || std::isinf(value)) {
        exponent = 0x7FFF;
    } else if (value != 0.0) {
        int e = 0;
        const double m = std::frexp(std::fabs(value), &e);  // m in [0.5, 1)
        // Exact: m is below 1, so the result is below 2^64, and a double's 53 significant bits
        // fit. The top bit is set, as this format stores the leading 1 explicitly.
        mantissa = static_cast<uint64_t>(std::ldexp(m, 64));
        exponent = static_cast<uint32_t>(e - 1 + 16383);
    } else {
        sign = 0;
    }
    const uint32_t low = static_cast<uint32_t>(mantissa & 0xFFFFFFFFu);
    const uint32_t high = static_cast<uint32_t>(mantissa >> 32);
    const uint32_t word = sign | exponent;
    for (int k = 0; k < 4; ++k) {
        out[k] = static_cast<uint8_t>(low >> (8 * k));
        out[4 + k] = static_cast<uint8_t>(high >> (8 * k));
    }
    out[10] = static_cast<uint8_t>(word & 0xFF);
    out[11] = static_cast<uint8_t>(word >> 8);
}

double factExtendedToDouble(const uint8_t in[12]) {
    uint32_t low = 0;
    uint32_t high = 0;
    for (int k = 3; k >= 0; --k) {
        low = low << 8 | in[k];
        high = high << 8 | in[4 + k];
    }
    const uint32_t word = static_cast<uint32_t>(in[10] | in[11] << 8);
    const bool negative = (word & 0x8000) != 0;
    const int exponent = static_cast<int>(word & 0x7FFF);
    double value = 0.0;
    if (exponent == 0x7FFF) {
        value = HUGE_VAL;
    } else if (exponent != 0 || low != 0 || high != 0) {
        // The halves are scaled separately, by 2^-31 and 2^-63 relative to the exponent. For 1.0
        // the high half is 2^31 and the exponent 16383, giving 2^31 * 2^-31 = 1. A value beyond a
        // double's range becomes infinite, which ext() turns into 0.
        value = std::ldexp(static_cast<double>(high), exponent - 16383 - 31) +
                std::ldexp(static_cast<double>(low), exponent - 16383 - 63);
    }
    return negative ? -value : value;
}

bool parseFACTModel(const uint8_t* data, size_t size, ModelFACT& model, ReadBudget& budget) {
    model = {};
    FACTReader reader(data, size, budget);
    if (reader.run(model)) return true;
    // run() can fail after adding materials or pieces, so the model is cleared again to leave
    // nothing half read. The failure text is set after that, or it would be wiped too.
    model = {};
    if (!budget.exceeded()) model.failure = reader.reader().failureText();
    return false;
}

bool parseFACTModel(const uint8_t* data, size_t size, ModelFACT& model) {
    ReadBudget budget;
    return parseFACTModel(data, size, model, budget);
}

FACTModelWriter::FACTModelWriter() = default;

// Builds one complete GRUP form and appends it to groups_. Part 0-5 selects the elements of that
// part, and -1 those with no material. Each begin() is paired with a patch() once the chunk's
// content is complete, the inner chunks before the form around them.
void FACTModelWriter::group(const ExportPass& pass, const FACTPlacement& placement, int part,
                            const std::string& name, uint32_t children, bool first,
                            const Material3DS* material) {
    const PackedObjDB& mesh = *pass.mesh;
    const DynArray<int32_t>& indices = mesh.indexList();
    // Maps a mesh vertex to its place in the file, -1 while unused; used is the reverse list, in
    // order of first use. Vertices the section doesn't touch are left out.
    std::vector<int> fileIndex(static_cast<size_t>(mesh.vertexCount()), -1);
    std::vector<int> used;
    std::vector<int> elements;
    Box3 box;
    for (int e = 0; e < mesh.elementCount(); ++e) {
        const PackedElement* record = mesh.elementRecord(e);
        if (record->kind != GeometryInterface::kPolygon) continue;
        if (part >= 0 ? elementPart(mesh, e) != part : record->material >= 0) continue;
        elements.push_back(e);
        for (int c = 0; c < record->count; ++c) {
            const int v = indices[record->first + c];
            box.include(mesh.vertex(v));
            if (fileIndex[static_cast<size_t>(v)] < 0) {
                fileIndex[static_cast<size_t>(v)] = static_cast<int>(used.size());
                used.push_back(v);
            }
        }
    }
    if (used.empty()) box = Box3{0, 0, 0, 0, 0, 0};
    IffBytes out;
    const size_t grup = out.begin("FORM");
    out.id("GRUP");
    const size_t ghdr = out.begin("FORM");
    out.id("GHDR");
    size_t chunk = out.begin("GINF");
    out.u32(static_cast<uint32_t>(used.size()));
    out.u32(static_cast<uint32_t>(elements.size()));
    out.u32(0);
    // Mirroring z swaps the ends of its range: 2 to 5 becomes -5 to -2, so the minimum comes from
    // -zMax.
    for (double b : {box.xMin, box.yMin, -box.zMax, box.xMax, box.yMax, -box.zMin})
        out.f32(b);
    out.u32(kFactFlags);
    putName32(out, name);
    out.u32(0);
    out.u16(0);
    const Matrix4 w = mirrorMatrixZ(placement.world);
    const Matrix4 l = mirrorMatrixZ(placement.local);
    putMatrix(out, w);
    putMatrix(out, mirrorMatrixZ(Matrix4::transposeOf(Matrix4::inverseOf(w))));
    putMatrix(out, l);
    putMatrix(out, mirrorMatrixZ(Matrix4::transposeOf(Matrix4::inverseOf(l))));
    out.u32(children);
    out.u32(children);
    out.u32(0);
    out.patch(chunk);
    chunk = out.begin("GLNK");
    out.u16(first && part == 0 ? 0 : 9);
    const Vector3& o = placement.origin;
    const bool zero = part == 0;
    // The origin has z negated for the file's frame. Part 0 also gets its opposite right after,
    // and the opposite of -o.z is o.z, hence the plain sign there.
    const double link[24] = {0,
                             0,
                             0,
                             0,
                             0,
                             0,
                             0,
                             0,
                             0,
                             0,
                             0,
                             0,
                             o.x,
                             o.y,
                             -o.z,
                             zero ? -o.x : 0,
                             zero ? -o.y : 0,
                             zero ? o.z : 0,
                             0,
                             0,
                             0,
                             0,
                             0,
                             0};
    for (double v : link)
        putExtended(out, v);
    putMatrix(out, Matrix4::identity());
    out.u32(0xC0000001u);
    // The scale is written in one of two places: part 0 has 1 here and its scale in GSTR, while
    // other parts have it here and 1 in GSTR. Writing it in both would apply it twice for a reader
    // that combines them.
    const Vector3& s = placement.scale;
    for (double v : {zero ? 1.0 : s.x, zero ? 1.0 : s.y, zero ? 1.0 : s.z})
        putExtended(out, v);
    out.patch(chunk);
    chunk = out.begin("GSTR");
    if (zero) {
        const Vector3 t{placement.translate.x + o.x, placement.translate.y + o.y,
                        placement.translate.z + o.z};
        const Vector3& r = placement.rotationYXZ;
        // Mirroring z reverses turns about x and y and keeps turns about z, so only the first two
        // angles change sign.
        for (double v : {t.x, t.y, -t.z, 0.0, 0.0, 0.0, -r.x, -r.y, r.z, s.x, s.y, s.z})
            putExtended(out, v);
    } else {
        for (double v : {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
            putExtended(out, v);
    }
    out.patch(chunk);
    const double grey = 0.5;
    double rgb[3] = {grey, grey, grey};
    if (material != nullptr) {
        for (int k = 0; k < 3; ++k)
            rgb[k] = material->diffuse[k];
        const double shine = material->shininess;
        const double t = material->transparency;
        // Written only with a material; without one the group reads back with no material name,
        // and the faces below carry the grey.
        chunk = out.begin("GATR");
        out.u16(10);
        putQuad(out, 1, rgb[0], rgb[1], rgb[2]);
        putQuad(out, 1, 1, 1, 1);
        putQuad(out, 1, shine, shine, shine);
        out.f32(material->sharpness);
        // The opacity in the alpha byte, where readers take the transparency from.
        putQuad(out, 1.0 - t, t, t, t);
        out.f32(0);
        putQuad(out, 1, shine, shine, shine);
        putQuad(out, 0, 0, 0, 0);
        out.f32(0);
        out.f32(0);
        putQuad(out, 1, t, t, t);
        putQuad(out, 1, 1, 1, 1);
        out.f32(1);
        out.f32(1);
        out.patch(chunk);
    }
    out.patch(ghdr);
    // Positions and normals mirror z into the file's frame; texture coordinates go as they are.
    const auto vectors = [&](const char* id, double zSign, auto valueOf) {
        const size_t at = out.begin(id);
        for (int v : used) {
            const Vector3 value = valueOf(v);
            out.f32(value.x);
            out.f32(value.y);
            out.f32(zSign * value.z);
        }
        out.patch(at);
    };
    vectors("CORD", -1.0, [&](int v) { return mesh.vertex(v); });
    vectors("NVRT", -1.0,
            [&](int v) { return mesh.normalCount() > 0 ? mesh.normal(v) : Vector3{}; });
    vectors("TVRT", 1.0,
            [&](int v) { return mesh.texCoordCount() > 0 ? mesh.texCoord(v) : Vector3{}; });
    chunk = out.begin("ELEM");
    const size_t n = used.size();
    const int width = n < 256 ? 1 : n < 65536 ? 2 : n <= 16777215 ? 3 : 4;
    const auto record = [&](const int* c, int count) {
        out.u16(0);
        putQuad(out, 1, rgb[0], rgb[1], rgb[2]);
        for (int k = 0; k < 4; ++k) {
            // File numbers are fileIndex + 1, leaving 0 for the missing fourth corner of a
            // triangle. Every corner has an index, as the first loop went through the same
            // elements.
            const uint32_t v =
                k < count ? static_cast<uint32_t>(fileIndex[static_cast<size_t>(c[k])] + 1) : 0;
            for (int b = width - 1; b >= 0; --b)
                out.u8(v >> (8 * b));
        }
    };
    for (int e : elements) {
        const PackedElement* r = mesh.elementRecord(e);
        const int* c = &indices[r->first];
        // Quads fanned from the first corner, a triangle for two corners left over.
        int k = 1;
        // Five corners give the quad 0, 1, 2, 3 and then the triangle 0, 3, 4; six give the quads
        // 0, 1, 2, 3 and 0, 3, 4, 5.
        for (; k + 2 < r->count; k += 2) {
            const int quad[4] = {c[0], c[k], c[k + 1], c[k + 2]};
            record(quad, 4);
        }
        if (k + 1 < r->count) {
            const int tri[3] = {c[0], c[k], c[k + 1]};
            record(tri, 3);
        }
    }
    out.patch(chunk);
    out.patch(grup);
    groups_.insert(groups_.end(), out.bytes().begin(), out.bytes().end());
}

bool FACTModelWriter::add(const ExportPass& pass, const FACTPlacement& placement,
                          const Material3DS* const partMaterials[6], bool everyPart) {
    const PartFaceCounts counts = countFacesByPart(*pass.mesh);
    // Frames count from 0 in the pass and from 1 in names, so frame 4 gives "-Frm5"; a negative
    // frame adds nothing.
    const std::string frame = pass.frame >= 0 ? "-Frm" + std::to_string(pass.frame + 1) : "";
    if (!counts.anyPart()) {
        if (counts.faces[6] == 0) {
            std::printf("write_fact: no geometry to export!\n");
            return false;
        }
        group(pass, placement, -1, "Lumi Export" + frame, 0, true, nullptr);
        return true;
    }
    int m0 = 0;
    // Has no bound of its own: it relies on anyPart() having found a part with faces.
    while (counts.faces[m0] == 0)
        ++m0;
    // The first section with faces becomes the parent of the rest. With faces in parts 1, 3 and 4,
    // m0 is 1 and its group announces 2 children; the others follow directly and announce none.
    uint32_t children = 0;
    for (int m = m0 + 1; m < 6; ++m)
        children += counts.faces[m] > 0 ? 1 : 0;
    for (int m = m0; m < 6; ++m) {
        if (counts.faces[m] == 0) continue;
        const Material3DS* material =
            everyPart && partMaterials != nullptr ? partMaterials[m] : nullptr;
        FACTPlacement own = placement;
        // The local placement belongs to the parent section alone; the children get the identity.
        if (m != m0) own.local = Matrix4::identity();
        group(pass, own, m, pass.name + frame + "-Section " + std::to_string(m + 1),
              m == m0 ? children : 0, m == m0, material);
    }
    return true;
}

std::vector<uint8_t> FACTModelWriter::finish() const {
    IffBytes out;
    const size_t form = out.begin("FORM");
    out.id("3DFL");
    const size_t header = out.begin("FORM");
    out.id("FHDR");
    const size_t version = out.begin("TVER");
    out.u32(0);
    for (uint32_t b : {0xB6u, 0x63u, 0xF2u, 0x2Fu})
        out.u8(b);
    out.patch(version);
    out.patch(header);
    // The groups can be copied in as they are, because chunks store lengths rather than file
    // positions. groups_ stays unchanged, so more can be added and finish() called again.
    out.append(groups_);
    out.patch(form);
    return out.bytes();
}
