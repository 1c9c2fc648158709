// ffdev: the developers' tool. One subcommand per capability of the system, used by run.sh,
// by benchmarks and by hand; not installed with the program.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "anim/anim_globals.h"
#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "core/a_file.h"
#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "core/numbered_name.h"
#include "core/parallel_threads.h"
#include "exchange/character_objects.h"
#include "exchange/text_block_fonts.h"
#include "geometry/element_lists.h"
#include "geometry/obj_model_writer.h"
#include "geometry/packed_obj_db.h"
#include "materials/images/image_file.h"
#include "materials/material_x.h"
#include "materials/shading_record.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile.h"
#include "platform/file_handle.h"
#include "platform/heap_pages.h"
#include "platform/movie/movie.h"
#include "platform/version.h"
#include "render/images/image_cache_entry.h"
#include "render/images/image_file_io.h"
#include "render/images/image_services_install.h"
#include "render/images/raster_image.h"
#include "render/output/batch_queue.h"
#include "render/output/scene_renderer.h"
#include "scene/default_scene.h"
#include "scene/default_scene_services.h"
#include "scene/light_x.h"
#include "scene/scene_loader.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "startup/service_report.h"
#include "text/character_objects.h"
#include "text/fonts/truetype_font_parser.h"
#include "text/illustrator/illustrator_reader.h"
#include "text/installed_fonts.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_layout.h"
#include "text/text_services.h"
#include "timeline/track_manager.h"
#include "tools/ffdev/controls_commands.h"
#include "tools/ffdev/exchange_commands.h"
#include "tools/ffdev/factory_commands.h"
#include "tools/ffdev/menu_commands.h"
#include "tools/ffdev/output_files.h"
#include "tools/ffdev/preset_factory_commands.h"
#include "tools/ffdev/project_commands.h"
#include "tools/ffdev/sim_commands.h"
#include "tools/ffdev/timeline_commands.h"
#include "tools/ffdev/toolkit_commands.h"

namespace {

int cmdVersion(int, char**) {
    const auto v = plat::programVersion();
    std::printf("Facetforge %d.%d\n", v.major, v.minor);
    return 0;
}

// Every service and interface of the started program, with the class that fills it or "default
// answer" and why.
int cmdServices(int argc, char**) {
    if (argc != 0) {
        std::fprintf(stderr, "usage: ffdev services\n");
        return 2;
    }
    for (const ServiceRow& row : serviceReport()) {
        const bool why = row.filler == kDefaultAnswer && !row.whenDefault.empty();
        std::printf("%-26s %-8s %s%s%s%s\n", row.name.c_str(),
                    row.required ? "required" : "optional", row.filler.c_str(), why ? " (" : "",
                    why ? row.whenDefault.c_str() : "", why ? ")" : "");
    }
    return 0;
}

// Notices go to standard error; the tool remembers which texts were shown, so that a load error
// is printed once, whatever other notices came before it.
std::vector<std::string> gShownAlerts;

// The tool's notices: on standard error, and remembered so a command can tell which it showed.
class ToolAlerts : public AlertPresenter {
  public:
    void showAlert(const char* text, vlWindow*) override {
        std::string s = text;
        for (char& c : s) {
            if (c == '\r') c = '\n';
        }
        std::fprintf(stderr, "%s\n", s.c_str());
        gShownAlerts.emplace_back(text);
    }
};

void alertToStandardError() {
    static ToolAlerts alerts;
    setAlertPresenter(&alerts);
}

bool alertWasShown(const char* text) {
    return std::find(gShownAlerts.begin(), gShownAlerts.end(), text) != gShownAlerts.end();
}

// Whether the file holds a "begin SceneX" block (otherwise the scene is the file's root).
bool holdsSceneBlock(const char* path) {
    AFileIO io(nullptr, false);
    if (io.openRead(path) != 0) return false;
    char token[CommandIO::kTokenMax];
    return io.readToken(token, sizeof token) == 0 && std::strcmp(token, "begin") == 0 &&
           io.readToken(token, sizeof token) == 0 && std::strcmp(token, "SceneX") == 0;
}

// Reads a scene file with the scene loader: a file holding a "begin SceneX" block, or one whose
// root is the scene. Reports what went wrong on standard error; true when the scene was read.
bool loadSceneForTool(const char* in, SceneX& scene, bool& block) {
    alertToStandardError();
    block = holdsSceneBlock(in);
    bool loaded = false;
    commandErrorText[0] = 0;
    if (block) {
        AFileIO io(nullptr, false);
        char token[CommandIO::kTokenMax];
        if (io.openRead(in) == 0 && io.readToken(token, sizeof token) == 0 &&
            io.readToken(token, sizeof token) == 0)
            loaded = loadScene(&io, &scene) != nullptr;
    } else {
        const int r = loadSceneFile(in, &scene, false);
        loaded = r == 0 || r == -3;
        if (r == -1 && commandErrorText[0] == 0)
            std::fprintf(stderr, "ffdev: cannot read %s\n", in);
    }
    // Warnings left by a successful load, and errors no notice showed.
    if (commandErrorText[0] != 0 && !alertWasShown(commandErrorText))
        std::fprintf(stderr, "%s\n", commandErrorText);
    // A font block keeps only the font's name: as after opening a project, every text block
    // reads its fonts from the installed ones before its characters are built.
    if (loaded) {
        for (int i = 0; i < scene.textBlockCount(); ++i) {
            if (auto* text = dynamic_cast<TextBlock*>(scene.textBlock(i)))
                loadTextBlockFonts(*text);
        }
    }
    return loaded;
}

void reportWriteFailure(const char* path, const std::string& said) {
    const std::string why = ffdev_output::withSystemReason(path, said);
    if (why.empty()) {
        std::fprintf(stderr, "ffdev: writing %s failed\n", path);
    } else {
        std::fprintf(stderr, "ffdev: writing %s failed: %s\n", path, why.c_str());
    }
}

// Reads a scene file with the scene loader and writes it back in the same form (safe save).
int cmdSceneRoundtrip(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ffdev scene-roundtrip IN OUT\n");
        return 2;
    }
    const char* in = argv[0];
    const char* out = argv[1];
    SceneX scene;
    bool block = false;
    if (!loadSceneForTool(in, scene, block)) return 1;

    scene.setWriteAll(true);
    // A scene block, or the scene as the file's root closed by its "end" line.
    int written = -1;
    std::string why;
    if (block) {
        AFileIO io(nullptr, false);
        if (io.openWrite(out) == 0) {
            written = scene.writeObject(&io);
            if (io.closeWrite() != 0) written = -1;
        }
        if (written != 0) why = io.failureReason();
        if (written == 0) noteRepairedSceneSaved(scene);
    } else {
        written = writeSceneFile(out, &scene, &why);
    }
    if (written != 0) {
        reportWriteFailure(out, why);
        return 1;
    }
    return 0;
}

// A double as its shortest round-trip text, whatever the locale.
std::string numberText(double v) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

// Flattens a profile of a scene file at a tolerance and prints its contours: per contour a line
// "contour N points P closed 0|1 length L", then one "x y" line per point.
int cmdFlatten(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ffdev flatten IN PROFILE TOLERANCE\n");
        return 2;
    }
    const char* in = argv[0];
    const char* name = argv[1];
    const char* toleranceText = argv[2];
    double tolerance = 0.0;
    const char* end = toleranceText + std::strlen(toleranceText);
    const auto parsed = std::from_chars(toleranceText, end, tolerance);
    if (parsed.ec != std::errc() || parsed.ptr != end || !std::isfinite(tolerance) ||
        tolerance <= 0.0) {
        std::fprintf(stderr, "ffdev: bad tolerance \"%s\": give a positive number\n",
                     toleranceText);
        return 1;
    }
    SceneX scene;
    bool block = false;
    if (!loadSceneForTool(in, scene, block)) return 1;
    auto* profile = dynamic_cast<Profile*>(scene.findProfile(name));
    if (profile == nullptr) {
        std::fprintf(stderr, "ffdev: no profile named \"%s\" in %s\n", name, in);
        return 1;
    }
    // Point modification on, mirror and upward orientation off, the default shading angle.
    const ProfileGeometry* geometry = profile->flattened(true, false, false, tolerance, 30.0);
    if (geometry == nullptr) {
        std::fprintf(stderr, "ffdev: profile \"%s\" could not be flattened\n", name);
        return 1;
    }
    std::string out = numberedName("contours ", geometry->numContours()) + "\n";
    for (int i = 0; i < geometry->numContours(); ++i) {
        const ContourRecord* c = geometry->contour(i);
        out += numberedName("contour ", i + 1) + " points " +
               std::to_string(c->pointIndices.count()) + " closed " +
               (c->type == Geo2Interface::kClosed ? "1" : "0") + " length " +
               numberText(c->length) + "\n";
        for (int32_t k : c->pointIndices) {
            const Vector2* p = geometry->point(k);
            out += numberText(p->x) + " " + numberText(p->y) + "\n";
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Writes the scene a new project starts from as a scene file (safe save).
int cmdDefaultScene(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: ffdev default-scene OUT\n");
        return 2;
    }
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    scene->setWriteAll(true);
    std::string why;
    if (writeSceneFile(argv[0], scene.get(), &why) != 0) {
        reportWriteFailure(argv[0], why);
        return 1;
    }
    return 0;
}

// The quality levels by name, or by their numbers in the program (0 Preview, 1 Render,
// 2 Preview2D); -1 for anything else.
int parseQuality(const char* text) {
    struct Name {
        const char* word;
        int quality;
    };
    static const Name kNames[] = {
        {"Preview2D", kQualityPreview2D}, {"Preview", kQualityPreview}, {"Render", kQualityRender},
        {"0", kQualityPreview},           {"1", kQualityRender},        {"2", kQualityPreview2D},
    };
    for (const Name& n : kNames) {
        if (std::strcmp(text, n.word) == 0) return n.quality;
    }
    return -1;
}

// What the OBJ writer puts in the file: the polygons, and the vertices the written elements use.
struct MeshCounts {
    int vertices = 0;
    int faces = 0;
};

MeshCounts countWritten(const GeometryInterface& mesh) {
    MeshCounts counts;
    std::vector<char> used(static_cast<size_t>(mesh.vertexCount() > 0 ? mesh.vertexCount() : 0), 0);
    ElementLists e;
    for (int i = 0; i < mesh.elementCount(); ++i) {
        e.read(mesh, i);
        if (e.count <= 0 || e.kind < GeometryInterface::kPolygon ||
            e.kind > GeometryInterface::kPointSet ||
            !indicesInRange(e.positions, e.count, mesh.vertexCount()))
            continue;
        if (e.kind == GeometryInterface::kPolygon) ++counts.faces;
        for (int k = 0; k < e.count; ++k) {
            char& u = used[static_cast<size_t>(e.positions[k])];
            if (u == 0) ++counts.vertices;
            u = 1;
        }
    }
    return counts;
}

// Why a file cannot be created at path, found by starting a safe save there and dropping it (the
// target is not touched); empty when it can be created.
std::string createFailureReason(const char* path) {
    AFile probe(path);
    std::string why;
    if (probe.create(0, 0, 0) != 0) why = probe.failureReason();
    probe.reset();
    return why;
}

// Meshes an extruded or primitive object of a scene file at a quality and writes the mesh as an
// OBJ file; prints the vertex and face counts of what was written.
int cmdMesh(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: ffdev mesh IN OBJECT QUALITY OUT.obj\n"
                     "  QUALITY: Preview2D, Preview or Render (or 2, 0, 1)\n");
        return 2;
    }
    const char* in = argv[0];
    const char* name = argv[1];
    const char* qualityText = argv[2];
    const char* out = argv[3];
    const int quality = parseQuality(qualityText);
    if (quality < 0) {
        std::fprintf(stderr,
                     "ffdev: bad quality \"%s\": give Preview2D, Preview or Render (or 2, 0, "
                     "1)\n",
                     qualityText);
        return 1;
    }
    SceneX scene;
    bool block = false;
    if (!loadSceneForTool(in, scene, block)) return 1;
    Object* object = scene.findObject(name);
    if (object == nullptr) {
        std::fprintf(stderr, "ffdev: no object named \"%s\" in %s\n", name, in);
        return 1;
    }
    if (dynamic_cast<ObjectX*>(object) == nullptr && dynamic_cast<ObjectP*>(object) == nullptr) {
        std::fprintf(stderr, "ffdev: \"%s\" in %s is a %s, not an extruded or primitive object\n",
                     name, in, object->className());
        return 1;
    }
    const PackedObjDB* mesh = object->geometryAt(quality, nullptr);
    if (mesh == nullptr) {
        std::fprintf(stderr, "ffdev: object \"%s\" has no mesh\n", name);
        return 1;
    }
    if (writeObjectOBJ(mesh, nullptr, out) != 0) {
        reportWriteFailure(out, createFailureReason(out));
        return 1;
    }
    const MeshCounts counts = countWritten(*mesh);
    std::printf("vertices %d faces %d\n", counts.vertices, counts.faces);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// --- text-mesh ---

// The one font a text-mesh run names by its file: the installed-font list the text layer sees.
std::vector<InstalledFontFace>& fileFonts() {
    static std::vector<InstalledFontFace> fonts;
    return fonts;
}

// Serves the one font of a text-mesh run as the whole installed-font list; any other name takes
// it without a notice.
class FileFontService : public InstalledFontService {
  public:
    int installedFontCount() const override { return static_cast<int>(fileFonts().size()); }
    int findInstalledFont(const char* name, bool* found) const override {
        const bool same = name != nullptr && fileFonts()[0].fullName == name;
        if (found != nullptr) *found = same;
        return 0;
    }
    const InstalledFontFace* installedFont(int i) override {
        return i == 0 ? &fileFonts()[0] : nullptr;
    }
    void ensureFontList() override {}
    int substituteFont(const char*, std::string*) override { return -1; }
};

void installFileFont(const InstalledFontFace& face) {
    fileFonts() = {face};
    static FileFontService service;
    setInstalledFontService(&service);
}

// The full name the system lists a one-face font file under (empty when it lists no such file):
// a scene made from the file then names a font the program finds again when it reads the scene.
std::string systemNameOfFontFile(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(path, ec);
    if (ec) return {};
    std::vector<InstalledFont> listed;
    enumerateInstalledFonts(installedFontSource(), listed);
    for (const InstalledFont& font : listed) {
        if (font.filePath.empty()) continue;
        std::error_code other;
        if (std::filesystem::weakly_canonical(font.filePath, other) == wanted && !other)
            return font.fullName;
    }
    return {};
}

// The kind of a font file: by extension, and for other names by its first bytes (Debian's Type
// 1 fonts are .t1 files); -1 when it is no font we read.
int fontFileKind(const std::string& path) {
    std::string ext;
    const size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && path.find('/', dot) == std::string::npos)
        ext = path.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "ttf" || ext == "ttc") return kFontTrueType;
    if (ext == "otf") return kFontOpenType;
    if (ext == "pfa" || ext == "pfb" || ext == "t1") return kFontType1;
    unsigned char head[4] = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return -1;
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (got < 4) return -1;
    if (head[0] == 0x80 && head[1] == 0x01) return kFontType1;
    if (head[0] == '%' && head[1] == '!') return kFontType1;
    if (std::memcmp(head, "OTTO", 4) == 0) return kFontOpenType;
    if (std::memcmp(head, "\0\1\0\0", 4) == 0 || std::memcmp(head, "true", 4) == 0 ||
        std::memcmp(head, "ttcf", 4) == 0)
        return kFontTrueType;
    return -1;
}

// UTF-8 text as the program's character codes: a line feed becomes a line break, malformed bytes
// and codes past U+10FFFF become the replacement character.
std::vector<uint32_t> textCodes(const char* text) {
    std::vector<uint32_t> codes;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        uint32_t code = *p;
        int more = 0;
        if (code >= 0xF0) {
            code &= 0x07;
            more = 3;
        } else if (code >= 0xE0) {
            code &= 0x0F;
            more = 2;
        } else if (code >= 0xC0) {
            code &= 0x1F;
            more = 1;
        } else if (code >= 0x80) {
            code = 0xFFFD;
        }
        ++p;
        for (; more > 0; --more, ++p) {
            if ((*p & 0xC0) != 0x80) {
                code = 0xFFFD;
                break;
            }
            code = (code << 6) | (*p & 0x3F);
        }
        if (code > 0x10FFFF) code = 0xFFFD;
        codes.push_back(code == '\n' ? TextChar::kLineBreak : code);
    }
    return codes;
}

// Builds a text block of the text in one font at the default size in the default scene, extrudes
// its letters with the default style and writes their Render meshes as one OBJ file; prints the
// object, vertex and face counts of what was written.
// The text set in the font (a file or an installed full name) as character objects of a new
// default scene, the text block included; with a bevel, the letters' style takes that profile
// of the scene as its perimeter. Prints why and answers none on failure.
std::unique_ptr<SceneX> buildTextScene(const std::string& fontArg, const char* text,
                                       const char* bevel, TextBlock** blockOut) {
    alertToStandardError();

    std::string fullName;
    // A collection's face may follow its path: FILE.ttc#INDEX or FILE.ttc#FULL NAME.
    std::string path = fontArg;
    std::string faceArg;
    const size_t hash = fontArg.find_last_of('#');
    // Whether a file of the name is there, found without opening it: opening a FIFO to look
    // waits for a writer for ever.
    const auto present = [](const std::string& name) {
        std::error_code ec;
        return std::filesystem::exists(name, ec);
    };
    if (hash != std::string::npos && !present(fontArg)) {
        path = fontArg.substr(0, hash);
        faceArg = fontArg.substr(hash + 1);
    }
    if (present(path)) {
        // Only a regular file is read (a link is followed): a FIFO, a device or a folder is
        // refused by name before anything opens it.
        if (const int why = plat::checkRegularFile(path.c_str()); why != 0) {
            std::fprintf(stderr, "The font file \"%s\" cannot be read: %s.\n", path.c_str(),
                         plat::fileErrorReason(why).c_str());
            return nullptr;
        }
        const int kind = fontFileKind(path);
        if (kind < 0) {
            std::fprintf(stderr, "ffdev: %s is not a TrueType, OpenType or Type 1 font file\n",
                         path.c_str());
            return nullptr;
        }
        InstalledFontFace face;
        face.kind = kind;
        const size_t slash = path.find_last_of('/');
        face.fullName = path.substr(slash == std::string::npos ? 0 : slash + 1);
        // The reader picks a collection's face by its full name, which the file holds.
        const std::vector<std::string> faces =
            kind == kFontType1 ? std::vector<std::string>()
                               : velloran::TrueTypeFontParser::collectionFaceNames(path.c_str());
        if (!faces.empty()) {
            size_t index = faceArg.empty() ? 0 : faces.size();
            if (!faceArg.empty() && faceArg.find_first_not_of("0123456789") == std::string::npos &&
                faceArg.size() < 6)
                index = static_cast<size_t>(std::stoi(faceArg));
            for (size_t f = 0; f < faces.size() && index == faces.size(); ++f)
                if (faces[f] == faceArg) index = f;
            if (index >= faces.size()) {
                std::fprintf(stderr, "ffdev: %s has no face \"%s\"; its faces are:\n", path.c_str(),
                             faceArg.c_str());
                for (size_t f = 0; f < faces.size(); ++f)
                    std::fprintf(stderr, "  %zu %s\n", f, faces[f].c_str());
                return nullptr;
            }
            face.fullName = faces[index];
        } else if (!faceArg.empty()) {
            std::fprintf(stderr, "ffdev: %s is not a font collection\n", path.c_str());
            return nullptr;
        } else if (const std::string system = systemNameOfFontFile(path); !system.empty()) {
            face.fullName = system;
        } else if (kind == kFontType1) {
            // A file the system does not list goes by the name it gives its face, which a scene
            // saves with the file's path, so that the scene finds the file again.
            face.fullName = type1FaceName(path);
        } else {
            // As a Type 1 file: the name the file gives its face.
            const std::vector<std::string> own =
                velloran::TrueTypeFontParser::faceNames(path.c_str());
            if (!own.empty() && !own[0].empty()) face.fullName = own[0];
        }
        face.faceName = face.fullName;
        // Whole, so that a scene saved with it finds the file from any folder.
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
        face.filePath = ec ? path : absolute.lexically_normal().string();
        installFileFont(face);
        fullName = face.fullName;
    } else {
        bool found = false;
        installedFontIndex(fontArg.c_str(), &found);
        if (!found) {
            std::fprintf(stderr, "ffdev: no font file or installed font named \"%s\"\n",
                         fontArg.c_str());
            return nullptr;
        }
        fullName = fontArg;
    }

    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    auto* style = dynamic_cast<ObjectXStyle*>(scene->findObjectStyle("defaultObjXStyle"));
    if (bevel != nullptr) {
        // Any bevel of the built-in library may be named; the default scene holds only a few.
        for (int i = 0; i < libraryProfileCount() && scene->findProfile(bevel) == nullptr; ++i)
            if (std::strcmp(libraryProfileName(i), bevel) == 0) addLibraryProfile(scene.get(), i);
        if (scene->findProfile(bevel) == nullptr) {
            std::fprintf(stderr,
                         "ffdev: neither the scene nor the bevel library has a profile named "
                         "\"%s\"\n",
                         bevel);
            return nullptr;
        }
    }
    // The letters stay flat unless a bevel is named.
    if (style != nullptr) style->setPerimProfile(bevel != nullptr ? bevel : "");
    auto* block = new TextBlock(scene.get(), "TextBlock Block");
    block->setOfficialName("TextBlock");
    // Registered at its centre, so the text stands where the default camera looks.
    block->setCenterTextBlock(true);
    TextAttr attr;
    attr.Name = fullName;
    attr.DisplayName = fullName;
    for (uint32_t code : textCodes(text))
        block->insertChar(block->charCount(), code, attr, false);
    if (block->charCount() == 0) {
        std::fprintf(stderr, "ffdev: the text is empty\n");
        return nullptr;
    }
    // Lines break only where the text has a line break: the block is as wide as its widest line
    // (the layout keeps 5 units in hand at a line's end).
    constexpr int kUnwrappedWidth = 1 << 30;
    TextLayout::layoutBlock(*block, kUnwrappedWidth);
    int widest = 0;
    for (const TextLine& line : block->lines())
        widest = std::max(widest, line.layoutValues[TextLayout::kWidth]);
    block->setMaxWidth(widest + 6);
    TextLayout::layoutBlock(*block, block->maxWidth());
    loadTextBlockFonts(*block);
    // A font file the reader refused has been named on standard error: nothing is built from it.
    for (int k = 0; k < block->fontCount(); ++k)
        if (block->font(k) != nullptr && block->font(k)->status != 0) return nullptr;
    // The letters live in a track of their own, as the program keeps a text's characters.
    LumiTrackManager tracks;
    tracks.setSceneSource([&scene] { return scene.get(); });
    CharacterBuildOptions options;
    options.createWhitespaces = false;
    options.tracks = &tracks;
    if (buildCharacterObjects(*block, *block, style, options) != 0) {
        std::fprintf(stderr, "ffdev: no character objects were built\n");
        return nullptr;
    }
    block->renumberChars();
    // The editor partner holds the text as typed, text variables included: a batch row fills
    // them from there.
    if (TextBlock* editor = block->editorTextBlock(); editor != nullptr && editor != block)
        editor->copyContentAndFonts(*block);
    *blockOut = block;
    return scene;
}

int cmdTextMesh(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: ffdev text-mesh FONT TEXT OUT.obj\n"
                     "  FONT: a font file (.ttf, .otf, .ttc[#INDEX|#NAME], Type 1) or an installed "
                     "full name\n");
        return 2;
    }
    const char* out = argv[2];
    TextBlock* block = nullptr;
    std::unique_ptr<SceneX> scene = buildTextScene(argv[0], argv[1], nullptr, &block);
    if (!scene) return 1;

    std::vector<ObjectX*> objects;
    collectCharObjects(*block, objects);
    // Every letter at once, on every core.
    ObjectX::buildGeometries(objects, kQualityRender, 0);
    // The first mesh gives the store its flags (normals, texture coordinates), which appending
    // keeps.
    PackedObjDB all;
    bool first = true;
    for (ObjectX* object : objects) {
        const PackedObjDB* mesh = object->geometryAt(kQualityRender, nullptr);
        if (mesh == nullptr) continue;
        if (first) {
            all.assign(*mesh);
        } else {
            all.appendMesh(*mesh);
        }
        first = false;
    }
    if (writeObjectOBJ(&all, nullptr, out) != 0) {
        reportWriteFailure(out, createFailureReason(out));
        return 1;
    }
    const MeshCounts counts = countWritten(all);
    std::printf("objects %d vertices %d faces %d\n", static_cast<int>(objects.size()),
                counts.vertices, counts.faces);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// The text as character objects in a new default scene (its camera and lights), saved as a scene
// file: the start of a title to render.
int cmdTextScene(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr,
                     "usage: ffdev text-scene FONT TEXT OUT.vlscene [BEVEL]\n"
                     "  FONT: a font file (.ttf, .otf, .ttc[#INDEX|#NAME], Type 1) or an installed "
                     "full name\n"
                     "  BEVEL: a profile of the default scene, e.g. \"Bevel, Medium\"\n");
        return 2;
    }
    TextBlock* block = nullptr;
    std::unique_ptr<SceneX> scene =
        buildTextScene(argv[0], argv[1], argc == 4 ? argv[3] : nullptr, &block);
    if (!scene) return 1;
    // A scene file holds 16 bits a character: the letters are built, the saved text is not whole.
    int beyond = 0;
    for (int i = 0; i < block->charCount(); ++i)
        beyond += block->charAt(i)->Char > 0xFFFF ? 1 : 0;
    if (beyond > 0)
        std::fprintf(stderr,
                     "ffdev: %d character%s of the text lie%s beyond U+FFFF, which a scene file "
                     "does not hold: its text keeps the replacement character in %s place\n",
                     beyond, beyond == 1 ? "" : "s", beyond == 1 ? "s" : "",
                     beyond == 1 ? "its" : "their");
    // The default camera stands where it sees a few letters; it is moved to see the whole text,
    // however long and deep: the corners of the letters' built meshes, placed in the world.
    if (Camera* camera = scene->findCamera("dflt_cam")) {
        std::vector<ObjectX*> letters;
        collectCharObjects(*block, letters);
        ObjectX::buildGeometries(letters, kQualityRender, 0);
        Box3 box;
        DynArray<Vector3> corners;
        for (ObjectX* letter : letters) {
            const PackedObjDB* mesh = letter->geometryAt(kQualityRender, nullptr);
            if (mesh == nullptr || mesh->vertexCount() == 0) continue;
            Box3 local;
            for (int v = 0; v < mesh->vertexCount(); ++v)
                local.include(mesh->vertex(v));
            const Matrix4 world = letter->worldMatrix();
            for (const Vector3& corner : local.corners()) {
                const Vector3 p = Matrix4::transformPoint(world, corner);
                box.include(p);
                corners.append(p);
            }
        }
        // Framed for the widest common picture, 16:9: the lens's angle is horizontal, so any
        // narrower picture shows the whole box too. The camera keeps its own aspect.
        const double aspect = camera->aspect();
        camera->setAspect(16.0 / 9.0);
        camera->framePoints(box, corners, 0.1, false);
        camera->setAspect(aspect);
    }
    scene->setWriteAll(true);
    std::string why;
    if (writeSceneFile(argv[2], scene.get(), &why) != 0) {
        reportWriteFailure(argv[2], why);
        return 1;
    }
    return 0;
}

// --- bake ---

// The baked square: kBakeSide units wide in the z = 0 plane, facing +z, seen from a point on its
// axis as a front view sees it (so highlights fall where they would on screen).
constexpr double kBakeSide = 100.0;
constexpr double kBakeEyeDistance = 250.0;
constexpr int kMaxBakePixels = 8192;

// A whole number of pixels from 1 to kMaxBakePixels; 0 for anything else.
int parseBakeSize(const char* text) {
    int size = 0;
    const char* end = text + std::strlen(text);
    const auto parsed = std::from_chars(text, end, size);
    if (parsed.ec != std::errc() || parsed.ptr != end || size < 1 || size > kMaxBakePixels)
        return 0;
    return size;
}

using ffdev_output::namesPngFile;

// The scene's material names for a message: "A", "B" (or a note that it has none).
std::string materialNameList(SceneX& scene) {
    if (scene.materialCount() == 0) return "it has no materials";
    std::string list = "its materials:";
    for (int i = 0; i < scene.materialCount(); ++i) {
        if (i > 0) list += ",";
        list += " \"" + std::string(scene.material(i)->name()) + "\"";
    }
    return list;
}

// Works in another folder until it goes out of scope (an empty folder changes nothing).
class FolderChange {
  public:
    explicit FolderChange(const std::filesystem::path& folder) {
        if (folder.empty()) return;
        std::error_code ec;
        previous_ = std::filesystem::current_path(ec);
        if (!ec) std::filesystem::current_path(folder, ec);
        changed_ = !ec;
    }
    ~FolderChange() {
        std::error_code ec;
        if (changed_) std::filesystem::current_path(previous_, ec);
    }
    FolderChange(const FolderChange&) = delete;
    FolderChange& operator=(const FolderChange&) = delete;

  private:
    std::filesystem::path previous_;
    bool changed_ = false;
};

// The shaded colour of one pixel of a size x size tile: the square's point at the middle of the
// pixel, its texture footprint the pixel's (u across, v up, so row 0 is the top edge), lit without
// shadows (nothing else is there to cast them). Straight RGBA in 0..1.
void bakePixel(const MaterialX& material, const ShadingNeeds& needs, int size, int x, int row,
               float rgba[4]) {
    const double step = 1.0 / size;
    ShadingRecord record;
    record.ua = x * step;
    record.ub = (x + 1) * step;
    record.va = 1.0 - (row + 1) * step;
    record.vb = 1.0 - row * step;
    record.meshA = Vector3{record.ua, record.va, 0.0};
    record.meshB = Vector3{record.ub, record.vb, 0.0};
    const double u = 0.5 * (record.ua + record.ub);
    const double v = 0.5 * (record.va + record.vb);
    record.point = Vector3{(u - 0.5) * kBakeSide, (v - 0.5) * kBakeSide, 0.0};
    record.normal = Vector3{0.0, 0.0, 1.0};
    record.objectPoint = record.point;
    record.objectNormal = record.normal;
    record.surfaceU = Vector3{1.0, 0.0, 0.0};
    record.surfaceV = Vector3{0.0, 1.0, 0.0};
    record.copyLayers();
    record.rayOrigin = Vector3{0.0, 0.0, kBakeEyeDistance};
    record.frontFacing = 1;
    record.noShadows = 1;
    record.needs = needs.flags;
    const ShadeOptions options;
    float shaded[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    material.shade(shaded, record, options);
    // The shaded colour never exceeds its alpha; a Matte sample (alpha -1) shows nothing.
    const float a = std::clamp(shaded[3], 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c)
        rgba[c] = a > 0.0f ? std::clamp(shaded[c] / a, 0.0f, 1.0f) : 0.0f;
    rgba[3] = a;
}

// Shades the material into the float image as a size x size tile from column x0. Rows run in
// parallel and each pixel depends only on its own record, so the picture is the same on any
// number of threads.
void bakeTile(const MaterialX& material, int size, int x0, RasterImage& image) {
    ShadingNeeds needs;
    material.collectShadingNeeds(needs);
    // One sample on this thread first, as the renderer does, so nothing shading prepares on
    // first use is made by the workers.
    float first[4];
    bakePixel(material, needs, size, 0, 0, first);
    uint8_t* pixels = image.pixels();
    const auto width = static_cast<size_t>(image.width());
#pragma omp parallel for schedule(dynamic, 4)
    for (int row = 0; row < size; ++row) {
        for (int x = 0; x < size; ++x) {
            float rgba[4];
            bakePixel(material, needs, size, x, row, rgba);
            const size_t at = (static_cast<size_t>(row) * width + static_cast<size_t>(x0 + x)) * 16;
            std::memcpy(pixels + at, rgba, sizeof rgba);
        }
    }
}

// Why the image reader could not read the file (its size, damage, not a regular file), without
// the path it starts with; relative paths are the scene folder's.
std::string imageReadReason(const ImageFile& file, const std::filesystem::path& sceneFolder) {
    std::string reason;
    if (const auto* entry = dynamic_cast<const ImageCacheEntry*>(file.cacheEntry()))
        reason = entry->openMessage();
    if (reason.empty()) {
        std::filesystem::path where(file.path().c_str());
        if (where.is_relative() && !sceneFolder.empty()) where = sceneFolder / where;
        RasterImage image;
        if (loadImageFile(image, where.c_str(), &reason) == 0) return std::string();
        const std::string prefix = where.string() + ": ";
        if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
    }
    const std::string own = std::string(file.path().c_str()) + ": ";
    if (reason.compare(0, own.size(), own) == 0) reason.erase(0, own.size());
    return reason;
}

// Whether every image the materials show was read; false after naming the first that was not
// and the image reader's reason.
bool allImagesRead(const std::vector<MaterialX*>& materials,
                   const std::filesystem::path& sceneFolder) {
    for (MaterialX* material : materials) {
        std::vector<ImageFile*> missing;
        material->collectMissingImages(missing);
        if (!missing.empty()) {
            const std::string reason = imageReadReason(*missing.front(), sceneFolder);
            std::fprintf(stderr,
                         "ffdev: material \"%s\" shows an image that cannot be read: %s%s%s\n",
                         material->name(), missing.front()->path().c_str(),
                         reason.empty() ? "" : ": ", reason.c_str());
            return false;
        }
    }
    return true;
}

// The materials of the names, in order; false after saying which one the scene lacks.
bool findBakedMaterials(SceneX& scene, const char* in, const std::vector<const char*>& names,
                        std::vector<MaterialX*>& materials) {
    for (const char* name : names) {
        auto* material = dynamic_cast<MaterialX*>(scene.findMaterial(name));
        if (material == nullptr) {
            std::fprintf(stderr, "ffdev: no material named \"%s\" in %s; %s\n", name, in,
                         materialNameList(scene).c_str());
            return false;
        }
        materials.push_back(material);
    }
    return true;
}

// Bakes the named materials of a scene file side by side, each as a size x size tile, into one
// PNG file.
int bakeMaterials(const char* in, const char* sizeText, const char* out,
                  const std::vector<const char*>& names) {
    const int size = parseBakeSize(sizeText);
    if (size == 0) {
        std::fprintf(stderr, "ffdev: bad size \"%s\": give a whole number from 1 to %d\n", sizeText,
                     kMaxBakePixels);
        return 1;
    }
    if (static_cast<int64_t>(size) * static_cast<int64_t>(names.size()) > kMaxBakePixels) {
        std::fprintf(stderr, "ffdev: %d tiles of %d pixels are wider than %d pixels\n",
                     static_cast<int>(names.size()), size, kMaxBakePixels);
        return 1;
    }
    if (!namesPngFile(out)) {
        std::fprintf(stderr, "ffdev: %s does not name a .png file\n", out);
        return 1;
    }
    // Relative image paths of the scene are its folder's: it is read and its images are found
    // and loaded (on the main thread; sampling only reads them) from there.
    std::error_code ec;
    const std::filesystem::path scenePath = std::filesystem::absolute(in, ec);
    SceneX scene;
    std::vector<MaterialX*> materials;
    {
        const FolderChange sceneFolder(ec ? std::filesystem::path() : scenePath.parent_path());
        bool block = false;
        if (!loadSceneForTool(ec ? in : scenePath.c_str(), scene, block)) return 1;
        if (!findBakedMaterials(scene, in, names, materials)) return 1;
        relinkSceneImages(&scene, imageCache(), nullptr, false, false, false);
        for (MaterialX* material : materials)
            material->relinkChannels();
    }

    // The scene's lights, or those a new scene starts with; their placement is captured here, on
    // the main thread, before any shading.
    if (scene.lightCount() == 0) addDefaultLights(&scene, 0);
    for (int i = 0; i < scene.lightCount(); ++i) {
        if (auto* light = dynamic_cast<LightX*>(scene.light(i))) light->updateDirection();
    }
    if (!allImagesRead(materials, ec ? std::filesystem::path() : scenePath.parent_path())) return 1;

    RasterImage image(size * static_cast<int>(materials.size()), size, RasterImage::kFloat);
    for (size_t k = 0; k < materials.size(); ++k)
        bakeTile(*materials[k], size, static_cast<int>(k) * size, image);
    image.updateTransparency();
    std::string why;
    if (saveImageFile(image, out, image.hasTransparentPixels(), &why) != 0) {
        reportWriteFailure(out, why);
        return 1;
    }
    return 0;
}

// Shades a square of a material of a scene file, lit by the scene's lights (or the default ones
// when it has none), and writes it as a PNG file.
int cmdBake(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: ffdev bake SCENE MATERIAL SIZE OUT.png\n"
                     "  SIZE: the square's width in pixels, 1 to %d\n",
                     kMaxBakePixels);
        return 2;
    }
    return bakeMaterials(argv[0], argv[2], argv[3], {argv[1]});
}

// Bakes several materials of a scene file into one sheet: SIZE x SIZE tiles side by side, in the
// order named.
int cmdBakeSheet(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: ffdev bake-sheet SCENE SIZE OUT.png MATERIAL...\n"
                     "  SIZE: each tile's width in pixels; the sheet is at most %d pixels wide\n",
                     kMaxBakePixels);
        return 2;
    }
    return bakeMaterials(argv[0], argv[1], argv[2],
                         std::vector<const char*>(argv + 3, argv + argc));
}

// The scene's camera names for a message: "A", "B" (or a note that it has none).
std::string cameraNameList(SceneX& scene) {
    if (scene.cameraCount() == 0) return "it has no cameras";
    std::string list = "its cameras:";
    for (int i = 0; i < scene.cameraCount(); ++i) {
        if (i > 0) list += ",";
        list += " \"" + std::string(scene.camera(i)->name()) + "\"";
    }
    return list;
}

// Reads a scene to render through the named camera: its images relinked from its folder, the
// default lights when it has none, the software renderer installed. False after saying why.
bool prepareSceneForRender(const char* in, const char* cameraName, SceneX& scene) {
    std::error_code ec;
    const std::filesystem::path scenePath = std::filesystem::absolute(in, ec);
    {
        // Relative image paths of the scene are its folder's.
        const FolderChange sceneFolder(ec ? std::filesystem::path() : scenePath.parent_path());
        bool block = false;
        if (!loadSceneForTool(ec ? in : scenePath.c_str(), scene, block)) return false;
        relinkSceneImages(&scene, imageCache(), nullptr, false, false, false);
        for (int i = 0; i < scene.materialCount(); ++i) {
            if (auto* material = dynamic_cast<MaterialX*>(scene.material(i)))
                material->relinkChannels();
        }
    }
    // A picture without the images its materials show is not the scene's picture.
    std::vector<MaterialX*> materials;
    for (int i = 0; i < scene.materialCount(); ++i) {
        if (auto* material = dynamic_cast<MaterialX*>(scene.material(i)))
            materials.push_back(material);
    }
    if (!allImagesRead(materials, ec ? std::filesystem::path() : scenePath.parent_path()))
        return false;
    if (scene.findCamera(cameraName) == nullptr) {
        std::fprintf(stderr, "ffdev: no camera named \"%s\" in %s; %s\n", cameraName, in,
                     cameraNameList(scene).c_str());
        return false;
    }
    if (scene.lightCount() == 0) addDefaultLights(&scene, 0);
    for (int i = 0; i < scene.lightCount(); ++i) {
        if (auto* light = dynamic_cast<LightX*>(scene.light(i))) light->updateDirection();
    }
    return true;
}

int cmdSaveProject(int argc, char** argv) {
    return saveProjectCommand(argc, argv, [](const char* in, const char* cameraName) {
        auto scene = std::make_unique<SceneX>();
        if (!prepareSceneForRender(in, cameraName, *scene)) scene.reset();
        return scene;
    });
}

bool loadForSimCommand(const char* in, SceneX& scene) {
    bool block = false;
    return loadSceneForTool(in, scene, block);
}

int cmdRenderFrames(int argc, char** argv) {
    return renderFramesCommand(argc, argv, [](const char* in, const char* cameraName) {
        auto scene = std::make_unique<SceneX>();
        if (!prepareSceneForRender(in, cameraName, *scene)) scene.reset();
        return scene;
    });
}

// Renders a scene file through one of its cameras at the project's default settings (3 x 3
// anti-aliasing), by the settings' render method (the software renderer) or the one an option
// names, and writes the picture with its alpha as a PNG file.
int cmdRender(int argc, char** argv) {
    int method = 0;  // the settings' own
    if (argc > 0 && (std::strcmp(argv[0], "--gl") == 0 || std::strcmp(argv[0], "--software") == 0 ||
                     std::strcmp(argv[0], "--raytrace") == 0)) {
        method = argv[0][2] == 'g' ? 2 : (argv[0][2] == 'r' ? 3 : 1);
        --argc;
        ++argv;
    }
    if (argc != 5) {
        std::fprintf(
            stderr,
            "usage: ffdev render [--gl|--software|--raytrace] SCENE CAMERA WIDTH HEIGHT OUT.png\n"
            "  WIDTH, HEIGHT: the picture's size in pixels, 1 to %d\n"
            "  --gl: OpenGL (the software renderer draws when OpenGL cannot start)\n"
            "  --raytrace: the software renderer's ray tracer\n",
            kMaxBakePixels);
        return 2;
    }
    const char* in = argv[0];
    const char* cameraName = argv[1];
    const char* out = argv[4];
    const int width = parseBakeSize(argv[2]);
    const int height = parseBakeSize(argv[3]);
    if (width == 0 || height == 0) {
        std::fprintf(stderr, "ffdev: bad size \"%s\" x \"%s\": give whole numbers from 1 to %d\n",
                     argv[2], argv[3], kMaxBakePixels);
        return 1;
    }
    if (!namesPngFile(out)) {
        std::fprintf(stderr, "ffdev: %s does not name a .png file\n", out);
        return 1;
    }
    SceneX scene;
    if (!prepareSceneForRender(in, cameraName, scene)) return 1;

    LumiSceneRenderer renderer;
    RenderView view = renderer.renderView();
    if (method != 0) view.renderType = method;
    view.cameraName = cameraName;
    view.outputWidth = width;
    view.outputHeight = height;
    renderer.setupOutputView(view, width, height, 1.0);
    view.showProgress = 0;
    std::unique_ptr<RasterImage> image = renderer.renderFrame(scene, view);
    if (image == nullptr) {
        std::fprintf(stderr, "ffdev: rendering %s failed\n", in);
        return 1;
    }
    image->updateTransparency();
    std::string why;
    if (saveImageFile(*image, out, true, &why) != 0) {
        reportWriteFailure(out, why);
        return 1;
    }
    return 0;
}

// --- animate-title ---

// The text block whose letters the animation moves: the first one with character objects, and
// those objects in the scene's order.
TextBlock* firstBlockWithLetters(SceneX& scene, std::vector<ObjectX*>& letters) {
    for (int i = 0; i < scene.textBlockCount(); ++i) {
        auto* block = dynamic_cast<TextBlock*>(scene.textBlock(i));
        letters.clear();
        if (block != nullptr && collectCharObjects(*block, letters) && !letters.empty())
            return block;
    }
    return nullptr;
}

// Gives the letters of a scene's text an animation track and saves the scene: the letters
// scattered and turned over frames 0..29, flying in one after another from left to right over
// 30..59 (a flight ends where the next pose starts: the last letter lands at frame 60), and
// standing as set over 60..89. The letters are gathered under the text
// block's null (made when the scene has none), so the track animates the text by character.
int cmdAnimateTitle(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ffdev animate-title IN OUT\n");
        return 2;
    }
    const char* in = argv[0];
    const char* out = argv[1];
    SceneX scene;
    bool block = false;
    if (!loadSceneForTool(in, scene, block)) return 1;
    std::vector<ObjectX*> letters;
    TextBlock* text = firstBlockWithLetters(scene, letters);
    if (text == nullptr) {
        std::fprintf(stderr, "ffdev: %s holds no text with letters\n", in);
        return 1;
    }
    const std::string nullName = text->officialName();
    constexpr char kNodeName[] = "Title";
    const std::string trackName = std::string(kNodeName) + AnimTrack::kTrackNameSuffix;
    if (scene.findObject(kNodeName) != nullptr ||
        scene.findAnimTrack(trackName.c_str()) != nullptr) {
        std::fprintf(stderr, "ffdev: %s already has an object or track named \"%s\"\n", in,
                     kNodeName);
        return 1;
    }
    Object* textNull = scene.findObject(nullName.c_str());
    if (textNull == nullptr) textNull = ObjectP::createNullObject(&scene, nullName.c_str(), 1);
    if (!isTextBlockNull(textNull)) {
        std::fprintf(stderr, "ffdev: \"%s\" in %s is not the null of its text block\n",
                     nullName.c_str(), in);
        return 1;
    }
    // A text keeps its letters on a track of its own; the title's track takes them over, as
    // an object is animated by one track only: the text's track and its node go.
    for (int i = scene.animTrackCount() - 1; i >= 0; --i) {
        auto* own = dynamic_cast<AnimTrack*>(scene.animTrack(i));
        if (own == nullptr) continue;
        std::vector<Object*> members;
        own->collectMembers(members, 0, false);
        const bool holdsLetter = std::any_of(members.begin(), members.end(), [&](Object* m) {
            return std::find(letters.begin(), letters.end(), m) != letters.end();
        });
        if (!holdsLetter) continue;
        const std::string ownNode = own->trackNode().name() ? own->trackNode().name() : "";
        for (ObjectX* letter : letters)
            letter->setParentByName("root");
        delete scene.detachAnimTrack(own->name());
        if (!ownNode.empty() && ownNode != nullName) delete scene.detachObject(ownNode.c_str());
    }
    std::vector<Object*> objects = {textNull};
    for (ObjectX* letter : letters) {
        letter->setParentByName(nullName.c_str());
        objects.push_back(letter);
    }

    ObjectP* node = ObjectP::createNullObject(&scene, kNodeName, 0);
    auto* track = new AnimTrack(&scene, trackName.c_str(), AnimTrack::kObjectTrack);
    track->setTrackNode(node->nameHandle());
    track->setMembers(objects);
    // The animated objects hang under the track's node, where evaluation puts them: only then
    // does each letter stand as an element of its own.
    textNull->setParentByName(kNodeName);
    // The two poses first, then the transition between them, which takes its elements from the
    // pose before it.
    const struct {
        int kind;
        int first;
        int last;
    } spans[] = {{0, 0, 29}, {0, 60, 89}, {1, 30, 59}};
    for (const auto& span : spans) {
        if (track->insertSegmentForObjects(objects, span.kind, span.first, span.last, nullptr,
                                           nullptr) < 0) {
            std::fprintf(stderr, "ffdev: the track's segments could not be made\n");
            return 1;
        }
    }
    auto* scattered = dynamic_cast<AnimPose*>(track->segmentAt(0));
    auto* flight = dynamic_cast<AnimTransition*>(track->segmentAt(1));
    if (scattered == nullptr || flight == nullptr || track->segmentCount() != 3) {
        std::fprintf(stderr, "ffdev: the track's segments could not be made\n");
        return 1;
    }
    scattered->setDescription("scattered");
    scattered->poseSettings.randomizeDistance = 300;
    scattered->poseSettings.randomizeSeed = 1001;
    scattered->poseSettings.localCenterRotation[1] = 90;
    flight->setDescription("fly in");
    flight->sequence.launchType = static_cast<int32_t>(LaunchType::LeftRight);
    // A seed of its own, or the first recompute would take the clock's (and save it).
    flight->sequence.launchSeed = 2026;
    flight->sequence.overlap = 60;
    flight->sequence.startEase = 20;
    flight->sequence.endEase = 40;
    track->segmentAt(2)->setDescription("title");
    // The file shows the last frame, where the title stands as set.
    track->recompute(-1);
    track->evaluate(89, false, false, false, false);
    if (auto* globals = dynamic_cast<AnimGlobals*>(scene.animGlobals())) {
        globals->setFrameEnd(89);
        globals->setVisibleFrameEnd(89);
        globals->setCurrFrame(89);
    }

    scene.setWriteAll(true);
    std::string why;
    if (writeSceneFile(out, &scene, &why) != 0) {
        reportWriteFailure(out, why);
        return 1;
    }
    return 0;
}

// A component for printing: four decimals, with -0 shown as 0.
double printable(double v) {
    return std::fabs(v) < 5e-5 ? 0.0 : v;
}

// Loads a scene, sets it to a frame the way the program does (every track recomputes what its
// edits left dirty, then evaluates the frame) and prints one line per animated member: its name
// and the translate, rotate (degrees, "xyz") and scale of its world transform.
int cmdEvaluate(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ffdev evaluate SCENE FRAME\n");
        return 2;
    }
    double frame = 0.0;
    const char* text = argv[1];
    const auto parsed = std::from_chars(text, text + std::strlen(text), frame);
    if (parsed.ec != std::errc() || *parsed.ptr != 0 || !std::isfinite(frame)) {
        std::fprintf(stderr, "ffdev: bad frame \"%s\": give a number\n", text);
        return 1;
    }
    SceneX scene;
    bool block = false;
    if (!loadSceneForTool(argv[0], scene, block)) return 1;
    std::vector<AnimTrack*> tracks;
    for (int i = 0; i < scene.animTrackCount(); ++i) {
        if (auto* track = dynamic_cast<AnimTrack*>(scene.animTrack(i))) tracks.push_back(track);
    }
    for (AnimTrack* track : tracks) {
        track->recompute(-1);
        track->evaluate(frame, false, false, false, false);
    }
    std::vector<Object*> printed;
    std::vector<Object*> members;
    for (AnimTrack* track : tracks) {
        for (Object* member : track->collectMembers(members, frame, false)) {
            if (member == nullptr ||
                std::find(printed.begin(), printed.end(), member) != printed.end())
                continue;
            printed.push_back(member);
            NodeTransform world("trs", "xyz");
            world.setMatrix(member->worldMatrix());
            const Vector3 t = world.translate();
            const Vector3 r = world.rotate();
            const Vector3 sc = world.scale();
            std::printf("%s translate %.4f %.4f %.4f rotate %.4f %.4f %.4f scale %.4f %.4f %.4f\n",
                        member->name(), printable(t.x), printable(t.y), printable(t.z),
                        printable(r.x), printable(r.y), printable(r.z), printable(sc.x),
                        printable(sc.y), printable(sc.z));
        }
    }
    return 0;
}

int cmdExportModel(int argc, char** argv) {
    return exportModelCommand(argc, argv, [](const char* in, SceneX& scene) {
        bool block = false;
        return loadSceneForTool(in, scene, block);
    });
}

struct Subcommand {
    const char* name;
    const char* usage;
    int (*run)(int argc, char** argv);
};

const Subcommand kSubcommands[] = {
    {"version", "version", cmdVersion},
    {"services", "services", cmdServices},
    {"scene-roundtrip", "scene-roundtrip IN OUT", cmdSceneRoundtrip},
    {"default-scene", "default-scene OUT", cmdDefaultScene},
    {"flatten", "flatten IN PROFILE TOLERANCE", cmdFlatten},
    {"mesh", "mesh IN OBJECT Preview2D|Preview|Render OUT.obj", cmdMesh},
    {"text-mesh", "text-mesh FONT TEXT OUT.obj", cmdTextMesh},
    {"text-scene", "text-scene FONT TEXT OUT.vlscene [BEVEL]", cmdTextScene},
    {"bake", "bake SCENE MATERIAL SIZE OUT.png", cmdBake},
    {"bake-sheet", "bake-sheet SCENE SIZE OUT.png MATERIAL...", cmdBakeSheet},
    {"render", "render [--gl|--software|--raytrace] SCENE CAMERA WIDTH HEIGHT OUT.png", cmdRender},
    {"render-frames", "render-frames SCENE CAMERA WIDTH HEIGHT FIRST LAST OUT", cmdRenderFrames},
    {"save-project", "save-project SCENE CAMERA OUT WIDTH HEIGHT FIRST LAST [ROWS]",
     cmdSaveProject},
    {"render-queue", "render-queue QUEUE", renderQueueCommand},
    {"animate-title", "animate-title IN OUT", cmdAnimateTitle},
    {"evaluate", "evaluate SCENE FRAME", cmdEvaluate},
    {"workspace-demo", "workspace-demo OUT.png [--keep-open]", workspaceDemoCommand},
    {"export", "export SCENE FORMAT OUT", cmdExportModel},
    {"import", "import FILE OUT.vlscene", importModelCommand},
    {"sim-example", "sim-example IN OUT",
     [](int c, char** v) { return simExampleCommand(c, v, loadForSimCommand); }},
    {"flag-mesh", "flag-mesh SCENE FRAME OUT.obj",
     [](int c, char** v) { return flagMeshCommand(c, v, loadForSimCommand); }},
    {"fragment", "fragment SCENE OUT.obj",
     [](int c, char** v) { return fragmentCommand(c, v, loadForSimCommand); }},
    {"controls-gallery", "controls-gallery OUT.png", controlsGalleryCommand},
    {"controls-goldens", "controls-goldens DIR", controlsGoldensCommand},
    {"app-controls-gallery", "app-controls-gallery OUT.png", appControlsGalleryCommand},
    {"factory-swatches", "factory-swatches OUT", factorySwatchesCommand},
    {"factory-settings", "factory-settings OUT", factorySettingsCommand},
    {"factory-gradients", "factory-gradients OUT", factoryGradientsCommand},
    {"factory-presets", "factory-presets OUT", factoryPresetsCommand},
    {"menu-commands", "menu-commands", menuCommandsCommand},
};

int usage() {
    std::fprintf(stderr, "usage: ffdev <subcommand> [arguments]\n");
    for (const auto& s : kSubcommands)
        std::fprintf(stderr, "  ffdev %s\n", s.usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    plat::restartWithHugePageHeap("/proc/self/exe", argv);
    if (argc < 2) return usage();
    // Every command starts the whole program first: a scene is read only once every class its
    // blocks may name is registered.
    startProgramOrExit();
    // On a busy machine all threads would be slower than one: only idle processors get one.
    fitThreadsToIdleProcessors();
    for (const auto& s : kSubcommands) {
        if (std::strcmp(argv[1], s.name) != 0) continue;
        // Running out of memory ends the command with a message, never an abort; outputs are
        // written by safe saves, so none is left half written.
        try {
            return s.run(argc - 2, argv + 2);
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "ffdev %s: there was not enough memory; nothing was written\n",
                         s.name);
            return 1;
        }
    }
    return usage();
}
