#pragma once

#include <string>

class vlWindow;

// What the bevel editor asks of the user and of the panels around it. The default answers go to
// the toolkit's own alerts and prompt and leave the panels alone; the program registers the host
// that tells its panels, and tests give an editor a host of their own to answer the questions.
class BevelEditorHost {
  public:
    virtual ~BevelEditorHost() = default;

    // The question about copying a locked bevel: true only for Yes. Any other answer, an alert
    // that cannot be shown among them, declines.
    virtual bool askCopyLockedBevel(const char* message);
    // The "Bevel Name" prompt seeded with name: true with the entered text in name, false on
    // Cancel.
    virtual bool askBevelName(std::string& name);
    virtual void tellUser(const char* message);

    // The Object Controls panel reloads its edge style lists.
    virtual void reloadEdgeStyles() {}
    // The panels that show the edited object follow an edit of its bevel.
    virtual void bevelEdited() {}

    // The window that owns the questions; none for the program's default owner.
    vlWindow* owner = nullptr;

  protected:
    BevelEditorHost() = default;
    BevelEditorHost(const BevelEditorHost&) = default;
    BevelEditorHost& operator=(const BevelEditorHost&) = default;
};

// The host an editor answers through unless it was given its own: the registered one, else the
// default answers above. Main thread.
BevelEditorHost& defaultBevelEditorHost();
BevelEditorHost* registeredBevelEditorHost();
void setBevelEditorHost(BevelEditorHost* host);
