// The gradient editor's presets: one file per preset with its name, thumbnail and gradient,
// read back to the same bytes; the index in the list's order; the failures the editor leaves
// out of its list or reports.

#include "project/libraries/gradient_presets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "core/global_settings.h"
#include "materials/shaders/gradient.h"
#include "project/libraries/lumi_preset_style.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"

namespace gradient_presets_test {

using ff_test::alerts;
using ff_test::recordAlert;

// Makes a complete record that owns its gradient and, unless told otherwise, a picture of 6 by 4
// pixels. Tests that need a preset without a picture pass false.
std::unique_ptr<LumiPresetStyle> preset(const char* name, bool withThumbnail = true) {
    auto gradient = std::make_unique<Gradient>();
    gradient->setBandDefault();
    auto record = std::make_unique<LumiPresetStyle>(name, std::move(gradient));
    if (withThumbnail) {
        auto picture = std::make_unique<ImageThumbnail>(6, 4);
        uint8_t* p = picture->pixels();
        // Four bytes a pixel make 96 bytes. The cast wraps the values, so i = 37 gives 259 - 256 =
        // 3, and the picture varies from byte to byte.
        for (int i = 0; i < 6 * 4 * 4; ++i)
            p[i] = static_cast<uint8_t>(i * 7);
        record->setThumbnail(std::move(picture));
    }
    return record;
}

// The target of a load. It already carries a Gradient as payload, and a file whose block is of
// another class fails to load into it.
std::unique_ptr<LumiPresetStyle> empty() {
    return std::make_unique<LumiPresetStyle>("", std::make_unique<Gradient>());
}

// Gives each test the preset folder under a temporary home, with alerts recorded instead of shown.
// The helpers below fix the folder argument, so tests name only the preset.
class GradientPresetsTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        started_program::start();
        alerts().clear();
        setAlertMessageHandler(recordAlert);
        // With an empty file name the call yields the folder itself, to which tests append file
        // names directly.
        folder = libraryFilePath(kGradientPresetFolder, nullptr, "");
        ASSERT_FALSE(folder.empty());
        // Tests also write files here by hand, before any save could have made the folder.
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        setAlertMessageHandler(nullptr);
        TempHomeTest::TearDown();
    }
    // With the defaults only the preset's own file is written and the index stays untouched.
    int save(const std::string& name, LumiPresetStyle* record, bool writeIndex = false,
             const std::vector<LumiPresetStyle*>* records = nullptr) {
        return saveGradientPreset(kGradientPresetFolder, name, record, writeIndex, records);
    }
    int load(const std::string& name, LumiPresetStyle& record) {
        return loadGradientPreset(kGradientPresetFolder, name, record);
    }

    std::string folder;  // ends with "/"
};

TEST_F(GradientPresetsTest, APresetReadsBackToTheSameBytes) {
    auto glow = preset("Soft \"Glow\"");
    auto a = preset("A");
    auto c = preset("C");
    // The list borrows plain pointers; the records above keep ownership and must outlive the save.
    const std::vector<LumiPresetStyle*> list{a.get(), glow.get(), c.get()};
    // File name and preset name differ on purpose: the file is Soft Glow.vgr, while the index and
    // the Name line carry the quoted name.
    ASSERT_EQ(save("Soft Glow", glow.get(), true, &list), 0);
    EXPECT_EQ(get(folder + "Gradient List.idx"), "A\nSoft \"Glow\"\nC\n");
    const std::string written = get(folder + "Soft Glow.vgr");
    EXPECT_EQ(written.find("JPEGThumbnail"), std::string::npos);
    EXPECT_NE(written.find("JPEGBinaryThumbnail"), std::string::npos);

    auto read = empty();
    ASSERT_EQ(load("Soft Glow", *read), 0);
    EXPECT_EQ(read->name(), "Soft \"Glow\"");
    ASSERT_NE(read->thumbnail(), nullptr);
    EXPECT_EQ(read->thumbnail()->width(), 6);
    EXPECT_EQ(read->thumbnail()->height(), 4);
    ASSERT_EQ(save("Soft Glow", read.get()), 0);
    // JPEG is lossy, so a thumbnail encoded afresh from decoded pixels need not give the same
    // bytes. Comparing whole files would reveal such a drift, which comparing sizes would not.
    EXPECT_EQ(get(folder + "Soft Glow.vgr"), written);
    // The index gives the first three names in its order. No line in it reads Soft Glow without
    // quotes, so the file of that name is added at the end.
    EXPECT_EQ(readSwatchNameList(kGradientPresetFolder, kGradientPresets),
              (std::vector<std::string>{"A", "Soft \"Glow\"", "C", "Soft Glow"}));
    EXPECT_TRUE(alerts().empty());
}

TEST_F(GradientPresetsTest, ThumbnailsAreRawWhateverTheSaveMode) {
    auto glow = preset("Glow");
    // The flag is global, so its value is kept here and put back after the save.
    const bool saved = gAsciiSaveMode;
    gAsciiSaveMode = true;
    // An EXPECT, not an ASSERT, so that a failure still reaches the line restoring the flag.
    EXPECT_EQ(save("Glow", glow.get()), 0);
    // The save may change the mode for its own writing but has to leave it as it found it.
    EXPECT_TRUE(gAsciiSaveMode);
    gAsciiSaveMode = saved;
    EXPECT_NE(get(folder + "Glow.vgr").find("JPEGBinaryThumbnail"), std::string::npos);
}

TEST_F(GradientPresetsTest, AnEmptyNameRewritesOnlyTheIndex) {
    auto a = preset("A");
    const std::vector<LumiPresetStyle*> list{a.get()};
    // The record is passed but has no file name to go to, so A.vgr must not appear while its name
    // still enters the index.
    ASSERT_EQ(save("", a.get(), true, &list), 0);
    EXPECT_EQ(get(folder + "Gradient List.idx"), "A\n");
    EXPECT_FALSE(std::filesystem::exists(folder + "A.vgr"));
    // Without writeIndex nothing but the preset is written.
    put(folder + "Gradient List.idx", "kept\n");
    // The list is given here too; the false flag alone has to protect the index.
    ASSERT_EQ(save("A", a.get(), false, &list), 0);
    EXPECT_EQ(get(folder + "Gradient List.idx"), "kept\n");
}

TEST_F(GradientPresetsTest, FilesThatNameNoPresetFailToLoad) {
    struct Case {
        const char* what;
        const char* file;  // none: no file
        bool fails;
    };
    const Case cases[] = {
        {"no file", nullptr, true},
        {"an empty file", "", true},
        {"no Name line", "begin Gradient\nend Gradient\n", true},
        {"another payload class", "Name \"X\"\nbegin ShaderGradient\nend ShaderGradient\n", true},
        {"a name and a gradient", "Name \"X\"\nbegin Gradient\nend Gradient\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away the file of the case before, so the case without a file really has none.
        // Removing a missing file is no error.
        std::filesystem::remove(folder + "P.vgr");
        if (c.file != nullptr) put(folder + "P.vgr", c.file);
        auto record = empty();
        const int result = load("P", *record);
        EXPECT_EQ(result != 0, c.fails) << result;
        // The name is checked only after a successful load; nothing is promised about the record
        // after a failed one.
        if (!c.fails) {
            EXPECT_EQ(record->name(), "X");
        }
    }
}

// A preset whose picture is not drawn yet is saved all the same, without thumbnail lines, and
// reads back with its name and gradient (dropping it silently lost the preset).
TEST_F(GradientPresetsTest, APresetWithoutAThumbnailIsSavedWithoutItsLines) {
    auto bare = preset("Bare", false);
    // The cast holds because preset() always puts a Gradient in. The record keeps ownership.
    auto* gradient = static_cast<Gradient*>(bare->payload());
    ASSERT_EQ(save("Bare", bare.get()), 0);
    const std::string written = get(folder + "Bare.vgr");
    // The gradient block follows the Name line directly, which leaves no room for thumbnail lines.
    EXPECT_NE(written.find("Name \"Bare\"\n begin Gradient\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("Thumbnail"), std::string::npos);
    auto read = empty();
    ASSERT_EQ(load("Bare", *read), 0);
    EXPECT_EQ(read->name(), "Bare");
    // A missing picture reads back as null, not as an empty thumbnail.
    EXPECT_EQ(read->thumbnail(), nullptr);
    const auto* back = static_cast<Gradient*>(read->payload());
    EXPECT_EQ(back->stops(false).size(), gradient->stops(false).size());
    EXPECT_EQ(back->stops(true).size(), gradient->stops(true).size());
    // Guards the back() calls that follow, which need at least one stop.
    ASSERT_FALSE(back->stops(false).empty());
    EXPECT_EQ(back->stops(false).back().color().rgbRed(),
              gradient->stops(false).back().color().rgbRed());
    // Without a payload there is nothing to keep.
    LumiPresetStyle hollow("Hollow", nullptr);
    // A record without a payload is refused before any file is left behind.
    EXPECT_EQ(save("Hollow", &hollow), -1);
    EXPECT_FALSE(std::filesystem::exists(folder + "Hollow.vgr"));
    // The exact list shows that saving and loading the bare preset raised nothing.
    EXPECT_EQ(alerts(), (std::vector<std::string>{
                            "\rError while saving preset. Try a different name.",
                        }));
}

// A preset written by itself in the text-file mode carries its picture as hexadecimal digits
// (twice the byte count); both forms read back to the same picture. Damaged thumbnail lines leave
// the preset without a picture, and their data are read past: the name and the gradient after
// them still read, with nothing reported.
TEST_F(GradientPresetsTest, ThumbnailFormsAndDamagedThumbnailLines) {
    auto glow = preset("Glow");
    const bool saved = gAsciiSaveMode;
    std::string forms[2];
    for (int ascii = 0; ascii < 2; ++ascii) {
        gAsciiSaveMode = ascii != 0;
        std::string reason;
        const std::string file = folder + "form" + std::to_string(ascii) + ".vgr";
        // Writes through saveLibraryFile because saveGradientPreset stores raw thumbnails in
        // either mode and could not produce the digit form.
        ASSERT_EQ(saveLibraryFile(
                      file, glow.get(), [&glow](CommandIO* io) { return glow->writeCommands(io); },
                      reason),
                  0);
        forms[ascii] = get(file);
    }
    gAsciiSaveMode = saved;
    EXPECT_NE(forms[0].find("JPEGBinaryThumbnail"), std::string::npos);
    // This keyword does not occur inside JPEGBinaryThumbnail, so the search finds the text form
    // alone.
    const size_t hex = forms[1].find("JPEGThumbnail\n");
    ASSERT_NE(hex, std::string::npos);
    const size_t binary = forms[0].find("JPEGBinaryThumbnail\n");
    // The count stands on the line after the keyword, and stol stops at that line's end. The
    // binary form counts bytes and the other counts digits, two for each byte.
    const long bytes = std::stol(forms[0].substr(forms[0].find('\n', binary) + 1));
    const long digits = std::stol(forms[1].substr(forms[1].find('\n', hex) + 1));
    EXPECT_EQ(digits, 2 * bytes);
    std::unique_ptr<LumiPresetStyle> back[2];
    for (int ascii = 0; ascii < 2; ++ascii) {
        back[ascii] = empty();
        ASSERT_EQ(readPresetFile((folder + "form" + std::to_string(ascii) + ".vgr").c_str(),
                                 *back[ascii]),
                  0);
        ASSERT_NE(back[ascii]->thumbnail(), nullptr);
    }
    // Both files came from one encoding of the same record, so the decoded pictures have to match
    // exactly.
    EXPECT_TRUE(back[0]->thumbnail()->samePixels(*back[1]->thumbnail()));

    // Takes the text from the keyword up to the gradient block. The ThumbnailSize line before it
    // is left out, so each case can supply its own or none.
    const std::string jpegLines =
        forms[0].substr(forms[0].find("JPEGBinaryThumbnail"),
                        forms[0].find(" begin Gradient") - forms[0].find("JPEGBinaryThumbnail"));
    struct Case {
        const char* what;
        std::string lines;
    };
    // The first three cases use valid JPEG data with a missing or wrong size; the real picture is
    // 6 by 4. The last has a correct size line and byte count, but its five bytes are no picture.
    const Case cases[] = {
        {"data without a size", jpegLines},
        {"a size far beyond any thumbnail", "ThumbnailSize 90000 90000\n" + jpegLines},
        {"a picture of another size than declared", "ThumbnailSize 3 3\n" + jpegLines},
        {"data that are no JPEG", "ThumbnailSize 6 4\nJPEGBinaryThumbnail\n5\nabcde\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes the check for silence at the end of the loop speak for this case only.
        alerts().clear();
        put(folder + "damaged.vgr",
            "Name \"Damaged\"\n" + c.lines + "begin Gradient\nend Gradient\n");
        auto read = empty();
        // The load still succeeds, since the byte count lets the reader pass over the data and
        // reach the gradient.
        EXPECT_EQ(load("damaged", *read), 0);
        EXPECT_EQ(read->name(), "Damaged");
        EXPECT_EQ(read->thumbnail(), nullptr);
        // The streamed front() is evaluated only when the check fails, and then the record has at
        // least one entry.
        EXPECT_TRUE(alerts().empty()) << alerts().front();
    }
}

// Names past the field's 255 bytes are cut, never inside a character, and read back as they
// stand, quotes and backslashes included.
TEST_F(GradientPresetsTest, LongNamesAreCutWholeAndReadBack) {
    struct Case {
        const char* what;
        std::string name;
        // How many bytes of the name should survive the cut.
        size_t kept;
    };
    // Each character takes two bytes, 400 in all. A cut at 255 would split the 128th, so 127 whole
    // characters or 254 bytes remain.
    std::string accents;
    for (int i = 0; i < 200; ++i)
        accents += "\xc3\xa9";
    // The first name is 100 + 154 + 1 = 255 bytes, exactly the limit, so nothing is cut and its
    // final backslash has to survive.
    const Case cases[] = {
        {"quotes and backslashes at the limit",
         std::string(100, '"') + std::string(154, '\\') + "\\", 255},
        {"two-byte characters", accents, 254},
        {"plain letters", std::string(400, 'a'), 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto made = preset(c.name.c_str());
        EXPECT_EQ(made->name().size(), c.kept);
        EXPECT_EQ(made->name(), c.name.substr(0, c.kept));
        // Every case writes to the same file, replacing the one before.
        ASSERT_EQ(save("long", made.get()), 0);
        auto read = empty();
        ASSERT_EQ(load("long", *read), 0);
        EXPECT_EQ(read->name(), made->name());
        EXPECT_NE(read->thumbnail(), nullptr);  // the lines after the name still read
    }
    EXPECT_TRUE(alerts().empty());
}

TEST_F(GradientPresetsTest, SavesThatFailAreReported) {
    auto glow = preset("Glow");
    const std::vector<LumiPresetStyle*> list{glow.get()};
    // A directory with something in it takes the index's place; it can be neither opened for
    // writing nor replaced by a rename.
    std::filesystem::create_directories(folder + "Gradient List.idx/inside");
    // The result is -1 although the preset itself was written, because the index is part of the
    // request.
    EXPECT_EQ(save("Glow", glow.get(), true, &list), -1);
    EXPECT_TRUE(std::filesystem::exists(folder + "Glow.vgr"));  // the preset stays
    // Here the folder does not exist, so the preset's own file fails and the other message is
    // raised.
    EXPECT_EQ(saveGradientPreset("No Such Folder", "Glow", glow.get(), false, nullptr), -1);
    // The messages come in the order of the two saves, one for each.
    EXPECT_EQ(alerts(), (std::vector<std::string>{
                            "\rError while saving index file.",
                            "\rError while saving preset. Try a different name.",
                        }));
}

}  // namespace gradient_presets_test
