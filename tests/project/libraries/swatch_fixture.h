#pragma once

// A temporary home with a libraries folder, a scene manager with a project scene and a light-bin
// scene, empty bins and recorded alerts: what the swatch records and their loaders work in.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/alert_message.h"
#include "core/command_io.h"
#include "project/libraries/style_managers.h"
#include "project/libraries/swatch_library_loaders.h"
#include "project/libraries/swatch_map_repair.h"
#include "project/lumi_scene_manager.h"
#include "scene/scene_x.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"

namespace ff_test {

// The bins' questions answered by the test.
class ScriptedSwatchQuestions : public SwatchQuestions {
  public:
    using Answer = std::function<int(const char* text, const char* first, const char* second,
                                     const char* third)>;
    int ask(const char* text, const char* first, const char* second, const char* third) override {
        return answer(text, first, second, third);
    }
    Answer answer;
};

// A temporary home holding an empty swatches folder, with alerts recorded.
class SwatchHomeTest : public TempHomeTest {
  protected:
    // Until the test ends the bins' questions go to answer.
    void answerSwatchQuestions(ScriptedSwatchQuestions::Answer answer) {
        questions_.answer = std::move(answer);
        setSwatchQuestions(&questions_);
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        started_program::start();
        alerts().clear();
        setAlertMessageHandler(recordAlert);
        const std::string any = libraryFilePath(kSwatchesFolder, nullptr, "x");
        ASSERT_FALSE(any.empty());
        std::filesystem::create_directories(any.substr(0, any.find_last_of('/')));
    }
    void TearDown() override {
        setSwatchQuestions(nullptr);
        setAlertMessageHandler(nullptr);
        TempHomeTest::TearDown();
    }

  private:
    ScriptedSwatchQuestions questions_;
};

class SwatchFixture : public SwatchHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SwatchHomeTest::SetUp());
        manager_ = std::make_unique<LumiSceneManager>();
        manager_->setScene(new SceneX("Project"));
        manager_->setLightBinScene(new SceneX(kLightBinSceneName));
        previous_ = sceneManager();
        setSceneManager(manager_.get());
        emptyBins();
    }
    void TearDown() override {
        // The bins' records name members of the scenes that go below.
        emptyBins();
        setSceneManager(previous_);
        manager_.reset();
        SwatchHomeTest::TearDown();
    }
    static void emptyBins() {
        const StyleManagers& m = styleManagers();
        m.objectStyles->list().deleteAll();
        m.materials->list().deleteAll();
        m.lights->list().deleteAll();
        m.lightingStyles->list().deleteAll();
    }
    SceneX& project() { return *manager_->scene(); }
    SceneX& lightBin() { return *manager_->lightBinScene(); }
    static std::string folderOf(const SwatchKind& kind) {
        return libraryFilePath(kSwatchesFolder, kind.subFolder, "");
    }
    static std::string swatchPath(const SwatchKind& kind, const std::string& name) {
        return folderOf(kind) + name + kind.extension;
    }
    // The record's lines as a swatch file at path: the write's result.
    static int save(const std::string& path, CommandEnabler& record) {
        std::string reason;
        return saveLibraryFile(
            path, nullptr, [&record](CommandIO* io) { return record.writeCommands(io); }, reason);
    }

    std::unique_ptr<LumiSceneManager> manager_;
    LumiSceneManager* previous_ = nullptr;
};

}  // namespace ff_test
