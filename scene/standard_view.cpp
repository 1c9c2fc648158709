/*
 * Applies camera placements and lens presets held in two constant tables. Both index-based setters
 * look up a row, leave the camera untouched when there is none, and otherwise pass the row's
 * fields to the camera's own setters. A stored lens text is parsed first: it either carries a
 * custom focal length or yields an index that goes on to the preset setter.
 */
#include "scene/standard_view.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace standard_view_detail {

// The internal cameras take views 0 (front), 1 (right, from +x), 2 (left, from -x), 3 (top), 4
// and 6 (the two alternates), 8 (back) and 9 (bottom).
constexpr StandardView kViews[StandardView::kCount] = {
    {{0.0, 0.0, 500.0}, 500.0, 0.0, 0.0},
    {{500.0, 0.0, 0.0}, 500.0, 90.0, 0.0},
    {{-500.0, 0.0, 0.0}, 500.0, -90.0, 0.0},
    {{0.0, 500.0, 0.0}, 500.0, 0.0, -90.0},
    {{300.0, 500.0, 500.0}, 768.0, 30.0, -20.0},
    {{300.0, -500.0, 500.0}, 768.0, 30.0, 20.0},
    {{-300.0, 500.0, 500.0}, 768.0, -30.0, -20.0},
    {{-300.0, -500.0, 500.0}, 768.0, -30.0, 20.0},
    {{0.0, 0.0, -500.0}, 500.0, 180.0, 0.0},
    {{0.0, -500.0, 0.0}, 500.0, 0.0, 90.0},
    {{0.0, 0.0, 9.0}, 9.0, 0.0, 0.0},
};

// A row's position is its index, and its text has to equal that index in decimal, because
// setCameraLensPreset writes the index and does not read the text from here.
constexpr LensPreset kPresets[LensPreset::kCount] = {
    {"Orthographic", "0", CameraProjection::orthographic, 200.0, 0.0},
    {"Fisheye", "1", CameraProjection::perspective, 35.0, 12.0},
    {"Wide Angle", "2", CameraProjection::perspective, 35.0, 28.0},
    {"Normal", "3", CameraProjection::perspective, 35.0, 50.0},
    {"Portrait", "4", CameraProjection::perspective, 35.0, 85.0},
    {"Telephoto", "5", CameraProjection::perspective, 35.0, 200.0},
    {"Wildlife", "6", CameraProjection::perspective, 35.0, 1000.0},
};

// The leading base-10 integer of a text as the C library reads it (white space and a sign
// accepted, no digits give 0), held to the int range instead of overflowing.
int leadingInt(const char* text) {
    // strtol stops at the limits of long. Where long is wider than a 32-bit int, the checks below
    // do the rest, so 3000000000 becomes INT_MAX.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace standard_view_detail

const StandardView* StandardView::at(int index) {
    // The unsigned cast turns -1 into the largest unsigned value, so one comparison rejects both
    // ends of the range.
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(kCount)) return nullptr;
    return &standard_view_detail::kViews[index];
}

const LensPreset* LensPreset::at(int index) {
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(kCount)) return nullptr;
    return &standard_view_detail::kPresets[index];
}

void setCameraStandardView(Camera* camera, int index, bool frameAll, bool optionA, bool optionB,
                           bool frame) {
    const StandardView* view = StandardView::at(index);
    if (camera == nullptr || view == nullptr) return;
    camera->setTarget({0.0, 0.0, 0.0});
    camera->setEye(view->eye);
    camera->setDistance(view->distance);
    camera->setTumbleLeftRight(view->tumbleLeftRight);
    camera->setTumbleUpDown(view->tumbleUpDown);
    camera->setRoll(0.0);
    // The placement is complete by now, and index 10 keeps it exactly even when framing is
    // requested.
    if (!frame || index == StandardView::kLightingView) return;
    if (frameAll)
        camera->frameAllObjects(0.1, optionA, optionB, false);
    else
        camera->frameSelection(0.1, optionA, optionB);
}

void setCameraLensPreset(Camera* camera, int index) {
    const LensPreset* preset = LensPreset::at(index);
    if (camera == nullptr || preset == nullptr) return;
    // The index is 0 to 6 here, so one digit and the terminator fit.
    char text[8];
    std::snprintf(text, sizeof text, "%d", index);
    camera->setLensType(text);
    camera->setProjection(preset->projection);
    camera->setAperture(preset->aperture);
    if (preset->lens > 0.0) camera->setLens(preset->lens);
}

void setCameraLensType(Camera* camera, const char* text) {
    if (camera == nullptr) return;
    const char* source = text != nullptr ? text : "";
    // The text "#85" sets lens 85 and is stored whole, so reading it back takes this branch again.
    if (source[0] == '#') {
        camera->setProjection(CameraProjection::perspective);
        camera->setAperture(35.0);
        // A focal length that is not positive is refused by the camera.
        camera->setLens(standard_view_detail::leadingInt(source + 1));
        camera->setLensType(source);
        return;
    }
    // The text "3" selects the 50 mm row, while "9" finds no row and changes nothing.
    setCameraLensPreset(camera, standard_view_detail::leadingInt(source));
}
