/*
 * Checks that Illustrator artwork held in a PDF file gives the same records as the same artwork in
 * PostScript form. The fixture parses artwork.ai once per test and keeps its raw bytes and its
 * summary; tests then cut those bytes into the private data streams of a built PDF, write it to
 * the temporary folder, parse it and compare the two summaries as text. Damaged files must end in
 * an error code with an empty scene. The last tests reach the reader through the keyword and
 * outline calls and through its read limits.
 */
#include "text/illustrator/ai_pdf_container.h"

#include <gtest/gtest.h>

#include <string>

#include "geometry/input_profile2.h"
#include "objects/profile_i.h"
#include "scene/scene_x.h"
#include "tests/scene/keyword_lines.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "tests/text/illustrator/artwork_summary.h"
#include "text/illustrator/ai_parser.h"
#include "text/illustrator/illustrator_reader.h"

namespace ai_pdf_container_test {

using artwork_summary::buildPdf;
using artwork_summary::PdfLayout;
using artwork_summary::split;
using artwork_summary::summary;

const std::string kData = std::string(FF_TEST_DATA_DIR) + "/illustrator/";

class AIPdfTest : public ff_test::TempFolderTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        artwork = get(kData + "artwork.ai");
        // An unreadable data file would come back empty here; stopping at once keeps the tests
        // from building PDFs around no artwork at all.
        ASSERT_FALSE(artwork.empty());
        SceneX s;
        AIParser p(&s);
        p.setInputFile((kData + "artwork.ai").c_str());
        ASSERT_TRUE(p.parse(false, nullptr, false, false));
        expected = summary(p);
        ASSERT_FALSE(expected.empty());
    }
    // Parses the file one object per path; the records as text, or "failed <code>".
    std::string records(const std::string& file, bool byLayer = false) {
        SceneX s;
        AIParser p(&s);
        p.setInputFile(file.c_str());
        if (!p.parse(byLayer, nullptr, false, false)) {
            // A failed parse must leave the scene without profiles. This text differs from "failed
            // <code>", so a comparison with an expected code also catches leftovers.
            if (s.profileCount() != 0) return "failed, profiles left behind";
            return "failed " + std::to_string(p.errorCode());
        }
        // Without this check a file taken for plain PostScript could give the right records and
        // hide that the PDF path was never used.
        if (p.format() != AIParser::kPdf) return "not read as PDF";
        return summary(p);
    }
    std::string recordsOf(const PdfLayout& layout) {
        put(path("built.ai"), buildPdf(layout));
        return records(path("built.ai"));
    }

    std::string artwork;
    std::string expected;
};

// Ghostscript's file (compressed private data with indirect lengths, keys listed 2, 1, 3) and
// qpdf's rewrites (stored plain; compressed with direct lengths) read as the PostScript file.
TEST_F(AIPdfTest, MadeByOutsideToolsReadAsThePostScriptFile) {
    for (const char* name : {"artwork-gs.pdf", "artwork-plain.pdf", "artwork-flate.pdf"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(records(kData + name), expected);
    }
    // The second pass parses by layer, which the fixture's expected text does not cover, so the
    // PostScript file is parsed again for comparison. Each parser fills its own scene.
    SceneX a, b;
    AIParser ps(&a), pdf(&b);
    ps.setInputFile((kData + "artwork.ai").c_str());
    pdf.setInputFile((kData + "artwork-flate.pdf").c_str());
    ASSERT_TRUE(ps.parse(true, nullptr, false, false));
    ASSERT_TRUE(pdf.parse(true, nullptr, false, false));
    EXPECT_EQ(summary(pdf), summary(ps));
}

TEST_F(AIPdfTest, ContainerVariantsReadTheSameArtwork) {
    struct Case {
        const char* what;
        PdfLayout layout;
    };
    PdfLayout three;
    three.parts = split(artwork, 3);
    // Gives a changed copy of the three-part layout, so that no case inherits the settings of
    // another.
    const auto with = [&](auto change) {
        PdfLayout s = three;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"three plain streams cut inside lines", three},
        {"compressed, direct lengths", with([](PdfLayout& s) { s.compress = true; })},
        {"compressed, indirect lengths", with([](PdfLayout& s) {
             s.compress = true;
             // With three parts the streams are objects 6 to 8 and their lengths objects 9 to 11,
             // so each length stands later in the file than the stream that needs it.
             s.indirectLength = true;
         })},
        {"Kids[ without a blank", with([](PdfLayout& s) { s.kidsWithoutBlank = true; })},
        {"startxref short of xref", with([](PdfLayout& s) { s.startxrefAhead = 60; })},
        {"cross-reference table in three subsections", with([](PdfLayout& s) {
             // The builder replaces the last count with whatever remains. Nine entries (the free
             // one, five fixed objects, three streams) give subsections "0 1", "1 3" and "4 5".
             s.subsections = {1, 3, 0};
         })},
        {"catalog at the first entry of the table",
         with([](PdfLayout& s) { s.noFreeEntry = true; })},
        {"ten streams listed 1, 10, 2, ...",
         [&] {
             PdfLayout s;
             s.parts = split(artwork, 10);
             // Only the listing order changes: key k still names object 5 + k, so key 10 names
             // object 15. Joining the parts as listed would put the tenth right after the first.
             s.keyOrder = {1, 10, 2, 3, 4, 5, 6, 7, 8, 9};
             s.compress = true;
             return s;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(recordsOf(c.layout), expected);
    }
}

TEST_F(AIPdfTest, DamagedFilesFail) {
    struct Case {
        const char* what;
        PdfLayout layout;
        // Null leaves the built bytes as they are. The edits move no object, because they either
        // keep the length or change text from the cross-reference table onward, so the recorded
        // offsets stay true.
        std::string (*edit)(std::string);
    };
    PdfLayout flate;
    flate.parts = split(artwork, 3);
    flate.compress = true;
    PdfLayout corrupt = flate;
    // Parts are counted from 0, so this damages the second stream, and the one below halves the
    // Length of the third.
    corrupt.corruptStream = 1;
    PdfLayout truncated = flate;
    truncated.truncateStream = 2;
    const Case cases[] = {
        {"damaged compressed stream", corrupt, nullptr},
        {"compressed stream cut short", truncated, nullptr},
        {"no startxref", flate,
         [](std::string t) { return t.replace(t.rfind("startxref"), 9, "startxxxx"); }},
        {"startxref beyond the file", flate,
         [](std::string t) {
             const size_t at = t.rfind("startxref\n") + 10;
             return t.replace(at, t.find('\n', at) - at, "99999999");
         }},
        {"no private dictionary", flate,
         [](std::string t) { return t.replace(t.find("/Private"), 8, "/Privat_"); }},
        {"a private key naming a missing object", flate,
         [](std::string t) {
             // Key 2 names object 7, and this file ends with object 8, so 9 has no entry in the
             // table. Both strings have 17 characters.
             return t.replace(t.find("/AIPrivateData2 7"), 17, "/AIPrivateData2 9");
         }},
        {"huge entry count", flate,
         [](std::string t) { return t.replace(t.find("xref\n0 ") + 7, 1, "999999999"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string pdf = buildPdf(c.layout);
        if (c.edit) pdf = c.edit(pdf);
        put(path("bad.ai"), pdf);
        EXPECT_EQ(records(path("bad.ai")), "failed 2");
    }
}

TEST_F(AIPdfTest, KeywordReadsArtworkIntoAnOutline) {
    started_program::start();
    InputProfile2 outline;
    const std::string line = "infileIllustrator \"" + kData + "artwork-flate.pdf\"\n";
    EXPECT_EQ(keyword_lines::readLines(outline, line + "end InputProfile2\n"), 0);
    EXPECT_EQ(outline.shapes.count(), 7);
    // Artwork without any path is refused.
    put(path("empty.ai"), "%!PS-Adobe-3.0\n%%EndSetup\n%AI5_BeginLayer\n(E) Ln\n");
    InputProfile2 empty;
    // A refusal must show in the return value and also leave the outline as empty as it was.
    EXPECT_NE(readIllustratorOutline(&empty, path("empty.ai").c_str()), 0);
    EXPECT_EQ(empty.shapes.count(), 0);
}

// A small compressed stream of many small filled paths (15 KB of file standing for 155,649
// profiles) is refused by the default budget instead of filling memory, and a stream that
// inflates past the byte budget stops there.
TEST_F(AIPdfTest, CompressedArtworkStaysWithinTheReadBudget) {
    std::string body = "%!PS-Adobe-3.0\n%%EndSetup\n";
    // Each path takes 20 bytes, so the text grows to about 3.1 MB, while the compressed file must
    // stay under 40,000 bytes.
    for (int i = 0; i < 155649; ++i)
        body += "0 0 m\n1 1 L\n1 0 L\nf\n";
    PdfLayout layout;
    layout.parts = {body};
    layout.compress = true;
    const std::string pdf = buildPdf(layout);
    EXPECT_LT(pdf.size(), 40000u);
    put(path("many.ai"), pdf);
    EXPECT_EQ(records(path("many.ai")), "failed 3");
    InputProfile2 outline;
    EXPECT_NE(readIllustratorOutline(&outline, path("many.ai").c_str()), 0);
    EXPECT_EQ(outline.shapes.count(), 0);

    SceneX s;
    AIParser p(&s);
    ReadLimits bytes;
    // Only the byte limit is lowered; 100,000 bytes are reached after about 5,000 of the paths.
    // The message is checked because it tells which limit stopped the parse.
    bytes.decompressedBytes = 100000;
    p.setReadLimits(bytes);
    p.setInputFile(path("many.ai").c_str());
    EXPECT_FALSE(p.parse(false, nullptr, true, false));
    EXPECT_NE(p.budgetMessage().find("100000 decompressed bytes"), std::string::npos);
    EXPECT_EQ(s.profileCount(), 0);
}

}  // namespace ai_pdf_container_test
