/*
 * Reads and writes the Object List panel's saved state as lines of text commands. Each type
 * registers a reader function for each keyword in its constructor, and its writeCommands prints
 * the lines those readers take back. A "ViewSet" line makes the flat set it names the object being
 * read, so the lines after it go to that set until its "end" line hands reading back to the panel
 * state. Flat sets hold plain member names; assignFromFlat and assignFrom carry them to and from
 * sets that hold handles into a scene.
 */
#include "app/panels/lumi_object_list_view_sets.h"

#include "app/controls/lumi_tool_shelf.h"
#include "core/command_io.h"
#include "core/name_table.h"
#include "project/lumi_scene_manager.h"
#include "scene/scene_x.h"

namespace object_list_view_sets_detail {

// Names in these blocks are member names: at most 255 characters.
constexpr size_t kMaxName = 255;
// The longest class word taken from a "begin" or "end" line; a longer one fails the read.
constexpr size_t kMaxClassName = 63;

// The word after "end" must be the class name of the object being read. On a mismatch the object
// is not popped and the read fails, so a block cannot be closed by another block's end.
int readEnd(CommandIO* io, CommandEnabler* object) {
    std::string name;
    if (io->readTokenText(name) != 0 || name.size() > kMaxClassName) return -1;
    if (name != object->className()) return -1;
    io->popObject();
    return 0;
}

// Registered by both kinds of view set; the casts find which one is being read.
int readName(CommandIO* io, CommandEnabler* object) {
    std::string name;
    if (io->readTokenText(name) != 0 || name.size() > kMaxName) return -1;
    if (auto* set = dynamic_cast<LumiViewSet*>(object)) set->name = name;
    if (auto* flat = dynamic_cast<LumiViewSetFlat*>(object)) flat->name = name;
    return 0;
}

// Takes the name first, then the flags, in the order writeCommands prints them.
int readSetItem(CommandIO* io, CommandEnabler* object) {
    std::string name;
    int flags = 0;
    if (io->readTokenText(name) != 0 || name.size() > kMaxName) return -1;
    if (io->readOnOff(&flags) != 0) return -1;
    // Bits that a view set does not keep are dropped: flags of 0x11 are stored as 0x10.
    flags &= static_cast<int>(kViewSetFlagMask);
    if (auto* set = dynamic_cast<LumiViewSet*>(object)) {
        SceneX* scene = set->readScene;
        // A set that holds handles can be read only after its readScene was set, since the names
        // are interned there.
        if (scene == nullptr) return -1;
        set->addItem(NameHandle(scene->nameTable(), name.c_str()), flags);
    }
    if (auto* flat = dynamic_cast<LumiViewSetFlat*>(object)) {
        // The flat set keeps the bare text and needs no scene. Names and flags are added in pairs,
        // so the same index serves both lists.
        flat->items.push_back(name);
        flat->flags.push_back(flags);
    }
    return 0;
}

// The cast is unchecked: the readers that use it are registered only by
// LumiObjectListPanelUIState, whose objects they are handed.
LumiObjectListPanelUIState& state(CommandEnabler* object) {
    return *static_cast<LumiObjectListPanelUIState*>(object);
}

int readPreviewHeight(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    // The panel keeps the height between 20 and what its window allows; a file cannot ask for
    // less than that.
    if (value < 20) {
        io->warnBroughtIntoRange(value);
        value = 20;
    }
    state(object).previewHeight = value;
    return 0;
}

// A word that cannot be read or is too long leaves the output value as it was.
int readToolWord(CommandIO* io, int* out) {
    std::string word;
    if (io->readTokenText(word) != 0 || word.size() > kMaxName) return -1;
    *out = LumiToolShelf::toolIndex(word);
    return 0;
}

int readMode(CommandIO* io, CommandEnabler* object) {
    return readToolWord(io, &state(object).mode);
}

int readTool(CommandIO* io, CommandEnabler* object) {
    return readToolWord(io, &state(object).tool);
}

int readViewQuality(CommandIO* io, CommandEnabler* object) {
    return io->readOnOff(&state(object).viewQuality);
}

int readAutoFit(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    state(object).autoFit = value != 0;
    return 0;
}

// An index outside 0..7 has no set: its block is read into a scratch set and dropped.
int readViewSet(CommandIO* io, CommandEnabler* object) {
    // The number, the word "begin" and the class are taken here in one go, although the writer
    // puts the number on a line of its own.
    int n = 0;
    std::string begin;
    std::string cls;
    if (io->readOnOff(&n) != 0) return -1;
    if (io->readTokenText(begin) != 0 || begin.size() > kMaxClassName) return -1;
    if (io->readTokenText(cls) != 0 || cls.size() > kMaxClassName) return -1;
    if (begin != "begin" || cls != "LumiViewSetFlat") return -1;
    LumiObjectListPanelUIState& s = state(object);
    if (n < 0 || n >= kViewSetCount) {
        io->warnBroughtIntoRange(n);
        // Static because reading goes on in it after this function has returned. It is cleared
        // first, as an earlier dropped block may have filled it.
        static LumiViewSetFlat scratch;
        scratch.clear();
        io->pushObject(&scratch);
        return 0;
    }
    // All eight sets are made at once, so a file that has only set 5 leaves the others present and
    // empty.
    if (static_cast<int>(s.viewSets.size()) <= n) s.setViewSetCount(kViewSetCount);
    LumiViewSetFlat& set = *s.viewSets[static_cast<size_t>(n)];
    // A second block for the same number replaces the first instead of adding to it.
    set.clear();
    io->pushObject(&set);
    return 0;
}

}  // namespace object_list_view_sets_detail

namespace detail = object_list_view_sets_detail;

// --- LumiViewSet ---

LumiViewSet::LumiViewSet() {
    registerCommand("Name", detail::readName);
    registerCommand("SetItem", detail::readSetItem);
    registerCommand("end", detail::readEnd);
}

// One table serves all sets of this class and is made at the first call.
NameTable& LumiViewSet::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

// Prints the body only; the "begin" and "end" lines are left to the caller.
int LumiViewSet::writeCommands(CommandIO* io) {
    if (io->printLine("Name %s\n", CommandIO::quoted(name).c_str()) != 0) return -1;
    for (size_t i = 0; i < items.size(); ++i) {
        if (io->printLine("SetItem %s %d\n", CommandIO::quoted(items[i].name()).c_str(),
                          flags[i]) != 0)
            return -1;
    }
    return 0;
}

void LumiViewSet::clear() {
    name.clear();
    items.clear();
    flags.clear();
}

void LumiViewSet::addItem(const NameHandle& handle, int itemFlags) {
    items.push_back(handle);
    flags.push_back(itemFlags);
}

// An index out of range gives an empty handle here, and no flags in itemFlags.
NameHandle LumiViewSet::itemHandle(int i) const {
    return i >= 0 && i < itemCount() ? items[static_cast<size_t>(i)] : NameHandle();
}

int LumiViewSet::itemFlags(int i) const {
    return i >= 0 && i < itemCount() ? flags[static_cast<size_t>(i)] : 0;
}

void LumiViewSet::assignFromFlat(const LumiViewSetFlat& flat, SceneX* scene) {
    name = flat.name;
    items.clear();
    flags.clear();
    // Without a scene the set keeps its name but no items, so isFilled reports false.
    if (scene == nullptr) return;
    for (size_t i = 0; i < flat.items.size(); ++i)
        addItem(NameHandle(scene->nameTable(), flat.items[i].c_str()), flat.flags[i]);
}

// --- LumiViewSetFlat ---

LumiViewSetFlat::LumiViewSetFlat() {
    registerCommand("Name", detail::readName);
    registerCommand("SetItem", detail::readSetItem);
    registerCommand("end", detail::readEnd);
}

NameTable& LumiViewSetFlat::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

int LumiViewSetFlat::writeCommands(CommandIO* io) {
    if (io->printLine("Name %s\n", CommandIO::quoted(name).c_str()) != 0) return -1;
    for (size_t i = 0; i < items.size(); ++i) {
        if (io->printLine("SetItem %s %d\n", CommandIO::quoted(items[i]).c_str(), flags[i]) != 0)
            return -1;
    }
    return 0;
}

void LumiViewSetFlat::clear() {
    name.clear();
    items.clear();
    flags.clear();
}

// Takes the names as they read now; unlike the handles, the copied text does not follow later
// renames.
void LumiViewSetFlat::assignFrom(const LumiViewSet& set) {
    name = set.name;
    items.clear();
    flags.clear();
    for (int i = 0; i < set.itemCount(); ++i) {
        items.emplace_back(set.items[static_cast<size_t>(i)].name());
        flags.push_back(set.itemFlags(i));
    }
}

// --- LumiObjectListPanelUIState ---

LumiObjectListPanelUIState::LumiObjectListPanelUIState() {
    registerCommand("PreviewHeight", detail::readPreviewHeight);
    registerCommand("Mode", detail::readMode);
    registerCommand("Tool", detail::readTool);
    registerCommand("ViewQuality", detail::readViewQuality);
    registerCommand("AutoFit", detail::readAutoFit);
    registerCommand("ViewSet", detail::readViewSet);
    registerCommand("end", detail::readEnd);
}

LumiObjectListPanelUIState::~LumiObjectListPanelUIState() = default;

std::unique_ptr<LumiObjectListPanelUIState> LumiObjectListPanelUIState::create() {
    return std::make_unique<LumiObjectListPanelUIState>();
}

NameTable& LumiObjectListPanelUIState::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

// Only ever adds empty sets; a count below the present one changes nothing.
void LumiObjectListPanelUIState::setViewSetCount(int n) {
    while (static_cast<int>(viewSets.size()) < n)
        viewSets.push_back(std::make_unique<LumiViewSetFlat>());
}

int LumiObjectListPanelUIState::writeCommands(CommandIO* io) {
    // stateKeyword may give no word for a value; an empty quoted word is written then, so the line
    // keeps its argument.
    const char* modeName = LumiToolShelf::stateKeyword(mode);
    const char* toolName = LumiToolShelf::stateKeyword(tool);
    if (io->printLine("PreviewHeight %d\n", previewHeight) != 0 ||
        io->printLine("Mode %s\n",
                      CommandIO::quoted(modeName != nullptr ? modeName : "").c_str()) != 0 ||
        io->printLine("Tool %s\n",
                      CommandIO::quoted(toolName != nullptr ? toolName : "").c_str()) != 0 ||
        io->printLine("AutoFit %d\n", autoFit ? 1 : 0) != 0 ||
        io->printLine("ViewQuality %d\n", viewQuality) != 0)
        return -1;
    const LumiSceneManager* manager = sceneManager();
    // The settings above go into every file, the sets only where both conditions allow it. Leaving
    // them out still counts as success.
    if (!writeViewSets || (manager != nullptr && manager->writingPrefs)) return 0;
    // Empty sets are written too, each under its position, so that the reader puts every set back
    // into its own slot.
    for (size_t n = 0; n < viewSets.size(); ++n) {
        if (io->printLine("ViewSet %d\n", static_cast<int>(n)) != 0 ||
            io->printLine("begin LumiViewSetFlat\n") != 0 || viewSets[n]->writeCommands(io) != 0 ||
            io->printLine("end LumiViewSetFlat\n") != 0)
            return -1;
    }
    return 0;
}
