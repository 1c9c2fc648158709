#pragma once

#include <functional>
#include <string>

#include "toolkit/vl_control.h"

// The answer of an alert or input dialog that could not be shown (another alert is open, no
// window could be made) or that was cancelled. Callers go on only on the button they asked
// for: this answer is never "go on".
constexpr int kAlertCancel = -1;

// A modal dialog of the toolkit (alerts, the input dialog): buttons and texts by item id, run in
// a modal loop of its own. Items keep the ids of the dialog layouts: 1 OK, 2 Cancel, 10 the third
// button, 11 the message.
class vlModalDialog : public vlTabbedWindow {
  public:
    vlModalDialog(const vlRect& bounds, const char* title, plat::Window owner);
    ~vlModalDialog() override;
    std::string className() const override { return "vlModalDialog"; }

    // Shows the dialog and waits for its answer.
    int run();
    // Ends the dialog with the answer (a press of a button does this).
    void end(int answer);
    bool ended() const { return ended_; }
    plat::Window owner() const { return ownerHandle_; }
    const char* title() const { return name(); }

    void addButton(int id, const char* caption, const vlRect& r, bool isDefault);
    void addText(int id, const char* text, const vlRect& r);
    void addEdit(int id, const char* text, const vlRect& r);
    // What a test sees and does: an item's text, whether it shows, a press, typing.
    std::string itemText(int id) const;
    bool isItemVisible(int id) const;
    virtual void press(int id);
    void setItemText(int id, const std::string& text);
    // The answer a press of the item gives; by default the item's id.
    virtual int answerFor(int id) { return id; }
    // The item Escape presses: 2 unless the dialog names another.
    void setEscapeItem(int id) { escapeItem_ = id; }

    bool onCommand(vlEvent& event) override;
    bool onKeyDown(vlEvent& event) override;
    bool onCloseRequest() override;

  private:
    vlWindow* item(int id) const;
    // The keyboard focus to the window that held it before the dialog opened.
    void giveFocusBack(plat::Window before);
    std::vector<std::unique_ptr<vlWindow>> items_;
    bool ended_ = false;
    bool inLoop_ = false;
    int answer_ = kAlertCancel;
    int escapeItem_ = 2;
};

// Who answers the modal dialogs when nobody watches the run: told once the dialog shows, and
// pressing a button there ends it without a loop. None registered: dialogs wait for the user.
class ModalDialogAnswerer {
  public:
    virtual ~ModalDialogAnswerer() = default;
    virtual void dialogShown(vlModalDialog& dialog) = 0;

  protected:
    ModalDialogAnswerer() = default;
    ModalDialogAnswerer(const ModalDialogAnswerer&) = default;
    ModalDialogAnswerer& operator=(const ModalDialogAnswerer&) = default;
};
ModalDialogAnswerer* modalDialogAnswerer();
void setModalDialogAnswerer(ModalDialogAnswerer* answerer);

// The tests' seam: a function that answers every modal dialog ahead of the registered answerer.
// Null removes it.
using ModalDialogHook = std::function<void(vlModalDialog& dialog)>;
void setModalDialogHook(ModalDialogHook hook);

bool alertOpen();
// The window that owns alerts when the caller names none.
void setDefaultAlertOwner(plat::Window owner);
plat::Window defaultAlertOwner();

// "Attention !" with the text and an OK button; nothing while another alert is open; on standard
// error when there is no display and nobody answers dialogs. The program's alert presenter
// (registered by registerToolkitServices) shows its notices here.
void showAlertMessage(const char* text, vlWindow* window);
// Up to three buttons with the callers' captions (a null caption hides its button), first at the
// right: 1, 2 or 3 for the button pressed (Enter is 1; Escape is the "Cancel" a third button
// shows, else 2), kAlertCancel when it cannot be shown (another alert is open; no display and no
// test hook). An empty title keeps "Velloran".
int alertDialog(vlWindow* owner, const char* message, const char* first, const char* second,
                const char* third, int reserved, const char* title);

// The program's one-line name prompt: the prompt is item 1004, the field item 1003.
inline constexpr int32_t kNamePromptResource = 1084;

// A prompt and one line of text, OK and Cancel.
class vlInputDialog {
  public:
    vlInputDialog(int32_t resourceId, vlWindow* owner, const char* prompt, int32_t promptItemId,
                  int32_t editItemId, const char* initialText, const char* title);
    virtual ~vlInputDialog() = default;
    // 0 with the number on OK; kAlertCancel on Cancel, without a dialog, or when the text does not
    // start with a decimal number (the number is then left as it was).
    virtual int runForNumber(int* number);
    // 0 with the text on OK, kAlertCancel otherwise.
    virtual int runForText(std::string* text);
    virtual void reset();
    const std::string& resultText() const { return resultText_; }

  private:
    int run();
    std::string resultText_;
    int32_t promptItemId_ = 0;
    std::string prompt_;
    std::string title_;
    int32_t editItemId_ = 0;
    std::string initialText_;
    int32_t resourceId_ = 0;
    vlWindow* owner_ = nullptr;
};

// The pointer shape shown for a cursor id of the program (the resources name theirs); the arrow
// for ids without one.
void setCursorShapeForId(int cursorId, int shape);

// The toolkit's services for the rest of the program: the alert presenter, the cursor presenter
// and the warning sound.
void registerToolkitServices();
