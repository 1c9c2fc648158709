#pragma once

// What the fuzz targets share: scratch files through which they feed bytes to the file readers,
// short-lived folders for the file writers, a run's own folders (the user's folders among them),
// quiet standard output, and the check that a written text reads back and writes again byte for
// byte.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include "core/numbered_name.h"

namespace fuzz_scratch {

// The folder scratch files and folders go in, ending in a slash: FF_FUZZ_SCRATCH when it is set
// (a test of the targets' own tidiness), else the memory file system where there is one: the
// writers save safely, syncing each file to its disk, which on a disk costs more than the whole
// run of an input and changes nothing that is written.
inline const std::string& scratchBase() {
    static const std::string base = [] {
        const char* chosen = std::getenv("FF_FUZZ_SCRATCH");
        if (chosen != nullptr && *chosen != '\0') return std::string(chosen) + "/";
        struct stat st {};
        if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) &&
            access("/dev/shm", W_OK | X_OK) == 0)
            return std::string("/dev/shm/");
        return std::string("/tmp/");
    }();
    return base;
}

// A template for mkstemp or mkdtemp in the scratch folder.
inline std::string scratchTemplate(const char* label) {
    return scratchBase() + label + "_XXXXXX";
}

// Whether a folder of the scratch folder is one a run left without tidying up (a crash or a
// timeout ends a run on the spot): named prefix<process>_..., for a process that is gone.
inline bool leftByAnEndedRun(const std::string& name, std::string_view prefix) {
    if (name.rfind(prefix, 0) != 0) return false;
    const size_t from = prefix.size();
    const size_t end = name.find('_', from);
    if (end == std::string::npos || end == from || end - from > 9) return false;
    long pid = 0;
    for (size_t i = from; i < end; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        pid = pid * 10 + (name[i] - '0');
    }
    if (pid <= 0 || pid == static_cast<long>(getpid())) return false;
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// A folder of the run in the scratch folder, named for its process, removed when the object goes;
// the folders with the same prefix that ended runs left are removed when it is made.
class RunFolder {
  public:
    explicit RunFolder(const char* prefix) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(scratchBase(), ignored)) {
            if (leftByAnEndedRun(entry.path().filename().string(), prefix))
                std::filesystem::remove_all(entry.path(), ignored);
        }
        std::string folder = scratchBase() + prefix + std::to_string(getpid()) + "_XXXXXX";
        if (mkdtemp(folder.data()) != nullptr) path_ = folder;
    }
    ~RunFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    bool usable() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    std::string at(const char* name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// The user's folders (FACETFORGE_HOME) of a run that starts the program: a run folder of its own,
// so that start-up and the writers neither read the real user's preferences and libraries nor
// write into them. Called before the program starts; a home given from outside is kept. Without
// a folder for it the run stops.
inline void useOwnHome() {
    if (std::getenv("FACETFORGE_HOME") != nullptr) return;
    static RunFolder home("ff_fuzz_home_");
    if (!home.usable()) {
        std::fprintf(stderr, "no folder for the run's user folders in %s\n", scratchBase().c_str());
        std::exit(1);
    }
    setenv("FACETFORGE_HOME", home.path().c_str(), 1);
}

// A file that lives only in memory (no name in any folder), reached through its /proc/self/fd
// path, so that nothing stays behind in the temporary folder however a run ends. Where memory
// files are missing it falls back to a temporary file that is removed when the object goes.
class ScratchFile {
  public:
    explicit ScratchFile(const char* label) {
        fd_ = memfd_create(label, MFD_CLOEXEC);
        if (fd_ >= 0) {
            path_ = numberedName("/proc/self/fd/", fd_);
            return;
        }
        std::string templ = scratchTemplate(label);
        fd_ = mkstemp(templ.data());
        if (fd_ >= 0) {
            path_ = templ;
            unlinkPath_ = templ;
        }
    }
    ~ScratchFile() {
        if (!unlinkPath_.empty()) unlink(unlinkPath_.c_str());
        if (fd_ >= 0) close(fd_);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    bool usable() const { return fd_ >= 0; }
    const char* path() const { return path_.c_str(); }

    // Replaces the content: true when every byte was written.
    bool assign(const void* data, size_t size) {
        if (fd_ < 0 || ftruncate(fd_, 0) != 0) return false;
        const auto* bytes = static_cast<const char*>(data);
        size_t done = 0;
        while (done < size) {
            const ssize_t n = pwrite(fd_, bytes + done, size - done, static_cast<off_t>(done));
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    bool clear() { return assign(nullptr, 0); }

    // The whole content.
    std::string content() const {
        std::string out;
        if (fd_ < 0) return out;
        char buffer[65536];
        off_t at = 0;
        for (;;) {
            const ssize_t n = pread(fd_, buffer, sizeof buffer, at);
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
            at += n;
        }
        return out;
    }

  private:
    int fd_ = -1;
    std::string path_;
    std::string unlinkPath_;
};

// Runs a writer that saves to a path the safe way (its temporary file goes beside the target, so
// it needs a real folder) and answers what it wrote. The folder lives only while the writer runs.
template <typename Writer>
std::string writeThroughFolder(const char* label, Writer write) {
    std::string folder = scratchTemplate(label);
    if (mkdtemp(folder.data()) == nullptr) return std::string();
    const std::string path = folder + "/out";
    std::string text;
    if (write(path.c_str()) == 0) {
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            char buffer[65536];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                text.append(buffer, n);
            std::fclose(f);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return text;
}

// The readers report skipped lines and dropped elements with printf; millions of inputs would
// flood the log. Standard output goes to /dev/null (libFuzzer and the sanitizers report on
// standard error).
inline void silenceStandardOutput() {
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    dup2(null, STDOUT_FILENO);
    close(null);
}

// Stops the run when the second write of a text differs from the first or the first did not read
// back: prints both around the first difference and aborts, which libFuzzer reports as a crash
// with the input that caused it.
inline void requireFixpoint(const char* what, bool readBack, std::string_view first,
                            std::string_view second) {
    if (!readBack) {
        std::fprintf(stderr, "%s: the written text does not read back:\n%.*s\n", what,
                     static_cast<int>(first.size() < 2000 ? first.size() : 2000), first.data());
        std::abort();
    }
    if (first == second) return;
    size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at])
        ++at;
    const size_t from = at > 200 ? at - 200 : 0;
    auto excerpt = [&](std::string_view text) {
        const size_t start = from < text.size() ? from : text.size();
        return text.substr(start, 400);
    };
    const std::string_view a = excerpt(first);
    const std::string_view b = excerpt(second);
    std::fprintf(stderr,
                 "%s: writing what was read back changed the text at byte %zu (%zu vs %zu "
                 "bytes)\n--- first write from byte %zu:\n%.*s\n--- second write:\n%.*s\n",
                 what, at, first.size(), second.size(), from, static_cast<int>(a.size()), a.data(),
                 static_cast<int>(b.size()), b.data());
    std::abort();
}

}  // namespace fuzz_scratch
