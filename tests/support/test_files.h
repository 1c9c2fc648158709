#pragma once

// Shared helpers for tests that work on real files: a fresh folder per test, whole-file reads
// and writes, environment variables set or cleared for one test, and a lowered file-size limit
// that makes writes fail the way a full disk does.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ff_test {

// Sets (or, given no value, clears) an environment variable for the lifetime of the object and
// restores the old value.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name) {
        setenv(name, value.c_str(), 1);
    }
    explicit ScopedEnv(const char* name) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// A test fixture owning a new folder under /tmp, removed again after the test, and the
// environment variables the test set or cleared, restored before the folder goes.
class TempFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char templ[] = "/tmp/ff_test_XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
    }
    void TearDown() override {
        // Last set, first restored: a variable set twice gets its value from before the test.
        while (!env_.empty())
            env_.pop_back();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Sets, or clears, an environment variable until the end of the test.
    void setEnv(const char* name, const std::string& value) {
        env_.push_back(std::make_unique<ScopedEnv>(name, value));
    }
    void clearEnv(const char* name) { env_.push_back(std::make_unique<ScopedEnv>(name)); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Writes the whole file, making its missing parent folders first.
    static void put(const std::string& p, const std::string& bytes) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(p).parent_path(), ec);
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // The whole file, empty when it cannot be read. Copied by the stream library: the tests are
    // built unoptimised, and a character iterator would cost a call a byte.
    static std::string get(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream bytes;
        if (in) bytes << in.rdbuf();
        return bytes.str();
    }
    // Names in the test folder, to see that no temporary file was left behind.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        return names;
    }

    std::string dir_;

  private:
    std::vector<std::unique_ptr<ScopedEnv>> env_;
};

// A TempFolderTest whose user folders (FACETFORGE_HOME) lie in "home" inside the test folder, so
// that nothing reaches the real ones.
class TempHomeTest : public TempFolderTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        setEnv("FACETFORGE_HOME", path("home"));
    }
};

// Lowers the process's file-size limit so that writes past it fail with EFBIG (SIGXFSZ ignored)
// instead of killing the process: a real write failure, as on a full disk.
class ScopedFileSizeLimit {
  public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    sighandler_t oldHandler_{};
};

}  // namespace ff_test
