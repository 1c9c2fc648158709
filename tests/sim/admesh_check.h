#pragma once

// A closed-mesh check by an outside program: polygons written as a binary STL file (fan
// triangles, single precision) and read back by admesh, whose report tells whether every edge
// found its partner exactly and whether any facet had to be turned round.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/vector3.h"

namespace admesh_check {

// The program found at configure time; empty or "...NOTFOUND" when it was missing.
inline std::string program() {
#ifdef FF_ADMESH_PATH
    return FF_ADMESH_PATH;
#else
    return "";
#endif
}

inline bool programMissing() {
    const std::string p = program();
    return p.empty() || p.find("NOTFOUND") != std::string::npos;
}

// Counts of admesh's report; -1 where the report had no such line.
struct Report {
    int facets = -1;
    int disconnected = -1;  // facets with an edge no other facet shares exactly, before repairs
    int degenerate = -1;
    int edgesFixed = -1;      // edges joined by the nearby search
    int facetsAdded = -1;     // facets added to fill holes
    int facetsReversed = -1;  // facets turned to agree with their neighbours
    int backwardsEdges = -1;
    std::string text;  // the whole report, for failure messages
};

inline void putFloat(std::string& bytes, double v) {
    const float f = static_cast<float>(v);
    char b[4];
    std::memcpy(b, &f, 4);
    bytes.append(b, 4);
}

// Writes the polygons as fan triangles with their normals; false when the file cannot be made.
inline bool writeStl(const std::string& path, const std::vector<Vector3>& positions,
                     const std::vector<std::vector<int>>& polygons) {
    std::string bytes(80, '\0');
    bytes.append(4, '\0');
    uint32_t count = 0;
    for (const std::vector<int>& polygon : polygons) {
        for (size_t k = 1; k + 1 < polygon.size(); ++k) {
            const Vector3& a = positions[static_cast<size_t>(polygon[0])];
            const Vector3& b = positions[static_cast<size_t>(polygon[k])];
            const Vector3& c = positions[static_cast<size_t>(polygon[k + 1])];
            const Vector3 n = Vector3::cross(b - a, c - a);
            const double length = n.length();
            const Vector3 unit = length > 0.0 ? n * (1.0 / length) : Vector3{0.0, 0.0, 0.0};
            for (const Vector3& p : {unit, a, b, c}) {
                putFloat(bytes, p.x);
                putFloat(bytes, p.y);
                putFloat(bytes, p.z);
            }
            bytes.append(2, '\0');
            ++count;
        }
    }
    std::memcpy(&bytes[80], &count, 4);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// The first number after the label's colon on its line (admesh's "Original" column).
inline int countAfter(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    if (at == std::string::npos) return -1;
    const size_t colon = text.find(':', at);
    if (colon == std::string::npos) return -1;
    return std::atoi(text.c_str() + colon + 1);
}

// Runs admesh with its default checks and repairs (written nowhere) on the file. Spawned rather
// than through a shell: a test checks hundreds of pieces.
inline Report check(const std::string& stl) {
    Report r;
    const std::string log = stl + ".txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string program = admesh_check::program();
    std::string file = stl;
    char* argv[] = {program.data(), file.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    if (spawned == 0) waitpid(pid, &status, 0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    r.text = text.str();
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return r;
    r.facets = countAfter(r.text, "Number of facets");
    r.disconnected = countAfter(r.text, "Total disconnected facets");
    r.degenerate = countAfter(r.text, "Degenerate facets");
    r.edgesFixed = countAfter(r.text, "Edges fixed");
    r.facetsAdded = countAfter(r.text, "Facets added");
    r.facetsReversed = countAfter(r.text, "Facets reversed");
    r.backwardsEdges = countAfter(r.text, "Backwards edges");
    return r;
}

// True when admesh found the mesh closed and consistently oriented as it stands.
inline bool closed(const Report& r) {
    return r.facets > 0 && r.disconnected == 0 && r.degenerate == 0 && r.edgesFixed == 0 &&
           r.facetsAdded == 0 && r.facetsReversed == 0 && r.backwardsEdges == 0;
}

}  // namespace admesh_check
