/*
 * Keeps a profile as a position in the library scene plus a local copy of that entry's outline.
 * Setting the position only stamps the port; the outline changes when a load looks the entry up
 * and copies it in. Saved text therefore holds the position first and the load command after it,
 * because loading uses the position read just before. Copies between objects take the outline
 * along without asking the library.
 */
#include "objects/profile_l.h"

#include <cstring>

#include "core/command_io.h"
#include "scene/default_scene_services.h"
#include "scene/scene_x.h"

Profile* ProfileL::libraryEntry(int position) {
    SceneX* library = libraryScene();
    // Positions come from saved scenes: check them before indexing the list.
    if (library == nullptr || position < 0 || position >= libraryEntryCount()) return nullptr;
    // An entry that is not a Profile gives null here, which loadFromLibrary treats like a missing
    // position.
    return dynamic_cast<Profile*>(library->profile(position));
}

ProfileL::ProfileL(Scene* scene, const char* name) : Profile(scene, name) {
    createPorts();
    setKind(kProfileL);
    registerCommands();
    setFlatteningDefaults();
    connectPorts();
}

ProfileL::ProfileL(Scene* scene, const ProfileL& source, MergeMode mode)
    : Profile(scene, source, mode), libIdx_(source.libIdx_) {
    createPorts();
    setKind(kProfileL);
    registerCommands();
    profilePort()->setOutline(source.profilePort()->outline);
    setFlatteningDefaults();
    connectPorts();
}

ProfileL* ProfileL::cloneNamed(Scene* scene, const char* newName, const ProfileL& source) {
    auto* profile = new ProfileL(scene, newName);
    profile->libIdx_ = source.libIdx_;
    profile->profilePort()->setOutline(source.profilePort()->outline);
    return profile;
}

ProfileL* ProfileL::copyFrom(Scene* scene, const ProfileL& source, MergeMode mode) {
    return new ProfileL(scene, source, mode);
}

ProfileL& ProfileL::assignFrom(const ProfileL& other) {
    if (&other == this) return *this;
    libIdx_ = other.libIdx_;
    profilePort()->setOutline(other.profilePort()->outline);
    setFlatteningDefaults();
    connectPorts();
    return *this;
}

void ProfileL::setLibIdx(int32_t index) {
    libIdx_ = index;
    profilePort()->stamp();
}

int ProfileL::loadFromLibrary() {
    Profile* entry = libraryEntry(libIdx_);
    // An entry that is this very profile has nothing to fetch and is refused. All checks come
    // before setOutline, so a failure leaves the old outline in place.
    if (entry == nullptr || entry == this) return -1;
    const InputProfile2* source = entry->outline();
    if (source == nullptr) return -1;
    profilePort()->setOutline(*source);
    return 0;
}

bool ProfileL::updateAutoHandles() {
    const bool done = Profile::updateAutoHandles();
    // Stamped whatever the base class reports, so consumers see a change even when it returned
    // false.
    profilePort()->stamp();
    return done;
}

void ProfileL::setFlatteningDefaults() {
    setOutlineFlatteningDefaults();
}

int ProfileL::writeCommands(CommandIO* io) {
    SceneMember::writeCommands(io);
    // The outline itself is never written: "load" fetches it from the library again.
    io->printLine("libIdx %d\n", static_cast<int>(libIdx_));
    io->writeText("load\n");
    return io->writeFailed() ? -1 : 0;
}

NameTable& ProfileL::profileLTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void ProfileL::registerCommands() {
    registerProfileCommands();
    registerCommand("libIdx", readLibIdx);
    registerCommand("load", readLoad);
    registerCommand("end", readEnd);
}

int ProfileL::readLibIdx(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    // The position is taken unchecked, even a negative one; libraryEntry tests the range when the
    // load command follows.
    static_cast<ProfileL*>(self)->setLibIdx(value);
    return 0;
}

int ProfileL::readLoad(CommandIO*, CommandEnabler* self) {
    // A missing entry fails the command with -1, with the position already stored.
    return static_cast<ProfileL*>(self)->loadFromLibrary();
}

int ProfileL::readEnd(CommandIO* io, CommandEnabler* self) {
    static_cast<ProfileL*>(self)->profilePort()->outline.normalizeCurves();
    char token[64];
    if (io->readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, "ProfileL") != 0) return -1;
    io->popObject();
    return 0;
}
