// The character objects of a text block built in the default scene with DejaVu Sans: names,
// styles and faces of a first build, what an edit reuses, creates and deletes, placeholders for
// missing glyphs, alignment shifts and centring; a build that runs out of memory part way.

#include "exchange/character_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "anim/element_cache.h"
#include "anim/text_element_groups.h"
#include "anim/track_segment.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "core/dyn_array.h"
#include "exchange/lumi_object_manager.h"
#include "exchange/text_block_fonts.h"
#include "objects/object_classes.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_t.h"
#include "project/project_undo.h"
#include "scene/default_scene.h"
#include "scene/default_scene_services.h"
#include "scene/member_class_registry.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "tests/support/scene_files.h"
#include "tests/support/started_program.h"
#include "tests/support/text_scene.h"
#include "tests/text/text_fixture.h"
#include "text/character_objects.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_classes.h"
#include "text/text_layout.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"

namespace character_objects_test {

std::vector<std::string>& alerts() {
    static std::vector<std::string> shown;
    return shown;
}

class CharacterObjectsTest : public scene_files::WithSceneFiles<> {
  protected:
    void SetUp() override {
        text_scene::registerClassesOnce();
        alerts().clear();
        setAlertMessageHandler([](const char* text, vlWindow*) { alerts().push_back(text); });
        scene_.reset(buildDefaultScene("Untitled", true));
    }
    void TearDown() override {
        setAlertMessageHandler(nullptr);
        setCharacterBuildSteps(nullptr);
    }

    // A block "T" (or another official name) holding the text in one run of DejaVu Sans.
    TextBlock* makeBlock(const std::u16string& text, int alignment = 0,
                         const std::string& official = "T") {
        auto* block = new TextBlock(scene_.get(), (official + " Block").c_str());
        block->setOfficialName(official.c_str());
        TextAttr attr;
        attr.Name = "DejaVu Sans";
        attr.Alignment = alignment;
        for (char16_t c : text)
            block->insertChar(block->charCount(), static_cast<uint16_t>(c), attr, false);
        return block;
    }
    int build(TextBlock& block, bool whitespace = false) {
        text_scene::layoutAfresh(block, block.maxWidth());
        loadTextBlockFonts(block);
        CharacterBuildOptions options;
        options.createWhitespaces = whitespace;
        return buildCharacterObjects(block, block, style(), options);
    }
    ObjectXStyle* style() {
        return dynamic_cast<ObjectXStyle*>(scene_->findObjectStyle("defaultObjXStyle"));
    }
    std::vector<ObjectX*> objects(const TextBlock& block) {
        std::vector<ObjectX*> out;
        collectCharObjects(block, out);
        return out;
    }
    static std::vector<std::string> names(const std::vector<ObjectX*>& list) {
        std::vector<std::string> out;
        for (ObjectX* o : list)
            out.emplace_back(o->name());
        return out;
    }

    text_fixture::InstalledFonts fonts_{text_fixture::dejaVuFaces()};
    std::unique_ptr<SceneX> scene_;
};

TEST_F(CharacterObjectsTest, FirstBuildMakesOneObjectPerLetterUnderTheGroup) {
    ObjectP* group = ObjectP::createNullObject(scene_.get(), "T", 1);
    TextBlock* block = makeBlock(u"AB C");
    ASSERT_EQ(build(*block), 0);
    const std::vector<ObjectX*> list = objects(*block);
    EXPECT_EQ(names(list), (std::vector<std::string>{"T A", "T B", "T C"}));
    const int expectedIndex[] = {0, 1, 3};
    for (size_t k = 0; k < list.size(); ++k) {
        SCOPED_TRACE(list[k]->name());
        EXPECT_EQ(list[k]->parent(), group);
        auto* face = dynamic_cast<ProfileT*>(list[k]->faceProfile());
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->charIndex(), expectedIndex[k]);
        EXPECT_EQ(face->textBlock(), block);
        EXPECT_GT(face->outline()->shapes.count(), 0);
        ASSERT_NE(list[k]->style(), nullptr);
        EXPECT_NE(list[k]->style(), style());
        EXPECT_EQ(std::string(list[k]->style()->name()), std::string(list[k]->name()) + "-style.1");
        EXPECT_EQ(charIndexOfObject(list[k]), expectedIndex[k]);
    }
    for (int i = 0; i < block->charCount(); ++i)
        EXPECT_EQ(block->charAt(i)->OrigIndex, i == 2 ? -1 : i) << i;
    EXPECT_TRUE(alerts().empty()) << alerts()[0];
    // The meshes exist and the letters stand apart from left to right.
    Box3 a;
    Box3 c;
    list[0]->boundsAtQuality(a, kQualityRender);
    list[2]->boundsAtQuality(c, kQualityRender);
    EXPECT_LT(a.xMax, c.xMin);
}

TEST_F(CharacterObjectsTest, EditsReuseCreateAndDeleteExactlyWhatChanged) {
    TextBlock* block = makeBlock(u"AB C");
    ASSERT_EQ(build(*block), 0);
    block->renumberChars();
    const std::vector<ObjectX*> before = objects(*block);
    const int objectCount = scene_->objectCount();
    const int styleCount = scene_->objectStyleCount();
    const int profileCount = scene_->profileCount();

    // Typing one letter: one object, one style, one face more; the others keep theirs.
    TextAttr attr;
    attr.Name = "DejaVu Sans";
    block->insertChar(block->charCount(), 'D', attr, false);
    ASSERT_EQ(rebuildTextBlockObjects(*block, false, true), 0);
    std::vector<ObjectX*> after = objects(*block);
    EXPECT_EQ(scene_->objectCount(), objectCount + 1);
    EXPECT_EQ(scene_->objectStyleCount(), styleCount + 1);
    EXPECT_EQ(scene_->profileCount(), profileCount + 1);
    ASSERT_EQ(after.size(), 4u);
    for (size_t k = 0; k < before.size(); ++k)
        EXPECT_EQ(after[k], before[k]);
    EXPECT_EQ(std::string(after[3]->name()), "T D");
    block->renumberChars();

    // Deleting "B" in the editor: the build compares with the block as it was before.
    TextBlock* previous = TextBlock::copyOf(*block);
    block->deleteChar(1);
    text_scene::layoutAfresh(*block, block->maxWidth());
    loadTextBlockFonts(*block);
    CharacterBuildOptions options;
    ASSERT_EQ(buildCharacterObjects(*block, *previous, style(), options), 0);
    deleteSceneMember(previous);
    after = objects(*block);
    EXPECT_EQ(names(after), (std::vector<std::string>{"T A", "T C", "T D"}));
    EXPECT_EQ(scene_->objectCount(), objectCount);
    const int expectedIndex[] = {0, 3, 4};  // before the deletion
    for (size_t k = 0; k < after.size(); ++k) {
        EXPECT_EQ(charIndexOfObject(after[k]), expectedIndex[k] - 1 + (k == 0 ? 1 : 0));
        EXPECT_EQ(block->charAt(charIndexOfObject(after[k]))->OrigIndex,
                  charIndexOfObject(after[k]));
    }
}

TEST_F(CharacterObjectsTest, WhitespaceObjectsOnlyWhenAsked) {
    struct Case {
        bool whitespace;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {false, {"T A", "T B"}},
        {true, {"T A", "T space.1", "T B"}},  // a space's name is always numbered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.whitespace);
        scene_.reset(buildDefaultScene("Untitled", true));
        TextBlock* block = makeBlock(u"A B");
        ASSERT_EQ(build(*block, c.whitespace), 0);
        EXPECT_EQ(names(objects(*block)), c.names);
        EXPECT_EQ(block->charAt(1)->OrigIndex, c.whitespace ? 1 : -1);
        EXPECT_EQ(block->createWhitespaces(), c.whitespace);
    }
}

TEST_F(CharacterObjectsTest, MissingGlyphsGetThePlaceholderSquare) {
    struct Case {
        std::u16string text;
        bool message;
    };
    const Case cases[] = {
        {u"A", true},        // printable ASCII: the message
        {u"\u00C8", false},  // 200: the placeholder alone
        {u"\u4E2D", false},  // outside the font's own coverage
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.text[0]));
        scene_.reset(buildDefaultScene("Untitled", true));
        alerts().clear();
        TextBlock* block = makeBlock(c.text);
        text_scene::layoutAfresh(*block, block->maxWidth());
        // A font that holds no glyph at all.
        block->clearFonts();
        block->addFont(new velloran::Font());
        CharacterBuildOptions options;
        ASSERT_EQ(buildCharacterObjects(*block, *block, style(), options), 0);
        const std::vector<ObjectX*> list = objects(*block);
        ASSERT_EQ(list.size(), 1u);
        const InputProfile2* outline = list[0]->faceProfile()->outline();
        InputProfile2 square = InputProfile2::defaultSquareFrame();
        EXPECT_EQ(outline->shapes.count(), square.shapes.count());
        if (c.message) {
            ASSERT_EQ(alerts().size(), 1u);
            EXPECT_EQ(alerts()[0], kMissingGlyphsMessage);
        } else {
            EXPECT_TRUE(alerts().empty());
        }
    }
    EXPECT_STREQ(kMissingGlyphsMessage,
                 "\rOne or more objects cannot be created because their characters are missing "
                 "in the font file.  Placeholder objects will be substituted.");
}

// A combining mark has an outline and no advance: it is built from its glyph and sits on the
// letter before it, never as a placeholder squeezed to the zero width of its cell.
TEST_F(CharacterObjectsTest, CombiningMarksSitOnTheLetterBeforeThem) {
    for (const std::u16string text : {u"e\u0301", u"a\u0308", u"o\u0302"}) {
        SCOPED_TRACE(static_cast<int>(text[1]));
        scene_.reset(buildDefaultScene("Untitled", true));
        alerts().clear();
        TextBlock* block = makeBlock(text);
        ASSERT_EQ(build(*block), 0);
        const std::vector<ObjectX*> list = objects(*block);
        ASSERT_EQ(list.size(), 2u);
        ProfileBounds letter;
        ProfileBounds mark;
        list[0]->faceProfile()->bounds(letter);
        list[1]->faceProfile()->bounds(mark);
        // Wider than a sliver, over the letter, above its x-height.
        EXPECT_GT(mark.maxX - mark.minX, 0.1 * (letter.maxX - letter.minX));
        EXPECT_GT(mark.maxX, letter.minX);
        EXPECT_LT(mark.minX, letter.maxX);
        EXPECT_GT(mark.minY, letter.minY + 0.5 * (letter.maxY - letter.minY));
        Box3 mesh;
        list[1]->boundsAtQuality(mesh, kQualityRender);
        EXPECT_GT(mesh.yMin, letter.minY - 10.0);
        EXPECT_TRUE(alerts().empty()) << alerts()[0];
    }
}

TEST_F(CharacterObjectsTest, UniformAlignmentShiftsTheGlyphsByHalfTheWidth) {
    struct Case {
        int alignment;
        double shift;  // in maximum widths
    };
    const Case cases[] = {{0, 0.5}, {2, -0.5}, {1, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        scene_.reset(buildDefaultScene("Untitled", true));
        TextBlock* block = makeBlock(u"AB", c.alignment);
        ASSERT_EQ(build(*block), 0);
        for (int i = 0; i < block->charCount(); ++i) {
            const TextChar* ch = block->charAt(i);
            EXPECT_DOUBLE_EQ(ch->ProfileOffset.x, ch->CharPosX + c.shift * block->maxWidth());
        }
    }
}

TEST_F(CharacterObjectsTest, CentringPutsTheGlyphBoxOnTheOrigin) {
    TextBlock* block = makeBlock(u"Hi");
    block->setCenterTextBlock(true);
    block->setOrigin(Vector3{10.0, -20.0, 0.0});
    ASSERT_EQ(build(*block), 0);
    Box3 box;
    for (ObjectX* o : objects(*block)) {
        ProfileBounds b;
        o->faceProfile()->bounds(b);
        box.include(Vector3{b.minX, b.minY, 0.0});
        box.include(Vector3{b.maxX, b.maxY, 0.0});
    }
    EXPECT_NEAR((box.xMin + box.xMax) / 2, 10.0, 1e-6);
    EXPECT_NEAR((box.yMin + box.yMax) / 2, -20.0, 1e-6);
    EXPECT_NE(block->lastCenterOffset().x, 0.0);
}

// The first point of an object's face outline.
Vector2 firstPoint(const ObjectX& object) {
    const InputProfile2* outline = object.faceProfile()->outline();
    return outline->shapes[0].baseCurves[0].point(0)->position();
}

TEST_F(CharacterObjectsTest, TheTextsRotationIsKeptInTheBlockAndTurnsNewLetters) {
    // The same text built without any rotation gives each letter's unturned place.
    TextBlock* plain = makeBlock(u"AB");
    ASSERT_EQ(build(*plain), 0);
    EXPECT_EQ(plain->textRotation(), 0.0);
    const Vector2 unturned = firstPoint(*objects(*plain)[1]);
    scene_.reset(buildDefaultScene("Untitled", true));

    TextBlock* block = makeBlock(u"A");
    ASSERT_EQ(build(*block), 0);
    block->renumberChars();
    // The user turned the text: its first letter's outline carries the angle.
    objects(*block)[0]->faceProfile()->outline()->rotAngle = 30.0;

    TextAttr attr;
    attr.Name = "DejaVu Sans";
    block->insertChar(block->charCount(), 'B', attr, false);
    ASSERT_EQ(rebuildTextBlockObjects(*block, false, true), 0);
    EXPECT_EQ(block->textRotation(), 30.0);
    const std::vector<ObjectX*> list = objects(*block);
    ASSERT_EQ(list.size(), 2u);
    for (ObjectX* o : list)
        EXPECT_EQ(o->faceProfile()->outline()->rotAngle, 30.0) << o->name();
    // The new letter is placed as before, then turned about the block's origin.
    const double t = 30.0 * 3.14159265358979323846 / 180.0;
    const Vector2 turned = firstPoint(*list[1]);
    EXPECT_NEAR(turned.x, unturned.x * std::cos(t) - unturned.y * std::sin(t), 1e-6);
    EXPECT_NEAR(turned.y, unturned.x * std::sin(t) + unturned.y * std::cos(t), 1e-6);

    // Copies keep the angle.
    TextBlock* copy = TextBlock::copyOf(*block);
    EXPECT_EQ(copy->textRotation(), 30.0);
    deleteSceneMember(copy);
}

TEST_F(CharacterObjectsTest, AnEmptyBlockIsDeleted) {
    TextBlock* block = makeBlock(u"");
    const int blocks = scene_->textBlockCount();
    EXPECT_EQ(build(*block), -1);
    EXPECT_LT(scene_->textBlockCount(), blocks);
}

// The character whose build runs out of memory, or -1.
int gFailAt = -1;
class FailAtCharacter : public CharacterBuildSteps {
  public:
    void beforeCharacter(int index) override {
        if (index == gFailAt) throw std::bad_alloc();
    }
};
FailAtCharacter failAtCharacter;

// Running out of memory part way through a build fails the build with a message and leaves the
// scene as it was: the saved scene is the same bytes, and the same build afterwards succeeds.
TEST_F(CharacterObjectsTest, RunningOutOfMemoryPartWayLeavesTheSceneAsItWas) {
    struct Case {
        const char* name;
        std::u16string firstText;  // built before; empty for none
        int edit;                  // 0 none, 1 delete "B" and type a long tail, 2 rebuild all
        int failAt;
        // Members the build must not touch: another text's letters, an object under the
        // text's group, an unrelated object selected.
        bool others = false;
        // The letter the edit deletes ("B") carries fragments, which go with it.
        bool fragments = false;
    };
    const std::u16string longText(60, u'W');
    const Case cases[] = {
        {"first build of a long text", u"", 0, 50},
        {"first build at its first letter", u"", 0, 0},
        {"edit deleting and adding letters", u"AB C", 1, 30},
        {"edit failing at the reused letter", u"AB C", 1, 0},
        {"rebuilding every object", u"AB C", 2, 2},
        {"first build beside another text", u"", 0, 40, true},
        {"edit among another text and a child of the group", u"AB C", 1, 30, true},
        {"edit deleting a letter with fragments", u"AB C", 1, 30, false, true},
    };
    setCharacterBuildSteps(&failAtCharacter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_.reset(buildDefaultScene("Untitled", true));
        ObjectP::createNullObject(scene_.get(), "T", 1);
        gFailAt = -1;
        if (c.others) {
            auto* other = new TextBlock(scene_.get(), "U Block");
            other->setOfficialName("U");
            TextAttr attr;
            attr.Name = "DejaVu Sans";
            for (char16_t ch : std::u16string(u"Other"))
                other->insertChar(other->charCount(), static_cast<uint16_t>(ch), attr, false);
            ASSERT_EQ(build(*other), 0);
            ObjectP* kept = ObjectP::createNullObject(scene_.get(), "Kept", 1);
            kept->setParentByName("T");
            scene_->addToSelection(ObjectP::createNullObject(scene_.get(), "Apart", 1), true, true,
                                   true);
        }
        TextBlock* block = makeBlock(c.edit == 0 ? longText : c.firstText);
        if (c.edit != 0) {
            ASSERT_EQ(build(*block), 0);
            block->renumberChars();
            scene_->addToSelection(objects(*block)[1], true, true, true);
        }
        if (c.fragments) {
            ObjectX* letter = objects(*block)[1];
            letter->setFlag(0x20, true);  // has fragments
            for (const char* piece : {"Piece 1", "Piece 2"})
                ObjectP::createNullObject(scene_.get(), piece, 1)->setParentByName(letter->name());
        }
        if (c.edit == 1) {
            block->deleteChar(1);
            TextAttr attr;
            attr.Name = "DejaVu Sans";
            for (char16_t ch : longText)
                block->insertChar(block->charCount(), static_cast<uint16_t>(ch), attr, false);
        }
        const std::string before = readAll(write(*scene_, "before.vlscene"));
        const int objectsBefore = scene_->objectCount();
        alerts().clear();
        gFailAt = c.failAt;
        int result = 0;
        if (c.edit == 2) {
            CharacterBuildOptions options;
            options.rebuildAll = true;
            loadTextBlockFonts(*block);
            result = buildCharacterObjects(*block, *block, style(), options);
        } else {
            result = rebuildTextBlockObjects(*block, false, true);
        }
        EXPECT_EQ(result, kCharacterBuildOutOfMemory);
        EXPECT_EQ(alerts(), std::vector<std::string>{kTextOutOfMemoryMessage});
        EXPECT_EQ(scene_->objectCount(), objectsBefore);
        // Compared as a flag: a difference would print two whole scenes.
        EXPECT_TRUE(readAll(write(*scene_, "after.vlscene")) == before);
        // The block and the scene are whole: the build goes through once memory suffices.
        gFailAt = -1;
        block = dynamic_cast<TextBlock*>(scene_->findTextBlockByOfficialName("T"));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(rebuildTextBlockObjects(*block, false, true), 0);
        EXPECT_EQ(objects(*block).size(), static_cast<size_t>(block->countVisibleChars()));
    }
}

// The character objects' track: the builds below run with a track manager on the scene.
class CharacterTracksTest : public CharacterObjectsTest {
  protected:
    void SetUp() override {
        CharacterObjectsTest::SetUp();
        tracks_.setSceneSource([this] { return scene_.get(); });
        tracks_.setTimelineControl(&rows_);
        tracks_.rebuildTimeline();
    }
    void TearDown() override {
        tracks_.setTimelineControl(nullptr);
        CharacterObjectsTest::TearDown();
    }
    // A new scene, its timeline rows made afresh.
    void newScene() {
        scene_.reset(buildDefaultScene("Untitled", true));
        tracks_.rebuildTimeline();
    }
    int buildInTrack(TextBlock& block, int trackIndex = -1, Object* anchor = nullptr,
                     bool ignoreSelected = false) {
        text_scene::layoutAfresh(block, block.maxWidth());
        loadTextBlockFonts(block);
        CharacterBuildOptions options;
        options.tracks = &tracks_;
        options.trackIndex = trackIndex;
        options.anchorObject = anchor;
        options.ignoreSelectedTrack = ignoreSelected;
        return buildCharacterObjects(block, block, style(), options);
    }
    // The block laid out and built again in its track after an edit, previous the block as it
    // was before it (the block itself at a first build), as the text window's OK builds.
    int rebuildInTrack(TextBlock& block, TextBlock& previous, bool carry = false) {
        text_scene::layoutAfresh(block, block.maxWidth());
        loadTextBlockFonts(block);
        CharacterBuildOptions options;
        options.tracks = &tracks_;
        options.carryPosePlacement = carry;
        return buildCharacterObjects(block, previous, style(), options);
    }
    // "AB" built in its track, with its letters and their track's first pose, for tests that
    // move letters in the pose and edit the text after. pose stays null when the build fails.
    struct PosedText {
        TextBlock* block = nullptr;
        std::vector<ObjectX*> letters;
        AnimTrackSegment* pose = nullptr;
        AnimElementCache& element(Object* o) const {
            return *AnimTrackSegment::findElementCache(pose->elementCaches(), o, nullptr);
        }
    };
    PosedText posedText() {
        PosedText t;
        t.block = makeBlock(u"AB");
        if (buildInTrack(*t.block) != 0) return t;
        t.block->renumberChars();
        t.letters = objects(*t.block);
        if (AnimTrack* home = tracks_.trackOfObject(t.letters[0])) t.pose = home->segmentAt(0);
        return t;
    }
    // A track of its own node holding the named objects (made under the root).
    AnimTrack* track(const char* name, std::initializer_list<const char*> objectNames) {
        std::vector<SceneMember*> members;
        for (const char* objectName : objectNames)
            members.push_back(ObjectP::createNullObject(scene_.get(), objectName, 1));
        return tracks_.newTrack(name, members, AnimTrack::kObjectTrack, true, false, true, true,
                                -1);
    }
    std::vector<std::string> memberNames(const AnimTrack* t) {
        std::vector<Object*> members;
        t->collectMembers(members, -1.0, false);
        std::vector<std::string> out;
        for (Object* o : members)
            if (o != nullptr) out.emplace_back(o->name());
        return out;
    }
    // The names of the scene's object list from the object's place on, count of them.
    std::vector<std::string> listedFrom(const char* name, int count) {
        std::vector<std::string> out;
        const int at = scene_->indexOfObject(scene_->findObject(name));
        for (int i = at; i >= 0 && i < at + count && i < scene_->objectCount(); ++i)
            out.emplace_back(scene_->object(i)->name());
        return out;
    }

    LumiMultiTrackControl rows_;
    LumiTrackManager tracks_;
};

// A first build chooses its track (the given one, the selected object's, else a new one), puts
// the letters in it and lists them after the track's last member, the anchor object's subtree or
// the new track's node.
TEST_F(CharacterTracksTest, FirstBuildFillsTheChosenTrackAfterItsMembers) {
    struct Case {
        const char* what;
        int given;
        bool selectInSecond;  // an object of the second track selected
        bool ignoreSelected;
        bool anchorFirst;  // the first track's first member (with a child) as anchor object
        const char* trackName;
        std::vector<std::string> listed;  // in the scene's object list
    };
    const Case cases[] = {
        {"the given track", 0, true, false, false, "One", {"a2", "T A", "T B"}},
        {"the selected object's track", -1, true, false, false, "Two", {"b", "T A", "T B"}},
        {"the selection ignored: a new track",
         -1,
         true,
         true,
         false,
         "Object Track.1",
         {"Object Track.1", "T A", "T B"}},
        {"nothing selected: a new track",
         -1,
         false,
         false,
         false,
         "Object Track.1",
         {"Object Track.1", "T A", "T B"}},
        {"after the anchor object and its child",
         0,
         false,
         false,
         true,
         "One",
         {"a1", "a1 child", "T A", "T B", "a2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newScene();
        track("One", {"a1", "a2"});
        track("Two", {"b"});
        Object* a1 = scene_->findObject("a1");
        ObjectP* child = ObjectP::createNullObject(scene_.get(), "a1 child", 1);
        // Listed right after a1, as a child is.
        scene_->removeMember(child, kMemberObject);
        scene_->insertMember(child, kMemberObject, scene_->indexOfObject(a1));
        child->setParentByName("a1");
        if (c.selectInSecond) scene_->addToSelection(scene_->findObject("b"), false, false, false);
        TextBlock* block = makeBlock(u"AB");
        ASSERT_EQ(buildInTrack(*block, c.given, c.anchorFirst ? a1 : nullptr, c.ignoreSelected), 0);
        const std::vector<ObjectX*> letters = objects(*block);
        ASSERT_EQ(letters.size(), 2u);
        AnimTrack* home = tracks_.trackOfObject(letters[0]);
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(home, tracks_.trackOfObject(letters[1]));
        EXPECT_EQ(std::string(home->node()->name()), c.trackName);
        const std::vector<std::string> members = memberNames(home);
        EXPECT_EQ(std::vector<std::string>(members.end() - 2, members.end()),
                  (std::vector<std::string>{"T A", "T B"}));
        EXPECT_EQ(letters[0]->parent(), home->node());
        EXPECT_EQ(listedFrom(c.listed.front().c_str(), static_cast<int>(c.listed.size())),
                  c.listed);
    }
}

// Typing a letter adds only its object to the text's track, beside the letter before it;
// deleting one takes exactly its object out of the track.
TEST_F(CharacterTracksTest, EditsAddAndRemoveLettersInTheTextsTrack) {
    track("Other", {"o"});
    TextBlock* block = makeBlock(u"AB");
    ASSERT_EQ(buildInTrack(*block), 0);
    block->renumberChars();
    AnimTrack* home = tracks_.trackOfObject(objects(*block)[0]);
    ASSERT_NE(home, nullptr);
    const int trackCount = scene_->animTrackCount();

    TextAttr attr;
    attr.Name = "DejaVu Sans";
    block->insertChar(block->charCount(), 'C', attr, false);
    ASSERT_EQ(rebuildTextBlockObjects(*block, false, true, &tracks_), 0);
    block->renumberChars();
    EXPECT_EQ(scene_->animTrackCount(), trackCount);
    EXPECT_EQ(memberNames(home), (std::vector<std::string>{"Object Track.1", "T A", "T B", "T C"}));
    EXPECT_EQ(listedFrom("T A", 3), (std::vector<std::string>{"T A", "T B", "T C"}));
    EXPECT_EQ(memberNames(tracks_.sceneTrackAt(0)), (std::vector<std::string>{"Other", "o"}));

    TextBlock* previous = TextBlock::copyOf(*block);
    block->deleteChar(1);
    ASSERT_EQ(rebuildInTrack(*block, *previous), 0);
    deleteSceneMember(previous);
    EXPECT_EQ(memberNames(home), (std::vector<std::string>{"Object Track.1", "T A", "T C"}));
    for (AnimTrackSegment* s : home->segments()) {
        std::vector<std::string> elements;
        for (const auto& cache : s->elementCaches())
            if (cache->object() != nullptr) elements.emplace_back(cache->object()->name());
        EXPECT_EQ(elements, (std::vector<std::string>{"Object Track.1", "T A", "T C"}));
    }
}

// A new text built into a track that holds another text's letters stays out of that text's
// group: its letters hang under the track's node, in the scene and in every pose, also once the
// track is evaluated. The track's node has no element of its own, as in a saved title.
TEST_F(CharacterTracksTest, ANewTextStaysOutOfAnotherTextsGroup) {
    AnimTrack* one = track("One", {"T"});
    Object* group = scene_->findObject("T");
    ASSERT_TRUE(isTextBlockNull(group));
    TextBlock* first = makeBlock(u"AB");
    ASSERT_EQ(buildInTrack(*first, 0), 0);
    ASSERT_EQ(objects(*first).size(), 2u);
    ASSERT_EQ(objects(*first)[1]->parent(), group);
    if (auto* node = dynamic_cast<Object*>(one->node())) {
        for (AnimTrackSegment* s : one->segments())
            s->removeElements({node});
    }

    TextBlock* second = makeBlock(u"Yo", 0, "U");
    ASSERT_EQ(buildInTrack(*second, 0), 0);
    tracks_.updateAnimation(tracks_.sceneCurrentFrame(), true, 0, true);
    const std::vector<ObjectX*> letters = objects(*second);
    ASSERT_EQ(letters.size(), 2u);
    for (ObjectX* letter : letters) {
        SCOPED_TRACE(letter->name());
        EXPECT_NE(letter->parent(), group);
        for (AnimTrackSegment* s : one->segments()) {
            const AnimElementCache* cache =
                AnimTrackSegment::findElementCache(s->elementCaches(), letter, nullptr);
            ASSERT_NE(cache, nullptr);
            EXPECT_NE(cache->parentMember(), group);
        }
    }
}

// A build through the track manager that runs out of memory part way puts the tracks back too:
// the letters it took out or put in, a track it made, and the rows that show them.
TEST_F(CharacterTracksTest, RunningOutOfMemoryPartWayLeavesTheTracksAsTheyWere) {
    struct Case {
        const char* what;
        bool built;     // "AB C" built in the track before; the edit deletes "B" and adds a tail
        bool selectA1;  // a member of the other track selected: a first build goes there
        int failAt;
    };
    const Case cases[] = {
        {"edit deleting and adding letters", true, false, 30},
        {"edit failing at its first letter", true, false, 0},
        {"first build into a new track", false, false, 20},
        {"first build into the selected object's track", false, true, 20},
    };
    const std::u16string tail(40, u'W');
    TextAttr attr;
    attr.Name = "DejaVu Sans";
    setCharacterBuildSteps(&failAtCharacter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newScene();
        gFailAt = -1;
        track("One", {"a1", "a2"});
        TextBlock* block = makeBlock(c.built ? u"AB C" : tail);
        if (c.built) {
            ASSERT_EQ(buildInTrack(*block), 0);
            block->renumberChars();
            block->deleteChar(1);
            for (char16_t ch : tail)
                block->insertChar(block->charCount(), static_cast<uint16_t>(ch), attr, false);
        }
        if (c.selectA1) scene_->addToSelection(scene_->findObject("a1"), false, false, false);
        const std::string before = readAll(write(*scene_, "before.vlscene"));
        const int tracksBefore = scene_->animTrackCount();
        gFailAt = c.failAt;
        EXPECT_EQ(rebuildTextBlockObjects(*block, false, true, &tracks_),
                  kCharacterBuildOutOfMemory);
        EXPECT_EQ(scene_->animTrackCount(), tracksBefore);
        EXPECT_TRUE(readAll(write(*scene_, "after.vlscene")) == before);
        ASSERT_EQ(rows_.rowCount(), scene_->animTrackCount());
        for (int i = 0; i < rows_.rowCount(); ++i)
            EXPECT_EQ(rows_.row(i)->track(), tracks_.sceneTrackAt(i)) << i;
        // Whole again: the same build goes through once memory suffices.
        gFailAt = -1;
        block = dynamic_cast<TextBlock*>(scene_->findTextBlockByOfficialName("T"));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(rebuildTextBlockObjects(*block, false, true, &tracks_), 0);
        const std::vector<ObjectX*> letters = objects(*block);
        ASSERT_EQ(letters.size(), static_cast<size_t>(block->countVisibleChars()));
        EXPECT_NE(tracks_.trackOfObject(letters.back()), nullptr);
    }
}

// The rebuild after undo and redo goes through the object manager's hook with the program's
// track manager: a letter the restored text has anew joins the text's track.
class UndoTextRebuildTest : public CharacterTracksTest {
  protected:
    void SetUp() override {
        started_program::start();
        CharacterTracksTest::SetUp();
        objectManager()->setSceneSource([this] { return scene_.get(); });
        objectManager()->setTrackManager(&tracks_);
    }
    void TearDown() override {
        objectManager()->setSceneSource(nullptr);
        objectManager()->setTrackManager(nullptr);
        CharacterTracksTest::TearDown();
    }
};

TEST_F(UndoTextRebuildTest, NewLettersJoinTheTextsTrack) {
    TextBlock* block = makeBlock(u"AB");
    ASSERT_EQ(buildInTrack(*block), 0);
    block->renumberChars();
    AnimTrack* home = tracks_.trackOfObject(objects(*block)[0]);
    ASSERT_NE(home, nullptr);
    TextAttr attr;
    attr.Name = "DejaVu Sans";
    block->insertChar(block->charCount(), 'C', attr, false);
    undoRefreshHooks().rebuildTextObjects(0);
    EXPECT_EQ(names(objects(*block)), (std::vector<std::string>{"T A", "T B", "T C"}));
    EXPECT_EQ(memberNames(home), (std::vector<std::string>{"Object Track.1", "T A", "T B", "T C"}));
}

// A text whose letters stand for its characters one to one is left as it was read by the rebuild
// after an undo or redo (that restored other members): its characters are not renumbered, their
// offsets stay, and the scene writes the same bytes. A text without blanks that does need
// building keeps its whitespace switch: it tells nothing about blanks it does not have.
TEST_F(UndoTextRebuildTest, ATextWhoseLettersStandForItIsLeftAsItWas) {
    TextBlock* block = makeBlock(u"AB");
    ASSERT_EQ(buildInTrack(*block), 0);
    block->setCreateWhitespaces(false);
    // As a project is opened: the numbers of the last build are not this one's.
    block->clearOrigIndices();
    const std::string before = readAll(write(*scene_, "before.vlscene"));
    undoRefreshHooks().rebuildTextObjects(0);
    EXPECT_TRUE(readAll(write(*scene_, "after.vlscene")) == before)
        << "the rebuild changed the text";

    TextAttr attr;
    attr.Name = "DejaVu Sans";
    block->insertChar(block->charCount(), 'C', attr, false);
    undoRefreshHooks().rebuildTextObjects(0);
    EXPECT_EQ(objects(*block).size(), 3u);
    EXPECT_FALSE(block->createWhitespaces());
}

// Undoing the making of an object and its track: the timeline keeps no row of the deleted track
// and the selection that survived the undo stays.
TEST_F(UndoTextRebuildTest, AnUndoneTrackLeavesNoRowBehindAndKeepsTheSelection) {
    TextBlock* block = makeBlock(u"AB");
    ASSERT_EQ(buildInTrack(*block), 0);
    Object* letter = scene_->findObject("T A");
    ASSERT_NE(letter, nullptr);
    scene_->addToSelection(letter, false, true, true);
    const auto selectedNames = [&] {
        std::vector<std::string> names;
        for (int i = 0; i < scene_->selectionCount(); ++i)
            names.emplace_back(scene_->selected(i)->name());
        return names;
    };
    const std::vector<std::string> selectedBefore = selectedNames();
    ASSERT_EQ(checkpointSceneContent(scene_.get(), true), 0);
    ASSERT_NE(track("Extra", {"n"}), nullptr);
    tracks_.rebuildTimeline();
    const int rowsBefore = rows_.rowCount();

    DynArray<SceneMember*> list;
    refreshAfterUndo(undoStep(scene_.get(), list));

    EXPECT_EQ(scene_->findObject("n"), nullptr);
    std::vector<AnimTrack*> live = tracks_.sceneTracks();
    EXPECT_LT(live.size(), static_cast<size_t>(rowsBefore));
    for (int i = 0; i < rows_.rowCount(); ++i) {
        AnimTrack* shown = rows_.row(i)->track();
        EXPECT_NE(std::find(live.begin(), live.end(), shown), live.end()) << "row " << i;
    }
    EXPECT_EQ(selectedNames(), selectedBefore);
}

// A text undo gives an object left without a track a new one, except in set mode, where every
// object belongs to a set and none is given a track of its own.
TEST_F(UndoTextRebuildTest, ATextUndoTracksLooseObjectsOnlyOutsideSetMode) {
    for (bool setMode : {false, true}) {
        SCOPED_TRACE(setMode);
        newScene();
        tracks_.setSetMode(setMode);
        const size_t tracksBefore = tracks_.sceneTracks().size();
        ObjectP* loose = ObjectP::createNullObject(scene_.get(), "loose", 1);
        ASSERT_NE(loose, nullptr);
        loose->setFlag(ObjectFlags::selectionOwner, true);
        ASSERT_EQ(tracks_.trackOfObject(loose), nullptr);

        refreshAfterUndo(15);

        EXPECT_EQ(tracks_.trackOfObject(loose) != nullptr, !setMode);
        EXPECT_EQ(tracks_.sceneTracks().size(), tracksBefore + (setMode ? 0 : 1));
    }
    tracks_.setSetMode(false);
}

// A rebuild gives every letter the first letter's turn in a pose (carried) or takes it away
// (reset), each about its own pivot.
TEST_F(CharacterTracksTest, RebuildCarriesOrResetsTheFirstLettersPosePlacement) {
    for (bool carry : {true, false}) {
        SCOPED_TRACE(carry);
        newScene();
        const PosedText text = posedText();
        ASSERT_NE(text.pose, nullptr);
        TextBlock* block = text.block;
        const auto element = [&](Object* o) -> AnimElementCache& { return text.element(o); };
        element(text.letters[0]).startTransform().setRotate(0, 0, 40);
        element(text.letters[1]).startTransform().setRotate(0, 0, 10);

        TextBlock* previous = TextBlock::copyOf(*block);
        ASSERT_EQ(rebuildInTrack(*block, *previous, carry), 0);
        deleteSceneMember(previous);
        NodeTransform turned;
        turned.setRotate(0, 0, carry ? 40 : 0);
        for (ObjectX* letter : objects(*block)) {
            SCOPED_TRACE(letter->name());
            NodeTransform start = element(letter).startTransform();
            start.setOrigin(0, 0, 0);
            const Matrix4 m = start.matrix();
            // The turn about the letter's own pivot: the rotation part matches (the start keeps
            // its angles in single precision).
            for (int i : {0, 1, 4, 5})
                EXPECT_NEAR(m.m[i], turned.matrix().m[i], 1e-3) << i;
        }
    }
}

// A first build has no pose placements to carry: asked to carry them (as every OK of the text
// window asks), it leaves its letters as made, pivots and poses alike. Re-centring them moved
// what the animation presets do with a new title.
TEST_F(CharacterTracksTest, AFirstBuildThatCarriesPosePlacementsLeavesItsLettersAsMade) {
    std::string made[2];
    for (bool carry : {false, true}) {
        SCOPED_TRACE(carry);
        newScene();
        TextBlock* block = makeBlock(u"AB");
        ASSERT_EQ(rebuildInTrack(*block, *block, carry), 0);
        ASSERT_EQ(objects(*block).size(), 2u);
        made[carry ? 1 : 0] = readAll(write(*scene_, "made.vlscene"));
    }
    EXPECT_TRUE(made[1] == made[0]) << "carrying changed a first build";
}

// An edit that carries pose placements keeps letters moved in a pose where they were moved, and
// a letter typed in the same edit joins them with its pivot on its own centre; without carrying
// the edit takes the move away.
TEST_F(CharacterTracksTest, AnEditKeepsLettersMovedInAPoseWhenItCarriesTheirPlacement) {
    const Vector3 moved{0.0, -80.0, 0.0};
    for (bool carry : {true, false}) {
        SCOPED_TRACE(carry);
        newScene();
        const PosedText text = posedText();
        ASSERT_NE(text.pose, nullptr);
        TextBlock* block = text.block;
        std::vector<ObjectX*> letters = text.letters;
        const auto element = [&](Object* o) -> AnimElementCache& { return text.element(o); };
        const auto placeOf = [](Object* o) { return o->worldMatrix().translation(); };
        // Where each letter's glyphs stand unmoved: the centre of its box.
        const auto centreOf = [](ObjectX* o) {
            Box3 box;
            o->qualityBounds(box, kQualityPreview2D);
            return box.center();
        };
        // The whole text moved down in the pose, as the arrow keys move a selection.
        for (ObjectX* letter : letters)
            element(letter).startTransform().setTranslate(moved.x, moved.y, moved.z);
        ASSERT_EQ(tracks_.updateAnimation(0.0, true, 0, true), 0);
        for (ObjectX* letter : letters)
            ASSERT_NEAR(placeOf(letter).y, moved.y, 1e-6) << letter->name();

        TextBlock* previous = TextBlock::copyOf(*block);
        TextAttr attr;
        attr.Name = "DejaVu Sans";
        block->insertChar(block->charCount(), 'C', attr, false);
        ASSERT_EQ(rebuildInTrack(*block, *previous, carry), 0);
        deleteSceneMember(previous);
        letters = objects(*block);
        ASSERT_EQ(names(letters), (std::vector<std::string>{"T A", "T B", "T C"}));
        for (ObjectX* letter : letters) {
            SCOPED_TRACE(letter->name());
            // The letter's glyphs, wherever its pivot is, stand moved or back where typed.
            const Vector3 centre = centreOf(letter);
            const Vector3 shown = Matrix4::transformPoint(letter->worldMatrix(), centre);
            EXPECT_NEAR(shown.x, centre.x + (carry ? moved.x : 0.0), 1e-3);
            EXPECT_NEAR(shown.y, centre.y + (carry ? moved.y : 0.0), 1e-3);
        }
        if (carry) {
            // The pose keeps its pivots in single precision.
            const Vector3 pivot = element(letters[2]).startTransform().origin();
            const Vector3 centre = centreOf(letters[2]);
            EXPECT_NEAR(pivot.x, centre.x, 1e-2) << "the new letter's pivot";
            EXPECT_NEAR(pivot.y, centre.y, 1e-2) << "the new letter's pivot";
        }
    }
}

// Each letter's pivot goes to the centre of its flat box in its track, once the text's group
// object has a row; without one nothing moves.
TEST_F(CharacterTracksTest, CharacterPivotsCentreOnTheirBoxes) {
    for (bool groupInTrack : {true, false}) {
        SCOPED_TRACE(groupInTrack);
        newScene();
        TextBlock* block = makeBlock(u"AB");
        ASSERT_EQ(buildInTrack(*block), 0);
        const std::vector<ObjectX*> letters = objects(*block);
        AnimTrack* home = tracks_.trackOfObject(letters[0]);
        ASSERT_NE(home, nullptr);
        ObjectP* group = ObjectP::createNullObject(scene_.get(), "T", 1);
        if (groupInTrack) tracks_.addObjectsToTrack(0, {group}, nullptr, true, false);
        tracks_.centreCharacterOrigins(block);
        for (ObjectX* letter : letters) {
            SCOPED_TRACE(letter->name());
            Box3 box;
            letter->qualityBounds(box, kQualityPreview2D);
            ASSERT_LT(box.xMin, box.xMax);
            const Vector3 centre = box.center();
            for (AnimTrackSegment* s : home->segments()) {
                const Vector3 origin =
                    AnimTrackSegment::findElementCache(s->elementCaches(), letter, nullptr)
                        ->startTransform()
                        .origin();
                EXPECT_EQ(origin.x == centre.x && origin.y == centre.y, groupInTrack);
            }
        }
    }
}

// A text made the way the program makes one: its letters built into a track and linked under the
// text's group object, animated by letter or by word (word nulls under the text, letters under
// them). Scrubbing, a text edit between frame changes and a save and reload must leave every
// letter under its text, with its elements recording where it hangs, where the commands that work
// on the text look for its letters.
TEST_F(UndoTextRebuildTest, LettersStayUnderTheirTextAfterFrameChanges) {
    for (const int level : {5, 4}) {
        SCOPED_TRACE(level == 5 ? "by letter" : "by word");
        newScene();
        TextBlock* block = makeBlock(u"AB C");
        ASSERT_EQ(buildInTrack(*block), 0);
        block->renumberChars();
        objectManager()->linkTextBlocks(true);
        Object* text = scene_->findObject("T");
        ASSERT_NE(text, nullptr);
        AnimTrack* home = tracks_.trackOfObject(objects(*block)[0]);
        ASSERT_NE(home, nullptr);
        if (level != 5) {
            block->setAnimateBy(level);
            regroupTextElements(text, home->segments(), 0.0, true);
        }
        auto expectUnderText = [&](const char* when, size_t count) {
            SCOPED_TRACE(when);
            const std::vector<ObjectX*> letters = objects(*block);
            ASSERT_EQ(letters.size(), count);
            for (ObjectX* letter : letters) {
                DAGNode* parent = letter->parent();
                ASSERT_NE(parent, nullptr) << letter->name();
                // By word a letter hangs under its word's null, under the text; a letter typed
                // since the grouping hangs under the text itself until the text is regrouped.
                const bool inWord = level != 5 && std::string(letter->name()) != "T D";
                EXPECT_EQ(inWord ? parent->parent() : parent, text)
                    << letter->name() << " hangs under " << parent->name();
                for (AnimTrackSegment* s : home->segments()) {
                    const AnimElementCache* e =
                        AnimTrackSegment::findElementCache(s->elementCaches(), letter, nullptr);
                    ASSERT_NE(e, nullptr) << letter->name();
                    EXPECT_EQ(e->parentMember(), parent) << letter->name();
                }
            }
            EXPECT_EQ(text->parent(), home->node());
        };
        expectUnderText("linked", 3);
        ASSERT_EQ(tracks_.updateAnimation(12.0, false, 0, true), 0);
        expectUnderText("at frame 12", 3);
        EXPECT_EQ(tracks_.refreshTextGroups(block), 0);
        expectUnderText("text groups refreshed", 3);

        TextAttr attr;
        attr.Name = "DejaVu Sans";
        block->insertChar(block->charCount(), 'D', attr, false);
        ASSERT_EQ(rebuildTextBlockObjects(*block, false, true, &tracks_), 0);
        block->renumberChars();
        expectUnderText("a letter typed", 4);
        ASSERT_EQ(tracks_.updateAnimation(40.0, false, 0, true), 0);
        expectUnderText("at frame 40", 4);

        // Saved and read back: the letters keep their place through the next frame change.
        const std::string file = write(*scene_, "text.vlscene");
        scene_ = std::make_unique<SceneX>();
        ASSERT_EQ(loadSceneFile(file.c_str(), scene_.get(), false), 0) << commandErrorText;
        tracks_.rebuildTimeline();
        block = dynamic_cast<TextBlock*>(scene_->findTextBlockByOfficialName("T"));
        ASSERT_NE(block, nullptr);
        text = scene_->findObject("T");
        ASSERT_NE(text, nullptr);
        home = tracks_.trackOfObject(objects(*block)[0]);
        ASSERT_NE(home, nullptr);
        ASSERT_EQ(tracks_.updateAnimation(7.0, false, 0, true), 0);
        expectUnderText("read back, at frame 7", 4);
    }
}

}  // namespace character_objects_test
