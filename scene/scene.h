#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/box3.h"
#include "core/command_enabler.h"
#include "core/name_table.h"

class Camera;
class Group;
class Light;
class Object;
class Root;
class SceneMember;

// The scene document as the rest of the program sees it: named members filed by
// kind, the hierarchy's Root, the selection, and the arbiter of member names.
// SceneX is the one implementation; the base answers 0 or none for every list
// operation.
class Scene : public CommandEnabler {
  public:
    // A name buffer handed to the unique-name operations holds at least this many
    // bytes.
    static constexpr int kNameBufferSize = NameEntry::kMaxName + 1;

    ~Scene() override = default;

    // --- operations in slot order ---

    int writeCommands(CommandIO* io) override;
    // commandTable and className stay pure.
    virtual void clearMarks();
    virtual void reservedHook1();
    virtual NameTable* nameTable() = 0;
    virtual const char* name() const = 0;
    // At most 255 characters are kept.
    virtual void setName(const char* text) = 0;
    // Makes the name in the buffer free in this scene (and in the other one, when
    // given): a
    // ".N" number is written or replaced. A name beginning with "|" is left as it
    // is. A name too long for its number is shortened before the point, so the
    // result has at most 255 characters.
    virtual void makeUniqueName(Scene* other, char* buffer);
    virtual void makeUniqueNameInPlace(char* buffer);
    // The same number search for any name, "|" names too: the reader's repair of a taken name,
    // which must give every member a name of its own.
    void numberNameInPlace(char* buffer);
    virtual Root* root();
    virtual SceneMember* firstSelected();

    // Selection; a member stands in it at most once, the first entry is the
    // primary one.
    virtual void select(SceneMember* member, bool notify) = 0;
    virtual void toggleSelect(SceneMember* member, bool notify, bool resolve) = 0;
    virtual void addToSelection(SceneMember* member, bool notify, bool resolve, bool normalise) = 0;
    virtual void makePrimarySelection(SceneMember* member) = 0;
    virtual int selectionCount() const = 0;
    virtual SceneMember* selected(int i) const = 0;
    virtual void deleteSelected(bool allLevels) = 0;
    virtual void clearSelection(bool notify) = 0;
    virtual bool isSelected(const SceneMember* member) const = 0;
    // Drops a member that is being destroyed from the selection without calling any of its
    // operations; the base keeps no selection.
    virtual void forgetMember(const SceneMember* member);

    virtual void contentBounds(Box3& out) = 0;
    virtual void connectAllPorts() = 0;

    // Member lists by type field; other type fields are ignored.
    virtual void addMember(SceneMember* member, int32_t typeField) = 0;
    // Puts the member at index + 1 (-1 puts it first).
    virtual void insertMember(SceneMember* member, int32_t typeField, int index) = 0;
    virtual void removeMember(SceneMember* member, int32_t typeField) = 0;
    virtual void reservedHook2();
    virtual void reservedHook3();

    // Count, find by name (none for a member of another kind) and i-th member of
    // each kind; callers keep the index below the count.
    virtual int cameraCount();
    virtual Camera* findCamera(const char* name);
    virtual Camera* camera(int i);
    virtual int objectCount();
    virtual Object* findObject(const char* name);
    virtual Object* object(int i);
    // Takes the object out of the objects list without deleting it; none when
    // absent.
    virtual Object* detachObject(const char* name);
    virtual void insertObject(Object* object, int index);
    virtual int lightCount();
    virtual Light* findLight(const char* name);
    virtual Light* light(int i);
    virtual int groupCount();
    virtual Group* findGroup(const char* name);
    virtual Group* group(int i);
    virtual int profileCount();
    virtual SceneMember* findProfile(const char* name);
    virtual SceneMember* profile(int i);
    virtual int materialCount();
    virtual SceneMember* findMaterial(const char* name);
    virtual SceneMember* material(int i);
    virtual int imageMapCount();
    // The first image map not named "|..." whose image file has exactly this
    // path.
    virtual SceneMember* findImageMapByFile(const char* path);
    virtual SceneMember* findImageMap(const char* name);
    virtual SceneMember* imageMap(int i);
    virtual int imageFileCount();
    virtual SceneMember* findImageFile(const char* name);
    virtual SceneMember* imageFile(int i);
    virtual int animTrackCount();
    virtual SceneMember* findAnimTrack(const char* name);
    virtual SceneMember* animTrack(int i);
    virtual SceneMember* detachAnimTrack(const char* name);
    virtual void insertAnimTrack(SceneMember* track, int index);
    virtual int textBlockCount();
    virtual SceneMember* findTextBlock(const char* name);
    virtual SceneMember* textBlock(int i);
    virtual SceneMember* findTextBlockByOfficialName(const char* text);
    // No scene keeps this kind.
    virtual int reservedKindCount();
    virtual SceneMember* findReservedKind(const char* name);
    virtual SceneMember* reservedKindAt(int i);

    // --- name bookkeeping ---

    // Called whenever a name stops standing for a live member of this scene (the member died or
    // took another name), so that the unique-name search may hand out its number again.
    void noteNameFreed(const char* name);
    // True while the scene's destructor runs: every member is about to go, so the hierarchy is
    // not rearranged member by member.
    bool isBeingDestroyed() const { return beingDestroyed_; }

  protected:
    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    void setBeingDestroyed() { beingDestroyed_ = true; }

  private:
    void numberName(Scene* other, char* buffer);

    // Where the search for a free "<prefix>N" starts, per prefix as spelled (the prefix ends with
    // the point of the number): every smaller N is known to be taken in this scene's table. Keyed
    // by the lower-cased prefix, since a freed name frees every spelling that matches it without
    // regard to case.
    using HintList = std::vector<std::pair<std::string, int>>;
    std::unordered_map<std::string, HintList> uniqueNameHints_;
    bool beingDestroyed_ = false;
};
