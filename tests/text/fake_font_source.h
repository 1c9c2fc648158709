#pragma once

// A font source with hand-given file values and face records, for tests of the installed-font
// list that must not depend on the fonts of the machine.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/system_fonts.h"

namespace ff_test {

class FakeFontSource : public plat::SystemFontSource {
  public:
    bool readable = true;  // false: the file list cannot be read
    std::vector<plat::FontFileValue> values;
    std::vector<plat::SystemFaceRecord> records;
    std::string folder = "/nonexistent/fonts";
    std::string secondFolder = "/nonexistent/system32";
    std::map<std::string, plat::FontSubstitute> substitutes;
    mutable int listings = 0;

    void addValue(const std::string& name, const std::string& data) {
        values.push_back({name, data});
    }
    void addRecord(const std::string& fullName,
                   plat::FaceOutlineKind kind = plat::FaceOutlineKind::TrueType) {
        records.push_back({fullName, kind});
    }

    bool fontFileValues(std::vector<plat::FontFileValue>& out) const override {
        ++listings;
        if (!readable) return false;
        out.insert(out.end(), values.begin(), values.end());
        return true;
    }
    std::vector<plat::SystemFaceRecord> faceRecords() const override { return records; }
    std::string fontFolder() const override { return folder; }
    std::string secondFontFolder() const override { return secondFolder; }
    bool substituteFor(const char* name, plat::FontSubstitute& out) const override {
        const auto it = substitutes.find(name);
        if (it == substitutes.end()) return false;
        out = it->second;
        return true;
    }
};

}  // namespace ff_test
