/*
 * Stores a scene's animation settings, reads and writes them as keyword lines, and converts
 * between frame numbers and timecode text. A reading handler casts the stream's object to
 * AnimGlobals and stores through its setters, so loading a block also raises the change flag. That
 * flag travels with the settings when they are copied, and the assign hook registered at the
 * bottom tests it before one scene's settings overwrite another's. The timecode conversions divide
 * or multiply by the frame rate, whose setter therefore refuses values that are not positive and
 * finite.
 */
#include "anim/anim_globals.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/command_io.h"
#include "scene/member_class_registry.h"

namespace anim_globals_detail {

// Truncation toward zero into an int; values outside the int range (or not finite) are clamped,
// so no conversion is ever undefined.
int truncToInt(double v) {
    // NaN is the one value unequal to itself. It has to be caught first, because both range tests
    // below are false for it and the cast would be undefined.
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// A frame keyword's double, truncated; a number outside the int range fails.
int readFrame(CommandIO* io, int* out) {
    double v = 0.0;
    if (io->readDouble(&v) != 0) return -1;
    // The bounds lie one outside the int range because truncation pulls fractions toward zero:
    // 2147483647.5 still becomes INT_MAX and is accepted, while 2147483648.0 is refused.
    if (v <= static_cast<double>(INT_MIN) - 1.0 || v >= static_cast<double>(INT_MAX) + 1.0)
        return -1;
    *out = static_cast<int>(v);
    return 0;
}

// The cast is unchecked. It holds because these handlers are registered by AnimGlobals itself, so
// the object they receive is one.
AnimGlobals* globals(CommandEnabler* self) {
    return static_cast<AnimGlobals*>(self);
}

// The generated keyword handlers for the int frame fields.
template <int (AnimGlobals::*Set)(int)>
int readFrameInto(CommandIO* io, CommandEnabler* self) {
    int v = 0;
    // A failed read returns before the setter runs, so the field and the change flag keep their
    // state.
    if (readFrame(io, &v) != 0) return -1;
    (globals(self)->*Set)(v);
    return 0;
}

// The work end is restored as written: the setter's "not above the start takes the frame end"
// rule would turn the default work end 0 into the frame end on every reload.
int readWorkFrameEnd(CommandIO* io, CommandEnabler* self) {
    int v = 0;
    if (readFrame(io, &v) != 0) return -1;
    globals(self)->restoreWorkFrameEnd(v);
    return 0;
}

// The current frame keeps its fraction, unlike the other frame fields, which go through readFrame
// and are truncated.
int readCurrFrame(CommandIO* io, CommandEnabler* self) {
    double v = 0.0;
    if (io->readDouble(&v) != 0) return -1;
    globals(self)->setCurrFrame(v);
    return 0;
}

int readFramesPerSecond(CommandIO* io, CommandEnabler* self) {
    double v = 0.0;
    if (io->readDouble(&v) != 0) return -1;
    // The setter's result is passed on here, so a line such as "framesPerSecond 0" fails the read
    // and leaves the old rate in place.
    return globals(self)->setFramesPerSecond(static_cast<float>(v));
}

int readDisplayAsFrames(CommandIO* io, CommandEnabler* self) {
    int v = 0;
    if (io->readOnOff(&v) != 0) return -1;
    globals(self)->setDisplayAsFrames(v != 0);
    return 0;
}

int readMotionBlurPasses(CommandIO* io, CommandEnabler* self) {
    int v = 0;
    if (io->readOnOff(&v) != 0) return -1;
    globals(self)->setMotionBlurPasses(v);
    return 0;
}

int readMotionBlurShutter(CommandIO* io, CommandEnabler* self) {
    double v = 0.0;
    if (io->readDouble(&v) != 0) return -1;
    globals(self)->setMotionBlurShutter(v);
    return 0;
}

int readGlobalsEnd(CommandIO* io, CommandEnabler* self) {
    char token[256];
    if (io->readToken(token, sizeof token) != 0) return -1;
    // A block closed under another class name fails before popObject, so the object is not popped
    // on a mismatch.
    if (std::string(token) != self->className()) return -1;
    io->popObject();
    return 0;
}

// The merge mode has no influence: the settings are replaced as a whole, change flag included.
void assignGlobals(AnimGlobals& to, const AnimGlobals& from, MergeMode /*mode*/) {
    to = from;
}

// Longest digit run that is read as a field; a longer run reads as its value capped here, which
// already lies far outside any frame number.
constexpr int kMaxFieldDigits = 18;

}  // namespace anim_globals_detail

AnimGlobals::AnimGlobals(Scene* scene, const char* name)
    : SceneMember(scene, kMemberAnimGlobals, name) {
    registerGlobalsCommands();
}

// The base part is built afresh under the new name; what comes from other is the settings alone.
AnimGlobals::AnimGlobals(Scene* scene, const char* name, const AnimGlobals& other)
    : SceneMember(scene, kMemberAnimGlobals, name) {
    registerGlobalsCommands();
    copySettings(other);
}

// The merge mode goes to the base class, which receives other as well. The settings are copied in
// full whatever the mode.
AnimGlobals::AnimGlobals(Scene* scene, const AnimGlobals& other, MergeMode mode)
    : SceneMember(scene, kMemberAnimGlobals, other, mode) {
    registerGlobalsCommands();
    copySettings(other);
}

AnimGlobals* AnimGlobals::cloneNamed(Scene* scene, const char* newName, const AnimGlobals& other) {
    return new AnimGlobals(scene, newName, other);
}

AnimGlobals* AnimGlobals::copyFrom(Scene* scene, const AnimGlobals& other, MergeMode mode) {
    return new AnimGlobals(scene, other, mode);
}

// SceneMember's own part is not assigned, so the target keeps its name and its place in its scene.
AnimGlobals& AnimGlobals::operator=(const AnimGlobals& other) {
    if (this != &other) copySettings(other);
    return *this;
}

// Both copying constructors and the assignment end here, so a new setting has to be added to this
// list or copies lose it. Fields are written directly because the setters have side effects:
// setFrameStart can move the work start, setWorkFrameEnd can replace its value, and both would
// raise the flag even for a copy of unchanged settings.
void AnimGlobals::copySettings(const AnimGlobals& other) {
    frameStart_ = other.frameStart_;
    frameEnd_ = other.frameEnd_;
    currFrame_ = other.currFrame_;
    workFrameStart_ = other.workFrameStart_;
    workFrameEnd_ = other.workFrameEnd_;
    visibleFrameStart_ = other.visibleFrameStart_;
    visibleFrameEnd_ = other.visibleFrameEnd_;
    framesPerSecond_ = other.framesPerSecond_;
    displayAsFrames_ = other.displayAsFrames_;
    motionBlurPasses_ = other.motionBlurPasses_;
    motionBlurShutter_ = other.motionBlurShutter_;
    changed_ = other.changed_;
}

// One table serves all instances. As a function-local static it is built on first use, so it does
// not depend on the initialization order of other source files.
NameTable& AnimGlobals::globalsTable() {
    static NameTable table(4096);
    return table;
}

// The keywords must match the spelling used in writeCommands, or saved blocks stop loading.
void AnimGlobals::registerGlobalsCommands() {
    using namespace anim_globals_detail;
    // No "name": the globals are found by kind, never by name.
    registerCommand("frameStart", readFrameInto<&AnimGlobals::setFrameStart>);
    registerCommand("frameEnd", readFrameInto<&AnimGlobals::setFrameEnd>);
    registerCommand("currFrame", readCurrFrame);
    registerCommand("workFrameStart", readFrameInto<&AnimGlobals::setWorkFrameStart>);
    registerCommand("workFrameEnd", readWorkFrameEnd);
    registerCommand("visibleFrameStart", readFrameInto<&AnimGlobals::setVisibleFrameStart>);
    registerCommand("visibleFrameEnd", readFrameInto<&AnimGlobals::setVisibleFrameEnd>);
    registerCommand("framesPerSecond", readFramesPerSecond);
    registerCommand("displayAsFrames", readDisplayAsFrames);
    // The motion-blur pair is understood on reading although writeCommands does not write it.
    registerCommand("motionBlurPasses", readMotionBlurPasses);
    registerCommand("motionBlurShutter", readMotionBlurShutter);
    registerCommand("end", readGlobalsEnd);
}

// Whole frames are printed with a fraction, such as "frameStart 10.000000", which readFrame takes
// back as a double and truncates. The order of lines matters: frameStart must precede
// workFrameStart. Reloading a start of 10 with a work start of 0 into default settings first moves
// both to 10, because they were equal, and the later workFrameStart line then restores the 0.
int AnimGlobals::writeCommands(CommandIO* io) {
    io->printLine("frameStart %f\n", static_cast<double>(frameStart_));
    io->printLine("frameEnd %f\n", static_cast<double>(frameEnd_));
    io->printLine("currFrame %f\n", currFrame_);
    io->printLine("workFrameStart %f\n", static_cast<double>(workFrameStart_));
    io->printLine("workFrameEnd %f\n", static_cast<double>(workFrameEnd_));
    io->printLine("visibleFrameStart %f\n", static_cast<double>(visibleFrameStart_));
    io->printLine("visibleFrameEnd %f\n", static_cast<double>(visibleFrameEnd_));
    io->printLine("framesPerSecond %f\n", static_cast<double>(framesPerSecond_));
    io->printLine("displayAsFrames %d\n", displayAsFrames_ != 0 ? 1 : 0);
    return 0;
}

int AnimGlobals::setFrameStart(int v) {
    // The comparison needs the old frame start, so it comes before the assignment. With both at 0,
    // setting 10 moves both to 10; a work start of 5 would stay at 5.
    if (workFrameStart_ == frameStart_) workFrameStart_ = v;
    frameStart_ = v;
    changed_ = 1;
    return 0;
}

int AnimGlobals::setFrameEnd(int v) {
    frameEnd_ = v;
    changed_ = 1;
    return 0;
}

int AnimGlobals::setCurrFrame(double v) {
    currFrame_ = v;
    changed_ = 1;
    return 0;
}

int AnimGlobals::setWorkFrameStart(int v) {
    workFrameStart_ = v;
    changed_ = 1;
    return 0;
}

int AnimGlobals::setWorkFrameEnd(int v) {
    // With a work start of 0 and a frame end of 300, setting 0 stores 300 and setting 120 stores
    // 120. The rule uses the values of this moment: a later change of the work start or the frame
    // end does not adjust the stored number.
    workFrameEnd_ = v <= workFrameStart_ ? frameEnd_ : v;
    changed_ = 1;
    return 0;
}

// An end at or below the work start is kept as it is; workAreaEnd() applies the fallback to the
// frame end when the value is used.
void AnimGlobals::restoreWorkFrameEnd(int v) {
    workFrameEnd_ = v;
    changed_ = 1;
}

int AnimGlobals::setVisibleFrameStart(int v) {
    visibleFrameStart_ = v;
    changed_ = 1;
    return 0;
}

int AnimGlobals::setVisibleFrameEnd(int v) {
    visibleFrameEnd_ = v;
    changed_ = 1;
    return 0;
}

int AnimGlobals::setFramesPerSecond(float v) {
    // The test precedes the assignment, so a refused rate changes neither the field nor the change
    // flag.
    if (!std::isfinite(v) || !(v > 0.0f)) return -1;
    framesPerSecond_ = v;
    changed_ = 1;
    return 0;
}

int AnimGlobals::setDisplayAsFrames(bool v) {
    displayAsFrames_ = v ? 1 : 0;
    changed_ = 1;
    return 0;
}

int AnimGlobals::setMotionBlurPasses(int v) {
    motionBlurPasses_ = v;
    changed_ = 1;
    return 0;
}

int AnimGlobals::setMotionBlurShutter(double v) {
    motionBlurShutter_ = v;
    changed_ = 1;
    return 0;
}

// Hours, minutes and seconds are taken off in turn and the rest is the frames. At 30 frames per
// second, frame 3725 has no hours and 2 minutes (3600 frames), which leaves 125: 4 seconds and 5
// frames, written as "02:04:05", or "0:02:04:05" when full is set.
int AnimGlobals::formatTimecode(int frame, char* out, size_t outSize, bool full) const {
    using anim_globals_detail::truncToInt;
    // With no room to write, nothing is written and the result is still 0. Otherwise snprintf cuts
    // the text and ends it with a null character.
    if (out == nullptr || outSize == 0) return 0;
    const double fps = framesPerSecond_;
    // The integer divisions drop remainders before the rate is applied. For a whole-number rate
    // this does not change the hour: at 30, frame 107999 gives 29 and hour 0, frame 108000 gives
    // 30 and hour 1.
    const int t = (frame / 60) / 60;
    const int hours = truncToInt(t / fps);
    const double r1 = frame - (hours * 3600.0) * fps;
    const int minutes = truncToInt(r1 / 60.0 / fps);
    const double r2 = r1 - (minutes * 60.0) * fps;
    const int seconds = truncToInt(r2 / fps);
    const int frames = truncToInt(r2 - seconds * fps);
    if (full || hours != 0)
        std::snprintf(out, outSize, "%d:%02d:%02d:%02d", hours, minutes, seconds, frames);
    else if (minutes != 0)
        std::snprintf(out, outSize, "%02d:%02d:%02d", minutes, seconds, frames);
    else
        std::snprintf(out, outSize, "%02d:%02d", seconds, frames);
    return 0;
}

int AnimGlobals::formatSeconds(double seconds, char* out, size_t outSize, bool full) const {
    // Adding 0.5 before truncation rounds times from zero upward to the nearest frame: 1.25
    // seconds at 30 is 37.5, which becomes frame 38 and prints as "01:08".
    const int frame =
        anim_globals_detail::truncToInt(static_cast<double>(framesPerSecond_) * seconds + 0.5);
    return formatTimecode(frame, out, outSize, full);
}

int AnimGlobals::parseTimecode(const char* text) const {
    using namespace anim_globals_detail;
    // Null is treated as empty text, which comes out as frame 0.
    std::string work = text != nullptr ? text : "";
    if (work.find(':') == std::string::npos) {
        // Separator-less digits group as ...:SS:FF from the right; the later insertion first, so
        // that the earlier position still counts in the original text.
        const long long length = static_cast<long long>(work.size());
        if (length - 3 >= 0) work.insert(static_cast<size_t>(length - 3 + 1), 1, ':');
        if (length - 5 >= 0) work.insert(static_cast<size_t>(length - 5 + 1), 1, ':');
    }
    // Fields from the right: frames, seconds, minutes, hours; every non-digit separates.
    double fields[4] = {0.0, 0.0, 0.0, 0.0};
    int field = 0;
    size_t end = work.size();
    // At most four fields are read, and text further left is ignored. Two separators in a row
    // enclose an empty field worth 0, so "1::05" means one minute, no seconds and 5 frames.
    while (field < 4) {
        size_t begin = end;
        while (begin > 0 && work[begin - 1] >= '0' && work[begin - 1] <= '9')
            --begin;
        // An overlong run reads as a cap far beyond any frame number; the result is clamped.
        double value = 0.0;
        if (end - begin > kMaxFieldDigits) {
            value = 1e18;
        } else {
            for (size_t i = begin; i < end; ++i)
                value = value * 10.0 + (work[i] - '0');
        }
        fields[field++] = value;
        // This test must come before the step over the separator, since begin - 1 would wrap
        // around at zero.
        if (begin == 0) break;
        end = begin - 1;  // skip the separator
    }
    const double fps = framesPerSecond_;
    // The sum is not negative, so adding 0.5 and truncating rounds to the nearest frame. This
    // matters for fractional rates: one second at 29.97 gives 30.47 and thus frame 30.
    const double frame =
        fields[1] * fps + fields[0] + (fields[2] * 60.0) * fps + (fields[3] * 3600.0) * fps + 0.5;
    return truncToInt(frame);
}

double AnimGlobals::parseTimecodeSeconds(const char* text) const {
    // The time passes through a whole frame number, so the result is the time of a frame: "1:15"
    // at 30 is frame 45, or 1.5 seconds.
    return parseTimecode(text) / static_cast<double>(framesPerSecond_);
}

void registerAnimGlobalsClass(MemberClassRegistry& registry) {
    using namespace anim_globals_detail;
    MemberClass entry;
    entry.create = [](Scene* scene, const char* name) -> SceneMember* {
        return new AnimGlobals(scene, name);
    };
    entry.cloneNamed = [](Scene* scene, const char* newName, SceneMember* source) -> SceneMember* {
        // The cast yields null for a null source or a member of another kind, and the hook then
        // returns null without creating anything. The copyFrom hook below works the same way.
        const auto* from = dynamic_cast<const AnimGlobals*>(source);
        return from != nullptr ? AnimGlobals::cloneNamed(scene, newName, *from) : nullptr;
    };
    entry.copyFrom = [](Scene* scene, SceneMember* source, MergeMode mode) -> SceneMember* {
        const auto* from = dynamic_cast<const AnimGlobals*>(source);
        return from != nullptr ? AnimGlobals::copyFrom(scene, *from, mode) : nullptr;
    };
    // A result of -1 means the target was left untouched. After a successful assignment the
    // target's change flag is set too, as it is copied from a source that had it set.
    entry.assign = [](SceneMember* target, SceneMember* source, MergeMode mode) {
        auto* to = dynamic_cast<AnimGlobals*>(target);
        const auto* from = dynamic_cast<const AnimGlobals*>(source);
        // Globals nobody changed are not carried into another scene.
        if (to == nullptr || from == nullptr || !from->isChanged()) return -1;
        assignGlobals(*to, *from, mode);
        return 0;
    };
    registry.registerClass("AnimGlobals", entry);
}

void registerAnimGlobalsClass() {
    registerAnimGlobalsClass(MemberClassRegistry::instance());
}
