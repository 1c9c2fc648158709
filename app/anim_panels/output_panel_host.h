#pragma once

#include <string>

#include "core/vl_rect.h"

class vlWindow;

// What the Output panel, its render windows and the batch render panel ask of the application,
// which lives above them: the main document window's title, the application's window list (which
// numbers and owns the render windows), the document area they are placed in, and the open
// project's file. The start-up unit registers the
// application's answers; without them a render window is shown but not listed.
class OutputPanelHost {
  public:
    virtual ~OutputPanelHost() = default;

    // The title of the main document window, the base of every render window's title.
    virtual std::string documentTitle() const = 0;
    // How many windows the application lists now.
    virtual int listedWindowCount() const = 0;
    // The list takes the window and deletes it when the program ends, unless it is closed
    // first; false when there is no list (the caller keeps the window).
    virtual bool adoptWindow(vlWindow* window) = 0;
    // The window is closing: true when it left the list and was deleted (the caller touches it
    // no more); false when nobody lists it.
    virtual bool closeWindow(vlWindow* window) = 0;
    // The document area's client rectangle (origin 0, 0); false when there is none.
    virtual bool documentArea(vlRect& area) const = 0;
    // The window and its Window-menu entry take the title (the window alone when not listed).
    virtual void retitleWindow(vlWindow* window, const std::string& title) = 0;

    // The open project's file ('/' separators), empty when it was never saved.
    virtual std::string projectFile() const = 0;
    virtual void setProjectFile(const std::string& path) = 0;
    // Whether the open project may be left (the user may save it first): false on Cancel.
    virtual bool confirmClose() = 0;

  protected:
    OutputPanelHost() = default;
    OutputPanelHost(const OutputPanelHost&) = default;
    OutputPanelHost& operator=(const OutputPanelHost&) = default;
};

// The registered host, or none. Main thread.
OutputPanelHost* outputPanelHost();
void setOutputPanelHost(OutputPanelHost* host);
