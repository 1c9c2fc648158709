// Duplication of selected texts: a copy of each text block with character objects of their own,
// paired one to one with the source's.

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/alert_message.h"
#include "core/dyn_array.h"

#include "exchange/character_objects.h"
#include "exchange/lumi_object_manager.h"
#include "exchange/text_block_fonts.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_t.h"
#include "project/lumi_scene_manager.h"
#include "project/object_scrap.h"
#include "project/panel_registry.h"
#include "project/project_prefs.h"
#include "scene/dag_node.h"
#include "scene/node_transform.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "text/character_objects.h"
#include "text/text_block.h"
#include "text/text_layout.h"
#include "timeline/track_manager.h"

namespace lumi_object_manager_duplicate_detail {

constexpr char kSetsCannotBeDuplicatedMessage[] = "\rSets cannot be duplicated.";

// The copy's character objects built the given way; the copy block is made here.
TextBlock* buildCopy(SceneX* scene, TextBlock& source, const std::string& official,
                     const double offset[3], bool whitespace, int trackIndex,
                     LumiTrackManager* tracks) {
    const std::string memberName = freeMemberName(scene, official + " Block");
    TextBlock* copy = TextBlock::cloneNamed(scene, memberName.c_str(), source);
    copy->setOfficialName(official.c_str());
    // The block moves in its own plane only: the z of the offset goes to the characters.
    const Vector3 origin = source.origin();
    copy->setOrigin({origin.x + offset[0], origin.y + offset[1], origin.z});
    copy->setCreateWhitespaces(whitespace);
    copy->clearOrigIndices();
    TextLayout::layoutBlock(*copy, copy->maxWidth());
    loadTextBlockFonts(*copy);
    auto* style = dynamic_cast<ObjectXStyle*>(scene->findObjectStyle("defaultObjXStyle"));
    CharacterBuildOptions options;
    options.createWhitespaces = whitespace;
    options.trackIndex = trackIndex;
    options.tracks = tracks;
    buildCharacterObjects(*copy, *copy, style, options);
    return copy;
}

// Deletes a copy that did not pair up, with its character objects.
void deleteCopy(SceneX* scene, TextBlock* copy) {
    std::vector<ObjectX*> objects;
    collectCharObjects(*copy, objects);
    std::vector<NameHandle> names;
    for (ObjectX* object : objects)
        names.push_back(object->nameHandle());
    names.push_back(copy->nameHandle());
    if (Object* null = scene->findObject(copy->officialName().c_str()))
        names.push_back(null->nameHandle());
    for (const NameHandle& name : names) {
        if (auto* member = static_cast<SceneMember*>(name.target())) deleteSceneMember(member);
    }
}

// The selected members none of whose ancestors is selected, in selection order.
std::vector<SceneMember*> topSelectedMembers(SceneX* scene) {
    std::vector<SceneMember*> top;
    for (int i = 0; i < scene->selectionCount(); ++i) {
        SceneMember* member = scene->selected(i);
        bool ancestorSelected = false;
        if (auto* node = dynamic_cast<DAGNode*>(member)) {
            for (DAGNode* up = node->parent(); up != nullptr && !ancestorSelected;
                 up = up->parent())
                ancestorSelected = up->isSelected();
        }
        if (!ancestorSelected) top.push_back(member);
    }
    return top;
}

// The object, then its descendants depth first: a nested object is copied with its subtree.
void appendWithDescendants(Object* object, std::vector<Object*>& out) {
    out.push_back(object);
    DynArray<NameHandle> below;
    object->collectDescendants(below, false);
    for (int i = 0; i < below.count(); ++i)
        if (auto* child = dynamic_cast<Object*>(static_cast<SceneMember*>(below[i].target())))
            out.push_back(child);
}

}  // namespace lumi_object_manager_duplicate_detail

std::vector<ObjectX*> LumiObjectManager::duplicateTextBlock(TextBlock& source,
                                                            const double offset[3],
                                                            int trackIndex) {
    using namespace lumi_object_manager_duplicate_detail;
    std::vector<ObjectX*> copies;
    auto* scene = dynamic_cast<SceneX*>(source.scene());
    if (scene == nullptr) return copies;
    std::vector<ObjectX*> originals;
    collectCharObjects(source, originals);
    const std::string official = freeMemberName(scene, "TextBlock");
    bool whitespace = source.createWhitespaces();
    TextBlock* copy = buildCopy(scene, source, official, offset, whitespace, trackIndex, tracks_);
    collectCharObjects(*copy, copies);
    if (copies.size() != originals.size()) {
        // Deleted blanks and the like: the other whitespace setting may match the source.
        scene->clearSelection(true);
        deleteCopy(scene, copy);
        whitespace = !whitespace;
        copy = buildCopy(scene, source, official, offset, whitespace, trackIndex, tracks_);
        copies.clear();
        collectCharObjects(*copy, copies);
    }
    // Pairs only as far as both lists go: a copy that still differs in number keeps the
    // characters it has without reading past the shorter list.
    const size_t pairs = std::min(copies.size(), originals.size());
    for (size_t i = 0; i < pairs; ++i) {
        ObjectX* from = originals[i];
        ObjectX* to = copies[i];
        if (ObjectXStyle* style = from->style()) {
            const std::string styleName = freeMemberName(scene, style->name());
            ObjectXStyle* own = ObjectXStyle::cloneNamed(scene, styleName.c_str(), *style);
            to->setStyle(own->name());
        }
        auto* fromFace = dynamic_cast<ProfileT*>(from->faceProfile());
        auto* toFace = dynamic_cast<ProfileT*>(to->faceProfile());
        if (fromFace != nullptr && toFace != nullptr) {
            toFace->copyOutlineFrom(*fromFace);
            toFace->updateAutoHandles();
        }
        NodeTransform placed = from->localTransform();
        const Vector3 t = placed.translate();
        placed.setTranslate(t.x + offset[0], t.y + offset[1], t.z + offset[2]);
        to->localTransform().assign(placed);
    }
    return copies;
}

void LumiObjectManager::deleteSelectedObjects(bool withTracks, bool withText, bool undoCheckpoint) {
    // While a scene operation holds the scene, deleting would pull members from under it.
    if (const LumiSceneManager* owner = sceneManager(); owner != nullptr && owner->busyCount > 0)
        return;
    SceneX* scene = currentScene();
    bool goAhead = scene != nullptr && scene->selectionCount() > 0;
    if (goAhead && withTracks && withText) {
        // The texts' font indices are brought up to date before their characters go; the check
        // asks nobody here, so it never refuses.
        for (TextBlock* block : selectedTextBlocks(scene)) {
            if (!reportMissingFonts(*block, false, false)) return;
        }
    }
    if (goAhead && tracks_ != nullptr && withTracks) {
        // Every track the deletion would empty is asked about before anything goes.
        std::vector<NameHandle> listed;
        listed.reserve(static_cast<size_t>(scene->selectionCount()));
        for (int i = 0; i < scene->selectionCount(); ++i)
            listed.push_back(scene->selected(i)->nameHandle());
        goAhead = tracks_->confirmTrackRemovals(-1, listed, true);
    }
    if (goAhead) {
        if (undoCheckpoint) checkpointSceneContentBeforeDelete(scene, true);
        // Characters leave their texts, which are renumbered and rebuilt or deleted.
        if (withText) {
            deleteSelectionFromScene(scene);
        } else {
            // What goes with its tracks leaves their member lists too (Clear Objects, an emptied
            // group): a list that kept a deleted member saved it as an empty name, which the
            // next reading dropped.
            if (tracks_ != nullptr && withTracks) {
                std::vector<SceneMember*> selected;
                selected.reserve(static_cast<size_t>(scene->selectionCount()));
                for (int i = 0; i < scene->selectionCount(); ++i)
                    selected.push_back(scene->selected(i));
                tracks_->dropMembers(expandWithDescendants(selected));
            }
            scene->deleteSelected(true);
        }
        scene->clearSelection(false);
        if (tracks_ != nullptr) tracks_->removeOrphanTracks(withTracks);
    }
    currentObject_ = MemberRef();
    currentStyle_ = MemberRef();
    if (ProjectPanel* list = projectPanel(kObjectListPanel)) list->run(PanelStep::rebuildLayers, 0);
    finishObjectCreation(true, false);
    selectionChanged(false);
}

int LumiObjectManager::duplicateSelection(const double* offset) {
    using namespace lumi_object_manager_duplicate_detail;
    SceneX* scene = currentScene();
    Object* current = currentObject();
    if (scene == nullptr || current == nullptr) return -1;
    // In set mode a top-level object is a set, and sets are copied by the timeline only.
    const bool setMode = tracks_ != nullptr && tracks_->setMode();
    if (setMode && current->isTopLevel()) {
        alertMessage(kSetsCannotBeDuplicatedMessage);
        return -1;
    }
    const Vector3 preferred = projectPrefs().duplicationOffset;
    const double shift[3] = {offset != nullptr ? offset[0] : preferred.x,
                             offset != nullptr ? offset[1] : preferred.y,
                             offset != nullptr ? offset[2] : preferred.z};
    // One selected character stands for its whole text.
    selectWholeTextBlocks(false);
    const std::vector<SceneMember*> top = topSelectedMembers(scene);
    if (top.empty()) return -1;
    checkpointSelection(scene);
    TrackTarget target;
    if (tracks_ != nullptr) {
        int row = -1;
        Object* animated = nullptr;
        if (tracks_->trackOfSelectedObject(&row, &animated, false, true) != nullptr) {
            target.index = row;
            target.animated = animated;
        }
    }
    scene->clearSelection(true);
    currentObject_ = MemberRef();
    currentStyle_ = MemberRef();
    bool trackCopied = false;
    std::vector<Object*> nested;
    std::vector<TextBlock*> blocks;
    std::unordered_set<const TextBlock*> blocksMet;
    for (SceneMember* member : top) {
        TextBlock* block = nullptr;
        if (isTextCharacterObject(member, &block)) {
            if (block != nullptr && blocksMet.insert(block).second) blocks.push_back(block);
            continue;
        }
        auto* object = dynamic_cast<Object*>(member);
        if (object == nullptr) continue;
        if (object->isTopLevel()) {
            // The first top-level object copies the selected track with its objects.
            if (!trackCopied && !setMode && tracks_ != nullptr)
                trackCopied = tracks_->duplicateTrack() == 0;
            continue;
        }
        nested.push_back(object);
    }
    bool anyPasted = false;
    for (Object* object : nested) {
        // Selected with its subtree, so the copied descendants keep their places under it; a
        // scrap of its own leaves the clipboard as the user filled it.
        std::vector<Object*> subtree;
        appendWithDescendants(object, subtree);
        scene->clearSelection(true);
        for (Object* member : subtree)
            scene->addToSelection(member, true, true, false);
        std::vector<Object*> pasted;
        duplicateObjectsThroughScrap(subtree, pasted);
        anyPasted = anyPasted || std::any_of(pasted.begin(), pasted.end(),
                                             [](const Object* o) { return o != nullptr; });
    }
    scene->clearSelection(true);
    std::vector<ObjectX*> made;
    for (TextBlock* block : blocks) {
        std::vector<ObjectX*> copies = duplicateTextBlock(*block, shift, target.index);
        made.insert(made.end(), copies.begin(), copies.end());
    }
    for (ObjectX* object : made)
        scene->addToSelection(object, true, true, false);
    if (tracks_ != nullptr && !made.empty()) {
        // Joining the track may move the copies; their placements are written into the pose.
        std::vector<Object*> objects(made.begin(), made.end());
        std::vector<NodeTransform> placed;
        placed.reserve(objects.size());
        for (Object* object : objects)
            placed.push_back(object->localTransform());
        tracks_->updateAnimation(tracks_->sceneCurrentFrame(), false, 0, true);
        tracks_->addObjectsToTrack(target.index, objects, target.animated, true, false);
        for (size_t i = 0; i < objects.size(); ++i)
            objects[i]->localTransform().assign(placed[i]);
        tracks_->adjustAtPose(false, true, false, nullptr, nullptr, true);
        tracks_->recomputeTracks(nullptr);
        tracks_->removeOrphanTracks(false);
        tracks_->updateAnimation(tracks_->sceneCurrentFrame(), false, 0, true);
        scene->clearSelection(true);
        for (ObjectX* object : made)
            scene->addToSelection(object, true, true, false);
    }
    if (tracks_ != nullptr) {
        tracks_->removeUnusedElementGroups();
        tracks_->removeOrphanTracks(true);
        tracks_->recomputeTracks(nullptr);
    }
    finishObjectCreation(true, true);
    selectionChanged(false);
    return made.empty() && !anyPasted && !trackCopied ? -1 : 0;
}
