/*
 * Keeps a profile whose outline lives in its own port, together with a link to a text block and a
 * character index, and stores all three as text commands. writeCommands nests the outline as
 * shapes, curves and points; the static readers rebuild it line by line, always working on the
 * last shape and last curve. pointsGiven_ and nextPoint_ describe only the curve being read, so
 * finishCurveRead must run before another shape or curve is appended and once more at the end.
 * Code that changes the outline marks the port dirty afterwards.
 */
#include "objects/profile_t.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/command_io.h"
#include "scene/scene.h"
#include "scene/scene_x.h"

namespace profile_t_detail {

// Counts in the stored contour form are far below this; a larger one is damage, and reserving
// for it would only waste memory.
constexpr int kMaxReserve = 1 << 16;

// Turns the reader's zero for success into true. It serves every integer field here, including
// flags, types and point indices, not only counts.
bool readCount(CommandIO* io, int* value) {
    return io->readOnOff(value) == 0;
}

}  // namespace profile_t_detail

ProfileT::ProfileT(Scene* scene, const char* name) : Profile(scene, name) {
    init();
}

ProfileT::ProfileT(Scene* scene, const char* name, SceneMember* textBlock, int32_t charIndex)
    : Profile(scene, name) {
    init();
    setTextBlock(textBlock);
    charIndex_ = charIndex;
}

ProfileT::ProfileT(Scene* scene, const ProfileT& source, MergeMode mode)
    : Profile(scene, source, mode), charIndex_(source.charIndex_) {
    // Has to come before setOutline, which writes into the port that createPorts makes.
    init();
    // The link is made anew by name in the receiving scene's name table, so it refers to a block
    // of that scene and not of the source's. Without a name table no link is taken over.
    if (!source.textBlock_.isEmpty() && scene != nullptr && scene->nameTable() != nullptr)
        textBlock_ = NameHandle(scene->nameTable(), source.textBlock_.name());
    setOutline(source.profilePort()->outline);
}

void ProfileT::init() {
    createPorts();
    setKind(kProfileT);
    // The keywords and their readers are the class's, in its one table: the first face made
    // registers them, where every face (one a letter of a text) hashed them all again.
    static const bool registered = (registerKeywords(), true);
    (void)registered;
    setOutlineFlatteningDefaults();
    connectPorts();
}

// The outline keywords must match what writeCommands prints, because the same lines come back
// through these readers. The readers are static and get the object as a CommandEnabler, which
// suits a table shared by all instances.
void ProfileT::registerKeywords() {
    registerProfileCommands();
    registerCommand("textBlock", readTextBlock);
    registerCommand("charIndex", readCharIndex);
    registerCommand("ip", readShapeCount);
    registerCommand("cc", readShape);
    registerCommand("c", readCurve);
    registerCommand("p", readPoint);
    registerCommand("end", readEnd);
}

// Builds a fresh profile under the new name and takes over the paint mode, text block link,
// character index and outline. The link handle is copied as it is, whereas copyFrom looks the name
// up in the receiving scene's table.
ProfileT* ProfileT::cloneNamed(Scene* scene, const char* newName, const ProfileT& source) {
    auto* profile = new ProfileT(scene, newName);
    profile->paintMode = source.paintMode;
    profile->textBlock_ = source.textBlock_;
    profile->charIndex_ = source.charIndex_;
    profile->setOutline(source.profilePort()->outline);
    return profile;
}

ProfileT* ProfileT::copyFrom(Scene* scene, const ProfileT& source, MergeMode mode) {
    return new ProfileT(scene, source, mode);
}

// Replaces the link, the character index and the outline; inherited settings such as paintMode are
// not assigned here. Assigning an object to itself returns early, before its outline would be set
// from itself.
ProfileT& ProfileT::assignFrom(const ProfileT& other) {
    if (&other == this) return *this;
    // The outline is its text's: one taken over by a letter of another text (an undo's letter
    // taking back the name another text's letter left) belongs to that letter's text.
    if (other.textBlock_.isEmpty() || scene() == nullptr || scene()->nameTable() == nullptr)
        textBlock_ = NameHandle();
    else
        textBlock_ = NameHandle(scene()->nameTable(), other.textBlock_.name());
    charIndex_ = other.charIndex_;
    setOutline(other.profilePort()->outline);
    return *this;
}

// Returns nullptr both when the link has no target and when the target is some other kind of
// member. The handle may therefore still hold a name while this returns nullptr.
SceneMember* ProfileT::textBlock() const {
    auto* member = static_cast<SceneMember*>(textBlock_.target());
    if (member == nullptr || member->typeField() != kMemberTextBlock) return nullptr;
    return member;
}

void ProfileT::setTextBlock(SceneMember* block) {
    if (block == nullptr)
        textBlock_ = NameHandle();
    else
        textBlock_ = block->nameHandle();
}

void ProfileT::setOutline(const InputProfile2& outline) {
    profilePort()->setOutline(outline);
    markOutlineChanged();
}

void ProfileT::markOutlineChanged() {
    profilePort()->markDirty();
}

// The port is marked dirty even when the base class returns false.
bool ProfileT::updateAutoHandles() {
    const bool done = Profile::updateAutoHandles();
    markOutlineChanged();
    return done;
}

// Gives direct access to the port's outline. Changes made through this pointer do not mark the
// port dirty, so follow them with markOutlineChanged.
InputProfile2* ProfileT::outline() {
    return &profilePort()->outline;
}

// The mirror argument is ignored and false is passed on, so a caller asking for mirroring gets the
// unmirrored outline. flattenedFixed does the same.
ProfileGeometry* ProfileT::flattened(bool applyPointModification, bool /*applyMirror*/,
                                     bool orientUpward, double tolerance, double shadingAngle,
                                     uint64_t* stamp) {
    return Profile::flattened(applyPointModification, false, orientUpward, tolerance, shadingAngle,
                              stamp);
}

ProfileGeometry* ProfileT::flattenedFixed(bool applyPointModification, bool /*applyMirror*/,
                                          int stepCount, double shadingAngle, bool keepJointPoints,
                                          uint64_t* stamp) {
    return Profile::flattenedFixed(applyPointModification, false, stepCount, shadingAngle,
                                   keepJointPoints, stamp);
}

int ProfileT::writeCommands(CommandIO* io) {
    SceneMember::writeCommands(io);
    std::string line = "textBlock ";
    // The name is written only while the link resolves to a text block; a name kept for a block
    // that is not there is not written.
    CommandIO::appendQuoted(line, textBlock() != nullptr ? textBlock_.name() : "");
    line += '\n';
    io->writeText(line);
    io->printLine("charIndex %d\n", charIndex_);
    const InputProfile2& shape = profilePort()->outline;
    io->printLine("ip %d\n", shape.shapes.count());
    for (const CompositeCurve2& composite : shape.shapes) {
        // The counts come before the items they cover. A closed shape of two curves starts with
        // "cc 1 2", and a four-point curve in it is one "c" line ending in 4, followed by "p 0" to
        // "p 3".
        io->printLine("cc %d %d\n", composite.isClosed() ? 1 : 0, composite.baseCurves.count());
        for (const Curve2& curve : composite.baseCurves) {
            io->printLine("c %d %d %d\n", static_cast<int>(curve.flags),
                          static_cast<int>(curve.type), curve.pointCount());
            // Only the index and position are written, with six decimals, so a third is stored as
            // 0.333333. The point's type is not part of the record.
            for (int i = 0; i < curve.pointCount(); ++i)
                io->printLine("p %d %f %f\n", i, curve.point(i)->x, curve.point(i)->y);
        }
    }
    // The single writes are not checked one by one; a failure shows up here.
    return io->writeFailed() ? -1 : 0;
}

NameTable& ProfileT::profileTTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

// Looks only into the last shape. Right after a "cc" line this is nullptr even if earlier shapes
// have curves, which makes readPoint refuse a point that comes before its "c" line.
Curve2* ProfileT::lastCurve() {
    InputProfile2& shape = profilePort()->outline;
    if (shape.shapes.count() == 0) return nullptr;
    CompositeCurve2& composite = shape.shapes[shape.shapes.count() - 1];
    if (composite.baseCurves.count() == 0) return nullptr;
    return &composite.baseCurves[composite.baseCurves.count() - 1];
}

int ProfileT::readTextBlock(CommandIO* io, CommandEnabler* self) {
    auto* profile = static_cast<ProfileT*>(self);
    char token[256];
    if (io->readToken(token, sizeof token) != 0) return -1;
    Scene* scene = profile->scene();
    SceneMember* block = scene != nullptr && token[0] != 0 ? scene->findTextBlock(token) : nullptr;
    // The link is settled at once when the block is found, when no name was given, or when there
    // is no name table to hold the name.
    if (block != nullptr || token[0] == 0 || scene == nullptr || scene->nameTable() == nullptr) {
        profile->setTextBlock(block);
        return 0;
    }
    // A block written after the profile (scenes merged or edited by hand) still links once it
    // is read: the reference is kept by name.
    profile->textBlock_ = NameHandle(scene->nameTable(), token);
    return 0;
}

// A failed read leaves the previous index in place.
int ProfileT::readCharIndex(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (!profile_t_detail::readCount(io, &value)) return -1;
    static_cast<ProfileT*>(self)->charIndex_ = value;
    return 0;
}

// The count only reserves room; the shapes themselves come from the "cc" lines, so a wrong count
// does not change the outline. With 2 shapes present, "ip 3" reserves for 5.
int ProfileT::readShapeCount(CommandIO* io, CommandEnabler* self) {
    auto* profile = static_cast<ProfileT*>(self);
    int count = 0;
    if (!profile_t_detail::readCount(io, &count)) return -1;
    InputProfile2& shape = profile->profilePort()->outline;
    if (count > 0 && count <= profile_t_detail::kMaxReserve)
        shape.shapes.reserve(shape.shapes.count() + count);
    profile->markOutlineChanged();
    return 0;
}

int ProfileT::readShape(CommandIO* io, CommandEnabler* self) {
    auto* profile = static_cast<ProfileT*>(self);
    int closed = 0;
    int curves = 0;
    if (!profile_t_detail::readCount(io, &closed) || !profile_t_detail::readCount(io, &curves))
        return -1;
    // Must run before the append: afterwards lastCurve would look into the new empty shape, and
    // the missing points of the previous curve would stay in the outline.
    profile->finishCurveRead(io);
    InputProfile2& shape = profile->profilePort()->outline;
    shape.shapes.append(CompositeCurve2());
    CompositeCurve2& composite = shape.shapes[shape.shapes.count() - 1];
    // Exactly 1 closes the shape; other values leave it open.
    if (closed == 1) composite.closed |= CompositeCurve2::kClosedBit;
    if (curves > 0 && curves <= profile_t_detail::kMaxReserve) composite.baseCurves.reserve(curves);
    profile->markOutlineChanged();
    return 0;
}

int ProfileT::readCurve(CommandIO* io, CommandEnabler* self) {
    auto* profile = static_cast<ProfileT*>(self);
    int flags = 0;
    int type = 0;
    int points = 0;
    if (!profile_t_detail::readCount(io, &flags) || !profile_t_detail::readCount(io, &type) ||
        !profile_t_detail::readCount(io, &points))
        return -1;
    InputProfile2& shape = profile->profilePort()->outline;
    if (shape.shapes.count() == 0) return -1;
    // Every point is given by a "p" line of its own, so a count the file cannot hold is damage.
    if (points < 0 || points > profile_t_detail::kMaxReserve) return -1;
    // A type no curve has would be flattened as nothing and the letter would go missing.
    if (type != Curve2::Linear && type != Curve2::Bezier && type != Curve2::Empty) return -1;
    // All checks come before this, so a refused line leaves the outline and the state of the
    // previous curve untouched.
    profile->finishCurveRead(io);
    CompositeCurve2& composite = shape.shapes[shape.shapes.count() - 1];
    composite.baseCurves.append(Curve2());
    Curve2& curve = composite.baseCurves[composite.baseCurves.count() - 1];
    curve.flags = static_cast<uint16_t>(flags);
    curve.type = static_cast<int16_t>(type);
    // The points exist from here on, so "p" lines can fill them by index. pointsGiven_ records
    // which of them really arrived.
    curve.points.setCount(points);
    profile->pointsGiven_.assign(static_cast<size_t>(points), false);
    profile->nextPoint_ = 0;
    profile->markOutlineChanged();
    return 0;
}

int ProfileT::readPoint(CommandIO* io, CommandEnabler* self) {
    auto* profile = static_cast<ProfileT*>(self);
    int index = 0;
    double x = 0.0;
    double y = 0.0;
    if (!profile_t_detail::readCount(io, &index) || io->readDouble(&x) != 0 ||
        io->readDouble(&y) != 0)
        return -1;
    Curve2* curve = profile->lastCurve();
    if (curve == nullptr || index < 0 || index >= curve->pointCount()) return -1;
    // A gap or a step back is reported but still accepted. After "p 0", a "p 2" warns that it does
    // not follow point 0, fills slot 2 and makes 3 the next expected index.
    if (index != profile->nextPoint_) {
        noteMemberReadWarning(profile,
                              "Warning: point record <<p %d>> for class <<ProfileT>> does not "
                              "follow point %d at byte %d.",
                              index, profile->nextPoint_ - 1, io->bytePosition());
    }
    profile->nextPoint_ = index + 1;
    // The marks are empty when the last curve is not one being read, for example after
    // finishCurveRead, and then there is nothing to record.
    if (static_cast<size_t>(index) < profile->pointsGiven_.size())
        profile->pointsGiven_[static_cast<size_t>(index)] = true;
    curve->point(index)->x = x;
    curve->point(index)->y = y;
    // The length depends on the positions, so it is computed when the last slot is filled.
    // finishCurveRead computes it again if it has to drop points.
    if (index == curve->pointCount() - 1) curve->computeLength();
    profile->markOutlineChanged();
    return 0;
}

// Closes the gaps left by points that never arrived, so that unset positions do not become part of
// the curve. The marks are used only if their number equals the curve's point count, which leaves
// a curve without marks unchanged. Without any curve it just clears the state.
void ProfileT::finishCurveRead(CommandIO* io) {
    Curve2* curve = lastCurve();
    const int n = curve != nullptr ? curve->pointCount() : 0;
    if (curve != nullptr && pointsGiven_.size() == static_cast<size_t>(n)) {
        int kept = 0;
        for (int i = 0; i < n; ++i) {
            if (!pointsGiven_[static_cast<size_t>(i)]) continue;
            // kept never passes i, so no point is overwritten before it is read. With points 0, 1
            // and 3 of 4 given, point 3 moves to slot 2, the count becomes 3 and the warning says
            // 1 of 4.
            if (kept != i) *curve->point(kept) = *curve->point(i);
            ++kept;
        }
        if (kept < n) {
            noteMemberReadWarning(this,
                                  "Warning: %d of %d points of a curve for class <<ProfileT>> "
                                  "were missing and are left out, before byte %d.",
                                  n - kept, n, io->bytePosition());
            curve->points.setCount(kept);
            curve->computeLength();
        }
    }
    // Cleared marks keep a second call from treating the same curve as incomplete.
    pointsGiven_.clear();
    nextPoint_ = 0;
}

int ProfileT::readEnd(CommandIO* io, CommandEnabler* self) {
    auto* profile = static_cast<ProfileT*>(self);
    // The last curve has no following "c" or "cc" line to finish it, and its missing points must
    // be gone before the curves are normalized.
    profile->finishCurveRead(io);
    InputProfile2& outline = profile->profilePort()->outline;
    // The links and closing are derived from the points again; a file whose written links the
    // points no longer give (a point moved by damage) is repaired, and the user is told.
    std::vector<uint32_t> written;
    // Records one value for each shape and then one for each of its curves. The loop after
    // normalizeCurves reads them back in the same order, so both loops must stay alike, and the
    // comparison relies on the number of shapes and curves being unchanged.
    for (const CompositeCurve2& composite : outline.shapes) {
        written.push_back(composite.isClosed() ? 1u : 0u);
        for (const Curve2& curve : composite.baseCurves)
            written.push_back(curve.flags);
    }
    outline.normalizeCurves();
    size_t k = 0;
    bool same = true;
    for (const CompositeCurve2& composite : outline.shapes) {
        // After the first difference the && no longer evaluates its right side, so k stops
        // advancing; that does not matter, as same remains false.
        same = same && written[k++] == (composite.isClosed() ? 1u : 0u);
        for (const Curve2& curve : composite.baseCurves)
            same = same && written[k++] == curve.flags;
    }
    if (!same) {
        noteMemberReadWarning(profile,
                              "Warning: the curve links of class <<ProfileT>> do not match its "
                              "points and were made again, before byte %d.",
                              io->bytePosition());
    }
    profile->markOutlineChanged();
    // The line must name this class, as in "end ProfileT". With another name the object is not
    // popped and -1 is returned, although the outline has already been normalized.
    char token[64];
    if (io->readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, "ProfileT") != 0) return -1;
    io->popObject();
    return 0;
}
