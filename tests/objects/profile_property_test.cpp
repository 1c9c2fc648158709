/*
 * Checks the lists of material intervals that a ProfileProperty keeps per shape: how they are set
 * up, copied, compared, written as mtlInterval lines, read back and edited. Lists are built with
 * make, changed through the property or its static functions, and compared as text, so one string
 * covers ends, materials and order together. The keyword tests pass lines through readProperty,
 * which reaches the same interval rules that AddIntervalRules tests directly. No state is shared
 * between tests; each builds its own properties and lists.
 */
#include "objects/profile_property.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/scene/keyword_lines.h"

namespace profile_property_test {

using keyword_lines::plainLines;
using keyword_lines::readLines;
using keyword_lines::writeLines;

using Intervals = DynArray<MaterialInterval>;

// Appends the items in the given order without sorting or checking them, so a test can start from
// a list that does not cover 0 to 1.
Intervals make(const std::vector<MaterialInterval>& items) {
    Intervals list;
    for (const MaterialInterval& m : items)
        list.append(m);
    return list;
}

// Compact text of a list, so that a failing expectation shows the whole list.
std::string text(const Intervals& list) {
    std::string out;
    char buffer[96];
    for (const MaterialInterval& m : list) {
        // %g keeps six significant digits, so ends that differ only beyond that print alike:
        // 0.1234567 shows as 0.123457. Exact checks must compare the doubles themselves.
        std::snprintf(buffer, sizeof buffer, "{%g,%g,%d}", m.start, m.end, m.material);
        out += buffer;
    }
    return out;
}

// The property's lines run through its handlers, as its owner's block feeds them.
int readProperty(ProfileProperty& property, const std::string& lines) {
    // The end line is glued on directly, so the lines passed in must finish with a newline or the
    // last one would run into it. The tests expect 0 for success and -1 for a rejected line.
    return readLines(property, lines + "end perimProperties\n");
}

TEST(ProfilePropertyModel, ResetAndAddShape) {
    ProfileProperty p;
    EXPECT_EQ(p.entries.count(), 0);
    EXPECT_STREQ(p.className(), "ProfileProperty");
    p.reset();
    ASSERT_EQ(p.entries.count(), 1);
    const ProfileProperty::Entry& e = p.entries[0];
    EXPECT_EQ(e.shape, 0);
    EXPECT_EQ(e.cached[0], -1);
    EXPECT_EQ(e.cached[1], -1);
    EXPECT_EQ(e.cached[2], -1);
    EXPECT_EQ(text(e.intervals), "{0,1,0}");

    // reset already made the entry for shape 0, so adding it again is refused with -1 and the
    // count stays at 1.
    EXPECT_EQ(p.addShape(0), -1);
    EXPECT_EQ(p.entries.count(), 1);
    EXPECT_EQ(p.addShape(3), 0);
    ASSERT_NE(p.entryForShape(3), nullptr);
    // Entries are found by their shape number, not by position: shape 3 sits in slot 1 here, and
    // shape 2 has no entry although shape 3 does.
    EXPECT_EQ(p.entryForShape(3), &p.entries[1]);
    EXPECT_EQ(p.entryForShape(2), nullptr);

    p.entries[1].intervals = make({{0, 0.5, 1}, {0.5, 1, 2}});
    ProfileProperty::resetIntervals(p.entries[1]);
    EXPECT_EQ(text(p.entries[1].intervals), "{0,1,0}");

    p.reset();
    EXPECT_EQ(p.entries.count(), 1);
    EXPECT_EQ(p.entryForShape(3), nullptr);
}

TEST(ProfilePropertyModel, CopyKeepsCachedIntegers) {
    ProfileProperty p;
    p.reset();
    p.entries[0].cached[0] = 2;
    p.entries[0].cached[2] = 7;
    p.entries[0].intervals = make({{0, 0.4, 1}, {0.4, 1, 0}});
    ProfileProperty copy(p);
    ProfileProperty assigned;
    assigned = p;
    for (const ProfileProperty* q : {&copy, &assigned}) {
        ASSERT_EQ(q->entries.count(), 1);
        EXPECT_EQ(q->entries[0].cached[0], 2);
        // The slot that was not set must arrive as -1, the value reset gives it, not as 0.
        EXPECT_EQ(q->entries[0].cached[1], -1);
        EXPECT_EQ(q->entries[0].cached[2], 7);
        EXPECT_EQ(text(q->entries[0].intervals), "{0,0.4,1}{0.4,1,0}");
    }
    // Deep: editing the copy leaves the original alone.
    copy.entries[0].intervals[0].end = 0.2;
    EXPECT_EQ(p.entries[0].intervals[0].end, 0.4);
}

TEST(ProfilePropertyModel, EqualsComparesEndsWithinTolerance) {
    struct Case {
        const char* what;
        std::vector<MaterialInterval> a;
        std::vector<MaterialInterval> b;
        bool equal;
    };
    const Case cases[] = {
        {"materials differ", {{0, 0.3, 2}, {0.3, 1, 0}}, {{0, 0.3, 0}, {0.3, 1, 5}}, true},
        {"ends 0.0009 apart", {{0, 0.3, 0}, {0.3, 1, 0}}, {{0, 0.3009, 0}, {0.3009, 1, 0}}, true},
        {"ends 0.0011 apart", {{0, 0.3, 0}, {0.3, 1, 0}}, {{0, 0.3011, 0}, {0.3011, 1, 0}}, false},
        {"interval counts differ", {{0, 1, 0}}, {{0, 0.5, 0}, {0.5, 1, 0}}, false},
    };
    for (const Case& c : cases) {
        ProfileProperty a;
        ProfileProperty b;
        a.reset();
        b.reset();
        a.entries[0].intervals = make(c.a);
        b.entries[0].intervals = make(c.b);
        b.entries[0].shape = 4;  // shape indices are not compared
        EXPECT_EQ(a.equals(b), c.equal) << c.what;
        EXPECT_EQ(ProfileProperty::entryEquals(a.entries[0].intervals, b.entries[0].intervals),
                  c.equal)
            << c.what;
    }
    ProfileProperty a;
    ProfileProperty b;
    a.reset();
    b.reset();
    // The extra entry alone makes the properties unequal, since their entries for shape 0 are
    // identical after reset.
    b.addShape(1);
    EXPECT_FALSE(a.equals(b));
}

TEST(ProfilePropertyKeywords, WritesOneLinePerInterval) {
    ProfileProperty p;
    p.reset();
    p.entries[0].intervals = make({{0, 0.25, 2}, {0.25, 1, 0}});
    p.addShape(3);
    p.entries[0].cached[0] = 1;  // never written
    EXPECT_EQ(plainLines(writeLines(p)),
              "mtlInterval 0 0.000000 0.250000 2\n"
              "mtlInterval 0 0.250000 1.000000 0\n"
              "mtlInterval 3 0.000000 1.000000 0\n");
}

// The first line finds no entry, so one starts as {0,1,0} and is cut to {0,0.3,2}{0.3,1,0}. The
// second line then matches the remainder and sets only its material.
TEST(ProfilePropertyKeywords, ReadRebuildsTheWrittenIntervals) {
    ProfileProperty p;
    ASSERT_EQ(readProperty(p, "mtlInterval 0 0.0 0.3 2\nmtlInterval 0 0.3 1.0 0\n"), 0);
    ASSERT_EQ(p.entries.count(), 1);
    EXPECT_EQ(p.entries[0].shape, 0);
    EXPECT_EQ(text(p.entries[0].intervals), "{0,0.3,2}{0.3,1,0}");

    // A shape without an entry gets one, starting from {0, 1, 0}.
    ProfileProperty q;
    q.reset();
    ASSERT_EQ(readProperty(q, "mtlInterval 3 0.0 0.6 1\n"), 0);
    ASSERT_EQ(q.entries.count(), 2);
    EXPECT_EQ(text(q.entries[0].intervals), "{0,1,0}");
    EXPECT_EQ(q.entries[1].shape, 3);
    EXPECT_EQ(text(q.entries[1].intervals), "{0,0.6,1}{0.6,1,0}");
}

// Lines carry six decimals, so 0.1234567 is written as 0.123457 and must be written the same way
// after reading. Reading rebuilds the list from left to right: each line splits the remainder left
// by the one before, and the last, 0.9 to 1, matches what is left and only sets its material.
TEST(ProfilePropertyKeywords, RoundTripIsByteIdentical) {
    ProfileProperty p;
    p.reset();
    p.entries[0].intervals =
        make({{0, 0.1234567, 1}, {0.1234567, 0.5, 3}, {0.5, 0.9, 0}, {0.9, 1, 2}});
    p.addShape(1);
    p.addShape(2);
    p.entries[2].intervals = make({{0, 0.002, 4}, {0.002, 1, 5}});
    const std::string first = writeLines(p);

    ProfileProperty back;
    back.reset();
    ASSERT_EQ(readProperty(back, plainLines(first)), 0);
    EXPECT_EQ(writeLines(back), first);
    EXPECT_TRUE(back.equals(p));
    // equals ignores materials, so the material needs a check of its own.
    EXPECT_EQ(back.entries[2].intervals[0].material, 4);
}

TEST(ProfilePropertyKeywords, BadLinesFailAndChangeNothing) {
    const char* lines[] = {
        "mtlInterval 0 0.5 0.5 1\n",          // empty interval
        "mtlInterval 0 0.6 0.5 1\n",          // reversed
        "mtlInterval 0 -0.1 0.5 1\n",         // before the start
        "mtlInterval 0 0.5 1.2 1\n",          // past the end
        "mtlInterval 0 nan 0.5 1\n",          // not a number
        "mtlInterval x 0.0 0.5 1\n",          // shape not an integer
        "mtlInterval -2 0.0 0.5 1\n",         // no such shape
        "mtlInterval 99999999999 0 0.5 1\n",  // shape beyond 32 bits
        "mtlInterval 0 0.0 0.5 abc\n",        // material not an integer
        "mtlInterval 0 0.0 0.5 -1\n",         // no such material
    };
    for (const char* line : lines) {
        // A new property for each line keeps one case from hiding a change made by another. The
        // count check also shows that a rejected shape number leaves no entry behind.
        ProfileProperty p;
        p.reset();
        EXPECT_EQ(readProperty(p, line), -1) << line;
        ASSERT_EQ(p.entries.count(), 1) << line;
        EXPECT_EQ(text(p.entries[0].intervals), "{0,1,0}") << line;
    }
}

// The new interval is placed by its start. At 0 it replaces what it covers and trims the next: 0
// to 0.7 removes the intervals ending at 0.3 and 0.6 and moves the third one's start to 0.7. At a
// later boundary it splits or recolours the following interval, but changes nothing if that one
// ends sooner. Ends within the tolerance count as equal and the stored ones stay, so 0.3005 leaves
// 0.3 in place.
TEST(ProfilePropertyKeywords, AddIntervalRules) {
    struct Case {
        const char* what;
        std::vector<MaterialInterval> before;
        MaterialInterval added;
        const char* after;
    };
    const Case cases[] = {
        {"same interval: material only",
         {{0, 0.3, 2}, {0.3, 1, 0}},
         {0.3005, 1, 7},
         "{0,0.3,2}{0.3,1,7}"},
        {"new first interval", {{0, 1, 0}}, {0, 0.4, 3}, "{0,0.4,3}{0.4,1,0}"},
        {"new first interval covering two",
         {{0, 0.3, 2}, {0.3, 0.6, 1}, {0.6, 1, 0}},
         {0, 0.7, 5},
         "{0,0.7,5}{0.7,1,0}"},
        {"new first interval covering all", {{0, 0.3, 2}, {0.3, 1, 0}}, {0, 1, 5}, "{0,1,5}"},
        {"after the last", {{0, 0.5, 1}}, {0.5, 0.8, 2}, "{0,0.5,1}{0.5,0.8,2}"},
        {"next ends where it ends",
         {{0, 0.3, 1}, {0.3, 1, 0}},
         {0.3, 0.9995, 4},
         "{0,0.3,1}{0.3,1,4}"},
        {"splits the next",
         {{0, 0.3, 1}, {0.3, 1, 0}},
         {0.3, 0.6, 4},
         "{0,0.3,1}{0.3,0.6,4}{0.6,1,0}"},
        {"next ends before it",
         {{0, 0.3, 1}, {0.3, 0.5, 0}, {0.5, 1, 2}},
         {0.3, 0.7, 4},
         "{0,0.3,1}{0.3,0.5,0}{0.5,1,2}"},
        {"matches nothing", {{0, 0.3, 1}, {0.3, 1, 0}}, {0.4, 0.6, 4}, "{0,0.3,1}{0.3,1,0}"},
    };
    for (const Case& c : cases) {
        ProfileProperty::Entry e;
        e.intervals = make(c.before);
        ProfileProperty::addInterval(e, c.added);
        EXPECT_EQ(text(e.intervals), c.after) << c.what;
    }
}

// Boundary i is the end of interval i, shared with interval i + 1. The match is tighter than the
// one used for equality: 0.3001 does not find 0.3.
TEST(ProfilePropertyEditing, BoundaryAtAndSplitAt) {
    Intervals list = make({{0, 0.3, 1}, {0.3, 0.7, 2}, {0.7, 1, 3}});
    EXPECT_EQ(ProfileProperty::boundaryAt(list, 0.3), 0);
    EXPECT_EQ(ProfileProperty::boundaryAt(list, 0.7), 1);
    EXPECT_EQ(ProfileProperty::boundaryAt(list, 1.0), -1);  // the last end is no boundary
    EXPECT_EQ(ProfileProperty::boundaryAt(list, 0.3001), -1);

    EXPECT_EQ(ProfileProperty::splitAt(list, 0.3), -1);
    EXPECT_EQ(ProfileProperty::splitAt(list, 0.0), -1);
    EXPECT_EQ(ProfileProperty::splitAt(list, 1.5), -1);
    EXPECT_EQ(text(list), "{0,0.3,1}{0.3,0.7,2}{0.7,1,3}");
    // The 0 means success; it is not the index of the new boundary, which is 1. Both halves keep
    // material 2.
    EXPECT_EQ(ProfileProperty::splitAt(list, 0.5), 0);
    EXPECT_EQ(text(list), "{0,0.3,1}{0.3,0.5,2}{0.5,0.7,2}{0.7,1,3}");
}

// Index -1 asks about a new boundary, 0 and up about moving an existing one. A place 0.002 from an
// end is refused and 0.003 is accepted. The position is also an output: a refused move puts it
// back on the boundary's present place, so 0.698 for boundary 0 becomes 0.3, while a refused new
// boundary or a bad index leaves it alone.
TEST(ProfilePropertyEditing, CanPlaceBoundary) {
    const Intervals list = make({{0, 0.3, 1}, {0.3, 0.7, 2}, {0.7, 1, 3}});
    struct Case {
        const char* what;
        int index;
        double t;
        bool answer;
        double tAfter;
    };
    const Case cases[] = {
        {"new at 0.002", -1, 0.002, false, 0.002},
        {"new at 0.003", -1, 0.003, true, 0.003},
        {"new on a boundary", -1, 0.3, false, 0.3},
        {"new near an end", -1, 0.698, false, 0.698},
        {"new outside every interval", -1, 1.5, true, 1.5},
        {"move inside both", 0, 0.5, true, 0.5},
        {"move near the far end", 0, 0.698, false, 0.3},
        {"move near the near start", 1, 0.301, false, 0.7},
        {"move past the pair, into the last", 0, 0.85, true, 0.85},
        {"move onto the far end of the pair", 0, 0.7, false, 0.3},
        {"index past the last boundary", 2, 0.5, false, 0.5},
        {"index below -1", -2, 0.5, false, 0.5},
    };
    for (const Case& c : cases) {
        // canPlaceBoundary can change its argument, so it gets a copy and the table stays
        // constant.
        double t = c.t;
        EXPECT_EQ(ProfileProperty::canPlaceBoundary(list, c.index, t), c.answer) << c.what;
        EXPECT_EQ(t, c.tAfter) << c.what;
    }
}

// Joins interval index with the one after it, so the last index has no partner and fails. With -1
// as material, only equal materials may join, as the two 2s at index 1 do. Passing 0 lets 1 and 2
// join, and the result carries the later one's 2.
TEST(ProfilePropertyEditing, MergeAtIndex) {
    struct Case {
        const char* what;
        int index;
        int material;
        int result;
        const char* after;
    };
    const Case cases[] = {
        {"same materials", 1, -1, 0, "{0,0.3,1}{0.3,1,2}"},
        {"different materials, none given", 0, -1, -1, "{0,0.3,1}{0.3,0.7,2}{0.7,1,2}"},
        {"different materials, one given", 0, 0, 0, "{0,0.7,2}{0.7,1,2}"},
        {"last index", 2, 0, -1, "{0,0.3,1}{0.3,0.7,2}{0.7,1,2}"},
        {"negative index", -1, 0, -1, "{0,0.3,1}{0.3,0.7,2}{0.7,1,2}"},
    };
    for (const Case& c : cases) {
        Intervals list = make({{0, 0.3, 1}, {0.3, 0.7, 2}, {0.7, 1, 2}});
        EXPECT_EQ(ProfileProperty::mergeAtIndex(list, c.index, c.material), c.result) << c.what;
        EXPECT_EQ(text(list), c.after) << c.what;
    }
}

// Inside the pair only the shared end moves. Beyond it the pair is joined first and the interval
// at the target is then split: boundary 0 to 0.85 gives {0,0.7,5}, then cuts {0.7,1,3} at 0.85.
// The result -1 does not mean an unchanged list: a move to 1.0 joins the pair, finds nothing to
// split there and still returns -1.
TEST(ProfilePropertyEditing, MoveBoundary) {
    struct Case {
        const char* what;
        int index;
        double t;
        int material;
        int result;
        const char* after;
    };
    const Case cases[] = {
        {"within the pair", 0, 0.5, -1, 0, "{0,0.5,1}{0.5,0.7,2}{0.7,1,3}"},
        {"past the pair", 0, 0.85, 5, 0, "{0,0.7,5}{0.7,0.85,3}{0.85,1,3}"},
        {"past the pair, material kept", 1, 0.1, -1, 0, "{0,0.1,1}{0.1,0.3,1}{0.3,1,3}"},
        {"past the pair, onto the end", 0, 1.0, -1, -1, "{0,0.7,2}{0.7,1,3}"},
        {"last index", 2, 0.5, -1, -1, "{0,0.3,1}{0.3,0.7,2}{0.7,1,3}"},
        {"negative index", -1, 0.5, -1, -1, "{0,0.3,1}{0.3,0.7,2}{0.7,1,3}"},
    };
    for (const Case& c : cases) {
        Intervals list = make({{0, 0.3, 1}, {0.3, 0.7, 2}, {0.7, 1, 3}});
        EXPECT_EQ(ProfileProperty::moveBoundary(list, c.index, c.t, c.material), c.result)
            << c.what;
        EXPECT_EQ(text(list), c.after) << c.what;
    }
}

// The last argument is the index to insert after, with -1 for the front. With three intervals, 2
// is therefore the highest valid value, and 3 and -2 are refused without changing the count. The
// ends are not checked against the neighbours, and even the empty {1,1,5} is taken.
TEST(ProfilePropertyEditing, InsertInterval) {
    Intervals list = make({{0.2, 1, 1}});
    EXPECT_EQ(ProfileProperty::insertInterval(list, {0, 0.2, 4}, -1), 0);
    EXPECT_EQ(ProfileProperty::insertInterval(list, {1, 1, 5}, 1), 0);
    EXPECT_EQ(text(list), "{0,0.2,4}{0.2,1,1}{1,1,5}");
    EXPECT_EQ(ProfileProperty::insertInterval(list, {0, 1, 6}, 3), -1);
    EXPECT_EQ(ProfileProperty::insertInterval(list, {0, 1, 6}, -2), -1);
    EXPECT_EQ(list.count(), 3);
}

}  // namespace profile_property_test
