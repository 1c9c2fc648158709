#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/command_enabler.h"
#include "project/libraries/style_list.h"
#include "project/libraries/swatch_library_files.h"
#include "scene/merge_mode.h"
#include "scene/scene_loader.h"

class Camera;
class NameHandle;
class Object;
class ObjectXStyle;
class SceneX;
class vlPoint;
class vlRect;
struct RenderView;

// What a drop reads of a swatch control: its kind, what it shows, where it stands and the copy
// flag of the drag that ends on it.
struct SwatchControlState {
    // Kinds of swatch control.
    static constexpr int kMaterial = 1;
    static constexpr int kObjectStyle = 3;
    static constexpr int kLightingStyle = 4;
    static constexpr int kLight = 5;
    // The six material docks' command ids start here.
    static constexpr int kFirstDock = 10801;
    static constexpr int kDockCount = 6;

    int kind = 0;
    LumiStyle* record = nullptr;        // none for an empty cell of a bin
    LumiStyle* editorRecord = nullptr;  // on an editor's own swatch: the record it edits
    bool editor = false;                // the control is an editor's own swatch
    int row = -1;                       // the bin cell; (-1, -1) outside the bin
    int column = -1;
    int commandId = 0;
    bool copy = false;  // the modifier of the mouse-down that started the drag

    bool isBinCell() const { return row >= 0 && column >= 0; }
    // The dock index 0-5, or -1.
    int dock() const {
        const int index = commandId - kFirstDock;
        return index >= 0 && index < kDockCount ? index : -1;
    }
    // The record a drag from this control carries.
    LumiStyle* dragged() const { return record != nullptr ? record : editorRecord; }
};

// What dropping swatches onto the scene asks of the object manager above: the selection's
// object style and materials, one object's part, the panels and the tracks after a change.
// Required: the object manager registers it at start-up.
class SelectionStyleApplier {
  public:
    virtual ~SelectionStyleApplier() = default;

    // The style (a swatch's) goes to every selected object that takes one, after an undo level:
    // shared, they use its copy in the current scene, else each a copy of its own; lathe objects
    // are told off with their message. Whether it was applied.
    virtual bool applyStyleToSelection(const ObjectXStyle& style, bool shared) = 0;
    // The current scene's material to part `part` (0 to 5) of the object, through its material
    // unit, after an undo level. Whether the object changed.
    virtual bool applyMaterialToPart(Object& object, int part, const NameHandle& material) = 0;
    // The material to part `part` of every selected object, after an undo level. Whether an
    // object changed.
    virtual bool applyMaterialToSelection(int part, const char* materialName) = 0;
    // The panels follow the selection's new settings.
    virtual void selectionChanged() = 0;
    // The animation tracks of the objects are worked out again.
    virtual void recomputeTracks(const std::vector<Object*>& objects) = 0;
};
// The registered applier, or none before start-up. Main thread.
SelectionStyleApplier* selectionStyleApplier();
void setSelectionStyleApplier(SelectionStyleApplier* applier);

// One style manager per kind of swatch: the bin's records (a StyleList of the kind's columns)
// and the operations on the kind's library files that the bins, editors and loaders share.
class LumiStyleManager : public CommandEnabler {
  public:
    LumiStyleManager(const SwatchKind& kind, int columnCount);
    ~LumiStyleManager() override;
    LumiStyleManager(const LumiStyleManager&) = delete;
    LumiStyleManager& operator=(const LumiStyleManager&) = delete;

    // A library file's blocks: the library scene when one is held, then every record in the bin,
    // in list order, each naming its member.
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    StyleList& list() { return list_; }
    const StyleList& list() const { return list_; }
    const SwatchKind& kind() const { return kind_; }

    // The kind's index: the records in the bin whose member exists, in list order. Unless
    // indexOnly, also the swatch file of every record in the bin (only: of that record alone),
    // each a safe save, so a failed write keeps the old file. 0; -1 after an alert when the
    // index or a swatch file could not be written (the index first: without it nothing is).
    int writeSwatchIndex(LumiStyle* only, bool indexOnly);

    // Takes swatches out of the bin, from the last to the first (only the selected ones with
    // selectedOnly); with deleteFiles their swatch files go too, the bin is compacted and the
    // index rewritten. 0, or the index writer's failure.
    int removeSwatches(bool selectedOnly, bool deleteFiles);

    // A drag within the bin: the dragged record takes the target's cell and the records from
    // the target on move one cell on; the gap the dragged record left closes. False, nothing
    // changed, for a drop onto the dragged record itself or a target outside the bin. A dragged
    // record outside the bin enters it at the first free cell.
    bool reorderSwatch(LumiStyle* dragged, LumiStyle* target);

    // Writes the bin as a library file at path (a safe save: a failed write keeps an old file).
    // 0, or -1 after an alert naming the file.
    int writeLibrary(const std::string& path);
    // Reads the library file at path into the bin: its members are copied into the kind's scene
    // (clashes settled by the kind's question) and its swatches take their cells below the rows
    // in use. With replaceAll the bin's swatches and their files go first, but only once the
    // whole file was read: a file that cannot be read changes nothing. 0, or -1 after an alert.
    int loadLibrary(const std::string& path, bool replaceAll);
    // The scene the library file read into, while it is read.
    SceneX* libraryScene() const { return libraryScene_.get(); }

  protected:
    // After a drop: the target's record (when there is one) becomes the only selection.
    void selectDropTarget(const SwatchControlState* target);
    // After a drop: the bin compacted, its panels refreshed and the library saved (the entered
    // record's swatch file too when one entered the bin).
    void finishDrop(LumiStyle* entered);

    // --- what the kinds' library files differ in ---

    // The record class a library file holds, and a record of it to read into.
    virtual const char* recordClassName() const = 0;
    virtual LumiStyle* newReadingRecord(SceneX* library) = 0;
    // The kind's copy of a loaded record in the scene its members live in.
    virtual LumiStyle* copyRecord(SceneX* owner, const LumiStyle& source, const char* name,
                                  MergeMode mode) = 0;
    // The scene the kind's members live in; none for lighting styles.
    virtual SceneX* memberScene() const;
    // The scene written at the head of a library file (owned tells whether it is a made one).
    virtual SceneX* makeLibraryScene(bool& owned);
    // The kind's members of a scene, in order.
    virtual int memberCount(SceneX& scene) const;
    virtual SceneMember* memberAt(SceneX& scene, int i) const;
    // Settles a member's name clash while the library's members are copied; none: rename.
    virtual MergeClashCallback clashPolicy() const { return nullptr; }
    // Brings the loaded records into the bin (the set-aside list is back in place).
    virtual void takeLoadedRecords(StyleList& loaded, MergeDecision answer);
    // Before and after the load: materials keep the editor's material through it.
    virtual void beforeLibraryLoad() {}
    virtual void afterLibraryLoad() {}

    // Materials keep the records the editor or a dock shows; the others remove every record.
    virtual void removeRecord(LumiStyle* record, bool deleteFiles);
    // Material and object style managers purge what the removed swatches left unused.
    virtual void afterRemoval() {}
    virtual void refreshPanels() {}

  private:
    static int readBegin(CommandIO* io, CommandEnabler* self);

    SwatchKind kind_;
    StyleList list_;
    std::unique_ptr<SceneX> libraryScene_;
    SceneX* borrowedLibraryScene_ =
        nullptr;                           // the light-bin scene while a light library is written
    std::vector<LumiStyle*> readRecords_;  // the records the file's blocks made, while it is read
};

class LumiObjectStyleManager : public LumiStyleManager {
  public:
    LumiObjectStyleManager() : LumiStyleManager(kObjectStyleSwatches, 1) {}
    const char* className() const override { return "LumiObjectStyleManager"; }

    // Marks the named style's thumbnail out of date (its object style was edited).
    void findStyle(const char* name);
    LumiStyle* findStyleByName(const char* name) const;
    // A drag of an object style swatch ends on target (none: on no swatch control): within the
    // bin it reorders; onto an empty cell it places the swatch (a copy with the copy flag); onto
    // nothing it applies the style to the selected objects (shared with the modifier). Whether
    // the drop was handled.
    bool dropSwatch(const SwatchControlState& source, const SwatchControlState* target,
                    bool modifier);
    // A style dropped on a 3D view (point in the view's coordinates, y down; the camera, else the
    // current scene's "dflt_cam", looks through the view): the object under the point takes the
    // record's style, shared or a copy of its own. A lathe object under it is told off with the
    // lathe message; any other that takes no style is left alone. Whether an object took it.
    bool applyStyleAtPoint(const RenderView& view, LumiStyle* record, const vlPoint& point,
                           const vlRect& viewRect, bool shared, Camera* camera);
    // The same drop onto the selection: false, nothing done, when an unselected object lies
    // under the point (with a view given); else every selected object takes the style through
    // the object manager, whose success is the result.
    bool applyStyleToSelection(const RenderView* view, LumiStyle* record, const vlPoint& point,
                               const vlRect& viewRect, bool shared, Camera* camera);

  protected:
    const char* recordClassName() const override;
    LumiStyle* newReadingRecord(SceneX* library) override;
    LumiStyle* copyRecord(SceneX* owner, const LumiStyle& source, const char* name,
                          MergeMode mode) override;
    SceneX* makeLibraryScene(bool& owned) override;
    int memberCount(SceneX& scene) const override;
    SceneMember* memberAt(SceneX& scene, int i) const override;
    MergeClashCallback clashPolicy() const override;
    void beforeLibraryLoad() override;
    void takeLoadedRecords(StyleList& loaded, MergeDecision answer) override;
    void afterRemoval() override;
    void refreshPanels() override;
};

class LumiMaterialManager : public LumiStyleManager {
  public:
    LumiMaterialManager() : LumiStyleManager(kMaterialSwatches, 5) {}
    const char* className() const override { return "LumiMaterialManager"; }

    // The record the Material Editor shows, and the records the six docks show (none where no
    // dock or editor is built); the interface keeps them up to date.
    LumiStyle* editorRecord = nullptr;
    LumiStyle* dockRecords[6] = {};

    // The record showing the material (by its name entry), or none.
    LumiStyle* findStyleForMaterial(const SceneMember* material) const;
    // One of the six docks shows the record.
    bool isDocked(const LumiStyle* record) const;
    // Selects the records whose material no dock, no editor and nothing in the current scene uses.
    void selectUnusedSwatches();
    // For a record outside the bin whose material the scene does not use: asks whether to keep
    // the editor's material; on "Yes" the record enters the bin and its swatch file and the
    // index are written. Whether it was kept.
    bool offerToKeepEditorMaterial(LumiStyle* record);
    // A new record of a material of the current scene, listed outside the bin (the one listed
    // under its name when there is one).
    LumiStyle* addMaterialSwatch(SceneMember* material);
    // The material editor's record of a new material: as addMaterialSwatch, never none.
    LumiStyle* addEditorSwatch(SceneMember* material) { return addMaterialSwatch(material); }
    // A copy of the record (a new material under a free variant of its name), listed in the bin
    // at the first free cell or outside it.
    LumiStyle* duplicateSwatch(LumiStyle* record, bool intoBin);
    // When a record of the same name lies in the bin, asks whether to make a copy: on "Yes" a
    // new copy, not yet listed (the caller's); otherwise the record itself.
    LumiStyle* copyIfAlreadyInBin(LumiStyle* record);
    // A drag of a material swatch between the bin, the six docks and the editor ends on target
    // (none: on no swatch control). Whether the drop was handled.
    bool dropSwatch(const SwatchControlState& source, const SwatchControlState* target);
    // A material dropped on a 3D view (point in the view's coordinates, y down; the camera, else
    // the current scene's "dflt_cam", looks through the view): unless inScene the material comes
    // into the current scene under a free name first. The part under the point takes it: of the
    // object alone when it is not selected, else of every selected object. Whether an object
    // took it.
    bool applyMaterialAtPoint(const RenderView& view, LumiStyle* record, const vlRect& viewRect,
                              const vlPoint& point, bool inScene, Camera* camera);

  protected:
    const char* recordClassName() const override;
    LumiStyle* newReadingRecord(SceneX* library) override;
    LumiStyle* copyRecord(SceneX* owner, const LumiStyle& source, const char* name,
                          MergeMode mode) override;
    SceneX* makeLibraryScene(bool& owned) override;
    MergeClashCallback clashPolicy() const override;
    void beforeLibraryLoad() override;
    void afterLibraryLoad() override;
    void takeLoadedRecords(StyleList& loaded, MergeDecision answer) override;
    void removeRecord(LumiStyle* record, bool deleteFiles) override;
    void afterRemoval() override;
    void refreshPanels() override;
};

class LumiLightManager : public LumiStyleManager {
  public:
    LumiLightManager() : LumiStyleManager(kLightSwatches, 5) {}
    const char* className() const override { return "LumiLightManager"; }

    // Deletes every light record; the lights stay in the light-bin scene.
    void clearSwatches() { list().clear(); }
    // A new record of a light of the light-bin scene at the cell.
    LumiStyle* addLightSwatch(SceneMember* light, int row, int column);
    LumiStyle* duplicateSwatch(LumiStyle* record, bool intoBin);
    // A drag of a light swatch between the bin and the Light Editor ends on target (none: on no
    // swatch control). Whether the drop was handled.
    bool dropSwatch(const SwatchControlState& source, const SwatchControlState* target);

    // The record the Light Editor edits (none without the editor).
    LumiStyle* editorRecord = nullptr;

  protected:
    const char* recordClassName() const override;
    LumiStyle* newReadingRecord(SceneX* library) override;
    LumiStyle* copyRecord(SceneX* owner, const LumiStyle& source, const char* name,
                          MergeMode mode) override;
    SceneX* memberScene() const override;
    SceneX* makeLibraryScene(bool& owned) override;
    int memberCount(SceneX& scene) const override;
    SceneMember* memberAt(SceneX& scene, int i) const override;
    MergeClashCallback clashPolicy() const override;
    void removeRecord(LumiStyle* record, bool deleteFiles) override;
    void refreshPanels() override;
};

class LumiLightingStyleManager : public LumiStyleManager {
  public:
    LumiLightingStyleManager() : LumiStyleManager(kLightingStyleSwatches, 1) {}
    const char* className() const override { return "LumiLightingStyleManager"; }

    // Gives the scene's lights the settings of the style's lights (the record's own scene of
    // lights), matched by index: style light i takes the name of scene light i (a style light
    // already bearing it gets a free name) and is merged onto it, after an undo snapshot of the
    // scene's lights. Lights beyond the scene's count are not added and no scene light goes.
    // False, nothing changed, when the style has fewer lights than the scene.
    static bool applyLightingStyle(SceneX& styleLights, SceneX& scene);
    // A drag of a lighting style swatch ends on target (none: on no swatch control): within the
    // bin it reorders; onto an empty cell it places the swatch (a copy with the copy flag); onto
    // nothing it applies the style to the current scene's lights. Whether it was handled.
    bool dropSwatch(const SwatchControlState& source, const SwatchControlState* target);

  protected:
    const char* recordClassName() const override;
    LumiStyle* newReadingRecord(SceneX* library) override;
    LumiStyle* copyRecord(SceneX* owner, const LumiStyle& source, const char* name,
                          MergeMode mode) override;
    SceneX* memberScene() const override { return nullptr; }
    SceneX* makeLibraryScene(bool& owned) override;
    void takeLoadedRecords(StyleList& loaded, MergeDecision answer) override;
    void refreshPanels() override;
};

// The four managers of the running program, made at start-up in the order object styles,
// materials, lights, lighting styles.
struct StyleManagers {
    LumiObjectStyleManager* objectStyles = nullptr;
    LumiMaterialManager* materials = nullptr;
    LumiLightManager* lights = nullptr;
    LumiLightingStyleManager* lightingStyles = nullptr;
};
const StyleManagers& styleManagers();
// Makes the four managers once; later calls keep them.
void registerStyleManagers();
