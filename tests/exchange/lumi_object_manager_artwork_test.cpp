// Illustrator and model objects: artwork imported as objects with each switch, the reloads of an
// object's artwork, the commands that replace the file behind the selected object, and the
// reload of every selected object from its file with the question for files that moved.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "exchange/illustrator_import_switches.h"
#include "exchange/lumi_object_manager.h"
#include "exchange/models/model_formats.h"
#include "geometry/input_profile2.h"
#include "materials/material_x.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "objects/profile_m.h"
#include "scene/default_scene.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "tests/exchange/object_command_doubles.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "timeline/track_manager.h"

namespace lumi_object_manager_artwork_test {

const std::string kArtwork = std::string(FF_TEST_DATA_DIR) + "/illustrator/artwork.ai";

// A closed square path from (x, y), 100 on a side, ended by the paint operator.
std::string square(int x, int y, const char* paint) {
    const std::string X = std::to_string(x);
    const std::string Y = std::to_string(y);
    const std::string X2 = std::to_string(x + 100);
    const std::string Y2 = std::to_string(y + 100);
    return X + " " + Y + " m\n" + X2 + " " + Y + " L\n" + X2 + " " + Y2 + " L\n" + X + " " + Y2 +
           " L\n" + paint + "\n";
}

struct Answers {
    std::vector<std::string> alerts;
    std::vector<std::string> prompts;
    std::vector<bool> replaceModes;
    IllustratorImportSwitches openedWith;
    IllustratorImportSwitches answer;
    std::string chosen;
    bool ok = true;
    std::vector<int> locateTypes;
    std::string located;
    std::string modelPath;
};

Answers& answers() {
    static Answers a;
    return a;
}

// A reader of the OBJ type that makes one object of a mesh as large as the path's length.
int meshReader(const char* path, DAGNode* parent, DynArray<Object*>& list, double) {
    PackedObjDB mesh;
    const double size = static_cast<double>(std::string(path).size());
    mesh.addPackedVertex(0, 0, 0, 0, 0, 0, 0, 1);
    mesh.addPackedVertex(static_cast<float>(size), 0, 0, 0, 0, 0, 0, 1);
    mesh.addPackedVertex(0, static_cast<float>(size), 0, 0, 0, 0, 0, 1);
    const int corners[3] = {0, 1, 2};
    mesh.appendPolygon(3, corners, 0, 0, 0);
    auto* scene = dynamic_cast<SceneX*>(parent->scene());
    const std::string name = freeMemberName(scene, "Imported Piece");
    auto* object = ObjectP::fromPackedGeometry(scene, name.c_str(), mesh);
    object->setParentByName(parent->name());
    list.append(object);
    return 0;
}

const ModelFormat* lookup(int code) {
    static ModelFormat obj = [] {
        ModelFormat format = *modelFormatByCode(kModelObj);
        format.reader = meshReader;
        return format;
    }();
    static ModelFormat vlo = [] {
        ModelFormat format = *modelFormatByCode(kModelVlo);
        format.reader = meshReader;
        return format;
    }();
    if (code == kModelVlo) return &vlo;
    return code == kModelObj ? &obj : modelFormatByCode(code);
}

class ArtworkObjectsTest : public ff_test::TempFolderTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ff_test::TempFolderTest::SetUp());
        started_program::start();
        answers() = Answers();
        setAlertMessageHandler(
            [](const char* text, vlWindow*) { answers().alerts.emplace_back(text); });
        windows_.illustratorFile = [](const char* prompt, bool replace,
                                      IllustratorImportSwitches& switches, std::string& path) {
            answers().prompts.emplace_back(prompt);
            answers().replaceModes.push_back(replace);
            answers().openedWith = switches;
            if (!replace) switches = answers().answer;
            path = answers().chosen;
            return answers().ok;
        };
        windows_.locate = [](const char* prompt, int type, std::string& path) {
            answers().prompts.emplace_back(prompt);
            answers().locateTypes.push_back(type);
            path = answers().located;
            return !path.empty();
        };
        dialogs_.importFile = [](const char*, ModelImportSettings&, std::string& path) {
            path = answers().modelPath;
            return !path.empty();
        };
        modelImportSettings() = ModelImportSettings();
        scene_.reset(buildDefaultScene("Untitled", true));
        manager_.setSceneSource([this] { return scene_.get(); });
        manager_.setFormatLookup(lookup);
    }
    void TearDown() override {
        setAlertMessageHandler(nullptr);
        scene_.reset();
        ff_test::TempFolderTest::TearDown();
    }
    std::string artwork(const std::string& name, const std::string& lines) {
        const std::string file = path(name);
        put(file, "%!PS-Adobe-3.0\n%%BeginSetup\n%%EndSetup\n" + lines);
        return file;
    }
    std::vector<std::string> names(const std::vector<Object*>& objects) {
        std::vector<std::string> out;
        for (Object* object : objects)
            out.emplace_back(object->name());
        return out;
    }
    ObjectX* extruded(Object* object) { return dynamic_cast<ObjectX*>(object); }
    std::string materialOfPart(ObjectX* object, int part) {
        PartMaterialStack* stack = object->style()->materialStackForPart(part, true);
        return stack != nullptr ? stack->materialName(0) : "";
    }

    // The largest x of the object's custom mesh.
    static double widthOf(ObjectP* object) {
        const PackedObjDB& mesh = object->customGeometryPort().mesh();
        double most = 0.0;
        for (int i = 0; i < mesh.vertexCount(); ++i)
            most = std::max(most, mesh.vertex(i).x);
        return most;
    }
    int memberTotal() {
        int total = 0;
        for (int list = 0; list < SceneX::kListCount; ++list)
            total += scene_->memberList(list).count();
        return total;
    }

    object_command_test::ScriptedObjectCommands windows_;
    object_command_test::ScriptedModelDialogs dialogs_;
    std::unique_ptr<SceneX> scene_;
    LumiObjectManager manager_;
};

// Each top-level group becomes an object of its name with a style of its own, the whole artwork
// centred on the origin (each outline remembering the shift), and every object selected; a group
// of stroked lines only gives no outline and is left out with its profile.
TEST_F(ArtworkObjectsTest, GroupsBecomeCentredSelectedObjectsWithStylesOfTheirOwn) {
    const int profilesBefore = scene_->profileCount();
    std::vector<Object*> created;
    ASSERT_EQ(manager_.importIllustratorObjects(kArtwork.c_str(), false, false, false, false, 0,
                                                true, created),
              0);
    const std::vector<std::string> expected = {"Illustrator Object 1", "Illustrator Object 2",
                                               "Illustrator Object 3", "Illustrator Object 4"};
    EXPECT_EQ(names(created), expected);
    EXPECT_EQ(scene_->selectionCount(), 4);
    EXPECT_EQ(scene_->profileCount(), profilesBefore + 4);
    Box3 all;
    for (Object* object : created) {
        ObjectX* x = extruded(object);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(std::string(x->style()->name()), std::string(x->name()) + "-style");
        const Vector2 offset = x->faceProfile()->outline()->originalOffset;
        // The drawing spans 10..290 on both axes.
        EXPECT_DOUBLE_EQ(offset.x, -150.0);
        EXPECT_DOUBLE_EQ(offset.y, -150.0);
        ProfileBounds b;
        x->faceProfile()->bounds(b);
        all.xMin = std::min(all.xMin, b.minX);
        all.xMax = std::max(all.xMax, b.maxX);
    }
    EXPECT_NEAR(all.xMin + all.xMax, 0.0, 1.0);
    EXPECT_TRUE(answers().alerts.empty());
}

// Open as Layer Cycle: one object whose face is a "Layer Cycle " profile listing every layer.
TEST_F(ArtworkObjectsTest, LayerCycleMakesOneObjectSteppingThroughTheLayers) {
    std::vector<Object*> created;
    ASSERT_EQ(manager_.importIllustratorObjects(kArtwork.c_str(), true, true, false, false, 0, true,
                                                created),
              0);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(std::string(created[0]->name()), "Front");
    auto* cycle = dynamic_cast<ProfileM*>(extruded(created[0])->faceProfile());
    ASSERT_NE(cycle, nullptr);
    EXPECT_STREQ(cycle->name(), "Layer Cycle ");
    ASSERT_EQ(cycle->listCount(), 2);
    EXPECT_STREQ(dynamic_cast<ProfileI*>(cycle->profileNameAt(0))->layer(), "Front");
    EXPECT_STREQ(dynamic_cast<ProfileI*>(cycle->profileNameAt(1))->layer(), "Back");
}

// Use Illustrator Colors: equal fills share one material, a group without a fill of its own
// takes the last fill met, and a stroked-only path loses its caps and wears its stroke colour on
// the whole perimeter.
TEST_F(ArtworkObjectsTest, ColoursBecomeSharedMaterials) {
    const std::string file = artwork(
        "colours.ai", "0 0 0 1 k\n" + square(0, 0, "f") + "0 0 0 1 k\n" + square(200, 0, "f") +
                          square(400, 0, "f") + "0 1 0 0 K\n" + square(600, 0, "s"));
    std::vector<Object*> created;
    ASSERT_EQ(manager_.importIllustratorObjects(file.c_str(), false, false, true, false, 0, false,
                                                created),
              0);
    ASSERT_EQ(created.size(), 4u);
    const std::string fill = materialOfPart(extruded(created[0]), 0);
    EXPECT_EQ(fill, "AIColor 1");
    EXPECT_EQ(materialOfPart(extruded(created[1]), 0), fill);
    EXPECT_EQ(materialOfPart(extruded(created[2]), 0), fill);
    auto* black = dynamic_cast<MaterialX*>(scene_->findMember("AIColor 1"));
    ASSERT_NE(black, nullptr);

    ObjectXStyle* stroked = extruded(created[3])->style();
    EXPECT_EQ(stroked->partFlags() & (ObjectXStyle::kFrontPart | ObjectXStyle::kBackPart), 0);
    EXPECT_EQ(stroked->partFlags() & ObjectXStyle::kPerimPart, ObjectXStyle::kPerimPart);
    const std::string stroke = materialOfPart(extruded(created[3]), 0);
    EXPECT_EQ(stroke, "AIColor 2");
    const ProfileProperty::Entry* entry = stroked->perimPropertyAt(0);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->intervals.count(), 1);
    EXPECT_EQ(entry->intervals[0].material, 0);
    EXPECT_EQ(entry->intervals[0].end, 1.0);
}

// A group named like a member gets a free variant of the name before its object is made.
TEST_F(ArtworkObjectsTest, TakenNamesAreMadeUnique) {
    auto* taken = new ProfileI(scene_.get(), "Illustrator Object 1");
    std::vector<Object*> created;
    ASSERT_EQ(manager_.importIllustratorObjects(kArtwork.c_str(), false, false, false, false, 0,
                                                false, created),
              0);
    ASSERT_EQ(created.size(), 4u);
    EXPECT_EQ(scene_->findMember("Illustrator Object 1"), taken);
    for (size_t i = 0; i < created.size(); ++i) {
        EXPECT_EQ(std::string(created[i]->name()).rfind("Illustrator Object ", 0), 0u);
        for (size_t k = 0; k < i; ++k)
            EXPECT_STRNE(created[i]->name(), created[k]->name());
    }
}

// A layer name at the longest a member name may be: its object, and the style whose name it
// would overflow, still get names of their own in every import of the file.
TEST_F(ArtworkObjectsTest, LongLayerNamesStillGiveUniqueObjectsAndStyles) {
    const std::string layer(Scene::kNameBufferSize - 1, 'L');
    const std::string file =
        artwork("long.ai", "%AI5_BeginLayer\n(" + layer + ") Ln\n" + square(0, 0, "f") + "LB\n");
    std::vector<std::string> objects;
    std::vector<std::string> styles;
    for (int round = 0; round < 2; ++round) {
        std::vector<Object*> created;
        ASSERT_EQ(manager_.importIllustratorObjects(file.c_str(), true, false, false, false, 0,
                                                    true, created),
                  0);
        ASSERT_EQ(created.size(), 1u);
        objects.emplace_back(created[0]->name());
        styles.emplace_back(extruded(created[0])->style()->name());
    }
    EXPECT_NE(objects[0], objects[1]);
    EXPECT_NE(styles[0], styles[1]);
    for (const std::string& name : styles)
        EXPECT_LT(name.size(), static_cast<size_t>(Scene::kNameBufferSize));
}

// Files that give no usable path: the message, -1 and nothing left in the scene.
TEST_F(ArtworkObjectsTest, FilesWithoutUsablePathsLeaveNothingBehind) {
    const std::string cases[] = {
        path("missing.ai"),
        artwork("empty.ai", ""),
        artwork("lines.ai", "0 0 m\n100 100 L\nS\n"),
    };
    for (const std::string& file : cases) {
        SCOPED_TRACE(file);
        answers().alerts.clear();
        const int members = memberTotal();
        std::vector<Object*> created;
        EXPECT_EQ(manager_.importIllustratorObjects(file.c_str(), false, false, false, false, 0,
                                                    true, created),
                  -1);
        EXPECT_TRUE(created.empty());
        EXPECT_EQ(memberTotal(), members);
        ASSERT_EQ(answers().alerts.size(), 1u);
        EXPECT_EQ(answers().alerts[0], kNoUsablePathsMessage);
    }
}

// The reloads of a file without usable paths: their codes and the message, the object and the
// cycle as they were.
TEST_F(ArtworkObjectsTest, ReloadsOfFilesWithoutPathsChangeNothing) {
    std::vector<Object*> cycle;
    ASSERT_EQ(manager_.importIllustratorObjects(kArtwork.c_str(), true, true, false, false, 0, true,
                                                cycle),
              0);
    ObjectX* object = extruded(cycle[0]);
    auto* profiles = dynamic_cast<ProfileM*>(object->faceProfile());
    const std::string empty = artwork("empty.ai", "");
    answers().alerts.clear();
    EXPECT_EQ(manager_.reloadLayerCycle(empty.c_str(), profiles), kLayerNotFound);
    EXPECT_EQ(profiles->listCount(), 2);
    EXPECT_EQ(manager_.reloadIllustratorOutline(empty.c_str(), object), kNoProfileRead);
    EXPECT_EQ(object->faceProfile(), profiles);
    EXPECT_EQ(manager_.replaceIllustratorLayer(empty.c_str(), object, "Front"), kLayerNotFound);
    const std::vector<std::string> expected = {kNoUsablePathsMessage, kNoUsablePathsMessage,
                                               kLayerUnavailableMessage};
    EXPECT_EQ(answers().alerts, expected);
}

// The command: Cancel changes nothing; otherwise the dialog opens with both layer switches as
// asked and the objects the switches give are made and selected.
TEST_F(ArtworkObjectsTest, CreateIllustratorObjectRunsTheDialogAndTheImport) {
    const int objects = scene_->objectCount();
    answers().ok = false;
    EXPECT_EQ(manager_.createIllustratorObject(true, false, false), kCancelledByUser);
    EXPECT_EQ(scene_->objectCount(), objects);
    EXPECT_TRUE(answers().openedWith.byLayers);
    EXPECT_TRUE(answers().openedWith.layerCycle);
    EXPECT_FALSE(answers().openedWith.useColors);
    EXPECT_TRUE(answers().openedWith.centre);
    EXPECT_EQ(answers().prompts[0], kSelectIllustratorPrompt);

    answers().ok = true;
    answers().chosen = kArtwork;
    answers().answer.byLayers = true;
    EXPECT_EQ(manager_.createIllustratorObject(false, false, false), 0);
    EXPECT_FALSE(answers().openedWith.byLayers);
    EXPECT_EQ(scene_->objectCount(), objects + 2);
    EXPECT_EQ(scene_->selectionCount(), 2);
    EXPECT_NE(scene_->findObject("Front"), nullptr);
    EXPECT_NE(scene_->findObject("Back"), nullptr);
}

// The prompt names the kind of the one selected object; two selected objects, or an object
// without artwork, do nothing.
TEST_F(ArtworkObjectsTest, ReplacePromptsNameTheKindOfObject) {
    std::vector<Object*> cycle;
    manager_.importIllustratorObjects(kArtwork.c_str(), true, true, false, false, 0, true, cycle);
    std::vector<Object*> layers;
    manager_.importIllustratorObjects(kArtwork.c_str(), true, false, false, false, 0, true, layers);
    std::vector<Object*> plain;
    manager_.importIllustratorObjects(kArtwork.c_str(), false, false, false, false, 0, true, plain);
    struct Case {
        Object* object;
        const char* prompt;
    };
    const Case cases[] = {
        {cycle[0], "\rSelect a new Illustrator file to Replace the Layer Cycling 0bject: Front"},
        {layers[1], "\rSelect a new Illustrator file to Replace the Layer Object: Back"},
        {plain[0], "\rSelect a new Illustrator file to Replace the Object: Illustrator Object 1"},
    };
    answers().ok = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        answers().prompts.clear();
        scene_->clearSelection(true);
        scene_->select(c.object, true);
        manager_.replaceIllustratorSource();
        ASSERT_EQ(answers().prompts.size(), 1u);
        EXPECT_EQ(answers().prompts[0], c.prompt);
        EXPECT_TRUE(answers().replaceModes.back());
    }
    // The longest object name is named whole, whatever the prompt's length.
    const std::string longName(Scene::kNameBufferSize - 1, 'n');
    plain[2]->setName(longName.c_str());
    answers().prompts.clear();
    scene_->clearSelection(true);
    scene_->select(plain[2], true);
    manager_.replaceIllustratorSource();
    ASSERT_EQ(answers().prompts.size(), 1u);
    EXPECT_EQ(answers().prompts[0], std::string(kReplaceObjectPrompt, 54) + longName);

    answers().prompts.clear();
    scene_->select(plain[0], true);
    scene_->toggleSelect(plain[1], true, false);
    manager_.replaceIllustratorSource();
    EXPECT_TRUE(answers().prompts.empty());
}

// Replacing the file behind an Illustrator object: the whole file becomes the face under the old
// face's name, with one profile fewer than a face added and kept would leave.
TEST_F(ArtworkObjectsTest, ReplacedFileBecomesTheFaceUnderItsOldName) {
    std::vector<Object*> plain;
    manager_.importIllustratorObjects(kArtwork.c_str(), false, false, false, false, 0, true, plain);
    ObjectX* object = extruded(plain[0]);
    const std::string faceName = object->faceProfile()->name();
    const int profiles = scene_->profileCount();
    scene_->clearSelection(true);
    scene_->select(object, true);
    manager_.selectionChanged(true);
    answers().chosen = artwork("other.ai", square(0, 0, "f") + square(200, 0, "f"));
    manager_.replaceIllustratorSource();
    EXPECT_EQ(std::string(object->faceProfile()->name()), faceName);
    EXPECT_EQ(object->faceProfile()->outline()->shapes.count(), 2);
    EXPECT_EQ(scene_->profileCount(), profiles);
}

// A layer that was renamed in the file: the message, 205 and the object unchanged; a layer
// that is there replaces the face's outline at the place of the first import.
TEST_F(ArtworkObjectsTest, ReplacingALayerFindsItByName) {
    std::vector<Object*> layers;
    manager_.importIllustratorObjects(kArtwork.c_str(), true, false, false, false, 0, true, layers);
    ObjectX* front = extruded(layers[0]);
    const InputProfile2 before = *front->faceProfile()->outline();
    const std::string renamed =
        artwork("renamed.ai", "%AI5_BeginLayer\n(Other) Ln\n" + square(0, 0, "f") + "LB\n");
    EXPECT_EQ(manager_.replaceIllustratorLayer(renamed.c_str(), front, "Front"), kLayerNotFound);
    ASSERT_EQ(answers().alerts.size(), 1u);
    EXPECT_EQ(answers().alerts[0], kLayerUnavailableMessage);
    EXPECT_EQ(front->faceProfile()->outline()->shapes.count(), before.shapes.count());

    const std::string kept =
        artwork("kept.ai", "%AI5_BeginLayer\n(Front) Ln\n" + square(0, 0, "f") + "LB\n");
    EXPECT_EQ(manager_.replaceIllustratorLayer(kept.c_str(), front, "Front"), 0);
    InputProfile2* outline = front->faceProfile()->outline();
    EXPECT_EQ(outline->shapes.count(), 1);
    EXPECT_EQ(outline->originalOffset.x, before.originalOffset.x);
}

// Reloading: a layer object whose file moved asks for it by its name; Skip keeps the old data,
// a file found is read and becomes the profile's file.
TEST_F(ArtworkObjectsTest, ReloadAsksForFilesThatMoved) {
    const std::string first =
        artwork("moved.ai",
                "%AI5_BeginLayer\n(Front) Ln\n" + square(0, 0, "f") + square(200, 0, "f") + "LB\n");
    std::vector<Object*> layers;
    ASSERT_EQ(manager_.importIllustratorObjects(first.c_str(), true, false, false, false, 0, true,
                                                layers),
              0);
    ObjectX* front = extruded(layers[0]);
    std::filesystem::remove(first);
    scene_->clearSelection(true);
    scene_->select(front, true);

    manager_.reloadSourceFiles();
    ASSERT_EQ(answers().prompts.size(), 1u);
    EXPECT_EQ(answers().prompts[0], "\rPlease locate Adobe Illustrator file: moved.ai");
    EXPECT_EQ(answers().locateTypes[0], 14);
    EXPECT_EQ(front->faceProfile()->outline()->shapes.count(), 2);

    answers().located =
        artwork("found.ai", "%AI5_BeginLayer\n(Front) Ln\n" + square(0, 0, "f") + "LB\n");
    manager_.reloadSourceFiles();
    EXPECT_EQ(front->faceProfile()->outline()->shapes.count(), 1);
    EXPECT_STREQ(dynamic_cast<ProfileI*>(front->faceProfile())->filename().c_str(),
                 answers().located.c_str());
}

// A model read into a scene of its own leaves the current scene alone; into the current scene
// the objects take the file type, and a program object file stores none.
TEST_F(ArtworkObjectsTest, ModelImportIntoAScratchSceneOrTheCurrentOne) {
    SceneX scratch("scratch");
    const int objects = scene_->objectCount();
    answers().modelPath = "/models/piece.obj";
    std::string path;
    int type = -1;
    ASSERT_EQ(manager_.importModelObject(&scratch, &path, &type, false), 0);
    EXPECT_EQ(path, "/models/piece.obj");
    EXPECT_EQ(type, kModelObj);
    EXPECT_EQ(scratch.objectCount(), 1);
    EXPECT_EQ(scene_->objectCount(), objects);

    ASSERT_EQ(manager_.importModelObject(nullptr, nullptr, nullptr, false), 0);
    auto* imported = dynamic_cast<ObjectP*>(scene_->findObject("Imported Piece"));
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->fileType(), kModelObj);
    EXPECT_EQ(scene_->selectionCount(), 1);

    answers().modelPath.clear();
    EXPECT_EQ(manager_.importModelObject(nullptr, nullptr, nullptr, false), kCancelledByUser);

    // The program's own object files keep the type a new object has.
    auto* fresh = new ObjectP(scene_.get(), "Fresh");
    const int freshType = fresh->fileType();
    deleteSceneMember(fresh);
    answers().modelPath = "/models/piece.vlo";
    ASSERT_EQ(manager_.importModelObject(nullptr, nullptr, &type, false), 0);
    EXPECT_EQ(type, kModelVlo);
    auto* own = dynamic_cast<ObjectP*>(scene_->firstSelected());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->fileType(), freshType);
}

// With a track manager the imported objects go on one new track, or one track each while Shift
// is held.
TEST_F(ArtworkObjectsTest, ImportedObjectsGoOnNewTracks) {
    LumiTrackManager tracks;
    tracks.setSceneSource([this] { return scene_.get(); });
    manager_.setTrackManager(&tracks);
    for (bool shift : {false, true}) {
        SCOPED_TRACE(shift);
        windows_.shift = [shift] { return shift; };
        const size_t before = tracks.sceneTracks().size();
        answers().chosen = kArtwork;
        ASSERT_EQ(manager_.createIllustratorObject(false, false, false), 0);
        EXPECT_EQ(tracks.sceneTracks().size(), before + (shift ? 4u : 1u));
        for (int i = 0; i < scene_->selectionCount(); ++i) {
            EXPECT_NE(tracks.trackOfObject(asObject(scene_->selected(i))), nullptr);
        }
    }
    windows_.shift = nullptr;
    manager_.setTrackManager(nullptr);
}

// A layer-cycle object whose file moved: the file found takes the current layer's place and the
// cycle lists the found file's layers.
TEST_F(ArtworkObjectsTest, ReloadRefillsALayerCycleFromTheFileFound) {
    auto layers = [this](const std::string& name, const std::vector<std::string>& names) {
        std::string lines;
        for (size_t i = 0; i < names.size(); ++i)
            lines += "%AI5_BeginLayer\n(" + names[i] + ") Ln\n" +
                     square(static_cast<int>(i) * 200, 0, "f") + "LB\n";
        return artwork(name, lines);
    };
    const std::string first = layers("cycle.ai", {"One", "Two"});
    std::vector<Object*> created;
    ASSERT_EQ(manager_.importIllustratorObjects(first.c_str(), true, true, false, false, 0, true,
                                                created),
              0);
    auto* cycle = dynamic_cast<ProfileM*>(extruded(created[0])->faceProfile());
    ASSERT_NE(cycle, nullptr);
    ASSERT_EQ(cycle->listCount(), 2);
    std::filesystem::remove(first);
    answers().located = layers("found.ai", {"A", "B", "C"});
    scene_->clearSelection(true);
    scene_->select(created[0], true);
    manager_.reloadSourceFiles();
    ASSERT_EQ(answers().prompts.size(), 1u);
    EXPECT_EQ(answers().prompts[0], "\rPlease locate Adobe Illustrator file: cycle.ai");
    EXPECT_EQ(cycle->listCount(), 3);
    EXPECT_STREQ(dynamic_cast<ProfileI*>(cycle->profileNameAt(2))->layer(), "C");
}

// A model whose file moved is asked for by its file name among all files; the file found gives
// the mesh and becomes the object's file.
TEST_F(ArtworkObjectsTest, ReloadAsksForAMovedModel) {
    auto* object = new ObjectP(scene_.get(), "Model");
    object->setFileType(kModelObj);
    object->setFilename(path("gone/model.obj").c_str());
    scene_->select(object, true);
    answers().located = path("found.obj");
    put(answers().located, "v 0 0 0\n");
    manager_.reloadSourceFiles();
    ASSERT_EQ(answers().prompts.size(), 1u);
    EXPECT_EQ(answers().prompts[0], "\rPlease locate the file: model.obj");
    EXPECT_EQ(answers().locateTypes[0], 34);
    EXPECT_EQ(widthOf(object), static_cast<double>(answers().located.size()));
    EXPECT_STREQ(object->filename().c_str(), answers().located.c_str());
}

// Replacing the model of a primitive keeps the member and changes its mesh, file, type and
// original name; with two objects selected nothing happens.
TEST_F(ArtworkObjectsTest, ReplaceModelKeepsThePrimitive) {
    answers().modelPath = "/m/a.obj";
    ASSERT_EQ(manager_.importModelObject(nullptr, nullptr, nullptr, false), 0);
    auto* object = dynamic_cast<ObjectP*>(scene_->findObject("Imported Piece"));
    ASSERT_NE(object, nullptr);
    object->setName("Kept");
    scene_->clearSelection(true);
    scene_->select(object, true);
    answers().modelPath = "/models/a/much/longer/path.obj";
    manager_.replaceModelSource();
    EXPECT_EQ(scene_->findObject("Kept"), object);
    EXPECT_STREQ(object->filename().c_str(), "/models/a/much/longer/path.obj");
    EXPECT_EQ(object->fileType(), kModelObj);
    EXPECT_STREQ(object->origName(), "Imported Piece");
    EXPECT_EQ(widthOf(object), 30.0);

    auto* other = new ObjectP(scene_.get(), "Other");
    scene_->toggleSelect(other, true, false);
    answers().modelPath = "/x.obj";
    manager_.replaceModelSource();
    EXPECT_EQ(widthOf(object), 30.0);
    EXPECT_STREQ(object->filename().c_str(), "/models/a/much/longer/path.obj");
}

}  // namespace lumi_object_manager_artwork_test
