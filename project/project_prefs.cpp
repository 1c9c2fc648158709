#include "project/project_prefs.h"

#include <algorithm>

#include "core/global_settings.h"
#include "text/text_attr.h"

FavouriteFontList::FavouriteFontList() = default;
FavouriteFontList::~FavouriteFontList() = default;
FavouriteFontList::FavouriteFontList(FavouriteFontList&& other) noexcept = default;
FavouriteFontList& FavouriteFontList::operator=(FavouriteFontList&& other) noexcept = default;

FavouriteFontList::FavouriteFontList(const FavouriteFontList& other) {
    for (const auto& record : other.records_)
        add(*record);
}

FavouriteFontList& FavouriteFontList::operator=(const FavouriteFontList& other) {
    if (this != &other) {
        FavouriteFontList copy(other);
        records_ = std::move(copy.records_);
    }
    return *this;
}

TextAttr& FavouriteFontList::append() {
    records_.push_back(std::make_unique<TextAttr>());
    return *records_.back();
}

void FavouriteFontList::clear() {
    records_.clear();
}

void FavouriteFontList::add(const TextAttr& record) {
    records_.push_back(std::make_unique<TextAttr>(record));
}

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
