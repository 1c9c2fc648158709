/*
 * Keeps, for each shape of a profile, an ordered list of material intervals over the outline
 * position 0 to 1, and reads and writes them as text commands. Reading a line finds or creates the
 * entry of its shape and carves the interval out of that entry's list, which starts as one
 * interval covering the whole range. The static functions at the end edit a bare interval list:
 * there, boundary i is the joint between intervals i and i + 1. They rely on neighbours meeting
 * exactly, the end of one being the start of the next.
 */
#include "objects/profile_property.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "core/command_io.h"

namespace profile_property_detail {

// The cast is unchecked: the handlers using it are registered by registerPropertyCommands, which
// takes a ProfileProperty.
ProfileProperty* self(CommandEnabler* object) {
    return static_cast<ProfileProperty*>(object);
}

// "%d" on one token: a number with anything after it fails rather than reading as its first
// digits.
int readInt(CommandIO* io, int32_t* value) {
    // Parsed into a local first, so the caller's value stays as it was when the read fails.
    int parsed = 0;
    if (io->readInt(&parsed) != 0) return -1;
    *value = parsed;
    return 0;
}

// Every value is checked before the property is touched, so a rejected line changes nothing. Lines
// of one shape have to come in ascending order from 0, because addInterval attaches an interval to
// the end of the one before it.
int readMtlInterval(CommandIO* io, CommandEnabler* object) {
    int32_t shape = 0;
    double start = 0.0;
    double end = 0.0;
    int32_t material = 0;
    if (readInt(io, &shape) != 0 || io->readDouble(&start) != 0 || io->readDouble(&end) != 0 ||
        readInt(io, &material) != 0) {
        return -1;
    }
    // Written so that NaN fails too.
    if (!(start >= 0.0 && end <= 1.0 && end > start)) return -1;
    // Both are indices (outline position, material slot): the writer never makes a negative one
    // and the mesh builders would index with it.
    if (shape < 0 || material < 0) return -1;
    ProfileProperty* property = self(object);
    ProfileProperty::Entry* entry = property->entryForShape(shape);
    if (entry == nullptr) {
        // The new entry starts with 0 to 1 in material 0, which gives addInterval something to
        // carve. It has to be looked up again, as addShape returns only a status.
        if (property->addShape(shape) != 0) return -1;
        entry = property->entryForShape(shape);
        if (entry == nullptr) return -1;
    }
    ProfileProperty::addInterval(*entry, MaterialInterval{start, end, material});
    return 0;
}

// The class name after "end" is read but not checked: the owner's block name
// stands there.
int readEnd(CommandIO* io, CommandEnabler*) {
    char name[64];
    if (io->readToken(name, static_cast<int>(sizeof name)) != 0) return -1;
    io->popObject();
    return 0;
}

bool near(double a, double b) {
    return std::fabs(a - b) <= ProfileProperty::kMatchTolerance;
}

}  // namespace profile_property_detail

// Compares the range only; the material plays no part.
bool MaterialInterval::nearlyEquals(const MaterialInterval& other) const {
    return profile_property_detail::near(start, other.start) &&
           profile_property_detail::near(end, other.end);
}

ProfileProperty::ProfileProperty() {
    // The static initializer runs once, with the first object built this way; later objects find
    // the commands already in the shared table. The copy constructor needs no such step, since its
    // source exists already.
    static const bool registered = (registerPropertyCommands(this), true);
    (void)registered;
}

ProfileProperty::ProfileProperty(const ProfileProperty& other)
    : CommandEnabler(other), entries(other.entries) {}

ProfileProperty& ProfileProperty::operator=(const ProfileProperty& other) {
    if (this != &other) {
        CommandEnabler::operator=(other);
        entries = other.entries;
    }
    return *this;
}

void ProfileProperty::registerPropertyCommands(ProfileProperty* property) {
    property->registerCommand("mtlInterval", profile_property_detail::readMtlInterval);
    property->registerCommand("end", profile_property_detail::readEnd);
}

NameTable& ProfileProperty::commandTable() {
    // Built on the first call, so it is ready whenever the first property registers its commands,
    // even during static initialization.
    static NameTable table(kCommandTableBuckets);
    return table;
}

int ProfileProperty::writeCommands(CommandIO* io) {
    for (const Entry& entry : entries) {
        for (const MaterialInterval& m : entry.intervals) {
            // %f keeps six decimals, so a boundary may come back slightly different from the
            // stored one; addInterval therefore matches ends within kMatchTolerance.
            if (io->printLine("mtlInterval %d %f %f %d\n", entry.shape, m.start, m.end,
                              m.material) != 0) {
                return -1;
            }
        }
    }
    return 0;
}

// The result points into entries, so don't hold it across a call that adds or removes entries.
ProfileProperty::Entry* ProfileProperty::entryForShape(int shape) {
    for (Entry& entry : entries) {
        if (entry.shape == shape) return &entry;
    }
    return nullptr;
}

const ProfileProperty::Entry* ProfileProperty::entryForShape(int shape) const {
    for (const Entry& entry : entries) {
        if (entry.shape == shape) return &entry;
    }
    return nullptr;
}

// Refuses a shape that already has an entry, which keeps shape numbers unique and lets
// entryForShape stop at the first match.
int ProfileProperty::addShape(int shape) {
    if (entryForShape(shape) != nullptr) return -1;
    Entry entry;
    entry.shape = shape;
    resetIntervals(entry);
    entries.append(entry);
    return 0;
}

void ProfileProperty::reset() {
    entries.setCount(0);
    addShape(0);
}

void ProfileProperty::resetIntervals(Entry& entry) {
    entry.intervals.setCount(0);
    entry.intervals.append(MaterialInterval{0.0, 1.0, 0});
}

bool ProfileProperty::equals(const ProfileProperty& other) const {
    if (entries.count() != other.entries.count()) return false;
    for (int i = 0; i < entries.count(); ++i) {
        if (!entryEquals(entries[i].intervals, other.entries[i].intervals)) return false;
    }
    return true;
}

bool ProfileProperty::entryEquals(const DynArray<MaterialInterval>& a,
                                  const DynArray<MaterialInterval>& b) {
    if (a.count() != b.count()) return false;
    for (int i = 0; i < a.count(); ++i) {
        if (!a[i].nearlyEquals(b[i])) return false;
    }
    return true;
}

// Starting from 0 to 1 in material 0, adding 0 to 0.5 in material 2 gives 0 to 0.5 (2) and 0.5 to
// 1 (0); adding 0.5 to 1 in material 3 then only recolours the second. The start must match 0 or
// an existing end within the tolerance, otherwise the list stays unchanged.
void ProfileProperty::addInterval(Entry& entry, const MaterialInterval& interval) {
    using profile_property_detail::near;
    DynArray<MaterialInterval>& list = entry.intervals;
    const double s = interval.start;
    const double e = interval.end;
    for (int i = 0; i < list.count(); ++i) {
        MaterialInterval& here = list[i];
        // The same interval again: only its material changes.
        if (near(here.start, s) && near(here.end, e)) {
            here.material = interval.material;
            return;
        }
        // A new first interval: the intervals it covers whole give way, so that the
        // list stays ordered; the one it covers in part now starts where it ends.
        if (i == 0 && s <= kMatchTolerance) {
            while (list.count() > 0 && list[0].end <= e + kMatchTolerance)
                list.removeAt(0);
            if (list.count() > 0) list[0].start = e;
            list.insertAfter(interval, -1);
            return;
        }
        // The new interval begins where this one ends.
        if (near(here.end, s)) {
            if (i == list.count() - 1) {
                list.append(interval);
                return;
            }
            MaterialInterval& next = list[i + 1];
            if (near(next.end, e)) {
                next.material = interval.material;
            } else if (next.end > e) {
                // The start moves before the insertion, because inserting shifts the elements and
                // next would no longer refer to this interval.
                next.start = e;
                list.insertAfter(interval, i);
            }
            return;
        }
    }
}

// The comparison is exact, so t should be a value taken from the list. With 0 to 0.5 and 0.5 to 1,
// 0.5 gives 0, while 1 gives -1 because the last end is no boundary between two intervals.
int ProfileProperty::boundaryAt(const DynArray<MaterialInterval>& intervals, double t) {
    for (int i = 0; i + 1 < intervals.count(); ++i) {
        if (intervals[i].end == t) return i;
    }
    return -1;
}

// An i of -1 asks about a new boundary, any other i about moving boundary i. Both t and the result
// matter to the caller, since a refused move may write the old position back into t. An empty list
// is refused for every i.
bool ProfileProperty::canPlaceBoundary(const DynArray<MaterialInterval>& intervals, int i,
                                       double& t) {
    if (i < -1 || i > intervals.count() - 2) return false;
    if (i >= 0) {
        const MaterialInterval& a = intervals[i];
        const MaterialInterval& b = intervals[i + 1];
        if (a.start <= t && t <= b.end) {
            if (t < a.start + kMinIntervalLength || t > b.end - kMinIntervalLength) {
                // Too close to a neighbour's far end: the boundary stays where it is.
                t = a.end;
                return false;
            }
            return true;
        }
    }
    // Reached for a new boundary, or for one dragged beyond its two intervals. A t on an existing
    // end is refused, as splitting there would leave an empty piece.
    for (const MaterialInterval& m : intervals) {
        if (m.start == t || m.end == t) return false;
    }
    for (const MaterialInterval& m : intervals) {
        if (m.start < t && t < m.end) {
            if (t - m.start < kMinIntervalLength) return false;
            return m.end - t >= kMinIntervalLength;
        }
    }
    return true;
}

// Both pieces keep the material: 0 to 1 in material 4 split at 0.25 becomes 0 to 0.25 and 0.25 to
// 1, both 4. The comparisons are strict, so a t on an existing boundary returns -1.
int ProfileProperty::splitAt(DynArray<MaterialInterval>& intervals, double t) {
    for (int i = 0; i < intervals.count(); ++i) {
        MaterialInterval& m = intervals[i];
        if (m.start < t && t < m.end) {
            // Copied before m is shortened, since the tail needs the old end.
            const MaterialInterval tail{t, m.end, m.material};
            m.end = t;
            intervals.insertAfter(tail, i);
            return 0;
        }
    }
    return -1;
}

// Removes boundary i by stretching interval i over its successor. With a negative material this
// succeeds only when both sides already share one.
int ProfileProperty::mergeAtIndex(DynArray<MaterialInterval>& intervals, int i, int material) {
    if (i < 0 || i > intervals.count() - 2) return -1;
    MaterialInterval& a = intervals[i];
    const MaterialInterval& b = intervals[i + 1];
    if (a.material != b.material && material < 0) return -1;
    a.end = b.end;
    if (material >= 0) a.material = b.material;
    intervals.removeAt(i + 1);
    return 0;
}

// With 0 to 0.3 (A), 0.3 to 0.6 (B) and 0.6 to 1 (C), moving boundary 0 to 0.8 with a negative
// material gives 0 to 0.6 (B), 0.6 to 0.8 (C) and 0.8 to 1 (C). Call canPlaceBoundary first: no
// minimum length is enforced here, and when t equals another boundary the split returns -1 after
// the pair has already been joined.
int ProfileProperty::moveBoundary(DynArray<MaterialInterval>& intervals, int i, double t,
                                  int material) {
    if (i < 0 || i > intervals.count() - 2) return -1;
    MaterialInterval& a = intervals[i];
    MaterialInterval& b = intervals[i + 1];
    if (a.start <= t && t <= b.end) {
        a.end = t;
        b.start = t;
        return 0;
    }
    // Dragged past a neighbour: the boundary goes away here and reappears at t.
    b.start = a.start;
    if (material >= 0) b.material = material;
    // b must be finished by now, because the removal shifts it into the place of a.
    intervals.removeAt(i);
    return splitAt(intervals, t);
}

// An i of -1 inserts at the front and the last index appends. Neighbours are not trimmed, so the
// caller has to make the ends meet.
int ProfileProperty::insertInterval(DynArray<MaterialInterval>& intervals,
                                    const MaterialInterval& interval, int i) {
    if (i < -1 || i > intervals.count() - 1) return -1;
    intervals.insertAfter(interval, i);
    return 0;
}
