#include "platform/menu/mdi_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/menu/test_frame.h"

namespace {

using namespace plat;

struct Box {
    int x, y, w, h;
    bool operator==(const Box&) const = default;
};

void PrintTo(const Box& b, std::ostream* os) {
    *os << "(" << b.x << "," << b.y << " " << b.w << "x" << b.h << ")";
}

Box box(Window w) {
    Box b{};
    windowBounds(w, &b.x, &b.y, &b.w, &b.h);
    return b;
}

// The window menu's items as "id text" with a '*' for a check mark; separators as "-".
std::vector<std::string> listing(Menu m) {
    std::vector<std::string> out;
    for (const MenuItem& item : menuItems(m)) {
        if (item.flags & mf::kSeparator) {
            out.push_back("-");
            continue;
        }
        out.push_back(std::to_string(item.id) + " " + item.text +
                      ((item.flags & mf::kChecked) ? " *" : ""));
    }
    return out;
}

class MdiClientTest : public ::testing::Test {
  protected:
    TestFrame f;
};

TEST_F(MdiClientTest, TheWindowMenuListsTheDocumentsAndChecksTheActiveOne) {
    EXPECT_EQ(listing(f.windowMenu), std::vector<std::string>{"41 &About"});
    const Window a = f.document("alpha");
    const Window b = f.document("beta");
    EXPECT_EQ(mdiActiveChild(f.client), b);
    EXPECT_EQ(focusWindow(), b);
    EXPECT_EQ(listing(f.windowMenu),
              (std::vector<std::string>{"41 &About", "-", "51 &1 alpha", "52 &2 beta *"}));
    // Choosing a document from the menu activates it.
    sendMessage(f.frame, msg::kCommand, 51, 0);
    EXPECT_EQ(mdiActiveChild(f.client), a);
    EXPECT_EQ(listing(f.windowMenu),
              (std::vector<std::string>{"41 &About", "-", "51 &1 alpha *", "52 &2 beta"}));
    // A title changed without a word shows when the menu opens.
    setWindowTitle(b, "gamma");
    TestFrame::altKey('W');
    EXPECT_EQ(menuItemText(f.windowMenu, 52, 0), "&2 gamma");
    TestFrame::key(key::kEscape);
    TestFrame::key(key::kEscape);
    // Closing the active one activates the next and renumbers the list.
    sendMessage(a, msg::kClose, 0, 0);
    EXPECT_FALSE(isWindow(a));
    EXPECT_EQ(mdiActiveChild(f.client), b);
    EXPECT_EQ(listing(f.windowMenu), (std::vector<std::string>{"41 &About", "-", "51 &1 gamma *"}));
    // A document destroyed without the client's help leaves the list all the same.
    destroyWindow(b);
    EXPECT_TRUE(mdiChildren(f.client).empty());
    EXPECT_EQ(listing(f.windowMenu), std::vector<std::string>{"41 &About"});
}

TEST_F(MdiClientTest, ADocumentChosenByMouseFromTheWindowMenuBecomesActive) {
    const Window a = f.document("one");
    f.document("two");
    f.clickBarThenItem(2, 2);  // About, separator, then the first document
    EXPECT_EQ(mdiActiveChild(f.client), a);
    EXPECT_EQ(f.commands, std::vector<int>{51});
}

// A click or the focus in a window inside a document makes that document the active one, raised
// and checked in the window menu, while the focus stays in the window.
TEST_F(MdiClientTest, TheDocumentHoldingAClickedWindowBecomesActive) {
    const Window a = f.document("alpha");
    const Window b = f.document("beta");
    CreateParams p;
    p.className = "testDoc";
    p.parent = a;
    p.style = ws::kChild | ws::kVisible;
    p.width = 20;
    p.height = 10;
    const Window inner = createWindow(p);
    setFocus(inner);
    ASSERT_EQ(mdiActiveChild(f.client), b);
    EXPECT_TRUE(mdiActivateHolder(inner));
    EXPECT_EQ(mdiActiveChild(f.client), a);
    EXPECT_EQ(focusWindow(), inner);
    EXPECT_EQ(listing(f.windowMenu),
              (std::vector<std::string>{"41 &About", "-", "51 &1 alpha *", "52 &2 beta"}));
    // Already active, or outside every document: nothing changes.
    EXPECT_TRUE(mdiActivateHolder(a));
    EXPECT_FALSE(mdiActivateHolder(f.frame));
    EXPECT_FALSE(mdiActivateHolder(f.client));
    EXPECT_EQ(mdiActiveChild(f.client), a);
    EXPECT_TRUE(mdiActivateHolder(b));
    EXPECT_EQ(mdiActiveChild(f.client), b);
}

TEST_F(MdiClientTest, MaximisedDocumentsFillTheClientAndHandTheStateOn) {
    const Window a = f.document("a", 10, 20, 200, 150);
    const Window b = f.document("b", 30, 40, 220, 160);
    const Box client = box(f.client);
    const std::vector<MenuItem> barBefore = menuItems(f.bar);
    mdiMaximize(f.client, a);
    bool maximized = false;
    EXPECT_EQ(mdiActiveChild(f.client, &maximized), a);
    EXPECT_TRUE(maximized);
    EXPECT_EQ(box(a), (Box{0, 0, client.w, client.h}));
    // The bar keeps its items and place: no menu of the document joins it.
    EXPECT_EQ(menuItemCount(f.bar), static_cast<int>(barBefore.size()));
    EXPECT_EQ(box(menuBarWindow(f.frame)).y, 0);
    // Activating another document maximises it and gives the first its place back.
    mdiActivate(f.client, b);
    EXPECT_TRUE(mdiIsMaximized(b));
    EXPECT_FALSE(mdiIsMaximized(a));
    EXPECT_EQ(box(a), (Box{10, 20, 200, 150}));
    EXPECT_EQ(box(b), (Box{0, 0, client.w, client.h}));
    // A new document arrives maximised too; the frame's new size reaches it.
    const Window c = f.document("c", 5, 5, 100, 100);
    EXPECT_TRUE(mdiIsMaximized(c));
    EXPECT_EQ(box(b), (Box{30, 40, 220, 160}));
    moveWindow(f.frame, 40, 30, 700, 500);
    EXPECT_EQ(box(c), (Box{0, 0, 700, 500 - kMenuBarHeight}));
    mdiRestore(f.client, c);
    EXPECT_EQ(box(c), (Box{5, 5, 100, 100}));
    EXPECT_FALSE(mdiIsMaximized(c));
}

// A window that keeps to a size of its own (as a rendered picture's does), whatever it is given.
int64_t pictureProc(Window w, uint32_t message, uint64_t wParam, int64_t lParam) {
    if (message == msg::kSize && (pointX(lParam) != 120 || pointY(lParam) != 90)) {
        int x = 0, y = 0;
        windowBounds(w, &x, &y, nullptr, nullptr);
        moveWindow(w, x, y, 120, 90);
        return 0;
    }
    return defMdiChildProc(w, message, wParam, lParam);
}

// A document that holds itself smaller than the client cannot take the maximised state: made in
// front of a maximised document (by a window of its own or through the client) and activated (by
// a click in it, or from the menu), it keeps its place, and the maximised one stays; next in line
// when the maximised one closes, it keeps its place and is not maximised. It was moved to the
// client's corner, from under the click that activated it before the click's release, marked
// maximised though it did not fill the client, and the maximised document was given its own
// place back.
TEST_F(MdiClientTest, ADocumentHeldSmallerThanTheClientKeepsItsPlaceAndTheMaximisedOneStays) {
    registerWindowClass("testPicture", pictureProc, false);
    enum class Way { click, menu, madeThroughTheClient, maximisedOneClosed };
    struct Case {
        const char* what;
        Way way;
    };
    const Case cases[] = {
        {"a click in it", Way::click},
        {"the Window menu", Way::menu},
        {"made through the client", Way::madeThroughTheClient},
        {"the maximised one closed", Way::maximisedOneClosed},
    };
    const Box held{40, 30, 120, 90};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Window a = f.document("a", 10, 20, 200, 150);
        mdiMaximize(f.client, a);
        const Box client = box(f.client);
        CreateParams p;
        p.className = "testPicture";
        p.title = "picture";
        p.parent = f.client;
        p.style = ws::kChild | ws::kVisible;
        p.x = held.x;
        p.y = held.y;
        p.width = held.w;
        p.height = held.h;
        const Window picture =
            c.way == Way::madeThroughTheClient ? createMdiChild(f.client, p) : createWindow(p);
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(mdiChildren(f.client), (std::vector<Window>{a, picture}));
        if (c.way == Way::click) {
            EXPECT_TRUE(mdiActivateHolder(picture));
        }
        if (c.way == Way::menu) mdiActivate(f.client, picture);
        if (c.way == Way::maximisedOneClosed) {
            ASSERT_EQ(mdiActiveChild(f.client), a);
            sendMessage(a, msg::kClose, 0, 0);
            ASSERT_FALSE(isWindow(a));
        }
        EXPECT_EQ(mdiActiveChild(f.client), picture);
        EXPECT_EQ(box(picture), held);
        EXPECT_FALSE(mdiIsMaximized(picture));
        if (c.way != Way::maximisedOneClosed) {
            EXPECT_TRUE(mdiIsMaximized(a));
            EXPECT_EQ(box(a), (Box{0, 0, client.w, client.h}));
            // Back to the maximised document, which stays as it is.
            mdiActivate(f.client, a);
            EXPECT_EQ(mdiActiveChild(f.client), a);
            EXPECT_EQ(box(a), (Box{0, 0, client.w, client.h}));
            EXPECT_EQ(box(picture), held);
            destroyWindow(a);
        }
        destroyWindow(picture);
        EXPECT_TRUE(mdiChildren(f.client).empty());
    }
    unregisterWindowClass("testPicture");
}

TEST_F(MdiClientTest, CascadePlacesEachDocumentOneStepBelowAndRightOfTheOneBefore) {
    const Window a = f.document("a", 300, 300, 50, 50);
    const Window b = f.document("b", 0, 200, 50, 50);
    const Window c = f.document("c", 100, 0, 50, 50);
    mdiMaximize(f.client, b);
    mdiCascade(f.client);
    EXPECT_FALSE(mdiIsMaximized(b));
    const Box ba = box(a), bb = box(b), bc = box(c);
    EXPECT_EQ((std::vector<int>{ba.x, ba.y, bb.x, bb.y, bc.x, bc.y}),
              (std::vector<int>{0, 0, 24, 24, 48, 48}));
    const Box client = box(f.client);
    for (const Box& x : {ba, bb, bc}) {
        EXPECT_EQ(x.w, ba.w);
        EXPECT_EQ(x.h, ba.h);
        EXPECT_LE(x.x + x.w, client.w);
        EXPECT_LE(x.y + x.h, client.h);
    }
    // New documents go on where the cascade stopped.
    EXPECT_EQ(box(f.document("d", kMdiDefaultPosition, kMdiDefaultPosition, 50, 50)).x, 72);
}

TEST_F(MdiClientTest, TilingCoversTheClientWithoutOverlapsForAnyCount) {
    for (bool horizontal : {false, true}) {
        std::vector<Window> docs;
        for (int n = 1; n <= 7; ++n) {
            SCOPED_TRACE(testing::Message() << "horizontal " << horizontal << ", " << n);
            docs.push_back(f.document("d" + std::to_string(n)));
            mdiTile(f.client, horizontal);
            const Box client = box(f.client);
            long area = 0;
            for (size_t i = 0; i < docs.size(); ++i) {
                const Box bi = box(docs[i]);
                area += long(bi.w) * bi.h;
                EXPECT_GE(bi.x, 0);
                EXPECT_GE(bi.y, 0);
                EXPECT_LE(bi.x + bi.w, client.w);
                EXPECT_LE(bi.y + bi.h, client.h);
                for (size_t j = 0; j < i; ++j) {
                    const Box bj = box(docs[j]);
                    const bool apart = bi.x + bi.w <= bj.x || bj.x + bj.w <= bi.x ||
                                       bi.y + bi.h <= bj.y || bj.y + bj.h <= bi.y;
                    EXPECT_TRUE(apart) << i << " overlaps " << j;
                }
            }
            EXPECT_EQ(area, long(client.w) * client.h);
        }
        if (!horizontal) {
            // Two vertical tiles stand side by side, two horizontal ones one above the other.
            for (size_t i = 2; i < docs.size(); ++i)
                mdiDestroy(f.client, docs[i]);
            mdiTile(f.client, false);
            EXPECT_EQ(box(docs[0]).y, box(docs[1]).y);
            mdiTile(f.client, true);
            EXPECT_EQ(box(docs[0]).x, box(docs[1]).x);
            mdiDestroy(f.client, docs[0]);
            mdiDestroy(f.client, docs[1]);
        }
    }
}

TEST_F(MdiClientTest, MinimisedDocumentsLineUpAlongTheBottomAndRestore) {
    const Window a = f.document("a", 10, 10, 200, 100);
    const Window b = f.document("b", 20, 20, 200, 100);
    const Window c = f.document("c", 30, 30, 200, 100);
    mdiMinimize(f.client, a);
    mdiMinimize(f.client, c);
    const Box client = box(f.client);
    EXPECT_EQ(box(a), (Box{0, client.h - 24, 160, 24}));
    EXPECT_EQ(box(c), (Box{160, client.h - 24, 160, 24}));
    mdiRestore(f.client, a);
    EXPECT_EQ(box(a), (Box{10, 10, 200, 100}));
    mdiArrange(f.client);
    EXPECT_EQ(box(c), (Box{0, client.h - 24, 160, 24}));
    // Tiling leaves the bottom row to the minimised ones.
    mdiTile(f.client, true);
    EXPECT_LE(box(a).y + box(a).h, client.h - 24);
    EXPECT_LE(box(b).y + box(b).h, client.h - 24);
    // Choosing a minimised document from the menu restores it.
    sendMessage(f.frame, msg::kCommand, 53, 0);
    EXPECT_FALSE(mdiIsMinimized(c));
    EXPECT_EQ(box(c), (Box{30, 30, 200, 100}));
}

TEST_F(MdiClientTest, NextAndPreviousWalkTheDocumentsRound) {
    const Window a = f.document("a");
    const Window b = f.document("b");
    const Window c = f.document("c");
    mdiNext(f.client, false);
    EXPECT_EQ(mdiActiveChild(f.client), a);
    mdiNext(f.client, true);
    EXPECT_EQ(mdiActiveChild(f.client), c);
    mdiNext(f.client, true);
    EXPECT_EQ(mdiActiveChild(f.client), b);
    // The frame hands its focus to the active document.
    setFocus(f.frame);
    EXPECT_EQ(focusWindow(), b);
}

TEST_F(MdiClientTest, AChildWindowMadeInTheClientByOtherMeansJoinsTheDocuments) {
    const Window a = f.document("made here");
    CreateParams p;
    p.className = "testDoc";
    p.title = "made elsewhere";
    p.parent = f.client;
    p.style = ws::kChild | ws::kVisible;
    p.width = 100;
    p.height = 80;
    const Window b = createWindow(p);
    EXPECT_EQ(mdiChildren(f.client), (std::vector<Window>{a, b}));
    mdiRefreshWindowMenu(f.client);
    EXPECT_EQ(
        listing(f.windowMenu),
        (std::vector<std::string>{"41 &About", "-", "51 &1 made here *", "52 &2 made elsewhere"}));
    mdiMaximize(f.client, b);
    EXPECT_EQ(mdiActiveChild(f.client), b);
    const Box client = box(f.client);
    EXPECT_EQ(box(b), (Box{0, 0, client.w, client.h}));
}

}  // namespace
