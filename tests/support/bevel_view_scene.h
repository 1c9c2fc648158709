#pragma once

// The scene the bevel view tests draw: a bevel profile of one open shape from (0, 0) out to
// (10, 50) and back to (0, 100), perimeter and hole each split at the middle (materials 0 and 2),
// on a style of its own and an extruded object using it, seen through an orthographic camera 160
// units wide centred on the face (-16.5, 50): 1.25 units a pixel in a 128 x 128 view.

#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "objects/profile_property.h"
#include "render/gl/bevel_view.h"
#include "scene/camera_x.h"
#include "scene/scene_x.h"
#include "tests/geometry/curve_builders.h"
#include "tests/support/started_program.h"

namespace bevel_view_scene {

struct BevelViewScene {
    // The program is put together before the scene is made.
    bool started = (started_program::start(), true);
    SceneX scene;
    CameraX* camera = nullptr;
    ProfileI* bevel = nullptr;
    ObjectXStyle* style = nullptr;
    ObjectX* object = nullptr;
    BevelEditState state;

    BevelViewScene() {
        camera = new CameraX(&scene, "bevelCam");
        camera->setProjection(CameraProjection::orthographic);
        camera->setOrthoWidth(160.0);
        camera->setAspect(1.0);
        camera->setMode(CameraMode::lookAt);
        camera->setEye(Vector3{-16.5, 50.0, 100.0});
        camera->setTarget(Vector3{-16.5, 50.0, 0.0});
        camera->setClip(1.0, 1000.0);
        bevel = new ProfileI(&scene, "bump");
        bevel->profilePort()->setOutline(curve_builders::outlineOf(
            {curve_builders::shapeOf({curve_builders::linear({{0, 0}, {10, 50}, {0, 100}})})}));
        style = new ObjectXStyle(&scene, "bumped", ObjectXStyle::kAllParts);
        style->setPerimProfile("bump");
        style->setHoleProfile("bump");
        style->setTrackProperties(false);
        for (ProfileProperty* side : {&style->perimProperties(), &style->holeProperties()}) {
            side->addShape(0);
            ProfileProperty::Entry* entry = side->entryForShape(0);
            ProfileProperty::splitAt(entry->intervals, 0.5);
            entry->intervals[1].material = 2;
        }
        object = new ObjectX(&scene, "letter");
        object->setStyle("bumped");
        state.style = style;
    }
    BevelViewScene(const BevelViewScene&) = delete;
    BevelViewScene& operator=(const BevelViewScene&) = delete;
};

}  // namespace bevel_view_scene
