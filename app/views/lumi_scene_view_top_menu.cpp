/*
 * Runs the row of camera, lens and view menus above a scene view and turns each choice into a
 * change of camera. The strip stores a camera name, not a camera, and looks it up in the current
 * scene whenever it needs one. Lens and view changes go through the program's camera manager when
 * there is one and straight to the camera otherwise. Every command then ends in the same tail,
 * which redraws the view and tells its parent and tool shelf. Data also flows back: the lens read
 * from the camera sets the lens menu's title.
 */
#include "app/views/lumi_scene_view_top_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "app/dialogs/lumi_lens_dialog.h"
#include "app/dialogs/lumi_prompts.h"
#include "app/views/lumi_scene_view.h"
#include "app/views/standard_cameras.h"
#include "project/camera_view_manager.h"
#include "project/camera_view_service.h"
#include "project/lumi_scene_manager.h"
#include "scene/camera.h"
#include "scene/current_scene_source.h"
#include "scene/scene_x.h"
#include "scene/standard_view.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/ui_string_source.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"

namespace {

// The menus' places from the strip's left (x and width); the strip's right keeps kStripMargin.
struct MenuPlace {
    int x, width;
};
// The three places leave gaps of 5: 5 to 155, 160 to 260 and 265 to 365. With the right margin the
// strip needs a width of 370 to show them unscaled.
constexpr MenuPlace kCameraPlace{5, 150};
constexpr MenuPlace kLensPlace{160, 100};
constexpr MenuPlace kViewPlace{265, 100};
constexpr int kStripMargin = 5;
constexpr int kMenuTop = 5, kMenuHeight = 17;

vlRect rectOf(const MenuPlace& p) {
    return vlRect(p.x, kMenuTop, p.x + p.width, kMenuTop + kMenuHeight);
}

// The order of the table is a rule: an entry's position is the preset number given to the camera,
// so Orthographic is 0 and Normal is 3. The text is the menu's row, the label the shorter title
// shown once the lens is chosen.
struct LensItem {
    int32_t id;
    const char* text;
    const char* label;
};

constexpr LensItem kLensItems[] = {
    {LumiSceneViewTopMenu::kOrthographic, "Orthographic", "Orthographic"},
    {LumiSceneViewTopMenu::kFisheye, "Fisheye (12mm)", "Fisheye"},
    {LumiSceneViewTopMenu::kWideAngle, "Wide Angle (28mm)", "Wide Angle"},
    {LumiSceneViewTopMenu::kNormal, "Normal (50mm)", "Normal"},
    {LumiSceneViewTopMenu::kPortrait, "Portrait (85mm)", "Portrait"},
    {LumiSceneViewTopMenu::kTelephoto, "Telephoto (200mm)", "Telephoto"},
    {LumiSceneViewTopMenu::kWildlife, "Wildlife (1000mm)", "Wildlife"},
};

// The title a preset read back from a camera shows: the normal lens names itself in full.
const char* presetTitle(int32_t id) {
    if (id == LumiSceneViewTopMenu::kNormal) return "Normal Lens";
    for (const LensItem& item : kLensItems) {
        if (item.id == id) return item.label;
    }
    // Reached for an id outside the table, such as that of "Other..."; the caller then leaves the
    // title alone.
    return nullptr;
}

struct ViewMenuItem {
    int32_t id;
    const char* text;
    int index;  // the camera manager's standard view
};

// The ids run on in menu order but the indices do not: High Right is 5 and Right is 2. Look an
// index up here rather than computing it from the id.
constexpr ViewMenuItem kStandardViews[] = {
    {10512, "Front", 0},     {10513, "Back", 1},      {10514, "High Right", 5},
    {10515, "High Left", 7}, {10516, "Low Right", 6}, {10517, "Low Left", 8},
    {10518, "Right", 2},     {10519, "Left", 3},      {10520, "Top", 4},
    {10521, "Bottom", 10},
};

}  // namespace

namespace {

// The program's camera manager, or none (a view outside the program).
LumiCameraManager* cameraManager() {
    // The cast gives none both when there is no service and when the service is of another type,
    // so callers test the result and take their own fallback.
    return dynamic_cast<LumiCameraManager*>(cameraViewService());
}

std::string catalogueText(int index) {
    const char* text = catalogueString(index);
    // Constructing a string from a null pointer is undefined, so a text the catalogue lacks
    // becomes an empty string.
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

LumiSceneViewTopMenu::LumiSceneViewTopMenu(const vlRect& bounds, vlWindow* parent,
                                           const char* cameraName, LumiSceneView* view)
    : vlWindow(bounds, parent, "LumiSceneViewTopMenu", true, false, false, false, false, false,
               false),
      cameraName_(cameraName != nullptr ? cameraName : ""),
      view_(view) {
    create();
    cameraMenu_ = std::make_unique<vlMenu>(rectOf(kCameraPlace), this, kCameraMenuId, false, false,
                                           false, nullptr, false);
    for (int n = 1; n <= standard_cameras::kCount; ++n) {
        cameraMenu_->addItem(standard_cameras::displayName(n), n);
    }
    cameraMenu_->setTooltip("Switches between cameras", false);

    lensMenu_ = std::make_unique<vlMenu>(rectOf(kLensPlace), this, kLensMenuId, false, false, false,
                                         nullptr, false);
    lensMenu_->addItem(kLensItems[0].text, kLensItems[0].id);
    lensMenu_->addSeparator();
    for (size_t i = 1; i < std::size(kLensItems); ++i) {
        lensMenu_->addItem(kLensItems[i].text, kLensItems[i].id);
    }
    lensMenu_->addItem("Other...", kOtherLens);
    // The separator counts as a row: Orthographic is 0, the separator 1, Fisheye 2, so 4 is Normal
    // (50mm). This choice stands when the scene has no camera of the strip's name.
    lensMenu_->selectIndex(4);
    lensMenu_->setTooltip("Changes lens perspective", false);
    lensMenu_->setTooltipText(
        "Orthographic has no perspective.\rIt is used for positioning and aligning objects."
        "\r\rThe other lenses influence perspective.\rThe lower the mm rating, the more"
        "\rperspective affects the image.",
        false);

    viewMenu_ = std::make_unique<vlMenu>(rectOf(kViewPlace), this, kViewMenuId, false, false, false,
                                         nullptr, false);
    viewMenu_->setTooltip("Snaps the current camera to a new view", false);
    // Must follow the filling of the lens menu, since setLensLabel selects among its rows.
    if (Camera* cam = camera()) {
        char lens[64] = {};
        cam->lensType(lens, sizeof(lens));
        setLensLabel(lens);
    }
    fillViewMenu();
}

// Defaulted here, where vl_menu.h is included, because deleting the menus needs their complete
// type.
LumiSceneViewTopMenu::~LumiSceneViewTopMenu() = default;

// Shrinks the menus in proportion when the strip is too narrow and never stretches them. At a
// client width of 151 the room is 146 of the 365 needed, a scale of 0.4, so the menus span 2 to
// 62, 64 to 104 and 106 to 146.
void LumiSceneViewTopMenu::setBounds(const vlRect& rect) {
    vlWindow::setBounds(rect);
    vlRect r;
    clientRect(&r);
    const int room = r.width() - kStripMargin;
    const int needed = kViewPlace.x + kViewPlace.width;
    const double scale = room >= needed ? 1.0 : std::max(0.0, room / static_cast<double>(needed));
    const auto place = [scale](vlMenu* menu, const MenuPlace& p) {
        // The constructor calls create() before it makes the menus, so a resize at that point
        // would find them null.
        if (menu == nullptr) return;
        const int left = static_cast<int>(std::lround(p.x * scale));
        const int right = static_cast<int>(std::lround((p.x + p.width) * scale));
        // Both edges are rounded from the unscaled layout rather than adding a rounded width, so
        // errors do not add up. Each menu keeps at least one pixel, even at scale 0.
        menu->setBounds(vlRect(left, kMenuTop, std::max(left + 1, right), kMenuTop + kMenuHeight));
    };
    place(cameraMenu_.get(), kCameraPlace);
    place(lensMenu_.get(), kLensPlace);
    place(viewMenu_.get(), kViewPlace);
}

// Looked up afresh on each call, so the strip follows a change of scene and holds no pointer to a
// deleted camera. None when there is no scene or it lacks the name.
Camera* LumiSceneViewTopMenu::camera() const {
    SceneX* scene = currentProgramScene();
    return scene != nullptr ? scene->findCamera(cameraName_.c_str()) : nullptr;
}

// Rebuilds the whole menu, so it can be called again whenever the saved views may have changed.
void LumiSceneViewTopMenu::fillViewMenu() {
    viewMenu_->clear();
    if (LumiCameraManager* cameras = cameraManager()) {
        // The standard views, the saved ones, then Fit All, Fit Selected and Save View...
        for (const LumiCameraManager::MenuItem& item :
             cameras->viewMenuItems(true, catalogueText)) {
            if (item.text.empty())
                viewMenu_->addSeparator();
            else
                viewMenu_->addItem(item.text.c_str(), item.id);
        }
    } else {
        // Without a manager there are no saved views to list and nowhere to save one, so just the
        // standard views and the two fits are offered.
        for (const ViewMenuItem& view : kStandardViews)
            viewMenu_->addItem(view.text, view.id);
        viewMenu_->addSeparator();
        viewMenu_->addItem("Fit All", kFitAll);
        viewMenu_->addItem("Fit Selected", kFitSelected);
    }
    viewMenu_->setTitle("View", false, false);
}

// A cancelled prompt or a missing camera leaves both lens and title as they were. A typed length
// is kept as a length even where a preset matches: 85 gives the title "85 mm", not "Portrait".
void LumiSceneViewTopMenu::askLensLength() {
    Camera* cam = camera();
    int32_t millimetres = 0;
    if (cam == nullptr || !askFocalLength(cameraLens(cam), millimetres)) return;
    if (LumiCameraManager* cameras = cameraManager()) {
        cameras->setLensLength(millimetres, true, cam);
    } else {
        // The leading # marks a length in millimetres, as setLensLabel reads it back; without it
        // the number would be taken for a preset.
        cam->setLensType(("#" + std::to_string(millimetres)).c_str());
    }
    char title[32];
    std::snprintf(title, sizeof(title), "%d mm", millimetres);
    lensMenu_->setTitle(title, false, false);
}

// True only when a view was added, which tells onCommand to refill the menu. The name serves as
// both the prompt's initial text and its result.
bool LumiSceneViewTopMenu::saveCameraView() {
    LumiCameraManager* cameras = cameraManager();
    Camera* cam = camera();
    if (cameras == nullptr || cam == nullptr) return false;
    vlWindow* owner = hostWindowOf(this);
    std::string name = "My View";
    if (!askTextInput(owner, "View Name", "Enter View Name:", -1, name, name)) return false;
    // Entry 0 is the recorded current view: a first saved view must not take its place, where
    // the menu never lists it.
    if (cameras->count() == 0) cameras->refreshCurrentView();
    if (cameras->findCameraView(name.c_str()) != nullptr) {
        if (alertDialog(owner, "\rThat name is in use. Do you want to replace this view?", "Yes",
                        "No", nullptr, 0, "") != 1)
            return false;
        // The old view goes only after the user has answered Yes, and before the new one is added
        // under the same name.
        cameras->removeCameraView(name.c_str());
    }
    return cameras->addCameraView(name.c_str(), cam) != nullptr;
}

// Takes the camera's lens type in either form: "#35" shows "35 mm", while a plain number is a
// preset and selects its row.
void LumiSceneViewTopMenu::setLensLabel(const std::string& lensType) {
    char title[32];
    if (!lensType.empty() && lensType[0] == '#') {
        std::snprintf(title, sizeof(title), "%d mm", std::atoi(lensType.c_str() + 1));
        lensMenu_->setTitle(title, false, false);
        return;
    }
    const int preset = std::atoi(lensType.c_str());
    // Presets above 0 skip the separator's row: preset 2 selects row 3, Wide Angle. Empty or
    // non-numeric text reads as 0 and so shows Orthographic.
    lensMenu_->selectIndex(preset == 0 ? 0 : preset + 1);
    if (const char* text = presetTitle(lensMenu_->selectedId(nullptr))) {
        lensMenu_->setTitle(text, true, false);
    }
}

void LumiSceneViewTopMenu::applyLensPreset(int preset) {
    // A lens chosen from the menu is one undo level of the strip's camera.
    if (LumiCameraManager* cameras = cameraManager()) {
        cameras->setLensPreset(preset, true, camera());
    } else {
        setCameraLensPreset(camera(), preset);
    }
}

// Points the strip at another standard camera. A number without a name keeps the old camera name,
// but the lens title, the camera menu's selection and the view menu are still brought up to date.
void LumiSceneViewTopMenu::syncToStandardCamera(int number) {
    if (const char* name = standard_cameras::name(number)) {
        cameraName_ = name;
        // Cameras after the third get neither a lens nor a view menu, so just the camera menu
        // stays visible for them.
        const bool free = number <= 3;
        for (vlMenu* menu : {lensMenu_.get(), viewMenu_.get()}) {
            if (free) {
                menu->show();
            } else {
                menu->hide();
            }
        }
    }
    // Has to come after the name is changed, as camera() searches by it; earlier it would show the
    // previous camera's lens.
    if (Camera* cam = camera()) {
        char lens[64] = {};
        cam->lensType(lens, sizeof(lens));
        setLensLabel(lens);
    }
    cameraMenu_->selectId(number);
    fillViewMenu();
}

// Handles the commands of all three menus, told apart by the event's id, with the chosen row in
// its value. Each is reported as handled, whether or not it changed anything.
bool LumiSceneViewTopMenu::onCommand(vlEvent& event) {
    const int32_t value = event.value;
    if (event.id == kCameraMenuId) {
        // The view does the switching; the strip's own name and menus are brought into line by
        // syncToStandardCamera.
        if (value != vlMenu::kSubmenuId && view_ != nullptr) view_->setStandardCamera(value);
    } else if (event.id == kLensMenuId && value == kOtherLens) {
        askLensLength();
    } else if (event.id == kLensMenuId && value >= 0) {
        for (size_t preset = 0; preset < std::size(kLensItems); ++preset) {
            if (kLensItems[preset].id == value) {
                // The position in the table is the preset: Portrait is entry 4, so preset 4 is
                // applied.
                applyLensPreset(static_cast<int>(preset));
                lensMenu_->setTitle(kLensItems[preset].label, true, false);
            }
        }
    } else if (event.id == kViewMenuId && value >= 0) {
        for (const ViewMenuItem& view : kStandardViews) {
            // The strip's own camera, which need not be the scene's main one.
            if (view.id != value) continue;
            // One undo level of the camera; the index is the menu's, which the manager turns
            // into the standard view's code.
            if (LumiCameraManager* cameras = cameraManager()) {
                cameras->setCameraViewIndex(view.index, true, camera(), true);
            } else {
                setCameraStandardView(camera(), standardViewCode(view.index), true, false, false,
                                      true);
            }
        }
        if (view_ != nullptr && (value == kFitAll || value == kFitSelected)) {
            // Fitting is the view's work, since it knows which members it shows.
            view_->frameMembers(value == kFitSelected);
        }
        if (value == kSaveView) {
            if (saveCameraView()) fillViewMenu();
        } else if (value >= kFirstSavedView) {
            // Saved view n (10525 + n) is the manager's view index 11 + n.
            if (LumiCameraManager* cameras = cameraManager())
                cameras->setCameraViewIndex(value - 10514, true, camera(), false);
        }
        if (view_ != nullptr) {
            view_->setMainCamera(view_->isMainCameraName());
            // The main camera is animated: its new view goes into the pose at the current frame.
            LumiSceneManager* manager = sceneManager();
            if (view_->isMainCameraName() && manager != nullptr &&
                manager->trackManager() != nullptr) {
                manager->trackManager()->adjustAtPose(true, false, false, nullptr, nullptr, true);
            }
        }
    }
    if (view_ != nullptr) {
        view_->setBusy(false);
        view_->requestRedraw();
        // The viewport's owner remembers which camera each viewport shows.
        if (vlWindow* owner = view_->parent()) {
            // The value is passed on whichever menu it came from: a camera number from the camera
            // menu, a row's id from the other two. The receiver has to tell them apart.
            owner->sendCommand(view_->commandId(), value, kEventOther);
        }
        view_->notifyToolShelf();
    }
    return true;
}
