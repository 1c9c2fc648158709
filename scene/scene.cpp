#include "scene/scene.h"

#include <cstring>
#include <string>

#include "core/name_table.h"

namespace scene_detail {

// Room for the number of a unique name: the digits of the largest int.
constexpr size_t kMaxDigits = 10;

std::string lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool isTaken(Scene* self, Scene* other, const char* candidate) {
    NameTable* own = self->nameTable();
    if (own != nullptr && own->contains(candidate, false, true)) return true;
    NameTable* theirs = other != nullptr ? other->nameTable() : nullptr;
    return theirs != nullptr && theirs->contains(candidate, false, true);
}

// prefix + n, where prefix is empty or ends with the point of the number. A candidate longer
// than a name may be loses characters from the end of the text before the point, never inside a
// UTF-8 sequence, so the number always survives.
std::string numbered(const std::string& prefix, int n) {
    const std::string digits = std::to_string(n);
    const size_t max = static_cast<size_t>(NameEntry::kMaxName);
    if (prefix.size() + digits.size() <= max) return prefix + digits;
    const size_t point = prefix.empty() ? 0 : 1;
    std::string base = prefix.substr(0, prefix.size() - point);
    size_t keep = max - digits.size() - point;
    while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
        --keep;
    base.resize(keep);
    return base + (point != 0 ? "." : "") + digits;
}

}  // namespace scene_detail

int Scene::writeCommands(CommandIO* /*io*/) {
    return 0;
}

void Scene::clearMarks() {}

void Scene::reservedHook1() {}

void Scene::makeUniqueName(Scene* other, char* buffer) {
    if (buffer == nullptr || buffer[0] == '|') return;
    numberName(other, buffer);
}

void Scene::numberNameInPlace(char* buffer) {
    if (buffer != nullptr) numberName(nullptr, buffer);
}

void Scene::numberName(Scene* other, char* buffer) {
    char copy[NameEntry::kMaxName + 1];
    NameTable::cutName(buffer, copy);
    const std::string name = copy;
    const size_t length = name.size();
    // Back over the trailing digits: the number is written where they start, when a point
    // stands before them; otherwise ".1" goes after the whole name.
    size_t p = length;
    while (p > 0 && name[p - 1] >= '0' && name[p - 1] <= '9')
        --p;
    // p is now one past the last non-digit; a name that is all digits, or whose only non-digit is
    // its first character, keeps its digits.
    const size_t cut = p >= 2 ? p : length;
    std::string prefix = cut < 1 || name[cut - 1] == '.' ? name.substr(0, cut) : name + ".";
    // The numbers below the hint are taken here, so the search starts there. A prefix so long
    // that the number may shorten it is searched from 1 every time.
    int* hint = nullptr;
    if (prefix.size() + scene_detail::kMaxDigits <= static_cast<size_t>(NameEntry::kMaxName)) {
        HintList& spellings = uniqueNameHints_[scene_detail::lowered(prefix)];
        for (auto& spelling : spellings) {
            if (spelling.first == prefix) hint = &spelling.second;
        }
        if (hint == nullptr) {
            spellings.emplace_back(prefix, 1);
            hint = &spellings.back().second;
        }
    }
    int n = hint != nullptr ? *hint : 1;
    std::string candidate = scene_detail::numbered(prefix, n);
    NameTable* own = nameTable();
    while (own != nullptr && own->contains(candidate.c_str(), false, true)) {
        ++n;
        candidate = scene_detail::numbered(prefix, n);
    }
    // Only this scene's table vouches for the hint; a number taken in the other scene may be
    // free here.
    if (hint != nullptr) *hint = n;
    while (scene_detail::isTaken(this, other, candidate.c_str())) {
        ++n;
        candidate = scene_detail::numbered(prefix, n);
    }
    candidate.copy(buffer, candidate.size());
    buffer[candidate.size()] = 0;
}

void Scene::noteNameFreed(const char* name) {
    if (name == nullptr || uniqueNameHints_.empty()) return;
    // The number a freed "<prefix>N" gave back; only digits without a leading zero were handed
    // out.
    const size_t length = std::strlen(name);
    size_t p = length;
    while (p > 0 && name[p - 1] >= '0' && name[p - 1] <= '9')
        --p;
    if (p == length || name[p] == '0' || length - p > scene_detail::kMaxDigits) return;
    long number = 0;
    for (size_t i = p; i < length; ++i)
        number = number * 10 + (name[i] - '0');
    const auto it = uniqueNameHints_.find(scene_detail::lowered(std::string(name, p)));
    if (it == uniqueNameHints_.end()) return;
    for (auto& spelling : it->second) {
        if (number < spelling.second) spelling.second = static_cast<int>(number);
    }
}

void Scene::makeUniqueNameInPlace(char* buffer) {
    makeUniqueName(nullptr, buffer);
}

Root* Scene::root() {
    return nullptr;
}

SceneMember* Scene::firstSelected() {
    return selectionCount() > 0 ? selected(0) : nullptr;
}

void Scene::forgetMember(const SceneMember* /*member*/) {}

void Scene::reservedHook2() {}

void Scene::reservedHook3() {}

int Scene::cameraCount() {
    return 0;
}

Camera* Scene::findCamera(const char* /*name*/) {
    return nullptr;
}

Camera* Scene::camera(int /*i*/) {
    return nullptr;
}

int Scene::objectCount() {
    return 0;
}

Object* Scene::findObject(const char* /*name*/) {
    return nullptr;
}

Object* Scene::object(int /*i*/) {
    return nullptr;
}

Object* Scene::detachObject(const char* /*name*/) {
    return nullptr;
}

void Scene::insertObject(Object* /*object*/, int /*index*/) {}

int Scene::lightCount() {
    return 0;
}

Light* Scene::findLight(const char* /*name*/) {
    return nullptr;
}

Light* Scene::light(int /*i*/) {
    return nullptr;
}

int Scene::groupCount() {
    return 0;
}

Group* Scene::findGroup(const char* /*name*/) {
    return nullptr;
}

Group* Scene::group(int /*i*/) {
    return nullptr;
}

int Scene::profileCount() {
    return 0;
}

SceneMember* Scene::findProfile(const char* /*name*/) {
    return nullptr;
}

SceneMember* Scene::profile(int /*i*/) {
    return nullptr;
}

int Scene::materialCount() {
    return 0;
}

SceneMember* Scene::findMaterial(const char* /*name*/) {
    return nullptr;
}

SceneMember* Scene::material(int /*i*/) {
    return nullptr;
}

int Scene::imageMapCount() {
    return 0;
}

SceneMember* Scene::findImageMapByFile(const char* /*path*/) {
    return nullptr;
}

SceneMember* Scene::findImageMap(const char* /*name*/) {
    return nullptr;
}

SceneMember* Scene::imageMap(int /*i*/) {
    return nullptr;
}

int Scene::imageFileCount() {
    return 0;
}

SceneMember* Scene::findImageFile(const char* /*name*/) {
    return nullptr;
}

SceneMember* Scene::imageFile(int /*i*/) {
    return nullptr;
}

int Scene::animTrackCount() {
    return 0;
}

SceneMember* Scene::findAnimTrack(const char* /*name*/) {
    return nullptr;
}

SceneMember* Scene::animTrack(int /*i*/) {
    return nullptr;
}

SceneMember* Scene::detachAnimTrack(const char* /*name*/) {
    return nullptr;
}

void Scene::insertAnimTrack(SceneMember* /*track*/, int /*index*/) {}

int Scene::textBlockCount() {
    return 0;
}

SceneMember* Scene::findTextBlock(const char* /*name*/) {
    return nullptr;
}

SceneMember* Scene::textBlock(int /*i*/) {
    return nullptr;
}

SceneMember* Scene::findTextBlockByOfficialName(const char* /*text*/) {
    return nullptr;
}

int Scene::reservedKindCount() {
    return 0;
}

SceneMember* Scene::findReservedKind(const char* /*name*/) {
    return nullptr;
}

SceneMember* Scene::reservedKindAt(int /*i*/) {
    return nullptr;
}
