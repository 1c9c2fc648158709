#include "platform/user_folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/file_system.h"

extern char** environ;

namespace plat {

namespace user_folders_detail {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// An XDG variable counts only when it holds an absolute path.
std::string absoluteEnv(const char* name) {
    std::string v = trimmed(env(name));
    return !v.empty() && v[0] == '/' ? v : std::string();
}

std::string ensured(const std::string& folder) {
    makeFolders(folder.c_str());
    return folder;
}

// The folder under FACETFORGE_HOME when that is set, else the XDG variable's folder, else its
// default under the home folder; created when missing.
std::string xdgFolder(const char* underRoot, const char* xdgVariable, const char* underHome) {
    const std::string root = absoluteEnv("FACETFORGE_HOME");
    if (!root.empty()) return ensured(root + underRoot);
    const std::string xdg = absoluteEnv(xdgVariable);
    return ensured(!xdg.empty() ? xdg : homeFolder() + underHome);
}

// Runs `xdg-user-dir DOCUMENTS` and returns its first line; empty when it
// cannot run.
std::string askXdgUserDir() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char arg0[] = "xdg-user-dir";
    char arg1[] = "DOCUMENTS";
    char* argv[] = {arg0, arg1, nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, "xdg-user-dir", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buffer[512];
        // The answer is one short line; stop reading at a sane size.
        while (out.size() < 8192) {
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.clear();
    }
    ::close(fds[0]);
    const std::size_t nl = out.find('\n');
    if (nl != std::string::npos) out.resize(nl);
    return trimmed(out);
}

}  // namespace user_folders_detail

std::string homeFolder() {
    using namespace user_folders_detail;
    std::string home = absoluteEnv("HOME");
    if (!home.empty()) return home;
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_dir) {
        return trimmed(result->pw_dir);
    }
    return "/tmp";
}

std::string configFolder() {
    return user_folders_detail::xdgFolder("/config", "XDG_CONFIG_HOME", "/.config");
}

std::string documentsFolder() {
    using namespace user_folders_detail;
    const std::string root = absoluteEnv("FACETFORGE_HOME");
    if (!root.empty()) return ensured(root + "/Documents");
    // The tool reads its list under the home's configuration folder: asked again only when
    // those changed since, not once for good.
    static std::mutex guard;
    static std::string askedFor;
    static std::string kept;
    const std::string home = homeFolder();
    const std::string about = home + '\n' + absoluteEnv("XDG_CONFIG_HOME");
    std::string answer;
    {
        std::lock_guard<std::mutex> lock(guard);
        if (askedFor != about) {
            kept = askXdgUserDir();
            askedFor = about;
        }
        answer = kept;
    }
    if (!answer.empty() && answer[0] == '/' && answer != home) return ensured(answer);
    return ensured(home + "/Documents");
}

std::string dataFolder() {
    return user_folders_detail::xdgFolder("/data", "XDG_DATA_HOME", "/.local/share");
}

std::string trashFolder() {
    return user_folders_detail::ensured(dataFolder() + "/Trash");
}

}  // namespace plat
