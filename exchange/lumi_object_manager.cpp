/*
 * Answers what is selected in the current scene, changes that selection on command and brings the
 * panels up to date with it. The reading side copies the scene's selection, widens it to name
 * handles without repeats and walks those with a cursor; the walks share one handle list, so one
 * has to end before the next begins. refreshSelection joins both sides: it reads the current
 * object and style again, compares them and the selection with what the last refresh remembered,
 * and runs the panels when something differs. Members kept between calls are held by name and
 * serial and looked up on use. installObjectManager registers one manager and the adapters through
 * which undo, timeline and scene code reach it.
 */
#include "exchange/lumi_object_manager.h"

#include <cstddef>
#include <string>
#include <unordered_set>

#include "core/dyn_array.h"
#include "core/name_table.h"
#include "exchange/character_objects.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile.h"
#include "objects/profile_i.h"
#include "objects/profile_m.h"
#include "objects/profile_t.h"
#include "project/lumi_scene_manager.h"
#include "project/object_scrap.h"
#include "project/panel_registry.h"
#include "project/project_undo.h"
#include "project/scene_object_commands.h"
#include "scene/node_transform.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "scene/undo_services.h"
#include "text/character_objects.h"
#include "text/text_block.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

namespace lumi_object_manager_detail {

// The object type word: 1 primitive or custom geometry, 2 extruded, 3 cluster.
constexpr int kExtrudedObject = 2;
constexpr int kClusterObject = 3;
// The profile kind of a character profile.
constexpr int kCharacterProfile = 4;
// The profile kind of a frame-switched profile.
constexpr int kFrameSwitchedProfile = 3;

// The type word and the C++ class must both agree. Callers read the null of either mismatch as
// "not extruded" and go on to their next case.
ObjectX* asExtruded(SceneMember* member) {
    Object* object = asObject(member);
    if (object == nullptr || object->subkind() != kExtrudedObject) return nullptr;
    return dynamic_cast<ObjectX*>(object);
}

// The character profile of an extruded object's face, or none.
ProfileT* characterProfile(ObjectX* object) {
    // Null is accepted here so that the result of asExtruded can be passed straight in without a
    // test between.
    Profile* face = object != nullptr ? object->faceProfile() : nullptr;
    if (face == nullptr || face->kind() != kCharacterProfile) return nullptr;
    return dynamic_cast<ProfileT*>(face);
}

// The filter expandToHandles applies when it is not asked for all objects.
bool isSelectionUnit(SceneMember* member) {
    Object* object = asObject(member);
    return object != nullptr && object->hasFlag(ObjectFlags::selectionOwner);
}

void appendHandles(std::vector<NameHandle>& out, const DynArray<NameHandle>& list) {
    out.reserve(out.size() + static_cast<size_t>(list.count()));
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list[i]);
}

// The base name and extension of a path written with either separator.
std::string baseName(const char* path) {
    std::string text = path != nullptr ? path : "";
    // Whichever separator comes last is the cut: "a\b/c.obj" gives "c.obj". A path ending in a
    // separator gives an empty string, and one without a separator is returned whole.
    const size_t cut = text.find_last_of("/\\");
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

// Returns a reference so that setObjectManager can write through it. The slot reads null until a
// manager is set.
LumiObjectManager*& managerSlot() {
    static LumiObjectManager* manager = nullptr;
    return manager;
}

// Panel updates are the panels' update step with a mode.
void updatePanel(int number, int mode) {
    // A panel number with nothing registered is passed over, so refreshes also work when only some
    // panels exist.
    if (ProjectPanel* panel = projectPanel(number)) panel->run(PanelStep::update, mode);
}

void runPanel(int number, PanelStep step, int argument) {
    if (ProjectPanel* panel = projectPanel(number)) panel->run(step, argument);
}

}  // namespace lumi_object_manager_detail

using namespace lumi_object_manager_detail;

// A null member leaves the reference empty, which in() recognises by the serial 0.
LumiObjectManager::MemberRef::MemberRef(SceneMember* member) {
    if (member == nullptr) return;
    name_ = member->name();
    serial_ = member->serial();
}

// The name finds a candidate and the serial confirms it. If "Box" was deleted and another member
// with a different serial now bears that name, the answer is null rather than the newcomer. A
// member renamed since the reference was taken is not found either.
SceneMember* LumiObjectManager::MemberRef::in(SceneX* scene) const {
    if (scene == nullptr || serial_ == 0) return nullptr;
    SceneMember* member = scene->findMember(name_.c_str());
    return member != nullptr && member->serial() == serial_ ? member : nullptr;
}

LumiObjectManager::LumiObjectManager() = default;

LumiObjectManager::~LumiObjectManager() = default;

// A scene source, once set, decides alone: even a null from it is returned without asking the
// scene manager.
SceneX* LumiObjectManager::currentScene() const {
    if (sceneSource_) return sceneSource_();
    LumiSceneManager* manager = sceneManager();
    return manager != nullptr ? manager->scene() : nullptr;
}

Object* LumiObjectManager::currentObject() const {
    return asObject(currentObject_.in(currentScene()));
}

ObjectXStyle* LumiObjectManager::currentStyle() const {
    return dynamic_cast<ObjectXStyle*>(currentStyle_.in(currentScene()));
}

// Clearing refreshedOnce_ makes the next selectionChanged run the panels even if the selection
// looks the same, since there is no longer a remembered state worth comparing with.
void LumiObjectManager::resetSelectionCache() {
    refreshedOnce_ = false;
    cachedSelection_.clear();
    lastObject_ = MemberRef();
    lastStyle_ = MemberRef();
    storedObjects_.clear();
    currentObject_ = MemberRef();
    currentStyle_ = MemberRef();
}

// --- selection commands ---

void LumiObjectManager::deselectAll() {
    // The current object and style are dropped even without a scene. lastObject_ and lastStyle_
    // stay as they were, so the next refresh can still see that something changed. No panel is run
    // here; callers that want that follow with selectionChanged.
    if (SceneX* scene = currentScene()) scene->clearSelection(true);
    currentObject_ = MemberRef();
    currentStyle_ = MemberRef();
}

// Without a track manager everything passes. The shown test applies just when visible objects are
// wanted, because a search for hidden ones must not reject them for being hidden; the lock state
// must be 1 in both cases.
bool LumiObjectManager::isUnlockedAndShown(Object* object, bool visible) const {
    if (tracks_ == nullptr) return true;
    if (visible && !tracks_->isObjectShown(object)) return false;
    return tracks_->lockStateOfObject(object) == 1;
}

// The visible argument picks one side, not a minimum: true takes the objects whose inherited
// visibility is on, false takes those where it is off. The old selection is cleared in either
// case.
void LumiObjectManager::selectAll(bool visible, bool includeTopLevel) {
    deselectAll();
    SceneX* scene = currentScene();
    if (scene == nullptr) return;
    // The count is read on every pass: selecting may tell objects things that change the list.
    for (int i = 0; i < scene->objectCount(); ++i) {
        Object* object = scene->object(i);
        if (object == nullptr) break;
        if (!includeTopLevel && object->isTopLevel()) continue;
        if (!isUnlockedAndShown(object, visible)) continue;
        if (object->isVisibleInherited() != visible) continue;
        if (object->isLocked(true)) continue;
        scene->addToSelection(object, true, true, false);
        object->selectOutline();
    }
}

// The null test comes before the clearing, so a null object leaves the selection untouched. The
// handles are gathered in full before the first one is selected, so the loop does not walk the
// tree while the selection changes.
void LumiObjectManager::selectDescendants(Object* object, bool clearFirst) {
    if (object == nullptr) return;
    if (clearFirst) deselectAll();
    SceneX* scene = currentScene();
    if (scene == nullptr) return;
    DynArray<NameHandle> below;
    object->collectDescendants(below, false);
    for (int i = 0; i < below.count(); ++i) {
        if (auto* member = static_cast<SceneMember*>(below[i].target()))
            scene->addToSelection(member, true, true, false);
    }
}

// The common gate of the two by-name commands. Null stands for no scene, a null or unknown name,
// and an object whose track lock state is not 1.
Object* LumiObjectManager::selectableByName(const char* name) const {
    SceneX* scene = currentScene();
    Object* object = scene != nullptr && name != nullptr ? scene->findObject(name) : nullptr;
    if (object == nullptr) return nullptr;
    if (tracks_ != nullptr && tracks_->lockStateOfObject(object) != 1) return nullptr;
    return object;
}

int LumiObjectManager::addObjectToSelectionByName(const char* name) {
    Object* object = selectableByName(name);
    if (object == nullptr) return 0;
    // An object came back, so there is a current scene and it needs no test.
    currentScene()->addToSelection(object, true, true, true);
    return 1;
}

// Answers 1 when the object was found and may be selected, whatever became of it: toggling a
// selected object out also gives 1. Without toggle, an object already in the selection is moved to
// its front and the others stay selected.
int LumiObjectManager::selectObjectByName(const char* name, bool toggle) {
    Object* object = selectableByName(name);
    if (object == nullptr) return 0;
    SceneX* scene = currentScene();
    if (toggle) {
        scene->toggleSelect(object, true, true);
    } else if (!scene->isSelected(object)) {
        scene->select(object, true);
    } else {
        scene->moveToFrontOfSelection(object);
    }
    return 1;
}

// The blocks come in the order in which their first letter appears in the selection: letters of A,
// B and A again give A, B. The scene must not be null.
std::vector<TextBlock*> LumiObjectManager::selectedTextBlocks(SceneX* scene) {
    std::vector<TextBlock*> blocks;
    std::unordered_set<TextBlock*> seen;
    for (int i = 0; i < scene->selectionCount(); ++i) {
        TextBlock* block = nullptr;
        if (isTextCharacterObject(scene->selected(i), &block) && block != nullptr &&
            seen.insert(block).second)
            blocks.push_back(block);
    }
    return blocks;
}

// A free name that fits comes back unchanged. One that is taken or too long is first cut to fit
// the buffer, because the scene then makes it unique inside that same buffer; a long name
// therefore changes even if nobody else uses it.
std::string freeMemberName(SceneX* scene, const std::string& wanted) {
    if (scene->findMember(wanted.c_str()) == nullptr && !NameTable::isTooLong(wanted.c_str()))
        return wanted;
    char buffer[Scene::kNameBufferSize];
    NameTable::cutName(wanted.c_str(), buffer);
    scene->makeUniqueNameInPlace(buffer);
    return buffer;
}

// The list of blocks is complete before anything is added, so the letters added here do not
// lengthen the loop. Members already selected are skipped, which lets the result tell whether the
// selection grew.
bool LumiObjectManager::selectWholeTextBlocks(bool withTextNull) {
    SceneX* scene = currentScene();
    if (scene == nullptr) return false;
    bool added = false;
    for (TextBlock* block : selectedTextBlocks(scene)) {
        std::vector<ObjectX*> characters;
        collectCharacterObjects(block, block, characters);
        if (withTextNull) {
            // The text's group object is looked up by the block's official name; a text without
            // one just gets its letters selected.
            Object* null = scene->findObject(block->officialName().c_str());
            if (null != nullptr && !scene->isSelected(null)) {
                scene->addToSelection(null, true, true, true);
                added = true;
            }
        }
        for (ObjectX* character : characters) {
            if (scene->isSelected(character)) continue;
            scene->addToSelection(character, true, true, true);
            added = true;
        }
    }
    return added;
}

// Takes flagged children that name this object as their parent; a listed child with a different
// parent is left out.
void LumiObjectManager::selectFragments(Object* parent) {
    SceneX* scene = currentScene();
    if (scene == nullptr || parent == nullptr) return;
    for (int i = 0; i < parent->childCount(false); ++i) {
        Object* child = asObject(parent->child(i));
        if (child != nullptr && child->hasFlag(ObjectFlags::isFragment) &&
            child->parent() == parent)
            scene->addToSelection(child, true, true, false);
    }
}

// --- iteration ---

std::vector<SceneMember*> LumiObjectManager::selectionList() const {
    // A copy of the scene's list, so a caller may change the selection while walking it. The
    // pointers are plain ones and hold only as long as the members live.
    std::vector<SceneMember*> list;
    SceneX* scene = currentScene();
    if (scene == nullptr) return list;
    list.reserve(static_cast<size_t>(scene->selectionCount()));
    for (int i = 0; i < scene->selectionCount(); ++i)
        list.push_back(scene->selected(i));
    return list;
}

// With all false, non-units are dropped and withDescendants widens every object. With all true
// nothing is filtered and withDescendants widens clusters alone. The first appearance of an entry
// fixes its place: if cluster G holds A and B, the selection A, G with both arguments true gives
// A, G, B. Members that are not objects are skipped.
std::vector<NameHandle> LumiObjectManager::expandToHandles(const std::vector<SceneMember*>& members,
                                                           bool withDescendants, bool all) const {
    std::vector<NameHandle> result;
    result.reserve(members.size());
    std::unordered_set<const NameEntry*> present;
    present.reserve(members.size());
    std::vector<NameHandle> candidates;
    DynArray<NameHandle> below;
    for (SceneMember* member : members) {
        Object* object = asObject(member);
        if (object == nullptr) continue;
        candidates.clear();
        candidates.push_back(object->nameHandle());
        if (withDescendants && (!all || object->subkind() == kClusterObject)) {
            // The array is shared by the passes to reuse its storage, so the previous member's
            // handles have to go first.
            below.setCount(0);
            object->collectDescendants(below, false);
            appendHandles(candidates, below);
        }
        for (const NameHandle& candidate : candidates) {
            // The filter judges the selected object and its descendants one by one. An object that
            // is no unit drops out itself, yet its descendants can still enter.
            if (!all && !isSelectionUnit(static_cast<SceneMember*>(candidate.target()))) continue;
            if (!present.insert(candidate.entry()).second) continue;
            result.push_back(candidate);
        }
    }
    return result;
}

// Handles whose target is gone are left out, so the result can be shorter than the handle list.
std::vector<SceneMember*> LumiObjectManager::expandToMembers(
    const std::vector<SceneMember*>& members, bool withDescendants, bool all) const {
    std::vector<SceneMember*> out;
    for (const NameHandle& handle : expandToHandles(members, withDescendants, all)) {
        if (auto* member = static_cast<SceneMember*>(handle.target())) out.push_back(member);
    }
    return out;
}

// Here the collected descendants go in before the object itself, the reverse of expandToHandles,
// and neither clusters nor selection units are treated specially. An entry reached twice keeps its
// first place.
std::vector<NameHandle> LumiObjectManager::expandWithDescendants(
    const std::vector<SceneMember*>& members) const {
    std::vector<NameHandle> result;
    std::unordered_set<const NameEntry*> present;
    auto add = [&](const NameHandle& handle) {
        if (present.insert(handle.entry()).second) result.push_back(handle);
    };
    for (SceneMember* member : members) {
        Object* object = asObject(member);
        if (object == nullptr) continue;
        DynArray<NameHandle> below;
        object->collectDescendants(below, true);
        for (int i = 0; i < below.count(); ++i)
            add(below[i]);
        add(object->nameHandle());
    }
    return result;
}

// The caller starts with a cursor of 0, which takes a fresh snapshot of the selection with
// descendants, and passes the same variable until null comes back. The snapshot lives in
// selectionUnits_, so starting another walk part way, even through firstSelectedObject or
// selectedObjectCount, replaces the list under the first one. A handle whose member is gone ends
// the walk.
Object* LumiObjectManager::nextSelectedObject(int* cursor) {
    if (*cursor == 0) selectionUnits_ = expandToHandles(selectionList(), true, false);
    while (*cursor >= 0 && *cursor < static_cast<int>(selectionUnits_.size())) {
        auto* member = static_cast<SceneMember*>(selectionUnits_[*cursor].target());
        ++*cursor;
        if (member == nullptr) break;
        if (Object* object = asObject(member)) return object;
    }
    // The walk is over: its handles go now, while their scene is sure to be alive.
    selectionUnits_.clear();
    return nullptr;
}

// Follows the same cursor rules and uses the same list as nextSelectedObject, but does not go down
// to descendants. Objects that are not extruded are stepped over, and a style shared by two
// selected objects comes back twice.
ObjectXStyle* LumiObjectManager::nextSelectedStyle(int* cursor) {
    if (*cursor == 0) selectionUnits_ = expandToHandles(selectionList(), false, false);
    while (*cursor >= 0 && *cursor < static_cast<int>(selectionUnits_.size())) {
        auto* member = static_cast<SceneMember*>(selectionUnits_[*cursor].target());
        ++*cursor;
        if (member == nullptr) break;
        if (ObjectX* object = asExtruded(member)) return object->style();
    }
    selectionUnits_.clear();
    return nullptr;
}

// The walk is left after one step, so its handles are released here instead of by the walk's own
// end. As it restarts the shared list, it must not be called inside another walk.
Object* LumiObjectManager::firstSelectedObject() {
    int cursor = 0;
    Object* first = nextSelectedObject(&cursor);
    selectionUnits_.clear();
    return first;
}

bool LumiObjectManager::firstSelectedObjectName(std::string& out) {
    Object* object = firstSelectedObject();
    out = object != nullptr ? object->name() : "";
    return object != nullptr;
}

// Counts selection units including descendants, not entries of the scene's selection: one selected
// group that is a unit, with two units below it, counts 3. Walking to the end also empties the
// shared list.
int LumiObjectManager::selectedObjectCount() {
    int cursor = 0;
    int count = 0;
    while (nextSelectedObject(&cursor) != nullptr)
        ++count;
    return count;
}

// --- text characters ---

void LumiObjectManager::collectCharacterObjects(TextBlock* block, TextBlock* counted,
                                                std::vector<ObjectX*>& list) const {
    // The block decides which profiles match, while counted gives just the number of indices; the
    // two differ when an edited text is compared with its earlier state. Results are appended in
    // index order without clearing the list. With a count of 3 and scene objects of index 2, 0, 0,
    // the first 0 is added, then the 2, and index 1 adds nothing.
    if (block == nullptr || counted == nullptr) return;
    Scene* scene = block->scene();
    if (scene == nullptr) return;
    // One pass over the scene's objects finds the first object of every index.
    const int count = counted->charCount();
    std::vector<ObjectX*> byIndex(static_cast<size_t>(count > 0 ? count : 0), nullptr);
    for (int i = 0; i < scene->objectCount(); ++i) {
        ObjectX* object = asExtruded(scene->object(i));
        ProfileT* profile = characterProfile(object);
        if (profile == nullptr || profile->textBlock() != block) continue;
        const int index = profile->charIndex();
        // A profile's index can lie beyond the counted block when that one is shorter, so the
        // range is tested before the slot is touched. A filled slot is kept, which makes the first
        // object in scene order win.
        if (index >= 0 && index < count && byIndex[static_cast<size_t>(index)] == nullptr)
            byIndex[static_cast<size_t>(index)] = object;
    }
    for (ObjectX* object : byIndex) {
        if (object != nullptr) list.push_back(object);
    }
}

// Unlike collectCharacterObjects, this empties the list first, keeps scene order and lets through
// several objects with the same index as well as indices past the block's present count.
void LumiObjectManager::collectTextObjects(TextBlock* block, std::vector<ObjectX*>& list) const {
    list.clear();
    Scene* scene = block != nullptr ? block->scene() : nullptr;
    if (scene == nullptr) return;
    for (int i = 0; i < scene->objectCount(); ++i) {
        ObjectX* object = asExtruded(scene->object(i));
        ProfileT* profile = characterProfile(object);
        if (profile != nullptr && profile->textBlock() == block && profile->charIndex() >= 0)
            list.push_back(object);
    }
}

// Blocks are matched by name, not by address, and in the current scene rather than the block's
// own. A block that is a copy therefore still finds the letters of its namesake.
void LumiObjectManager::collectTextBlockObjects(std::vector<ObjectX*>& list,
                                                TextBlock* block) const {
    list.clear();
    SceneX* scene = currentScene();
    if (scene == nullptr || block == nullptr) return;
    const std::string name = block->name();
    for (int i = 0; i < scene->objectCount(); ++i) {
        TextBlock* own = nullptr;
        Object* object = scene->object(i);
        if (isTextCharacterObject(object, &own) && own != nullptr && name == own->name())
            list.push_back(asExtruded(object));
    }
}

// --- panel object ---

Object* LumiObjectManager::representativeObject(Object* object) const {
    // A text's group object is represented by its first letter, which has a style to show. A text
    // without letters falls back to the group object, and other objects stand for themselves.
    if (object == nullptr || !isTextBlockNull(object)) return object;
    TextBlock* block = textBlockOfObject(object);
    std::vector<ObjectX*> characters;
    collectCharacterObjects(block, block, characters);
    return characters.empty() ? object : characters.front();
}

bool LumiObjectManager::currentObjectTransform(NodeTransform& out) const {
    Object* object = currentObject();
    if (object == nullptr) return false;
    out.assign(object->localTransform());
    return true;
}

// Answers for extruded objects alone and leaves the outputs unwritten on false. The draft argument
// chooses between the two sets of resolutions; meshingOn is common to both.
bool LumiObjectManager::currentObjectMeshing(bool draft, double tileResolution[2],
                                             double& edgeMeshing, bool& meshingOn) const {
    ObjectX* object = asExtruded(currentObject());
    if (object == nullptr) return false;
    const Vector2 tile = draft ? object->draftTileResolution() : object->bestTileResolution();
    tileResolution[0] = tile.x;
    tileResolution[1] = tile.y;
    edgeMeshing = draft ? object->draftEdgeMeshing() : object->bestEdgeMeshing();
    meshingOn = object->meshingOn();
    return true;
}

bool LumiObjectManager::currentObjectHardShadingAngle(double& out) const {
    Object* object = currentObject();
    if (object == nullptr) return false;
    out = object->hardShadingAngle();
    return true;
}

// The output is emptied before anything else, so false always comes with an empty name.
bool LumiObjectManager::currentObjectSourceFileName(std::string& out) const {
    out.clear();
    Object* object = currentObject();
    if (object == nullptr) return false;
    const char* path = nullptr;
    if (auto* primitive = dynamic_cast<ObjectP*>(object)) {
        path = primitive->filename().c_str();
    } else if (ObjectX* extruded = asExtruded(object)) {
        Profile* face = extruded->faceProfile();
        if (auto* layer = dynamic_cast<ProfileI*>(face)) {
            path = layer->filename().c_str();
        } else if (face != nullptr && face->kind() == kFrameSwitchedProfile) {
            // A frame-switched face has several files, so the name shown is that of the current
            // frame, and there may be none.
            if (auto* frames = dynamic_cast<ProfileM*>(face)) {
                const FilePath* current = frames->currentFilename();
                path = current != nullptr ? current->c_str() : nullptr;
            }
        }
    }
    // Reached with null by objects whose kind has no source file, such as an extruded object with
    // another sort of face.
    if (path == nullptr) return false;
    out = baseName(path);
    return true;
}

// --- panel refresh ---

void LumiObjectManager::readCurrentObject() {
    // The style is read through the representative: with a text's group object selected,
    // currentObject_ stays the group object while currentStyle_ is the style of its first letter.
    Object* first = firstSelectedObject();
    currentObject_ = MemberRef(first);
    ObjectX* extruded = asExtruded(representativeObject(first));
    ObjectXStyle* style = extruded != nullptr ? extruded->style() : nullptr;
    currentStyle_ = MemberRef(style);
}

// Runs in a fixed order: read the current object, widen the selection, compare with the remembered
// state, remember the new one, run the panels. With force the comparison is skipped.
void LumiObjectManager::refreshSelection(bool force, bool fromStored) {
    SceneX* scene = currentScene();
    readCurrentObject();
    Object* current = currentObject();
    // Picking a group selects its members too.
    if (current != nullptr && scene != nullptr) {
        DynArray<NameHandle> below;
        current->collectDescendants(below, false);
        for (int i = 0; i < below.count(); ++i) {
            if (auto* member = static_cast<SceneMember*>(below[i].target()))
                scene->addToSelection(member, true, true, false);
        }
    }
    // The first refresh after a reset has nothing to compare with and runs in full. One that
    // restores a stored selection is exempt, but still counts as the first.
    if (!fromStored && !refreshedOnce_) force = true;
    refreshedOnce_ = true;
    // Read after the group's members were added, so that the comparison and the cache both include
    // them.
    const std::vector<SceneMember*> live = selectionList();
    // Equal sizes are required before the loop indexes the cache with the positions of the live
    // list. The comparison minds order: A, B against B, A counts as a change, and so does a cached
    // member that has since been deleted, as it resolves to null.
    if (!force && currentObject_.in(scene) == lastObject_.in(scene) &&
        currentStyle_.in(scene) == lastStyle_.in(scene) && cachedSelection_.size() == live.size()) {
        bool same = true;
        for (size_t i = 0; i < live.size() && same; ++i)
            same = cachedSelection_[i].in(scene) == live[i];
        if (same) return;
    }
    if (current != nullptr) {
        cachedSelection_.clear();
        cachedSelection_.reserve(live.size());
        for (SceneMember* member : live)
            cachedSelection_.emplace_back(member);
    }
    // Remembered before the panels run, so a refresh started from inside a panel compares with the
    // new state and not the old one.
    lastObject_ = currentObject_;
    lastStyle_ = currentStyle_;
    updatePanel(kObjectDrawingPanel, 0);
    updatePanel(kObjectListPanel, 3);
    runPanel(kMaterialSplitsPanel, PanelStep::setStyle, 0);
    runPanel(kObjectDrawingPanel, PanelStep::setStyle, 0);
    updatePanel(kObjectControlsPanel, 0);
    runPanel(kObjectDrawingPanel, PanelStep::refreshTools, 0);
    updatePanel(kPreviewPanel, 0);
    updatePanel(kMaterialDocksPanel, 0);
    updatePanel(kMaterialSplitsPanel, 0);
    updatePanel(kTimelinePanel, 0);
    updatePanel(kAnimationControlsPanel, 0);
}

void LumiObjectManager::selectionChanged(bool force) {
    refreshSelection(force, false);
}

// Stores the units the walk yields, descendants included, by name and serial. Objects deleted
// before selectStoredObjects are then recognised and passed over.
void LumiObjectManager::storeSelection() {
    storedObjects_.clear();
    int cursor = 0;
    while (Object* object = nextSelectedObject(&cursor))
        storedObjects_.emplace_back(object);
}

void LumiObjectManager::selectStoredObjects() {
    SceneX* scene = currentScene();
    if (scene == nullptr) return;
    bool first = true;
    for (const MemberRef& stored : storedObjects_) {
        SceneMember* member = stored.in(scene);
        if (member == nullptr) continue;
        // The first member that is still there goes through select and the later ones are added to
        // it. The flag changes only after a hit, so a deleted object at the head of the list does
        // not use up that step. If none is left, the present selection stays.
        if (first) {
            scene->select(member, true);
        } else {
            scene->addToSelection(member, true, true, false);
        }
        first = false;
    }
    refreshSelection(false, true);
}

void LumiObjectManager::refreshPanelsAfterCreation(bool viewNew, int mode) {
    // Every caller passes viewNew false: the camera branch belongs to the views.
    (void)viewNew;
    runPanel(kObjectControlsPanel, PanelStep::refresh, 0);
    // The drawing panel receives 2 for any non-zero mode, not the mode itself.
    runPanel(kObjectDrawingPanel, PanelStep::refresh, mode != 0 ? 2 : 0);
    if (tracks_ != nullptr) tracks_->syncSelectionToTimeline();
}

// The geometry returned is not used; the call is made so that each object brings its geometry to
// the given quality.
void LumiObjectManager::rebuildGeometry(int quality) {
    SceneX* scene = currentScene();
    if (scene == nullptr) return;
    for (int i = 0; i < scene->objectCount(); ++i) {
        if (Object* object = scene->object(i)) object->geometryAt(quality, nullptr);
    }
}

// --- the program's manager ---

LumiObjectManager* objectManager() {
    return managerSlot();
}

void setObjectManager(LumiObjectManager* manager) {
    // The slot holds a plain pointer and owns nothing, so the manager must outlive its
    // registration. Null is accepted; the adapters that go through the manager test for it.
    managerSlot() = manager;
}

namespace lumi_object_manager_detail {

// Undo and redo clear the current scene's selection through the program's manager.
class ManagerSelection : public ObjectSelectionService {
  public:
    // The manager is looked up at each call, so replacing it takes effect here without registering
    // the adapter again.
    void deselectAll() override {
        if (LumiObjectManager* m = objectManager()) m->deselectAll();
    }
};

// The object manager's part of the refresh after undo and redo.
class ManagerUndoRefresh : public UndoRefreshHooks {
  public:
    // Names are kept without serials, unlike MemberRef, so a member that undo brings back as a new
    // object under its old name is still found.
    void rememberSelection() override {
        remembered_.clear();
        if (LumiObjectManager* m = objectManager()) {
            for (SceneMember* member : m->selectionList())
                remembered_.emplace_back(member->name());
        }
    }
    // Undo may have deleted or renamed some: only the names still in the scene come back.
    void reselectRemembered() override {
        // The names are added to whatever is selected at this moment; nothing is cleared here. The
        // selection is normalized once, after the last addition.
        LumiObjectManager* m = objectManager();
        SceneX* scene = m != nullptr ? m->currentScene() : nullptr;
        if (scene != nullptr && !remembered_.empty()) {
            for (const std::string& name : remembered_) {
                if (SceneMember* member = scene->findMember(name.c_str()))
                    scene->addToSelection(member, true, true, false);
            }
            scene->normalizeSelection();
        }
        // Emptied even without a scene, so that names of this undo cannot turn up in a later one.
        remembered_.clear();
    }
    void deselectAll() override {
        if (LumiObjectManager* m = objectManager()) m->deselectAll();
    }
    void removeOrphanObjects() override {
        if (LumiObjectManager* m = objectManager()) m->removeOrphanObjects();
    }
    void selectionChanged(int force) override {
        if (LumiObjectManager* m = objectManager()) m->selectionChanged(force != 0);
    }
    // The texts' letters made again for the scene undo or redo brought back, in their tracks.
    void rebuildTextObjects(int resetPlacement) override {
        LumiObjectManager* m = objectManager();
        SceneX* scene = m != nullptr ? m->currentScene() : nullptr;
        if (scene == nullptr) return;
        // The leading :: is needed: without it the name would mean this override and not the free
        // function. The handler takes a thrown nullptr alone, so running out of memory, for
        // instance, still reaches the caller.
        try {
            ::rebuildTextObjects(*scene, resetPlacement != 0, m->trackManager());
        } catch (std::nullptr_t) {
            // A scene without "defaultObjXStyle" has no style for letters: they stay as the
            // undo brought them back.
        }
    }
    // The track steps ask the manager's track manager; without one they are skipped.
    void refreshKeepingSelection(int withTracks) override {
        if (LumiTrackManager* tracks = trackManager())
            tracks->clearTimelineRowsKeepingSelection(withTracks != 0);
    }
    void removeOrphanTracks(int ask) override {
        if (LumiTrackManager* tracks = trackManager()) tracks->removeOrphanTracks(ask != 0);
    }
    void ensureTracksForObjects() override {
        if (LumiTrackManager* tracks = trackManager()) tracks->trackUntrackedObjects();
    }
    bool setMode() override {
        LumiTrackManager* tracks = trackManager();
        return tracks != nullptr && tracks->setMode();
    }

  private:
    // One null covers both a missing object manager and a manager without tracks, which spares the
    // callers a second test.
    static LumiTrackManager* trackManager() {
        LumiObjectManager* m = objectManager();
        return m != nullptr ? m->trackManager() : nullptr;
    }

    // Holds names between rememberSelection and reselectRemembered, and is empty outside that
    // span.
    std::vector<std::string> remembered_;
};

// The track manager splits fragments through the program's manager and duplicates objects as
// the manager's own duplicate does, through an object scrap.
class ManagerTimelineEdits : public TimelineObjectEditor {
  public:
    void rebuildFragments(const std::vector<Object*>& objects) override {
        LumiObjectManager* m = objectManager();
        if (m == nullptr || objects.empty()) return;
        m->rebuildFragments(objects, false);
    }
    void duplicateObjects(const std::vector<Object*>& objects,
                          std::vector<Object*>& copies) override {
        // Needs no registered manager, unlike the neighbouring calls, because the scrap function
        // does the whole work.
        duplicateObjectsThroughScrap(objects, copies);
    }
    void finishImportedObjects() override {
        if (LumiObjectManager* m = objectManager()) m->finishObjectCreation(false, true);
    }
    void deleteSelectedObjects() override {
        if (LumiObjectManager* m = objectManager()) m->deleteSelectedObjects(true, true, false);
    }
};

// The scene manager's whole-scene operations through the program's manager.
class ManagerSceneCommands : public SceneObjectCommands {
  public:
    void deselectAll() override {
        if (LumiObjectManager* m = objectManager()) m->deselectAll();
    }
    void selectAll(bool visible, bool includeTopLevel) override {
        if (LumiObjectManager* m = objectManager()) m->selectAll(visible, includeTopLevel);
    }
    void selectionChanged(bool force) override {
        if (LumiObjectManager* m = objectManager()) m->selectionChanged(force);
    }
    void deleteSelectedObjects(bool withTracks, bool withText, bool undoCheckpoint) override {
        if (LumiObjectManager* m = objectManager())
            m->deleteSelectedObjects(withTracks, withText, undoCheckpoint);
    }
    void resetSelectionCache() override {
        if (LumiObjectManager* m = objectManager()) m->resetSelectionCache();
    }
    void removeOrphanObjects() override {
        if (LumiObjectManager* m = objectManager()) m->removeOrphanObjects();
    }
};

}  // namespace lumi_object_manager_detail

// The services are handed plain pointers, so the objects are function statics: made on the first
// call and alive until the program ends. A second call registers the same objects again. The
// manager is built first and therefore destroyed after the adapters.
void installObjectManager() {
    static LumiObjectManager manager;
    setObjectManager(&manager);
    static lumi_object_manager_detail::ManagerSelection selection;
    setObjectSelectionService(&selection);
    static lumi_object_manager_detail::ManagerUndoRefresh refresh;
    setUndoRefreshHooks(&refresh);
    static lumi_object_manager_detail::ManagerTimelineEdits timelineEdits;
    setTimelineObjectEditor(&timelineEdits);
    static lumi_object_manager_detail::ManagerSceneCommands sceneCommands;
    setSceneObjectCommands(&sceneCommands);
}
