// Settings the panels apply to every selected object at once.

#include <cstdio>
#include <string>
#include <vector>

#include "core/dyn_array.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/primitive_settings.h"
#include "project/libraries/lumi_style.h"
#include "project/libraries/style_managers.h"
#include "project/panel_registry.h"
#include "scene/object.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"

namespace lumi_object_manager_settings_detail {

constexpr int kExtrudedKind = 2;
// Answers of the Yes/No question.
constexpr int kAnswerNo = 2;
constexpr int kNoAnswer = -1;

bool isNullKind(Object* object) {
    auto* primitive = dynamic_cast<ObjectP*>(object);
    return primitive != nullptr && (primitive->primitiveType() == kPrimitiveNull ||
                                    primitive->primitiveType() == kPrimitiveGroupNull);
}

DynArray<SceneMember*> selectedMembers(SceneX* scene) {
    DynArray<SceneMember*> selected(0, 16);
    for (int i = 0; i < scene->selectionCount(); ++i)
        selected.append(scene->selected(i));
    return selected;
}

// The styles of the selection walk, taken before any of them changes.
std::vector<ObjectXStyle*> walkStyles(LumiObjectManager& manager) {
    std::vector<ObjectXStyle*> styles;
    int cursor = 0;
    while (ObjectXStyle* style = manager.nextSelectedStyle(&cursor))
        styles.push_back(style);
    return styles;
}

std::vector<Object*> walkObjects(LumiObjectManager& manager) {
    std::vector<Object*> objects;
    int cursor = 0;
    while (Object* object = manager.nextSelectedObject(&cursor))
        objects.push_back(object);
    return objects;
}

bool isOpen(int number) {
    const ProjectPanel* panel = projectPanel(number);
    return panel != nullptr && !panel->isHidden();
}

// The six Material Docks' materials go to the same parts of the object; a docked material of
// another scene is copied into the object's scene under its own name first.
void applyDockMaterials(Object* object) {
    const LumiMaterialManager* materials = styleManagers().materials;
    auto* scene = dynamic_cast<SceneX*>(object->scene());
    if (materials == nullptr || scene == nullptr) return;
    for (int part = 0; part < 6; ++part) {
        const LumiStyle* record = materials->dockRecords[part];
        SceneMember* material = record != nullptr ? record->member() : nullptr;
        if (material == nullptr) continue;
        if (material->scene() != scene) material = cloneMemberKeepName(scene, material);
        if (material == nullptr) continue;
        object->setMaterialByName(part, material->name(), true);
        object->addDirtyBits(ObjectChange::geometrySettings);
    }
}

}  // namespace lumi_object_manager_settings_detail

bool LumiObjectManager::applyMaterialToPart(int part, const char* materialName, bool undo,
                                            bool ask) {
    using namespace lumi_object_manager_settings_detail;
    if (part < 0 || part > 5) return false;
    SceneX* scene = currentScene();
    if (scene == nullptr) return false;
    std::vector<Object*> objects;
    int cursor = 0;
    while (Object* object = nextSelectedObject(&cursor))
        objects.push_back(object);
    if (ask) {
        Object* reference = nullptr;
        for (Object* object : objects) {
            if (isNullKind(object)) continue;
            if (reference == nullptr) {
                reference = object;
                continue;
            }
            if (object->subkind() == reference->subkind() && object->hasSameMaterials(1, reference))
                continue;
            char text[160];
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
    const char* name = materialName != nullptr ? materialName : "";
    for (Object* object : objects) {
        Object* unit = object;
        if (object->subkind() != kExtrudedKind) {
            if (Object* target = asObject(selectionTarget(object))) unit = target;
        }
        // Extruded objects take their materials from their style.
        unit->setMaterialByName(part, name, true);
        unit->addDirtyBits(ObjectChange::geometrySettings);
        if (auto* extruded = dynamic_cast<ObjectX*>(unit);
            extruded != nullptr && unit->subkind() == kExtrudedKind)
            markStyleInLibrary(extruded->style());
    }
    // The panels show the current style again after the styles they were handed changed.
    showCurrentStyleInPanels();
    return true;
}

void LumiObjectManager::checkpointStylesOfSelection(SceneX* scene, bool keep) {
    using namespace lumi_object_manager_settings_detail;
    DynArray<SceneMember*> styles(0, 16);
    scene->collectObjectStyles(selectedMembers(scene), styles);
    checkpointMemberList(styles, keep);
}

void LumiObjectManager::markStyleInLibrary(const ObjectXStyle* style) {
    LumiObjectStyleManager* library = styleManagers().objectStyles;
    if (library != nullptr && style != nullptr) library->findStyle(style->name());
}

void LumiObjectManager::showCurrentStyleInPanels() {
    using namespace lumi_object_manager_settings_detail;
    for (int number :
         {static_cast<int>(kMaterialSplitsPanel), static_cast<int>(kObjectDrawingPanel)})
        if (isOpen(number)) projectPanel(number)->run(PanelStep::setStyle, 0);
}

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
    const int32_t frontIndex = current->frontMtlIdx();
    const int32_t backIndex = current->backMtlIdx();
    if (undo) checkpointStylesOfSelection(scene, false);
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
        markStyleInLibrary(style);
    }
}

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
    using namespace lumi_object_manager_settings_detail;
    SceneX* scene = currentScene();
    if (scene == nullptr || currentStyle() == nullptr) return;
    checkpointStylesOfSelection(scene, false);
    for (ObjectXStyle* style : walkStyles(*this)) {
        style->setPartFlag(on, static_cast<uint16_t>(bits));
        markStyleInLibrary(style);
    }
}

void LumiObjectManager::applyDockMaterialsToSelection() {
    using namespace lumi_object_manager_settings_detail;
    SceneX* scene = currentScene();
    if (scene == nullptr || currentStyle() == nullptr) return;
    checkpointMemberList(selectedMembers(scene), false);
    for (Object* object : walkObjects(*this))
        applyDockMaterials(object);
}

void LumiObjectManager::setTrackingForSelectedStyles(int which, bool on) {
    using namespace lumi_object_manager_settings_detail;
    SceneX* scene = currentScene();
    if (scene == nullptr || currentStyle() == nullptr || which < 0 || which > 2) return;
    checkpointStylesOfSelection(scene, false);
    for (ObjectXStyle* style : walkStyles(*this)) {
        if (which == 0) {
            style->setTrackProfile(on);
            if (on) style->setHoleProfile(style->perimName().name());
        } else if (which == 1) {
            style->setTrackProperties(on);
        } else {
            style->setTrackXScale(on);
            if (on) style->setHoleXScale(style->perimXScale());
        }
    }
    showCurrentStyleInPanels();
}

void LumiObjectManager::setBevelProfileForSelectedStyles(bool hole, int bevelIndex) {
    using namespace lumi_object_manager_settings_detail;
    SceneX* scene = currentScene();
    if (scene == nullptr || currentStyle() == nullptr) return;
    SceneMember* profile = libraryProfileInScene(scene, bevelIndex);
    if (profile == nullptr) return;
    // The name is copied: a style edit must not read through a member it may change.
    const std::string name = profile->name();
    checkpointStylesOfSelection(scene, false);
    for (ObjectXStyle* style : walkStyles(*this)) {
        if (hole) {
            style->setHoleProfile(name.c_str());
            style->fitHoleProperties();
        } else {
            style->setPerimProfile(name.c_str());
            style->fitPerimProperties();
        }
        markStyleInLibrary(style);
    }
    showCurrentStyleInPanels();
}

void LumiObjectManager::setValueForSelection(int setting, double value, bool undo) {
    using namespace lumi_object_manager_settings_detail;
    constexpr int kFirstStyleSetting = 3;
    constexpr int kPreviewSmoothness = 8;
    constexpr int kRenderSmoothness = 9;
    SceneX* scene = currentScene();
    if (scene == nullptr || currentStyle() == nullptr || setting < kFirstStyleSetting ||
        setting > kRenderSmoothness)
        return;
    if (setting >= kPreviewSmoothness) {
        if (undo) checkpointMemberList(selectedMembers(scene), false);
        for (Object* object : walkObjects(*this)) {
            const int kind = object->subkind();
            if (kind < 1 || kind > 3) continue;
            if (setting == kPreviewSmoothness) {
                object->setSmoothnessPreview(value);
            } else {
                object->setSmoothnessRender(value);
            }
        }
        return;
    }
    using Setter = void (ObjectXStyle::*)(double);
    static constexpr Setter kSetters[] = {
        &ObjectXStyle::setFrontFaceOffset, &ObjectXStyle::setPerimXScale,
        &ObjectXStyle::setHoleXScale, &ObjectXStyle::setDepth, &ObjectXStyle::setSpikeAngle};
    const Setter set = kSetters[setting - kFirstStyleSetting];
    if (undo) checkpointStylesOfSelection(scene, false);
    for (ObjectXStyle* style : walkStyles(*this)) {
        (style->*set)(value);
        markStyleInLibrary(style);
    }
}

bool LumiObjectManager::selectedStylesAgree() {
    using namespace lumi_object_manager_settings_detail;
    const ObjectXStyle* first = nullptr;
    for (Object* object : walkObjects(*this)) {
        if (object->subkind() != kExtrudedKind) continue;
        auto* extruded = dynamic_cast<ObjectX*>(object);
        const ObjectXStyle* style = extruded != nullptr ? extruded->style() : nullptr;
        if (style == nullptr) return true;
        if (first == nullptr) {
            first = style;
            continue;
        }
        for (int aspect = kAspectPerimProfile; aspect <= kAspectHoleProperties; ++aspect)
            if (!style->compareAspect(aspect, *first)) return false;
    }
    return true;
}
