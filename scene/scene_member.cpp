#include "scene/scene_member.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/command_io.h"
#include "core/name_table.h"
#include "scene/port_name.h"
#include "scene/scene.h"
#include "scene/scene_x.h"

namespace scene_member_detail {

constexpr char kDuplicateSuffix[] = "_DUPLICATE_FOUND";
// Room kept behind "_DUPLICATE_FOUND" for the ".N" number (a point and up to ten digits), so a
// long name keeps its whole clash marker.
constexpr int kNumberRoom = 11;

// Copies at most max bytes of text into out (which holds max + 1), never ending inside a UTF-8
// sequence.
void copyBounded(char* out, const char* text, int max) {
    int n = 0;
    while (n < max && text[n] != 0)
        ++n;
    if (text[n] != 0) {
        // Cut before a continuation byte so the kept text stays whole characters.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(out, text, static_cast<size_t>(n));
    out[n] = 0;
}

}  // namespace scene_member_detail

namespace scene_member_detail {

std::atomic<uint64_t>& serialCounter() {
    static std::atomic<uint64_t> counter{0};
    return counter;
}

}  // namespace scene_member_detail

uint64_t SceneMember::nextSerial() {
    return ++scene_member_detail::serialCounter();
}

uint64_t SceneMember::lastSerial() {
    return scene_member_detail::serialCounter().load();
}

SceneMember::SceneMember(Scene* scene, int32_t typeField, const char* name)
    : scene_(scene), typeField_(typeField) {
    NameTable* table = scene != nullptr ? scene->nameTable() : nullptr;
    if (table != nullptr) name_ = NameHandle(table, name != nullptr ? name : "", this);
    if (scene != nullptr) scene->addMember(this, typeField);
}

SceneMember::SceneMember(Scene* scene, int32_t /*typeField*/, const SceneMember& source,
                         MergeMode mode)
    : scene_(scene), typeField_(source.typeField_), saved_(source.saved_) {
    NameTable* table = scene != nullptr ? scene->nameTable() : nullptr;
    if (table == nullptr) return;
    char wanted[kMaxName + 1];
    scene_member_detail::copyBounded(wanted, source.name(), kMaxName);
    name_ = NameHandle(table, wanted);
    // Internal members always keep their name.
    if (wanted[0] == '|') mode = 0;
    if (mode < 0 || mode > kMergeModeMax) return;
    NameEntry* entry = name_.entry();
    const bool taken = entry->value != nullptr;
    // A member of another class under the name is a clash, not the copy's former self: the copy
    // then takes a unique variant as in the other modes.
    const bool otherClass =
        taken && wanted[0] != '|' &&
        std::strcmp(static_cast<SceneMember*>(entry->value)->className(), source.className()) != 0;
    if ((mode == 0 || mode == 4) && !otherClass) {
        entry->value = this;
        if (!taken) scene->addMember(this, typeField_);
        return;
    }
    if (taken) {
        scene->makeUniqueNameInPlace(wanted);
        name_ = NameHandle(table, wanted, this);
    } else {
        entry->value = this;
    }
    scene->addMember(this, typeField_);
}

SceneMember::~SceneMember() {
    if (scene_ != nullptr) {
        scene_->removeMember(this, typeField_);
        scene_->forgetMember(this);
    }
    // Only clear the entry while it still names this member: a later member may have taken it.
    if (!name_.isEmpty()) {
        NameEntry* entry = name_.entry();
        if (entry != nullptr && entry->value == this) {
            entry->value = nullptr;
            if (scene_ != nullptr) scene_->noteNameFreed(entry->name);
        }
    }
    name_.release();
    // The ports themselves (fields of the derived classes) are gone by now; each unlinked the
    // inputs that fed from it as it died.
}

int SceneMember::writeCommands(CommandIO* io) {
    std::string line = "name ";
    CommandIO::appendQuoted(line, name());
    line += '\n';
    return io->writeText(line);
}

int32_t SceneMember::setTypeField(int32_t kind) {
    typeField_ = kind;
    return kind;
}

void SceneMember::reservedHook(int /*argument*/) {}

bool SceneMember::reservedQuery(int /*argument*/) {
    return true;
}

bool SceneMember::isEqual(const SceneMember* /*other*/) {
    return true;
}

void SceneMember::setName(const char* name) {
    char clean[kMaxName + 1];
    scene_member_detail::copyBounded(clean, name != nullptr ? name : "", kMaxName);
    sanitizeMemberName(clean);
    if (name_.isEmpty()) return;
    if (std::strcmp(name_.name(), clean) == 0) return;
    // The old name goes out of the table with the rename.
    if (scene_ != nullptr) scene_->noteNameFreed(name_.name());
    name_.table()->rename(name_.entry(), clean);
    name_.resolve();
}

int SceneMember::setSaved(int flag) {
    saved_ = flag != 0 ? 1 : 0;
    return flag;
}

int SceneMember::setAlwaysMark(int flag) {
    alwaysMark_ = flag != 0 ? 1 : 0;
    return flag;
}

void SceneMember::connectPorts() {}

void SceneMember::updateSettings() {}

const char* SceneMember::name() const {
    return name_.name();
}

int SceneMember::portSlot(const char* portName) const {
    // Port names share their prefixes ("Render", "Preview") and suffixes: the length and the
    // first and last eight bytes, mixed, tell them apart well enough; strcmp settles the rest.
    const size_t length = std::strlen(portName);
    uint64_t head = 0;
    uint64_t tail = 0;
    std::memcpy(&head, portName, length < 8 ? length : 8);
    if (length > 8) std::memcpy(&tail, portName + length - 8, 8);
    uint64_t mixed = (head * 0x9E3779B97F4A7C15ull) ^ ((tail + length) * 0xC2B2AE3D27D4EB4Full);
    mixed ^= mixed >> 31;
    const uint32_t hash = static_cast<uint32_t>(mixed ^ (mixed >> 32));
    const uint32_t mask = static_cast<uint32_t>(portSlots_.count()) - 1;
    for (uint32_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const int32_t entry = portSlots_[static_cast<int>(slot)];
        if (entry == 0 || std::strcmp(ports_[entry - 1].name, portName) == 0)
            return static_cast<int>(slot);
    }
}

OutputPort* SceneMember::findPort(const char* portName) const {
    if (portName == nullptr) return nullptr;
    if (!portSlots_.isEmpty()) {
        const int32_t entry = portSlots_[portSlot(portName)];
        if (entry != 0) return ports_[entry - 1].port;
    }
    // Ports made on first use are a cache of the member, not a part of its settings: finding
    // one changes nothing a reader of the member could tell.
    return const_cast<SceneMember*>(this)->makePortOnFirstUse(portName);
}

OutputPort* SceneMember::makePortOnFirstUse(const char* /*portName*/) {
    return nullptr;
}

void SceneMember::registerPort(OutputPort* port, const char* portName) {
    char bounded[PortRecord::kMaxPortName + 1];
    scene_member_detail::copyBounded(bounded, portName != nullptr ? portName : "",
                                     PortRecord::kMaxPortName);
    if (!portSlots_.isEmpty()) {
        const int32_t entry = portSlots_[portSlot(bounded)];
        if (entry != 0) {
            ports_[entry - 1].port = port;
            return;
        }
    }
    PortRecord record{PortName::kept(bounded).c_str(), port};
    ports_.append(record);
    if (2 * ports_.count() > portSlots_.count()) {
        int size = 16;
        while (size < 4 * ports_.count())
            size *= 2;
        portSlots_.setCount(size);
        for (int32_t& slot : portSlots_)
            slot = 0;
        for (int i = 0; i < ports_.count(); ++i)
            portSlots_[portSlot(ports_[i].name)] = i + 1;
    } else {
        portSlots_[portSlot(record.name)] = ports_.count();
    }
}

bool SceneMember::isSelected() const {
    return scene_ != nullptr && scene_->isSelected(this);
}

bool SceneMember::isFirstSelected() const {
    return scene_ != nullptr && scene_->selectionCount() > 0 && scene_->selected(0) == this;
}

void SceneMember::registerCommands() {
    registerCommand("name", readMemberName);
}

void sanitizeMemberName(char* name) {
    if (name == nullptr) return;
    const bool hidden = isHiddenMemberName(name);
    bool secondReplaced = false;
    for (char* p = name; *p != 0; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte < 32 || byte >= 127 || byte == '\\' || byte == '"') {
            *p = '_';
            if (p == name + 1) secondReplaced = true;
        }
    }
    // Cleaning alone must not hide a member: the scene writer leaves names that begin with two
    // underscores out of every save, and the member would be lost with its links.
    if (!hidden && isHiddenMemberName(name)) name[secondReplaced ? 1 : 0] = '-';
}

bool isHiddenMemberName(const char* name) {
    return name != nullptr && name[0] == '_' && name[1] == '_';
}

void keepMemberNameSaved(char* name) {
    sanitizeMemberName(name);
    if (isHiddenMemberName(name)) name[1] = '-';
}

void keepMemberNameSaved(std::string& name) {
    keepMemberNameSaved(name.data());
}

int readMemberName(CommandIO* io, CommandEnabler* member) {
    auto* self = static_cast<SceneMember*>(member);
    std::string whole;
    if (io->readTokenText(whole) != 0) return -1;
    // No member can be found or linked under the empty name, and a track naming the member would
    // lose it: the member keeps the name it has.
    if (whole.empty()) {
        noteMemberReadWarning(self,
                              "Warning: Ignoring an empty name at byte %d; keeping <<%.80s>>.",
                              io->bytePosition(), self->name());
        return 0;
    }
    char name[SceneMember::kMaxName + 1];
    const size_t kept = std::min(whole.size(), static_cast<size_t>(SceneMember::kMaxName));
    std::memcpy(name, whole.data(), kept);
    name[kept] = 0;
    // A longer name cannot be kept whole; say so, since a later save writes the shorter name.
    if (whole.size() > kept) {
        noteMemberReadWarning(self,
                              "Warning: Cutting name <<%.80s...>> to %d characters at byte %d.",
                              name, SceneMember::kMaxName, io->bytePosition());
    }
    // Sanitise before the clash test, so the name tested is the name the member will bear.
    sanitizeMemberName(name);
    if (std::memcmp(name, whole.data(), kept) != 0) {
        noteMemberReadWarning(self,
                              "Warning: Replacing characters a name cannot hold in <<%.80s>> at "
                              "byte %d.",
                              name, io->bytePosition());
    }
    // Only the program's own temporary members bear such names, and they are never saved: a
    // member read under one would vanish from the next save, and every link to it with it.
    if (isHiddenMemberName(name)) {
        keepMemberNameSaved(name);
        noteMemberReadWarning(self,
                              "Warning: Renaming <<__%.80s>> to <<%.80s>> at byte %d: names that "
                              "begin with two underscores are never saved.",
                              name + 2, name, io->bytePosition());
    }
    Scene* scene = self->scene();
    NameTable* table = scene != nullptr ? scene->nameTable() : nullptr;
    if (table != nullptr) {
        const NameEntry* entry = table->find(name);
        if (entry != nullptr && entry->value != nullptr) {
            using namespace scene_member_detail;
            const int suffix = static_cast<int>(sizeof kDuplicateSuffix) - 1;
            const int room = SceneMember::kMaxName - suffix - kNumberRoom;
            char composed[SceneMember::kMaxName + 1];
            // A base too long for the marker and its number is cut, the same way every time.
            if (static_cast<int>(std::strlen(name)) > room) name[room] = 0;
            std::snprintf(composed, sizeof composed, "%.*s%s", room, name, kDuplicateSuffix);
            // The repaired name must itself read back unchanged: "_" and the marker would make a
            // name that is never saved, and "|" names are numbered like any other here.
            if (isHiddenMemberName(composed)) composed[1] = '-';
            scene->numberNameInPlace(composed);
            // Links naming the first member stay with it; the reader must know which is which.
            noteMemberReadWarning(self,
                                  "Warning: Name <<%.70s>> for <<name>> in class <<%.40s>> at byte "
                                  "%d is taken; the member is read as <<%.80s>>.",
                                  name, self->className(), io->bytePosition(), composed);
            self->setName(composed);
            return 0;
        }
    }
    self->setName(name);
    return 0;
}

bool isObjectMember(const SceneMember* member) {
    return member != nullptr && member->typeId() == kMemberObject;
}

bool isLightMember(const SceneMember* member) {
    return member != nullptr && member->typeId() == kMemberLight;
}

bool isCameraMember(const SceneMember* member) {
    return member != nullptr && member->typeId() == kMemberCamera;
}

bool isRootMember(const SceneMember* member) {
    return member != nullptr && member->typeId() == kMemberRoot;
}

bool isObjectLightOrCamera(const SceneMember* member) {
    if (member == nullptr) return false;
    const int32_t kind = member->typeId();
    return kind == kMemberObject || kind == kMemberLight || kind == kMemberCamera;
}
