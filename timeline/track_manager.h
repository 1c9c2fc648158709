#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/command_enabler.h"
#include "core/matrix4.h"
#include "core/name_handle.h"
#include "core/vector3.h"
#include "scene/node_transform.h"
#include "timeline/animation_presets.h"

class AnimElementCache;
class AnimGlobals;
class AnimTrack;
class AnimTrackSegment;
class Camera;
class DAGNode;
class LumiMultiTrackControl;
class LumiTrackControl;
class LumiTrackSegmentControl;
class Object;
class SceneMember;
class SceneX;
struct RenderView;
class TextBlock;
class WarpInstance;
struct Box3;

// The manager of the main scene's animation: sets the scene to a frame, answers which animated
// objects are shown, soloed and locked, and carries out the track commands. It keeps little
// state of its own: tracks, segments and globals live in the main scene, which it looks up anew
// in every operation so that it follows project changes without being told. Main thread only.
class LumiTrackManager : public CommandEnabler {
  public:
    using SceneSource = std::function<SceneX*()>;

    LumiTrackManager();
    ~LumiTrackManager() override;
    LumiTrackManager(const LumiTrackManager&) = delete;
    LumiTrackManager& operator=(const LumiTrackManager&) = delete;

    // The manager is never saved.
    int writeCommands(CommandIO*) override { return 0; }
    NameTable& commandTable() override;
    const char* className() const override { return "LumiTrackManager"; }

    // Where the main scene comes from (the scene manager's current scene); none: no scene.
    void setSceneSource(SceneSource source) { sceneSource_ = std::move(source); }
    SceneX* mainScene() const { return sceneSource_ ? sceneSource_() : nullptr; }

    // --- settings ---
    // The views' object-animation switch, off by default: while it is off object drags are
    // tweaks; the scene views hand it to their manipulators (which keep every selected member
    // while it is on), and only while it is off are camera drags written into camera poses.
    bool objectAnimationLock = false;
    bool keepInRange() const { return keepInRange_; }
    void setKeepInRange(bool on) { keepInRange_ = on; }
    bool simulationOn() const { return SimulationOn; }
    // A change marks every flag to rebuild.
    void setSimulationOn(bool on);
    void markFlagObjectsDirty();
    bool setMode() const { return setMode_; }
    // On: the set index goes to 0 and the scene's first track becomes the "Objects" set (made
    // when there is none, with a first segment of one second), given a null "Objects" as its
    // node when it has none.
    void setSetMode(bool on);
    // After a project is read, in set mode only: the element groups its sets' segments still
    // name become nulls the tracks hold (older, group-based projects).
    int setModePostLoad();
    // Copies every member of the source into the main scene; the copied objects go under the
    // first, in their order where the anchor stood (at the end without one). When the first copy
    // is not the expected name everything the copy added is deleted again: -1 after a notice.
    int importObjects(SceneX* source, Object* anchor, const char* expectedName);
    bool poseAdjustOption() const { return poseAdjustOption_; }
    void setPoseAdjustOption(bool on) { poseAdjustOption_ = on; }
    // The render view whose wind follows the current flag's recorded wind at every frame set
    // (the scene renderer's); none: no view.
    void setWindView(RenderView* view) { windView_ = view; }
    // The quality warp boxes are measured at: the renderer's while it renders, else preview.
    void setRenderQuality(int quality) { renderQuality_ = quality; }
    bool stepGuardArmed() const { return stepGuardArmed_; }
    double stepGuardFrame() const { return stepGuardFrame_; }

    // --- the scene at a frame ---
    // Sets the main scene to the frame (-1: the current frame): 0. force re-evaluates an
    // unchanged frame; evalMode goes to object tracks as their first mode flag; withWarps binds
    // warp tracks to their objects and allows the early return for an unchanged frame.
    int updateAnimation(double frame, bool force, int evalMode, bool withWarps);
    // One track at the frame, nothing else bound or refreshed: 0.
    int evaluateOneTrackAt(double frame, int trackIndex);
    // The order in which the tracks are evaluated at the frame: leaders before followers, each
    // light or warp track right after the track before it. Every track of the list appears
    // exactly once: tracks following a node no track animates go with the roots, followers in
    // a ring and tracks with nothing placed before them at the end in list order.
    std::vector<AnimTrack*> orderTracksByParent(double frame,
                                                const std::vector<AnimTrack*>& tracks) const;

    // --- shown, solo and lock ---
    int lockStateOfObject(Object* object) const;
    // True when solo is in force; anyGhost and index as the timeline shows them.
    bool anySoloedTrack(bool& anyGhost, int* index) const;
    bool isObjectShownInScene(Object* object) const;
    bool isObjectShown(Object* object) const;
    void markHiddenForRender();
    // Notes where the current camera and every object are; sceneChanged() tells whether any
    // moved (by more than 0.1) since the last note.
    void snapshotCameras();
    bool sceneChanged() const { return sceneChanged_; }
    void setSceneChanged(bool on) { sceneChanged_ = on; }
    double snapshotFrame() const { return snapshotFrame_; }
    void expandObjectInItsTrack(Object* object);

    // --- which track animates an object ---
    // The first track that refers to the object's selection target over all frames; index out
    // -1 for the node, else the member position. None with -1 otherwise.
    AnimTrack* trackOfObject(Object* object, int* indexOut = nullptr) const;
    int trackIndexOfObject(Object* object) const;
    int soloStateOfObject(Object* object) const;

    // --- main-scene time and track queries ---
    AnimGlobals* sceneGlobals() const;
    int sceneFrameStart() const;
    int setSceneFrameStart(int frame);
    int sceneFrameEnd() const;
    int setSceneFrameEnd(int frame);
    double sceneCurrentFrame() const;
    int setSceneCurrentFrame(double frame);
    int sceneWorkFrameStart() const;
    int setSceneWorkFrameStart(int frame);
    int sceneWorkFrameEnd() const;
    int setSceneWorkFrameEnd(int frame);
    // The work area's last frame as played and rendered (AnimGlobals::workAreaEnd).
    int sceneWorkAreaEnd() const;
    int sceneVisibleFrameStart() const;
    int setSceneVisibleFrameStart(int frame);
    int sceneVisibleFrameEnd() const;
    int setSceneVisibleFrameEnd(int frame);
    float sceneFramesPerSecond() const;
    // A rate that is not positive and finite is refused (-1), the old rate kept.
    int setSceneFramesPerSecond(double fps);
    bool sceneDisplayAsFrames() const;
    int setSceneDisplayAsFrames(bool on);
    int sceneMotionBlurPasses() const;
    int setSceneMotionBlurPasses(int passes);
    double sceneMotionBlurShutter() const;
    int setSceneMotionBlurShutter(double degrees);
    int formatSceneTimecode(int frame, char* out, size_t outSize, bool full) const;
    int formatSceneTimecodeSeconds(double seconds, char* out, size_t outSize, bool full) const;
    int parseSceneTimecode(const char* text) const;
    double parseSceneTimecodeSeconds(const char* text) const;

    AnimTrack* sceneTrackAt(int index) const;
    std::vector<AnimTrack*> sceneTracks() const;
    AnimTrack* sceneCameraTrack() const;
    bool isSceneCameraLocked() const;
    // Whether a camera track with segments places the camera at each frame (the Offline Camera
    // switch off): one whose camera list names it, as the list of a track read back names the
    // cameras of its elements.
    bool tracksPlaceCamera(const Camera* camera) const;
    AnimTrack* objectTrackBeforeWarpTrack(const AnimTrack* warpTrack, int* indexOut) const;
    bool anyPerSegmentTrack() const;
    bool deselectUnanimatedMembers();
    bool anyTrackHasTweaksFor(const std::vector<Object*>& objects) const;

    // --- timeline rows and track commands ---
    // The timeline panel hands its control over when it makes it (which switches keep-in-range
    // off) and takes it back (none) when it goes.
    void setTimelineControl(LumiMultiTrackControl* control);
    LumiMultiTrackControl* timelineControl() const { return timelineControl_; }
    LumiTrackControl* trackRowAt(int index) const;
    // Row i shows track i and bar k segment k of it (true without a timeline control).
    bool rowsMatchTracks() const;
    // One row per track in scene order, one bar per segment, the selection kept: 0; -1 without
    // a timeline control.
    int rebuildTimeline();
    // What the timeline panel draws catches up with the model; each does nothing without a
    // timeline control. The row's chained-transition marks (every row's for none), then every
    // row and the layer list redrawn.
    void refreshTimeline(LumiTrackControl* row);
    // The row's bars (every row's for none, when there is a main scene) laid out for the scene's
    // visible frames and frame range: 0.
    int syncTimelineRange(LumiTrackControl* row);
    // The rows' names and the layer list brought up to date.
    void updateTimelineLabels();
    // Hands the four arguments to the timeline control's command of that shape.
    void forwardTimelineCommand(int a, int b, int c, int d);
    // The rows alone made afresh for the tracks as they stand (after the tracks were put back
    // from a copy), no object moved: 0; -1 without a timeline control.
    int refreshTimelineRows();
    // A track with its null node named after it (made unique, capped so that the track's name
    // with "_AnimTrack" fits the name limit) and, with addPose, a first pose of one second; with
    // create off, the row of the existing track of that member name. members: object tracks'
    // objects (groups stand for their children; the node is put first), a light track's light.
    // moveMembers takes the objects out of other tracks; selectRow makes
    // the row the only selected one and its node the selection; recompute recomputes every track
    // before an object track takes its members.
    AnimTrack* newTrack(const char* name, std::vector<SceneMember*>& members, int trackType,
                        bool create, bool selectRow, bool addPose, bool moveMembers,
                        int insertIndex, bool recompute = false);
    // The selected segments of every row deleted (refused with a notice when a row has only a
    // transition selected), the sequences repaired, emptied tracks given a pose: 0.
    int deleteSelectedSegments(bool snapshot);
    // Restores the alternation of poses and transitions in every row; true when it changed one.
    // A gap between two poses is filled through the timeline panel's Add Transition command
    // (the current frame set to the gap's first frame, the row named by rowInRepair), or here
    // when no panel of this manager takes it.
    bool repairSegmentSequence();
    // The row whose gap the repair is asking the panel to fill; none outside that request.
    LumiTrackControl* rowInRepair() const { return rowInRepair_; }
    // Reverses each row's selected run of segments in time: 0, or -1 (with a notice) when a run
    // does not start and end with segments of one kind.
    int flipSelectedSegments();
    // The given row, or the selected rows with the warp rows of selected object rows, deleted
    // with their tracks and nodes (and, without a given row, the objects in them) after one
    // question: 0.
    int deleteTracks(LumiTrackControl* row, bool withoutSelection, bool ask);
    // Remembers the selected segments of every track, the focused bar and the scene selection
    // (fragments left out), and puts them back after a rebuild: nothing when the track count
    // changed, and only up to the first track whose segment count changed.
    void captureTimelineSelection();
    void restoreTimelineSelection();
    // The track's member at from moved to place to - 1 of the shortened list, with its element in
    // the segments the current frame reaches: 0; -1 for a track, from or to out of range.
    int moveTrackMember(int trackIndex, int from, int to);
    // One undo level of the scene's content (tracks, their nodes and objects).
    int takeUndoLevel();

    // --- re-evaluation after edits ---
    // Carries the parent placements along the track's segments, marks segment s (-1 none)
    // dirty, recomputes the track and then, once each, the tracks following it, and sets the
    // scene back to its frame: 0; -1 without a track.
    int recomputeTrack(AnimTrack* track, int segmentIndex);
    // Every segment of the row's track (of every track without a row) recomputed with the
    // followers, each track once, the selection kept and, while the offline camera is on, the
    // first camera left where it was: 0.
    int recomputeTracks(LumiTrackControl* row);
    // Drops what every segment's elements cached (of the row's track, or of every track), then
    // recomputes as recomputeTracks does: 0.
    int rebuildAllTrackCaches(LumiTrackControl* row);
    // Whether a segment of the follower has the leader's node or one of its members as parent.
    bool followsTrack(const AnimTrack& follower, const AnimTrack& leader) const;

    // --- duplicating tracks (duplicate_track.cpp) ---
    // Every selected object track with copies of its members at the current frame (through the
    // timeline's object duplication; without it object tracks are left), and the warp tracks
    // below it, and every selected warp track, copied with their animation: each copy right below
    // its source (an object track's below the source's own warp tracks), the copies' rows then
    // the selection. -1 without a timeline control, or with a notice when more than one
    // top-level object is selected; camera and light rows get a notice each and are left.
    int duplicateTrack();
    // The user's Duplicate Track (the Track menu, or Duplicate while the timeline holds the
    // selection): duplicateTrack as one undo level of the scene before the copy, kept only when a
    // track was made. duplicateTrack's own level holds the selection alone, which Undo gave back
    // and left the copy in place.
    int duplicateTrackAsOneLevel();

    // --- per-object element settings (element_settings.cpp) ---
    // The animated flag of the object's elements in the track of the row that holds it: in every
    // segment while Shift is down, else in the segment evaluation chooses at the current frame;
    // recompute then recomputes that track. Nothing for an object no row's track holds.
    void setObjectAnimated(Object* object, bool animated, bool recompute);
    // The pivot of the object's elements (every segment; a per_segment track's segment at the
    // current frame) becomes the point; with members, in each segment the track is set to the
    // segment's anchor frame, the object's origin is centred on the members' world box and
    // becomes the point (written back), and each member's element takes its present placement.
    // recompute then recomputes the row. Nothing for an object no row's track holds.
    void setElementOrigin(Object* object, Vector3& point, const std::vector<NameHandle>* members,
                          bool recompute);
    // Each character object of the block gets its pivot at the centre of its flat box in the
    // first track holding it; those tracks and the text's are recomputed, each once. Nothing
    // when the text's group object has no row.
    void centreCharacterOrigins(TextBlock* block);

    // --- animation presets ---
    // The "Animator Presets" folder (the library's, unless set).
    const std::string& presetRoot() const { return presetRoot_; }
    void setPresetRoot(std::string root) { presetRoot_ = std::move(root); }
    // The track preset text of the row: every segment, or the selected ones.
    std::string trackPresetText(const LumiTrackControl& row, bool selectedOnly) const;
    // The selected row's track preset to the path after asking "Track", "Selected" or "Cancel":
    // 0, or -1 (with a notice) when refused, cancelled or not written; a failed write leaves an
    // existing preset as it was.
    int saveAnimationPreset(const std::string& path);
    // A preset (file or folder) of the category deleted after confirmation; names that are not a
    // plain file name are refused (-1). The path, when given, replaces category and name.
    int deleteAnimationPreset(const std::string& category, const std::string& name, bool confirm,
                              const std::string& path);
    // Reads a track preset: the main camera takes its settings (its clip distances kept) and the
    // segments are laid onto the single selected row from the current frame. 0; -1 when nothing
    // was applied; a failing command's result. The offline camera is back as it was on return.
    int applyAnimationPreset(const std::string& name, const std::string& category,
                             const std::string& path);
    // The preset's segments onto the selected row from the current frame; on overlap the user
    // clears the row, scales the incoming segments into the free room, or cancels: 0.
    int placePresetSegments(const AnimTrack& preset);
    LumiTrackControl* singleSelectedRow() const;
    // The preset (at path, when given) renamed within its folder: a name that is not a plain
    // file name, or one another entry of the folder bears without regard to case, is refused
    // with a notice (-1) and nothing is replaced; a change of letter case alone renames.
    int renameAnimationPreset(const std::string& category, const std::string& oldName,
                              const std::string& newName, const std::string& path = {});
    // applyAnimationPreset; once the preset has been read whole, beforePlacing runs, and false
    // from it places nothing (-1). placed: whether the preset's segments reached the track.
    int applyAnimationPresetThen(const std::string& name, const std::string& category,
                                 const std::string& path,
                                 const std::function<bool()>& beforePlacing, bool* placed);
    // The preset read whole first; then, as one undo level (the scene's content and its main
    // camera), the selected row's fragmentation switched off, its segments within frames 0 to
    // 1000000 removed, the scene at its start frame and the preset placed there, fragmentation
    // as its first segment has it. A preset that does not read changes nothing; one that reads
    // but places nothing leaves the track as it was (the level undone): -1 in both cases.
    int replaceTrackWithPreset(const std::string& name, const std::string& category,
                               const std::string& path);
    // The same without clearing: the preset's segments from the current frame on, as one undo
    // level; fragmentation ends as the track had it when the preset leaves it off.
    int appendPresetToTrack(const std::string& name, const std::string& category,
                            const std::string& path);
    // One undo level of the scene's content with the main camera.
    int takePresetUndoLevel();
    int placePresetOnRow(const std::string& name, const std::string& category,
                         const std::string& path, bool replace);
    // The presets of the kind's folder ("Object Animations", "Camera Animations") for the menus.
    PresetListing listAnimationPresets(const std::string& folderName) const {
        return listPresetFiles(presetRoot_ + "/" + folderName);
    }

    // --- row and bar queries (row_queries.cpp) ---
    // Without a timeline control these answer as for an empty timeline.
    // Searched from the last row down: -1 when absent.
    int indexOfTrackRow(const LumiTrackControl* row) const;
    // The first row holding the bar, its row index out (-1 when none holds it; untouched for no
    // bar or no timeline control).
    LumiTrackControl* trackRowOfSegmentBar(const LumiTrackSegmentControl* bar, int* indexOut) const;
    LumiTrackSegmentControl* segmentBarOfRow(const LumiTrackControl* row, int index) const;
    // The members the row's track animates at the frame, appended.
    std::vector<Object*>& trackMembersAtFrame(const LumiTrackControl* row,
                                              std::vector<Object*>& out, double frame) const;
    int indexOfSegmentBar(const LumiTrackControl* row, const LumiTrackSegmentControl* bar) const;
    int firstSelectedSegmentOfRow(const LumiTrackControl* row) const;
    int lastSelectedSegmentOfRow(const LumiTrackControl* row) const;
    // The first row with a selected bar, the row's index and its first selected bar's index out.
    LumiTrackControl* firstSelectedSegmentPosition(int* rowOut, int* barOut) const;
    LumiTrackSegmentControl* selectedSegmentBar(int* rowOut, int* barOut) const;
    // The first row with a bar both selected and current, with their indices.
    LumiTrackControl* firstCurrentSegmentPosition(int* rowOut, int* barOut) const;
    // The lock state of the row's track; 1 (off) for no row.
    int lockStateOfRow(const LumiTrackControl* row) const;
    // The first row counting as selected (its own flag or a selected bar).
    LumiTrackControl* firstRowWithSelectedSegment(int* indexOut) const;
    // singleRowCounts: a timeline of exactly one row answers 0 whatever is selected.
    int firstSelectedRowIndex(bool singleRowCounts) const;
    int lastSelectedRowIndex(bool singleRowCounts) const;
    // The only bar of row 0 when it shows an object track with exactly one bar.
    LumiTrackSegmentControl* soleSegmentOfFirstRow() const;
    // The first start and the last end over every bar (-1 both without bars); untouched
    // without a timeline control.
    void segmentsFrameSpan(int& first, int& last) const;
    // The later of the frame end and every track's last segment end.
    int lastUsedFrame() const;
    void collectSelectedSegmentBars(std::vector<LumiTrackSegmentControl*>& out) const;
    // By the index of the row animating each object (-1 without one), then by object order.
    void sortObjectsByTimeline(std::vector<Object*>& objects) const;
    // Every bar's selection cleared (with rowsToo the rows' own as well); then -1 selects
    // (rowsToo) or leaves cleared every bar of every row, an index every bar of that row: 0.
    int selectRowSegments(int rowIndex, bool rowsToo);
    // On an object row: the first pose at or after the segment at from is set to its own start
    // frame, so its objects take its placement: 0.
    int applyPoseAtFrame(LumiTrackControl* row, int fromFrame, int toFrame);
    // applyPoseAtFrame, then the row's segments meeting the range deleted: 0; -1 for no row.
    int clearRowRange(LumiTrackControl* row, int fromFrame, int toFrame);
    // The objects out of every segment and the member list of the row's track: true.
    bool removeObjectsFromRow(const std::vector<Object*>& objects, LumiTrackControl* row);
    // Every bar's label editor committed into its segment's label.
    void commitSegmentLabels();
    // The animation panels' hint line: nothing to show here.
    int showHint(const char*, int, int, int, int, int) { return 0; }
    // recomputeTrack for the row's track: -1 for no row.
    int recomputeRowTrack(LumiTrackControl* row, int segmentIndex);
    // The selected row's track preset saved as the category's preset of that name.
    int saveAnimationPresetAs(const std::string& category, const std::string& name);
    // The frames a drag snaps to: nothing while the visible span is under 50 frames; else the
    // frame (useFrame), the frame range (and the work range without useFrame), and every bar's
    // start and the frame after each row's last bar, bars left out as asked, no value twice in
    // a row.
    void buildMarkerFrames(int frame, bool useFrame, bool skipSelected,
                           const LumiTrackSegmentControl* leaveOut);
    // The row (none: every row counting as selected) emptied and given a fresh pose at the
    // current frame, its members' fragments rebuilt, one undo level: 0. With none and no row
    // selected it says so and changes nothing.
    int resetTracks(LumiTrackControl* row);

    // --- row selection and segment navigation ---
    // Selects the given row, or (extend) the range from the selected rows to it; none clears the
    // row selection. selectObjects makes the rows' nodes the scene selection: 0.
    int selectTrackRows(LumiTrackControl* row, int unused, bool extend, bool selectObjects);
    int selectTrackRowAt(int index);
    // A click on a bar: the bar (or, with extend, a run to it) selected, the current mark kept on
    // a still-selected bar, else given to the row's first selected bar; none clears everything.
    int selectSegment(LumiTrackSegmentControl* bar, bool select, bool extend, bool refreshControls);
    // The selection stepped to the next (previous) bar at least a frame long; past the last
    // such bar everything is cleared: 0.
    int selectNextSegment(LumiTrackControl* row, bool extend);
    int selectPreviousSegment(LumiTrackControl* row, bool extend);

    // --- selection between the scene and the timeline ---
    // The object's element in its track's segment at the current frame (the first or last
    // segment outside them); none without a track, segment or element.
    AnimElementCache* elementCacheOfObject(Object* object) const;
    // The first row whose track refers to the object over all frames, its index out.
    LumiTrackControl* trackRowOfObject(Object* object, int* indexOut) const;
    void addObjectToItsTrack(Object* object, bool regroup);
    // The last of the track's members at the current frame hanging right under its node.
    Object* memberUnderTrackNode(int trackIndex) const;
    LumiTrackControl* trackRowByDisplayName(const std::string& name) const;
    int indexOfRowByDisplayName(const std::string& name) const;
    // The row the selection means and the object it stands for (walkUp: a character's text
    // block, a fragment's object); else the first selected non-camera row (fallBackToRow); else,
    // in set mode, the current set's row.
    LumiTrackControl* trackOfSelectedObject(int* rowOut, Object** objectOut, bool fallBackToRow,
                                            bool walkUp) const;
    LumiTrackSegmentControl* firstCurrentSegmentBar() const;
    // Every track's active flag; the bars of the row (of every row for none).
    void clearTimelineSelection(LumiTrackControl* only);
    // Selects the rows and the bars at the current frame of what the scene selection animates;
    // the first such bar becomes current, else the one that was: 0.
    int syncSelectionToTimeline();
    // The scene selection becomes the members of the selected rows at the current frame (each
    // toggled, last row first), less the given object: 0.
    int selectObjectsOfSelectedRows(Object* except);
    int selectObjectsOfTrack(AnimTrack* track, bool keep, bool includeFirst);
    int currentSetIndex() const { return currentSetIndex_; }
    // The track of the current set: the scene's camera track, when it has one, stands first and
    // belongs to no set.
    int setTrackIndex() const;

    // --- moving and resizing segments ---
    // A movement not yet decided by the bars of a multi-row drag.
    static constexpr int kUndecided = -10000;
    void setMarkerFrames(std::vector<int> frames) { markerFrames_ = std::move(frames); }
    const std::vector<int>& markerFrames() const { return markerFrames_; }
    // The nearest marker closer than a fiftieth of the visible span (the first of equally near
    // ones), else the frame.
    int snapToMarker(int frame) const;
    // Every bar's segment rescaled: start and end times the factor, rounded: 0.
    int scaleSegmentTimes(double factor);
    // Drags: mode 0 none, 1 start edge, 2 end edge, 3 the whole segment (with the selected bars
    // of other rows); edge drags carry other rows only with multiRow. Records where every taking
    // part bar starts from: 0. freeMove (a copy drag, whole segments only) puts the moving bars
    // in free-move mode, blocked until they reach free frames.
    int beginSegmentDrag(int pointerX, LumiTrackSegmentControl* clicked, int mode, bool multiRow,
                         bool freeMove = false);
    // One step: the taking part bars agree on the movement of least magnitude, then apply it;
    // with multiRow, one blocked bar blocks every bar in free-move mode: 0.
    int dragSegments(int pointerX, LumiTrackSegmentControl* clicked, bool multiRow);
    // The start edge to a new frame (explicitStart, or the pointer offset in pixels from the
    // drag start), limited by the segment's end, frame 0 and the previous neighbour, which
    // follows when linked or pushed; scale rescales the row's selected run about its end.
    // agreed: none, kUndecided (the movement is written, nothing changes) or the movement to
    // apply. 0; -1 when no row holds the bar.
    int moveSegmentStart(LumiTrackSegmentControl* bar, int startAt, int endAt, int previousStart,
                         int previousEnd, bool linkedPrevious, bool pushPrevious, int offset,
                         int explicitStart, bool snap, bool scale, int* agreed);
    // The mirror of moveSegmentStart; explicitEnd is the frame after the new end.
    int moveSegmentEnd(LumiTrackSegmentControl* bar, int startAt, int endAt, int nextStart,
                       int nextEnd, bool linkedNext, bool pushNext, int offset, int explicitEnd,
                       bool snap, bool scale, int* agreed);
    // The bar's group (firstBar..lastBar) moved by the pointer offset, blocked by or pushing into
    // its neighbours, or jumping over them into free room: 0; -1 when no row holds the bar.
    int moveSegments(LumiTrackSegmentControl* bar, int startAt, int endAt,
                     LumiTrackSegmentControl* firstBar, int firstIndex,
                     LumiTrackSegmentControl* lastBar, int lastIndex, int offset,
                     bool& linkedPrevious, int previousStart, int previousEnd, bool& linkedNext,
                     int nextStart, int nextEnd, bool snap, int* agreed);
    // The mouse up: the rows that took part put in time order; when a segment moved, the
    // selected rows (or the clicked bar's row) recomputed and the scene re-evaluated: 0.
    int endSegmentDrag(LumiTrackSegmentControl* clicked, bool multiRow);
    // The control panel's typed start and end of the row's current segment.
    int setRowSegmentStart(LumiTrackSegmentControl* bar, int frame);
    int setRowSegmentEnd(LumiTrackSegmentControl* bar, int frameAfterEnd);
    // The movement several bars agree on: the least in magnitude, 0 when none decided.
    static int combineDragAnswers(const std::vector<int>& answers);

    // --- track membership ---
    // Puts the objects into the track at the index (-1: a new "Object Track.1"), each next to
    // the reference (then the object before it), after it or else before it, under the parent
    // the rules decide, taken out of the track that had it first: 0.
    int addObjectsToTrack(int trackIndex, const std::vector<Object*>& objects, Object* reference,
                          bool insertAfter, bool keepParent);
    // The objects from the index to the end of the list get one new track (or one each),
    // recomputed once, then the scene is evaluated: 0.
    int ensureObjectTrack(int firstIndex, int option, bool onePerObject);
    // Every selection-unit object without a track goes into one new track: 0.
    int trackUntrackedObjects();
    // The object joins the segments of the track that refers to it; that row is recomputed.
    int extendTrackOfObject(Object* object);
    // A duplicate next to the object at afterIndex (the last object when there is none).
    int addDuplicateToTrack(Object* duplicate, int sourceIndex, int trackIndex, int afterIndex,
                            bool insertAfter);
    // Tracks of older projects: a null of the track's name as node (the track named with
    // "_AnimTrack"), and elements hanging from the root moved under the node: 0.
    int giveTracksNodes();
    // Older projects in set mode: the scene's groups, last first, lose their transforms; groups 0
    // and 1 become the contents of tracks 0 and 1 (with the objects loose under the root, track
    // 0 also with the children of the other groups, which are deleted), then go.
    void convertSetGroups();
    // After object commands changed the objects: the fragmented ones split again, track by
    // track, and their rows (every track when no row holds them) recomputed; the rows of the
    // others whose track launches its elements by place recomputed too; keeping the timeline
    // selection: 0.
    int recomputeTracksOfObjects(const std::vector<Object*>& objects);

    // --- adjusting at a pose ---
    // Hand moves written into the pose under the time marker of every affected track (objects:
    // only these, transforms one per object); where a transition lies there, one notice when
    // warn. In set mode object moves take capturePosesAtFrame instead. The adjusted tracks are
    // recomputed from their poses and the scene re-evaluated: 0.
    int adjustAtPose(bool camerasMoved, bool objectsMoved, bool allMembers,
                     const std::vector<Object*>* objects,
                     const std::vector<NodeTransform>* transforms, bool warn);
    // Every track's pose at the current frame takes its elements' placements as starts, their
    // tweaks cleared; every track recomputed: 0.
    int capturePosesAtFrame();
    // Whether a hand move of these objects at the current frame is one the animation puts back:
    // each is a member of an object track whose segment there is a transition, which a move never
    // changes (adjustAtPose writes into poses only), so that the next evaluation places it where
    // it stood. False for an empty list and for anything else (a group, a track's own node, an
    // object no track animates, or one shown as fragments, whose pieces move instead).
    bool transitionsPutBack(const std::vector<Object*>& objects) const;
    // Each selected object's pivot to the centre of its render box in its track's segments at
    // the current frame (text-block nulls left out); then every track recomputed: 0.
    int recenterSelectedPivots();
    // The object under the new parent at the start of each of its track's poses, its world
    // placement kept, and each pose adjusted to the new local placements of it and its
    // descendants: 0; -1 when no track animates it.
    int reparentAnimatedObject(DAGNode* newParent, Object* object);
    // The same for several objects at once, in their order: each pose of a track is shown and
    // adjusted once for all the objects it animates, not once per object. The number of objects
    // a track animates (the others are left).
    int reparentAnimatedObjects(DAGNode* newParent, const std::vector<Object*>& objects);

    // --- creating segments on a row ---
    // A segment of the kind over first..last in the row's track (a pose only where no segment
    // lies under first, or inside a transition holding its whole span), with the track's warp,
    // the parent of parentSource and the settings of the source bar's segment; bars made for it
    // and for neighbours the track made: 0, or -1 when refused.
    int insertSegment(LumiTrackControl* row, int kind, int first, int last,
                      LumiTrackSegmentControl* sourceBar, bool select, bool copy,
                      const AnimTrackSegment* parentSource);
    int insertPose(LumiTrackControl* row, int first, int last, int sourceIndex, bool select);
    int insertTransition(LumiTrackControl* row, int first, int last,
                         const AnimTrackSegment* parentSource);
    // A bar dropped as a copy: its segment back on the span the drag started from, a segment of
    // its kind and settings over the span it was dropped on: 0, or -1 when refused.
    int copySegmentToSpan(LumiTrackControl* row, LumiTrackSegmentControl* bar, bool copy);

    // --- conversion to the current animation format ---
    // The row (-1: the first selected) converted after asking when it is an object track of the
    // older model: false only when the user cancelled.
    bool confirmConvertTrack(int rowIndex);
    // Every segment of the track's rows (of every row for none) brought to the current format,
    // then every track recomputed: 0.
    int convertTracks(AnimTrack* track);

    // --- bookkeeping for object commands, undo and set-up ---
    // Every track in scene order, then (withNodes) the node of every track that has one.
    void collectTracksAndNodes(std::vector<SceneMember*>& out, bool withNodes) const;
    // Takes the objects out of every track (a top-level object stays, its descendants go; an
    // object's fragment children go with it); reparent moves each released object whose parent
    // is a top-level object to the root, keeping its world placement: 0.
    int releaseObjectsFromTracks(const std::vector<NameHandle>& handles, int unused, bool reparent);
    // Objects about to be deleted leave every track: its member list and its segments'
    // records; the objects' places stay as they are.
    void dropMembers(const std::vector<NameHandle>& handles);
    // In set mode no track is an orphan: false, nothing changed.
    bool removeOrphanTracks(bool ask);
    // Before the objects (and their descendants) are deleted: with ask, for each object track
    // of the timeline but the excluded row that they would leave without members, "This
    // operation will remove the track" is asked; false at the first No. True without a question
    // when there is no timeline control or in set mode.
    bool confirmTrackRemovals(int excludedRow, const std::vector<NameHandle>& objects, bool ask);
    int removeUnusedElementGroups();
    // Every row deleted (the rows forget their tracks unless deleteTracks, which deletes each
    // track with its node); without a timeline control only deleteTracks does anything.
    void clearTimelineRows(bool deleteTracks);
    // As clearTimelineRows, the scene selection taken by name and put back for what survived.
    void clearTimelineRowsKeepingSelection(bool withTracks);

    // Older projects: every element group a segment uses becomes a null named "Updated " and
    // the group's name (one per group, shared by the segments), parent of the group's members;
    // a per-track track whose segments then differ in their elements becomes per-segment: 0.
    int convertElementGroups();

    // --- placements of characters and fragments in poses ---
    // Every pose of every track places the object with the transform and flags: 0.
    int applyPlacementToAllPoses(Object* object, const NodeTransform& transform, bool asStart,
                                 bool markGroup, bool asTweak, bool resetTweak);
    // In every pose of the object's track holding it: fromFragments, the object takes its first
    // child's tweak; otherwise each fragment child's start follows the object's placement.
    void syncFragmentPlacements(Object* object, bool fromFragments);
    // syncFragmentPlacements for each object that has fragments and shows them.
    void syncFragmentPlacementsOf(const std::vector<Object*>& objects, bool fromFragments);

    // Single-segment presets: pose (settings and action), pose action, transition (sequence,
    // path and action), path action and the fragmentation settings of a segment of either kind.
    enum class SegmentPreset { Pose, PoseAction, Transition, PathAction, Fragmentation };
    // The row's first selected segment's blocks to the preset (nothing for a segment of the
    // wrong kind): 0; -1 without a row or when the file could not be written (with a notice).
    int saveSegmentPreset(LumiTrackControl* row, const std::string& name, SegmentPreset kind);
    int savePosePreset(LumiTrackControl* row, const std::string& name) {
        return saveSegmentPreset(row, name, SegmentPreset::Pose);
    }
    int savePoseActionPreset(LumiTrackControl* row, const std::string& name) {
        return saveSegmentPreset(row, name, SegmentPreset::PoseAction);
    }
    int saveTransitionPreset(LumiTrackControl* row, const std::string& name) {
        return saveSegmentPreset(row, name, SegmentPreset::Transition);
    }
    int savePathActionPreset(LumiTrackControl* row, const std::string& name) {
        return saveSegmentPreset(row, name, SegmentPreset::PathAction);
    }
    int saveFragmentationPreset(LumiTrackControl* row, const std::string& name) {
        return saveSegmentPreset(row, name, SegmentPreset::Fragmentation);
    }
    // Reads the preset into fresh settings and gives them to the row's first selected segment
    // when it is of the preset's kind: 0; -1 without a row or file (fragmentation presets have
    // their own reader); the reader's failing result.
    int applySegmentPreset(LumiTrackControl* row, const std::string& name, SegmentPreset kind);
    int applyPosePreset(LumiTrackControl* row, const std::string& name) {
        return applySegmentPreset(row, name, SegmentPreset::Pose);
    }
    int applyPoseActionPreset(LumiTrackControl* row, const std::string& name) {
        return applySegmentPreset(row, name, SegmentPreset::PoseAction);
    }
    int applyTransitionPreset(LumiTrackControl* row, const std::string& name) {
        return applySegmentPreset(row, name, SegmentPreset::Transition);
    }
    int applyPathActionPreset(LumiTrackControl* row, const std::string& name) {
        return applySegmentPreset(row, name, SegmentPreset::PathAction);
    }
    // The preset's fragmentation settings, with the cap material of the row's first selected
    // segment, to every segment of the row's track (nothing without a selected segment, a file,
    // or when a command fails); rebuild then splits the members at the current frame again and
    // re-evaluates the scene.
    void applyFragmentationPreset(LumiTrackControl* row, const std::string& name, bool rebuild);

    // --- the tracks of a text block's characters ---
    // The track a character build fills: the given index; else (in set mode, or unless
    // ignoreSelectedTrack) the selected object's; else the track of the first character already
    // built; else a new "Object Track.1" (the last track). -1 only when none could be made.
    int trackForTextBlock(int trackIndex, bool ignoreSelectedTrack, Object* firstListed);
    // The first character's placement in each pose of its track, noted before a rebuild: the
    // start matrix about the origin, the start origin, the tweak, and whether start and tweak
    // differ from a character's own placement.
    struct TextPoseRecord {
        Matrix4 start = Matrix4::identity();
        Vector3 startOrigin;
        Matrix4 tweak = Matrix4::identity();
        bool startChanged = false;
        bool tweakChanged = false;
    };
    std::vector<TextPoseRecord> snapshotTextPoses(Object* firstCharacter) const;
    // After the rebuild, pose k of the characters' track gives every character the noted
    // placement about its own origin (carry), or resets it to identity (without carry); in set
    // mode the tweak goes into the start. The track is recomputed and the scene set to the frame
    // again: 0.
    int rebaseTextPoses(const std::vector<Object*>& characters,
                        const std::vector<TextPoseRecord>& poses, bool carry);
    // The element groups holding the block's characters centred again in every segment of the
    // text's track, which is then recomputed: 0.
    int refreshTextGroups(TextBlock* block);

    // The snapshot entries (0 the current camera, i the object i - 1).
    const std::vector<NodeTransform>& transformSnapshot() const { return transformSnapshot_; }

  private:
    int currentWholeFrame() const;
    bool trackAffectedByAdjust(const AnimTrack& track, bool camerasMoved, bool objectsMoved,
                               bool allMembers, const std::vector<Object*>* objects) const;
    // The tracks of the scene and, per object, the first track that refers to it; built once
    // per call of the operations that ask for many objects.
    struct TrackLookup {
        std::vector<AnimTrack*> tracks;
        std::unordered_map<const SceneMember*, int> trackOf;  // index into tracks
        explicit TrackLookup(SceneX& scene);
        AnimTrack* find(Object* object, int* indexOut = nullptr) const;
    };
    struct SoloState {
        bool inForce = false;
        bool anyGhost = false;
    };
    SoloState soloState(const std::vector<AnimTrack*>& tracks) const;
    bool shownInScene(Object* object, const TrackLookup& lookup, const SoloState& solo) const;
    std::vector<AnimTrack*> orderTracks(double frame, const std::vector<AnimTrack*>& tracks,
                                        const TrackLookup& lookup) const;
    void warpPass(const std::vector<AnimTrack*>& order, double frame, const TrackLookup* lookup,
                  int evalMode);
    void bindWarps(AnimTrack& warpTrack, AnimTrack& objectTrack, double frame);
    bool repairRow(LumiTrackControl& row);
    int stepSegmentSelection(LumiTrackControl* row, bool extend, int step);
    LumiTrackControl* rowOfBar(const LumiTrackSegmentControl* bar, int* indexOut) const;
    int scaleSelectedRun(LumiTrackControl& row, bool atStart, int offset, int* agreed);
    int runDragHandler(LumiTrackSegmentControl* bar, int offset, bool multiRow, int* agreed);
    void spreadBlockedMarks();
    void recomputeOneTrack(AnimTrack& track, int segmentIndex,
                           std::unordered_set<const AnimTrack*>& done);
    int sceneTrackIndex(const AnimTrack* track) const;
    LumiTrackControl* rowOfTrack(const AnimTrack* track) const;
    int firstPoseEnd() const;
    // The warp track's first pose fitted to the nearest object track above it: 0, or -1 when
    // there is no fitter, no such track or no first pose.
    int fitFirstWarpPose(AnimTrack& warpTrack);
    double clampToRange(const AnimGlobals& globals, double frame) const;
    void setTrackEvaluationFrame(SceneX& scene, AnimGlobals& globals, double frame);

    SceneSource sceneSource_;
    LumiMultiTrackControl* timelineControl_ = nullptr;
    LumiTrackControl* rowInRepair_ = nullptr;
    bool stepGuardArmed_ = false;
    double stepGuardFrame_ = 0.0;
    // The settings and frame the main scene was last evaluated at. A frame made current without
    // an evaluation (set beforehand, read from a file, put back by undo) is not shown yet, so the
    // next request for it evaluates instead of returning at once.
    const AnimGlobals* shownGlobals_ = nullptr;
    double shownFrame_ = 0.0;
    bool SimulationOn = true;
    bool setMode_ = false;
    bool poseAdjustOption_ = true;
    std::vector<NodeTransform> transformSnapshot_;
    double snapshotFrame_ = -1.0;
    bool sceneChanged_ = true;
    bool keepInRange_ = true;
    int renderQuality_ = 0;
    RenderView* windView_ = nullptr;
    std::pair<int, int> capturedFocus_ = {-1, -1};  // row and bar
    std::vector<std::vector<uint8_t>> capturedSegments_;
    std::vector<std::string> capturedSelection_;
    std::string presetRoot_ = animationPresetRoot();
    // A preset is being placed under an undo level its caller took.
    bool placeUnderCallersLevel_ = false;
    std::vector<int> markerFrames_;
    int currentSetIndex_ = 0;
    int dragAnchor_ = 0;
    int dragMode_ = 0;
};

// Asks through the timeline's question service; without one the last button is the answer.
int askTimelineQuestion(const char* text, const char* const* buttons, int count);
// Reads a track preset into a track, globals and camera of a scratch scene (numbered element
// references make placeholder members there): 0; -1 with the incompatibility notice for a file
// that is not a preset of version 5.0 or older; a failing command's result.
int readTrackPreset(const char* path, AnimTrack& track, AnimGlobals& globals, Camera& camera);

// The parent node of the track's segment at the frame (truncated; in a gap, the last segment
// ending before it): none when the segment has none or it names no member.
SceneMember* segmentParentAt(const AnimTrack& track, double frame);

// The extents a warp deforms within, from the box of what it bends (by its Axis; Spherify takes
// the x and y sides whatever the axis). Another Axis leaves them as they are.
void setWarpExtents(WarpInstance& warp, const Box3& box);
