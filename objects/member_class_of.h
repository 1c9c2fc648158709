#pragma once

#include <type_traits>

#include "scene/member_class_registry.h"
#include "scene/scene_member.h"

// The registry entries of a member class T that has T::cloneNamed(scene, name,
// const T&) and T::copyFrom(scene, const T&, mode) (and create when T(scene, name) exists); Assign
// fills an existing member of the class from another. Entries for a source of another class answer
// none (or -1).
template <class T, void (*Assign)(T& to, const T& from, MergeMode mode)>
MemberClass memberClassOf() {
    MemberClass entries;
    // A class made with more than a name sets create itself.
    if constexpr (std::is_constructible_v<T, Scene*, const char*>) {
        entries.create = [](Scene* scene, const char* name) -> SceneMember* {
            return new T(scene, name);
        };
    }
    entries.cloneNamed = [](Scene* scene, const char* newName, SceneMember* source) {
        const auto* from = dynamic_cast<const T*>(source);
        return from != nullptr ? static_cast<SceneMember*>(T::cloneNamed(scene, newName, *from))
                               : nullptr;
    };
    entries.copyFrom = [](Scene* scene, SceneMember* source, MergeMode mode) {
        const auto* from = dynamic_cast<const T*>(source);
        return from != nullptr ? static_cast<SceneMember*>(T::copyFrom(scene, *from, mode))
                               : nullptr;
    };
    entries.assign = [](SceneMember* target, SceneMember* source, MergeMode mode) {
        auto* to = dynamic_cast<T*>(target);
        const auto* from = dynamic_cast<const T*>(source);
        if (to == nullptr || from == nullptr) return -1;
        Assign(*to, *from, mode);
        return 0;
    };
    return entries;
}

// Assign for classes whose copy of settings does not depend on the mode.
template <class T>
void assignWhole(T& to, const T& from, MergeMode /*mode*/) {
    to.assignFrom(from);
}

// Assign for objects: mode 0 replaces the member's settings, every other mode merges by name.
template <class T>
void assignOrMerge(T& to, const T& from, MergeMode mode) {
    if (mode == 0)
        to.assignFrom(from);
    else
        to.mergeFrom(from);
}
