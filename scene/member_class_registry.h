#pragma once

#include <string>
#include <vector>

#include "scene/merge_mode.h"

class Scene;
class SceneMember;

// What a member class supplies to the scene's factory, cloning and merging. Any
// operation may be missing (null); the callers then answer none or do nothing.
struct MemberClass {
    // A new member of the class in the scene under the (free) name.
    SceneMember* (*create)(Scene* scene, const char* name) = nullptr;
    // A new member in the scene under the new name with the source's settings.
    SceneMember* (*cloneNamed)(Scene* scene, const char* newName, SceneMember* source) = nullptr;
    // A copy of the source in the scene under the source's name, by mode.
    SceneMember* (*copyFrom)(Scene* scene, SceneMember* source, MergeMode mode) = nullptr;
    // Copies the source's settings into an existing member of the same class
    // (modes 0 and 4); 0, or -1 when nothing was assigned.
    int (*assign)(SceneMember* target, SceneMember* source, MergeMode mode) = nullptr;
};

// Class token -> member class. The scene library registers its own classes on
// first use; every later library registers its member classes at start-up by an
// explicit call.
class MemberClassRegistry {
  public:
    static MemberClassRegistry& instance();

    // Adds the class, or replaces the entry of the same token; 0, or -1 for an
    // empty token.
    int registerClass(const char* token, const MemberClass& memberClass);
    // Removes the entry (tests use it to restore the registry); false when it was
    // not there.
    bool unregisterClass(const char* token);
    // The entry of exactly that token, or none.
    const MemberClass* find(const char* token) const;
    int count() const { return static_cast<int>(entries_.size()); }

    // Shortcuts through the entry of the token; none (or -1) without an entry or
    // an operation.
    SceneMember* create(const char* token, Scene* scene, const char* name) const;
    SceneMember* cloneNamed(const char* token, Scene* scene, const char* newName,
                            SceneMember* source) const;
    SceneMember* copyFrom(const char* token, Scene* scene, SceneMember* source,
                          MergeMode mode) const;
    int assign(const char* token, SceneMember* target, SceneMember* source, MergeMode mode) const;

  private:
    MemberClassRegistry();
    struct Entry {
        std::string token;
        MemberClass memberClass;
    };
    std::vector<Entry> entries_;
};

// Registers the scene library's own member classes ("Group", "CameraX",
// "LightX"); the registry does this on first use, so callers need it only after
// unregistering.
void registerSceneMemberClasses(MemberClassRegistry& registry);

// The class token of flag clusters, the one cluster type (1).
inline constexpr char kFlagClusterToken[] = "ObjectC-FlagCluster";
inline constexpr int kFlagClusterType = 1;

// Cluster factories: a flag cluster for the token "ObjectC-FlagCluster"
// (compared from its eighth character on) or cluster type 1, none otherwise
// (and when the class is not registered).
SceneMember* newClusterFromToken(const char* token, Scene* scene, const char* name);
SceneMember* newClusterCloneNamed(int clusterType, Scene* scene, const char* name,
                                  SceneMember* source);
SceneMember* newClusterCopy(int clusterType, Scene* scene, SceneMember* source, MergeMode mode);
SceneMember* newCluster(int clusterType, Scene* scene, const char* name);
// Assigns the source's settings when the existing member is a flag cluster;
// nothing otherwise.
void assignCluster(SceneMember* existing, SceneMember* source);
