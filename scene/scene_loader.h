#pragma once

#include <cstddef>
#include <string>

#include "scene/merge_mode.h"

class CommandIO;
class SceneMember;
class SceneX;

// Reading scene data into a scene, and moving members between scenes. Members never share memory
// between scenes: every copy is a new member owned by the target scene, and a copy refers by name
// to the members of its new scene that bear the names its source referred to.

// --- loading ---

// Reads a scene block (the stream stands where the scene's keywords begin) into the scene, or
// into a new one when scene is null. The end of the stream's input marker counts as success.
// On success "defaultMtl" and "defaultObjXStyle" get the always-mark flag and the scene is
// returned. On failure the stream's error text and "Error loading scene data in file" are shown,
// a scene created here is deleted (a given scene keeps what was read) and the result is null.
SceneX* loadScene(CommandIO* stream, SceneX* scene);
// Reads the scene file at path into the scene without messages. With keepFirstObjectOnly, every
// object but the first is deleted after a successful read. 0, -3 when the stream's end marker
// ended the read, -1 when the file cannot be opened (the scene untouched), otherwise the failing
// result of the stream (commandErrorText says why).
// A file that does not open with a scene keyword (empty, zero bytes only, binary data) is no
// scene file: -1 with commandErrorText saying so. A file that ends before "end SceneX" is reported
// as cut short; data after that line is not read and leaves a warning in commandErrorText.
int loadSceneFile(const char* path, SceneX* scene, bool keepFirstObjectOnly);
// Writes the scene as a scene file (its lines, then "end SceneX") with a safe save: 0, or -1
// when the file could not be written (an old file is then left as it was), with the reason in
// why when it is given.
int writeSceneFile(const char* path, SceneX* scene, std::string* why = nullptr);
// After a successful save of a scene repaired while it was read: shows that the saved file holds
// the repaired scene (naming the first repair) and forgets the repair. Nothing otherwise.
void noteRepairedSceneSaved(SceneX& scene);

// --- cloning ---

// The member of the scene under name: the live member already bearing it (when of the source's
// class), null when the name is interned without a live member, else a new copy of member under
// name. A same-named member of another class is a clash: the copy gets a unique variant of the
// name instead.
SceneMember* cloneMember(SceneX* scene, SceneMember* member, const char* name);
// cloneMember under the member's own name.
SceneMember* cloneMemberKeepName(SceneX* scene, SceneMember* member);
// cloneMember under the member's own name, or under the name with a number written over its
// trailing digits (0, 1, 2, ...) when the name is taken.
SceneMember* cloneMemberUnique(SceneX* scene, SceneMember* member);
// Gives member (a member of scene) the requested name, keeps a numbered variant of it that the
// member already bears, or gives it the scene's unique variant.
void nameMemberInScene(SceneX* scene, SceneMember* member, const char* name);

// --- merging ---

// The profiles of class "ProfileL" and the members named "defaultMtl" and "defaultObjXStyle":
// always merged in mode 1, never duplicated nor overwritten.
bool isSharedMember(const SceneMember* member);

// Whether merging can create a copy of the member in a scene that lacks it: the animation
// globals, which every scene has; a flag cluster whose class is registered; a class merged
// through the class registry, registered with a scene copy.
bool canMergeCreateCopy(SceneMember* member);

// Brings member into target by mode (see MergeMode) and, when newName is given, names the result
// with nameMemberInScene. The member of target that now stands for member, or null (groups, modes
// above 5, classes without a merge, a cluster type without a class). The source is unchanged.
SceneMember* mergeMember(SceneX* target, SceneMember* member, MergeMode mode, const char* newName);

// Settles a name clash while a scene is merged into another: answers a MergeDecision for the
// existing member of the target and the incoming one. copyMembersInto also asks once with two
// nulls before each text block: 4 keeps the target's text objects, anything else clears them.
using MergeClashCallback = MergeDecision (*)(SceneMember* existing, SceneMember* incoming);

// Merges member (of source) into target, settling a clash by the carried decision (when it has
// 0x10) or the callback; keep selects mode 5 instead of 3 for new copies. override is accepted
// and not used. The decision to carry to the next member.
MergeDecision mergeMemberWithPolicy(SceneX* target, SceneX* source, SceneX* override,
                                    MergeClashCallback callback, SceneMember* member,
                                    MergeDecision decision, bool keep);
// Merges every member of source into target, kind by kind (globals, text blocks, cameras,
// lights, image files, image maps, materials, profiles, object styles, objects, tracks); a member
// of override bearing the same name is taken in place of the source's. Groups are not copied. The
// last carried decision.
MergeDecision copyMembersInto(SceneX* target, SceneX* source, MergeClashCallback callback,
                              SceneX* override, bool keep);
// Renames members of source so that they will not clash with target before an import: text
// blocks by official name, text objects after their block, other members by the target's unique
// variant (cameras, lights, groups, profiles and images keep their names).
void prepareImportNames(SceneX* source, SceneX* target);

// --- set names ---

// A buffer of this size holds every set name.
inline constexpr size_t kSetNameBufferSize = 16;
// "Default Set" for 0, otherwise "Set <n>", cut to the buffer's size.
void formatSetName(int n, char* buffer, size_t size);
