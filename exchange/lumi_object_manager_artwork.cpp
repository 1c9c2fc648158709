// Illustrator and model objects: artwork imported as extruded objects (or one layer-cycle
// object), the reloads of an object's artwork, and the commands that replace or reload the file
// behind the selected objects, asking for files that moved.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "core/box3.h"
#include "core/dyn_array.h"
#include "exchange/illustrator_import_switches.h"
#include "exchange/lumi_object_manager.h"
#include "exchange/models/model_formats.h"
#include "geometry/input_profile2.h"
#include "geometry/packed_obj_db.h"
#include "geometry/profile_geometry.h"
#include "materials/material_x.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "objects/profile_m.h"
#include "objects/profile_property.h"
#include "project/panel_registry.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "text/illustrator/ai_parser.h"
#include "timeline/track_manager.h"

namespace lumi_object_manager_artwork_detail {

// The artwork is flattened this finely to find groups that give no outline.
constexpr double kFlatteningTolerance = 1.5;
// Locate dialog file types: Illustrator files, all files.
constexpr int kIllustratorFileType = 14;
constexpr int kAllFilesType = 34;

// Runs the formatter twice: the first pass, without a buffer, returns the length and the second
// writes the text. "Find %s" with "a.ai" measures 9, so the string gets 9 characters and the
// second call may write 10, the last being the terminator that std::string already keeps room for.
// A negative result, which means a formatting error, is taken as length 0 and gives an empty
// string. The pattern may use one string argument and no other.
std::string formatted(const char* pattern, const std::string& value) {
    const int size = std::snprintf(nullptr, 0, pattern, value.c_str());
    std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, value.c_str());
    return text;
}

// The part of a path after its last separator.
std::string fileNamePart(const std::string& path) {
    // Both kinds of separator count, whatever the platform: "art\logo.ai" and "art/logo.ai" both
    // give "logo.ai". A path that ends in a separator gives an empty name.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Tests by really opening the file for reading, so a file that exists but may not be read counts
// as missing too. The stream closes itself on return.
bool canOpen(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return file.is_open();
}

// The materials made for the artwork's colours during one import: each distinct colour gets a
// record "AIColor N" (numbered from 1 in order of first use) and, once asked for, a material.
class ColourMaterials {
  public:
    explicit ColourMaterials(SceneX* scene) : scene_(scene) {}

    // Returns the name of the material for a colour, making it on first use. Colours match only
    // when all four components are exactly equal, so two that differ slightly in alpha get
    // separate materials. Red, blue, red gives "AIColor 1", "AIColor 2", then the first material's
    // name again.
    std::string materialFor(const float rgba[4]) {
        Record* record = nullptr;
        for (Record& r : records_) {
            if (r.rgba[0] == rgba[0] && r.rgba[1] == rgba[1] && r.rgba[2] == rgba[2] &&
                r.rgba[3] == rgba[3])
                record = &r;
        }
        if (record == nullptr) {
            // The number is taken before the record goes in: with two records present the new one
            // is number 3. Adding may move the vector's storage, so the record pointer is set
            // again afterwards and must not be kept beyond this call.
            records_.push_back(Record{{rgba[0], rgba[1], rgba[2], rgba[3]},
                                      "AIColor " + std::to_string(records_.size() + 1),
                                      std::string()});
            record = &records_.back();
        }
        if (record->material.empty()) {
            // The scene may already hold a member of this name, for instance from an earlier
            // import, so the name really given is stored apart from the wanted one and is what
            // callers receive.
            record->material = freeMemberName(scene_, record->name);
            auto* material = new MaterialX(scene_, record->material.c_str());
            material->setColor(record->rgba);
        }
        return record->material;
    }

  private:
    struct Record {
        float rgba[4];
        std::string name;
        std::string material;
    };
    SceneX* scene_;
    std::vector<Record> records_;
};

// The whole perimeter of every shape takes the material.
void wholePerimeter(ObjectXStyle* style, int material) {
    DynArray<MaterialInterval> intervals;
    MaterialInterval all;
    all.start = 0.0;
    all.end = 1.0;
    all.material = material;
    intervals.append(all);
    style->setPerimPropertyIntervals(-1, intervals);
}

// Profiles the parser made that no object took: they would be saved with the scene otherwise.
void deleteUnused(const AIParser& parser, const std::vector<NameHandle>& used) {
    // Walks the parser's records and deletes the profiles that no handle in the used list points
    // at. With an empty list every parsed profile goes, which is what a failed import relies on.
    for (const auto& record : parser.results()) {
        if (!record || record->profile == nullptr) continue;
        bool kept = false;
        for (const NameHandle& name : used)
            kept = kept || name.target() == static_cast<SceneMember*>(record->profile);
        if (!kept) deleteSceneMember(record->profile);
    }
}

// Stops at the first record that is present and returns its profile, which may itself be null. The
// reload methods take null as artwork with nothing usable in it.
ProfileI* firstProfile(const AIParser& parser) {
    for (const auto& record : parser.results())
        if (record) return record->profile;
    return nullptr;
}

void updatePanel(int number) {
    if (ProjectPanel* panel = projectPanel(number)) panel->run(PanelStep::update, 0);
}

}  // namespace lumi_object_manager_artwork_detail

namespace artwork = lumi_object_manager_artwork_detail;

// Parses the file into the current scene, optionally centres the artwork, then builds an object
// with its own style for each usable group, or one object for a layer cycle. Returns 0 when at
// least one object was made and -1 otherwise. New objects are appended to the created list, and
// the caller puts them on a track and handles undo.
int LumiObjectManager::importIllustratorObjects(const char* path, bool byLayers, bool layerCycle,
                                                bool useColors, bool dismantleGroups,
                                                int /*ignored*/, bool centre,
                                                std::vector<Object*>& created) {
    SceneX* scene = currentScene();
    if (scene == nullptr || path == nullptr) return -1;
    auto* defaultStyle = dynamic_cast<ObjectXStyle*>(scene->findObjectStyle("defaultObjXStyle"));
    // Without the default style nothing can be made; nothing is read either.
    if (defaultStyle == nullptr) {
        alertMessage(kUnableToCompleteMessage);
        return -1;
    }
    AIParser parser(scene);
    parser.setInputFile(path);
    parser.parse(byLayers, nullptr, false, dismantleGroups);

    if (centre) {
        ProfileBounds joined;
        for (const auto& record : parser.results()) {
            if (!record || record->profile == nullptr) continue;
            ProfileBounds b;
            record->profile->bounds(b);
            // A minimum above the maximum marks an empty profile; its bounds must not enter the
            // joined box. The same test on the joined box below skips centring when no profile had
            // an extent.
            if (b.minX > b.maxX) continue;
            joined.minX = std::min(joined.minX, b.minX);
            joined.maxX = std::max(joined.maxX, b.maxX);
            joined.minY = std::min(joined.minY, b.minY);
            joined.maxY = std::max(joined.maxY, b.maxY);
        }
        if (joined.minX <= joined.maxX) {
            // One centre serves the whole artwork, so the groups keep their places relative to
            // each other. Groups spanning x 0 to 100 and 50 to 300 join to 0 to 300; cx is 150 and
            // both move by -150.
            const double cx = (joined.minX + joined.maxX) / 2.0;
            const double cy = (joined.minY + joined.maxY) / 2.0;
            for (const auto& record : parser.results()) {
                if (!record || record->profile == nullptr) continue;
                InputProfile2* outline = record->profile->outline();
                if (outline == nullptr) continue;
                outline->translate(-cx, -cy);
                // The shift is remembered on the outline because replaceIllustratorLayer reads the
                // layer again in file coordinates and needs the same shift to put it back in
                // place.
                outline->originalOffset = Vector2{-cx, -cy};
                record->profile->markOutlineChanged();
            }
        }
    }

    artwork::ColourMaterials colours(scene);
    // These two hold material names and live outside the loop so that a colour carries over to
    // later groups. They stay empty until a first colour is met, and until then the style keeps
    // the materials cloned from the default.
    std::string lastFill;
    std::string lastStroke;
    std::vector<NameHandle> used;
    ObjectX* first = nullptr;
    for (const auto& record : parser.results()) {
        if (!record || record->profile == nullptr) continue;
        ProfileI* profile = record->profile;
        // The group's name is copied whole and made unique as a string of its own.
        const std::string name = freeMemberName(scene, record->name);
        auto* object = new ObjectX(scene, name.c_str());
        // The outline is tried before a style is made, so a rejected group has just its object to
        // delete here; its profile goes later in deleteUnused. A layer cycle skips the test, since
        // its object will show the other layers as well.
        if (!layerCycle) {
            ProfileGeometry* flat = profile->flattened(
                true, false, false, artwork::kFlatteningTolerance, object->hardShadingAngle());
            if (flat == nullptr || flat->numContours() == 0) {
                deleteSceneMember(object);
                continue;
            }
        }
        const std::string styleName = freeMemberName(scene, name + "-style");
        ObjectXStyle* style = ObjectXStyle::cloneNamed(scene, styleName.c_str(), *defaultStyle);
        const int paint = profile->paintMode;
        // Paint mode 0 is stroke alone, 1 fill alone and 2 both, as the colour choice below shows.
        // A stroke without fill has no faces to show, so front and back are switched off and the
        // perimeter and hole parts stay on.
        if (paint == 0) {
            style->setPartFlag(false, ObjectXStyle::kFrontPart | ObjectXStyle::kBackPart);
            style->setPartFlag(true, ObjectXStyle::kPerimPart | ObjectXStyle::kHolePart);
        }
        object->setStyle(styleName.c_str());
        object->setFace(profile->name());
        object->setParentByName(scene->root()->name());
        if (useColors) {
            const bool wantsFill = paint == 1 || paint == 2;
            const bool wantsStroke = paint == 0 || paint == 2;
            // A group without a colour of its own of a kind takes the last one met.
            if (wantsFill && record->noFill == 0) lastFill = colours.materialFor(record->fill);
            if (wantsStroke && record->noStroke == 0)
                lastStroke = colours.materialFor(record->stroke);
            if (wantsFill && !lastFill.empty()) {
                style->setPartMaterial(0, lastFill.c_str(), true);
                style->setFrontMtlIdx(0);
                style->setBackMtlIdx(0);
            }
            // With both paints the fill sits in material slot 0, so the stroke takes slot 1 and
            // the perimeter is pointed there. With a stroke alone, slot 0 is free and the
            // perimeter uses that.
            if (paint == 2 && !lastStroke.empty()) {
                style->setPartMaterial(1, lastStroke.c_str(), true);
                artwork::wholePerimeter(style, 1);
            } else if (paint == 0 && !lastStroke.empty()) {
                style->setPartMaterial(0, lastStroke.c_str(), true);
                artwork::wholePerimeter(style, 0);
            }
        }
        // Built once face, style and materials are set, since the mesh depends on them. An outline
        // that passed the flattening test can still extrude to nothing; such an object is dropped
        // together with its style, except in a layer cycle.
        const PackedObjDB* mesh = object->dynGeometry(kQualityPreview, nullptr);
        if (!layerCycle &&
            (mesh == nullptr || mesh->elementCount() == 0 || mesh->vertexCount() == 0)) {
            deleteSceneMember(object);
            // Styles are no kind deleteSceneMember takes.
            delete style;
            continue;
        }
        Box3 box;
        object->boundsAtQuality(box, kQualityPreview);
        // The object's origin goes to the middle of its own box, so a box from 0 to 80 in x gives
        // an origin at x 40. An empty box leaves the origin as it was.
        if (box.xMin <= box.xMax) {
            const Vector3 middle = box.center();
            object->localTransform().setOrigin(middle.x, middle.y, middle.z);
        }
        created.push_back(object);
        used.push_back(profile->nameHandle());
        if (first == nullptr) {
            first = object;
            scene->select(object, true);
        } else {
            scene->toggleSelect(object, true, false);
        }
        // A layer cycle needs a single object, and the first record with a profile supplies it.
        // The remaining profiles are gathered into the cycle after the loop.
        if (layerCycle) break;
    }
    // No object survived, so the used list is empty and all parsed profiles are deleted. The
    // created list was not touched.
    if (first == nullptr) {
        artwork::deleteUnused(parser, used);
        alertMessage(kNoUsablePathsMessage);
        return -1;
    }
    // All parsed profiles join the cycle in parser order, including the one that served as the
    // object's face until now. The face is then switched to the cycle by name. Nothing is cleaned
    // up on this path because each profile has a place in the list.
    if (layerCycle) {
        const std::string cycleName = freeMemberName(scene, "Layer Cycle ");
        auto* cycle = new ProfileM(scene, cycleName.c_str());
        for (const auto& record : parser.results())
            if (record && record->profile != nullptr) cycle->appendProfile(record->profile);
        first->setFace(cycleName.c_str());
    } else {
        artwork::deleteUnused(parser, used);
    }
    return 0;
}

// Reads one layer again and copies its outline into the object's existing face, so the face
// profile keeps its identity and name. The parser works in a temporary scene, which keeps its
// profiles out of the current one; that scene is declared before the parser so that it outlives
// it.
int LumiObjectManager::replaceIllustratorLayer(const char* path, ObjectX* object,
                                               const char* layerName) {
    if (object == nullptr || path == nullptr) return kLayerNotFound;
    SceneX temporary("TempReplaceScene");
    AIParser parser(&temporary);
    parser.setInputFile(path);
    parser.parse(true, layerName != nullptr ? layerName : "", false, false);
    // No record at all means that the layer was not found in the file, which gets a message of its
    // own. A layer that is there but has no outline is reported separately below, though both
    // return the same code.
    if (parser.results().empty()) {
        alertMessage(kLayerUnavailableMessage);
        return kLayerNotFound;
    }
    ProfileI* fresh = artwork::firstProfile(parser);
    InputProfile2* outline = fresh != nullptr ? fresh->outline() : nullptr;
    if (outline == nullptr) {
        // Found, but nothing to put in the face: no success is reported for it.
        alertMessage(kNoUsablePathsMessage);
        return kLayerNotFound;
    }
    // Taken after all checks on the file and before the outline changes, so a failed read adds no
    // undo step and leaves the object alone.
    checkpointMember(object, true);
    Profile* face = object->faceProfile();
    InputProfile2* target = face != nullptr ? face->outline() : nullptr;
    if (target != nullptr) {
        // The layer keeps the place the first import gave the artwork.
        outline->originalOffset = target->originalOffset;
        // The fresh outline is still in file coordinates. With a kept offset of (-150, -40), a
        // point read at (150, 40) lands on the origin, just as it did in the first import.
        outline->translate(outline->originalOffset.x, outline->originalOffset.y);
        target->assign(*outline);
        target->normalizeCurves();
        face->updateAutoHandles();
    }
    return 0;
}

// Fills an existing cycle with the layers of a file. Unlike the single layer, the parser works in
// the current scene, because the new profiles themselves become the cycle's entries. The cycle
// member stays the same, so an object that has it as its face needs no change.
int LumiObjectManager::reloadLayerCycle(const char* path, ProfileM* cycle) {
    SceneX* scene = currentScene();
    if (scene == nullptr || cycle == nullptr || path == nullptr) return kLayerNotFound;
    AIParser parser(scene);
    parser.setInputFile(path);
    parser.parse(true, nullptr, false, false);
    if (artwork::firstProfile(parser) == nullptr) {
        alertMessage(kNoUsablePathsMessage);
        return kLayerNotFound;
    }
    // The old list is cleared only once the file has given a profile; after a failed read the
    // cycle is as it was. The checkpoint has to come before the clearing to hold the old list.
    checkpointMember(cycle, true);
    cycle->clearList();
    for (const auto& record : parser.results()) {
        if (!record || record->profile == nullptr) continue;
        cycle->appendProfile(record->profile);
        if (InputProfile2* outline = record->profile->outline()) outline->normalizeCurves();
        record->profile->updateAutoHandles();
    }
    // The cycle's own handles are updated last, when the list is full and the handles of its
    // entries are up to date.
    cycle->updateAutoHandles();
    return 0;
}

// Reads the whole artwork as one outline and makes the resulting profile the object's face. The
// former face is not deleted here: replaceFaceFromIllustrator does that, and it needs the old
// profile to tell whether the face really changed.
int LumiObjectManager::reloadIllustratorOutline(const char* path, ObjectX* object) {
    SceneX* scene = currentScene();
    if (scene == nullptr || object == nullptr || path == nullptr) return kNoProfileRead;
    AIParser parser(scene);
    parser.setInputFile(path);
    parser.parse(false, nullptr, true, false);
    ProfileI* fresh = artwork::firstProfile(parser);
    if (fresh == nullptr) {
        alertMessage(kNoUsablePathsMessage);
        return kNoProfileRead;
    }
    checkpointMember(object, true);
    auto* old = dynamic_cast<ProfileI*>(object->faceProfile());
    // The layer name is carried over because reloadSourceFiles and replaceIllustratorSource use it
    // to tell a layer from a file opened whole. A former face of another kind has none to give, so
    // the name is left empty.
    fresh->setLayer(old != nullptr ? old->layer() : "");
    object->setFace(fresh->name());
    return 0;
}

int LumiObjectManager::createIllustratorObject(bool layers, bool forceCentre, bool newTrack) {
    SceneX* scene = currentScene();
    if (scene == nullptr) return -1;
    // One import, one undo level: the scene as it was before the chooser, kept once the artwork
    // stands in it; a cancelled chooser leaves the history as it was.
    UndoAction level(UndoAction::Level::contentWhenKept, scene);
    // Selection, track target and object count are all taken before the chooser and the import,
    // while the scene is still in its earlier state; the selection is cleared further down.
    checkpointSelection(scene);
    const TrackTarget target = findTrackTarget(true);
    const int firstIndex = scene->objectCount();
    IllustratorImportSwitches switches;
    // Starting values for the chooser. The import reads the switches after the chooser returns.
    switches.byLayers = layers;
    switches.layerCycle = layers;
    std::string path;
    if (!objectCommandServices().chooseIllustratorFile(kSelectIllustratorPrompt, false, switches,
                                                       path))
        return kCancelledByUser;
    // An import that makes nothing gives the selection back: its undo level is not kept, so
    // nothing else could.
    storeSelection();
    scene->clearSelection(true);
    currentObject_ = MemberRef();
    currentStyle_ = MemberRef();
    std::vector<Object*> created;
    const int result = importIllustratorObjects(
        path.c_str(), switches.byLayers, switches.layerCycle, switches.useColors,
        switches.dismantleGroups, 0, switches.centre || forceCentre, created);
    if (result != 0) {
        selectStoredObjects();
        return result;
    }
    refreshPanelsAfterCreation(false, 0);
    // When the track refuses the objects they are deleted again, the newest first, and the former
    // selection comes back. The level is not kept on this path.
    if (attachImported(created, firstIndex, target, newTrack, false) != 0) {
        for (auto it = created.rbegin(); it != created.rend(); ++it)
            deleteSceneMember(*it);
        selectStoredObjects();
        return -1;
    }
    finishObjectCreation(true, true);
    refreshPanelsAfterCreation(false, 0);
    selectionChanged(false);
    // Reached only when import and track placement both succeeded; every earlier return leaves the
    // level unkept.
    level.keep();
    return 0;
}

// Replaces the artwork behind the one selected object. Nothing selected, several selected and an
// object of the wrong kind each have their own return code, while a cancelled chooser returns 0.
// The outcome of the reload is not passed on either; the reload methods show their own message
// when the artwork is unusable.
int LumiObjectManager::replaceIllustratorSource() {
    if (selectedObjectCount() == 0) return kReplaceNothingSelected;
    if (selectedObjectCount() != 1) return kReplaceOneAtATime;
    auto* object = dynamic_cast<ObjectX*>(firstSelectedObject());
    Profile* face = object != nullptr ? object->faceProfile() : nullptr;
    if (face == nullptr) return kReplaceWrongKind;
    IllustratorImportSwitches switches;
    const char* pattern = nullptr;
    if (face->kind() == kProfileM) {
        switches.byLayers = switches.layerCycle = true;
        pattern = kReplaceLayerCyclePrompt;
    } else if (face->kind() == kProfileI) {
        // An outline with a layer name came from a single layer; one without came from a whole
        // file. This decides the prompt and the chooser's starting switch.
        const bool layer = static_cast<ProfileI*>(face)->layer()[0] != 0;
        switches.byLayers = layer;
        pattern = layer ? kReplaceLayerPrompt : kReplaceObjectPrompt;
    } else {
        return kReplaceWrongKind;
    }
    switches.centre = true;
    std::string path;
    const std::string prompt = artwork::formatted(pattern, object->name());
    if (!objectCommandServices().chooseIllustratorFile(prompt.c_str(), true, switches, path))
        return 0;
    // Past the chooser only the path is used, and the kind of face picks the reload.
    if (face->kind() == kProfileM)
        reloadLayerCycle(path.c_str(), static_cast<ProfileM*>(face));
    else
        replaceFaceFromIllustrator(path.c_str());
    return 0;
}

// Swaps the face for a freshly read one under the old name. The current object is preferred, and
// the first selected one stands in when that is not an extruded object.
void LumiObjectManager::replaceFaceFromIllustrator(const char* path) {
    auto* object = dynamic_cast<ObjectX*>(currentObject());
    if (object == nullptr) object = dynamic_cast<ObjectX*>(firstSelectedObject());
    Profile* old = object != nullptr ? object->faceProfile() : nullptr;
    if (old == nullptr) return;
    // A copy is needed, as the profile that owns the name is deleted before the name is used
    // again.
    const std::string kept = old->name();
    if (reloadIllustratorOutline(path, object) != 0) return;
    Profile* fresh = object->faceProfile();
    // Without a new face there is nothing to swap, and deleting the old profile would take away
    // the face still in use.
    if (fresh == nullptr || fresh == old) return;
    // The order matters: deleting the old profile frees its name, the fresh one takes it, and the
    // object is then pointed at that name again, because it was set to the fresh profile's former
    // name.
    deleteSceneMember(old);
    fresh->setName(kept.c_str());
    object->setFace(kept.c_str());
    artwork::updatePanel(kObjectControlsPanel);
    selectionChanged(false);
}

// Takes the geometry of the first mesh object in the scene and ignores further ones. Without a
// mesh object the target is left unchanged and false is returned.
bool LumiObjectManager::replaceMeshFromScene(ObjectP* object, SceneX& scene) {
    if (object == nullptr) return false;
    for (int i = 0; i < scene.objectCount(); ++i) {
        if (auto* source = dynamic_cast<ObjectP*>(scene.object(i))) {
            object->copyGeometryFrom(*source);
            return true;
        }
    }
    return false;
}

int LumiObjectManager::replaceModelSource() {
    SceneX* scene = currentScene();
    if (scene == nullptr || selectedObjectCount() == 0) return kReplaceNothingSelected;
    if (selectedObjectCount() != 1) return kReplaceOneAtATime;
    auto* object = dynamic_cast<ObjectP*>(firstSelectedObject());
    if (object == nullptr) return kReplaceWrongKind;
    // The model is imported into a scene of its own, so whatever else the file holds never enters
    // the current scene. It is freed on return, after the geometry and the name have been taken
    // from it.
    auto temporary = std::make_unique<SceneX>("TempModelScene");
    std::string path;
    int type = 0;
    if (importModelObject(temporary.get(), &path, &type, false) == 0) {
        checkpointMember(object, true);
        scene->clearSelection(true);
        if (replaceMeshFromScene(object, *temporary)) {
            object->setFileType(type);
            object->setFilename(path.c_str());
            // A successful mesh replacement proves that the temporary scene has at least one
            // object, so index 0 exists. It is the scene's first object of any kind, not
            // necessarily the one that gave the mesh.
            object->setOrigName(temporary->object(0)->name());
            scene->addToSelection(object, true, true, false);
        }
    }
    selectionChanged(false);
    return 0;
}

// The reader is chosen by the file type stored on the object, not by the path. The object's
// filename is left alone; the caller sets it once this has succeeded.
bool LumiObjectManager::reimportModelFile(ObjectP* object, const char* path) {
    SceneX temporary("TempModelScene");
    std::string tag;
    std::vector<Object*> read;
    if (readModelFile(object->fileType(), tag, path, temporary.root(), read) != 0 || read.empty())
        return false;
    return replaceMeshFromScene(object, temporary);
}

int LumiObjectManager::reloadSourceFiles() {
    SceneX* scene = currentScene();
    if (scene == nullptr) return -1;
    Object* current = firstSelectedObject();
    auto* currentX = dynamic_cast<ObjectX*>(current);
    // Only the first selected object decides whether the command runs at all. The others are
    // sorted out one by one in the loop, where those without a source file are passed over.
    if (dynamic_cast<ObjectP*>(current) == nullptr &&
        (currentX == nullptr || currentX->faceProfile() == nullptr))
        return -1;
    // The objects are walked by name: a reload may add and remove members.
    std::vector<NameHandle> selected;
    for (int i = 0; i < scene->selectionCount(); ++i)
        if (SceneMember* member = scene->selected(i)) selected.push_back(member->nameHandle());
    int reloaded = 0;
    bool cancelled = false;
    for (const NameHandle& name : selected) {
        Object* object = asObject(static_cast<SceneMember*>(name.target()));
        auto* extruded = dynamic_cast<ObjectX*>(object);
        auto* primitive = dynamic_cast<ObjectP*>(object);
        Profile* face = extruded != nullptr ? extruded->faceProfile() : nullptr;
        ProfileM* cycle =
            face != nullptr && face->kind() == kProfileM ? static_cast<ProfileM*>(face) : nullptr;
        ProfileI* layer =
            face != nullptr && face->kind() == kProfileI ? static_cast<ProfileI*>(face) : nullptr;
        // An outline without a layer name is no layer to reload, so it falls through to the branch
        // that skips the object.
        if (layer != nullptr && layer->layer()[0] == 0) layer = nullptr;
        std::string file;
        if (cycle != nullptr) {
            const FilePath* source = cycle->currentFilename();
            if (source == nullptr) continue;
            file = source->c_str();
        } else if (layer != nullptr) {
            file = layer->filename().c_str();
        } else if (primitive != nullptr && primitive->filename().c_str()[0] != 0) {
            file = primitive->filename().c_str();
        } else {
            // Drawn outlines, a file opened whole and built primitives have nothing to reload.
            continue;
        }
        // The user is asked only when the stored path no longer opens. The prompt shows the bare
        // file name, and the file type offered follows from whether artwork or a model is wanted.
        if (!artwork::canOpen(file)) {
            const bool isArtwork = primitive == nullptr;
            const std::string prompt =
                artwork::formatted(isArtwork ? kLocateIllustratorPrompt : kLocateFilePrompt,
                                   artwork::fileNamePart(file));
            std::string found;
            if (!objectCommandServices().locateFile(
                    prompt.c_str(),
                    isArtwork ? artwork::kIllustratorFileType : artwork::kAllFilesType, found)) {
                // Cancelling skips this object alone; the loop goes on and may ask again for the
                // next one. The flag is kept for the return value.
                cancelled = true;
                continue;
            }
            file = found;
        }
        bool done = false;
        if (cycle != nullptr) {
            cycle->setCurrentFilename(file.c_str());
            done = reloadLayerCycle(file.c_str(), cycle) == 0;
        } else if (layer != nullptr) {
            layer->setFilename(file.c_str());
            // The name is copied first, so the text passed on does not hang on the profile whose
            // outline is being replaced.
            const std::string layerName = layer->layer();
            done = replaceIllustratorLayer(file.c_str(), extruded, layerName.c_str()) == 0;
        } else {
            done = reimportModelFile(primitive, file.c_str());
            // A model's new path is recorded after a successful read, whereas the artwork branches
            // above record theirs before reloading.
            if (done) primitive->setFilename(file.c_str());
        }
        if (done) ++reloaded;
    }
    // Panels are refreshed once for the whole selection, and not at all when nothing was reloaded.
    if (reloaded > 0) {
        artwork::updatePanel(kObjectControlsPanel);
        selectionChanged(false);
    }
    // A cancelled dialog counts as handled: one reloaded object gives 0, a lone object whose
    // dialog was cancelled also gives 0, and a selection with nothing to reload gives -1.
    return reloaded > 0 || cancelled ? 0 : -1;
}
