/*
 * Checks parseSignature against a table of signature texts and against the text buildSignature
 * makes. The parser fills a VersionSignature in place and returns whether the text has an older
 * form, so the fields have to be read beside the result. The last test feeds the built text back
 * through the parser and compares its numbers with plat::programVersion.
 */
#include "project/version_signature.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/version.h"

namespace {

// The older column is the expected return value and not a sign of success: well-formed newer texts
// and unreadable ones both expect false. Fields that are not found expect "" or 0.
struct SignatureCase {
    const char* text;
    bool older;
    const char* product;
    const char* platform;
    const char* edition;
    int major;
    int minor;
    int patch;
};

TEST(VersionSignature, ParsesOwnSiblingAndOlderSignatures) {
    const SignatureCase cases[] = {
        {"Facetforge (Win 32-Bit) v6.1.0", false, "Facetforge", "Win", "32-Bit", 6, 1, 0},
        {"Stridemaker (Win 32-Bit) v9.2.3", false, "Stridemaker", "Win", "32-Bit", 9, 2, 3},
        {"Lumenbright WIN32-Pro Scene Format 4.0", true, "3D Lumenbright PRO", "Win", "32-Bit", 4,
         0, 0},
        {"Lumenbright Version 1.0", true, "3D Lumenbright", "Unknown", "32-Bit", 1, 0, 0},
        {"Lumenbright Mac Scene Format 2.5", true, "3D Lumenbright Classic", "Mac", "32-Bit", 2, 5,
         0},
        {"Lumenbright AfterEffects WIN32 Version 2.1", true, "3D Lumenbright Classic", "Win",
         "32-Bit", 2, 1, 0},
        // A known letter at index 12 but not in the table: empty, still an older signature.
        {"Lumenbright Whatever", true, "", "", "", 0, 0, 0},
        // Neither pattern: nothing read.
        {"Lumenbright xyz", false, "", "", "", 0, 0, 0},
        // Short or broken texts stay inside the string.
        {"", false, "", "", "", 0, 0, 0},
        {"Lumenbright", false, "", "", "", 0, 0, 0},
        {"(", false, "", "", "", 0, 0, 0},
        {")", false, "", "", "", 0, 0, 0},
        {"X )( v", false, "X ", "", "", 0, 0, 0},
        {"P (Win) v7", false, "P", "", "", 7, 0, 0},
        {"P (Win 32-Bit)", false, "P", "Win", "32-Bit", 0, 0, 0},
    };
    for (const SignatureCase& c : cases) {
        SCOPED_TRACE(c.text);
        VersionSignature s;
        // A value left from before must be overwritten: the texts without a version still expect 0
        // here.
        s.major = 99;
        EXPECT_EQ(parseSignature(c.text, s), c.older);
        EXPECT_EQ(s.product, c.product);
        EXPECT_EQ(s.platform, c.platform);
        EXPECT_EQ(s.edition, c.edition);
        EXPECT_EQ(s.major, c.major);
        EXPECT_EQ(s.minor, c.minor);
        EXPECT_EQ(s.patch, c.patch);
    }
}

TEST(VersionSignature, OwnSignatureCarriesTheBuildVersion) {
    const std::string text = buildSignature();
    VersionSignature s;
    EXPECT_FALSE(parseSignature(text, s));
    EXPECT_EQ(s.product, "Facetforge");
    EXPECT_EQ(s.platform, "Win");
    EXPECT_EQ(s.edition, "32-Bit");
    EXPECT_EQ(s.major, plat::programVersion().major);
    EXPECT_EQ(s.minor, plat::programVersion().minor);
    // The patch part is the fixed text ".0"; major and minor alone follow the build.
    EXPECT_EQ(text, "Facetforge (Win 32-Bit) v" + std::to_string(s.major) + "." +
                        std::to_string(s.minor) + ".0");
}

}  // namespace
