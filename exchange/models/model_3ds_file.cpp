/*
 * Reads 3DS model bytes into materials and mesh pieces, and builds such a file in memory. Reading
 * runs in two stages: a walk over the nested chunks gathers raw materials and meshes, then a build
 * step drops bad faces, splits each mesh by material and packs the vertices. Damage noticed during
 * the walk is kept in the checked reader and judged once the walk is over, so a damaged file
 * yields an empty model. Writing collects materials and objects in two separate buffers, which are
 * joined at the end with the materials first. Both directions use the same chunk ids and mirror
 * each other's axis swap.
 */
#include "exchange/models/model_3ds_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "core/checked_reader.h"

namespace {

// Chunk ids, the first two bytes of a header. They are 32 bits wide here because LittleEndian::u16
// delivers its value in a uint32_t. The smoothing, mesh matrix and specular ids serve the writer
// alone; the reader passes such chunks over.
constexpr uint32_t kMain = 0x4D4D;
constexpr uint32_t kEditor = 0x3D3D;
constexpr uint32_t kNamedObject = 0x4000;
constexpr uint32_t kTriMesh = 0x4100;
constexpr uint32_t kVertices = 0x4110;
constexpr uint32_t kFaces = 0x4120;
constexpr uint32_t kFaceMaterial = 0x4130;
constexpr uint32_t kTexCoords = 0x4140;
constexpr uint32_t kSmoothing = 0x4150;
constexpr uint32_t kMeshMatrix = 0x4160;
constexpr uint32_t kMaterial = 0xAFFF;
constexpr uint32_t kMaterialName = 0xA000;
constexpr uint32_t kDiffuse = 0xA020;
constexpr uint32_t kSpecular = 0xA030;
constexpr uint32_t kShininess = 0xA040;
constexpr uint32_t kTransparency = 0xA050;
constexpr uint32_t kColorFloat = 0x0010;
constexpr uint32_t kColor24 = 0x0011;
constexpr uint32_t kColorLinearFloat = 0x0013;
constexpr uint32_t kPercentInt = 0x0030;
constexpr uint32_t kPercentFloat = 0x0031;

// Names are read up to this many bytes.
constexpr uint64_t kMaxNameBytes = 100;

// Corners are vertex numbers as the file gives them, unchecked until build() compares them with
// the vertex count. The material is an index into the reader's material list, and 0, the first
// material, stands for a face no material list names.
struct Face {
    uint32_t corner[3];
    int material = 0;
};

// One mesh as read, before it is split by material. texCoords runs parallel to positions: entry i
// belongs to vertex i, and the list may be shorter or empty.
struct MeshRecord {
    std::string name;
    std::vector<Vector3f> positions;
    std::vector<PieceMeshBuilder::TexPair> texCoords;
    std::vector<Face> faces;
};

// Little-endian reads over the checked reader's bounds checks.
class LittleEndian {
  public:
    // Keeps a reference, so the checked reader must outlive this object.
    explicit LittleEndian(CheckedReader& reader) : r_(reader) {}
    // A read that does not fit gives 0 and returns false, so callers that ignore the result still
    // get a defined value. The bytes 34 12 give 0x1234.
    bool u16(uint64_t at, uint32_t& out) {
        const uint8_t* p = r_.bytesAt(at, 2, "a 16-bit value");
        out = p != nullptr ? static_cast<uint32_t>(p[0] | p[1] << 8) : 0;
        return p != nullptr;
    }
    bool u32(uint64_t at, uint32_t& out) {
        const uint8_t* p = r_.bytesAt(at, 4, "a 32-bit value");
        out = p != nullptr
                  ? static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                        static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24
                  : 0;
        return p != nullptr;
    }
    // The bits are copied, not converted. After a failed read they are 0, which gives 0.0f. The
    // result may be infinite or not a number, so callers test for that.
    bool f32(uint64_t at, float& out) {
        uint32_t bits = 0;
        const bool ok = u32(at, bits);
        std::memcpy(&out, &bits, 4);
        return ok;
    }

  private:
    CheckedReader& r_;
};

// Turns the bytes into a Model3DS in one use: run() checks the start, walk() and the methods below
// it fill materials_ and meshes_, and build() makes the pieces from them. The byte ranges handed
// down come from header(), which keeps a child inside its parent.
class Reader3DS {
  public:
    Reader3DS(const uint8_t* data, size_t size, ReadBudget& budget)
        : reader_(data, size), le_(reader_), budget_(budget) {}
    bool run(Model3DS& model);

  private:
    // The chunk at `at` inside [.., end): its id and its end, clipped to end. False when no
    // header fits or its length is under 6 or runs past end (the parent's walk stops there).
    bool header(uint64_t at, uint64_t end, uint32_t& id, uint64_t& chunkEnd);
    void walk(uint64_t at, uint64_t end, int depth);
    void namedObject(uint64_t at, uint64_t end, int depth);
    void triMesh(uint64_t at, uint64_t end, MeshRecord& mesh);
    void faces(uint64_t at, uint64_t end, MeshRecord& mesh);
    void material(uint64_t at, uint64_t end);
    void colour(uint64_t at, uint64_t end, float out[3]);
    double percentage(uint64_t at, uint64_t end);
    std::string name(uint64_t at, uint64_t end, uint64_t& after);
    int materialIndex(const std::string& name) const;
    bool build(Model3DS& model);

  public:
    const CheckedReader& reader() const { return reader_; }
    // The file starts as a 3DS file does: a refusal after this names where it is damaged.
    bool recognised() const { return recognised_; }

  private:
    // Must be declared before le_, which is built from a reference to it. A copied Reader3DS would
    // have an le_ still bound to the reader of the first one.
    CheckedReader reader_;
    LittleEndian le_;
    bool recognised_ = false;
    std::vector<Material3DS> materials_;
    std::unordered_map<std::string, int> materialIndex_;  // first material of each name
    std::vector<MeshRecord> meshes_;
    ReadBudget& budget_;
};

// Reaching the parent's end exactly is the normal way out of a loop and records no failure. The
// other refusals are noted in reader_, so run() can tell a finished walk from a broken one
// although both return false here.
bool Reader3DS::header(uint64_t at, uint64_t end, uint32_t& id, uint64_t& chunkEnd) {
    if (at >= end) return false;  // the parent's end
    uint32_t length = 0;
    if (end - at < 6) {
        reader_.fail(at, "a 6-byte chunk header");
        return false;
    }
    if (!le_.u16(at, id) || !le_.u32(at + 2, length)) return false;
    // A chunk that runs past its parent: the file is cut short or its lengths are damaged.
    if (length < 6 || length > end - at) {
        const bool top = end == reader_.size();
        reader_.fail(at,
                     ("a chunk of " + std::to_string(length) + " bytes, where " +
                      (top ? "the file" : "its parent") + " ends after " + std::to_string(end - at))
                         .c_str());
        return false;
    }
    chunkEnd = at + length;
    return true;
}

// Stops after the zero byte, at the end of the range or at the byte limit, and sets after to the
// position behind the last byte read. An empty range gives an empty name. The bytes are taken
// directly from data(), so end must lie within the file.
std::string Reader3DS::name(uint64_t at, uint64_t end, uint64_t& after) {
    std::string out;
    uint64_t i = at;
    while (i < end && i - at < kMaxNameBytes) {
        const char c = static_cast<char>(reader_.data()[i++]);
        if (c == '\0') break;
        out += c;
    }
    after = i;
    return out;
}

// Main and editor chunks are entered recursively, while objects and materials go to their own
// methods. Materials are stored as they are met, which matters to the meshes that follow and look
// them up by name.
void Reader3DS::walk(uint64_t at, uint64_t end, int depth) {
    // Real files nest a handful deep; the budget stops a file that would run the stack out.
    if (!budget_.noteDepth(depth)) return;
    uint32_t id = 0;
    uint64_t chunkEnd = 0;
    while (!budget_.exceeded() && header(at, end, id, chunkEnd)) {
        const uint64_t body = at + 6;
        if (id == kEditor || id == kMain)
            walk(body, chunkEnd, depth + 1);
        else if (id == kNamedObject)
            namedObject(body, chunkEnd, depth);
        else if (id == kMaterial)
            material(body, chunkEnd);
        // The keyframer and everything else is passed over by its length.
        at = chunkEnd;
    }
}

void Reader3DS::namedObject(uint64_t at, uint64_t end, int /*depth*/) {
    if (at >= end) return;
    uint64_t after = at;
    // The name has no length of its own, so the first child chunk starts wherever the name
    // stopped. For "Box" that is 4 bytes in, counting the zero.
    const std::string objectName = name(at, end, after);
    uint32_t id = 0;
    uint64_t chunkEnd = 0;
    for (uint64_t child = after; header(child, end, id, chunkEnd); child = chunkEnd) {
        if (id != kTriMesh) continue;  // lights, cameras
        if (!budget_.addRecords()) return;
        meshes_.emplace_back();
        meshes_.back().name = objectName;
        // The reference into meshes_ stays valid because nothing is added to that vector while
        // triMesh() runs.
        triMesh(child + 6, chunkEnd, meshes_.back());
    }
}

void Reader3DS::triMesh(uint64_t at, uint64_t end, MeshRecord& mesh) {
    uint32_t id = 0;
    uint64_t chunkEnd = 0;
    for (; header(at, end, id, chunkEnd); at = chunkEnd) {
        const uint64_t body = at + 6;
        uint32_t n = 0;
        if (id == kVertices) {
            // A list whose count does not fit its chunk is skipped whole, not read in part. Eight
            // vertices need 2 + 8 * 12 = 98 bytes after the header. The 64-bit product keeps the
            // sum from overflowing.
            if (!le_.u16(body, n) || !reader_.fitsItems(body + 2, n, 12) ||
                body + 2 + uint64_t{n} * 12 > chunkEnd) {
                continue;
            }
            if (!budget_.addPoints(n)) return;
            for (uint32_t i = 0; i < n; ++i) {
                float p[3];
                for (int k = 0; k < 3; ++k)
                    le_.f32(body + 2 + uint64_t{i} * 12 + static_cast<uint64_t>(k) * 4, p[k]);
                for (float& c : p)
                    c = std::isfinite(c) ? c : 0.0f;            // a damaged number is no place
                mesh.positions.push_back({p[0], p[2], -p[1]});  // Z-up file, Y-up scene
            }
        } else if (id == kTexCoords) {
            if (!le_.u16(body, n) || body + 2 + uint64_t{n} * 8 > chunkEnd) continue;
            if (!budget_.addPoints(n)) return;
            for (uint32_t i = 0; i < n; ++i) {
                float uv[2];
                le_.f32(body + 2 + uint64_t{i} * 8, uv[0]);
                le_.f32(body + 6 + uint64_t{i} * 8, uv[1]);
                mesh.texCoords.push_back({wrap3DSTexCoord(uv[0]), wrap3DSTexCoord(uv[1])});
            }
        } else if (id == kFaces) {
            faces(body, chunkEnd, mesh);
        }
        // The local axes (0x4160) and the rest are not needed.
    }
}

// Reads the face list, then the sub-chunks placed directly behind it. A face takes 8 bytes: three
// 16-bit corners and a fourth word that is not read. With 12 faces the first sub-chunk is at
// offset 2 + 96 = 98.
void Reader3DS::faces(uint64_t at, uint64_t end, MeshRecord& mesh) {
    uint32_t n = 0;
    if (!le_.u16(at, n) || at + 2 + uint64_t{n} * 8 > end) return;
    if (!budget_.addPoints(3 * int64_t{n})) return;
    // Face numbers in the material lists count from the start of this list. The offset keeps them
    // right when the mesh already holds faces from an earlier face chunk.
    const size_t base = mesh.faces.size();
    for (uint32_t i = 0; i < n; ++i) {
        Face face;
        for (int k = 0; k < 3; ++k)
            le_.u16(at + 2 + uint64_t{i} * 8 + static_cast<uint64_t>(k) * 2, face.corner[k]);
        mesh.faces.push_back(face);
    }
    uint32_t id = 0;
    uint64_t chunkEnd = 0;
    for (uint64_t child = at + 2 + uint64_t{n} * 8; header(child, end, id, chunkEnd);
         child = chunkEnd) {
        if (id != kFaceMaterial) continue;  // smoothing groups and the rest
        uint64_t after = 0;
        const int material = materialIndex(name(child + 6, chunkEnd, after));
        uint32_t k = 0;
        // Behind the name come a 16-bit count and that many face numbers. With the name "Red" the
        // count is at child + 10: 6 bytes of header and 4 of name. When two lists name the same
        // face, the later one wins.
        if (!le_.u16(after, k) || after + 2 + uint64_t{k} * 2 > chunkEnd) continue;
        for (uint32_t j = 0; j < k; ++j) {
            uint32_t face = 0;
            le_.u16(after + 2 + uint64_t{j} * 2, face);
            // A face number past this list names nothing.
            if (face < n) mesh.faces[base + face].material = material;
        }
    }
}

// Searches the materials read so far, and an unknown name gives 0, the first material. The index
// may therefore be 0 while the list is empty, which build() checks before using it.
int Reader3DS::materialIndex(const std::string& materialName) const {
    const auto found = materialIndex_.find(materialName);
    return found != materialIndex_.end() ? found->second : 0;
}

// Takes the colour from the sub-chunks, either three floats or three bytes divided by 255. When
// several are present the last one wins, and when none fits, out keeps what the caller put there.
void Reader3DS::colour(uint64_t at, uint64_t end, float out[3]) {
    uint32_t id = 0;
    uint64_t chunkEnd = 0;
    for (; header(at, end, id, chunkEnd); at = chunkEnd) {
        const uint64_t body = at + 6;
        if ((id == kColorFloat || id == kColorLinearFloat) && chunkEnd - body >= 12) {
            for (int k = 0; k < 3; ++k) {
                float c = 0.0f;
                le_.f32(body + static_cast<uint64_t>(k) * 4, c);
                out[k] = std::isfinite(c) ? c : 0.0f;
            }
        } else if (id == kColor24 && chunkEnd - body >= 3) {
            for (int k = 0; k < 3; ++k)
                out[k] =
                    static_cast<float>(reader_.data()[body + static_cast<uint64_t>(k)]) / 255.0f;
        }
    }
}

// An integer amount is in hundredths, so 45 gives 0.45, while a float is taken as it stands. The
// last usable sub-chunk wins, and without one the result is 0.
double Reader3DS::percentage(uint64_t at, uint64_t end) {
    double value = 0.0;
    uint32_t id = 0;
    uint64_t chunkEnd = 0;
    for (; header(at, end, id, chunkEnd); at = chunkEnd) {
        const uint64_t body = at + 6;
        if (id == kPercentInt && chunkEnd - body >= 2) {
            uint32_t v = 0;
            le_.u16(body, v);
            value = v / 100.0;
        } else if (id == kPercentFloat && chunkEnd - body >= 4) {
            float v = 0.0f;
            le_.f32(body, v);
            value = std::isfinite(v) ? v : 0.0;
        }
    }
    return value;
}

void Reader3DS::material(uint64_t at, uint64_t end) {
    if (!budget_.addRecords()) return;
    Material3DS record;
    uint32_t id = 0;
    uint64_t chunkEnd = 0;
    for (; header(at, end, id, chunkEnd); at = chunkEnd) {
        const uint64_t body = at + 6;
        uint64_t after = 0;
        if (id == kMaterialName)
            record.name = name(body, chunkEnd, after);
        else if (id == kDiffuse)
            colour(body, chunkEnd, record.diffuse);
        else if (id == kShininess)
            record.shininess = percentage(body, chunkEnd);
        else if (id == kTransparency)
            record.transparency = percentage(body, chunkEnd);
    }
    // emplace leaves an existing entry alone, so a repeated name still finds its first material.
    // The index is taken before the push below, when the list's size equals the new record's
    // position.
    materialIndex_.emplace(record.name, static_cast<int>(materials_.size()));
    materials_.push_back(record);
}

// Makes a piece for each run of faces with one material. A mesh left without faces gives no piece.
// Returning false can leave pieces in the model, which parse3DSModel() then clears.
bool Reader3DS::build(Model3DS& model) {
    int unnamed = 1;
    for (MeshRecord& record : meshes_) {
        // Faces naming a vertex the mesh does not have are left out.
        std::vector<Face> faces;
        faces.reserve(record.faces.size());
        // Corners are checked here and not in faces(), because the vertex list may follow the face
        // list in the file. With 8 vertices, a face naming vertex 8 is dropped.
        for (const Face& face : record.faces) {
            if (face.corner[0] < record.positions.size() &&
                face.corner[1] < record.positions.size() &&
                face.corner[2] < record.positions.size()) {
                faces.push_back(face);
            }
        }
        // Faces by material, file order kept within each: the cost follows the faces, not the
        // material list.
        std::stable_sort(faces.begin(), faces.end(),
                         [](const Face& x, const Face& y) { return x.material < y.material; });
        const std::vector<Vector3f> noNormals;
        // The builder refers to these lists, so they must live as long as it does. It is shared by
        // the mesh's pieces, but begin() starts a new piece: a vertex used by two materials is
        // packed into both.
        PieceMeshBuilder builder(record.positions, record.texCoords, noNormals);
        for (size_t from = 0; from < faces.size();) {
            const int m = faces[from].material;
            size_t to = from;
            while (to < faces.size() && faces[to].material == m)
                ++to;
            // Each material a mesh uses makes an object of its own: one face each must not
            // turn a file into more objects than the budget allows.
            if (from > 0 && !budget_.addRecords()) return false;
            model.pieces.emplace_back();
            ImportedPiece& piece = model.pieces.back();
            piece.name = record.name.empty() ? "Object " + std::to_string(unnamed) : record.name;
            // Counts named pieces too, so the number is the piece's place in the model: an unnamed
            // piece after "Box" becomes "Object 2".
            ++unnamed;
            if (static_cast<size_t>(m) < materials_.size()) {
                piece.materialName = materials_[static_cast<size_t>(m)].name;
            }
            const auto count = static_cast<int>(to - from);
            piece.mesh.reserve(0, 3 * count, count);
            builder.begin(&piece.mesh);
            for (; from < to; ++from) {
                const Face& face = faces[from];
                int corners[3];
                for (int k = 0; k < 3; ++k) {
                    const uint32_t v = face.corner[k];
                    // The format has one texture coordinate per vertex, so the vertex number
                    // serves for both lists. A vertex past the end of the texture list gets none.
                    const int t = v < record.texCoords.size() ? static_cast<int>(v) : -1;
                    corners[k] = builder.corner(static_cast<int>(v), t, -1);
                }
                piece.mesh.appendElement(GeometryInterface::kPolygon, 0, 3, corners, -1);
            }
            builder.end();
        }
    }
    model.materials = std::move(materials_);
    return true;
}

// The first id is read straight from the data, so a file of another kind is turned away before any
// failure is recorded. Setting recognised_ comes before the first header() call, so that a bad
// length there is reported as damage.
bool Reader3DS::run(Model3DS& model) {
    uint32_t id = 0;
    uint64_t chunkEnd = 0;
    // A file that does not start with a main or editor chunk is no 3DS file: nothing to report.
    if (reader_.size() < 6) return false;
    id = static_cast<uint32_t>(reader_.data()[0] | reader_.data()[1] << 8);
    if (id != kMain && id != kEditor) return false;
    recognised_ = true;
    // Only the first top-level chunk is read; its stated length may not run past the file.
    if (!header(0, reader_.size(), id, chunkEnd)) return false;
    walk(6, chunkEnd, 1);
    // The loops below walk() just stop at a bad header, so whether the walk ended well is decided
    // here. One broken chunk refuses the whole file, even if complete meshes were read before it.
    if (reader_.failed()) return false;
    return !budget_.exceeded() && build(model);
}

void putU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8 & 0xFF));
}

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

void putF32(std::vector<uint8_t>& out, double value) {
    const auto f = static_cast<float>(value);
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    putU32(out, bits);
}

void putString(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Starts a chunk; its length is patched by end().
size_t begin(std::vector<uint8_t>& out, uint32_t id) {
    const size_t at = out.size();
    putU16(out, id);
    putU32(out, 0);
    return at;
}

// The length covers the header, the contents and nested chunks, and goes into the four bytes
// behind the id. A 24-bit colour takes 6 + 3 = 9, and the chunk around it 15.
void end(std::vector<uint8_t>& out, size_t at) {
    const auto length = static_cast<uint32_t>(out.size() - at);
    for (int k = 0; k < 4; ++k)
        out[at + 2 + static_cast<size_t>(k)] = static_cast<uint8_t>(length >> (8 * k) & 0xFF);
}

}  // namespace

bool parse3DSModel(const uint8_t* data, size_t size, Model3DS& model, ReadBudget& budget) {
    model = {};
    Reader3DS reader(data, size, budget);
    if (reader.run(model)) return true;
    // Clears pieces gathered before the refusal. The failure text is set after this, or it would
    // be lost, and is left empty when the budget was the reason or the file is not a 3DS file.
    model = {};
    if (reader.recognised() && !budget.exceeded()) model.failure = reader.reader().failureText();
    return false;
}

bool parse3DSModel(const uint8_t* data, size_t size, Model3DS& model) {
    ReadBudget budget;
    return parse3DSModel(data, size, model, budget);
}

float wrap3DSTexCoord(double value) {
    // Written as a negated range test because comparisons with a value that is not a number are
    // false, so such a value also ends up here.
    if (!(value <= 1e10 && value >= -1e10)) return 0.0f;
    // Whole turns off at once: 1.0 stays 1.0, above it folds into (0, 1], below 0 into [0, 1).
    if (value > 1.0) value -= std::ceil(value - 1.0);
    if (value < 0.0) value += std::ceil(-value);
    return static_cast<float>(value);
}

namespace {

// The first n bytes of text, never half a UTF-8 character.
std::string cut3DSNameBytes(const std::string& text, size_t n) {
    if (text.size() <= n) return text;
    // text[n] is the first byte to be dropped. If it continues a character, the cut moves back to
    // that character's start: "é" after "a" occupies bytes 1 and 2, so a cut at 2 becomes 1.
    while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

}  // namespace

std::string unique3DSObjectName(const std::string& written, int frame,
                                const std::set<std::string>& taken) {
    if (taken.count(written) == 0) return written;
    // A number goes between the cut name and its frame, all within the format's 10 bytes.
    const std::string suffix = frame >= 0 ? "." + std::to_string(frame + 1) : "";
    // Relies on written ending in this very suffix, so frame must be the one given to
    // name3DSObject().
    const std::string stem = written.substr(0, written.size() - suffix.size());
    for (int n = 1;; ++n) {
        const std::string tag = "~" + std::to_string(n);
        // The room shrinks as the number grows. For "TextBloc.1" in frame 0, suffix and tag take 2
        // bytes each, leaving 6: "TextBl~1.1". The test before the subtraction keeps the unsigned
        // value from wrapping below zero.
        const size_t room = 10 > suffix.size() + tag.size() ? 10 - suffix.size() - tag.size() : 0;
        const std::string candidate = cut3DSNameBytes(stem, room) + tag + suffix;
        if (taken.count(candidate) == 0) return candidate;
    }
}

std::string name3DSObject(const std::string& name, int frame, int passCount) {
    const std::string suffix = frame >= 0 ? "." + std::to_string(frame + 1) : "";
    // Room for a dot and the digits of passCount, set aside even when no frame is given. "Cube" in
    // frame 0 of 3 becomes "Cube.1.1". "LongObject" there is cut to 8 bytes, losing its first
    // suffix, and ends as "LongObje.1".
    const size_t w = std::to_string(passCount).size() + 1;
    std::string out = name + suffix;
    if (out.size() + w > 10) {
        size_t cut = 10 - w;
        // Never half a UTF-8 character.
        while (cut > 0 && (static_cast<uint8_t>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    return out + suffix;
}

void Model3DSWriter::addMaterial(const Material3DS& material) {
    // The first material of a name is kept and later ones are ignored, whatever their values.
    if (std::find(materialNames_.begin(), materialNames_.end(), material.name) !=
        materialNames_.end()) {
        return;
    }
    materialNames_.push_back(material.name);
    std::vector<uint8_t>& out = materials_;
    const size_t chunk = begin(out, kMaterial);
    const size_t nameChunk = begin(out, kMaterialName);
    putString(out, material.name);
    end(out, nameChunk);
    // Values are clamped to 0-1 and the fraction is cut off, so 0.5 is written as 127. The
    // percentages below are cut the same way.
    const auto byte = [](double v) {
        return static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0);
    };
    const uint8_t colours[2][3] = {
        {byte(material.diffuse[0]), byte(material.diffuse[1]), byte(material.diffuse[2])},
        {255, 255, 255}};
    const uint32_t colourIds[2] = {kDiffuse, kSpecular};
    for (int k = 0; k < 2; ++k) {
        const size_t outer = begin(out, colourIds[k]);
        const size_t inner = begin(out, kColor24);
        out.insert(out.end(), colours[k], colours[k] + 3);
        end(out, inner);
        end(out, outer);
    }
    const double amounts[2] = {material.shininess, material.transparency};
    const uint32_t amountIds[2] = {kShininess, kTransparency};
    for (int k = 0; k < 2; ++k) {
        const size_t outer = begin(out, amountIds[k]);
        const size_t inner = begin(out, kPercentInt);
        putU16(out, static_cast<uint32_t>(std::clamp(amounts[k], 0.0, 1.0) * 100.0));
        end(out, inner);
        end(out, outer);
    }
    end(out, chunk);
}

// Cuts the mesh into triangles and checks the counts before touching objects_ or objectNames_, so
// a refused pass leaves the writer as it was. pass.mesh must not be null.
bool Model3DSWriter::add(const ExportPass& pass, const std::string partMaterials[6]) {
    const PackedObjDB& mesh = *pass.mesh;
    // Triangles of the polygons, fanned from each one's first corner, with their parts.
    std::vector<uint32_t> triangles;
    std::vector<int> parts;
    const DynArray<int32_t>& indices = mesh.indexList();
    for (int e = 0; e < mesh.elementCount(); ++e) {
        const PackedElement* record = mesh.elementRecord(e);
        if (record->kind != GeometryInterface::kPolygon) continue;
        // A four-corner polygon gives the triangles 0-1-2 and 0-2-3; one with fewer than three
        // corners gives none. parts gets one entry per triangle, so its size is the face count.
        for (int k = 1; k + 1 < record->count; ++k) {
            triangles.push_back(static_cast<uint32_t>(indices[record->first]));
            triangles.push_back(static_cast<uint32_t>(indices[record->first + k]));
            triangles.push_back(static_cast<uint32_t>(indices[record->first + k + 1]));
            parts.push_back(elementPart(mesh, e));
        }
    }
    // The counts are 16-bit; checked on what is written, after the cut into triangles.
    if (parts.size() >= 0xFFFF || mesh.vertexCount() >= 0xFFFF) return false;
    const auto faceCount = static_cast<uint32_t>(parts.size());
    const auto vertexCount = static_cast<uint32_t>(mesh.vertexCount());

    std::vector<uint8_t>& out = objects_;
    const size_t named = begin(out, kNamedObject);
    // Cut names can meet ("TextBlock H" and "TextBlock i"): each object keeps a name of its own.
    const std::string name = unique3DSObjectName(
        name3DSObject(pass.name, pass.frame, pass.passCount), pass.frame, objectNames_);
    objectNames_.insert(name);
    putString(out, name);
    const size_t tri = begin(out, kTriMesh);
    size_t chunk = begin(out, kVertices);
    putU16(out, vertexCount);
    for (int i = 0; i < mesh.vertexCount(); ++i) {
        // The reverse of the reader's swap: a scene point (1, 2, 3) is written as (1, -3, 2), and
        // triMesh() turns that back into (1, 2, 3).
        const Vector3 p = pass.position(i);
        putF32(out, p.x);
        putF32(out, -p.z);
        putF32(out, p.y);
    }
    end(out, chunk);
    if (mesh.texCoordCount() > 0) {
        chunk = begin(out, kTexCoords);
        putU16(out, vertexCount);
        for (int i = 0; i < mesh.vertexCount(); ++i) {
            const Vector3 t = mesh.texCoord(i);
            putF32(out, t.x);
            putF32(out, t.y);
        }
        end(out, chunk);
    }
    const size_t faceChunk = begin(out, kFaces);
    putU16(out, faceCount);
    for (uint32_t f = 0; f < faceCount; ++f) {
        for (int k = 0; k < 3; ++k)
            putU16(out, triangles[f * 3 + static_cast<uint32_t>(k)]);
        putU16(out, 0xFFFF);
    }
    for (int part = 0; part < 6; ++part) {
        // Without partMaterials the reference binds to a temporary empty string, which lives until
        // the end of this loop pass. Faces of a part without a material are listed nowhere, and
        // this reader then gives them the first material.
        const std::string& material = partMaterials != nullptr ? partMaterials[part] : "";
        const auto count = std::count(parts.begin(), parts.end(), part);
        if (count == 0 || material.empty()) continue;
        chunk = begin(out, kFaceMaterial);
        putString(out, material);
        putU16(out, static_cast<uint32_t>(count));
        for (uint32_t f = 0; f < faceCount; ++f) {
            if (parts[f] == part) putU16(out, f);
        }
        end(out, chunk);
    }
    // Still inside the face chunk, as are the material lists above: faces() looks for sub-chunks
    // behind the face list. Each face gets the same 32-bit value, so the chunk has 4 bytes per
    // face and no count.
    chunk = begin(out, kSmoothing);
    for (uint32_t f = 0; f < faceCount; ++f)
        putU32(out, 1);
    end(out, chunk);
    end(out, faceChunk);
    chunk = begin(out, kMeshMatrix);
    // Three unit axes followed by an origin at zero, so the matrix adds no change to the vertices
    // written above.
    const double axes[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (double a : axes)
        putF32(out, a);
    end(out, chunk);
    end(out, tri);
    end(out, named);
    return true;
}

// Materials go before objects because a reader that resolves names while walking, as this one
// does, must know them when it meets the face lists. The buffers are copied and stay unchanged, so
// more can be added and finish() called again.
std::vector<uint8_t> Model3DSWriter::finish() const {
    // The main chunk around the editor data: readers look for it first.
    std::vector<uint8_t> out;
    const size_t main = begin(out, kMain);
    const size_t editor = begin(out, kEditor);
    out.insert(out.end(), materials_.begin(), materials_.end());
    out.insert(out.end(), objects_.begin(), objects_.end());
    end(out, editor);
    end(out, main);
    return out;
}
