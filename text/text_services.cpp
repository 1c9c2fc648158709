#include "text/text_services.h"

TextServices& textServices() {
    static TextServices services;
    return services;
}

int installedFontCount() {
    auto count = textServices().installedFontCount;
    return count != nullptr ? count() : 0;
}

int installedFontIndex(const char* name, bool* found) {
    if (found != nullptr) *found = false;
    auto find = textServices().findInstalledFont;
    if (find == nullptr || name == nullptr) return 0;
    bool hit = false;
    const int index = find(name, &hit);
    if (found != nullptr) *found = hit;
    return hit ? index : 0;
}

const InstalledFontFace* installedFontAt(int index) {
    auto entry = textServices().installedFont;
    if (entry == nullptr || index < 0 || index >= installedFontCount()) return nullptr;
    return entry(index);
}

void ensureInstalledFontList() {
    if (auto ensure = textServices().ensureFontList) ensure();
}
