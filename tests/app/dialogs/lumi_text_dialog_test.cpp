// The 3D Text dialog without a display, on the installed fonts of the machine: what a new and an
// existing text open with, OK building the letters and Cancel leaving the block as it was,
// favourites named, listed, saved and deleted, and the fonts of a text block (missing fonts and
// the fonts loaded for its letters).

#include "app/dialogs/lumi_text_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "anim/element_cache.h"
#include "anim/track_segment.h"
#include "app/controls/lumi_text_edit.h"
#include "app/dialogs/lumi_font_pane.h"
#include "core/alert_message.h"
#include "exchange/character_objects.h"
#include "exchange/lumi_object_manager.h"
#include "exchange/text_block_fonts.h"
#include "exchange/text_dialog_session.h"
#include "objects/object_x.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "tests/exchange/font_service_doubles.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "text/character_objects.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_services.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_width_marker.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"

namespace lumi_text_dialog_test {

using D = LumiTextDialog;

// One modal window the dialog asked with: its title and the texts it showed.
struct Asked {
    std::string title;
    std::string text;     // an alert's message or a prompt's prompt
    std::string initial;  // a prompt's default answer
};

class TextDialogTest : public ff_test::TempHomeTest {
  protected:
    // A session of the dialog on the block, at 20, 20 and 990 x 500, starting in DejaVu Sans.
    static TextDialogSession sessionFor(TextBlock* block) {
        TextDialogSession session;
        session.x = 20;
        session.y = 20;
        session.width = 990;
        session.height = 500;
        session.block = block;
        session.startFont = "DejaVu Sans";
        return session;
    }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ff_test::TempHomeTest::SetUp());
        started_program::start();
        projectPrefs().clearFavoriteFonts();
        D::forgetSmallSizeWarning();
        // The typed keys take their modifiers from the last message handled.
        plat::resetInputState();
        setAlertMessageHandler(ff_test::recordAlert);
        ff_test::alerts().clear();
        setModalDialogHook([this](vlModalDialog& d) {
            Asked a;
            a.title = d.title();
            a.text = d.itemText(11).empty() ? d.itemText(1004) : d.itemText(11);
            a.initial = d.itemText(1003);
            asked.push_back(a);
            const std::string typed = answers.empty() ? std::string() : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            // A typed answer goes into a prompt; "#n" presses button n.
            if (!typed.empty() && typed[0] == '#') {
                d.press(std::stoi(typed.substr(1)));
            } else {
                if (!typed.empty()) d.setItemText(1003, typed);
                d.press(1);
            }
        });
        scene_.reset(buildDefaultScene("Untitled", true));
        keptManager_ = sceneManager();
        setSceneManager(&manager_);
    }
    void TearDown() override {
        setSceneManager(keptManager_);
        setModalDialogHook(nullptr);
        setAlertMessageHandler(nullptr);
        projectPrefs().clearFavoriteFonts();
    }
    std::unique_ptr<D> open(TextBlock* block, const char* font) {
        return std::make_unique<D>(vlRect(20, 20, 1010, 520), "3D Text", block, font, false, false);
    }
    static void type(D& d, const char* text) {
        for (const char* c = text; *c != 0; ++c) {
            vlEvent e(d.textEdit(), 0, 0, 0);
            e.key = static_cast<uint8_t>(*c);
            e.typed = true;
            d.textEdit()->onKeyDown(e);
        }
    }
    static std::string textOf(const TextBlock& block) {
        std::string out;
        for (int i = 0; i < block.charCount(); ++i)
            out += static_cast<char>(block.charAt(i)->Char);
        return out;
    }

    std::unique_ptr<SceneX> scene_;
    LumiSceneManager manager_;
    LumiSceneManager* keptManager_ = nullptr;
    std::vector<Asked> asked;
    std::vector<std::string> answers;
};

TEST_F(TextDialogTest, ANewTextOpensWithSize72AutomaticLeadingAndCentred) {
    const struct {
        const char* font;
        const char* expected;
    } cases[] = {
        {"DejaVu Sans", "DejaVu Sans"}, {"", "Times New Roman"}, {" x", "Times New Roman"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        auto* block = new TextBlock(scene_.get(), "T Block");
        auto d = open(block, c.font);
        vlRect client;
        d->clientRect(&client);
        EXPECT_GE(client.width(), D::kMinWidth);
        EXPECT_EQ(d->defaultAttr().Name, c.expected);
        EXPECT_EQ(d->fontCaption()->name(), std::string(c.expected));
        EXPECT_EQ(d->controlText(D::kSizeId), "72");
        EXPECT_EQ(d->controlText(D::kLeadingId), "(-86)");
        EXPECT_EQ(d->controlText(D::kSpacingId), "0");
        EXPECT_EQ(d->controlText(D::kWidthScaleId), "100");
        EXPECT_EQ(d->alignmentIndex(), 1);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(d->alignmentButton(i)->isDown(), i == 1) << i;
        EXPECT_FALSE(d->isRebuildAllCharacters());
        EXPECT_FALSE(d->createWhitespaces());
        EXPECT_EQ(d->fontPane()->maxWidth(), client.width() - D::kPaneRoom);
        if (std::string(c.expected) == "DejaVu Sans") {
            EXPECT_EQ(d->fontPane()->currentFontName(), "DejaVu Sans");
        }
        d.reset();
        deleteSceneMember(block);
    }
}

// Opening a text as a double-click does (no start font, the fonts substituted silently, then the
// last character's attributes taken): a text in an installed font is opened without a word about
// the attribute default "Times New Roman"; a text in a missing font is told of once in a run,
// with the font that stands in for it named, and not again when it is opened again.
TEST_F(TextDialogTest, OpeningATextTellsOnlyOfItsOwnMissingFonts) {
    const struct {
        const char* font;
        std::vector<std::string> told;  // pieces of the one notice shown, none for no notice
    } cases[] = {
        {"DejaVu Sans Bold", {}},
        {"Nope Font", {"Nope Font", "\" is used in its place"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        auto* block = new TextBlock(scene_.get(), "T Block");
        TextAttr attr;
        attr.Name = c.font;
        for (const char code : {'T', 'i'})
            block->insertChar(block->charCount(), static_cast<uint8_t>(code), attr, true);
        // As a scene file leaves it: the block's fonts carry their names.
        block->addFont(new velloran::Font())->fontName = c.font;
        // As a block read from a file: nothing was told of its fonts yet.
        forgetFontSubstitutionNotices();
        ff_test::alerts().clear();
        auto d = open(block, "");
        if (d->substituteEditFonts()) d->refreshDefaultAttribute();
        const std::vector<std::string> told = ff_test::alerts();
        ASSERT_EQ(told.size(), c.told.empty() ? 0u : 1u) << (told.empty() ? "" : told[0]);
        for (const std::string& piece : c.told) {
            EXPECT_NE(told[0].find(piece), std::string::npos) << piece << "\n" << told[0];
        }
        if (!told.empty()) {
            EXPECT_EQ(told[0].find("Times New Roman"), std::string::npos) << told[0];
        }
        EXPECT_EQ(d->defaultAttr().Name, c.font);
        d.reset();
        // Opened again in the same run: the font was told of once, and its stand-in shows.
        ff_test::alerts().clear();
        d = open(block, "");
        EXPECT_TRUE(ff_test::alerts().empty()) << ff_test::alerts()[0];
        d.reset();
        deleteSceneMember(block);
    }
}

// The text editor's remembered text (its private scrap) goes into the dialog and comes back out
// of it, made in the scene the session names: unchanged when the user copied nothing, else what
// was copied last with its range.
TEST_F(TextDialogTest, TheRememberedEditorTextGoesInAndComesBackOut) {
    SceneX editorScene("Text Editor");
    auto* remembered = new TextBlock(&editorScene, "Remembered");
    TextAttr attr;
    attr.Name = "DejaVu Sans";
    for (const char code : {'H', 'e', 'l', 'l', 'o'})
        remembered->insertChar(remembered->charCount(), static_cast<uint8_t>(code), attr, true);
    const struct {
        const char* typed;  // typed and copied, or nothing
        std::string text;
        int start;
        int length;
    } cases[] = {{nullptr, "Hello", 1, 3}, {"Hi", "Hi", 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto* block = new TextBlock(scene_.get(), "T Block");
        TextDialogSession session = sessionFor(block);
        session.editorText = remembered;
        session.editorValues[0] = 1;
        session.editorValues[1] = 3;
        session.editorTextScene = &editorScene;
        std::string scrapSeen;
        setDialogHook([&](vlWindow& shown) {
            auto* d = dynamic_cast<D*>(&shown);
            ASSERT_NE(d, nullptr);
            TextBlock* scrap = nullptr;
            int start = -1;
            int length = -1;
            d->textEdit()->privateScrap(&scrap, &start, &length);
            ASSERT_NE(scrap, nullptr);
            scrapSeen = textOf(*scrap) + "/" + std::to_string(start) + "/" + std::to_string(length);
            delete scrap;
            if (c.typed != nullptr) {
                type(*d, c.typed);
                d->textEdit()->selectAll();
                vlEvent e(d->textEdit(), 0, 0, 0);
                e.key = 'c';
                e.control = true;
                d->textEdit()->onKeyDown(e);
            }
            d->sendCommand(D::kCancelId, 0, 22);
        });
        runTextDialogSession(session);
        setDialogHook(nullptr);
        EXPECT_EQ(scrapSeen, "Hello/1/3");
        ASSERT_NE(session.editorTextOut, nullptr);
        EXPECT_EQ(session.editorTextOut->scene(), &editorScene);
        EXPECT_EQ(textOf(*session.editorTextOut), c.text);
        EXPECT_EQ(session.editorValues[0], c.start);
        EXPECT_EQ(session.editorValues[1], c.length);
        deleteSceneMember(session.editorTextOut);
        deleteSceneMember(block);
    }
    deleteSceneMember(remembered);
}

// The size a closed dialog answers, less the frame the object manager takes off, is the size it
// opened with: the next dialog opens as tall, not a frame shorter each time.
TEST_F(TextDialogTest, TheAnsweredPlacementReopensTheSameWindow) {
    auto* block = new TextBlock(scene_.get(), "T Block");
    TextDialogSession session = sessionFor(block);
    setDialogHook([&](vlWindow& shown) {
        auto* d = dynamic_cast<D*>(&shown);
        ASSERT_NE(d, nullptr);
        d->sendCommand(D::kCancelId, 0, 22);
    });
    runTextDialogSession(session);
    setDialogHook(nullptr);
    ASSERT_TRUE(session.placementAnswered);
    EXPECT_EQ(session.windowWidth, 990);
    EXPECT_EQ(session.windowHeight - TextDialogSession::kFrameHeight, 500);
    deleteSceneMember(block);
}

// Choosing a font checks its files as its kind has them: a Type 1 font's outline file and the
// metrics files listed with it, a TrueType or OpenType font's one file, each by its extension.
TEST_F(TextDialogTest, AFontsFilesAreCheckedAsItsKindHasThem) {
    for (const char* name : {"a.pfb", "b.t1", "b.afm", "c.ttf", "d.otf"})
        put(path(name), "x");
    const struct {
        const char* what;
        int kind;
        std::string file;
        std::array<std::string, 2> further;
        bool readable;
    } cases[] = {
        {"Type 1 .pfb", 0, path("a.pfb"), {}, true},
        {"Type 1 .t1 with its metrics", 0, path("b.t1"), {path("b.afm"), ""}, true},
        {"Type 1 metrics gone", 0, path("a.pfb"), {path("a.afm"), ""}, false},
        {"Type 1 information gone", 0, path("b.t1"), {path("b.afm"), path("b.inf")}, false},
        {"Type 1 outline gone", 0, path("gone.pfb"), {}, false},
        {"Type 1 record on a TrueType file", 0, path("c.ttf"), {}, false},
        {"TrueType", 1, path("c.ttf"), {}, true},
        {"OpenType", 2, path("d.otf"), {}, true},
        {"TrueType record on a Type 1 file", 1, path("a.pfb"), {}, false},
        {"TrueType file gone", 1, path("gone.ttf"), {}, false},
        {"no kind", 3, path("c.ttf"), {}, false},
        {"separator", 0, "", {}, false},
    };
    for (const auto& c : cases) {
        InstalledFont record;
        record.kind = c.kind;
        record.filePath = c.file;
        record.furtherFiles = c.further;
        EXPECT_EQ(fontFileReadable(record), c.readable) << c.what;
    }
}

// Characters in two fonts and sizes: the caption says so and the fields that differ are empty.
TEST_F(TextDialogTest, ASelectionInTwoFontsShowsMultipleSelected) {
    auto* block = new TextBlock(scene_.get(), "T Block");
    TextAttr sans;
    sans.Name = "DejaVu Sans";
    TextAttr serif;
    serif.Name = "DejaVu Serif";
    serif.Size = 100.0;
    block->insertChar(0, 'A', sans, true);
    block->insertChar(1, 'B', serif, true);
    block->editorTextBlock()->copyContent(*block);
    auto d = open(block, "DejaVu Sans");
    EXPECT_EQ(d->textEdit()->selectionLength(), 2);
    d->refreshControls();
    EXPECT_EQ(d->fontPane()->currentFontName(), "multiple selected");
    EXPECT_EQ(d->fontCaption()->name(), std::string("multiple selected"));
    EXPECT_EQ(d->controlText(D::kSizeId), "");
    EXPECT_EQ(d->controlText(D::kLeadingId), "");
    EXPECT_EQ(d->controlText(D::kSpacingId), "0");
    // An existing text opens with the attributes of its last character.
    EXPECT_EQ(d->defaultAttr().Name, "DejaVu Serif");
    EXPECT_EQ(d->defaultAttr().Size, 100.0);
}

TEST_F(TextDialogTest, OkBuildsTheLettersAndCancelLeavesTheBlockAsItWas) {
    auto* block = new TextBlock(scene_.get(), "T Block");
    const int openedWidth = block->maxWidth();
    {
        auto d = open(block, "DejaVu Sans");
        type(*d, "Hi");
        // A dragged wrap width goes into the block at once, and Cancel puts it back.
        d->widthMarker()->setValue(700);
        d->sendCommand(D::kWidthMarkerId, 0, 22);
        EXPECT_EQ(block->maxWidth(), 700);
        d->sendCommand(D::kCancelId, 0, 22);
        EXPECT_FALSE(d->committed());
        EXPECT_FALSE(d->accepted());
    }
    EXPECT_EQ(block->charCount(), 0);
    EXPECT_EQ(block->maxWidth(), openedWidth);
    std::vector<ObjectX*> letters;
    collectCharObjects(*block, letters);
    EXPECT_TRUE(letters.empty());

    auto d = open(block, "DejaVu Sans");
    type(*d, "Hi");
    d->sendCommand(D::kOkId, 0, 22);
    EXPECT_TRUE(d->accepted());
    ASSERT_TRUE(d->committed());
    ASSERT_EQ(d->block(), block);
    EXPECT_EQ(textOf(*block), "Hi");
    EXPECT_EQ(textOf(*block->editorTextBlock()), "Hi");
    collectCharObjects(*block, letters);
    EXPECT_EQ(letters.size(), 2u);
    EXPECT_EQ(block->attrAt(0)->Name, "DejaVu Sans");
}

// The band's controls write into the text field's selection: presets through their fields
// (" 0" as 0, "Auto" as automatic leading), typed fields, the leading's own display ignored,
// and the alignment buttons.
TEST_F(TextDialogTest, BandControlsSetTheSelectedCharacters) {
    auto* block = new TextBlock(scene_.get(), "T Block");
    auto d = open(block, "DejaVu Sans");
    type(*d, "ab");
    d->textEdit()->selectAll();
    const TextBlock& work = *d->textEdit()->textBlock();
    const struct {
        const char* what;
        int32_t id;
        int32_t value;      // a preset's item id; 0 for a typed field
        const char* typed;  // the field's text
        double TextAttr::*member;
        double expected;
        const char* shown;
    } cases[] = {
        {"spacing preset 0", D::kSpacingId + 1, D::kZeroPresetId, nullptr, &TextAttr::Spacing, 0.0,
         "0"},
        {"spacing preset 50", D::kSpacingId + 1, 50, nullptr, &TextAttr::Spacing, 50.0, "50"},
        {"kerning preset -20", D::kKerningId + 1, -20, nullptr, &TextAttr::Kerning, -20.0, "-20"},
        {"width typed", D::kWidthScaleId, 0, "125", &TextAttr::WidthScale, 125.0, "125"},
        {"leading typed", D::kLeadingId, 0, "100", &TextAttr::Leading, 100.0, "100"},
        {"leading display", D::kLeadingId, 0, "(-90)", &TextAttr::Leading, 100.0, "100"},
        {"leading auto", D::kLeadingId + 1, D::kAutoLeadingPresetId, nullptr, &TextAttr::Leading,
         TextAttr::kAutoLeading, "(-86)"},
        {"size preset", D::kSizeId + 1, 100, nullptr, &TextAttr::Size, 100.0, "100"},
        {"not a preset", D::kSizeId + 1, 77, nullptr, &TextAttr::Size, 100.0, "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.typed != nullptr) d->field(c.id)->setText(c.typed);
        d->sendCommand(c.id, c.value, 22);
        for (int i = 0; i < work.charCount(); ++i)
            EXPECT_EQ(work.attrAt(i)->*c.member, c.expected) << i;
        d->refreshControls();
        const int32_t field = c.typed != nullptr ? c.id : c.id - 1;
        EXPECT_EQ(d->controlText(field), c.shown);
    }
    // Automatic leading follows the size: at 100 it shows -120.
    EXPECT_EQ(d->controlText(D::kLeadingId), "(-120)");
    d->sendCommand(D::kAlignLeftId + 2, 0, 22);
    EXPECT_EQ(d->alignmentIndex(), 2);
    for (int i = 0; i < work.charCount(); ++i)
        EXPECT_EQ(work.attrAt(i)->Alignment, 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d->alignmentButton(i)->isDown(), i == 2) << i;
}

// A font committed in the pane becomes the selection's font, the caption's text and the default
// attribute's.
TEST_F(TextDialogTest, AFontCommittedInThePaneSetsTheSelection) {
    auto* block = new TextBlock(scene_.get(), "T Block");
    auto d = open(block, "DejaVu Sans");
    type(*d, "ab");
    d->textEdit()->selectAll();
    LumiFontPane& pane = *d->fontPane();
    ASSERT_GE(pane.findByName("DejaVu Serif", false, true), 0);
    const TextBlock& work = *d->textEdit()->textBlock();
    for (int i = 0; i < work.charCount(); ++i)
        EXPECT_EQ(work.attrAt(i)->Name, "DejaVu Serif") << i;
    EXPECT_EQ(d->defaultAttr().Name, "DejaVu Serif");
    EXPECT_EQ(d->fontCaption()->name(), std::string("DejaVu Serif"));
}

// Widening the window moves the buttons with the right edge; a wider font pane moves the band
// and narrows the text field.
TEST_F(TextDialogTest, TheLayoutFollowsTheWindowAndThePane) {
    auto* block = new TextBlock(scene_.get(), "T Block");
    auto d = open(block, "DejaVu Sans");
    auto left = [](const vlWindow* w) {
        vlRect r;
        w->bounds(&r);
        return r.left();
    };
    auto width = [](const vlWindow* w) {
        vlRect r;
        w->bounds(&r);
        return r.width();
    };
    d->layoutControls(1200, 600);
    EXPECT_EQ(left(d->field(D::kSizeId)), 400 + 267);
    EXPECT_EQ(width(d->textEdit()), 1200 - 16 - 400);
    EXPECT_EQ(left(d->widthMarker()), 400 + 3);
    // The pane's report lays the dialog out again for the window's own size.
    vlRect client;
    d->clientRect(&client);
    d->fontPane()->setMaxWidth(client.width() - D::kPaneRoom);
    d->fontPane()->setPaneWidth(500);
    EXPECT_EQ(left(d->field(D::kSizeId)), 500 + 267);
    EXPECT_EQ(left(d->alignmentButton(0)), 500 + 42);
    EXPECT_EQ(left(d->textEdit()), 500);
    EXPECT_EQ(width(d->textEdit()), client.width() - 16 - 500);
}

// The seven preset lists are 18-pixel buttons: they show their picture, an arrow that fits the
// button, and the pressed picture while the list is open, never a clipped item text.
TEST_F(TextDialogTest, PresetListsShowTheirPictureWhole) {
    auto* block = new TextBlock(scene_.get(), "T Block");
    auto d = open(block, "DejaVu Sans");
    for (int32_t id : {D::kSizeId, D::kLeadingId, D::kSpacingId, D::kKerningId, D::kWidthScaleId,
                       D::kHeightScaleId, D::kBaseShiftId}) {
        SCOPED_TRACE(id);
        vlMenu* menu = d->presetMenu(id);
        ASSERT_NE(menu, nullptr);
        vlRect r;
        menu->bounds(&r);
        vlPicture* normal = menu->pictureId();
        vlPicture* down = menu->downPicture();
        ASSERT_NE(normal, nullptr);
        ASSERT_NE(down, nullptr);
        EXPECT_NE(normal, down);
        EXPECT_LE(normal->width(), r.width());
        EXPECT_LE(normal->height(), r.height());
        EXPECT_EQ(down->width(), normal->width());
    }
}

// With the program's object manager on a track manager, the letters of a new text go on one
// track, and an edit that adds a letter keeps them there.
TEST_F(TextDialogTest, TheLettersGoOnOneTrack) {
    LumiMultiTrackControl rows;
    LumiTrackManager tracks;
    tracks.setSceneSource([this] { return scene_.get(); });
    tracks.setTimelineControl(&rows);
    objectManager()->setSceneSource([this] { return scene_.get(); });
    objectManager()->setTrackManager(&tracks);
    const size_t before = tracks.sceneTracks().size();
    auto* block = new TextBlock(scene_.get(), "T Block");
    for (const char* typed : {"Hi", "!"}) {
        SCOPED_TRACE(typed);
        auto d = open(block, "DejaVu Sans");
        // The text opens selected: End puts the caret after it.
        vlEvent end(d->textEdit(), 0, 0, 0);
        end.key = 1035;
        d->textEdit()->onKeyDown(end);
        type(*d, typed);
        d->sendCommand(D::kOkId, 0, 22);
        ASSERT_TRUE(d->committed());
        EXPECT_EQ(tracks.sceneTracks().size(), before + 1);
    }
    std::vector<ObjectX*> letters;
    collectCharObjects(*block, letters);
    EXPECT_EQ(letters.size(), 3u);
    objectManager()->setTrackManager(nullptr);
    objectManager()->setSceneSource(nullptr);
    tracks.setTimelineControl(nullptr);
}

// A text moved in its pose keeps the move through an edit in the window, also when a letter
// turned apart brings the orientation question and "Preserve" is answered; "Reset" puts every
// letter back where it was typed.
TEST_F(TextDialogTest, AnEditKeepsTheTextWhereItWasMovedInItsPoseUnlessReset) {
    struct Row {
        const char* what;
        bool turnSecond;     // the second letter turned apart, so that the question comes
        const char* answer;  // to the question; none when it does not come
        bool kept;
    };
    const Row rows[] = {
        {"nothing asked", false, nullptr, true},
        {"Preserve", true, "#2", true},
        {"Reset", true, "#1", false},
    };
    constexpr double kMovedY = -80.0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        scene_.reset(buildDefaultScene("Untitled", true));
        LumiMultiTrackControl timeline;
        LumiTrackManager tracks;
        tracks.setSceneSource([this] { return scene_.get(); });
        tracks.setTimelineControl(&timeline);
        objectManager()->setSceneSource([this] { return scene_.get(); });
        objectManager()->setTrackManager(&tracks);
        // The program's object manager lets go of this row's tracks however the row ends.
        struct Release {
            LumiTrackManager& manager;
            ~Release() {
                objectManager()->setTrackManager(nullptr);
                objectManager()->setSceneSource(nullptr);
                manager.setTimelineControl(nullptr);
            }
        } release{tracks};
        auto* block = new TextBlock(scene_.get(), "T Block");
        {
            auto d = open(block, "DejaVu Sans");
            type(*d, "Hi");
            d->sendCommand(D::kOkId, 0, 22);
            ASSERT_TRUE(d->committed());
        }
        std::vector<ObjectX*> letters;
        collectCharObjects(*block, letters);
        ASSERT_EQ(letters.size(), 2u);
        AnimTrack* home = tracks.trackOfObject(letters[0]);
        ASSERT_NE(home, nullptr);
        AnimTrackSegment* pose = home->segmentAt(0);
        ASSERT_NE(pose, nullptr);
        for (ObjectX* letter : letters) {
            NodeTransform& start =
                AnimTrackSegment::findElementCache(pose->elementCaches(), letter, nullptr)
                    ->startTransform();
            start.setTranslate(0.0, kMovedY, 0.0);
            if (r.turnSecond && letter == letters[1]) start.setRotate(0.0, 0.0, 30.0);
        }
        ASSERT_EQ(tracks.updateAnimation(0.0, true, 0, true), 0);
        // Where the first letter's glyphs stand, against where they were typed.
        const auto shownY = [&letters] {
            Box3 box;
            letters[0]->qualityBounds(box, kQualityPreview2D);
            return Matrix4::transformPoint(letters[0]->worldMatrix(), box.center()).y -
                   box.center().y;
        };
        ASSERT_NEAR(shownY(), kMovedY, 1e-3);

        asked.clear();
        answers.clear();
        if (r.answer != nullptr) answers.emplace_back(r.answer);
        auto d = open(block, "DejaVu Sans");
        vlEvent end(d->textEdit(), 0, 0, 0);
        end.key = 1035;
        d->textEdit()->onKeyDown(end);
        type(*d, "!");
        d->sendCommand(D::kOkId, 0, 22);
        ASSERT_TRUE(d->committed());
        EXPECT_EQ(asked.size(), r.answer != nullptr ? 1u : 0u);
        letters.clear();
        collectCharObjects(*block, letters);
        ASSERT_EQ(letters.size(), 3u);
        EXPECT_NEAR(shownY(), r.kept ? kMovedY : 0.0, 1e-3);
    }
}

// A scene without an object style cannot take letters: OK says so and ends as Cancel, with
// nothing written.
TEST_F(TextDialogTest, OkInASceneWithoutStylesWritesNothingAndSaysSo) {
    SceneX bare("bare");
    auto* block = new TextBlock(&bare, "T Block");
    {
        auto d = open(block, "DejaVu Sans");
        type(*d, "Hi");
        d->sendCommand(D::kOkId, 0, 22);
        EXPECT_FALSE(d->committed());
        EXPECT_TRUE(d->done());
    }
    EXPECT_EQ(ff_test::alerts(), std::vector<std::string>{kUnableToCompleteMessage});
    EXPECT_EQ(block->charCount(), 0);
    EXPECT_EQ(block->editorTextBlock()->charCount(), 0);
    deleteSceneMember(block);
}

// OK stopped by a question leaves everything as it was: the block is written only by an OK that
// runs to its end.
TEST_F(TextDialogTest, AnOkStoppedByAQuestionWritesNothing) {
    auto* block = new TextBlock(scene_.get(), "T Block");
    auto d = open(block, "DejaVu Sans");
    type(*d, "A<<1");
    answers = {"#2"};  // "Edit Text Again"
    d->sendCommand(D::kOkId, 0, 22);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text,
              "Error while parsing the variable: <<1\r\rExample variable format: "
              "<<1:description>>\r\rIf you Keep Edits, the variable will be ignored.");
    EXPECT_FALSE(d->committed());
    EXPECT_EQ(block->charCount(), 0);
    d->sendCommand(D::kCancelId, 0, 22);
    EXPECT_EQ(block->charCount(), 0);
    std::vector<ObjectX*> letters;
    collectCharObjects(*block, letters);
    EXPECT_TRUE(letters.empty());
}

// The questions of OK stop it before anything is written and keep the dialog open: the size
// warning (once a run), and the orientation question when a letter was turned apart from the
// first; "Preserve" then builds.
TEST_F(TextDialogTest, OkQuestionsKeepTheDialogOpenUntilAnswered) {
    auto* block = new TextBlock(scene_.get(), "T Block");
    {
        auto d = open(block, "DejaVu Sans");
        type(*d, "Hi");
        d->sendCommand(D::kOkId, 0, 22);
        ASSERT_TRUE(d->committed());
        // A build without letters deletes the block.
        ASSERT_EQ(d->block(), block);
    }
    std::vector<ObjectX*> letters;
    collectCharObjects(*block, letters);
    ASSERT_EQ(letters.size(), 2u);
    letters[1]->localTransform().setRotate(0.0, 0.0, 30.0);

    auto d = open(block, "DejaVu Sans");
    d->field(D::kSizeId)->setText("40");
    d->sendCommand(D::kSizeId, 0, 22);
    asked.clear();
    answers = {"#2", "#10"};  // "Edit", then "Cancel Edits"
    d->sendCommand(D::kOkId, 0, 22);
    d->sendCommand(D::kOkId, 0, 22);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text.rfind("Warning: You have set the font size below 60.", 0), 0u);
    EXPECT_EQ(asked[1].text.rfind("The requested edits may reset the orientation", 0), 0u);
    EXPECT_FALSE(d->committed());
    EXPECT_EQ(block->attrAt(0)->Size, 72.0);
    // The warning is not given again in this run.
    asked.clear();
    answers = {"#2"};  // "Preserve"
    d->sendCommand(D::kOkId, 0, 22);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(d->committed());
    EXPECT_EQ(block->attrAt(0)->Size, 40.0);
}

// A favourite of DejaVu Sans at 72: named by the prompt with its suggestion, listed at the top of
// the pane above a separator, saved with the preferences at once; a second one is proposed with
// a number; Delete asks and removes it.
TEST_F(TextDialogTest, FavoritesAreNamedListedSavedAndDeleted) {
    auto* block = new TextBlock(scene_.get(), "T Block");
    auto d = open(block, "DejaVu Sans");
    answers = {""};  // OK on the suggestion
    d->sendCommand(D::kFavoriteId, 0, 22);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Favorite Name");
    EXPECT_EQ(asked[0].text, "Give this favorite a name:");
    EXPECT_EQ(asked[0].initial, "DejaVu Sans-72");
    ASSERT_EQ(projectPrefs().favoriteFontCount(), 1);
    EXPECT_EQ(projectPrefs().favoriteFont(0)->DisplayName, "DejaVu Sans-72");
    EXPECT_EQ(projectPrefs().favoriteFont(0)->Name, "DejaVu Sans");
    EXPECT_EQ(d->fontPane()->familyLabel(0), "DejaVu Sans-72");
    EXPECT_EQ(d->fontPane()->familyLabel(1), "---");
    EXPECT_EQ(d->fontPane()->selectedRow(), 0);
    std::ifstream prefs(prefsFilePath());
    std::stringstream saved;
    saved << prefs.rdbuf();
    EXPECT_NE(saved.str().find("DejaVu Sans-72"), std::string::npos) << prefsFilePath();

    asked.clear();
    answers = {"#2"};  // Cancel
    d->sendCommand(D::kFavoriteId, 0, 22);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].initial, "DejaVu Sans-72 1");
    EXPECT_EQ(projectPrefs().favoriteFontCount(), 1);

    // Delete on the favourite's row: "No" keeps it, "Yes" removes it from the list and the file.
    asked.clear();
    answers = {"#2", "#1"};
    vlEvent del(d->fontPane(), 0, 0, 0);
    del.key = 1046;
    d->fontPane()->selectByMenuId(1);
    d->fontPane()->onKeyDown(del);
    EXPECT_EQ(projectPrefs().favoriteFontCount(), 1);
    d->fontPane()->selectByMenuId(1);
    d->fontPane()->onKeyDown(del);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].text,
              "\rAre you sure you want to delete the Font Favorite:\rDejaVu Sans-72");
    EXPECT_EQ(projectPrefs().favoriteFontCount(), 0);
    EXPECT_EQ(d->fontPane()->favoriteCount(), 0);
    EXPECT_NE(d->fontPane()->familyLabel(0), "DejaVu Sans-72");
    std::ifstream again(prefsFilePath());
    std::stringstream rewritten;
    rewritten << again.rdbuf();
    EXPECT_EQ(rewritten.str().find("DejaVu Sans-72"), std::string::npos);
}

// A name that is a font's asks for another with a new suggestion; a favourite's name asks
// whether to replace it or pick another.
TEST_F(TextDialogTest, FavoriteNamesThatClashAreAskedAgainOrReplace) {
    auto* block = new TextBlock(scene_.get(), "T Block");
    auto d = open(block, "DejaVu Sans");
    answers = {"DejaVu Serif", "#1", "Mine"};
    d->sendCommand(D::kFavoriteId, 0, 22);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1].text,
              "\rThis name already exists as a font name. Please choose another name.");
    EXPECT_EQ(asked[2].initial, "DejaVu Sans-72 1");
    ASSERT_EQ(projectPrefs().favoriteFontCount(), 1);
    EXPECT_EQ(projectPrefs().favoriteFont(0)->DisplayName, "Mine");

    // "Pick Another" asks again with the last answer; the second name is added.
    asked.clear();
    answers = {"Mine", "#2", "Other"};
    d->sendCommand(D::kFavoriteId, 0, 22);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1].text.rfind("\rThis favorite already exists.", 0), 0u);
    EXPECT_EQ(asked[2].initial, "Mine");
    ASSERT_EQ(projectPrefs().favoriteFontCount(), 2);
    EXPECT_EQ(d->fontPane()->familyLabel(1), "Other");
    EXPECT_EQ(d->fontPane()->familyLabel(2), "---");

    // "Replace" keeps the name and the place and takes the new size.
    d->field(D::kSizeId)->setText("100");
    d->sendCommand(D::kSizeId, 0, 22);
    asked.clear();
    answers = {"Mine", "#1"};
    d->sendCommand(D::kFavoriteId, 0, 22);
    ASSERT_EQ(projectPrefs().favoriteFontCount(), 2);
    EXPECT_EQ(projectPrefs().favoriteFont(0)->DisplayName, "Mine");
    EXPECT_EQ(projectPrefs().favoriteFont(0)->Size, 100.0);
    EXPECT_EQ(d->fontPane()->selectedRow(), 0);
}

TEST(FavoriteNameTest, SuggestionsCountOnPastTakenNames) {
    started_program::start();
    ProjectPrefs& prefs = projectPrefs();
    prefs.clearFavoriteFonts();
    TextAttr attr;
    int counter = 0;
    EXPECT_EQ(favoriteNameSuggestion("DejaVu Sans", 72.0, &counter), "DejaVu Sans-72");
    for (const char* name : {"DejaVu Sans-72", "DejaVu Sans-72 1"}) {
        attr.DisplayName = name;
        prefs.appendFavoriteFont(attr);
    }
    counter = 0;
    EXPECT_EQ(favoriteNameSuggestion("DejaVu Sans", 72.0, &counter), "DejaVu Sans-72 2");
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(favoriteNameSuggestion("DejaVu Sans", 12.5, nullptr), "DejaVu Sans-12.5");
    prefs.clearFavoriteFonts();
}

// Missing fonts against a list of one installed font that stands in for nothing: each name
// counted once, three listed, the rest as dots; a missing run keeps no entry (-1), and with
// substitute it takes "Times New Roman".
TEST_F(TextDialogTest, MissingFontsAreCountedOnceAndListedAsTheQuestionSays) {
    font_service_test::OneInstalledFont fonts;
    const struct {
        std::vector<const char*> runs;
        const char* question;
    } cases[] = {
        {{"Known", "Nope1", "Nope2", "Nope1", "Nope3", "Nope4", "Nope5"},
         "\rUnable to find 5 fonts. A substitute will be used.\rMissing fonts:\r  - Nope1\r  - "
         "Nope2\r  - Nope3\r    ..."},
        {{"Nope1", "Known"},
         "\rUnable to find 1 font. A substitute will be used.\rMissing fonts:\r  - Nope1\r"},
        {{"Known"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runs.size());
        for (const bool substitute : {false, true}) {
            auto* block = new TextBlock(scene_.get(), "T Block");
            for (const char* font : c.runs) {
                TextAttr attr;
                attr.Name = font;
                block->insertChar(block->charCount(), 'x', attr, true);
            }
            asked.clear();
            answers = {"#2"};  // Cancel
            EXPECT_EQ(D::reportMissingFonts(*block, nullptr, true, substitute),
                      c.question == nullptr);
            ASSERT_EQ(asked.size(), c.question != nullptr ? 1u : 0u);
            if (c.question != nullptr) {
                EXPECT_EQ(asked[0].text, c.question);
            }
            for (int k = 0; k < block->attrCount(); ++k) {
                const TextAttr& a = *block->attr(k);
                if (a.Name == "Known") continue;
                EXPECT_EQ(a.Name, substitute ? "Times New Roman" : std::string(a.Name));
                EXPECT_EQ(a.Index, substitute ? 0 : -1) << a.Name;
            }
            deleteSceneMember(block);
        }
    }
}

// Runs in one TrueType font share one loaded font with the union of their characters; the
// notice lists the loaded fonts that are not installed, bytes beyond ASCII as spaces.
TEST_F(TextDialogTest, OneLoadedFontPerFontAndTheNoticeOfMissingOnes) {
    font_service_test::OneFontFile fonts("DejaVu Sans",
                                         "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    auto* block = new TextBlock(scene_.get(), "T Block");
    for (const char code : {'b', 'a', 'c', 'a'}) {
        TextAttr attr;
        attr.Name = "DejaVu Sans";
        block->insertChar(block->charCount(), static_cast<uint8_t>(code), attr, true);
    }
    ASSERT_EQ(block->attrCount(), 4);
    D::loadBlockFonts(*block);
    ASSERT_EQ(block->fontCount(), 1);
    std::vector<uint32_t> codes(block->font(0)->charList.begin(), block->font(0)->charList.end());
    // "M" comes with every font: its width sets the font's em.
    EXPECT_EQ(codes, (std::vector<uint32_t>{'M', 'a', 'b', 'c'}));
    EXPECT_EQ(D::missingFontNotice(*block), "");

    block->font(0)->fontName = "Gon\xC3\xA9 Font";
    block->addFont(new velloran::Font())->fontName = "Nope2";
    const std::string notice = D::missingFontNotice(*block);
    const std::string tail = "\r\r\r\r\rMissing fonts: Gon   Font, Nope2";
    ASSERT_GE(notice.size(), tail.size());
    EXPECT_EQ(notice.substr(notice.size() - tail.size()), tail);
}

}  // namespace lumi_text_dialog_test
