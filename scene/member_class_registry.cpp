/*
 * Maps class tokens to tables of function pointers, so that scene code can create, clone, merge
 * and assign members knowing only their token. Each shortcut looks up its entry by a linear search
 * and forwards to the matching pointer, with null or -1 when the entry or the pointer is missing.
 * The cluster functions at the end are a thin layer on top: they check the token, type or class
 * name, then go through the shared registry under the flag cluster token. That token is not among
 * the classes registered here, so they answer none until some library has registered it. The table
 * has no lock, so registering must not overlap with lookups on another thread.
 */
#include "scene/member_class_registry.h"

#include <cstring>
#include <new>

#include "scene/camera_x.h"
#include "scene/group.h"
#include "scene/light_x.h"
#include "scene/scene_member.h"

namespace member_class_registry_detail {

// The length of "ObjectC": a cluster token's type part starts behind it.
constexpr size_t kClusterPrefixLength = 7;

bool isFlagClusterToken(const char* token) {
    // The prefix test must come first: once seven characters have matched, token + 7 is at worst
    // the terminator, so a short token such as "Obj" is never read past its end.
    return token != nullptr && std::strncmp(token, "ObjectC", kClusterPrefixLength) == 0 &&
           std::strcmp(token + kClusterPrefixLength, kFlagClusterToken + kClusterPrefixLength) == 0;
}

SceneMember* createGroup(Scene* scene, const char* name) {
    return new Group(scene, name);
}

// Cloning a group gives a new, empty group with default settings: nothing is taken from the
// source.
SceneMember* cloneGroup(Scene* scene, const char* newName, SceneMember* /*source*/) {
    return new Group(scene, newName);
}

}  // namespace member_class_registry_detail

MemberClassRegistry& MemberClassRegistry::instance() {
    static MemberClassRegistry registry;
    return registry;
}

MemberClassRegistry::MemberClassRegistry() {
    // Passes *this rather than calling instance(), which is still initialising its static at this
    // point and must not be re-entered.
    registerSceneMemberClasses(*this);
}

int MemberClassRegistry::registerClass(const char* token, const MemberClass& memberClass) {
    if (token == nullptr || token[0] == 0) return -1;
    for (Entry& entry : entries_) {
        if (entry.token == token) {
            // Replaces the whole entry, so an operation left null in the new class is gone even if
            // the old one had it. Tokens stay unique, which lets the searches stop at the first
            // match.
            entry.memberClass = memberClass;
            return 0;
        }
    }
    // Growing the vector can move the entries, so a pointer from find() must not be kept across a
    // registration or removal.
    entries_.push_back(Entry{token, memberClass});
    return 0;
}

bool MemberClassRegistry::unregisterClass(const char* token) {
    if (token == nullptr) return false;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->token == token) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

const MemberClass* MemberClassRegistry::find(const char* token) const {
    if (token == nullptr) return nullptr;
    for (const Entry& entry : entries_) {
        if (entry.token == token) return &entry.memberClass;
    }
    return nullptr;
}

SceneMember* MemberClassRegistry::create(const char* token, Scene* scene, const char* name) const {
    const MemberClass* c = find(token);
    return c != nullptr && c->create != nullptr ? c->create(scene, name) : nullptr;
}

SceneMember* MemberClassRegistry::cloneNamed(const char* token, Scene* scene, const char* newName,
                                             SceneMember* source) const {
    const MemberClass* c = find(token);
    return c != nullptr && c->cloneNamed != nullptr ? c->cloneNamed(scene, newName, source)
                                                    : nullptr;
}

SceneMember* MemberClassRegistry::copyFrom(const char* token, Scene* scene, SceneMember* source,
                                           MergeMode mode) const {
    const MemberClass* c = find(token);
    return c != nullptr && c->copyFrom != nullptr ? c->copyFrom(scene, source, mode) : nullptr;
}

int MemberClassRegistry::assign(const char* token, SceneMember* target, SceneMember* source,
                                MergeMode mode) const {
    const MemberClass* c = find(token);
    return c != nullptr && c->assign != nullptr ? c->assign(target, source, mode) : -1;
}

void registerSceneMemberClasses(MemberClassRegistry& registry) {
    // A group leaves copyFrom and assign null, so for "Group" copyFrom() answers null and assign()
    // answers -1.
    MemberClass group;
    group.create = member_class_registry_detail::createGroup;
    group.cloneNamed = member_class_registry_detail::cloneGroup;
    registry.registerClass("Group", group);
    registerCameraXClass(registry);
    registerLightXClass(registry);
}

SceneMember* newClusterFromToken(const char* token, Scene* scene, const char* name) {
    if (!member_class_registry_detail::isFlagClusterToken(token)) return nullptr;
    // The cluster factories answer none when memory runs out.
    try {
        return MemberClassRegistry::instance().create(kFlagClusterToken, scene, name);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

SceneMember* newClusterCloneNamed(int clusterType, Scene* scene, const char* name,
                                  SceneMember* source) {
    if (clusterType != kFlagClusterType) return nullptr;
    // The cluster factories answer none when memory runs out.
    try {
        return MemberClassRegistry::instance().cloneNamed(kFlagClusterToken, scene, name, source);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

SceneMember* newClusterCopy(int clusterType, Scene* scene, SceneMember* source, MergeMode mode) {
    if (clusterType != kFlagClusterType) return nullptr;
    // The cluster factories answer none when memory runs out.
    try {
        return MemberClassRegistry::instance().copyFrom(kFlagClusterToken, scene, source, mode);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

SceneMember* newCluster(int clusterType, Scene* scene, const char* name) {
    if (clusterType != kFlagClusterType) return nullptr;
    // The cluster factories answer none when memory runs out.
    try {
        return MemberClassRegistry::instance().create(kFlagClusterToken, scene, name);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void assignCluster(SceneMember* existing, SceneMember* source) {
    if (existing == nullptr || source == nullptr) return;
    // Only the existing member's class is tested, so the caller must supply a source of the same
    // class.
    if (std::strcmp(existing->className(), kFlagClusterToken) != 0) return;
    // Mode 4 updates the existing member in place; the result is dropped, so a missing
    // registration goes unreported.
    MemberClassRegistry::instance().assign(kFlagClusterToken, existing, source, 4);
}
