#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "app/dialogs/lumi_dialog.h"

class vlButton;
class vlDivider;
class vlMenu;

// The fresh project the start-up dialog begins with could not be made; the code is the result
// of that step.
class StartupProjectError : public std::runtime_error {
  public:
    explicit StartupProjectError(int code);
    int code() const { return code_; }

  private:
    int code_;
};

// The small window that asks how to begin: 3D text, Illustrator artwork, a primitive, imported
// models, an empty scene, a scene to open, or one of the recent scenes. It records the choice and
// closes; the application acts on it. Building it starts a fresh project (which also reads the
// preference file with the recent scenes list).
class LumiStartupDialog : public LumiDialog {
  public:
    // Commands of its controls and shortcuts, and the choices the application acts on.
    static constexpr int32_t kEmptyScene = 1;
    static constexpr int32_t kOpenScene = 2;
    static constexpr int32_t kIllustrator = 3;
    static constexpr int32_t kImportModels = 5;
    static constexpr int32_t kText = 6;
    static constexpr int32_t kPrimitive = 8;
    static constexpr int32_t kLathe = 9;
    static constexpr int32_t kIllustratorThirdOption = 11;
    static constexpr int32_t kRecentScene = 12;
    static constexpr int32_t kNothingChosen = 13;
    // The recent scenes the menu and the digit keys reach.
    static constexpr int kMaxRecentScenes = 9;
    static constexpr int kWidth = 294;
    static constexpr int kHeight = 286;

    // Throws StartupProjectError when the fresh project fails (nothing is shown then). The owner
    // (null: the window in front) is the window the dialog stays above.
    LumiStartupDialog(const vlRect& bounds, const char* title, plat::Window owner = nullptr);
    ~LumiStartupDialog() override;

    int32_t choice() const { return choice_; }
    int32_t choiceValue() const { return choiceValue_; }
    int32_t recentIndex() const { return recentIndex_; }
    // The number of recent scenes the menu lists (0 after "Clear Recent Scenes").
    int recentCount() const { return recentCount_; }

    vlButton* emptySceneButton() const { return emptySceneButton_.get(); }
    vlButton* openSceneButton() const { return openSceneButton_.get(); }
    vlButton* illustratorButton() const { return illustratorButton_.get(); }
    vlMenu* primitiveMenu() const { return primitiveMenu_.get(); }
    vlButton* importButton() const { return importButton_.get(); }
    vlButton* textButton() const { return textButton_.get(); }
    // Null when there were no recent scenes; hidden and empty after "Clear Recent Scenes".
    vlMenu* recentMenu() const { return recentMenu_.get(); }
    vlDivider* divider() const { return divider_.get(); }

    std::string className() const override { return "LumiStartupDialog"; }
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    // The dialog stays as it is when another window takes the focus.
    void onKillFocus() override {}
    bool onKeyDown(vlEvent& event) override;

  protected:
    // Closing the window chooses nothing (the program then quits, as choice 13 says).
    int32_t closeCommandId() const override { return 0; }

  private:
    void buildRecentMenu();
    void clearRecentScenes();
    void endWithChoice();

    std::unique_ptr<vlButton> emptySceneButton_;
    std::unique_ptr<vlButton> openSceneButton_;
    std::unique_ptr<vlButton> illustratorButton_;
    std::unique_ptr<vlMenu> primitiveMenu_;
    std::unique_ptr<vlButton> importButton_;
    std::unique_ptr<vlButton> textButton_;
    std::unique_ptr<vlMenu> recentMenu_;
    std::unique_ptr<vlDivider> divider_;
    int32_t choice_ = kNothingChosen;
    int32_t choiceValue_ = 0;
    int32_t recentIndex_ = -1;
    int recentCount_ = 0;
};

// What the start-up dialog's run gave: the choice (13 when nothing was chosen), the value that
// came with it (the primitive kind for 8) and the index of the recent scene chosen (-1 for none).
struct StartupChoice {
    int32_t choice = LumiStartupDialog::kNothingChosen;
    int32_t value = 0;
    int32_t recentIndex = -1;
};

// The application's way to ask: builds the dialog over the owner window (or none) with the title
// (null or empty: the program's name), shows it with the arrow cursor, runs it modally, hides,
// reads and deletes it. Throws StartupProjectError as the dialog does.
StartupChoice runStartupDialog(plat::Window owner, const char* title);
