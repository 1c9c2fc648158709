#pragma once

#include <cstdint>
#include <memory>

#include "core/dyn_array.h"
#include "core/name_handle.h"
#include "core/random_uniform.h"
#include "objects/profile.h"

class FilePath;
struct ProfileMFrames;

// How a frame-switched profile steps through its list; the numbers and names are those of files.
enum CycleOption : int32_t {
    kCyclePlayOnce = 1,
    kCyclePlayThenHold = 2,
    kCycleLoop = 3,
    kCyclePingPong = 4,
    kCycleRandomize = 5,
    kCycleReversePlayOnce = 6,
    kCycleReversePlayThenHold = 7,
    kCycleReverseLoop = 8,
};

// "PLAY_ONCE" ... "REVERSE_LOOP" for 1 to 8, null otherwise.
const char* cycleOptionName(int32_t option);
// The option of that name; an unknown name gives LOOP.
int32_t cycleOptionFromName(const char* name);

// The largest frame count a scene may have (over nine hours at 30 frames a second): frame
// arithmetic stays far inside int32, and drawing the random order up to the last frame stays
// quick.
inline constexpr int32_t kMaxProfileFrameCount = 1'000'000;

// The profile frame, shared by every frame-switched profile (0 at start).
int32_t profileFrame();
// Sets the profile frame (when frame >= 0; a frame above the current scene's frame count becomes
// that count), then re-wires every frame-switched profile of the current scene, also for a
// negative frame.
void setProfileFrame(int32_t frame);
// The frame count that scenes start with and that the track manager sets (30 at start).
int32_t profileFrameCount();
// Sets the frame count of the current scene and the one new scenes start with, clamping the
// profile frame to it: 0, or -1 for a count outside 0..kMaxProfileFrameCount (nothing changes).
int setProfileFrameCount(int32_t n);
// The frame count of the scene: the one its frame-switched profiles read or were given, else the
// count new scenes start with.
int32_t sceneProfileFrameCount(const Scene* scene);

// A profile with no outline of its own: it lists other profiles by name and, at the profile
// frame, behaves as whichever of them is current. Its seven ports forward to the same-named
// ports of the current profile.
//
// Each scene keeps its own frame count, which the frame-switched profiles of the scene share and
// read from and write to files, so that reading an undo step or the clipboard leaves the other
// scenes' counts alone.
class ProfileM : public Profile {
  public:
    // A port that forwards every request and read to the same-named port of the current profile,
    // its target. The target is found again by member name and port name on every use, so a
    // deleted profile is never reached through a stale pointer.
    class SwitchPort : public OutputPort {
      public:
        SwitchPort(const char* name, SceneMember* owner) : OutputPort(name, owner), name_(name) {}
        bool compute(Settings*) override { return false; }
        void* outputPointer() override { return nullptr; }
        void releaseOutput() override {}
        // The target's answer (true without one); also false when the target produced output
        // after this port last handed one on, so that consumers that compare stamps with this
        // port notice the target's change.
        bool isUpToDate() override;
        bool hasUnconnectedInput() override;
        // Kept as any port keeps it, and passed to the target.
        void setSettings(const Settings* request) override;
        // Passed to the target; the target's output (none without one).
        void* evaluate(const Settings* request) override;
        void* getOutput() override;

        // Makes the same-named port of the profile (none clears it) the target; when that changes
        // the held request goes to the new target and this port gets a fresh stamp.
        void retarget(SceneMember* profile);
        // The live target, or none.
        OutputPort* target();

      private:
        // The stamp of a port that hands the target's output on must not be older than it.
        void followStamp(OutputPort* target);

        const char* name_;  // a static port name
        NameHandle targetMember_;
        // Only compared with the port found by name, never followed.
        const OutputPort* lastTarget_ = nullptr;
    };

    // An empty list, start frame 0, change counter 1, LOOP, seed 1, shown before the start.
    ProfileM(Scene* scene, const char* name);
    // The merge copy: settings of the source and its list, with the listed profiles brought into
    // the scene by mode.
    ProfileM(Scene* scene, const ProfileM& source, MergeMode mode);
    ~ProfileM() override;
    static ProfileM* cloneNamed(Scene* scene, const char* newName, const ProfileM& source);
    static ProfileM* copyFrom(Scene* scene, const ProfileM& source, MergeMode mode);
    // Settings and last index of the other profile; its listed profiles are copied into (or
    // assigned to the same-named ones of) this profile's scene and listed.
    ProfileM& assignFrom(const ProfileM& other);

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override { return profileMTable(); }
    const char* className() const override { return "ProfileM"; }
    // This profile and every listed profile that resolves.
    void markWithDependencies() override;
    // Points the switch ports at the current profile's ports.
    void connectPorts() override;

    // --- services, through the current profile ---
    uint64_t outlineStamp() override;
    bool updateAutoHandles() override;
    InputProfile2* outline() override;
    ProfileGeometry* flattened(bool applyPointModification, bool applyMirror, bool orientUpward,
                               double tolerance, double shadingAngle,
                               uint64_t* stamp = nullptr) override;
    ProfileGeometry* flattenedFixed(bool applyPointModification, bool applyMirror, int stepCount,
                                    double shadingAngle, bool keepJointPoints,
                                    uint64_t* stamp = nullptr) override;
    // The current profile's bounds; four zeros without one.
    void bounds(ProfileBounds& out) override;
    // The output of this profile's own switch port of that quality.
    ProfileGeometry* flattenedProfile(int quality) override;

    // --- settings ---
    int32_t startFrame() const { return startFrame_; }
    // 0, or -1 when v < 0 or v >= the scene's frame count (nothing changes then).
    int setStartFrame(int32_t v);
    int32_t changeCounter() const { return changeCounter_; }
    void setChangeCounter(int32_t v);
    int32_t cycleOption() const { return cycleOption_; }
    void setCycleOption(int32_t v) { cycleOption_ = v; }
    int32_t randomSeed() const { return randomSeed_; }
    void setRandomSeed(int32_t v);
    int32_t showBeforeStart() const { return showBeforeStart_; }
    void setShowBeforeStart(int32_t v) { showBeforeStart_ = v; }

    // --- the list ---
    int listCount() const { return list_.count(); }
    // The name listed at i as written ("" outside the list).
    const char* listedName(int i) const;
    void appendProfile(SceneMember* member);
    // The name is interned in the scene's member names.
    void appendProfileName(const char* name);
    void clearList();
    // The member listed at i, or none when i is outside the list or the name resolves to nothing.
    SceneMember* profileNameAt(int i) const;

    // The list index current at the profile frame, or -1.
    int currentIndex();
    // The profile listed at the current index, or none. Entering a new index sends that profile
    // the outline-changed notice.
    Profile* currentProfile();
    // The path of the current profile when it is an artwork profile; none otherwise.
    const FilePath* currentFilename();
    void setCurrentFilename(const char* path);

    SwitchPort* switchPort(const char* name) const;
    // The scene's frame count as this profile sees it.
    int32_t frameCount() const;

  private:
    static NameTable& profileMTable();
    void registerCommands();
    void createSwitchPorts();
    void copySettings(const ProfileM& source);
    // The listed member if it may serve as the current profile: any profile but a frame-switched
    // one (which could list this one back).
    Profile* usableAt(int i) const;
    // Brings the source's listed member into this profile's scene, as copyFrom and assignFrom
    // do, and lists it.
    void listCopyOf(const ProfileM& source, int i, MergeMode mode, bool ownScene);
    // The list index the random order holds for the frame, or -1 past its end.
    int randomEntry(int32_t frame);
    void emptyRandomOrder();
    void setSceneFrameCount(int32_t n);

    static int readStartFrame(CommandIO* io, CommandEnabler* self);
    static int readTotalFrames(CommandIO* io, CommandEnabler* self);
    static int readChangeCounter(CommandIO* io, CommandEnabler* self);
    static int readCycleOption(CommandIO* io, CommandEnabler* self);
    static int readRandomSeed(CommandIO* io, CommandEnabler* self);
    static int readShowBeforeStart(CommandIO* io, CommandEnabler* self);
    static int readProfileName(CommandIO* io, CommandEnabler* self);
    static int readEnd(CommandIO* io, CommandEnabler* self);

    DynArray<NameHandle> list_{0, 10};
    // The random order is kept as its draws: draw j fills frames j * c .. j * c + c - 1. Draws are
    // made only as far as a frame asks, so a large frame count or change counter costs nothing
    // until it is used.
    DynArray<int32_t> randomDraws_{0, 64};
    RandomSequence randomSequence_;
    int32_t showBeforeStart_ = 1;
    int32_t startFrame_ = 0;
    int32_t changeCounter_ = 1;
    int32_t cycleOption_ = kCycleLoop;
    int32_t randomSeed_ = 1;
    int32_t lastIndex_ = -1;
    std::shared_ptr<ProfileMFrames> frames_;  // the scene's frame count
    std::unique_ptr<SwitchPort> ports_[7];
};
