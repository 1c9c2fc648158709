/*
 * Holds the settings that shape an extruded object and carries them between scenes, files and the
 * objects that use them. Setters store a value and call pushPortSettings, which hands new requests
 * to each ObjectX whose style this is. The two bevel profiles are held by name and looked up when
 * asked for, while the hole's profile, properties and scale can each follow the perimeter's
 * through a tracking switch. Saving prints one keyword per line, and loading runs the reader
 * registered for each keyword, mostly through the same setters, so the tracking switches must be
 * read before the hole values they govern. Copies move the plain values first, then the profile
 * names, then the material stacks, and rewire the ports last.
 */
#include "objects/object_x_style.h"

#include <cstring>
#include <string>

#include "core/command_io.h"
#include "objects/object_x.h"
#include "objects/profile.h"
#include "scene/member_class_registry.h"
#include "scene/scene.h"

namespace object_x_style_detail {

// Longest name the string keywords read.
constexpr int kMaxToken = 255;
// Ordinary material slots run from 0 to 5.
constexpr int kMaxSlot = 5;
// One stack for each slot from 0 to kMaxSlot, so this must stay kMaxSlot + 1.
constexpr int kResetStackCount = 6;

// Indexed by cap type minus kCapFlat, so the order must follow the cap constants from kCapFlat to
// kCapNotchedTail. These words are also the ones written to and read from files.
const char* const kCapNames[] = {"Flat",  "Beveled",     "Pointed",    "Rounded",
                                 "Domed", "NotchedHead", "NotchedTail"};

// A plain range test that, unlike std::isdigit, does not depend on the locale and accepts a
// negative char.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Material names compared with the text after their last '.' dropped, so that
// numbered duplicates of one material match.
bool sameCutName(const char* a, const char* b) {
    // "Gold.12" and "Gold.7" both compare as the four characters "Gold", and so does plain "Gold".
    // The text after the dot is not checked for digits, so "Gold.old" matches them too, while
    // "a.b.1" keeps "a.b".
    const char* dotA = std::strrchr(a, '.');
    const char* dotB = std::strrchr(b, '.');
    const size_t lenA = dotA != nullptr ? static_cast<size_t>(dotA - a) : std::strlen(a);
    const size_t lenB = dotB != nullptr ? static_cast<size_t>(dotB - b) : std::strlen(b);
    return lenA == lenB && std::memcmp(a, b, lenA) == 0;
}

// Two absent stacks count as equal, an absent one never equals a present one, and otherwise the
// names must match slot by slot in the same order.
bool sameMaterialNames(const PartMaterialStack* a, const PartMaterialStack* b) {
    if (a == nullptr || b == nullptr) return a == b;
    const int n = a->itemCount();
    if (n != b->itemCount()) return false;
    for (int i = 0; i < n; ++i)
        if (!sameCutName(a->materialName(i), b->materialName(i))) return false;
    return true;
}

// Slots without a stack are passed over, so a list may have gaps.
void markStacks(const MaterialSet& list) {
    for (int i = 0; i < list.count(); ++i)
        if (PartMaterialStack* stack = list.at(i)) stack->markMaterials();
}

// Whatever the list held is dropped first, so the result has exactly slots 0 to 5 whatever its
// earlier length.
void sixEmptyStacks(MaterialSet& list) {
    list.clear();
    for (int i = 0; i < kResetStackCount; ++i)
        list.append(newMaterialStack());
}

// The cast is unchecked: the keyword readers may only be run on an ObjectXStyle.
ObjectXStyle* self(CommandEnabler* object) {
    return static_cast<ObjectXStyle*>(object);
}

// The value goes in through the setter, so a line read from a file follows the tracking rules and
// reaches the objects just as an edit does. When the read fails the setter is not called and the
// old value stays.
int readDoubleInto(CommandIO* io, CommandEnabler* object, void (ObjectXStyle::*setter)(double)) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return -1;
    (self(object)->*setter)(value);
    return 0;
}

// A material slot from a file, clamped to the six slots so that a damaged value
// cannot index past the stack lists.
int readSlotInto(CommandIO* io, CommandEnabler* object, void (ObjectXStyle::*setter)(int32_t)) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    // 9 becomes 5 and -3 becomes 0; the warning below is given the value as it was read, and
    // loading goes on.
    const int slot = value < 0 ? 0 : (value > kMaxSlot ? kMaxSlot : value);
    if (slot != value) io->warnBroughtIntoRange(value);
    (self(object)->*setter)(slot);
    return 0;
}

// Each part has its own line in the file but shares partFlags_, so one bit is changed and the
// others are kept.
int readPartBit(CommandIO* io, CommandEnabler* object, uint16_t bit) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    self(object)->setPartFlag(value != 0, bit);
    return 0;
}

// Any value other than zero turns the switch on.
int readSwitch(CommandIO* io, CommandEnabler* object, void (ObjectXStyle::*setter)(bool)) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    (self(object)->*setter)(value != 0);
    return 0;
}

// An unknown word is no error here: each parse function falls back to a value of its own, so only
// a failed token read returns -1.
int readEnumInto(CommandIO* io, CommandEnabler* object, int32_t (*parse)(const char*),
                 void (ObjectXStyle::*setter)(int32_t)) {
    char token[kMaxToken + 1];
    if (io->readToken(token, sizeof token) != 0) return -1;
    (self(object)->*setter)(parse(token));
    return 0;
}

}  // namespace object_x_style_detail

// --- enumerations ---

const char* extrusionStyleName(int32_t style) {
    // A kind that is neither noodle nor lathe is written with the standard word, which
    // parseExtrusionStyle reaches through its fallback.
    if (style == kExtrusionNoodle) return "ExtrusionNoodle";
    if (style == kExtrusionLathe) return "ExtrusionLumiLathe";
    return "ExtrusionLumi";
}

int32_t parseExtrusionStyle(const char* text) {
    if (std::strcmp(text, "ExtrusionNoodle") == 0) return kExtrusionNoodle;
    // "ExtrusionLumiLong" is an older name of the lathe kind.
    if (std::strcmp(text, "ExtrusionLumiLathe") == 0 || std::strcmp(text, "ExtrusionLumiLong") == 0)
        return kExtrusionLathe;
    // "ExtrusionLumi" and unknown words alike end up here.
    return kExtrusionStandard;
}

const char* capTypeName(int32_t type) {
    // The range test guards the table index below. "None" is not in the table, so reading it back
    // falls through the search to kCapNone.
    if (type < kCapFlat || type > kCapNotchedTail) return "None";
    return object_x_style_detail::kCapNames[type - kCapFlat];
}

int32_t parseCapType(const char* text) {
    // Searching the same table that capTypeName prints from keeps the two directions in step: a
    // name added there must have its constant inside this range.
    for (int32_t t = kCapFlat; t <= kCapNotchedTail; ++t)
        if (std::strcmp(text, object_x_style_detail::kCapNames[t - kCapFlat]) == 0) return t;
    return kCapNone;
}

int32_t parseMitreMethod(const char* text) {
    // Any word but "complex" means fast; the comparison is case-sensitive.
    return std::strcmp(text, "complex") == 0 ? kMitreComplex : kMitreFast;
}

// Y is the answer for "Y" and for any unknown word, although resetToDefaults starts a style at Z.
int32_t parseBuildAxis(const char* text) {
    if (std::strcmp(text, "X") == 0) return kBuildAxisX;
    if (std::strcmp(text, "Z") == 0) return kBuildAxisZ;
    return kBuildAxisY;
}

// Maps the numbered duplicate of a library profile back to the library profile itself. "Round.3"
// and "Round.12" become "Round" if the scene has a kProfileL profile of that name; otherwise the
// name is handed back as read. A null name gives an empty string, and an outSize of zero or less
// leaves out untouched.
void redirectProfileName(Scene* scene, const char* name, char* out, int outSize) {
    if (outSize <= 0) return;
    std::string cut = name != nullptr ? name : "";
    const std::string asRead = cut;
    const size_t n = cut.size();
    using object_x_style_detail::isDigit;
    // The length tests leave at least one character before the dot, so ".5" is not cut. Only one
    // or two digits count as a duplicate number: "Round.123" stays whole.
    if (n > 2 && isDigit(cut[n - 1]) && cut[n - 2] == '.') {
        cut.resize(n - 2);
    } else if (n > 3 && isDigit(cut[n - 1]) && isDigit(cut[n - 2]) && cut[n - 3] == '.') {
        cut.resize(n - 3);
    }
    // The name as read stands unless the lookup below proves the shorter one; when nothing was
    // cut, the scene is not searched at all.
    const std::string* chosen = &asRead;
    if (cut.size() != n && scene != nullptr) {
        const auto* profile = dynamic_cast<const Profile*>(scene->findProfile(cut.c_str()));
        if (profile != nullptr && profile->kind() == kProfileL) chosen = &cut;
    }
    // One byte is kept for the terminator, so an outSize of 8 passes at most 7 characters and a
    // longer name is cut short.
    const size_t len = chosen->size() < static_cast<size_t>(outSize - 1)
                           ? chosen->size()
                           : static_cast<size_t>(outSize - 1);
    std::memcpy(out, chosen->data(), len);
    out[len] = 0;
}

// --- construction and copies ---

ObjectXStyle::ObjectXStyle(Scene* scene, const char* name, uint16_t partFlags)
    : SceneMember(scene, kMemberObjectStyle, name), partFlags_(partFlags) {
    // Both property sets start from the same reset state, as they also do in resetToDefaults.
    perimProperties_.reset();
    holeProperties_.reset();
    // One "defaultMtl" stack in the main and drawing front lists; the back lists stay empty so
    // that back-side lookups use the front.
    defaultStackAt(mainStacks(true), 0);
    defaultStackAt(drawStacks(true), 0);
    registerCommands();
    rewirePorts();
}

// Copies a style into a scene, possibly another one than the source's. The profiles and materials
// are carried over according to mode, because the source's handles belong to its own scene's name
// table. The ports are wired last, when the profile names are known.
ObjectXStyle::ObjectXStyle(Scene* scene, const ObjectXStyle& source, MergeMode mode)
    : SceneMember(scene, kMemberObjectStyle, source, mode) {
    registerCommands();
    copyValues(source);
    perimName_ = carryProfile(source.perimName_, source.scene(), mode, false);
    // One copy serves both bevels when the source's hole names its perimeter
    // profile.
    if (mode == 2 && !source.holeName_.isEmpty() && source.holeName_ == source.perimName_ &&
        !perimName_.isEmpty() && resolveProfile(perimName_) != nullptr)
        holeName_ = perimName_;
    else
        holeName_ = carryProfile(source.holeName_, source.scene(), mode, false);
    copyStacks(source, mode, mode);
    rewirePorts();
}

ObjectXStyle::~ObjectXStyle() = default;

// Makes a style with the source's values under a new name. The profiles are taken by name only and
// never copied, so in another scene a name may resolve to nothing until a profile of that name is
// there.
ObjectXStyle* ObjectXStyle::cloneNamed(Scene* scene, const char* name, const ObjectXStyle& source) {
    auto* style = new ObjectXStyle(scene, name, source.partFlags_);
    style->copyValues(source);
    style->perimName_ = style->internName(source.perimName_.name());
    style->holeName_ = style->internName(source.holeName_.name());
    if (source.scene() == scene) {
        style->mainFront_ = source.mainFront_;
        style->mainBack_ = source.mainBack_;
        style->drawFront_ = source.drawFront_;
        style->drawBack_ = source.drawBack_;
    } else {
        // The material names go into this scene's table: handles into the source's would outlive
        // it when that scene goes first.
        style->copyStacks(source, 5, 5);
    }
    // The constructor wired the ports before the profile names were set, so they are wired again.
    style->rewirePorts();
    return style;
}

ObjectXStyle* ObjectXStyle::copyFrom(Scene* scene, const ObjectXStyle& source, MergeMode mode) {
    return new ObjectXStyle(scene, source, mode);
}

// Overwrites this style in place, so objects that name it keep their handle to it. Assigning a
// style to itself does nothing, not even a push.
void ObjectXStyle::assignFrom(const ObjectXStyle& source, MergeMode mode) {
    if (&source == this) return;
    copyValues(source);
    const NameHandle perim = carryProfile(source.perimName_, source.scene(), mode, true);
    // An empty result for a source that does name a profile means it could not be carried over,
    // and the present profile is kept. Only a source without a profile clears the name here. The
    // hole below follows the same rule.
    if (!perim.isEmpty() || source.perimName_.isEmpty()) perimName_ = perim;
    const NameHandle hole = carryProfile(source.holeName_, source.scene(), mode, true);
    if (!hole.isEmpty() || source.holeName_.isEmpty()) holeName_ = hole;
    // Outside mode 0 the main stacks are carried with mode 1, while the drawing stacks are taken
    // with mode 0 in both cases.
    if (mode == 0)
        copyStacks(source, 0, 0);
    else
        copyStacks(source, 1, 0);
    rewirePorts();
    // The objects of this style were built from the old values (an undo restores a style this
    // way): they rebuild from the new ones.
    pushPortSettings();
}

// Copies the plain fields directly instead of through the setters, which would push after each one
// and let the tracking switches overwrite the hole's own values. The profile names and material
// stacks are left to the caller, since they depend on the scene. Both copying constructors' paths
// and assignFrom rely on this list, so a new plain setting has to be added here.
void ObjectXStyle::copyValues(const ObjectXStyle& s) {
    extrusionStyle_ = s.extrusionStyle_;
    frontMtlidx_ = s.frontMtlidx_;
    backMtlidx_ = s.backMtlidx_;
    partFlags_ = s.partFlags_;
    mitreMethod_ = s.mitreMethod_;
    spikeAngle_ = s.spikeAngle_;
    pullBackDistance_ = s.pullBackDistance_;
    frontFaceOffset_ = s.frontFaceOffset_;
    perimXScale_ = s.perimXScale_;
    holeXScale_ = s.holeXScale_;
    depth_ = s.depth_;
    trackProfile_ = s.trackProfile_;
    trackProperties_ = s.trackProperties_;
    trackXScale_ = s.trackXScale_;
    headCapType_ = s.headCapType_;
    headCapScale_ = s.headCapScale_;
    headCapOffset_ = s.headCapOffset_;
    tailCapType_ = s.tailCapType_;
    tailCapScale_ = s.tailCapScale_;
    tailCapOffset_ = s.tailCapOffset_;
    buildAxis_ = s.buildAxis_;
    buildAngleStart_ = s.buildAngleStart_;
    buildAngleEnd_ = s.buildAngleEnd_;
    perimProperties_ = s.perimProperties_;
    holeProperties_ = s.holeProperties_;
}

void ObjectXStyle::copyStacks(const ObjectXStyle& source, MergeMode mainMode, MergeMode drawMode) {
    // The two arrays must list the sets in the same order, with the main pair first: the index
    // below 2 picks mainMode.
    const MaterialSet* from[4] = {&source.mainFront_, &source.mainBack_, &source.drawFront_,
                                  &source.drawBack_};
    MaterialSet* to[4] = {&mainFront_, &mainBack_, &drawFront_, &drawBack_};
    for (int s = 0; s < 4; ++s) {
        // Each list is built aside and then moved in whole, so the old stacks stay until their
        // replacements are ready.
        MaterialSet rebuilt;
        for (int i = 0; i < from[s]->count(); ++i) {
            // A source slot without a stack still gets an empty one, so the later stacks keep
            // their slot numbers.
            std::unique_ptr<PartMaterialStack> stack = newMaterialStack();
            if (const PartMaterialStack* sourceStack = from[s]->at(i))
                stack->copyFrom(scene(), *sourceStack, s < 2 ? mainMode : drawMode);
            rebuilt.append(std::move(stack));
        }
        *to[s] = std::move(rebuilt);
    }
}

// Gives nullptr for an empty name, for a name nothing in the scene answers to, and for a member of
// that name that is not a profile.
Profile* ObjectXStyle::resolveProfile(const NameHandle& name) {
    if (name.isEmpty()) return nullptr;
    return dynamic_cast<Profile*>(static_cast<SceneMember*>(name.target()));
}

// The name need not belong to a member yet; the handle only ties the style to that entry in this
// scene's table. Without a scene there is no table, and the handle is empty.
NameHandle ObjectXStyle::internName(const char* name) const {
    if (name == nullptr || name[0] == 0 || scene() == nullptr) return NameHandle();
    return NameHandle(scene()->nameTable(), name);
}

// Finds or makes, in this style's scene, the profile that sourceName stands for, and returns a
// handle to it. The mode decides between reusing a member of that name, overwriting it and copying
// the source. With assigning set, this style already exists and is being overwritten, which makes
// some modes more sparing with new copies. An empty handle means that nothing could be carried
// over.
NameHandle ObjectXStyle::carryProfile(const NameHandle& sourceName, Scene* sourceScene,
                                      MergeMode mode, bool assigning) {
    // Mode 5 copies take the name over whether or not it resolves.
    if (mode == 5 && !assigning) return internName(sourceName.name());
    Profile* source = resolveProfile(sourceName);
    if (source == nullptr) {
        // An undo snapshot keeps only the profile's name: the profile of that name in this scene
        // is the one it meant.
        if (assigning && scene() != nullptr && !sourceName.isEmpty() &&
            scene()->findProfile(sourceName.name()) != nullptr)
            return internName(sourceName.name());
        return NameHandle();
    }
    // From here on the source profile exists; what remains is to decide what stands for it in the
    // target scene.
    Scene* target = scene();
    if (target == nullptr) return NameHandle();
    const char* name = source->name();
    MemberClassRegistry& registry = MemberClassRegistry::instance();
    // A copy of the profile in this scene by the kind's own copy; a library
    // profile of that name already here is used instead.
    auto copyInto = [&](MergeMode copyMode) -> NameHandle {
        // Library profiles are shared by name, so carrying over several styles that use the same
        // one does not add a copy for each.
        if (source->kind() == kProfileL) {
            if (SceneMember* existing = target->findProfile(name)) return existing->nameHandle();
        }
        // The registry finds the copy function by class name, so this code need not know the
        // profile kinds. A null result becomes an empty handle, which assignFrom takes as a reason
        // to keep its present profile.
        SceneMember* copy = registry.copyFrom(source->className(), target, source, copyMode);
        return copy != nullptr ? copy->nameHandle() : NameHandle();
    };
    // Mode 2 wants a copy of its own even when the name is already taken, so it is settled before
    // the search for an existing member. When assigning, mode 2 goes on to the last lines and
    // reuses a member of that name.
    if (mode == 2 && !assigning) return copyInto(2);
    SceneMember* existing = nullptr;
    // An entry can exist just because some handle uses the name; its value is then null and
    // existing stays null, as if the name were not found.
    if (NameEntry* entry = target->nameTable()->find(name))
        existing = static_cast<SceneMember*>(entry->value);
    if (mode == 0) {
        // Within one scene the source profile is itself the member of that name, so there is
        // nothing to copy.
        if (target == sourceScene) return internName(name);
        if (existing == nullptr) return copyInto(0);
        // Assigning is only possible between members of the same class, so the class names are
        // compared first. A match is overwritten in place, and whatever else uses that profile
        // sees the new values.
        if (std::strcmp(existing->className(), source->className()) == 0) {
            registry.assign(source->className(), existing, source, 0);
            return existing->nameHandle();
        }
        // The name belongs to a member of another class, which is left alone, and the source is
        // copied beside it.
        return copyInto(0);
    }
    // In the remaining modes the scene's own member wins over the source, and a copy is made only
    // when the name is free. An assignment makes that copy with mode 1 whatever mode it was given.
    if (existing != nullptr) return internName(name);
    return copyInto(assigning ? 1 : mode);
}

// --- saved form ---

int ObjectXStyle::writeCommands(CommandIO* io) {
    SceneMember::writeCommands(io);
    io->printLine("extrusionStyle \"%s\"\n", extrusionStyleName(extrusionStyle_));
    // The tracking switches go before the values they govern: their setters copy the perimeter's
    // value over the hole's, so a "trackXScale 0" read after "holeXScale 3" would put the
    // perimeter's scale back. The profile switch also precedes the properties switch, because
    // turning the first off turns the second off, and the line that follows then sets it as saved.
    io->printLine("trackProfile %d\n", trackProfile_ ? 1 : 0);
    io->printLine("trackProperties %d\n", trackProperties_ ? 1 : 0);
    io->printLine("trackXScale %d\n", trackXScale_ ? 1 : 0);
    io->writeText("perim " + CommandIO::quoted(perimName_.name()) + "\n");
    // A tracked hole has no line: reading "perim" with tracking on sets the hole name as well. The
    // scale further down works the same way.
    if (!trackProfile_) io->writeText("hole " + CommandIO::quoted(holeName_.name()) + "\n");
    io->printLine("perimXScale %f\n", perimXScale_);
    if (!trackXScale_) io->printLine("holeXScale %f\n", holeXScale_);
    io->printLine("frontFaceOffset %f\n", frontFaceOffset_);
    io->printLine("spikeAngle %f\n", spikeAngle_);
    io->printLine("pullBackDistance %f\n", pullBackDistance_);
    io->printLine("depth %f\n", depth_);
    io->printLine("frontPart %d\n", (partFlags_ & kFrontPart) != 0 ? 1 : 0);
    io->printLine("backPart %d\n", (partFlags_ & kBackPart) != 0 ? 1 : 0);
    io->printLine("perimPart %d\n", (partFlags_ & kPerimPart) != 0 ? 1 : 0);
    io->printLine("holePart %d\n", (partFlags_ & kHolePart) != 0 ? 1 : 0);
    io->printLine("frontMtlidx %d\n", frontMtlidx_);
    io->printLine("backMtlidx %d\n", backMtlidx_);
    // Cap and build settings are saved for a lathe only; another kind of extrusion that holds such
    // values does not keep them through a file.
    if (isLathe()) {
        io->printLine("headCapType %s\n", capTypeName(headCapType_));
        io->printLine("headCapScale %g\n", headCapScale_);
        io->printLine("headCapOffset %g\n", headCapOffset_);
        io->printLine("tailCapType %s\n", capTypeName(tailCapType_));
        io->printLine("tailCapScale %g\n", tailCapScale_);
        io->printLine("tailCapOffset %g\n", tailCapOffset_);
        if (buildAxis_ == kBuildAxisX) io->printLine("buildAxis X\n");
        if (buildAxis_ == kBuildAxisY) io->printLine("buildAxis Y\n");
        if (buildAxis_ == kBuildAxisZ) io->printLine("buildAxis Z\n");
        io->printLine("buildAngleStart %f\n", buildAngleStart_);
        io->printLine("buildAngleEnd %f\n", buildAngleEnd_);
    }
    // The property blocks are the style's own lines, at its indentation.
    io->printLine("begin perimProperties\n");
    if (perimProperties_.writeCommands(io) != 0) return -1;
    io->printLine("end perimProperties\n");
    // A block is left out when the hole tracks the perimeter, whose properties then count for
    // both, as in compareAspect.
    if (!trackProperties_) {
        io->printLine("begin holeProperties\n");
        if (holeProperties_.writeCommands(io) != 0) return -1;
        io->printLine("end holeProperties\n");
    }
    // Each stack carries its index, so a slot without a stack can be skipped without shifting the
    // ones after it.
    for (int i = 0; i < mainFront_.count(); ++i) {
        if (PartMaterialStack* stack = mainFront_.at(i)) {
            const int r = stack->writeIndexedObject(io, i);
            if (r != 0) return r;
        }
    }
    if (mitreMethod_ == kMitreFast) io->printLine("mitreMethod fast\n");
    if (mitreMethod_ == kMitreComplex) io->printLine("mitreMethod complex\n");
    // The printed lines are not checked one by one; the failure flag of the stream answers for
    // them together here.
    return io->writeFailed() ? -1 : 0;
}

// Built at the first call, so it is ready however early in the program a style is made, and it
// then lives until the program ends.
NameTable& ObjectXStyle::styleTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

// The comma expression runs registerKeywords and yields true. Since a local static is initialised
// once, even with several threads, later styles pass straight through.
void ObjectXStyle::registerCommands() {
    // The keywords and their readers are the class's, in its one table: the first style made
    // registers them, where every style (a text's letters each clone one) hashed them all again.
    static const bool registered = (registerKeywords(), true);
    (void)registered;
}

// Adds the base class's keywords first and then the style's own. A keyword that writeCommands
// prints needs its reader here, spelled the same.
void ObjectXStyle::registerKeywords() {
    SceneMember::registerCommands();
    registerCommand("extrusionStyle", readExtrusionStyle);
    registerCommand("perim", readPerim);
    registerCommand("hole", readHole);
    registerCommand("frontPart", readFrontPart);
    registerCommand("backPart", readBackPart);
    registerCommand("perimPart", readPerimPart);
    registerCommand("holePart", readHolePart);
    registerCommand("perimXScale", readPerimXScale);
    registerCommand("holeXScale", readHoleXScale);
    registerCommand("frontFaceOffset", readFrontFaceOffset);
    registerCommand("spikeAngle", readSpikeAngle);
    registerCommand("pullBackDistance", readPullBackDistance);
    registerCommand("depth", readDepth);
    registerCommand("frontMtlidx", readFrontMtlidx);
    registerCommand("backMtlidx", readBackMtlidx);
    registerCommand("mitreMethod", readMitreMethod);
    registerCommand("trackProfile", readTrackProfile);
    registerCommand("trackProperties", readTrackProperties);
    registerCommand("trackXScale", readTrackXScale);
    registerCommand("headCapType", readHeadCapType);
    registerCommand("tailCapType", readTailCapType);
    registerCommand("headCapScale", readHeadCapScale);
    registerCommand("headCapOffset", readHeadCapOffset);
    registerCommand("tailCapScale", readTailCapScale);
    registerCommand("tailCapOffset", readTailCapOffset);
    registerCommand("buildAngleStart", readBuildAngleStart);
    registerCommand("buildAngleEnd", readBuildAngleEnd);
    registerCommand("buildAxis", readBuildAxis);
    registerCommand("material", readMaterial);
    registerCommand("backMaterial", readBackMaterial);
    registerCommand("begin", readBegin);
    registerCommand("end", readEnd);
}

int ObjectXStyle::readExtrusionStyle(CommandIO* io, CommandEnabler* self) {
    char token[object_x_style_detail::kMaxToken + 1];
    if (io->readToken(token, sizeof token) != 0) return -1;
    static_cast<ObjectXStyle*>(self)->extrusionStyle_ = parseExtrusionStyle(token);
    return 0;
}

int ObjectXStyle::readPerim(CommandIO* io, CommandEnabler* self) {
    char token[object_x_style_detail::kMaxToken + 1];
    if (io->readToken(token, sizeof token) != 0) return -1;
    auto* style = static_cast<ObjectXStyle*>(self);
    char name[object_x_style_detail::kMaxToken + 1];
    // The redirection happens while the line is read, so the library profile must already be in
    // the scene for "Round.3" to become "Round".
    redirectProfileName(style->scene(), token, name, sizeof name);
    style->setPerimProfile(name);
    return 0;
}

int ObjectXStyle::readHole(CommandIO* io, CommandEnabler* self) {
    char token[object_x_style_detail::kMaxToken + 1];
    if (io->readToken(token, sizeof token) != 0) return -1;
    auto* style = static_cast<ObjectXStyle*>(self);
    char name[object_x_style_detail::kMaxToken + 1];
    redirectProfileName(style->scene(), token, name, sizeof name);
    // This has no effect on the name while the hole tracks the perimeter, so "trackProfile 0" has
    // to come first in the file.
    style->setHoleProfile(name);
    return 0;
}

int ObjectXStyle::readFrontPart(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readPartBit(io, self, kFrontPart);
}
int ObjectXStyle::readBackPart(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readPartBit(io, self, kBackPart);
}
int ObjectXStyle::readPerimPart(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readPartBit(io, self, kPerimPart);
}
int ObjectXStyle::readHolePart(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readPartBit(io, self, kHolePart);
}
int ObjectXStyle::readPerimXScale(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readDoubleInto(io, self, &ObjectXStyle::setPerimXScale);
}
int ObjectXStyle::readHoleXScale(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readDoubleInto(io, self, &ObjectXStyle::setHoleXScale);
}
int ObjectXStyle::readFrontFaceOffset(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readDoubleInto(io, self, &ObjectXStyle::setFrontFaceOffset);
}
int ObjectXStyle::readSpikeAngle(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readDoubleInto(io, self, &ObjectXStyle::setSpikeAngle);
}
int ObjectXStyle::readPullBackDistance(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readDoubleInto(io, self, &ObjectXStyle::setPullBackDistance);
}
int ObjectXStyle::readDepth(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readDoubleInto(io, self, &ObjectXStyle::setDepth);
}
int ObjectXStyle::readFrontMtlidx(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readSlotInto(io, self, &ObjectXStyle::setFrontMtlIdx);
}
int ObjectXStyle::readBackMtlidx(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readSlotInto(io, self, &ObjectXStyle::setBackMtlIdx);
}
int ObjectXStyle::readMitreMethod(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readEnumInto(io, self, parseMitreMethod,
                                               &ObjectXStyle::setMitreMethod);
}
int ObjectXStyle::readTrackProfile(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readSwitch(io, self, &ObjectXStyle::setTrackProfile);
}
int ObjectXStyle::readTrackProperties(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readSwitch(io, self, &ObjectXStyle::setTrackProperties);
}
int ObjectXStyle::readTrackXScale(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readSwitch(io, self, &ObjectXStyle::setTrackXScale);
}
int ObjectXStyle::readHeadCapType(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readEnumInto(io, self, parseCapType,
                                               &ObjectXStyle::setHeadCapType);
}
int ObjectXStyle::readTailCapType(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readEnumInto(io, self, parseCapType,
                                               &ObjectXStyle::setTailCapType);
}
int ObjectXStyle::readHeadCapScale(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readDoubleInto(io, self, &ObjectXStyle::setHeadCapScale);
}
int ObjectXStyle::readHeadCapOffset(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readDoubleInto(io, self, &ObjectXStyle::setHeadCapOffset);
}
int ObjectXStyle::readTailCapScale(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readDoubleInto(io, self, &ObjectXStyle::setTailCapScale);
}
int ObjectXStyle::readTailCapOffset(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readDoubleInto(io, self, &ObjectXStyle::setTailCapOffset);
}
int ObjectXStyle::readBuildAngleStart(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readDoubleInto(io, self, &ObjectXStyle::setBuildAngleStart);
}
int ObjectXStyle::readBuildAngleEnd(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readDoubleInto(io, self, &ObjectXStyle::setBuildAngleEnd);
}
int ObjectXStyle::readBuildAxis(CommandIO* io, CommandEnabler* self) {
    return object_x_style_detail::readEnumInto(io, self, parseBuildAxis,
                                               &ObjectXStyle::setBuildAxis);
}

// Opens a nested block by pushing the object that the following lines belong to. The two property
// sets are members of the style, so the style must outlive their blocks.
int ObjectXStyle::readBegin(CommandIO* io, CommandEnabler* self) {
    auto* style = static_cast<ObjectXStyle*>(self);
    char token[64];
    if (io->readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, "perimProperties") == 0) {
        io->pushObject(&style->perimProperties_);
        return 0;
    }
    if (std::strcmp(token, "holeProperties") == 0) {
        io->pushObject(&style->holeProperties_);
        return 0;
    }
    if (std::strcmp(token, "MaterialStack") != 0)
        return io->failWith(CommandMessage::unknownClass, token);
    // The index is read as a plain integer. One outside the slots ends the read with an error,
    // unlike frontMtlidx, which is clamped: clamping here would let the block overwrite another
    // slot's stack.
    int index = -1;
    if (io->readOnOff(&index) != 0) return -1;
    // Slots run from 0 to 5; a larger index from a damaged file would grow the
    // list without bound.
    if (index < 0 || index > object_x_style_detail::kMaxSlot) return -1;
    MaterialSet& list = style->mainFront_;
    // Slots skipped by the file get empty stacks: index 3 in an empty list appends four, for slots
    // 0 to 3.
    while (list.count() <= index)
        list.append(newMaterialStack());
    // A fresh stack replaces whatever the slot held, including the constructor's default one, so
    // the block starts from nothing and a repeated index keeps the last block. The list owns the
    // stack before its pointer is pushed.
    list.set(index, newMaterialStack());
    io->pushObject(list.at(index));
    return 0;
}

int ObjectXStyle::readEnd(CommandIO* io, CommandEnabler* self) {
    char token[64];
    if (io->readToken(token, sizeof token) != 0) return -1;
    // Only the style's own closing line is accepted here; the name of any other block is an error
    // and leaves the object stack as it is.
    if (std::strcmp(token, "ObjectXStyle") != 0) return -1;
    io->popObject();
    // The profile names may have come in any order among the lines, so the ports are wired once
    // more when the style is complete.
    static_cast<ObjectXStyle*>(self)->rewirePorts();
    return 0;
}

// --- settings push ---

void ObjectXStyle::pushPortSettings() {
    // Counts the calls themselves, including those that find no object to update.
    ++pushCount_;
    // Only the objects that use this style get new requests; the others keep their meshes.
    Scene* owner = scene();
    if (owner == nullptr) return;
    // An object names its style through a handle: with no handle but the style's own on its
    // name, no object uses it. Reading a file of many styles would otherwise walk every object
    // once per style line.
    const NameEntry* own = nameHandle().entry();
    // A count of 1 is the style's own handle. With one object naming the style the count is at
    // least 2 and the walk goes ahead; without an entry nothing can be told, so it goes ahead too.
    if (own != nullptr && own->refCount <= 1) return;
    for (int i = 0; i < owner->objectCount(); ++i) {
        auto* object = dynamic_cast<ObjectX*>(owner->object(i));
        if (object == nullptr || object->style() != this) continue;
        // The bevel profiles may have come or gone: the objects' links follow them.
        object->rewirePorts();
        // The requests are sent after the rewiring, so that they go to the ports the object is now
        // linked to.
        object->pushPortSettings();
    }
}

// --- profiles ---

Profile* ObjectXStyle::perimProfile() const {
    return resolveProfile(perimName_);
}

// While tracking, the stored hole name is not consulted, so the answer follows the perimeter even
// if the two names differ.
Profile* ObjectXStyle::holeProfile() const {
    return trackProfile_ ? perimProfile() : resolveProfile(holeName_);
}

// --- setters ---

void ObjectXStyle::setPartFlag(bool on, uint16_t bits) {
    partFlags_ = static_cast<uint16_t>(on ? (partFlags_ | bits) : (partFlags_ & ~bits));
    pushPortSettings();
}

void ObjectXStyle::setMitreMethod(int32_t method) {
    // An unchanged method returns before the push, so no object is asked to rebuild for it.
    if (method == mitreMethod_) return;
    mitreMethod_ = method;
    pushPortSettings();
}

void ObjectXStyle::setFrontFaceOffset(double d) {
    frontFaceOffset_ = d;
    pushPortSettings();
}

void ObjectXStyle::setSpikeAngle(double d) {
    spikeAngle_ = d;
    pushPortSettings();
}

void ObjectXStyle::setPullBackDistance(double d) {
    pullBackDistance_ = d;
    pushPortSettings();
}

void ObjectXStyle::setDepth(double d) {
    depth_ = d;
    pushPortSettings();
}

void ObjectXStyle::setPerimXScale(double d) {
    perimXScale_ = d;
    // Stored in both fields while tracking: setting 2 makes both scales 2, so code reading
    // holeXScale_ need not look at the switch.
    if (trackXScale_) holeXScale_ = d;
    pushPortSettings();
}

void ObjectXStyle::setHoleXScale(double d) {
    // While tracking, the hole's scale belongs to the perimeter and the given value is dropped.
    if (!trackXScale_) holeXScale_ = d;
    pushPortSettings();
}

// A null or empty name clears the profile. The style's own ports are rewired before the push, so
// the objects are brought up to date against the new profile.
void ObjectXStyle::setPerimProfile(const char* name) {
    perimName_ = internName(name);
    if (trackProfile_) holeName_ = perimName_;
    rewirePorts();
    pushPortSettings();
}

void ObjectXStyle::setHoleProfile(const char* name) {
    if (!trackProfile_) holeName_ = internName(name);
    rewirePorts();
    pushPortSettings();
}

// The index is stored as given. The limit to slots 0 to 5 is applied by the file reader, so other
// callers must pass a slot in that range themselves.
void ObjectXStyle::setFrontMtlIdx(int32_t i) {
    frontMtlidx_ = i;
    pushPortSettings();
}

void ObjectXStyle::setBackMtlIdx(int32_t i) {
    backMtlidx_ = i;
    pushPortSettings();
}

namespace object_x_style_detail {

// Records how one shape of a profile is divided among materials, making the shape's entry on first
// use. The new intervals replace the old ones whole and are not merged with them.
void setSplits(ProfileProperty& property, int shape, int selected,
               const DynArray<MaterialInterval>& intervals) {
    ProfileProperty::Entry* entry = property.entryForShape(shape);
    if (entry == nullptr) {
        property.addShape(shape);
        entry = property.entryForShape(shape);
    }
    // The entry is looked up again after adding; if there still is none, the splits are dropped.
    if (entry == nullptr) return;
    entry->selected = selected;
    entry->intervals = intervals;
}

}  // namespace object_x_style_detail

void ObjectXStyle::setPerimSplits(int shape, int selected,
                                  const DynArray<MaterialInterval>& intervals) {
    // A negative number names no shape: nothing is stored and no object is updated.
    if (shape < 0) return;
    object_x_style_detail::setSplits(perimProperties_, shape, selected, intervals);
    pushPortSettings();
}

void ObjectXStyle::setHoleSplits(int shape, int selected,
                                 const DynArray<MaterialInterval>& intervals) {
    if (shape < 0) return;
    // These splits go into the hole's own set. While the hole tracks the perimeter's properties,
    // saving and compareAspect use the perimeter's set instead.
    object_x_style_detail::setSplits(holeProperties_, shape, selected, intervals);
    pushPortSettings();
}

void ObjectXStyle::setTrackProfile(bool on) {
    trackProfile_ = on;
    // The hole takes the perimeter's profile in both directions, so turning tracking off starts
    // the hole from the profile it was showing, ready to be changed by setHoleProfile.
    holeName_ = perimName_;
    // A hole with its own profile stops following the perimeter's properties as well. Tracking of
    // the properties can be turned on again afterwards by a call of its own.
    if (!on && trackProperties_) setTrackProperties(false);
    pushPortSettings();
}

void ObjectXStyle::setTrackProperties(bool on) {
    trackProperties_ = on;
    // Copied whether tracking goes on or off, so an untracked hole begins with the perimeter's
    // splits. Properties of its own must be set after this call.
    holeProperties_ = perimProperties_;
    pushPortSettings();
}

void ObjectXStyle::setTrackXScale(bool on) {
    // With the perimeter at 2 and the hole at 3, a call with either value leaves the hole at 2.
    // The hole's own scale therefore has to be set after tracking is turned off.
    holeXScale_ = perimXScale_;
    trackXScale_ = on;
    pushPortSettings();
}

void ObjectXStyle::setHeadCapType(int32_t t) {
    headCapType_ = t;
    pushPortSettings();
}

void ObjectXStyle::setHeadCapScale(double d) {
    headCapScale_ = d;
    pushPortSettings();
}

void ObjectXStyle::setHeadCapOffset(double d) {
    headCapOffset_ = d;
    pushPortSettings();
}

void ObjectXStyle::setTailCapType(int32_t t) {
    tailCapType_ = t;
    pushPortSettings();
}

void ObjectXStyle::setTailCapScale(double d) {
    tailCapScale_ = d;
    pushPortSettings();
}

void ObjectXStyle::setTailCapOffset(double d) {
    tailCapOffset_ = d;
    pushPortSettings();
}

void ObjectXStyle::setBuildAxis(int32_t a) {
    buildAxis_ = a;
    pushPortSettings();
}

// Start and end are stored separately and neither is checked against the other; the default pair
// is 0 and 360.
void ObjectXStyle::setBuildAngleStart(double d) {
    buildAngleStart_ = d;
    pushPortSettings();
}

void ObjectXStyle::setBuildAngleEnd(double d) {
    buildAngleEnd_ = d;
    pushPortSettings();
}

// Puts the settings back directly, field by field, since the setters would push after each one.
// The extrusion style and the two profile names are left as they are, but with trackProfile_ on
// again the hole resolves to the perimeter's profile.
void ObjectXStyle::resetToDefaults() {
    frontMtlidx_ = 0;
    backMtlidx_ = 0;
    partFlags_ = kAllParts;
    mitreMethod_ = kMitreFast;
    spikeAngle_ = 0.0;
    pullBackDistance_ = 0.1;
    frontFaceOffset_ = 0.0;
    perimXScale_ = 1.0;
    holeXScale_ = 1.0;
    depth_ = 8.0;
    trackProfile_ = true;
    trackProperties_ = true;
    trackXScale_ = true;
    headCapType_ = kCapFlat;
    headCapScale_ = 50.0;
    headCapOffset_ = 0.0;
    tailCapType_ = kCapFlat;
    tailCapScale_ = 50.0;
    tailCapOffset_ = 0.0;
    buildAxis_ = kBuildAxisZ;
    buildAngleStart_ = 0.0;
    buildAngleEnd_ = 360.0;
    perimProperties_.reset();
    holeProperties_.reset();
    // Unlike a newly constructed style, which gets a default stack at slot 0 of its two front
    // lists, a reset one has six stacks in every list, back lists included.
    object_x_style_detail::sixEmptyStacks(mainFront_);
    object_x_style_detail::sixEmptyStacks(mainBack_);
    object_x_style_detail::sixEmptyStacks(drawFront_);
    object_x_style_detail::sixEmptyStacks(drawBack_);
}

// --- comparison and marking ---

bool ObjectXStyle::isEqual(const SceneMember* other) {
    // Null and members of another class fail the cast and count as unequal.
    const auto* style = dynamic_cast<const ObjectXStyle*>(other);
    return style != nullptr && equals(*style);
}

bool ObjectXStyle::equals(const ObjectXStyle& o) const {
    // Names are compared as text, so styles from two scenes with separate name tables can still
    // match. The hole name is compared as stored, without regard to tracking; compareAspect is the
    // one that looks through the switches.
    if (std::strcmp(perimName_.name(), o.perimName_.name()) != 0) return false;
    if (std::strcmp(holeName_.name(), o.holeName_.name()) != 0) return false;
    if (frontMtlidx_ != o.frontMtlidx_ || backMtlidx_ != o.backMtlidx_ ||
        partFlags_ != o.partFlags_)
        return false;
    // Exact comparison on purpose: a NaN never matches.
    const double mine[] = {depth_,         spikeAngle_,   frontFaceOffset_,
                           perimXScale_,   holeXScale_,   headCapScale_,
                           headCapOffset_, tailCapScale_, tailCapOffset_};
    // Must list the same fields in the same order as the array above, since they are compared by
    // position.
    const double theirs[] = {o.depth_,         o.spikeAngle_,   o.frontFaceOffset_,
                             o.perimXScale_,   o.holeXScale_,   o.headCapScale_,
                             o.headCapOffset_, o.tailCapScale_, o.tailCapOffset_};
    for (size_t i = 0; i < sizeof mine / sizeof mine[0]; ++i)
        if (!(mine[i] == theirs[i])) return false;
    if (headCapType_ != o.headCapType_ || tailCapType_ != o.tailCapType_ ||
        buildAxis_ != o.buildAxis_)
        return false;
    // Equal counts are settled first, so the loops below can use one index for both lists.
    if (mainFront_.count() != o.mainFront_.count() || mainBack_.count() != o.mainBack_.count())
        return false;
    for (int i = 0; i < mainFront_.count(); ++i)
        if (!object_x_style_detail::sameMaterialNames(mainFront_.at(i), o.mainFront_.at(i)))
            return false;
    for (int i = 0; i < mainBack_.count(); ++i)
        if (!object_x_style_detail::sameMaterialNames(mainBack_.at(i), o.mainBack_.at(i)))
            return false;
    return true;
}

// Compares one aspect of two styles. For the hole it compares what is in effect and not what is
// stored: a style that tracks a perimeter "A" matches one whose own hole is "A".
bool ObjectXStyle::compareAspect(int aspect, const ObjectXStyle& o) const {
    switch (aspect) {
        case kAspectPerimProfile:
            return perimName_ == o.perimName_;
        case kAspectHoleProfile: {
            const NameHandle& mine = trackProfile_ ? perimName_ : holeName_;
            const NameHandle& theirs = o.trackProfile_ ? o.perimName_ : o.holeName_;
            return mine == theirs;
        }
        case kAspectPerimProperties:
            return perimProperties_.equals(o.perimProperties_);
        case kAspectHoleProperties: {
            const ProfileProperty& mine = trackProperties_ ? perimProperties_ : holeProperties_;
            const ProfileProperty& theirs =
                o.trackProperties_ ? o.perimProperties_ : o.holeProperties_;
            return mine.equals(theirs);
        }
        // Only the main stacks are compared; the drawing lists play no part.
        case kAspectMaterials:
            return sameMaterialStacks(mainFront_, o.mainFront_) &&
                   sameMaterialStacks(mainBack_, o.mainBack_);
        // An aspect not listed above counts as different.
        default:
            return false;
    }
}

// Marks this style together with the profiles and materials it refers to, in all four stack lists.
void ObjectXStyle::markWithDependencies() {
    setMarked(1);
    if (Profile* perim = perimProfile()) perim->markWithDependencies();
    // Resolved from the stored name and not through holeProfile, so a hole profile that tracking
    // hides for now is marked too. When both names are the same, the profile is simply marked a
    // second time.
    if (Profile* hole = resolveProfile(holeName_)) hole->markWithDependencies();
    object_x_style_detail::markStacks(mainFront_);
    object_x_style_detail::markStacks(mainBack_);
    object_x_style_detail::markStacks(drawFront_);
    object_x_style_detail::markStacks(drawBack_);
}
