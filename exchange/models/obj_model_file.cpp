/*
 * Turns OBJ text into one mesh piece per group, and export passes into OBJ text. Reading has two
 * stages: the line loop gathers positions, texture coordinates, normals and flat corner triples
 * for the whole file, then the elements are sorted by group and built into pieces. The sort has to
 * wait for the end, since a group may be left and taken up again. The writer appends to a single
 * string and keeps three running index bases, which move on after a pass has written its groups.
 */
#include "exchange/models/obj_model_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace {

// A flood of bad references in a hostile file must not turn into a flood of trace lines.
constexpr int kMaxTraceLines = 100;

// The carriage return counts as a blank so that lines ending in CR LF, which are split at the LF,
// leave no stray character on their last token. The test for a closing backslash depends on that.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The blank-separated tokens of one line.
void splitTokens(std::string_view line, std::vector<std::string_view>& tokens) {
    // Tokens are views into the file's bytes, valid while that buffer lives, and none is empty, so
    // callers may take front() or back() of a token without a test.
    tokens.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
}

// Malformed numbers become 0 instead of failing the line. from_chars takes no leading plus, hence
// the strip, and it stops at the first character that does not fit, so "1.5abc" gives 1.5. The
// range test is written negated so that NaN, for which every comparison is false, also ends as 0.
double parseNumber(std::string_view token) {
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    // Values past the range of the mesh's floats are as malformed as text.
    if (result.ec != std::errc() || !(std::fabs(value) <= std::numeric_limits<float>::max())) {
        return 0.0;
    }
    return value;
}

// An index field; false when it is not a whole number that fits.
bool parseIndex(std::string_view field, int64_t& out) {
    // The whole field must be used up: "3x" and an empty field fail. After "3x" the output already
    // holds 3, so callers must go by the result and not by the value.
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    const auto result = std::from_chars(field.data(), field.data() + field.size(), out);
    return result.ec == std::errc() && result.ptr == field.data() + field.size();
}

// 1-based, or relative to what was read so far when below 1; -1 when out of range.
int64_t resolveIndex(int64_t value, size_t count) {
    const int64_t n = static_cast<int64_t>(count);
    const int64_t i = value >= 1 ? value - 1 : value + n;
    return i;
}

// A finished or pending element as a range of the corner list. The count is in corners while first
// is in ints: first 9 with count 4 covers ints 9 to 20.
struct Element {
    int group;
    int kind;
    size_t first;  // into the corner list (three ints a corner)
    int count;
};

// Good for one run: the gathered arrays are not reset, so each parse builds its own Parser.
class Parser {
  public:
    explicit Parser(ReadBudget& budget) : budget_(budget) {}
    bool run(const uint8_t* data, size_t size, std::vector<ImportedPiece>& pieces,
             bool& fileNormals);

  private:
    // All messages share one counter, so the limit holds for the file and not per kind. The format
    // must take exactly one int.
    void trace(const char* format, int64_t value) {
        if (traces_++ < kMaxTraceLines) std::printf(format, static_cast<int>(value));
    }
    void addCorner(std::string_view token);
    void finishElement();

    std::vector<Vector3f> positions_;
    std::vector<PieceMeshBuilder::TexPair> texCoords_;
    std::vector<Vector3f> normals_;
    std::vector<std::string> groups_;
    // Maps a group name to its place in groups_, so that a name seen again goes on filling the
    // same piece.
    std::unordered_map<std::string, int> groupIndex_;
    // Starting at 0 is what puts elements before the first "g" line into the first group named, or
    // into the default group when none is.
    int currentGroup_ = 0;
    // Three ints a corner: position, texture coordinate, normal, all 0-based, with -1 for a
    // missing texture coordinate or normal.
    std::vector<int> corners_;
    std::vector<Element> elements_;
    // Set from an element's keyword until finishElement, which may be several lines later;
    // meanwhile addCorner raises the count in pending_.
    bool open_ = false;
    Element pending_{};
    int traces_ = 0;
    ReadBudget& budget_;
};

// A bad position drops the whole corner, while a bad texture or normal reference drops just that
// reference. So the position is settled first and nothing is stored before all fields are read.
// "7//3" splits into "7", "" and "3"; anything after a third slash is ignored.
void Parser::addCorner(std::string_view token) {
    // Fields at every "/", empty ones kept: vertex, texture, normal.
    std::string_view fields[3];
    int fieldCount = 0;
    size_t start = 0;
    while (fieldCount < 3) {
        const size_t slash = token.find('/', start);
        fields[fieldCount++] = token.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    int64_t value = 0;
    if (!parseIndex(fields[0], value)) {
        trace("OBJ Import: vertex reference %d out of range !\n", 0);
        return;
    }
    const int64_t p = resolveIndex(value, positions_.size());
    // Both ends need the test. With 4 positions, reference 9 resolves to 8, 0 to 4 and -6 to -2,
    // and all three are refused; -1 resolves to 3, the last one read so far.
    if (p < 0 || p >= static_cast<int64_t>(positions_.size())) {
        trace("OBJ Import: vertex reference %d out of range !\n", p);
        return;
    }
    int64_t t = -1;
    int64_t n = -1;
    if (fieldCount >= 2 && !fields[1].empty()) {
        int64_t i = -1;
        if (parseIndex(fields[1], value)) i = resolveIndex(value, texCoords_.size());
        // A second field that fits no texture coordinate is tried as a normal: in a file with
        // three "vn" lines and no "vt", "1/2" yields normal 1 and no texture coordinate. A valid
        // third field still replaces it.
        if (i >= 0 && i < static_cast<int64_t>(texCoords_.size()))
            t = i;
        else if (i >= 0 && i < static_cast<int64_t>(normals_.size()))
            n = i;
        else
            trace("OBJ Import: texture vertex reference %d out of range !\n", i);
    }
    if (fieldCount >= 3 && !fields[2].empty()) {
        int64_t i = -1;
        if (parseIndex(fields[2], value)) i = resolveIndex(value, normals_.size());
        if (i >= 0 && i < static_cast<int64_t>(normals_.size()))
            n = i;
        else
            trace("OBJ Import: normal reference %d out of range !\n", i);
    }
    if (!budget_.addPoints()) return;
    corners_.push_back(static_cast<int>(p));
    corners_.push_back(static_cast<int>(t));
    corners_.push_back(static_cast<int>(n));
    pending_.count += 1;
}

// Closes the pending element. One with no usable corner vanishes; one with too many is dropped and
// its corners are cut off the end of the list, which works because they are the last ones added.
// With nothing open the call does nothing.
void Parser::finishElement() {
    if (!open_) return;
    open_ = false;
    if (pending_.count == 0) return;
    if (pending_.count > PackedObjDB::kMaxElementCount) {
        trace("OBJ Import: element of %d corners left out !\n", pending_.count);
        corners_.resize(pending_.first);
        return;
    }
    elements_.push_back(pending_);
}

bool Parser::run(const uint8_t* data, size_t size, std::vector<ImportedPiece>& pieces,
                 bool& fileNormals) {
    pieces.clear();
    fileNormals = false;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> tokens;
    bool continuing = false;
    size_t at = 0;
    while (at < text.size() && !budget_.exceeded()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        splitTokens(text.substr(at, end - at), tokens);
        at = end + 1;
        // Skips the keyword; a continuation line has none, so its corners start at token 0.
        size_t firstCorner = 1;
        if (continuing) {
            firstCorner = 0;
        } else {
            if (tokens.empty()) continue;
            const std::string_view key = tokens[0];
            if (key == "v") {
                // Positions and corners count; texture coordinates and normals do not, so that
                // a model that writes its own for every corner imports as one that shares them.
                if (!budget_.addPoints()) break;
                positions_.push_back(
                    {static_cast<float>(tokens.size() > 1 ? parseNumber(tokens[1]) : 0.0),
                     static_cast<float>(tokens.size() > 2 ? parseNumber(tokens[2]) : 0.0),
                     static_cast<float>(tokens.size() > 3 ? parseNumber(tokens[3]) : 0.0)});
                continue;
            }
            if (key == "vt") {
                texCoords_.push_back(
                    {static_cast<float>(tokens.size() > 1 ? parseNumber(tokens[1]) : 0.0),
                     static_cast<float>(tokens.size() > 2 ? parseNumber(tokens[2]) : 0.0)});
                continue;
            }
            if (key == "vn") {
                // Normals are scaled to unit length, so "0 0 2" is stored as 0 0 1. One of zero
                // length is stored as it is, not skipped, because leaving it out would shift the
                // number of every later normal. The squares are taken in double, where even the
                // largest float squared fits.
                double x = tokens.size() > 1 ? parseNumber(tokens[1]) : 0.0;
                double y = tokens.size() > 2 ? parseNumber(tokens[2]) : 0.0;
                double z = tokens.size() > 3 ? parseNumber(tokens[3]) : 0.0;
                const double length = std::sqrt(x * x + y * y + z * z);
                if (length > 0.0 && std::isfinite(length)) {
                    x /= length;
                    y /= length;
                    z /= length;
                }
                normals_.push_back(
                    {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
                continue;
            }
            if (key == "g") {
                // A "g" line without a name leaves the current group in force, and of several
                // names the first counts.
                if (tokens.size() < 2) continue;
                const std::string name(tokens[1]);
                auto found = groupIndex_.find(name);
                if (found != groupIndex_.end()) {
                    currentGroup_ = found->second;
                } else {
                    if (!budget_.addRecords()) break;
                    currentGroup_ = static_cast<int>(groups_.size());
                    groupIndex_.emplace(name, currentGroup_);
                    groups_.push_back(name);
                }
                continue;
            }
            int kind = -1;
            if (key == "f" || key == "fo")
                kind = GeometryInterface::kPolygon;
            else if (key == "l")
                kind = GeometryInterface::kPolyline;
            else if (key == "p")
                kind = GeometryInterface::kPointSet;
            if (kind < 0) continue;  // comments, objects, materials, smoothing, curves
            open_ = true;
            pending_ = {currentGroup_, kind, corners_.size(), 0};
        }
        // A last token that is or ends in a backslash carries the element on to the next line.
        continuing = false;
        // "f 1 2 \" followed by "3 4" makes one element of four corners. The size test keeps the
        // keyword itself from being taken for a continued token. A backslash standing alone leaves
        // an empty token, which must go, or it would be traced as a bad vertex reference.
        if (!tokens.empty() && tokens.size() > firstCorner && tokens.back().back() == '\\') {
            continuing = true;
            tokens.back().remove_suffix(1);
            if (tokens.back().empty()) tokens.pop_back();
        }
        for (size_t k = firstCorner; k < tokens.size(); ++k)
            addCorner(tokens[k]);
        if (!continuing) finishElement();
    }
    if (budget_.exceeded()) return false;
    // Needed for a file whose last line asks for a continuation: its element is still open here.
    finishElement();

    fileNormals = !normals_.empty();
    if (groups_.empty()) groups_.push_back("OBJ default");
    // Elements by group, keeping file order within each.
    std::vector<int> start(groups_.size() + 1, 0);
    // A counting sort. Group sizes 2, 0 and 3 are counted one slot further on as 0, 2, 0, 3 and
    // summed to 0, 2, 2, 5, so group g owns the slots from start[g] up to start[g + 1], and an
    // empty group owns none.
    for (const Element& e : elements_)
        start[static_cast<size_t>(e.group) + 1] += 1;
    for (size_t g = 1; g < start.size(); ++g)
        start[g] += start[g - 1];
    std::vector<int> order(elements_.size());
    // A second copy moves forward as slots are filled; start itself must stay intact for the loops
    // below.
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < elements_.size(); ++i)
        order[static_cast<size_t>(fill[static_cast<size_t>(elements_[i].group)]++)] =
            static_cast<int>(i);

    pieces.clear();
    // Sized once before the loop, as the builder is given the address of a mesh inside this array.
    // Groups without elements still yield a piece.
    pieces.resize(groups_.size());
    PieceMeshBuilder builder(positions_, texCoords_, normals_);
    std::vector<int> indices;
    for (size_t g = 0; g < groups_.size(); ++g) {
        ImportedPiece& piece = pieces[g];
        piece.name = groups_[g];
        piece.fileNormals = fileNormals;
        // Sizes known up front: each array grows once.
        int cornerCount = 0;
        for (int k = start[g]; k < start[g + 1]; ++k)
            cornerCount += elements_[static_cast<size_t>(order[static_cast<size_t>(k)])].count;
        piece.mesh.reserve(0, cornerCount, start[g + 1] - start[g]);
        builder.begin(&piece.mesh);
        for (int k = start[g]; k < start[g + 1]; ++k) {
            const Element& e = elements_[static_cast<size_t>(order[static_cast<size_t>(k)])];
            indices.clear();
            for (int c = 0; c < e.count; ++c) {
                const int* corner = &corners_[e.first + static_cast<size_t>(c) * 3];
                indices.push_back(builder.corner(corner[0], corner[1], corner[2]));
            }
            piece.mesh.appendElement(e.kind, -1, e.count, indices.data(), -1);
        }
        builder.end();
    }
    return true;
}

}  // namespace

bool parseOBJModel(const uint8_t* data, size_t size, std::vector<ImportedPiece>& pieces,
                   bool& fileNormals, ReadBudget& budget) {
    Parser parser(budget);
    return parser.run(data, size, pieces, fileNormals);
}

bool parseOBJModel(const uint8_t* data, size_t size, std::vector<ImportedPiece>& pieces,
                   bool& fileNormals) {
    // This budget ends with the call, so the caller learns that the file was refused but not which
    // limit it passed.
    ReadBudget budget;
    return parseOBJModel(data, size, pieces, fileNormals, budget);
}

// A null line end is taken as an empty one, since a std::string must not be made from null.
OBJModelWriter::OBJModelWriter(const char* lineEnd) : lineEnd_(lineEnd != nullptr ? lineEnd : "") {
    line("#");
    line("# *** Velloran Lumenbright generated OBJ file ***");
    line("#");
}

void OBJModelWriter::line(const char* text) {
    out_ += text;
    out_ += lineEnd_;
}

// Writes the separating blank along with the number, so 1.5 becomes " 1.500000". to_chars ignores
// the locale, which keeps the decimal point a point.
void OBJModelWriter::number(double value) {
    char buffer[64];
    buffer[0] = ' ';
    const auto result =
        std::to_chars(buffer + 1, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    out_.append(buffer, result.ptr);
}

namespace {

// A blank would end the name for a reader that splits at blanks, as the parser above does.
std::string withUnderscores(std::string name) {
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
}

// The longest 64-bit value takes 20 characters with its sign, so the buffer holds any.
void appendInt(std::string& out, int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace

// Writes the elements of one part, or all of them for part -1. It may run several times for a
// pass, so it reads the index bases but must not move them.
void OBJModelWriter::group(const ExportPass& pass, const std::string& name, int part) {
    const PackedObjDB& mesh = *pass.mesh;
    line("#");
    out_ += "g ";
    out_ += withUnderscores(name);  // as a string: a name may hold any byte
    out_ += lineEnd_;
    line("#");
    const bool tex = mesh.texCoordCount() > 0;
    const bool normals = mesh.normalCount() > 0;
    const DynArray<int32_t>& list = mesh.indexList();
    for (int e = 0; e < mesh.elementCount(); ++e) {
        if (part != -1 && elementPart(mesh, e) != part) continue;
        const PackedElement* record = mesh.elementRecord(e);
        out_ += record->kind == GeometryInterface::kPolyline   ? "l"
                : record->kind == GeometryInterface::kPointSet ? "p"
                                                               : "f";
        for (int c = 0; c < record->count; ++c) {
            // One mesh index serves position, texture coordinate and normal, each with its own
            // base. After a first pass of 8 vertices and 8 normals without texture coordinates,
            // corner 0 of the next is "9/1/9", or "9//9" if that pass has none either.
            const int64_t v = list[record->first + c];
            out_ += ' ';
            appendInt(out_, v + vertexBase_);
            if (tex) {
                out_ += '/';
                appendInt(out_, v + texBase_);
            }
            if (normals) {
                out_ += tex ? "/" : "//";
                appendInt(out_, v + normalBase_);
            }
        }
        out_ += lineEnd_;
    }
}

void OBJModelWriter::add(const ExportPass& pass) {
    const PackedObjDB& mesh = *pass.mesh;
    char buffer[64];
    // The object's name goes straight into the text, as it could be longer than the buffer used
    // for the counts.
    out_ += "# Object '" + pass.name + "'";
    line("");
    line("#");
    std::snprintf(buffer, sizeof buffer, "# %d vertices.", mesh.vertexCount());
    line(buffer);
    std::snprintf(buffer, sizeof buffer, "# %d texture vertices.", mesh.texCoordCount());
    line(buffer);
    std::snprintf(buffer, sizeof buffer, "# %d normals.", mesh.normalCount());
    line(buffer);
    std::snprintf(buffer, sizeof buffer, "# %d polygons.", mesh.elementCount());
    line(buffer);
    line("#");
    for (int i = 0; i < mesh.vertexCount(); ++i) {
        const Vector3 p = pass.position(i);
        out_ += 'v';
        number(p.x);
        number(p.y);
        number(p.z);
        out_ += lineEnd_;
    }
    for (int i = 0; i < mesh.texCoordCount(); ++i) {
        const Vector3 t = mesh.texCoord(i);
        out_ += "vt";
        number(t.x);
        number(t.y);
        number(t.z);
        out_ += lineEnd_;
    }
    for (int i = 0; i < mesh.normalCount(); ++i) {
        const Vector3 n = pass.normal(i);
        out_ += "vn";
        number(n.x);
        number(n.y);
        number(n.z);
        out_ += lineEnd_;
    }
    const PartFaceCounts counts = countFacesByPart(mesh);
    if (!counts.anyPart()) {
        // Also a mesh of polylines or points only: one group of every element.
        std::string name = pass.name;
        if (pass.frame >= 0) name += "-Frame " + std::to_string(pass.frame + 1);
        group(pass, name, -1);
    } else {
        // Parts and frames are numbered from 1 in names: "Cube" at frame 2, part 0 gives
        // "Cube-Frm3-Section 1", which group() writes with an underscore for the blank.
        for (int part = 0; part < 6; ++part) {
            if (counts.faces[part] == 0) continue;
            std::string name = pass.name;
            if (pass.frame >= 0) name += "-Frm" + std::to_string(pass.frame + 1);
            name += "-Section " + std::to_string(part + 1);
            group(pass, name, part);
        }
    }
    // Comes last, because the groups above still needed the bases of this pass. The three counts
    // may differ, so each base moves by its own.
    vertexBase_ += mesh.vertexCount();
    texBase_ += mesh.texCoordCount();
    normalBase_ += mesh.normalCount();
}
