#include "scene/port_name.h"

#include <mutex>
#include <string>
#include <unordered_set>

PortName PortName::kept(const char* text) {
    static std::mutex lock;
    static auto* names = new std::unordered_set<std::string>();
    const std::lock_guard<std::mutex> hold(lock);
    return PortName(names->emplace(text != nullptr ? text : "").first->c_str());
}
