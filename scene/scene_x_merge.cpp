#include "scene/scene_loader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/command_io.h"
#include "core/dyn_array.h"
#include "core/name_table.h"
#include "scene/anim_globals_interface.h"
#include "scene/member_class_registry.h"
#include "scene/object.h"
#include "scene/object_c.h"
#include "scene/scene_member.h"
#include "scene/scene_x.h"
#include "scene/text_block_interface.h"
#include "scene/text_character_interface.h"

namespace scene_x_merge_detail {

// What cloning and merging do with a member, decided by its class name.
enum class Handling {
    none,        // no member results
    globals,     // the target's own animation globals take the settings
    cluster,     // the cluster factory, by the source's cluster type
    group,       // a new, empty group (cloning only)
    registered,  // the member class's own clone, copy and assignment
};

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool equals(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// The first letter decides, then exact names. A class the table names by its first letter only
// is still looked up by its own token, so a registered class is only ever handed its own kind.
Handling handlingOf(const char* token) {
    switch (token[0]) {
        case 'A':
            if (equals(token, "AnimGlobals")) return Handling::globals;
            return equals(token, "AnimTrack") ? Handling::registered : Handling::none;
        case 'O':
            if (equals(token, "ObjectX") || equals(token, "ObjectP") ||
                equals(token, "ObjectXStyle"))
                return Handling::registered;
            return startsWith(token, "ObjectC") ? Handling::cluster : Handling::none;
        case 'G':
            return equals(token, "Gradient") ? Handling::none : Handling::group;
        case 'T':
        case 'C':
        case 'L':
        case 'P':
        case 'M':
        case 'I':
            return Handling::registered;
        default:
            return Handling::none;
    }
}

bool sameClass(const SceneMember* a, const SceneMember* b) {
    return a != nullptr && b != nullptr && equals(a->className(), b->className());
}

// The live member bearing the name in the scene; none without one. The lookup creates no entry.
SceneMember* liveMember(SceneX* scene, const char* name) {
    const NameEntry* entry = scene->nameTable()->find(name);
    return entry != nullptr ? static_cast<SceneMember*>(entry->value) : nullptr;
}

// The cluster type of a cluster member; none for anything else.
int clusterTypeOf(SceneMember* member) {
    auto* cluster = dynamic_cast<ObjectC*>(member);
    return cluster != nullptr ? cluster->clusterType() : kClusterNone;
}

// A cluster type without a class makes no member: said in the error text, and the member is
// skipped.
void reportClusterType(SceneMember* member) {
    std::snprintf(commandErrorText, sizeof commandErrorText,
                  "Warning: Skipping cluster <<%.120s>>: cluster type %d has no class.",
                  member->name(), clusterTypeOf(member));
}

// Copies a name into a buffer that the unique-name operations may rewrite.
void copyName(char (&buffer)[Scene::kNameBufferSize], const char* name) {
    NameTable::cutName(name != nullptr ? name : "", buffer);
}

// The live member of that name in override when it holds one, else the member itself.
SceneMember* takenMember(SceneX* override, SceneMember* member) {
    if (override == nullptr) return member;
    SceneMember* replacement = liveMember(override, member->name());
    return replacement != nullptr ? replacement : member;
}

bool isTextCharacter(SceneMember* member, SceneMember** blockOut) {
    return isTextCharacterMember(member, blockOut) && *blockOut != nullptr;
}

// The text that names a block's character objects: its official name, or its member name while
// the text library is absent.
std::string blockNameForCharacters(SceneMember* block) {
    const char* text = textBlockOfficialName(block);
    return text != nullptr ? text : block->name();
}

SceneMember* assignInPlace(SceneMember* existing, SceneMember* member, MergeMode mode) {
    switch (handlingOf(member->className())) {
        case Handling::globals:
        case Handling::registered:
            MemberClassRegistry::instance().assign(member->className(), existing, member, mode);
            return existing;
        case Handling::cluster: {
            if (mode == 4) {
                // Only a flag cluster takes another's settings; any other stays as it is.
                assignCluster(existing, member);
                return existing;
            }
            auto* to = dynamic_cast<ObjectC*>(existing);
            auto* from = dynamic_cast<ObjectC*>(member);
            if (to != nullptr && from != nullptr) to->assignCluster(*from);
            return existing;
        }
        case Handling::group:
        case Handling::none:
            return nullptr;
    }
    return nullptr;
}

SceneMember* copyInto(SceneX* target, SceneMember* member, MergeMode mode) {
    const char* token = member->className();
    switch (handlingOf(token)) {
        case Handling::globals: {
            SceneMember* globals = target->animGlobals();
            if (globals == nullptr) return nullptr;
            MemberClassRegistry::instance().assign(token, globals, member, mode);
            return globals;
        }
        case Handling::registered:
            return MemberClassRegistry::instance().copyFrom(token, target, member, mode);
        case Handling::cluster: {
            SceneMember* copy = newClusterCopy(clusterTypeOf(member), target, member, mode);
            if (copy == nullptr) reportClusterType(member);
            return copy;
        }
        case Handling::group:
        case Handling::none:
            return nullptr;
    }
    return nullptr;
}

// A copy under a free name.
SceneMember* cloneUnder(SceneX* scene, SceneMember* member, const char* name) {
    const char* token = member->className();
    MemberClassRegistry& registry = MemberClassRegistry::instance();
    switch (handlingOf(token)) {
        case Handling::globals: {
            SceneMember* globals = scene->animGlobals();
            if (globals == nullptr) return nullptr;
            registry.assign(token, globals, member, 0);
            return globals;
        }
        case Handling::registered:
            return registry.cloneNamed(token, scene, name, member);
        case Handling::cluster: {
            SceneMember* copy = newClusterCloneNamed(clusterTypeOf(member), scene, name, member);
            if (copy == nullptr) reportClusterType(member);
            return copy;
        }
        case Handling::group:
            return registry.cloneNamed("Group", scene, name, member);
        case Handling::none:
            return nullptr;
    }
    return nullptr;
}

// Merges the incoming member as a new copy; keep leaves the members it refers to alone.
MergeMode newCopyMode(bool keep) {
    return keep ? 5 : 3;
}

// Deletes the target's text objects that belong to a block of that name, last first.
void deleteTextObjectsOfBlock(SceneX* target, const char* blockName) {
    for (int i = target->objectCount() - 1; i >= 0; --i) {
        // A deletion may take further objects with it.
        if (i >= target->objectCount()) continue;
        SceneMember* object = target->object(i);
        SceneMember* block = nullptr;
        if (isTextCharacter(object, &block) && equals(block->name(), blockName))
            deleteSceneMember(object);
    }
}

// The decision carried through one whole-scene merge. A stop answer ends the current kind only:
// the next kind starts afresh, and the final answer still reports the stop unless a remembered
// answer came later.
struct Carried {
    MergeDecision decision = 0;
    bool stopped = false;

    void startKind() {
        if (decision == kMergeStop) decision = 0;
    }
    // False when the kind is to end here.
    bool take(MergeDecision next) {
        decision = next;
        if (next != kMergeStop) return true;
        stopped = true;
        return false;
    }
    MergeDecision result() const {
        return stopped && (decision & kMergeApplyToAll) == 0 ? kMergeStop : decision;
    }
};

}  // namespace scene_x_merge_detail

SceneMember* cloneMember(SceneX* scene, SceneMember* member, const char* name) {
    using namespace scene_x_merge_detail;
    if (scene == nullptr || member == nullptr) return nullptr;
    char wanted[Scene::kNameBufferSize];
    copyName(wanted, name != nullptr ? name : member->name());
    if (const NameEntry* entry = scene->nameTable()->find(wanted)) {
        auto* holder = static_cast<SceneMember*>(entry->value);
        if (holder == nullptr || sameClass(holder, member)) return holder;
        // A member of another class is not the one asked for: the clone takes a free variant.
        scene->makeUniqueNameInPlace(wanted);
        if (liveMember(scene, wanted) != nullptr) return nullptr;
    }
    return cloneUnder(scene, member, wanted);
}

SceneMember* cloneMemberKeepName(SceneX* scene, SceneMember* member) {
    if (member == nullptr) return nullptr;
    return cloneMember(scene, member, member->name());
}

SceneMember* cloneMemberUnique(SceneX* scene, SceneMember* member) {
    if (scene == nullptr || member == nullptr) return nullptr;
    NameTable* table = scene->nameTable();
    const std::string name = member->name();
    if (table->find(name.c_str()) == nullptr) return cloneMember(scene, member, name.c_str());
    // The number goes where the trailing digits start, unless only the first character stands
    // before them (or none does): then it goes after the whole name.
    size_t p = name.size();
    while (p > 0 && name[p - 1] >= '0' && name[p - 1] <= '9')
        --p;
    const size_t at = p >= 2 ? p : name.size();
    std::string stem = name.substr(0, at);
    for (int n = 0;; ++n) {
        const std::string digits = std::to_string(n);
        // A long name gives up characters before the number, never inside a UTF-8 sequence.
        size_t keep = stem.size();
        const size_t max = static_cast<size_t>(NameEntry::kMaxName);
        if (keep + digits.size() > max) {
            keep = max - digits.size();
            while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80)
                --keep;
        }
        const std::string candidate = stem.substr(0, keep) + digits;
        if (table->find(candidate.c_str()) == nullptr)
            return cloneMember(scene, member, candidate.c_str());
    }
}

void nameMemberInScene(SceneX* scene, SceneMember* member, const char* name) {
    using namespace scene_x_merge_detail;
    if (scene == nullptr || member == nullptr || name == nullptr) return;
    char wanted[Scene::kNameBufferSize];
    copyName(wanted, name);
    if (liveMember(scene, wanted) == nullptr) {
        member->setName(wanted);
        return;
    }
    const char* current = member->name();
    if (equals(wanted, current)) return;
    if (liveMember(scene, current) == member) {
        // Already a numbered variant of the requested name ("Cube.2" for "Cube"): kept.
        const char* point = std::strrchr(current, '.');
        const size_t i = point != nullptr ? static_cast<size_t>(point - current) : 0;
        if (i >= 1 && std::strncmp(current, wanted, i) == 0 && (wanted[i] == 0 || wanted[i] == '.'))
            return;
    }
    scene->makeUniqueNameInPlace(wanted);
    // An internal name stays as it is; it may not take over another member's entry.
    SceneMember* holder = liveMember(scene, wanted);
    if (holder != nullptr && holder != member) return;
    member->setName(wanted);
}

bool isSharedMember(const SceneMember* member) {
    using scene_x_merge_detail::equals;
    if (member == nullptr) return false;
    const char* name = member->name();
    return equals(member->className(), "ProfileL") || equals(name, "defaultMtl") ||
           equals(name, "defaultObjXStyle");
}

bool canMergeCreateCopy(SceneMember* member) {
    using namespace scene_x_merge_detail;
    const char* token = member != nullptr ? member->className() : nullptr;
    if (token == nullptr) return false;
    switch (handlingOf(token)) {
        case Handling::globals:
            return true;
        case Handling::cluster:
            if (clusterTypeOf(member) != kFlagClusterType) return false;
            token = kFlagClusterToken;
            break;
        case Handling::registered:
            break;
        case Handling::group:
        case Handling::none:
            return false;
    }
    const MemberClass* memberClass = MemberClassRegistry::instance().find(token);
    return memberClass != nullptr && memberClass->copyFrom != nullptr;
}

SceneMember* mergeMember(SceneX* target, SceneMember* member, MergeMode mode, const char* newName) {
    using namespace scene_x_merge_detail;
    if (target == nullptr || member == nullptr) return nullptr;
    if (isSharedMember(member)) mode = 1;
    // A same-named member of another class is a clash, never the member to update or share.
    SceneMember* existing = liveMember(target, member->name());
    if (!sameClass(existing, member)) existing = nullptr;
    if (mode == 1 && existing != nullptr) {
        if (newName != nullptr) nameMemberInScene(target, existing, newName);
        return existing;
    }
    if (mode < 0 || mode > kMergeModeMax) return nullptr;
    const bool inPlace = (mode == 0 || mode == 4) && existing != nullptr;
    SceneMember* result =
        inPlace ? assignInPlace(existing, member, mode) : copyInto(target, member, mode);
    if (result == nullptr || newName == nullptr) return result;
    if (handlingOf(member->className()) == Handling::globals && mode != 0 && mode != 4)
        return result;
    nameMemberInScene(target, result, newName);
    return result;
}

MergeDecision mergeMemberWithPolicy(SceneX* target, SceneX* source, SceneX* /*override*/,
                                    MergeClashCallback callback, SceneMember* member,
                                    MergeDecision decision, bool keep) {
    using namespace scene_x_merge_detail;
    if (target == nullptr || member == nullptr) return decision;
    if (isSharedMember(member)) {
        mergeMember(target, member, 1, nullptr);
        return decision;
    }
    SceneMember* existing = liveMember(target, member->name());
    if (existing == nullptr) {
        mergeMember(target, member, newCopyMode(keep), nullptr);
        return decision;
    }
    MergeDecision chosen = decision;
    if ((decision & kMergeApplyToAll) == 0) {
        chosen = kMergeRenameNew;
        if (callback != nullptr && sameClass(existing, member)) chosen = callback(existing, member);
    }
    switch (chosen & ~kMergeApplyToAll) {
        case kMergeReplaceOld:
            mergeMember(target, member, 4, nullptr);
            break;
        case kMergeRenameNew: {
            char name[Scene::kNameBufferSize];
            copyName(name, member->name());
            target->makeUniqueName(source, name);
            // The incoming member keeps its new name in its own scene too.
            member->setName(name);
            mergeMember(target, member, newCopyMode(keep), nullptr);
            break;
        }
        default:
            // Ignore, stop and unknown answers copy nothing.
            break;
    }
    return (chosen & kMergeApplyToAll) != 0 || chosen == kMergeStop ? chosen : decision;
}

MergeDecision copyMembersInto(SceneX* target, SceneX* source, MergeClashCallback callback,
                              SceneX* override, bool keep) {
    using namespace scene_x_merge_detail;
    if (target == nullptr || source == nullptr || target == source) return 0;
    Carried carried;
    auto merge = [&](SceneMember* member) {
        return carried.take(mergeMemberWithPolicy(target, source, override, callback, member,
                                                  carried.decision, keep));
    };

    SceneMember* globals = source->animGlobals();
    const auto* settings = dynamic_cast<const AnimGlobalsInterface*>(globals);
    if (settings != nullptr && settings->isChanged()) {
        mergeMemberWithPolicy(target, source, override, callback, takenMember(override, globals),
                              kMergeApplyToAll | kMergeReplaceOld, keep);
    }

    carried.startKind();
    for (int i = 0; i < source->textBlockCount(); ++i) {
        SceneMember* block = takenMember(override, source->textBlock(i));
        target->clearSelection(true);
        const bool keepTextObjects = callback != nullptr && callback(nullptr, nullptr) == 4;
        if (!keepTextObjects) deleteTextObjectsOfBlock(target, block->name());
        if (!merge(block)) break;
    }

    for (int list : {SceneX::kCameraList, SceneX::kLightList, SceneX::kImageFileList,
                     SceneX::kImageMapList, SceneX::kMaterialList, SceneX::kProfileList,
                     SceneX::kObjectStyleList, SceneX::kObjectList}) {
        carried.startKind();
        DynArray<SceneMember*>& members = source->memberList(list);
        for (int i = 0; i < members.count(); ++i) {
            if (!merge(takenMember(override, members[i]))) break;
        }
    }

    if (source->animTrackCount() > 0) {
        for (int i = target->animTrackCount() - 1; i >= 0; --i) {
            if (i < target->animTrackCount()) deleteSceneMember(target->animTrack(i));
        }
        SceneX* tracks = override != nullptr ? override : source;
        carried.startKind();
        for (int i = 0; i < tracks->animTrackCount(); ++i) {
            if (!merge(tracks->animTrack(i))) break;
        }
    }
    return carried.result();
}

void prepareImportNames(SceneX* source, SceneX* target) {
    using namespace scene_x_merge_detail;
    if (source == nullptr || target == nullptr) return;
    NameTable* names = target->nameTable();

    // Text blocks whose official name the target uses get one free in both scenes.
    for (int i = 0; i < source->textBlockCount(); ++i) {
        TextBlockInterface* block = asTextBlock(source->textBlock(i));
        const char* text = block != nullptr ? block->officialNameText() : nullptr;
        if (text == nullptr || !names->contains(text, true, true)) continue;
        char name[Scene::kNameBufferSize];
        copyName(name, text);
        target->makeUniqueName(source, name);
        block->setOfficialNameAndRename(name);
    }

    DynArray<SceneMember*> members;
    source->collectMembersForImport(members);
    // Text objects follow their block's name: the block's text, then their own from the first
    // blank on.
    DynArray<bool> textObject;
    for (SceneMember* member : members) {
        SceneMember* block = nullptr;
        const bool text = equals(member->className(), "ObjectX") &&
                          member->typeId() == kMemberObject && isTextCharacter(member, &block);
        textObject.append(text);
        if (!text) continue;
        const std::string own = member->name();
        const size_t blank = own.find(' ');
        char name[Scene::kNameBufferSize];
        copyName(name, (blockNameForCharacters(block) +
                        (blank != std::string::npos ? own.substr(blank) : std::string("?")))
                           .c_str());
        // A name another member of the source bears would leave two members under one name.
        SceneMember* holder = liveMember(source, name);
        if (holder != nullptr && holder != member) source->makeUniqueNameInPlace(name);
        member->setName(name);
    }
    // Every other member whose name the target uses gets one free in both scenes.
    for (int i = 0; i < members.count(); ++i) {
        SceneMember* member = members[i];
        const char* current = member->name();
        if (textObject[i] || equals(current, "defaultMtl") || equals(current, "defaultObjXStyle"))
            continue;
        if (!names->contains(current, true, true)) continue;
        char name[Scene::kNameBufferSize];
        copyName(name, current);
        target->makeUniqueName(source, name);
        member->setName(name);
    }
}
