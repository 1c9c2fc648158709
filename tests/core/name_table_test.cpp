/*
 * Tests the table of counted names and the handles that hold references into it. Names enter
 * through intern, which adds a reference, and leave through release, which frees the entry with
 * its last one; a handle does both on its own and follows renames when it is next used. Small
 * cases fix the counts and the cutting of long names by hand, then a seeded random run drives the
 * table and a simple reference side by side and demands the same order, matches and counts.
 */
#include "core/name_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/name_handle.h"
#include "core/numbered_name.h"
#include "tests/core/name_table_reference.h"

namespace name_table_test {

int valueA = 1;
int valueB = 2;
// Two distinct named things.
void* const kA = &valueA;
void* const kB = &valueB;

}  // namespace name_table_test

TEST(NameTable, HashAndBucketRule) {
    struct Case {
        const char* name;
        int bucket;
    };
    // The code of the character at position i is shifted left by i and combined by exclusive or:
    // "ab" gives 97 ^ (98 << 1) = 97 ^ 196 = 165. Bytes count as signed, so the single byte 0xE9
    // is -23 and lands in bucket 23.
    const Case cases[] = {{"a", 97},        {"ab", 165},  {"name", 560}, {"Camera", 2333},
                          {"camera", 2365}, {"\xE9", 23}, {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(NameTable::bucketOf(c.name, 4093), c.bucket) << c.name;
    // Shifts wrap at 32 positions: equal characters at positions 0 and 32 cancel out.
    const std::string middle(31, 'm');
    // Both names reduce to the hash of the 31 characters between, whatever the equal ends are.
    EXPECT_EQ(NameTable::bucketOf(("a" + middle + "a").c_str(), 4093),
              NameTable::bucketOf(("z" + middle + "z").c_str(), 4093));
}

TEST(NameTable, NewTable) {
    NameTable t(4093);
    EXPECT_EQ(t.bucketCount(), 4093);
    EXPECT_EQ(t.count(), 0);
    EXPECT_EQ(t.first(), nullptr);
    EXPECT_EQ(t.next(), nullptr);
    NameTable odd(0);  // no buckets asked for: one is used
    EXPECT_NE(odd.intern("x", nullptr), nullptr);
    EXPECT_EQ(odd.count(), 1);
}

TEST(NameTable, InternCountsReferencesAndKeepsOrReplacesTheValue) {
    NameTable t(4093);
    NameEntry* e = t.intern("box", name_table_test::kA);
    EXPECT_STREQ(e->name, "box");
    EXPECT_EQ(e->key, e->name);
    EXPECT_NE(t.intern("boxes", nullptr), e);  // one entry per name
    // Gives back the one reference, so "boxes" is gone before the count at the end.
    t.release(t.find("boxes"));
    EXPECT_EQ(t.intern("box", nullptr), e);  // a null value keeps the stored one
    EXPECT_EQ(e->refCount, 2);
    EXPECT_EQ(e->value, name_table_test::kA);
    EXPECT_EQ(t.intern("box", name_table_test::kB), e);  // a new value replaces it
    EXPECT_EQ(e->value, name_table_test::kB);
    EXPECT_EQ(t.find("box"), e);
    EXPECT_EQ(e->refCount, 3);  // find takes no reference
    EXPECT_EQ(t.find("Box"), nullptr);
    EXPECT_EQ(t.count(), 1);
}

TEST(NameTable, ReleaseFreesAtZeroAndAFreshInternStartsOver) {
    NameTable t(4093);
    NameEntry* e = t.intern("cone", name_table_test::kA);
    t.intern("cone", nullptr);
    // The result tells whether the entry is still alive: true with one reference left, false once
    // freed, after which e must not be used.
    EXPECT_TRUE(t.release(e));
    EXPECT_FALSE(t.release(e));  // freed
    EXPECT_EQ(t.count(), 0);
    EXPECT_FALSE(t.release(nullptr));
    NameEntry* again = t.intern("cone", nullptr);
    EXPECT_EQ(again->refCount, 1);
    EXPECT_EQ(again->value, nullptr);
}

TEST(NameTable, ContainsCaseAndValueRules) {
    NameTable upper(4093);
    upper.intern("Camera", name_table_test::kA);
    NameTable lower(4093);
    lower.intern("camera", name_table_test::kA);
    // Without exact case only names of the query's own bucket are found.
    EXPECT_TRUE(upper.contains("Camera", false, false));
    EXPECT_TRUE(upper.contains("Camera", true, false));
    EXPECT_FALSE(lower.contains("Camera", false, false));  // bucket 2365, not 2333
    EXPECT_FALSE(upper.contains("camera", true, false));

    NameTable t(1);  // one bucket: every name shares it
    NameEntry* e = t.intern("Light", name_table_test::kA);
    // A difference in case fails above with 4093 buckets and matches here because both spellings
    // fall into the one bucket.
    EXPECT_TRUE(t.contains("LIGHT", false, true));
    EXPECT_FALSE(t.contains("LIGHT", true, true));
    e->value = nullptr;  // the named thing was deleted
    EXPECT_FALSE(t.contains("Light", true, true));
    EXPECT_TRUE(t.contains("Light", true, false));
}

TEST(NameTable, LongNamesAreCutTo255BytesOnACharacterBoundary) {
    NameTable t(4093);
    const std::string ascii(300, 'q');
    NameEntry* e = t.intern(ascii.c_str(), name_table_test::kA);
    EXPECT_EQ(std::string(e->name), ascii.substr(0, 255));
    EXPECT_EQ(t.intern(ascii.substr(0, 255).c_str(), nullptr), e);  // the same name after cutting
    EXPECT_EQ(t.find(ascii.c_str()), e);
    EXPECT_TRUE(t.contains(ascii.c_str(), true, true));

    // 254 ASCII bytes and then a two-byte character straddling the limit: the character goes.
    const std::string straddle = std::string(254, 'x') + "\xC3\xA9" + "tail";
    // A cut at 255 would keep the first byte of the pair alone, so it moves back to 254.
    EXPECT_EQ(std::string(t.intern(straddle.c_str(), nullptr)->name), std::string(254, 'x'));
    // A four-byte character ending exactly at byte 255 stays whole.
    const std::string fits = std::string(251, 'y') + "\xF0\x9F\x98\x80" + "more";
    EXPECT_EQ(std::string(t.intern(fits.c_str(), nullptr)->name), fits.substr(0, 255));
    // Text that is not UTF-8 still ends up within 255 bytes.
    const std::string binary(400, '\x85');
    // Here each byte looks like the continuation of a character, so the cut steps back, but by no
    // more than three bytes: 255 - 3 = 252.
    EXPECT_EQ(std::strlen(t.intern(binary.c_str(), nullptr)->name), 252u);
}

TEST(NameTable, IterationVisitsEveryEntryOnce) {
    NameTable t(7);
    std::set<std::string> names;
    for (int i = 0; i < 40; ++i) {
        names.insert(numberedName("n", i));
        t.intern((numberedName("n", i)).c_str(), nullptr);
    }
    std::set<std::string> seen;
    int visits = 0;
    for (NameEntry* e = t.first(); e != nullptr; e = t.next()) {
        seen.insert(e->name);
        ++visits;
    }
    // The set would hide an entry visited twice and the visit count alone could hide a missed one,
    // so both are checked.
    EXPECT_EQ(visits, 40);
    EXPECT_EQ(seen, names);
    EXPECT_EQ(t.count(), 40);
    EXPECT_EQ(t.next(), nullptr);  // finished
}

TEST(NameTable, IterationWithinABucketRunsNewestFirst) {
    NameTable t(1);
    NameEntry* older = t.intern("older", nullptr);
    NameEntry* newer = t.intern("newer", nullptr);
    EXPECT_EQ(t.first(), newer);
    EXPECT_EQ(t.next(), older);
    EXPECT_EQ(t.next(), nullptr);
}

TEST(NameTable, InternFromManyThreads) {
    NameTable t(4093);
#pragma omp parallel for
    // Four loop indices share each name, for k7 these are 7, 1007, 2007 and 3007, so a lost update
    // would show as a count below 4. Built without OpenMP, the loop runs on one thread and expects
    // the same numbers.
    for (int i = 0; i < 4000; ++i) {
        t.intern((numberedName("k", i % 1000)).c_str(), nullptr);
    }
    EXPECT_EQ(t.count(), 1000);
    EXPECT_EQ(t.find("k7")->refCount, 4);
}

TEST(NameHandle, EmptyHandle) {
    NameHandle h;
    EXPECT_TRUE(h.isEmpty());
    EXPECT_STREQ(h.name(), "");
    EXPECT_EQ(h.target(), nullptr);
    // Without a table the name and the value are dropped and the handle equals a default one.
    const NameHandle alsoEmpty(nullptr, "ignored", name_table_test::kA);
    EXPECT_TRUE(h == alsoEmpty);
    h.release();
}

TEST(NameHandle, CopyAssignAndRelease) {
    NameTable t(4093);
    NameHandle h(&t, "sphere", name_table_test::kA);
    NameEntry* e = h.entry();
    {
        const NameHandle copy(h);
        EXPECT_EQ(e->refCount, 2);
        EXPECT_TRUE(copy == h);
        NameHandle other(&t, "other", name_table_test::kB);
        other = h;
        EXPECT_EQ(e->refCount, 3);
        EXPECT_EQ(t.count(), 1);  // "other" went with its last reference
        const NameHandle& self = other;
        // Self-assignment must leave the reference in place; releasing first and copying after
        // could free the entry when that reference is the last one.
        other = self;
        EXPECT_EQ(e->refCount, 3);
        EXPECT_EQ(other.target(), name_table_test::kA);
    }
    EXPECT_EQ(e->refCount, 1);
    e->value = nullptr;  // the sphere is deleted: handles yield null but keep the name
    EXPECT_EQ(h.target(), nullptr);
    EXPECT_STREQ(h.name(), "sphere");
    h.release();
    EXPECT_TRUE(h.isEmpty());
    EXPECT_EQ(t.count(), 0);
}

TEST(NameHandle, TwoHandlesFollowARename) {
    NameTable t(4093);
    NameHandle first(&t, "box", name_table_test::kA);
    NameHandle second(&t, "box", nullptr);
    NameEntry* box = first.entry();
    EXPECT_EQ(box->refCount, 2);
    // The rename makes a new entry for "cube", puts the value there and leaves the old entry
    // linked to it. That link is the one reference on cube, while both handles still sit on box,
    // which count() no longer includes.
    EXPECT_EQ(t.rename(box, "cube"), 0);
    NameEntry* cube = t.find("cube");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->value, name_table_test::kA);
    EXPECT_EQ(cube->refCount, 1);
    EXPECT_EQ(t.find("box"), nullptr);
    EXPECT_EQ(t.count(), 1);

    // Asking for the name moves this handle along the link: box drops from 2 to 1 and cube rises
    // from 1 to 2.
    EXPECT_STREQ(first.name(), "cube");
    EXPECT_EQ(box->refCount, 1);
    EXPECT_EQ(cube->refCount, 2);
    // The second handle adds its reference to cube, making 3, and lets go of box; freeing box
    // takes back the link's reference, so 2 remain.
    EXPECT_EQ(second.target(), name_table_test::kA);  // 'box' is freed now
    EXPECT_EQ(cube->refCount, 2);
    EXPECT_TRUE(first == second);
}

TEST(NameHandle, DoubleRenameIsFollowedToTheEnd) {
    NameTable t(4093);
    NameHandle keeper(&t, "box", name_table_test::kA);
    NameHandle mover(keeper);
    t.rename(mover.entry(), "cube");
    EXPECT_STREQ(mover.name(), "cube");
    t.rename(mover.entry(), "prism");
    // keeper is still on box and follows two links, box to cube to prism. mover stays on cube, so
    // the two references on prism are keeper's and the link from cube.
    EXPECT_STREQ(keeper.name(), "prism");
    EXPECT_EQ(keeper.target(), name_table_test::kA);
    EXPECT_EQ(t.count(), 1);
    EXPECT_EQ(t.find("prism")->refCount, 2);
}

TEST(NameHandle, RenameToAnExistingNameAndToItself) {
    NameTable t(4093);
    NameHandle old(&t, "old", name_table_test::kA);
    NameHandle taken(&t, "taken", name_table_test::kB);
    t.rename(old.entry(), "taken");  // the existing entry gains a reference and the value
    EXPECT_TRUE(old == taken);
    EXPECT_EQ(taken.target(), name_table_test::kA);
    // The rename added the link's reference to the one held by taken; the comparison above then
    // moved old over and freed its former entry with the link, so the count stays at 2.
    EXPECT_EQ(taken.entry()->refCount, 2);
    EXPECT_EQ(t.rename(taken.entry(), "taken"), 0);  // same name: nothing to do
    EXPECT_STREQ(taken.name(), "taken");
    EXPECT_EQ(t.rename(nullptr, "x"), -1);
}

TEST(NameHandle, ReleasingAnUnresolvedHandleFreesTheRenamedEntry) {
    NameTable t(4093);
    NameHandle h(&t, "box", name_table_test::kA);
    t.rename(h.entry(), "cube");
    NameHandle watcher(&t, "cube", nullptr);
    h.release();  // never resolved: 'box' and its link's reference on 'cube' both go
    EXPECT_EQ(t.find("cube")->refCount, 1);
    watcher.release();
    EXPECT_EQ(t.count(), 0);
}

TEST(NameHandle, ArraysOfHandlesCountReferences) {
    NameTable t(4093);
    NameEntry* e = nullptr;
    {
        DynArray<NameHandle> handles(0, 10);
        NameHandle h(&t, "light", name_table_test::kA);
        e = h.entry();
        for (int i = 0; i < 25; ++i)
            handles.append(h);  // grows twice
        // 25 elements and h itself. The copy and the assigned array add 25 each, giving 51 and 76.
        EXPECT_EQ(e->refCount, 26);
        DynArray<NameHandle> copy(handles);
        EXPECT_EQ(e->refCount, 51);
        copy.setCount(0);  // a lower count releases nothing
        EXPECT_EQ(e->refCount, 51);
        DynArray<NameHandle> assigned;
        assigned.assign(handles);
        EXPECT_EQ(e->refCount, 76);
        // Just the handle read below moves to the new entry; the others still hold the old one
        // when the block ends, and the count of 0 shows that both entries are freed.
        t.rename(e, "lamp");
        EXPECT_STREQ(handles[24].name(), "lamp");
    }
    EXPECT_EQ(t.count(), 0);
}

namespace name_table_test {

// Names of a scene-like mix: numbered members, the same names in other cases, bytes above 127.
std::string poolName(int i) {
    static const char* const kStems[] = {"Group", "group",         "GROUP", "Camera", "camera",
                                         "Light", "\xC3\xA9toile", "a",     "Obj"};
    const int stems = static_cast<int>(std::size(kStems));
    // 9 stems times 60 numbers give 540 names: i = 10 is stem 1 with number 1, "group1". Callers
    // draw i below 540, so the whole pool is in reach.
    return std::string(kStems[i % stems]) + std::to_string(i / stems % 60);
}

// A listing restarts the table's own cursor, so it must not be taken in the middle of another
// walk.
std::vector<std::string> listing(NameTable& t) {
    std::vector<std::string> names;
    for (NameEntry* e = t.first(); e != nullptr; e = t.next())
        names.emplace_back(e->name);
    return names;
}

std::vector<std::string> listing(name_table_reference::ReferenceTable& t) {
    std::vector<std::string> names;
    for (auto* e = t.first(); e != nullptr; e = t.next())
        names.push_back(e->name);
    return names;
}

}  // namespace name_table_test

// The table grows its lookup slots with its contents, but what callers see must stay exactly as
// with the fixed buckets: the order of iteration (which reaches saved files and the choice of
// free names), which names match without exact case, and the counts.
TEST(NameTable, SameOrdersAndMatchesAsTheFixedBucketTable) {
    using name_table_reference::ReferenceTable;
    for (const int buckets : {1, 7, 4093, 4096}) {
        SCOPED_TRACE(buckets);
        NameTable table(buckets);
        ReferenceTable reference(buckets);
        std::map<std::string, NameEntry*> entries;
        // The fixed seed makes a failing step come up again on the next run.
        std::mt19937 random(static_cast<unsigned>(buckets));
        for (int step = 0; step < 6000; ++step) {
            const std::string name = name_table_test::poolName(static_cast<int>(random() % 540));
            if (random() % 3 != 0) {
                const bool value = random() % 2 == 0;
                // intern returns the same entry for a name already present, so writing the map
                // again does not change it.
                entries[name] = table.intern(name.c_str(), value ? name_table_test::kA : nullptr);
                reference.intern(name, value);
            } else if (auto it = entries.find(name); it != entries.end()) {
                // release takes an entry pointer, so a freed entry has to leave the map before its
                // name is drawn again.
                if (!table.release(it->second)) entries.erase(it);
                reference.release(name);
            }
            if (step % 500 == 0) {
                ASSERT_EQ(name_table_test::listing(table), name_table_test::listing(reference));
            }
            const std::string query = name_table_test::poolName(static_cast<int>(random() % 540));
            for (const bool exact : {false, true}) {
                for (const bool requireValue : {false, true}) {
                    ASSERT_EQ(table.contains(query.c_str(), exact, requireValue),
                              reference.contains(query, exact, requireValue))
                        << query << " exact " << exact << " value " << requireValue;
                }
            }
        }
        EXPECT_EQ(name_table_test::listing(table), name_table_test::listing(reference));
        EXPECT_EQ(table.count(), static_cast<int>(entries.size()));

        // Interning and releasing in the middle of an iteration skips or repeats the same
        // entries as before.
        NameEntry* mine = table.first();
        const auto* theirs = reference.first();
        // The loop runs until both walks have ended, so a walk that stops early fails the first
        // check.
        for (int step = 0; mine != nullptr || theirs != nullptr; ++step) {
            ASSERT_TRUE(mine != nullptr && theirs != nullptr);
            ASSERT_EQ(std::string(mine->name), theirs->name);
            if (step % 7 == 3) {
                const std::string name = numberedName("late", step);
                table.intern(name.c_str(), nullptr);
                reference.intern(name, false);
            } else if (step % 11 == 5 && !entries.empty()) {
                auto it = entries.begin();
                std::advance(it, static_cast<long>(random() % entries.size()));
                // Copied because erasing the map element destroys the key that the reference still
                // needs.
                const std::string name = it->first;
                if (!table.release(it->second)) entries.erase(it);
                reference.release(name);
            }
            mine = table.next();
            theirs = reference.next();
        }
    }
}

TEST(NameTable, ManyMoreNamesThanBucketsAreAllFound) {
    NameTable t(4093);
    // About 49 names for each of the 4093 buckets; the lookups below sample 201 of them.
    constexpr int kNames = 200'000;
    for (int i = 0; i < kNames; ++i)
        t.intern((numberedName("member_", i)).c_str(), nullptr);
    EXPECT_EQ(t.count(), kNames);
    for (int i = 0; i < kNames; i += 997) {
        const std::string name = numberedName("member_", i);
        NameEntry* e = t.find(name.c_str());
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->name, name);
    }
    EXPECT_EQ(t.find("member_200000"), nullptr);
}
