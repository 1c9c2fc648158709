#include "project/project_prefs.h"

#include <algorithm>

#include "core/global_settings.h"

ProjectPrefs::ProjectPrefs() {
    gRealtimeSliders = true;
}

void ProjectPrefs::appendRecentScene(const std::string& path) {
    if (static_cast<int>(recentProjects.size()) < kMaxRecentProjects)
        recentProjects.push_back(path);
}

void ProjectPrefs::addRecentScene(const std::string& path) {
    auto found = std::find(recentProjects.begin(), recentProjects.end(), path);
    if (found != recentProjects.end()) recentProjects.erase(found);
    recentProjects.insert(recentProjects.begin(), path);
    if (static_cast<int>(recentProjects.size()) > kKeptRecentProjects)
        recentProjects.resize(kKeptRecentProjects);
}

ProjectPrefs& projectPrefs() {
    static ProjectPrefs prefs;
    return prefs;
}
