#pragma once

#include <memory>

#include "core/dyn_array.h"
#include "scene/merge_mode.h"

class NameHandle;
class SceneMember;
class SceneX;
class UndoHistory;
class UndoSideValue;
class UndoSlot;

// A value outside the scene that every new level of the scene records as it stands then, so that
// Undo gives it back and Redo the value it replaced (the view a project keeps of its camera, which
// a click records without a level of its own; the placement a panel frames its own view camera at
// after an edit, without a level of its own). None: the levels hold the members alone.
// The source answers for the history a level goes to; one source a kind of value, given back in
// this order.
enum class UndoSideValueKind { currentCameraView, panelViewCamera, count };
using UndoSideValueSource = std::unique_ptr<UndoSideValue> (*)(const UndoHistory* history);
void setUndoSideValueSource(UndoSideValueKind kind, UndoSideValueSource source);

// Recording undo levels (checkpoints) and applying them. Editing commands record a level before
// they change the scene; undoStep and redoStep apply one level and answer what the panels must
// refresh. Every recorder with push set takes a new level and advances the position; with push
// clear it records into the history's spare record (the inverse of the step being applied) and
// leaves position and redo count alone. Recorders answer 0, or -1 when nothing was recorded.

// The kinds of level.
enum UndoKind : int {
    kUndoSceneContent = 0,              // objects, text blocks and tracks, then the selection
    kUndoSceneContentBeforeDelete = 1,  // the same, before objects are deleted
    kUndoSelection = 2,                 // the selected members' names
    kUndoMemberList = 3,                // copies of the listed members
    kUndoRename = 4,                    // old name, new name
};

// The code undo and redo answer after a scene-content level (tracks and their nodes), and after a
// selection level.
inline constexpr int kUndoResultContent = 12;
inline constexpr int kUndoResultSelection = 1;

// --- the scene's history ---

// Empties the scene's history when it has one (none is created): the scene counts as unchanged,
// as after a save or an opening.
void clearUndoHistory(SceneX* scene);
// Empties the levels as clearUndoHistory does, but a scene that had steps to undo or redo still
// counts as changed (sceneChangedSinceSave): for a purge or a reset that is no save.
void dropUndoLevels(SceneX* scene);
// Whether closing the scene would lose changes: steps to undo or redo, or such steps dropped
// since the scene was last saved or opened.
bool sceneChangedSinceSave(SceneX* scene);
// Sets the number of levels, creating the history when needed; a changed number discards the
// history.
void setUndoDepth(SceneX* scene, int n);
// The number of steps that can be undone and redone; 0 and 0 without a history (none is created).
void undoState(SceneX* scene, int& position, int& redoCount);

// --- recorders ---

// The general recorder: the members before the first empty entry are copied into a new snapshot
// scene (mode 5 with keep, else 3); every entry's name, an empty one for an empty entry, is
// interned in the snapshot. Out of memory, a pushed checkpoint clears the history.
int checkpointMembers(UndoHistory* history, const DynArray<SceneMember*>& members, int kind,
                      int argument, bool push, bool keep);
int checkpointOneMember(UndoHistory* history, SceneMember* member, int kind, int argument,
                        bool push, bool keep);
// Every object, text block and track of the scene, an empty entry, then the selected members.
void collectSceneContent(SceneX* scene, DynArray<SceneMember*>& list);
// Kinds 0 and 1 for the scene manager's current scene (the scene given when there is none).
int checkpointSceneContent(SceneX* scene, bool push);
int checkpointSceneContentBeforeDelete(SceneX* scene, bool push);
// Kind 0 or 1 for the scene given, with the order of the lists whose members the level brings
// back as what its members refer to. Members named in `alsoNamed` (up to its first empty name)
// that the content leaves out are recorded with it.
int checkpointContentOf(SceneX* scene, int kind, bool push,
                        const DynArray<NameHandle>* alsoNamed = nullptr);
// Kind 2: the names of the selected members, in the scene's own name table.
int checkpointSelection(SceneX* scene);
// The names of the selected members, in selection order, appended to `out`.
void selectedMemberNames(SceneX* scene, DynArray<NameHandle>& out);
int checkpointSelectionNames(UndoHistory* history, SceneX* scene, int kind, int argument,
                             bool push);
// Kind 3 with argument 1, in the history of the first member's scene: the members and, after each
// cluster, its descendants (each after its own descendants). Nothing for an empty list.
int checkpointMemberList(const DynArray<SceneMember*>& members, bool keep);
// Kind 3 with argument 0 for one member.
int checkpointMember(SceneMember* member, bool keep);
// Kind 4; callers record the rename before they set the new name.
int checkpointRename(SceneX* scene, const char* oldName, const char* newName);
int checkpointNames(UndoHistory* history, SceneX* scene, const char* name1, const char* name2,
                    int kind, int argument, bool push);
// A new snapshot recorded as checkpointMembers records one: for every member the level names, the
// state of the member of that name in override (the level's copy when override has none), with the
// members it refers to; the level's names.
int checkpointFromSnapshot(bool keep, UndoHistory* history, const UndoSlot& level, SceneX* override,
                           int kind, int argument, bool push);

// --- one user action, one level ---

// The boundary of one user action (a command, a dialog's OK): while it is open the action has one
// undo level only. With a content level the scene's objects, text blocks, tracks and selection are
// recorded when the action opens; otherwise the first level a step of the action records is the
// action's. Every further level recorded while the action is open is folded into that one (not
// taken). An action opened inside an open one is a step of it: with a content level it records
// the action's level when the action has none yet. Main thread.
//
// An action that may end having changed nothing (a dialog cancelled) holds its content level back
// (`contentWhenKept`): the scene is recorded when the action opens, before the action's first step
// touches it, and the level goes into the history only when keep() is called; otherwise it is
// dropped with the action and the history (its redo steps too) stays as it was.
class UndoAction {
  public:
    enum class Level { content, firstRecorded, contentWhenKept };
    // The scene is the scene manager's current one when none is given.
    explicit UndoAction(Level level, SceneX* scene = nullptr);
    ~UndoAction();
    UndoAction(const UndoAction&) = delete;
    UndoAction& operator=(const UndoAction&) = delete;

    // A held level becomes the action's level in the scene's history; nothing for any other
    // action, or for one opened inside an action that had its level already.
    void keep();
    // A value outside the scene that the held level gives back too, recorded as it is now (before
    // the action changes it); dropped with a level that is not kept, and without a held level.
    void alsoGiveBack(std::unique_ptr<UndoSideValue> value);

    // For the recorders: whether a new level would be folded into the open action's.
    static bool foldsNewLevel();
    // For the recorders: a new level was taken.
    static void levelTaken();

  private:
    bool outermost_ = false;
    // The held level, in the spare record of a history of its own, and the scene it goes to.
    std::unique_ptr<UndoHistory> held_;
    SceneX* heldScene_ = nullptr;
};

// --- applying ---

// Applies the newest undoable level (undoStep) or the next redoable one (redoStep) and keeps its
// inverse in its place. The refresh code: 12 after a scene-content level, 1 after a selection
// level, the member kind of the renamed member or of the first listed member, or -1 when nothing
// was done (nothing to apply, a level that cannot be restored, a step already running) or the
// member named is gone. The list is the caller's and is left as it is.
int undoStep(SceneX* scene, DynArray<SceneMember*>& list);
int redoStep(SceneX* scene, DynArray<SceneMember*>& list);
// The clash answer of undo and redo: replace the existing member.
MergeDecision replaceOldPolicy(SceneMember* existing, SceneMember* incoming);
