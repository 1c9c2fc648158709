#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/name_handle.h"
#include "objects/profile_property.h"

class DAGNode;
class FlagClothModel;
class FragmentationParams;
class LumiTextManager;
class LumiTrackManager;
class MaterialX;
struct ModelFormat;
class NodeTransform;
class Object;
class ObjectX;
class ObjectXStyle;
class ObjectP;
class PackedObjDB;
class ProfileI;
class ProfileM;
class SceneMember;
class SceneX;
class TextBlock;
class UserBevelLibraries;
struct TextDialogSession;
struct IllustratorImportSwitches;

// The application's one object manager: the selection commands and their iteration, the cache of
// what was selected at the last panel refresh, and the queries the settings panels make about the
// current object. The selection itself belongs to the current scene.
//
// Every remembered member is kept as its name and serial, never as a pointer or a handle, and is
// looked up in the current scene when asked: a member deleted between two refreshes resolves to
// nothing, a new member that happens to reuse a deleted member's name or memory is never mistaken
// for it, and nothing remembered reaches into a scene that was replaced and freed meanwhile.
class LumiObjectManager {
  public:
    // A remembered member: its name and the serial of the member that bore it then.
    class MemberRef {
      public:
        MemberRef() = default;
        explicit MemberRef(SceneMember* member);
        // The member in scene, or none once it was deleted, renamed or its scene replaced.
        SceneMember* in(SceneX* scene) const;

      private:
        std::string name_;
        uint64_t serial_ = 0;
    };

    using SceneSource = std::function<SceneX*()>;

    LumiObjectManager();
    virtual ~LumiObjectManager();
    LumiObjectManager(const LumiObjectManager&) = delete;
    LumiObjectManager& operator=(const LumiObjectManager&) = delete;

    // Where the current scene comes from; by default the scene manager's, none without one.
    void setSceneSource(SceneSource source) { sceneSource_ = std::move(source); }
    SceneX* currentScene() const;
    // The track manager asked about locked and hidden tracks; none: every object counts as
    // unlocked and shown.
    void setTrackManager(LumiTrackManager* tracks) { tracks_ = tracks; }
    LumiTrackManager* trackManager() const { return tracks_; }
    // Where the model commands find a type's reader, writer and tag; by default the model
    // library's table.
    using FormatLookup = std::function<const ModelFormat*(int code)>;
    void setFormatLookup(FormatLookup lookup) { formatLookup_ = std::move(lookup); }
    // --- caches ---

    // Forgets the panel cache, the stored objects and the current object and style.
    void resetSelectionCache();
    // The first selected object and its panel style as the latest selectionChanged read them;
    // none once they were deleted.
    Object* currentObject() const;
    ObjectXStyle* currentStyle() const;

    // --- selection commands ---

    void deselectAll();
    // Select All (true, false) and Select Invisible (false, false).
    void selectAll(bool visible, bool includeTopLevel);
    void selectDescendants(Object* object, bool clearFirst);
    // 1 when it acted; 0 for an unknown name or an object whose track is locked.
    int selectObjectByName(const char* name, bool toggle);
    // The same, the object added after what is selected (where it stands when it is selected).
    int addObjectToSelectionByName(const char* name);
    // True when anything was added.
    bool selectWholeTextBlocks(bool withTextNull);
    void selectFragments(Object* parent);

    // --- selection iteration ---

    // The next selected selection unit (a cursor of 0 restarts the walk), or none at the end or
    // when a walked member was deleted.
    Object* nextSelectedObject(int* cursor);
    ObjectXStyle* nextSelectedStyle(int* cursor);
    Object* firstSelectedObject();
    // False with an empty name when nothing is selected.
    bool firstSelectedObjectName(std::string& out);
    int selectedObjectCount();
    std::vector<NameHandle> expandToHandles(const std::vector<SceneMember*>& members,
                                            bool withDescendants, bool all) const;
    std::vector<SceneMember*> expandToMembers(const std::vector<SceneMember*>& members,
                                              bool withDescendants, bool all) const;
    // Every object of the list with all its descendants, deepest first, each once.
    std::vector<NameHandle> expandWithDescendants(const std::vector<SceneMember*>& members) const;
    // The scene's selection list as it stands.
    std::vector<SceneMember*> selectionList() const;

    // --- text character collections ---

    // For each character index of counted, the first character object of block with it.
    void collectCharacterObjects(TextBlock* block, TextBlock* counted,
                                 std::vector<ObjectX*>& list) const;
    void collectTextObjects(TextBlock* block, std::vector<ObjectX*>& list) const;
    // Character objects whose block bears the same name (a copy in another scene matches).
    void collectTextBlockObjects(std::vector<ObjectX*>& list, TextBlock* block) const;

    // --- the panel object ---

    // The object whose settings stand for the given one: the first character object of a text
    // block null that has any, else the object itself.
    Object* representativeObject(Object* object) const;
    Object* panelObject() const { return representativeObject(currentObject()); }
    bool currentObjectTransform(NodeTransform& out) const;
    bool currentObjectMeshing(bool draft, double tileResolution[2], double& edgeMeshing,
                              bool& meshingOn) const;
    bool currentObjectHardShadingAngle(double& out) const;
    // The base name and extension of the file the current object came from; false when there
    // is no current object or it has no source.
    bool currentObjectSourceFileName(std::string& out) const;

    // --- panel refresh ---

    // Re-reads the selection and, when it or the selected object's style changed (or force),
    // tells the open panels in their fixed order.
    void selectionChanged(bool force);
    void storeSelection();
    void selectStoredObjects();
    void refreshPanelsAfterCreation(bool viewNew, int mode);
    // Builds every object's mesh at the quality before a render.
    void rebuildGeometry(int quality);

    // --- selection edits (lumi_object_manager_selection.cpp) ---

    // Deletes the scene's selected objects with their descendants: each character object leaves
    // its text (the later characters renumbered, a text left empty or, without whitespace objects,
    // left blank deleted, the others rebuilt); the objects leave their tracks and the tracks left
    // empty go. The caller takes the undo level and clears the caches afterwards.
    void deleteSelectionFromScene(SceneX* scene);
    // Deletes the current scene's objects that no track animates (those inside a cluster object
    // stay) and the linked texts left without character objects. Objects stay when there is no
    // track manager to ask.
    void removeOrphanObjects();

    // Moves the top selected objects (none below another selected one; a text block null's
    // characters instead of the null) so that the centre of their combined bounds lies at the
    // origin; keepDepth leaves z alone. An undo level of the tracks and the selection first when
    // a track manager exists.
    void moveSelectionToCenter(bool keepDepth);
    // Shows or hides every selected object after an undo level of the selection; nothing without
    // a current object.
    void setSelectionVisible(bool visible);
    // One undo level of every track with its nodes, then every selected object.
    void checkpointSelectionAndTracks();
    // The part as its selection unit sees it: unchanged for a unit or below a non-object, else
    // translated by the nearest unit above.
    int partThroughSelectionUnit(Object* object, int part);
    // One undo level of the distinct styles the selected members use, kept with their members;
    // withReferences: with the members they refer to as well (a bevel profile the edit brings into
    // the scene comes back with Redo).
    void checkpointSelectedStyles(bool withReferences);
    // With a current style: after an undo level of the selected styles, every perimeter split
    // entry of each (and every hole entry unless the hole follows the perimeter) back to one
    // interval, the objects told to rebuild and the style's library swatch marked out of date.
    void resetSelectedBevelProperties();
    // With a current object: after an undo level of the selection, every part of every selected
    // object back to "defaultMtl" (an extruded object's through its style).
    void resetSelectedMaterials();
    // A material dropped on one part of one object goes to the object's material unit (the part
    // translated on the way up): an extruded unit's style, else the unit itself, an undo level
    // first. False for a part outside 0 to 5.
    bool applyMaterialToPart(Object* object, int part, const NameHandle& material);
    // The flagged components of source reach node, the others keep the node's values; the
    // translation is a world position. A group none of whose three flags is set is not written.
    void copyTransformComponents(DAGNode* node, const NodeTransform& source,
                                 const bool translate[3], const bool rotate[3],
                                 const bool scale[3]);

    // --- library bevel profiles (lumi_object_manager_selection.cpp) ---
    //
    // One index numbers the custom edges first, then the user-drawn bevels, then the built-in
    // bevel library.

    // Where the custom edges and the user-drawn bevels come from; none: the program's libraries,
    // read from the user's folders on first use.
    void setBevelLibraries(UserBevelLibraries* libraries) { bevelLibraries_ = libraries; }
    // The scene's copy of the library profile of that index, made when missing; none for an
    // index outside the three ranges.
    SceneMember* libraryProfileInScene(SceneX* scene, int index);
    // The user-drawn bevel of that index, none outside the user-drawn range.
    ProfileI* userBevelProfile(int index) const;
    // "file.ext:layer" for a custom edge; the layer name alone.
    static std::string libraryProfileName(const ProfileI& profile);
    static std::string libraryProfileLayerName(const ProfileI& profile);

    // --- image objects (lumi_object_manager_images.cpp) ---

    // For each picture: a material "ImageMaterial.N" (a copy of the template, or a Standard one)
    // with an image map "ImageMap.N" of the picture as its colour map, and a flat vector object
    // "Image.N" of the picture's proportions wearing it. A file that is no picture, or has no
    // size, is skipped and leaves nothing behind; unreadable, when given, counts them. The
    // objects made, in order; none (after kUnableToCompleteMessage) in a scene without
    // "defaultObjXStyle".
    std::vector<ObjectX*> importImageFiles(const std::vector<std::string>& paths,
                                           const MaterialX* templateMaterial,
                                           int* unreadable = nullptr);
    // The Import Image Object command: a picture (or with folder, a folder of them) from the
    // chooser, then unless useEditorMaterial the question whether the Material Editor's material
    // is the template. 0 with objects made, 209 on Cancel, -1 when no file was a picture. A
    // chosen picture that cannot be read is told (kUnreadableImageMessage); a folder's entries
    // that cannot be are skipped without a word.
    int importImages(bool folder, bool useEditorMaterial);

    // --- object creation (lumi_object_manager_create.cpp) ---
    //
    // Each command clears the selection, makes a uniquely named object (and its companion
    // members) under the scene's Root, puts it on a track when it is added to the scene and a
    // track manager exists, selects it and refreshes the panels. A null scene is the current
    // one. outObject receives the object only once the command succeeded. A noodle, vector or
    // lathe object needs the scene's "defaultObjXStyle": without it the command shows
    // kUnableToCompleteMessage and returns -1 with the scene, its selection and undo untouched.

    // 0, or -1 when the object could not be put on a track (it is then deleted). With geometry
    // (a fragment) the object is a custom mesh of it; with a source object it takes the source's
    // materials and hangs under it as its fragment, and the caller finishes the command.
    int createPrimitiveObject(SceneX* scene, bool addToScene, int primitiveType, bool newTrack,
                              bool undoCheckpoint, const PackedObjDB* geometry = nullptr,
                              Object* sourceObject = nullptr, Object** outObject = nullptr,
                              const char* name = nullptr);
    int createNullObject(SceneX* scene, bool addToScene, bool newTrack, bool undoCheckpoint);
    int createGroupNullObject(SceneX* scene, bool addToScene, bool newTrack, bool undoCheckpoint);
    int createNoodleObject(SceneX* scene, bool addToScene, bool newTrack);
    // A vector (or lathe) object; sized gives its face a width x height rounded rectangle.
    int createExtrudedObject(bool isLathe, SceneX* scene, bool addToScene, ObjectX* styleSource,
                             bool defaultShape, bool newTrack, bool undoCheckpoint, bool sized,
                             double width, double height, ObjectX** outObject = nullptr);
    // A vector (or lathe) object for the drawing tools to draw into, on the track of the first
    // selected object (after an undo level of the selection). Nothing when that object, or
    // without one the node of the track found, is hidden: drawing would go where nobody sees it.
    // 1 when the object was made, 0 when nothing was.
    int createVectorObjectFromDrawing(bool defaultShape, bool isLathe);
    // A flag "Flag.N" (an undo level always first) with the settings of flagUnit copied when
    // given; its ScaleX and ScaleY become size, never below 0.01. 0, or -1 when it could not be
    // put on a track (it is then deleted).
    int createFlagObject(SceneX* scene, bool addToScene, bool newTrack, double size,
                         const FlagClothModel* flagUnit = nullptr, Object** outObject = nullptr);
    // The common tail of every command that added objects: 0.
    int finishObjectCreation(bool checkLayers, bool checkFragments);

    // --- fragmentation (lumi_object_manager_fragments.cpp) ---

    // The fragmentation options of the objects, edited through the dialog hook after an undo
    // level of the selection: 1 when it was cancelled (or there is no dialog), 0 when the
    // settings were accepted (the non-fragment objects of the list are then selected again).
    int showFractureDialog(const std::vector<Object*>& objects, FragmentationParams& params);
    // Deletes the fragments of the objects, then with active parameters cuts every object that is
    // neither a fragment nor directly under the Root into fragments "Fragment.N" hanging under
    // it. False when the user aborted through the progress hook.
    bool makeFragments(const std::vector<Object*>& objects, bool rebuildAll,
                       FragmentationParams& params, bool undoCheckpoint);
    // Cuts the objects again (every fragmented object of the scene for an empty list), grouped by
    // the tracks that animate them, with the settings of each track's first segment; an aborted
    // cut switches the track's fragmentation off and removes the fragments. True when any group
    // was cut.
    bool rebuildFragments(std::vector<Object*> objects, bool stopAfterFirst);

    // --- deletion and duplication (lumi_object_manager_duplicate.cpp) ---

    // Deletes the selected objects with their descendants (an undo level first when asked; with
    // withText characters leave their texts as deleteSelectionFromScene tells), then, with
    // withTracks and a track manager, the tracks left without objects, once the user agreed to
    // lose each of them (a No deletes nothing); the cache forgets them, and the panels are
    // refreshed whatever happened. Nothing at all while the scene manager is busy.
    void deleteSelectedObjects(bool withTracks, bool withText, bool undoCheckpoint);

    // Copies the top selected members: each text as a new text block whose characters are moved
    // by the offset (none: the preferences' duplication offset), one selected character standing
    // for its whole text; a nested object with its descendants through a scrap of its own; the
    // first top-level object through the track manager's track duplication. In set mode a
    // top-level current object is a set: "Sets cannot be duplicated." and nothing changes. The
    // new character objects are selected. 0, or -1 when nothing was copied.
    int duplicateSelection(const double* offset);
    // One text block copied as a new block "TextBlock.N" at the source's origin moved by dx and
    // dy, its character objects paired one to one with the source's (copied again with the
    // opposite whitespace setting when their numbers differ); each copy gets a style of its own
    // and the source character's placement moved by the offset. The characters go to the track
    // at trackIndex (-1: the build chooses) through the track manager, when there is one. The
    // copies, in order.
    std::vector<ObjectX*> duplicateTextBlock(TextBlock& source, const double offset[3],
                                             int trackIndex = -1);

    // --- settings applied to the selection (lumi_object_manager_settings.cpp) ---

    // Gives part `part` (0 to 5) of every selected object the material: an extruded object
    // through its style, any other object through its selection unit. With ask, objects whose
    // materials differ first ask "Replace the material in dock number %d for all selected
    // objects?"; No, or a question closed without an answer, changes nothing. The undo level is
    // taken only once the edit goes ahead. True when an object changed.
    bool applyMaterialToPart(int part, const char* materialName, bool undo, bool ask);

    // The name of the material that part `part` of the selection's representative object starts
    // with; false when there is no such object, stack or material.
    bool partMaterialName(int part, std::string& out) const;
    // Every selected style gets the part flag bits on or off, one undo level of the styles first.
    // Nothing without a current style.
    void setPartFlagForSelectedStyles(int bits, bool on);
    // With a current style, after one undo level of the selected objects: the material of each
    // filled Material Dock goes to the same part of every selected object.
    void applyDockMaterialsToSelection();
    // With a current style, after one undo level of the styles, every selected style's hole
    // follows (or stops following) its perimeter in which: 0 the profile, 1 the split properties,
    // 2 the x-scale. Any other value changes nothing.
    void setTrackingForSelectedStyles(int which, bool on);
    // With a current style and a bevel profile of that index (made in the scene when missing),
    // every selected style's perimeter (or hole) takes the profile, its split entries fitted.
    void setBevelProfileForSelectedStyles(bool hole, int bevelIndex);
    // With a current style: settings 3 front face offset, 4 perimeter x-scale, 5 hole x-scale, 6
    // depth, 7 spike angle go to every selected style; 8 Preview and 9 Render smoothness to every
    // selected object. With undo one undo level first. Any other setting changes nothing.
    void setValueForSelection(int setting, double value, bool undo);
    // Whether every selected extruded object's style agrees with the first one's in the profiles
    // and split entries of both sides; true also when the walk meets an object without a style.
    bool selectedStylesAgree();

    // The Material Splits viewer's edit of split part `splitPart` (1 front, 2 back, 4 perimeter,
    // 8 hole) goes to every selected style: the current style's face material index, or for a
    // side the editor's intervals of the shape with `value` as the selected interval. Nothing,
    // and no undo level, unless the viewer is open with its editor, there are a current object
    // and style, and the edit is one of those four (for a side: a shape the editor has).
    void applySplitMaterial(int shape, int splitPart, bool undo, int value);

    // --- text block link-up (lumi_object_manager_text_links.cpp) ---

    // Every text block of the current scene (last first) with an editor text gets its characters
    // under a text group null named after it, at the place of its first character: a block
    // without characters is deleted, one without an official name takes its member name, and
    // characters that agree in rotation and scale hand them to the group once. The group joins
    // the tracks that animate the characters. Blocks that could not be linked are told of once.
    void linkTextBlocks(bool afterCreation);

    // --- conversion and styles (lumi_object_manager_styles.cpp) ---

    // Convert To Lathe Object / Convert To Vector Object: after a Yes to the question, each
    // selected extruded object that is no text character becomes the other kind (one undo level of
    // the tracks and the objects); the reasons nothing was converted are told.
    void convertObjects();
    // Gives the selected non-lathe extruded objects a copy of the library style, an undo level
    // first; true when an object took it (also when no such object was selected), false without a
    // current object, a style or a copy of it in the scene.
    bool applyObjectStyle(const ObjectXStyle* style, bool noExtraCopy);
    // Unlink Object Style: each selected extruded object gets a style of its own
    // ("<object>-style.1", made unique), a copy of its current style. One undo level, taken only
    // when an object takes a style. The count of objects restyled.
    int makeSelectedStylesUnique();
    // Remove Object Style: as above with a copy of "defaultObjXStyle" (nothing without it). A
    // lathe keeps its style, whose profile is its shape, and the lathe notice is shown.
    int resetSelectedStylesToDefault();

    // --- meshing, shading and transforms (lumi_object_manager_transforms.cpp) ---

    // The current extruded object's meshing values that differ from these (tile resolutions by
    // 0.000001 or more) go to every selected extruded object, one undo level first; nothing when
    // none differs.
    void setMeshingForSelection(bool draft, const double tileResolution[2], double edgeMeshing,
                                bool meshingOn);
    void setHardShadingForSelection(double angle);
    // The components that differ by more than 0.001 from the reference (the object, else the
    // current object; the translation against its world pivot) go to the object, or without one
    // to every selected object, after one undo level of the tracks and those objects.
    void applyTransform(const NodeTransform& transform, Object* object);
    // The flagged rotation and scale components, and the translation by moving the pivot to the
    // flagged world coordinates.
    void applyTransformComponents(Object* object, const NodeTransform& transform,
                                  const bool moved[3], const bool turned[3], const bool scaled[3]);
    // Translation 0, rotation 0 and scale 1 for every selected object, one undo level first.
    void resetSelectedTransforms();

    // --- diagnostics (lumi_object_manager_stats.cpp) ---

    // The description of the first selected object's preview mesh: counts, bounds and the first
    // 20 elements with their vertices ("\r" line breaks); false without a selected object or
    // mesh.
    bool objectStatsText(std::string& out);
    // Hands the description to the text viewer titled "Object Stats", in memory.
    void dumpObjectStats();

    // --- model import and export (lumi_object_manager_models.cpp) ---

    // The import dialog: 0 with a file of a known type, 209 on Cancel, 204 (after the extension
    // message) for any other extension.
    int chooseModelFile(std::string& path, int& type);
    // Reads the file with the type's reader into parent's scene; -1 with the tag "Unknown" for a
    // type without a reader. A failed read leaves the scene as it was: whatever the reader made
    // is deleted again and the list comes back empty.
    int readModelFile(int type, std::string& tag, const char* path, DAGNode* parent,
                      std::vector<Object*>& list);
    // Reads the file into the current scene's Root, reports an unreadable or empty file, then
    // marks, selects and centres the new objects, scales those under the Root by the import
    // scale and puts them on a track. 0 with objects, -1 for none, else the reader's code.
    int importModelFile(const char* path, int type, std::vector<Object*>* created = nullptr);
    // Export 3D Model: the dialog, then exportModelTo. 0 also on Cancel.
    int exportModel();
    // Writes the objects of the remembered export set to path in the type its extension names:
    // 203 when no object qualifies, -1 for an unknown extension, a type that cannot be written
    // (after the "not supported" message) or a failed writer, else the writer's 0. The Root's
    // scale carries the export scale only while the writer runs.
    int exportModelTo(const std::string& path);
    // The objects an export of the set takes (0 all, 1 selected, 2 visible).
    std::vector<Object*> exportObjects(int set) const;

    // --- 3D text objects (lumi_object_manager_text.cpp) ---

    // Create 3D Text (block none) and the edit of a text (block given): the block is prepared,
    // the text dialog runs on it modally, its choices are remembered for the next dialog and the
    // texts are linked to their characters again. position: the vector view's click point;
    // temporaryBlock: the block goes when the dialog closes. 0.
    int createTextObject(TextBlock* block, const double* position, bool temporaryBlock,
                         const char* dialogText, bool dialogSwitch);
    // The text dialog on the object's text, then its characters' tracks recomputed; false when
    // the object belongs to no text.
    bool editTextObject(Object* object);
    // The current row of the text substitution file into every text block of the current scene
    // that has an editor text, then the creation tail. 0.
    int applyTextBatch();
    bool textDialogOpen() const { return textDialogOpen_; }
    // Where the text dialog's placement and last font are kept; by default the program's text
    // manager (the installed-font service), none without one.
    void setTextManager(LumiTextManager* texts) { textManager_ = texts; }

    // --- Illustrator and model objects (lumi_object_manager_artwork.cpp) ---

    // The artwork's path groups as extruded objects "<group>" with styles "<group>-style" (and
    // materials of the artwork's colours with useColors), centred together with centre, all
    // selected and listed in created; with layerCycle one object whose face steps through the
    // groups. 0, or -1 (after the message) when no object was made.
    int importIllustratorObjects(const char* path, bool byLayers, bool layerCycle, bool useColors,
                                 bool dismantleGroups, int ignored, bool centre,
                                 std::vector<Object*>& created);
    // The named layer of the file into the object's face: 0, or 205 (after the message) when the
    // file holds no such layer or no usable path.
    int replaceIllustratorLayer(const char* path, ObjectX* object, const char* layerName);
    // Every layer of the file into the layer-cycle profile's list: 0, or 205.
    int reloadLayerCycle(const char* path, ProfileM* cycle);
    // The whole file as one new face profile of the object, keeping its layer name: 0, or 207.
    // The caller deletes the former face profile.
    int reloadIllustratorOutline(const char* path, ObjectX* object);
    // Import Illustrator File: the dialog (both layer switches start as layers), the import,
    // tracks and the creation tail. 0, 209 on Cancel, else the import's or -1 when the objects
    // could not be put on a track (they are then deleted).
    int createIllustratorObject(bool layers, bool forceCentre, bool newTrack);
    // Import 3D Model into the current scene (scene none: with selection, tracks and panels) or
    // only read into the given scene. 0 with objects, 209 on Cancel, 204 for an unknown
    // extension, -1 for a file without objects, else the reader's code.
    int importModelObject(SceneX* scene, std::string* outPath, int* outFileType, bool newTrack);
    // Result codes of the replace commands that the Object Controls panel tells the user of.
    static constexpr int kReplaceOneAtATime = 202;
    static constexpr int kReplaceNothingSelected = 203;
    static constexpr int kReplaceWrongKind = 204;
    // The Illustrator file behind the one selected extruded object, asked for and read again.
    // 0 when it was replaced or the user cancelled; kReplaceOneAtATime, kReplaceNothingSelected
    // or kReplaceWrongKind (an object without an Illustrator face) when nothing was asked.
    int replaceIllustratorSource();
    // The model file behind the one selected primitive, the same way.
    int replaceModelSource();
    // Every selected artwork object and imported model read again from its file; files that
    // moved are asked for. -1 when the current object has no file to reload from, or none of
    // the selection could be read again; 0 when one was reloaded or the user cancelled.
    int reloadSourceFiles();
    // The whole file as the current object's new face, under the old face's name.
    void replaceFaceFromIllustrator(const char* path);

  private:
    // The object of that name, unless its track is locked; none for an unknown name.
    Object* selectableByName(const char* name) const;
    // The text blocks of the selected character objects, each once, in selection order.
    static std::vector<TextBlock*> selectedTextBlocks(SceneX* scene);
    void readCurrentObject();
    void refreshSelection(bool force, bool fromStored);
    bool isUnlockedAndShown(Object* object, bool visible) const;

    const ModelFormat* formatOf(int code) const;
    // The two style commands above: a copy of the default style or of each object's own.
    int giveSelectedOwnStyles(bool fromDefault);
    // One undo level of the distinct styles of the scene's selected members.
    static void checkpointStylesOfSelection(SceneX* scene, bool keep);
    // The object style library's swatch of the style's name is marked out of date.
    static void markStyleInLibrary(const ObjectXStyle* style);
    // The current style shown again by the Material Splits and Object Drawing panels when open.
    static void showCurrentStyleInPanels();
    // Steps of the creation commands.
    struct TrackTarget {
        int index = -1;
        Object* animated = nullptr;
    };
    // One undo level of the tracks and the object (none: the selected members).
    void checkpointTransformEdit(Object* object);
    TrackTarget beginCreation(bool undoCheckpoint, bool walkUp);
    // keepParent: the object stays where it hangs (a fragment under its object).
    int attachToTrack(Object* object, const TrackTarget& target, bool newTrack,
                      bool keepParent = false);
    void selectCreated(Object* object);
    // The objects an import made go on the target's track, or with newTrack or no target on new
    // tracks from firstIndex on (one per object while Shift is down): 0, or -1 when refused.
    int attachImported(const std::vector<Object*>& objects, int firstIndex,
                       const TrackTarget& target, bool newTrack, bool fromSource);
    TrackTarget findTrackTarget(bool walkUp) const;
    int readModelInto(SceneX* scene, bool current, const std::string& path, int type,
                      const TrackTarget& target, int firstIndex, bool newTrack,
                      std::vector<Object*>* created, int* outFileType);
    // The mesh of the scene's first imported object goes into the object; false without one.
    bool replaceMeshFromScene(ObjectP* object, SceneX& scene);
    bool reimportModelFile(ObjectP* object, const char* path);

    SceneSource sceneSource_;
    FormatLookup formatLookup_;
    LumiTrackManager* tracks_ = nullptr;
    UserBevelLibraries* bevelLibraries_ = nullptr;
    // The libraries the bevel indices count through.
    UserBevelLibraries& bevelLibraries() const;
    bool refreshedOnce_ = false;
    std::vector<MemberRef> cachedSelection_;
    MemberRef lastObject_;
    MemberRef lastStyle_;
    MemberRef currentObject_;
    MemberRef currentStyle_;
    std::vector<MemberRef> storedObjects_;
    std::vector<NameHandle> selectionUnits_;
    // The text dialog runs (at most one at a time).
    bool textDialogOpen_ = false;
    LumiTextManager* textManager_ = nullptr;
    // The text editor's text when the last dialog closed, kept in a scene of its own so that it
    // is never saved with a project, and the editor's two values with it.
    std::unique_ptr<SceneX> editorTextScene_;
    NameHandle editorText_;
    int editorValues_[2] = {-1, 0};
};

// The program-wide defaults of the text dialog, for the run of the program.
struct TextDialogDefaults {
    bool centre = false;
    bool lockBaseline = false;
    bool whitespace = false;
    bool rebuild = false;
};
TextDialogDefaults& textDialogDefaults();

// The text dialog's rectangle from the remembered one: inside the screen, at least 970 pixels
// wide.
struct TextDialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
TextDialogRect placeTextDialog(int x, int y, int width, int height, int screenWidth,
                               int screenHeight);

// The wanted member name, or a free variant of it when the scene already holds it.
std::string freeMemberName(SceneX* scene, const std::string& wanted);

// The remembered settings of the model dialogs, for the run of the program.
struct ModelImportSettings {
    int type = 9;  // All formats
    bool moveToCenter = true;
    double scale = 1.0;
};
struct ModelExportSettings {
    int type = 0;     // the program's object files
    int set = 0;      // 0 All Objects, 1 Selected Objects, 2 Visible Objects
    int quality = 0;  // 0 Best, 1 Draft
    bool bake = true;
    double scale = 1.0;
    float hardShadingAngle = 40.0f;  // the preference's, handed to the writers
};
ModelImportSettings& modelImportSettings();
ModelExportSettings& modelExportSettings();

// The file dialogs of the model commands. Each gets the remembered settings to show and store
// back. Optional: the window toolkit registers them once it has file dialogs, and each
// operation's own body is the safe answer, Cancel.
class ModelDialogServices {
  public:
    virtual ~ModelDialogServices() = default;

    // true with the chosen path on OK.
    // The application shell's model import dialog answers this; until then, Cancel.
    virtual bool chooseImportFile(const char* /*title*/, ModelImportSettings& /*settings*/,
                                  std::string& /*path*/) {
        return false;
    }
    // true with the chosen path (its extension the chosen filter's) on OK.
    // The application shell's model export dialog answers this; until then, Cancel.
    virtual bool chooseExportFile(const char* /*title*/, ModelExportSettings& /*settings*/,
                                  std::string& /*path*/) {
        return false;
    }
};
// The registered dialogs, or the safe answers above when none are registered. Main thread.
ModelDialogServices& modelDialogServices();
ModelDialogServices* registeredModelDialogServices();
void setModelDialogServices(ModelDialogServices* services);

// The windows the object commands open. Optional: the window toolkit registers them once it has
// them, and each operation's own body is the safe answer, which shows nothing and changes
// nothing.
class ObjectCommandServices {
  public:
    virtual ~ObjectCommandServices() = default;

    // A question with Yes and No: 1 Yes, 2 No, -1 when it was closed without an answer (safe
    // answer: closed).
    // The application shell's alert box answers this; until then, closed.
    virtual int askYesNo(const char* /*text*/) { return -1; }
    // A modal text viewer with the title over the text.
    // The text viewer window answers this; until then, nothing is shown.
    virtual void showText(const char* /*title*/, const std::string& /*text*/) {}
    // A question with Yes, No and Cancel: 1 Yes, 2 No, 3 Cancel, -1 when it was closed (safe
    // answer: closed).
    // The application shell's alert box answers this; until then, closed.
    virtual int askYesNoCancel(const char* /*text*/) { return -1; }
    // A question with OK and Cancel: 1 OK, 2 Cancel, -1 when it was closed (safe answer:
    // closed).
    // The application shell's alert box answers this; until then, closed.
    virtual int askOkCancel(const char* /*text*/) { return -1; }
    // The image chooser: true with the chosen file (or folder) on OK (safe answer: Cancel).
    // The image chooser dialog answers this; until then, nothing is chosen.
    virtual bool chooseImageSource(bool /*folder*/, std::string& /*path*/) { return false; }
    // The Material Editor's current material, none without one.
    // The Material Editor panel answers this; until then, no material.
    virtual const MaterialX* editorMaterial() { return nullptr; }
    // The fragmentation options dialog: true when the edited settings were accepted (safe answer:
    // Cancel).
    // The fracture dialog answers this; until then, Cancel.
    virtual bool editFragmentation(const char* /*title*/, FragmentationParams& /*params*/) {
        return false;
    }
    // The Material Splits viewer's editor entry of the shape on the perimeter (or the hole); none
    // when the viewer is closed, has no editor or no entry for the shape.
    // The Material Splits viewer answers this; until then, no entry.
    virtual const ProfileProperty::Entry* splitEditorEntry(bool /*perimeter*/, int /*shape*/) {
        return nullptr;
    }
    // The 3D Text dialog, run modally on the session until it closes (safe answer: it closes at
    // once as on Cancel).
    // The text and font dialog answers this; until then, closed as on Cancel.
    virtual void runTextDialog(TextDialogSession& /*session*/) {}
    // A text command while the text dialog is open, its fonts checked: the open dialog takes the
    // block with the start font; false when it did not (safe answer: not taken).
    // The text and font dialog answers this; until then, refused.
    virtual bool giveOpenTextDialog(TextBlock& /*block*/, const std::string& /*startFont*/) {
        return false;
    }
    // The timeline panel's playback: whether it plays (and its second playback switch), stopping
    // it, and a command sent to it (safe answer: it does not play).
    // The timeline panel answers this; until then, not playing.
    virtual bool timelinePlaying(bool* /*secondSwitch*/) { return false; }
    // The timeline panel answers this; until then, nothing to stop.
    virtual void stopTimeline() {}
    // The timeline panel answers this; until then, nothing is sent.
    virtual void sendTimelineCommand(int /*command*/, int /*value*/, int /*kind*/) {}
    // The Illustrator open dialog with the prompt; replace disables the switches. True with the
    // chosen file and the switches as the user left them (safe answer: Cancel).
    // The application shell's file dialog answers this; until then, Cancel.
    virtual bool chooseIllustratorFile(const char* /*prompt*/, bool /*replace*/,
                                       IllustratorImportSwitches& /*switches*/,
                                       std::string& /*path*/) {
        return false;
    }
    // The locate-file dialog for a source file that moved (file type 14 Illustrator files, 34
    // all files): true with the file found (safe answer: skipped).
    // The application shell's file dialog answers this; until then, Cancel.
    virtual bool locateFile(const char* /*prompt*/, int /*fileType*/, std::string& /*path*/) {
        return false;
    }
    // Whether the Shift key is down now (safe answer: up).
    // The application shell's keyboard state answers this; until then, up.
    virtual bool shiftDown() { return false; }
};
// The registered windows, or the safe answers above when none are registered. Main thread.
ObjectCommandServices& objectCommandServices();
ObjectCommandServices* registeredObjectCommandServices();
void setObjectCommandServices(ObjectCommandServices* services);

// Result codes of the object commands.
inline constexpr int kNothingToExport = 203;
inline constexpr int kUnknownImportExtension = 204;
inline constexpr int kCancelledByUser = 209;
inline constexpr int kLayerNotFound = 205;
inline constexpr int kNoProfileRead = 207;

inline constexpr char kUnknownExtensionMessage[] =
    "\rUnable to open file with extension: %s\r\rBe sure to select the correct file type\rin the "
    "import dialog.\r";
inline constexpr char kNoValidObjectsMessage[] =
    "\rNo valid objects were found in this file.\rPerhaps the wrong format was selected,\ror the "
    "file is of an unsupported version.";
inline constexpr char kUnableToImportMessage[] =
    "\rThis %s file was unable to be imported.\rPerhaps the wrong format was selected,\ror the "
    "file is of an unsupported version.";
inline constexpr char kUnableToImportReasonMessage[] =
    "\rThis %s file was unable to be imported.\r%s";
inline constexpr char kImportedInPartMessage[] = "\rThis %s file was imported in part.\r%s";
inline constexpr char kReplaceDockMaterialQuestion[] =
    "\rReplace the material in dock number %d for all selected objects?";
inline constexpr char kImageTemplateQuestion[] =
    "Would you like to use the material in the Material Editor as a template when creating the "
    "material for the imported image(s)? This will add the material editor's transparency, "
    "specular, reflectivity, and bump channels (but not the color) to the new imported picture.";
// A command that cannot run in the current scene (one without "defaultObjXStyle"): the notice
// the program gives for an operation it abandoned.
inline constexpr char kUnableToCompleteMessage[] = "\rUnable to complete the operation. (*6)";
inline constexpr char kExportNotSupportedMessage[] = "\rExporting %s files is not supported.";
inline constexpr char kTextBlocksNotLinkedMessage[] =
    "Some Velloran Text Blocks could not be linked.\r\rEditing these text blocks may change their "
    "positions.";
inline constexpr char kNothingToConvertMessage[] =
    "\rNothing to convert.\r\rSelect a Vector or Lathe object and try again.";
inline constexpr char kTextCannotBeConvertedMessage[] =
    "\rText objects cannot be converted.\r\rSelect a Vector or Lathe object and try again.";
inline constexpr char kOnlyVectorAndLatheMessage[] =
    "\rOnly Vector and Lathe objects can be converted.\r\rSelect a Vector or Lathe object and try "
    "again.";
inline constexpr char kConvertQuestion[] =
    "\rConverting to a different object type may cause the loss of some of your settings for the "
    "selected objects.\r\rContinue?";
inline constexpr char kOthersConvertedMessage[] =
    "\rText objects cannot be converted. The other non-text selected objects were converted.";
inline constexpr char kNoStylesOnLatheMessage[] =
    "\rObject Styles cannot be applied to Lathe Objects. Only materials can be applied to Lathe "
    "Objects.";

inline constexpr char kNoUsablePathsMessage[] = "\rThere were no usable vector paths in this file.";
inline constexpr char kLayerUnavailableMessage[] =
    "\rThe original layer is no longer available.\rCheck to see if it is now invisible or has been "
    "renamed.";
inline constexpr char kSelectIllustratorPrompt[] = "\rSelect an Illustrator format vector file.";
inline constexpr char kReplaceLayerCyclePrompt[] =
    "\rSelect a new Illustrator file to Replace the Layer Cycling 0bject: %s";
inline constexpr char kReplaceLayerPrompt[] =
    "\rSelect a new Illustrator file to Replace the Layer Object: %s";
inline constexpr char kReplaceObjectPrompt[] =
    "\rSelect a new Illustrator file to Replace the Object: %s";
inline constexpr char kLocateIllustratorPrompt[] = "\rPlease locate Adobe Illustrator file: %s";
inline constexpr char kLocateFilePrompt[] = "\rPlease locate the file: %s";

// The size of an image object for a picture of width x height pixels: 200 along the longer
// side, the other side in proportion with its fraction dropped.
void imageObjectSize(int width, int height, double& objectWidth, double& objectHeight);
// The files of a folder that an image import takes: names beginning with "." left out, in name
// order.
std::vector<std::string> imageFolderPaths(const std::string& folder);

// The program's object manager, or none before start-up made one.
LumiObjectManager* objectManager();
void setObjectManager(LumiObjectManager* manager);
// Makes the program's manager (current scene from the scene manager) and joins it to undo and
// to the track manager.
void installObjectManager();
