#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/name_handle.h"

class DAGNode;
class LumiTrackManager;
class NodeTransform;
class Object;
class ObjectX;
class ObjectXStyle;
class SceneMember;
class SceneX;
class TextBlock;

// The application's one object manager: the selection commands and their iteration, the cache of
// what was selected at the last panel refresh, and the queries the settings panels make about the
// current object. The selection itself belongs to the current scene.
//
// Every remembered member is kept as a name handle, never as a pointer: a member deleted between
// two refreshes resolves to nothing, and a new member that happens to reuse a deleted member's
// memory is never mistaken for it.
class LumiObjectManager {
  public:
    // A remembered member: its name and the serial of the member that bore it then.
    class MemberRef {
      public:
        MemberRef() = default;
        explicit MemberRef(SceneMember* member);
        // The member, or none once it was deleted (also when another took its name since).
        SceneMember* get() const;
        bool operator==(const MemberRef& other) const { return get() == other.get(); }

      private:
        NameHandle handle_;
        uint64_t serial_ = 0;
    };

    using SceneSource = std::function<SceneX*()>;

    LumiObjectManager();
    virtual ~LumiObjectManager();
    LumiObjectManager(const LumiObjectManager&) = delete;
    LumiObjectManager& operator=(const LumiObjectManager&) = delete;

    // Where the current scene comes from; by default the scene manager's, none without one.
    void setSceneSource(SceneSource source) { sceneSource_ = std::move(source); }
    SceneX* currentScene() const;
    // The track manager asked about locked and hidden tracks; none: every object counts as
    // unlocked and shown.
    void setTrackManager(LumiTrackManager* tracks) { tracks_ = tracks; }
    LumiTrackManager* trackManager() const { return tracks_; }

    // --- caches ---

    // Forgets the panel cache, the stored objects and the current object and style.
    void resetSelectionCache();
    // The first selected object and its panel style as the latest selectionChanged read them;
    // none once they were deleted.
    Object* currentObject() const;
    ObjectXStyle* currentStyle() const;

    // --- selection commands ---

    void deselectAll();
    // Select All (true, false) and Select Invisible (false, false).
    void selectAll(bool visible, bool includeTopLevel);
    void selectDescendants(Object* object, bool clearFirst);
    // 1 when it acted; 0 for an unknown name or an object whose track is locked.
    int selectObjectByName(const char* name, bool toggle);
    // True when anything was added.
    bool selectWholeTextBlocks(bool withTextNull);
    void selectFragments(Object* parent);

    // --- selection iteration ---

    // The next selected selection unit (a cursor of 0 restarts the walk), or none at the end or
    // when a walked member was deleted.
    Object* nextSelectedObject(int* cursor);
    ObjectXStyle* nextSelectedStyle(int* cursor);
    Object* firstSelectedObject();
    // False with an empty name when nothing is selected.
    bool firstSelectedObjectName(std::string& out);
    int selectedObjectCount();
    std::vector<NameHandle> expandToHandles(const std::vector<SceneMember*>& members,
                                            bool withDescendants, bool all) const;
    std::vector<SceneMember*> expandToMembers(const std::vector<SceneMember*>& members,
                                              bool withDescendants, bool all) const;
    // Every object of the list with all its descendants, deepest first, each once.
    std::vector<NameHandle> expandWithDescendants(const std::vector<SceneMember*>& members) const;
    // The scene's selection list as it stands.
    std::vector<SceneMember*> selectionList() const;

    // --- text character collections ---

    // For each character index of counted, the first character object of block with it.
    void collectCharacterObjects(TextBlock* block, TextBlock* counted,
                                 std::vector<ObjectX*>& list) const;
    void collectTextObjects(TextBlock* block, std::vector<ObjectX*>& list) const;
    // Character objects whose block bears the same name (a copy in another scene matches).
    void collectTextBlockObjects(std::vector<ObjectX*>& list, TextBlock* block) const;

    // --- the panel object ---

    // The object whose settings stand for the given one: the first character object of a text
    // block null that has any, else the object itself.
    Object* representativeObject(Object* object) const;
    Object* panelObject() const { return representativeObject(currentObject()); }
    bool currentObjectTransform(NodeTransform& out) const;
    bool currentObjectMeshing(bool draft, double tileResolution[2], double& edgeMeshing,
                              bool& meshingOn) const;
    bool currentObjectHardShadingAngle(double& out) const;
    // The base name and extension of the file the current object came from; false when there
    // is no current object or it has no source.
    bool currentObjectSourceFileName(std::string& out) const;

    // --- panel refresh ---

    // Re-reads the selection and, when it or the selected object's style changed (or force),
    // tells the open panels in their fixed order.
    void selectionChanged(bool force);
    void storeSelection();
    void selectStoredObjects();
    void refreshPanelsAfterCreation(bool viewNew, int mode);
    // Builds every object's mesh at the quality before a render.
    void rebuildGeometry(int quality);

  private:
    void readCurrentObject();
    void refreshSelection(bool force, bool fromStored);
    bool isUnlockedAndShown(Object* object, bool visible) const;

    SceneSource sceneSource_;
    LumiTrackManager* tracks_ = nullptr;
    bool refreshedOnce_ = false;
    std::vector<MemberRef> cachedSelection_;
    MemberRef lastObject_;
    MemberRef lastStyle_;
    MemberRef currentObject_;
    MemberRef currentStyle_;
    std::vector<MemberRef> storedObjects_;
    std::vector<NameHandle> selectionUnits_;
};

// The program's object manager, or none before start-up made one.
LumiObjectManager* objectManager();
void setObjectManager(LumiObjectManager* manager);
// Makes the program's manager (current scene from the scene manager) and joins it to undo.
void installObjectManager();
