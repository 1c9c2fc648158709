#include "toolkit/vl_alert.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "core/alert_message.h"
#include "platform/cursor.h"
#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "toolkit/vl_cursor_pictures.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace {

bool gAlertOpen = false;
plat::Window gDefaultOwner = nullptr;
ModalDialogHook gHook;
ModalDialogAnswerer* gAnswerer = nullptr;

// Someone other than the user answers the dialogs: a test's hook or the registered answerer.
bool answeredWithoutUser() {
    return gHook || gAnswerer != nullptr;
}

// Dialog layouts are given in dialog units of the 8-point interface face: 3/2 pixel across and
// 13/8 pixel down.
vlRect dialogUnits(int x, int y, int w, int h) {
    return vlRect(x * 3 / 2, y * 13 / 8, (x + w) * 3 / 2, (y + h) * 13 / 8);
}

const vlColor& dialogGrey() {
    static const vlColor grey(212 * 257, 208 * 257, 200 * 257, vlColor::kModelRGB);
    return grey;
}

class DialogButton : public vlControl {
  public:
    DialogButton(const vlRect& r, vlWindow* parent, const char* caption, int id, bool isDefault)
        : vlControl(r, parent, caption, id), default_(isDefault) {}
    bool draw(vlEvent&) override {
        vlPaintDevice paint(this);
        vlOffscreenDevice off(this);
        vlRect r;
        clientRect(&r);
        const bool down = isShowingPressed();
        vlBrush face = down ? vlBrush(190 * 257, 190 * 257, 190 * 257)
                            : vlBrush(232 * 257, 232 * 257, 232 * 257);
        off.fillRect(r, face);
        vlBrush edge(90 * 257, 90 * 257, 90 * 257);
        off.frameRect(r, edge);
        if (default_) {
            vlRect inner = r;
            inner.inset(1, 1);
            off.frameRect(inner, edge);
        }
        vlFont font(0);
        font.select(&off);
        vlBrush ink(0, 0, 0);
        ink.select(&off);
        vlRect text = r;
        text.setTop(r.top() + (r.height() - 13) / 2);
        off.drawText(name(), text, 1);
        off.copyTo(&paint);
        return false;
    }

  private:
    bool default_;
};

class DialogText : public vlWindow {
  public:
    DialogText(const vlRect& r, vlWindow* parent, const char* text)
        : vlWindow(r, parent, text, true, false, false, false, false, false, false) {}
    bool draw(vlEvent&) override {
        vlPaintDevice paint(this);
        vlOffscreenDevice off(this);
        vlRect r;
        clientRect(&r);
        vlBrush back(dialogGrey());
        off.fillRect(r, back);
        vlFont font(0);
        font.select(&off);
        vlBrush ink(0, 0, 0);
        ink.select(&off);
        off.drawText(name(), r, 0);
        off.copyTo(&paint);
        return false;
    }
};

// One line of text; the text given first is replaced by the first key typed.
class DialogEdit : public vlControl {
  public:
    DialogEdit(const vlRect& r, vlWindow* parent, const char* text, int id)
        : vlControl(r, parent, "edit", id), text_(text ? text : "") {}
    const std::string& text() const { return text_; }
    void setText(const std::string& t) {
        text_ = t;
        selected_ = false;
        refresh();
    }
    bool hasSelection() override { return selected_ && !text_.empty(); }
    bool canPaste() override { return true; }
    bool copy() override {
        if (!hasSelection()) return false;
        plat::setClipboardText(text_);
        return true;
    }
    bool cut() override {
        if (!copy()) return false;
        text_.clear();
        selected_ = false;
        refresh();
        return true;
    }
    bool paste(int32_t, int32_t) override {
        std::string s;
        if (!plat::clipboardText(&s)) return false;
        if (selected_) text_.clear();
        // One line: a pasted line break or tab would end up inside a file name.
        for (char c : s)
            if (static_cast<unsigned char>(c) >= 32 && c != 127) text_.push_back(c);
        selected_ = false;
        refresh();
        return true;
    }
    bool onKeyDown(vlEvent& e) override {
        // Control keys edit as the edit fields do; none of them types its letter.
        if (e.control && e.key < 1000) {
            switch (e.key | 0x20) {
                case 'a':
                    selected_ = true;
                    refresh();
                    break;
                case 'c':
                    copy();
                    break;
                case 'x':
                    cut();
                    break;
                case 'v':
                    paste(0, 0);
                    break;
                default:
                    return vlControl::onKeyDown(e);
            }
            return false;
        }
        if (e.key == 8) {
            if (selected_) text_.clear();
            // One character back, whole UTF-8 sequences at a time.
            while (!text_.empty() && (static_cast<unsigned char>(text_.back()) & 0xC0) == 0x80)
                text_.pop_back();
            if (!text_.empty()) text_.pop_back();
        } else if (e.key >= 32 && e.key != 127 && (e.typed || e.key < 1000)) {
            if (selected_) text_.clear();
            appendUtf8(e.key);
        } else {
            return vlControl::onKeyDown(e);
        }
        selected_ = false;
        refresh();
        return false;
    }
    bool draw(vlEvent&) override {
        vlPaintDevice paint(this);
        vlOffscreenDevice off(this);
        vlRect r;
        clientRect(&r);
        vlBrush white(65535, 65535, 65535);
        off.fillRect(r, white);
        vlBrush edge(90 * 257, 90 * 257, 90 * 257);
        off.frameRect(r, edge);
        vlFont font(0);
        font.select(&off);
        vlRect t = r;
        t.inset(3, 2);
        // The selection as the edit fields mark it: a light blue ground that the dark text stays
        // readable on (an inverted box turned it black under black text).
        if (selected_ && !text_.empty()) {
            vlRect sel(t.left(), t.top(), t.left() + off.textWidth(text_.c_str()), t.bottom());
            vlBrush selection(51 * 257, 153 * 257, 255 * 257);
            off.fillRect(sel, selection);
        }
        vlBrush ink(0, 0, 0);
        ink.select(&off);
        off.drawText(text_.c_str(), t, 0);
        off.copyTo(&paint);
        return false;
    }

  private:
    void appendUtf8(uint32_t cp) {
        if (cp < 0x80) {
            text_.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            text_.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            text_.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            text_.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            text_.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            text_.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    std::string text_;
    bool selected_ = true;
};

// The alert's buttons answer 1, 2 and 3.
class AlertDialogWindow : public vlModalDialog {
  public:
    using vlModalDialog::vlModalDialog;
    int answerFor(int id) override { return id == 10 ? 3 : id; }
};

// The input dialog's OK answers 0 and Cancel -1.
class InputDialogWindow : public vlModalDialog {
  public:
    using vlModalDialog::vlModalDialog;
    int answerFor(int id) override { return id == 1 ? 0 : kAlertCancel; }
};

plat::Window alertOwnerFor(vlWindow* window) {
    if (window && window->drawingHandle()) return window->drawingHandle();
    if (vlWindow* loop = loopWindow()) {
        if (loop->drawingHandle()) return loop->drawingHandle();
    }
    return gDefaultOwner;
}

void centreOnScreen(vlModalDialog& d) {
    vlRect b;
    d.bounds(&b);
    if (!d.handle()) return;
    plat::moveWindow(d.handle(), (plat::screenWidth() - b.width()) / 2,
                     (plat::screenHeight() - b.height()) / 2, b.width(), b.height());
}

// How much taller than its standard box an alert must be to show all of its text (wrapped at the
// text box's width as the dialog draws it), no taller than the screen leaves room for.
int alertGrowth(const char* text, const vlRect& textBox, const vlRect& dialog) {
    plat::Surface scratch(1, 1);
    plat::Canvas canvas(&scratch);
    vlDevice device(&canvas);
    vlFont font(0);
    font.select(&device);
    const int needed = device.wrappedTextHeight(text, textBox.width()) - textBox.height();
    const int room = plat::screenHeight() - 40 - dialog.height();
    return std::max(0, std::min(needed, room));
}

std::map<int, int>& cursorShapes() {
    static std::map<int, int> shapes;
    return shapes;
}

}  // namespace

namespace toolkit_services {

// The program's notices as the toolkit's "Attention !" dialog.
class ToolkitAlerts : public AlertPresenter {
  public:
    void showAlert(const char* text, vlWindow* owner) override { showAlertMessage(text, owner); }
};

// The display's bell.
class DisplayBell : public plat::WarningSound {
  public:
    void beep() override { plat::ringBell(); }
};

// Cursor ids as pointer shapes: the program's own pictures are made into shapes the first time
// they are asked for; ids without one show the arrow.
class ToolkitCursors : public plat::CursorPresenter {
  public:
    void showCursor(int cursorId) override {
        auto it = cursorShapes().find(cursorId);
        if (it == cursorShapes().end()) {
            const plat::PointerPicture picture = cursorPictureForId(cursorId);
            const int shape =
                picture.cells.empty() ? plat::pointer::kArrow : plat::addPointerPicture(picture);
            it = cursorShapes().emplace(cursorId, shape < 0 ? plat::pointer::kArrow : shape).first;
        }
        plat::setPointerShape(it->second);
    }
};

}  // namespace toolkit_services

void setModalDialogHook(ModalDialogHook hook) {
    gHook = std::move(hook);
}

ModalDialogAnswerer* modalDialogAnswerer() {
    return gAnswerer;
}

void setModalDialogAnswerer(ModalDialogAnswerer* answerer) {
    gAnswerer = answerer;
}

bool alertOpen() {
    return gAlertOpen;
}

void setDefaultAlertOwner(plat::Window owner) {
    gDefaultOwner = owner;
}

plat::Window defaultAlertOwner() {
    return gDefaultOwner;
}

// ---- vlModalDialog ----

vlModalDialog::vlModalDialog(const vlRect& bounds, const char* title, plat::Window owner)
    : vlTabbedWindow(bounds, nullptr, title, false, true, false, false, false, false, false) {
    setOwnerHandle(owner);
    setDialogKind(true);
    setBackgroundColor(dialogGrey(), false);
    create();
}

vlModalDialog::~vlModalDialog() {
    // Items go before the dialog's own window.
    items_.clear();
}

vlWindow* vlModalDialog::item(int id) const {
    for (const auto& w : items_)
        if (w->windowId() == id) return w.get();
    return nullptr;
}

void vlModalDialog::addButton(int id, const char* caption, const vlRect& r, bool isDefault) {
    auto b = std::make_unique<DialogButton>(r, this, caption ? caption : "", id, isDefault);
    b->setWindowId(id);
    b->create();
    if (!caption) b->hide();
    addToTabOrder(b.get());
    items_.push_back(std::move(b));
}

void vlModalDialog::addText(int id, const char* text, const vlRect& r) {
    auto t = std::make_unique<DialogText>(r, this, text ? text : "");
    t->setWindowId(id);
    t->create();
    items_.push_back(std::move(t));
}

void vlModalDialog::addEdit(int id, const char* text, const vlRect& r) {
    auto e = std::make_unique<DialogEdit>(r, this, text, id);
    e->setWindowId(id);
    e->create();
    addToTabOrder(e.get());
    items_.push_back(std::move(e));
}

std::string vlModalDialog::itemText(int id) const {
    vlWindow* w = item(id);
    if (!w) return std::string();
    if (auto* e = dynamic_cast<DialogEdit*>(w)) return e->text();
    return w->name();
}

bool vlModalDialog::isItemVisible(int id) const {
    vlWindow* w = item(id);
    return w && !w->isHidden();
}

void vlModalDialog::setItemText(int id, const std::string& text) {
    vlWindow* w = item(id);
    if (auto* e = dynamic_cast<DialogEdit*>(w))
        e->setText(text);
    else if (w)
        w->setName(text.c_str());
}

void vlModalDialog::press(int id) {
    end(answerFor(id));
}

void vlModalDialog::end(int answer) {
    if (ended_) return;
    answer_ = answer;
    ended_ = true;
    if (inLoop_) endModalLoop();
}

bool vlModalDialog::onCloseRequest() {
    // The close button is Cancel: the run ends with the answer of a dialog that was not answered.
    end(kAlertCancel);
    return true;
}

int vlModalDialog::run() {
    // Without a screen and with nobody answering in the user's place, no button could be pressed.
    if (!answeredWithoutUser() && !plat::hasDisplay()) return kAlertCancel;
    // A dialog whose window could not be made cannot be answered either.
    if (!handle()) return kAlertCancel;
    plat::setWindowModal(handle(), true);
    // Closed, the dialog gives the keys back to the window that had them: the server hands its
    // focus to the owner's top level, which takes no keys, and the next key would be lost.
    const plat::Window focusedBefore = plat::focusWindow();
    show();
    markTreeForRedraw();
    vlWindow* first = nullptr;
    for (const auto& w : items_)
        if (dynamic_cast<DialogEdit*>(w.get())) first = w.get();
    takeFocus(first ? first : this);
    if (gHook) {
        gHook(*this);
    } else if (gAnswerer != nullptr) {
        gAnswerer->dialogShown(*this);
    }
    if (!ended_) {
        inLoop_ = true;
        runModalLoop(this);
        inLoop_ = false;
    }
    hide();
    giveFocusBack(focusedBefore);
    return answer_;
}

void vlModalDialog::giveFocusBack(plat::Window before) {
    // Only while the keys are still the dialog's: an answer that moved them elsewhere keeps that.
    plat::Window w = plat::focusWindow();
    bool ours = w == nullptr;
    for (int depth = 0; w != nullptr && !ours && depth < 1000; ++depth, w = plat::parentWindow(w))
        ours = w == handle();
    if (!ours || before == nullptr || !plat::isWindowVisible(before)) return;
    if (vlWindow* window = vlWindow::fromHandle(before))
        window->takeFocus(window);
    else
        plat::setFocus(before);
}

bool vlModalDialog::onCommand(vlEvent& event) {
    if (event.value == 2) return vlTabbedWindow::onCommand(event);
    if (event.value == vlControl::kClick && item(event.id) &&
        dynamic_cast<DialogButton*>(item(event.id)))
        press(event.id);
    return false;
}

bool vlModalDialog::onKeyDown(vlEvent& event) {
    if (event.key == 13) {
        press(1);
        return false;
    }
    if (event.key == 27) {
        press(escapeItem_);
        return false;
    }
    if (event.key == kKeyTab && !event.typed) {
        // Tab moves between the dialog's items.
        vlWindow* f = focusedWindow();
        vlEvent e(event);
        e.value = 2;
        e.id = f ? f->commandId() : 0;
        vlTabbedWindow::onCommand(e);
        return false;
    }
    return true;
}

// ---- alerts ----

void showAlertMessage(const char* text, vlWindow* window) {
    if (gAlertOpen) return;
    if (!answeredWithoutUser() && !plat::hasDisplay()) {
        // No screen and nobody answering (tools, tests without a hook): the text goes to standard
        // error, unlost.
        std::string line = text ? text : "";
        std::replace(line.begin(), line.end(), '\r', '\n');
        if (line.empty() || line.back() != '\n') line += '\n';
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        return;
    }
    gAlertOpen = true;
    {
        vlRect box = dialogUnits(0, 0, 231, 117);
        vlRect textBox = dialogUnits(13, 7, 211, 72);
        vlRect button = dialogUnits(165, 90, 50, 14);
        const int grow = alertGrowth(text, textBox, box);
        box.setBottom(box.bottom() + grow);
        textBox.setBottom(textBox.bottom() + grow);
        button.offset(0, grow);
        AlertDialogWindow d(box, "Attention !", alertOwnerFor(window));
        centreOnScreen(d);
        d.addText(11, text, textBox);
        d.addButton(1, "OK", button, true);
        d.run();
    }
    gAlertOpen = false;
}

int alertDialog(vlWindow* owner, const char* message, const char* first, const char* second,
                const char* third, int, const char* title) {
    if (gAlertOpen) return kAlertCancel;
    gAlertOpen = true;
    plat::beep();
    plat::Window ownerHandle =
        owner && owner->drawingHandle() ? owner->drawingHandle() : gDefaultOwner;
    int answer = kAlertCancel;
    {
        vlRect box = dialogUnits(0, 0, 231, 117);
        vlRect textBox = dialogUnits(13, 7, 211, 72);
        const int grow = alertGrowth(message, textBox, box);
        box.setBottom(box.bottom() + grow);
        textBox.setBottom(textBox.bottom() + grow);
        const auto buttonAt = [grow](int x) {
            vlRect button = dialogUnits(x, 90, 50, 14);
            button.offset(0, grow);
            return button;
        };
        AlertDialogWindow d(box, title && *title ? title : "Velloran", ownerHandle);
        if (d.handle()) {
            centreOnScreen(d);
            d.addButton(1, first, buttonAt(165), true);
            d.addButton(2, second, buttonAt(92), false);
            d.addButton(10, third, buttonAt(23), false);
            // Where a question offers Cancel beside two answers (Yes, No, Cancel), Escape is
            // that Cancel: pressing the second answer, the close question's No, threw the
            // user's work away.
            if (third != nullptr && std::strcmp(third, "Cancel") == 0) d.setEscapeItem(10);
            d.addText(11, message, textBox);
            answer = d.run();
        }
    }
    gAlertOpen = false;
    return answer;
}

// ---- vlInputDialog ----

vlInputDialog::vlInputDialog(int32_t resourceId, vlWindow* owner, const char* prompt,
                             int32_t promptItemId, int32_t editItemId, const char* initialText,
                             const char* title)
    : promptItemId_(promptItemId),
      prompt_(prompt ? prompt : ""),
      title_(title ? title : ""),
      editItemId_(editItemId),
      initialText_(initialText ? initialText : ""),
      resourceId_(resourceId),
      owner_(owner) {}

void vlInputDialog::reset() {
    resultText_.clear();
    promptItemId_ = 0;
    prompt_.clear();
    title_.clear();
    editItemId_ = 0;
    initialText_.clear();
    resourceId_ = 0;
    owner_ = nullptr;
}

int vlInputDialog::run() {
    if (resourceId_ == 0) return kAlertCancel;
    plat::Window ownerHandle = owner_ ? owner_->drawingHandle() : nullptr;
    // The program's one-line prompt (resource 1084) is a small dialog of its own; any other
    // resource gets a prompt above a one-line field, OK and Cancel below.
    const bool namePrompt = resourceId_ == kNamePromptResource;
    InputDialogWindow d(namePrompt ? dialogUnits(0, 0, 172, 63) : dialogUnits(0, 0, 186, 118),
                        title_.c_str(), ownerHandle);
    if (!d.handle()) return kAlertCancel;
    vlRect b;
    d.bounds(&b);
    if (owner_ && ownerHandle) {
        vlRect ow, oc;
        owner_->windowRect(&ow);
        owner_->clientRect(&oc);
        plat::moveWindow(d.handle(), ow.left() + oc.width() / 2 - b.width() / 2,
                         ow.top() + oc.height() / 2 - b.height() / 2, b.width(), b.height());
    }
    if (namePrompt) {
        d.addText(promptItemId_, prompt_.c_str(), dialogUnits(7, 7, 159, 11));
        d.addEdit(editItemId_, initialText_.c_str(), dialogUnits(16, 20, 139, 12));
        d.addButton(1, "OK", dialogUnits(48, 41, 50, 14), true);
        d.addButton(2, "Cancel", dialogUnits(115, 41, 50, 14), false);
    } else {
        d.addText(promptItemId_, prompt_.c_str(), dialogUnits(12, 8, 159, 68));
        d.addEdit(editItemId_, initialText_.c_str(), dialogUnits(12, 80, 139, 12));
        d.addButton(1, "OK", dialogUnits(120, 98, 50, 14), true);
        d.addButton(2, "Cancel", dialogUnits(64, 98, 50, 14), false);
    }
    const int answer = d.run();
    if (answer == 0) resultText_ = d.itemText(editItemId_);
    return answer;
}

int vlInputDialog::runForText(std::string* text) {
    const int answer = run();
    if (answer == 0 && text) *text = resultText_;
    return answer;
}

int vlInputDialog::runForNumber(int* number) {
    const int answer = run();
    if (answer != 0) return answer;
    const std::string& t = resultText_;
    size_t start = t.find_first_not_of(" \t");
    if (start == std::string::npos) return kAlertCancel;
    int value = 0;
    const char* first = t.data() + start;
    if (*first == '+') ++first;
    auto [end, ec] = std::from_chars(first, t.data() + t.size(), value);
    if (ec != std::errc() || end == first) return kAlertCancel;
    if (number) *number = value;
    return 0;
}

void setCursorShapeForId(int cursorId, int shape) {
    cursorShapes()[cursorId] = shape;
}

void registerToolkitServices() {
    static toolkit_services::ToolkitAlerts alerts;
    static toolkit_services::DisplayBell bell;
    static toolkit_services::ToolkitCursors cursors;
    setAlertPresenter(&alerts);
    plat::setWarningSound(&bell);
    plat::setCursorPresenter(&cursors);
}
