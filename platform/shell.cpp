#include "platform/shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "platform/file_system.h"
#include "platform/user_folders.h"

extern char** environ;

namespace plat {

namespace shell_detail {

// Trash names tried for one entry before giving up: name, name.2, name.3, ...
constexpr int kMaxTrashNameTries = 10000;

// Percent-encodes a path for the Path= line of a .trashinfo file; '/' stays.
std::string encodePath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                           c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Across file systems a rename cannot move the entry: copy it (links as links).
bool copyInto(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) removeTree(to.c_str());
    return !ec;
}

}  // namespace shell_detail

int openWithDesktop(const char* target) {
    if (!target || !*target) return -1;
    std::string arg1 = target;
    char arg0[] = "xdg-open";
    char* argv[] = {arg0, arg1.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return -1;
    // xdg-open may run as long as the application it starts; reap it off the
    // caller's thread.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

bool moveToTrash(const char* path) {
    return moveToTrashAs(path, path);
}

bool moveToTrashAs(const char* path, const char* originalPath) {
    using namespace shell_detail;
    if (!path || !*path || !pathExists(path) || !originalPath || !*originalPath) return false;
    std::string full = path;
    std::string original = originalPath;
    const std::string cwd = full[0] != '/' || original[0] != '/' ? currentFolder() : std::string();
    for (std::string* p : {&full, &original}) {
        if ((*p)[0] != '/') {
            if (cwd.empty()) return false;
            *p = cwd + "/" + *p;
        }
        while (p->size() > 1 && p->back() == '/')
            p->pop_back();
    }
    // The trash names the entry, and restores it, after the path it is recorded under.
    const std::string base = original.substr(original.rfind('/') + 1);
    if (base.empty() || base == "." || base == "..") return false;

    const std::string trash = trashFolder();
    const std::string files = trash + "/files";
    const std::string info = trash + "/info";
    if (!makeFolders(files.c_str()) || !makeFolders(info.c_str())) return false;

    char date[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local)) std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string record =
        "[Trash Info]\nPath=" + encodePath(original) + "\nDeletionDate=" + date + "\n";

    for (int attempt = 1; attempt <= kMaxTrashNameTries; ++attempt) {
        const std::string name = attempt == 1 ? base : base + "." + std::to_string(attempt);
        const std::string infoPath = info + "/" + name + ".trashinfo";
        // The info file claims the name; whoever creates it first owns it.
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        const bool written = writeAll(fd, record);
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            ::unlink(infoPath.c_str());
            return false;
        }
        const std::string dest = files + "/" + name;
        if (movePath(full.c_str(), dest.c_str())) return true;
        const int err = errno;
        if (err == EXDEV && !pathExists(dest.c_str()) && copyInto(full, dest)) {
            // The copy is in the trash with its record; now the original goes.
            return removeTree(full.c_str());
        }
        ::unlink(infoPath.c_str());
        if (pathExists(dest.c_str()) && err == EEXIST) continue;  // a stray entry without info
        return false;
    }
    return false;
}

}  // namespace plat
