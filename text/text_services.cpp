#include "text/text_services.h"

#include <set>

#include "core/alert_message.h"
#include "text/fonts/font.h"

namespace text_services_detail {

// The names whose stand-in the user was told about.
std::set<std::string>& reportedNames() {
    // A function-local static is built on the first call, so it is ready even for code that runs
    // during static initialization.
    static std::set<std::string> names;
    return names;
}

// The font files whose failure to read the user was told about.
std::set<std::string>& reportedFiles() {
    static std::set<std::string> files;
    return files;
}

// The font files whose missing characters the user was told about.
std::set<std::string>& reportedMissing() {
    static std::set<std::string> files;
    return files;
}

// A character as UTF-8.
void appendUtf8(std::string& out, uint32_t code) {
    // For example, 0x20AC takes the three-byte branch and becomes E2 82 AC: the top four bits, the
    // middle six, then the low six.
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// How many QuietFontStandIns live.
int& quietStandIns() {
    // A count rather than a flag, so the end of an inner guard does not switch notices back on
    // while an outer one still lives.
    static int depth = 0;
    return depth;
}

// Returned by reference so that setInstalledFontService can assign through it. The pointer is not
// owned: nothing here deletes the service, so whoever destroys one has to clear the registration
// first.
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

// Index 0 means both the first entry and "not found", so a caller that must tell them apart has to
// pass found. It is cleared before the early return, which leaves it defined even without a
// service or a name.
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
    // The range is checked here against the current count, so the service is asked only for an
    // index inside its list.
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
    // firstMissingFontNotice has to stay the last condition because it records the name. Asked
    // earlier, it would use up the one notice during a quiet lookup or for an empty message, and
    // the user would never be told.
    if (tell && quietStandIns() == 0 && !message.empty() && firstMissingFontNotice(name))
        alertMessage(message.c_str());
    return standIn;
}

}  // namespace text_services_detail

QuietFontStandIns::QuietFontStandIns() {
    ++text_services_detail::quietStandIns();
}

QuietFontStandIns::~QuietFontStandIns() {
    --text_services_detail::quietStandIns();
}

int installedFontForUse(const char* name, bool* substituted) {
    return text_services_detail::entryForUse(name, substituted, true);
}

int installedFontQuietly(const char* name) {
    return text_services_detail::entryForUse(name, nullptr, false);
}

bool findFontFileOfName(const char* faceName, const char* path) {
    InstalledFontService* service = installedFontService();
    if (service == nullptr || faceName == nullptr || path == nullptr) return false;
    // The list has to exist before the lookup; otherwise an installed font would look missing and
    // the file would be added needlessly.
    service->ensureFontList();
    bool found = false;
    installedFontIndex(faceName, &found);
    // An installed font of that name is used as always; the file is not even opened.
    if (found || *path == 0) return found;
    return service->addFontFile(path, faceName);
}

bool firstMissingFontNotice(const char* name) {
    // insert reports true only for a name not yet in the set, so asking and noting are one step. A
    // null name is never noted.
    return name != nullptr && text_services_detail::reportedNames().insert(name).second;
}

void forgetFontSubstitutionNotices() {
    text_services_detail::reportedNames().clear();
    text_services_detail::reportedFiles().clear();
    text_services_detail::reportedMissing().clear();
}

std::string unreadableFontNotice(const std::string& path, const std::string& reason) {
    // The readers' own texts do not all name the file.
    if (!path.empty() && reason.find(path) != std::string::npos) return reason;
    return "The font file \"" + path + "\" cannot be read: " + reason;
}

void reportUnreadableFont(const std::string& path, const std::string& reason) {
    // The file is noted by its path text alone, so a second problem with the same path stays
    // silent even when the reason differs.
    if (!text_services_detail::reportedFiles().insert(path).second) return;
    alertMessage(unreadableFontNotice(path, reason).c_str());
}

void reportFontFileProblems(const velloran::Font& font, const std::string& path) {
    // A refusal outranks damaged glyphs. Both are noted in the same set, so a file gives one of
    // the two notices, not both.
    if (font.status != 0) {
        reportUnreadableFont(path, font.statusMessage);
    } else if (font.damagedGlyphs > 0) {
        reportUnreadableFont(path, velloran::damagedGlyphsMessage(path));
    }
}

std::string missingCharactersNotice(const velloran::Font& font, const std::string& path,
                                    const std::vector<uint32_t>& codes) {
    // A few of them are shown, each once.
    constexpr size_t kShown = 12;
    std::set<uint32_t> seen;
    std::string shown;
    size_t missing = 0;
    for (const uint32_t code : codes) {
        // Blanks and controls are never drawn; printable ASCII is told by the letters' build.
        if (code <= 126 || code == 0xA0 || font.hasGlyph(code)) continue;
        // A character repeated in the text is counted and shown once.
        if (!seen.insert(code).second) continue;
        // Counting goes on after the shown list is full: with 15 different missing characters the
        // notice says 15, lists the first 12 in text order and ends the list with "...".
        if (++missing <= kShown) text_services_detail::appendUtf8(shown, code);
    }
    if (missing == 0) return std::string();
    if (missing > kShown) shown += "...";
    return "The font file \"" + path + "\" has no glyph for " + std::to_string(missing) +
           (missing == 1 ? " character" : " characters") + " of the text (\"" + shown +
           "\"): placeholders stand in for them.";
}

void reportMissingCharacters(const velloran::Font& font, const std::string& path,
                             const std::vector<uint32_t>& codes) {
    // A font the reader refused has been told of already.
    if (font.status != 0) return;
    const std::string notice = missingCharactersNotice(font, path, codes);
    // The path is noted only when there is something to tell, so a text whose characters are all
    // present does not use up the file's notice for a later one.
    if (notice.empty() || !text_services_detail::reportedMissing().insert(path).second) return;
    alertMessage(notice.c_str());
}
