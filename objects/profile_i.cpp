/*
 * Holds a profile that owns its outline and moves it between objects, editors and scene text. The
 * outline sits in the profile port, so the constructors create the ports before anything is copied
 * into it. Edits to the bevel go straight to that outline and then mark it changed, which makes
 * the flattened ports follow. A scene block is read through the commands registered here: a nested
 * block fills the outline, and the closing command normalises its curves before marking it.
 */
#include "objects/profile_i.h"

#include <cstring>
#include <string>

#include "core/command_io.h"

namespace profile_i_detail {

// Cuts a name at kMaxLayer characters: of 300 characters the first 255 are kept and the zero goes
// into to[255], so the target needs kMaxLayer + 1 bytes. A null source gives an empty name.
void copyLayer(char* to, const char* from) {
    int n = 0;
    if (from != nullptr) {
        for (; n < ProfileI::kMaxLayer && from[n] != 0; ++n)
            to[n] = from[n];
    }
    to[n] = 0;
}

}  // namespace profile_i_detail

ProfileI::ProfileI(Scene* scene, const char* name) : Profile(scene, name) {
    createPorts();
    setKind(kProfileI);
    registerCommands();
    setFlatteningDefaults();
    connectPorts();
}

ProfileI::ProfileI(Scene* scene, const ProfileI& source, MergeMode mode)
    : Profile(scene, source, mode), filename_(source.filename_) {
    profile_i_detail::copyLayer(layer_, source.layer_);
    createPorts();
    setKind(kProfileI);
    registerCommands();
    profilePort()->setOutline(source.profilePort()->outline);
    setFlatteningDefaults();
    connectPorts();
}

ProfileI* ProfileI::cloneNamed(Scene* scene, const char* newName, const ProfileI& source) {
    // Goes through the naming constructor, not the merge copy, so an inherited member that the
    // clone needs must be carried over by hand, as paintMode is.
    auto* profile = new ProfileI(scene, newName);
    profile->paintMode = source.paintMode;
    profile->filename_ = source.filename_;
    profile_i_detail::copyLayer(profile->layer_, source.layer_);
    profile->profilePort()->setOutline(source.profilePort()->outline);
    return profile;
}

ProfileI* ProfileI::copyFrom(Scene* scene, const ProfileI& source, MergeMode mode) {
    return new ProfileI(scene, source, mode);
}

ProfileI& ProfileI::assignFrom(const ProfileI& other) {
    // Self-assignment returns before the outline would be set from itself and marked changed.
    if (&other == this) return *this;
    filename_ = other.filename_;
    profile_i_detail::copyLayer(layer_, other.layer_);
    profilePort()->setOutline(other.profilePort()->outline);
    markOutlineChanged();
    // As every copy: the ports start again from the default requests and their own wiring.
    setFlatteningDefaults();
    connectPorts();
    return *this;
}

void ProfileI::setFilename(const char* path) {
    filename_.assignNormalized(path != nullptr ? path : "");
}

void ProfileI::setLayer(const char* name) {
    profile_i_detail::copyLayer(layer_, name);
}

void ProfileI::orientBevel() {
    profilePort()->outline.orientBevel();
    markOutlineChanged();
}

void ProfileI::snapBevelEndpoints() {
    profilePort()->outline.snapBevelEndpoints();
    markOutlineChanged();
}

int ProfileI::lacksUsablePaths(double) const {
    // Artwork whose paths were all unpainted, hidden or empty leaves nothing to extrude. A
    // three-point Bezier curve counts: it becomes a cubic when the outline is normalised.
    for (const CompositeCurve2& shape : profilePort()->outline.shapes) {
        for (const Curve2& c : shape.baseCurves) {
            // A type that is neither Bezier nor Linear needs 1 << 30 points and so does not count.
            // One curve that passes settles the answer: a Linear with 2 points returns 0, while a
            // lone Bezier with 2 points returns 1.
            const int need =
                c.type == Curve2::Bezier ? 3 : (c.type == Curve2::Linear ? 2 : 1 << 30);
            if (c.pointCount() >= need) return 0;
        }
    }
    return 1;
}

bool ProfileI::updateAutoHandles() {
    const bool done = Profile::updateAutoHandles();
    snapBevelEndpoints();
    return done;
}

void ProfileI::markOutlineChanged() {
    profilePort()->markDirty();
}

void ProfileI::setFlatteningDefaults() {
    setOutlineFlatteningDefaults();
}

int ProfileI::writeCommands(CommandIO* io) {
    SceneMember::writeCommands(io);
    // One line per write, so that each gets the block's indentation.
    std::string line = "filename ";
    CommandIO::appendQuoted(line, filename_.c_str());
    line += '\n';
    io->writeText(line);
    line = "layer ";
    CommandIO::appendQuoted(line, layer_);
    line += '\n';
    io->writeText(line);
    // The outline writes its own block after the two lines and its error code goes back unchanged;
    // the lines themselves are checked together through writeFailed().
    const int r = profilePort()->outline.writeObject(io);
    if (r != 0) return r;
    return io->writeFailed() ? -1 : 0;
}

NameTable& ProfileI::profileITable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void ProfileI::registerCommands() {
    registerProfileCommands();
    registerCommand("filename", readFilename);
    registerCommand("layer", readLayer);
    registerCommand("begin", readBegin);
    registerCommand("end", readEnd);
    registerCommand("load", readLoad);
}

int ProfileI::readFilename(CommandIO* io, CommandEnabler* self) {
    char token[260];
    if (io->readToken(token, sizeof token) != 0) return -1;
    static_cast<ProfileI*>(self)->filename_.assignParsed(token);
    return 0;
}

int ProfileI::readLayer(CommandIO* io, CommandEnabler* self) {
    // The buffer has the size of layer_, so a token that fits is not cut again by setLayer.
    char token[kMaxLayer + 1];
    if (io->readToken(token, sizeof token) != 0) return -1;
    static_cast<ProfileI*>(self)->setLayer(token);
    return 0;
}

int ProfileI::readBegin(CommandIO* io, CommandEnabler* self) {
    char token[64];
    if (io->readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, "InputProfile2") != 0)
        return io->failWith(CommandMessage::unknownClass, token);
    // The block reads straight into the stored outline; its end marks the outline changed.
    io->pushObject(&static_cast<ProfileI*>(self)->profilePort()->outline);
    return 0;
}

int ProfileI::readEnd(CommandIO* io, CommandEnabler* self) {
    auto* profile = static_cast<ProfileI*>(self);
    // Normalising comes before marking, so that the flattened ports recompute from the finished
    // curves. Both happen before the class name is checked; the object is popped only when the
    // name matches.
    profile->profilePort()->outline.normalizeCurves();
    profile->markOutlineChanged();
    char token[64];
    if (io->readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, "ProfileI") != 0) return -1;
    io->popObject();
    return 0;
}

int ProfileI::readLoad(CommandIO*, CommandEnabler*) {
    // Reloading artwork from its file is not done from a scene block.
    return -1;
}
