#pragma once

#include <string>

// The product name that begins this program's version signatures.
inline constexpr char kProductName[] = "Facetforge";

// A version signature taken apart: "%s (%s %s) v%d.%d.%d" gives product, platform, edition and
// the three version numbers; the older products' fixed texts are mapped by a table.
struct VersionSignature {
    std::string product;
    std::string platform;
    std::string edition;
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// The program's version: major, minor and third number (0.0.0 when none is known).
void programVersion(int& major, int& minor, int& patch);
// The program's own signature, for example "Facetforge (Win 32-Bit) v6.1.0".
std::string buildSignature();
// Fills out from the signature; true when it was one of the older products' signatures (the
// outputs then come from identifySceneSignature). Parts that cannot be read stay empty or 0.
bool parseSignature(const std::string& signature, VersionSignature& out);
// The older products' table: an unknown text gives empty strings and 0.0.
void identifySceneSignature(const std::string& signature, VersionSignature& out);
