#pragma once

// Members that the merge operations can copy, for the undo tests and benchmark: a plain member
// and an object, each with a value of its own and the names of the members it refers to, whose
// copies bring those members along as the merge modes say. Registered under the class tokens of
// tracks, text blocks, materials and extruded objects for the length of a test, with the track
// service that names the member a track animates.

#include <functional>
#include <string>
#include <vector>

#include "core/command_io.h"
#include "core/name_table.h"
#include "scene/anim_track_interface.h"
#include "scene/member_class_registry.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "scene/undo_services.h"
#include "tests/scene/scene_test_members.h"

namespace undo_test_members {

using scene_test_members::ScopedClass;
using scene_test_members::TestMember;
using scene_test_members::TestObject;

// The source's name, or the scene's unique variant when a live member bears it.
inline std::string freeName(Scene* scene, const SceneMember& source) {
    char name[Scene::kNameBufferSize];
    NameTable::cutName(source.name(), name);
    const NameEntry* entry = scene->nameTable()->find(name);
    if (entry != nullptr && entry->value != nullptr) scene->makeUniqueNameInPlace(name);
    return name;
}

// Brings the members named by a copy into its scene when the scene lacks them: copied in the
// copy's mode, shared (mode 1) by an in-place update, left alone in mode 5.
inline void bringAlong(Scene* scene, const std::vector<NameHandle>& uses, MergeMode mode) {
    if (mode == 5) return;
    for (const NameHandle& handle : uses) {
        auto* used = static_cast<SceneMember*>(handle.target());
        if (used == nullptr) continue;
        const NameEntry* entry = scene->nameTable()->find(used->name());
        if (entry != nullptr && entry->value != nullptr) continue;
        mergeMember(static_cast<SceneX*>(scene), used, mode, nullptr);
    }
}

inline void writeValues(CommandIO* io, int shade, const std::vector<NameHandle>& uses) {
    io->printLine("shade %d\n", shade);
    for (const NameHandle& handle : uses) {
        std::string line = "uses ";
        CommandIO::appendQuoted(line, handle.name());
        line += '\n';
        io->writeText(line);
    }
}

class UndoMember : public TestMember {
  public:
    UndoMember(Scene* scene, int32_t kind, const char* name, const char* token)
        : TestMember(scene, kind, name, token) {}
    int writeCommands(CommandIO* io) override {
        const int result = TestMember::writeCommands(io);
        writeValues(io, shade, uses);
        return result;
    }
    void copyValuesFrom(const UndoMember& other) {
        shade = other.shade;
        uses.clear();
        for (const NameHandle& handle : other.uses)
            use(handle.name());
    }

    int shade = 0;
};

// A track: it animates the member it names first, and renaming it renames that member.
class UndoTrack : public UndoMember, public AnimTrackInterface {
  public:
    UndoTrack(Scene* scene, const char* name)
        : UndoMember(scene, kMemberAnimTrack, name, "AnimTrack") {}
    const NameHandle* animatedNode() const override { return uses.empty() ? nullptr : &uses[0]; }
    void rename(const char* newName) override {
        if (auto* node = uses.empty() ? nullptr : static_cast<SceneMember*>(uses[0].target()))
            node->setName(newName);
    }
};

class UndoObject : public TestObject {
  public:
    UndoObject(Scene* scene, const char* name, int subkind = 0)
        : TestObject(scene, name, "ObjectX") {
        setSubkind(subkind);
    }
    int writeCommands(CommandIO* io) override {
        const int result = TestObject::writeCommands(io);
        writeValues(io, shade, uses);
        return result;
    }
    void copyValuesFrom(const UndoObject& other) {
        assignObject(other);
        box = other.box;
        shade = other.shade;
        uses.clear();
        for (const NameHandle& handle : other.uses)
            use(handle.name());
    }

    int shade = 0;
};

inline SceneMember* copyMember(Scene* scene, SceneMember* source, MergeMode mode) {
    auto* from = dynamic_cast<UndoMember*>(source);
    if (from == nullptr) return nullptr;
    bringAlong(scene, from->uses, mode);
    const std::string name = freeName(scene, *from);
    UndoMember* copy =
        from->typeField() == kMemberAnimTrack
            ? new UndoTrack(scene, name.c_str())
            : new UndoMember(scene, from->typeField(), name.c_str(), from->className());
    copy->copyValuesFrom(*from);
    return copy;
}

inline SceneMember* copyObject(Scene* scene, SceneMember* source, MergeMode mode) {
    auto* from = dynamic_cast<UndoObject*>(source);
    if (from == nullptr) return nullptr;
    bringAlong(scene, from->uses, mode);
    auto* copy = new UndoObject(scene, freeName(scene, *from).c_str(), from->subkind());
    copy->copyValuesFrom(*from);
    return copy;
}

// An in-place update between two members of the class T: mode 4 shares what the source names.
template <typename T>
int assignValues(SceneMember* target, SceneMember* source, MergeMode mode) {
    auto* to = dynamic_cast<T*>(target);
    auto* from = dynamic_cast<T*>(source);
    if (to == nullptr || from == nullptr) return -1;
    bringAlong(to->scene(), from->uses, mode == 4 ? 1 : 0);
    to->copyValuesFrom(*from);
    return 0;
}

inline MemberClass memberClass() {
    MemberClass c;
    c.copyFrom = copyMember;
    c.assign = assignValues<UndoMember>;
    return c;
}

inline MemberClass objectClass() {
    MemberClass c;
    c.copyFrom = copyObject;
    c.assign = assignValues<UndoObject>;
    return c;
}

// Stand-ins for undo's managers for the length of a test: serve() registers each whose answer
// is set, and the registrations found before are put back after.
class ScopedUndoServices : public CurrentSceneSource,
                           public ObjectSelectionService,
                           public TrackListService,
                           public TimelinePlaybackService {
  public:
    ScopedUndoServices()
        : scene_(currentSceneSource()),
          selection_(objectSelectionService()),
          tracks_(trackListService()),
          playback_(timelinePlaybackService()) {}
    ~ScopedUndoServices() override {
        setCurrentSceneSource(scene_);
        setObjectSelectionService(selection_);
        setTrackListService(tracks_);
        setTimelinePlaybackService(playback_);
    }
    ScopedUndoServices(const ScopedUndoServices&) = delete;
    ScopedUndoServices& operator=(const ScopedUndoServices&) = delete;

    void serve() {
        if (current) setCurrentSceneSource(this);
        if (deselect) setObjectSelectionService(this);
        if (clear && collect) setTrackListService(this);
        if (stop) setTimelinePlaybackService(this);
    }

    SceneX* currentScene() const override { return current(); }
    void deselectAll() override { deselect(); }
    bool clearTracks(bool deleteNodes) override {
        clear(deleteNodes);
        return true;
    }
    bool collectTracksAndNodes(DynArray<SceneMember*>& list, bool withNodes) override {
        collect(list, withNodes);
        return true;
    }
    void stopPlayback() override { stop(); }

    std::function<SceneX*()> current;
    std::function<void()> deselect;
    std::function<void(bool)> clear;
    std::function<void(DynArray<SceneMember*>&, bool)> collect;
    std::function<void()> stop;

  private:
    CurrentSceneSource* scene_;
    ObjectSelectionService* selection_;
    TrackListService* tracks_;
    TimelinePlaybackService* playback_;
};

// The copyable classes and undo's managers for the length of a test.
class UndoClasses {
  public:
    ScopedUndoServices& services() { return undo_; }

  private:
    ScopedUndoServices undo_;
    ScopedClass objects_{"ObjectX", objectClass()};
    ScopedClass tracks_{"AnimTrack", memberClass()};
    ScopedClass blocks_{"TextBlock", memberClass()};
    ScopedClass materials_{"MaterialX", memberClass()};
};

inline UndoObject* addObject(SceneX& scene, const char* name, int shade = 0) {
    auto* object = new UndoObject(&scene, name);
    object->shade = shade;
    return object;
}

// A track named "<name>_AnimTrack" that animates the member.
inline UndoMember* addTrack(SceneX& scene, const char* name) {
    auto* track = new UndoTrack(&scene, (std::string(name) + "_AnimTrack").c_str());
    track->use(name);
    return track;
}

inline UndoMember* addMaterial(SceneX& scene, const char* name, int shade = 0) {
    auto* material = new UndoMember(&scene, kMemberMaterial, name, "MaterialX");
    material->shade = shade;
    return material;
}

}  // namespace undo_test_members
