#pragma once

#include <cstdint>
#include <vector>

#include "core/vector3.h"

class Scene;
struct RenderView;

// How a view shows motion paths (displayPathType): dots, lines, both, none, or both with one
// path per group.
enum class PathDisplay : int { dots = 1, lines = 2, dotsAndLines = 3, none = 4, perGroup = 5 };
bool pathShowsDots(int displayPathType);
bool pathShowsLines(int displayPathType);

// Draws one element's recorded positions: points of size 2 in the path dot colour (RGB only)
// and a line strip in the path line colour, the group colours when `highlighted` (an object with
// children). The animation model samples the positions.
void drawMotionPath(const RenderView& view, const std::vector<Vector3>& positions,
                    bool highlighted);

// What the path display knows of one element of a segment before deciding about it. An element
// refers to a group, an object and a camera (its first, second and third references).
struct PathElementFacts {
    bool hasGroup = false;
    bool groupVisible = false;  // with inheritance
    bool hasObject = false;
    bool objectVisible = false;
    bool hasCamera = false;
    bool standsAlone = false;  // the object is an element of its own (its fragment state)
    bool hasPositions = false;
};
// The element's part in one sampling pass: its positions recorded frame by frame (sample), kept
// for drawing (draw), or emptied first (cleared: with one path per group, every later element).
struct PathElementPlan {
    bool sample = false;
    bool draw = false;
    bool cleared = false;
};
// The decision for element `index`; `perGroupSeen` carries over the elements of one segment.
PathElementPlan planPathElement(const PathElementFacts& facts, int index, bool showAllPivots,
                                bool perGroup, bool& perGroupSeen);

// The timeline's side of the motion paths: its rows' tracks and segments, the elements' recorded
// positions and moving the scene in time. The timeline library implements it over its track
// manager; whoever owns the track manager installs it. Without one the views draw no paths.
class MotionPathTracks {
  public:
    virtual ~MotionPathTracks() = default;

    // The timeline plays the animation in real time.
    virtual bool playing() = 0;
    // Some track is soloed "on" or "ghost"; some is "ghost".
    virtual void soloSummary(bool& anySoloed, bool& anyGhosted) = 0;
    virtual int rowCount() = 0;
    // The row's track: solo state (0 on, 1 off, 2 ghost), vis state (0 on, 1 off) and segment
    // count; false when the row has no track.
    virtual bool rowTrack(int row, int& soloState, int& visState, int& segmentCount) = 0;
    // The segment's bar takes part in path display.
    virtual bool segmentShowsPath(int row, int segment) = 0;
    virtual void segmentFrames(int row, int segment, int& firstFrame, int& length) = 0;
    virtual int elementCount(int row, int segment) = 0;
    virtual PathElementFacts elementFacts(int row, int segment, int element) = 0;
    virtual void clearElementPath(int row, int segment, int element) = 0;
    virtual void clearSegmentPaths(int row, int segment) = 0;
    // Records the positions of the sampled elements at the frame (the draw bytes emptied first at
    // the segment's first frame unless `perGroup`); false on failure.
    virtual bool recordFrame(int row, int segment, double frame, const std::vector<uint8_t>& sample,
                             const std::vector<uint8_t>& draw, bool perGroup) = 0;
    virtual const std::vector<Vector3>& elementPath(int row, int segment, int element) = 0;
    // Whether the element's path is drawn (it names an object or a camera) and in the group
    // colours (an object with children that is not a split object drawn whole).
    virtual bool elementDrawn(int row, int segment, int element, bool& highlighted) = 0;
    virtual double currentFrame() = 0;
    // Sets the scene to the frame and evaluates every track there.
    virtual void setFrame(double frame) = 0;
    // The timeline's show/hide paths command, switching the paths off.
    virtual void hidePaths() = 0;
    // Asks once whether to hide the paths after slow sampling: true on "Yes"; false when the
    // question was asked before.
    virtual bool askToHidePaths() = 0;

  protected:
    MotionPathTracks() = default;
    MotionPathTracks(const MotionPathTracks&) = default;
    MotionPathTracks& operator=(const MotionPathTracks&) = default;
};

// The installed tracks, or none. Main thread only.
MotionPathTracks* motionPathTracks();
void setMotionPathTracks(MotionPathTracks* tracks);

inline constexpr char kSlowMotionPathsQuestion[] =
    "It is taking a long time to generate the motion paths. Would you like to Hide the Motion "
    "Paths?";

// Samples what each shown segment still lacks and draws every element's path; polls Escape
// every tenth frame once a second has passed (stopping switches the paths off, empties what the
// stopped segments sampled and asks the view for a redraw). Nothing without installed tracks.
void drawMotionPaths(Scene& scene, RenderView& view);
// The motion paths (with installed tracks), then the floor: the view's helper geometry.
void drawHelperGeometry(Scene& scene, RenderView& view);
