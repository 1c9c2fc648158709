// Conversion between vector and lathe objects and the object styles given to the selection.

#include <string>
#include <unordered_set>
#include <vector>

#include "core/alert_message.h"
#include "core/dyn_array.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "project/panel_registry.h"
#include "scene/default_scene.h"
#include "scene/object.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "text/character_objects.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

namespace lumi_object_manager_styles_detail {

constexpr int kExtrudedKind = 2;
constexpr int kAnswerYes = 1;
// The second style of a style application is a plain copy of the first.
constexpr MergeMode kExtraCopyMode = 2;
constexpr char kConversionBevel[] = "Bevel, Medium";
constexpr char kDefaultStyle[] = "defaultObjXStyle";

// Returns null for a null object, for another subkind and for a failed cast, so callers need just
// one test.
ObjectX* extrudedObject(Object* object) {
    return object != nullptr && object->subkind() == kExtrudedKind ? dynamic_cast<ObjectX*>(object)
                                                                   : nullptr;
}

// The selected units as the selection walk gives them.
std::vector<Object*> walkSelection(LumiObjectManager& manager) {
    std::vector<Object*> objects;
    int cursor = 0;
    while (Object* object = manager.nextSelectedObject(&cursor))
        objects.push_back(object);
    return objects;
}

// Lists the scene's raw selection for the undo level, whereas walkSelection gives the units that
// the edits work on.
DynArray<SceneMember*> selectedMembers(SceneX* scene) {
    DynArray<SceneMember*> members(0, 16);
    for (int i = 0; i < scene->selectionCount(); ++i)
        members.append(scene->selected(i));
    return members;
}

}  // namespace lumi_object_manager_styles_detail

// Converts the selected extruded objects after a confirmation. Text characters are skipped but
// remembered: a selection of text alone gets the text message, and a mix of text and vector
// objects is converted and then followed by a notice about the text.
void LumiObjectManager::convertObjects() {
    using namespace lumi_object_manager_styles_detail;
    SceneX* scene = currentScene();
    if (scene == nullptr || currentObject() == nullptr) {
        alertMessage(kNothingToConvertMessage);
        return;
    }
    bool textSelected = false;
    std::vector<ObjectX*> collected;
    for (Object* object : walkSelection(*this)) {
        if (isTextCharacterObject(object)) {
            textSelected = true;
        } else if (ObjectX* extruded = extrudedObject(object)) {
            collected.push_back(extruded);
        }
    }
    if (collected.empty()) {
        alertMessage(textSelected ? kTextCannotBeConvertedMessage : kOnlyVectorAndLatheMessage);
        return;
    }
    // A question closed without an answer, like No, converts nothing.
    if (objectCommandServices().askYesNo(kConvertQuestion) != kAnswerYes) return;

    DynArray<SceneMember*> undo(0, 16);
    // Tracks and their nodes join the objects in the same checkpoint, so one undo step covers them
    // together. Without a track manager just the objects are saved.
    if (tracks_ != nullptr) {
        std::vector<SceneMember*> tracked;
        tracks_->collectTracksAndNodes(tracked, true);
        for (SceneMember* member : tracked)
            undo.append(member);
    }
    for (ObjectX* object : collected)
        undo.append(object);
    checkpointMemberList(undo, false);

    SceneMember* bevel = addLibraryProfile(scene, findLibraryProfileIndex(kConversionBevel));
    // The name carried by the added profile is used; if it could not be added, the conversion is
    // still given the library name.
    const std::string bevelName = bevel != nullptr ? bevel->name() : kConversionBevel;
    for (ObjectX* object : collected)
        object->convertExtrusionKind(bevelName.c_str());
    selectionChanged(true);
    if (ProjectPanel* panel = projectPanel(kObjectControlsPanel)) panel->run(PanelStep::update, 0);
    if (textSelected) alertMessage(kOthersConvertedMessage);
}

// Puts a copy of the given style into the scene and names it on every selected extruded object
// that is not a lathe. Fragments and tracks are brought up to date after the objects have their
// new style, since both depend on the resulting shapes.
bool LumiObjectManager::applyObjectStyle(const ObjectXStyle* style, bool noExtraCopy) {
    using namespace lumi_object_manager_styles_detail;
    SceneX* scene = currentScene();
    if (scene == nullptr || currentObject() == nullptr) return false;
    const std::vector<Object*> walked = walkSelection(*this);
    bool fragmented = false;
    bool lathe = false;
    bool standard = false;
    for (Object* object : walked) {
        fragmented = fragmented || object->hasFlag(ObjectFlags::hasFragments);
        if (ObjectX* extruded = extrudedObject(object)) {
            (extruded->isLathe() ? lathe : standard) = true;
        }
    }
    if (lathe) alertMessage(kNoStylesOnLatheMessage);
    // A selection with nothing to style counts as handled, so the result is true even if only
    // lathes were selected, and the style pointer has not been examined yet.
    if (!standard) return true;
    if (style == nullptr) return false;
    // Without a live copy under the style's name there is nothing the objects could name.
    auto* copy = dynamic_cast<ObjectXStyle*>(
        cloneMember(scene, const_cast<ObjectXStyle*>(style), style->name()));
    if (copy == nullptr) return false;
    if (!noExtraCopy) ObjectXStyle::copyFrom(scene, *copy, kExtraCopyMode);
    if (fragmented) {
        checkpointSelection(scene);
    } else {
        checkpointMemberList(selectedMembers(scene), false);
    }
    // The walked objects go into a set to make the parent test below a quick lookup.
    const std::unordered_set<const DAGNode*> inWalk(walked.begin(), walked.end());
    std::vector<Object*> styled;
    for (Object* object : walked) {
        ObjectX* extruded = extrudedObject(object);
        if (extruded == nullptr || extruded->isLathe()) continue;
        // A fragment follows its object, which takes the style itself.
        if (object->hasFlag(ObjectFlags::isFragment) && inWalk.count(object->parent()) != 0)
            continue;
        extruded->setStyle(copy->name());
        styled.push_back(object);
    }
    // Reached with an empty list when each candidate was a fragment whose parent is in the walk
    // but took no style.
    if (styled.empty()) return false;
    if (fragmented) {
        if (TimelineObjectEditor* editor = timelineObjectEditor()) editor->rebuildFragments(styled);
    }
    // A style changes the shapes, and with them a launch order by place (the fragments are
    // rebuilt above).
    std::vector<Object*> whole;
    // Objects with fragments are left out, and the remaining ones are handed over in a single
    // call.
    for (Object* object : styled)
        if (!object->hasFlag(ObjectFlags::hasFragments)) whole.push_back(object);
    if (LumiTrackManager* tracks = trackManager(); tracks != nullptr && !whole.empty())
        tracks->recomputeTracksOfObjects(whole);
    selectionChanged(false);
    return true;
}

// Each selected object, lathes included, gets a private copy of the style it already uses. The
// result is the number of objects changed.
int LumiObjectManager::makeSelectedStylesUnique() {
    return giveSelectedOwnStyles(false);
}

int LumiObjectManager::resetSelectedStylesToDefault() {
    return giveSelectedOwnStyles(true);
}

// Shared body of the two commands above: the flag chooses whether the copies come from the default
// style or from each object's own. It returns 0, without an undo level, when there is no current
// object, no default style to copy or nothing to restyle.
int LumiObjectManager::giveSelectedOwnStyles(bool fromDefault) {
    using namespace lumi_object_manager_styles_detail;
    SceneX* scene = currentScene();
    if (scene == nullptr || currentObject() == nullptr) return 0;
    auto* fallback =
        fromDefault ? dynamic_cast<ObjectXStyle*>(scene->findObjectStyle(kDefaultStyle)) : nullptr;
    if (fromDefault && fallback == nullptr) return 0;
    // Every object that will take a style is known before the one undo level is taken.
    std::vector<ObjectX*> restyled;
    bool latheKept = false;
    for (Object* object : walkSelection(*this)) {
        ObjectX* extruded = extrudedObject(object);
        // An object without a style is passed over in both modes, so a reset does not give it one.
        if (extruded == nullptr || extruded->style() == nullptr) continue;
        if (fromDefault && extruded->isLathe()) {
            latheKept = true;
            continue;
        }
        restyled.push_back(extruded);
    }
    if (latheKept) alertMessage(kNoStylesOnLatheMessage);
    if (restyled.empty()) return 0;
    checkpointMemberList(selectedMembers(scene), false);
    // Name, clone and assignment are completed for one object before the next, so a later search
    // for a free name runs after the earlier clones were made. An object called Cube asks for
    // Cube-style.1. Two objects sharing a style end up with separate copies.
    for (ObjectX* extruded : restyled) {
        // The object's own style is the source here, so it must be cloned before setStyle points
        // the object at the new name.
        const ObjectXStyle& source = fromDefault ? *fallback : *extruded->style();
        const std::string name = freeMemberName(scene, std::string(extruded->name()) + "-style.1");
        ObjectXStyle::cloneNamed(scene, name.c_str(), source);
        extruded->setStyle(name.c_str());
    }
    selectionChanged(false);
    return static_cast<int>(restyled.size());
}
