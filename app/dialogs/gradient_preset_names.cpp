#include "app/dialogs/gradient_preset_names.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace gradient_preset_names_detail {

// Numbers in names saturate here: a name of forty digits proposes this plus one, not garbage.
constexpr uint64_t kNumberLimit = 999999999;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number the name's trailing digits form, saturated; false when it ends in none.
bool trailingNumber(const std::string& name, uint64_t* number) {
    size_t start = name.size();
    while (start > 0 && isDigit(name[start - 1]))
        --start;
    if (start == name.size()) return false;
    uint64_t n = 0;
    for (size_t i = start; i < name.size(); ++i)
        n = std::min(kNumberLimit, n * 10 + static_cast<uint64_t>(name[i] - '0'));
    *number = n;
    return true;
}

// The base cut so that base and a number of digits fit the name limit, never inside a UTF-8
// sequence.
std::string fitted(std::string base, size_t digits) {
    if (base.size() + digits <= kPresetNameLimit) return base;
    size_t cut = kPresetNameLimit - digits;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
        --cut;
    base.resize(cut);
    return base;
}

}  // namespace gradient_preset_names_detail

std::string presetNameProblem(const std::string& name) {
    static const char kRefused[] =
        "\rThat name cannot be used for a preset.\r\rA preset name may not begin with \".\" or "
        "hold \"/\", \"\\\", \"..\" or control characters.";
    if (name.empty() || name[0] == '.' || name.find("..") != std::string::npos) return kRefused;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return kRefused;
    }
    return "";
}

bool samePresetName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string makeUniquePresetName(const std::string& name, const std::vector<std::string>& taken) {
    using namespace gradient_preset_names_detail;
    std::string stem = name.empty() ? std::string("Gradient") : name;
    size_t end = stem.size();
    while (end > 0 && isDigit(stem[end - 1]))
        --end;
    stem.resize(end);
    // The base is the stem and what separates it from the number.
    std::string separator = " ";
    if (stem.empty()) {
        stem = "Gradient";
    } else if (const char last = stem.back(); last == ' ' || last == '.' || last == '_') {
        separator = std::string(1, last);
        stem.pop_back();
    }
    const std::string base = stem + separator;
    uint64_t n = 0;
    for (const std::string& other : taken) {
        uint64_t number = 0;
        if (other.rfind(base, 0) == 0 && trailingNumber(other, &number)) n = std::max(n, number);
    }
    auto named = [&](uint64_t number) {
        const std::string digits = std::to_string(number);
        std::string kept = fitted(stem, separator.size() + digits.size());
        // A stem cut after a "." must not make ".." with a "." separator.
        while (separator == "." && !kept.empty() && kept.back() == '.')
            kept.pop_back();
        return kept + separator + digits;
    };
    // A name that differs from a taken one only in case would share its file: go on counting.
    for (size_t tries = 0; tries <= taken.size(); ++tries) {
        const std::string candidate = named(n + 1 + tries);
        const bool clash = std::any_of(taken.begin(), taken.end(), [&](const std::string& t) {
            return samePresetName(t, candidate);
        });
        if (!clash) return candidate;
    }
    return named(n + 2 + taken.size());
}
