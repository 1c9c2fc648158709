// The Object menu's imports in the running program: Import Image Object (Control+Shift+I), Import
// Folder of Images (Control+Shift+F), Import Illustrator File (Control+F) and Import 3D Model
// (Control+I) each open their chooser; a chosen picture, folder, Illustrator file or model becomes
// objects as one undo level, which one Control+Z takes back, and Cancel leaves the project as it
// was; a damaged picture chosen is told and changes nothing. A picture answered Yes to the
// template question takes the Material Editor's material, and an imported picture renders at
// once; a picture imported twice, or that is the background too, saves and opens with its maps,
// as does its material duplicated in the Material Editor, and collects with its one map. A model
// whose file has moved is offered for locating when it is reloaded.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "tests/support/program_window.h"
#include "tests/support/saved_project.h"
#include "tests/support/test_files.h"

namespace object_import_x11_test {

using namespace program_window;
using saved_project::withoutSelection;

class ObjectImports : public ProgramWindowTest {
  protected:
    int undoLevels() const { return markValue("undo", 0); }
    int objects() const { return markValue("objects"); }
    // The name X gives a window.
    static std::string nameOf(const std::string& id) {
        return output("xdotool getwindowname " + id + " 2>/dev/null");
    }
    // The keys, then the window they open: its id and its name; empty when none came.
    std::string opened(const std::string& keys, std::string* name = nullptr) {
        const std::vector<std::string> shown = programWindows();
        if (std::system(("xdotool key " + keys + std::string(kTaken)).c_str()) != 0) return "";
        const std::string window = newWindow(shown);
        if (name != nullptr) *name = window.empty() ? "" : nameOf(window);
        return window;
    }
    // The path typed into the open chooser and Return, and the chooser gone.
    void chooseTyped(const std::string& window, const std::string& typed) {
        ASSERT_TRUE(waitForIdle());
        ASSERT_NO_FATAL_FAILURE(xdotool("type --delay 20 '" + typed + "'"));
        ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
        ASSERT_TRUE(windowClosed(window)) << "the chooser stayed";
    }
    // The chooser the keys open, and the path typed into it.
    void chooseThrough(const std::string& keys, const std::string& typed) {
        const std::string chooser = opened(keys);
        ASSERT_FALSE(chooser.empty()) << "no chooser opened";
        ASSERT_NO_FATAL_FAILURE(chooseTyped(chooser, typed));
    }
    // The 3D Preview shelf's background picture chosen through its chooser.
    void chooseBackground(const std::string& picture) {
        const std::vector<std::string> shown = programWindows();
        ASSERT_NO_FATAL_FAILURE(clickAt(375, 70));
        const std::string chooser = newWindow(shown);
        ASSERT_FALSE(chooser.empty()) << "no picture chooser";
        ASSERT_NO_FATAL_FAILURE(chooseTyped(chooser, picture));
        ASSERT_TRUE(waitForIdle());
        ASSERT_NO_FATAL_FAILURE(pointerInside());
    }
    // The template question that follows a chosen picture, answered with its first button (Yes:
    // the Material Editor's material is the template).
    void answerTemplateQuestion() {
        const std::string question = shownWindow("Velloran", 30000);
        ASSERT_FALSE(question.empty()) << "no question about the template material";
        ASSERT_TRUE(waitForIdle());
        ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
        ASSERT_TRUE(windowClosed(question));
        ASSERT_TRUE(waitForIdle());
    }
    // The locate dialog's prompt read whole: the list's frame (its edge colour across the
    // list's width) stands lower by as much as the prompt's lines need beyond its one line, and
    // each of those lines holds letters, then the folder line under them; a prompt cut to one
    // line leaves the list at 48. The dialog is kept as a picture to look at.
    void promptReadWhole(const std::string& locate, int lines) {
        const WindowPlace inside = insidePlace(locate);
        ASSERT_TRUE(waitForStill(inside.x, inside.y, inside.width, 120));
        plat::Surface shot(0, 0);
        if (plat::captureScreen(inside.x, inside.y, inside.width, inside.height, &shot))
            shot.writePng(::testing::TempDir() + "locate_picture_dialog.png");
        constexpr int kLeft = 10, kWidth = 440, kRows = 120;
        const std::vector<plat::Rgb> top = capture(inside.x + kLeft, inside.y, kWidth, kRows);
        ASSERT_EQ(top.size(), size_t{kWidth} * kRows);
        const auto ink = [&](int from, int to) {
            int n = 0;
            for (int y = from; y < to; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const plat::Rgb& p = top[static_cast<size_t>(y * kWidth + x)];
                    n += p.r < 80 && p.g < 80 && p.b < 80;
                }
            return n;
        };
        int frame = -1;
        for (int y = 40; y < kRows && frame < 0; ++y) {
            int edge = 0;
            for (int x = 0; x < kWidth; ++x) {
                const plat::Rgb& p = top[static_cast<size_t>(y * kWidth + x)];
                edge += p.r == 90 && p.g == 90 && p.b == 90;
            }
            if (edge > kWidth / 2) frame = y;
        }
        ASSERT_GT(frame, 48) << "the list stands where a one-line prompt leaves it";
        // From the prompt's top (8) to the folder line, 4 above its 16 pixels and the list.
        const int promptHeight = frame - 24 - 8;
        EXPECT_EQ(promptHeight % lines, 0) << "the prompt's room is not whole lines";
        const int line = promptHeight / lines;
        for (int k = 0; k < lines; ++k)
            EXPECT_GT(ink(8 + k * line, 8 + (k + 1) * line), 40)
                << "prompt line " << k + 1 << " holds no letters";
        EXPECT_GT(ink(frame - 20, frame - 4), 40) << "no folder line under the prompt";
    }
    // The saved block of the material of that name, "" when the project has none.
    static std::string materialBlock(const std::string& bytes, const std::string& name) {
        const size_t at = bytes.find("   name \"" + name + "\"\n");
        if (at == std::string::npos) return "";
        return bytes.substr(at, bytes.find("  end MaterialX\n", at) - at);
    }
    // The material the saved Material Editor shows.
    static std::string editorMaterial(const std::string& bytes) {
        const std::string key = "CurrentMaterial \"";
        const size_t at = bytes.find(key);
        if (at == std::string::npos) return "";
        const size_t from = at + key.size();
        return bytes.substr(from, bytes.find('"', from) - from);
    }
    // A material's block without its name line and the picture in its colour channel.
    static std::string withoutNameAndPicture(std::string block) {
        block.erase(0, block.find('\n') + 1);
        const size_t shader = block.find("    begin ShaderBlock\n");
        const std::string end = "    end ShaderBlock\n";
        if (shader != std::string::npos && block.find(end, shader) != std::string::npos)
            block.erase(shader, block.find(end, shader) + end.size() - shader);
        return block;
    }
    // How often a text stands in the saved project.
    static int occurrences(const std::string& bytes, const std::string& text) {
        int n = 0;
        for (size_t at = 0; (at = bytes.find(text, at)) != std::string::npos; at += text.size())
            ++n;
        return n;
    }
};

TEST_F(ObjectImports, EachImportOpensItsChooserAndMakesOneUndoLevel) {
    const std::string picture = std::string(FF_EXAMPLES_DIR) + "/materials-image.png";
    const std::string artwork = std::string(FF_TEST_DATA_DIR) + "/illustrator/artwork.ai";
    const std::string model = path("triangle.obj");
    put(model, "v 0 0 0\nv 100 0 0\nv 0 100 0\nf 1 2 3\n");
    const std::string folder = path("pictures");
    std::filesystem::create_directories(folder);
    for (const char* name : {"a.png", "b.png", ".hidden.png"})
        std::filesystem::copy_file(picture, folder + "/" + name);

    // The Material Editor's material made unlike a new one, so that a template copy shows.
    std::string project = get(path("p.vlp"));
    const size_t editorAt = project.find("   name \"New Material.1\"\n");
    ASSERT_NE(editorAt, std::string::npos);
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"color 0.85 0.62 0.22 1", "color 0.1 0.7 0.3 1"},
          {"brightness 0.6\n", "brightness 0.35\n"}}) {
        const size_t at = project.find(from, editorAt);
        ASSERT_NE(at, std::string::npos) << from;
        project.replace(at, from.size(), to);
    }
    put(path("p.vlp"), project);
    start();
    ASSERT_NO_FATAL_FAILURE(pointerInside());
    const std::string original = saved();
    ASSERT_FALSE(original.empty()) << "Control+S saved nothing";
    ASSERT_NE(original.find("color 0.1 0.7 0.3 1"), std::string::npos);
    const int objectCount = objects();
    const int levels = undoLevels();
    ASSERT_EQ(occurrences(original, "Image.1"), 0);

    // Each chooser opens under its name and Escape leaves everything as it was.
    struct Cancelled {
        const char* keys;
        const char* window;
    };
    for (const Cancelled& c :
         {Cancelled{"ctrl+shift+i", "Import Image Object"},
          Cancelled{"ctrl+shift+f", "Select a Folder of Images to Import"},
          Cancelled{"ctrl+f", "Open"}, Cancelled{"ctrl+i", "Select 3D Object to Import"}}) {
        SCOPED_TRACE(c.keys);
        std::string name;
        const std::string window = opened(c.keys, &name);
        ASSERT_FALSE(window.empty()) << "no chooser opened";
        EXPECT_EQ(name, c.window);
        ASSERT_TRUE(waitForIdle());
        ASSERT_NO_FATAL_FAILURE(xdotool("key Escape"));
        ASSERT_TRUE(windowClosed(window)) << "Escape left the chooser open";
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(undoLevels(), levels);
        EXPECT_EQ(objects(), objectCount);
    }
    EXPECT_TRUE(saved() == original) << "a cancelled chooser changed the project";

    // Each import: the objects it makes as one undo level, which one Control+Z takes back to the
    // saved bytes; made again, the saved project holds what it names. (Saving empties the
    // history, so the bytes are read after the undo.)
    struct Import {
        const char* keys;
        std::string chosen;
        bool asksForTemplate;
        int made;  // objects, or -1: some
        std::vector<std::string> saved, notSaved;
        std::vector<std::string> materials;  // the pictures' materials
    };
    const Import imports[] = {
        {"ctrl+shift+i",
         picture,
         true,
         1,
         {"\"Image.1\"", "\"ImageMaterial.1\"", "materials-image.png"},
         {},
         {"ImageMaterial.1"}},
        {"ctrl+shift+f",
         folder,
         true,
         2,
         {"a.png", "b.png", "\"Image.2\""},
         {".hidden.png"},
         {"ImageMaterial.2", "ImageMaterial.3"}},
        {"ctrl+f", artwork, false, -1, {"artwork.ai"}, {}, {}},
        {"ctrl+i", model, false, -1, {}, {}, {}},
    };
    std::string before = saved();
    for (const Import& i : imports) {
        SCOPED_TRACE(i.keys);
        const int count = objects();
        const auto importOnce = [&] {
            ASSERT_NO_FATAL_FAILURE(chooseThrough(i.keys, i.chosen));
            if (i.asksForTemplate) {
                ASSERT_NO_FATAL_FAILURE(answerTemplateQuestion());
            } else {
                ASSERT_TRUE(waitForIdle());
            }
            if (i.made > 0) {
                EXPECT_EQ(objects(), count + i.made);
            } else {
                EXPECT_GT(objects(), count);
            }
            EXPECT_EQ(undoLevels(), 1) << "not one undo level";
        };
        ASSERT_NO_FATAL_FAILURE(importOnce());
        ASSERT_NO_FATAL_FAILURE(key("ctrl+z"));
        EXPECT_EQ(objects(), count);
        EXPECT_EQ(undoLevels(), 0);
        EXPECT_TRUE(saved() == before) << "Undo did not give the project back";
        ASSERT_NO_FATAL_FAILURE(importOnce());
        before = saved();
        for (const std::string& text : i.saved)
            EXPECT_GT(occurrences(before, text), 0) << text << " is not in the saved project";
        for (const std::string& text : i.notSaved)
            EXPECT_EQ(occurrences(before, text), 0) << text << " is in the saved project";
        // Each picture's material is the Material Editor's (the template the question offered)
        // with the picture in its colour channel.
        const std::string editor = editorMaterial(before);
        for (const std::string& made : i.materials) {
            ASSERT_FALSE(editor.empty()) << "no Material Editor material saved";
            const std::string block = materialBlock(before, made);
            ASSERT_NE(block.find("image \"" + i.chosen), std::string::npos)
                << made << " does not show the picture:\n"
                << block;
            EXPECT_EQ(withoutNameAndPicture(block),
                      withoutNameAndPicture(materialBlock(before, editor)))
                << made << " is not the Material Editor's " << editor;
        }
    }

    // Damaged files, made here: a PNG cut short, PNG headers claiming 60000 x 60000 (more pixels
    // than an int holds) and 20000 x 20000 over a few bytes, a JPEG whose frame claims
    // 65000 x 65000, an Illustrator file cut before its artwork and a DXF model cut after the
    // code of a face's coordinate.
    const std::string shipped = get(picture);
    const std::string cut = path("cut.png");
    put(cut, shipped.substr(0, shipped.size() / 2));
    const auto pngClaim = [&](const char* name, uint32_t side, uint32_t crc) {
        const auto word = [](uint32_t w) {
            std::string out;
            for (int shift = 24; shift >= 0; shift -= 8)
                out += static_cast<char>((w >> shift) & 0xFF);
            return out;
        };
        // The signature, then IHDR: 8-bit RGB of that side, with its CRC.
        put(path(name), shipped.substr(0, 8) + word(13) + "IHDR" + word(side) + word(side) +
                            std::string("\x08\x02\0\0\0", 5) + word(crc));
        return path(name);
    };
    const std::string wide = pngClaim("wide.png", 60000, 0x0FB0E215u);
    const std::string claim = pngClaim("claim.png", 20000, 0x6C12D16Eu);
    std::string jpeg = get(std::string(FF_TEST_DATA_DIR) + "/images/swatch.jpg");
    const size_t frame = jpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos) << "the JPEG has no baseline frame";
    jpeg.replace(frame + 5, 4, "\xFD\xE8\xFD\xE8");
    const std::string huge = path("huge.jpg");
    put(huge, jpeg);
    const std::string illustration = get(artwork);
    const std::string brokenArtwork = path("broken.ai");
    put(brokenArtwork, illustration.substr(0, illustration.find("%%EndProlog")));
    const std::string cutModel = path("cut.dxf");
    put(cutModel, "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\n0\n10\n0\n20");
    const std::string mixed = path("mixed");
    const std::string damaged = path("damaged");
    for (const std::string& sub : {mixed, damaged}) {
        std::filesystem::create_directories(sub);
        for (const std::string& file : {cut, wide, claim, huge})
            std::filesystem::copy_file(file,
                                       sub + "/" + std::filesystem::path(file).filename().string());
    }
    std::filesystem::copy_file(picture, mixed + "/sound.png");

    // The one picture chosen is told, each time with the same notice; a folder passes over its
    // damaged entries without a word and makes what it can. Nothing else changes: no undo level,
    // the saved bytes, and Undo and Redo find nothing of it. A model import clears the selection
    // before it reads the file (its objects alone are selected after it): a damaged model's save
    // is compared with the selection set aside.
    struct Damaged {
        const char* keys;
        std::string chosen;
        bool asksForTemplate;
        bool told;
        int made;
        bool clearsSelection = false;
    };
    const Damaged damagedImports[] = {
        {"ctrl+shift+i", cut, true, true, 0},      {"ctrl+shift+i", wide, true, true, 0},
        {"ctrl+shift+i", claim, true, true, 0},    {"ctrl+shift+i", huge, true, true, 0},
        {"ctrl+shift+f", damaged, true, false, 0}, {"ctrl+shift+f", mixed, true, false, 1},
        {"ctrl+f", brokenArtwork, false, true, 0}, {"ctrl+i", cutModel, false, true, 0, true},
    };
    std::vector<plat::Rgb> firstNotice;
    for (const Damaged& d : damagedImports) {
        SCOPED_TRACE(d.chosen);
        const int count = objects();
        ASSERT_NO_FATAL_FAILURE(chooseThrough(d.keys, d.chosen));
        if (d.asksForTemplate) {
            ASSERT_NO_FATAL_FAILURE(answerTemplateQuestion());
        }
        const std::string notice = shownWindow("Attention !", d.told ? 60000 : 3000);
        if (d.told) {
            ASSERT_FALSE(notice.empty()) << "the damaged file was not told";
            const WindowPlace inside = insidePlace(notice);
            ASSERT_TRUE(waitForStill(inside.x, inside.y, inside.width, inside.height));
            const std::vector<plat::Rgb> shown =
                capture(inside.x, inside.y, inside.width, inside.height);
            if (std::string(d.keys) == "ctrl+shift+i") {
                if (firstNotice.empty()) {
                    firstNotice = shown;
                    plat::Surface shot(0, 0);
                    if (plat::captureScreen(inside.x, inside.y, inside.width, inside.height, &shot))
                        shot.writePng(::testing::TempDir() + "unreadable_picture_notice.png");
                    const int ink = static_cast<int>(std::count_if(
                        shown.begin(), shown.end(),
                        [](const plat::Rgb& p) { return p.r < 80 && p.g < 80 && p.b < 80; }));
                    EXPECT_GT(ink, 300) << "the notice shows no text";
                } else {
                    EXPECT_TRUE(shown == firstNotice) << "the notice is not the same";
                }
            }
            ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
            ASSERT_TRUE(windowClosed(notice)) << "the notice stayed";
        } else {
            EXPECT_TRUE(notice.empty()) << "a folder's damaged entries were told";
        }
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(objects(), count + d.made);
        EXPECT_EQ(undoLevels(), d.made > 0 ? 1 : 0);
        ASSERT_NO_FATAL_FAILURE(key("ctrl+z"));
        EXPECT_EQ(objects(), count);
        if (d.made == 0) {
            const std::string now = saved();
            EXPECT_TRUE(d.clearsSelection ? withoutSelection(now) == withoutSelection(before)
                                          : now == before)
                << "the damaged import left something in the project";
            continue;
        }
        // The sound picture of the folder comes back with Redo and is all the save holds new.
        ASSERT_NO_FATAL_FAILURE(key("ctrl+y"));
        EXPECT_EQ(objects(), count + d.made);
        before = saved();
        EXPECT_GT(occurrences(before, "sound.png"), 0);
        for (const char* name : {"cut.png", "wide.png", "claim.png", "huge.jpg"})
            EXPECT_EQ(occurrences(before, name), 0) << name << " is in the saved project";
    }
}

// A picture just imported is in Render Frame's picture, as it is once the project has been
// saved and opened again (the render once showed the template's plain colour in its place).
TEST_F(ObjectImports, AnImportedPictureRendersAtOnce) {
    const std::string picture = path("blue.png");
    {
        plat::Surface blue(96, 64);
        for (int y = 0; y < blue.height(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(blue.data() + y * blue.stride());
            std::fill(row, row + blue.width(), 0x002040E0u);
        }
        blue.markDirty();
        ASSERT_TRUE(blue.writePng(picture));
    }
    start();
    ASSERT_NO_FATAL_FAILURE(pointerInside());
    ASSERT_NO_FATAL_FAILURE(chooseThrough("ctrl+shift+i", picture));
    ASSERT_NO_FATAL_FAILURE(answerTemplateQuestion());
    ASSERT_TRUE(still());
    // Control+R, and the render window's picture once it has come and holds still.
    const int windows = markValue("windows");
    ASSERT_NO_FATAL_FAILURE(xdotool(std::string("key ctrl+r") + kTaken));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (markValue("windows") == windows && std::chrono::steady_clock::now() < until)
        ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(markValue("windows"), windows + 1) << "no render window";
    ASSERT_TRUE(still());
    const Place p = renderPicture();
    ASSERT_GE(p.left, 0) << "no rendered picture on the screen";
    int blue = 0;
    for (const plat::Rgb& c :
         capture(x_ + p.left, y_ + p.top, p.right - p.left + 1, p.bottom - p.top + 1))
        blue += c.b > c.r + 80 && c.b > c.g + 60;
    EXPECT_GT(blue, 2000) << "the render shows no picture on the imported object";
}

// A picture imported into the bundled title, once or twice, or also chosen as the 3D Preview's
// background first, saved, opened again and saved gives the same bytes but for the selection.
// (The Object List's preview had kept the framing of the title alone, which the project opened
// again framed afresh with the picture. A picture imported twice had a map for each import:
// opened again, both materials took the first map, and the save dropped the second. A picture
// that was the background too: opened again, the material took a background's map, and the save
// dropped the material's own. The views' own maps of a background: opened again, the Object
// Drawing view, without a picture, let go of the renderer's, and the 3D views then dropped theirs;
// the one named after the project's camera was purged as unused and came back last.)
TEST_F(ObjectImports, AnImportedPictureSavesTheSameOnceOpenedAgain) {
    const std::string title = get(path("p.vlp"));
    const std::string picture = std::string(FF_EXAMPLES_DIR) + "/materials-image.png";
    const auto compared = [](const std::string& bytes) { return withoutSelection(bytes); };
    const struct {
        const char* what;
        int imports;
        bool background;
    } cases[] = {
        {"1 import", 1, false},
        {"2 imports", 2, false},
        {"the background, then 1 import", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put(path("p.vlp"), title);
        start();
        ASSERT_NO_FATAL_FAILURE(pointerInside());
        if (c.background) {
            ASSERT_NO_FATAL_FAILURE(chooseBackground(picture));
        }
        for (int i = 0; i < c.imports; ++i) {
            ASSERT_NO_FATAL_FAILURE(chooseThrough("ctrl+shift+i", picture));
            ASSERT_NO_FATAL_FAILURE(answerTemplateQuestion());
        }
        const std::string imported = saved();
        ASSERT_GT(occurrences(imported, "\"Image." + std::to_string(c.imports) + "\""), 0)
            << "no picture was imported";
        EXPECT_EQ(occurrences(imported, "   name \"ImageMap.1\"\n"), 1);
        EXPECT_EQ(occurrences(imported, "   name \"defaultBGImageMap\"\n"), c.background ? 1 : 0);
        // Opened again twice: the first save after each opening is the one before.
        for (int reopen = 1; reopen <= 2; ++reopen) {
            SCOPED_TRACE("opened again " + std::to_string(reopen));
            stopProgram();
            start();
            ASSERT_NO_FATAL_FAILURE(pointerInside());
            const std::string reopened = saved();
            ASSERT_FALSE(reopened.empty()) << "Control+S saved nothing";
            EXPECT_EQ(difference(compared(reopened), compared(imported)), "");
        }
        stopProgram();
    }
}

// A picture that is the 3D Preview's background too, imported, and its material duplicated in
// the Material Editor (Material Commands > Duplicate Material): the copy shows the picture
// through the import's map, and the project saved, opened again and saved gives the same bytes
// but for the selection. (The copy took the first map of the picture, the 3D Preview's
// background map, and made a copy of it, which the project opened again left behind and the
// save after that dropped.)
TEST_F(ObjectImports, AMaterialDuplicatedWithItsPictureSavesTheSameOnceOpenedAgain) {
    const std::string picture = std::string(FF_EXAMPLES_DIR) + "/materials-image.png";
    start();
    ASSERT_NO_FATAL_FAILURE(pointerInside());
    // The 3D Preview shelf's background picture, then the picture imported.
    ASSERT_NO_FATAL_FAILURE(chooseBackground(picture));
    ASSERT_NO_FATAL_FAILURE(chooseThrough("ctrl+shift+i", picture));
    ASSERT_NO_FATAL_FAILURE(answerTemplateQuestion());
    // Opened again with the imported material in the Material Editor.
    std::string project = saved();
    ASSERT_NE(project.find("   name \"defaultBGImageMap\"\n"), std::string::npos);
    const std::string editor = "CurrentMaterial \"" + editorMaterial(project) + "\"";
    const size_t at = project.find(editor);
    ASSERT_NE(at, std::string::npos) << "no Material Editor material saved";
    project.replace(at, editor.size(), "CurrentMaterial \"ImageMaterial.1\"");
    stopProgram();
    put(path("p.vlp"), project);
    start();
    ASSERT_NO_FATAL_FAILURE(pointerInside());
    // Panel > Material Editor (the seventh item), then its Material Commands > Duplicate Material.
    ASSERT_NO_FATAL_FAILURE(clickAt(156, 10));
    ASSERT_NO_FATAL_FAILURE(clickAt(176, 152));
    ASSERT_NO_FATAL_FAILURE(clickAt(269, 65));
    ASSERT_NO_FATAL_FAILURE(clickAt(261, 102));
    ASSERT_TRUE(still());
    const std::string duplicated = saved();
    const std::string copy = editorMaterial(duplicated);
    ASSERT_NE(copy, "ImageMaterial.1") << "nothing was duplicated";
    const std::string block = materialBlock(duplicated, copy);
    ASSERT_FALSE(block.empty()) << "the copy " << copy << " was not saved";
    EXPECT_NE(block.find("      image \"" + picture + "\"\n"), std::string::npos) << block;
    EXPECT_EQ(occurrences(duplicated, "  begin ImageMap\n"),
              occurrences(project, "  begin ImageMap\n"));
    stopProgram();
    start();
    ASSERT_NO_FATAL_FAILURE(pointerInside());
    EXPECT_EQ(difference(withoutSelection(saved()), withoutSelection(duplicated)), "");
}

// Collect Files of a picture imported twice: the collected project keeps the picture's one map,
// its file naming the copy, and opened from its folder it saves the same bytes but for the
// selection. (The layers let go of their map as their paths turned to the copy, and the collected
// project had neither map nor file.)
TEST_F(ObjectImports, ACollectedPictureKeepsItsMap) {
    start();
    ASSERT_NO_FATAL_FAILURE(pointerInside());
    for (int i = 0; i < 2; ++i) {
        ASSERT_NO_FATAL_FAILURE(
            chooseThrough("ctrl+shift+i", std::string(FF_EXAMPLES_DIR) + "/materials-image.png"));
        ASSERT_NO_FATAL_FAILURE(answerTemplateQuestion());
    }
    ASSERT_FALSE(saved().empty()) << "Control+S saved nothing";
    // The proposed folder, then the notice of the collection.
    const std::string chooser = opened("ctrl+shift+c");
    ASSERT_FALSE(chooser.empty()) << "no folder was asked for";
    ASSERT_TRUE(waitForIdle());
    ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
    ASSERT_TRUE(windowClosed(chooser));
    const std::string notice = shownWindow("Attention !", 30000);
    ASSERT_FALSE(notice.empty()) << "no notice of the collection";
    ASSERT_TRUE(waitForIdle());
    ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
    ASSERT_TRUE(windowClosed(notice));
    ASSERT_TRUE(waitForIdle());

    const std::string project = path("p Folder/p.vlp");
    const std::string collected = get(project);
    const std::string copy = path("p Folder/Velloran Files/materials-image.png");
    ASSERT_TRUE(std::filesystem::exists(copy)) << "the picture was not collected";
    EXPECT_EQ(occurrences(collected, "  begin ImageMap\n"), 1);
    EXPECT_EQ(occurrences(collected, "\n   image \"" + copy + "\"\n"), 1)
        << "the collected project has no image file naming the copy";
    EXPECT_EQ(occurrences(collected, "      image \"" + copy + "\"\n"), 2);
    stopProgram();
    start(project);
    ASSERT_NO_FATAL_FAILURE(pointerInside());
    ASSERT_NO_FATAL_FAILURE(xdotool(std::string("key ctrl+s") + kTaken));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(difference(withoutSelection(get(project)), withoutSelection(collected)), "");
}

// A model whose file has moved: the Object Controls' Reload offers the file for locating. Escape
// leaves the project as it was; the file chosen in its new place is read again and the object
// names it from then on.
TEST_F(ObjectImports, ReloadOffersAMovedFileForLocating) {
    const std::string model = path("triangle.obj");
    put(model, "v 0 0 0\nv 100 0 0\nv 0 100 0\nf 1 2 3\n");
    start();
    ASSERT_NO_FATAL_FAILURE(pointerInside());
    ASSERT_NO_FATAL_FAILURE(chooseThrough("ctrl+i", model));
    ASSERT_TRUE(still());
    // The Object Controls' tab, then its Select All Children button: the model itself, whose
    // controls show Reload.
    ASSERT_NO_FATAL_FAILURE(clickAt(483, 44));
    ASSERT_TRUE(still());
    ASSERT_NO_FATAL_FAILURE(clickAt(213, 97));
    ASSERT_TRUE(still());
    const std::string before = saved();
    ASSERT_GT(occurrences(before, model), 0) << "the project does not name the model's file";
    const std::string moved = path("moved");
    std::filesystem::create_directories(moved);
    const std::string movedModel = moved + "/triangle.obj";
    std::filesystem::rename(model, movedModel);

    // Reload, then Escape or Skip in the locate dialog, which names the file: nothing changes.
    const auto reload = [&] {
        const std::vector<std::string> shown = programWindows();
        click(255, 96);
        return newWindow(shown);
    };
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "Skip" : "Escape");
        const std::string locate = reload();
        ASSERT_FALSE(locate.empty()) << "Reload offered the moved file for no locating";
        EXPECT_EQ(nameOf(locate), "Locate file");
        ASSERT_TRUE(waitForIdle());
        // The prompt line at the dialog's top, which names the file, holds its text.
        const WindowPlace inside = insidePlace(locate);
        ASSERT_TRUE(waitForStill(inside.x + 10, inside.y + 8, 440, 16));
        int ink = 0;
        for (const plat::Rgb& p : capture(inside.x + 10, inside.y + 8, 440, 16))
            ink += p.r < 80 && p.g < 80 && p.b < 80;
        EXPECT_GT(ink, 150) << "the locate dialog shows no prompt";
        plat::Surface shot(0, 0);
        if (plat::captureScreen(inside.x, inside.y, inside.width, inside.height, &shot))
            shot.writePng(::testing::TempDir() + "locate_dialog.png");
        if (skip) {
            // Skip, at the dialog's bottom right.
            const WindowPlace place = windowPlace(locate);
            ASSERT_NO_FATAL_FAILURE(
                xdotool("mousemove " + std::to_string(place.x + place.width - 48) + " " +
                        std::to_string(place.y + place.height - 21) + " click 1"));
        } else {
            ASSERT_NO_FATAL_FAILURE(xdotool("key Escape"));
        }
        ASSERT_TRUE(windowClosed(locate)) << "the locate dialog stayed";
        ASSERT_TRUE(still());
        EXPECT_TRUE(saved() == before) << "a cancelled locate changed the project";
    }

    // Reload, and the file chosen where it is now: the object is read from it and names it.
    const std::string locate = reload();
    ASSERT_FALSE(locate.empty()) << "Reload offered the moved file for no locating";
    ASSERT_NO_FATAL_FAILURE(chooseTyped(locate, movedModel));
    ASSERT_TRUE(still());
    const std::string relinked = saved();
    EXPECT_GT(occurrences(relinked, movedModel), 0) << "the object does not name the chosen file";
    EXPECT_EQ(occurrences(relinked, model + "\""), 0) << "the old place is still named";
    // Named where it is, the file is read without a question.
    const std::vector<std::string> shown = programWindows();
    ASSERT_NO_FATAL_FAILURE(clickAt(255, 96));
    ASSERT_TRUE(still());
    EXPECT_EQ(programWindows().size(), shown.size()) << "a file where it is was offered again";
    EXPECT_TRUE(saved() == relinked);
}

// A project whose picture has moved: found without a question in the project's folder; from
// elsewhere the program asks for it while the project opens. Skip keeps the stored place; the
// picture chosen in its new place is the one the project names from then on.
TEST_F(ObjectImports, AProjectWhosePictureMovedFindsItOrOffersItForLocating) {
    const std::string away = path("away");
    std::filesystem::create_directories(away);
    const std::string picture = away + "/wood.png";
    std::filesystem::copy_file(std::string(FF_EXAMPLES_DIR) + "/materials-image.png", picture);
    start();
    ASSERT_NO_FATAL_FAILURE(pointerInside());
    ASSERT_NO_FATAL_FAILURE(chooseThrough("ctrl+shift+i", picture));
    ASSERT_NO_FATAL_FAILURE(answerTemplateQuestion());
    const std::string imported = saved();
    ASSERT_GT(occurrences(imported, picture), 0) << "the project does not name the picture";
    stopProgram();

    // Started again on the project: the program idle with its window shown, any locate dialog
    // answered with the keys given first.
    const auto reopened = [&](const std::string& answer) {
        start();
        if (!answer.empty()) {
            const std::string locate = shownWindow("Locate file", 30000);
            ASSERT_FALSE(locate.empty()) << "the moved picture was not offered for locating";
            ASSERT_TRUE(waitForIdle());
            // "A picture is missing from one of your materials or object styles. Please
            // locate image: wood.png" takes two lines.
            ASSERT_NO_FATAL_FAILURE(promptReadWhole(locate, 2));
            if (answer == "Escape") {
                ASSERT_NO_FATAL_FAILURE(xdotool("key Escape"));
                ASSERT_TRUE(windowClosed(locate)) << "the locate dialog stayed";
            } else {
                ASSERT_NO_FATAL_FAILURE(chooseTyped(locate, answer));
            }
        }
        ASSERT_NO_FATAL_FAILURE(pointerInside());
        EXPECT_TRUE(shownWindow("Locate file").empty()) << "a locate dialog is left open";
    };

    // Beside the project: found there without a question.
    const std::string beside = path("wood.png");
    std::filesystem::rename(picture, beside);
    ASSERT_NO_FATAL_FAILURE(reopened(""));
    const std::string found = saved();
    EXPECT_GT(occurrences(found, beside + "\""), 0)
        << "the picture beside the project is not named";
    EXPECT_EQ(occurrences(found, picture), 0) << "the old place is still named";
    stopProgram();

    // Elsewhere: asked for; Escape (Skip) keeps the place the project names.
    const std::string elsewhere = path("elsewhere");
    std::filesystem::create_directories(elsewhere);
    const std::string moved = elsewhere + "/wood.png";
    std::filesystem::rename(beside, moved);
    ASSERT_NO_FATAL_FAILURE(reopened("Escape"));
    const std::string skipped = saved();
    EXPECT_GT(occurrences(skipped, beside + "\""), 0) << "a skipped picture lost its place";
    stopProgram();
    // Chosen in its new place: named there.
    ASSERT_NO_FATAL_FAILURE(reopened(moved));
    const std::string located = saved();
    EXPECT_GT(occurrences(located, moved), 0) << "the located picture is not named";
    EXPECT_EQ(occurrences(located, beside + "\""), 0) << "the old place is still named";
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace object_import_x11_test
