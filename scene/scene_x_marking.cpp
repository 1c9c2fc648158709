/*
 * Decides which scene members survive or get written by marking them and then acting on the marks.
 * Marking starts at chosen member lists, and markWithDependencies carries it on to what those
 * members refer to. The marks sit on the members themselves and are shared: markForWrite,
 * isMemberInUse and purgeUnused each start with clearMarks, so calling one discards the selection
 * another left behind. deleteUnmarked sweeps by these marks, and reduceToObjects chains deletion,
 * purge and a final marking.
 */
#include "scene/scene_x.h"

#include <cstring>

#include "scene/dag_node.h"
#include "scene/image_map_interface.h"
#include "scene/object.h"
#include "scene/text_block_interface.h"
#include "scene/text_character_interface.h"

namespace scene_x_marking_detail {

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// An empty name yields its terminator here and so counts as not internal.
bool isInternal(const SceneMember* member) {
    return member->name()[0] == '|';
}

// The classes deleteUnmarked deletes; members of other classes are only taken out of the list.
bool deletesWhenUnmarked(const char* token) {
    switch (token[0]) {
        case 'C':
        case 'L':
        case 'M':
            return true;
        case 'G':
            return std::strcmp(token, "Gradient") != 0;
        case 'P':
            // token[7] is the letter after "Profile", as in "ProfileL". The length test has to
            // come first: for a bare "Profile" token[7] is the terminator, which strchr finds at
            // the end of "IMLT" and reports as a match.
            return std::strlen(token) >= 8 && std::strchr("IMLT", token[7]) != nullptr;
        default:
            return std::strcmp(token, "AnimGlobals") == 0 || std::strcmp(token, "AnimTrack") == 0 ||
                   std::strcmp(token, "ImageMap") == 0 || std::strcmp(token, "ImageFile") == 0 ||
                   std::strcmp(token, "ObjectXStyle") == 0 || std::strcmp(token, "ObjectX") == 0 ||
                   std::strcmp(token, "ObjectP") == 0 || startsWith(token, "ObjectC") ||
                   std::strcmp(token, "TextBlock") == 0;
    }
}

// Lists 0 to 9 and 11, the lists that hold members.
constexpr int kMemberLists[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11};

}  // namespace scene_x_marking_detail

// Returns 0 whether or not the member was deleted, so the result tells callers nothing. The type
// id chooses first, and the class name is checked for objects and profiles; type ids not listed
// leave the member alive.
int deleteSceneMember(SceneMember* member) {
    if (member == nullptr) return 0;
    const char* token = member->className();
    bool doomed = false;
    switch (member->typeId()) {
        case kMemberObject:
            doomed = std::strcmp(token, "ObjectX") == 0 || std::strcmp(token, "ObjectP") == 0 ||
                     scene_x_marking_detail::startsWith(token, "ObjectC");
            break;
        case kMemberLight:
        case kMemberCamera:
        case kMemberGroup:
        case kMemberAnimTrack:
        case kMemberTextBlock:
            doomed = true;
            break;
        case kMemberProfile:
            doomed = std::strcmp(token, "ProfileI") == 0 || std::strcmp(token, "ProfileM") == 0 ||
                     std::strcmp(token, "ProfileL") == 0 || std::strcmp(token, "ProfileT") == 0;
            break;
        default:
            break;
    }
    if (doomed) delete member;
    return 0;
}

// count() is read anew on each pass, so members appended while dependencies are being marked are
// visited too.
void SceneX::markAll(const DynArray<SceneMember*>& list) {
    for (int i = 0; i < list.count(); ++i)
        list[i]->markWithDependencies();
}

void SceneX::setSavedAll(const DynArray<SceneMember*>& list, int flag) {
    for (SceneMember* member : list)
        member->setSaved(flag);
}

void SceneX::setMarkedAll(const DynArray<SceneMember*>& list, int flag) {
    for (SceneMember* member : list)
        member->setMarked(flag);
}

void SceneX::setMarksAndSaved(int flag) {
    for (SceneMember* member : memberLists[kObjectList]) {
        member->setSaved(flag);
        member->setMarked(flag);
    }
}

void SceneX::setTrackMarksAndSaved(int flag) {
    for (SceneMember* member : memberLists[kAnimTrackList]) {
        member->setSaved(flag);
        member->setMarked(flag);
    }
}

void SceneX::setTextBlockMarksAndSaved(int flag) {
    for (SceneMember* member : memberLists[kTextBlockList]) {
        member->setSaved(flag);
        member->setMarked(flag);
    }
}

// Adds to the present marks without clearing them, so callers run clearMarks first.
void SceneX::markInternalMembers() {
    for (int list : scene_x_marking_detail::kMemberLists) {
        DynArray<SceneMember*>& members = memberLists[list];
        for (int i = 0; i < members.count(); ++i) {
            SceneMember* member = members[i];
            if (scene_x_marking_detail::isInternal(member) || member->alwaysMark() != 0)
                member->markWithDependencies();
        }
    }
}

// Of categories only the lowest bit is tested: 1 and 5 mark the same members. With 4, the lists in
// that block are skipped as roots, while groups, cameras, lights and the named defaults are still
// marked.
void SceneX::markForWrite(int categories, bool internalToo) {
    clearMarks();
    if (internalToo) markInternalMembers();
    if ((categories & 1) != 0) {
        markAll(memberLists[kObjectList]);
        markAll(memberLists[kProfileList]);
        markAll(memberLists[kAnimTrackList]);
        markAll(memberLists[kTextBlockList]);
    }
    markAll(memberLists[kGroupList]);
    markAll(memberLists[kCameraList]);
    markAll(memberLists[kLightList]);
    if (SceneMember* material = findMaterial("defaultMtl")) material->markWithDependencies();
    if (SceneMember* style = findObjectStyle("defaultObjXStyle")) style->markWithDependencies();
    if (SceneMember* map = findImageMap(kSceneBackgroundMapName)) map->markWithDependencies();
}

bool SceneX::isMemberInUse(SceneMember* member) {
    if (member == nullptr) return false;
    clearMarks();
    // Internal members count as users, so a material that nothing but a '|' member refers to is
    // reported as in use.
    markInternalMembers();
    const char* token = member->className();
    switch (token[0]) {
        case 'A':
            return std::strcmp(token, "AnimTrack") == 0;
        case 'C':
        case 'G':
        case 'L':
        case 'T':
            return true;
        case 'I':
            // All materials are roots here, so an image counts as used even if no object uses the
            // material that refers to it.
            markAll(memberLists[kMaterialList]);
            return member->isMarked() != 0;
        case 'M':
        case 'P':
            markAll(memberLists[kObjectList]);
            markAll(memberLists[kObjectStyleList]);
            return member->isMarked() != 0;
        case 'O':
            // Among the 'O' classes only object styles depend on the marks; the others count as in
            // use.
            if (std::strcmp(token, "ObjectXStyle") != 0) return true;
            markAll(memberLists[kObjectList]);
            return member->isMarked() != 0;
        default:
            return false;
    }
}

// The bits choose the roots to keep: 4 for materials, 2 for object styles, 1 for objects and
// animation tracks. With categories 1, a material stays only if one of the marked members reaches
// it or it is internal.
void SceneX::purgeUnused(int categories, bool internalToo) {
    clearMarks();
    if (internalToo) markInternalMembers();
    if ((categories & 4) != 0) markAll(memberLists[kMaterialList]);
    if ((categories & 2) != 0) markAll(memberLists[kObjectStyleList]);
    if ((categories & 1) != 0) {
        markAll(memberLists[kObjectList]);
        markAll(memberLists[kAnimTrackList]);
    }
    for (int list : {kObjectList, kObjectStyleList, kMaterialList, kImageFileList, kImageMapList,
                     kProfileList})
        deleteUnmarked(memberLists[list]);
}

void SceneX::deleteUnmarked(DynArray<SceneMember*>& list) {
    // Going backwards, closing a gap moves only entries already visited: removing index 1 from A,
    // B, C, D leaves A, C, D, and the walk goes on at index 0.
    for (int i = list.count() - 1; i >= 0; --i) {
        // A deletion may take further members with it.
        if (i >= list.count()) continue;
        SceneMember* member = list[i];
        if (scene_x_marking_detail::isInternal(member) || member->isMarked() != 0) continue;
        for (int j = i; j + 1 < list.count(); ++j)
            list[j] = list[j + 1];
        list.setCount(list.count() - 1);
        // The list has already dropped the member, so it holds no pointer to it while the
        // destructor runs.
        if (scene_x_marking_detail::deletesWhenUnmarked(member->className())) delete member;
    }
    list.reserve(list.count());
}

void SceneX::reduceToObjects(const DynArray<SceneMember*>& keep) {
    DynArray<SceneMember*>& objects = memberLists[kObjectList];
    for (int i = objects.count() - 1; i >= 0; --i) {
        if (i >= objects.count()) continue;
        SceneMember* member = objects[i];
        const SceneMember* kept = nullptr;
        for (const SceneMember* candidate : keep) {
            // Matching goes by name, not by pointer, so keep may hold members of another scene.
            if (candidate != nullptr && std::strcmp(candidate->name(), member->name()) == 0) {
                kept = candidate;
                break;
            }
        }
        if (kept != nullptr) {
            // The kept object hangs under the object its counterpart hangs under, where placed.
            const auto* keptNode = dynamic_cast<const DAGNode*>(kept);
            const DAGNode* keptParent = keptNode != nullptr ? keptNode->parent() : nullptr;
            Object* object = keptParent != nullptr ? findObject(keptParent->name()) : nullptr;
            auto* node = dynamic_cast<DAGNode*>(member);
            if (object != nullptr && node != nullptr && object != node) {
                // The local transform is copied before the move and written back after it, so the
                // node keeps its local values whatever setParentByName does to them.
                const NodeTransform local = node->localTransform();
                node->setParentByName(object->name());
                node->localTransform() = local;
            }
            continue;
        }
        SceneMember* block = nullptr;
        if (isTextCharacterMember(member, &block) && block != nullptr) {
            const int index = memberTextCharIndex(member);
            TextBlockInterface* text = asTextBlock(block);
            const bool empty = text != nullptr && text->deleteChar(index);
            if (empty) {
                deleteSceneMember(block);
            } else {
                // The characters behind the deleted one move down by one.
                for (int k = 0; k < objects.count(); ++k) {
                    SceneMember* other = objects[k];
                    SceneMember* otherBlock = nullptr;
                    if (other == member || !isTextCharacterMember(other, &otherBlock) ||
                        otherBlock != block)
                        continue;
                    const int charIndex = memberTextCharIndex(other);
                    // Deleting index 2 of characters 0 to 4 leaves 0 and 1 alone and turns 3 and 4
                    // into 2 and 3. Later rounds of the outer loop read these indices again for
                    // deleteChar, so they must stay in step with the block.
                    if (charIndex <= index) continue;
                    setMemberTextCharIndex(other, charIndex - 1);
                    if (text != nullptr) text->lowerCharOrigIndex(charIndex - 1);
                }
            }
        }
        deleteSceneMember(member);
    }
    purgeUnused(1, true);
    // The purge leaves its own marks behind; this replaces them with the selection for writing,
    // which also takes in groups, cameras and lights.
    markForWrite(1, true);
}
