/*
 * Converts between LightWave object files and the program's meshes, reading both the LWOB and LWO2
 * forms and writing LWO2. The reader walks the chunks in file order, collecting points, polygons
 * and tags per layer and surfaces for the whole file, and only then turns each layer into one
 * piece per surface tag in use. The writer goes the other way: surfaces are registered first,
 * layers are appended to a buffer with tags that index those surfaces, and finish() wraps both in
 * a form. In both directions z changes sign and the corner order is reversed, and the two have to
 * stay paired or faces turn inside out. Corner counts, points and records are charged to a read
 * budget, which stops the reading once it is exceeded.
 */
#include "exchange/models/model_lwo_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>

#include "core/checked_reader.h"
#include "core/math_constants.h"
#include "exchange/models/iff_bytes.h"

namespace {

// The corner count of a polygon record: the top six bits are flags.
constexpr uint32_t kLWOCountMask = 0x3FF;

// The surface sub-chunk holding the specular level.
constexpr char kSpecularLevelId[] = {'S', 'P', 'E', 'C', '\0'};

// p has to have four readable bytes; callers check the remaining length first.
bool sameId(const uint8_t* p, const char* id) {
    return p != nullptr && std::memcmp(p, id, 4) == 0;
}

// Keeps NaN and infinity in a damaged file out of the coordinates, colours and angles.
float finiteOr0(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// What has been read for one layer. polygons and tags run in parallel, one tag for each polygon,
// and corners index points. A negative smoothing means that no angle was given.
struct LWOLayer {
    std::string name;
    bool fromLayr = false;
    double smoothing = -1.0;
    std::vector<Vector3f> points;
    std::vector<PieceMeshBuilder::TexPair> uv;  // per point once a TXUV map was read
    bool hasUV = false;
    std::vector<std::vector<int>> polygons;
    std::vector<uint32_t> tags;  // per polygon
};

// Holds the state of one parse: run() fills layers_, tags_ and surfaces_, and build() makes the
// pieces from them. The budget is kept by reference and must outlive the reader.
class LWOReader {
  public:
    LWOReader(const uint8_t* data, size_t size, ReadBudget& budget)
        : r_(data, size), budget_(budget) {}
    bool run(ModelLWO& model);

  private:
    float f32(uint64_t at) {
        uint32_t bits = 0;
        r_.u32At(at, bits, "a float");
        float f = 0.0f;
        std::memcpy(&f, &bits, 4);
        return finiteOr0(f);
    }
    // An index at `at` (2 or 4 bytes); false past end.
    bool vx(uint64_t& at, uint64_t end, uint32_t& out) {
        if (at >= end) return false;
        // A first byte of 0xFF marks the four-byte form, whose low 24 bits are the index: FF 01 00
        // 00 is 65536. Two-byte indices therefore end at 0xFEFF, which is 65279.
        if (r_.data()[at] != 0xFF) {
            if (end - at < 2) return false;
            out = r_.u16Or0(at);
            at += 2;
            return true;
        }
        if (end - at < 4) return false;
        out = r_.u32Or0(at) & 0x00FFFFFFu;
        at += 4;
        return true;
    }
    std::string s0(uint64_t& at, uint64_t end) {
        std::string out;
        while (at < end && r_.data()[at] != 0)
            out += static_cast<char>(r_.data()[at++]);
        // The string and its zero byte fill an even number of bytes: "ab" takes 3 and one pad
        // byte, "abc" takes exactly 4. The clamp covers a string that runs to the end without a
        // zero. While at is before end it always moves on, so loops over string lists come to an
        // end.
        const uint64_t bytes = out.size() + 1;
        at = std::min(end, at + 1 + (bytes % 2));
        return out;
    }
    // The reference is valid only until the next layer is added, since layers_ may then move its
    // elements.
    LWOLayer& current() {
        // Data before any layer goes to a layer of its own.
        if (layers_.empty()) layers_.emplace_back();
        return layers_.back();
    }
    void points(uint64_t at, uint64_t end);
    void polygons(uint64_t at, uint64_t end);
    void polygonTags(uint64_t at, uint64_t end);
    void uvMap(uint64_t at, uint64_t end);
    void surface(uint64_t at, uint64_t end);
    bool build(ModelLWO& model);

  public:
    const CheckedReader& reader() const { return r_; }

  private:
    CheckedReader r_;
    ReadBudget& budget_;
    bool lwo2_ = true;
    std::vector<LWOLayer> layers_;
    std::vector<std::string> tags_;
    std::vector<SurfaceLWO> surfaces_;
};

void LWOReader::points(uint64_t at, uint64_t end) {
    if (!lwo2_) {
        if (!budget_.addRecords()) return;
        layers_.emplace_back();  // every LWOB point list starts a layer
    }
    LWOLayer& layer = current();
    // The whole list is charged before the first point is stored. A remainder below 12 bytes is
    // dropped: 30 bytes give two points.
    if (end < at || !budget_.addPoints(static_cast<int64_t>((end - at) / 12))) return;
    for (; end - at >= 12; at += 12)
        layer.points.push_back({f32(at), f32(at + 4), -f32(at + 8)});
}

// Reads count-prefixed corner lists. Indices are checked against the points read so far, so the
// layer's PNTS chunk has to come before its POLS chunk.
void LWOReader::polygons(uint64_t at, uint64_t end) {
    LWOLayer& layer = current();
    if (lwo2_) at += 4;  // the polygon type: all are read as faces
    // at < end is tested first because skipping the type can carry at past the end of a tiny
    // chunk, and the unsigned difference would then wrap to a huge value.
    while (at < end && end - at >= 2) {
        // A stored 0xFC03 means three corners, with all six flag bits set.
        const uint32_t count = r_.u16Or0(at) & kLWOCountMask;
        at += 2;
        // A polygon without corners is kept as well: it counts as one.
        if (!budget_.addPoints(std::max<uint32_t>(count, 1))) return;
        std::vector<int> corners;
        bool complete = true;
        for (uint32_t c = 0; c < count; ++c) {
            uint32_t index = 0;
            if (lwo2_) {
                complete = vx(at, end, index);
            } else {
                complete = end - at >= 2;
                index = complete ? r_.u16Or0(at) : 0;
                at += complete ? 2 : 0;
            }
            if (!complete) break;
            // A corner naming no point is left out.
            if (index < layer.points.size()) corners.push_back(static_cast<int>(index));
        }
        // A polygon cut off by the end of the chunk is dropped, while those before it stay.
        if (!complete) break;
        uint32_t tag = 0;
        if (!lwo2_ && end - at >= 2) {
            const auto surface = static_cast<int16_t>(r_.u16Or0(at));
            at += 2;
            // LWOB counts surfaces from 1 and tags_ from 0, so surface 3 becomes tag 2. An LWO2
            // polygon keeps tag 0 unless a PTAG chunk sets another.
            tag = static_cast<uint16_t>(surface - 1);
            if (surface < 0 && end - at >= 2) at += 2;  // the count of detail polygons
        }
        // Corners come counter-clockwise seen from the front in the mirrored frame: reversed
        // here they face as they did when written.
        std::reverse(corners.begin(), corners.end());
        // Stored even with fewer than three corners left, because PTAG names polygons by their
        // position; build() passes over such polygons.
        layer.polygons.push_back(std::move(corners));
        layer.tags.push_back(tag);
    }
}

// Reads pairs of polygon index and tag. They apply to polygons already read, so PTAG has to follow
// POLS; a later pair for the same polygon replaces the earlier one.
void LWOReader::polygonTags(uint64_t at, uint64_t end) {
    LWOLayer& layer = current();
    at += 4;  // the tag type: every one is taken as a surface
    while (at < end) {
        uint32_t polygon = 0;
        if (!vx(at, end, polygon) || end - at < 2) break;
        const uint32_t tag = r_.u16Or0(at);
        at += 2;
        if (polygon < layer.tags.size()) layer.tags[polygon] = tag;
    }
}

void LWOReader::uvMap(uint64_t at, uint64_t end) {
    LWOLayer& layer = current();
    // Only a layer's first TXUV map is used; other map types and further maps are skipped.
    if (layer.hasUV || end - at < 6 || !sameId(r_.data() + at, "TXUV")) return;
    at += 6;  // type, dimension
    s0(at, end);
    layer.hasUV = true;
    // Sized to the points read so far, so that points the map does not mention still have an
    // entry.
    layer.uv.assign(layer.points.size(), {});
    while (at < end) {
        uint32_t point = 0;
        if (!vx(at, end, point) || end - at < 8) break;
        const float u = f32(at);
        const float v = f32(at + 4);
        at += 8;
        if (point < layer.uv.size()) layer.uv[point] = {u, v};
    }
}

// Reads the surface's name and then its sub-chunks, each a four-byte id, a 16-bit length and a
// body padded to even length. Unknown ids are stepped over by their length.
void LWOReader::surface(uint64_t at, uint64_t end) {
    if (!budget_.addRecords()) return;
    SurfaceLWO surface;
    surface.name = s0(at, end);
    if (lwo2_) s0(at, end);  // the source surface
    while (end - at >= 6) {
        const uint8_t* id = r_.data() + at;
        const uint32_t length = r_.u16Or0(at + 4);
        const uint64_t body = at + 6;
        // A sub-chunk that claims more than is left ends the loop, and the surface keeps the
        // values read up to there.
        if (length > end - body) break;
        const uint64_t next = body + length + (length % 2);
        // LWO2 stores levels as floats, LWOB as 16-bit numbers with 256 for 1.0, so 128 reads as
        // 0.5. A body too short for its number gives 0.
        const auto value = [&]() {
            if (lwo2_) return length >= 4 ? static_cast<double>(f32(body)) : 0.0;
            return length >= 2 ? r_.u16Or0(body) / 256.0 : 0.0;
        };
        if (sameId(id, "COLR")) {
            if (lwo2_ && length >= 12) {
                for (int k = 0; k < 3; ++k)
                    surface.colour[k] = f32(body + static_cast<uint64_t>(k) * 4);
            } else if (!lwo2_ && length >= 3) {
                for (int k = 0; k < 3; ++k)
                    surface.colour[k] = r_.data()[body + static_cast<uint64_t>(k)] / 255.0f;
            }
        } else if (sameId(id, "DIFF")) {
            surface.diffuse = value();
        } else if (sameId(id, kSpecularLevelId)) {
            surface.specular = value();
        } else if (sameId(id, "TRAN")) {
            surface.transparency = value();
        } else if (sameId(id, "REFL")) {
            surface.reflectivity = value();
        } else if (sameId(id, "GLOS")) {
            // Spreads the level over 2 to 200: 0 gives 2, 0.5 gives 101 and 1 gives 200.
            surface.sharpness = value() * 198.0 + 2.0;
        } else if (sameId(id, "SMAN") && length >= 4) {
            // The file holds radians, the program degrees: about 0.7854 becomes 45. The angle is
            // also left on the current layer, as the fallback for its tags whose surface has none.
            surface.smoothing = f32(body) * 180.0 / kPi;
            current().smoothing = surface.smoothing;
        }
        // The pad byte may be absent after the last sub-chunk; without the clamp at could pass end
        // and the loop's unsigned difference would wrap.
        at = std::min(end, next);
    }
    surfaces_.push_back(surface);
}

// Checks the form header, hands each chunk to its method and builds the pieces at the end. A file
// that is no LWO form returns false with no failure recorded, whereas one cut short records the
// place.
bool LWOReader::run(ModelLWO& model) {
    const uint64_t size = r_.size();
    if (size < 12 || !sameId(r_.data(), "FORM")) return false;
    if (sameId(r_.data() + 8, "LWO2"))
        lwo2_ = true;
    else if (sameId(r_.data() + 8, "LWOB"))
        lwo2_ = false;
    else
        return false;
    // The form, and every chunk in it, lies inside the file: one that runs past it is cut short.
    const uint64_t stated = r_.u32Or0(4);
    // The length counts from byte 8, so a 100-byte file can state at most 92. The size check above
    // keeps size - 8 from wrapping.
    if (stated > size - 8) {
        r_.fail(0, ("a FORM of " + std::to_string(stated) + " bytes, where the file ends after " +
                    std::to_string(size - 8))
                       .c_str());
        return false;
    }
    const uint64_t formEnd = stated + 8;
    uint64_t at = 12;
    // The comparison also ends the loop when at has passed formEnd, as after an odd last chunk
    // without its pad byte. The chunk methods return quietly when the budget runs out, so it is
    // tested here on each turn.
    while (formEnd > at && !budget_.exceeded()) {
        if (formEnd - at < 8) {
            r_.fail(at, "an 8-byte chunk header");
            return false;
        }
        const uint8_t* id = r_.data() + at;
        const uint64_t length = r_.u32Or0(at + 4);
        const uint64_t body = at + 8;
        if (length > formEnd - body) {
            r_.fail(at, ("a " + std::string(reinterpret_cast<const char*>(id), 4) + " chunk of " +
                         std::to_string(length) + " bytes, where the form ends after " +
                         std::to_string(formEnd - body))
                            .c_str());
            return false;
        }
        const uint64_t end = body + length;
        if (sameId(id, "LAYR")) {
            if (!budget_.addRecords()) break;
            layers_.emplace_back();
            LWOLayer& layer = layers_.back();
            layer.fromLayr = true;
            // The name follows 16 bytes: two 16-bit numbers and a pivot of three floats, which is
            // not read. In a shorter chunk the clamp leaves the name empty.
            uint64_t p = std::min(end, body + 16);
            layer.name = s0(p, end);
        } else if (sameId(id, "PNTS")) {
            points(body, end);
        } else if (sameId(id, "POLS")) {
            polygons(body, end);
        } else if (sameId(id, "PTAG")) {
            polygonTags(body, end);
        } else if (sameId(id, "VMAP")) {
            uvMap(body, end);
        } else if (sameId(id, "TAGS") || sameId(id, "SRFS")) {
            // A name's position in tags_ is the number that polygon tags refer to, so empty names
            // are kept and further lists are appended.
            uint64_t p = body;
            while (p < end && budget_.addRecords())
                tags_.push_back(s0(p, end));
        } else if (sameId(id, "SURF")) {
            surface(body, end);
        }
        at = body + length + (length % 2);
    }
    return !budget_.exceeded() && build(model);
}

bool LWOReader::build(ModelLWO& model) {
    int unnamed = 1;
    std::unordered_map<std::string, double> surfaceSmoothing;
    // emplace keeps the first angle when two surfaces share a name.
    for (const SurfaceLWO& surface : surfaces_)
        if (surface.smoothing >= 0.0) surfaceSmoothing.emplace(surface.name, surface.smoothing);
    for (LWOLayer& layer : layers_) {
        // A UV map read before some of the layer's points leaves those points at (0, 0).
        if (layer.hasUV) layer.uv.resize(layer.points.size());
        // Polygons by tag; a tag past the tag list belongs to no object.
        std::unordered_map<uint32_t, std::vector<size_t>> byTag;
        for (size_t p = 0; p < layer.polygons.size(); ++p) {
            if (layer.tags[p] < tags_.size() && layer.polygons[p].size() >= 3) {
                byTag[layer.tags[p]].push_back(p);
            }
        }
        // The tags in use in tag order: the cost follows the polygons, not the tag list.
        std::vector<uint32_t> usedTags;
        usedTags.reserve(byTag.size());
        for (const auto& entry : byTag)
            usedTags.push_back(entry.first);
        std::sort(usedTags.begin(), usedTags.end());
        const std::vector<Vector3f> noNormals;
        PieceMeshBuilder builder(layer.points, layer.uv, noNormals);
        for (size_t u = 0; u < usedTags.size(); ++u) {
            const uint32_t s = usedTags[u];
            const auto found = byTag.find(s);
            // Each tag a layer uses makes an object of its own.
            if (u > 0 && !budget_.addRecords()) return false;
            model.pieces.emplace_back();
            ImportedPiece& piece = model.pieces.back();
            // The number grows with every piece, named or not: after one piece from a layer "A", a
            // piece from an unnamed layer is "Object 2". Pieces of one layer with different tags
            // share its name.
            piece.name = layer.name.empty() ? "Object " + std::to_string(unnamed) : layer.name;
            ++unnamed;
            piece.materialName = tags_[s];
            // The surface's own smoothing angle where it has one, else the layer's.
            const auto own = surfaceSmoothing.find(tags_[s]);
            // One angle is pushed per piece, so smoothingAngles and pieces share their indices. It
            // stays negative when neither the surface nor the layer gave one.
            model.smoothingAngles.push_back(own != surfaceSmoothing.end() ? own->second
                                                                          : layer.smoothing);
            int triangles = 0;
            // A polygon of n corners makes n - 2 triangles, so 5 corners make 3. Polygons with
            // fewer than three corners were filtered out above, which keeps the sum from going
            // negative.
            for (size_t p : found->second)
                triangles += static_cast<int>(layer.polygons[p].size()) - 2;
            piece.mesh.reserve(0, 3 * triangles, triangles);
            // The builder is given the address of this mesh, which may move when model.pieces
            // grows, so begin() and end() enclose a single piece.
            builder.begin(&piece.mesh);
            for (size_t p : found->second) {
                const std::vector<int>& corners = layer.polygons[p];
                int tri[3];
                tri[0] = builder.corner(corners[0], layer.hasUV ? corners[0] : -1, -1);
                // A fan around the first corner: a quad 0 1 2 3 becomes 0 1 2 and 0 2 3.
                for (size_t k = 1; k + 1 < corners.size(); ++k) {
                    tri[1] = builder.corner(corners[k], layer.hasUV ? corners[k] : -1, -1);
                    tri[2] = builder.corner(corners[k + 1], layer.hasUV ? corners[k + 1] : -1, -1);
                    piece.mesh.appendElement(GeometryInterface::kPolygon, 0, 3, tri, -1);
                }
            }
            builder.end();
        }
    }
    model.surfaces = std::move(surfaces_);
    return true;
}

}  // namespace

bool parseLWOModel(const uint8_t* data, size_t size, ModelLWO& model, ReadBudget& budget) {
    model = {};
    LWOReader reader(data, size, budget);
    if (reader.run(model)) return true;
    // Pieces built before the failure are thrown away. The failure text has to be set after this,
    // or the reset would erase it; it stays empty for an exceeded budget.
    model = {};
    if (!budget.exceeded()) model.failure = reader.reader().failureText();
    return false;
}

bool parseLWOModel(const uint8_t* data, size_t size, ModelLWO& model) {
    ReadBudget budget;
    return parseLWOModel(data, size, model, budget);
}

// The first surface of a name wins. Its position becomes the tag number that layer() writes, so a
// surface has to be added before the layers that use it.
void LWOModelWriter::addSurface(const SurfaceLWO& surface) {
    for (const SurfaceLWO& s : surfaces_)
        if (s.name == surface.name) return;
    surfaces_.push_back(surface);
}

// Appends one complete layer to layers_: header, points, bounds, polygons, tags and texture map. A
// part of 0 or more selects that part's polygons, and -1 those without a material.
void LWOModelWriter::layer(const ExportPass& pass, int part, const std::string& name,
                           const std::string& surface) {
    const PackedObjDB& mesh = *pass.mesh;
    const DynArray<int32_t>& indices = mesh.indexList();
    // The vertices the layer's polygons use, in order of first use.
    std::vector<int> fileIndex(static_cast<size_t>(mesh.vertexCount()), -1);
    std::vector<int> used;
    std::vector<int> elements;
    for (int e = 0; e < mesh.elementCount(); ++e) {
        const PackedElement* record = mesh.elementRecord(e);
        if (record->kind != GeometryInterface::kPolygon || record->count < 3) continue;
        if (part >= 0 ? elementPart(mesh, e) != part : record->material >= 0) continue;
        elements.push_back(e);
        for (int c = 0; c < record->count; ++c) {
            const int v = indices[record->first + c];
            // Renumbers vertices as they appear: polygons 7 3 9 and 3 7 4 give used = 7 3 9 4, so
            // mesh vertex 3 is file point 1.
            if (fileIndex[static_cast<size_t>(v)] < 0) {
                fileIndex[static_cast<size_t>(v)] = static_cast<int>(used.size());
                used.push_back(v);
            }
        }
    }
    IffBytes out;
    // An estimate to avoid regrowth. A vertex takes 12 bytes as a point and, with a two-byte
    // index, 10 in the texture map, which makes 22.
    out.bytes().reserve(used.size() * 22 + elements.size() * 16 + 256);
    size_t chunk = out.begin("LAYR");
    out.u16(static_cast<uint32_t>(layerCount_++));
    out.u16(0);
    out.f32(pass.pivot.x);
    out.f32(pass.pivot.y);
    out.f32(-pass.pivot.z);
    out.s0(name);
    out.u16(0xFFFF);
    out.patch(chunk);
    Box3 box;
    chunk = out.begin("PNTS");
    for (int v : used) {
        const Vector3 p = pass.position(v);
        box.include(p);
        out.f32(p.x);
        out.f32(p.y);
        out.f32(-p.z);
    }
    out.patch(chunk);
    chunk = out.begin("BBOX");
    if (used.empty()) box = Box3{0, 0, 0, 0, 0, 0};
    // Negating z swaps its bounds: a range of 1 to 5 is written as -5 to -1.
    const double bounds[6] = {box.xMin, box.yMin, -box.zMax, box.xMax, box.yMax, -box.zMin};
    for (double b : bounds)
        out.f32(b);
    out.patch(chunk);
    // Polygons past the 10-bit corner count go as fans of triangles.
    const auto fileCorner = [&](const PackedElement* record, int c) {
        return static_cast<uint32_t>(fileIndex[static_cast<size_t>(indices[record->first + c])]);
    };
    uint32_t polygonCount = 0;
    chunk = out.begin("POLS");
    out.id("FACE");
    for (int e : elements) {
        const PackedElement* record = mesh.elementRecord(e);
        // Up to 1023 corners fit in one record; 1024 corners become 1022 triangles. Both branches
        // write the corners backwards to match the mirrored z.
        if (static_cast<uint32_t>(record->count) <= kLWOCountMask) {
            out.u16(record->count);
            for (int c = record->count - 1; c >= 0; --c)
                out.vx(fileCorner(record, c));
            // Counts the polygons in the file, not the mesh elements, because the PTAG loop below
            // needs an entry for each triangle of a fan as well.
            ++polygonCount;
            continue;
        }
        for (int k = 1; k + 1 < record->count; ++k) {
            out.u16(3);
            out.vx(fileCorner(record, k + 1));
            out.vx(fileCorner(record, k));
            out.vx(fileCorner(record, 0));
            ++polygonCount;
        }
    }
    out.patch(chunk);
    // No surface name gives tag 0, and a name that was not added gives 0xFFFF. Otherwise the tag
    // is the surface's position in surfaces_.
    uint32_t tag = 0;
    if (!surface.empty()) {
        tag = 0xFFFF;
        for (size_t s = 0; s < surfaces_.size(); ++s)
            if (surfaces_[s].name == surface) tag = static_cast<uint32_t>(s);
    }
    chunk = out.begin("PTAG");
    out.id("SURF");
    for (uint32_t p = 0; p < polygonCount; ++p) {
        out.vx(p);
        out.u16(tag);
    }
    out.patch(chunk);
    chunk = out.begin("VMAP");
    out.id("TXUV");
    out.u16(2);
    out.s0(name + ".UVs");
    if (mesh.texCoordCount() > 0) {
        for (size_t i = 0; i < used.size(); ++i) {
            // The coordinate is looked up by mesh vertex but written under i, its number in this
            // layer's point list.
            const Vector3 t = mesh.texCoord(used[i]);
            out.vx(static_cast<uint32_t>(i));
            out.f32(t.x);
            out.f32(t.y);
        }
    }
    out.patch(chunk);
    layers_.insert(layers_.end(), out.bytes().begin(), out.bytes().end());
}

bool LWOModelWriter::add(const ExportPass& pass, const std::string partSurfaces[6],
                         bool everyPart) {
    const PartFaceCounts counts = countFacesByPart(*pass.mesh);
    // Frames count from 0 and names from 1, so frame 0 adds "-Frm1"; a negative frame adds
    // nothing.
    const std::string frame = pass.frame >= 0 ? "-Frm" + std::to_string(pass.frame + 1) : "";
    if (!counts.anyPart()) {
        if (counts.faces[6] == 0) {
            std::printf("write_fact: no geometry to export!\n");
            return false;
        }
        layer(pass, -1, "Lumi Export" + frame, "");
        return true;
    }
    for (int part = 0; part < 6; ++part) {
        if (counts.faces[part] == 0) continue;
        const std::string surface =
            everyPart && partSurfaces != nullptr ? partSurfaces[part] : std::string();
        layer(pass, part, pass.name + frame + "-Section " + std::to_string(part + 1), surface);
    }
    return true;
}

// Assembles the file from copies, leaving the writer's own state as it is.
std::vector<uint8_t> LWOModelWriter::finish() const {
    // Layers without a surface tag their polygons 0: with no surface at all that tag would name
    // nothing and the file would read back empty, so a plain one stands in.
    std::vector<SurfaceLWO> surfaces = surfaces_;
    if (surfaces.empty() && layerCount_ > 0) surfaces.push_back({"Default"});
    IffBytes out;
    const size_t form = out.begin("FORM");
    out.id("LWO2");
    size_t chunk = out.begin("TAGS");
    // TAGS has to list the names in the order of surfaces_, since the layers already hold tags
    // that are positions in it.
    for (const SurfaceLWO& s : surfaces)
        out.s0(s.name);
    out.patch(chunk);
    out.append(layers_);
    for (const SurfaceLWO& s : surfaces) {
        chunk = out.begin("SURF");
        out.s0(s.name);
        out.s0("");
        // Writes one sub-chunk with the short length that surface() reads. The envelope flag adds
        // a 16-bit zero after the values, which says that no envelope is attached.
        const auto sub = [&](const char* id, std::initializer_list<double> values, bool envelope) {
            const size_t at = out.begin(id, true);
            for (double v : values)
                out.f32(v);
            if (envelope) out.u16(0);
            out.patch(at, true);
        };
        sub("COLR", {s.colour[0], s.colour[1], s.colour[2]}, true);
        sub("DIFF", {s.diffuse}, true);
        sub("TRAN", {s.transparency}, true);
        sub("REFL", {s.reflectivity}, true);
        sub(kSpecularLevelId, {s.specular}, true);
        sub("GLOS", {s.sharpness / 200.0}, true);
        // The smoothing angle in radians, as the format has it.
        sub("SMAN", {smoothingAngle_ * kPi / 180.0}, false);
        out.patch(chunk);
    }
    // The form is patched last because its length covers all the chunks written since begin().
    out.patch(form);
    return out.bytes();
}
