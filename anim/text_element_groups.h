#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/matrix4.h"
#include "core/vector3.h"

class AnimElementCache;
class AnimGroup;
class AnimTrackSegment;
class Group;
class Object;
class ObjectX;
class SceneMember;
class SceneX;
class TextBlock;

// Gathering a segment's elements so that several move as one: the group nulls of a text block
// animated by block, paragraph, line or word, and the user's named element groups, which pass
// from segment to segment of a track.

// --- text grouping ---

// The name a group null of the animate-by level starts from ("Word Group" ...); none for the
// levels that have no groups (none and character).
const char* textGroupNullName(int level);

// The character group of the level after `group` (the first one when `group` is empty),
// replacing its content; false after the last group. A block has one group only.
bool nextTextGroup(const TextBlock& block, int level, std::vector<ObjectX*>& group);

// Regroups one segment's elements of the text block whose null is `textNull` at the block's
// animate-by level. The first segment creates the group nulls, collecting their elements in
// `createdElements` and the nulls it replaces in `replacedNulls`; the others reuse the nulls
// through copies of those elements, in the same order.
void groupTextElements(AnimTrackSegment& segment, Object* textNull,
                       std::vector<std::unique_ptr<AnimElementCache>>& createdElements,
                       std::vector<Object*>& replacedNulls, bool firstSegment);

// Gives every segment's element of the null the block's level and, with regroup, regroups the
// segments in order; the replaced nulls are deleted from the scene afterwards.
void regroupTextElements(Object* textNull, std::span<AnimTrackSegment* const> segments,
                         double frame, bool regroup);

// --- element groups ---

// Creates (or reuses) the segment's element group of that name holding the members (objects, or
// Group nodes standing for their direct object children); none when nothing could be grouped.
// A single Group member only switches that group's type.
AnimGroup* makeGroup(AnimTrackSegment& segment, SceneX* scene, const char* name,
                     const std::vector<SceneMember*>& members, bool hard);
void recentreGroups(AnimTrackSegment& segment);
void recentreGroupsOf(AnimTrackSegment& segment, const std::vector<Group*>& nodes);
void moveIntoGroup(AnimTrackSegment& segment, Group* node, const std::vector<Object*>& objects);
// Deletes the segment's group on the same node as `group`, and that node's element.
void removeGroup(AnimTrackSegment& segment, const AnimGroup& group);
// Drops the segment's groups that no segment from `firstIndex` on uses any more.
void removeUnusedGroups(AnimTrackSegment& segment, std::span<AnimTrackSegment* const> segments,
                        int firstIndex);
// Takes over the preceding segment's groups; true when the segment changed.
bool inheritGroupsFrom(AnimTrackSegment& segment, const AnimTrackSegment& previous);

// The point the members turn about, in the space of the first member's topmost ancestor below
// the root. When both lists are given they get, per counted member, its world matrix taken into
// that space.
Vector3 groupPivot(const AnimTrackSegment& segment, SceneX* scene,
                   const std::vector<SceneMember*>& members, std::vector<Matrix4>* matricesA,
                   std::vector<Matrix4>* matricesB);

void groupNodesOfObjects(const AnimTrackSegment& segment, std::vector<Group*>& out,
                         const std::vector<Object*>& objects);
void membersOfGroupNodes(const AnimTrackSegment& segment, const std::vector<Group*>& nodes,
                         std::vector<Object*>& out);
void groupNames(const AnimTrackSegment& segment, std::vector<std::string>& out);
void ensureGroupNodes(AnimTrackSegment& segment);
// A new soft group of that node name ("__grp" for none) appended to the segment's groups.
void addGroup(AnimTrackSegment& segment, const char* nodeName);
