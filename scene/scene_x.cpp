/*
 * Keeps a scene's members in one list per kind and, beside that, in a name table that the find
 * methods search. A member's type id picks its list through listOfType, and the typed finders
 * check that id again before they cast. The detach and insert methods change the lists only; they
 * neither delete a member nor touch its name entry. The scene owns its members, so the destructor
 * empties the lists in a set order, then deletes what only the name table still reaches, and the
 * root last. Passes over the scene, such as marking, connecting ports and resolving images, walk
 * these same lists.
 */
#include "scene/scene_x.h"

#include <charconv>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>

#include "core/name_handle.h"
#include "core/path_utils.h"
#include "scene/anim_track_interface.h"
#include "scene/camera.h"
#include "scene/extruded_object_interface.h"
#include "scene/group.h"
#include "scene/image_file_interface.h"
#include "scene/image_map_interface.h"
#include "scene/light.h"
#include "scene/material_interface.h"
#include "scene/member_class_registry.h"
#include "scene/object.h"
#include "scene/profile_interface.h"
#include "scene/ray_tree_builder.h"
#include "scene/root.h"
#include "scene/text_block_interface.h"
#include "scene/text_character_interface.h"
#include "scene/undo_history.h"

int defaultNameCounter = 0;

namespace scene_x_detail {

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Matches two class names exactly and one by its beginning, so "ObjectC" followed by anything
// counts too. The destructor deletes these objects in its first pass; other entries of the object
// list wait for the later sweep over the lists.
bool isConcreteObject(const SceneMember* m) {
    const char* token = m->className();
    return std::strcmp(token, "ObjectX") == 0 || std::strcmp(token, "ObjectP") == 0 ||
           startsWith(token, "ObjectC");
}

bool isConcreteProfile(const SceneMember* m) {
    const char* token = m->className();
    return std::strcmp(token, "ProfileI") == 0 || std::strcmp(token, "ProfileM") == 0 ||
           std::strcmp(token, "ProfileL") == 0 || std::strcmp(token, "ProfileT") == 0;
}

bool isNode(const SceneMember* m) {
    const int32_t kind = m->typeId();
    return kind == kMemberNode || kind == kMemberObject || kind == kMemberLight ||
           kind == kMemberCamera || kind == kMemberGroup || kind == kMemberRoot;
}

// The cast rests on the type id alone, so an id accepted by isNode must belong to a class derived
// from DAGNode.
DAGNode* asNode(SceneMember* m) {
    return m != nullptr && isNode(m) ? static_cast<DAGNode*>(m) : nullptr;
}

int indexIn(const DynArray<SceneMember*>& list, const SceneMember* member) {
    for (int i = 0; i < list.count(); ++i) {
        if (list[i] == member) return i;
    }
    return -1;
}

// Gives the same answer as indexIn when no member is repeated, but finds an entry near the end
// sooner. That suits the teardown, which works through the lists from the back.
int lastIndexIn(const DynArray<SceneMember*>& list, const SceneMember* member) {
    for (int i = list.count() - 1; i >= 0; --i) {
        if (list[i] == member) return i;
    }
    return -1;
}

// Keeps the first occurrence of every member, in order.
void dropRepeats(DynArray<SceneMember*>& list) {
    std::unordered_set<const SceneMember*> seen;
    seen.reserve(static_cast<size_t>(list.count()));
    int kept = 0;
    for (int i = 0; i < list.count(); ++i) {
        SceneMember* member = list[i];
        // kept never passes i, so the compaction in place overwrites only entries that were
        // already read.
        if (seen.insert(member).second) list[kept++] = member;
    }
    list.setCount(kept);
}

// Closes the gap and keeps the order; the member itself is not deleted. The index must lie inside
// the list. With 5 entries and index 1, three pointers move down; for the last entry nothing moves
// and only the count drops.
void removeAt(DynArray<SceneMember*>& list, int index) {
    SceneMember** items = list.data();
    const int n = list.count();
    std::memmove(static_cast<void*>(items + index), static_cast<const void*>(items + index + 1),
                 sizeof(SceneMember*) * static_cast<size_t>(n - index - 1));
    list.setCount(n - 1);
}

// Lists walked by the marking and port passes, in the order the scene walks them.
constexpr int kMarkOrder[] = {0, 1, 2, 5, 3, 4, 6, 7, 8, 9, 11};

}  // namespace scene_x_detail

// Returns -1 for a type that has no list, such as the root. addMember, insertMember and
// removeMember take that as a request to do nothing, so a new listed type needs a case here before
// it can enter the scene.
int SceneX::listOfType(int32_t typeField) {
    switch (typeField) {
        case kMemberCamera:
            return kCameraList;
        case kMemberObject:
            return kObjectList;
        case kMemberLight:
            return kLightList;
        case kMemberProfile:
            return kProfileList;
        case kMemberMaterial:
            return kMaterialList;
        case kMemberGroup:
            return kGroupList;
        case kMemberImageMap:
            return kImageMapList;
        case kMemberImageFile:
            return kImageFileList;
        case kMemberObjectStyle:
            return kObjectStyleList;
        case kMemberAnimTrack:
            return kAnimTrackList;
        case kMemberTextBlock:
            return kTextBlockList;
        default:
            return -1;
    }
}

SceneX::SceneX() {
    construct("scene");
}

SceneX::SceneX(const char* name) {
    construct(name);
}

SceneX* SceneX::withName(const char* name) {
    return new SceneX(name);
}

void SceneX::construct(const char* name) {
    registerCommands();
    setName(name);
    animGlobals_ = MemberClassRegistry::instance().create("AnimGlobals", this, "Animation Globals");
    // When a constructor throws, the destructor does not run, so the animation globals made just
    // before must be freed here before the exception goes on.
    try {
        root_ = new Root(this);
    } catch (...) {
        delete animGlobals_;
        throw;
    }
}

// The order matters: the ray tree, the selection and the undo history go while the members still
// exist. Materials are then deleted before image maps, and image maps before the image files they
// refer to.
SceneX::~SceneX() {
    using namespace scene_x_detail;
    // Every member goes: nodes are not moved up one by one as their parents die, and a dying
    // member is not searched for in the list it was just taken out of.
    setBeingDestroyed();
    deleteRayTree();
    // A member listed twice would be deleted twice: the later entries go (for objects, the
    // second occurrence).
    for (DynArray<SceneMember*>& members : memberLists)
        dropRepeats(members);
    emptySelection();
    delete undoHistoryPointer;
    undoHistoryPointer = nullptr;
    delete animGlobals_;
    animGlobals_ = nullptr;
    deleteListWhere(kObjectStyleList, nullptr);
    deleteListWhere(kCameraList, nullptr);
    deleteListWhere(kLightList, nullptr);
    deleteListWhere(kAnimTrackList, nullptr);
    deleteListWhere(kTextBlockList, nullptr);
    deleteListWhere(kObjectList, isConcreteObject);
    deleteListWhere(kProfileList, isConcreteProfile);
    deleteListWhere(kGroupList, nullptr);
    deleteListWhere(kMaterialList, nullptr);
    deleteListWhere(kImageMapList, nullptr);
    deleteListWhere(kImageFileList, nullptr);
    // The scene owns every member: those of other classes, and those in no list, go too.
    for (int list = 0; list < kListCount; ++list)
        deleteListWhere(list, nullptr);
    // Each round clears the entry's value before deleting its member, so no member is picked twice
    // and the loop ends. The search starts again from the first entry because a deletion may
    // change the table under the walk. The root is passed over here, as it is deleted separately
    // below.
    for (;;) {
        SceneMember* stray = nullptr;
        for (NameEntry* e = memberNames.first(); e != nullptr; e = memberNames.next()) {
            if (e->value != nullptr && e->value != static_cast<SceneMember*>(root_)) {
                stray = static_cast<SceneMember*>(e->value);
                e->value = nullptr;
                break;
            }
        }
        if (stray == nullptr) break;
        delete stray;
    }
    delete root_;
    root_ = nullptr;
    selection = DynArray<SceneMember*>();
    selectedSet_.clear();
    pendingParents_ = DynArray<PendingParent>();
}

// Deletes the members the test accepts, or the whole list when the test is null. It walks
// backwards, so removing entry i leaves the lower ones in place. If deleting entry 4 of 5 takes
// two more members along, the count is 2, and i = 3 and i = 2 are skipped before the walk goes on
// at 1.
void SceneX::deleteListWhere(int list, bool (*doomed)(const SceneMember*)) {
    DynArray<SceneMember*>& members = memberLists[list];
    for (int i = members.count() - 1; i >= 0; --i) {
        // A deletion may take further members with it.
        if (i >= members.count()) continue;
        SceneMember* member = members[i];
        if (doomed != nullptr && !doomed(member)) continue;
        // Out of the list first, so a member whose type field changed is not met again.
        scene_x_detail::removeAt(members, i);
        // removeMember compares against this pair, so a member that signs off from its scene while
        // dying does not cause a search of the list it has already left.
        dyingMember_ = member;
        dyingList_ = list;
        delete member;
        dyingMember_ = nullptr;
    }
}

// A null text gives an empty name. A longer text is cut to the buffer, with room kept for the
// closing zero byte.
void SceneX::setName(const char* text) {
    const char* source = text != nullptr ? text : "";
    size_t n = std::strlen(source);
    if (n > sizeof sceneName - 1) {
        n = sizeof sceneName - 1;
        // source[n] is the first byte to be dropped. If it is a UTF-8 continuation byte, the cut
        // would split a character, so n backs up to that character's first byte. For a two-byte
        // character C3 A9 cut before A9, n steps back once and both bytes are left out.
        while (n > 0 && (static_cast<unsigned char>(source[n]) & 0xC0) == 0x80)
            --n;
    }
    // memmove rather than memcpy, since the text may point into sceneName itself.
    std::memmove(sceneName, source, n);
    sceneName[n] = 0;
}

// Walks the lists named in kMarkOrder. List 10 is not among them, so its members keep their marks.
void SceneX::clearMarks() {
    for (int list : scene_x_detail::kMarkOrder) {
        for (SceneMember* member : memberLists[list])
            member->setMarked(0);
    }
}

// Unites the world boxes of the nodes in the object and light lists; cameras and groups are not
// asked themselves. Without such a node the result is a default Box3.
void SceneX::contentBounds(Box3& out) {
    out = Box3{};
    for (int list : {kObjectList, kLightList}) {
        for (SceneMember* member : memberLists[list]) {
            if (DAGNode* node = scene_x_detail::asNode(member)) {
                Box3 box;
                node->worldBounds(box);
                out.unite(box);
            }
        }
    }
}

void SceneX::connectAllPorts() {
    for (int list : scene_x_detail::kMarkOrder) {
        DynArray<SceneMember*>& members = memberLists[list];
        // Walking by index and reading the count each round means that a member appended to this
        // list by connectPorts is visited too.
        for (int i = 0; i < members.count(); ++i)
            members[i]->connectPorts();
    }
}

// Connects only members whose serial is greater than the given one. It relies on
// resetEnteredCounts having been called at the point that serial stands for; otherwise the counts
// do not describe the same members.
void SceneX::connectPortsMadeAfter(uint64_t serial) {
    for (int list : scene_x_detail::kMarkOrder) {
        DynArray<SceneMember*>& members = memberLists[list];
        // A read appends its members: when the list's tail of newer members holds as many as
        // entered the list since the count was reset, no older entry can be newer, and the walk
        // starts at the tail instead of looking at every member read before.
        int from = members.count();
        while (from > 0 && members[from - 1]->serial() > serial)
            --from;
        // With 1000 entries of which the last 3 are newer, from is 997, and a count of 3 lets the
        // walk start there. Had one of the three been inserted further up, the tail would hold 2
        // against a count of 3, and the whole list is walked.
        if (members.count() - from != enteredSinceReset_[list]) from = 0;
        for (int i = from; i < members.count(); ++i) {
            if (members[i]->serial() > serial) members[i]->connectPorts();
        }
    }
}

// The counts rise in addMember and insertMember and are not lowered when a member leaves. A
// removal can therefore make the tail test fail, which costs a full walk but loses no member.
void SceneX::resetEnteredCounts() {
    for (int& entered : enteredSinceReset_)
        entered = 0;
}

void SceneX::addMember(SceneMember* member, int32_t typeField) {
    const int list = listOfType(typeField);
    if (list < 0 || member == nullptr) return;
    memberLists[list].append(member);
    ++enteredSinceReset_[list];
}

// The index names the entry the new member goes behind, so -1 means the front. In a list of 4,
// index 9 becomes 3 and the member lands at the end; in an empty list the index always becomes -1.
void SceneX::insertMember(SceneMember* member, int32_t typeField, int index) {
    const int list = listOfType(typeField);
    if (list < 0 || member == nullptr) return;
    DynArray<SceneMember*>& members = memberLists[list];
    // An index outside the list puts the member at the nearer end.
    if (index < -1) index = -1;
    if (index > members.count() - 1) index = members.count() - 1;
    members.insertAfter(member, index);
    ++enteredSinceReset_[list];
}

// The type passed in must be the one the member was listed under, as only that list is searched. A
// member that is not found there is quietly ignored, and nothing is deleted.
void SceneX::removeMember(SceneMember* member, int32_t typeField) {
    const int list = listOfType(typeField);
    if (list < 0) return;
    // The destructor took the member out of this list already, and no list repeats a member
    // while the scene is being destroyed.
    if (member == dyingMember_ && list == dyingList_) return;
    const int at = isBeingDestroyed() ? scene_x_detail::lastIndexIn(memberLists[list], member)
                                      : scene_x_detail::indexIn(memberLists[list], member);
    if (at >= 0) scene_x_detail::removeAt(memberLists[list], at);
}

// A name entry can exist without a live member, so null means either an unknown name or an entry
// whose value is empty.
SceneMember* SceneX::findMember(const char* name) {
    if (name == nullptr) return nullptr;
    const NameEntry* entry = memberNames.find(name);
    return entry != nullptr ? static_cast<SceneMember*>(entry->value) : nullptr;
}

// Names are shared by members of every type. A name borne by a member of another type gives null,
// and this check is what lets the typed finders below use static_cast.
SceneMember* SceneX::findOfType(const char* name, int32_t typeId) {
    SceneMember* member = findMember(name);
    return member != nullptr && member->typeId() == typeId ? member : nullptr;
}

Camera* SceneX::findCamera(const char* name) {
    return static_cast<Camera*>(findOfType(name, kMemberCamera));
}

// The index is passed on unchecked. The type id is tested again because a member's type field can
// change while it stays in the list.
Camera* SceneX::camera(int i) {
    SceneMember* member = memberLists[kCameraList][i];
    return member->typeId() == kMemberCamera ? static_cast<Camera*>(member) : nullptr;
}

Object* SceneX::findObject(const char* name) {
    return static_cast<Object*>(findOfType(name, kMemberObject));
}

Object* SceneX::object(int i) {
    return asObject(memberLists[kObjectList][i]);
}

// The object leaves the list but keeps its name entry, so findObject still returns it while
// indexOfObject gives -1. Put it back with insertObject to make it part of the list walks again.
Object* SceneX::detachObject(const char* name) {
    Object* found = findObject(name);
    if (found == nullptr) return nullptr;
    const int at = scene_x_detail::indexIn(memberLists[kObjectList], found);
    if (at < 0) return nullptr;
    scene_x_detail::removeAt(memberLists[kObjectList], at);
    return found;
}

void SceneX::insertObject(Object* object, int index) {
    insertMember(object, kMemberObject, index);
}

// Moves the given objects to the front in the given order, and the rest follow in their old order.
// For the list A, B, C, D and the request D, B, D, the result is D, B, A, C. Null entries, repeats
// and objects that are not in the list are ignored.
void SceneX::bringObjectsToFront(const std::vector<Object*>& inOrder) {
    DynArray<SceneMember*>& list = memberLists[kObjectList];
    std::unordered_set<const SceneMember*> present;
    present.reserve(static_cast<size_t>(list.count()));
    for (int i = 0; i < list.count(); ++i)
        present.insert(list[i]);
    std::vector<SceneMember*> ordered;
    ordered.reserve(static_cast<size_t>(list.count()));
    std::unordered_set<const SceneMember*> placed;
    for (Object* object : inOrder) {
        if (object != nullptr && present.contains(object) && placed.insert(object).second)
            ordered.push_back(object);
    }
    for (int i = 0; i < list.count(); ++i) {
        if (!placed.contains(list[i])) ordered.push_back(list[i]);
    }
    for (int i = 0; i < list.count(); ++i)
        list[i] = ordered[static_cast<size_t>(i)];
}

Light* SceneX::findLight(const char* name) {
    return static_cast<Light*>(findOfType(name, kMemberLight));
}

Light* SceneX::light(int i) {
    SceneMember* member = memberLists[kLightList][i];
    return member->typeId() == kMemberLight ? static_cast<Light*>(member) : nullptr;
}

Group* SceneX::findGroup(const char* name) {
    return static_cast<Group*>(findOfType(name, kMemberGroup));
}

Group* SceneX::group(int i) {
    SceneMember* member = memberLists[kGroupList][i];
    return member->typeId() == kMemberGroup ? static_cast<Group*>(member) : nullptr;
}

SceneMember* SceneX::findProfile(const char* name) {
    return findOfType(name, kMemberProfile);
}

SceneMember* SceneX::findMaterial(const char* name) {
    return findOfType(name, kMemberMaterial);
}

SceneMember* SceneX::findImageMapByFile(const char* path) {
    if (path == nullptr) return nullptr;
    for (SceneMember* map : memberLists[kImageMapList]) {
        // Names that begin with a bar are skipped, which leaves out the "|ExtMap" maps made by
        // ensureExternalImageMap. The path comparison below is byte for byte, so two spellings of
        // one path do not match.
        if (map->name()[0] == '|') continue;
        const auto* image = dynamic_cast<const ImageMapInterface*>(map);
        const char* mapPath = image != nullptr ? image->imageFileName() : nullptr;
        if (mapPath != nullptr && std::strcmp(mapPath, path) == 0) return map;
    }
    return nullptr;
}

SceneMember* SceneX::findImageMap(const char* name) {
    return findOfType(name, kMemberImageMap);
}

SceneMember* SceneX::findImageFile(const char* name) {
    return findOfType(name, kMemberImageFile);
}

SceneMember* SceneX::findAnimTrack(const char* name) {
    return findOfType(name, kMemberAnimTrack);
}

SceneMember* SceneX::detachAnimTrack(const char* name) {
    SceneMember* found = findAnimTrack(name);
    if (found == nullptr) return nullptr;
    const int at = scene_x_detail::indexIn(memberLists[kAnimTrackList], found);
    if (at < 0) return nullptr;
    scene_x_detail::removeAt(memberLists[kAnimTrackList], at);
    return found;
}

void SceneX::insertAnimTrack(SceneMember* track, int index) {
    insertMember(track, kMemberAnimTrack, index);
}

SceneMember* SceneX::findTextBlock(const char* name) {
    return findOfType(name, kMemberTextBlock);
}

SceneMember* SceneX::findTextBlockByOfficialName(const char* text) {
    if (text == nullptr) return nullptr;
    for (SceneMember* block : memberLists[kTextBlockList]) {
        const char* name = textBlockOfficialName(block);
        if (name != nullptr && std::strcmp(name, text) == 0) return block;
    }
    return nullptr;
}

SceneMember* SceneX::findObjectStyle(const char* name) {
    return findOfType(name, kMemberObjectStyle);
}

SceneMember* SceneX::findTrackForMember(const char* name) {
    if (name == nullptr) return nullptr;
    for (SceneMember* track : memberLists[kAnimTrackList]) {
        const auto* animated = dynamic_cast<const AnimTrackInterface*>(track);
        const NameHandle* node = animated != nullptr ? animated->animatedNode() : nullptr;
        // The handle can carry a name while its target is gone; such a track does not count as
        // animating the member.
        if (node != nullptr && node->target() != nullptr && std::strcmp(node->name(), name) == 0)
            return track;
    }
    return nullptr;
}

int SceneX::indexOfCamera(const char* name) {
    // For an unknown name this searches for null and gives -1, because addMember and insertMember
    // refuse null members. The light and track versions below rely on the same rule.
    return scene_x_detail::indexIn(memberLists[kCameraList], findCamera(name));
}

int SceneX::indexOfLight(const char* name) {
    return scene_x_detail::indexIn(memberLists[kLightList], findLight(name));
}

int SceneX::indexOfAnimTrack(const char* name) {
    return scene_x_detail::indexIn(memberLists[kAnimTrackList], findAnimTrack(name));
}

int SceneX::indexOfObjectByName(const char* name) {
    return indexOfObject(findObject(name));
}

int SceneX::indexOfObject(const Object* object) {
    if (object == nullptr) return -1;
    return scene_x_detail::indexIn(memberLists[kObjectList], object);
}

// Finds the highest number that follows the prefix in the name table, or 0. With the prefix "Box"
// and the names Box, Box7, Box12, Box3a and Box-4, only 7 and 12 count and the result is 12.
// Entries without a live member take part as well.
int SceneX::maxNameSuffix(const char* prefix) {
    if (prefix == nullptr) return 0;
    const size_t length = std::strlen(prefix);
    int best = 0;
    for (NameEntry* e = memberNames.first(); e != nullptr; e = memberNames.next()) {
        if (std::strncmp(e->name, prefix, length) != 0) continue;
        const char* digits = e->name + length;
        const char* end = digits + std::strlen(digits);
        if (digits == end) continue;
        int value = 0;
        const auto [stop, error] = std::from_chars(digits, end, value);
        // Digits only, and a number an int holds.
        if (error != std::errc() || stop != end || *digits == '-' || *digits == '+') continue;
        if (value > best) best = value;
    }
    return best;
}

void SceneX::collectTextBlocks(DynArray<SceneMember*>& list) {
    list.appendAll(memberLists[kTextBlockList]);
}

// Appends to what the list already holds, whereas collectObjectStyles and
// collectMaterialsWithFlaggedShaders empty their output first.
void SceneX::collectMembersForImport(DynArray<SceneMember*>& list) {
    for (int kind : {kAnimTrackList, kObjectList, kObjectStyleList, kMaterialList})
        list.appendAll(memberLists[kind]);
}

// Because out is emptied before members is read, the two must be different arrays. Each style is
// listed once, however many objects use it.
void SceneX::collectObjectStyles(const DynArray<SceneMember*>& members,
                                 DynArray<SceneMember*>& out) {
    out.setCount(0);
    auto addStyleOf = [&](SceneMember* member) {
        if (member == nullptr || std::strcmp(member->className(), "ObjectX") != 0) return;
        const auto* object = dynamic_cast<const ExtrudedObjectInterface*>(member);
        if (object == nullptr) return;
        // The style is looked up by name in this scene, so an object whose style name matches no
        // member here adds nothing.
        SceneMember* style = findObjectStyle(object->styleName().name());
        if (style != nullptr) out.appendUnique(style);
    };
    for (SceneMember* member : members) {
        if (member == nullptr) continue;
        if (member->typeId() == kMemberGroup) {
            auto* group = static_cast<Group*>(member);
            // Children go straight to addStyleOf, so a group inside a group is not opened.
            for (int i = 0; i < group->childCount(false); ++i)
                addStyleOf(group->child(i));
        } else {
            addStyleOf(member);
        }
    }
}

void SceneX::collectMaterialsWithFlaggedShaders(DynArray<SceneMember*>& out) {
    out.setCount(0);
    for (SceneMember* material : memberLists[kMaterialList]) {
        const auto* m = dynamic_cast<const MaterialInterface*>(material);
        if (m != nullptr && m->usesImageCache()) out.append(material);
    }
}

// "ProfileM" is left out here although isConcreteProfile includes it, so its handles are not
// recomputed.
void SceneX::refreshProfiles() {
    for (SceneMember* member : memberLists[kProfileList]) {
        const char* token = member->className();
        auto* profile = dynamic_cast<ProfileInterface*>(member);
        if (profile != nullptr &&
            (std::strcmp(token, "ProfileI") == 0 || std::strcmp(token, "ProfileL") == 0 ||
             std::strcmp(token, "ProfileT") == 0))
            profile->updateAutoHandles();
    }
}

// Works in three steps: merge image files with equal paths, resolve the files that remain, then
// let the materials remap their media. The result is -1 if at least one file failed, otherwise 0.
int SceneX::resolveSceneImages(ImageCache* /*cache*/, bool* missingOut, bool report, bool reload) {
    using scene_x_detail::indexIn;
    if (missingOut != nullptr) *missingOut = false;
    DynArray<SceneMember*>& files = memberLists[kImageFileList];
    const auto pathOf = [](SceneMember* file) -> const char* {
        const auto* image = dynamic_cast<const ImageFileInterface*>(file);
        return image != nullptr ? image->pathText() : nullptr;
    };
    // Files of the same path are merged into the first; movies stay apart.
    DynArray<SceneMember*> doomed;
    for (int i = 0; i < files.count(); ++i) {
        const char* path = pathOf(files[i]);
        if (path == nullptr || isMovFile(path)) continue;
        for (int j = files.count() - 1; j > i; --j) {
            const char* other = pathOf(files[j]);
            if (other == nullptr || std::strcmp(path, other) != 0) continue;
            // Maps that use the duplicate must be pointed at the kept file before the duplicate is
            // deleted further down.
            for (SceneMember* map : memberLists[kImageMapList]) {
                auto* image = dynamic_cast<ImageMapInterface*>(map);
                if (image != nullptr && image->imageFileMember() == files[j])
                    image->setImageFileByName(files[i]->name());
            }
            // Deletion waits until the scan is over, as i and j index the live list. With three
            // equal paths, entry 2 is met from entry 0 and again from entry 1; appendUnique keeps
            // it from being deleted twice.
            doomed.appendUnique(files[j]);
        }
    }
    for (int k = doomed.count() - 1; k >= 0; --k) {
        const int at = indexIn(files, doomed[k]);
        if (at >= 0) scene_x_detail::removeAt(files, at);
        delete doomed[k];
    }
    int result = 0;
    for (int i = 0; i < files.count(); ++i) {
        auto* file = dynamic_cast<ImageFileInterface*>(files[i]);
        if (file == nullptr) continue;
        if (reload && file->hasCacheEntry()) file->dropCacheEntry();
        // Only the first missing image is reported.
        if (file->resolveFile(missingOut, report) != 0) {
            result = -1;
            report = false;
        }
    }
    for (SceneMember* material : memberLists[kMaterialList]) {
        auto* m = dynamic_cast<MaterialInterface*>(material);
        if (m == nullptr) continue;
        // Runs even when a file failed to resolve, so one missing image does not keep the
        // materials from being remapped.
        m->remapMedia();
        if (reload) m->markMapsChanged(true);
    }
    return result;
}

SceneMember* SceneX::ensureExternalImageMap(const DynString& path, DynString* nameOut) {
    return ensureExternalImageMap(path.c_str(), nameOut);
}

// Finds or creates the map named "|ExtMap" plus the path, and sets its file name in both cases. A
// null path is treated as an empty one.
SceneMember* SceneX::ensureExternalImageMap(const char* path, DynString* nameOut) {
    const std::string name = std::string("|ExtMap") + (path != nullptr ? path : "");
    char stored[NameEntry::kMaxName + 1];
    // The name is cut to the table's limit before the lookup, so that the search, the creation and
    // nameOut use the same text.
    NameTable::cutName(name.c_str(), stored);
    SceneMember* map = findMember(stored);
    if (map == nullptr) map = MemberClassRegistry::instance().create("ImageMap", this, stored);
    if (auto* image = dynamic_cast<ImageMapInterface*>(map))
        image->setImageFileName(path != nullptr ? path : "");
    if (nameOut != nullptr) *nameOut = stored;
    return map;
}

// Members that are not objects are passed over. An empty list gives the origin as the centre, and
// boxOut then receives a default box.
Vector3 SceneX::boundsOfMembers(Vector3& centreOut, const DynArray<SceneMember*>& members,
                                Box3* boxOut) {
    Box3 box;
    for (SceneMember* member : members) {
        Object* object = asObject(member);
        if (object == nullptr) continue;
        // Blank characters (spaces, line ends) of a text add no extent.
        if (memberTextCharIsBlank(member)) continue;
        Box3 b;
        object->snapBounds(b, 0);
        box.unite(b);
    }
    centreOut = members.count() > 0 ? box.center() : Vector3{};
    if (boxOut != nullptr) *boxOut = box;
    return centreOut;
}

// The old tree is freed first, so when no builder is available the scene is left without a tree
// rather than with an outdated one.
void SceneX::buildRayTree(const void* items, void* statistics) {
    deleteRayTree();
    if (RayTreeBuilder* builder = rayTreeBuilder())
        rayTree_ = builder->buildSceneTree(this, items, statistics);
}

void SceneX::deleteRayTree() {
    freeRayTree(rayTree_);
    rayTree_ = nullptr;
}

// The history is made on first use and belongs to the scene, whose destructor deletes it; callers
// must not.
UndoHistory* SceneX::undoHistory() {
    if (undoHistoryPointer == nullptr) undoHistoryPointer = new UndoHistory;
    return undoHistoryPointer;
}

void SceneX::setAllMarks(int flag) {
    for (int list : scene_x_detail::kMarkOrder) {
        for (SceneMember* member : memberLists[list])
            member->setMarked(flag);
    }
}

void SceneX::applyPendingObjectUpdates() {
    DynArray<SceneMember*>& objects = memberLists[kObjectList];
    for (int i = 0; i < objects.count(); ++i) {
        if (Object* object = asObject(objects[i])) {
            // The order counts: the old warp instances are cleared before the new ones are
            // committed, one object at a time.
            object->clearWarpInstances();
            object->commitWarpInstances();
        }
    }
}

void SceneX::connectPortsOfList(const DynArray<SceneMember*>& list) {
    for (SceneMember* member : list) {
        if (member != nullptr) member->connectPorts();
    }
}

bool SceneX::anyMaterialMatches(int value) {
    for (SceneMember* material : memberLists[kMaterialList]) {
        const auto* m = dynamic_cast<const MaterialInterface*>(material);
        if (m != nullptr && m->matches(value)) return true;
    }
    return false;
}
