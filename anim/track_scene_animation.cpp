/*
 * Moves a scene's animation tracks to a frame and tells whether anything in the scene has moved
 * since the last look. The frame number is kept in the scene's AnimGlobals, while
 * updateAnimation() takes its frame as an argument, sets the time for the maps, and recomputes and
 * then evaluates the tracks one by one. snapshotMoved() holds the world matrices from its previous
 * call and compares the new ones with them.
 */
#include "anim/track_scene_animation.h"

#include <utility>

#include "anim/anim_globals.h"
#include "anim/anim_track.h"
#include "materials/images/image_services.h"
#include "scene/camera.h"
#include "scene/object.h"
#include "scene/scene_x.h"

namespace track_scene_animation_detail {

AnimGlobals* globalsOf(Scene& scene) {
    // Null for a scene that is not a SceneX or has no AnimGlobals. The callers then use frame 0
    // and 30 frames per second, and setting a frame does nothing.
    auto* x = dynamic_cast<SceneX*>(&scene);
    return x != nullptr ? dynamic_cast<AnimGlobals*>(x->animGlobals()) : nullptr;
}

}  // namespace track_scene_animation_detail

double TrackSceneAnimation::currentFrame(Scene& scene) {
    const AnimGlobals* globals = track_scene_animation_detail::globalsOf(scene);
    return globals != nullptr ? globals->currFrame() : 0.0;
}

void TrackSceneAnimation::setCurrentFrame(Scene& scene, double frame) {
    AnimGlobals* globals = track_scene_animation_detail::globalsOf(scene);
    // Setting marks the settings as changed: only a real change does.
    if (globals != nullptr && globals->currFrame() != frame) globals->setCurrFrame(frame);
}

void TrackSceneAnimation::updateAnimation(Scene& scene, double frame) {
    const AnimGlobals* globals = track_scene_animation_detail::globalsOf(scene);
    const double fps = globals != nullptr ? globals->framesPerSecond() : 30.0;
    // Image and movie maps show the frame's picture.
    if (fps > 0.0) setSceneTimeSeconds(frame / fps);
    const int count = scene.animTrackCount();
    std::vector<AnimTrack*> tracks;
    tracks.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (auto* track = dynamic_cast<AnimTrack*>(scene.animTrack(i))) tracks.push_back(track);
    }
    for (AnimTrack* track : tracks) {
        // Has to come before evaluate(), which does not itself recompute dirty segments.
        track->recompute(-1);
        track->evaluate(frame, false, false, false, false);
    }
}

bool TrackSceneAnimation::snapshotMoved(Scene& scene) {
    std::vector<Matrix4> now;
    now.reserve(static_cast<size_t>(scene.cameraCount() + scene.objectCount()));
    for (int i = 0; i < scene.cameraCount(); ++i) {
        if (Camera* camera = scene.camera(i)) now.push_back(camera->worldMatrix());
    }
    for (int i = 0; i < scene.objectCount(); ++i) {
        if (Object* object = scene.object(i)) now.push_back(object->worldMatrix());
    }
    // The first call for a scene has nothing to compare with and answers false. An added or
    // removed camera or object changes the list's length and so counts as movement.
    const bool moved = noted_ == &scene && now != placements_;
    noted_ = &scene;
    placements_ = std::move(now);
    return moved;
}
