#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/box3.h"
#include "core/dyn_array.h"
#include "core/dyn_string.h"
#include "core/name_handle.h"
#include "core/name_table.h"
#include "core/vector3.h"
#include "scene/member_pointer_set.h"
#include "scene/scene.h"

class CommandIO;
class DAGNode;
class ImageCache;
class KdTree;
class UndoHistory;

// The process-wide counter that numbers the default names of members read from
// a scene block; it only grows, shared by every kind and every scene.
extern int defaultNameCounter;

// The scene: one list per member kind, the name table of every member, the
// Root, the animation globals, the selection, the ray tracer's tree and the
// undo history.
class SceneX : public Scene {
  public:
    // The twelve member lists, in order, and the type field that files a member
    // into each.
    enum MemberList : int {
        kCameraList = 0,       // 4
        kObjectList = 1,       // 1
        kLightList = 2,        // 3
        kProfileList = 3,      // 9
        kMaterialList = 4,     // 8
        kGroupList = 5,        // 5
        kImageMapList = 6,     // 6
        kImageFileList = 7,    // 7
        kObjectStyleList = 8,  // 2
        kAnimTrackList = 9,    // 12
        kUnusedList = 10,      // never filled
        kTextBlockList = 11,   // 15
        kListCount = 12,
    };
    // The list that files a type field, or -1.
    static int listOfType(int32_t typeField);

    static constexpr int kNameTableBuckets = 4093;

    // Name "scene"; creates the animation globals (when a class is registered for
    // "AnimGlobals") and the Root. Out of memory throws.
    SceneX();
    // SceneX::withName: the same with the given name (at most 255 characters).
    explicit SceneX(const char* name);
    static SceneX* withName(const char* name);
    ~SceneX() override;

    // --- Scene ---

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override { return sceneTable(); }
    const char* className() const override { return "SceneX"; }
    void clearMarks() override;
    NameTable* nameTable() override { return &memberNames; }
    const char* name() const override { return sceneName; }
    void setName(const char* text) override;
    Root* root() override { return root_; }

    void select(SceneMember* member, bool notify) override;
    void toggleSelect(SceneMember* member, bool notify, bool resolve) override;
    void addToSelection(SceneMember* member, bool notify, bool resolve, bool normalise) override;
    void makePrimarySelection(SceneMember* member) override;
    int selectionCount() const override { return selection.count(); }
    SceneMember* selected(int i) const override { return selection[i]; }
    void deleteSelected(bool allLevels) override;
    void clearSelection(bool notify) override;
    bool isSelected(const SceneMember* member) const override;
    void forgetMember(const SceneMember* member) override;

    void contentBounds(Box3& out) override;
    void connectAllPorts() override;
    // The same for the members made after the one with that serial (SceneMember::lastSerial),
    // in a time that grows with them alone when they entered the lists at their ends since the
    // last resetEnteredCounts.
    void connectPortsMadeAfter(uint64_t serial);
    void resetEnteredCounts();

    void addMember(SceneMember* member, int32_t typeField) override;
    void insertMember(SceneMember* member, int32_t typeField, int index) override;
    void removeMember(SceneMember* member, int32_t typeField) override;

    int cameraCount() override { return memberLists[kCameraList].count(); }
    Camera* findCamera(const char* name) override;
    Camera* camera(int i) override;
    int objectCount() override { return memberLists[kObjectList].count(); }
    Object* findObject(const char* name) override;
    Object* object(int i) override;
    // Whether position i of the object list holds the member: the ray casts' check of the
    // object their tree found there when it was built, without object's lookup and kind.
    bool objectListHolds(int i, const SceneMember* member) const {
        const DynArray<SceneMember*>& objects = memberLists[kObjectList];
        return static_cast<unsigned>(i) < static_cast<unsigned>(objects.count()) &&
               objects[i] == member;
    }
    Object* detachObject(const char* name) override;
    void insertObject(Object* object, int index) override;
    // Puts the objects first, in the given order, and the scene's other objects after them in
    // their own order; an object not in this scene, or given again, is passed over. One pass,
    // whatever the number of objects.
    void bringObjectsToFront(const std::vector<Object*>& inOrder);
    int lightCount() override { return memberLists[kLightList].count(); }
    Light* findLight(const char* name) override;
    Light* light(int i) override;
    int groupCount() override { return memberLists[kGroupList].count(); }
    Group* findGroup(const char* name) override;
    Group* group(int i) override;
    int profileCount() override { return memberLists[kProfileList].count(); }
    SceneMember* findProfile(const char* name) override;
    SceneMember* profile(int i) override { return memberLists[kProfileList][i]; }
    int materialCount() override { return memberLists[kMaterialList].count(); }
    SceneMember* findMaterial(const char* name) override;
    SceneMember* material(int i) override { return memberLists[kMaterialList][i]; }
    int imageMapCount() override { return memberLists[kImageMapList].count(); }
    SceneMember* findImageMapByFile(const char* path) override;
    SceneMember* findImageMap(const char* name) override;
    SceneMember* imageMap(int i) override { return memberLists[kImageMapList][i]; }
    int imageFileCount() override { return memberLists[kImageFileList].count(); }
    SceneMember* findImageFile(const char* name) override;
    SceneMember* imageFile(int i) override { return memberLists[kImageFileList][i]; }
    int animTrackCount() override { return memberLists[kAnimTrackList].count(); }
    SceneMember* findAnimTrack(const char* name) override;
    SceneMember* animTrack(int i) override { return memberLists[kAnimTrackList][i]; }
    SceneMember* detachAnimTrack(const char* name) override;
    void insertAnimTrack(SceneMember* track, int index) override;
    int textBlockCount() override { return memberLists[kTextBlockList].count(); }
    SceneMember* findTextBlock(const char* name) override;
    SceneMember* textBlock(int i) override { return memberLists[kTextBlockList][i]; }
    SceneMember* findTextBlockByOfficialName(const char* text) override;

    // --- members and names ---

    // The member that holds the name, or none.
    SceneMember* findMember(const char* name);
    int objectStyleCount() { return memberLists[kObjectStyleList].count(); }
    SceneMember* objectStyle(int i) { return memberLists[kObjectStyleList][i]; }
    SceneMember* findObjectStyle(const char* name);
    // The first track whose track node names an existing member of that name, or
    // none.
    SceneMember* findTrackForMember(const char* name);
    // Positions in the lists, or -1.
    int indexOfCamera(const char* name);
    int indexOfLight(const char* name);
    int indexOfAnimTrack(const char* name);
    int indexOfObjectByName(const char* name);
    int indexOfObject(const Object* object);
    // The largest n for which a member name is the prefix followed by digits only
    // that read as n; 0 when there is none.
    int maxNameSuffix(const char* prefix);
    DynArray<SceneMember*>& memberList(int list) { return memberLists[list]; }
    SceneMember* animGlobals() const { return animGlobals_; }

    void collectTextBlocks(DynArray<SceneMember*>& list);
    // Animation tracks, objects, extrusion styles and materials, in that order.
    void collectMembersForImport(DynArray<SceneMember*>& list);
    // The distinct extrusion styles of the extruded objects among the members (a
    // group contributing its direct children), in the order first met.
    void collectObjectStyles(const DynArray<SceneMember*>& members, DynArray<SceneMember*>& out);
    void collectMaterialsWithFlaggedShaders(DynArray<SceneMember*>& out);

    // --- ports, images, geometry ---

    void refreshProfiles();
    // Merges image files of the same path, resolves every image file and lets the
    // materials remap their media; 0, or -1 when an image is missing (only the
    // first one is reported).
    int resolveSceneImages(ImageCache* cache, bool* missingOut, bool report, bool reload);
    // The internal image map "|ExtMap<path>", created when missing and pointed at
    // the path's image file; its name is copied out when asked for.
    SceneMember* ensureExternalImageMap(const DynString& path, DynString* nameOut);
    SceneMember* ensureExternalImageMap(const char* path, DynString* nameOut);
    // The centre (and box) of the members' Preview snap bounds, blank text
    // characters left out.
    Vector3 boundsOfMembers(Vector3& centreOut, const DynArray<SceneMember*>& members,
                            Box3* boxOut);
    void buildRayTree(const void* items, void* statistics);
    void deleteRayTree();
    KdTree* rayTree() const { return rayTree_; }
    // Created with 30 levels on the first call.
    UndoHistory* undoHistory();
    // The history when one was created, without creating it.
    UndoHistory* existingUndoHistory() const { return undoHistoryPointer; }

    void setAllMarks(int flag);
    void clearObjectList() { memberLists[kObjectList].setCount(0); }
    void applyPendingObjectUpdates();
    void connectPortsOfList(const DynArray<SceneMember*>& list);
    bool anyMaterialMatches(int value);

    // --- selection ---

    void moveToFrontOfSelection(SceneMember* member);
    // Replaces clicked parts by the members that stand for them; true when
    // anything changed.
    bool normalizeSelection();

    // --- marking, purging, deleting ---

    void markInternalMembers();
    // Categories: 1 objects (with tracks, profiles and text blocks), 2 extrusion
    // styles, 4 materials.
    void markForWrite(int categories, bool internalToo);
    bool isMemberInUse(SceneMember* member);
    void purgeUnused(int categories, bool internalToo);
    void deleteUnmarked(DynArray<SceneMember*>& list);
    void reduceToObjects(const DynArray<SceneMember*>& keep);
    void markAll(const DynArray<SceneMember*>& list);
    void setSavedAll(const DynArray<SceneMember*>& list, int flag);
    void setMarkedAll(const DynArray<SceneMember*>& list, int flag);
    // setSaved then setMarked on every object; the twins on every track and every
    // text block.
    void setMarksAndSaved(int flag);
    void setTrackMarksAndSaved(int flag);
    void setTextBlockMarksAndSaved(int flag);

    // --- scene block ---

    // The render job's members (no name line, no globals): those whose saved flag
    // is set, or all with writeAll.
    int writeRenderSubset(CommandIO* io);
    // The keyword "begin": the member factory.
    static int beginMember(CommandIO* io, CommandEnabler* scene);
    // Reads the scene's block from the stream (the scene is pushed on its stack):
    // 0 when "end SceneX" closed it, -3 when "**EndOfStream**" came first (also
    // when the memory stream consumed the marker itself), otherwise -1 with
    // commandErrorText set. Input that runs out before "end SceneX" is reported
    // as cut short. Whatever was read is kept, parents written after their nodes
    // included.
    int loadBlock(CommandIO* io);
    // A "parent" line that named a member not read yet: resolved when the block
    // ends.
    void notePendingParent(DAGNode* node, const char* parentName);
    // The parent a "parent" line named for the node while no member bore that name yet, until
    // resolvePendingParents settles it; none otherwise.
    const char* pendingParentName(const SceneMember* node) const;
    // Attaches every remembered node under its named parent when that parent now
    // exists and is not the node or one of its descendants (the local transform
    // is kept); forgets the rest.
    void resolvePendingParents();
    // True while loadBlock reads: parent lines of nodes without children skip the walk up the
    // new parent's chain, and the links they made are checked in one pass when the block ends.
    bool isLoadingBlock() const { return loadingBlock_; }
    // True once a scene block was read to its "end" line (and until the next read begins).
    bool blockRead() const { return blockEnded_; }
    // A warning met while reading: it goes to commandErrorText at once and, when the next
    // command cleared it, is put back when the block has been read.
    void noteReadWarning(const char* text);
    // The first warning of the last read: what the read repaired. A scene read with one differs
    // from its file, so saving it says so (writeSceneFile); a save that says so clears it.
    const std::string& readWarning() const { return readWarning_; }
    bool repairedOnRead() const { return !readWarning_.empty(); }
    void noteRepairedOnRead(const char* text) {
        if (readWarning_.empty()) readWarning_ = text;
    }
    void clearRepairedOnRead() { readWarning_.clear(); }
    // A parent line that attached the node without the walk: its former parent and position,
    // and where the line stood.
    void noteUncheckedParent(DAGNode* node, const NameHandle& previous, int position,
                             int bytePosition);

    uint8_t managerFlag() const { return managerFlag_; }
    void setManagerFlag(uint8_t flag) { managerFlag_ = flag; }
    bool writeAll() const { return writeAll_ != 0; }
    void setWriteAll(bool on) { writeAll_ = on ? 1 : 0; }

  protected:
    static NameTable& sceneTable();
    void registerCommands();

  private:
    friend int readSceneEnd(CommandIO* io, CommandEnabler* scene);
    struct PendingParent {
        NameHandle node;
        NameHandle parent;
    };
    struct UncheckedParent {
        NameHandle node;
        NameHandle previous;
        int position = -1;
        int bytePosition = -1;
    };
    // Undoes, newest first, the unchecked parent links that closed a loop in the hierarchy, each
    // with a warning, as if each had been refused when it was read.
    void breakParentCycles();

    void construct(const char* name);
    SceneMember* findOfType(const char* name, int32_t typeId);
    void deleteListWhere(int list, bool (*doomed)(const SceneMember*));
    void writeMembers(CommandIO* io, int list, bool skipUnsaved, bool skipHidden);

    char sceneName[256] = "scene";
    Root* root_ = nullptr;
    DynArray<SceneMember*> selection{0, 10};
    // The members of the selection list, so that asking whether a member is selected does not
    // search the list (Select All asks once per object).
    MemberPointerSet selectedSet_;
    void appendToSelection(SceneMember* member);
    void removeFromSelectionAt(int index);
    void emptySelection();
    NameTable memberNames{kNameTableBuckets};
    DynArray<SceneMember*> memberLists[kListCount];
    // The members each list took in by addMember and insertMember since resetEnteredCounts.
    int enteredSinceReset_[kListCount] = {};
    SceneMember* animGlobals_ = nullptr;
    KdTree* rayTree_ = nullptr;
    uint8_t managerFlag_ = 0;
    uint8_t writeAll_ = 0;
    UndoHistory* undoHistoryPointer = nullptr;

    // Set by the scene's "end" line; loadBlock tells a closed block from one cut
    // short.
    bool blockEnded_ = false;
    // The member the destructor is deleting and the list it was taken from.
    SceneMember* dyingMember_ = nullptr;
    int dyingList_ = -1;
    DynArray<PendingParent> pendingParents_{0, 10};
    bool loadingBlock_ = false;
    std::string readWarning_;
    std::vector<UncheckedParent> uncheckedParents_;
};

// The member a click on this member selects: an object's nearest ancestor
// object with object flag 8 (selection unit), else the member itself.
SceneMember* selectionTarget(SceneMember* member);

// Deletes the member when its kind may be deleted this way (objects of the
// concrete object classes, lights, cameras, groups, tracks, text blocks,
// concrete profiles); 0.
int deleteSceneMember(SceneMember* member);

// A warning about a value read for a member: through the member's scene while it reads a block
// (so that it survives to the end of the load), else straight into commandErrorText.
void noteMemberReadWarning(SceneMember* member, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
