#include "platform/window/native_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <thread>
#include <unordered_set>

#include "platform/clock.h"

namespace plat {

class NativeWindow {
  public:
    std::string className;
    WindowProc proc = nullptr;
    bool doubleClicks = false;
    std::string title;
    NativeWindow* parent = nullptr;
    std::vector<NativeWindow*> children;
    uint32_t style = 0;
    // A top-level window's x and y are where its pixels start on the screen; the window
    // manager's frame around them starts frameLeft and frameTop pixels up and to the left.
    int x = 0, y = 0, width = 0, height = 0;
    int frameLeft = 0, frameTop = 0;
    int id = 0;
    bool shown = false;
    bool enabled = true;
    bool dirty = true;
    bool destroying = false;
    // The window's pixels hold a finished picture: exposing it again only copies them.
    bool painted = false;
    // See windowDrawings.
    uint64_t drawings = 0;
    // The desktop is told that the window blocks its owner (_NET_WM_STATE_MODAL).
    bool modal = false;
    uint32_t background = 0x8C8C8C;
    void* context = nullptr;
    std::unique_ptr<Surface> surface;
    std::unique_ptr<Canvas> paintCanvas;
    ::Window xid = 0;
    cairo_surface_t* xlibSurface = nullptr;
    // The window's visual and depth, asked of the server once (depth 0: not yet).
    Visual* xVisual = nullptr;
    int xDepth = 0;
    XIC inputContext = nullptr;
};

namespace {

struct WindowClass {
    WindowProc proc = nullptr;
    bool doubleClicks = false;
    int references = 0;
};

struct ClickMemory {
    Window window = nullptr;
    int button = 0;
    int screenX = 0, screenY = 0;
    int64_t time = 0;
};

struct Timer {
    Window window = nullptr;
    uint64_t id = 0;
    int64_t interval = 1;
    int64_t due = 0;
    TimerProc proc;
};

struct State {
    std::map<std::string, WindowClass> classes;
    std::vector<Timer> timers;
    std::unordered_set<Window> windows;
    std::vector<Window> order;  // every live window in creation order
    // Counts what can give a shown window a picture to paint (dirtied, shown, sized, created,
    // moved in the tree); cleanAt is the count when the last look found no such window.
    uint64_t paintChanges = 1;
    uint64_t cleanAt = 0;
    std::vector<Window> topLevels;
    std::deque<Message> queue;
    Window focus = nullptr;
    Window capture = nullptr;
    std::array<bool, key::kCount> keys{};
    uint32_t buttons = 0;  // mod:: button bits, live
    uint32_t currentModifiers = 0;
    ClickMemory lastClick;
    // Buttons whose press went elsewhere than it was read for: their releases follow it.
    uint32_t reroutedButtons = 0;
    int cursorX = 0, cursorY = 0;
    std::string clipboard;
    // X
    Display* display = nullptr;
    XContext context = 0;
    XIM inputMethod = nullptr;
    ::Window helper = 0;
    Atom wmProtocols = 0, wmDeleteWindow = 0, clipboardAtom = 0, utf8String = 0, targets = 0,
         netWmName = 0, transferAtom = 0, incrAtom = 0;
    Atom netWmPid = 0, netWmWindowType = 0, typeNormal = 0, typeDialog = 0, netWmState = 0,
         stateModal = 0, stateSkipTaskbar = 0, netWmIcon = 0;
    // _NET_WM_ICON's data: width, height and the pixels of each picture, as Xlib's 32-bit
    // format wants them (one long each).
    std::vector<long> icon;
    bool ownsClipboard = false;
    int pointerShape = pointer::kArrow;
    std::array<Cursor, pointer::kCount> cursors{};
    // The program's own pointer pictures (shapes kCount and above) and their X cursors.
    std::vector<PointerPicture> pictures;
    std::vector<Cursor> pictureCursors;
    // The keyboard as read once for the live SharedKeyboardReading scopes.
    int keyboardReadingScopes = 0;
    bool keyboardRead = false;
    char keyboardKeys[32] = {};
    // The shared memory the windows' pixels go through to the server (see present).
    struct Upload {
        XShmSegmentInfo segment{0, -1, nullptr, False};
        size_t size = 0;
        bool unusable = false;
        GC gc = nullptr;
        // The last request that reads the memory: it is written again only once the server
        // has handled that one.
        unsigned long lastRead = 0;
    } upload;
};

State& st() {
    static State s;
    return s;
}

// Something that can give a shown window a picture to paint has happened.
void notePaintChange() {
    ++st().paintChanges;
}

void markDirty(Window w) {
    w->dirty = true;
    notePaintChange();
}

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool alive(Window w) {
    return w != nullptr && st().windows.count(w) != 0;
}

Window topLevelOf(Window w) {
    while (w && w->parent)
        w = w->parent;
    return w;
}

uint32_t liveModifiers() {
    State& s = st();
    uint32_t m = s.buttons;
    if (s.keys[key::kShift]) m |= mod::kShift;
    if (s.keys[key::kControl]) m |= mod::kControl;
    if (s.keys[key::kAlt]) m |= mod::kAlt;
    return m;
}

uint64_t mouseKeys(uint32_t m) {
    uint64_t k = 0;
    if (m & mod::kLeftButton) k |= mk::kLeft;
    if (m & mod::kRightButton) k |= mk::kRight;
    if (m & mod::kMiddleButton) k |= mk::kMiddle;
    if (m & mod::kShift) k |= mk::kShift;
    if (m & mod::kControl) k |= mk::kControl;
    return k;
}

void enqueue(Window w, uint32_t message, uint64_t wParam, int64_t lParam, uint32_t modifiers,
             int64_t time) {
    Message m;
    m.window = w;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.modifiers = modifiers;
    m.time = time;
    st().queue.push_back(m);
}

// Mouse input keeps where it happened so that dispatching can route it again.
void enqueuePointer(Window w, uint32_t message, uint64_t wParam, int64_t lParam, uint32_t modifiers,
                    int64_t time, int screenX, int screenY, Window capturedBy) {
    enqueue(w, message, wParam, lParam, modifiers, time);
    Message& m = st().queue.back();
    m.pointer = true;
    m.screenX = screenX;
    m.screenY = screenY;
    m.capturedBy = capturedBy;
}

void sizeSurface(Window w) {
    if (!w->surface) {
        w->surface = std::make_unique<Surface>(w->width, w->height);
        ++w->drawings;
    }
    if (w->surface->width() != w->width || w->surface->height() != w->height) {
        w->surface->resize(w->width, w->height);
        ++w->drawings;
    }
}

// Whether the child window hides its part of the parent's pixels: the server never shows a
// parent's drawing under a mapped child window.
bool coversParent(Window c) {
    return (c->style & ws::kChild) && c->shown && !c->destroying && c->xid != 0 && c->width > 0 &&
           c->height > 0;
}

bool gShmAttachFailed = false;

int noteShmAttachError(Display*, XErrorEvent*) {
    gShmAttachFailed = true;
    return 0;
}

void releaseUpload(State& s) {
    State::Upload& u = s.upload;
    if (u.segment.shmaddr != nullptr) {
        if (s.display) {
            XShmDetach(s.display, &u.segment);
            XSync(s.display, False);
        }
        shmdt(u.segment.shmaddr);
    }
    if (u.gc != nullptr && s.display) XFreeGC(s.display, u.gc);
    u = State::Upload{};
}

// Shared memory of at least `bytes`, attached to the server and free for writing; null where the
// server cannot share memory with us (a display across the network), and never asked again.
uint8_t* uploadMemory(State& s, size_t bytes) {
    State::Upload& u = s.upload;
    if (u.unusable) return nullptr;
    if (u.size < bytes) {
        releaseUpload(s);
        if (!XShmQueryExtension(s.display)) {
            u.unusable = true;
            return nullptr;
        }
        // Rounded up to a megabyte: a window grown by a few pixels needs no new memory.
        const size_t size = (bytes + (1u << 20) - 1) & ~size_t{(1u << 20) - 1};
        u.segment.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (u.segment.shmid < 0) {
            u.unusable = true;
            return nullptr;
        }
        void* at = shmat(u.segment.shmid, nullptr, 0);
        u.segment.shmaddr = at == reinterpret_cast<void*>(-1) ? nullptr : static_cast<char*>(at);
        u.segment.readOnly = True;
        gShmAttachFailed = u.segment.shmaddr == nullptr;
        if (!gShmAttachFailed) {
            XSync(s.display, False);
            XErrorHandler kept = XSetErrorHandler(noteShmAttachError);
            XShmAttach(s.display, &u.segment);
            XSync(s.display, False);
            XSetErrorHandler(kept);
        }
        // Marked for removal now: it goes when both sides let go of it, at exit too.
        shmctl(u.segment.shmid, IPC_RMID, nullptr);
        if (gShmAttachFailed) {
            if (u.segment.shmaddr != nullptr) shmdt(u.segment.shmaddr);
            u = State::Upload{};
            u.unusable = true;
            return nullptr;
        }
        u.size = size;
    } else if (LastKnownRequestProcessed(s.display) < u.lastRead) {
        XSync(s.display, False);
    }
    return reinterpret_cast<uint8_t*>(u.segment.shmaddr);
}

// Puts the parts of the window's pixels through the shared memory: each part copied there and
// drawn by the server from it. False, with nothing sent, where the memory or the window's pixel
// format does not allow it. cairo's own road makes fresh memory for every large part, which the
// kernel clears page by page before the copy.
bool presentShared(Window w, cairo_region_t* shown, int parts) {
    State& s = st();
    if (w->xDepth != 24 || w->xVisual == nullptr || w->xVisual->red_mask != 0xFF0000 ||
        w->xVisual->green_mask != 0xFF00 || w->xVisual->blue_mask != 0xFF)
        return false;
    size_t bytes = 0;
    for (int i = 0; i < parts; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(shown, i, &r);
        bytes += static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 4;
    }
    uint8_t* memory = uploadMemory(s, bytes);
    const uint8_t* pixels = w->surface->data();
    if (memory == nullptr || pixels == nullptr) return false;
    // One context for every window of the depth (all of it on the one screen).
    if (s.upload.gc == nullptr) s.upload.gc = XCreateGC(s.display, w->xid, 0, nullptr);
    const int stride = w->surface->stride();
    const int order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    size_t at = 0;
    for (int i = 0; i < parts; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(shown, i, &r);
        XImage* image =
            XShmCreateImage(s.display, w->xVisual, 24, ZPixmap, nullptr, &s.upload.segment,
                            static_cast<unsigned>(r.width), static_cast<unsigned>(r.height));
        if (image == nullptr) return false;
        const bool fits = image->bits_per_pixel == 32 && image->bytes_per_line == r.width * 4 &&
                          image->byte_order == order;
        if (fits) {
            image->data = s.upload.segment.shmaddr + at;
            for (int row = 0; row < r.height; ++row)
                std::memcpy(memory + at + static_cast<size_t>(row) * r.width * 4,
                            pixels + static_cast<size_t>(r.y + row) * stride + r.x * 4,
                            static_cast<size_t>(r.width) * 4);
            s.upload.lastRead = NextRequest(s.display);
            XShmPutImage(s.display, w->xid, s.upload.gc, image, 0, 0, r.x, r.y,
                         static_cast<unsigned>(r.width), static_cast<unsigned>(r.height), False);
            at += static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 4;
        }
        image->data = nullptr;
        XDestroyImage(image);
        // Sent again whole by cairo's road: the parts already sent come out the same.
        if (!fits) return false;
    }
    return true;
}

// Copies the window's pixels to the X server, leaving out what its shown children hide anyway:
// the stacked frames of a document window would otherwise be copied over one another in full.
// When a child goes, the server asks for the part it uncovers (Expose).
void present(Window w) {
    State& s = st();
    if (!s.display || !w->xid || !w->surface || w->surface->empty()) return;
    if (w->xDepth == 0) {
        XWindowAttributes attr;
        if (!XGetWindowAttributes(s.display, w->xid, &attr)) return;
        w->xVisual = attr.visual;
        w->xDepth = attr.depth;
    }
    const cairo_rectangle_int_t whole{0, 0, w->width, w->height};
    cairo_region_t* shown = cairo_region_create_rectangle(&whole);
    for (Window c : w->children) {
        if (!coversParent(c)) continue;
        const cairo_rectangle_int_t hidden{c->x, c->y, c->width, c->height};
        cairo_region_subtract_rectangle(shown, &hidden);
    }
    const int parts = cairo_region_num_rectangles(shown);
    if (parts > 0 && !presentShared(w, shown, parts)) {
        if (!w->xlibSurface)
            w->xlibSurface =
                cairo_xlib_surface_create(s.display, w->xid, w->xVisual, w->width, w->height);
        else
            cairo_xlib_surface_set_size(w->xlibSurface, w->width, w->height);
        cairo_t* cr = cairo_create(w->xlibSurface);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, static_cast<cairo_surface_t*>(w->surface->nativeHandle()), 0,
                                 0);
        // One fill a part: the pixels go through a shared-memory image as large as what one fill
        // covers, and the parts of a window between its children span the whole window.
        for (int i = 0; i < parts; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(shown, i, &r);
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(w->xlibSurface);
    }
    cairo_region_destroy(shown);
    XFlush(s.display);
}

// ---- X side ----

// A dialog with an owner belongs to its owner's taskbar entry. Being transient for the owner
// does not say so to every desktop: fluxbox lists such a dialog as an entry of its own.
bool skipsTaskbar(Window w) {
    return (w->style & ws::kDialog) && w->parent && !(w->style & ws::kChild);
}

// The state a window manager reads when it maps the window; once mapped, changes go to it as
// requests (setWindowModal).
void writeModalState(Window w) {
    State& s = st();
    Atom states[2];
    int n = 0;
    if (w->modal) states[n++] = s.stateModal;
    if (skipsTaskbar(w)) states[n++] = s.stateSkipTaskbar;
    if (n > 0)
        XChangeProperty(s.display, w->xid, s.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(states), n);
    else
        XDeleteProperty(s.display, w->xid, s.netWmState);
}

int ignoreXError(Display*, XErrorEvent* e) {
    // Windows vanish under us (a window manager closes one, a focus change races an unmap): the
    // request is dropped and the program goes on.
    if (std::getenv("FF_X_DEBUG")) std::fprintf(stderr, "X error %d\n", e->error_code);
    return 0;
}

// An X cursor of two colours from a picture: black cells are the source, every cell that is not
// clear the mask. Bitmap rows are padded to whole bytes, least significant bit first.
Cursor pictureCursor(Display* display, const PointerPicture& p) {
    const int stride = (p.width + 7) / 8;
    std::vector<char> source(static_cast<size_t>(stride * p.height), 0);
    std::vector<char> mask(source.size(), 0);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const uint8_t cell = p.cells[static_cast<size_t>(y * p.width + x)];
            const size_t byte = static_cast<size_t>(y * stride + x / 8);
            const char bit = static_cast<char>(1 << (x % 8));
            if (cell == 1) source[byte] = static_cast<char>(source[byte] | bit);
            if (cell != 0) mask[byte] = static_cast<char>(mask[byte] | bit);
        }
    }
    const ::Window root = DefaultRootWindow(display);
    Pixmap src = XCreateBitmapFromData(display, root, source.data(), static_cast<unsigned>(p.width),
                                       static_cast<unsigned>(p.height));
    Pixmap msk = XCreateBitmapFromData(display, root, mask.data(), static_cast<unsigned>(p.width),
                                       static_cast<unsigned>(p.height));
    XColor black{}, white{};
    white.red = white.green = white.blue = 0xFFFF;
    black.flags = white.flags = DoRed | DoGreen | DoBlue;
    const Cursor c =
        XCreatePixmapCursor(display, src, msk, &black, &white, static_cast<unsigned>(p.hotX),
                            static_cast<unsigned>(p.hotY));
    XFreePixmap(display, src);
    XFreePixmap(display, msk);
    return c;
}

Cursor cursorFor(int shape) {
    State& s = st();
    if (!s.display) return None;
    if (shape >= pointer::kCount && shape < pointer::kCount + static_cast<int>(s.pictures.size())) {
        const size_t i = static_cast<size_t>(shape - pointer::kCount);
        if (s.pictureCursors.size() < s.pictures.size()) s.pictureCursors.resize(s.pictures.size());
        if (s.pictureCursors[i] == None)
            s.pictureCursors[i] = pictureCursor(s.display, s.pictures[i]);
        return s.pictureCursors[i];
    }
    if (shape < 0 || shape >= pointer::kCount) shape = pointer::kArrow;
    static const unsigned int kGlyphs[pointer::kCount] = {
        XC_left_ptr,          XC_watch, XC_crosshair, XC_xterm, XC_hand2, XC_sb_h_double_arrow,
        XC_sb_v_double_arrow, XC_fleur};
    Cursor& c = s.cursors[static_cast<size_t>(shape)];
    if (c == None) c = XCreateFontCursor(s.display, kGlyphs[shape]);
    return c;
}

// The size hints of a top-level window: a window that is not resizable has one size, so that
// the window manager offers neither resizing nor maximising.
void writeSizeHints(Window w) {
    State& s = st();
    if (!s.display || !w->xid || (w->parent && (w->style & ws::kChild))) return;
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | PPosition | USSize | PSize;
    hints->x = w->x - w->frameLeft;
    hints->y = w->y - w->frameTop;
    hints->width = std::max(1, w->width);
    hints->height = std::max(1, w->height);
    if (!(w->style & ws::kResizable)) {
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = hints->max_width = hints->width;
        hints->min_height = hints->max_height = hints->height;
    }
    XSetWMNormalHints(s.display, w->xid, hints);
    XFree(hints);
}

// What the desktop reads when it takes the window on: the process and machine it belongs to
// (so that it can end a program that stopped answering), its kind, its state and the icon.
void writeDesktopProperties(Window w) {
    State& s = st();
    const long pid = static_cast<long>(getpid());
    XChangeProperty(s.display, w->xid, s.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') {
        char* names[] = {host};
        XTextProperty text{};
        if (XStringListToTextProperty(names, 1, &text)) {
            XSetWMClientMachine(s.display, w->xid, &text);
            XFree(text.value);
        }
    }
    const Atom type = (w->style & ws::kDialog) ? s.typeDialog : s.typeNormal;
    XChangeProperty(s.display, w->xid, s.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    writeModalState(w);
    if (!s.icon.empty())
        XChangeProperty(s.display, w->xid, s.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(s.icon.data()),
                        static_cast<int>(s.icon.size()));
}

void createXWindow(Window w) {
    State& s = st();
    if (!s.display) return;
    const int screen = DefaultScreen(s.display);
    const bool topLevel = w->parent == nullptr || !(w->style & ws::kChild);
    ::Window parentX =
        (!topLevel && w->parent && w->parent->xid) ? w->parent->xid : RootWindow(s.display, screen);
    XSetWindowAttributes attr{};
    unsigned long valueMask = CWBitGravity | CWEventMask | CWOverrideRedirect;
    if (topLevel && !(w->style & ws::kTooltip)) {
        // Until the program draws (a busy start may take seconds) the server shows this colour,
        // not what lay beneath the window. Children keep no background of their own: they show
        // their parent's pixels until they are painted, and no flash of colour on each expose.
        XColor colour{};
        colour.red = static_cast<unsigned short>(((w->background >> 16) & 0xFF) * 257);
        colour.green = static_cast<unsigned short>(((w->background >> 8) & 0xFF) * 257);
        colour.blue = static_cast<unsigned short>((w->background & 0xFF) * 257);
        colour.flags = DoRed | DoGreen | DoBlue;
        if (XAllocColor(s.display, DefaultColormap(s.display, screen), &colour)) {
            attr.background_pixel = colour.pixel;
            valueMask |= CWBackPixel;
        }
    }
    if (!(valueMask & CWBackPixel)) {
        attr.background_pixmap = None;
        valueMask |= CWBackPixmap;
    }
    attr.bit_gravity = NorthWestGravity;
    attr.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                      ButtonReleaseMask | PointerMotionMask | LeaveWindowMask |
                      StructureNotifyMask | FocusChangeMask;
    attr.override_redirect = (w->style & ws::kTooltip) ? True : False;
    w->xid =
        XCreateWindow(s.display, parentX, w->x, w->y, std::max(1, w->width), std::max(1, w->height),
                      0, CopyFromParent, InputOutput, CopyFromParent, valueMask, &attr);
    XSaveContext(s.display, w->xid, s.context, reinterpret_cast<XPointer>(w));
    if (topLevel) {
        XSetWMProtocols(s.display, w->xid, &s.wmDeleteWindow, 1);
        XStoreName(s.display, w->xid, w->title.c_str());
        XChangeProperty(s.display, w->xid, s.netWmName, s.utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(w->title.data()),
                        static_cast<int>(w->title.size()));
        XClassHint cls{const_cast<char*>("facetforge"), const_cast<char*>("Facetforge")};
        XSetClassHint(s.display, w->xid, &cls);
        writeDesktopProperties(w);
        writeSizeHints(w);
        XWMHints* wm = XAllocWMHints();
        wm->flags = InputHint;
        wm->input = (w->style & ws::kTooltip) ? False : True;
        XSetWMHints(s.display, w->xid, wm);
        XFree(wm);
        if (w->parent && w->parent->xid)
            XSetTransientForHint(s.display, w->xid, topLevelOf(w->parent)->xid);
        XDefineCursor(s.display, w->xid, cursorFor(s.pointerShape));
        if (s.inputMethod) {
            w->inputContext =
                XCreateIC(s.inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                          XNClientWindow, w->xid, XNFocusWindow, w->xid, nullptr);
        }
    }
}

uint32_t keyNumberForKeysym(KeySym k) {
    if (k >= XK_0 && k <= XK_9) return key::kDigit0 + static_cast<uint32_t>(k - XK_0);
    if (k >= XK_a && k <= XK_z) return key::kLetterA + static_cast<uint32_t>(k - XK_a);
    if (k >= XK_A && k <= XK_Z) return key::kLetterA + static_cast<uint32_t>(k - XK_A);
    if (k >= XK_KP_0 && k <= XK_KP_9) return 96 + static_cast<uint32_t>(k - XK_KP_0);
    if (k >= XK_F1 && k <= XK_F12) return key::kF1 + static_cast<uint32_t>(k - XK_F1);
    switch (k) {
        case XK_BackSpace:
            return key::kBackspace;
        case XK_Tab:
        case XK_ISO_Left_Tab:
            return key::kTab;
        case XK_Return:
        case XK_KP_Enter:
            return key::kReturn;
        case XK_Shift_L:
        case XK_Shift_R:
            return key::kShift;
        case XK_Control_L:
        case XK_Control_R:
            return key::kControl;
        case XK_Alt_L:
        case XK_Alt_R:
        case XK_Meta_L:
        case XK_Meta_R:
            return key::kAlt;
        case XK_Caps_Lock:
            return key::kCapsLock;
        case XK_Escape:
            return key::kEscape;
        case XK_space:
            return key::kSpace;
        case XK_Prior:
        case XK_KP_Prior:
            return key::kPageUp;
        case XK_Next:
        case XK_KP_Next:
            return key::kPageDown;
        case XK_End:
        case XK_KP_End:
            return key::kEnd;
        case XK_Home:
        case XK_KP_Home:
            return key::kHome;
        case XK_Left:
        case XK_KP_Left:
            return key::kLeft;
        case XK_Up:
        case XK_KP_Up:
            return key::kUp;
        case XK_Right:
        case XK_KP_Right:
            return key::kRight;
        case XK_Down:
        case XK_KP_Down:
            return key::kDown;
        case XK_Insert:
            return key::kInsert;
        case XK_Delete:
        case XK_KP_Delete:
            return key::kDelete;
        case XK_KP_Multiply:
            return key::kKeypadMultiply;
        case XK_KP_Add:
            return 107;
        case XK_KP_Subtract:
            return 109;
        case XK_KP_Decimal:
            return 110;
        case XK_KP_Divide:
            return 111;
        default:
            return 0;
    }
}

KeySym keysymForKeyNumber(uint32_t k) {
    switch (k) {
        case key::kShift:
            return XK_Shift_L;
        case key::kControl:
            return XK_Control_L;
        case key::kAlt:
            return XK_Alt_L;
        case key::kSpace:
            return XK_space;
        case key::kEscape:
            return XK_Escape;
        case key::kCapsLock:
            return XK_Caps_Lock;
        default:
            return NoSymbol;
    }
}

uint32_t modifiersFromXState(unsigned int state) {
    uint32_t m = 0;
    if (state & ShiftMask) m |= mod::kShift;
    if (state & ControlMask) m |= mod::kControl;
    if (state & Mod1Mask) m |= mod::kAlt;
    if (state & Button1Mask) m |= mod::kLeftButton;
    if (state & Button2Mask) m |= mod::kMiddleButton;
    if (state & Button3Mask) m |= mod::kRightButton;
    return m;
}

Window windowOfX(::Window xid) {
    State& s = st();
    XPointer p = nullptr;
    if (XFindContext(s.display, xid, s.context, &p) != 0) return nullptr;
    Window w = reinterpret_cast<Window>(p);
    return alive(w) ? w : nullptr;
}

// Where the server saw the pointer on the screen. Without it the place is taken from the
// window's, which is its new one at once when the program has just moved it, while the server
// may still give input in the old one.
struct ScreenPoint {
    int x = 0, y = 0;
};
void deliverMove(Window w, int x, int y, uint32_t modifiers, int64_t time,
                 const ScreenPoint* screen = nullptr);
void deliverButton(Window w, int x, int y, int button, bool press, uint32_t modifiers, int64_t time,
                   const ScreenPoint* screen = nullptr);
void deliverWheel(Window w, int x, int y, int notches, uint32_t modifiers, int64_t time);
void deliverKey(Window target, uint32_t keyNumber, bool press, const std::string& text,
                uint32_t modifiers, int64_t time, bool keypad);

void answerSelectionRequest(const XSelectionRequestEvent& req) {
    State& s = st();
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = req.display;
    reply.requestor = req.requestor;
    reply.selection = req.selection;
    reply.target = req.target;
    reply.time = req.time;
    reply.property = None;
    const Atom property = req.property != None ? req.property : req.target;
    if (req.target == s.targets) {
        const Atom offered[] = {s.targets, s.utf8String, XA_STRING};
        XChangeProperty(s.display, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 3);
        reply.property = property;
    } else if (req.target == s.utf8String || req.target == XA_STRING) {
        XChangeProperty(s.display, req.requestor, property, req.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(s.clipboard.data()),
                        static_cast<int>(s.clipboard.size()));
        reply.property = property;
    }
    XSendEvent(s.display, req.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
}

// Where a top-level window's pixels are on the screen, and how far inside the window manager's
// frame they lie. A window is moved by its frame's corner (the window manager places the frame
// where the window was asked to be), so the place the program reads back must be that corner
// too: taken as the pixels' place, every read and move would shift the window by the frame.
void takeScreenPlace(Window w) {
    State& s = st();
    const ::Window root = RootWindow(s.display, DefaultScreen(s.display));
    int rx = 0, ry = 0;
    ::Window childX;
    XTranslateCoordinates(s.display, w->xid, root, 0, 0, &rx, &ry, &childX);
    w->x = rx;
    w->y = ry;
    // The frame is the window's ancestor just below the root (the window itself when unframed).
    ::Window top = w->xid;
    for (;;) {
        ::Window rootX = 0, parentX = 0;
        ::Window* kids = nullptr;
        unsigned count = 0;
        if (!XQueryTree(s.display, top, &rootX, &parentX, &kids, &count)) break;
        if (kids) XFree(kids);
        if (parentX == 0 || parentX == rootX) break;
        top = parentX;
    }
    w->frameLeft = 0;
    w->frameTop = 0;
    if (top == w->xid) return;
    ::Window rootX = 0;
    int fx = 0, fy = 0;
    unsigned fw = 0, fh = 0, border = 0, depth = 0;
    if (!XGetGeometry(s.display, top, &rootX, &fx, &fy, &fw, &fh, &border, &depth)) return;
    w->frameLeft = std::max(0, rx - fx);
    w->frameTop = std::max(0, ry - fy);
}

void translateXEvent(XEvent& ev) {
    State& s = st();
    if (XFilterEvent(&ev, None)) return;
    switch (ev.type) {
        case SelectionRequest:
            answerSelectionRequest(ev.xselectionrequest);
            return;
        case SelectionClear:
            s.ownsClipboard = false;
            return;
        default:
            break;
    }
    Window w = windowOfX(ev.xany.window);
    if (!w) return;
    switch (ev.type) {
        case Expose:
            if (ev.xexpose.count == 0) {
                if (w->painted && w->surface && w->surface->width() == w->width &&
                    w->surface->height() == w->height)
                    present(w);
                else
                    markDirty(w);
            }
            break;
        case ReparentNotify:
            if (!(w->parent && (w->style & ws::kChild))) takeScreenPlace(w);
            break;
        case ConfigureNotify: {
            if (w->parent && (w->style & ws::kChild)) break;
            takeScreenPlace(w);
            if (ev.xconfigure.width != w->width || ev.xconfigure.height != w->height) {
                w->width = ev.xconfigure.width;
                w->height = ev.xconfigure.height;
                markDirty(w);
                enqueue(w, msg::kSize, 0, packPoint(w->width, w->height), liveModifiers(), nowMs());
            }
            break;
        }
        case MotionNotify: {
            s.cursorX = ev.xmotion.x_root;
            s.cursorY = ev.xmotion.y_root;
            const ScreenPoint screen{ev.xmotion.x_root, ev.xmotion.y_root};
            deliverMove(w, ev.xmotion.x, ev.xmotion.y, modifiersFromXState(ev.xmotion.state),
                        static_cast<int64_t>(ev.xmotion.time), &screen);
            break;
        }
        case ButtonPress:
        case ButtonRelease: {
            const bool press = ev.type == ButtonPress;
            const unsigned b = ev.xbutton.button;
            s.cursorX = ev.xbutton.x_root;
            s.cursorY = ev.xbutton.y_root;
            const uint32_t mods = modifiersFromXState(ev.xbutton.state);
            const int64_t t = static_cast<int64_t>(ev.xbutton.time);
            if (b == 4 || b == 5) {
                if (press) deliverWheel(w, ev.xbutton.x, ev.xbutton.y, b == 4 ? 1 : -1, mods, t);
            } else if (b >= 1 && b <= 3) {
                const int button = b == 1 ? 1 : (b == 2 ? 2 : 3);
                const ScreenPoint screen{ev.xbutton.x_root, ev.xbutton.y_root};
                deliverButton(w, ev.xbutton.x, ev.xbutton.y, button, press, mods, t, &screen);
            }
            break;
        }
        case LeaveNotify:
            if (ev.xcrossing.mode == NotifyNormal && ev.xcrossing.detail != NotifyInferior)
                injectMouseLeave(w);
            break;
        case KeyPress:
        case KeyRelease: {
            XKeyEvent& ke = ev.xkey;
            const KeySym unshifted = XLookupKeysym(&ke, 0);
            const uint32_t keyNumber = keyNumberForKeysym(unshifted);
            std::string text;
            if (ev.type == KeyPress) {
                char buf[64];
                KeySym sym = NoSymbol;
                Window top = topLevelOf(w);
                int n = 0;
                if (top && top->inputContext) {
                    Status status = 0;
                    n = Xutf8LookupString(top->inputContext, &ke, buf, sizeof buf - 1, &sym,
                                          &status);
                    if (status != XLookupChars && status != XLookupBoth) n = 0;
                } else {
                    n = XLookupString(&ke, buf, sizeof buf - 1, &sym, nullptr);
                }
                if (n > 0) text.assign(buf, static_cast<size_t>(n));
            }
            // Keys go to the window holding our focus inside the X window's top level.
            Window target = w;
            if (s.focus && topLevelOf(s.focus) == topLevelOf(w)) target = s.focus;
            deliverKey(target, keyNumber, ev.type == KeyPress, text, modifiersFromXState(ke.state),
                       static_cast<int64_t>(ke.time), unshifted == XK_KP_Enter);
            break;
        }
        case FocusIn:
            if (!w->parent || !(w->style & ws::kChild)) {
                if (w->inputContext) XSetICFocus(w->inputContext);
                enqueue(w, msg::kActivate, 1, 0, liveModifiers(), nowMs());
            }
            break;
        case FocusOut:
            if ((!w->parent || !(w->style & ws::kChild)) && ev.xfocus.detail != NotifyInferior) {
                if (w->inputContext) XUnsetICFocus(w->inputContext);
                enqueue(w, msg::kActivate, 0, 0, liveModifiers(), nowMs());
            }
            break;
        case ClientMessage:
            if (static_cast<Atom>(ev.xclient.data.l[0]) == s.wmDeleteWindow)
                enqueue(w, msg::kClose, 0, 0, liveModifiers(), nowMs());
            break;
        default:
            break;
    }
}

void readXEvents() {
    State& s = st();
    if (!s.display) return;
    while (XPending(s.display) > 0) {
        XEvent ev;
        XNextEvent(s.display, &ev);
        translateXEvent(ev);
    }
}

// ---- input shared by X and tests ----

bool acceptsInput(Window w) {
    return alive(w) && isWindowEnabled(w);
}

// While a window holds the capture, mouse input goes to it in its own coordinates.
Window mouseTarget(Window w, int* x, int* y) {
    State& s = st();
    if (s.capture && alive(s.capture) && s.capture != w) {
        mapPoint(w, s.capture, x, y);
        return s.capture;
    }
    return w;
}

void deliverMove(Window w, int x, int y, uint32_t modifiers, int64_t time,
                 const ScreenPoint* screen) {
    if (!alive(w)) return;
    int sx = x, sy = y;
    if (screen != nullptr) {
        sx = screen->x;
        sy = screen->y;
    } else {
        mapPoint(w, nullptr, &sx, &sy);
    }
    const Window capturedBy = captureWindow();
    w = mouseTarget(w, &x, &y);
    if (!acceptsInput(w)) return;
    enqueuePointer(w, msg::kMouseMove, mouseKeys(modifiers), packPoint(x, y), modifiers, time, sx,
                   sy, capturedBy);
}

uint32_t buttonBit(int button) {
    return button == 1 ? mod::kLeftButton : (button == 3 ? mod::kRightButton : mod::kMiddleButton);
}

void deliverButton(Window w, int x, int y, int button, bool press, uint32_t modifiers, int64_t time,
                   const ScreenPoint* screen) {
    State& s = st();
    if (!alive(w)) return;
    if (press)
        s.buttons |= buttonBit(button);
    else
        s.buttons &= ~buttonBit(button);
    const Window capturedBy = captureWindow();
    w = mouseTarget(w, &x, &y);
    if (!acceptsInput(w)) return;
    uint32_t message = 0;
    int sx = x, sy = y;
    if (screen != nullptr) {
        sx = screen->x;
        sy = screen->y;
    } else {
        mapPoint(w, nullptr, &sx, &sy);
    }
    if (press) {
        message = button == 1 ? msg::kLeftDown : (button == 3 ? msg::kRightDown : msg::kMiddleDown);
        const ClickMemory& last = s.lastClick;
        // A second press on the same window within half a second and two pixels is a double
        // click; the press after it starts a new pair.
        if (w->doubleClicks && button != 2 && last.window == w && last.button == button &&
            time - last.time <= 500 && std::abs(sx - last.screenX) <= 2 &&
            std::abs(sy - last.screenY) <= 2) {
            message = button == 1 ? msg::kLeftDoubleClick : msg::kRightDoubleClick;
            s.lastClick = ClickMemory{};
        } else {
            s.lastClick = ClickMemory{w, button, sx, sy, time};
        }
        modifiers |= buttonBit(button);
    } else {
        message = button == 1 ? msg::kLeftUp : (button == 3 ? msg::kRightUp : msg::kMiddleUp);
        modifiers &= ~buttonBit(button);
    }
    enqueuePointer(w, message, mouseKeys(modifiers), packPoint(x, y), modifiers, time, sx, sy,
                   capturedBy);
}

void deliverWheel(Window w, int x, int y, int notches, uint32_t modifiers, int64_t time) {
    if (!alive(w)) return;
    w = mouseTarget(w, &x, &y);
    if (!acceptsInput(w)) return;
    const int16_t delta = static_cast<int16_t>(notches * 120);
    const uint64_t wParam = (static_cast<uint64_t>(static_cast<uint16_t>(delta)) << 16) |
                            (mouseKeys(modifiers) & 0xFFFF);
    int sx = x, sy = y;
    mapPoint(w, nullptr, &sx, &sy);
    enqueue(w, msg::kMouseWheel, wParam, packPoint(sx, sy), modifiers, time);
}

// Decodes UTF-8 into code points; bytes that do not form UTF-8 count as Windows-1252 bytes would,
// one code point each.
std::vector<uint32_t> codePoints(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + static_cast<size_t>(len) > text.size()) {
            out.push_back(c);
            ++i;
            continue;
        }
        uint32_t cp = len == 1 ? c : (c & (0xFF >> (len + 1)));
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(c);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

void deliverKey(Window target, uint32_t keyNumber, bool press, const std::string& text,
                uint32_t modifiers, int64_t time, bool keypad) {
    State& s = st();
    if (keyNumber < key::kCount) s.keys[keyNumber] = press;
    s.keyboardRead = false;
    // The message's own snapshot includes the modifier key itself.
    if (keyNumber == key::kShift)
        modifiers = press ? modifiers | mod::kShift : modifiers & ~mod::kShift;
    if (keyNumber == key::kControl)
        modifiers = press ? modifiers | mod::kControl : modifiers & ~mod::kControl;
    if (keyNumber == key::kAlt) modifiers = press ? modifiers | mod::kAlt : modifiers & ~mod::kAlt;
    if (!alive(target) || !acceptsInput(target)) return;
    const bool alt = (modifiers & mod::kAlt) && !(modifiers & mod::kControl);
    const uint32_t down = alt ? msg::kSysKeyDown : msg::kKeyDown;
    const uint32_t up = alt ? msg::kSysKeyUp : msg::kKeyUp;
    const int64_t keypadBit = keypad ? key::kKeypad : 0;
    if (!press) {
        if (keyNumber) enqueue(target, up, keyNumber, keypadBit, modifiers, time);
        return;
    }
    if (keyNumber) enqueue(target, down, keyNumber, 1 | keypadBit, modifiers, time);
    if (text.empty() || alt) return;
    if (modifiers & mod::kControl) {
        // Control with a letter types the control code of that letter, Control with the comma
        // the comma (the program's shortcut for its preferences); other keys type nothing.
        if (keyNumber >= key::kLetterA && keyNumber < key::kLetterA + 26)
            enqueue(target, msg::kChar, keyNumber - key::kLetterA + 1, 1, modifiers, time);
        if (text == ",") enqueue(target, msg::kChar, ',', 1, modifiers, time);
        // Control with Return still types the carriage return, as Control+M does: text fields
        // take it as their accept key.
        if (keyNumber == key::kReturn)
            enqueue(target, msg::kChar, key::kReturn, 1 | keypadBit, modifiers, time);
        return;
    }
    for (uint32_t cp : codePoints(text)) {
        if (cp == 0x7F) continue;  // Delete arrives as its key only
        enqueue(target, msg::kChar, cp, 1 | keypadBit, modifiers, time);
    }
}

void purgeQueue(Window w) {
    auto& q = st().queue;
    q.erase(std::remove_if(q.begin(), q.end(), [w](const Message& m) { return m.window == w; }),
            q.end());
}

bool inRange(uint32_t message, uint32_t first, uint32_t last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// The first timer that is due on the monotonic clock, earliest first.
Timer* dueTimer() {
    State& s = st();
    if (s.timers.empty()) return nullptr;
    const int64_t now = monotonicMillis();
    Timer* best = nullptr;
    for (Timer& t : s.timers)
        if (t.due <= now && (best == nullptr || t.due < best->due)) best = &t;
    return best;
}

Timer* findTimer(Window w, uint64_t id) {
    for (Timer& t : st().timers)
        if (t.window == w && t.id == id) return &t;
    return nullptr;
}

void dropTimers(Window w) {
    auto& ts = st().timers;
    ts.erase(std::remove_if(ts.begin(), ts.end(), [w](const Timer& t) { return t.window == w; }),
             ts.end());
}

// Every look for a message asks this, and hidden windows stay dirty: the cheap tests first, and
// no lookup of windows that the list holds alive anyway. A look that found none stands until
// something could change that: a program at rest looks several times a pass, over two thousand
// windows.
Window firstDirty() {
    State& s = st();
    if (s.cleanAt == s.paintChanges) return nullptr;
    for (Window w : s.order) {
        if (!w->dirty || w->destroying || w->width <= 0 || w->height <= 0) continue;
        bool shown = true;
        for (Window c = w; c && shown; c = (c->style & ws::kChild) ? c->parent : nullptr)
            shown = c->shown;
        if (shown) return w;
    }
    s.cleanAt = s.paintChanges;
    return nullptr;
}

}  // namespace

// ---- Display ----

bool openDisplay(const char* name) {
    State& s = st();
    if (s.display) return true;
    Display* d = XOpenDisplay(name && *name ? name : nullptr);
    if (!d) return false;
    s.display = d;
    XSetErrorHandler(ignoreXError);
    s.context = XUniqueContext();
    s.wmProtocols = XInternAtom(d, "WM_PROTOCOLS", False);
    s.wmDeleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    s.clipboardAtom = XInternAtom(d, "CLIPBOARD", False);
    s.utf8String = XInternAtom(d, "UTF8_STRING", False);
    s.targets = XInternAtom(d, "TARGETS", False);
    s.netWmName = XInternAtom(d, "_NET_WM_NAME", False);
    s.netWmPid = XInternAtom(d, "_NET_WM_PID", False);
    s.netWmWindowType = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    s.typeNormal = XInternAtom(d, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    s.typeDialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    s.netWmState = XInternAtom(d, "_NET_WM_STATE", False);
    s.stateModal = XInternAtom(d, "_NET_WM_STATE_MODAL", False);
    s.stateSkipTaskbar = XInternAtom(d, "_NET_WM_STATE_SKIP_TASKBAR", False);
    s.netWmIcon = XInternAtom(d, "_NET_WM_ICON", False);
    s.transferAtom = XInternAtom(d, "FACETFORGE_SELECTION", False);
    s.incrAtom = XInternAtom(d, "INCR", False);
    XSetLocaleModifiers("");
    s.inputMethod = XOpenIM(d, nullptr, nullptr, nullptr);
    s.helper = XCreateSimpleWindow(d, RootWindow(d, DefaultScreen(d)), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(d, s.helper, PropertyChangeMask);
    return true;
}

void closeDisplay() {
    State& s = st();
    if (!s.display) return;
    for (Window w : s.order) {
        if (w->xlibSurface) cairo_surface_destroy(w->xlibSurface);
        w->xlibSurface = nullptr;
        if (w->inputContext) XDestroyIC(w->inputContext);
        w->inputContext = nullptr;
        w->xid = 0;
    }
    if (s.inputMethod) XCloseIM(s.inputMethod);
    s.inputMethod = nullptr;
    for (Cursor& c : s.cursors) {
        if (c != None) XFreeCursor(s.display, c);
        c = None;
    }
    for (Cursor& c : s.pictureCursors) {
        if (c != None) XFreeCursor(s.display, c);
        c = None;
    }
    releaseUpload(s);
    XCloseDisplay(s.display);
    s.display = nullptr;
    s.ownsClipboard = false;
}

bool hasDisplay() {
    return st().display != nullptr;
}

void syncDisplay() {
    if (st().display != nullptr) XSync(st().display, False);
}

int screenWidth() {
    State& s = st();
    return s.display ? DisplayWidth(s.display, DefaultScreen(s.display)) : 1920;
}

int screenHeight() {
    State& s = st();
    return s.display ? DisplayHeight(s.display, DefaultScreen(s.display)) : 1080;
}

bool captureScreen(int x, int y, int width, int height, Surface* out) {
    State& s = st();
    if (!out) return false;
    if (!s.display || width <= 0 || height <= 0) {
        out->resize(0, 0);
        return false;
    }
    XSync(s.display, False);
    XImage* image =
        XGetImage(s.display, RootWindow(s.display, DefaultScreen(s.display)), x, y,
                  static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return false;
    // Every pixel is written below: a surface of the size already is used again instead of a
    // fresh one (whose zeroed memory the kernel would fault in anew for each capture).
    if (out->width() != width || out->height() != height) out->resize(width, height);
    uint8_t* data = out->data();
    const int stride = out->stride();
    // A screen of 32-bit pixels in 0xXXRRGGBB order (Xvfb's and any true-colour X server's on
    // this machine's byte order) is copied a word at a time; anything else pixel by pixel.
    const uint32_t one = 1;
    uint8_t first = 0;
    std::memcpy(&first, &one, 1);
    const bool nativeOrder = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 &&
                             image->green_mask == 0xff00 && image->blue_mask == 0xff &&
                             (image->byte_order == LSBFirst) == (first == 1);
    for (int row = 0; row < height; ++row) {
        uint8_t* to = data + static_cast<size_t>(row) * stride;
        if (nativeOrder) {
            const char* from = image->data + static_cast<size_t>(row) * image->bytes_per_line;
            for (int col = 0; col < width; ++col) {
                uint32_t v;
                std::memcpy(&v, from + 4 * col, 4);
                v &= 0xffffffu;
                std::memcpy(to + 4 * col, &v, 4);
            }
            continue;
        }
        for (int col = 0; col < width; ++col) {
            const unsigned long p = XGetPixel(image, col, row);
            const uint32_t v =
                static_cast<uint32_t>(((p & image->red_mask) >> 16 << 16) |
                                      ((p & image->green_mask) >> 8 << 8) | (p & image->blue_mask));
            std::memcpy(to + 4 * col, &v, 4);
        }
    }
    XDestroyImage(image);
    cairo_surface_mark_dirty(static_cast<cairo_surface_t*>(out->nativeHandle()));
    return true;
}

uint64_t nativeWindowId(Window window) {
    return alive(window) ? static_cast<uint64_t>(window->xid) : 0;
}

bool isViewable(Window window) {
    State& s = st();
    if (!s.display || !alive(window) || !window->xid) return false;
    XWindowAttributes attr;
    if (!XGetWindowAttributes(s.display, window->xid, &attr)) return false;
    return attr.map_state == IsViewable;
}

// ---- Window classes ----

void registerWindowClass(const char* name, WindowProc proc, bool doubleClicks) {
    if (!name) return;
    WindowClass& c = st().classes[name];
    if (c.references == 0) {
        c.proc = proc;
        c.doubleClicks = doubleClicks;
    }
    ++c.references;
}

bool isWindowClassRegistered(const char* name) {
    return name && st().classes.count(name) != 0;
}

void unregisterWindowClass(const char* name) {
    if (!name) return;
    auto& classes = st().classes;
    auto it = classes.find(name);
    if (it == classes.end()) return;
    if (--it->second.references <= 0) classes.erase(it);
}

int64_t defaultWindowProc(Window window, uint32_t message, uint64_t, int64_t) {
    if (!alive(window)) return 0;
    if (message == msg::kClose) {
        destroyWindow(window);
    } else if (message == msg::kPaint) {
        window->dirty = false;
    }
    return 0;
}

// ---- Windows ----

Window createWindow(const CreateParams& p) {
    State& s = st();
    if (!p.className) return nullptr;
    auto it = s.classes.find(p.className);
    if (it == s.classes.end()) return nullptr;
    if (p.parent && !alive(p.parent)) return nullptr;
    auto* w = new NativeWindow;
    w->className = p.className;
    w->proc = it->second.proc;
    w->doubleClicks = it->second.doubleClicks;
    w->title = p.title;
    w->style = p.style;
    w->x = p.x;
    w->y = p.y;
    w->width = std::max(0, p.width);
    w->height = std::max(0, p.height);
    w->id = p.id;
    w->parent = p.parent;
    w->background = p.background;
    s.windows.insert(w);
    s.order.push_back(w);
    notePaintChange();
    const bool child = p.parent && (p.style & ws::kChild);
    if (child)
        p.parent->children.push_back(w);
    else
        s.topLevels.push_back(w);
    if (!child) w->parent = p.parent;  // the owner of a top-level window
    createXWindow(w);
    if (sendMessage(w, msg::kCreate, 0, reinterpret_cast<int64_t>(p.createParam)) == -1) {
        destroyWindow(w);
        return nullptr;
    }
    if (!alive(w)) return nullptr;
    sendMessage(w, msg::kSize, 0, packPoint(w->width, w->height));
    if (alive(w) && (p.style & ws::kVisible)) showWindow(w, true);
    return alive(w) ? w : nullptr;
}

namespace {

bool holdsXWindow(Window w, ::Window x) {
    if (w->xid == x) return true;
    for (Window c : w->children)
        if (holdsXWindow(c, x)) return true;
    return false;
}

// The server's focus reverts to a parent only once, and then to none: a window closed or hidden
// while it (or a child) held the focus would, after one more, leave no window of the program
// taking keys until one is clicked, where no window manager hands the focus on. It goes to the
// nearest shown parent, with its own way back: a dialog's keys go back to the window that owns it
// (a modal dialog closed over the main window must not leave the keys to the pointer's place).
// Only a top-level window of no owner leaves them to the pointer's window.
void handOnServerFocus(State& s, Window w) {
    if (!s.display || !w->xid) return;
    ::Window focused = 0;
    int revert = 0;
    XGetInputFocus(s.display, &focused, &revert);
    if (focused == None || focused == PointerRoot || !holdsXWindow(w, focused)) return;
    for (Window up = w->parent; up != nullptr; up = up->parent) {
        XWindowAttributes attr;
        if (!up->destroying && up->xid && XGetWindowAttributes(s.display, up->xid, &attr) &&
            attr.map_state == IsViewable) {
            XSetInputFocus(s.display, up->xid, RevertToParent, CurrentTime);
            return;
        }
    }
    XSetInputFocus(s.display, PointerRoot, RevertToPointerRoot, CurrentTime);
}

}  // namespace

void destroyWindow(Window w) {
    State& s = st();
    if (!alive(w) || w->destroying) return;
    w->destroying = true;
    // A child of a window being destroyed lies in the tree whose focus was handed on already:
    // asking the server again for each of them would cost a round trip a window.
    const bool withParent = w->parent && (w->style & ws::kChild) && w->parent->destroying;
    if (!withParent) handOnServerFocus(s, w);
    sendMessage(w, msg::kDestroy, 0, 0);
    // Top-level windows owned by this one go with it, as do the children.
    std::vector<Window> owned;
    for (Window t : s.topLevels)
        if (t->parent == w) owned.push_back(t);
    for (Window t : owned)
        destroyWindow(t);
    const std::vector<Window> kids = w->children;
    for (Window c : kids)
        destroyWindow(c);
    if (!alive(w)) return;
    if (w->proc) w->proc(w, msg::kFinalDestroy, 0, 0);
    if (s.focus == w) s.focus = nullptr;
    if (s.capture == w) releaseCapture();
    if (s.lastClick.window == w) s.lastClick = ClickMemory{};
    if (w->parent) {
        auto& sib = w->parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    }
    s.topLevels.erase(std::remove(s.topLevels.begin(), s.topLevels.end(), w), s.topLevels.end());
    s.order.erase(std::remove(s.order.begin(), s.order.end(), w), s.order.end());
    s.windows.erase(w);
    purgeQueue(w);
    dropTimers(w);
    if (s.display && w->xid) {
        if (w->xlibSurface) cairo_surface_destroy(w->xlibSurface);
        if (w->inputContext) XDestroyIC(w->inputContext);
        XDeleteContext(s.display, w->xid, s.context);
        XDestroyWindow(s.display, w->xid);
        // The outermost window of the destroy flushes for its whole tree.
        if (!withParent) XFlush(s.display);
    }
    delete w;
}

bool isWindow(Window window) {
    return alive(window);
}

bool isWindowBeingDestroyed(Window window) {
    return alive(window) && window->destroying;
}

void setWindowContext(Window window, void* context) {
    if (alive(window)) window->context = context;
}

void* windowContext(Window window) {
    return alive(window) ? window->context : nullptr;
}

int windowId(Window window) {
    return alive(window) ? window->id : 0;
}

const char* windowClassName(Window window) {
    return alive(window) ? window->className.c_str() : "";
}

uint32_t windowStyle(Window window) {
    return alive(window) ? window->style : 0;
}

void setWindowStyle(Window window, uint32_t style) {
    if (!alive(window)) return;
    const bool resizableChanged = ((window->style ^ style) & ws::kResizable) != 0;
    window->style = style;
    notePaintChange();
    if (resizableChanged) writeSizeHints(window);
}

void setWindowModal(Window window, bool modal) {
    State& s = st();
    if (!alive(window) || window->modal == modal) return;
    window->modal = modal;
    if (!s.display || !window->xid || (window->parent && (window->style & ws::kChild))) return;
    if (!window->shown) {
        writeModalState(window);
    } else {
        // A mapped window's state belongs to the window manager: it is asked.
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = window->xid;
        ev.xclient.message_type = s.netWmState;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = modal ? 1 : 0;  // add or remove
        ev.xclient.data.l[1] = static_cast<long>(s.stateModal);
        ev.xclient.data.l[3] = 1;  // the request comes from an application
        XSendEvent(s.display, DefaultRootWindow(s.display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    }
    XFlush(s.display);
}

bool isWindowModal(Window window) {
    return alive(window) && window->modal;
}

void setWindowTitle(Window window, const std::string& title) {
    if (!alive(window)) return;
    window->title = title;
    State& s = st();
    if (s.display && window->xid && !(window->style & ws::kChild)) {
        XStoreName(s.display, window->xid, title.c_str());
        XChangeProperty(s.display, window->xid, s.netWmName, s.utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()),
                        static_cast<int>(title.size()));
    }
}

std::string windowTitle(Window window) {
    return alive(window) ? window->title : std::string();
}

Window parentWindow(Window window) {
    return alive(window) ? window->parent : nullptr;
}

Window setParentWindow(Window window, Window parent) {
    State& s = st();
    if (!alive(window) || (parent && !alive(parent)) || parent == window) return nullptr;
    Window old = window->parent;
    const bool wasChild = old && (window->style & ws::kChild);
    if (wasChild) {
        auto& sib = old->children;
        sib.erase(std::remove(sib.begin(), sib.end(), window), sib.end());
    } else {
        s.topLevels.erase(std::remove(s.topLevels.begin(), s.topLevels.end(), window),
                          s.topLevels.end());
    }
    window->parent = parent;
    if (parent) {
        window->style |= ws::kChild;
        parent->children.push_back(window);
    } else {
        window->style &= ~ws::kChild;
        s.topLevels.push_back(window);
    }
    notePaintChange();
    if (s.display && window->xid) {
        ::Window px =
            parent && parent->xid ? parent->xid : RootWindow(s.display, DefaultScreen(s.display));
        XReparentWindow(s.display, window->xid, px, window->x, window->y);
    }
    return old;
}

std::vector<Window> childWindows(Window window) {
    return alive(window) ? window->children : std::vector<Window>{};
}

std::vector<Window> topLevelWindows() {
    return st().topLevels;
}

void moveWindow(Window w, int x, int y, int width, int height) {
    if (!alive(w)) return;
    width = std::max(0, width);
    height = std::max(0, height);
    const bool resized = width != w->width || height != w->height;
    const bool framed = !(w->parent && (w->style & ws::kChild));
    // A top-level window is placed by its frame's corner; its pixels follow inside the frame.
    w->x = x + (framed ? w->frameLeft : 0);
    w->y = y + (framed ? w->frameTop : 0);
    w->width = width;
    w->height = height;
    State& s = st();
    if (s.display && w->xid) {
        // A window of one size says its new size first, or the window manager holds it to the old.
        if (resized && !(w->style & ws::kResizable)) writeSizeHints(w);
        XMoveResizeWindow(s.display, w->xid, x, y, static_cast<unsigned>(std::max(1, width)),
                          static_cast<unsigned>(std::max(1, height)));
    }
    if (resized) {
        markDirty(w);
        sendMessage(w, msg::kSize, 0, packPoint(width, height));
    }
}

void windowBounds(Window w, int* x, int* y, int* width, int* height) {
    const bool ok = alive(w);
    const bool framed = ok && !(w->parent && (w->style & ws::kChild));
    if (x) *x = ok ? w->x - (framed ? w->frameLeft : 0) : 0;
    if (y) *y = ok ? w->y - (framed ? w->frameTop : 0) : 0;
    if (width) *width = ok ? w->width : 0;
    if (height) *height = ok ? w->height : 0;
}

void screenPosition(Window w, int* x, int* y) {
    int sx = 0, sy = 0;
    for (Window c = alive(w) ? w : nullptr; c; c = (c->style & ws::kChild) ? c->parent : nullptr) {
        sx += c->x;
        sy += c->y;
    }
    if (x) *x = sx;
    if (y) *y = sy;
}

void mapPoint(Window from, Window to, int* x, int* y) {
    int fx = 0, fy = 0, tx = 0, ty = 0;
    if (from) screenPosition(from, &fx, &fy);
    if (to) screenPosition(to, &tx, &ty);
    if (x) *x += fx - tx;
    if (y) *y += fy - ty;
}

namespace {

// Popup menus and tooltips are drawn over the window that opened them. A window raised or mapped
// later (a dialog the window manager activates after the first click opened its popup) would
// otherwise cover them: they go back on top.
void keepOverlaysOnTop(State& s, Window raised) {
    if (!s.display || (raised->style & (ws::kTooltip | ws::kChild))) return;
    for (Window t : s.topLevels)
        if (t != raised && (t->style & ws::kTooltip) && t->shown && t->xid)
            XRaiseWindow(s.display, t->xid);
}

}  // namespace

void showWindow(Window w, bool show) {
    if (!alive(w)) return;
    if (w->shown == show) return;
    w->shown = show;
    if (show) markDirty(w);
    State& s = st();
    if (s.display && w->xid) {
        if (show) {
            // A window manager drops the state of a window it gives up; it reads it again here.
            if ((w->modal || skipsTaskbar(w)) && !(w->parent && (w->style & ws::kChild)))
                writeModalState(w);
            XMapWindow(s.display, w->xid);
            keepOverlaysOnTop(s, w);
        } else {
            handOnServerFocus(s, w);
            XUnmapWindow(s.display, w->xid);
        }
        // A child's map waits in the buffer for the next flush (the loop flushes before it
        // waits, a drawing over another connection syncs first): a start shows about two
        // thousand children, and a write and a server wake-up for each cost more than the maps.
        if (!(w->parent && (w->style & ws::kChild))) XFlush(s.display);
    }
}

bool isWindowVisible(Window w) {
    if (!alive(w)) return false;
    for (Window c = w; c; c = (c->style & ws::kChild) ? c->parent : nullptr)
        if (!c->shown) return false;
    return true;
}

void enableWindow(Window w, bool enable) {
    if (alive(w)) w->enabled = enable;
}

bool isWindowEnabled(Window w) {
    if (!alive(w)) return false;
    for (Window c = w; c; c = (c->style & ws::kChild) ? c->parent : nullptr)
        if (!c->enabled) return false;
    return true;
}

void raiseWindow(Window w) {
    State& s = st();
    if (!alive(w)) return;
    if (s.display && w->xid) {
        XRaiseWindow(s.display, w->xid);
        keepOverlaysOnTop(s, w);
    }
}

bool activateWindow(Window w) {
    State& s = st();
    if (!alive(w) || !isWindowVisible(w)) return false;
    while (w->parent && (w->style & ws::kChild))
        w = w->parent;
    if (s.display && w->xid) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w->xid;
        ev.xclient.message_type = XInternAtom(s.display, "_NET_ACTIVE_WINDOW", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 1;  // the request comes from an application
        ev.xclient.data.l[1] = CurrentTime;
        const ::Window root = DefaultRootWindow(s.display);
        XSendEvent(s.display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
        XRaiseWindow(s.display, w->xid);
        keepOverlaysOnTop(s, w);
        XFlush(s.display);
    }
    setFocus(w);
    // The server's focus too, when our record already named the window.
    XWindowAttributes attr;
    if (s.display && w->xid && XGetWindowAttributes(s.display, w->xid, &attr) &&
        attr.map_state == IsViewable) {
        XSetInputFocus(s.display, w->xid, RevertToParent, CurrentTime);
        XFlush(s.display);
    }
    return focusWindow() == w;
}

Window childWindowAt(Window w, int x, int y) {
    if (!alive(w)) return nullptr;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        Window c = *it;
        if (!c->shown) continue;
        if (x >= c->x && x < c->x + c->width && y >= c->y && y < c->y + c->height)
            return childWindowAt(c, x - c->x, y - c->y);
    }
    return w;
}

// ---- Focus, capture ----

bool setProgramIcon(const std::vector<IconPicture>& pictures) {
    std::vector<long> data;
    for (const IconPicture& p : pictures) {
        if (p.width <= 0 || p.height <= 0 ||
            p.argb.size() != static_cast<size_t>(p.width) * static_cast<size_t>(p.height))
            return false;
        data.push_back(p.width);
        data.push_back(p.height);
        for (uint32_t pixel : p.argb)
            data.push_back(static_cast<long>(pixel));
    }
    State& s = st();
    s.icon = std::move(data);
    if (!s.display) return true;
    for (Window t : s.topLevels) {
        if (!t->xid || (t->style & ws::kTooltip)) continue;
        if (s.icon.empty())
            XDeleteProperty(s.display, t->xid, s.netWmIcon);
        else
            XChangeProperty(s.display, t->xid, s.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(s.icon.data()),
                            static_cast<int>(s.icon.size()));
    }
    XFlush(s.display);
    return true;
}

void setFocus(Window w) {
    State& s = st();
    if (w && !alive(w)) return;
    if (s.focus == w) return;
    Window old = s.focus;
    s.focus = w;
    if (alive(old)) sendMessage(old, msg::kKillFocus, reinterpret_cast<uint64_t>(w), 0);
    if (s.display && alive(w) && w->xid && isWindowVisible(w)) {
        XWindowAttributes attr;
        if (XGetWindowAttributes(s.display, w->xid, &attr) && attr.map_state == IsViewable)
            XSetInputFocus(s.display, w->xid, RevertToParent, CurrentTime);
    }
    if (alive(w) && s.focus == w)
        sendMessage(w, msg::kSetFocus, reinterpret_cast<uint64_t>(old), 0);
}

Window focusWindow() {
    return alive(st().focus) ? st().focus : nullptr;
}

void setCapture(Window w) {
    State& s = st();
    if (!alive(w)) return;
    s.capture = w;
    if (s.display && w->xid && isWindowVisible(w)) {
        XGrabPointer(s.display, w->xid, False,
                     ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                     GrabModeAsync, None, None, CurrentTime);
        XFlush(s.display);
    }
}

void releaseCapture() {
    State& s = st();
    if (!s.capture) return;
    s.capture = nullptr;
    if (s.display) {
        XUngrabPointer(s.display, CurrentTime);
        XFlush(s.display);
    }
}

Window captureWindow() {
    return alive(st().capture) ? st().capture : nullptr;
}

void cursorPosition(int* x, int* y) {
    State& s = st();
    if (s.display) {
        ::Window root, child;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        if (XQueryPointer(s.display, RootWindow(s.display, DefaultScreen(s.display)), &root, &child,
                          &rx, &ry, &wx, &wy, &mask)) {
            s.cursorX = rx;
            s.cursorY = ry;
        }
    }
    if (x) *x = s.cursorX;
    if (y) *y = s.cursorY;
}

void ringBell() {
    State& s = st();
    if (s.display) {
        XBell(s.display, 0);
        XFlush(s.display);
    }
}

int addPointerPicture(const PointerPicture& picture) {
    if (picture.width < 1 || picture.height < 1 || picture.width > 256 || picture.height > 256 ||
        picture.cells.size() != static_cast<size_t>(picture.width * picture.height) ||
        picture.hotX < 0 || picture.hotX >= picture.width || picture.hotY < 0 ||
        picture.hotY >= picture.height)
        return -1;
    State& s = st();
    s.pictures.push_back(picture);
    return pointer::kCount + static_cast<int>(s.pictures.size()) - 1;
}

void setPointerShape(int shape) {
    State& s = st();
    if (shape < 0 || shape >= pointer::kCount + static_cast<int>(s.pictures.size()))
        shape = pointer::kArrow;
    s.pointerShape = shape;
    if (!s.display) return;
    const Cursor c = cursorFor(shape);
    for (Window w : s.topLevels)
        if (w->xid) XDefineCursor(s.display, w->xid, c);
    XFlush(s.display);
}

int pointerShape() {
    return st().pointerShape;
}

// ---- Painting ----

void invalidateWindow(Window w) {
    if (alive(w)) markDirty(w);
}

bool needsPaint(Window w) {
    return alive(w) && w->dirty;
}

void updateWindow(Window w) {
    if (!alive(w) || !w->dirty || !isWindowVisible(w)) return;
    sendMessage(w, msg::kPaint, 0, 0);
    if (alive(w)) w->dirty = false;
}

Canvas* beginPaint(Window w) {
    if (!alive(w)) return nullptr;
    sizeSurface(w);
    ++w->drawings;
    w->paintCanvas = std::make_unique<Canvas>(w->surface.get());
    return w->paintCanvas.get();
}

void endPaint(Window w) {
    if (!alive(w)) return;
    w->paintCanvas.reset();
    w->dirty = false;
    w->painted = true;
    present(w);
}

void flushWindow(Window w) {
    if (!alive(w)) return;
    w->painted = true;
    present(w);
}

Surface* windowSurface(Window w) {
    if (!alive(w)) return nullptr;
    sizeSurface(w);
    return w->surface.get();
}

uint64_t windowDrawings(Window w) {
    return alive(w) ? w->drawings : 0;
}

void noteWindowDrawing(Window w) {
    if (alive(w)) ++w->drawings;
}

// ---- Messages ----

void postMessage(Window window, uint32_t message, uint64_t wParam, int64_t lParam) {
    enqueue(window, message, wParam, lParam, liveModifiers(), nowMs());
}

void postQuitMessage(int code) {
    enqueue(nullptr, msg::kQuit, static_cast<uint64_t>(static_cast<int64_t>(code)), 0,
            liveModifiers(), nowMs());
}

int64_t sendMessage(Window window, uint32_t message, uint64_t wParam, int64_t lParam) {
    if (!alive(window) || !window->proc) return 0;
    return window->proc(window, message, wParam, lParam);
}

bool peekMessage(Message* out, bool remove, uint32_t first, uint32_t last) {
    State& s = st();
    readXEvents();
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (!inRange(it->message, first, last)) continue;
        if (out) *out = *it;
        if (remove) s.queue.erase(it);
        return true;
    }
    if (inRange(msg::kPaint, first, last)) {
        if (Window w = firstDirty()) {
            if (out) {
                *out = Message{};
                out->window = w;
                out->message = msg::kPaint;
                out->modifiers = liveModifiers();
                out->time = nowMs();
            }
            return true;
        }
    }
    if (inRange(msg::kTimer, first, last)) {
        if (Timer* t = dueTimer()) {
            const int64_t now = monotonicMillis();
            if (out) {
                *out = Message{};
                out->window = t->window;
                out->message = msg::kTimer;
                out->wParam = t->id;
                out->modifiers = liveModifiers();
                out->time = now;
            }
            // Periods missed meanwhile are not made up: the next one counts from now.
            if (remove) t->due = now + t->interval;
            return true;
        }
    }
    return false;
}

bool setTimer(Window window, uint64_t id, int intervalMs, TimerProc proc) {
    if (!alive(window) || window->destroying) return false;
    const int64_t interval = std::max(1, intervalMs);
    Timer* t = findTimer(window, id);
    if (t == nullptr) {
        st().timers.push_back(Timer{});
        t = &st().timers.back();
        t->window = window;
        t->id = id;
    }
    t->interval = interval;
    t->due = monotonicMillis() + interval;
    t->proc = std::move(proc);
    return true;
}

bool killTimer(Window window, uint64_t id) {
    auto& ts = st().timers;
    const auto it = std::find_if(ts.begin(), ts.end(),
                                 [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == ts.end()) return false;
    ts.erase(it);
    return true;
}

bool hasTimer(Window window, uint64_t id) {
    return findTimer(window, id) != nullptr;
}

int timerInterval(Window window, uint64_t id) {
    const Timer* t = findTimer(window, id);
    return t ? static_cast<int>(t->interval) : 0;
}

size_t timerCount() {
    return st().timers.size();
}

int64_t millisUntilNextTimer() {
    const auto& ts = st().timers;
    if (ts.empty()) return -1;
    int64_t due = ts.front().due;
    for (const Timer& t : ts)
        due = std::min(due, t.due);
    return std::max<int64_t>(0, due - monotonicMillis());
}

bool waitMessage(int timeoutMs) {
    State& s = st();
    if (peekMessage(nullptr, false)) return true;
    if (s.display) {
        XFlush(s.display);
        pollfd fd{ConnectionNumber(s.display), POLLIN, 0};
        const int64_t until = timeoutMs < 0 ? -1 : nowMs() + timeoutMs;
        for (;;) {
            int64_t left = until < 0 ? -1 : std::max<int64_t>(0, until - nowMs());
            // Poll no longer than to the next timer, and at least a millisecond so that a timer
            // of a clock that stands still does not spin the loop.
            const int64_t timer = millisUntilNextTimer();
            if (timer >= 0)
                left = left < 0 ? std::max<int64_t>(1, timer)
                                : std::min(left, std::max<int64_t>(1, timer));
            if (poll(&fd, 1, static_cast<int>(left)) <= 0) return peekMessage(nullptr, false);
            if (peekMessage(nullptr, false)) return true;
            if (until >= 0 && nowMs() >= until) return false;
        }
    }
    // Without a display nothing but this thread can queue a message: the wait only passes time,
    // up to the next timer.
    int64_t wait = timeoutMs;
    const int64_t timer = millisUntilNextTimer();
    if (timer >= 0 && (wait < 0 || timer < wait)) wait = std::max<int64_t>(1, timer);
    if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    return peekMessage(nullptr, false);
}

bool getMessage(Message* out) {
    Message m;
    for (;;) {
        if (peekMessage(&m, true)) break;
        if (!st().display) {
            // Nothing can ever arrive: answer as a quit so that no loop waits forever.
            m = Message{};
            m.message = msg::kQuit;
            break;
        }
        waitMessage(-1);
    }
    if (out) *out = m;
    return m.message != msg::kQuit;
}

namespace {

// The deepest shown window under a point of the screen, the topmost first; none off them all.
Window windowAtScreenPoint(int x, int y) {
    const std::vector<Window>& tops = st().topLevels;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window t = *it;
        if (!t->shown) continue;
        if (x >= t->x && x < t->x + t->width && y >= t->y && y < t->y + t->height)
            return childWindowAt(t, x - t->x, y - t->y);
    }
    return nullptr;
}

uint32_t pointerButtonBit(uint32_t message) {
    switch (message) {
        case msg::kLeftDown:
        case msg::kLeftUp:
        case msg::kLeftDoubleClick:
            return mod::kLeftButton;
        case msg::kRightDown:
        case msg::kRightUp:
        case msg::kRightDoubleClick:
            return mod::kRightButton;
        case msg::kMiddleDown:
        case msg::kMiddleUp:
            return mod::kMiddleButton;
        default:
            return 0;
    }
}

// Mouse input was routed when it was read, but the messages dispatched before it may have let
// go of the capture that took it (a button's hover ending as the pointer moved on) or taken
// another: read in one batch on a busy machine, a click meant for the canvas would otherwise
// reach the button the pointer had just left. It goes where it would have gone had it been read
// now: to the capture in force, else to the window under the pointer; a release follows its
// press. False when that window takes no input.
bool routeAgain(Message& m) {
    State& s = st();
    const uint32_t bit = pointerButtonBit(m.message);
    const bool press = bit != 0 && m.message != msg::kLeftUp && m.message != msg::kRightUp &&
                       m.message != msg::kMiddleUp;
    const bool pressRerouted = (s.reroutedButtons & bit) != 0;
    s.reroutedButtons &= ~bit;
    if (!m.pointer) return true;
    const Window capture = captureWindow();
    Window target = nullptr;
    if (capture != nullptr) {
        // Only input a capture took is routed again: what the pointer routed stays as read.
        if (m.capturedBy == nullptr || capture == m.window) return true;
        target = capture;
    } else {
        if (m.capturedBy == nullptr) return true;
        if (bit != 0 && !press && !pressRerouted) return true;
        target = windowAtScreenPoint(m.screenX, m.screenY);
        if (target == nullptr) return true;
    }
    if (target == m.window) return true;
    if (!acceptsInput(target)) return false;
    int x = m.screenX, y = m.screenY;
    mapPoint(nullptr, target, &x, &y);
    m.window = target;
    m.lParam = packPoint(x, y);
    // The press before it went to another window: this one starts a new pair.
    if (m.message == msg::kLeftDoubleClick) m.message = msg::kLeftDown;
    if (m.message == msg::kRightDoubleClick) m.message = msg::kRightDown;
    if (press) s.reroutedButtons |= bit;
    return true;
}

}  // namespace

int64_t dispatchMessage(const Message& message) {
    State& s = st();
    s.currentModifiers = message.modifiers;
    Message m = message;
    if (!routeAgain(m)) return 0;
    if (!alive(m.window)) return 0;
    if (m.pointer) {
        // Placed in the window where it stands now: a window that moved since the input was
        // read (one drawn along by its own title bar) would otherwise take the point as if it
        // still stood where it was, and run on past the pointer.
        int x = m.screenX, y = m.screenY;
        mapPoint(nullptr, m.window, &x, &y);
        m.lParam = packPoint(x, y);
    }
    Window w = m.window;
    if (m.message == msg::kTimer) {
        const Timer* t = findTimer(w, m.wParam);
        if (t != nullptr && t->proc) {
            // A copy: the procedure may kill or set its own timer.
            const TimerProc proc = t->proc;
            proc(w, m.wParam);
            return 0;
        }
    }
    const int64_t r = sendMessage(w, m.message, m.wParam, m.lParam);
    // A paint left unanswered would come back at once: it counts as done.
    if (m.message == msg::kPaint && alive(w)) w->dirty = false;
    return r;
}

size_t queuedMessageCount() {
    readXEvents();
    return st().queue.size();
}

// ---- Input ----

void injectMouseMove(Window window, int x, int y) {
    int sx = x, sy = y;
    mapPoint(window, nullptr, &sx, &sy);
    st().cursorX = sx;
    st().cursorY = sy;
    deliverMove(window, x, y, liveModifiers(), nowMs());
}

void injectButton(Window window, int x, int y, int button, bool press) {
    deliverButton(window, x, y, button, press, liveModifiers(), nowMs());
}

void injectWheel(Window window, int x, int y, int notches) {
    deliverWheel(window, x, y, notches, liveModifiers(), nowMs());
}

void injectMouseLeave(Window window) {
    if (!acceptsInput(window)) return;
    enqueue(window, msg::kMouseLeave, 0, 0, liveModifiers(), nowMs());
}

void injectKey(uint32_t keyNumber, bool press, const std::string& text, bool keypad) {
    Window target = focusWindow();
    uint32_t m = liveModifiers();
    if (!target) {
        if (keyNumber < key::kCount) st().keys[keyNumber] = press;
        st().keyboardRead = false;
        return;
    }
    deliverKey(target, keyNumber, press, text, m, nowMs(), keypad);
}

bool isKeyDown(uint32_t keyNumber, bool live) {
    State& s = st();
    if (keyNumber >= key::kCount) return false;
    if (!live) {
        if (keyNumber == key::kShift) return s.currentModifiers & mod::kShift;
        if (keyNumber == key::kControl) return s.currentModifiers & mod::kControl;
        if (keyNumber == key::kAlt) return s.currentModifiers & mod::kAlt;
    }
    if (live && s.display) {
        const KeySym sym = keysymForKeyNumber(keyNumber);
        if (sym != NoSymbol) {
            char fresh[32];
            const char* keys = fresh;
            if (s.keyboardReadingScopes > 0) {
                if (!s.keyboardRead) XQueryKeymap(s.display, s.keyboardKeys);
                s.keyboardRead = true;
                keys = s.keyboardKeys;
            } else {
                XQueryKeymap(s.display, fresh);
            }
            const KeyCode code = XKeysymToKeycode(s.display, sym);
            if (code) return (keys[code / 8] >> (code % 8)) & 1;
        }
    }
    return s.keys[keyNumber];
}

SharedKeyboardReading::SharedKeyboardReading() {
    ++st().keyboardReadingScopes;
}

SharedKeyboardReading::~SharedKeyboardReading() {
    State& s = st();
    if (--s.keyboardReadingScopes == 0) s.keyboardRead = false;
}

bool isButtonDown(int button, bool live) {
    State& s = st();
    const uint32_t bit = buttonBit(button);
    if (!live) return s.currentModifiers & bit;
    if (s.display) {
        ::Window root, child;
        int rx, ry, wx, wy;
        unsigned int mask = 0;
        if (XQueryPointer(s.display, RootWindow(s.display, DefaultScreen(s.display)), &root, &child,
                          &rx, &ry, &wx, &wy, &mask))
            return modifiersFromXState(mask) & bit;
    }
    return s.buttons & bit;
}

namespace {
std::function<bool(uint32_t)>& keyStateOverride() {
    static std::function<bool(uint32_t)> answer;
    return answer;
}
}  // namespace

bool keyState(uint32_t keyNumber) {
    if (keyStateOverride()) return keyStateOverride()(keyNumber);
    return isKeyDown(keyNumber, true);
}

void setKeyStateOverride(std::function<bool(uint32_t keyNumber)> answer) {
    keyStateOverride() = std::move(answer);
}

uint32_t currentModifiers() {
    return st().currentModifiers;
}

void resetInputState() {
    State& s = st();
    s.keys.fill(false);
    s.buttons = 0;
    s.currentModifiers = 0;
    s.lastClick = ClickMemory{};
    s.reroutedButtons = 0;
    s.keyboardRead = false;
}

// ---- Clipboard ----

void setClipboardText(const std::string& text) {
    State& s = st();
    s.clipboard = text;
    if (s.display) {
        XSetSelectionOwner(s.display, s.clipboardAtom, s.helper, CurrentTime);
        s.ownsClipboard = XGetSelectionOwner(s.display, s.clipboardAtom) == s.helper;
        XFlush(s.display);
    }
}

bool clipboardText(std::string* out, int timeoutMs) {
    State& s = st();
    if (!out) return false;
    if (!s.display) {
        *out = s.clipboard;
        return true;
    }
    // Asked of the server each time: another program may have taken the clipboard while its
    // notice to us is still on the way.
    const ::Window owner = XGetSelectionOwner(s.display, s.clipboardAtom);
    s.ownsClipboard = owner == s.helper;
    if (s.ownsClipboard) {
        *out = s.clipboard;
        return true;
    }
    if (owner == None) return false;
    XDeleteProperty(s.display, s.helper, s.transferAtom);
    XConvertSelection(s.display, s.clipboardAtom, s.utf8String, s.transferAtom, s.helper,
                      CurrentTime);
    XFlush(s.display);
    const int64_t until = nowMs() + timeoutMs;
    XEvent ev;
    for (;;) {
        // Other events stay queued for the loops; only the answer is taken here.
        if (XCheckTypedWindowEvent(s.display, s.helper, SelectionNotify, &ev)) break;
        if (nowMs() >= until) return false;
        pollfd fd{ConnectionNumber(s.display), POLLIN, 0};
        poll(&fd, 1, 10);
    }
    if (ev.xselection.property == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(s.display, s.helper, s.transferAtom, 0, 1 << 24, True, AnyPropertyType,
                           &type, &format, &count, &after, &data) != Success)
        return false;
    bool ok = false;
    // Transfers in pieces (INCR) are for texts of megabytes; the clipboard is read for names
    // and numbers, so they are refused rather than half read.
    if (data && type != s.incrAtom && format == 8) {
        out->assign(reinterpret_cast<const char*>(data), count);
        ok = true;
    }
    if (data) XFree(data);
    return ok;
}

}  // namespace plat
