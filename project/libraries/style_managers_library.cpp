// The style managers' library files: writing a bin with the scene of its members, and reading
// one back into the bin with the kinds' name-clash questions.

#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>

#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "project/libraries/lumi_light_style.h"
#include "project/libraries/lumi_lighting_style.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/lumi_object_style.h"
#include "project/libraries/style_managers.h"
#include "project/libraries/swatch_map_repair.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "scene/light.h"
#include "scene/scene_loader.h"
#include "scene/scene_member.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"

namespace style_managers_library_detail {

// The three button labels, passed to askSwatchQuestion in this order: answer 1 is replace, 2 is
// rename, and other answers are treated as ignore.
constexpr char kReplaceOld[] = "Replace old";
constexpr char kRenameNew[] = "Rename new";
constexpr char kIgnoreNew[] = "Ignore new";

// The answers remembered through one load: materials', and object styles' for their styles and
// for their materials (0: not asked yet).
MergeDecision gMaterialAnswer = 0;
// One answer covers all object styles of a load and a second one covers their materials.
// beforeLibraryLoad sets both back to 0, otherwise the next load would reuse them without asking.
MergeDecision gObjectStyleAnswer = 0;
MergeDecision gStyleMaterialAnswer = 0;

// Turns the number of the pressed button into a merge decision. An answer other than 1 or 2 falls
// to ignore, so an unclear reply leaves the existing swatches as they are.
MergeDecision askClash(const char* text) {
    switch (askSwatchQuestion(text, kReplaceOld, kRenameNew, kIgnoreNew)) {
        case 1:
            return kMergeReplaceOld;
        case 2:
            return kMergeRenameNew;
        default:
            return kMergeIgnoreNew;
    }
}

// copyMembersInto asks once with two nulls before the text blocks: the current scene's text
// objects stay.
constexpr MergeDecision kKeepTextObjects = kMergeRenameNew;

// Clash policy for materials. It stores the answer as well as returning it, because
// takeLoadedRecords needs it after the copy to decide whether the records come in too. The
// apply-to-all bit is part of the stored value, so compare it through ignoresNew and not directly.
MergeDecision askMaterialNameClash(SceneMember* existing, SceneMember* incoming) {
    if (existing == nullptr || incoming == nullptr) return kKeepTextObjects;
    gMaterialAnswer = askClash(
                          "\rDuring this load operation there has been a name conflict! Some "
                          "incoming (new) materials have the same name as existing (old) "
                          "materials.") |
                      kMergeApplyToAll;
    return gMaterialAnswer;
}

// Clash policy for object styles, where one load can bring clashes of several kinds. Styles and
// materials get one question each, and later clashes of the same kind reuse the remembered answer.
// The answers carry no apply-to-all bit, because an answer for styles must not settle the
// materials.
MergeDecision askObjectStyleNameClash(SceneMember* existing, SceneMember* incoming) {
    // This test has to come first: the lines below call methods on incoming.
    if (existing == nullptr || incoming == nullptr) return kKeepTextObjects;
    const char* kind = incoming->className();
    if (std::strcmp(kind, "ObjectXStyle") == 0) {
        if (gObjectStyleAnswer == 0)
            gObjectStyleAnswer = askClash(
                "\rDuring this load operation there has been a name conflict! Some incoming "
                "(new) object styles have the same name as existing (old) object styles.");
        return gObjectStyleAnswer;
    }
    if (std::strcmp(kind, "MaterialX") == 0) {
        if (gStyleMaterialAnswer == 0)
            gStyleMaterialAnswer = askClash(
                "\rName conflicts! Some of the materials in the incoming object style have the "
                "same name as existing materials.");
        return gStyleMaterialAnswer;
    }
    // Profiles of a style are replaced; anything else comes in beside what is there.
    return incoming->typeId() == kMemberProfile ? kMergeReplaceOld : kMergeRenameNew;
}

// Clash policy that asks nothing: incoming members get new names and the existing ones stay.
MergeDecision renameAllOnClash(SceneMember* existing, SceneMember* incoming) {
    if (existing == nullptr || incoming == nullptr) return kKeepTextObjects;
    return kMergeRenameNew | kMergeApplyToAll;
}

// Masks out the apply-to-all bit before comparing, so "ignore" and "ignore for all" both count as
// ignoring.
bool ignoresNew(MergeDecision answer) {
    return (answer & ~kMergeApplyToAll) == kMergeIgnoreNew;
}

// Gives null while there is no scene manager, so callers must test the result.
SceneX* projectScene() {
    LumiSceneManager* manager = sceneManager();
    return manager != nullptr ? manager->scene() : nullptr;
}

// Finds the first record whose name matches exactly, upper and lower case included, or null. It
// goes by list order, so with duplicate names the earlier record wins.
LumiStyle* recordNamed(const StyleList& list, const char* name) {
    for (int i = 0; i < list.count(); ++i)
        if (std::strcmp(list.at(i)->name(), name) == 0) return list.at(i);
    return nullptr;
}

// Does nothing when the panel does not exist, so a load can run without its panels.
void refreshLibraryPanel(int number, PanelStep step, int argument) {
    if (ProjectPanel* panel = projectPanel(number)) panel->run(step, argument);
}

// Records write their name into library blocks for as long as the object lives.
class LibraryFraming {
  public:
    // Keeps a reference to the list, which must therefore outlive this object. Setting the flag
    // here and clearing it in the destructor restores the records on every way out of the scope, a
    // failed write included.
    explicit LibraryFraming(StyleList& list) : list_(list) { set(true); }
    ~LibraryFraming() { set(false); }
    LibraryFraming(const LibraryFraming&) = delete;
    LibraryFraming& operator=(const LibraryFraming&) = delete;

  private:
    // Walks the list as it stands at the call. A record added in between would only see the switch
    // off, and one taken out would keep its flag on.
    void set(bool on) {
        for (int i = 0; i < list_.count(); ++i)
            list_.at(i)->setLibraryFraming(on);
    }
    StyleList& list_;
};

}  // namespace style_managers_library_detail

using namespace style_managers_library_detail;

// Ties the "begin" keyword to readBegin, which opens the blocks of a library file when loadLibrary
// puts this manager on the reading stack.
LumiStyleManager::LumiStyleManager(const SwatchKind& kind, int columnCount)
    : kind_(kind), list_(columnCount) {
    registerCommand("begin", readBegin);
}

LumiStyleManager::~LumiStyleManager() = default;

// The table is shared by all managers, which works because readBegin is static and gets the
// manager it acts for as an argument. It is built at the first call.
NameTable& LumiStyleManager::commandTable() {
    // One keyword, the same handler for every kind.
    static NameTable table(kCommandTableBuckets);
    return table;
}

// By default the members behind the records live in the project's scene. Lights override this with
// a scene of their own.
SceneX* LumiStyleManager::memberScene() const {
    return projectScene();
}

// The default has no scene to write. An override sets owned to true when it returns a new scene
// that writeLibrary must delete, and to false for one that lives on elsewhere.
SceneX* LumiStyleManager::makeLibraryScene(bool& owned) {
    owned = false;
    return nullptr;
}

// Goes together with memberAt: takeLoadedRecords counts with one and indexes with the other, so a
// kind that overrides one must override both for the same sort of member.
int LumiStyleManager::memberCount(SceneX& scene) const {
    return scene.materialCount();
}

SceneMember* LumiStyleManager::memberAt(SceneX& scene, int i) const {
    return scene.material(i);
}

// Writes the scene block first and the record blocks after it, so on reading the members are
// already in the library scene when the records that name them arrive. The first nonzero result
// stops the writing and is returned.
int LumiStyleManager::writeCommands(CommandIO* io) {
    // writeLibrary fills one of these two pointers, depending on who owns the scene. Both are null
    // for a kind without a scene, and then just the records are written.
    SceneX* library = libraryScene_ != nullptr ? libraryScene_.get() : borrowedLibraryScene_;
    int result = 0;
    if (library != nullptr) {
        // The flag is put back afterwards because a borrowed scene stays in use after the file is
        // written.
        const bool all = library->writeAll();
        library->setWriteAll(true);
        result = library->writeObject(io);
        library->setWriteAll(all);
    }
    for (int i = 0; result == 0 && i < list_.count(); ++i) {
        LumiStyle* record = list_.at(i);
        // A record whose member went has nothing to write.
        if (record->inBin() && record->hasMember()) result = record->writeObject(io);
    }
    return result;
}

// Builds the scene, writes it with the records through saveLibraryFile, and lets go of the scene
// before reporting. Returns 0, or -1 after telling the user.
int LumiStyleManager::writeLibrary(const std::string& path) {
    bool owned = false;
    SceneX* library = makeLibraryScene(owned);
    // An owned scene goes into the unique_ptr and is deleted below. A borrowed one must stay out
    // of it, or the reset would delete a scene that is still in use.
    if (owned)
        libraryScene_.reset(library);
    else
        borrowedLibraryScene_ = library;
    std::string reason;
    int result = 0;
    {
        LibraryFraming named(list_);
        // The blocks stand at the top level of the file.
        result = saveLibraryFile(
            path, nullptr, [this](CommandIO* io) { return writeCommands(io); }, reason);
    }
    // Both pointers are cleared on success and on failure. readBegin takes a set libraryScene_ as
    // the scene to read into, so it must not outlast the operation.
    libraryScene_.reset();
    borrowedLibraryScene_ = nullptr;
    if (result != 0) {
        std::string text = "\rUnable to write the library file:\r" + path;
        if (!reason.empty()) text += "\r\r" + reason;
        alertMessage(text.c_str());
        return -1;
    }
    return 0;
}

// Handles the start of a block at the top level of a library file. A scene block is loaded into
// the library scene, and a record block creates a record and makes it the object that the next
// commands go to. Other class names fail.
int LumiStyleManager::readBegin(CommandIO* io, CommandEnabler* self) {
    // The cast holds because loadLibrary pushes the manager itself as the object that receives the
    // commands.
    auto* manager = static_cast<LumiStyleManager*>(self);
    SceneX* library = manager->libraryScene_.get();
    if (library == nullptr) return -1;
    char token[CommandIO::kTokenMax + 1];
    if (io->readToken(token, sizeof token) != 0) return -1;
    // When the bin has no scene to copy into, a scene block is not read here. It falls through to
    // the class name test and fails as an unknown class.
    if (std::strcmp(token, "SceneX") == 0 && manager->memberScene() != nullptr)
        return loadScene(io, library) != nullptr ? 0 : -1;
    if (std::strcmp(token, manager->recordClassName()) != 0)
        return io->failWith(CommandMessage::unknownClass, token);
    LumiStyle* record = manager->newReadingRecord(library);
    // Noted before it is read, so loadLibrary can still find and delete the record if its block
    // fails or it never gets into the list.
    manager->readRecords_.push_back(record);
    io->pushObject(record);
    return 0;
}

// Loads in two stages. The file is first read completely into a temporary scene and list, and the
// bin's own list is put back. Only then are the members copied into the bin's scene and the
// records placed beside or over the old ones. A file that fails to read therefore leaves the bin's
// records as they were. Returns 0, or -1 after an alert.
int LumiStyleManager::loadLibrary(const std::string& path, bool replaceAll) {
    beforeLibraryLoad();
    // Read everything first, into a scene and a list of its own.
    StyleList kept = std::move(list_);
    // Reading fills list_, so the bin gets an empty list with the same number of columns while its
    // real one waits in kept.
    list_ = StyleList(kept.columnCount());
    libraryScene_ = std::make_unique<SceneX>();
    readRecords_.clear();
    AFileIO io(libraryScene_.get(), false);
    int result = io.openRead(path.c_str());
    std::string failure;
    if (result != 0) {
        failure = "\rUnable to open the library file:\r" + path;
    } else {
        // Cleared so that the failure message below cannot show text left by an earlier command.
        commandErrorText[0] = 0;
        // Taken before the manager is pushed, so the loop ends once the manager itself has been
        // popped. With a depth of 1 here, reading goes on while the depth is 2 or more.
        const int depth = io.stackDepth();
        io.pushObject(this);
        while (io.stackDepth() > depth && io.hasMore()) {
            result = io.processNext();
            // This result ends the reading as a success. Other nonzero results make the whole load
            // fail.
            if (result == -3) {
                result = 0;
                break;
            }
            if (result != 0) break;
        }
        if (result != 0)
            failure = std::string("\rUnable to read the library file:\r") + path + "\r\r" +
                      commandErrorText;
    }
    // The bin gets its own list back before anything can fail or return, and the file's records
    // stay apart in loaded.
    StyleList loaded = std::move(list_);
    list_ = std::move(kept);
    // Records whose block named no member were never listed.
    std::unordered_set<const LumiStyle*> listed;
    // Listed records are deleted later through loaded.deleteAll. Deleting them here as well would
    // free them twice, so this set tells the two groups apart.
    for (int i = 0; i < loaded.count(); ++i)
        listed.insert(loaded.at(i));
    for (LumiStyle* record : readRecords_)
        if (listed.count(record) == 0) delete record;
    readRecords_.clear();
    if (!failure.empty()) {
        // The loaded records name members of the library scene: they go first.
        loaded.deleteAll();
        libraryScene_.reset();
        afterLibraryLoad();
        alertMessage(failure.c_str());
        return -1;
    }
    // The file is whole: only now may the bin's old swatches go.
    if (replaceAll) removeSwatches(false, true);
    // Stays 0 when there is no destination scene. takeLoadedRecords tests the scene again and then
    // takes nothing.
    MergeDecision answer = 0;
    if (SceneX* destination = memberScene()) {
        bool located = false;
        LumiSceneManager* manager = sceneManager();
        // The images are relinked in the library scene, before its members are copied into the
        // destination.
        relinkSceneImages(libraryScene_.get(), manager != nullptr ? manager->imageCache() : nullptr,
                          &located, true, false, false);
        // Has to run before takeLoadedRecords, which looks up the copied members by name in the
        // destination. The clash policy may ask the user during this call.
        answer = copyMembersInto(destination, libraryScene_.get(), clashPolicy(), nullptr, false);
    }
    takeLoadedRecords(loaded, answer);
    // The records name members of the library scene, so they are deleted before it. The bin holds
    // copies of its own by now.
    loaded.deleteAll();
    libraryScene_.reset();
    // Runs on the failure path too, so whatever beforeLibraryLoad switched off is switched on
    // again either way.
    afterLibraryLoad();
    refreshPanels();
    return 0;
}

// Creates bin records for the members that were copied. For each library member it needs a member
// of that name in the destination and a loaded record of that name, and skips the member if either
// is absent.
void LumiStyleManager::takeLoadedRecords(StyleList& loaded, MergeDecision answer) {
    SceneX* destination = memberScene();
    if (destination == nullptr || ignoresNew(answer)) return;
    // Measured once, before anything is placed, because placing records can add rows. With 3 rows
    // in the bin, a loaded record at row 1, column 2 goes to row 4, column 2.
    const int rowOffset = list_.rowCount();
    for (int i = 0; i < memberCount(*libraryScene_); ++i) {
        SceneMember* incoming = memberAt(*libraryScene_, i);
        SceneMember* copy = destination->findMember(incoming->name());
        LumiStyle* record = recordNamed(loaded, incoming->name());
        if (copy == nullptr || record == nullptr) continue;
        int row = record->row() + rowOffset;
        int column = record->column();
        if (LumiStyle* existing = recordNamed(list_, copy->name())) {
            if (ignoresNew(answer)) continue;
            // The newcomer takes over the cell of the record it replaces. The cell must be read
            // before that record is removed.
            if (existing->inBin()) {
                row = existing->row();
                column = existing->column();
            }
            list_.remove(existing);
        }
        list_.placeNew(copyRecord(destination, *record, copy->name(), 1), row, column);
    }
}

// --- object styles ---

const char* LumiObjectStyleManager::recordClassName() const {
    return "LumiObjectStyle";
}

LumiStyle* LumiObjectStyleManager::newReadingRecord(SceneX* library) {
    return new LumiObjectStyle(library);
}

LumiStyle* LumiObjectStyleManager::copyRecord(SceneX* owner, const LumiStyle& source,
                                              const char* name, MergeMode mode) {
    return new LumiObjectStyle(owner, source, name, mode);
}

// Merges the records' styles into a new scene, which writeLibrary deletes after the file is
// written. Records without a member are passed over.
SceneX* LumiObjectStyleManager::makeLibraryScene(bool& owned) {
    owned = true;
    auto* library = new SceneX("ObjectStyleLib");
    for (int i = 0; i < list().count(); ++i)
        if (SceneMember* style = list().at(i)->member()) mergeMember(library, style, 1, nullptr);
    return library;
}

int LumiObjectStyleManager::memberCount(SceneX& scene) const {
    return scene.objectStyleCount();
}

SceneMember* LumiObjectStyleManager::memberAt(SceneX& scene, int i) const {
    return scene.objectStyle(i);
}

MergeClashCallback LumiObjectStyleManager::clashPolicy() const {
    return askObjectStyleNameClash;
}

// Clears both answers so that this load asks its own questions.
void LumiObjectStyleManager::beforeLibraryLoad() {
    gObjectStyleAnswer = 0;
    gStyleMaterialAnswer = 0;
}

// The answer is 0 when no style clashed, so a clash among materials alone does not keep the styles
// out.
void LumiObjectStyleManager::takeLoadedRecords(StyleList& loaded, MergeDecision /*answer*/) {
    // The copy does not carry the per-kind answers; the object styles' one decides.
    LumiStyleManager::takeLoadedRecords(loaded, gObjectStyleAnswer);
}

// --- materials ---

const char* LumiMaterialManager::recordClassName() const {
    return "LumiMaterialStyle";
}

LumiStyle* LumiMaterialManager::newReadingRecord(SceneX* library) {
    return new LumiMaterialStyle(library);
}

LumiStyle* LumiMaterialManager::copyRecord(SceneX* owner, const LumiStyle& source, const char* name,
                                           MergeMode mode) {
    return new LumiMaterialStyle(owner, source, name, mode);
}

// Takes just the materials of records in the bin, the same records that writeCommands will write.
SceneX* LumiMaterialManager::makeLibraryScene(bool& owned) {
    owned = true;
    auto* library = new SceneX("MaterialLib");
    for (int i = 0; i < list().count(); ++i) {
        LumiStyle* record = list().at(i);
        if (record->inBin() && record->member() != nullptr)
            mergeMember(library, record->member(), 1, nullptr);
    }
    return library;
}

MergeClashCallback LumiMaterialManager::clashPolicy() const {
    return askMaterialNameClash;
}

// Takes the mark off the material in the editor for the length of the load. afterLibraryLoad sets
// it again.
void LumiMaterialManager::beforeLibraryLoad() {
    gMaterialAnswer = 0;
    if (editorRecord != nullptr && editorRecord->member() != nullptr)
        editorRecord->member()->setAlwaysMark(0);
}

// Reads editorRecord afresh, so when takeLoadedRecords has moved the editor to another record, the
// mark goes to that record's material.
void LumiMaterialManager::afterLibraryLoad() {
    if (editorRecord != nullptr && editorRecord->member() != nullptr)
        editorRecord->member()->setAlwaysMark(1);
}

// Adds the remembered answer to the one from the copy, so an "ignore" given in the question counts
// here too. Afterwards it checks that the editor still points at a listed record.
void LumiMaterialManager::takeLoadedRecords(StyleList& loaded, MergeDecision answer) {
    LumiStyle* edited = editorRecord;
    // The name is copied because the record may be gone after the call below. From then on the old
    // pointer is compared but not followed.
    const std::string editedName = edited != nullptr ? edited->name() : "";
    LumiStyleManager::takeLoadedRecords(loaded, answer | gMaterialAnswer);
    // The editor follows a record that a loaded one replaced.
    if (edited != nullptr) {
        bool stillListed = false;
        for (int i = 0; i < list().count(); ++i)
            stillListed = stillListed || list().at(i) == edited;
        if (!stillListed) {
            // Becomes null if no listed record has the name. The panel is told in both cases, so
            // it does not keep showing the old record.
            editorRecord = recordNamed(list(), editedName.c_str());
            refreshLibraryPanel(kMaterialEditorPanel, PanelStep::reloadEdited, 0);
        }
    }
}

// --- lights ---

const char* LumiLightManager::recordClassName() const {
    return "LumiLightStyle";
}

LumiStyle* LumiLightManager::newReadingRecord(SceneX* library) {
    return new LumiLightStyle(library);
}

LumiStyle* LumiLightManager::copyRecord(SceneX* owner, const LumiStyle& source, const char* name,
                                        MergeMode mode) {
    return new LumiLightStyle(owner, source, name, mode);
}

// Lights are kept in the scene manager's light bin scene and not in the project's scene.
SceneX* LumiLightManager::memberScene() const {
    LumiSceneManager* manager = sceneManager();
    return manager != nullptr ? manager->lightBinScene() : nullptr;
}

// The light bin scene already holds the members, so it is lent for writing and must not be
// deleted.
SceneX* LumiLightManager::makeLibraryScene(bool& owned) {
    owned = false;
    return memberScene();
}

int LumiLightManager::memberCount(SceneX& scene) const {
    return scene.lightCount();
}

SceneMember* LumiLightManager::memberAt(SceneX& scene, int i) const {
    return scene.light(i);
}

// Light loads ask nothing: a clashing light comes in under a new name.
MergeClashCallback LumiLightManager::clashPolicy() const {
    return renameAllOnClash;
}

// --- lighting styles ---

const char* LumiLightingStyleManager::recordClassName() const {
    return "LumiLightingStyle";
}

LumiStyle* LumiLightingStyleManager::newReadingRecord(SceneX* library) {
    return new LumiLightingStyle(library, nullptr);
}

// The cast relies on the loaded records coming from newReadingRecord, which makes this class and
// no other.
LumiStyle* LumiLightingStyleManager::copyRecord(SceneX* owner, const LumiStyle& source,
                                                const char* name, MergeMode mode) {
    return new LumiLightingStyle(owner, static_cast<const LumiLightingStyle&>(source), name, mode);
}

// Lighting styles write no scene block, so their library file consists of record blocks alone.
SceneX* LumiLightingStyleManager::makeLibraryScene(bool& owned) {
    owned = false;
    return nullptr;
}

// Goes through the loaded records themselves, since no library scene lists members for this kind.
// The clash question is asked here, at the first clash, and its answer holds for the rest of the
// load.
void LumiLightingStyleManager::takeLoadedRecords(StyleList& loaded, MergeDecision /*answer*/) {
    SceneX* current = projectScene();
    if (current == nullptr) return;
    const int rowOffset = list().rowCount();
    int clash = 0;  // the one answer of this load, once asked
    for (int i = 0; i < loaded.count(); ++i) {
        LumiStyle* record = loaded.at(i);
        if (!record->hasMember()) continue;
        int row = record->row() + rowOffset;
        int column = record->column();
        // The list is searched again for each record, so it includes those already placed by this
        // loop. Two loaded styles with the same name therefore clash with each other as well.
        if (LumiStyle* existing = recordNamed(list(), record->name())) {
            if (clash == 0)
                clash = askSwatchQuestion(
                    "\rDuring this load operation there has been a name conflict! Some incoming "
                    "(new) lighting styles have the same name as existing (old) lighting styles.",
                    kReplaceOld, kRenameNew, kIgnoreNew);
            // Answers other than replace and rename skip this record. Records whose names do not
            // clash still come in.
            if (clash != 1 && clash != 2) continue;
            if (clash == 2) {
                // Beside the old one, under a name the bin does not hold yet.
                const std::string free = list().freeName(record->name());
                list().placeNew(copyRecord(current, *record, free.c_str(), 2), row, column);
                continue;
            }
            {
                // As with the other kinds, a replacement inherits the cell of the old record,
                // which is read before the removal.
                if (existing->inBin()) {
                    row = existing->row();
                    column = existing->column();
                }
                list().remove(existing);
            }
        }
        list().placeNew(copyRecord(current, *record, record->name(), 2), row, column);
    }
}
