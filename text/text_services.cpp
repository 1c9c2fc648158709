#include "text/text_services.h"

#include <set>

#include "core/alert_message.h"

namespace text_services_detail {

// The names whose stand-in the user was told about.
std::set<std::string>& reportedNames() {
    static std::set<std::string> names;
    return names;
}

}  // namespace text_services_detail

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

int installedFontForUse(const char* name, bool* substituted) {
    if (substituted != nullptr) *substituted = false;
    bool found = false;
    const int index = installedFontIndex(name, &found);
    auto substitute = textServices().substituteFont;
    if (found || substitute == nullptr || name == nullptr) return index;
    std::string message;
    const int standIn = substitute(name, &message);
    if (substituted != nullptr) *substituted = standIn >= 0 && standIn < installedFontCount();
    if (!message.empty() && text_services_detail::reportedNames().insert(name).second)
        alertMessage(message.c_str());
    return standIn;
}

void forgetFontSubstitutionNotices() {
    text_services_detail::reportedNames().clear();
}
