#include "scene/member_pointer_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_set>
#include <vector>

namespace member_pointer_set_test {

// Distinct fake member addresses; the set only compares and hashes them.
const SceneMember* fake(uintptr_t i) {
    return reinterpret_cast<const SceneMember*>((i + 1) * 64);
}

TEST(MemberPointerSet, NullIsNeverAMember) {
    MemberPointerSet set;
    EXPECT_FALSE(set.contains(nullptr));
    EXPECT_FALSE(set.insert(nullptr));
    EXPECT_FALSE(set.erase(nullptr));
    EXPECT_FALSE(set.erase(fake(1)));
    EXPECT_EQ(set.count(), 0);
}

// Random inserts and removals over a small range of addresses make long runs that wrap around
// the table, so removal has to move later members back: every answer must match a reference set.
TEST(MemberPointerSet, AgreesWithAReferenceSetThroughInsertsRemovalsAndClears) {
    MemberPointerSet set;
    std::unordered_set<const SceneMember*> reference;
    std::mt19937 random(7);
    for (int step = 0; step < 200000; ++step) {
        const SceneMember* member = fake(random() % 3000);
        const auto action = random() % 1000;
        if (action == 0) {
            set.clear();
            reference.clear();
        } else if (action < 550) {
            EXPECT_EQ(set.insert(member), reference.insert(member).second);
        } else {
            EXPECT_EQ(set.erase(member), reference.erase(member) == 1);
        }
        ASSERT_EQ(set.count(), static_cast<int>(reference.size()));
    }
    for (uintptr_t i = 0; i < 3000; ++i)
        EXPECT_EQ(set.contains(fake(i)), reference.count(fake(i)) == 1) << i;
}

}  // namespace member_pointer_set_test
