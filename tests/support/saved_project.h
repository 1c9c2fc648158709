#pragma once

// What the program tests read in a project the running program saved: its blocks by kind and
// name, its AnimGlobals' numbers, and its bytes without the lines of what is selected.

#include <cstdlib>
#include <map>
#include <string>

namespace saved_project {

// The blocks of a saved project whose first line is "begin KIND", each under its name.
inline std::map<std::string, std::string> blocks(const std::string& project,
                                                 const std::string& kind) {
    std::map<std::string, std::string> found;
    const std::string begin = "begin " + kind + "\n";
    const std::string end = "end " + kind + "\n";
    for (size_t at = project.find(begin); at != std::string::npos;
         at = project.find(begin, at + 1)) {
        const size_t stop = project.find(end, at);
        if (stop == std::string::npos) break;
        const std::string block = project.substr(at, stop - at);
        const size_t name = block.find("name \"");
        if (name == std::string::npos) continue;
        const size_t close = block.find('"', name + 6);
        found[block.substr(name + 6, close - name - 6)] = block;
    }
    return found;
}

// A number of the project's AnimGlobals ("currFrame 17.000000"); -1 when absent.
inline int globalFrame(const std::string& project, const std::string& key) {
    const size_t at = project.find("\n   " + key + " ");
    return at == std::string::npos ? -1 : std::atoi(project.c_str() + at + key.size() + 5);
}

// A saved project without the lines that say which members are selected.
inline std::string withoutSelection(const std::string& project) {
    std::string kept;
    for (size_t at = 0; at < project.size();) {
        size_t end = project.find('\n', at);
        end = end == std::string::npos ? project.size() : end + 1;
        const size_t word = project.find_first_not_of(' ', at);
        if (word >= end || project.compare(word, 9, "selected ") != 0)
            kept.append(project, at, end - at);
        at = end;
    }
    return kept;
}

}  // namespace saved_project
