#pragma once

// What the scene manager's whole-scene object operations ask of the object manager, which lives
// in a later library: the exchange library implements it and the start-up unit registers it.
class SceneObjectCommands {
  public:
    virtual ~SceneObjectCommands() = default;

    virtual void deselectAll() = 0;
    // Select All (true, false) and Select Invisible (false, false).
    virtual void selectAll(bool visible, bool includeTopLevel) = 0;
    virtual void selectionChanged(bool force) = 0;
    virtual void deleteSelectedObjects(bool withTracks, bool withText, bool undoCheckpoint) = 0;
    virtual void resetSelectionCache() = 0;
    // Deletes the objects no track animates and the texts left without letters.
    virtual void removeOrphanObjects() = 0;
    // Builds the cached list of selected objects again from the scene.
    virtual void rebuildSelectionList() {}
    // Ties the text blocks to their character objects after a load (false: not after creation).
    virtual void linkTextBlocks(bool /*afterCreation*/) {}

  protected:
    SceneObjectCommands() = default;
    SceneObjectCommands(const SceneObjectCommands&) = default;
    SceneObjectCommands& operator=(const SceneObjectCommands&) = default;
};

// The registered commands, or none before start-up. Main thread.
SceneObjectCommands* sceneObjectCommands();
void setSceneObjectCommands(SceneObjectCommands* commands);
