// The swatch bin's cell: its frames and contents as painted, which drags it takes and how, the
// drops and double-clicks it hands to the swatch managers, the missing-maps badge and the bin
// scrolling of a drag that rests near the bin's edge.

#include "app/controls/lumi_swatch_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "materials/material_x.h"
#include "objects/object_x_style.h"
#include "platform/draw/canvas.h"
#include "project/libraries/lumi_light_style.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/lumi_object_style.h"
#include "project/libraries/lumi_preset_style.h"
#include "scene/light_x.h"
#include "tests/project/libraries/applied_recorder.h"
#include "tests/project/libraries/swatch_fixture.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/vl_event.h"

namespace lumi_swatch_control_test {

using Reports = std::vector<std::string>;
using Rings = std::vector<plat::Rgb>;

const plat::Rgb kBlack{0, 0, 0};
const plat::Rgb kRed{252, 0, 0};
const plat::Rgb kGreen{0, 252, 0};
const plat::Rgb kEmpty{109, 109, 109};
// Expected frame from the outer edge inwards: index 0 is the cell's outermost pixel and index 4
// the one beside the content. The order matters, as the frame test compares ring by ring.
const Rings kNormal{kBlack, {141, 141, 169}, {199, 199, 199}, {214, 214, 254}, kBlack};
// Expected for the primary selection and for the drag highlight alike, so a red frame alone does
// not tell which of the two was painted.
const Rings kRedRings{kBlack, kRed, kRed, kRed, kBlack};
const Rings kGreenRings{kBlack, kGreen, kGreen, kGreen, kBlack};

// Turns a colour into text such as "200,120,40", so that a failed comparison prints its numbers
// and a pixel can be checked against a plain string.
std::string rgb(plat::Rgb c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The five rings along the cell's left edge at mid height, and on its bottom edge.
Rings ringsOf(vlWindow* cell) {
    plat::Surface* s = paintedSurface(cell);
    Rings out;
    // A cell that could not be painted gives an empty list, so callers must check the size before
    // they index the rings.
    if (s == nullptr) return out;
    vlRect r;
    cell->clientRect(&r);
    for (int i = 0; i < 5; ++i) {
        // Both samples step inwards with i. On a 60 x 60 cell the left ones are (0..4, 30) and the
        // bottom ones (30, 59..55), and each pair must agree for the frame to be even.
        const plat::Rgb left = s->pixel(i, r.height() / 2);
        const plat::Rgb bottom = s->pixel(r.width() / 2, r.height() - 1 - i);
        EXPECT_EQ(rgb(left), rgb(bottom)) << "ring " << i;
        out.push_back(left);
    }
    return out;
}

// An opaque picture of one colour, four bytes to the pixel, so that whatever content pixel a test
// samples has a known value.
std::unique_ptr<ImageThumbnail> flat(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    auto t = std::make_unique<ImageThumbnail>(w, h);
    for (int i = 0; i < w * h; ++i) {
        uint8_t* p = t->pixels() + static_cast<size_t>(i) * 4;
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = 255;
    }
    return t;
}

// A material swatch whose maps cannot be found.
class MissingMapsStyle : public LumiMaterialStyle {
  public:
    using LumiMaterialStyle::LumiMaterialStyle;
    // The answer is forced here, so a test gets the missing-maps state without preparing texture
    // files.
    bool hasMissingImages() const override { return true; }
};

// An object style swatch whose maps cannot be found.
class MissingMapsObjectStyle : public LumiObjectStyle {
  public:
    using LumiObjectStyle::LumiObjectStyle;
    bool hasMissingImages() const override { return true; }
};

// A gradient editor: the presets' double-clicks and drops.
class PresetParent : public ReportingParent, public LumiSwatchPresetHost {
  public:
    using ReportingParent::ReportingParent;
    // Notes each call as "dragged->target". A null target and a target cell without a preset both
    // read as "none", which is how a double-click shows up in the list.
    void presetDropped(LumiSwatchControl* dragged, LumiSwatchControl* target) override {
        dropped.push_back(dragged->preset()->name() + "->" +
                          (target != nullptr && target->preset() != nullptr
                               ? target->preset()->name()
                               : std::string("none")));
    }
    Reports dropped;
};

class FakeScroller : public SwatchBinScroller {
  public:
    // This height sets the lower scroll limit that the drag test reckons with: 200 - 15 = 185.
    int visibleBinHeight() const override { return 200; }
    // Only notes the request and moves nothing, so the cells keep their places and later steps can
    // use the same coordinates.
    void scrollBinBy(int rows) override { scrolls.push_back(rows); }
    std::vector<int> scrolls;
};

// Gives each test the swatch managers' bins, a parent that logs the cells' notifications and a
// recorder in place of the selection style applier. Tests build their cells as locals, so these
// are gone before TearDown runs.
class SwatchControlTest : public ff_test::SwatchFixture {
  protected:
    void SetUp() override {
        // A fatal assertion returns only from the function it stands in. Without this wrapper a
        // failed base set-up would carry on into the lines below.
        ASSERT_NO_FATAL_FAILURE(SwatchFixture::SetUp());
        plat::resetInputState();
        // The applier is shared beyond this fixture, so the one in place is kept before the
        // recorder replaces it. TearDown must put it back, because applied_ dies with the fixture.
        kept_ = selectionStyleApplier();
        setSelectionStyleApplier(&applied_);
    }
    void TearDown() override {
        setSelectionStyleApplier(kept_);
        // The manager outlasts a single step of the test and may still name a record as being
        // edited; the pointer is cleared before the base fixture tears down.
        styleManagers().materials->editorRecord = nullptr;
        SwatchFixture::TearDown();
    }
    // Builds a 60 x 60 cell on a grid of 70 pixels: column 1 spans x 80 to 140 and gets command id
    // 101. The id depends on the column alone, so cells in one column share it. Note that insert
    // comes before acceptAny here, while the constructor takes them the other way round.
    std::unique_ptr<LumiSwatchControl> cell(int kind, int row, int column, bool insert = false,
                                            bool acceptAny = false) {
        auto c = std::make_unique<LumiSwatchControl>(
            &parent_, vlRect(10 + 70 * column, 10 + 70 * row, 70 + 70 * column, 70 + 70 * row),
            100 + column, kind, true, acceptAny, insert, true);
        c->setBinPosition(row, column);
        return c;
    }
    // Creates a material and its swatch record and places the record in the material manager's
    // list at the given cell. The thumbnail is set first, so the record arrives there with a
    // picture whose content pixels read 200,120,40.
    LumiStyle* material(const char* name, int row, int column) {
        auto* m = new MaterialX(&project(), name);
        auto* record = new LumiMaterialStyle(&project(), m, 1);
        record->setThumbnail(flat(50, 50, 200, 120, 40));
        return styleManagers().materials->list().place(record, row, column);
    }
    // A press at (x, y) and the release after a move to (x2, y2): a drag from a onto b.
    static void dragOnto(LumiSwatchControl& from, LumiSwatchControl& onto, bool alt = false) {
        vlEvent e = mouseAt(&from, 30, 30);
        e.alt = alt;
        from.onMouseDown(e);
        // A refusal returns from this helper alone, leaving out the drop and the release. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(onto.dragEnter(&from, e));
        onto.drop(&from, e);
        from.onMouseUp(e);
    }

    // Logs each notification as "id=value"; a click on the cell in column 0 reads "100=0".
    ReportingParent parent_{vlRect(0, 0, 400, 300)};
    ff_test::AppliedRecorder applied_;
    SelectionStyleApplier* kept_ = nullptr;
};

// Paints a new cell for each case, so no highlight carries over, while one record serves them all.
// The highlight is combined with the secondary selection because green and red can be told apart;
// with the primary one both would paint red.
TEST_F(SwatchControlTest, FrameShowsSelectionAndDragHighlight) {
    struct Case {
        const char* what;
        bool showSelection;
        int selection;  // 0 none, 1 primary, 2 secondary
        bool highlight;
        Rings rings;
    };
    const Case cases[] = {
        {"plain", true, 0, false, kNormal},
        {"primary", true, 1, false, kRedRings},
        {"secondary", true, 2, false, kGreenRings},
        {"primary, selection not shown", false, 1, false, kNormal},
        {"secondary wins over the highlight", true, 2, true, kGreenRings},
        {"drag highlight", true, 0, true, kRedRings},
    };
    LumiStyle* record = material("Gold", 0, 0);
    for (const Case& c : cases) {
        LumiSwatchControl ctl(&parent_, vlRect(0, 0, 60, 60), 5, LumiSwatchControl::kMaterial,
                              c.showSelection, true, false, false);
        ctl.setRecord(record, false);
        // The record keeps its selection from the case before, so it is cleared before this case's
        // state is set.
        record->deselect();
        if (c.selection == 1) record->select();
        if (c.selection == 2) record->selectInAddition();
        if (c.highlight) {
            LumiSwatchControl other(&parent_, vlRect(0, 0, 60, 60), 6, LumiSwatchControl::kMaterial,
                                    true, false, false, false);
            vlEvent e = mouseAt(&ctl, 1, 1);
            // The cell is filled, so the drag is taken only because the control was built to
            // accept any drop. With insert off it shows the red highlight and not the split
            // marker.
            ASSERT_TRUE(ctl.dragEnter(&other, e)) << c.what;
        }
        const Rings got = ringsOf(&ctl);
        // Fatal on purpose: the loop below indexes five rings, and an unpainted cell returns none.
        ASSERT_EQ(got.size(), 5u) << c.what;
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(rgb(got[i]), rgb(c.rings[i])) << c.what << " ring " << i;
    }
}

TEST_F(SwatchControlTest, ContentIsTheThumbnailThePresetOrTheEmptyGrey) {
    LumiSwatchControl ctl(&parent_, vlRect(0, 0, 60, 60), 5, LumiSwatchControl::kMaterial, true,
                          false, false, false);
    plat::Surface* s = paintedSurface(&ctl);
    ASSERT_NE(s, nullptr);
    // First, middle and last content pixel on the diagonal: five rings on each side of a 60 pixel
    // cell leave 5 to 54, exactly the 50 pixels of the test thumbnails.
    for (int p : {5, 30, 54})
        EXPECT_EQ(rgb(s->pixel(p, p)), rgb(kEmpty)) << p;

    LumiStyle* record = material("Gold", 0, 0);
    ctl.setRecord(record, true);
    EXPECT_STREQ(ctl.tooltipText(), "Gold");
    // Painted again, since the surface fetched before shows the cell without its record.
    s = paintedSurface(&ctl);
    for (int p : {5, 30, 54})
        EXPECT_EQ(rgb(s->pixel(p, p)), "200,120,40") << p;
    EXPECT_EQ(rgb(s->pixel(4, 30)), rgb(kBlack));  // the innermost ring is left alone

    LumiPresetStyle preset("Sunset", nullptr);
    preset.setThumbnail(flat(50, 50, 10, 20, 250));
    // The record is taken out first, so that the tooltip and picture checked next can come only
    // from the preset.
    ctl.setRecord(nullptr, false);
    ctl.setPreset(&preset, true);
    EXPECT_STREQ(ctl.tooltipText(), "Sunset");
    s = paintedSurface(&ctl);
    EXPECT_EQ(rgb(s->pixel(30, 30)), "10,20,250");
    // A preset is marked by a plain flag and not by the select calls of the other records. Ring 1
    // is checked because ring 0 is black in every state.
    preset.selected = true;
    EXPECT_EQ(rgb(ringsOf(&ctl)[1]), rgb(kRed));
}

// Runs one drag per row through enter and leave on a new target cell. The light swatch meets a
// cell with both options on, which shows that neither option lifts the check of the kind. An
// accepted drag shows the highlight or the split marker, not both, and an insertion onto the same
// record shows neither.
TEST_F(SwatchControlTest, DragsAreTakenByKindFillAndOptions) {
    LumiStyle* a = material("A", 0, 0);
    LumiStyle* b = material("B", 0, 1);
    struct Case {
        const char* what;
        int draggedKind;
        LumiStyle* dragged;
        LumiStyle* shown;  // none: an empty cell
        // In the order of the cell() helper, not of the constructor.
        bool insert, acceptAny;
        bool accepted, highlight, split;
    };
    const Case cases[] = {
        {"light over a material cell", LumiSwatchControl::kLight, nullptr, nullptr, true, true,
         false, false, false},
        {"into an empty cell", LumiSwatchControl::kMaterial, a, nullptr, false, false, true, true,
         false},
        {"over a filled cell", LumiSwatchControl::kMaterial, a, b, false, false, false, false,
         false},
        {"accept any drop", LumiSwatchControl::kMaterial, a, b, false, true, true, true, false},
        {"insert before another", LumiSwatchControl::kMaterial, a, b, true, false, true, false,
         true},
        {"insert onto itself", LumiSwatchControl::kMaterial, a, a, true, false, true, false, false},
    };
    for (const Case& c : cases) {
        auto source = cell(c.draggedKind, 1, 0);
        source->setRecord(c.dragged, false);
        auto target = cell(LumiSwatchControl::kMaterial, 0, 1, c.insert, c.acceptAny);
        target->setRecord(c.shown, false);
        // Taken before the drag enters, so that a refused drag can be shown to leave the painted
        // frame as it was.
        const Rings before = ringsOf(target.get());
        vlEvent e = mouseAt(target.get(), 30, 30);
        EXPECT_EQ(target->dragEnter(source.get(), e), c.accepted) << c.what;
        EXPECT_EQ(target->dragHighlight(), c.highlight) << c.what;
        EXPECT_EQ(target->splitMarker(), c.split) << c.what;
        if (!c.accepted) {
            EXPECT_EQ(ringsOf(target.get()), before) << c.what;
        }
        if (c.split) {
            // The left half shows an empty frame, the right half the thumbnail.
            plat::Surface* s = paintedSurface(target.get());
            // The sample points are the middles of the two halves of a 60 pixel cell: 15 lies in 0
            // to 29, 45 in 30 to 59.
            EXPECT_EQ(rgb(s->pixel(15, 30)), rgb(kEmpty)) << c.what;
            EXPECT_EQ(rgb(s->pixel(45, 30)), "200,120,40") << c.what;
        }
        // Sent after refused drags too; leaving must end with both marks off whatever the entry
        // did.
        target->dragLeave(source.get(), e);
        EXPECT_FALSE(target->dragHighlight() || target->splitMarker()) << c.what;
    }
}

// Follows a drop from the cell through to the manager's list, checking the order of the list, the
// stored bin positions and the selection. Both cells have insert on, as a filled cell without it
// would refuse the drag.
TEST_F(SwatchControlTest, DropsGoToTheManagerOfTheKind) {
    LumiMaterialManager& m = *styleManagers().materials;
    LumiStyle* a = material("A", 0, 0);
    LumiStyle* b = material("B", 0, 1);
    auto cellA = cell(LumiSwatchControl::kMaterial, 0, 0, true);
    cellA->setRecord(a, false);
    auto cellB = cell(LumiSwatchControl::kMaterial, 0, 1, true);
    cellB->setRecord(b, false);
    // B dropped on A takes A's cell; A moves one on.
    ASSERT_NO_FATAL_FAILURE(dragOnto(*cellB, *cellA));
    ASSERT_EQ(m.list().count(), 2);
    EXPECT_EQ(m.list().at(0), b);
    // Packs row and column into one number: row 0, column 1 gives 1. This stays unambiguous while
    // columns are below 10.
    EXPECT_EQ(b->row() * 10 + b->column(), 0);
    EXPECT_EQ(a->row() * 10 + a->column(), 1);
    EXPECT_EQ(b->selection(), LumiStyle::kNotSelected);
    EXPECT_EQ(a->selection(), LumiStyle::kPrimary);  // the target's record
    // No dragLeave was sent, so the drop itself has to take the marker away.
    EXPECT_FALSE(cellA->splitMarker());

    // A light swatch is refused by a material cell, and a drop of it changes nothing.
    auto light = cell(LumiSwatchControl::kLight, 2, 0);
    vlEvent e = mouseAt(light.get(), 30, 30);
    EXPECT_FALSE(cellA->dragEnter(light.get(), e));
    // Called although the entry was refused: drop may not rely on dragEnter having said yes.
    cellA->drop(light.get(), e);
    EXPECT_EQ(m.list().at(0), b);
    EXPECT_EQ(m.list().at(1), a);
}

TEST_F(SwatchControlTest, DoubleClickAppliesTheRecordWithTheAltState) {
    LumiObjectStyleManager& m = *styleManagers().objectStyles;
    auto* style = new ObjectXStyle(&project(), "Chrome", ObjectXStyle::kAllParts);
    LumiStyle* record = m.list().place(new LumiObjectStyle(&project(), style, true, 1), -2, -2);
    auto ctl = cell(LumiSwatchControl::kObjectStyle, 0, 0);
    ctl->setRecord(record, false);
    // Alt is held in the first round and not in the second, so the expected calls read "shared"
    // and then "own".
    for (bool alt : {true, false}) {
        vlEvent e = mouseAt(ctl.get(), 30, 30);
        e.alt = alt;
        // The press and release before the double-click must apply nothing; two rounds leave
        // exactly two calls in the recorder.
        ctl->onMouseDown(e);
        ctl->onMouseUp(e);
        ctl->onDoubleClick(e);
    }
    EXPECT_EQ(applied_.calls, (Reports{"style:Chrome:shared", "style:Chrome:own"}));

    // Presets go to the gradient editor that owns the cells.
    PresetParent editor(vlRect(0, 0, 300, 200));
    LumiPresetStyle warm("Warm", nullptr), cold("Cold", nullptr);
    LumiSwatchControl p1(&editor, vlRect(0, 0, 60, 60), 1, LumiSwatchControl::kGradientPreset, true,
                         true, false, false);
    LumiSwatchControl p2(&editor, vlRect(60, 0, 120, 60), 2, LumiSwatchControl::kGradientPreset,
                         true, true, false, false);
    p1.setPreset(&warm, false);
    p2.setPreset(&cold, false);
    vlEvent e = mouseAt(&p1, 30, 30);
    // Reaches the editor as a drop without a target and is logged as "Warm->none"; the drag after
    // it adds "Warm->Cold".
    p1.onDoubleClick(e);
    ASSERT_NO_FATAL_FAILURE(dragOnto(p1, p2));
    EXPECT_EQ(editor.dropped, (Reports{"Warm->none", "Warm->Cold"}));
    // An empty preset cell hands nothing over.
    LumiSwatchControl empty(&editor, vlRect(120, 0, 180, 60), 3, LumiSwatchControl::kGradientPreset,
                            true, true, false, false);
    vlEvent onEmpty = mouseAt(&empty, 30, 30);
    empty.onDoubleClick(onEmpty);
    EXPECT_EQ(editor.dropped.size(), 2u);
}

// Presses at the badge's right edge and 16 pixels above the cell's bottom: x 21 still hits the
// badge, x 22 is an ordinary click. The stubbed question then answers 1 for repair, 2 for delete
// or 3 for later, and the list, the record and the cell are checked against that answer.
TEST_F(SwatchControlTest, BadgePressAsksTheRepairQuestion) {
    struct Case {
        const char* what;
        int x;
        int answer;
        bool asked, stillListed;
    };
    const Case cases[] = {
        {"right of the badge", 22, 1, false, true},
        {"cancel", 21, 3, true, true},
        {"repair", 21, 1, true, true},
        {"delete", 21, 2, true, false},
    };
    LumiMaterialManager& m = *styleManagers().materials;
    for (const Case& c : cases) {
        // Each round starts with empty bins, so the count at the end is 1 or 0 for this round's
        // record alone.
        SwatchFixture::emptyBins();
        auto* mat = new MaterialX(&project(), (std::string("Lost ") + c.what).c_str());
        auto* record = new MissingMapsStyle(&project(), mat, 1);
        record->setThumbnail(flat(50, 50, 1, 2, 3));
        m.list().place(record, 0, 0);
        // A precondition: the thumbnail must be up to date now, or the later check could not tell
        // that the repair made it stale.
        ASSERT_FALSE(record->isThumbnailStale());
        Reports asked;
        // Installed anew in each round, because the handler refers to that round's case and its
        // list of questions.
        answerSwatchQuestions([&](const char* text, const char*, const char*, const char*) {
            asked.emplace_back(text);
            return c.answer;
        });
        auto ctl = cell(LumiSwatchControl::kMaterial, 0, 0);
        ctl->setRecord(record, false);
        // The parent lives through all the rounds, so the reports of the previous one are dropped
        // first.
        parent_.reports.clear();
        vlEvent e = mouseAt(ctl.get(), c.x, 60 - 16);
        ctl->onMouseDown(e);
        ctl->onMouseUp(e);
        // Fatal, because the text of the first question is read next.
        ASSERT_EQ(asked.size(), c.asked ? 1u : 0u) << c.what;
        if (c.asked) {
            EXPECT_EQ(asked[0],
                      "\rThis Material is missing one or more texture maps.\r\rDo you want to "
                      "Repair the problem, Delete the swatch, or deal with it later?");
            EXPECT_TRUE(parent_.reports.empty()) << c.what;  // the press was consumed
        } else {
            EXPECT_EQ(parent_.reports, Reports{"100=0"}) << c.what;  // an ordinary click
        }
        EXPECT_EQ(m.list().count(), c.stillListed ? 1 : 0) << c.what;
        if (c.stillListed) {
            // The record is looked at only while it is still listed; after a delete the pointer
            // may no longer be used. Among the listed cases only the repair leaves the thumbnail
            // stale.
            EXPECT_EQ(record->isThumbnailStale(), c.asked && c.answer == 1) << c.what;
        } else {
            // Deleting the swatch must also empty the cell that showed it, or the cell would keep
            // pointing at the removed record.
            EXPECT_EQ(ctl->record(), nullptr) << c.what;
        }
    }
}

// The same question for an object style, whose repair sets needsUpdate as well as making the
// thumbnail stale, and keeps the swatch in the list.
TEST_F(SwatchControlTest, ObjectStyleRepairMarksTheSwatchForUpdate) {
    LumiObjectStyleManager& m = *styleManagers().objectStyles;
    auto* style = new ObjectXStyle(&project(), "Rusty", ObjectXStyle::kAllParts);
    auto* record = new MissingMapsObjectStyle(&project(), style, true, 1);
    record->setThumbnail(flat(50, 50, 1, 2, 3));
    m.list().place(record, 0, 0);
    std::string asked;
    answerSwatchQuestions([&](const char* text, const char*, const char*, const char*) {
        asked = text;
        return 1;
    });
    auto ctl = cell(LumiSwatchControl::kObjectStyle, 0, 0);
    ctl->setRecord(record, false);
    // A point near the lower left corner, on the five pixel frame: the badge's area reaches over
    // it.
    vlEvent e = mouseAt(ctl.get(), 3, 59);
    // No release follows, so the question has to come from the press itself.
    ctl->onMouseDown(e);
    EXPECT_EQ(asked,
              "\rThis Object Style is missing one or more texture maps.\r\rDo you want to Repair "
              "the problem, Delete the swatch, or deal with it later?");
    EXPECT_TRUE(record->needsUpdate);
    EXPECT_TRUE(record->isThumbnailStale());
    EXPECT_EQ(m.list().count(), 1);
}

// Each step rests the drag at one height, and only two of them may scroll: y 15 in row 0 gives -1,
// and y 66 in row 2 gives 1. The others miss a limit by a pixel, come too soon or find no
// scroller.
TEST_F(SwatchControlTest, DragRestingNearTheEdgeScrollsTheBinAtMostEvery100Ms) {
    FakeScroller scroller;
    // The material cells find the scroller under this number. It is a local object, so it is taken
    // out again before the test ends.
    registerSwatchBinScroller(8, &scroller);
    auto top = cell(LumiSwatchControl::kMaterial, 0, 0);
    auto low = cell(LumiSwatchControl::kMaterial, 2, 0);
    auto dragged = cell(LumiSwatchControl::kMaterial, 1, 1);
    auto lightCell = cell(LumiSwatchControl::kLight, 0, 1);
    // A little over the 100 ms limit, so the next check is due; steps without this pause test the
    // limit itself.
    const auto wait = [] { std::this_thread::sleep_for(std::chrono::milliseconds(110)); };
    const auto over = [&](LumiSwatchControl& c, int y, LumiSwatchControl* from = nullptr) {
        vlEvent e = mouseAt(&c, 30, y);
        c.dragOver(from != nullptr ? from : dragged.get(), e, nullptr);
    };
    wait();
    over(*top, 15);
    over(*top, 15);  // too soon after the last check
    wait();
    over(*top, 16);  // not near the top
    wait();
    over(*low, 66);  // 66 + 2 x 60 >= 200 - 15
    wait();
    // One pixel short of the lower limit: 64 + 2 x 60 = 184, below 185.
    over(*low, 64);
    wait();
    over(*lightCell, 5, top.get());  // the light bin has no scroller registered
    registerSwatchBinScroller(8, nullptr);
    wait();
    // Near enough to the top to scroll, but the scroller has been taken out, so nothing may be
    // added to its list.
    over(*top, 5);
    EXPECT_EQ(scroller.scrolls, (std::vector<int>{-1, 1}));
}

// Only the second cell holds the record, so the search has to pass over an empty cell first. A
// position that no cell in the list has gives null.
TEST_F(SwatchControlTest, FindsCellsByRecordAndBinPosition) {
    LumiStyle* a = material("A", 0, 0);
    auto c0 = cell(LumiSwatchControl::kMaterial, 0, 0);
    auto c1 = cell(LumiSwatchControl::kMaterial, 0, 1);
    c1->setRecord(a, false);
    const std::vector<LumiSwatchControl*> list{c0.get(), c1.get()};
    EXPECT_EQ(LumiSwatchControl::findByRecord(list, a), c1.get());
    EXPECT_EQ(LumiSwatchControl::findByBinPosition(list, 0, 1), c1.get());
    EXPECT_EQ(LumiSwatchControl::findByBinPosition(list, 1, 0), nullptr);
    // What a drag carries: the cell as the managers read it.
    const auto* state = static_cast<const SwatchControlState*>(c1->dragPayload());
    EXPECT_EQ(state->record, a);
    EXPECT_EQ(state->kind, LumiSwatchControl::kMaterial);
    EXPECT_EQ(state->column, 1);
    EXPECT_EQ(state->commandId, 101);
    // A cell that goes while its payload is the current one takes it along.
    vlEvent e = mouseAt(c1.get(), 30, 30);
    // The double-click makes this cell's payload the current one, which the destruction below
    // depends on.
    c1->onDoubleClick(e);
    EXPECT_EQ(currentDragPayload(), c1->dragPayload());
    // Destroying the cell must clear the current payload, or it would point into freed memory. The
    // list above still holds the cell's address, so it must not be searched after this.
    c1.reset();
    EXPECT_EQ(currentDragPayload(), nullptr);
}

}  // namespace lumi_swatch_control_test
