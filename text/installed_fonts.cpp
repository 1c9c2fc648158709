#include "text/installed_fonts.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/a_file.h"
#include "text/fonts/truetype_font_parser.h"

namespace installed_fonts_detail {

// Removed from the end of a full name to give the display name.
const char* const kPlainWords[] = {"Plain", "Regular", "Standard", "Roman"};

// Style words of a full name after its family, with the weight each sets (0: unchanged).
struct WeightWord {
    const char* word;
    int weight;
};
const WeightWord kWeightWords[] = {
    {"Plain", 0},    {"Standard", 0},     {"Roman", 0},        {"Regular", 400},
    {"Thin", 100},   {"ExtraLight", 200}, {"UltraLight", 200}, {"Light", 300},
    {"Medium", 500}, {"SemiBold", 600},   {"DemiBold", 600},   {"Demibold", 600},
    {"Bold", 700},   {"ExtraBold", 800},  {"UltraBold", 800},  {"Heavy", 900},
    {"Black", 900},
};

// Stripped from the end of a display name to find its family; the first that fits wins.
const char* const kFamilyStyleWords[] = {
    "Bold",        "Book",    "Black",     "Plain",     "Regular",   "Condensed", "Light",
    "Compressed",  "Ultra",   "Medium",    "Italic",    "Caps",      "Small",     "Roman",
    "Demi",        "A",       "Allegro",   "Alt",       "Alternate", "Andante",   "Antique",
    "BT",          "BE",      "Bd",        "Bdlt",      "Bld",       "CE",        "Cn",
    "Cnd",         "Cond",    "Corsiva",   "DV",        "Dfr",       "Elite",     "Exp",
    "Expert",      "Ext",     "Extra",     "Extended",  "Face",      "Gothic",    "Grande",
    "Handwriting", "Heavy",   "Heavyface", "Hvy",       "Inline",    "Kursiv",    "MT",
    "Md",          "Mdm",     "Mono",      "Narrow",    "Neue",      "New",       "Oblique",
    "Oldstyle",    "Oldface", "Ornaments", "OsF",       "Out",       "Outline",   "Poster",
    "Recut",       "Round",   "Rounded",   "Roundhand", "SC",        "Script",    "Semi",
    "Semibold",    "Slanted", "Solid",     "Sorts",     "Square",    "Standard",  "Swash",
    "Thick",       "Titling", "Volante",   "Wide",
};
static_assert(sizeof(kFamilyStyleWords) / sizeof(kFamilyStyleWords[0]) == 81);

// Face names of the system's family members, as the matching below needs them.
struct FaceRecord {
    std::string fullName;
    bool endsInRegular = false;
    size_t nameLength = 0;
    size_t familyLength = 0;
};

bool endsWith(const std::string& text, const char* word) {
    const size_t n = std::strlen(word);
    return text.size() >= n && text.compare(text.size() - n, n, word) == 0;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string lowerAscii(const std::string& text, size_t n) {
    std::string out = text.substr(0, n);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The records with two look-ups by name (without regard to case), so that matching an entry
// costs a few look-ups per character of its name rather than a pass over every record.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
using NameIndex = std::unordered_map<std::string, size_t, NameHash, std::equal_to<>>;

struct FaceRecords {
    std::vector<FaceRecord> records;
    NameIndex byName;           // first record of each name
    NameIndex byRegularFamily;  // first "... Regular" record of each family
};

FaceRecords collectFaceRecords(const std::vector<plat::SystemFaceRecord>& faces) {
    FaceRecords out;
    std::unordered_set<std::string> known;
    for (const plat::SystemFaceRecord& face : faces) {
        // Only outline faces the readers handle; "@" names are vertical variants.
        if (face.kind != plat::FaceOutlineKind::TrueType) continue;
        if (!face.fullName.empty() && face.fullName[0] == '@') continue;
        if (!known.insert(face.fullName).second) continue;
        FaceRecord record;
        record.fullName = face.fullName;
        record.nameLength = face.fullName.size();
        record.familyLength = record.nameLength;
        if (record.nameLength > 10 &&
            strcasecmp(face.fullName.c_str() + record.nameLength - 8, " Regular") == 0) {
            record.endsInRegular = true;
            record.familyLength = record.nameLength - 8;
        }
        const size_t index = out.records.size();
        out.byName.emplace(lowerAscii(record.fullName, record.nameLength), index);
        if (record.endsInRegular)
            out.byRegularFamily.emplace(lowerAscii(record.fullName, record.familyLength), index);
        out.records.push_back(std::move(record));
    }
    return out;
}

// The record an entry's face comes from: the longest record name that starts the full name
// (the first such record when several have that length), else the first record ending in
// " Regular" whose family starts it; null when none does.
const FaceRecord* matchingRecord(const std::string& full, const FaceRecords& faces) {
    const std::string lower = lowerAscii(full, full.size());
    const std::string_view text(lower);
    for (size_t n = text.size() + 1; n-- > 0;) {
        const auto it = faces.byName.find(text.substr(0, n));
        if (it != faces.byName.end()) return &faces.records[it->second];
    }
    size_t first = faces.records.size();
    for (size_t n = 0; n <= text.size(); ++n) {
        const auto it = faces.byRegularFamily.find(text.substr(0, n));
        if (it != faces.byRegularFamily.end()) first = std::min(first, it->second);
    }
    return first < faces.records.size() ? &faces.records[first] : nullptr;
}

// Face, weight and italic flag of an entry from the system record its name starts with.
void matchFaceRecord(InstalledFont& entry, const FaceRecords& faces) {
    const std::string& full = entry.fullName;
    const FaceRecord* match = matchingRecord(full, faces);
    if (match == nullptr) {
        entry.faceName = full;
        entry.weight = 400;
        entry.italic = false;
        return;
    }
    entry.faceName = match->fullName;
    if (strcasecmp(full.c_str(), match->fullName.c_str()) == 0) return;

    // Style words after the family, read from the last backward: the leftmost weight decides.
    const std::string part = full.substr(std::min(match->familyLength, full.size()));
    size_t end = part.size();
    bool italicSeen = false;
    while (true) {
        // The part's first word starts at its second character (after the family's space).
        size_t start = 1;
        bool firstWord = true;
        for (size_t k = end; k > 1; --k) {
            if (part[k - 1] == ' ') {
                start = k;
                firstWord = false;
                break;
            }
        }
        const std::string word = start < end ? part.substr(start, end - start) : std::string();
        if (word == "Italic" && !italicSeen) {
            entry.italic = true;
            italicSeen = true;
        } else {
            const WeightWord* found = nullptr;
            for (const WeightWord& w : kWeightWords)
                if (word == w.word) {
                    found = &w;
                    break;
                }
            if (found == nullptr) return;
            if (found->weight != 0) entry.weight = found->weight;
        }
        if (firstWord) return;
        end = start - 1;
    }
}

// The file of a value's data: the data itself when it is an absolute path; otherwise the file
// in the first font folder, or, when that cannot be opened, in the second one (not checked).
std::string fontFilePath(const plat::SystemFontSource& source, const std::string& data) {
    std::string path;
    if (!data.empty() && (data[0] == '/' || data[0] == '\\')) {
        path = data;
    } else {
        path = source.fontFolder() + "/" + data;
        std::replace(path.begin(), path.end(), '\\', '/');
        AFile file(path.c_str());
        if (file.openReadShared(0) == 0)
            file.close();
        else
            path = source.secondFontFolder() + "/" + data;
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

const plat::SystemFontSource* gSource = nullptr;

// The listing started on its own thread, until the list takes it in.
struct PendingListing {
    std::mutex lock;
    std::future<std::vector<InstalledFont>> listing;
    std::atomic<bool> pending{false};
};

PendingListing& pendingListing() {
    static PendingListing pending;
    return pending;
}

std::vector<InstalledFont>& addedFonts();
void appendEntries(const std::vector<InstalledFont>& faces, std::vector<InstalledFont>& list);

}  // namespace installed_fonts_detail

using namespace installed_fonts_detail;

std::vector<InstalledFont>& installedFontList() {
    static std::vector<InstalledFont> list;
    PendingListing& pending = pendingListing();
    if (pending.pending.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> hold(pending.lock);
        if (pending.listing.valid()) {
            list = pending.listing.get();
            appendEntries(addedFonts(), list);
        }
        pending.pending.store(false, std::memory_order_release);
    }
    return list;
}

void startInstalledFontListing() {
    if (!installedFontList().empty()) return;
    PendingListing& pending = pendingListing();
    const std::lock_guard<std::mutex> hold(pending.lock);
    if (pending.listing.valid()) return;
    try {
        pending.listing = std::async(std::launch::async, [] {
            std::vector<InstalledFont> list;
            enumerateInstalledFonts(installedFontSource(), list);
            if (!list.empty()) prepareInstalledFonts(list);
            return list;
        });
        pending.pending.store(true, std::memory_order_release);
    } catch (const std::system_error&) {
        // No thread to spare: the list is made when it is first built.
    }
}

void setInstalledFontSource(const plat::SystemFontSource* source) {
    gSource = source;
}

const plat::SystemFontSource& installedFontSource() {
    return gSource != nullptr ? *gSource : plat::systemFontSource();
}

int findInstalledFont(const char* name, bool* found) {
    const std::vector<InstalledFont>& list = installedFontList();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].fullName == name) {
            if (found != nullptr) *found = true;
            return static_cast<int>(i);
        }
    }
    if (found != nullptr) *found = false;
    return 0;
}

int findInstalledFontByName(const DynString& name) {
    bool found = false;
    const int index = findInstalledFont(name.c_str(), &found);
    return found ? index : -1;
}

namespace installed_fonts_detail {

// The entry holding face faceIndex of the file; entries of one file were registered in the
// order of their faces.
int entryOfFile(const std::vector<InstalledFont>& list, const plat::FontSubstitute& file) {
    std::vector<const InstalledFont*> faces;
    for (const InstalledFont& entry : list)
        if (entry.filePath == file.filePath) faces.push_back(&entry);
    if (faces.empty()) return -1;
    std::sort(faces.begin(), faces.end(),
              [](const InstalledFont* a, const InstalledFont* b) { return a->id < b->id; });
    const InstalledFont* chosen =
        file.faceIndex >= 0 && static_cast<size_t>(file.faceIndex) < faces.size()
            ? faces[static_cast<size_t>(file.faceIndex)]
            : faces.front();
    return static_cast<int>(chosen - list.data());
}

}  // namespace installed_fonts_detail

InstalledFontChoice findInstalledFontOrFallback(const char* name) {
    InstalledFontChoice choice;
    const std::vector<InstalledFont>& list = installedFontList();
    choice.index = findInstalledFont(name, &choice.found);
    if (choice.found) return choice;
    const std::string quoted = std::string("\"") + name + "\"";
    if (list.empty()) {
        choice.message = "The font " + quoted + " is not installed, and no other font was found.";
        return choice;
    }
    const plat::SystemFontSource& source = installedFontSource();
    int index = -1;
    plat::FontSubstitute file;
    if (source.substituteFor(name, file)) index = entryOfFile(list, file);
    if (index < 0 && source.substituteFor("serif", file)) index = entryOfFile(list, file);
    if (index < 0) index = 0;
    choice.index = index;
    choice.substituted = true;
    choice.message = "The font " + quoted + " is not installed; \"" +
                     list[static_cast<size_t>(index)].fullName + "\" is used in its place.";
    return choice;
}

namespace installed_fonts_detail {

// The faces of the files added by path, in the order they were added.
std::vector<InstalledFont>& addedFonts() {
    static std::vector<InstalledFont> fonts;
    return fonts;
}

// Whether the file starts as a Type 1 font does: a PFB segment or PostScript text.
bool startsAsType1(const std::string& path) {
    unsigned char head[2] = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return got == sizeof head &&
           ((head[0] == 0x80 && head[1] == 0x01) || (head[0] == '%' && head[1] == '!'));
}

}  // namespace installed_fonts_detail

std::string type1FaceName(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    // The font dictionary's clear text comes first (after a PFB segment's six header bytes);
    // its names stand in the first few kilobytes.
    char head[8192];
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return name;
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    const std::string_view text(head, got);
    const size_t key = text.find("/FullName");
    if (key == std::string_view::npos) return name;
    const size_t open = text.find('(', key);
    const size_t close = open == std::string_view::npos ? open : text.find(')', open);
    // The value is a PostScript string on the same line; anything else leaves the file's name.
    if (close == std::string_view::npos || text.find('\n', key) < open || close - open < 2 ||
        close - open > 128)
        return name;
    return std::string(text.substr(open + 1, close - open - 1));
}

namespace installed_fonts_detail {

// The faces a font file holds, each as an entry of the list; none when the path is no regular
// file named and made as a font file.
std::vector<InstalledFont> facesOfFile(const std::string& path) {
    std::vector<InstalledFont> faces;
    // Devices, pipes and folders are never opened, whatever their names.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || ec) return faces;
    std::vector<std::string> names;
    int kind = 0;
    if (velloran::isTrueTypeFontFile(path.c_str())) {
        bool damaged = false;
        names = velloran::TrueTypeFontParser::faceNamesIfSound(path.c_str(), damaged);
        if (damaged) return faces;
        const size_t dot = path.find_last_of('.');
        kind = strcasecmp(path.c_str() + dot, ".otf") == 0 ? kFontOpenType : kFontTrueType;
    } else if (velloran::isType1FontFile(path.c_str()) || endsWith(path, ".t1")) {
        // Debian's Type 1 files end in .t1.
        if (!startsAsType1(path)) return faces;
        names.push_back(type1FaceName(path));
        kind = kFontType1;
    }
    // A Type 1 font's metrics come in files of their own beside it.
    std::array<std::string, 2> further;
    if (kind == kFontType1) {
        const std::string stem = path.substr(0, path.find_last_of('.'));
        for (const char* ext : {".afm", ".AFM", ".pfm", ".PFM"}) {
            if (!further[0].empty()) break;
            if (std::filesystem::is_regular_file(stem + ext, ec)) further[0] = stem + ext;
        }
        for (const char* ext : {".inf", ".INF"}) {
            if (further[1].empty() && std::filesystem::is_regular_file(stem + ext, ec))
                further[1] = stem + ext;
        }
    }
    for (const std::string& name : names) {
        if (name.empty()) continue;
        InstalledFont entry;
        entry.kind = kind;
        entry.filePath = path;
        entry.furtherFiles = further;
        entry.fullName = name;
        entry.faceName = name;
        entry.weight = 400;
        entry.displayName = removePlainWords(name);
        faces.push_back(std::move(entry));
    }
    return faces;
}

void appendEntries(const std::vector<InstalledFont>& faces, std::vector<InstalledFont>& list) {
    for (InstalledFont entry : faces) {
        entry.id = static_cast<int>(list.size()) + 1;
        list.push_back(std::move(entry));
    }
}

}  // namespace installed_fonts_detail

bool addFontFile(const std::string& path, const std::string& faceName) {
    for (const InstalledFont& added : addedFonts())
        if (added.filePath == path && added.fullName == faceName) return true;
    std::vector<InstalledFont> faces = facesOfFile(path);
    const bool holds = std::any_of(faces.begin(), faces.end(), [&](const InstalledFont& face) {
        return face.fullName == faceName;
    });
    if (!holds) return false;
    // The entries go after those listed already, whose indices text attributes keep.
    appendEntries(faces, installedFontList());
    appendEntries(faces, addedFonts());
    return true;
}

void forgetAddedFontFiles() {
    addedFonts().clear();
}

void enumerateInstalledFonts() {
    enumerateInstalledFonts(installedFontSource(), installedFontList());
    appendEntries(addedFonts(), installedFontList());
}

void enumerateInstalledFonts(const plat::SystemFontSource& source,
                             std::vector<InstalledFont>& list) {
    std::vector<plat::FontFileValue> values;
    std::vector<plat::SystemFaceRecord> faces;
    if (!source.listFonts(values, faces)) return;
    const FaceRecords records = collectFaceRecords(faces);

    for (const plat::FontFileValue& value : values) {
        // The type marker may stand anywhere in the name; the name ends before it.
        int kind = 0;
        size_t marker = std::string::npos;
        for (const char* m : {"(TrueType)", "(True Type)"})
            if (kind == 0 && (marker = value.name.find(m)) != std::string::npos) kind = 1;
        for (const char* m : {"(OpenType)", "(Open Type)"})
            if (kind == 0 && (marker = value.name.find(m)) != std::string::npos) kind = 2;
        if (kind == 0) continue;
        if (value.data.size() > 4 && endsWith(value.data, ".otf")) kind = 2;
        std::string name = value.name.substr(0, marker);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();

        // No file is opened here: the list costs the same for ten fonts or thousands, and a
        // damaged file is found, and said once, when text is first measured or built in it.
        const std::string path = fontFilePath(source, value.data);

        // A collection lists its faces joined by " & ".
        size_t from = 0;
        while (true) {
            const size_t amp = name.find(" & ", from);
            InstalledFont entry;
            entry.kind = kind;
            entry.id = static_cast<int>(list.size()) + 1;
            entry.fullName = name.substr(from, amp == std::string::npos ? amp : amp - from);
            entry.filePath = path;
            entry.weight = 400;
            matchFaceRecord(entry, records);
            list.push_back(std::move(entry));
            if (amp == std::string::npos) break;
            from = amp + 3;
        }
    }
}

std::string removePlainWords(const std::string& fullName) {
    std::string result = fullName;
    const size_t length = fullName.size();
    for (const char* word : kPlainWords) {
        const size_t n = std::strlen(word);
        // Measured from the end of the unshortened name.
        if (length > n && fullName.compare(length - n, n, word) == 0)
            result.resize(std::min(result.size(), length - n));
    }
    return result;
}

std::string familyNameOf(const std::string& displayName, bool keepHyphen) {
    std::string name = displayName;
    if (!keepHyphen) {
        const size_t hyphen = name.rfind('-');
        if (hyphen != std::string::npos && hyphen > 0) name.resize(hyphen);
    }
    std::string beforeWholeWord = displayName;
    bool lastCutAWord = false;
    while (true) {
        // The last space or hyphen that is neither the first nor the last character.
        size_t sep = std::string::npos;
        for (size_t k = name.size() >= 2 ? name.size() - 2 : 0; k >= 1; --k) {
            if (name[k] == ' ' || name[k] == '-') {
                sep = k;
                break;
            }
        }
        if (sep == std::string::npos) break;
        const std::string last = name.substr(sep + 1);
        const char* fit = nullptr;
        for (const char* word : kFamilyStyleWords)
            if (endsWith(last, word)) {
                fit = word;
                break;
            }
        if (fit == nullptr) break;
        if (last == fit) {
            beforeWholeWord = name;
            name.resize(sep);
            lastCutAWord = false;
        } else {
            name.resize(name.size() - std::strlen(fit));
            lastCutAWord = true;
        }
    }
    if (lastCutAWord) name = beforeWholeWord;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (name.size() == 15 && startsWith(name, "Copperplate") && isDigit(name[11]) &&
        isDigit(name[12]) && isLetter(name[13]) && isLetter(name[14]))
        name.resize(11);
    return name;
}

std::string styleNameOf(const std::string& displayName, const std::string& familyName) {
    if (displayName.size() <= familyName.size()) return "Plain";
    std::string rest = displayName.substr(familyName.size());
    if (rest[0] == ' ' || rest[0] == '-') rest.erase(0, 1);
    return rest;
}

namespace installed_fonts_detail {

struct Family {
    size_t first = 0;  // position of its first entry
    std::string name;
};

Family familyStartingAt(const std::vector<InstalledFont>& list, size_t i) {
    const InstalledFont& e = list[i];
    return Family{i, familyNameOf(e.displayName, e.kind == 1 || e.kind == 2)};
}

// One pass over the sorted list: an entry joins the current family when the family name starts
// its display name and it has the kind of the family's first entry. A family present in both
// kinds keeps them apart: an entry of the earlier family's kind met in the later family is moved
// back to the end of the earlier one.
void groupFamilies(std::vector<InstalledFont>& list, void (*busyStep)(void*), void* context) {
    if (list.empty()) return;
    Family current = familyStartingAt(list, 0);
    Family previous;
    bool hasPrevious = false;
    for (size_t i = 1; i < list.size(); ++i) {
        if (busyStep != nullptr && i % 25 == 0) busyStep(context);
        const InstalledFont& entry = list[i];
        if (current.name.empty() || !startsWith(entry.displayName, current.name)) {
            previous = std::move(current);
            hasPrevious = true;
            current = familyStartingAt(list, i);
        } else if (entry.kind == list[current.first].kind) {
            ++list[current.first].groupSize;
        } else if (!hasPrevious || !startsWith(previous.name, current.name)) {
            previous = std::move(current);
            hasPrevious = true;
            current = familyStartingAt(list, i);
        } else {
            std::rotate(list.begin() + static_cast<std::ptrdiff_t>(current.first),
                        list.begin() + static_cast<std::ptrdiff_t>(i),
                        list.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            ++current.first;
            ++list[previous.first].groupSize;
        }
    }
}

}  // namespace installed_fonts_detail

void prepareInstalledFonts(std::vector<InstalledFont>& list, void (*busyStep)(void*),
                           void* busyContext) {
    for (InstalledFont& entry : list) {
        entry.groupSize = 0;
        entry.displayName = removePlainWords(entry.fullName);
        if (entry.displayName.empty()) entry.fullName = entry.displayName = "[Unknown]";
    }
    // Byte order; equal names keep their order of registration.
    std::stable_sort(list.begin(), list.end(), [](const InstalledFont& a, const InstalledFont& b) {
        return std::strcmp(a.displayName.c_str(), b.displayName.c_str()) < 0;
    });
    groupFamilies(list, busyStep, busyContext);
}
