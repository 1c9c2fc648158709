// Selection edits of the object manager: deleting the selection with its text characters, the
// orphan purge, moving the selection to the centre, showing and hiding it, materials and bevel
// settings of the selection, transform components, library bevel profiles, and the undo levels the
// Object Controls panel takes before its edits.

#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "anim/anim_track.h"
#include "core/alert_message.h"
#include "core/dyn_array.h"
#include "core/name_table.h"
#include "exchange/character_objects.h"
#include "exchange/lumi_object_manager.h"
#include "exchange/text_block_fonts.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "objects/profile_t.h"
#include "project/user_bevel_libraries.h"
#include "render/objectfile/object_centring.h"
#include "scene/dag_node.h"
#include "scene/default_scene.h"
#include "scene/node_transform.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "text/character_objects.h"
#include "text/text_block.h"
#include "timeline/track_manager.h"

namespace lumi_object_manager_selection_detail {

constexpr int kExtrudedKind = 2;
constexpr int kClusterKind = 3;
constexpr int kPartCount = 6;
constexpr char kInternalTextErrorMessage[] =
    "\rINTERNAL TEXT ERROR: '%s tried to access char index %d when text is only %d chars long.";

// Whether an ancestor of the object below the Root is selected; the walk stops at a text block
// null, whose characters move on their own.
bool hasSelectedAncestor(const Object* object, const Root* root) {
    for (const DAGNode* up = object->parent(); up != nullptr && up != root; up = up->parent()) {
        if (isTextBlockNull(up)) return false;
        if (up->isSelected()) return true;
    }
    return false;
}

ObjectX* asExtrudedObject(SceneMember* member) {
    Object* object = asObject(member);
    return object != nullptr && object->subkind() == kExtrudedKind ? dynamic_cast<ObjectX*>(object)
                                                                   : nullptr;
}

// The character profile of an object's face, or none.
ProfileT* characterFace(SceneMember* member) {
    ObjectX* object = asExtrudedObject(member);
    return object != nullptr ? dynamic_cast<ProfileT*>(object->faceProfile()) : nullptr;
}

bool insideCluster(const Object* object) {
    for (const DAGNode* up = object->parent(); up != nullptr; up = up->parent()) {
        const auto* above = dynamic_cast<const Object*>(up);
        if (above != nullptr && above->subkind() == kClusterKind) return true;
    }
    return false;
}

// The profiles of a library scene in list order; none without the scene.
std::vector<ProfileI*> libraryProfiles(SceneX* library) {
    std::vector<ProfileI*> profiles;
    if (library == nullptr) return profiles;
    for (int i = 0; i < library->profileCount(); ++i)
        if (auto* profile = dynamic_cast<ProfileI*>(library->profile(i)))
            profiles.push_back(profile);
    return profiles;
}

// The character objects of each text, in scene order, gathered in one pass over the objects.
class CharacterIndex {
  public:
    explicit CharacterIndex(SceneX* scene) {
        for (int i = 0; i < scene->objectCount(); ++i) {
            ProfileT* face = characterFace(scene->object(i));
            if (face == nullptr) continue;
            if (SceneMember* block = face->textBlock()) byBlock_[block].push_back(face);
        }
    }
    const std::vector<ProfileT*>& of(SceneMember* block) { return byBlock_[block]; }

  private:
    std::unordered_map<SceneMember*, std::vector<ProfileT*>> byBlock_;
};

// Character d leaves its text; the text's later characters move down by one, and every object
// of character d is detached. True when the text is left without characters and was deleted.
bool removeCharacter(TextBlock& block, int d, const std::vector<ProfileT*>& faces) {
    if (block.deleteChar(d)) {
        deleteSceneMember(&block);
        return true;
    }
    for (ProfileT* face : faces) {
        const int index = face->charIndex();
        if (index == d) {
            face->setCharIndex(-1);
        } else if (index > d) {
            const int moved = index - 1;
            face->setCharIndex(moved);
            if (moved < block.charCount()) {
                block.lowerCharOrigIndex(moved);
            } else {
                char text[512];
                std::snprintf(text, sizeof text, kInternalTextErrorMessage, block.name(), moved,
                              block.charCount());
                alertMessage(text);
            }
        }
    }
    return false;
}

std::string baseNameOf(const char* path) {
    const std::string text = path != nullptr ? path : "";
    const size_t cut = text.find_last_of("/\\");
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

}  // namespace lumi_object_manager_selection_detail

void LumiObjectManager::checkpointSelectionAndTracks() {
    DynArray<SceneMember*> members(0, 16);
    if (tracks_ != nullptr) {
        std::vector<SceneMember*> tracked;
        tracks_->collectTracksAndNodes(tracked, true);
        for (SceneMember* member : tracked)
            members.append(member);
    }
    int cursor = 0;
    while (Object* object = nextSelectedObject(&cursor))
        members.append(object);
    if (!members.isEmpty()) checkpointMemberList(members, false);
}

void LumiObjectManager::moveSelectionToCenter(bool keepDepth) {
    using namespace lumi_object_manager_selection_detail;
    SceneX* scene = currentScene();
    if (scene == nullptr) return;
    if (tracks_ != nullptr) checkpointSelectionAndTracks();
    DynArray<Object*> top(0, 16);
    int cursor = 0;
    while (Object* object = nextSelectedObject(&cursor)) {
        if (isTextBlockNull(object) || hasSelectedAncestor(object, scene->root())) continue;
        top.append(object);
    }
    if (top.isEmpty()) return;
    centreObjects(top, keepDepth);
}

void LumiObjectManager::setSelectionVisible(bool visible) {
    if (currentObject() == nullptr) return;
    DynArray<SceneMember*> members(0, 16);
    for (SceneMember* member : selectionList())
        members.append(member);
    if (!members.isEmpty()) checkpointMemberList(members, false);
    int cursor = 0;
    while (Object* object = nextSelectedObject(&cursor))
        object->setVisible(visible);
}

int LumiObjectManager::partThroughSelectionUnit(Object* object, int part) {
    if (object == nullptr || object->hasFlag(ObjectFlags::selectionOwner)) return part;
    for (DAGNode* up = object->parent(); up != nullptr; up = up->parent()) {
        Object* unit = asObject(up);
        if (unit == nullptr) return part;
        if (unit->hasFlag(ObjectFlags::selectionOwner))
            return unit->mapPartIndexOfChild(object, part);
    }
    return part;
}

void LumiObjectManager::deleteSelectionFromScene(SceneX* scene) {
    using namespace lumi_object_manager_selection_detail;
    if (scene == nullptr) return;
    std::vector<SceneMember*> selected;
    selected.reserve(static_cast<size_t>(scene->selectionCount()));
    for (int i = 0; i < scene->selectionCount(); ++i)
        selected.push_back(scene->selected(i));
    const std::vector<NameHandle> list = expandWithDescendants(selected);

    // The texts of the deleted characters, in list order, are taken before anything is deleted,
    // so a character purged on the way still has its text rebuilt.
    std::vector<NameHandle> blocks;
    std::unordered_set<const NameEntry*> blocksMet;
    CharacterIndex characters(scene);
    for (const NameHandle& handle : list) {
        ProfileT* face = characterFace(static_cast<SceneMember*>(handle.target()));
        if (face == nullptr) continue;
        auto* block = dynamic_cast<TextBlock*>(face->textBlock());
        const int d = face->charIndex();
        // A character that is no longer one of its text's (detached, or past its end) leaves
        // the other characters' numbers alone.
        if (block == nullptr || d < 0 || d >= block->charCount()) {
            face->setCharIndex(-1);
            continue;
        }
        if (blocksMet.insert(block->nameHandle().entry()).second)
            blocks.push_back(block->nameHandle());
        // A font that is missing is replaced by the substitute before the text is rebuilt.
        reportMissingFonts(*block, false, true);
        removeCharacter(*block, d, characters.of(block));
    }

    if (tracks_ != nullptr) tracks_->releaseObjectsFromTracks(list, 0, true);
    removeOrphanObjects();
    if (tracks_ != nullptr) {
        tracks_->recomputeTracks(nullptr);
        tracks_->updateAnimation(tracks_->sceneCurrentFrame(), false, 0, true);
    }
    // All levels: a nested object's descendants go with it also when no track manager purged
    // them above.
    scene->deleteSelected(true);

    // Texts left blank go unless they make objects of their blanks; the others are rebuilt.
    for (size_t i = blocks.size(); i-- > 0;) {
        auto* block = dynamic_cast<TextBlock*>(static_cast<SceneMember*>(blocks[i].target()));
        if (block != nullptr && !block->createWhitespaces() && block->isBlank())
            deleteSceneMember(block);
    }
    // The rebuild needs the default style; without it the texts keep their objects as they are.
    if (scene->findObjectStyle("defaultObjXStyle") != nullptr) {
        for (const NameHandle& handle : blocks) {
            auto* block = dynamic_cast<TextBlock*>(static_cast<SceneMember*>(handle.target()));
            if (block != nullptr) rebuildTextBlockObjects(*block, true, true, tracks_);
        }
    }
    if (tracks_ != nullptr) {
        tracks_->recomputeTracks(nullptr);
        tracks_->updateAnimation(tracks_->sceneCurrentFrame(), false, 0, true);
        tracks_->removeOrphanTracks(false);
    }
}

void LumiObjectManager::removeOrphanObjects() {
    using namespace lumi_object_manager_selection_detail;
    SceneX* scene = currentScene();
    if (scene == nullptr) return;
    if (tracks_ != nullptr) {
        // Every object a track animates, gathered once rather than asked of every track per
        // object.
        std::unordered_set<const DAGNode*> animated;
        if (SceneX* main = tracks_->mainScene()) {
            std::vector<Object*> members;
            for (int i = 0; i < main->animTrackCount(); ++i) {
                const auto* track = dynamic_cast<AnimTrack*>(main->animTrack(i));
                if (track == nullptr) continue;
                animated.insert(track->node());
                members.clear();
                track->collectMembers(members, -1.0, false);
                animated.insert(members.begin(), members.end());
            }
        }
        std::vector<NameHandle> orphans;
        for (int i = scene->objectCount() - 1; i >= 0; --i) {
            Object* object = scene->object(i);
            if (object == nullptr || insideCluster(object)) continue;
            const auto* target = dynamic_cast<const DAGNode*>(selectionTarget(object));
            if (target == nullptr || animated.count(target) == 0)
                orphans.push_back(object->nameHandle());
        }
        // By name: deleting an object may take others with it.
        for (const NameHandle& orphan : orphans)
            if (auto* member = static_cast<SceneMember*>(orphan.target()))
                deleteSceneMember(member);
    }
    std::unordered_set<const SceneMember*> withCharacters;
    for (int i = 0; i < scene->objectCount(); ++i) {
        ProfileT* face = characterFace(scene->object(i));
        if (face == nullptr) continue;
        auto* block = dynamic_cast<TextBlock*>(face->textBlock());
        const int index = face->charIndex();
        if (block != nullptr && index >= 0 && index < block->charCount())
            withCharacters.insert(block);
    }
    for (int i = scene->textBlockCount() - 1; i >= 0; --i) {
        if (i >= scene->textBlockCount()) continue;
        auto* block = dynamic_cast<TextBlock*>(scene->textBlock(i));
        if (block != nullptr && block->hasEditorTextBlock() && withCharacters.count(block) == 0)
            deleteSceneMember(block);
    }
}

void LumiObjectManager::checkpointSelectedStyles(bool withReferences) {
    if (SceneX* scene = currentScene()) checkpointStylesOfSelection(scene, !withReferences);
}

void LumiObjectManager::resetSelectedBevelProperties() {
    SceneX* scene = currentScene();
    if (scene == nullptr || currentStyle() == nullptr) return;
    checkpointStylesOfSelection(scene, false);
    std::vector<ObjectXStyle*> styles;
    int cursor = 0;
    while (ObjectXStyle* style = nextSelectedStyle(&cursor))
        styles.push_back(style);
    for (ObjectXStyle* style : styles) {
        for (ProfileProperty::Entry& entry : style->perimProperties().entries)
            ProfileProperty::resetIntervals(entry);
        // A hole that follows the perimeter has no entries of its own in use.
        if (!style->trackProperties()) {
            for (ProfileProperty::Entry& entry : style->holeProperties().entries)
                ProfileProperty::resetIntervals(entry);
        }
        // The objects of the style rebuild from the reset entries.
        style->pushPortSettings();
        markStyleInLibrary(style);
    }
}

void LumiObjectManager::resetSelectedMaterials() {
    using namespace lumi_object_manager_selection_detail;
    SceneX* scene = currentScene();
    if (scene == nullptr || currentObject() == nullptr) return;
    DynArray<SceneMember*> members(0, 16);
    for (SceneMember* member : selectionList())
        members.append(member);
    if (!members.isEmpty()) checkpointMemberList(members, false);
    std::vector<Object*> objects;
    int cursor = 0;
    while (Object* object = nextSelectedObject(&cursor))
        objects.push_back(object);
    for (Object* object : objects) {
        object->resetMaterials();
        if (ObjectX* extruded = asExtrudedObject(object)) markStyleInLibrary(extruded->style());
    }
}

bool LumiObjectManager::applyMaterialToPart(Object* object, int part, const NameHandle& material) {
    using namespace lumi_object_manager_selection_detail;
    if (object == nullptr || part < 0 || part >= kPartCount) return false;
    // The material unit: the object, or the nearest object above it that owns its descendants'
    // materials, the part translated at each step; a non-object above ends the climb unchanged.
    Object* unit = object;
    int unitPart = part;
    if (!object->hasFlag(ObjectFlags::materialOwner)) {
        Object* child = object;
        int childPart = part;
        for (DAGNode* up = object->parent(); up != nullptr; up = up->parent()) {
            Object* parent = asObject(up);
            if (parent == nullptr) break;
            childPart = parent->mapPartIndexOfChild(child, childPart);
            child = parent;
            if (parent->hasFlag(ObjectFlags::materialOwner)) {
                unit = parent;
                unitPart = childPart;
                break;
            }
        }
    }
    const char* name = material.name() != nullptr ? material.name() : "";
    ObjectX* extruded = asExtrudedObject(unit);
    if (extruded != nullptr) {
        if (ObjectXStyle* style = extruded->style()) {
            checkpointMember(style, false);
            style->setPartMaterial(unitPart, name, true);
            markStyleInLibrary(style);
        }
    } else {
        checkpointMember(unit, false);
        unit->setMaterialByName(unitPart, name, true);
    }
    unit->commitMaterials();
    unit->addDirtyBits(ObjectChange::geometrySettings);
    return true;
}

void LumiObjectManager::copyTransformComponents(DAGNode* node, const NodeTransform& source,
                                                const bool translate[3], const bool rotate[3],
                                                const bool scale[3]) {
    if (node == nullptr) return;
    auto any = [](const bool flags[3]) { return flags[0] || flags[1] || flags[2]; };
    auto merged = [](const Vector3& own, const Vector3& wanted, const bool flags[3]) {
        return Vector3{flags[0] ? wanted.x : own.x, flags[1] ? wanted.y : own.y,
                       flags[2] ? wanted.z : own.z};
    };
    NodeTransform& own = node->localTransform();
    if (any(rotate)) {
        const Vector3 r = merged(own.rotate(), source.rotate(), rotate);
        own.setRotate(r.x, r.y, r.z);
    }
    if (any(scale)) {
        const Vector3 s = merged(own.scale(), source.scale(), scale);
        own.setScale(s.x, s.y, s.z);
    }
    if (any(translate)) {
        const Vector3 at = merged(worldOrigin(node), source.translate(), translate);
        moveNodeOriginTo(node, at.x, at.y, at.z);
    }
}

// --- library bevel profiles ---

std::string LumiObjectManager::libraryProfileName(const ProfileI& profile) {
    using namespace lumi_object_manager_selection_detail;
    return baseNameOf(profile.filename().c_str()) + ":" + profile.layer();
}

std::string LumiObjectManager::libraryProfileLayerName(const ProfileI& profile) {
    return profile.layer();
}

UserBevelLibraries& LumiObjectManager::bevelLibraries() const {
    if (bevelLibraries_ != nullptr) return *bevelLibraries_;
    UserBevelLibraries& program = userBevelLibraries();
    program.loadOnce();
    return program;
}

ProfileI* LumiObjectManager::userBevelProfile(int index) const {
    using namespace lumi_object_manager_selection_detail;
    const UserBevelLibraries& libraries = bevelLibraries();
    const int customCount = static_cast<int>(libraryProfiles(libraries.userEdgeStyles()).size());
    const std::vector<ProfileI*> drawn = libraryProfiles(libraries.userDrawnBevels());
    const int at = index - customCount;
    return at >= 0 && at < static_cast<int>(drawn.size()) ? drawn[static_cast<size_t>(at)]
                                                          : nullptr;
}

SceneMember* LumiObjectManager::libraryProfileInScene(SceneX* scene, int index) {
    using namespace lumi_object_manager_selection_detail;
    if (scene == nullptr || index < 0) return nullptr;
    const UserBevelLibraries& libraries = bevelLibraries();
    const std::vector<ProfileI*> custom = libraryProfiles(libraries.userEdgeStyles());
    const std::vector<ProfileI*> drawn = libraryProfiles(libraries.userDrawnBevels());
    const int customCount = static_cast<int>(custom.size());
    const int drawnCount = static_cast<int>(drawn.size());
    const ProfileI* source = nullptr;
    std::string name;
    if (index < customCount) {
        source = custom[static_cast<size_t>(index)];
        name = libraryProfileName(*source);
    } else if (index < customCount + drawnCount) {
        source = drawn[static_cast<size_t>(index - customCount)];
        name = source->layer();
    } else {
        return addLibraryProfile(scene, index - customCount - drawnCount);
    }
    // Member names have a bounded length: the copy is looked for under the name it was made with.
    if (NameTable::isTooLong(name.c_str())) {
        char cut[Scene::kNameBufferSize];
        NameTable::cutName(name.c_str(), cut);
        name = cut;
    }
    if (SceneMember* present = scene->findProfile(name.c_str())) return present;
    // Another kind of member bearing the name leaves the copy a free variant of it.
    const std::string free = freeMemberName(scene, name);
    ProfileI* copy = ProfileI::cloneNamed(scene, free.c_str(), *source);
    if (copy != nullptr) copy->markOutlineChanged();
    return copy;
}
