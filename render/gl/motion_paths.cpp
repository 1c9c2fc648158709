/*
 * Draws the paths of animated elements and first samples those that are missing by moving the
 * scene through the frames of their segment. drawMotionPaths walks the rows and segments,
 * planPathElement decides what each element needs, PathPass records the positions and
 * drawMotionPath sends them to GL. The animation is reached through one installed
 * MotionPathTracks; without it no path is drawn. Moving through frames disturbs the scene, so the
 * camera is saved before and put back after. A stopped sampling hides the paths and asks for a
 * redraw.
 */
#include "render/gl/motion_paths.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/window/message.h"
#include "platform/window/native_window.h"
#include "render/gl/frame_overlays.h"
#include "render/gl/gl_calls.h"
#include "scene/camera.h"
#include "scene/camera_state.h"
#include "scene/progress.h"
#include "scene/render_view.h"
#include "scene/scene.h"

// Types 3 and 5 show dots and lines, 1 dots alone, 2 lines alone. Type 4 passes neither test, so
// drawMotionPath draws nothing for it.
bool pathShowsDots(int type) {
    return type == 1 || type == 3 || type == 5;
}

bool pathShowsLines(int type) {
    return type == 2 || type == 3 || type == 5;
}

// GL reads the points straight from xyz during glDrawArrays, so no array buffer may be bound, or
// the pointer would be taken as an offset into it. The vector is static to keep its memory between
// paths, which rules out calls from two threads at once.
void drawMotionPath(const RenderView& view, const std::vector<Vector3>& positions,
                    bool highlighted) {
    const int type = view.displayPathType;
    if (positions.empty()) return;
    // The points go to the driver as one array, not a call each: a scene of many animated
    // objects spent a redraw's every other millisecond here. They become floats exactly as the
    // driver makes floats of a double vertex.
    static std::vector<float> xyz;
    xyz.clear();
    for (const Vector3& p : positions) {
        xyz.push_back(static_cast<float>(p.x));
        xyz.push_back(static_cast<float>(p.y));
        xyz.push_back(static_cast<float>(p.z));
    }
    const auto count = static_cast<GLsizei>(positions.size());
    glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    // An array left enabled by other drawing would be read for each point too, from a pointer that
    // has nothing to do with this path. The client attribute push lets these switches be undone.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, xyz.data());
    if (pathShowsDots(type)) {
        const float* c =
            view.drawingColor(highlighted ? DrawingColor::groupPathDot : DrawingColor::pathDot);
        glPointSize(2.0f);
        glColor3f(c[0], c[1], c[2]);
        glDrawArrays(GL_POINTS, 0, count);
    }
    if (pathShowsLines(type)) {
        glColor4fv(
            view.drawingColor(highlighted ? DrawingColor::groupPathLine : DrawingColor::pathLine));
        // A path of one position gives no line; only its dot can show.
        glDrawArrays(GL_LINE_STRIP, 0, count);
    }
    glPopClientAttrib();
    glPopAttrib();
}

// perGroupSeen carries over from one element to the next, so the elements of a segment must be
// planned in order, starting with the flag false.
PathElementPlan planPathElement(const PathElementFacts& e, int index, bool showAllPivots,
                                bool perGroup, bool& perGroupSeen) {
    PathElementPlan plan;
    // The first element stands for the whole animated set: it counts as alone exactly when every
    // pivot is shown.
    const bool alone = index == 0 ? showAllPivots : e.standsAlone;
    // An element without a camera that does not stand alone is never sampled; it can only show
    // positions it already has.
    if (!e.hasCamera && !alone) {
        plan.draw = e.hasPositions;
    } else if (perGroup && perGroupSeen) {
        plan.cleared = true;
    } else {
        // The first element to get this far takes the segment's one path, even if it turns out to
        // be hidden; those after it are cleared.
        if (perGroup) perGroupSeen = true;
        // A group's visibility outranks the object's. Hidden elements are not sampled, so they
        // never cause the scene to be moved through frames.
        if (e.hasGroup) {
            if (e.groupVisible)
                plan.sample = !e.hasPositions;
            else
                plan.draw = e.hasPositions;
        } else if (e.hasObject && !e.objectVisible) {
            plan.draw = e.hasPositions;
        } else {
            plan.sample = !e.hasPositions;
        }
    }
    if (plan.sample) plan.draw = true;
    return plan;
}

namespace {

// Not owned: whoever installs it must keep it alive until another, or null, is installed.
MotionPathTracks* installedTracks = nullptr;

// One pass serves the whole of drawMotionPaths. t0 is therefore the start of the drawing, not of a
// segment, and once abandoned is set it stays set for the remaining rows.
struct PathPass {
    MotionPathTracks& tracks;
    RenderView& view;
    int64_t t0;
    bool abandoned = false;

    void stop() {
        tracks.hidePaths();
        view.showMotionPaths = 0;
        abandoned = true;
    }

    // Samples what segment k of the row lacks; false when the sampling was stopped.
    void sampleSegment(int row, int k) {
        const int n = tracks.elementCount(row, k);
        // One byte per element, indexed alike in both lists and handed to recordFrame for each
        // frame. A negative count gives empty lists.
        std::vector<uint8_t> sample(static_cast<size_t>(std::max(n, 0)), 0);
        std::vector<uint8_t> draw(sample.size(), 0);
        const bool perGroup = view.displayPathType == static_cast<int>(PathDisplay::perGroup);
        bool perGroupSeen = false;
        bool anySample = false;
        for (int i = 0; i < n; ++i) {
            const PathElementPlan plan = planPathElement(
                tracks.elementFacts(row, k, i), i, view.showAllPivots != 0, perGroup, perGroupSeen);
            if (plan.cleared) tracks.clearElementPath(row, k, i);
            sample[static_cast<size_t>(i)] = plan.sample ? 1 : 0;
            draw[static_cast<size_t>(i)] = plan.draw ? 1 : 0;
            anySample = anySample || plan.sample;
        }
        // Recorded paths are drawn again from the elements; the scene is only moved through the
        // segment's frames when some element still lacks its path.
        if (!anySample) return;
        // Read before the first setFrame, and cut to a whole frame: from 12.7 the scene returns to
        // 12.
        const double current = std::trunc(tracks.currentFrame());
        int first = 0;
        int length = 0;
        tracks.segmentFrames(row, k, first, length);
        // The end is exclusive: first 5 with length 3 visits 5, 6 and 7.
        for (int f = first; f < first + length; ++f) {
            // The tests run from cheap to dear: the clock is read at frames divisible by ten, and
            // progress is reported only when the pass is over a second old. Short samplings thus
            // run through without a report.
            if (f % 10 == 0 && plat::steadyMillis() - t0 > 1000 && reportProgress(0, 0)) {
                stop();
                break;
            }
            tracks.setFrame(f);
            if (!tracks.recordFrame(row, k, f, sample, draw, perGroup)) {
                stop();
                break;
            }
        }
        // After a stop the segment's paths cover only some of its frames, so they are dropped
        // instead of kept as recorded.
        if (abandoned)
            tracks.clearSegmentPaths(row, k);
        else
            tracks.setFrame(current);
    }
};

}  // namespace

MotionPathTracks* motionPathTracks() {
    return installedTracks;
}

void setMotionPathTracks(MotionPathTracks* tracks) {
    installedTracks = tracks;
}

void drawMotionPaths(Scene& scene, RenderView& view) {
    MotionPathTracks* tracks = installedTracks;
    if (tracks == nullptr || view.showMotionPaths == 0 ||
        view.displayPathType == static_cast<int>(PathDisplay::none))
        return;
    if (view.showPathsDuringPlayback == 0 && tracks->playing()) return;
    const int64_t started = plat::steadyMillis();
    // Evaluating other frames moves the cameras too.
    Camera* camera = scene.findCamera(view.cameraName.c_str());
    // Filled only when the view's camera is found; the same test guards putting it back.
    CameraState cameraState;
    if (camera != nullptr) cameraState.fromCamera(*camera);
    bool anySoloed = false;
    bool anyGhosted = false;
    tracks->soloSummary(anySoloed, anyGhosted);

    glPushMatrix();
    // The sampling is watched by the program's watcher: Escape stops it.
    std::optional<ProgressWatch> watch(std::in_place);
    setProgressAbort(false, 0);
    PathPass pass{*tracks, view, started};
    const int rows = tracks->rowCount();
    for (int row = 0; row < rows; ++row) {
        int solo = 0;
        int vis = 0;
        int segments = 0;
        if (!tracks->rowTrack(row, solo, vis, segments)) continue;
        // A solo value of 1 leaves the row out only while something is soloed and nothing ghosted.
        if (anySoloed && !anyGhosted && solo == 1) continue;
        if (vis == 1) continue;
        for (int k = 0; k < segments; ++k) {
            if (!tracks->segmentShowsPath(row, k)) continue;
            // The loops go on after a stop so that the later segments showing paths are cleared as
            // well, without being sampled.
            if (pass.abandoned) {
                tracks->clearSegmentPaths(row, k);
                continue;
            }
            pass.sampleSegment(row, k);
            // The segment in which the sampling stopped has just lost its paths, so there is
            // nothing to draw.
            if (pass.abandoned) continue;
            const int n = tracks->elementCount(row, k);
            for (int i = 0; i < n; ++i) {
                bool highlighted = false;
                if (tracks->elementDrawn(row, k, i, highlighted))
                    drawMotionPath(view, tracks->elementPath(row, k, i), highlighted);
            }
        }
    }
    if (camera != nullptr) cameraState.applyToCamera(*camera);
    glPopMatrix();
    watch.reset();
    setProgressAbort(false, 0);

    // The time covers drawing as well as sampling, and the question is asked only after more than
    // five seconds. With showMotionPaths at 0 the next call returns at once.
    if (plat::steadyMillis() - started > 5000 && tracks->askToHidePaths()) {
        tracks->hidePaths();
        view.showMotionPaths = 0;
    }
    // Segments handled before the stop are already in this picture, though paths are now hidden;
    // another redraw removes them.
    if (pass.abandoned) view.redrawRequested = 1;
}

void drawHelperGeometry(Scene& scene, RenderView& view) {
    drawMotionPaths(scene, view);
    MotionPathTracks* tracks = installedTracks;
    // The floor is left out during playback; without installed tracks nothing can be playing, so
    // it is drawn.
    if (tracks == nullptr || !tracks->playing()) drawFloor(view);
}
