/*
 * Keeps the user preferences in one record per process, created on the first call of
 * projectPrefs(), together with the recent scenes and the favourite fonts. Settings that other
 * code reads from program-wide variables are held twice: the constructor takes texture sides and
 * bounce counts from those variables, and the setters here write field and variable together.
 * Assigning such a field directly leaves the two different. Fonts are separately allocated
 * records, so copying the preferences duplicates each font.
 */
#include "project/project_prefs.h"

#include <algorithm>

#include "core/global_settings.h"
#include "materials/material_settings.h"
#include "render/gl/material_textures.h"
#include "text/text_attr.h"
#include "timeline/animation_presets.h"

// Defaulted here rather than in the header, where TextAttr is only declared: destroying a
// unique_ptr to it needs the complete type.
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
        // The records are copied before the old ones are released, so an exception during copying
        // leaves this list unchanged.
        FavouriteFontList copy(other);
        records_ = std::move(copy.records_);
    }
    return *this;
}

TextAttr& FavouriteFontList::append() {
    records_.push_back(std::make_unique<TextAttr>());
    // The reference survives later growth of the vector, which moves only the pointers; it ends
    // when the record is removed or the list is cleared or assigned.
    return *records_.back();
}

void FavouriteFontList::clear() {
    records_.clear();
}

void FavouriteFontList::add(const TextAttr& record) {
    records_.push_back(std::make_unique<TextAttr>(record));
}

void FavouriteFontList::remove(int i) {
    if (i >= 0 && i < count()) records_.erase(records_.begin() + i);
}

ProjectPrefs::ProjectPrefs()
    : shaderTextureWidth(materialTextureDefaults().width),
      shaderTextureHeight(materialTextureDefaults().height),
      maxBounces(MaxBounces),
      maxShadowBounces(MaxShadowBounces) {
    // Constructing any fresh record has this global effect; copying an existing one does not.
    gRealtimeSliders = true;
}

void ProjectPrefs::appendRecentScene(const std::string& path) {
    if (recentSceneCount() < kMaxRecentProjects) recentProjects.push_back(path);
}

void ProjectPrefs::addRecentScene(const std::string& path) {
    auto found = std::find(recentProjects.begin(), recentProjects.end(), path);
    // With A, B, C listed, adding C erases it and gives C, A, B; without the erase C would stand
    // twice.
    if (found != recentProjects.end()) recentProjects.erase(found);
    recentProjects.insert(recentProjects.begin(), path);
    // The list keeps as many as a "Prefs" file gives back, so a save followed by a restart
    // shows the same scenes.
    if (recentSceneCount() > kMaxRecentProjects) recentProjects.resize(kMaxRecentProjects);
}

void ProjectPrefs::removeRecentScene(int i) {
    if (i >= 0 && i < recentSceneCount()) recentProjects.erase(recentProjects.begin() + i);
}

TextAttr* ProjectPrefs::favoriteFont(int i) const {
    return i >= 0 && i < favoriteFontCount() ? &favouriteFonts.at(i) : nullptr;
}

bool ProjectPrefs::hasFavoriteFont(const std::string& name) const {
    for (int i = 0; i < favoriteFontCount(); ++i)
        if (favouriteFonts.at(i).DisplayName == name) return true;
    return false;
}

int ProjectPrefs::indexOfFavoriteFont(const TextAttr& attributes) const {
    for (int i = 0; i < favoriteFontCount(); ++i)
        if (TextAttr::equals(favouriteFonts.at(i), attributes)) return i;
    return -1;
}

void ProjectPrefs::appendFavoriteFont(const TextAttr& attributes) {
    favouriteFonts.add(attributes);
    // The record just added is the last one; only the copy's Index changes, not the caller's.
    favouriteFonts.at(favoriteFontCount() - 1).Index = -1;
}

// Names are matched exactly and the first match wins. Index becomes -1 only when a record is
// appended.
int ProjectPrefs::setFavoriteFont(const std::string& name, const TextAttr& attributes) {
    for (int i = 0; i < favoriteFontCount(); ++i) {
        TextAttr& record = favouriteFonts.at(i);
        if (record.DisplayName != name) continue;
        // The copy takes every field, the name included: the record keeps its own.
        record.copyFrom(attributes);
        record.DisplayName = name;
        return i;
    }
    appendFavoriteFont(attributes);
    TextAttr& added = favouriteFonts.at(favoriteFontCount() - 1);
    added.DisplayName = name;
    return favoriteFontCount() - 1;
}

void ProjectPrefs::setShaderTextureWidth(int pixels) {
    // A request for 5000 stores 2048 and one for 3 stores 8; the shared default receives the
    // clamped value.
    shaderTextureWidth = std::clamp(pixels, kMinShaderTexture, kMaxShaderTexture);
    materialTextureDefaults().width = shaderTextureWidth;
}

void ProjectPrefs::setShaderTextureHeight(int pixels) {
    shaderTextureHeight = std::clamp(pixels, kMinShaderTexture, kMaxShaderTexture);
    materialTextureDefaults().height = shaderTextureHeight;
}

void ProjectPrefs::setMaxBounces(int count) {
    // Stored as given, with no range check, unlike the texture sides.
    maxBounces = count;
    MaxBounces = count;
}

void ProjectPrefs::setMaxShadowBounces(int count) {
    maxShadowBounces = count;
    MaxShadowBounces = count;
}

std::string ProjectPrefs::animationPresetPath(const std::string& category, const std::string& name,
                                              std::string* why) {
    // The leading :: is needed because the member hides the free function of the same name.
    return ::animationPresetPath(animationPresetRoot(), category, name, why);
}

ProjectPrefs& projectPrefs() {
    static ProjectPrefs prefs;
    return prefs;
}
