#pragma once

#include <string>
#include <string_view>

// "prefix" followed by the decimal number: the names of generated members, rows and keys.
// Built by appending, which also keeps GCC 12's -Wrestrict false positive on
// `"literal" + std::string&&` at -O3 out of every caller.
inline std::string numberedName(std::string_view prefix, long long n) {
    std::string name(prefix);
    name += std::to_string(n);
    return name;
}
