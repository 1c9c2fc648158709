#pragma once

#include <string>
#include <vector>

// Every service and interface the program registers at start-up, in subsystem order: its name,
// whether the program cannot start without it, and the class that fills it now ("default
// answer" when nothing does and the interface's own safe answers stand). An optional service
// that may keep its default answer says why: who fills it, and when.
struct ServiceRow {
    std::string name;
    bool required = false;
    std::string filler;
    std::string whenDefault;
};

inline constexpr char kDefaultAnswer[] = "default answer";

std::vector<ServiceRow> serviceReport();
