#include "toolkit/vl_resource_file.h"

#include <string_view>

namespace vl_resource_file_detail {

struct ResourceString {
    int id;
    std::string_view text;
};

// The program's string-table resources: none of its texts are kept there (window texts live in
// the application's string catalogue), so the table is empty.
constexpr ResourceString* kStrings = nullptr;
constexpr int kStringCount = 0;

}  // namespace vl_resource_file_detail

int vlResourceFile::loadString(int id, std::string& out) const {
    using namespace vl_resource_file_detail;
    if (!open_) return -1;
    out.clear();
    for (int i = 0; i < kStringCount; ++i) {
        if (kStrings[i].id == id) out = kStrings[i].text;
    }
    return 0;
}
