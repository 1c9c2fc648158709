#pragma once

#include <memory>
#include <string>
#include <vector>

#include "project/project_blocks.h"
#include "project/project_windows.h"

class LumiFrameManager;

// Reads and writes the frame manager's "LumiFrameManager" block in "Prefs" and project files.
// Before writing, the live layout and window location are recorded, so that a save always holds
// what is on screen, whatever the order of the caller's save and sync.
class FrameManagerBlocks : public ProjectBlockOwner {
  public:
    explicit FrameManagerBlocks(LumiFrameManager& manager) : manager_(manager) {}
    int readBlock(CommandIO& io, LumiSceneManager& scenes) override;
    int writeBlocks(CommandIO& io, const LumiSceneManager& scenes) override;
    std::unique_ptr<KeptProjectRecords> keepRecords() override;

  private:
    LumiFrameManager& manager_;
};

// Answers the project commands' frame-manager and document-window questions from the frame
// manager; every other question goes to `rest` (the application's own answers), or gets the
// interface's default without one.
class FrameManagerWindows : public ProjectWindows {
  public:
    FrameManagerWindows(LumiFrameManager& manager, ProjectWindows* rest)
        : manager_(manager), rest_(rest) {}

    // --- frame manager ---
    void closeSwatchEditors() override;
    void clearWorkspaces() override;
    void loadWorkspaces(int kind) override;
    void restoreCurrentLayout() override;
    void resetPanels(bool newFile) override;
    void refreshPanelViews() override;
    void fitFrameWindow() override;
    void syncFrameLayout() override;

    // --- document window ---
    bool hasDocumentWindow() const override;
    bool documentWindowRect(WindowRect& rect) const override;
    bool documentWindowMaximized(bool& maximized) const override;
    void showDocumentWindowMaximized() override;
    void placeDocumentWindow(const WindowRect& rect) override;
    void focusDocumentWindow() override;
    void renameDocumentWindows(const std::string& oldName, const std::string& newName) override;

    // --- the rest ---
    bool mainWindowRect(WindowRect& rect) const override;
    void moveMainWindow(const WindowRect& rect) override;
    bool screenSize(int& width, int& height) const override;
    int askQuestion(const char* title, const char* text, const char* first, const char* second,
                    const char* third) override;
    bool chooseFileToOpen(const char* title, const std::vector<int>& fileTypes, int kind,
                          std::string& path) override;
    bool editPreferences(int width, int height, ProjectPrefs& prefs) override;

  private:
    LumiFrameManager& manager_;
    ProjectWindows* rest_;
};

// The frame manager's services as the start-up unit registers them: while it lives, the
// "LumiFrameManager" blocks go to the frame manager and the project commands' window questions
// to the adapter (the rest to `rest`); what was registered before comes back when it goes.
class FrameManagerServices {
  public:
    FrameManagerServices(LumiFrameManager& manager, ProjectWindows* rest);
    ~FrameManagerServices();
    FrameManagerServices(const FrameManagerServices&) = delete;
    FrameManagerServices& operator=(const FrameManagerServices&) = delete;

    FrameManagerWindows& windows() { return windows_; }

  private:
    FrameManagerBlocks blocks_;
    FrameManagerWindows windows_;
    ProjectBlockOwner* previousOwner_;
    ProjectWindows* previousWindows_;
};
