// The object creation commands of the object manager: primitives and nulls, noodles, vector and
// lathe objects, and the tail that every command adding objects shares.

#include <cstring>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "anim/sim_records.h"
#include "anim/track_segment.h"
#include "core/alert_message.h"
#include "core/box3.h"
#include "core/matrix4.h"
#include "exchange/lumi_object_manager.h"
#include "geometry/input_profile2.h"
#include "objects/builtin_shapes.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/primitive_settings.h"
#include "objects/profile_i.h"
#include "project/panel_registry.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"

namespace lumi_object_manager_create_detail {

// Extrusion styles of a style.
constexpr int kNoodleExtrusion = 1;
constexpr int kLatheExtrusion = 2;
// The lathe's build axis: Y.
constexpr int kLatheBuildAxis = kBuildAxisY;
// Built-in face shapes.
constexpr int kShapeRectangle = 1;
constexpr int kShapeRoundedRectangle = 5;
constexpr int kShapeEllipse = 6;
// Change mask bit of a freshly created object.
constexpr uint32_t kCreatedChange = 0x20;
// Change mask bit of an object whose fragments are to be made again.
constexpr uint32_t kFragmentsChange = 0x40;
// A fragment's hard-shading angle: unset, its mesh keeps the normals it was cut with.
constexpr double kUnsetHardShadingAngle = -1.0;

// The defaults a new primitive of the type starts with (0 leaves a value as it is).
void setPrimitiveDefaults(ObjectP& object, int type) {
    struct Defaults {
        double v1, v2, v3;
    };
    Defaults d{0, 0, 0};
    switch (type) {
        case kPrimitiveSphere:
            d = {50, 0, 0};
            break;
        case kPrimitivePlane:
        case kPrimitiveFloor:
        case kPrimitivePyramid3:
        case kPrimitivePyramid4:
            d = {100, 100, 0};
            break;
        case kPrimitiveCube:
            d = {100, 100, 100};
            break;
        case kPrimitiveSlab:
            d = {100, 5, 100};
            break;
        case kPrimitiveCylinder:
        case kPrimitiveCone:
            d = {50, 100, 0};
            break;
        case kPrimitiveTorus:
            d = {50, 50, 12};
            break;
        case kPrimitiveNull:
        case kPrimitiveGroupNull:
            object.setPrimVal1(0.0);
            return;
        default:
            return;
    }
    if (d.v1 != 0) object.setPrimVal1(d.v1);
    if (d.v2 != 0) object.setPrimVal2(d.v2);
    if (d.v3 != 0) object.setPrimVal3(d.v3);
}

const char* wantedPrimitiveName(int type) {
    if (type == kPrimitiveNull) return "Null.1";
    if (type == kPrimitiveGroupNull) return "Group.1";
    return "Primitive.1";
}

// The scene's default extrusion style, which every extruded object's style is cloned from. A
// scene without it cannot make extruded objects: the command is refused before it changed
// anything, with the notice an abandoned operation gives.
ObjectXStyle* defaultStyleOrRefuse(SceneX* scene) {
    auto* style = dynamic_cast<ObjectXStyle*>(scene->findObjectStyle("defaultObjXStyle"));
    if (style == nullptr) alertMessage(kUnableToCompleteMessage);
    return style;
}

// A style for the object: a copy of the style source's when it extrudes the same way as the
// default, else of the default.
ObjectXStyle* cloneStyle(SceneX* scene, const std::string& name, const ObjectXStyle& fallback,
                         ObjectX* styleSource) {
    const ObjectXStyle* source = &fallback;
    if (styleSource != nullptr) {
        ObjectXStyle* own = styleSource->style();
        if (own != nullptr && own->extrusionStyle() == fallback.extrusionStyle()) source = own;
    }
    return ObjectXStyle::cloneNamed(scene, name.c_str(), *source);
}

void runCreationPanel(int number, PanelStep step, int argument) {
    if (ProjectPanel* panel = projectPanel(number)) panel->run(step, argument);
}

void deleteMembers(SceneX* scene, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (SceneMember* member = scene->findMember(name.c_str())) deleteSceneMember(member);
    }
}

}  // namespace lumi_object_manager_create_detail

using namespace lumi_object_manager_create_detail;

LumiObjectManager::TrackTarget LumiObjectManager::beginCreation(bool undoCheckpoint, bool walkUp) {
    SceneX* current = currentScene();
    // The level holds the scene's content, not only the selection: one undo takes the new object
    // away together with the track made for it.
    if (undoCheckpoint && current != nullptr) checkpointSceneContent(current, true);
    TrackTarget target;
    if (tracks_ != nullptr) {
        int row = -1;
        Object* animated = nullptr;
        if (tracks_->trackOfSelectedObject(&row, &animated, false, walkUp) != nullptr) {
            target.index = row;
            target.animated = animated;
        }
    }
    if (current != nullptr) current->clearSelection(true);
    currentObject_ = MemberRef();
    currentStyle_ = MemberRef();
    return target;
}

int LumiObjectManager::attachToTrack(Object* object, const TrackTarget& target, bool newTrack,
                                     bool keepParent) {
    if (tracks_ == nullptr) return 0;
    const int index = newTrack ? -1 : target.index;
    return tracks_->addObjectsToTrack(index, {object}, target.animated, true, keepParent) == 0 ? 0
                                                                                               : -1;
}

void LumiObjectManager::selectCreated(Object* object) {
    SceneX* current = currentScene();
    if (current == nullptr) return;
    current->clearSelection(true);
    current->addToSelection(object, true, true, true);
}

int LumiObjectManager::createPrimitiveObject(SceneX* scene, bool addToScene, int primitiveType,
                                             bool newTrack, bool undoCheckpoint,
                                             const PackedObjDB* geometry, Object* sourceObject,
                                             Object** outObject, const char* name) {
    if (scene == nullptr) scene = currentScene();
    if (scene == nullptr) return -1;
    // A fragment joins the track of the selected object itself, not of an animated parent.
    TrackTarget target = beginCreation(undoCheckpoint, geometry == nullptr);
    const std::string chosen = name != nullptr
                                   ? std::string(name)
                                   : freeMemberName(scene, wantedPrimitiveName(primitiveType));
    ObjectP* object = nullptr;
    if (geometry != nullptr) {
        object = ObjectP::fromPackedGeometry(scene, chosen.c_str(), *geometry);
        object->setHardShadingAngle(kUnsetHardShadingAngle, false);
    } else {
        object = new ObjectP(scene, chosen.c_str());
        object->setPrimitiveType(primitiveType);
        setPrimitiveDefaults(*object, primitiveType);
    }
    if (geometry != nullptr && sourceObject != nullptr) {
        sourceObject->setFlag(ObjectFlags::hasFragments, true);
        object->setFlag(ObjectFlags::isFragment, true);
        for (bool front : {true, false}) {
            object->materialSet(front) = sourceObject->materialSet(front);
            object->displayMaterialSet(front) = sourceObject->displayMaterialSet(front);
        }
        // The next fragment goes in after the one before it; the first one after its object.
        if (target.animated == nullptr || !target.animated->hasFlag(ObjectFlags::isFragment))
            target.animated = sourceObject;
        // Without timeline rows to ask, the track that animates the source.
        if (target.index < 0 && tracks_ != nullptr)
            target.index = tracks_->trackIndexOfObject(sourceObject);
    }
    object->setOrigName("");
    object->setFilename("");
    object->setParentByName(scene->root()->name());
    if (geometry != nullptr) {
        Vector3 pivot;
        if (addToScene) {
            Box3 box;
            object->previewBounds(box);
            if (box.xMin <= box.xMax) pivot = box.center();
            object->localTransform().setOrigin(pivot.x, pivot.y, pivot.z);
        }
        if (sourceObject != nullptr) {
            // The mesh is in the source's own coordinates: under it, an identity placement.
            object->setParentByName(sourceObject->name());
            NodeTransform& placement = object->localTransform();
            placement.reset();
            placement.setTransformOrder("trs");
            placement.setRotateOrder("xyz");
            placement.setOrigin(pivot.x, pivot.y, pivot.z);
        }
    }
    if (addToScene && attachToTrack(object, target, newTrack, sourceObject != nullptr) != 0) {
        deleteSceneMember(object);
        return -1;
    }
    if (geometry == nullptr) {
        selectCreated(object);
        const bool nullKind =
            primitiveType == kPrimitiveNull || primitiveType == kPrimitiveGroupNull;
        finishObjectCreation(!nullKind, true);
        refreshPanelsAfterCreation(false, 0);
        selectionChanged(false);
    }
    if (outObject != nullptr) *outObject = object;
    return 0;
}

int LumiObjectManager::createNullObject(SceneX* scene, bool addToScene, bool newTrack,
                                        bool undoCheckpoint) {
    return createPrimitiveObject(scene, addToScene, kPrimitiveNull, newTrack, undoCheckpoint);
}

int LumiObjectManager::createGroupNullObject(SceneX* scene, bool addToScene, bool newTrack,
                                             bool undoCheckpoint) {
    return createPrimitiveObject(scene, addToScene, kPrimitiveGroupNull, newTrack, undoCheckpoint);
}

int LumiObjectManager::createNoodleObject(SceneX* scene, bool addToScene, bool newTrack) {
    if (scene == nullptr) scene = currentScene();
    if (scene == nullptr) return -1;
    const ObjectXStyle* defaultStyle = defaultStyleOrRefuse(scene);
    if (defaultStyle == nullptr) return -1;
    const TrackTarget target = beginCreation(true, true);
    const std::string name = freeMemberName(scene, "Noodle.1");
    auto* object = new ObjectX(scene, name.c_str());
    ObjectXStyle* style =
        cloneStyle(scene, freeMemberName(scene, name + "-style"), *defaultStyle, nullptr);
    object->setStyle(style->name());
    object->setExtrusionStyle(kNoodleExtrusion);
    object->setParentByName(scene->root()->name());
    if (addToScene) {
        object->setHardShadingAngle(hardShadingAngleDefault(), true);
        object->updateBounds(kQualityPreview);
        // A noodle's style stays in the scene when the track refuses the object.
        if (attachToTrack(object, target, newTrack) != 0) {
            deleteSceneMember(object);
            return -1;
        }
    }
    object->addDirtyBits(kCreatedChange);
    selectCreated(object);
    finishObjectCreation(true, true);
    refreshPanelsAfterCreation(false, 0);
    selectionChanged(false);
    return 0;
}

int LumiObjectManager::createExtrudedObject(bool isLathe, SceneX* scene, bool addToScene,
                                            ObjectX* styleSource, bool defaultShape, bool newTrack,
                                            bool undoCheckpoint, bool sized, double width,
                                            double height, ObjectX** outObject) {
    if (scene == nullptr) scene = currentScene();
    if (scene == nullptr) return -1;
    const ObjectXStyle* defaultStyle = defaultStyleOrRefuse(scene);
    if (defaultStyle == nullptr) return -1;
    const TrackTarget target = beginCreation(undoCheckpoint, true);
    const std::string name = freeMemberName(scene, isLathe ? "Lathe Object.1" : "Vector Object.1");
    auto* object = new ObjectX(scene, name.c_str());
    std::vector<std::string> made{name};

    const std::string faceName = freeMemberName(scene, name + "-faceProfile");
    auto* face = new ProfileI(scene, faceName.c_str());
    made.push_back(faceName);
    object->setFace(faceName.c_str());
    if (sized) {
        makeBuiltinShape(face, kShapeRoundedRectangle, static_cast<int>(width),
                         static_cast<int>(height));
    } else if (isLathe) {
        makeBuiltinShape(face, kShapeEllipse, 50, 50);
    } else if (defaultShape) {
        makeBuiltinShape(face, kShapeEllipse, 100, 100);
    }

    const std::string styleName = freeMemberName(scene, name + "-style");
    ObjectXStyle* style = cloneStyle(scene, styleName, *defaultStyle, styleSource);
    made.push_back(styleName);
    if (sized) style->setDepth(0.0);
    object->setStyle(styleName.c_str());
    if (isLathe) {
        object->setExtrusionStyle(kLatheExtrusion);
        if (defaultShape) {
            const std::string perimName = freeMemberName(scene, name + "-perimProfile");
            auto* perimeter = new ProfileI(scene, perimName.c_str());
            made.push_back(perimName);
            makeBuiltinShape(perimeter, kShapeRectangle, 20, 100);
            if (InputProfile2* outline = perimeter->outline()) outline->mirror = 1;
            perimeter->transform(Matrix4::translationMatrix(10.0, 0.0, 0.0));
            // Its handles typed as reading the saved outline types them, so that the saved
            // project opened and saved again keeps its bytes.
            if (InputProfile2* outline = perimeter->outline()) outline->normalizeCurves();
            style->setPerimProfile(perimName.c_str());
        }
        style->setBuildAxis(kLatheBuildAxis);
    }
    object->setParentByName(scene->root()->name());
    if (addToScene) {
        object->setHardShadingAngle(hardShadingAngleDefault(), true);
        object->updateBounds(kQualityPreview);
        if (attachToTrack(object, target, newTrack) != 0) {
            // The members this command made go with the object it could not place.
            deleteMembers(scene, made);
            return -1;
        }
    }
    object->addDirtyBits(kCreatedChange);
    selectCreated(object);
    // The drawing view shows the first outline ready for editing.
    if (Profile* drawn = object->outlineProfile()) {
        InputProfile2* outline = drawn->outline();
        if (outline != nullptr && outline->shapes.count() > 0) outline->shapes[0].selected = 1;
    }
    finishObjectCreation(true, true);
    runCreationPanel(kObjectControlsPanel, PanelStep::update, 0);
    runCreationPanel(kObjectDrawingPanel, PanelStep::update, 0);
    if (tracks_ != nullptr) tracks_->syncSelectionToTimeline();
    selectionChanged(false);
    if (outObject != nullptr) *outObject = object;
    return 0;
}

int LumiObjectManager::createVectorObjectFromDrawing(bool defaultShape, bool isLathe) {
    SceneX* current = currentScene();
    if (current == nullptr) return 0;
    if (tracks_ != nullptr) {
        int row = -1;
        Object* animated = nullptr;
        LumiTrackControl* track = tracks_->trackOfSelectedObject(&row, &animated, false, true);
        const DAGNode* target = animated;
        if (target == nullptr && track != nullptr) target = track->track()->node();
        if (target != nullptr && !target->isVisible(true)) return 0;
    }
    // A scene that cannot make the object keeps its undo history as it was. The level holds the
    // scene's content, so that one undo takes away the drawn shape together with its object.
    if (current->findObjectStyle("defaultObjXStyle") != nullptr) {
        checkpointSceneContent(current, true);
    }
    return createExtrudedObject(isLathe, current, true, nullptr, defaultShape, false, false, false,
                                0.0, 0.0) == 0
               ? 1
               : 0;
}

int LumiObjectManager::finishObjectCreation(bool checkLayers, bool checkFragments) {
    runCreationPanel(kObjectListPanel, PanelStep::rebuildLayers, 0);
    runCreationPanel(kAnimationControlsPanel, PanelStep::refresh, 0);
    bool changed = false;
    if (checkLayers && tracks_ != nullptr) changed = tracks_->removeOrphanTracks(false);
    if (changed) runCreationPanel(kObjectListPanel, PanelStep::rebuildLayers, 0);
    runCreationPanel(kPreviewPanel, PanelStep::update, 0);
    runCreationPanel(kTimelinePanel, PanelStep::refresh, 0);
    selectionChanged(false);
    if (tracks_ != nullptr) tracks_->updateAnimation(tracks_->sceneCurrentFrame(), false, 0, true);
    SceneX* scene = currentScene();
    if (!checkFragments || tracks_ == nullptr || scene == nullptr) return 0;
    // Changed objects whose track fragments its objects are cut again, all tracks in one pass.
    std::vector<Object*> recut;
    for (int i = 0; i < scene->objectCount(); ++i) {
        Object* object = scene->object(i);
        if (object == nullptr || !object->hasChangeBits(kFragmentsChange)) continue;
        AnimTrack* track = tracks_->trackOfObject(object);
        const AnimTrackSegment* first = track != nullptr ? track->segmentAt(0) : nullptr;
        if (first == nullptr || !first->fragmentation().Enabled) continue;
        object->setFlag(ObjectFlags::hasFragments, true);
        recut.push_back(object);
    }
    if (!recut.empty()) tracks_->recomputeTracksOfObjects(recut);
    return 0;
}
