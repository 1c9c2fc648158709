// The value controls that tell the timeline an edit began and ended, the swatch bins' drop pane,
// the animation group pane and the tab page that owns its captions and fills.

#include "app/controls/lumi_timeline_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/lumi_direction_control.h"
#include "app/controls/lumi_swatch_control.h"
#include "platform/window/native_window.h"
#include "tests/support/started_program.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/controls/vl_popup_menu.h"
#include "toolkit/vl_event.h"

namespace lumi_timeline_controls_test {

using Reports = std::vector<std::string>;

// The timeline as the controls see it: its calls go into the same list as the reports.
class RecordingTimeline : public TimelineControlEdits {
  public:
    // The log is borrowed and must outlive this object. Sharing one list with the control reports
    // is what makes the order of edit calls against value reports testable.
    explicit RecordingTimeline(Reports* log) : log_(log) {}
    void beginControlDrag() override { log_->push_back("begin"); }
    void syncFrameToSelectedSegment() override { log_->push_back("sync"); }
    void endControlDrag() override { log_->push_back("end"); }

  private:
    Reports* log_;
};

class TimelineControlsTest : public ::testing::Test {
  protected:
    // Clears leftover mouse and key state before each test, then installs the recording timeline.
    // A test that wants the plain controls takes it out again itself.
    void SetUp() override {
        started_program::start();
        plat::resetInputState();
        setTimelineControlEdits(&timeline_);
    }
    // Both settings are global and outlast the fixture: timeline_ dies with the test, so its
    // pointer has to be taken out here, and a hook left in place would act on popups of later
    // tests.
    void TearDown() override {
        setTimelineControlEdits(nullptr);
        setPopupMenuHook(nullptr);
    }
    // Press at from, move in steps to to, release there.
    static void pressDragRelease(vlControl& c, vlPoint from, vlPoint to) {
        // One event object serves the whole gesture. Its point is moved on in place, so the
        // release below happens at the last drag position, not at the press.
        vlEvent e = mouseAt(&c, from.x(), from.y());
        c.onMouseDown(e);
        for (int i = 1; i <= 4; ++i) {
            // Multiplying before dividing lands the fourth step exactly on the target: for the
            // slider 20 + 70 * 4 / 4 = 90.
            e.point.set(from.x() + (to.x() - from.x()) * i / 4,
                        from.y() + (to.y() - from.y()) * i / 4);
            c.onMouseMove(e);
        }
        c.onMouseUp(e);
    }

    // Has to be declared before timeline_, whose initializer takes the address of this member's
    // report list.
    ReportingParent parent_{vlRect(0, 0, 400, 300)};
    RecordingTimeline timeline_{&parent_.reports};
};

// Runs the same gesture over six control types and checks the shape of the log rather than exact
// values: one begin, directly followed by a sync, and one end as the very last entry.
TEST_F(TimelineControlsTest, PressDragReleaseBeginsAndEndsOneEdit) {
    struct Case {
        const char* what;
        // A factory instead of a finished control, because the parent belongs to the fixture and
        // each control should live for just one round of the loop.
        std::function<std::unique_ptr<vlControl>(vlWindow*)> make;
        vlPoint from, to;
    };
    const Case cases[] = {
        {"slider",
         [](vlWindow* p) {
             // Every control in the table gets command id 7, so one expected text, starting with
             // "7=", fits all rows.
             return std::make_unique<LumiSliderControl>("Size", vlRect(0, 0, 142, 28), p, 7, 0.0,
                                                        100.0, 20.0, 0, 0, false, false, 50.0,
                                                        false, false, 0, false, false);
         },
         {20, 20},
         {90, 20}},
        {"check box",
         [](vlWindow* p) {
             return std::make_unique<LumiCheckboxControl>(vlRect(0, 0, 90, 16), p, "Loop", 7, true,
                                                          false, nullptr, false);
         },
         {5, 8},
         {6, 8}},
        {"direction knob",
         [](vlWindow* p) {
             return std::make_unique<LumiDirectionKnobControl>("Wind", vlRect(0, 0, 135, 40), p, 7,
                                                               30.0, 0.0, false, false, false);
         },
         {20, 5},
         {35, 20}},
        {"rotation",
         [](vlWindow* p) {
             return std::make_unique<LumiRotationControl>("Turn", vlRect(0, 0, 140, 160), p, 7, 0.0,
                                                          0.0, 0.0, 20, false);
         },
         {70, 70},
         {100, 90}},
        {"scale",
         [](vlWindow* p) {
             return std::make_unique<LumiScaleControl>("Size", vlRect(0, 0, 120, 100), p, 7, 1.0,
                                                       1.0, 1.0, false);
         },
         {60, 50},
         {80, 30}},
        {"direction",
         [](vlWindow* p) {
             return std::make_unique<LumiDirectionControl>("Light", vlRect(0, 0, 60, 60), p, 7,
                                                           30.0, 40.0, true);
         },
         {30, 20},
         {40, 30}},
    };
    for (const Case& c : cases) {
        // Emptied before the control is made, so a report sent during construction would count as
        // part of the log too.
        parent_.reports.clear();
        std::unique_ptr<vlControl> ctl = c.make(&parent_);
        pressDragRelease(*ctl, c.from, c.to);
        const Reports& log = parent_.reports;
        std::string all;
        for (const std::string& r : log)
            all += r + " ";
        // Values are reported from "change begins" on (at the press, or for a check box at the
        // release, as the bases do); the timeline's edit spans the whole gesture.
        Reports values;
        // Takes the timeline's three words out; what remains are the "id=value" texts of the
        // control itself.
        for (const std::string& r : log)
            if (r != "begin" && r != "sync" && r != "end") values.push_back(r);
        // Has to be an ASSERT: the next line reads values[0], which an empty list does not have.
        ASSERT_FALSE(values.empty()) << c.what << " reported no value: " << all;
        // -12345 is the value of vlControl::kChangeBegins, the notice that a change is about to be
        // made; it has to come before the first real value.
        EXPECT_EQ(values[0], "7=-12345") << c.what << ": " << all;
        const auto begin = std::find(log.begin(), log.end(), "begin");
        ASSERT_NE(begin, log.end()) << c.what << ": " << all;
        // Guards the dereference below for the case that "begin" is the last entry.
        ASSERT_NE(begin + 1, log.end()) << c.what;
        EXPECT_EQ(*(begin + 1), "sync") << c.what << ": " << all;
        // Being last means that the final value is reported while the edit is still open.
        EXPECT_EQ(log.back(), "end") << c.what << ": " << all;
        EXPECT_EQ(std::count(log.begin(), log.end(), "begin"), 1) << c.what;
        EXPECT_EQ(std::count(log.begin(), log.end(), "end"), 1) << c.what;
    }
}

// Puts the derived slider and a plain vlSlider with identical arguments through the same drag.
// With no timeline installed, their reports and end values have to match exactly.
TEST_F(TimelineControlsTest, WithoutTimelineTheControlsBehaveAsTheirBases) {
    setTimelineControlEdits(nullptr);
    LumiSliderControl s("Size", vlRect(0, 0, 142, 28), &parent_, 7, 0.0, 100.0, 20.0, 0, 0, false,
                        false, 50.0, false, false, 0, false, false);
    vlSlider plain("Size", vlRect(0, 0, 142, 28), &parent_, 7, 0.0, 100.0, 20.0, 0, 0, false, false,
                   50.0, false, false, 0, false, false);
    pressDragRelease(s, {20, 20}, {90, 20});
    // A copy, not a reference: both sliders report into the same parent list, which is cleared
    // before the second drag.
    const Reports lumi = parent_.reports;
    parent_.reports.clear();
    pressDragRelease(plain, {20, 20}, {90, 20});
    EXPECT_EQ(lumi, parent_.reports);
    EXPECT_DOUBLE_EQ(s.currentValue(), plain.currentValue());
}

// Comparing the whole list shows three things at once: the frame is synced once, no begin or end
// is sent, and a dismissed popup reports no value.
TEST_F(TimelineControlsTest, MenuMovesTheFrameButTakesNoPartInTheEdit) {
    LumiMenuControl m(vlRect(0, 0, 110, 16), &parent_, 9, false, false, false, nullptr, true);
    m.addItem("Linear", 1);
    m.addItem("Ease", 2);
    m.selectIndex(0);
    // The popup closes at once with no choice.
    setPopupMenuHook([](vlPopupMenuTracker& t) {
        // The popup's window is reached through the tracker handed to the hook, so the Escape key
        // is posted from in here rather than before the click.
        plat::postMessage(t.panelWindow(0), plat::msg::kKeyDown, plat::key::kEscape, 1);
    });
    vlEvent e = mouseAt(&m, 5, 5);
    m.onMouseDown(e);
    m.onMouseUp(e);
    EXPECT_EQ(parent_.reports, Reports{"sync"});
}

// A swatch cell of a kind at a bin row.
std::unique_ptr<LumiSwatchControl> swatch(vlWindow* parent, int kind, int row) {
    auto c = std::make_unique<LumiSwatchControl>(parent, vlRect(0, 0, 60, 60), 50, kind, true,
                                                 false, false, false);
    // The row tells where the swatch lives: 0 and up is a place in the bin, -1 stands for a swatch
    // outside it.
    c->setBinPosition(row, 0);
    return c;
}

TEST_F(TimelineControlsTest, PaneTakesDropsOfItsKindOnly) {
    struct Case {
        const char* what;
        int paneKind, draggedKind, row;
        bool entered, dropped;
        Reports reports;
    };
    // The pane has id 3 and reports 1 for a swatch from the bin, 2 for one from outside. The last
    // row shows that entering and dropping are separate answers: a light pane lets a light enter
    // but refuses the drop and reports nothing.
    const Case cases[] = {
        {"material from the bin", 1, 1, 0, true, true, {"3=1"}},
        {"material from outside the bin", 1, 1, -1, true, true, {"3=2"}},
        {"object style", 3, 3, 2, true, true, {"3=1"}},
        {"light onto the material pane", 1, 5, 0, false, false, {}},
        {"light onto a light pane", 5, 5, 0, true, false, {}},
    };
    for (const Case& c : cases) {
        parent_.reports.clear();
        LumiPane pane(vlRect(0, 0, 300, 200), &parent_, 3, c.paneKind);
        EXPECT_FALSE(pane.canDrag());
        auto dragged = swatch(&parent_, c.draggedKind, c.row);
        // Cleared a second time so that only what the drag and drop cause is compared, not
        // anything sent while the pane and the swatch were made.
        parent_.reports.clear();
        vlEvent e = mouseAt(&pane, 100, 100);
        EXPECT_EQ(pane.dragEnter(dragged.get(), e), c.entered) << c.what;
        EXPECT_EQ(pane.drop(dragged.get(), e), c.dropped) << c.what;
        EXPECT_EQ(parent_.reports, c.reports) << c.what;
    }
}

// The slider's parent is the group, yet its report arrives at parent_ with the slider's own id 7,
// so the group passes commands on unchanged.
TEST_F(TimelineControlsTest, AnimPaneHandsCommandsToThePanel) {
    LumiAnimPane group(vlRect(0, 0, 200, 100), &parent_);
    EXPECT_EQ(group.className(), "LumiAnimPane");
    LumiSliderControl s("Size", vlRect(0, 0, 142, 28), &group, 7, 0.0, 100.0, 20.0, 0, 0, false,
                        false, 50.0, false, false, 0, false, false);
    // With the timeline installed, its calls would go into the same list and could take the place
    // at index 0.
    setTimelineControlEdits(nullptr);
    vlEvent e = mouseAt(&s, 20, 20);
    s.onMouseDown(e);
    s.onMouseUp(e);
    ASSERT_FALSE(parent_.reports.empty());
    EXPECT_EQ(parent_.reports[0], "7=-12345");
}

TEST_F(TimelineControlsTest, TabPageDeletesWhatItMadeAndNothingElse) {
    ReportingParent host(vlRect(0, 0, 300, 200));
    // Made with new because the deletion is the step under test; host must still be alive at that
    // point so its children can be counted afterwards.
    auto* page = new LumiTabBase(vlRect(0, 0, 300, 200), &host);
    EXPECT_EQ(page->className(), "LumiTabBase");
    // Shares the host and the type of the page's own fill but is made by the test. If the page
    // deleted by parent or by type, this one would go as well.
    vlFill other(vlRect(0, 0, 10, 10), &host, vlColor(3), false);
    const vlColor grey(1);
    for (const char* text : {"Depth", "Bevel"})
        page->addCaption(vlRect(0, 0, 60, 15), &host, text, 0, 1, &grey, false, 0, 0, nullptr, 0);
    page->addFill(vlRect(0, 20, 60, 22), &host, grey);
    EXPECT_EQ(page->captions().size(), 2u);
    EXPECT_EQ(page->fills().size(), 1u);
    // Five children: the page, other, two captions and one fill. Captions and fill hang under the
    // host, not under the page, so the page has to remember which ones are its own.
    EXPECT_EQ(host.children().size(), 5u);
    delete page;
    ASSERT_EQ(host.children().size(), 1u);
    EXPECT_EQ(host.children()[0], &other);
}

}  // namespace lumi_timeline_controls_test
