/*
 * Answers every lookup from one table in which a camera's number is its row plus one. Names are
 * found by a linear, exact comparison through indexOf, whose -1 each caller turns into its own
 * answer.
 */
#include "app/views/standard_cameras.h"

namespace standard_cameras {

namespace {

struct StandardCamera {
    const char* name;
    const char* display;
};

constexpr StandardCamera kCameras[kCount] = {
    {kMainCamera, "Main Camera"},  {"|CamAlt1", "User Camera 1"}, {"|CamAlt2", "User Camera 2"},
    {"|CamFront", "Front Camera"}, {"|CamBack", "Back Camera"},   {"|CamLeft", "Left Camera"},
    {"|CamRight", "Right Camera"}, {"|CamTop", "Top Camera"},     {"|CamBottom", "Bottom Camera"},
};

int indexOf(std::string_view name) {
    for (int i = 0; i < kCount; ++i) {
        if (name == kCameras[i].name) return i;
    }
    return -1;
}

}  // namespace

const char* name(int number) {
    return number >= 1 && number <= kCount ? kCameras[number - 1].name : nullptr;
}

const char* displayName(int number) {
    return number >= 1 && number <= kCount ? kCameras[number - 1].display : "";
}

// An unknown name gives 1, just as the main camera does; isStandardName tells the two apart.
int number(std::string_view name) {
    const int i = indexOf(name);
    return i < 0 ? 1 : i + 1;
}

bool isStandardName(std::string_view name) {
    return indexOf(name) >= 0;
}

// Rests on the free cameras filling rows 0 to 2.
bool isFreeCamera(std::string_view name) {
    const int i = indexOf(name);
    return i >= 0 && i < 3;
}

}  // namespace standard_cameras
