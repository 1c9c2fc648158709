/*
 * Keeps a record for each client window of the documents inside it, and moves, activates and lists
 * them in the window menu. The records sit in one static map keyed by the client's handle:
 * createMdiClient adds an entry and clientProc erases it on kFinalDestroy. Public functions find
 * the entry with data(), and many call prune next, so that they work on a list that matches the
 * real child windows. Changes of the active document run through activate, which passes on the
 * maximised state, sends kActivate and rebuilds the menu. Frame and document windows join in by
 * handing their messages to defFrameProc and defMdiChildProc.
 */
#include "platform/menu/mdi_client.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/menu/menu_bar.h"
#include "platform/menu/menu_hooks.h"

namespace plat {

namespace {

constexpr const char* kClientClass = "ffMdiClient";
constexpr int kCascadeStep = 24;
constexpr int kMinimizedWidth = 160;
constexpr int kMinimizedHeight = 24;
// Documents listed by number and mnemonic; later ones keep their plain titles.
constexpr int kNumberedItems = 9;
const Rgb kWorkspace{171, 171, 171};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Child {
    Window window = nullptr;
    bool maximized = false;
    bool minimized = false;
    Rect restore;  // the place before it was maximised or minimised
};

struct ClientData {
    Window frame = nullptr;
    Menu windowMenu = nullptr;
    // The document at list index i gets the command id firstChildId + i, so ids shift when a
    // document leaves the list.
    int firstChildId = 0;
    std::vector<Child> children;
    // After prune this is null or names a window in children.
    Window active = nullptr;
    // Counts cascade steps, not pixels: createMdiChild multiplies it by kCascadeStep.
    int cascadeNext = 0;
    // What the last refresh added to the window menu.
    int listed = 0;
    bool addedSeparator = false;
};

// Adding other clients leaves references to an entry valid, but erasing the entry does not, so a
// ClientData pointer must be looked up again after a call that may destroy the client.
std::unordered_map<Window, ClientData>& clients() {
    static std::unordered_map<Window, ClientData> c;
    return c;
}

// Null for a window that is not a client, which makes this the test for being one as well.
ClientData* data(Window client) {
    auto it = clients().find(client);
    return it == clients().end() ? nullptr : &it->second;
}

// The result points into the children vector and is void once an entry is added or erased; call it
// after prune, not before.
Child* childOf(ClientData& d, Window w) {
    for (Child& c : d.children)
        if (c.window == w) return &c;
    return nullptr;
}

// Brings the list in step with the client's child windows: documents destroyed without a word to
// the client leave it, and child windows made in the client by other means (the toolkit creates
// its document windows itself) join it at the end, the first of them active when none is.
void prune(Window client, ClientData& d) {
    // A window moved to another parent counts as gone, and so does one in the middle of its
    // destruction, whose handle may still be valid.
    auto gone = [client](const Child& c) {
        return !isWindow(c.window) || parentWindow(c.window) != client ||
               isWindowBeingDestroyed(c.window);
    };
    d.children.erase(std::remove_if(d.children.begin(), d.children.end(), gone), d.children.end());
    if (d.active && !childOf(d, d.active)) d.active = nullptr;
    const std::vector<Window> windows = childWindows(client);
    // What is left in the list are living children of this client, so an equal count means that
    // none is waiting to join.
    if (windows.size() == d.children.size()) return;
    std::unordered_set<Window> known;
    for (const Child& c : d.children)
        known.insert(c.window);
    for (Window w : windows) {
        if (known.count(w) || isWindowBeingDestroyed(w)) continue;
        Child c;
        c.window = w;
        // The current place becomes the restore place, so the new entry has a usable one from the
        // start.
        windowBounds(w, &c.restore.x, &c.restore.y, &c.restore.width, &c.restore.height);
        d.children.push_back(c);
        if (!d.active) d.active = w;
    }
}

Rect bounds(Window w) {
    Rect r;
    windowBounds(w, &r.x, &r.y, &r.width, &r.height);
    return r;
}

void place(Window w, const Rect& r) {
    moveWindow(w, r.x, r.y, r.width, r.height);
}

// Slots fill from the left and stack upward from the bottom edge. In a client 500 wide and 300
// high a row holds 3 strips, so index 4 is row 1, column 1, at x 160 and y 300 - 2 * 24 = 252. The
// minimum of one per row keeps a client narrower than a strip from dividing by zero.
Rect minimizedSlot(Window client, int index) {
    const Rect c = bounds(client);
    const int perRow = std::max(1, c.width / kMinimizedWidth);
    const int row = index / perRow, col = index % perRow;
    return {col * kMinimizedWidth, c.height - (row + 1) * kMinimizedHeight, kMinimizedWidth,
            kMinimizedHeight};
}

// The slot number is the count of minimised documents ahead of this one in the list; its own flag
// plays no part.
int minimizedIndex(const ClientData& d, Window w) {
    int k = 0;
    for (const Child& c : d.children) {
        if (c.window == w) return k;
        if (c.minimized) ++k;
    }
    return k;
}

void fillClient(Window client, Window child) {
    const Rect c = bounds(client);
    place(child, {0, 0, c.width, c.height});
}

// Reads the place back after the move, because a window may settle on a size other than the one it
// was given.
bool fillsClient(Window client, Window child) {
    const Rect c = bounds(client);
    const Rect r = bounds(child);
    return r.x == 0 && r.y == 0 && r.width == c.width && r.height == c.height;
}

void restoreChild(Child& c) {
    // The restore place of an ordinary document can be out of date, since it is saved only on
    // certain occasions; without this return the window would jump back to it.
    if (!c.maximized && !c.minimized) return;
    c.maximized = false;
    c.minimized = false;
    place(c.window, c.restore);
}

void maximizeChild(Window client, Child& c) {
    if (c.maximized) return;
    // A minimised document already has its normal place in restore, and its bounds are those of
    // the strip, which must not overwrite it.
    if (!c.minimized) c.restore = bounds(c.window);
    c.minimized = false;
    c.maximized = true;
    fillClient(client, c.window);
    raiseWindow(c.window);
}

// Hands the maximised state to the document. One that holds itself smaller (a picture's window
// keeps to the picture's size) cannot take it: it keeps its place; false then. Moved to the
// corner, it would leave from under a click that activated it before the click's release.
bool takeMaximised(Window client, Child& c) {
    maximizeChild(client, c);
    if (fillsClient(client, c.window)) return true;
    c.maximized = false;
    // maximizeChild has cleared the minimised flag, so a minimised document that refuses ends up
    // open at its normal place, not back in its strip.
    place(c.window, c.restore);
    return false;
}

// Index 0 gives "&1 " and the title, index 8 gives "&9 ", and from index 9 on the title stands
// alone.
std::string listTitle(int index, Window w) {
    const std::string title = windowTitle(w);
    if (index >= kNumberedItems) return title;
    return "&" + std::to_string(index + 1) + " " + title;
}

void refreshMenu(Window client, ClientData& d) {
    prune(client, d);
    // With the menu gone there is nothing to delete, and clearing both notes keeps a later call
    // from looking for old items.
    if (!isMenu(d.windowMenu)) {
        d.listed = 0;
        d.addedSeparator = false;
        return;
    }
    // Goes by the count noted at the last refresh, not by the current list, which prune may just
    // have changed. The 0 selects items by command id.
    for (int k = 0; k < d.listed; ++k)
        deleteMenu(d.windowMenu, d.firstChildId + k, 0);
    // A separator has no command id, so it has to be found by position. Once the documents are
    // deleted it should be the last item; the state is checked in case something else was appended
    // behind it.
    if (d.addedSeparator) {
        const int last = menuItemCount(d.windowMenu) - 1;
        if (last >= 0 && (menuItemState(d.windowMenu, last, mf::kByPosition) & mf::kSeparator))
            deleteMenu(d.windowMenu, last, mf::kByPosition);
    }
    d.listed = 0;
    d.addedSeparator = false;
    if (d.children.empty()) return;
    // A separator is wanted only below other items; a menu that holds nothing but documents starts
    // with the first of them.
    if (menuItemCount(d.windowMenu) > 0) {
        appendMenu(d.windowMenu, mf::kSeparator, 0, "");
        d.addedSeparator = true;
    }
    for (size_t i = 0; i < d.children.size(); ++i) {
        const Window w = d.children[i].window;
        const uint32_t flags = w == d.active ? mf::kChecked : 0;
        appendMenu(d.windowMenu, flags, d.firstChildId + static_cast<int>(i),
                   listTitle(static_cast<int>(i), w));
    }
    d.listed = static_cast<int>(d.children.size());
}

// Makes the document the active one and raises it; with `focus`, the keyboard focus goes to it
// (a click or a focus inside it has placed the focus already).
void activate(Window client, ClientData& d, Window child, bool focus = true) {
    // Has to come before childOf, as it may shift the entries. A window that is no longer a
    // document then ends the call without any effect.
    prune(client, d);
    Child* next = childOf(d, child);
    if (!next) return;
    const Window old = d.active;
    if (old != child) {
        Child* before = childOf(d, old);
        // A maximised document hands the state on: the new one fills the client instead. One
        // that cannot take it stays in front of the maximised one, which keeps the state.
        if (before && before->maximized && takeMaximised(client, *next)) restoreChild(*before);
        // Set before the messages go out, so a handler that asks for the active document gets the
        // new one. The old document hears of the change first, then the new one. Activating the
        // document that is already active sends nothing, but still raises it and refreshes the
        // menu.
        d.active = child;
        if (isWindow(old)) sendMessage(old, msg::kActivate, 0, reinterpret_cast<int64_t>(child));
        sendMessage(child, msg::kActivate, 1, reinterpret_cast<int64_t>(old));
    }
    // The kActivate handlers may have destroyed the document, so it is tested again before it is
    // raised.
    if (!isWindow(child)) return;
    raiseWindow(child);
    if (focus) setFocus(child);
    // Comes last, so the check mark follows the new value of active.
    refreshMenu(client, d);
}

void removeChild(Window client, ClientData& d, Window child) {
    auto it = std::find_if(d.children.begin(), d.children.end(),
                           [child](const Child& c) { return c.window == child; });
    if (it == d.children.end()) return;
    const size_t index = static_cast<size_t>(it - d.children.begin());
    // Both facts are read before the erase, which invalidates the iterator.
    const bool wasActive = d.active == child;
    const bool wasMaximized = it->maximized;
    d.children.erase(it);
    if (wasActive) {
        d.active = nullptr;
        if (!d.children.empty()) {
            // The document that moved into the freed index follows, or the new last one. In A, B,
            // C, removing B (index 1) picks C; removing C (index 2) picks min(2, 1) = 1, which is
            // B.
            Child& next = d.children[std::min(index, d.children.size() - 1)];
            // The entry that carried the maximised flag is already erased, so activate could not
            // pass the state on. A minimised successor becomes active but stays a strip.
            if (wasMaximized && !next.minimized) takeMaximised(client, next);
            activate(client, d, next.window);
            // activate has refreshed the menu already.
            return;
        }
    }
    refreshMenu(client, d);
}

int64_t clientProc(Window w, uint32_t message, uint64_t wParam, int64_t lParam) {
    if (message == msg::kSize) {
        if (ClientData* d = data(w)) {
            prune(w, *d);
            // Maximised documents follow the client's new size; their restore places stay as they
            // were.
            for (Child& c : d->children)
                if (c.maximized) fillClient(w, c.window);
            // Slots are measured from the bottom edge and the row length depends on the width, so
            // a resize can move every strip.
            for (Child& c : d->children)
                if (c.minimized) place(c.window, minimizedSlot(w, minimizedIndex(*d, c.window)));
        }
        return 0;
    }
    if (message == msg::kPaint) {
        // endPaint is called even when there is no canvas to draw on, so that each beginPaint has
        // its partner.
        if (Canvas* c = beginPaint(w)) {
            const Rect r = bounds(w);
            c->fillRect(0, 0, r.width, r.height, kWorkspace);
        }
        endPaint(w);
        return 0;
    }
    // Until this message the entry stays available to documents that are still leaving the list;
    // afterwards data() gives null for the handle.
    if (message == msg::kFinalDestroy) {
        clients().erase(w);
        return 0;
    }
    return defaultWindowProc(w, message, wParam, lParam);
}

}  // namespace

namespace menu_detail {

void beforePopupOpens(Menu menu) {
    // Titles change without notice, so the list is rebuilt just before the menu shows. refreshMenu
    // neither adds nor removes clients, which keeps this loop over the map valid.
    for (auto& [client, d] : clients())
        if (d.windowMenu == menu) refreshMenu(client, d);
}

}  // namespace menu_detail

Window createMdiClient(Window frame, Menu windowMenu, int firstChildId, int id) {
    if (!isWindow(frame)) return nullptr;
    if (!isWindowClassRegistered(kClientClass))
        registerWindowClass(kClientClass, clientProc, false);
    int x = 0, y = 0, width = 0, height = 0;
    // The client is created with the area that the menu bar layout leaves over.
    layoutMenuBar(frame, &x, &y, &width, &height);
    CreateParams p;
    p.className = kClientClass;
    p.parent = frame;
    p.style = ws::kChild | ws::kVisible;
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    p.id = id;
    const Window w = createWindow(p);
    if (!w) return nullptr;
    // The entry appears only after createWindow returns, so messages sent during creation find
    // none; clientProc has to cope with that.
    ClientData& d = clients()[w];
    d.frame = frame;
    d.windowMenu = windowMenu;
    d.firstChildId = firstChildId;
    return w;
}

bool isMdiClient(Window window) {
    return data(window) != nullptr;
}

Window createMdiChild(Window client, const CreateParams& params) {
    ClientData* d = data(client);
    if (!d) return nullptr;
    CreateParams p = params;
    p.parent = client;
    // The style is forced, so whatever the caller passed, the window becomes a visible child and
    // not a popup.
    p.style |= ws::kChild | ws::kVisible;
    p.style &= ~ws::kPopup;
    // One default coordinate is enough for both to be replaced.
    if (p.x == kMdiDefaultPosition || p.y == kMdiDefaultPosition) {
        const Rect c = bounds(client);
        // Starts again at the corner when the document, one step further on, would pass the edge.
        // For a height of 300 in a client 400 high, steps 0 to 3 pass (4 * 24 + 300 = 396) and
        // step 4 does not (420), so the fifth document goes back to 0, provided the width fits
        // too.
        if ((d->cascadeNext + 1) * kCascadeStep + p.height > c.height ||
            (d->cascadeNext + 1) * kCascadeStep + p.width > c.width)
            d->cascadeNext = 0;
        p.x = p.y = d->cascadeNext * kCascadeStep;
        ++d->cascadeNext;
    }
    const Window w = createWindow(p);
    // Creation may have run anything, the client's end included.
    d = data(client);
    if (!w || !d) return w;
    Child c;
    c.window = w;
    c.restore = bounds(w);
    // A prune during creation may have listed the window already, and a second entry would show it
    // twice in the menu.
    if (!childOf(*d, w)) d->children.push_back(c);
    // Activation hands a maximised state on to the new document, as to any other.
    activate(client, *d, w);
    return w;
}

void mdiDestroy(Window client, Window child) {
    ClientData* d = data(client);
    if (!d || !childOf(*d, child)) return;
    // The successor is activated before the window is destroyed. A handle that is not in the list
    // was turned away above and is left alone.
    removeChild(client, *d, child);
    destroyWindow(child);
}

// Returns a copy, so a caller may destroy documents while walking through it.
std::vector<Window> mdiChildren(Window client) {
    std::vector<Window> out;
    ClientData* d = data(client);
    if (!d) return out;
    prune(client, *d);
    for (const Child& c : d->children)
        out.push_back(c.window);
    return out;
}

void mdiActivate(Window client, Window child) {
    if (ClientData* d = data(client)) activate(client, *d, child);
}

bool mdiActivateHolder(Window window) {
    // The document is the last window of the child chain below a client; a top-level window's
    // parent is its owner, never its client.
    for (Window w = window; isWindow(w) && (windowStyle(w) & ws::kChild);) {
        const Window parent = parentWindow(w);
        if (ClientData* d = data(parent)) {
            prune(parent, *d);
            // A document that is already active gives true at once, without being raised or sent a
            // message; a child that is not in the list gives false. For a control inside a
            // document, the loop first climbs from the control to the document, whose parent is
            // the client.
            if (d->active == w || !childOf(*d, w)) return d->active == w;
            activate(parent, *d, w, false);
            return true;
        }
        w = parent;
    }
    return false;
}

Window mdiActiveChild(Window client, bool* maximized) {
    ClientData* d = data(client);
    // Set before the early return, so the caller's flag has a value even when the window is no
    // client.
    if (maximized) *maximized = false;
    if (!d) return nullptr;
    prune(client, *d);
    if (maximized)
        if (const Child* c = childOf(*d, d->active)) *maximized = c->maximized;
    return d->active;
}

void mdiNext(Window client, bool previous) {
    ClientData* d = data(client);
    if (!d) return;
    prune(client, *d);
    const int n = static_cast<int>(d->children.size());
    if (n == 0) return;
    int at = 0;
    for (int i = 0; i < n; ++i)
        if (d->children[static_cast<size_t>(i)].window == d->active) at = i;
    // Going back adds n - 1 instead of subtracting 1, which keeps the remainder from turning
    // negative: with 3 documents and index 0, (0 + 2) % 3 = 2. When none is active, counting
    // starts from index 0.
    activate(client, *d,
             d->children[static_cast<size_t>((at + (previous ? n - 1 : 1)) % n)].window);
}

void mdiMaximize(Window client, Window child) {
    ClientData* d = data(client);
    if (!d) return;
    prune(client, *d);
    Child* c = childOf(*d, child);
    if (!c) return;
    // One document fills the client at a time.
    for (Child& other : d->children)
        if (other.window != child && other.maximized) restoreChild(other);
    // Maximised before it is activated: the others have given up the state by now, so activate
    // finds nothing to hand over.
    maximizeChild(client, *c);
    activate(client, *d, child);
}

void mdiMinimize(Window client, Window child) {
    ClientData* d = data(client);
    if (!d) return;
    prune(client, *d);
    Child* c = childOf(*d, child);
    if (!c || c->minimized) return;
    // A maximised document saved its normal place when it was maximised; its present bounds are
    // those of the filled client.
    if (!c->maximized) c->restore = bounds(child);
    c->maximized = false;
    c->minimized = true;
    place(child, minimizedSlot(client, minimizedIndex(*d, child)));
}

void mdiRestore(Window client, Window child) {
    ClientData* d = data(client);
    if (!d) return;
    prune(client, *d);
    if (Child* c = childOf(*d, child)) restoreChild(*c);
}

// The client is found through the parent, so a window outside any client gives false. The list is
// read as it stands, without prune.
bool mdiIsMaximized(Window child) {
    ClientData* d = data(parentWindow(child));
    const Child* c = d ? childOf(*d, child) : nullptr;
    return c && c->maximized;
}

bool mdiIsMinimized(Window child) {
    ClientData* d = data(parentWindow(child));
    const Child* c = d ? childOf(*d, child) : nullptr;
    return c && c->minimized;
}

void mdiCascade(Window client) {
    ClientData* d = data(client);
    if (!d) return;
    prune(client, *d);
    const Rect area = bounds(client);
    // Holds pointers into the children vector, so no entry may be added or removed while they are
    // in use; mdiArrange, which prunes, is called after the last of them.
    std::vector<Child*> open;
    for (Child& c : d->children) {
        // Restored first, so that the next test counts it among the open documents.
        if (c.maximized) restoreChild(c);
        if (!c.minimized) open.push_back(&c);
    }
    const int n = static_cast<int>(open.size());
    // Each window as large as the client leaves room for the steps of all of them.
    const int steps = std::max(0, std::min(n - 1, (area.height - kCascadeStep * 4) / kCascadeStep));
    const int width = std::max(kMinimizedWidth, area.width - steps * kCascadeStep);
    const int height = std::max(kMinimizedHeight * 2, area.height - steps * kCascadeStep);
    for (int i = 0; i < n; ++i) {
        const int k = steps > 0 ? i % (steps + 1) : 0;
        place(open[static_cast<size_t>(i)]->window,
              {k * kCascadeStep, k * kCascadeStep, width, height});
        raiseWindow(open[static_cast<size_t>(i)]->window);
    }
    // The next new document carries on after these; createMdiChild goes back to the corner if that
    // step does not fit.
    d->cascadeNext = n;
    // The loop left the last document on top, so the active one is raised again.
    if (Child* active = childOf(*d, d->active)) raiseWindow(active->window);
    mdiArrange(client);
}

void mdiTile(Window client, bool horizontal) {
    ClientData* d = data(client);
    if (!d) return;
    prune(client, *d);
    Rect area = bounds(client);
    std::vector<Child*> open;
    bool anyMinimized = false;
    for (Child& c : d->children) {
        if (c.maximized) restoreChild(c);
        if (c.minimized)
            anyMinimized = true;
        else
            open.push_back(&c);
    }
    // The strips of minimised documents keep the bottom row.
    if (anyMinimized) area.height = std::max(0, area.height - kMinimizedHeight);
    const int n = static_cast<int>(open.size());
    if (n == 0) {
        mdiArrange(client);
        return;
    }
    // A near-square grid: columns side by side for vertical tiling, rows for horizontal; the
    // later lines take the spare windows.
    const int lines = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (int i = 0; i < n; ++i) {
        Rect r;
        if (horizontal) {
            const int row = i * lines / n;
            // The smallest i that falls in this row, which is row * n / lines rounded up. For 5
            // documents in 3 rows the rows start at 0, 2 and 4, so they hold 2, 2 and 1.
            const int first = (row * n + lines - 1) / lines;
            const int inRow = ((row + 1) * n + lines - 1) / lines - first;
            const int col = i - first;
            // Sizes are differences between rounded edges, so neighbours meet without a gap: a
            // width of 100 shared by three has edges at 0, 33, 66 and 100, which gives 33, 33 and
            // 34.
            r = {area.width * col / inRow, area.height * row / lines,
                 area.width * (col + 1) / inRow - area.width * col / inRow,
                 area.height * (row + 1) / lines - area.height * row / lines};
        } else {
            // The same sums with the axes exchanged: documents fill a column from top to bottom,
            // then the next column.
            const int col = i * lines / n;
            const int first = (col * n + lines - 1) / lines;
            const int inCol = ((col + 1) * n + lines - 1) / lines - first;
            const int row = i - first;
            r = {area.width * col / lines, area.height * row / inCol,
                 area.width * (col + 1) / lines - area.width * col / lines,
                 area.height * (row + 1) / inCol - area.height * row / inCol};
        }
        place(open[static_cast<size_t>(i)]->window, r);
    }
    mdiArrange(client);
}

void mdiArrange(Window client) {
    ClientData* d = data(client);
    if (!d) return;
    prune(client, *d);
    // Counts in list order, as minimizedIndex does, so gaps left by restored documents close up.
    int k = 0;
    for (Child& c : d->children)
        if (c.minimized) place(c.window, minimizedSlot(client, k++));
}

void mdiRefreshWindowMenu(Window client) {
    if (ClientData* d = data(client)) refreshMenu(client, *d);
}

int64_t defFrameProc(Window frame, Window client, uint32_t message, uint64_t wParam,
                     int64_t lParam) {
    if (message == msg::kSize) {
        int x = 0, y = 0, width = 0, height = 0;
        layoutMenuBar(frame, &x, &y, &width, &height);
        if (isWindow(client)) moveWindow(client, x, y, width, height);
        return 0;
    }
    // Null when the handle is no client; the branches that need documents are then skipped and the
    // message goes on to the default handling.
    ClientData* d = data(client);
    if (message == msg::kCommand && d) {
        const int id = static_cast<int>(wParam & 0xFFFF);
        // Covers just the ids handed out at the last refresh: with a first id of 100 and 3
        // documents, 100 to 102. Other commands go on to defaultWindowProc.
        if (id >= d->firstChildId && id < d->firstChildId + d->listed) {
            prune(client, *d);
            const size_t index = static_cast<size_t>(id - d->firstChildId);
            // prune may have shortened the list since the menu was built, so the index is checked
            // again.
            if (index < d->children.size()) {
                Child& c = d->children[index];
                // activate leaves a minimised document as a strip, so one chosen from the menu is
                // opened first.
                if (c.minimized) restoreChild(c);
                activate(client, *d, c.window);
            }
            return 0;
        }
    }
    if (message == msg::kActivate && wParam != 0 && d) {
        // The frame taken to the front again (by the window manager, or when a dialog goes):
        // its active document is the active window again.
        prune(client, *d);
        if (isWindow(d->active)) sendMessage(d->active, msg::kActivate, 1, 0);
        return 0;
    }
    if (message == msg::kSetFocus && d) {
        prune(client, *d);
        // Only the focus moves; the document is already the active one, so it needs no kActivate
        // and no raise.
        if (d->active) setFocus(d->active);
        return 0;
    }
    if (message == msg::kKeyDown || message == msg::kKeyUp || message == msg::kSysKeyDown ||
        message == msg::kSysKeyUp) {
        Message m;
        m.window = frame;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        // Keys that the menu takes end here; the rest get the default handling.
        if (translateMenuKey(m)) return 0;
    }
    return defaultWindowProc(frame, message, wParam, lParam);
}

int64_t defMdiChildProc(Window child, uint32_t message, uint64_t wParam, int64_t lParam) {
    const Window client = parentWindow(child);
    if (message == msg::kDestroy) {
        // Covers a window destroyed directly as well as one closed through mdiDestroy; removeChild
        // does nothing if it is not in the list.
        if (ClientData* d = data(client)) removeChild(client, *d, child);
        return 0;
    }
    if (message == msg::kClose) {
        // Outside a client there is no list to keep, so closing is left to defaultWindowProc.
        if (data(client)) {
            mdiDestroy(client, child);
            return 0;
        }
    }
    return defaultWindowProc(child, message, wParam, lParam);
}

}  // namespace plat
