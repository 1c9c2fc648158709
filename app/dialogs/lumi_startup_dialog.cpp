#include "app/dialogs/lumi_startup_dialog.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/system_utils.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_divider.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace {

// The program's name, the title when the opener gives none.
constexpr char kProductDisplayName[] = "Facetforge";

// Labels and tooltips of the controls; x 45, 200 x 24, top to bottom.
constexpr int kLeft = 45;
constexpr int kControlWidth = 200;
constexpr int kControlHeight = 24;

vlRect controlRect(int top) {
    return vlRect(kLeft, top, kLeft + kControlWidth, top + kControlHeight);
}

struct PrimitiveItem {
    const char* text;
    int32_t id;
};
constexpr PrimitiveItem kPrimitives[] = {
    {"Sphere", 1},      {"Plane (Wall)", 2}, {"Plane (Floor)", 3}, {"Cube", 4},
    {"Slab", 5},        {"Cylinder", 6},     {"Cone", 7},          {"Torus", 8},
    {"Pyramid (3)", 9}, {"Pyramid (4)", 10},
};

// The shortcuts: Control and a letter send the dialog a command.
struct Shortcut {
    char letter;
    int32_t command;
    int32_t value;
};
constexpr Shortcut kShortcuts[] = {
    {'f', LumiStartupDialog::kIllustrator, 0}, {'i', LumiStartupDialog::kImportModels, 0},
    {'l', LumiStartupDialog::kLathe, 0},       {'n', LumiStartupDialog::kEmptyScene, 0},
    {'o', LumiStartupDialog::kOpenScene, 0},   {'p', LumiStartupDialog::kPrimitive, 1},
    {'t', LumiStartupDialog::kText, 0},        {'u', LumiStartupDialog::kIllustratorThirdOption, 0},
};

// The file name part of a stored path (all of it without '/'), at most 254 bytes, not cut
// inside a UTF-8 character.
std::string menuTextOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    constexpr size_t kMaxBytes = 254;
    if (name.size() > kMaxBytes) {
        size_t cut = kMaxBytes;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return name;
}

}  // namespace

StartupProjectError::StartupProjectError(int code)
    : std::runtime_error("the start-up project could not be made (" + std::to_string(code) + ")"),
      code_(code) {}

LumiStartupDialog::LumiStartupDialog(const vlRect& bounds, const char* title, plat::Window owner)
    : LumiDialog(bounds, title && *title ? title : kProductDisplayName, owner) {
    create();
    requestRedraw();

    textButton_ =
        std::make_unique<vlButton>(controlRect(18), this, "Create 3D Text", kText, true, nullptr);
    textButton_->setTooltip("Create a 3D Scene\rand open the 3D Text window. ", false);
    illustratorButton_ = std::make_unique<vlButton>(
        controlRect(54), this, "Import Illustrator File", kIllustrator, true, nullptr);
    illustratorButton_->setTooltip(
        "Create a 3D Scene with models\rmade from an Adobe Illustrator\r(.ai) file.", false);
    primitiveMenu_ = std::make_unique<vlMenu>(controlRect(90), this, kPrimitive, true, false, false,
                                              nullptr, false);
    for (const PrimitiveItem& item : kPrimitives)
        primitiveMenu_->addItem(item.text, item.id);
    // The button reads "Create Primitive" whatever was picked.
    primitiveMenu_->setTitle("Create Primitive", false, false);
    primitiveMenu_->setTooltip("Create a 3D scene and add a 3D primitive to it.", false);
    primitiveMenu_->setTooltipText("Select a primitive type from the menu.", false);
    importButton_ = std::make_unique<vlButton>(controlRect(126), this, "Import 3D Objects",
                                               kImportModels, true, nullptr);
    importButton_->setTooltip("Create a 3D scene with models\rimported from other 3D programs.",
                              false);
    emptySceneButton_ = std::make_unique<vlButton>(controlRect(175), this, "Create an Empty Scene",
                                                   kEmptyScene, true, nullptr);
    emptySceneButton_->setTooltip("Create a 3D scene with nothing in it.\rAdd objects later.",
                                  false);
    openSceneButton_ = std::make_unique<vlButton>(controlRect(211), this, "Open a Scene",
                                                  kOpenScene, true, nullptr);
    openSceneButton_->setTooltip("Open a previously created\rStridemaker project.", false);

    // The fresh project reads the preference file, and with it the recent scenes.
    LumiSceneManager* manager = sceneManager();
    if (manager == nullptr) throw StartupProjectError(-1);
    const int status = newProject(*manager, nullptr, false, false, nullptr, true, false);
    if (status != 0) throw StartupProjectError(status);

    if (!projectPrefs().recentProjects.empty()) buildRecentMenu();
    divider_ =
        std::make_unique<vlDivider>(vlRect(65, 162, 65 + 160, 162 + 2), this,
                                    vlColor(0x6666, 0x6666, 0x6666, vlColor::kModelRGB), false);
    show();
}

LumiStartupDialog::~LumiStartupDialog() = default;

void LumiStartupDialog::buildRecentMenu() {
    const std::vector<std::string>& recent = projectPrefs().recentProjects;
    recentCount_ = std::min(static_cast<int>(recent.size()), kMaxRecentScenes);
    recentMenu_ = std::make_unique<vlMenu>(vlRect(104, 252, 104 + 140, 252 + 17), this,
                                           kRecentScene, false, false, false, nullptr, false);
    for (int i = 0; i < recentCount_; ++i)
        recentMenu_->addItem(menuTextOf(recent[static_cast<size_t>(i)]).c_str(), i + 1);
    recentMenu_->addSeparator();
    recentMenu_->addItem("Clear Recent Scenes", recentCount_ + 1);
    recentMenu_->setTitle("Recent Scenes", false, false);
}

void LumiStartupDialog::clearRecentScenes() {
    projectPrefs().recentProjects.clear();
    if (LumiSceneManager* manager = sceneManager()) savePrefs(*manager);
    recentIndex_ = -1;
    recentCount_ = 0;
    if (recentMenu_) {
        recentMenu_->clear();
        recentMenu_->hide();
    }
}

void LumiStartupDialog::endWithChoice() {
    hide();
    endRun();
    vlWindow* owner = parent();
    takeFocus(owner ? owner : this);
}

bool LumiStartupDialog::onCommand(vlEvent& event) {
    // The advance notice of a check box, and a menu item that only opens a submenu.
    if (event.value == vlMenu::kSubmenuId) return false;
    if (event.id == kRecentScene) {
        const int index = event.value - 1;
        if (index >= 0 && index < recentCount_) {
            recentIndex_ = index;
            choice_ = kRecentScene;
            endWithChoice();
        } else if (recentCount_ > 0 && index == recentCount_) {
            // The item after the scenes: "Clear Recent Scenes". The dialog stays open.
            clearRecentScenes();
        } else {
            // A value that names no item (a digit past the list, a stale menu) chooses nothing.
            recentIndex_ = -1;
        }
        return false;
    }
    if (event.id >= 1 && event.id <= kNothingChosen) {
        choice_ = event.id;
        choiceValue_ = event.value;
        endWithChoice();
    }
    return false;
}

bool LumiStartupDialog::draw(vlEvent&) {
    vlPaintDevice device(this);
    drawBackground(device);
    return false;
}

bool LumiStartupDialog::onKeyDown(vlEvent& event) {
    const uint32_t key = event.key;
    if (event.control) {
        if (key > 127) return false;
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
        if (letter == 'q') {
            endRun();
            return false;
        }
        for (const Shortcut& s : kShortcuts) {
            if (s.letter == letter) {
                sendCommand(s.command, s.value, kEventOther);
                break;
            }
        }
        return false;
    }
    if (key >= '1' && key <= '9') {
        const int n = static_cast<int>(key - '0');
        if (n <= recentCount_)
            sendCommand(kRecentScene, n, kEventOther);
        else
            beep();
    }
    return false;
}

StartupChoice runStartupDialog(plat::Window owner, const char* title) {
    auto dialog = std::make_unique<LumiStartupDialog>(
        vlRect(0, 0, LumiStartupDialog::kWidth, LumiStartupDialog::kHeight), title, owner);
    setCursorById(-1);
    dialog->show();
    dialog->takeFocus(nullptr);
    dialog->runModal();
    dialog->hide();
    StartupChoice result;
    result.choice = dialog->choice();
    result.value = dialog->choiceValue();
    result.recentIndex = dialog->recentIndex();
    return result;
}
