#pragma once

#include <cstddef>
#include <cstdint>

#include "scene/anim_globals_interface.h"
#include "scene/merge_mode.h"
#include "scene/scene_member.h"

class MemberClassRegistry;

// The animation settings every scene holds once (member kind 11, class "AnimGlobals"): the frame
// range, the work and visible ranges of the timeline, the current frame, the frame rate, whether
// times show as frame numbers or as timecode, and the motion-blur settings. It also turns frames
// into timecode text and typed times back into frames.
//
// `changed` is set by every setter and keyword; while it is clear the scene writes no globals
// block and member copying leaves another scene's globals alone.
class AnimGlobals : public SceneMember, public AnimGlobalsInterface {
  public:
    AnimGlobals(Scene* scene, const char* name);
    // Under a new name with every setting of other, `changed` included.
    AnimGlobals(Scene* scene, const char* name, const AnimGlobals& other);
    // Into another scene by merge mode, with every setting of other.
    AnimGlobals(Scene* scene, const AnimGlobals& other, MergeMode mode);
    static AnimGlobals* cloneNamed(Scene* scene, const char* newName, const AnimGlobals& other);
    static AnimGlobals* copyFrom(Scene* scene, const AnimGlobals& other, MergeMode mode);

    // Every setting and `changed`.
    AnimGlobals& operator=(const AnimGlobals& other);
    void assignFrom(const AnimGlobals& other) { *this = other; }

    // Nine lines; the motion-blur pair is carried by the project file instead.
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override { return globalsTable(); }
    const char* className() const override { return "AnimGlobals"; }
    int32_t typeId() const override { return kMemberAnimGlobals; }
    void markWithDependencies() override { setMarked(1); }

    int frameStart() const { return frameStart_; }
    int frameEnd() const { return frameEnd_; }
    double currFrame() const { return currFrame_; }
    int workFrameStart() const { return workFrameStart_; }
    int workFrameEnd() const { return workFrameEnd_; }
    // The last frame of the work area as it is played and rendered: a stored end not above the
    // work start (a new scene's 0 to 0) stands for the frame end, as the setter makes it.
    int workAreaEnd() const { return workAreaEndOf(workFrameStart_, workFrameEnd_, frameEnd_); }
    static int workAreaEndOf(int workStart, int workEnd, int frameEnd) {
        return workEnd <= workStart ? frameEnd : workEnd;
    }
    int visibleFrameStart() const { return visibleFrameStart_; }
    int visibleFrameEnd() const { return visibleFrameEnd_; }
    float framesPerSecond() const { return framesPerSecond_; }
    bool displayAsFrames() const { return displayAsFrames_ != 0; }
    int motionBlurPasses() const { return motionBlurPasses_; }
    double motionBlurShutter() const { return motionBlurShutter_; }
    bool isChanged() const override { return changed_ != 0; }

    // Each setter sets `changed` and returns 0. The work start follows the frame start when they
    // were equal.
    int setFrameStart(int v);
    int setFrameEnd(int v);
    int setCurrFrame(double v);
    int setWorkFrameStart(int v);
    // A work end not above the work start takes the frame end instead.
    int setWorkFrameEnd(int v);
    // The work end as a saved block holds it, without the rule above.
    void restoreWorkFrameEnd(int v);
    int setVisibleFrameStart(int v);
    int setVisibleFrameEnd(int v);
    // A rate that is not a positive finite float is refused (-1), the old rate kept: every time
    // conversion divides by it.
    int setFramesPerSecond(float v);
    int setDisplayAsFrames(bool v);
    int setMotionBlurPasses(int v);
    int setMotionBlurShutter(double v);
    // The only way to clear `changed`.
    void setChanged(bool v) { changed_ = v ? 1 : 0; }

    // "H:MM:SS:FF" when full or when there are hours, else "MM:SS:FF", else "SS:FF"; cut to fit
    // outSize bytes. 0.
    int formatTimecode(int frame, char* out, size_t outSize, bool full) const;
    // The frame nearest to seconds at the frame rate, formatted as above.
    int formatSeconds(double seconds, char* out, size_t outSize, bool full) const;
    // The frame of a typed time: digit runs are the frames, seconds, minutes and hours fields
    // from the right; without ':' the digits are grouped as ...:SS:FF. Any text is accepted;
    // results beyond the int range are clamped to it.
    int parseTimecode(const char* text) const;
    double parseTimecodeSeconds(const char* text) const;

  private:
    static NameTable& globalsTable();
    void registerGlobalsCommands();
    void copySettings(const AnimGlobals& other);

    int frameStart_ = 0;
    int frameEnd_ = 300;
    double currFrame_ = 0.0;
    int workFrameStart_ = 0;
    int workFrameEnd_ = 0;
    int visibleFrameStart_ = 0;
    int visibleFrameEnd_ = 300;
    float framesPerSecond_ = 30.0f;
    uint8_t displayAsFrames_ = 0;
    int motionBlurPasses_ = 1;
    double motionBlurShutter_ = 180.0;
    uint8_t changed_ = 0;
};

// Registers "AnimGlobals" with the scene's member factory (so every scene made afterwards holds
// real globals), its cloning and merging, and the scene hook that asks whether the globals are to
// be written or copied. Copying into existing globals takes place only while the source's
// `changed` is set.
void registerAnimGlobalsClass(MemberClassRegistry& registry);
// The same on the process-wide registry.
void registerAnimGlobalsClass();
