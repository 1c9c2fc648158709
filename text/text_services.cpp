#include "text/text_services.h"

#include <set>

#include "core/alert_message.h"
#include "text/fonts/font.h"

namespace text_services_detail {

// The names whose stand-in the user was told about.
std::set<std::string>& reportedNames() {
    static std::set<std::string> names;
    return names;
}

// The font files whose failure to read the user was told about.
std::set<std::string>& reportedFiles() {
    static std::set<std::string> files;
    return files;
}

InstalledFontService*& registeredService() {
    static InstalledFontService* service = nullptr;
    return service;
}

}  // namespace text_services_detail

InstalledFontService* installedFontService() {
    return text_services_detail::registeredService();
}

void setInstalledFontService(InstalledFontService* service) {
    text_services_detail::registeredService() = service;
}

int installedFontCount() {
    const InstalledFontService* service = installedFontService();
    return service != nullptr ? service->installedFontCount() : 0;
}

int installedFontIndex(const char* name, bool* found) {
    if (found != nullptr) *found = false;
    const InstalledFontService* service = installedFontService();
    if (service == nullptr || name == nullptr) return 0;
    bool hit = false;
    const int index = service->findInstalledFont(name, &hit);
    if (found != nullptr) *found = hit;
    return hit ? index : 0;
}

const InstalledFontFace* installedFontAt(int index) {
    InstalledFontService* service = installedFontService();
    if (service == nullptr || index < 0 || index >= installedFontCount()) return nullptr;
    return service->installedFont(index);
}

void ensureInstalledFontList() {
    if (InstalledFontService* service = installedFontService()) service->ensureFontList();
}

namespace text_services_detail {

int entryForUse(const char* name, bool* substituted, bool tell) {
    if (substituted != nullptr) *substituted = false;
    bool found = false;
    const int index = installedFontIndex(name, &found);
    InstalledFontService* service = installedFontService();
    if (found || service == nullptr || name == nullptr) return index;
    std::string message;
    const int standIn = service->substituteFont(name, &message);
    if (standIn < 0) return index;
    if (substituted != nullptr) *substituted = standIn >= 0 && standIn < installedFontCount();
    if (tell && !message.empty() && reportedNames().insert(name).second)
        alertMessage(message.c_str());
    return standIn;
}

}  // namespace text_services_detail

int installedFontForUse(const char* name, bool* substituted) {
    return text_services_detail::entryForUse(name, substituted, true);
}

int installedFontQuietly(const char* name) {
    return text_services_detail::entryForUse(name, nullptr, false);
}

bool findFontFileOfName(const char* faceName, const char* path) {
    InstalledFontService* service = installedFontService();
    if (service == nullptr || faceName == nullptr || path == nullptr) return false;
    service->ensureFontList();
    bool found = false;
    installedFontIndex(faceName, &found);
    // An installed font of that name is used as always; the file is not even opened.
    if (found || *path == 0) return found;
    return service->addFontFile(path, faceName);
}

void forgetFontSubstitutionNotices() {
    text_services_detail::reportedNames().clear();
    text_services_detail::reportedFiles().clear();
}

std::string unreadableFontNotice(const std::string& path, const std::string& reason) {
    // The readers' own texts do not all name the file.
    if (!path.empty() && reason.find(path) != std::string::npos) return reason;
    return "The font file \"" + path + "\" cannot be read: " + reason;
}

void reportUnreadableFont(const std::string& path, const std::string& reason) {
    if (!text_services_detail::reportedFiles().insert(path).second) return;
    alertMessage(unreadableFontNotice(path, reason).c_str());
}

void reportFontFileProblems(const velloran::Font& font, const std::string& path) {
    if (font.status != 0) {
        reportUnreadableFont(path, font.statusMessage);
    } else if (font.damagedGlyphs > 0) {
        reportUnreadableFont(path, velloran::damagedGlyphsMessage(path));
    }
}
