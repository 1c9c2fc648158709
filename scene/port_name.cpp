#include "scene/port_name.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace port_name_detail {

// Looks a name up as the caller's text, without a string made of it first: every port of every
// new member asks for its names, and nearly all of them are kept already.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

}  // namespace port_name_detail

PortName PortName::kept(const char* text) {
    static std::mutex lock;
    static auto* names =
        new std::unordered_set<std::string, port_name_detail::TextHash, std::equal_to<>>();
    const std::string_view wanted = text != nullptr ? text : "";
    const std::lock_guard<std::mutex> hold(lock);
    const auto found = names->find(wanted);
    if (found != names->end()) return PortName(found->c_str());
    return PortName(names->emplace(wanted).first->c_str());
}
