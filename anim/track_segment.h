#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "anim/sim_records.h"
#include "core/command_enabler.h"
#include "core/matrix4.h"
#include "core/name_handle.h"
#include "core/vector3.h"
#include "scene/node_transform.h"

class AnimElementCache;
class AnimGroup;
class Camera;
class Light;
class Object;
class SceneMember;
class SceneX;
class AnimTrack;

// The base of the two segment kinds of a track (a pose, where the elements stand, and a
// transition, where they move): the frame span, the label, the parent attachment, the
// fragmentation settings, the element caches and the element groups, the common part of both
// saved blocks and the operations through which tracks work on segments of either kind.
class AnimTrackSegment : public CommandEnabler {
  public:
    static constexpr int kDescriptionMax = 255;

    // trackType is the owning track's (0 object, 1 camera, 2 light, 3 warp); 0 without a track.
    AnimTrackSegment(SceneX* scene, AnimTrack* track, int32_t trackType);
    AnimTrackSegment(const AnimTrackSegment&) = delete;
    AnimTrackSegment& operator=(const AnimTrackSegment&) = delete;
    ~AnimTrackSegment() override;

    // --- the segment operations, in slot order ---
    // The common lines and blocks; kinds write theirs after these.
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override = 0;
    const char* className() const override { return "AnimTrackSegment"; }
    // A full copy (no animVersion) appended to this newly built segment.
    virtual AnimTrackSegment& copyFrom(const AnimTrackSegment& other);
    // Settings of a track copied onto another track; the track nodes stand for the two tracks.
    virtual void copySettingsFrom(const SceneMember* sourceTrackNode,
                                  const SceneMember* targetTrackNode,
                                  const AnimTrackSegment& source,
                                  const std::vector<SceneMember*>& oldMembers,
                                  const std::vector<SceneMember*>& newMembers,
                                  SceneMember* forcedParent);
    virtual void matchElementCachesWith(const AnimTrackSegment& other);
    virtual int isTransition() const = 0;
    virtual void setWarp(const WarpInstance& warp) = 0;
    // 0, or -1 when the index is outside the element list.
    virtual int setElementParent(int index, SceneMember* parent);
    virtual void addObjectElements(const std::vector<Object*>& objects) = 0;
    virtual void addCameraElements(const std::vector<Camera*>& cameras) = 0;
    virtual void addLightElements(const std::vector<Light*>& lights) = 0;
    virtual WarpInstance* warp() = 0;
    // index: this segment's place in the track's list; single: only this segment recomputes.
    virtual int recompute(std::span<AnimTrackSegment* const> segments, int index, int single) = 0;
    virtual int assignFrom(int mode, const AnimTrackSegment& other) = 0;
    virtual int copyContentsFrom(const AnimTrackSegment& other) = 0;
    virtual void storeTransforms(double frame, const std::vector<Object*>& objects,
                                 const std::vector<NodeTransform>* transforms, bool asTweak);
    virtual bool hasTweaks() const;
    // The elements' current placements become their starts and their tweaks are cleared (an
    // object moved at a pose in set mode); a pose that lays its elements out takes the moves.
    virtual void captureStartsAt(double frame);
    virtual void evaluate(double frame, bool startOnly, bool withTweaks) = 0;
    // A readable dump of the segment's objects.
    virtual void debugPrint(std::string& sink);

    // --- base operations ---
    void reset();
    void setDescription(const char* text);
    const char* description() const { return description_.c_str(); }
    void setParent(const NameHandle* node, const Matrix4& matrix, bool flag);
    void copyParentFrom(const AnimTrackSegment& other);
    // Brings a segment of an old file up to version 5.0.
    void upgradeAnimVersion();

    SceneX* scene() const { return scene_; }
    AnimTrack* track() const { return track_; }
    int32_t trackType() const { return trackType_; }
    int32_t startFrame() const { return startFrame_; }
    int32_t length() const { return length_; }
    int32_t endFrame() const { return startFrame_ + length_ - 1; }
    void setStartFrame(int32_t frame) { startFrame_ = frame; }
    void setLength(int32_t frames) { length_ = frames; }
    // A file's block opens this new segment. Its length follows the frames read so far (its first
    // frame alone until the block gives an end), so that a read the end marker stops inside the
    // block keeps a segment that saves and reads back.
    void beginBlockRead();
    bool isDirty() const { return dirty_ != 0; }
    void setDirty(bool on) { dirty_ = on ? 1 : 0; }
    bool isSelected() const { return selected_ != 0; }
    void setSelected(bool on) { selected_ = on ? 1 : 0; }
    bool isMarked() const { return marked_ != 0; }
    void setMarked(bool on) { marked_ = on ? 1 : 0; }
    const NameHandle& parentNode() const { return parentNode_; }
    const Matrix4& parentMatrix() const { return parentMatrix_; }
    bool parentFlag() const { return parentFlag_ != 0; }
    FragmentationParams& fragmentation() { return fragmentation_; }
    const FragmentationParams& fragmentation() const { return fragmentation_; }
    int animVersionMajor() const { return versionMajor_; }
    int animVersionMinor() const { return versionMinor_; }
    // Sets the version; it is then written as "major.minor".
    void setAnimVersion(int major, int minor);
    // The text the animVersion line writes.
    std::string animVersionText() const;

    std::vector<std::unique_ptr<AnimGroup>>& groups() { return groups_; }
    const std::vector<std::unique_ptr<AnimGroup>>& groups() const { return groups_; }
    std::vector<std::unique_ptr<AnimElementCache>>& elementCaches() { return elementCaches_; }
    const std::vector<std::unique_ptr<AnimElementCache>>& elementCaches() const {
        return elementCaches_;
    }
    int elementCount() const { return static_cast<int>(elementCaches_.size()); }
    // A new empty cache with this segment's scene and version.
    std::unique_ptr<AnimElementCache> newElementCache() const;

    // Parses an animVersion text "major[.minor]": false for text without a leading number.
    static bool parseAnimVersion(const char* text, int* major, int* minor, std::string* kept);

    // --- element lists (segment_element_lists.cpp) ---
    // Building: each replaces the list when given a non-empty list; the kinds' add*Elements use
    // them.
    void buildObjectElements(const std::vector<Object*>& objects);
    void buildCameraElements(const std::vector<Camera*>& cameras);
    void buildLightElements(const std::vector<Light*>& lights);
    AnimElementCache* addEmptyElement();
    // Finds or creates the object's element next to the anchor's: its index.
    int addElementCacheFor(Object* object, Object* anchor, bool after, bool copyTweak);
    void rebuildChildElements(Object* object);
    void copyElementsAndGroupsFrom(const AnimTrackSegment& other);
    // A preset segment's element data laid over this segment's own elements: those of the
    // objects that stand alone, and every camera and light element, take the preset's caches in
    // order, its last cache serving every further one. Each keeps what it is (its object, start,
    // tweak pivot, text level and grouping); a preset without caches changes nothing.
    void takePresetElementsFrom(const AnimTrackSegment& preset);

    // Finding; each gives the item or none and its index (-1 when absent) when asked.
    static AnimElementCache* findElementCache(
        const std::vector<std::unique_ptr<AnimElementCache>>& list, const Object* object,
        int* index);
    static AnimElementCache* findElementCacheByGroup(
        const std::vector<std::unique_ptr<AnimElementCache>>& list, const SceneMember* node,
        int* index);
    static AnimGroup* findGroupContaining(const std::vector<std::unique_ptr<AnimGroup>>& list,
                                          const Object* object, int* index);
    static AnimGroup* findGroupByNode(const std::vector<std::unique_ptr<AnimGroup>>& list,
                                      const SceneMember* node, int* index);
    // Where a new object joins the track: the anchor object (or none), with the parent in/out.
    Object* anchorForObject(Object* object, SceneMember** parent, bool useFirst) const;
    void fragmentedElementObjects(std::vector<Object*>& out) const;
    // The elements that launch alone; the others have their cached matrices dropped.
    void activeElements(std::vector<AnimElementCache*>& out) const;
    // For a segment read in index mode: the objects reordered after the element names.
    void orderByElementIndices(std::vector<Object*>& out,
                               const std::vector<Object*>& objects) const;

    // Editing.
    void removeElements(const std::vector<Object*>& objects);
    void moveElement(int from, int to);
    void moveElementTo(const Object* object, int index);
    void setElementAnimated(const Object* object, bool on);
    void setAllInherited();
    static void setAnimateFragmentsBy(Object* object,
                                      const std::vector<AnimTrackSegment*>& segments);
    void captureStartTransforms();
    void setElementStart(Object* object);
    void setElementStartOrigin(const Object* object, const Vector3& origin,
                               const std::vector<NameHandle>& children);
    void restartElements(const std::vector<Object*>& objects);
    void placeAtStart();
    void clearTweaks();
    void adoptAnimationFrom(const AnimTrackSegment& other);
    // Puts every element's object under its recorded parent (the root when it has none).
    void relinkElementParents();
    // The object's element takes the group type the object carries; nothing without an element.
    void takeElementGroupType(const Object* object);
    // Every element object drops its pending updates and re-wires its ports and pushes its
    // settings, without new dirty bits; recomputes start with it.
    void refreshElementObjects();
    // Marks every element object and the members it uses for a partial write.
    void markElementObjects();

    // Animation-path samples.
    void resetElementMatrices();
    // One frame of path samples; false when cancelled (elements' samples then emptied).
    bool sampleElementPositions(double frame, const std::vector<uint8_t>& sampleMask,
                                const std::vector<uint8_t>& resetMask, bool keep);
    bool hasSamples(int index) const;

  protected:
    // Called when the segment's block has been read whole, before it leaves the read stack: a
    // kind brings values older files stored in an older form to the current one.
    virtual void finishRead() {}
    // Registers the base keywords in the kind's table; kinds call it from their own registration
    // and may then replace "begin" with a handler that tries openBaseBlock first.
    void registerSegmentCommands();
    // For a kind's "begin" handler: opens the base's nested classes. 0 when opened, 1 when the
    // class is not one of the base's (the kind opens its own), -1 on failure.
    int openBaseBlock(CommandIO* io, const char* blockClass);
    // Discards groups (last to first) and element caches (last to first).
    void clearElements();
    // Copies of other's groups and caches appended; full copies of the caches.
    void appendCopiesOf(const AnimTrackSegment& other);

  private:
    static int readAnimVersion(CommandIO* io, CommandEnabler* self);
    static int readFrameStart(CommandIO* io, CommandEnabler* self);
    static int readFrameEnd(CommandIO* io, CommandEnabler* self);
    static int readParentNode(CommandIO* io, CommandEnabler* self);
    static int readParentMatrix(CommandIO* io, CommandEnabler* self);
    static int readAnimateTextBy(CommandIO* io, CommandEnabler* self);
    static int readDescription(CommandIO* io, CommandEnabler* self);
    static int readBegin(CommandIO* io, CommandEnabler* self);
    static int readEnd(CommandIO* io, CommandEnabler* self);
    // Sets the length from a frameEnd read in the block when it follows the start read so far.
    void applyPendingEnd();

    uint8_t dirty_ = 0;
    SceneX* scene_;
    AnimTrack* track_;
    int32_t startFrame_ = 0;
    int32_t length_ = 0;
    int32_t trackType_;
    std::string description_;
    NameHandle parentNode_;
    Matrix4 parentMatrix_ = Matrix4::zero();
    uint8_t parentFlag_ = 1;
    FragmentationParams fragmentation_;
    std::vector<std::unique_ptr<AnimGroup>> groups_;
    std::vector<std::unique_ptr<AnimElementCache>> elementCaches_;
    uint8_t selected_ = 0;
    uint8_t marked_ = 0;
    int versionMajor_ = 5;
    int versionMinor_ = 0;
    // The version text as read ("4.2", "5.10"), written back unchanged; empty after setAnimVersion.
    std::string versionText_;
    // A frameEnd read in the block, applied at its end so that the order of the lines does not
    // matter.
    bool endPending_ = false;
    int32_t pendingEnd_ = 0;
    // A new segment whose block has not given its end yet: it covers its first frame meanwhile.
    bool endMissing_ = false;
};
