/*
 * Turns OBJ text into mesh entries and elements, one line at a time. The first word of a line
 * picks its handler: vector lines append to the mesh and raise the count in an EntryList, while
 * element lines resolve their indices through those lists and collect them in a PolygonBuilder.
 * Indices are checked against the counts reached so far, so an entry has to come before the
 * elements that use it. Group, material and smoothing lines only change the cursor, and its commit
 * supplies the material number when an element is emitted.
 */
#include "geometry/obj_model_reader.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "core/dyn_array.h"
#include "core/dyn_string.h"
#include "core/matrix4.h"
#include "core/vector3.h"
#include "geometry/diagnostic_print.h"
#include "geometry/geometry_interface.h"
#include "geometry/obj_state_table.h"
#include "geometry/polygon_builder.h"

namespace obj_model_reader_detail {

// Splits a line into whitespace-separated words; a "#" word starts a comment.
class Words {
  public:
    explicit Words(std::string_view line) : line_(line) {}

    // Returns false at the end of the line or at a comment and leaves word as it was. The '#'
    // counts only at the start of a word, so "a#b" is one word. The view points into the line, so
    // it must not outlive it.
    bool next(std::string_view& word) {
        while (pos_ < line_.size() && isSpace(line_[pos_]))
            ++pos_;
        if (pos_ >= line_.size() || line_[pos_] == '#') return false;
        const size_t start = pos_;
        while (pos_ < line_.size() && !isSpace(line_[pos_]))
            ++pos_;
        word = line_.substr(start, pos_ - start);
        return true;
    }

  private:
    static bool isSpace(char c) {
        // '\r' is included because the file is opened in binary mode, where a CRLF line still ends
        // in '\r' after getline.
        return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
    }
    std::string_view line_;
    size_t pos_ = 0;
};

// The whole word has to be consumed, so "1.5x" fails. from_chars ignores the locale but rejects a
// leading '+', which is why that is removed first.
bool parseDouble(std::string_view word, double& value) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    const auto r = std::from_chars(word.data(), word.data() + word.size(), value);
    return r.ec == std::errc() && r.ptr == word.data() + word.size();
}

bool parseInt(std::string_view word, int& value) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    const auto r = std::from_chars(word.data(), word.data() + word.size(), value);
    return r.ec == std::errc() && r.ptr == word.data() + word.size();
}

// One list of the file (positions, texture coordinates or normals): where it starts in the mesh
// and how many entries the file has given so far.
struct EntryList {
    // base stays fixed during the read and count rises with each entry appended, so base + count
    // is the next mesh index as long as nothing else adds to the mesh meanwhile.
    int base = 0;
    int count = 0;
    const char* name = "";

    // The mesh index of an OBJ index, or -1 when it names no entry given so far.
    int resolve(int index) const {
        // With base 10 and count 4, index 1 gives 10 and 4 gives 13; counting back, -1 gives 13
        // and -4 gives 10. Both 0 and 5 give -1.
        if (index > 0 && index <= count) return base + index - 1;
        if (index < 0 && -index <= count) return base + count + index;
        return -1;
    }
};

class Reader {
  public:
    Reader(GeometryInterface* mesh, OBJStateTable* table, const char* path, const Matrix4* matrix)
        : mesh_(mesh), path_(path), matrix_(matrix) {
        // The bases are taken before any line is read, which places the file's entries after those
        // already in the mesh.
        positions_ = {mesh->vertexCount(), 0, "position"};
        texCoords_ = {mesh->texCoordCount(), 0, "texture coordinate"};
        normals_ = {mesh->normalCount(), 0, "normal"};
        // Without a table the cursor stays empty, and the tests in readLine then pass over "g",
        // "usemtl" and "s".
        if (table != nullptr) cursor_.emplace(*table);
    }

    void readLine(std::string_view line) {
        Words words(line);
        std::string_view key;
        if (!words.next(key)) return;
        if (key == "v")
            readVector(words, 3, 3, positions_, true);
        else if (key == "vt")
            readVector(words, 1, 3, texCoords_, false);
        else if (key == "vn")
            readVector(words, 3, 3, normals_, false);
        else if (key == "f")
            readElement(words, GeometryInterface::kPolygon);
        else if (key == "l")
            readElement(words, GeometryInterface::kPolyline);
        else if (key == "p")
            readElement(words, GeometryInterface::kPointSet);
        else if (cursor_ && key == "g")
            readGroups(words);
        else if (cursor_ && key == "usemtl")
            readMaterial(words);
        else if (cursor_ && key == "s")
            readSmoothing(words);
        // Other statements (o, mtllib, curves ...) carry nothing this reader keeps.
    }

    void nextLine() { ++lineNumber_; }

  private:
    void reject(const char* why) {
        diagnosticPrint("OBJ file \"%s\", line %d: %s; line skipped\n", path_, lineNumber_, why);
    }

    // Takes between least and most numbers; missing ones stay 0, so "vt 0.5" becomes (0.5, 0, 0).
    // Reading stops after most numbers, so a fourth value on a "v" line is not looked at.
    void readVector(Words& words, int least, int most, EntryList& list, bool isPosition) {
        double v[3] = {0.0, 0.0, 0.0};
        int n = 0;
        std::string_view word;
        while (n < most && words.next(word)) {
            if (!parseDouble(word, v[n])) return reject("malformed number");
            ++n;
        }
        if (n < least) return reject("too few numbers");
        Vector3 value{v[0], v[1], v[2]};
        if (isPosition) {
            if (matrix_ != nullptr) value = Matrix4::transformPoint(*matrix_, value);
            mesh_->addVertex(value);
        } else if (&list == &normals_) {
            mesh_->addNormal(value);
        } else {
            mesh_->addTexCoord(value);
        }
        // Raised only after the mesh has received the entry. A rejected line returns earlier,
        // which keeps count equal to the entries appended and resolve in step with the mesh.
        ++list.count;
    }

    // Resolves one "/"-separated index field; an empty field (as in "1//3") gives none.
    bool resolveField(std::string_view field, const EntryList& list, int& out) {
        int index = 0;
        // An empty field also fails here, so callers test the optional fields for emptiness first.
        // The position field is not tested, so a corner such as "/2" rejects the line.
        if (!parseInt(field, index)) {
            reject("malformed index");
            return false;
        }
        out = list.resolve(index);
        if (out < 0) {
            char why[128];
            std::snprintf(why, sizeof why, "%s index %d outside the %d given", list.name, index,
                          list.count);
            reject(why);
            return false;
        }
        return true;
    }

    // Corners are gathered first, and commit and emit run only once all of them have resolved. A
    // bad index returns before either, so one bad corner drops the whole element.
    void readElement(Words& words, int kind) {
        builder_.init(mesh_, kind);
        int corners = 0;
        int withTex = 0;
        int withNormal = 0;
        std::string_view word;
        while (words.next(word)) {
            std::string_view fields[3];
            int nFields = 0;
            size_t start = 0;
            // Cuts the word at its slashes: "7" gives one field, "7/2" two, and "7//3" gives "7",
            // an empty field and "3". Anything after a third slash is ignored.
            while (nFields < 3) {
                const size_t slash = word.find('/', start);
                fields[nFields++] =
                    word.substr(start, slash == std::string_view::npos ? std::string_view::npos
                                                                       : slash - start);
                if (slash == std::string_view::npos) break;
                start = slash + 1;
            }
            int index = -1;
            if (!resolveField(fields[0], positions_, index)) return;
            builder_.addVertexIndex(index);
            if (nFields > 1 && !fields[1].empty()) {
                if (!resolveField(fields[1], texCoords_, index)) return;
                builder_.addTexCoordIndex(index);
                ++withTex;
            }
            if (nFields > 2 && !fields[2].empty()) {
                if (!resolveField(fields[2], normals_, index)) return;
                builder_.addNormalIndex(index);
                ++withNormal;
            }
            ++corners;
        }
        if (corners == 0) return reject("element without vertices");
        // Texture coordinates and normals count only when every corner has one.
        if (withTex != corners || withNormal != corners) {
            PolygonBuilder trimmed;
            trimmed.init(mesh_, kind);
            for (int i = 0; i < corners; ++i) {
                trimmed.addVertexIndex(builder_.vertexIndices()[i]);
                // The list can be indexed by corner only when the counts agree; with a gap, entry
                // i could belong to a later corner.
                if (withTex == corners) trimmed.addTexCoordIndex(builder_.texCoordIndices()[i]);
                if (withNormal == corners) trimmed.addNormalIndex(builder_.normalIndices()[i]);
            }
            trimmed.setMaterial(cursor_ ? cursor_->commit() : -1);
            trimmed.emit();
            return;
        }
        builder_.setMaterial(cursor_ ? cursor_->commit() : -1);
        builder_.emit();
    }

    void readGroups(Words& words) {
        DynArray<DynString> names;
        std::string_view word;
        while (words.next(word))
            names.append(DynString(word.data(), static_cast<int>(word.size())));
        // A "g" without names selects the group "default", as the OBJ format defines.
        if (names.isEmpty()) names.append(DynString("default"));
        cursor_->setGroups(names);
    }

    void readMaterial(Words& words) {
        std::string_view word;
        if (!words.next(word)) return reject("usemtl without a name");
        cursor_->setMaterial(DynString(word.data(), static_cast<int>(word.size())));
    }

    void readSmoothing(Words& words) {
        std::string_view word;
        if (!words.next(word)) return reject("s without a value");
        // "off" and 0 both mean no smoothing group; a negative number is rejected and leaves the
        // cursor unchanged.
        int group = 0;
        if (word == "off")
            group = 0;
        else if (!parseInt(word, group) || group < 0)
            return reject("malformed smoothing group");
        cursor_->setSmoothingGroup(group);
    }

    // The mesh, path and matrix are borrowed and must outlive the reader; path serves only the
    // messages.
    GeometryInterface* mesh_;
    const char* path_;
    const Matrix4* matrix_;
    std::optional<OBJStateCursor> cursor_;
    EntryList positions_;
    EntryList texCoords_;
    EntryList normals_;
    // Shared by all element lines, so readElement has to call init before adding corners.
    PolygonBuilder builder_;
    int lineNumber_ = 0;
};

}  // namespace obj_model_reader_detail

int readOBJModel(GeometryInterface* mesh, OBJStateTable* table, const char* path,
                 const Matrix4* matrix) {
    if (mesh == nullptr || path == nullptr) return -1;
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    obj_model_reader_detail::Reader reader(mesh, table, path, matrix);
    std::string line;
    while (std::getline(in, line)) {
        // Counted before the line is handled, so messages number lines from 1 and blank or comment
        // lines count too.
        reader.nextLine();
        reader.readLine(line);
    }
    return 0;
}
