/*
 * Checks how Illustrator artwork becomes profiles in a scene, using a fixture drawing and small
 * drawings written to a temporary folder. A parser is given a file name and then told to parse by
 * object, by layer or as a single profile; its records are turned into text by summary and
 * compared with the expected listing. Since profiles are created in the scene while the file is
 * read, the tests also count them there, to show that discarded paths and failed reads leave none
 * behind.
 */
#include "text/illustrator/ai_parser.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "objects/profile_i.h"
#include "scene/scene_x.h"
#include "tests/support/test_files.h"
#include "tests/text/illustrator/artwork_summary.h"

namespace ai_parser_test {

using artwork_summary::summary;

// An object rather than a character pointer, so that file names can be appended with a plus sign.
const std::string kData = std::string(FF_TEST_DATA_DIR) + "/illustrator/";

// The fixture drawing read one object per top-level path or group.
const char* const kArtworkObjects =
    "Illustrator Object 1 fill (0 0 0 1) stroke none paint 1 layer ''\n"
    "  shape L[10,10 110,10 110,110 10,110 10,10]\n"
    "Illustrator Object 2 fill (0.5 0.5 0.5 1) stroke none paint 1 layer ''\n"
    "  shape B[150,10 200,10 200,60 250,60] B[250,60 260,85 250,110] B[250,110 200,120 "
    "150,110] L[150,110 150,10]\n"
    "Illustrator Group 1 fill none stroke (1 1 0 1) paint 0 layer ''\n"
    "  shape L[10,150 100,150]\n"
    "  shape L[10,200 100,250]\n"
    "Illustrator Object 3 fill (0.2 0.4 0.6 1) stroke none paint 1 layer ''\n"
    "  shape L[150,150 290,150 290,290 150,290]\n"
    "  shape L[180,180 180,260 260,260 260,180]\n"
    "Illustrator Object 4 fill (0.75 0.75 0.75 1) stroke (0 1 0 1) paint 2 layer ''\n"
    "  shape L[200,20 280,20 280,80]\n";

// The same drawing one profile per visible layer.
const char* const kArtworkLayers =
    "Front fill (0.5 0.5 0.5 1) stroke (1 1 0 1) paint 1 layer 'Front'\n"
    "  shape L[10,10 110,10 110,110 10,110 10,10]\n"
    "  shape B[150,10 200,10 200,60 250,60] B[250,60 260,85 250,110] B[250,110 200,120 "
    "150,110] L[150,110 150,10]\n"
    "  shape L[10,150 100,150]\n"
    "  shape L[10,200 100,250]\n"
    "Back fill (0.75 0.75 0.75 1) stroke (0 1 0 1) paint 2 layer 'Back'\n"
    "  shape L[150,150 290,150 290,290 150,290]\n"
    "  shape L[180,180 180,260 260,260 260,180]\n"
    "  shape L[200,20 280,20 280,80]\n";

// The scene is declared before the parser because the parser is given its address; members are
// destroyed in reverse order, so the scene outlives it. Each test gets a new pair, but several
// reads within one test share them.
class AIParserTest : public ff_test::TempFolderTest {
  protected:
    // Parses the file; the answer of parse.
    bool read(const std::string& file, bool byLayer = false, const char* layer = nullptr,
              bool single = false, bool ignoreGroups = false) {
        parser.setInputFile(file.c_str());
        return parser.parse(byLayer, layer, single, ignoreGroups);
    }
    // Writes a PostScript-based file with the given artwork lines and parses it.
    bool readLines(const std::string& lines, bool byLayer = false, const char* layer = nullptr,
                   bool single = false, bool ignoreGroups = false) {
        // The header up to the end of setup is required, as a file without it is refused with
        // error 2. Each call overwrites the same art.ai, which a test may then read again with
        // another parser.
        const std::string file = path("art.ai");
        put(file, "%!PS-Adobe-3.0\n%%BeginSetup\n%%EndSetup\n" + lines);
        return read(file, byLayer, layer, single, ignoreGroups);
    }
    // Profiles in the scene that no record holds.
    int orphanProfiles() {
        // Looks through the results for each profile of the scene. Records may be null after
        // freeResults, hence the check before the profile is compared.
        int orphans = 0;
        for (int i = 0; i < scene.profileCount(); ++i) {
            bool held = false;
            for (const auto& r : parser.results())
                held = held || (r && r->profile == scene.profile(i));
            orphans += held ? 0 : 1;
        }
        return orphans;
    }

    SceneX scene;
    AIParser parser{&scene};
};

TEST_F(AIParserTest, TopLevelPathsAndGroupsBecomeObjects) {
    ASSERT_TRUE(read(kData + "artwork.ai"));
    EXPECT_EQ(parser.errorCode(), 0);
    EXPECT_EQ(parser.format(), AIParser::kPostScript);
    EXPECT_EQ(summary(parser), kArtworkObjects);
    // The group of unpainted paths left neither a record nor a profile behind.
    EXPECT_EQ(scene.profileCount(), 5);
    EXPECT_EQ(orphanProfiles(), 0);
    // Every profile remembers the file; distinct fill colours in order of first use.
    for (const auto& r : parser.results())
        EXPECT_STREQ(r->profile->filename().c_str(), (kData + "artwork.ai").c_str());
    // Each of the four filled objects brings a new colour: black, mid gray, the blue (0.2, 0.4,
    // 0.6) and light gray. Names count from 1 while the list counts from 0, so index 2 is the blue
    // one.
    ASSERT_EQ(parser.colors().size(), 4u);
    EXPECT_STREQ(parser.colors()[0].name, "AIColor 1");
    EXPECT_EQ(parser.colors()[2].blue, 0.6f);
    EXPECT_STREQ(parser.colors()[3].name, "AIColor 4");
}

TEST_F(AIParserTest, LayersHiddenLayersAndOneNamedLayer) {
    ASSERT_TRUE(read(kData + "artwork.ai", true));
    EXPECT_EQ(summary(parser), kArtworkLayers);
    EXPECT_EQ(orphanProfiles(), 0);

    // Asking for one layer gives only that one, its escaped name decoded.
    SceneX other;
    AIParser one(&other);
    one.setInputFile((kData + "artwork.ai").c_str());
    // Read into a scene of its own, since a name already in use would be changed and "Back" could
    // not be expected unaltered.
    ASSERT_TRUE(one.parse(true, "Back", false, false));
    ASSERT_EQ(one.results().size(), 1u);
    EXPECT_STREQ(one.results()[0]->name, "Back");
    EXPECT_EQ(other.profileCount(), 1);

    // A hidden layer asked for by name gives nothing.
    AIParser hidden(&other);
    hidden.setInputFile((kData + "artwork.ai").c_str());
    // Finding nothing is not a failure: parse answers true with an empty result.
    ASSERT_TRUE(hidden.parse(true, "Hidden", false, false));
    EXPECT_TRUE(hidden.results().empty());
}

TEST_F(AIParserTest, LayerNamesThatAreTakenAreMadeUnique) {
    // The scene takes ownership of the new profile, so the pointer is not kept.
    new ProfileI(&scene, "Front1");
    ASSERT_TRUE(read(kData + "artwork.ai", true));
    ASSERT_EQ(parser.results().size(), 2u);
    const std::string front = parser.results()[0]->name;
    EXPECT_NE(front, "Front1");
    EXPECT_NE(front, "Front");
    // rfind with position 0 can match only at the start, so this is a prefix test: the name must
    // still begin with "Front", with something added.
    EXPECT_EQ(front.rfind("Front", 0), 0u);
    // The name in the record must still be free in the scene once parsing is done.
    EXPECT_EQ(scene.findMember(front.c_str()), nullptr);
    EXPECT_STREQ(parser.results()[1]->name, "Back");
}

TEST_F(AIParserTest, SingleProfileAndIgnoredGroups) {
    ASSERT_TRUE(read(kData + "artwork.ai", false, nullptr, true));
    ASSERT_EQ(parser.results().size(), 1u);
    const auto& record = *parser.results()[0];
    EXPECT_STREQ(record.name, "Illustrator Input 1");
    // All the painted shapes land in one outline: one each from the first two objects, two from
    // the group, two from the compound path and one from the last, 7 in all.
    EXPECT_EQ(record.profile->profilePort()->outline.shapes.count(), 7);

    SceneX other;
    AIParser apart(&other);
    apart.setInputFile((kData + "artwork.ai").c_str());
    // With groups ignored, the group's two paths become objects of their own, so the five results
    // of the normal read grow to six.
    ASSERT_TRUE(apart.parse(false, nullptr, false, true));
    std::string names;
    for (const auto& r : apart.results())
        names += std::string(r->name) + ";";
    // The group's stroked paths stand alone; the compound path stays one object.
    EXPECT_EQ(names,
              "Illustrator Object 1;Illustrator Object 2;Illustrator Object 3;Illustrator "
              "Object 4;Illustrator Object 5;Illustrator Object 6;");
    EXPECT_EQ(other.profileCount(), 6);
}

TEST_F(AIParserTest, NameCountersContinueAfterTheScenesNames) {
    // The two kinds of name are numbered separately. Object 7 in the scene makes the next record
    // Object 8, while Input 2 makes the profile behind that record Input 3.
    new ProfileI(&scene, "Illustrator Object 7");
    new ProfileI(&scene, "Illustrator Input 2");
    ASSERT_TRUE(readLines("0 0 m\n1 0 L\n1 1 L\nf\n"));
    ASSERT_EQ(parser.results().size(), 1u);
    EXPECT_STREQ(parser.results()[0]->name, "Illustrator Object 8");
    EXPECT_STREQ(parser.results()[0]->profile->name(), "Illustrator Input 3");
}

// Small drawings, each read one object per path, with what the records must say.
TEST_F(AIParserTest, OperatorsOperandsAndLines) {
    struct Case {
        const char* what;
        std::string lines;
        std::string expected;
    };
    const std::string longGap(5000, ' ');
    // The number after paint follows the operator: 0 for S, 1 for f and 2 for b. In the case with
    // seven operands for XA, the last three are the RGB values that count. An operand that is not
    // a finite number leaves that coordinate at the current point, so "abc 5 L" after (1, 2) draws
    // to (1, 5).
    const Case cases[] = {
        {"CMYK and gray fills", "0 0 0 1 k\n0 0 m\n1 1 L\nf\n0.5 g\n2 2 m\n3 3 L\nF\n",
         "Illustrator Object 1 fill (0 0 0 1) stroke none paint 1 layer ''\n"
         "  shape L[0,0 1,1]\n"
         "Illustrator Object 2 fill (0.5 0.5 0.5 1) stroke none paint 1 layer ''\n"
         "  shape L[2,2 3,3]\n"},
        {"RGB with three operands, stroke with seven; filled and stroked",
         "0.1 0.2 0.3 Xa\n0 0 0 0 0.4 0.5 0.6 XA\n0 0 m\n1 1 L\nb\n",
         "Illustrator Object 1 fill (0.1 0.2 0.3 1) stroke (0.4 0.5 0.6 1) paint 2 layer ''\n"
         "  shape L[0,0 1,1]\n"},
        {"a line far longer than any buffer keeps its operator",
         "0 0 m\n5" + longGap + "6 L\n%" + std::string(100000, 'x') + "\n7 8 L\nS\n",
         "Illustrator Object 1 fill none stroke none paint 0 layer ''\n"
         "  shape L[0,0 5,6 7,8]\n"},
        {"operators short of operands do nothing",
         "0 0 m\n4 L\n1 2 3 c\n1 2 3 v\n5 Xa\nk\n3 3 L\nS\n",
         "Illustrator Object 1 fill none stroke none paint 0 layer ''\n"
         "  shape L[0,0 3,3]\n"},
        {"a coordinate that is no number keeps the current one", "1 2 m\nabc 5 L\nS\n",
         "Illustrator Object 1 fill none stroke none paint 0 layer ''\n"
         "  shape L[1,2 1,5]\n"},
        {"commented paths add nothing", "%_0 0 m\n%_5 5 L\n1 1 m\n2 2 L\nS\n",
         "Illustrator Object 1 fill none stroke none paint 0 layer ''\n"
         "  shape L[1,1 2,2]\n"},
        {"crop marks are ignored", "%AI3_BeginCrops\n0 0 m\n1 1 L\nS\n%AI3_EndCrops\n", ""},
        {"an unpainted path leaves nothing", "%AI5_BeginLayer\n(L) Ln\n0 0 m\n1 1 L\nn\n", ""},
        {"an unpainted path before any layer counts as painted", "0 0 m\n1 1 L\nn\n",
         "Illustrator Object 1 fill none stroke none paint 2 layer ''\n"
         "  shape L[0,0 1,1]\n"},
        {"an end of group without its begin", "U\n*U\n0 0 m\n1 1 L\nS\n",
         "Illustrator Object 1 fill none stroke none paint 0 layer ''\n"
         "  shape L[0,0 1,1]\n"},
        {"CR LF line ends and a last line without one", "0 0 m\r\n1 1 L\r\nS",
         "Illustrator Object 1 fill none stroke none paint 0 layer ''\n"
         "  shape L[0,0 1,1]\n"},
        {"reading stops at the page trailer", "0 0 m\n1 1 L\nS\n%%PageTrailer\n2 2 m\n3 3 L\nS\n",
         "Illustrator Object 1 fill none stroke none paint 0 layer ''\n"
         "  shape L[0,0 1,1]\n"},
        {"numbers that are not finite are not numbers", "1 1 m\ninf 1e999 L\nS\n",
         "Illustrator Object 1 fill none stroke none paint 0 layer ''\n"
         "  shape L[1,1 1,1]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case lets the object numbers start at 1 again, which the expected
        // texts rely on.
        SceneX s;
        AIParser p(&s);
        const std::string file = path("case.ai");
        put(file, "%!PS-Adobe-3.0\n%%EndSetup\n" + c.lines);
        p.setInputFile(file.c_str());
        ASSERT_TRUE(p.parse(false, nullptr, false, false));
        EXPECT_EQ(summary(p), c.expected);
        // One profile for each record, and none at all for the cases that expect no output.
        EXPECT_EQ(s.profileCount(), static_cast<int>(p.results().size()));
    }
}

TEST_F(AIParserTest, LayerNameLines) {
    struct Case {
        const char* line;
        const char* name;
    };
    // Names follow PostScript string rules: \101 is octal for 65, the letter A, and an escaped
    // parenthesis does not end the string. Beyond that, double quotes become single ones and a
    // zero character is dropped, so it cannot cut the name short. A line without a string gives an
    // empty name.
    const Case cases[] = {
        {"(\\101B) Ln", "AB"},
        {"(say \"hi\") Ln", "say 'hi'"},
        {"(a\\)b) Ln", "a)b"},
        {"(x\\000y) Ln", "xy"},
        {"Ln", ""},
        {"() Ln", ""},
        {"(z) Ln", "z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SceneX s;
        AIParser p(&s);
        const std::string file = path("layer.ai");
        put(file, std::string("%!PS-Adobe-3.0\n%%EndSetup\n%AI5_BeginLayer\n") + c.line +
                      "\n0 0 m\n1 1 L\nS\n%AI5_EndLayer--\n");
        p.setInputFile(file.c_str());
        ASSERT_TRUE(p.parse(true, nullptr, false, false));
        ASSERT_EQ(p.results().size(), 1u);
        EXPECT_STREQ(p.results()[0]->profile->layer(), c.name);
    }
    // A name too long for a layer is cut, not overrun.
    ASSERT_TRUE(
        readLines("%AI5_BeginLayer\n(" + std::string(3000, 'n') + ") Ln\n0 0 m\n1 1 L\nS\n", true));
    ASSERT_EQ(parser.results().size(), 1u);
    // Of the 3000 characters the first 255 are kept.
    EXPECT_EQ(std::string(parser.results()[0]->profile->layer()), std::string(255, 'n'));
}

// The first group holds only unpainted paths, one of them compound, and must vanish; the second
// becomes one record with three shapes. The layer line comes first for a reason: before any layer
// an unpainted path counts as painted, and the first group would then survive.
TEST_F(AIParserTest, GroupsKeepOnlyPaintedPaths) {
    ASSERT_TRUE(
        readLines("(L) Ln\nu\n0 0 m\n1 0 L\nN\n*u\n2 2 m\n3 3 L\nn\n*U\nU\n"
                  "u\n0 0 0 1 K\n0 0 m\n0 5 L\nS\n5 0 m\n5 5 L\nS\n5 5 m\n9 9 L\nS\nU\n"));
    EXPECT_EQ(summary(parser),
              "Illustrator Group 1 fill none stroke (0 0 0 1) paint 0 layer ''\n"
              "  shape L[0,0 0,5]\n  shape L[5,0 5,5]\n  shape L[5,5 9,9]\n");
    // The count of 1 shows that the profile of the dropped group has gone from the scene too.
    EXPECT_EQ(scene.profileCount(), 1);
}

TEST_F(AIParserTest, FailuresLeaveNothingBehind) {
    // Unopenable file.
    EXPECT_FALSE(read(path("missing.ai")));
    // Error 1 means the file could not be opened; error 2, below, means it was opened but is not
    // usable artwork.
    EXPECT_EQ(parser.errorCode(), 1);
    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"not artwork", "hello world\n0 0 m\n1 1 L\nS\n"},
        {"no end of setup", "%!PS-Adobe-3.0\n0 0 m\n1 1 L\nS\n"},
        {"a PDF without private data", "%PDF-1.4\n1 0 obj\n<<>>\nendobj\n"},
    };
    // The same parser and scene serve all the cases, so a failed read must neither keep old
    // results nor add profiles. The second case holds valid path operators and is still refused
    // for its missing header.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(path("bad.ai"), c.content);
        EXPECT_FALSE(read(path("bad.ai")));
        EXPECT_EQ(parser.errorCode(), 2);
        EXPECT_TRUE(parser.results().empty());
        EXPECT_EQ(scene.profileCount(), 0);
    }
}

TEST_F(AIParserTest, EmptyArtworkIsReportedAsUnusable) {
    // An empty layer still produces a record and a profile, so the caller has to ask the profile
    // whether it has usable paths.
    ASSERT_TRUE(readLines("%AI5_BeginLayer\n(Empty) Ln\n%AI5_EndLayer--\n", true));
    ASSERT_EQ(parser.results().size(), 1u);
    EXPECT_NE(parser.results()[0]->profile->lacksUsablePaths(30.0), 0);
    // Reading again replaces the earlier results instead of adding to them, so there is one record
    // once more. The v operator uses the current point as the first control point: the curve runs
    // from (0, 0) to (10, 0) with its second control point at (5, 5).
    ASSERT_TRUE(readLines("0 0 m\n5 5 10 0 v\nf\n"));
    ASSERT_EQ(parser.results().size(), 1u);
    EXPECT_EQ(parser.results()[0]->profile->lacksUsablePaths(30.0), 0);
}

TEST_F(AIParserTest, FreeResultsKeepsTheEntries) {
    ASSERT_TRUE(readLines("0 0 m\n1 1 L\nS\n2 2 m\n3 3 L\nS\n"));
    // Freed entries become null while the list keeps its length, so code that walks the results
    // afterwards must test each one.
    parser.freeResults();
    ASSERT_EQ(parser.results().size(), 2u);
    EXPECT_EQ(parser.results()[0], nullptr);
    // The profiles belong to the scene and stay.
    EXPECT_EQ(scene.profileCount(), 2);
}

// Each budget stops the read of a file that would grow past it; the parse fails naming the
// budget, and neither records nor profiles are left behind.
TEST_F(AIParserTest, BudgetsRefuseFilesThatGrowPastThem) {
    // Each text exceeds one budget of 30: forty separate paths for records, one path of more than
    // forty points, and forty groups opened inside one another.
    std::string paths, longPath = "0 0 m\n", groups;
    for (int i = 0; i < 40; ++i)
        paths += "0 0 m\n1 1 L\n1 0 L\nf\n";
    for (int i = 0; i < 40; ++i)
        longPath += std::to_string(i) + " 1 L\n";
    longPath += "f\n";
    for (int i = 0; i < 40; ++i)
        groups += "u\n";
    groups += "0 0 m\n1 1 L\nf\n";
    struct Case {
        const char* what;
        const std::string* lines;
        ReadLimits limits;
        const char* named;
    };
    // Each set starts from the defaults and tightens a single field, so the refusal can come only
    // from the budget under test.
    ReadLimits records, points, nesting;
    records.records = 30;
    points.points = 30;
    nesting.nesting = 30;
    const Case cases[] = {
        {"paths", &paths, records, "30 records"},
        {"points", &longPath, points, "30 points"},
        {"groups", &groups, nesting, "30 nesting levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Within the default budget the same file reads.
        parser.setReadLimits(ReadLimits{});
        // This read also writes art.ai, which the limited parser opens below, so it has to come
        // first. It shows that the file itself is readable and only the tighter budget turns it
        // away.
        ASSERT_TRUE(readLines(*c.lines));
        parser.freeResults();
        SceneX fresh;
        AIParser limited(&fresh);
        limited.setReadLimits(c.limits);
        limited.setInputFile(path("art.ai").c_str());
        EXPECT_FALSE(limited.parse(false, nullptr, false, false));
        EXPECT_EQ(limited.errorCode(), AIParser::kOverBudget);
        // The message has to give both the limit and its kind, such as "30 records".
        EXPECT_NE(limited.budgetMessage().find(c.named), std::string::npos)
            << limited.budgetMessage();
        EXPECT_TRUE(limited.results().empty());
        EXPECT_EQ(fresh.profileCount(), 0);
    }
}

// Running out of memory part way fails the read like a damaged file: nothing is left behind.
TEST_F(AIParserTest, RunningOutOfMemoryLeavesTheSceneAsItWas) {
    class Failing : public AIParser {
      public:
        using AIParser::AIParser;
        // The third call throws in place of a real allocation failure. The first two go through to
        // the base class, so there is already work to undo when the exception arrives.
        void newProfile() override {
            if (++made == 3) throw std::bad_alloc();
            AIParser::newProfile();
        }
        int made = 0;
    };
    put(path("art.ai"),
        "%!PS-Adobe-3.0\n%%EndSetup\n0 0 m\n1 1 L\nf\n2 2 m\n3 3 L\nf\n"
        "4 4 m\n5 5 L\nf\n");
    Failing failing(&scene);
    failing.setInputFile(path("art.ai").c_str());
    EXPECT_FALSE(failing.parse(false, nullptr, false, false));
    // The exception must not leave parse; it is turned into a false answer and an error code of
    // its own.
    EXPECT_EQ(failing.errorCode(), AIParser::kOutOfMemory);
    EXPECT_TRUE(failing.results().empty());
    // The profiles made before the failure have to be taken out of the scene again.
    EXPECT_EQ(scene.profileCount(), 0);
}

}  // namespace ai_parser_test
