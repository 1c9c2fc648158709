/*
 * Keeps a table from class name to maker function, filled by registration and searched by string
 * comparison when a segment is created.
 */
#include "anim/segment_factory.h"

#include <cstring>
#include <vector>

namespace segment_factory_detail {

struct Entry {
    // Only the pointer is kept, so the string must outlive the table.
    const char* name;
    SegmentMaker maker;
};

// The function-local static is built on first use, so registration works even from static
// initialisers.
std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}

}  // namespace segment_factory_detail

void registerSegmentClass(const char* className, SegmentMaker maker) {
    for (auto& e : segment_factory_detail::entries()) {
        if (std::strcmp(e.name, className) == 0) {
            e.maker = maker;
            return;
        }
    }
    segment_factory_detail::entries().push_back({className, maker});
}

SegmentMaker findSegmentClass(const char* className) {
    for (const auto& e : segment_factory_detail::entries())
        if (std::strcmp(e.name, className) == 0) return e.maker;
    return nullptr;
}

AnimTrackSegment* makeSegment(const char* className, SceneX* scene, AnimTrack* track,
                              int32_t trackType) {
    for (const auto& e : segment_factory_detail::entries()) {
        if (std::strcmp(e.name, className) == 0)
            return e.maker != nullptr ? e.maker(scene, track, trackType) : nullptr;
    }
    return nullptr;
}
