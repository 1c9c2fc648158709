/*
 * Builds the program's own version signature and takes signatures apart again. parseSignature
 * sends texts with an older product's prefix to identifySceneSignature, which looks them up in a
 * fixed table; the rest it cuts at their parentheses, leaving the numbers to readVersionNumbers.
 * The format in buildSignature and the offsets in parseSignature must change together. No state is
 * kept between calls.
 */
#include "project/version_signature.h"

#include <cstdio>

#include "platform/version.h"

namespace version_signature_detail {

struct OlderSignature {
    const char* text;
    // Begins with a space unless empty, because it is appended directly to kLumenbright.
    const char* product;
    const char* platform;
    int major;
    int minor;
};

constexpr char kLumenbright[] = "3D Lumenbright";

// Each text has A, M, V or W at index 12, the letters parseSignature tests; a row with another
// letter there would not be reached through it.
constexpr OlderSignature kOlderSignatures[] = {
    {"Lumenbright Version 1.0", "", "Unknown", 1, 0},
    {"Lumenbright AfterEffects Mac Version 2.0", " Classic", "Mac", 2, 0},
    {"Lumenbright AfterEffects Mac Version 2.1", " Classic", "Mac", 2, 1},
    {"Lumenbright Mac Scene Format 2.5", " Classic", "Mac", 2, 5},
    {"Lumenbright Mac Scene Format 3.0", " Classic", "Mac", 3, 0},
    {"Lumenbright Mac Scene Format 4.0", " Classic", "Mac", 4, 0},
    {"Lumenbright Mac-Pro Scene Format 3.0", " PRO", "Mac", 3, 0},
    {"Lumenbright Mac-Pro Scene Format 4.0", " PRO", "Mac", 4, 0},
    {"Lumenbright AfterEffects WIN32 Version 2.0", " Classic", "Win", 2, 0},
    {"Lumenbright AfterEffects WIN32 Version 2.1", " Classic", "Win", 2, 1},
    {"Lumenbright WIN32 Scene Format 2.5", " Classic", "Win", 2, 5},
    {"Lumenbright WIN32 Scene Format 3.0", " Classic", "Win", 3, 0},
    {"Lumenbright WIN32 Scene Format 4.0", " Classic", "Win", 4, 0},
    {"Lumenbright WIN32-Pro Scene Format 3.0", " PRO", "Win", 3, 0},
    {"Lumenbright WIN32-Pro Scene Format 4.0", " PRO", "Win", 4, 0},
};

// Reads up to three dot-separated decimal numbers; those that cannot be read stay 0.
void readVersionNumbers(const std::string& text, int& major, int& minor, int& patch) {
    int values[3] = {0, 0, 0};
    // sscanf stops at the first mismatch and returns how many numbers it stored, or a negative
    // value for empty text. "6.1" gives 2, so patch keeps the caller's value.
    const int n = std::sscanf(text.c_str(), "%d.%d.%d", &values[0], &values[1], &values[2]);
    if (n >= 1) major = values[0];
    if (n >= 2) minor = values[1];
    if (n >= 3) patch = values[2];
}

}  // namespace version_signature_detail

using namespace version_signature_detail;

void programVersion(int& major, int& minor, int& patch) {
    const plat::ProgramVersion v = plat::programVersion();
    major = v.major;
    minor = v.minor;
    patch = 0;  // the build carries no third number
}

std::string buildSignature() {
    int major = 0, minor = 0, patch = 0;
    programVersion(major, minor, patch);
    char text[128];
    std::snprintf(text, sizeof text, "%s (%s %s) v%d.%d.%d", kProductName, "Win", "32-Bit", major,
                  minor, patch);
    return text;
}

void identifySceneSignature(const std::string& signature, VersionSignature& out) {
    out = VersionSignature{};
    for (const OlderSignature& row : kOlderSignatures) {
        if (signature != row.text) continue;
        out.product = std::string(kLumenbright) + row.product;
        out.platform = row.platform;
        out.edition = "32-Bit";
        out.major = row.major;
        out.minor = row.minor;
        return;
    }
}

bool parseSignature(const std::string& signature, VersionSignature& out) {
    out = VersionSignature{};
    // Older products: "Lumenbright" and a known letter at index 12; a text too short for that
    // index is not one of them.
    if (signature.size() > 12 && signature.compare(0, 11, "Lumenbright") == 0) {
        const char c = signature[12];
        // The letter alone decides the result: a text that matches no table row still returns
        // true, with out left cleared.
        if (c == 'A' || c == 'M' || c == 'V' || c == 'W') {
            identifySceneSignature(signature, out);
            return true;
        }
    }
    const size_t p = signature.find('(');
    const size_t q = signature.find(')');
    // Drops the one character before the parenthesis. In "AB (Win 32-Bit) v6.1.0" p is 3 and q is
    // 14, so the product is "AB" and the numbers start at index 17, which is q + 3.
    if (p != std::string::npos) out.product = signature.substr(0, p >= 1 ? p - 1 : 0);
    if (q != std::string::npos) {
        // The parenthesised text only when the parentheses stand in order.
        if (p != std::string::npos && q > p) {
            const std::string inside = signature.substr(p + 1, q - p - 1);
            const size_t space = inside.find(' ');
            // Without a space, platform and edition both stay empty.
            if (space != std::string::npos) {
                out.platform = inside.substr(0, space);
                out.edition = inside.substr(space + 1);
            }
        }
        // substr throws when its start lies past the end, so a text that stops right after the
        // parenthesis must skip this.
        if (q + 3 <= signature.size())
            readVersionNumbers(signature.substr(q + 3), out.major, out.minor, out.patch);
    }
    return false;
}
