#pragma once

#include <cstdint>

#include "core/command_enabler.h"
#include "core/dyn_array.h"

class CommandIO;

// One run of a shape's length that uses one material. start and end are fractions of the shape's
// length (0 at its start, 1 at its end); material is an index into the owning style's materials.
struct MaterialInterval {
    double start = 0.0;
    double end = 1.0;
    int32_t material = 0;

    // Start and end within 0.001 of the other's; the material is not compared.
    bool nearlyEquals(const MaterialInterval& other) const;
};

// Per-shape material intervals of a perimeter or hole profile. The owner writes the enclosing
// "begin perimProperties" / "end perimProperties" (or holeProperties) lines; the property writes
// one "mtlInterval" line per interval.
class ProfileProperty : public CommandEnabler {
  public:
    // Intervals of one shape, kept in order and together covering [0, 1].
    struct Entry {
        // Editor scratch, -1 when made: the first names the interval joined with the next one
        // while a boundary is dragged. Copied with the entry, never written.
        int32_t cached[3] = {-1, -1, -1};
        // The interval the Material Splits editor has selected, -1 for none. Copied with the
        // entry, never written.
        int32_t selected = -1;
        int32_t shape = -1;
        DynArray<MaterialInterval> intervals;
    };

    // Shorter intervals than this are refused when a boundary is placed.
    static constexpr double kMinIntervalLength = 0.003;
    // Tolerance with which interval ends are compared.
    static constexpr double kMatchTolerance = 0.001;

    ProfileProperty();
    ProfileProperty(const ProfileProperty& other);
    ProfileProperty& operator=(const ProfileProperty& other);
    ~ProfileProperty() override = default;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "ProfileProperty"; }

    // The first entry with that shape index, or nullptr.
    Entry* entryForShape(int shape);
    const Entry* entryForShape(int shape) const;
    // Appends an entry for the shape holding {0, 1, 0}: 0, or -1 when the shape has one.
    int addShape(int shape);
    // One entry, for shape 0, holding {0, 1, 0}.
    void reset();
    // The entry's intervals become {0, 1, 0}.
    static void resetIntervals(Entry& entry);
    // Same entry count and, entry by entry, the same interval ends within 0.001.
    bool equals(const ProfileProperty& other) const;
    static bool entryEquals(const DynArray<MaterialInterval>& a,
                            const DynArray<MaterialInterval>& b);

    // Merges one read interval into the entry's list (see the .cpp for the rules).
    static void addInterval(Entry& entry, const MaterialInterval& interval);

    // --- editing of one entry's interval list ---

    // Index of the interval, not the last, whose end equals t exactly; -1 when none.
    static int boundaryAt(const DynArray<MaterialInterval>& intervals, double t);
    // Whether the boundary after interval i (i = -1: a new boundary) may go to t; may set t back
    // to the boundary's current place.
    static bool canPlaceBoundary(const DynArray<MaterialInterval>& intervals, int i, double& t);
    // Splits the interval that contains t strictly: 0, or -1 when none does.
    static int splitAt(DynArray<MaterialInterval>& intervals, double t);
    // Removes the boundary between intervals i and i+1: 0 or -1.
    static int mergeAtIndex(DynArray<MaterialInterval>& intervals, int i, int material);
    // Moves the boundary after interval i to t: 0, or -1 for an index outside the list.
    static int moveBoundary(DynArray<MaterialInterval>& intervals, int i, double t, int material);
    // Inserts after position i (-1 in front): 0, or -1 for an index outside the list.
    static int insertInterval(DynArray<MaterialInterval>& intervals,
                              const MaterialInterval& interval, int i);

    DynArray<Entry> entries{0, 4};

  private:
    static void registerPropertyCommands(ProfileProperty* property);
};
