/*
 * Checks how LumiTextManager turns the program-wide installed-font list into its own entries, a
 * font menu and answers to lookups. TextManagerTest registers a scripted source, so a build runs
 * from that source's values through installedFontList() to the manager's entries and, where a menu
 * is passed, on to a RecordingMenu whose lines are compared as text. SystemFontsTest builds from
 * the machine's own fonts instead and checks names, kinds and paths. The list, its source and the
 * registered service outlive a single manager, so the fixtures clear the list before and after
 * each test, and a listing has to be made or started before lookups can find a font.
 */
#include "text/text_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "scene/scene_x.h"
#include "tests/text/fake_font_source.h"
#include "tests/text/installed_serif.h"
#include "text/text_block.h"
#include "text/text_services.h"

namespace text_manager_test {

// A font menu that writes what it is given as lines; a submenu's lines are indented.
class RecordingMenu : public FontMenuSink {
  public:
    // The log is borrowed and shared with the submenus, so lines from all levels land in one
    // vector in the order the manager issued them. It must outlive the menu.
    RecordingMenu(std::vector<std::string>* log, std::string indent)
        : log_(log), indent_(std::move(indent)) {}

    void addItem(const char* text, int commandId) override {
        log_->push_back(indent_ + text + " #" + std::to_string(commandId));
    }
    void addSeparator() override { log_->push_back(indent_ + "---"); }
    // The placement is expected to be the same for each submenu: left and top at -100, 143 wide
    // and 18 high, so right is 43 and bottom -82. The returned sink indents two blanks deeper than
    // this one.
    FontMenuSink& addSubmenu(const char* text, const vlRect& placement) override {
        log_->push_back(indent_ + text + " >");
        EXPECT_EQ(placement.left(), -100);
        EXPECT_EQ(placement.top(), -100);
        EXPECT_EQ(placement.right() - placement.left(), 143);
        EXPECT_EQ(placement.bottom() - placement.top(), 18);
        submenus_.push_back(std::make_unique<RecordingMenu>(log_, indent_ + "  "));
        return *submenus_.back();
    }

  private:
    std::vector<std::string>* log_;
    std::string indent_;
    // Held by pointer because addSubmenu hands out references: the vector may move its elements as
    // it grows, but the menus themselves stay where they are.
    std::vector<std::unique_ptr<RecordingMenu>> submenus_;
};

struct Favorite {
    std::string label;
    std::string fontName;
    // Starts at -1 so that a test can tell a favorite that was matched to a font from one that was
    // not.
    int index = -1;
};

// Plays the favorites store: the manager reads label and font name from it and reports back
// through setFavoriteIndex, which leaves its result in items for the test to read.
class FakeFavorites : public FavoriteFonts {
  public:
    std::vector<Favorite> items;
    int favoriteFontCount() const override { return static_cast<int>(items.size()); }
    std::string favoriteLabel(int i) const override { return items[i].label; }
    std::string favoriteFontName(int i) const override { return items[i].fontName; }
    void setFavoriteIndex(int i, int index) override { items[i].index = index; }
};

class TextManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // An empty list makes the first unforced build ask the source; fonts left from an earlier
        // test would be taken as already listed.
        installedFontList().clear();
        // The values are deliberately out of order, with "Arial Bold Italic" ahead of "Arial
        // Bold", so the expected lists also prove the sorting. The two "Zed" values differ in
        // their type suffix and file.
        source_.addValue("Arial (TrueType)", "/f/arial.ttf");
        source_.addValue("Arial Bold Italic (TrueType)", "/f/arialbi.ttf");
        source_.addValue("Arial Bold (TrueType)", "/f/arialbd.ttf");
        source_.addValue("Courier Regular (OpenType)", "/f/cour.otf");
        source_.addValue("Zed (TrueType)", "/f/zed.ttf");
        source_.addValue("Zed (OpenType)", "/f/zed.otf");
        source_.addValue("Zed Bold (OpenType)", "/f/zedbd.otf");
        source_.addRecord("Arial");
        setInstalledFontSource(&source_);
    }
    void TearDown() override {
        installedFontList().clear();
        // source_ dies with the fixture, so the program-wide pointer to it has to be taken back
        // here.
        setInstalledFontSource(nullptr);
    }

    // Keeps the entries' order, so comparing the result checks the sorting as well as the names.
    std::vector<std::string> names(const LumiTextManager& manager) const {
        std::vector<std::string> out;
        for (const InstalledFont& e : manager.fontEntries())
            out.push_back(e.displayName);
        return out;
    }

    ff_test::FakeFontSource source_;
};

TEST_F(TextManagerTest, BuildsTheListAndTheMenuOfFamilies) {
    LumiTextManager manager;
    EXPECT_FALSE(manager.listRebuilt());
    std::vector<std::string> log;
    RecordingMenu menu(&log, "");
    manager.buildFontList(&menu, false);
    EXPECT_TRUE(manager.listRebuilt());
    // The TrueType "Zed" stands alone; the OpenType one heads its family.
    EXPECT_EQ(names(manager), (std::vector<std::string>{"Arial", "Arial Bold", "Arial Bold Italic",
                                                        "Courier ", "Zed", "Zed", "Zed Bold"}));
    // A family becomes a submenu whose first item, "Plain", is the head itself; a heading carries
    // no command id. Ids are the entry's index plus one and run on across submenus: "Bold Italic"
    // at index 2 is #3, and "Courier " after it is #4. The double blank in "Courier  #4" is the
    // name's own trailing blank plus the one the recorder adds.
    EXPECT_EQ(log, (std::vector<std::string>{"Arial >", "  Plain #1", "  Bold #2",
                                             "  Bold Italic #3", "Courier  #4", "Zed #5", "Zed >",
                                             "  Plain #6", "  Bold #7"}));
    for (size_t i = 0; i < manager.fontEntries().size(); ++i)
        EXPECT_EQ(manager.fontEntries()[i].menuId, static_cast<int>(i) + 1);
    // The entries are copies: menu ids stay out of the installed-font list.
    EXPECT_EQ(installedFontList()[1].menuId, 0);
    // The style is split off into weight and italic while the face name is that of the family,
    // "Arial".
    const InstalledFont& boldItalic = manager.fontEntries()[2];
    EXPECT_EQ(boldItalic.faceName, "Arial");
    EXPECT_EQ(boldItalic.weight, 700);
    EXPECT_TRUE(boldItalic.italic);
    EXPECT_EQ(boldItalic.filePath, "/f/arialbi.ttf");
}

TEST_F(TextManagerTest, TheListIsEnumeratedOnceUnlessForced) {
    LumiTextManager manager;
    manager.buildFontList(nullptr, false);
    manager.buildFontList(nullptr, false);
    EXPECT_EQ(source_.listings, 1);
    // A second manager shares the program-wide list.
    LumiTextManager other;
    // The list is already there, so this manager copies its seven entries without a listing and
    // must not report a rebuild.
    other.buildFontList(nullptr, false);
    EXPECT_EQ(source_.listings, 1);
    EXPECT_FALSE(other.listRebuilt());
    EXPECT_EQ(other.fontEntries().size(), 7u);

    source_.addValue("Added (TrueType)", "/f/added.ttf");
    // A value added to the source shows up only through a forced build, which lists a second time
    // and gives 7 + 1 = 8 fonts. "Added" comes first because 'd' sorts before 'r' in "Arial".
    other.buildFontList(nullptr, true);
    EXPECT_EQ(source_.listings, 2);
    EXPECT_TRUE(other.listRebuilt());
    EXPECT_EQ(installedFontList().size(), 8u);
    EXPECT_EQ(other.fontEntries().front().displayName, "Added");
    EXPECT_EQ(manager.fontEntries().size(), 7u);  // until it builds again
}

// The program's start lists the fonts on a thread of their own: once, and what the list's first
// user gets is what a listing on the spot gives.
TEST_F(TextManagerTest, AListingStartedAheadIsTakenWhenFirstUsed) {
    LumiTextManager manager;
    // Two starts in a row must still cost one listing, and the queries that follow must see the
    // finished list although buildFontList was never called.
    manager.startFontList();
    manager.startFontList();
    EXPECT_TRUE(manager.listRebuilt());
    EXPECT_EQ(names(manager), (std::vector<std::string>{"Arial", "Arial Bold", "Arial Bold Italic",
                                                        "Courier ", "Zed", "Zed", "Zed Bold"}));
    EXPECT_EQ(source_.listings, 1);
    bool found = false;
    // Entries and list have the same order when there are no favorites, so index 2 here is also
    // the place read from installedFontList() below.
    EXPECT_EQ(manager.findInstalledFont("Arial Bold Italic", &found), 2);
    EXPECT_TRUE(found);
    EXPECT_EQ(installedFontList()[2].filePath, "/f/arialbi.ttf");
    // With the list made, a second manager takes its entries from it without listing again.
    LumiTextManager second;
    second.startFontList();
    EXPECT_FALSE(second.listRebuilt());
    EXPECT_EQ(second.fontEntries().size(), 7u);
    EXPECT_EQ(source_.listings, 1);
}

TEST_F(TextManagerTest, FavoritesHeadTheEntries) {
    FakeFavorites favorites;
    // A favorite is matched by its font name, not its label: "Arial Bold" is installed, "Gone
    // Font" is not.
    favorites.items = {{"My bold", "Arial Bold", -1}, {"Old", "Gone Font", -1}};
    LumiTextManager manager;
    manager.setFavoriteFonts(&favorites);
    std::vector<std::string> log;
    RecordingMenu menu(&log, "");
    manager.buildFontList(&menu, false);

    const std::vector<InstalledFont>& entries = manager.fontEntries();
    // Two favorites, one separator entry and the seven installed fonts make ten, so an installed
    // font's entry index is its list index plus 3.
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries[0].displayName, "My bold");
    EXPECT_EQ(entries[0].fullName, "Arial Bold");
    EXPECT_EQ(entries[0].filePath, "/f/arialbd.ttf");
    // A favorite stands alone even if its font belongs to a family, so it appears as a plain menu
    // item and not as a submenu.
    EXPECT_EQ(entries[0].groupSize, 0);
    EXPECT_EQ(favorites.items[0].index, 1);  // its place in the installed-font list
    // A favorite whose font is gone keeps its slot, so later favorites keep their positions, but
    // it shows "<unknown>" in place of its label "Old".
    EXPECT_EQ(entries[1].displayName, "<unknown>");
    EXPECT_EQ(entries[1].kind, 0);
    EXPECT_EQ(entries[1].fullName, "");
    EXPECT_EQ(favorites.items[1].index, -1);
    EXPECT_EQ(entries[2].displayName, "|");
    EXPECT_EQ(entries[2].kind, 0);
    EXPECT_EQ(entries[2].weight, 0);
    EXPECT_EQ(entries[3].displayName, "Arial");
    // The group size counts the members after the head: Bold and Bold Italic.
    EXPECT_EQ(entries[3].groupSize, 2);
    EXPECT_EQ(
        std::vector<std::string>(log.begin(), log.begin() + 5),
        (std::vector<std::string>{"My bold #1", "<unknown> #2", "---", "Arial >", "  Plain #4"}));
    // The separator uses up an id although its menu line shows none, which is why "Plain" under
    // Arial is #4.
    EXPECT_EQ(entries[2].menuId, 3);

    bool found = false;
    // The search goes by full name from the front, so the favorite at 0 wins over the installed
    // "Arial Bold" at 1 + 3 = 4. Likewise "Zed" gives the first of the two, 4 + 3 = 7.
    EXPECT_EQ(manager.findEntry("Arial Bold", &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(manager.findEntry("Zed", &found), 7);
    // A miss returns 0, which is also a valid index, so callers have to look at found.
    // indexOfEntry has no such flag, and its 0 may mean either.
    EXPECT_EQ(manager.findEntry("Nothing", &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(manager.indexOfEntry(DynString("Arial")), 3);
    EXPECT_EQ(manager.indexOfEntry(DynString("Nothing")), 0);
}

TEST_F(TextManagerTest, NoInstalledFontLeavesEntriesAndMenuAsTheyWere) {
    LumiTextManager manager;
    manager.buildFontList(nullptr, false);
    ASSERT_EQ(manager.fontEntries().size(), 7u);

    source_.values.clear();
    std::vector<std::string> log;
    RecordingMenu menu(&log, "");
    // The forced build empties the shared list, yet the manager keeps its seven older entries and
    // the menu receives nothing, so entries and list can differ in size afterwards.
    manager.buildFontList(&menu, true);
    EXPECT_TRUE(installedFontList().empty());
    EXPECT_EQ(manager.fontEntries().size(), 7u);
    EXPECT_TRUE(log.empty());

    // A source that cannot be read must have the same outcome as one without values, here through
    // an unforced build on the empty list.
    source_.readable = false;
    manager.buildFontList(&menu, false);
    EXPECT_EQ(manager.fontEntries().size(), 7u);
    EXPECT_TRUE(log.empty());
}

TEST(TextManager, DialogPlacementAndIdentity) {
    LumiTextManager manager;
    int x = 0, y = 0, w = 0, h = 0;
    manager.dialogPosition(&x, &y);
    manager.dialogSize(&w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{100, 100, 990, 500}));
    // A negative coordinate must come back unchanged, not clamped to zero.
    manager.setDialogPosition(-20, 35);
    manager.setDialogSize(640, 480);
    manager.dialogPosition(&x, &y);
    manager.dialogSize(&w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{-20, 35, 640, 480}));
    EXPECT_EQ(manager.lastFontUsed(), "");
    manager.setLastFontUsed("DejaVu Sans");
    EXPECT_EQ(manager.lastFontUsed(), "DejaVu Sans");
    EXPECT_STREQ(manager.className(), "LumiTextManager");
    EXPECT_EQ(manager.writeCommands(nullptr), 0);
}

TEST_F(TextManagerTest, ARegisteredManagerServesTheInstalledFontsUntilItGoes) {
    {
        LumiTextManager manager;
        setInstalledFontService(&manager);
        // Registering a manager lists nothing by itself; the fonts are counted once
        // ensureInstalledFontList has run.
        EXPECT_EQ(installedFontCount(), 0);
        ensureInstalledFontList();  // a text block reading MaxWidth builds the list
        EXPECT_EQ(source_.listings, 1);
        EXPECT_EQ(installedFontCount(), 7);
        bool found = false;
        const int i = installedFontIndex("Arial Bold Italic", &found);
        ASSERT_TRUE(found);
        const InstalledFontFace* face = installedFontAt(i);
        ASSERT_NE(face, nullptr);
        // Fetched before the first face is read: if both calls shared one result object, face
        // would now describe "Arial" and the checks below would fail.
        const InstalledFontFace* first = installedFontAt(0);
        EXPECT_EQ(face->fullName, "Arial Bold Italic");
        EXPECT_EQ(face->faceName, "Arial");
        EXPECT_EQ(face->filePath, "/f/arialbi.ttf");
        EXPECT_EQ(face->weight, 700);
        EXPECT_TRUE(face->italic);
        EXPECT_EQ(face->kind, 1);
        EXPECT_EQ(first->fullName, "Arial");  // both held at once
        // With seven fonts the last valid index is 6, and one past it gives null.
        EXPECT_EQ(installedFontAt(7), nullptr);
        EXPECT_EQ(installedFontIndex("Missing", &found), 0);
        EXPECT_FALSE(found);
    }
    // The manager's end withdraws its registration without an explicit call. From then on the
    // count is 0 and the ensure call has no one to serve it, so the number of listings stays at 1.
    EXPECT_EQ(installedFontCount(), 0);
    ensureInstalledFontList();
    EXPECT_EQ(source_.listings, 1);
}

TEST(TextManager, InvalidateTextBlocksClearsEveryCharacterOfEveryBlock) {
    SceneX scene;
    std::vector<TextBlock*> blocks = {new TextBlock(&scene, "One"), new TextBlock(&scene, "Two")};
    for (TextBlock* b : blocks)
        for (int i = 0; i < 3; ++i)
            b->addChar()->OrigIndex = i + 5;
    // The loop below walks the scene's own blocks, so this makes sure it has something to check.
    ASSERT_GE(scene.textBlockCount(), 2);
    LumiTextManager manager;
    // The characters hold 5, 6 and 7 by now, so a -1 can only come from this call. A null scene is
    // accepted and changes nothing.
    manager.invalidateTextBlocks(&scene);
    manager.invalidateTextBlocks(nullptr);
    for (int k = 0; k < scene.textBlockCount(); ++k) {
        auto* b = dynamic_cast<TextBlock*>(scene.textBlock(k));
        ASSERT_NE(b, nullptr);
        for (int i = 0; i < b->charCount(); ++i)
            EXPECT_EQ(b->charAt(i)->OrigIndex, -1);
    }
    // Invalidating resets the indices but keeps the characters.
    EXPECT_EQ(blocks[0]->charCount(), 3);
}

// The machine's own fonts through fontconfig.
class SystemFontsTest : public ::testing::Test {
  protected:
    // No source is set here, since TextManagerTest leaves it null on teardown; clearing the list
    // drops fonts that other tests may have left.
    void SetUp() override { installedFontList().clear(); }
    void TearDown() override { installedFontList().clear(); }
};

TEST_F(SystemFontsTest, DejaVuSansAndItsBoldFormOneFamily) {
    LumiTextManager manager;
    manager.buildFontList(nullptr, true);
    const std::vector<InstalledFont>& list = installedFontList();
    bool found = false;
    const int sans = findInstalledFont("DejaVu Sans", &found);
    ASSERT_TRUE(found);
    const int bold = findInstalledFont("DejaVu Sans Bold", &found);
    ASSERT_TRUE(found);
    EXPECT_GT(list[sans].groupSize, 0);
    EXPECT_GT(bold, sans);
    // A family's members directly follow their head: a head at 10 with group size 3 covers 11 to
    // 13, and the bold face has to lie in that span.
    EXPECT_LE(bold, sans + list[sans].groupSize);
    EXPECT_EQ(list[bold].kind, 1);
    EXPECT_EQ(list[bold].faceName, "DejaVu Sans Bold");
    EXPECT_EQ(list[bold].filePath, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    EXPECT_EQ(familyNameOf(list[sans].displayName, true), "DejaVu Sans");
    EXPECT_EQ(styleNameOf(list[bold].displayName, "DejaVu Sans"), "Bold");
    // The entries mirror the list.
    EXPECT_EQ(manager.fontEntries().size(), list.size());
}

TEST_F(SystemFontsTest, TheUrwFontsAreOpenTypeEntriesAndType1FilesAreNotListed) {
    LumiTextManager manager;
    manager.buildFontList(nullptr, true);
    const std::vector<InstalledFont>& list = installedFontList();
    const struct {
        const char* name;
        const char* file;
    } urw[] = {
        {"Nimbus Roman", "NimbusRoman-Regular.otf"},
        {"Nimbus Sans Bold", "NimbusSans-Bold.otf"},
        {"Nimbus Mono PS Italic", "NimbusMonoPS-Italic.otf"},
        {"URW Bookman Light", "URWBookman-Light.otf"},
        {"C059 Roman", "C059-Roman.otf"},
    };
    for (const auto& u : urw) {
        bool found = false;
        const int i = findInstalledFont(u.name, &found);
        ASSERT_TRUE(found) << u.name;
        // Kind 2 marks the OpenType files, as kind 1 marks the TrueType ones.
        EXPECT_EQ(list[i].kind, 2) << u.name;
        EXPECT_EQ(list[i].filePath, std::string("/usr/share/fonts/opentype/urw-base35/") + u.file);
    }
    for (const InstalledFont& e : list) {
        EXPECT_EQ(e.filePath[0], '/') << e.fullName;
        for (const char* ext : {".t1", ".pfb", ".pfa", ".afm"})
            EXPECT_FALSE(e.filePath.ends_with(ext)) << e.filePath;
        EXPECT_TRUE(e.kind == 1 || e.kind == 2) << e.fullName;
    }
    // Entries sorted by display name, in byte order.
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_LE(list[i - 1].displayName, list[i].displayName);
}

// A Type 1 file given by path is listed with the metrics file that lies beside it, which choosing
// the font then checks; a file without one lists none.
TEST_F(SystemFontsTest, AType1FileIsListedWithItsMetricsFile) {
    LumiTextManager manager;
    manager.buildFontList(nullptr, true);
    const std::string folder = "/usr/share/fonts/type1/urw-base35/";
    const struct {
        std::string file;
        std::string metrics;
    } cases[] = {
        {folder + "D050000L.t1", folder + "D050000L.afm"},
        {"/usr/share/fonts/X11/Type1/D050000L.pfb", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string face = type1FaceName(c.file);
        // A file added by path goes straight into the list built above, under the name read from
        // the file itself.
        ASSERT_TRUE(addFontFile(c.file, face));
        const std::vector<InstalledFont>& list = installedFontList();
        // Both files share the base name D050000L, so the full path is what tells their entries
        // apart.
        const auto entry = std::find_if(
            list.begin(), list.end(), [&](const InstalledFont& e) { return e.filePath == c.file; });
        ASSERT_NE(entry, list.end());
        EXPECT_EQ(entry->kind, 0);
        EXPECT_EQ(entry->furtherFiles[0], c.metrics);
        EXPECT_EQ(entry->furtherFiles[1], "");
    }
    // Drops the added files again so that they do not carry over into later tests.
    forgetAddedFontFiles();
}

TEST_F(SystemFontsTest, TimesNewRomanFallsBackToAnInstalledSerif) {
    LumiTextManager manager;
    manager.buildFontList(nullptr, true);
    const InstalledFontChoice choice = findInstalledFontOrFallback("Times New Roman");
    // The test needs a machine without Times New Roman; with it installed there would be nothing
    // to substitute.
    ASSERT_FALSE(choice.found);
    ASSERT_TRUE(choice.substituted);
    // Which serif stands in depends on the machine, so the choice is checked by a helper, and the
    // expected message is built from the chosen entry's full name instead of a fixed one.
    EXPECT_TRUE(installed_serif::isTheSystemsSerifStandIn("Times New Roman", choice.index));
    const std::string used = installedFontList()[choice.index].fullName;
    EXPECT_EQ(choice.message, "The font \"Times New Roman\" is not installed; \"" + used +
                                  "\" is used in its place.");
}

}  // namespace text_manager_test
