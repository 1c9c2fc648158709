/*
 * Checks the installed fonts as plat::systemFontSource reports them in three ways: a list of font
 * files with display names, a list of faces with their outline kind, and the file that stands in
 * for a requested name. The expectations are real paths and names, so the DejaVu, URW and Noto CJK
 * fonts must be installed in these places for the tests to pass.
 */
#include "platform/system_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace system_fonts_test {

// Finds the value whose path equals data, or gives null. The pointer leads into values, so it
// holds only while that vector lives unchanged.
const plat::FontFileValue* valueWithData(const std::vector<plat::FontFileValue>& values,
                                         const std::string& data) {
    for (const plat::FontFileValue& v : values)
        if (v.data == data) return &v;
    return nullptr;
}

TEST(SystemFonts, FileValuesNameTheFacesWithTheirTypeMarker) {
    std::vector<plat::FontFileValue> values;
    ASSERT_TRUE(plat::systemFontSource().fontFileValues(values));
    const struct {
        const char* data;
        const char* name;
    } expected[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVu Sans (TrueType)"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "DejaVu Sans Bold (TrueType)"},
        // Of "NimbusSans-Bold" and "Nimbus Sans Bold" the name that reads like the family.
        {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf", "Nimbus Sans Bold (OpenType)"},
        {"/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf", "Nimbus Roman (OpenType)"},
    };
    for (const auto& e : expected) {
        const plat::FontFileValue* v = valueWithData(values, e.data);
        ASSERT_NE(v, nullptr) << e.data;
        EXPECT_EQ(v->name, e.name);
    }
    // A collection: its faces by index, joined by " & ".
    const plat::FontFileValue* cjk =
        valueWithData(values, "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
    ASSERT_NE(cjk, nullptr);
    EXPECT_TRUE(cjk->name.starts_with("Noto Sans CJK JP & Noto Sans CJK KR & ")) << cjk->name;
    EXPECT_TRUE(cjk->name.ends_with(" (TrueType)")) << cjk->name;

    for (const plat::FontFileValue& v : values) {
        ASSERT_FALSE(v.data.empty());
        EXPECT_EQ(v.data[0], '/') << v.data;
        EXPECT_TRUE(std::filesystem::exists(v.data)) << v.data;
        // Only .otf files count as OpenType here; the rest, .ttc collections included, must carry
        // the TrueType marker.
        const bool otf = v.data.ends_with(".otf") || v.data.ends_with(".OTF");
        EXPECT_TRUE(v.name.ends_with(otf ? " (OpenType)" : " (TrueType)")) << v.name;
        // Type 1 files have no place in this list, although faceRecords reports their faces.
        EXPECT_FALSE(v.data.ends_with(".t1") || v.data.ends_with(".pfb")) << v.data;
    }
    // One value per file, in a fixed order.
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_LT(values[i - 1].data, values[i].data);
}

TEST(SystemFonts, FaceRecordsCarryTheirOutlineKind) {
    const std::vector<plat::SystemFaceRecord> records = plat::systemFontSource().faceRecords();
    // Name and kind must match in the same record, since one name can occur with both kinds.
    auto has = [&](const std::string& name, plat::FaceOutlineKind kind) {
        return std::any_of(records.begin(), records.end(), [&](const plat::SystemFaceRecord& r) {
            return r.fullName == name && r.kind == kind;
        });
    };
    using plat::FaceOutlineKind;
    EXPECT_TRUE(has("DejaVu Sans", FaceOutlineKind::TrueType));
    EXPECT_TRUE(has("DejaVu Sans Bold", FaceOutlineKind::TrueType));
    // The URW faces come as OpenType and as Type 1 files under the same names.
    EXPECT_TRUE(has("Nimbus Sans Bold", FaceOutlineKind::TrueType));
    EXPECT_TRUE(has("Nimbus Sans Bold", FaceOutlineKind::Type1));
    EXPECT_TRUE(has("Nimbus Roman Regular", FaceOutlineKind::Type1));
    // Only the Type 1 face carries the word Regular; the first test expects the .otf file's face
    // as plain Nimbus Roman.
    EXPECT_FALSE(has("Nimbus Roman Regular", FaceOutlineKind::TrueType));
}

TEST(SystemFonts, SubstitutesAreInstalledFiles) {
    const plat::SystemFontSource& source = plat::systemFontSource();
    // The first two names may be answered by another font, so just an existing file and a face
    // index from 0 up are asked for; DejaVu Sans must give its own file below.
    for (const char* name : {"Times New Roman", "serif", "DejaVu Sans"}) {
        plat::FontSubstitute file;
        ASSERT_TRUE(source.substituteFor(name, file)) << name;
        EXPECT_TRUE(std::filesystem::exists(file.filePath)) << file.filePath;
        EXPECT_GE(file.faceIndex, 0);
    }
    plat::FontSubstitute file;
    ASSERT_TRUE(source.substituteFor("DejaVu Sans", file));
    EXPECT_EQ(file.filePath, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_FALSE(source.substituteFor(nullptr, file));
}

}  // namespace system_fonts_test
