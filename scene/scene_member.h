#pragma once

#include <cstdint>
#include <string>

#include "core/command_enabler.h"
#include "core/dyn_array.h"
#include "core/name_handle.h"
#include "scene/merge_mode.h"

class CommandIO;
class OutputPort;
class Scene;

// The list kind under which a scene files a member (the answer of
// SceneMember::typeId). Ids 13 and 14 belong to no class.
enum SceneMemberType : int32_t {
    kMemberNode = 0,
    kMemberObject = 1,
    kMemberObjectStyle = 2,
    kMemberLight = 3,
    kMemberCamera = 4,
    kMemberGroup = 5,
    kMemberImageMap = 6,
    kMemberImageFile = 7,
    kMemberMaterial = 8,
    kMemberProfile = 9,
    kMemberRoot = 10,
    kMemberAnimGlobals = 11,
    kMemberAnimTrack = 12,
    kMemberTextBlock = 15,
};

// One named output port of a member. The record does not own the port: ports
// are fields of the member classes and die with them.
struct PortRecord {
    static constexpr int kMaxPortName = 63;

    // Zero-terminated, at most kMaxPortName bytes. Port names are few, the program's own, and
    // shared by thousands of members: each is kept once for the process.
    const char* name;
    OutputPort* port;
};

// The base of every named thing in a scene. Members refer to one another only
// through name handles in the scene's member name table, whose entry value is
// the member itself, so renames follow and a deleted member's references
// resolve to nothing.
class SceneMember : public CommandEnabler {
  public:
    // Names have at most this many characters.
    static constexpr int kMaxName = NameEntry::kMaxName;

    // Interns the name (unchanged: callers pass free names) with this member as
    // its value, then files the member in the scene under the type field.
    SceneMember(Scene* scene, int32_t typeField, const char* name);
    // The copy constructor of the merge operations (SceneMember::copyFrom): the
    // copy takes the source's name in the target scene, made unique for modes 1,
    // 2, 3 and 5, and in modes 0 and 4 when a member of another class bears it; a
    // mode above 5 leaves the copy unlisted and not the value of its name.
    SceneMember(Scene* scene, int32_t typeField, const SceneMember& source, MergeMode mode);
    // Unlists the member, clears its name entry (references now resolve to
    // nothing) and lets the port layer drop links to the member's ports.
    ~SceneMember() override;

    SceneMember(const SceneMember&) = delete;
    SceneMember& operator=(const SceneMember&) = delete;

    // --- the member's virtual interface, in slot order ---

    // The line "name \"<name>\"".
    int writeCommands(CommandIO* io) override;
    // commandTable and className stay pure.
    virtual int32_t setTypeField(int32_t kind);
    virtual int32_t typeId() const = 0;
    // Reserved slots: nothing, and true.
    virtual void reservedHook(int argument);
    virtual bool reservedQuery(int argument);
    // Whether another member of the same class has equal settings; the base
    // answers true.
    virtual bool isEqual(const SceneMember* other);
    // Renames the member to a sanitised copy of the name. Callers make the name
    // free first.
    virtual void setName(const char* name);
    virtual int setSaved(int flag);
    // Marks the member and every member it refers to.
    virtual void markWithDependencies() = 0;
    virtual int setAlwaysMark(int flag);
    // Connects the inputs of the member's ports to the ports of the members it
    // names.
    virtual void connectPorts();
    // Pushes the member's settings into its ports' requests.
    virtual void updateSettings();
    // Asked by findPort for a name no record holds: a member whose ports are made when first
    // used makes the one of that name (with any it belongs with) and answers it; the base
    // answers none.
    virtual OutputPort* makePortOnFirstUse(const char* portName);

    // --- plain operations ---

    // The name after following rename links; "" for a member without an entry.
    const char* name() const;
    const NameHandle& nameHandle() const { return name_; }
    Scene* scene() const { return scene_; }
    int32_t typeField() const { return typeField_; }

    void setMarked(int flag) { marked_ = flag != 0 ? 1 : 0; }
    int isMarked() const { return marked_; }
    int alwaysMark() const { return alwaysMark_; }
    int saved() const { return saved_; }

    // The port of the first record of that exact name; a member that makes ports on first use
    // makes it now (makePortOnFirstUse); else none.
    OutputPort* findPort(const char* portName) const;
    // Replaces the port of a record of the same name, or appends a record. Names
    // are cut to 63 characters.
    void registerPort(OutputPort* port, const char* portName);
    const DynArray<PortRecord>& ports() const { return ports_; }

    bool isSelected() const;
    bool isFirstSelected() const;

    // A number no other member of the run bears: tells a member from a later one that took the
    // same name (and perhaps the same memory) after it was deleted.
    uint64_t serial() const { return serial_; }
    // The serial the newest member took: every member made later bears a larger one.
    static uint64_t lastSerial();

  protected:
    // Registers "name"; derived classes register their own keywords after it.
    void registerCommands();

  private:
    NameHandle name_;
    Scene* scene_ = nullptr;
    int32_t typeField_ = 0;
    uint8_t marked_ = 0;
    uint8_t alwaysMark_ = 0;
    DynArray<PortRecord> ports_{0, 10};
    // Open-addressed index of ports_ by name (record index + 1, 0 for a free slot), a power of
    // two at least twice the record count: objects look their ports up by name while wiring.
    DynArray<int32_t> portSlots_;
    uint8_t saved_ = 1;
    uint64_t serial_ = nextSerial();

    static uint64_t nextSerial();

    // The slot of portName in portSlots_: the one naming it, or the free one it would take.
    int portSlot(const char* portName) const;
};

// Replaces, in place, every byte that may not stand in a member name with '_':
// control characters, bytes 127 to 255, backslash and double quote. A name that did not begin
// with two underscores never comes to: a replaced byte among the first two becomes '-' instead.
void sanitizeMemberName(char* name);

// Names that begin with two underscores belong to temporary members, never written to files.
bool isHiddenMemberName(const char* name);

// A name given to a member that is to be saved, as the member will bear it: the bytes a name
// cannot hold replaced (sanitizeMemberName), and when it begins with two underscores the second
// becomes '-', or the member would be left out of every save, and its links with it.
void keepMemberNameSaved(char* name);
void keepMemberNameSaved(std::string& name);

// The handler of the keyword "name": a taken name gets "_DUPLICATE_FOUND" and a
// ".N" number. 0, or -1 when the token cannot be read (the name is kept).
int readMemberName(CommandIO* io, CommandEnabler* member);

// Kind tests on SceneMember::typeId; false for none.
bool isObjectMember(const SceneMember* member);
bool isLightMember(const SceneMember* member);
bool isCameraMember(const SceneMember* member);
bool isRootMember(const SceneMember* member);
bool isObjectLightOrCamera(const SceneMember* member);
