#include "text/installed_fonts.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <random>

#include <string>
#include <vector>

#include "core/alert_message.h"
#include "tests/support/test_files.h"
#include "tests/text/fake_font_source.h"
#include "text/text_attr.h"
#include "text/text_manager.h"
#include "text/text_services.h"

namespace installed_fonts_test {

using plat::FaceOutlineKind;

// Every test starts from an empty program-wide list and the system's source.
class InstalledFontsTest : public ff_test::TempFolderTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        installedFontList().clear();
        // Both folders lie in the temporary folder, and neither holds a font until a test writes
        // one there.
        source_.folder = path("Windows/fonts");
        source_.secondFolder = path("Windows/system32");
    }
    void TearDown() override {
        installedFontList().clear();
        // Tests hand the program a pointer to source_, which dies with the fixture, so the pointer
        // must be withdrawn before that.
        setInstalledFontSource(nullptr);
        TempFolderTest::TearDown();
    }

    // The bytes of a small sound font of the test data.
    static std::string soundFontBytes() {
        std::ifstream in(std::string(FF_TEST_DATA_DIR) + "/fonts/composites.ttf", std::ios::binary);
        // Stream buffer iterators copy raw bytes without skipping blanks, and the empty braces
        // make the end iterator. A file that cannot be opened gives an empty string, so a caller
        // that depends on the size has to check it.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Reads source_ into a fresh list, leaving the program-wide one alone; ids therefore start at
    // 1 in each call.
    std::vector<InstalledFont> enumerate() {
        std::vector<InstalledFont> list;
        enumerateInstalledFonts(source_, list);
        return list;
    }

    ff_test::FakeFontSource source_;
};

// One font file value read against a set of face records.
struct EntryCase {
    const char* what;
    const char* valueName;
    const char* data;
    // Face records offered by the system, in order. With none of them matching, the entry uses its
    // own full name as the face.
    std::vector<const char*> records;
    // Expected entries: full name, kind, face, weight, italic.
    struct Entry {
        const char* fullName;
        // 1 stands for TrueType and 2 for OpenType, as the marker or an .otf ending decides.
        int kind;
        const char* face;
        // Read from the words left over after the matched record name; 400 when they hold no
        // weight word or when no record matched.
        int weight;
        bool italic;
    };
    std::vector<Entry> entries;
};

TEST_F(InstalledFontsTest, ValuesBecomeEntriesMatchedAgainstTheFaceRecords) {
    // The style words are read from the end of the name towards the front. "Foo Bold Wide Light"
    // with the record "Foo" gives 300 for Light and stops at Wide, so Bold is never reached. "Foo
    // Regular Bold" sets 700 and then 400, which is why the leftmost word decides. With the record
    // "Foo Bold", the name "Foo Bold Italic" leaves only Italic to read, and the weight stays 400.
    const std::vector<EntryCase> cases = {
        {"only the family is a record: the style words give the weight",
         "Arial Bold (TrueType)",
         "arialbd.ttf",
         {"Arial"},
         {{"Arial Bold", 1, "Arial", 700, false}}},
        {"the face itself is a record",
         "Arial Bold (TrueType)",
         "arialbd.ttf",
         {"Arial", "Arial Bold"},
         {{"Arial Bold", 1, "Arial Bold", 400, false}}},
        {"a collection gives one entry per face",
         "Cambria & Cambria Math (TrueType)",
         "cambria.ttc",
         {"Cambria", "Cambria Math"},
         {{"Cambria", 1, "Cambria", 400, false}, {"Cambria Math", 1, "Cambria Math", 400, false}}},
        {"OpenType marker", "Foo (OpenType)", "foo.ttf", {}, {{"Foo", 2, "Foo", 400, false}}},
        {"data ending in .otf makes it OpenType",
         "Bar (TrueType)",
         "bar.otf",
         {},
         {{"Bar", 2, "Bar", 400, false}}},
        {"spaced markers", "Baz (True Type)", "baz.ttf", {}, {{"Baz", 1, "Baz", 400, false}}},
        {"spaced OpenType marker",
         "Qux  (Open Type)",
         "qux.ttf",
         {},
         {{"Qux", 2, "Qux", 400, false}}},
        {"the name ends before a marker anywhere in it",
         "Foo (TrueType) v2",
         "foo.ttf",
         {},
         {{"Foo", 1, "Foo", 400, false}}},
        {"bold italic",
         "Foo Bold Italic (TrueType)",
         "f.ttf",
         {"Foo"},
         {{"Foo Bold Italic", 1, "Foo", 700, true}}},
        {"the leftmost weight word decides",
         "Foo Regular Bold (TrueType)",
         "f.ttf",
         {"Foo"},
         {{"Foo Regular Bold", 1, "Foo", 400, false}}},
        {"a second Italic is no weight word and stops the reading",
         "Foo Bold Italic Italic (TrueType)",
         "f.ttf",
         {"Foo"},
         {{"Foo Bold Italic Italic", 1, "Foo", 400, true}}},
        {"an unknown word stops the reading",
         "Foo Bold Wide Light (TrueType)",
         "f.ttf",
         {"Foo"},
         {{"Foo Bold Wide Light", 1, "Foo", 300, false}}},
        {"Plain, Standard and Roman leave the weight",
         "Foo Black Roman (TrueType)",
         "f.ttf",
         {"Foo"},
         {{"Foo Black Roman", 1, "Foo", 900, false}}},
        {"the longest record that starts the name wins",
         "Foo Bold Italic (TrueType)",
         "f.ttf",
         {"Foo", "Foo Bold", "Fo"},
         {{"Foo Bold Italic", 1, "Foo Bold", 400, true}}},
        {"records compare without regard to case",
         "Foo Bold (TrueType)",
         "f.ttf",
         {"FOO"},
         {{"Foo Bold", 1, "FOO", 700, false}}},
        {"a record ending in Regular matches over its family",
         "Foo Light (TrueType)",
         "f.ttf",
         {"Foo Regular"},
         {{"Foo Light", 1, "Foo Regular", 300, false}}},
        {"a name of 10 characters ending in Regular is no family",
         "Ab Bold (TrueType)",
         "f.ttf",
         {"Ab Regular"},
         {{"Ab Bold", 1, "Ab Bold", 400, false}}},
        {"vertical variants are no records",
         "Foo Bold (TrueType)",
         "f.ttf",
         {"@Foo"},
         {{"Foo Bold", 1, "Foo Bold", 400, false}}},
        {"a name that is only a marker", "(TrueType)", "x.ttf", {}, {{"", 1, "", 400, false}}},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The one source serves all cases; records left from the case before would match the names
        // of the next.
        source_.values.clear();
        source_.records.clear();
        source_.addValue(c.valueName, c.data);
        for (const char* r : c.records)
            source_.addRecord(r);
        const std::vector<InstalledFont> list = enumerate();
        // Stops before the loop below could index past the expected entries.
        ASSERT_EQ(list.size(), c.entries.size());
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& want = c.entries[i];
            EXPECT_EQ(list[i].fullName, want.fullName);
            EXPECT_EQ(list[i].kind, want.kind);
            EXPECT_EQ(list[i].faceName, want.face);
            EXPECT_EQ(list[i].weight, want.weight);
            EXPECT_EQ(list[i].italic, want.italic);
            // Ids are the place in the list counted from 1, also for the faces of one collection.
            EXPECT_EQ(list[i].id, static_cast<int>(i) + 1);
            // The faces of a collection come from one value and so share its file.
            EXPECT_EQ(list[i].filePath, list[0].filePath);
            // Family sizes are set only by prepareInstalledFonts, which has not run here.
            EXPECT_EQ(list[i].groupSize, 0);
        }
    }
}

TEST_F(InstalledFontsTest, RecordsOfOtherOutlinesAreNotMatched) {
    source_.addValue("Foo Bold (TrueType)", "f.ttf");
    // Both records would match by name, giving the face "Foo" and the weight 700; the full name
    // and 400 show that their outline kind ruled them out.
    source_.addRecord("Foo", FaceOutlineKind::Type1);
    source_.addRecord("Foo", FaceOutlineKind::Other);
    const std::vector<InstalledFont> list = enumerate();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].faceName, "Foo Bold");
    EXPECT_EQ(list[0].weight, 400);
}

TEST_F(InstalledFontsTest, ValuesWithoutATypeMarkerAreSkipped) {
    // The .otf ending can turn a marked value into OpenType, but it does not stand in for a
    // missing marker.
    source_.addValue("Foo (Type 1)", "foo.otf");
    source_.addValue("Bar", "bar.ttf");
    source_.addValue("Baz (TrueType)", "baz.ttf");
    const std::vector<InstalledFont> list = enumerate();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].fullName, "Baz");
    // Skipped values use up no id: the third value becomes entry 1.
    EXPECT_EQ(list[0].id, 1);
}

// A bare file name is looked for in the font folder, then taken from the second folder unseen;
// an absolute path (the "C:\..." of another system) is kept as it is.
TEST_F(InstalledFontsTest, FilePathsComeFromTheFontFoldersUnlessAbsolute) {
    // This is the only file that exists, so the other relative names fall through to the second
    // folder.
    put(path("Windows/fonts/arialbd.ttf"), soundFontBytes());
    source_.addValue("Arial Bold (TrueType)", "arialbd.ttf");
    source_.addValue("Gone (TrueType)", "gone.ttf");
    // The backslash of the value comes out as a slash in the expected path.
    source_.addValue("Sub (TrueType)", "sub\\sub.ttf");
    source_.addValue("Abs (TrueType)", "/opt/fonts/abs.ttf");
    const std::vector<InstalledFont> list = enumerate();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].filePath, path("Windows/fonts/arialbd.ttf"));
    EXPECT_EQ(list[1].filePath, path("Windows/system32/gone.ttf"));
    EXPECT_EQ(list[2].filePath, path("Windows/system32/sub/sub.ttf"));
    EXPECT_EQ(list[3].filePath, "/opt/fonts/abs.ttf");
}

// The list is made without opening a font file: a damaged file is listed like a sound one and one
// that is not there, in the system's order, and is found damaged and said once only when text is
// first measured or built in it (the screen font metrics tests show that notice).
TEST_F(InstalledFontsTest, FontFilesAreListedWithoutBeingRead) {
    const std::string sound = soundFontBytes();
    // Guards the steps below: a missing data file would be an empty string, and the fill needs at
    // least 12 bytes.
    ASSERT_GT(sound.size(), 100u) << "tests/data/fonts/composites.ttf";
    std::string zeroed = sound;
    // Wipes the 12 bytes at the front, where a TrueType file has its header, and keeps the rest
    // and the size.
    std::fill(zeroed.begin(), zeroed.begin() + 12, '\0');
    put(path("Windows/fonts/sound.ttf"), sound);
    put(path("Windows/fonts/cut.ttf"), sound.substr(0, sound.size() / 2));
    put(path("Windows/fonts/empty.ttf"), "");
    put(path("Windows/fonts/zeroed.ttf"), zeroed);
    source_.addValue("Sound (TrueType)", "sound.ttf");
    source_.addValue("Cut (TrueType)", "cut.ttf");
    source_.addValue("Empty (TrueType)", "empty.ttf");
    source_.addValue("Zeroed (TrueType)", "zeroed.ttf");
    source_.addValue("Gone (TrueType)", "gone.ttf");
    const std::vector<InstalledFont> list = enumerate();
    std::vector<std::string> names;
    for (const InstalledFont& font : list)
        names.push_back(font.fullName);
    EXPECT_EQ(names, (std::vector<std::string>{"Sound", "Cut", "Empty", "Zeroed", "Gone"}));
    ASSERT_EQ(list.size(), 5u);
    // The cut file is still found in the first folder: its presence there counts, not its content.
    EXPECT_EQ(list[1].filePath, path("Windows/fonts/cut.ttf"));
}

TEST_F(InstalledFontsTest, AnUnreadableFileListLeavesTheListAsItWas) {
    InstalledFont kept;
    kept.fullName = "Kept";
    installedFontList().push_back(kept);
    // The source does hold a value, so an unchanged list can only come from the failed read and
    // not from there being nothing to add.
    source_.readable = false;
    source_.addValue("Foo (TrueType)", "foo.ttf");
    // The call without arguments works on the program-wide list and the source set here, unlike
    // the fixture's enumerate().
    setInstalledFontSource(&source_);
    enumerateInstalledFonts();
    ASSERT_EQ(installedFontList().size(), 1u);
    EXPECT_EQ(installedFontList()[0].fullName, "Kept");
    // A readable list is appended, ids counting on from the list.
    source_.readable = true;
    enumerateInstalledFonts();
    ASSERT_EQ(installedFontList().size(), 2u);
    // The new entry takes 2 because it comes second, although the first entry was never given an
    // id here.
    EXPECT_EQ(installedFontList()[1].id, 2);
}

// Only a plain word at the very end goes, compared with regard to case. The separator before it
// stays ("Foo Regular" gives "Foo " with its blank), no separator is needed ("FooRegular" gives
// "Foo"), and a name that is nothing but the word is kept.
TEST(InstalledFontNames, RemovePlainWords) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Foo Regular", "Foo "},
        {"Foo-Roman", "Foo-"},
        {"Foo Plain", "Foo "},
        {"Foo Standard", "Foo "},
        {"Regular", "Regular"},
        {"Foo Bold", "Foo Bold"},
        {"FooRegular", "Foo"},
        {"Foo regular", "Foo regular"},
        {"", ""},
        {"Roman", "Roman"},
        {"X Roman", "X "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(removePlainWords(c.in), c.out) << c.in;
}

// Style words are taken off the end until none is left. In "Foo SansBold Italic", Italic goes,
// then Bold is cut out of "SansBold"; Sans is no style word, so the cut was wrong and the whole
// name comes back, Italic included. A single letter at the end counts as style ("Foo A" gives
// "Foo"), two letters do not.
TEST(InstalledFontNames, FamilyNameOf) {
    const struct {
        const char* in;
        // False first cuts the name before its last hyphen, so "Foo-Caps Light" is already down to
        // "Foo" before style words are looked at.
        bool keepHyphen;
        const char* out;
    } cases[] = {
        {"Arial Bold Italic", true, "Arial"},
        {"Arial", true, "Arial"},
        {"DejaVu Sans Condensed Bold", true, "DejaVu Sans"},
        {"Foo-Bold", true, "Foo"},
        {"Foo-Caps Light", false, "Foo"},        // cut before the last hyphen first
        {"Foo Sans-Caps", false, "Foo Sans"},    // then "Sans" is no style word
        {"-Bold", false, "-Bold"},               // a hyphen at the front does not count
        {"Foo BoldItalic", true, "Foo"},         // a word cut, then a whole word removed
        {"Foo SansBold", true, "Foo SansBold"},  // the last removal cut a word: undone
        {"Foo SansBold Italic", true, "Foo SansBold Italic"},
        {"Bold", true, "Bold"},
        {"Foo Bold ", true, "Foo Bold "},  // the last character is no separator
        {"Times New ", true, "Times New "},
        {"Copperplate33BC", true, "Copperplate"},
        {"Copperplate33B1", true, "Copperplate33B1"},
        {"Copperplate Gothic Bold", true, "Copperplate"},
        {"Nimbus Sans Narrow", true, "Nimbus Sans"},
        {"Foo Ab", true, "Foo Ab"},
        {"Foo A", true, "Foo"},
    };
    // The input is printed on failure, since the rows of the table have no titles of their own.
    for (const auto& c : cases)
        EXPECT_EQ(familyNameOf(c.in, c.keepHyphen), c.out) << c.in;
}

TEST(InstalledFontNames, StyleNameOf) {
    EXPECT_EQ(styleNameOf("Arial Bold", "Arial"), "Bold");
    // Nothing left after the family still needs a name to show, hence "Plain".
    EXPECT_EQ(styleNameOf("Arial", "Arial"), "Plain");
    // A full name shorter than the family must not be read past its end; it counts as having no
    // style.
    EXPECT_EQ(styleNameOf("Ari", "Arial"), "Plain");
    EXPECT_EQ(styleNameOf("Foo-Italic", "Foo"), "Italic");
    // Exactly one separator is dropped, so the second blank stays in front of the style.
    EXPECT_EQ(styleNameOf("Foo  Bold", "Foo"), " Bold");
    // With no separator after the family, no character may be dropped, or the style would read
    // "old".
    EXPECT_EQ(styleNameOf("FooBold", "Foo"), "Bold");
}

// Entries of (display-to-be) names and kinds, prepared and read back as "name:kind:group".
std::vector<std::string> prepared(const std::vector<std::pair<const char*, int>>& faces) {
    // Ids follow the order of the input, while the result follows the order after sorting, so the
    // text shows how the entries moved.
    std::vector<InstalledFont> list;
    for (const auto& [name, kind] : faces) {
        InstalledFont e;
        e.fullName = name;
        e.kind = kind;
        e.id = static_cast<int>(list.size()) + 1;
        e.groupSize = 7;  // stale values are reset
        list.push_back(e);
    }
    prepareInstalledFonts(list);
    std::vector<std::string> out;
    for (const InstalledFont& e : list)
        out.push_back(e.displayName + ":" + std::to_string(e.kind) + ":" +
                      std::to_string(e.groupSize));
    return out;
}

// The first face of a family carries the number of further faces and the others carry 0: three
// Arial faces give 2, 0, 0. A font without relatives also has 0. "Zeta Regular" is shown as "Zeta
// " because removing the plain word leaves the blank.
TEST(InstalledFontGroups, SortedByDisplayNameAndGroupedIntoFamilies) {
    EXPECT_EQ(prepared({{"Arial Italic", 1},
                        {"Courier", 1},
                        {"Arial", 1},
                        {"Arial Bold", 1},
                        {"Zeta Regular", 2},
                        {"Book", 1}}),
              (std::vector<std::string>{"Arial:1:2", "Arial Bold:1:0", "Arial Italic:1:0",
                                        "Book:1:0", "Courier:1:0", "Zeta :2:0"}));
}

// Sorting by name alone would mix the kinds: Foo, Foo, Foo Bold, Foo Bold, Foo Italic. Each kind
// has to become a run of its own, because a group size counts the entries right after the first
// face: 2 for the three OpenType faces, 1 for the two TrueType ones.
TEST(InstalledFontGroups, AFamilyInBothKindsKeepsTheKindsApart) {
    // Equal names keep their order of registration: the OpenType face first.
    EXPECT_EQ(
        prepared({{"Foo", 2}, {"Foo", 1}, {"Foo Bold", 2}, {"Foo Bold", 1}, {"Foo Italic", 2}}),
        (std::vector<std::string>{"Foo:2:2", "Foo Bold:2:0", "Foo Italic:2:0", "Foo:1:1",
                                  "Foo Bold:1:0"}));
}

TEST(InstalledFontGroups, UnknownAndPlainNames) {
    // An empty name is replaced in both fields, and before the sort: as an empty string it would
    // come first, but as "[Unknown]" it follows "Regular", since '[' (0x5B) comes after 'R'
    // (0x52).
    std::vector<InstalledFont> list(2);
    list[0].fullName = "";
    list[1].fullName = "Regular";
    prepareInstalledFonts(list);
    EXPECT_EQ(list[0].fullName, "Regular");
    EXPECT_EQ(list[0].displayName, "Regular");
    EXPECT_EQ(list[1].fullName, "[Unknown]");
    EXPECT_EQ(list[1].displayName, "[Unknown]");
}

TEST_F(InstalledFontsTest, LookupsByFullName) {
    // The name given twice shows that the first of equal entries is found.
    for (const char* name : {"Alpha", "Beta", "Beta"}) {
        InstalledFont e;
        e.fullName = name;
        installedFontList().push_back(e);
    }
    bool found = false;
    // Results are places in the list counted from 0, not ids. A miss also gives 0, so only the
    // flag tells it from a hit on the first entry; findInstalledFontByName gives -1 instead.
    EXPECT_EQ(findInstalledFont("Beta", &found), 1);
    EXPECT_TRUE(found);
    EXPECT_EQ(findInstalledFont("Gamma", &found), 0);
    EXPECT_FALSE(found);
    // Case matters here, unlike in the matching of face records: "beta" ends as a miss and not at
    // entry 1.
    EXPECT_EQ(findInstalledFont("beta"), 0);
    EXPECT_EQ(findInstalledFontByName(DynString("Beta")), 1);
    EXPECT_EQ(findInstalledFontByName(DynString("Gamma")), -1);
}

TEST_F(InstalledFontsTest, AMissingFontIsReplacedVisibly) {
    source_.addValue("Alpha Sans (TrueType)", "/f/alpha.ttf");
    // One value, two entries with the same file. A substitute therefore names a file and a face
    // number within it, and face 1 of serif.ttc is "Serif Two".
    source_.addValue("Serif One & Serif Two (TrueType)", "/f/serif.ttc");
    source_.addValue("Gamma (TrueType)", "/f/gamma.ttf");
    source_.substitutes["Times New Roman"] = {"/f/serif.ttc", 1};
    source_.substitutes["serif"] = {"/f/gamma.ttf", 0};
    setInstalledFontSource(&source_);
    enumerateInstalledFonts();
    // Sorting moves the entries to Alpha Sans, Gamma, Serif One, Serif Two. Places found before
    // this call would point at other fonts after it.
    prepareInstalledFonts(installedFontList());

    InstalledFontChoice choice = findInstalledFontOrFallback("Alpha Sans");
    EXPECT_TRUE(choice.found);
    EXPECT_FALSE(choice.substituted);
    EXPECT_EQ(choice.message, "");
    EXPECT_EQ(installedFontList()[choice.index].fullName, "Alpha Sans");

    choice = findInstalledFontOrFallback("Times New Roman");
    EXPECT_FALSE(choice.found);
    EXPECT_TRUE(choice.substituted);
    EXPECT_EQ(installedFontList()[choice.index].fullName, "Serif Two");
    EXPECT_EQ(choice.message,
              "The font \"Times New Roman\" is not installed; \"Serif Two\" is used in its place.");

    // No substitute of its own, or one that is not in the list: the system's serif.
    source_.substitutes["Unlisted"] = {"/f/type1.pfb", 0};
    // "Nowhere" has no substitute, and the one of "Unlisted" names a file that no entry has. Both
    // go on to the substitute of "serif", which is gamma.ttf.
    for (const char* name : {"Nowhere", "Unlisted"}) {
        choice = findInstalledFontOrFallback(name);
        EXPECT_TRUE(choice.substituted) << name;
        EXPECT_EQ(installedFontList()[choice.index].fullName, "Gamma") << name;
    }
    // Not even that: the first entry, still said.
    source_.substitutes.clear();
    choice = findInstalledFontOrFallback("Nowhere");
    // After sorting, entry 0 is "Alpha Sans", the name the message has to give.
    EXPECT_EQ(choice.index, 0);
    EXPECT_TRUE(choice.substituted);
    EXPECT_EQ(choice.message,
              "The font \"Nowhere\" is not installed; \"Alpha Sans\" is used in "
              "its place.");
}

TEST_F(InstalledFontsTest, TextUsesTheStandInAndTellsTheUserOncePerName) {
    source_.addValue("Alpha Sans (TrueType)", "/f/alpha.ttf");
    source_.addValue("Serif One & Serif Two (TrueType)", "/f/serif.ttc");
    source_.addRecord("Serif Two");
    source_.substitutes["Times New Roman"] = {"/f/serif.ttc", 1};
    setInstalledFontSource(&source_);
    enumerateInstalledFonts();
    prepareInstalledFonts(installedFontList());
    // Static because the handler is a lambda without captures, which can reach only variables of
    // static duration.
    static std::vector<std::string> shown;
    // A static list keeps its content when the test is run again in the same process.
    shown.clear();
    setAlertMessageHandler([](const char* text, vlWindow*) { shown.emplace_back(text); });
    // A name already told of by an earlier test would otherwise stay silent here.
    forgetFontSubstitutionNotices();
    {
        // The manager serves the text layer from the installed-font list.
        LumiTextManager manager;
        setInstalledFontService(&manager);
        const int serifTwo = findInstalledFont("Serif Two");
        const std::string notice =
            "The font \"Times New Roman\" is not installed; \"Serif Two\" is used in its place.";

        // A fresh attribute shows the default font's stand-in but says nothing: no text has
        // chosen that font yet.
        TextAttr first;
        // Fatal, because the next line goes through the handle.
        ASSERT_NE(first.fontHandle, nullptr);
        EXPECT_EQ(first.fontHandle->logicalFont().faceName, "Serif Two");
        EXPECT_TRUE(shown.empty()) << shown.front();
        EXPECT_EQ(installedFontQuietly("Times New Roman"), serifTwo);
        EXPECT_TRUE(shown.empty()) << shown.front();
        {
            // A window being built uses the stand-in without a word, and the name is not noted
            // as told: the next use, once the window shows, tells of it.
            const QuietFontStandIns quiet;
            TextAttr built;
            built.Size = 30;
            ASSERT_NE(built.rebuildFont(), nullptr);
            EXPECT_EQ(built.fontHandle->logicalFont().faceName, "Serif Two");
            EXPECT_TRUE(shown.empty()) << shown.front();
        }
        // The first use that is allowed to speak. Exactly one notice shows that the quiet uses
        // before it neither spoke nor marked the name as told.
        TextAttr second;
        second.Size = 20;
        second.rebuildFont();
        EXPECT_EQ(shown, std::vector<std::string>{notice});

        bool substituted = false;
        EXPECT_EQ(installedFontForUse("Times New Roman", &substituted), serifTwo);
        EXPECT_TRUE(substituted);
        // The flag is still true from the call before, so this also shows that a font that is
        // installed sets it back to false.
        EXPECT_EQ(installedFontForUse("Alpha Sans", &substituted), findInstalledFont("Alpha Sans"));
        EXPECT_FALSE(substituted);
        // Another missing name is told of on its own.
        installedFontForUse("Nowhere", &substituted);
        EXPECT_TRUE(substituted);
        // Fatal, because the next line reads the second notice.
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_NE(shown[1].find("\"Nowhere\""), std::string::npos) << shown[1];
        // Once forgotten, a name is told of again.
        forgetFontSubstitutionNotices();
        second.rebuildFont();
        EXPECT_EQ(shown.size(), 3u);
    }
    // Without the manager the text layer knows no stand-ins and says nothing.
    forgetFontSubstitutionNotices();
    // The block above has ended the manager's life, so this attribute gets no font handle, and the
    // count of notices stays at 3.
    TextAttr alone;
    EXPECT_EQ(alone.fontHandle, nullptr);
    EXPECT_EQ(shown.size(), 3u);
    // The handler and the noted names outlive the test, so both are cleared for the tests that
    // follow.
    setAlertMessageHandler(nullptr);
    forgetFontSubstitutionNotices();
}

TEST_F(InstalledFontsTest, AMissingFontWithNothingInstalled) {
    const InstalledFontChoice choice = findInstalledFontOrFallback("Times New Roman");
    // The index is 0 although the list is empty. A caller must see found or substituted set before
    // using it to reach an entry.
    EXPECT_EQ(choice.index, 0);
    EXPECT_FALSE(choice.found);
    EXPECT_FALSE(choice.substituted);
    EXPECT_EQ(choice.message,
              "The font \"Times New Roman\" is not installed, and no other font was found.");
}

// The record matching as a plain pass over every record, kept to show that the look-ups by name
// choose the same face: the longest record name that starts the entry's name (the first of that
// length), else the first "... Regular" record whose family starts it.
std::string referenceFace(const std::string& full,
                          const std::vector<plat::SystemFaceRecord>& faces) {
    struct Rec {
        std::string name;
        // Length of the name without " Regular", blank included: "Foo Regular" gives 11 - 8 = 3,
        // which is "Foo". For other names it is the full length.
        size_t familyLength;
        bool regular;
    };
    std::vector<Rec> records;
    for (const plat::SystemFaceRecord& f : faces) {
        // Leaves out other outline kinds and the vertical variants, whose names begin with '@'.
        if (f.kind != FaceOutlineKind::TrueType || (!f.fullName.empty() && f.fullName[0] == '@'))
            continue;
        // Drops exact repeats only. "Foo" and "FOO" both stay, and their order then decides
        // between them.
        bool known = false;
        for (const Rec& r : records)
            known = known || r.name == f.fullName;
        if (known) continue;
        const size_t n = f.fullName.size();
        // The name must be longer than 10 characters: "Foo Regular" with 11 qualifies, "Ab
        // Regular" with 10 does not. The word itself is compared without regard to case.
        const bool regular = n > 10 && strcasecmp(f.fullName.c_str() + n - 8, " Regular") == 0;
        records.push_back({f.fullName, regular ? n - 8 : n, regular});
    }
    // Tells whether the first n characters agree, ignoring case. The match may end inside a word,
    // so "Fo" starts "Foo Bold", and an empty record name starts every name.
    auto prefix = [&](const std::string& r, size_t n) {
        return full.size() >= n && r.size() >= n && strncasecmp(r.c_str(), full.c_str(), n) == 0;
    };
    // Points into records, which must not grow from here on.
    const Rec* match = nullptr;
    for (const Rec& r : records) {
        if (!prefix(r.name, r.name.size())) continue;
        // Strictly longer, so among names of equal length the first one stays.
        if (match == nullptr || r.name.size() > match->name.size()) match = &r;
        // No name that starts the full name can be longer than it, so the search may end here.
        if (r.name.size() == full.size()) break;
    }
    // Runs only when no whole record name fits, and takes the first family that does, not the
    // longest.
    if (match == nullptr)
        for (const Rec& r : records)
            if (r.regular && prefix(r.name, r.familyLength)) {
                match = &r;
                break;
            }
    return match != nullptr ? match->name : full;
}

// Runs the enumeration and compares each entry's face with the plain pass. A fatal failure in here
// ends only this helper; the calling test goes on with its next source.
void expectSameFacesAsReference(const ff_test::FakeFontSource& source) {
    std::vector<InstalledFont> list;
    enumerateInstalledFonts(source, list);
    // Without entries the loop would compare nothing and the test would pass for no reason.
    ASSERT_FALSE(list.empty());
    for (const InstalledFont& e : list)
        ASSERT_EQ(e.faceName, referenceFace(e.fullName, source.records)) << e.fullName;
}

TEST(InstalledFontMatching, LookupsChooseTheFacesOfAPassOverAllRecords) {
    // The machine's own names, each also offered as a record in capitals and as " Regular".
    ff_test::FakeFontSource system;
    // This part depends on the fonts of the machine it runs on and fails where the system gives no
    // font file values.
    ASSERT_TRUE(plat::systemFontSource().fontFileValues(system.values));
    system.records = plat::systemFontSource().faceRecords();
    // Taken before the loop because addRecord makes the list longer; the added records must not be
    // doubled in turn.
    const size_t n = system.records.size();
    // Every third record gets its two variants, so names with and without a twin stand side by
    // side.
    for (size_t i = 0; i < n; i += 3) {
        // A copy, since adding to the list may move the record it comes from.
        std::string upper = system.records[i].fullName;
        for (char& c : upper)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        // Added behind the original, so the two tie in length and the earlier one has to win.
        system.addRecord(upper);
        // The small "regular" checks that the family rule ignores case as well.
        system.addRecord(system.records[i].fullName + " regular");
    }
    expectSameFacesAsReference(system);

    // Random names of few letters, so that prefixes, case twins and ties are common.
    std::mt19937 random(11);
    // Picks one word from the table. The fixed seed above makes a failing round come back when the
    // same build is run again.
    auto word = [&] {
        static const char* const parts[] = {"A",       "a",       "Ab",  "AB",  "Bold",
                                            "Regular", "REGULAR", "Foo", "fOO", "Italic",
                                            "Light",   "@A",      ""};
        // 13 is the number of words in the table and must change with it: a larger number would
        // read past the end, a smaller one would never pick the last words.
        return std::string(parts[random() % 13]);
    };
    auto name = [&] {
        std::string text = word();
        // Adds up to three more words. The empty word makes doubled blanks, blanks at the ends and
        // wholly empty names.
        for (unsigned k = random() % 4; k > 0; --k)
            text += " " + word();
        return text;
    };
    for (int round = 0; round < 50; ++round) {
        // A new source for each round keeps the records few, so that names without any match also
        // turn up.
        ff_test::FakeFontSource fake;
        for (int i = 0; i < 30; ++i) {
            fake.addValue(name() + " (TrueType)", "/f.ttf");
            // About one record in five is Type 1, which both ways of matching have to pass over.
            fake.addRecord(name(),
                           random() % 5 == 0 ? FaceOutlineKind::Type1 : FaceOutlineKind::TrueType);
        }
        expectSameFacesAsReference(fake);
    }
}

}  // namespace installed_fonts_test
