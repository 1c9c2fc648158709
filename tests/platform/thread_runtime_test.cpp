#include "platform/thread_runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_files.h"

namespace thread_runtime_test {

class ThreadRuntimeRegistration : public ff_test::TempFolderTest {};

// This process's registration file left empty by a dead process of the same id goes, so that the
// runtime makes its own instead of faulting on it; a sized one, another process's and a folder
// without any stay as they are.
TEST_F(ThreadRuntimeRegistration, OnlyAnEmptyFileOfThisProcessGoes) {
    const std::string folder = path("shm");
    std::filesystem::create_directory(folder);
    const std::string own = plat::threadRuntimeRegistrationFile(folder);
    EXPECT_EQ(own.rfind(folder + "/__KMP_REGISTERED_LIB_", 0), 0u) << own;
    const std::string other = folder + "/__KMP_REGISTERED_LIB_1_0";
    const struct {
        const char* name;
        std::string ownBytes;
        bool ownStays;
    } cases[] = {
        {"empty", "", false},
        {"sized", "0x7f85a3881980-cafe5860-libomp.so.5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(own, c.ownBytes);
        put(other, "");
        plat::dropEmptyThreadRuntimeRegistration(folder);
        EXPECT_EQ(std::filesystem::exists(own), c.ownStays);
        if (c.ownStays) {
            EXPECT_EQ(get(own), c.ownBytes);
        }
        EXPECT_TRUE(std::filesystem::exists(other));
        std::filesystem::remove(own);
    }
    plat::dropEmptyThreadRuntimeRegistration(path("missing"));
}

}  // namespace thread_runtime_test
