/*
 * Serves the process's installed fonts to other text code and keeps a second list, entries_, for
 * the font menu. buildFontList fills the installed list when it is empty or a rebuild is forced,
 * copies it to entries_, puts the favorites in front and fills a menu if one is given.
 * startFontList can put that work off until fontEntries or findEntry first needs the entries.
 * Indexes into the two lists differ as soon as there are favorites, so they must not be mixed.
 */
#include "text/text_manager.h"

#include <algorithm>
#include <utility>

#include "core/system_utils.h"
#include "scene/scene.h"
#include "text/text_block.h"
#include "text/text_services.h"

namespace text_manager_detail {

// The cursor arrives as void* because prepareInstalledFonts takes a plain callback with a context
// pointer; it must be a BusyCursor.
void stepBusyCursor(void* cursor) {
    static_cast<BusyCursor*>(cursor)->step(1);
}

// Where a new submenu control is made before the menu places it.
const vlRect kSubmenuPlacement(-100, -100, -100 + 143, -100 + 18);

}  // namespace text_manager_detail

LumiTextManager::~LumiTextManager() {
    // The service pointer is cleared only if it still names this manager, so a manager installed
    // later stays in place and no pointer to a destroyed one remains.
    if (installedFontService() == this) setInstalledFontService(nullptr);
}

int LumiTextManager::installedFontCount() const {
    return static_cast<int>(installedFontList().size());
}

int LumiTextManager::findInstalledFont(const char* name, bool* found) const {
    return ::findInstalledFont(name, found);
}

const InstalledFontFace* LumiTextManager::installedFont(int index) {
    const std::vector<InstalledFont>& list = installedFontList();
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    // The returned pointer leads into servedFaces_. A change in the number of fonts resizes that
    // vector and can invalidate pointers handed out before, and a later call for the same index
    // rewrites the face.
    if (servedFaces_.size() != list.size()) servedFaces_.resize(list.size());
    const InstalledFont& entry = list[static_cast<size_t>(index)];
    InstalledFontFace& face = servedFaces_[static_cast<size_t>(index)];
    face.kind = entry.kind;
    face.fullName = entry.fullName;
    face.faceName = entry.faceName;
    face.filePath = entry.filePath;
    face.weight = entry.weight;
    face.italic = entry.italic;
    return &face;
}

void LumiTextManager::ensureFontList() {
    buildFontList(nullptr, false);
}

int LumiTextManager::substituteFont(const char* name, std::string* message) {
    InstalledFontChoice choice = findInstalledFontOrFallback(name);
    if (message != nullptr) *message = std::move(choice.message);
    return choice.index;
}

bool LumiTextManager::addFontFile(const char* path, const char* faceName) {
    // Built first: an added file's entries must not stand for the whole list.
    if (installedFontList().empty()) buildFontList(nullptr, false);
    return ::addFontFile(path, faceName);
}

int LumiTextManager::writeCommands(CommandIO* /*io*/) {
    return 0;
}

NameTable& LumiTextManager::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void LumiTextManager::startFontList() {
    // With fonts already listed the entries are built at once. Otherwise only the listing starts,
    // and entriesAwaited_ leaves the rest to the first lookup.
    if (!installedFontList().empty()) {
        buildFontList(nullptr, false);
        return;
    }
    startInstalledFontListing();
    listRebuilt_ = true;
    entriesAwaited_ = true;
}

void LumiTextManager::takeAwaitedEntries() const {
    // The cast lets const lookups complete the postponed build; without a pending build this does
    // nothing.
    if (entriesAwaited_) const_cast<LumiTextManager*>(this)->buildFontList(nullptr, false);
}

const std::vector<InstalledFont>& LumiTextManager::fontEntries() const {
    takeAwaitedEntries();
    return entries_;
}

void LumiTextManager::buildFontList(FontMenuSink* menu, bool force) {
    // Cleared before the work, so a build that finds no fonts is not repeated by every later
    // lookup.
    entriesAwaited_ = false;
    BusyCursor cursor(true, 0, 0);
    std::vector<InstalledFont>& list = installedFontList();
    if (list.empty() || force) {
        listRebuilt_ = true;
        list.clear();
        enumerateInstalledFonts();
        // With no fonts found, entries_ keeps its former content and the menu is not filled.
        if (list.empty()) {
            restoreArrowCursor();
            return;
        }
        prepareInstalledFonts(list, text_manager_detail::stepBusyCursor, &cursor);
    }
    // Starting from a new copy each time keeps favorites from piling up over repeated builds.
    entries_ = list;
    addFavorites();
    if (menu != nullptr) fillMenu(*menu);
    restoreArrowCursor();
}

void LumiTextManager::addFavorites() {
    if (favorites_ == nullptr) return;
    const int count = favorites_->favoriteFontCount();
    if (count <= 0) return;
    std::vector<InstalledFont> head;
    head.reserve(static_cast<size_t>(count) + 1);
    const std::vector<InstalledFont>& list = installedFontList();
    for (int i = 0; i < count; ++i) {
        const int index = findInstalledFontByName(favorites_->favoriteFontName(i).c_str());
        InstalledFont entry;
        if (index >= 0) {
            entry = list[static_cast<size_t>(index)];
            // A copied family head would otherwise make fillMenu take the entries after it as
            // family members.
            entry.groupSize = 0;
            entry.displayName = favorites_->favoriteLabel(i);
            favorites_->setFavoriteIndex(i, index);
        } else {
            // A missing font still takes its place, so favorite i stays at entries_[i].
            entry.displayName = "<unknown>";
        }
        head.push_back(std::move(entry));
    }
    InstalledFont separator;
    separator.displayName = "|";
    head.push_back(std::move(separator));
    // With two favorites, entries 0 and 1 are theirs, 2 is the separator, and installed font 0
    // moves to entry 3.
    entries_.insert(entries_.begin(), std::make_move_iterator(head.begin()),
                    std::make_move_iterator(head.end()));
}

void LumiTextManager::fillMenu(FontMenuSink& menu) {
    const int count = static_cast<int>(entries_.size());
    for (int i = 0; i < count;) {
        InstalledFont& entry = entries_[static_cast<size_t>(i)];
        const int group = entry.groupSize;
        if (group <= 0) {
            // Menu ids are the entry index plus one, so id 1 stands for entry 0. Separators use up
            // an id as well.
            entry.menuId = i + 1;
            if (!entry.displayName.empty() && entry.displayName[0] == '|')
                menu.addSeparator();
            else
                menu.addItem(entry.displayName.c_str(), i + 1);
            ++i;
            continue;
        }
        // A family: one submenu under its name, one item per member titled with its style.
        const std::string family =
            familyNameOf(entry.displayName, entry.kind == 1 || entry.kind == 2);
        FontMenuSink& submenu =
            menu.addSubmenu(family.c_str(), text_manager_detail::kSubmenuPlacement);
        // groupSize counts the members after the head: a size of 3 at entry 5 covers entries 5 to
        // 8, and the walk goes on at 9. The bound stops a group that would run past the list.
        const int last = std::min(i + group, count - 1);
        for (int k = i; k <= last; ++k) {
            InstalledFont& member = entries_[static_cast<size_t>(k)];
            member.menuId = k + 1;
            submenu.addItem(styleNameOf(member.displayName, family).c_str(), k + 1);
        }
        i = last + 1;
    }
}

int LumiTextManager::findEntry(const char* name, bool* found) const {
    takeAwaitedEntries();
    // The search runs from the front, so a favorite is found before the same font in the full
    // list.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].fullName == name) {
            if (found != nullptr) *found = true;
            return static_cast<int>(i);
        }
    }
    if (found != nullptr) *found = false;
    // 0 is also the index of a real entry, so only found tells a miss from a hit on the first one.
    return 0;
}

int LumiTextManager::indexOfEntry(const DynString& name) const {
    return findEntry(name.c_str());
}

void LumiTextManager::setDialogPosition(int x, int y) {
    dialogX_ = x;
    dialogY_ = y;
}

void LumiTextManager::setDialogSize(int width, int height) {
    dialogWidth_ = width;
    dialogHeight_ = height;
}

void LumiTextManager::dialogPosition(int* x, int* y) const {
    // Either pointer may be null when the caller wants just one of the values.
    if (x != nullptr) *x = dialogX_;
    if (y != nullptr) *y = dialogY_;
}

void LumiTextManager::dialogSize(int* width, int* height) const {
    if (width != nullptr) *width = dialogWidth_;
    if (height != nullptr) *height = dialogHeight_;
}

void LumiTextManager::invalidateTextBlocks(Scene* scene) {
    if (scene == nullptr) return;
    // Entries that are not a TextBlock fail the cast and are skipped.
    const int count = scene->textBlockCount();
    for (int i = 0; i < count; ++i)
        if (auto* block = dynamic_cast<TextBlock*>(scene->textBlock(i))) block->clearOrigIndices();
}
