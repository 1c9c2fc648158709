/*
 * Checks that a table gives equal material names, group names, group lists and states one shared
 * index each, and that a cursor turns a stream of settings into such state indices and back. The
 * expected indices run from 0 in order of first appearance, so the order of calls inside a test
 * decides the numbers it compares. Names become indices, sorted group indices become a list index,
 * and a state holds a list, a material and a smoothing group. A cursor's setters change its
 * current state, commit interns that state, and select loads one by index and reports which fields
 * differ from the previous one.
 */
#include "geometry/obj_state_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace obj_state_table_test {

DynArray<DynString> names(const std::vector<const char*>& texts) {
    DynArray<DynString> out;
    for (const char* t : texts)
        out.append(DynString(t));
    return out;
}

DynArray<int> ints(const std::vector<int>& values) {
    DynArray<int> out;
    for (int v : values)
        out.append(v);
    return out;
}

// Copies into a standard vector so a whole list can be compared with a literal in one expectation.
std::vector<int> toVector(const DynArray<int>& list) {
    return {list.begin(), list.end()};
}

// Each row starts with a new table, and every name goes in both as a material and as a group. Both
// calls must give the same index, which holds only while the two kinds of name are numbered
// separately.
TEST(OBJStateTable, InternsNamesByExactBytes) {
    struct Case {
        std::vector<std::string> input;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{"a", "b", "a"}, {0, 1, 0}},
        {{"a", "A", "a "}, {0, 1, 2}},  // case and trailing blanks count
        {{"", "x", ""}, {0, 1, 0}},
        // Stored copies end at a zero byte, so the name interns as what is kept.
        {{std::string("a\0b", 3), std::string("a\0c", 3), "a", "b"}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        OBJStateTable table;
        for (size_t i = 0; i < c.input.size(); ++i) {
            // The explicit length carries bytes past an embedded zero into the constructor;
            // passing only c_str() would cut the input before DynString sees it.
            const DynString name(c.input[i].data(), static_cast<int>(c.input[i].size()));
            EXPECT_EQ(table.internMaterialName(name), c.expected[i]) << i;
            EXPECT_EQ(table.internGroupName(name), c.expected[i]) << i;
        }
        DynString back;
        ASSERT_TRUE(table.materialNameAt(c.expected.back(), back));
        EXPECT_STREQ(back.c_str(), c.input.back().c_str());
    }
}

TEST(OBJStateTable, GroupListsAreSortedAndKeepRepeats) {
    OBJStateTable table;
    EXPECT_EQ(table.internGroupList(ints({1, 0})), 0);
    EXPECT_EQ(table.internGroupList(ints({0, 1})), 0);
    // A subset is a list of its own, and so is the repeated {0, 0} that follows: removing
    // duplicates would fold it into this index 1.
    EXPECT_EQ(table.internGroupList(ints({0})), 1);
    EXPECT_EQ(table.internGroupList(ints({0, 0})), 2);
    EXPECT_EQ(table.internGroupList(ints({})), 3);
    // Same sum, hence same bucket, but different lists.
    EXPECT_EQ(table.internGroupList(ints({4096, 1})), 4);
    // 0 + 1 + 4096 and 4096 + 1 both make 4097, so only comparing the elements keeps these two
    // lists apart.
    EXPECT_EQ(table.internGroupList(ints({0, 1, 4096})), 5);
    DynArray<int> list;
    ASSERT_TRUE(table.groupListAt(4, list));
    EXPECT_EQ(toVector(list), (std::vector<int>{1, 4096}));
    EXPECT_EQ(table.groupListCount(), 6);
}

TEST(OBJStateTable, GroupStatementsInEitherOrderShareAList) {
    OBJStateTable table;
    OBJStateCursor cursor(table);
    // The cursor has already interned the empty group name as 0, so "b" becomes 1 and "a" becomes
    // 2. The next statement yields {2, 1}, which sorts to the same {1, 2}.
    cursor.setGroups(names({"b", "a"}));
    const int ba = cursor.current().groupList;
    cursor.setGroups(names({"a", "b"}));
    EXPECT_EQ(cursor.current().groupList, ba);
    cursor.setGroups(names({"a", "a"}));
    const int aa = cursor.current().groupList;
    cursor.setGroups(names({"a"}));
    EXPECT_NE(cursor.current().groupList, aa);
    EXPECT_NE(aa, ba);
}

TEST(OBJStateTable, StatesInternByAllThreeFields) {
    OBJStateTable table;
    // Neighbouring entries differ in a single field, so a comparison that skipped one would merge
    // two of them. The low twelve bits of 4096 are zero, like the first state's field, so the full
    // value has to count.
    const OBJState states[] = {{0, 0, 0}, {1, 0, 0},  {0, 1, 0},
                               {0, 0, 1}, {0, 0, -1}, {4096, 0, 0}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(table.internState(states[i]), i);
    // Looking them up again in reverse must find the stored entries; a second insertion would show
    // up as a count above 6.
    for (int i = 5; i >= 0; --i)
        EXPECT_EQ(table.internState(states[i]), i);
    OBJState back;
    ASSERT_TRUE(table.stateAt(4, back));
    EXPECT_EQ(back.smoothingGroup, -1);
    EXPECT_EQ(table.stateCount(), 6);
}

TEST(OBJStateTable, NameHashFollowsNoiseAndStaysInRange) {
    OBJStateTable table;
    EXPECT_EQ(table.hashName(DynString()), 0);
    for (int b = 0; b < 256; ++b) {
        EXPECT_GE(table.hashNoise(b), 0);
        EXPECT_LE(table.hashNoise(b), 4095);
    }
    // One byte: its noise rotated right by one within 12 bits.
    const unsigned n = static_cast<unsigned>(table.hashNoise('a'));
    // With a noise value of 5, for example, the shift leaves 2 and the low bit moves to 2048,
    // giving 2050.
    EXPECT_EQ(table.hashName("a"), static_cast<int>((n >> 1) | ((n & 1u) << 11)));
    // Bytes above 127 index the noise as unsigned values.
    const char high[] = {static_cast<char>(0xFF), 0};
    const unsigned h = static_cast<unsigned>(table.hashNoise(255));
    EXPECT_EQ(table.hashName(high), static_cast<int>((h >> 1) | ((h & 1u) << 11)));
    const std::string longName(1000, 'z');
    const int hashed = table.hashName(longName.c_str());
    EXPECT_GE(hashed, 0);
    EXPECT_LE(hashed, 4095);
}

TEST(OBJStateTable, TablesHandOutTheSameIndicesWhateverTheirNoise) {
    OBJStateTable first;
    OBJStateTable second;
    // One differing byte is enough. Without a difference, the equal indices below would say
    // nothing about independence from the noise.
    bool noiseDiffers = false;
    for (int b = 0; b < 256; ++b)
        noiseDiffers = noiseDiffers || first.hashNoise(b) != second.hashNoise(b);
    EXPECT_TRUE(noiseDiffers);
    for (int i = 0; i < 300; ++i) {
        // 300 rounds over 97 distinct names revisit each at least three times, so both first
        // insertions and repeated lookups are compared.
        const DynString name(i % 97);
        EXPECT_EQ(first.internMaterialName(name), second.internMaterialName(name));
        EXPECT_EQ(first.internGroupName(name), second.internGroupName(name));
    }
    EXPECT_EQ(first.materialNameCount(), 97);
    EXPECT_EQ(first.groupNameCount(), 97);
}

TEST(OBJStateTable, CopiesFailForIndicesThatNameNothing) {
    OBJStateTable table;
    table.internMaterialName("m");
    // The outputs start filled, so the checks in the loop prove that a failed lookup resets them
    // instead of leaving old contents.
    DynString name("left over");
    DynArray<int> list = ints({7});
    OBJState state{3, 3, 3};
    // Index 1 is one past the only material. No group name, list or state was interned, so those
    // lookups fail for every index here.
    for (int index : {-1, 1, 100}) {
        EXPECT_FALSE(table.materialNameAt(index, name));
        EXPECT_TRUE(name.isEmpty());
        EXPECT_FALSE(table.groupNameAt(index, name));
        EXPECT_FALSE(table.groupListAt(index, list));
        EXPECT_TRUE(list.isEmpty());
        EXPECT_FALSE(table.stateAt(index, state));
        EXPECT_EQ(state, OBJState{});
    }
}

// Creating the cursor interns the empty group name, the empty material name and the list {0}, so
// the first commit finds all three fields at 0.
TEST(OBJStateCursor, NewCursorOnEmptyTableStartsAtStateZero) {
    OBJStateTable table;
    OBJStateCursor cursor(table);
    DynString name("x");
    ASSERT_TRUE(table.groupNameAt(0, name));
    EXPECT_TRUE(name.isEmpty());
    ASSERT_TRUE(table.materialNameAt(0, name));
    EXPECT_TRUE(name.isEmpty());
    DynArray<int> list;
    ASSERT_TRUE(table.groupListAt(0, list));
    EXPECT_EQ(toVector(list), (std::vector<int>{0}));
    EXPECT_EQ(cursor.commit(), 0);
    OBJState state{5, 5, 5};
    ASSERT_TRUE(table.stateAt(0, state));
    EXPECT_EQ(state, (OBJState{0, 0, 0}));
    EXPECT_FALSE(cursor.groupListChanged());
    EXPECT_FALSE(cursor.materialChanged());
    EXPECT_FALSE(cursor.smoothingGroupChanged());
    // A second cursor on the same table interns nothing new.
    OBJStateCursor again(table);
    EXPECT_EQ(table.groupNameCount(), 1);
    EXPECT_EQ(table.materialNameCount(), 1);
    EXPECT_EQ(table.groupListCount(), 1);
}

TEST(OBJStateCursor, WriterSeesWhatTheReaderCommitted) {
    OBJStateTable table;
    OBJStateCursor reader(table);
    const int start = reader.commit();
    // The empty default material already holds index 0, so the first real name gets 1.
    EXPECT_EQ(reader.setMaterial("wood"), 1);
    const int wood = reader.commit();
    reader.setGroups(names({"lid", "box"}));
    reader.setSmoothingGroup(-1);
    EXPECT_EQ(reader.smoothingGroup(), -1);
    const int grouped = reader.commit();
    EXPECT_NE(grouped, wood);

    struct Step {
        int state;
        bool groups, material, smoothing;
        const char* materialName;
        std::vector<const char*> groupNames;
    };
    // Each row's flags are relative to the row before, so the order matters. Selecting the same
    // state twice must clear the material flag raised by the first selection.
    const Step steps[] = {
        {wood, false, true, false, "wood", {""}},
        {wood, false, false, false, "wood", {""}},
        // Group names come back in ascending index order, not statement order.
        {grouped, true, false, true, "wood", {"lid", "box"}},
        {start, true, true, true, "", {""}},
    };
    OBJStateCursor writer(table);
    for (const Step& s : steps) {
        writer.select(s.state);
        EXPECT_EQ(writer.groupListChanged(), s.groups) << s.state;
        EXPECT_EQ(writer.materialChanged(), s.material) << s.state;
        EXPECT_EQ(writer.smoothingGroupChanged(), s.smoothing) << s.state;
        DynString name("stale");
        writer.currentMaterialName(name);
        EXPECT_STREQ(name.c_str(), s.materialName);
        DynArray<DynString> groups = names({"stale", "stale", "stale"});
        writer.currentGroupNames(groups);
        // Stops the test on a wrong count, since the loop below would otherwise index past the
        // expected names.
        ASSERT_EQ(groups.count(), static_cast<int>(s.groupNames.size()));
        for (int i = 0; i < groups.count(); ++i)
            EXPECT_STREQ(groups[i].c_str(), s.groupNames[static_cast<size_t>(i)]);
    }
}

TEST(OBJStateCursor, SelectingNoStateKeepsCurrent) {
    OBJStateTable table;
    OBJStateCursor cursor(table);
    // Set without a commit, so the failed select must also keep a value that no stored state holds
    // yet.
    cursor.setMaterial("m");
    const OBJState before = cursor.current();
    cursor.select(42);
    EXPECT_EQ(cursor.current(), before);
    EXPECT_FALSE(cursor.materialChanged());
}

}  // namespace obj_state_table_test
