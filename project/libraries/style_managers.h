#pragma once

#include "project/libraries/style_list.h"
#include "project/libraries/swatch_library_files.h"

class SceneX;

// One style manager per kind of swatch: the bin's records (a StyleList of the kind's columns)
// and the operations on the kind's library files that the bins, editors and loaders share.
class LumiStyleManager {
  public:
    LumiStyleManager(const SwatchKind& kind, int columnCount) : kind_(kind), list_(columnCount) {}
    virtual ~LumiStyleManager() = default;
    LumiStyleManager(const LumiStyleManager&) = delete;
    LumiStyleManager& operator=(const LumiStyleManager&) = delete;

    virtual const char* className() const = 0;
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

  protected:
    // Materials keep the records the editor or a dock shows; the others remove every record.
    virtual void removeRecord(LumiStyle* record, bool deleteFiles);
    // Material and object style managers purge what the removed swatches left unused.
    virtual void afterRemoval() {}
    virtual void refreshPanels() {}

  private:
    SwatchKind kind_;
    StyleList list_;
};

class LumiObjectStyleManager : public LumiStyleManager {
  public:
    LumiObjectStyleManager() : LumiStyleManager(kObjectStyleSwatches, 1) {}
    const char* className() const override { return "LumiObjectStyleManager"; }

    // Marks the named style's thumbnail out of date (its object style was edited).
    void findStyle(const char* name);
    LumiStyle* findStyleByName(const char* name) const;

  protected:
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
    // Selects the records whose material no dock, no editor and nothing in the current scene uses.
    void selectUnusedSwatches();
    // For a record outside the bin whose material the scene does not use: asks whether to keep
    // the editor's material; on "Yes" the record enters the bin and its swatch file and the
    // index are written. Whether it was kept.
    bool offerToKeepEditorMaterial(LumiStyle* record);

  protected:
    void removeRecord(LumiStyle* record, bool deleteFiles) override;
    void afterRemoval() override;
    void refreshPanels() override;

  private:
    bool isDocked(const LumiStyle* record) const;
};

class LumiLightManager : public LumiStyleManager {
  public:
    LumiLightManager() : LumiStyleManager(kLightSwatches, 5) {}
    const char* className() const override { return "LumiLightManager"; }

    // Deletes every light record; the lights stay in the light-bin scene.
    void clearSwatches() { list().clear(); }

  protected:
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

  protected:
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
