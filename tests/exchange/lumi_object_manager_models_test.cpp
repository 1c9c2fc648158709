// Model import and export of the object manager over a table of recording readers and writers:
// the type chosen by extension, the messages and result codes, a failed read that must leave the
// scene as it was, the objects an export takes, and the Root's scale on every way out.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "exchange/lumi_object_manager.h"
#include "exchange/models/model_file_io.h"
#include "exchange/models/model_formats.h"
#include "objects/object_p.h"
#include "scene/group.h"
#include "scene/node_transform.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "tests/exchange/object_command_doubles.h"
#include "tests/support/started_program.h"

namespace lumi_object_manager_models_test {

struct Recorder {
    std::vector<std::string> alerts;
    // The reader makes this many objects, then answers readResult.
    int objectsToMake = 2;
    int readResult = 0;
    int writeResult = 0;
    std::vector<std::string> written;
    double rootScaleWhileWriting = 0.0;
    int writerQuality = -1;
    std::string dialogPath;
    bool dialogOk = true;
    std::string warning;  // the reader's word on a file read in part
};

// The unreadable-file message with the type's tag.
std::string formattedTag(const char* tag) {
    char text[512];
    std::snprintf(text, sizeof text, kUnableToImportMessage, tag);
    return text;
}

Recorder& recorder() {
    static Recorder r;
    return r;
}

int fakeReader(const char* /*path*/, DAGNode* parent, DynArray<Object*>& list, double) {
    for (int i = 0; i < recorder().objectsToMake; ++i) {
        auto* object = new ObjectP(parent->scene(), ("Piece" + std::to_string(i)).c_str());
        object->setParentByName(parent->name());
        object->localTransform().setTranslate(1.0, 2.0, 3.0);
        list.append(object);
    }
    if (!recorder().warning.empty()) warnModelFileReadInPart(recorder().warning);
    return recorder().readResult;
}

int fakeWriter(const char* /*path*/, const DynArray<Object*>& list,
               const ModelExportOptions& options) {
    for (int i = 0; i < list.count(); ++i)
        recorder().written.emplace_back(list[i]->name());
    Scene* scene = list[0]->scene();
    recorder().rootScaleWhileWriting = scene->root()->localTransform().scale().x;
    recorder().writerQuality = options.quality;
    return recorder().writeResult;
}

// The models library's table with the OBJ type given a reader and a writer.
const ModelFormat* lookup(int code) {
    static ModelFormat obj = [] {
        ModelFormat format = *modelFormatByCode(kModelObj);
        format.reader = fakeReader;
        format.writer = fakeWriter;
        return format;
    }();
    return code == kModelObj ? &obj : modelFormatByCode(code);
}

class ModelCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        recorder() = Recorder();
        modelImportSettings() = ModelImportSettings();
        modelExportSettings() = ModelExportSettings();
        setAlertMessageHandler(
            [](const char* text, vlWindow*) { recorder().alerts.emplace_back(text); });
        dialogs_.importFile = [](const char*, ModelImportSettings& settings, std::string& path) {
            settings.scale = 0.5;
            path = recorder().dialogPath;
            return recorder().dialogOk;
        };
        scene_ = std::make_unique<SceneX>("models");
        manager_.setSceneSource([this] { return scene_.get(); });
        manager_.setFormatLookup(lookup);
        new Group(scene_.get(), "Track Node");
    }
    void TearDown() override { setAlertMessageHandler(nullptr); }
    ObjectP* tracked(const char* name) {
        auto* object = new ObjectP(scene_.get(), name);
        object->setParentByName("Track Node");
        return object;
    }

    object_command_test::ScriptedModelDialogs dialogs_;
    std::unique_ptr<SceneX> scene_;
    LumiObjectManager manager_;
};

TEST_F(ModelCommandsTest, ImportTypeComesFromTheLowerCasedExtension) {
    struct Case {
        const char* path;
        bool ok;
        int result;
        int type;
        const char* alertHas;
    };
    const Case cases[] = {
        {"/models/MODEL.OBJ", true, 0, kModelObj, nullptr},
        {"/models/scene.v2/model.3ds", true, 0, kModel3ds, nullptr},
        {"/models/logo.fbx", true, 0, kModelFbx, nullptr},
        {"/models/MODEL.OBJX", true, kUnknownImportExtension, -1, "extension: .OBJX\r"},
        {"/models.obj/README", true, kUnknownImportExtension, -1, "extension: \r"},
        {"/models/model.obj", false, kCancelledByUser, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        recorder() = Recorder();
        recorder().dialogPath = c.path;
        recorder().dialogOk = c.ok;
        modelImportSettings() = ModelImportSettings();
        std::string path;
        int type = -1;
        EXPECT_EQ(manager_.chooseModelFile(path, type), c.result);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(modelImportSettings().type, c.result == 0 ? c.type : kModelAll);
        EXPECT_EQ(modelImportSettings().scale, c.ok ? 0.5 : 1.0);
        if (c.alertHas != nullptr) {
            ASSERT_EQ(recorder().alerts.size(), 1u);
            EXPECT_NE(recorder().alerts[0].find(c.alertHas), std::string::npos);
        } else {
            EXPECT_TRUE(recorder().alerts.empty());
        }
    }
}

// A reader that fails part way leaves nothing behind; a readable file without objects and an
// unreadable one get their messages; a good one selects its objects and scales them.
TEST_F(ModelCommandsTest, ImportLeavesTheSceneAsItWasUnlessObjectsWereRead) {
    const int before = scene_->objectCount();
    recorder().readResult = -1;
    std::string tag;
    std::vector<Object*> list;
    EXPECT_EQ(manager_.readModelFile(kModelObj, tag, "bad.obj", scene_->root(), list), -1);
    EXPECT_EQ(tag, "OBJ");
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(scene_->objectCount(), before);
    EXPECT_EQ(scene_->findObject("Piece0"), nullptr);

    EXPECT_EQ(manager_.importModelFile("bad.obj", kModelObj), -1);
    EXPECT_EQ(manager_.importModelFile("scene.fbx", kModelFbx), -1);
    recorder().readResult = 0;
    recorder().objectsToMake = 0;
    EXPECT_EQ(manager_.importModelFile("empty.obj", kModelObj), -1);
    ASSERT_EQ(recorder().alerts.size(), 3u);
    EXPECT_EQ(recorder().alerts[0], formattedTag("OBJ"));
    EXPECT_EQ(recorder().alerts[1], formattedTag("Unknown"));
    EXPECT_EQ(recorder().alerts[2], kNoValidObjectsMessage);
    EXPECT_EQ(scene_->objectCount(), before);

    recorder().objectsToMake = 2;
    modelImportSettings().moveToCenter = false;
    modelImportSettings().scale = 2.0;
    std::vector<Object*> created;
    ASSERT_EQ(manager_.importModelFile("good.obj", kModelObj, &created), 0);
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(scene_->selectionCount(), 2);
    EXPECT_EQ(created[1]->localTransform().scale().y, 2.0);
    EXPECT_EQ(created[1]->localTransform().translate().z, 6.0);
}

// A refused file's message names the file or where it is damaged, not a guess at its format; a
// file read in part says so after its objects arrive; no reader's words reach a later import.
TEST_F(ModelCommandsTest, ImportMessagesSayWhyAFileWasRefusedOrReadInPart) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("ff_model_messages_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(folder);
    const std::string fifo = (folder / "pipe.c4d").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string damaged = (folder / "damaged.c4d").string();
    {
        // A good header, then an object chunk that claims 1000 bytes the file does not hold.
        const unsigned char bytes[] = {'M', 'C', '5',  '0',  0, 0, 0,    16,
                                       'D', 'O', 'K',  '5',  0, 0, 0x14, 0x46,
                                       0,   0,   0x13, 0x9C, 0, 0, 0x03, 0xE8};
        std::ofstream(damaged, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    const struct {
        std::string path;
        int type;
        std::string alert;
    } cases[] = {
        {fifo, kModelC4D,
         "\rThis C4D file was unable to be imported.\r\"" + fifo +
             "\" cannot be read: it is not a regular file."},
        {damaged, kModelC4D,
         "\rThis C4D file was unable to be imported.\r\"" + damaged +
             "\" is damaged or cut short at byte 16: expected a chunk of 1000 bytes, where the "
             "file ends after 0."},
        {(folder / "missing.fac").string(), kModelFact,
         "\rThis FACT file was unable to be imported.\r\"" + (folder / "missing.fac").string() +
             "\" cannot be read: no such file."},
        // The fake reader refuses with nothing to say: the general message, not the last file's.
        {"bad.obj", kModelObj, formattedTag("OBJ")},
    };
    recorder().readResult = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        recorder().alerts.clear();
        EXPECT_EQ(manager_.importModelFile(c.path.c_str(), c.type), -1);
        ASSERT_EQ(recorder().alerts.size(), 1u);
        EXPECT_EQ(recorder().alerts[0], c.alert);
    }
    recorder().readResult = 0;
    recorder().alerts.clear();
    recorder().warning = "Only the first 2 objects were read.";
    EXPECT_EQ(manager_.importModelFile("part.obj", kModelObj), 0);
    ASSERT_EQ(recorder().alerts.size(), 1u);
    EXPECT_EQ(recorder().alerts[0],
              "\rThis OBJ file was imported in part.\rOnly the first 2 objects were read.");
    std::filesystem::remove_all(folder);
}

// With Move Objects to Center on, the new objects are centred before the import scale applies.
TEST_F(ModelCommandsTest, ImportMovesTheNewObjectsToTheCentre) {
    modelImportSettings().scale = 2.0;
    std::vector<Object*> created;
    ASSERT_EQ(manager_.importModelFile("good.obj", kModelObj, &created), 0);
    ASSERT_EQ(created.size(), 2u);
    for (Object* object : created) {
        const Vector3 at = object->localTransform().translate();
        EXPECT_NEAR(at.x, 0.0, 1e-9);
        EXPECT_NEAR(at.y, 0.0, 1e-9);
        EXPECT_NEAR(at.z, 0.0, 1e-9);
        EXPECT_EQ(object->localTransform().scale().x, 2.0);
    }
}

// Only objects under a track's node are exported; the writer sees the Root at the export scale,
// and the Root has its own scale back after success, failure and a type without a writer.
TEST_F(ModelCommandsTest, ExportTakesTrackedObjectsAndRestoresTheRootScale) {
    new ObjectP(scene_.get(), "Outside");
    tracked("Hidden")->setVisible(false);
    tracked("Shown");
    modelExportSettings().scale = 2.0;
    const auto rootScale = [this] { return scene_->root()->localTransform().scale().x; };

    struct Case {
        const char* path;
        int set;
        int writeResult;
        int result;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"/out/all.obj", 0, 0, 0, {"Hidden", "Shown"}},
        {"/out/visible.OBJ", 2, 0, 0, {"Shown"}},
        {"/out/none.obj", 1, 0, kNothingToExport, {}},
        {"/out/broken.obj", 0, -1, -1, {"Hidden", "Shown"}},
        {"/out/scene.fbx", 0, 0, -1, {}},
        {"/out/scene.3ds", 0, 0, -1, {}},
        {"/out/scene.xyz", 0, 0, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        recorder() = Recorder();
        recorder().writeResult = c.writeResult;
        modelExportSettings().set = c.set;
        EXPECT_EQ(manager_.exportModelTo(c.path), c.result);
        EXPECT_EQ(recorder().written, c.written);
        if (!c.written.empty()) {
            EXPECT_EQ(recorder().rootScaleWhileWriting, 2.0);
        }
        EXPECT_EQ(rootScale(), 1.0);
    }
    // A type listed without a writer says so instead of reporting success.
    recorder() = Recorder();
    modelExportSettings().set = 0;
    EXPECT_EQ(manager_.exportModelTo("/out/scene.fbx"), -1);
    ASSERT_EQ(recorder().alerts.size(), 1u);
    EXPECT_NE(recorder().alerts[0].find(".fbx files is not supported"), std::string::npos);

    // Only a camera (no object) selected: nothing to export.
    modelExportSettings().set = 1;
    scene_->select(scene_->root(), true);
    EXPECT_EQ(manager_.exportModelTo("/out/selected.obj"), kNothingToExport);
    // Best exports the Render meshes.
    modelExportSettings().set = 0;
    modelExportSettings().quality = 0;
    EXPECT_EQ(manager_.exportModelTo("/out/best.obj"), 0);
    EXPECT_EQ(recorder().writerQuality, kQualityRender);
}

}  // namespace lumi_object_manager_models_test
