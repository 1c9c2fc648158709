#pragma once

#include <string>
#include <vector>

struct ProjectPrefs;

// A window rectangle in screen pixels.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The frame manager, the main and document windows, the screen and the modal dialogs as the
// project commands step through them. The interface registers what it builds; until then (and in
// headless runs) none is registered and every step that needs a window is skipped.
class ProjectWindows {
  public:
    virtual ~ProjectWindows() = default;

    // --- frame manager ---
    // The frame manager's window answers this; until then, nothing.
    virtual void closeSwatchEditors() {}
    // The frame manager's window answers this; until then, nothing.
    virtual void clearWorkspaces() {}
    // kind 0, 1 or 2: the workspace files of one folder kind.
    // The frame manager's window answers this; until then, nothing.
    virtual void loadWorkspaces(int /*kind*/) {}
    // The frame manager's window answers this; until then, nothing.
    virtual void restoreCurrentLayout() {}
    // The frame manager's window answers this; until then, nothing.
    virtual void resetPanels(bool /*newFile*/) {}
    // The frame manager's window answers this; until then, nothing.
    virtual void refreshPanelViews() {}
    // Moves and sizes the document window to its stored rectangle.
    // The frame manager's window answers this; until then, nothing.
    virtual void fitFrameWindow() {}
    // The frame manager's window answers this; until then, nothing.
    virtual void syncFrameLayout() {}

    // --- document window (the frame manager's current one) ---
    // The frame manager's document window answers this; until then, none.
    virtual bool hasDocumentWindow() const { return false; }
    // Its rectangle; false when it cannot be read.
    // The frame manager's document window answers this; until then, unread.
    virtual bool documentWindowRect(WindowRect& /*rect*/) const { return false; }
    // Whether it is shown maximised; false when its placement cannot be read.
    // The frame manager's document window answers this; until then, unread.
    virtual bool documentWindowMaximized(bool& /*maximized*/) const { return false; }
    // The frame manager's document window answers this; until then, nothing.
    virtual void showDocumentWindowMaximized() {}
    // Gives it the rectangle: moved, resized and sent a size event.
    // The frame manager's document window answers this; until then, nothing.
    virtual void placeDocumentWindow(const WindowRect& /*rect*/) {}
    // The frame manager's document window answers this; until then, nothing.
    virtual void focusDocumentWindow() {}
    // Retitles the document windows whose title begins with the old name.
    // The frame manager's document windows answer this; until then, nothing.
    virtual void renameDocumentWindows(const std::string& /*oldName*/,
                                       const std::string& /*newName*/) {}

    // --- main frame window and screen ---
    // The main frame window's rectangle; false without one.
    // The application shell's main frame answers this; until then, none.
    virtual bool mainWindowRect(WindowRect& /*rect*/) const { return false; }
    // The application shell's main frame answers this; until then, nothing.
    virtual void moveMainWindow(const WindowRect& /*rect*/) {}
    // The screen's size in pixels; false when unknown.
    // The start-up unit answers this from the platform; without a display, unknown.
    virtual bool screenSize(int& /*width*/, int& /*height*/) const { return false; }

    // --- dialogs ---
    // A question titled with up to three buttons (a null caption hides one): 1, 2 or 3 for the
    // button pressed, -1 when it could not be shown or was closed.
    // The application shell's alert box answers this; until then, closed.
    virtual int askQuestion(const char* /*title*/, const char* /*text*/, const char* /*first*/,
                            const char* /*second*/, const char* /*third*/) {
        return -1;
    }
    // The open dialog with the title, the file types of the file-type table and the dialog kind:
    // true with the chosen path, false on Cancel.
    // The application shell's file dialog answers this; until then, Cancel.
    virtual bool chooseFileToOpen(const char* /*title*/, const std::vector<int>& /*fileTypes*/,
                                  int /*kind*/, std::string& /*path*/) {
        return false;
    }
    // The modal preferences dialog of the size, the document window disabled meanwhile, editing
    // the copy: true on OK, false on Cancel.
    // The preferences dialog answers this; until then, Cancel.
    virtual bool editPreferences(int /*width*/, int /*height*/, ProjectPrefs& /*prefs*/) {
        return false;
    }
};

// The registered windows, or none. Main thread.
ProjectWindows* projectWindows();
void setProjectWindows(ProjectWindows* windows);
