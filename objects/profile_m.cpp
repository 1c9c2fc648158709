/*
 * Shows one profile out of a list, chosen by the frame, and passes reads through to it. A
 * process-wide frame and a frame count shared per scene feed currentIndex, which turns them into a
 * list position; currentProfile resolves that position to a member. connectPorts then points seven
 * switch ports at the ports of the same name in that member, so consumers stay connected to one
 * object while the source behind it changes. A new frame reaches the ports only through
 * connectPorts. A switch port takes a new stamp when its target changes or has moved ahead of it.
 */
#include "objects/profile_m.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/command_io.h"
#include "core/file_path.h"
#include "objects/profile_i.h"
#include "scene/current_scene_source.h"
#include "scene/default_scene_services.h"
#include "scene/member_class_registry.h"
#include "scene/scene_x.h"

// The frame count of one scene, shared by the scene's frame-switched profiles. It lives as long
// as one of them does; a scene without any uses the count new scenes start with.
struct ProfileMFrames {
    explicit ProfileMFrames(const Scene* s, int32_t n) : scene(s), count(n) {}
    ~ProfileMFrames();
    ProfileMFrames(const ProfileMFrames&) = delete;
    ProfileMFrames& operator=(const ProfileMFrames&) = delete;

    // Serves only as the map key here and is not dereferenced, so the record may outlive the
    // scene.
    const Scene* scene;
    int32_t count;
};

namespace profile_m_detail {

int32_t frame = 0;
int32_t startCount = 30;

// Scene -> its frame record while one of its frame-switched profiles lives. Never freed, so that
// profiles of scenes destroyed during static destruction still find it.
std::unordered_map<const Scene*, std::weak_ptr<ProfileMFrames>>& records() {
    static auto* map = new std::unordered_map<const Scene*, std::weak_ptr<ProfileMFrames>>();
    return *map;
}

std::shared_ptr<ProfileMFrames> recordFor(const Scene* scene) {
    auto& map = records();
    auto it = map.find(scene);
    if (it != map.end()) {
        // An entry whose record has expired counts as absent and is overwritten below.
        if (std::shared_ptr<ProfileMFrames> live = it->second.lock()) return live;
    }
    auto fresh = std::make_shared<ProfileMFrames>(scene, startCount);
    map[scene] = fresh;
    return fresh;
}

// Looks without creating, so that a question about a scene with no frame-switched profile leaves
// the map as it was. The pointer is good only while one of those profiles lives and is not to be
// kept.
ProfileMFrames* liveRecord(const Scene* scene) {
    auto& map = records();
    auto it = map.find(scene);
    if (it == map.end()) return nullptr;
    std::shared_ptr<ProfileMFrames> live = it->second.lock();
    return live.get();  // still owned by the scene's profiles
}

// Creation order of the switch ports.
const char* const kPortNames[7] = {"Profile",
                                   "Preview2DFlattenedProfile",
                                   "PreviewFlattenedProfile",
                                   "RenderFlattenedProfile",
                                   "Preview2DBounds",
                                   "PreviewBounds",
                                   "RenderBounds"};
// Re-wiring order: the outline, then Render, Preview and Preview2D of each kind.
const int kRewireOrder[7] = {0, 3, 2, 1, 6, 5, 4};

// The position is the option value minus 1, so the order must match the option constants. These
// words also go into saved scenes; after a change to one, text holding the old word would read as
// the loop option.
const char* const kCycleNames[8] = {
    "PLAY_ONCE",         "PLAY_THEN_HOLD",         "LOOP",        "PING_PONG", "RANDOMIZE",
    "REVERSE_PLAY_ONCE", "REVERSE_PLAY_THEN_HOLD", "REVERSE_LOOP"};

// Listed in place of a source entry whose member is gone, so that later entries keep their
// positions.
const char* const kDefaultListed = "defaultProfileI";

// A block of draws that has not filled after this many tries per list entry is taken to be stuck
// in a cycle of the generator; a block of sound draws fills long before.
constexpr int64_t kDrawTriesPerEntry = 100;

// Copies a listed profile into the scene as its own kind (artwork profiles in practice); none
// when the class cannot be copied.
SceneMember* copyListed(Scene* scene, SceneMember* member, MergeMode mode) {
    if (auto* artwork = dynamic_cast<ProfileI*>(member))
        return ProfileI::copyFrom(scene, *artwork, mode);
    return MemberClassRegistry::instance().copyFrom(member->className(), scene, member, mode);
}

void assignListed(SceneMember* target, SceneMember* source) {
    if (target == source) return;
    auto* to = dynamic_cast<ProfileI*>(target);
    const auto* from = dynamic_cast<const ProfileI*>(source);
    if (to != nullptr && from != nullptr) {
        to->assignFrom(*from);
        return;
    }
    if (std::strcmp(target->className(), source->className()) == 0)
        MemberClassRegistry::instance().assign(target->className(), target, source, 0);
}

bool isFrameSwitched(const SceneMember* member) {
    const auto* p = dynamic_cast<const Profile*>(member);
    return p != nullptr && p->kind() == kProfileM;
}

}  // namespace profile_m_detail

ProfileMFrames::~ProfileMFrames() {
    auto& map = profile_m_detail::records();
    auto it = map.find(scene);
    // By now the weak reference to this record has expired. The test spares a newer, living record
    // stored under the same scene.
    if (it != map.end() && it->second.expired()) map.erase(it);
}

// ---- frame and frame count ----

const char* cycleOptionName(int32_t option) {
    if (option < kCyclePlayOnce || option > kCycleReverseLoop) return nullptr;
    return profile_m_detail::kCycleNames[option - 1];
}

int32_t cycleOptionFromName(const char* name) {
    for (int32_t i = 0; i < 8; ++i) {
        if (name != nullptr && std::strcmp(name, profile_m_detail::kCycleNames[i]) == 0)
            return i + 1;
    }
    return kCycleLoop;
}

int32_t profileFrame() {
    return profile_m_detail::frame;
}

int32_t profileFrameCount() {
    return profile_m_detail::startCount;
}

int32_t sceneProfileFrameCount(const Scene* scene) {
    const ProfileMFrames* record = profile_m_detail::liveRecord(scene);
    return record != nullptr ? record->count : profile_m_detail::startCount;
}

void setProfileFrame(int32_t frame) {
    SceneX* current = currentProgramScene();
    // The count itself is a permitted frame: with 30 frames, 31 becomes 30 and 30 stays. A
    // negative frame is ignored, but the ports are still wired anew below.
    if (frame >= 0) profile_m_detail::frame = std::min(frame, sceneProfileFrameCount(current));
    if (current == nullptr) return;
    for (int i = 0; i < current->profileCount(); ++i) {
        if (auto* m = dynamic_cast<ProfileM*>(current->profile(i))) m->connectPorts();
    }
}

int setProfileFrameCount(int32_t n) {
    if (n < 0 || n > kMaxProfileFrameCount) return -1;
    profile_m_detail::startCount = n;
    SceneX* current = currentProgramScene();
    // Only the current scene's record follows; records of other scenes keep their counts. Scenes
    // that get a record later start from the new count.
    if (ProfileMFrames* record = profile_m_detail::liveRecord(current)) record->count = n;
    if (profile_m_detail::frame > n) profile_m_detail::frame = n;
    return 0;
}

// ---- switch ports ----

OutputPort* ProfileM::SwitchPort::target() {
    auto* member = static_cast<SceneMember*>(targetMember_.target());
    OutputPort* live = member != nullptr ? member->findPort(name_) : nullptr;
    // The target profile was deleted (or replaced under its name): consumers must look again.
    if (live != lastTarget_) {
        // lastTarget_ is only compared here, as the port it points to may no longer exist.
        lastTarget_ = live;
        stamp();
    }
    return live;
}

void ProfileM::SwitchPort::retarget(SceneMember* profile) {
    OutputPort* current = target();
    OutputPort* wanted = profile != nullptr ? profile->findPort(name_) : nullptr;
    // The same port again brings no new stamp, so stepping through frames that show one profile
    // gives consumers no reason to recompute.
    if (wanted == current) return;
    targetMember_ = wanted != nullptr ? profile->nameHandle() : NameHandle();
    lastTarget_ = wanted;
    // The request kept by this port goes to the new target, so that consumers get the output they
    // asked for and not one made for the target's earlier settings.
    if (wanted != nullptr && settings() != nullptr) wanted->setSettings(settings());
    stamp();
}

void ProfileM::SwitchPort::followStamp(OutputPort* target) {
    // The stamp moves only when the target is ahead: with the target at 12 and this port at 9 a
    // new one is taken, with the target at 7 nothing happens.
    if (target->timestamp() > timestamp()) stamp();
}

bool ProfileM::SwitchPort::isUpToDate() {
    if (portHoldOutputs != 0) return true;
    OutputPort* t = target();
    if (t == nullptr) return true;
    if (!t->isUpToDate()) return false;
    // The target may be current and still newer than this port, when it was evaluated through
    // another path. That reads as out of date until evaluate or getOutput brings the stamp along.
    return !(t->timestamp() > timestamp());
}

bool ProfileM::SwitchPort::hasUnconnectedInput() {
    OutputPort* t = target();
    return t != nullptr ? t->hasUnconnectedInput() : true;
}

void ProfileM::SwitchPort::setSettings(const Settings* request) {
    OutputPort::setSettings(request);
    if (OutputPort* t = target()) t->setSettings(request);
}

void* ProfileM::SwitchPort::evaluate(const Settings* request) {
    OutputPort* t = target();
    if (t == nullptr) return nullptr;
    void* out = t->evaluate(request);
    // Compared after the target has run, because evaluating can give it a newer stamp. Without
    // output the stamp stays as it was.
    if (out != nullptr) followStamp(t);
    return out;
}

void* ProfileM::SwitchPort::getOutput() {
    OutputPort* t = target();
    if (t == nullptr) return nullptr;
    void* out = t->getOutput();
    if (out != nullptr) followStamp(t);
    return out;
}

// ---- construction and copies ----

ProfileM::ProfileM(Scene* scene, const char* name)
    : Profile(scene, name), frames_(profile_m_detail::recordFor(scene)) {
    // The ports must exist before connectPorts, which uses all seven without a null test. The list
    // is still empty, so they end up without a target.
    createSwitchPorts();
    setKind(kProfileM);
    registerCommands();
    connectPorts();
}

ProfileM::ProfileM(Scene* scene, const ProfileM& source, MergeMode mode)
    : Profile(scene, source, mode), frames_(profile_m_detail::recordFor(scene)) {
    copySettings(source);
    createSwitchPorts();
    setKind(kProfileM);
    registerCommands();
    const bool ownScene = scene == source.scene();
    for (int i = 0; i < source.listCount(); ++i) {
        // A copy that is not listed in its scene brings no members along.
        if (mode > kMergeModeMax || mode == 5)
            appendProfileName(source.listedName(i));
        else
            listCopyOf(source, i, mode, ownScene);
    }
    connectPorts();
}

ProfileM::~ProfileM() = default;

ProfileM* ProfileM::cloneNamed(Scene* scene, const char* newName, const ProfileM& source) {
    auto* profile = new ProfileM(scene, newName);
    profile->copySettings(source);
    for (int i = 0; i < source.listCount(); ++i)
        profile->appendProfileName(source.listedName(i));
    profile->connectPorts();
    return profile;
}

ProfileM* ProfileM::copyFrom(Scene* scene, const ProfileM& source, MergeMode mode) {
    return new ProfileM(scene, source, mode);
}

ProfileM& ProfileM::assignFrom(const ProfileM& other) {
    if (&other == this) return *this;
    copySettings(other);
    // Must follow copySettings, which resets it to -1. When connectPorts then selects this same
    // index, currentProfile skips updateAutoHandles and the handles stay as they were assigned.
    lastIndex_ = other.lastIndex_;
    clearList();
    for (int i = 0; i < other.listCount(); ++i)
        listCopyOf(other, i, 0, false);
    connectPorts();
    return *this;
}

void ProfileM::copySettings(const ProfileM& source) {
    startFrame_ = source.startFrame_;
    showBeforeStart_ = source.showBeforeStart_;
    changeCounter_ = source.changeCounter_;
    cycleOption_ = source.cycleOption_;
    randomSeed_ = source.randomSeed_;
    lastIndex_ = -1;
    emptyRandomOrder();
}

void ProfileM::listCopyOf(const ProfileM& source, int i, MergeMode mode, bool ownScene) {
    namespace pmd = profile_m_detail;
    SceneMember* member = source.profileNameAt(i);
    if (member == nullptr) {
        appendProfileName(pmd::kDefaultListed);
        return;
    }
    const std::string name = member->name();
    // A listed frame-switched profile is listed by name only: copying it could come back here.
    if (pmd::isFrameSwitched(member)) {
        appendProfileName(name.c_str());
        return;
    }
    Scene* target = scene();
    SceneMember* existing = target != nullptr ? target->findProfile(name.c_str()) : nullptr;
    // Mode 2 copies even when the name is taken; other modes copy only what the scene lacks. The
    // copy's own name is listed, since it can differ from the source's; when no copy can be made,
    // the old name holds the place.
    if (mode == 2 || existing == nullptr) {
        SceneMember* copy = target != nullptr ? pmd::copyListed(target, member, mode) : nullptr;
        appendProfileName(copy != nullptr ? copy->name() : name.c_str());
        return;
    }
    if (mode == 0 && !ownScene) pmd::assignListed(existing, member);
    appendProfileName(name.c_str());
}

void ProfileM::createSwitchPorts() {
    // kRewireOrder holds positions in this order, so a port moved in kPortNames must be moved
    // there too.
    for (int i = 0; i < 7; ++i)
        ports_[i] = std::make_unique<SwitchPort>(profile_m_detail::kPortNames[i], this);
}

ProfileM::SwitchPort* ProfileM::switchPort(const char* name) const {
    for (const auto& port : ports_) {
        if (port != nullptr && std::strcmp(port->name().c_str(), name) == 0) return port.get();
    }
    return nullptr;
}

// ---- the list ----

const char* ProfileM::listedName(int i) const {
    if (i < 0 || i >= list_.count()) return "";
    return list_[i].name();
}

void ProfileM::appendProfile(SceneMember* member) {
    // Null still adds an entry: the list position decides when a profile is shown, so a gap must
    // hold its place.
    if (member == nullptr) {
        appendProfileName("");
        return;
    }
    // A member of this scene is listed by its own entry; another scene's only by its name.
    if (member->scene() == scene())
        list_.append(member->nameHandle());
    else
        appendProfileName(member->name());
    emptyRandomOrder();
}

void ProfileM::appendProfileName(const char* name) {
    Scene* s = scene();
    // An empty name names nothing, also in a scene that holds an unnamed member.
    if (name == nullptr || name[0] == 0 || s == nullptr || s->nameTable() == nullptr)
        list_.append(NameHandle());
    else
        list_.append(NameHandle(s->nameTable(), name));
    // A longer list voids the drawn order, whose blocks were made for the old length.
    emptyRandomOrder();
}

void ProfileM::clearList() {
    list_ = DynArray<NameHandle>(0, 10);
    emptyRandomOrder();
}

SceneMember* ProfileM::profileNameAt(int i) const {
    if (i < 0 || i >= list_.count()) return nullptr;
    return static_cast<SceneMember*>(list_[i].target());
}

Profile* ProfileM::usableAt(int i) const {
    SceneMember* member = profileNameAt(i);
    // A frame-switched profile in the list shows nothing. Resolving it would call its own
    // currentProfile, and two that list each other would never finish.
    if (profile_m_detail::isFrameSwitched(member)) return nullptr;
    return dynamic_cast<Profile*>(member);
}

// ---- settings ----

int32_t ProfileM::frameCount() const {
    return frames_ != nullptr ? frames_->count : profile_m_detail::startCount;
}

void ProfileM::setSceneFrameCount(int32_t n) {
    if (frames_ != nullptr) frames_->count = n;
}

int ProfileM::setStartFrame(int32_t v) {
    if (v < 0 || v >= frameCount()) return -1;
    startFrame_ = v;
    return 0;
}

void ProfileM::setChangeCounter(int32_t v) {
    changeCounter_ = v;
    // The order is drawn again as frames ask for it.
    if (cycleOption_ == kCycleRandomize) emptyRandomOrder();
}

void ProfileM::setRandomSeed(int32_t v) {
    randomSeed_ = v;
    emptyRandomOrder();
}

void ProfileM::emptyRandomOrder() {
    randomDraws_ = DynArray<int32_t>(0, 64);
}

// ---- the current profile ----

int ProfileM::randomEntry(int32_t frame) {
    // Returns the list index drawn for a frame, extending the order only as far as needed. Frames
    // count from 0 here, not from the start frame as with the other options.
    const int64_t n = list_.count();
    const int64_t c = changeCounter_;
    if (n == 0 || c < 1 || frame < 0) return -1;
    // The order is whole blocks (each list index drawn once and held for c frames) until it
    // covers the frame count.
    const int64_t block = n * c;
    const int64_t count = frameCount();
    // With 4 entries held for 5 frames each, a block is 20 frames; a count of 30 gives (30 + 19) /
    // 20 * 20 = 40. Frames 0 to 39 then have a draw, while a count of 0 leaves none.
    const int64_t length = (count + block - 1) / block * block;
    if (frame >= length) return -1;
    const int64_t draw = frame / c;
    if (draw < randomDraws_.count()) return randomDraws_[static_cast<int>(draw)];

    // The generator keeps its state between calls, so a later block goes on where the last one
    // ended. Only an empty order starts it over, which makes the order the same whether frames are
    // asked for in sequence or by a jump.
    if (randomDraws_.count() == 0) {
        randomSequence_ = RandomSequence();
        // The seed is randomSeed + 1, wrapping at the int32 limit instead of overflowing.
        randomSequence_.next(static_cast<int32_t>(static_cast<uint32_t>(randomSeed_) + 1u));
    }
    // The draw truncates u * n with u below 1, but the generator's float may round to 1: the
    // value n then takes a place in the block as the original draw did, and shows nothing.
    std::vector<uint8_t> seen(static_cast<size_t>(n) + 1);
    // Blocks are added whole until the draw is covered. In the same example frame 30 is draw 30 /
    // 5 = 6: one block gives entries 0 to 3, so a second is drawn, and entry 6 is the third of
    // that block.
    while (randomDraws_.count() <= draw) {
        std::fill(seen.begin(), seen.end(), 0);
        int64_t filled = 0;
        int64_t tries = 0;
        const int64_t maxTries = n * profile_m_detail::kDrawTriesPerEntry + 1000;
        DynArray<int32_t> pending(static_cast<int>(n), 64);
        while (filled < n && tries < maxTries) {
            ++tries;
            // In float, as the order was always drawn: the same seed keeps giving the same order.
            const float u = randomSequence_.next(0);
            // With 4 entries, u = 0.6 gives 2.4 and so index 2; if 2 is already in this block, the
            // try is spent and another number is drawn.
            const auto r = static_cast<int64_t>(u * static_cast<float>(n));
            if (r < 0 || r > n || seen[static_cast<size_t>(r)] != 0) continue;
            seen[static_cast<size_t>(r)] = 1;
            pending.append(static_cast<int32_t>(r));
            ++filled;
        }
        // The generator's draws repeat after a while (its state is one of a million values); a
        // long list can wait forever for an index that never comes. The indices not drawn then
        // follow in increasing order, so the block is still a permutation.
        for (int64_t r = 0; filled < n && r < n; ++r) {
            if (seen[static_cast<size_t>(r)] != 0) continue;
            pending.append(static_cast<int32_t>(r));
            ++filled;
        }
        // Either way the block has exactly n entries, which keeps draw numbers in step with
        // blocks.
        randomDraws_.appendAll(pending);
    }
    return randomDraws_[static_cast<int>(draw)];
}

int ProfileM::currentIndex() {
    const int32_t n = list_.count();
    const int32_t c = changeCounter_;
    // No list, or a divisor or period of 0.
    if (n == 0 || c < 1) return -1;
    // The process-wide frame was clamped against the current scene, which can have more frames
    // than this one.
    const int32_t f = std::min(profile_m_detail::frame, frameCount());
    const int32_t s = startFrame_;
    int64_t index = -1;
    if (f >= s) {
        if (cycleOption_ == kCycleRandomize) return randomEntry(f);
        // Whole change periods since the start, in 64 bits so that the difference cannot overflow.
        // Start 10, counter 5 and frame 27 give 17 / 5 = 3.
        const int64_t k = (int64_t{f} - s) / c;
        // Ping-pong turns around on the end entries without showing them twice, so its period is
        // one shorter. A one-entry list then has period 0 and leaves with -1 before the division.
        const int64_t p = cycleOption_ == kCyclePingPong ? n - 1 : n;
        if (p < 1) return -1;
        // For 3 entries and k = 3 this gives cycle 1 and r = 0: playing once shows nothing,
        // playing then holding shows entry 2, looping shows 0. The reversed forms give nothing, 0
        // and 2.
        const int64_t cycle = k / p;
        const int64_t r = k % p;
        switch (cycleOption_) {
            case kCyclePlayOnce:
                index = cycle == 0 ? r : -1;
                break;
            case kCyclePlayThenHold:
                index = cycle == 0 ? r : n - 1;
                break;
            case kCycleLoop:
                index = r;
                break;
            case kCyclePingPong:
                // Odd cycles run backwards: 4 entries have period 3, and k = 0 to 7 gives 0, 1, 2,
                // 3, 2, 1, 0, 1.
                index = cycle % 2 == 0 ? r : (n - 1) - r;
                break;
            case kCycleReversePlayOnce:
                index = cycle == 0 ? n - 1 - r : -1;
                break;
            case kCycleReversePlayThenHold:
                index = cycle == 0 ? n - 1 - r : 0;
                break;
            case kCycleReverseLoop:
                index = n - 1 - r;
                break;
            default:
                index = -1;
                break;
        }
    } else {
        if (showBeforeStart_ == 0) return -1;
        // Before the start the entry is the one the start frame itself will show, so nothing jumps
        // when it is reached.
        if (cycleOption_ == kCycleRandomize) return randomEntry(s);
        const bool reverse = cycleOption_ == kCycleReversePlayOnce ||
                             cycleOption_ == kCycleReversePlayThenHold ||
                             cycleOption_ == kCycleReverseLoop;
        index = reverse ? n - 1 : 0;
    }
    return index >= 0 && index < n ? static_cast<int>(index) : -1;
}

Profile* ProfileM::currentProfile() {
    const int i = currentIndex();
    if (i < 0) {
        // Forgetting the index makes the next shown profile update its handles, even if it is the
        // same entry as before the gap.
        lastIndex_ = -1;
        return nullptr;
    }
    Profile* profile = usableAt(i);
    // Handles are updated when the index changes, not on each call, since many reads below come
    // through here. For a ProfileI the update marks the outline changed, so doing it each time
    // would make the flattened ports recompute again and again.
    if (profile != nullptr && i != lastIndex_) profile->updateAutoHandles();
    lastIndex_ = i;
    return profile;
}

const FilePath* ProfileM::currentFilename() {
    auto* artwork = dynamic_cast<ProfileI*>(currentProfile());
    return artwork != nullptr ? &artwork->filename() : nullptr;
}

void ProfileM::setCurrentFilename(const char* path) {
    if (auto* artwork = dynamic_cast<ProfileI*>(currentProfile())) artwork->setFilename(path);
}

void ProfileM::connectPorts() {
    // Chosen once, before the loop, so that the seven ports follow the same profile. With none
    // they are emptied.
    Profile* current = currentProfile();
    for (int i : profile_m_detail::kRewireOrder)
        ports_[i]->retarget(current);
}

void ProfileM::markWithDependencies() {
    setMarked(1);
    for (int i = 0; i < list_.count(); ++i) {
        SceneMember* member = profileNameAt(i);
        if (member == nullptr || member == this) continue;
        // A frame-switched profile listed here is marked, not followed: its list may lead back.
        if (profile_m_detail::isFrameSwitched(member))
            member->setMarked(1);
        else
            member->markWithDependencies();
    }
}

uint64_t ProfileM::outlineStamp() {
    Profile* p = currentProfile();
    return p != nullptr ? p->outlineStamp() : 0;
}

bool ProfileM::updateAutoHandles() {
    Profile* p = currentProfile();
    return p != nullptr && p->updateAutoHandles();
}

InputProfile2* ProfileM::outline() {
    Profile* p = currentProfile();
    return p != nullptr ? p->outline() : nullptr;
}

ProfileGeometry* ProfileM::flattened(bool applyPointModification, bool applyMirror,
                                     bool orientUpward, double tolerance, double shadingAngle,
                                     uint64_t* stamp) {
    Profile* p = currentProfile();
    if (p == nullptr) return nullptr;
    return p->flattened(applyPointModification, applyMirror, orientUpward, tolerance, shadingAngle,
                        stamp);
}

ProfileGeometry* ProfileM::flattenedFixed(bool applyPointModification, bool applyMirror,
                                          int stepCount, double shadingAngle, bool keepJointPoints,
                                          uint64_t* stamp) {
    Profile* p = currentProfile();
    if (p == nullptr) return nullptr;
    return p->flattenedFixed(applyPointModification, applyMirror, stepCount, shadingAngle,
                             keepJointPoints, stamp);
}

void ProfileM::bounds(ProfileBounds& out) {
    Profile* p = currentProfile();
    if (p == nullptr) {
        out = ProfileBounds{0.0, 0.0, 0.0, 0.0};
        return;
    }
    p->bounds(out);
}

ProfileGeometry* ProfileM::flattenedProfile(int quality) {
    // A quality other than the two previews takes the Render port. The read goes through the
    // switch port, so the target is the one set by the last connectPorts, with the settings
    // requested there; flattened picks the profile at the call instead.
    const char* name = quality == kProfilePreview2D ? "Preview2DFlattenedProfile"
                       : quality == kProfilePreview ? "PreviewFlattenedProfile"
                                                    : "RenderFlattenedProfile";
    return static_cast<ProfileGeometry*>(switchPort(name)->getOutput());
}

// ---- the stored form ----

int ProfileM::writeCommands(CommandIO* io) {
    SceneMember::writeCommands(io);
    // The start frame goes before the total: reading it sets the scene's count to just above it,
    // and the total then puts the real count back.
    io->printLine("startFrame %d\n", static_cast<int>(startFrame_));
    io->printLine("totalFrames %d\n", static_cast<int>(frameCount()));
    io->printLine("changeCounter %d\n", static_cast<int>(changeCounter_));
    if (const char* option = cycleOptionName(cycleOption_))
        io->writeText("cycleOption " + CommandIO::quoted(option) + "\n");
    io->printLine("randomSeed %d\n", static_cast<int>(randomSeed_));
    io->printLine("showBeforeStart %d\n", static_cast<int>(showBeforeStart_));
    for (int i = 0; i < list_.count(); ++i) {
        // The listed member's present name; "" once it is gone.
        SceneMember* member = profileNameAt(i);
        // An entry without a member is written as an empty name, which reads back as an empty
        // entry, so the positions after it hold.
        io->writeText("profileName " + CommandIO::quoted(member != nullptr ? member->name() : "") +
                      "\n");
    }
    return io->writeFailed() ? -1 : 0;
}

NameTable& ProfileM::profileMTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void ProfileM::registerCommands() {
    registerProfileCommands();
    registerCommand("startFrame", readStartFrame);
    registerCommand("totalFrames", readTotalFrames);
    registerCommand("changeCounter", readChangeCounter);
    registerCommand("cycleOption", readCycleOption);
    registerCommand("randomSeed", readRandomSeed);
    registerCommand("showBeforeStart", readShowBeforeStart);
    registerCommand("profileName", readProfileName);
    registerCommand("end", readEnd);
}

int ProfileM::readStartFrame(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    // The scene then has at least value + 1 frames; a frame outside the range is damage.
    if (value < 0 || value >= kMaxProfileFrameCount) return -1;
    auto* profile = static_cast<ProfileM*>(self);
    // The count is set first because setStartFrame refuses a value at or above it. For startFrame
    // 12 the count becomes 13 and 12 passes; the bound above keeps value + 1 within the maximum.
    profile->setSceneFrameCount(value + 1);
    return profile->setStartFrame(value);
}

int ProfileM::readTotalFrames(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    if (value < 0 || value > kMaxProfileFrameCount) return -1;
    static_cast<ProfileM*>(self)->setSceneFrameCount(value);
    return 0;
}

int ProfileM::readChangeCounter(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    // Stored unchecked; a value below 1 makes currentIndex answer -1, so no profile is shown.
    static_cast<ProfileM*>(self)->setChangeCounter(value);
    return 0;
}

int ProfileM::readCycleOption(CommandIO* io, CommandEnabler* self) {
    char token[256];
    if (io->readToken(token, sizeof token) != 0) return -1;
    static_cast<ProfileM*>(self)->setCycleOption(cycleOptionFromName(token));
    return 0;
}

int ProfileM::readRandomSeed(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    static_cast<ProfileM*>(self)->setRandomSeed(value);
    return 0;
}

int ProfileM::readShowBeforeStart(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    static_cast<ProfileM*>(self)->setShowBeforeStart(value);
    return 0;
}

int ProfileM::readProfileName(CommandIO* io, CommandEnabler* self) {
    char token[256];
    if (io->readToken(token, sizeof token) != 0) return -1;
    static_cast<ProfileM*>(self)->appendProfileName(token);
    return 0;
}

int ProfileM::readEnd(CommandIO* io, CommandEnabler* self) {
    // The outline comes from the listed profile picked by the current frame; without one there is
    // nothing to normalise.
    if (InputProfile2* outline = static_cast<ProfileM*>(self)->outline())
        outline->normalizeCurves();
    char token[64];
    if (io->readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, "ProfileM") != 0) return -1;
    io->popObject();
    return 0;
}
