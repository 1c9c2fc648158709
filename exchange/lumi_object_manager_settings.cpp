// Settings the panels apply to every selected object at once.

#include <cstdio>
#include <string>
#include <vector>

#include "core/dyn_array.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "objects/object_x_style.h"
#include "objects/primitive_settings.h"
#include "project/panel_registry.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"

namespace lumi_object_manager_settings_detail {

constexpr int kExtrudedKind = 2;
// Answers of the Yes/No question.
constexpr int kAnswerNo = 2;
// Differs from the No button's value so that a dismissed question can be told apart; the caller
// that asks treats both the same way.
constexpr int kNoAnswer = -1;

// Tells the two null primitives from everything else. An object that is not an ObjectP fails the
// cast and counts as an ordinary object, so the result is false for it.
bool isNullKind(Object* object) {
    auto* primitive = dynamic_cast<ObjectP*>(object);
    return primitive != nullptr && (primitive->primitiveType() == kPrimitiveNull ||
                                    primitive->primitiveType() == kPrimitiveGroupNull);
}

// One undo level of the distinct styles of the scene's selected members.
void checkpointSelectedStyles(SceneX* scene) {
    DynArray<SceneMember*> selected(0, 16);
    for (int i = 0; i < scene->selectionCount(); ++i)
        selected.append(scene->selected(i));
    DynArray<SceneMember*> styles(0, 16);
    scene->collectObjectStyles(selected, styles);
    checkpointMemberList(styles, false);
}

}  // namespace lumi_object_manager_settings_detail

// Gives one material to the same part of every selected object. The order is fixed: collect the
// objects, ask if they differ, take the undo level, then write. A false result means nothing was
// assigned, whether through a bad part, no scene, an empty selection or a declined question.
bool LumiObjectManager::applyMaterialToPart(int part, const char* materialName, bool undo,
                                            bool ask) {
    using namespace lumi_object_manager_settings_detail;
    if (part < 0 || part > 5) return false;
    SceneX* scene = currentScene();
    if (scene == nullptr) return false;
    std::vector<Object*> objects;
    int cursor = 0;
    // The walk is finished before any object is changed, so the later loops do not depend on the
    // selection cursor.
    while (Object* object = nextSelectedObject(&cursor))
        objects.push_back(object);
    if (ask) {
        Object* reference = nullptr;
        // The first object that is not a null becomes the reference, and later ones are compared
        // with it by subkind and materials. With a null, A and B selected, only B is compared,
        // against A. The first mismatch asks, and the break keeps it to one question. Nulls are
        // left out of the comparison only; they still receive the material below.
        for (Object* object : objects) {
            if (isNullKind(object)) continue;
            if (reference == nullptr) {
                reference = object;
                continue;
            }
            if (object->subkind() == reference->subkind() && object->hasSameMaterials(1, reference))
                continue;
            char text[160];
            // Parts count from 0 here but from 1 in the question, so part 0 is shown as 1 and part
            // 5 as 6.
            std::snprintf(text, sizeof text, kReplaceDockMaterialQuestion, part + 1);
            const int answer = objectCommandServices().askYesNo(text);
            // A question closed without an answer is a Cancel, never a Yes.
            if (answer == kAnswerNo || answer == kNoAnswer) {
                if (ProjectPanel* docks = projectPanel(kMaterialDocksPanel))
                    docks->run(PanelStep::update, 0);
                return false;
            }
            break;
        }
    }
    if (objects.empty()) return false;
    if (undo) {
        DynArray<SceneMember*> selected;
        for (int i = 0; i < scene->selectionCount(); ++i)
            selected.append(scene->selected(i));
        checkpointMemberList(selected, false);
    }
    // A null name is passed on as an empty string, so setMaterialByName gets a valid pointer in
    // either case.
    const char* name = materialName != nullptr ? materialName : "";
    for (Object* object : objects) {
        Object* unit = object;
        // For other kinds the material goes to the object's selection target; if that target is
        // not an Object, the selected object itself takes it.
        if (object->subkind() != kExtrudedKind) {
            if (Object* target = asObject(selectionTarget(object))) unit = target;
        }
        // Extruded objects take their materials from their style.
        unit->setMaterialByName(part, name, true);
        unit->addDirtyBits(ObjectChange::geometrySettings);
    }
    return true;
}

// Spreads one split edit over all selected styles. Perimeter and hole edits use the shape, the
// value and the editor's intervals; front and back edits ignore those and copy the material index
// of the current style.
void LumiObjectManager::applySplitMaterial(int shape, int splitPart, bool undo, int value) {
    constexpr int kFrontSplit = ObjectXStyle::kFrontPart;
    constexpr int kBackSplit = ObjectXStyle::kBackPart;
    constexpr int kPerimSplit = ObjectXStyle::kPerimPart;
    constexpr int kHoleSplit = ObjectXStyle::kHolePart;
    SceneX* scene = currentScene();
    // A program without the windows has no splits viewer to edit from.
    ObjectCommandServices* windows = registeredObjectCommandServices();
    if (scene == nullptr || projectPanel(kMaterialSplitsPanel) == nullptr || windows == nullptr)
        return;
    ObjectXStyle* current = currentStyle();
    if (currentObject() == nullptr || current == nullptr) return;
    // Everything is checked before the undo level, so an edit that cannot apply leaves none.
    const ProfileProperty::Entry* entry = nullptr;
    // Only these two parts are addressed by shape, so a negative shape or a missing editor entry
    // stops the edit here, while front and back go on without an entry.
    if (splitPart == kPerimSplit || splitPart == kHoleSplit) {
        if (shape < 0) return;
        entry = windows->splitEditorEntry(splitPart == kPerimSplit, shape);
        if (entry == nullptr) return;
    } else if (splitPart != kFrontSplit && splitPart != kBackSplit) {
        return;
    }
    // The editor's entry may belong to a style about to change: the values are copied first.
    const DynArray<MaterialInterval> intervals =
        entry != nullptr ? entry->intervals : DynArray<MaterialInterval>();
    // Read before the loop because the current style may itself be among the styles being written.
    const int32_t frontIndex = current->frontMtlIdx();
    const int32_t backIndex = current->backMtlIdx();
    if (undo) lumi_object_manager_settings_detail::checkpointSelectedStyles(scene);
    std::vector<ObjectXStyle*> targets;
    int cursor = 0;
    while (ObjectXStyle* style = nextSelectedStyle(&cursor))
        targets.push_back(style);
    for (ObjectXStyle* style : targets) {
        if (splitPart == kPerimSplit) {
            style->setPerimSplits(shape, value, intervals);
        } else if (splitPart == kHoleSplit) {
            style->setHoleSplits(shape, value, intervals);
        } else if (splitPart == kFrontSplit) {
            style->setFrontMtlIdx(frontIndex);
        } else {
            style->setBackMtlIdx(backIndex);
        }
    }
}

// Reports the first material in the part's stack, at index 0. The output is cleared up front, so
// it is empty whenever the result is false.
bool LumiObjectManager::partMaterialName(int part, std::string& out) const {
    out.clear();
    Object* object = representativeObject(currentObject());
    if (object == nullptr || part < 0 || part > 5) return false;
    // Read without making the part's stack, which a query must not add.
    const PartMaterialStack* stack = object->materialSet(true).at(part);
    if (stack == nullptr || !stack->materialExists(0)) return false;
    out = stack->materialName(0);
    return true;
}

void LumiObjectManager::setPartFlagForSelectedStyles(int bits, bool on) {
    SceneX* scene = currentScene();
    if (scene == nullptr) return;
    lumi_object_manager_settings_detail::checkpointSelectedStyles(scene);
    std::vector<ObjectXStyle*> styles;
    int cursor = 0;
    while (ObjectXStyle* style = nextSelectedStyle(&cursor))
        styles.push_back(style);
    // The cast keeps the low 16 bits of the mask: 0x10004 would reach the style as 0x0004.
    for (ObjectXStyle* style : styles)
        style->setPartFlag(on, static_cast<uint16_t>(bits));
}
