#pragma once

// A stand-in installed-font list for text tests: a few DejaVu faces from the Debian fonts
// package, registered as the installed-font service for the test's lifetime.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/started_program.h"
#include "text/text_services.h"

namespace text_fixture {

inline const char kDejaVuDir[] = "/usr/share/fonts/truetype/dejavu/";

inline std::vector<InstalledFontFace>& fakeFonts() {
    static std::vector<InstalledFontFace> fonts;
    return fonts;
}

inline std::vector<InstalledFontFace> dejaVuFaces() {
    auto face = [](const char* full, const char* file, int weight, bool italic) {
        InstalledFontFace f;
        f.kind = 1;
        f.fullName = full;
        f.faceName = "DejaVu Sans";
        f.filePath = std::string(kDejaVuDir) + file;
        f.weight = weight;
        f.italic = italic;
        return f;
    };
    return {face("DejaVu Sans", "DejaVuSans.ttf", 400, false),
            face("DejaVu Sans Bold", "DejaVuSans-Bold.ttf", 700, false),
            face("DejaVu Sans Oblique", "DejaVuSans-Oblique.ttf", 400, true)};
}

// Installs the list (empty: no installed fonts at all) and removes it again.
class InstalledFonts : public InstalledFontService {
  public:
    explicit InstalledFonts(std::vector<InstalledFontFace> fonts) {
        // A missing font file would show only as wrong metrics further on.
        for (const InstalledFontFace& f : fonts) {
            struct stat st {};
            if (stat(f.filePath.c_str(), &st) != 0)
                ADD_FAILURE() << f.filePath
                              << " is missing: tools/deps.sh installs the package that holds it";
        }
        // The program first, so that its own font list never replaces this one afterwards.
        started_program::start();
        saved_ = installedFontService();
        fakeFonts() = std::move(fonts);
        setInstalledFontService(this);
    }
    ~InstalledFonts() override {
        setInstalledFontService(saved_);
        fakeFonts().clear();
    }
    InstalledFonts(const InstalledFonts&) = delete;
    InstalledFonts& operator=(const InstalledFonts&) = delete;

    int installedFontCount() const override { return static_cast<int>(fakeFonts().size()); }
    int findInstalledFont(const char* name, bool* found) const override {
        for (size_t i = 0; i < fakeFonts().size(); ++i) {
            if (fakeFonts()[i].fullName == name) {
                *found = true;
                return static_cast<int>(i);
            }
        }
        *found = false;
        return 0;
    }
    const InstalledFontFace* installedFont(int i) override {
        return &fakeFonts()[static_cast<size_t>(i)];
    }
    void ensureFontList() override { ++ensureCalls(); }
    // No stand-ins among made-up fonts: a missing name takes entry 0 without a notice.
    int substituteFont(const char*, std::string*) override { return -1; }

    static int& ensureCalls() {
        static int calls = 0;
        return calls;
    }

  private:
    InstalledFontService* saved_ = nullptr;
};

}  // namespace text_fixture
