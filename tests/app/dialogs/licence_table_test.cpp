#include "app/dialogs/licence_table.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace licence_table_test {

// The program whose linked libraries must all be in the table; empty: this test program, which
// links the application's libraries. The application's own executable can be named here.
constexpr const char* kLicensedProgram = "";

std::string licensedProgram() {
    if (*kLicensedProgram) return kLicensedProgram;
    char buf[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Standard output of a command; the exit status through status.
std::string commandOutput(const std::string& command, int* status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    *status = pclose(p);
    return out;
}

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

// The shared libraries ldd lists for the program: the resolved path of each.
std::vector<std::string> linkedFiles(const std::string& program) {
    int status = 0;
    const std::string out = commandOutput("ldd " + quoted(program) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << "ldd (package libc-bin) failed on " << program << ":\n" << out;
    std::vector<std::string> files;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // "libz.so.1 => /lib/x86_64-linux-gnu/libz.so.1 (0x...)" or "/lib64/ld-linux... (0x...)"
        std::istringstream words(line);
        std::string first, arrow, target;
        words >> first >> arrow >> target;
        if (arrow == "=>")
            files.push_back(target);
        else if (!first.empty() && first[0] == '/')
            files.push_back(first);
    }
    return files;
}

// The Debian package that installed each file (under its own name, its link target, or either
// with or without /usr, since a merged /usr lets dpkg know a library under the other path); one
// dpkg-query for all of them. A file that no package owns is missing from the answer.
std::map<std::string, std::string> packagesOf(const std::vector<std::string>& files) {
    std::map<std::string, std::vector<std::string>> spellings;
    std::string command = "dpkg-query -S";
    for (const std::string& file : files) {
        std::vector<std::string>& names = spellings[file];
        names.push_back(file);
        std::error_code ec;
        const std::filesystem::path real = std::filesystem::canonical(file, ec);
        if (!ec && real.string() != file) names.push_back(real.string());
        for (size_t i = 0, n = names.size(); i < n; ++i)
            names.push_back(names[i].rfind("/usr/", 0) == 0 ? names[i].substr(4)
                                                            : "/usr" + names[i]);
        for (const std::string& name : names)
            command += " " + quoted(name);
    }
    int status = 0;
    // Names no package owns make dpkg-query fail; the others are still answered.
    const std::string out = commandOutput(command + " 2>/dev/null", &status);
    std::map<std::string, std::string> byPath;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // "zlib1g:amd64: /lib/x86_64-linux-gnu/libz.so.1"
        const size_t split = line.find(": ");
        if (split == std::string::npos) continue;
        byPath[line.substr(split + 2)] = line.substr(0, line.find_first_of(":,"));
    }
    std::map<std::string, std::string> result;
    for (const auto& [file, names] : spellings)
        for (const std::string& name : names)
            if (auto it = byPath.find(name); it != byPath.end() && !result.count(file))
                result[file] = it->second;
    return result;
}

TEST(LicenceTableTest, EveryLibraryTheProgramLinksIsListed) {
    const std::string program = licensedProgram();
    ASSERT_FALSE(program.empty());
    const std::vector<std::string> files = linkedFiles(program);
    const std::map<std::string, std::string> owners = packagesOf(files);
    std::set<std::string> packages;
    for (const std::string& file : files) {
        const auto found = owners.find(file);
        const std::string package = found == owners.end() ? std::string() : found->second;
        if (package.empty()) {
            ADD_FAILURE() << file << " belongs to no Debian package (dpkg-query -S): its licence "
                          << "cannot be stated";
            continue;
        }
        packages.insert(package);
        EXPECT_NE(linkedLibraryOfPackage(package), nullptr)
            << program << " links " << file << " of the package " << package
            << ", which the licence table does not list; its licence is in /usr/share/doc/"
            << package << "/copyright";
    }
    // The reading itself worked: the C library and the image library are always linked.
    EXPECT_TRUE(packages.count("libc6")) << "ldd listed: " << files.size() << " files";
    EXPECT_TRUE(packages.count("libfreeimage3"));
}

// The licence of the "Files: *" stanza of a machine-readable copyright file; empty when the file
// is missing, free-form or has no such stanza.
std::string wholePackageLicence(const std::string& package) {
    std::ifstream in("/usr/share/doc/" + package + "/copyright");
    std::string line;
    bool inAll = false;
    auto trim = [](std::string s) {
        s.erase(0, s.find_first_not_of(" \t"));
        s.erase(s.find_last_not_of(" \t\r") + 1);
        return s;
    };
    while (std::getline(in, line)) {
        if (line.rfind("Files:", 0) == 0) inAll = trim(line.substr(6)) == "*";
        if (inAll && line.rfind("License:", 0) == 0) return trim(line.substr(8));
    }
    return {};
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

TEST(LicenceTableTest, LicencesAreThoseTheCopyrightFilesState) {
    std::map<std::string, std::string> owner;
    int checked = 0;
    for (const LinkedLibrary& library : linkedLibraries()) {
        EXPECT_GT(std::string(library.name).size(), 0u);
        EXPECT_GT(std::string(library.licence).size(), 0u) << library.name;
        std::istringstream words(library.packages);
        std::string package;
        int count = 0;
        while (words >> package) {
            ++count;
            // One entry a package: the lookup would otherwise depend on the order.
            const auto [it, fresh] = owner.emplace(package, library.name);
            EXPECT_TRUE(fresh) << package << " is listed by " << it->second << " and "
                               << library.name;
            EXPECT_EQ(linkedLibraryOfPackage(package), &library) << package;
            const std::string stated = wholePackageLicence(package);
            if (stated.empty()) continue;
            ++checked;
            EXPECT_NE(lower(library.licence).find(lower(stated)), std::string::npos)
                << library.name << ": /usr/share/doc/" << package << "/copyright states \""
                << stated << "\", the table \"" << library.licence << "\"";
        }
        EXPECT_GT(count, 0) << library.name;
    }
    // Most of this machine's packages have machine-readable copyright files.
    EXPECT_GT(checked, 15);
    EXPECT_EQ(linkedLibraryOfPackage("no-such-package"), nullptr);
    const std::vector<std::string> lines = licenceTableLines();
    ASSERT_EQ(lines.size(), 2 * linkedLibraries().size());
    EXPECT_EQ(lines[0], "FreeImage: GPL-2.0 or GPL-3.0 or FIPL-1.0");
    EXPECT_EQ(lines[1], "(Debian packages: libfreeimage3)");
}

}  // namespace licence_table_test
