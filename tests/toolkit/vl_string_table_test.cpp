/*
 * Checks three small helpers: a table of texts by number, a guard that locks a memory block for
 * its scope, and strings read from a resource file. The common theme is what a miss does to the
 * caller's output and who has to undo a lock.
 */
#include "toolkit/vl_string_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_block.h"
#include "toolkit/vl_handle_locker.h"
#include "toolkit/vl_resource_file.h"

namespace vl_string_table_test {

TEST(VlStringTableTest, FirstEntryOfAnIndexWins) {
    vlStringTable table;
    table.addAlias(7, "Object Controls");
    table.add(7, "Later");
    table.append(8, std::string(300, 'L'));
    EXPECT_STREQ(table.lookup(7), "Object Controls");
    // Filled beforehand to show that a failed find clears it.
    std::string out = "stale";
    EXPECT_EQ(table.find(99, &out), nullptr);
    EXPECT_TRUE(out.empty());
    // Long texts come back whole.
    EXPECT_NE(table.lookupAlias(8, &out), nullptr);
    EXPECT_EQ(out.size(), 300u);
    // The later entry for 7 is counted although lookup never returns it.
    EXPECT_EQ(table.count(), 3);
}

TEST(VlStringTableTest, HandleLockersLockForTheirScope) {
    plat::MemoryBlock block;
    ASSERT_TRUE(block.allocate(16));
    {
        vlHandleLocker locker(&block);
        EXPECT_NE(locker.pointer(), nullptr);
        EXPECT_EQ(block.lockCount(), 1);
        // Locking again through the same locker must not raise the count, as its destructor
        // releases one lock.
        locker.lock();
        EXPECT_EQ(block.lockCount(), 1);
    }
    EXPECT_EQ(block.lockCount(), 0);
    {
        vlHandleLocker forgotten(&block);
        forgotten.forget();
        EXPECT_EQ(forgotten.pointer(), nullptr);
    }
    EXPECT_EQ(block.lockCount(), 1);  // forget leaves the lock to its owner
    block.unlock();
    vlHandleLocker none(static_cast<plat::MemoryBlock*>(nullptr));
    EXPECT_EQ(none.pointer(), nullptr);
    static const char data[] = "resource";
    vlHandleLocker resource(static_cast<const void*>(data));
    // A plain resource pointer is handed back as it is.
    EXPECT_EQ(resource.pointer(), data);
}

TEST(VlStringTableTest, ResourceStringsNeedAnOpenFile) {
    vlResourceFile file;
    std::string out = "old";
    EXPECT_EQ(file.loadString(5, out), 0);
    EXPECT_TRUE(out.empty());
    vlResString text(file, 5);
    EXPECT_TRUE(text.text.empty());
    file.close();
    // After close the call fails and leaves the output alone, whereas a missing string in an open
    // file empties it.
    out = "kept";
    EXPECT_EQ(file.loadString(5, out), -1);
    EXPECT_EQ(out, "kept");
}

}  // namespace vl_string_table_test
