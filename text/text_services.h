#pragma once

#include <string>
#include <vector>

namespace velloran {
class Font;
}

// One installed font face as text attributes and screen metrics need it.
struct InstalledFontFace {
    int kind = 0;  // FontFileType: 0 Type 1, 1 TrueType, 2 OpenType
    std::string fullName;
    std::string faceName;  // the name that selects the face for screen metrics
    std::string filePath;
    int weight = 400;
    bool italic = false;
};

// What text blocks and attributes need of the installed-font list: the text manager serves it
// and the start-up unit registers it.
class InstalledFontService {
  public:
    virtual ~InstalledFontService() = default;

    // Entries in the installed-font list.
    virtual int installedFontCount() const = 0;
    // The first entry whose full name equals the name, or 0 with found false when none does.
    virtual int findInstalledFont(const char* name, bool* found) const = 0;
    // The entry at the index, or none.
    virtual const InstalledFontFace* installedFont(int index) = 0;
    // Builds the installed-font list when it does not exist yet, without forcing a rescan and
    // without a menu.
    virtual void ensureFontList() = 0;
    // The entry that stands in for a font that is not installed, with what the user is told
    // about it (message empty when nothing is to be said); -1 when nothing stands in, the name
    // then taking entry 0 without a notice.
    virtual int substituteFont(const char* name, std::string* message) = 0;
    // Adds the faces of a font file given by path (see addFontFile) to the list; true when the
    // face is then listed. A service that lists only what it was made with adds nothing.
    virtual bool addFontFile(const char* /*path*/, const char* /*faceName*/) { return false; }

  protected:
    InstalledFontService() = default;
    InstalledFontService(const InstalledFontService&) = default;
    InstalledFontService& operator=(const InstalledFontService&) = default;
};

// The registered service, or none (no fonts are installed then). Main thread.
InstalledFontService* installedFontService();
void setInstalledFontService(InstalledFontService* service);

// The service's answers, with the safe ones when there is none.
int installedFontCount();
int installedFontIndex(const char* name, bool* found = nullptr);
const InstalledFontFace* installedFontAt(int index);
void ensureInstalledFontList();

// The entry a font name is used with: the font's own when installed, else its stand-in. The
// message about a stand-in is shown (alertMessage) once per name; substituted tells whether the
// entry stands in for the name.
int installedFontForUse(const char* name, bool* substituted = nullptr);
// The same entry without telling the user: for a font no text has chosen yet (a fresh
// attribute's default), whose stand-in is told of only once a text uses it.
int installedFontQuietly(const char* name);
// While one lives (main thread; they nest), installedFontForUse stands in for a font that is not
// installed without telling the user or noting the name as told: a window being built tells of
// its fonts once it shows, where the user sees what the notice is about.
class QuietFontStandIns {
  public:
    QuietFontStandIns();
    ~QuietFontStandIns();
    QuietFontStandIns(const QuietFontStandIns&) = delete;
    QuietFontStandIns& operator=(const QuietFontStandIns&) = delete;
};
// True the first time in a run that the user is told the font of that name is not installed (the
// stand-in message and a text's missing-font notice alike), which it notes.
bool firstMissingFontNotice(const char* name);
// Forgets which names and files were reported, so that each is reported again on its next use.
void forgetFontSubstitutionNotices();
// A font a scene file names together with its file: when no installed font has the name, the
// file is added to the installed fonts if it is a font file holding a face of that name. True
// when the name is then installed.
bool findFontFileOfName(const char* faceName, const char* path);

// What the user is told of a font file a reader refused, for the reader's reason: the reason
// itself when it names the file, else the file and the reason.
std::string unreadableFontNotice(const std::string& path, const std::string& reason);
// Tells the user (alertMessage) that the font file cannot be read, once per file.
void reportUnreadableFont(const std::string& path, const std::string& reason);
// Tells the user (alertMessage), once per file, what went wrong reading the font from it: the
// reader's refusal of the file, or else glyphs of it that were broken (their characters read as
// missing). Says nothing of a font read whole.
void reportFontFileProblems(const velloran::Font& font, const std::string& path);
// What the user is told of the characters beyond the printable ASCII ones (which the letters'
// build tells of) that a font file has no glyph for: empty when it has them all.
std::string missingCharactersNotice(const velloran::Font& font, const std::string& path,
                                    const std::vector<uint32_t>& codes);
// Tells the user (alertMessage) of those characters once per font file, however many texts and
// characters lack them: their letters are built as placeholders.
void reportMissingCharacters(const velloran::Font& font, const std::string& path,
                             const std::vector<uint32_t>& codes);
