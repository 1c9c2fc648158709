/*
 * Keeps the registered parts as plain pointers and answers with an inert base object where none is
 * registered, so callers need no null test. The parts are not owned, so a part must be withdrawn
 * before it is destroyed.
 */
#include "app/shell/app_parts.h"

namespace app_parts_detail {

AppParts& registered() {
    static AppParts parts;
    return parts;
}

}  // namespace app_parts_detail

using namespace app_parts_detail;

AppFrameManager& appFrameManager() {
    static AppFrameManager none;
    return registered().frames != nullptr ? *registered().frames : none;
}

AppMenuBar& appMenuBar() {
    static AppMenuBar none;
    return registered().menuBar != nullptr ? *registered().menuBar : none;
}

void setAppFrameManager(AppFrameManager* frames) {
    registered().frames = frames;
}

void setAppParts(const AppParts& parts) {
    if (parts.frames != nullptr) registered().frames = parts.frames;
    if (parts.menuBar != nullptr) registered().menuBar = parts.menuBar;
}

void setAppMenuBar(AppMenuBar* menuBar) {
    registered().menuBar = menuBar;
}

void clearAppParts() {
    // Resets the pointers only; the parts themselves live on.
    registered() = AppParts();
}
