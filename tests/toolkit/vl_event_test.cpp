#include "toolkit/vl_event.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/menu/mdi_client.h"
#include "platform/window/native_window.h"
#include "tests/toolkit/vl_test_support.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_window.h"

namespace vl_event_test {

// A frame with a document area, as the application makes them, and two documents in it, each
// with a view that took the keys, so that each document remembers its view.
struct Documents {
    struct Document {
        std::unique_ptr<RecordingWindow> window, view;
        plat::Window handle = nullptr, viewHandle = nullptr;
    };
    std::unique_ptr<RecordingWindow> frame;
    plat::Window client = nullptr;
    Document documents[2];

    Documents() : frame(std::make_unique<RecordingWindow>(vlRect(0, 0, 400, 300), nullptr)) {
        EXPECT_EQ(frame->create(), 0);
        client = plat::createMdiClient(frame->handle(), nullptr, 100, 3244);
        EXPECT_NE(client, nullptr);
        setAppWindows(frame->handle(), client, nullptr);
        for (Document& d : documents) {
            d.window =
                std::make_unique<RecordingWindow>(vlRect(0, 0, 200, 150), nullptr, false, true);
            EXPECT_EQ(d.window->create(), 0);
            d.view = std::make_unique<RecordingWindow>(vlRect(5, 5, 100, 100), d.window.get());
            EXPECT_EQ(d.view->create(), 0);
            d.handle = d.window->handle();
            d.viewHandle = d.view->handle();
            plat::setFocus(d.viewHandle);
        }
    }
    ~Documents() {
        setAppWindows(nullptr, nullptr, nullptr);
        for (Document& d : documents) {
            d.view.reset();
            d.window.reset();
        }
        frame.reset();
        plat::Message m;
        while (plat::peekMessage(&m, true)) {
        }
    }
};

// However the windows go — a document closed in the document area, the document area forgotten
// or destroyed before its documents (the program's end), the frame destroyed around them, a
// view destroyed in a document that stays — no document's remembered keys name a window that is
// gone. A document destroyed once the document area was gone kept its entry, and a destroyed
// view stayed the window its document's keys went back to.
TEST(DocumentKeysTest, NoDocumentRemembersAWindowThatIsGone) {
    const struct {
        const char* name;
        std::function<void(Documents&)> destroy;
        bool documentsGo;  // else only the views
    } cases[] = {
        {"each document closed",
         [](Documents& s) {
             for (auto& d : s.documents)
                 d.window.reset();
         },
         true},
        {"the document area forgotten first",
         [](Documents& s) {
             setAppWindows(s.frame->handle(), nullptr, nullptr);
             for (auto& d : s.documents)
                 d.window.reset();
         },
         true},
        {"the document area destroyed first", [](Documents& s) { plat::destroyWindow(s.client); },
         true},
        {"the frame destroyed", [](Documents& s) { s.frame.reset(); }, true},
        {"the views destroyed",
         [](Documents& s) {
             for (auto& d : s.documents)
                 d.view.reset();
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Documents windows;
        for (const auto& d : windows.documents)
            ASSERT_EQ(keysKeptIn(d.handle), d.viewHandle);
        c.destroy(windows);
        for (const auto& d : windows.documents) {
            EXPECT_EQ(plat::isWindow(d.handle), !c.documentsGo);
            EXPECT_FALSE(plat::isWindow(d.viewHandle));
            EXPECT_EQ(keysKeptIn(d.handle), nullptr);
        }
    }
}

}  // namespace vl_event_test
