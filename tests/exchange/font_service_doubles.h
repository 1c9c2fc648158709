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

}  // namespace font_service_test
