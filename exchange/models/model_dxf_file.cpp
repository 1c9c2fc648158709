/*
 * Turns DXF text into meshes and meshes into DXF text, both by way of 3DFACE entities and a fixed
 * palette of 256 colours. parseDXFModel reads the lines in pairs of group code and value, gathers
 * complete faces with their layer, and builds one piece per layer only once the whole text has
 * passed, so a refusal leaves no half-built model. DXFModelWriter keeps the text in one string:
 * the constructor opens the entities section, add appends faces and finish returns the text with
 * the section closed. The palette turns numbers into colours when reading and finds the nearest
 * number when writing.
 */
#include "exchange/models/model_dxf_file.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace {

// Indexed by the colour number itself, 1 to 256; row 0 stays zero and no lookup returns it.
struct Palette {
    float rgb[257][3] = {};
    Palette();
};

// Rounds to three decimals: 127 gives 0.498.
float keep3(double byteValue) {
    return static_cast<float>(std::round(byteValue / 255.0 * 1000.0) / 1000.0);
}

Palette::Palette() {
    const int fixed[10][3] = {{0, 0, 0},     {255, 0, 0}, {255, 255, 0}, {0, 255, 0},
                              {0, 255, 255}, {0, 0, 255}, {255, 0, 255}, {255, 255, 255},
                              {0, 0, 0},     {0, 0, 255}};
    for (int i = 1; i < 10; ++i)
        for (int k = 0; k < 3; ++k)
            rgb[i][k] = keep3(fixed[i][k]);
    // 24 hues 15 degrees apart, five brightness levels each, every level with a paler half.
    const int levels[5] = {255, 166, 127, 76, 38};
    for (int h = 0; h < 24; ++h) {
        // h = 1 gives sector 0.25, so s = 0, f = 0.25 and the hue (1, 0.25, 0). In each sector one
        // channel is full, one is empty and one rises or falls with f.
        const double sector = h / 4.0;  // 60-degree sectors
        const int s = static_cast<int>(sector);
        const double f = sector - s;
        double hue[3] = {};
        switch (s) {
            case 0:
                hue[0] = 1;
                hue[1] = f;
                break;
            case 1:
                hue[0] = 1 - f;
                hue[1] = 1;
                break;
            case 2:
                hue[1] = 1;
                hue[2] = f;
                break;
            case 3:
                hue[1] = 1 - f;
                hue[2] = 1;
                break;
            case 4:
                hue[0] = f;
                hue[2] = 1;
                break;
            default:
                hue[0] = 1;
                hue[2] = 1 - f;
                break;
        }
        for (int l = 0; l < 5; ++l) {
            // The numbers run from 10 (h = 0, l = 0) to 249 (h = 23, l = 4, the paler one).
            // Fractions are cut: for h = 1, l = 1 green is int(0.25 * 166) = 41 at 22 and (41 +
            // 166) / 2 = 103 at 23, while red is 166 at both.
            const int even = 10 + 10 * h + 2 * l;
            for (int k = 0; k < 3; ++k) {
                const int full = static_cast<int>(hue[k] * levels[l]);
                rgb[even][k] = keep3(full);
                rgb[even + 1][k] = keep3((full + levels[l]) / 2);
            }
        }
    }
    const int greys[6] = {50, 84, 118, 153, 187, 221};
    for (int g = 0; g < 6; ++g)
        for (int k = 0; k < 3; ++k)
            rgb[250 + g][k] = keep3(greys[g]);
    for (int k = 0; k < 3; ++k)
        rgb[256][k] = 1.0f;
}

const Palette& palette() {
    static const Palette table;
    return table;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The whole trimmed text has to be the number, so "12a" is refused, yet out may then already hold
// 12: use it only after true. The plus sign is taken off because from_chars does not accept one.
bool parseInt(std::string_view s, int& out) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

double parseCoordinate(std::string_view s) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0.0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The negated comparison also catches NaN, for which <= is false. Such values, and those too
    // large for a float, become 0, because the corners are narrowed to float later.
    if (r.ec != std::errc() || !(std::fabs(v) <= std::numeric_limits<float>::max())) return 0.0;
    return v;
}

// Whether the value is a decimal number as the coordinates are written.
bool isNumber(std::string_view s) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0.0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Overflow still counts as a number: 1e999 passes here and parseCoordinate then makes it 0,
    // while "12a" and an empty line fail.
    return !s.empty() && r.ec != std::errc::invalid_argument && r.ptr == s.data() + s.size();
}

// A line of the file as a message shows it: at most 40 bytes.
std::string shownLine(std::string_view line) {
    line = trimmed(line);
    return line.size() > 40 ? std::string(line.substr(0, 40)) + "..." : std::string(line);
}

struct DXFFace {
    double corner[4][3] = {};
    uint32_t seen = 0;  // one bit per coordinate: a repeated code counts once
    int layer = 0;
};

}  // namespace

bool dxfPaletteColor(int index, float rgb[3]) {
    if (index < 1 || index > 256) return false;
    for (int k = 0; k < 3; ++k)
        rgb[k] = palette().rgb[index][k];
    return true;
}

// Compares squared distances, which order the same as distances. The strict < keeps the lowest
// number on a tie: pure blue is at 5 and 9 and gives 5. The writer's grey of 0.5 gives 252, whose
// 0.463 lies closer than the 0.6 of 253.
int nearestDXFPaletteColor(const float rgb[3]) {
    float best = 400000.0f;
    int bestIndex = 1;
    for (int i = 1; i <= 256; ++i) {
        const float* c = palette().rgb[i];
        const float d = (c[0] - rgb[0]) * (c[0] - rgb[0]) + (c[1] - rgb[1]) * (c[1] - rgb[1]) +
                        (c[2] - rgb[2]) * (c[2] - rgb[2]);
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    return bestIndex;
}

// Replaces one character by one, so the length stays. Distinct names can meet: "a b" and "a.b"
// both become "a_b".
std::string sanitizeDXFLayerName(std::string name) {
    for (char& c : name) {
        if (c == ' ' || c == '\\' || c == '!' || c == '.' || c == '/' || c == '(' || c == ')' ||
            c == ',') {
            c = '_';
        }
    }
    return name;
}

bool parseDXFModel(const uint8_t* data, size_t size, ModelDXF& model) {
    ReadBudget budget;
    return parseDXFModel(data, size, model, budget);
}

bool parseDXFModel(const uint8_t* data, size_t size, ModelDXF& model, ReadBudget& budget) {
    model = {};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    // Hands out views into text rather than copies; the offsets in the failure messages are worked
    // out from their pointers. A last line without a line feed still counts, and at may then stand
    // one past the end, which the >= covers.
    const auto nextLine = [&](std::string_view& line) {
        if (at >= text.size()) return false;
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        at = end + 1;
        return true;
    };
    std::vector<std::string> layers;
    // layers, layerColourName and layerColour grow together, so one index fits all three;
    // layerIndex finds that index by name.
    std::unordered_map<std::string, int> layerIndex;
    std::vector<std::string> layerColourName;
    std::vector<std::vector<float>> layerColour;
    std::vector<DXFFace> faces;
    bool inSection = false;
    bool inEntities = false;
    bool faceOpen = false;
    DXFFace face;
    // Any group 0 ends the open face: it is kept when complete, and a face lacking coordinates
    // (or one past the budget) makes the file unreadable.
    const auto endFace = [&]() {
        if (!faceOpen) return true;
        faceOpen = false;
        // 0xFFF is twelve bits, four corners of three axes each. False covers both a missing
        // coordinate and a spent budget, so callers ask budget.exceeded() to tell them apart.
        if (face.seen != 0xFFF || !budget.addPoints(4)) return false;
        faces.push_back(face);
        return true;
    };
    // Where a damaged or cut-short file fails, for the user's message.
    const auto fail = [&](size_t where, const std::string& expected) {
        model = {};
        model.failure = "at byte " + std::to_string(where) + ": expected " + expected;
        return false;
    };
    bool sawSection = false;
    bool sawEnd = false;
    std::string_view codeLine;
    std::string_view value;
    while (nextLine(codeLine)) {
        const size_t groupAt = static_cast<size_t>(codeLine.data() - text.data());
        // A code on the last line has its value missing: an empty line at the file's end, so
        // that a message tells where the file ends.
        const bool valueRead = nextLine(value);
        if (!valueRead) value = text.substr(text.size());
        int code = -1;
        if (!parseInt(codeLine, code)) {
            // A blank line after the last pair is no damage.
            if (trimmed(codeLine).empty() && trimmed(value).empty() && at >= text.size()) break;
            // Lines come in pairs: a line lost or doubled puts values where codes belong, and
            // reading on would take coordinates from the wrong lines.
            return fail(groupAt, "a group code (a whole number) where the line reads \"" +
                                     shownLine(codeLine) + "\"");
        }
        const std::string_view v = trimmed(value);
        if (code == 0) {
            if (!endFace()) {
                if (budget.exceeded()) return false;
                return fail(groupAt, "all twelve corner coordinates of the face before it");
            }
            if (v == "EOF") sawEnd = true;
            if (!inSection) {
                if (v == "SECTION") inSection = sawSection = true;
            } else if (v == "ENDSEC") {
                inSection = false;
                inEntities = false;
            } else if (inEntities && v == "3DFACE") {
                faceOpen = true;
                face = DXFFace{};
            }
            continue;
        }
        if (code == 2) {
            if (inSection && v == "ENTITIES") inEntities = true;
            continue;
        }
        if (!(inEntities && faceOpen)) continue;
        if (code == 8) {
            const std::string name(v);
            const auto found = layerIndex.find(name);
            if (found != layerIndex.end()) {
                face.layer = found->second;
            } else {
                if (!budget.addRecords()) return false;
                face.layer = static_cast<int>(layers.size());
                layerIndex.emplace(name, face.layer);
                layers.push_back(name);
                layerColourName.emplace_back();
                layerColour.emplace_back();
            }
        } else if (code == 62) {
            int number = 0;
            float rgb[3] = {0.0f, 0.0f, 0.0f};
            if (!parseInt(v, number) || !dxfPaletteColor(number, rgb)) {
                rgb[0] = rgb[1] = rgb[2] = 0.0f;
            }
            if (layers.empty()) {  // faces before any layer name use the first layer
                layers.emplace_back("0");
                layerIndex.emplace("0", 0);
                layerColourName.emplace_back();
                layerColour.emplace_back();
            }
            // The colour belongs to the layer, not the face: the last one read wins, and it goes
            // to the layer the face has at that moment. A layer code therefore has to come before
            // the colour, as DXFModelWriter::face writes them.
            const auto layer = static_cast<size_t>(face.layer);
            layerColourName[layer] = "DXF color " + std::string(v);
            layerColour[layer] = {rgb[0], rgb[1], rgb[2]};
        } else if (code >= 10 && code <= 33 && code % 10 <= 3 && code / 10 <= 3) {
            // Tens give the axis, ones the corner: code 32 is axis 2 of corner 2, so bit 2 * 3 + 2
            // = 8. Codes such as 14 or 29 fail the remainder test.
            const int axis = code / 10 - 1;
            const int corner = code % 10;
            if (!isNumber(v)) {
                return fail(static_cast<size_t>(value.data() - text.data()),
                            "a number for group code " + std::to_string(code) +
                                (valueRead ? " where the line reads \"" + shownLine(value) + "\""
                                           : " where the file ends"));
            }
            face.corner[corner][axis] = parseCoordinate(v);
            face.seen |= 1u << (corner * 3 + axis);
        }
    }
    if (faceOpen && !endFace()) {
        if (budget.exceeded()) return false;
        return fail(text.size(), "the rest of the face; the file ends inside it");
    }
    // An empty input passes these checks and returns true with no pieces.
    if (inEntities) return fail(text.size(), "the end of the entities section (0 ENDSEC)");
    // A file of sections ends with its end-of-file group: without it the file is cut short.
    if (sawSection && !sawEnd) return fail(text.size(), "the end-of-file group (0 EOF)");
    // Faces start with layer 0, so without any layer code that entry has to be made here before it
    // is used as an index.
    if (layers.empty() && !faces.empty()) {
        layers.emplace_back("0");
        layerColourName.emplace_back();
        layerColour.emplace_back();
    }

    // One piece per layer; equal positions share one vertex.
    std::vector<std::vector<int>> facesOfLayer(layers.size());
    for (size_t i = 0; i < faces.size(); ++i)
        facesOfLayer[static_cast<size_t>(faces[i].layer)].push_back(static_cast<int>(i));
    for (size_t l = 0; l < layers.size(); ++l) {
        std::vector<Vector3f> positions;
        std::unordered_map<uint64_t, std::vector<int>> where;  // hashed place to positions
        std::vector<std::vector<int>> polygons;
        for (int faceIndex : facesOfLayer[l]) {
            const DXFFace& f = faces[static_cast<size_t>(faceIndex)];
            std::vector<int> corners;
            for (const auto& c : f.corner) {
                const Vector3f p{static_cast<float>(c[0]), static_cast<float>(c[1]),
                                 static_cast<float>(c[2])};
                uint32_t bits[3];
                std::memcpy(bits, &p, sizeof bits);
                // The key only narrows the search: different places may share one, so the
                // coordinates themselves are compared within the list.
                const uint64_t key = (uint64_t{bits[0]} * 0x9E3779B97F4A7C15ull) ^
                                     (uint64_t{bits[1]} * 0xC2B2AE3D27D4EB4Full) ^ bits[2];
                std::vector<int>& list = where[key];
                int index = -1;
                for (int candidate : list) {
                    const Vector3f& q = positions[static_cast<size_t>(candidate)];
                    if (q.x == p.x && q.y == p.y && q.z == p.z) index = candidate;
                }
                if (index < 0) {
                    index = static_cast<int>(positions.size());
                    positions.push_back(p);
                    list.push_back(index);
                }
                // A corner on the place of the one before it adds nothing (a triangle's
                // repeated fourth corner).
                if (corners.empty() || corners.back() != index) corners.push_back(index);
            }
            // Corners A, B, C, C arrive here as A, B, C. A, B, C, A loses its last one here, since
            // a polygon closes by itself. A, A, B, B leaves two and is dropped below.
            while (corners.size() > 1 && corners.back() == corners.front())
                corners.pop_back();
            if (corners.size() >= 3) polygons.push_back(std::move(corners));
        }
        model.pieces.emplace_back();
        ImportedPiece& piece = model.pieces.back();
        piece.name = layers[l];
        piece.materialName = layerColourName[l];
        // Added for each piece, so pieces and colours share their index. A layer without a colour
        // adds an empty entry, and one whose faces were all dropped still has its piece.
        model.colours.push_back(layerColour[l]);
        const std::vector<PieceMeshBuilder::TexPair> noTex;
        const std::vector<Vector3f> noNormals;
        PieceMeshBuilder builder(positions, noTex, noNormals);
        const auto polygonCount = static_cast<int>(polygons.size());
        piece.mesh.reserve(0, 4 * polygonCount, polygonCount);
        builder.begin(&piece.mesh);
        std::vector<int> packed;
        for (const auto& polygon : polygons) {
            packed.clear();
            for (int p : polygon)
                packed.push_back(builder.corner(p, -1, -1));
            piece.mesh.appendElement(GeometryInterface::kPolygon, 0,
                                     static_cast<int>(packed.size()), packed.data(), -1);
        }
        builder.end();
    }
    return true;
}

DXFModelWriter::DXFModelWriter(const char* lineEnd) : lineEnd_(lineEnd != nullptr ? lineEnd : "") {
    pair("999", "CREATED_BY_VELLORAN_3D-LUMENBRIGHT");
    pair("999", "DXF_FILE");
    pair("  0", "SECTION");
    pair("  2", "ENTITIES");
}

void DXFModelWriter::pair(const char* code, const std::string& value) {
    out_ += code;
    out_ += lineEnd_;
    out_ += value;
    out_ += lineEnd_;
}

void DXFModelWriter::face(const ExportPass& pass, const int* corners, int count,
                          const std::string& layer, int colour) {
    pair("0", "3DFACE");
    pair("  8", layer);
    pair("62", "   " + std::to_string(colour));
    static const char* const codes[4][3] = {
        {"10", "20", "30"}, {"11", "21", "31"}, {"12", "22", "32"}, {"13", "23", "33"}};
    for (int c = 0; c < 4; ++c) {
        // Four corners go out whatever the count, as the parser demands twelve coordinates. A
        // triangle repeats its last: for count 3 the fourth takes corners[2], which the parser
        // folds away again.
        const Vector3 p = pass.position(corners[c < count ? c : count - 1]);
        const double xyz[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            char buffer[64];
            // to_chars writes a decimal point whatever the locale is set to, which the parser
            // relies on: 1.5 becomes "1.500000". It adds no terminator, hence the range up to
            // r.ptr.
            const auto r =
                std::to_chars(buffer, buffer + sizeof buffer, xyz[k], std::chars_format::fixed, 6);
            pair(codes[c][k], std::string(buffer, r.ptr));
        }
    }
}

bool DXFModelWriter::add(const ExportPass& pass, const float* const partColours[6],
                         bool everyPart) {
    const PackedObjDB& mesh = *pass.mesh;
    const PartFaceCounts counts = countFacesByPart(mesh);
    bool any = counts.faces[6] > 0;
    for (int part = 0; part < 6; ++part)
        any = any || counts.faces[part] > 0;
    if (!any) return false;
    const std::string frame = pass.frame >= 0 ? "-Frm" + std::to_string(pass.frame + 1) : "";
    const float grey[3] = {0.5f, 0.5f, 0.5f};
    const DynArray<int32_t>& indices = mesh.indexList();
    const auto section = [&](int part, const std::string& layer, int colour) {
        for (int e = 0; e < mesh.elementCount(); ++e) {
            const PackedElement* record = mesh.elementRecord(e);
            if (record->kind != GeometryInterface::kPolygon) continue;
            if (part >= 0 ? elementPart(mesh, e) != part : record->material >= 0) continue;
            const int* corners = &indices[record->first];
            if (record->count <= 4) {
                if (record->count >= 3) face(pass, corners, record->count, layer, colour);
                continue;
            }
            // Larger polygons as fans of quads from their first corner.
            for (int k = 1; k + 1 < record->count; k += 2) {
                int piece[4] = {corners[0], corners[k], corners[k + 1], 0};
                // Five corners give the quad 0-1-2-3 and the triangle 0-3-4; six give 0-1-2-3 and
                // 0-3-4-5. With n = 3 the 0 in the last place of piece is not read.
                const int n = k + 2 < record->count ? 4 : 3;
                if (n == 4) piece[3] = corners[k + 2];
                face(pass, piece, n, layer, colour);
            }
        }
    };
    if (!counts.anyPart()) {
        section(-1, sanitizeDXFLayerName("Lumi Export" + frame), nearestDXFPaletteColor(grey));
        return true;
    }
    bool first = true;
    for (int part = 0; part < 6; ++part) {
        if (counts.faces[part] == 0) continue;
        // Without everyPart only the first part that has polygons gets its own colour and the rest
        // are grey; a missing colour is grey as well. first is cleared after the choice, since the
        // choice reads it.
        const float* colour =
            (first || everyPart) && partColours != nullptr && partColours[part] != nullptr
                ? partColours[part]
                : grey;
        first = false;
        // For frame 4 and part 1 the layer is the pass name with "-Frm5-Sec_2" behind it, as the
        // blank is replaced.
        section(part, sanitizeDXFLayerName(pass.name + frame + "-Sec " + std::to_string(part + 1)),
                nearestDXFPaletteColor(colour));
    }
    return true;
}

// Works on a copy and leaves out_ open, so more can be added and finish called again. Without the
// EOF pair parseDXFModel would refuse the text.
std::string DXFModelWriter::finish() const {
    std::string out = out_;
    out += "0" + lineEnd_ + "ENDSEC" + lineEnd_ + "   0" + lineEnd_ + "EOF" + lineEnd_;
    return out;
}
