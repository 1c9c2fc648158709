/*
 * Keeps one pointer to the interface's windows in a local static, null until set and never deleted
 * here.
 */
#include "project/project_windows.h"

namespace project_windows_detail {

ProjectWindows*& registered() {
    static ProjectWindows* windows = nullptr;
    return windows;
}

}  // namespace project_windows_detail

ProjectWindows* projectWindows() {
    return project_windows_detail::registered();
}

void setProjectWindows(ProjectWindows* windows) {
    project_windows_detail::registered() = windows;
}
