#pragma once

// An installed-font list of one font, "Known", that stands in for nothing, so that every other
// name is missing; registered while it lives, putting back what was registered before.

#include <string>

#include "text/text_services.h"

namespace font_service_test {

class OneInstalledFont : public InstalledFontService {
  public:
    OneInstalledFont() : kept_(installedFontService()) { setInstalledFontService(this); }
    ~OneInstalledFont() override { setInstalledFontService(kept_); }
    OneInstalledFont(const OneInstalledFont&) = delete;
    OneInstalledFont& operator=(const OneInstalledFont&) = delete;

    int installedFontCount() const override { return 1; }
    int findInstalledFont(const char* name, bool* found) const override {
        *found = std::string(name) == "Known";
        return 0;
    }
    const InstalledFontFace* installedFont(int) override { return nullptr; }
    void ensureFontList() override {}
    int substituteFont(const char*, std::string*) override { return -1; }

  private:
    InstalledFontService* kept_;
};

// An installed-font list of one font file under a name of the test's choosing, registered while
// it lives; every other name is missing and stands in for nothing.
class OneFontFile : public InstalledFontService {
  public:
    OneFontFile(const std::string& name, const std::string& path, int kind = 1)
        : kept_(installedFontService()) {
        face_.kind = kind;
        face_.fullName = name;
        face_.faceName = name;
        face_.filePath = path;
        setInstalledFontService(this);
    }
    ~OneFontFile() override { setInstalledFontService(kept_); }
    OneFontFile(const OneFontFile&) = delete;
    OneFontFile& operator=(const OneFontFile&) = delete;

    int installedFontCount() const override { return 1; }
    int findInstalledFont(const char* name, bool* found) const override {
        *found = face_.fullName == name;
        return 0;
    }
    const InstalledFontFace* installedFont(int index) override {
        return index == 0 ? &face_ : nullptr;
    }
    void ensureFontList() override {}
    int substituteFont(const char*, std::string*) override { return -1; }

  private:
    InstalledFontService* kept_;
    InstalledFontFace face_;
};

}  // namespace font_service_test
