/*
 * Builds a panel for wind speed, wind direction and gravity, and keeps its controls in step with
 * the forces manager. A command goes from onCommand to apply, which writes the manager and reports
 * whether anything needs updating. If so, afterEdit marks the flag objects dirty, reloads the
 * controls from the manager, and updates the animation and the preview. The manager holds the
 * values that count, and the controls are refilled from it after an edit. The direction is shown
 * by a dial and two sliders that measure the angle differently, so their conversions have to
 * agree.
 */
#include "app/anim_panels/forces_panel.h"

#include "app/controls/lumi_direction_control.h"
#include "platform/clock.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "sim/flag_cloth.h"
#include "sim/forces_manager.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_control_makers.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_event.h"

namespace forces_panel_detail {

// Places are written as position and size, while vlRect takes edges: {15, 20, 160, 70} becomes the
// rectangle 15, 20, 175, 90.
struct Place {
    int left, top, width, height;
    vlRect rect() const { return vlRect(left, top, left + width, top + height); }
};

constexpr Place kWindCaption{5, 5, 100, 15};
constexpr Place kWindPresetMenu{27, 30, 135, 16};
constexpr Place kWindSpeedSlider{27, 55, 135, 28};
// The box is drawn around the controls above it and is not computed from them. It spans 20 to 90,
// and the speed slider ends at 55 + 28 = 83, so moving or adding a control means adjusting the box
// by hand.
constexpr Place kWindBox{15, 20, 160, 70};
constexpr Place kDirectionCaption{5, 100, 100, 15};
constexpr Place kDirectionMenu{27, 125, 135, 16};
constexpr Place kDirectionControl{70, 145, 45, 45};
constexpr Place kAngleSlider{27, 205, 135, 28};
constexpr Place kElevationSlider{27, 240, 135, 28};
constexpr Place kDirectionBox{15, 115, 160, 165};
constexpr Place kGravityCaption{5, 285, 100, 15};
constexpr Place kGravitySlider{27, 310, 135, 28};
constexpr Place kGravityBox{15, 300, 160, 50};

struct MenuItem {
    const char* text;
    int32_t id;  // 0: a separator
};

// The ids come back as the event value and are passed to setWindSpeedPreset, so they have to match
// the presets it knows. A null text is what makes fillMenu add a separator.
constexpr MenuItem kWindPresets[] = {
    {"Use Wind Speed Slider", 1}, {nullptr, 0},
    {"Lazy - Variable", 2},       {"Lazy - Steady", 3},
    {"Breezy - Variable", 4},     {"Breezy - Steady", 5},
    {"Windy - Variable", 6},      {"Windy - Steady", 7},
    {"Gusty - Variable", 8},      {"Gusty - Steady", 9},
};

struct DirectionItem {
    const char* text;
    double elevation;
    double azimuth;
};

// Items 1 to 6 of the direction menu.
constexpr DirectionItem kDirections[] = {
    {"Left", 5, 95},  {"Right", 5, 265}, {"Forward", 5, 5},
    {"Back", 5, 185}, {"Up", 90, 185},   {"Down", -90, 185},
};

constexpr const char* kDirectionTitle = "Presets";

// The angle the wind comes from for a control azimuth, kept within -180 to 180 (0 gives 180).
double angleOfAzimuth(double azimuth) {
    double angle = 180.0 - azimuth;
    // Azimuth 95 gives 85 and needs no turn, while 400 gives -220 and is brought to 140. Both ends
    // are allowed, so azimuth 360 stays at -180.
    while (angle > 180.0)
        angle -= 360.0;
    while (angle < -180.0)
        angle += 360.0;
    return angle;
}

// The caller owns the slider that makeSlider returns. The height in the place is not passed on.
std::unique_ptr<vlSlider> slider(vlWindow* parent, const Place& p, int32_t id, const char* label,
                                 double minimum, double maximum, double value) {
    return std::unique_ptr<vlSlider>(
        makeSlider(parent, p.left, p.top, p.width, id, label, minimum, maximum, value, 1, false));
}

void fillMenu(vlMenu& menu) {
    for (const MenuItem& item : kWindPresets) {
        if (item.text == nullptr) {
            menu.addSeparator();
        } else {
            menu.addItem(item.text, item.id);
        }
    }
}

}  // namespace forces_panel_detail

// Creates the controls with fixed starting values, such as 11 for the wind speed, and does not
// read the manager. The real values appear with refreshControls. Either pointer may be null, in
// which case forces() and trackManager() look for a substitute at each call.
LumiForcesPanel::LumiForcesPanel(const vlRect& bounds, vlWindow* parent, LumiForcesManager* forces,
                                 LumiTrackManager* tracks)
    : vlPanelChild(bounds, parent, "LumiForcesPanel", true, false, false, false, false),
      forces_(forces),
      tracks_(tracks) {
    namespace d = forces_panel_detail;
    create();
    setDescription("Forces");
    const vlColor boxGrey(0x6666, 0x6666, 0x6666, vlColor::kModelRGB);

    windCaption_.reset(makeLabel(this, d::kWindCaption.left, d::kWindCaption.top,
                                 d::kWindCaption.width, "Wind Speed"));
    windPresetMenu_.reset(makeMenu(this, d::kWindPresetMenu.left, d::kWindPresetMenu.top,
                                   d::kWindPresetMenu.width, kWindPresetMenu));
    d::fillMenu(*windPresetMenu_);
    windSpeedSlider_ =
        d::slider(this, d::kWindSpeedSlider, kWindSpeedSlider, "Wind Speed", 0, 20, 11);
    // The number field has its own upper limit, set apart from the 0 to 20 range of the slider.
    if (vlEditField* field = windSpeedSlider_->firstField())
        field->setMaximum(kTypedWindSpeedLimit);
    windBox_ = std::make_unique<vlFill>(d::kWindBox.rect(), this, boxGrey, false);

    directionCaption_.reset(makeLabel(this, d::kDirectionCaption.left, d::kDirectionCaption.top,
                                      d::kDirectionCaption.width, "Wind Direction"));
    directionMenu_.reset(makeMenu(this, d::kDirectionMenu.left, d::kDirectionMenu.top,
                                  d::kDirectionMenu.width, kDirectionMenu));
    // Ids start at 1, so the item with id 1 is entry 0 of the table. chooseDirection subtracts the
    // 1 again.
    for (size_t i = 0; i < std::size(d::kDirections); ++i)
        directionMenu_->addItem(d::kDirections[i].text, static_cast<int32_t>(i + 1));
    directionMenu_->setTitle(d::kDirectionTitle, false, false);
    directionControl_ = std::make_unique<LumiDirectionControl>(
        "", d::kDirectionControl.rect(), this, kDirectionControl, 0.0, 0.0, true);
    angleSlider_ = d::slider(this, d::kAngleSlider, kAngleSlider, "Wind Dir Angle", -180, 180, 0);
    elevationSlider_ =
        d::slider(this, d::kElevationSlider, kElevationSlider, "Wind Dir Elevation", -90, 90, 0);
    directionBox_ = std::make_unique<vlFill>(d::kDirectionBox.rect(), this, boxGrey, false);

    gravityCaption_.reset(makeLabel(this, d::kGravityCaption.left, d::kGravityCaption.top,
                                    d::kGravityCaption.width, "Gravity"));
    gravitySlider_ = d::slider(this, d::kGravitySlider, kGravitySlider, "Gravity", 0, 15, 9.8);
    gravityBox_ = std::make_unique<vlFill>(d::kGravityBox.rect(), this, boxGrey, false);

    // The boxes lie under the controls they group.
    for (vlWindow* above : {static_cast<vlWindow*>(windPresetMenu_.get()),
                            static_cast<vlWindow*>(windSpeedSlider_.get()),
                            static_cast<vlWindow*>(directionMenu_.get()),
                            static_cast<vlWindow*>(directionControl_.get()),
                            static_cast<vlWindow*>(angleSlider_.get()),
                            static_cast<vlWindow*>(elevationSlider_.get()),
                            static_cast<vlWindow*>(gravitySlider_.get())})
        if (above->handle() != nullptr) plat::raiseWindow(above->handle());

    for (vlSlider* s :
         {windSpeedSlider_.get(), angleSlider_.get(), elevationSlider_.get(), gravitySlider_.get()})
        addToTabOrder(s);
}

// Defined here, where the control headers are included, because unique_ptr needs the complete type
// of what it deletes.
LumiForcesPanel::~LumiForcesPanel() = default;

// The callers use the result without a null test, so the panel's own manager or the one in the
// flag environment must exist before a refresh or a command.
LumiForcesManager* LumiForcesPanel::forces() const {
    return forces_ != nullptr ? forces_ : flagEnvironment().forces;
}

// The result may be null when no scene manager exists, and callers have to test it.
LumiTrackManager* LumiForcesPanel::trackManager() const {
    if (tracks_ != nullptr) return tracks_;
    return sceneManager() != nullptr ? sceneManager()->trackManager() : nullptr;
}

bool LumiForcesPanel::onSize(vlEvent& event) {
    // The controls keep their places whatever the size.
    return vlPanelChild::onSize(event);
}

void LumiForcesPanel::refreshControls() {
    const LumiForcesManager& f = *forces();
    windPresetMenu_->selectId(f.CurrentWindSpeedPreset);
    // A gust curve drives the wind: the slider shows the constant speed it replaces, disabled.
    const bool curve = !f.curveFrames.empty();
    if (curve) {
        windSpeedSlider_->disable();
    } else {
        windSpeedSlider_->enable();
    }
    windSpeedSlider_->setCurrentValue(f.windSpeedAt(curve ? -1 : 0));
    // Puts the fixed title back, so the menu does not keep showing a preset after the direction
    // has been turned away from it.
    directionMenu_->setTitle(forces_panel_detail::kDirectionTitle, false, false);
    // The dial takes the elevation first and then an azimuth of 180 less the stored angle, while
    // the slider shows the stored angle negated. A WindDirAngle of 85 gives azimuth 95 and a
    // slider at -85.
    directionControl_->setAngles(f.WindDirElevation, 180.0 - f.WindDirAngle);
    angleSlider_->setCurrentValue(-f.WindDirAngle);
    elevationSlider_->setCurrentValue(f.WindDirElevation);
    gravitySlider_->setCurrentValue(f.Gravity);
}

// Reports the event as handled in every case. Normally the base class goes first, and an event it
// consumes is not applied. On Tab the order is reversed.
bool LumiForcesPanel::onCommand(vlEvent& event) {
    const bool tab = event.value == vlEditField::kTabbed;
    // A value typed into a slider's field and left with Tab is kept before the focus moves on.
    if (tab && event.id != kWindPresetMenu && event.id != kDirectionMenu) {
        if (apply(event.id, event.value)) afterEdit();
        vlTabbedWindow::onCommand(event);
        return true;
    }
    if (vlTabbedWindow::onCommand(event)) return true;
    if (apply(event.id, event.value)) afterEdit();
    return true;
}

// Writes one command's value into the manager. The result tells onCommand whether to run
// afterEdit; it is false for a press notice, for an unknown id and for the direction menu.
bool LumiForcesPanel::apply(int32_t id, int32_t value) {
    LumiForcesManager& f = *forces();
    // A slider's press notice carries no value yet.
    const bool notice = value == vlControl::kChangeBegins;
    switch (id) {
        case kWindPresetMenu:
            chooseWindPreset(value);
            return true;
        case kWindSpeedSlider:
            if (notice) return false;
            f.WindSpeed = windSpeedSlider_->currentValue();
            return true;
        case kDirectionMenu:
            chooseDirection(value);
            // No update is asked for here, because chooseDirection sends a kDirectionControl
            // command of its own and that case returns true.
            return false;
        case kDirectionControl:
            directionTurned();
            return true;
        case kAngleSlider:
        case kElevationSlider: {
            if (notice) return false;
            const double a = angleSlider_->currentValue();
            const double e = elevationSlider_->currentValue();
            // The dial needs both angles, but only the value of the slider that moved is stored.
            // An angle slider at -85 turns the dial to 95 and stores 85, the same relation
            // refreshControls uses.
            directionControl_->setAngles(e, a + 180.0);
            if (id == kAngleSlider) {
                f.WindDirAngle = -a;
            } else {
                f.WindDirElevation = e;
            }
            return true;
        }
        case kGravitySlider:
            if (notice) return false;
            f.Gravity = gravitySlider_->currentValue();
            return true;
        default:
            return false;
    }
}

void LumiForcesPanel::chooseWindPreset(int32_t preset) {
    LumiForcesManager& f = *forces();
    // A new seed makes a new curve, also when the same preset is chosen within one millisecond.
    auto seed = static_cast<uint32_t>(plat::monotonicMillis());
    if (seed == f.WindGeneratorSeed) ++seed;
    f.WindGeneratorSeed = seed;
    // The track manager's last frame and frame rate are preferred, and without one the values held
    // by the forces manager are used. The seed has to be stored before the preset is set below, so
    // that the new curve is made from it.
    const LumiTrackManager* m = trackManager();
    const int lastFrame = m != nullptr ? m->sceneFrameEnd() : f.sceneFrameEnd;
    const double fps = m != nullptr ? m->sceneFramesPerSecond() : f.sceneFramesPerSecond;
    f.setWindSpeedPreset(preset, lastFrame, fps);
}

void LumiForcesPanel::chooseDirection(int32_t item) {
    // Ids outside the table are ignored, which protects the index below. Item 1 reads entry 0,
    // elevation 5 and azimuth 95.
    if (item < 1 || item > static_cast<int32_t>(std::size(forces_panel_detail::kDirections)))
        return;
    const auto& d = forces_panel_detail::kDirections[item - 1];
    directionControl_->setAngles(d.elevation, d.azimuth);
    // Moving the dial from code does not store the direction. This command does, by way of
    // directionTurned, as if the user had turned the dial.
    sendCommand(kDirectionControl, 0, kEventOther);
}

// Carries the dial's position to the sliders and the manager. Azimuth 265 becomes angle -85, shown
// as 85 on the slider, and refreshControls turns it back into 180 + 85 = 265.
void LumiForcesPanel::directionTurned() {
    LumiForcesManager& f = *forces();
    double e = 0.0;
    double z = 0.0;
    directionControl_->angles(&e, &z);
    const double angle = forces_panel_detail::angleOfAzimuth(z);
    angleSlider_->setCurrentValue(-angle);
    elevationSlider_->setCurrentValue(e);
    f.WindDirAngle = angle;
    f.WindDirElevation = e;
}

void LumiForcesPanel::afterEdit() {
    LumiTrackManager* m = trackManager();
    // The flags are marked before updateAnimation runs, so that the update finds them dirty.
    // Without a track manager the controls and the preview are still refreshed.
    if (m != nullptr) m->markFlagObjectsDirty();
    refreshControls();
    if (m != nullptr) m->updateAnimation(m->sceneCurrentFrame(), false, 0, true);
    if (ProjectPanel* preview = projectPanel(kPreviewPanel)) preview->run(PanelStep::refresh, 1);
}
