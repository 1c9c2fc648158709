// The timeline's factory presets applied as the Object Animations and Camera Animations menus
// apply them, to a title other than the one they were made on: an "in" preset starts with every
// letter away and ends on the title as set, an "out" preset the other way round; a camera preset
// starts elsewhere and ends on the framing the camera had.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "core/alert_message.h"
#include "core/box3.h"
#include "core/matrix4.h"
#include "exchange/character_objects.h"
#include "exchange/text_block_fonts.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "project/camera_view_manager.h"
#include "scene/camera.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/standard_view.h"
#include "tests/support/scene_files.h"
#include "tests/support/text_scene.h"
#include "tests/text/text_fixture.h"
#include "tests/timeline/timeline_service_doubles.h"
#include "text/character_objects.h"
#include "text/text_block.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"

namespace factory_presets_test {

namespace fs = std::filesystem;

const std::string kPresets = std::string(FF_SUPPORT_DIR) + "/Animator Presets";

std::vector<std::string>& alerts() {
    static std::vector<std::string> shown;
    return shown;
}

// The shipped presets of a kind, by name.
std::vector<std::string> presetsOf(const char* kind) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(kPresets + "/" + kind, ec))
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Where a letter's corners stand in the world: its turn, size and place in eight points.
std::vector<Vector3> worldCorners(ObjectX& letter) {
    Box3 box;
    letter.boundsAtQuality(box, kQualityRender);
    std::vector<Vector3> out;
    for (const Vector3& corner : box.corners())
        out.push_back(Matrix4::transformPoint(letter.worldMatrix(), corner));
    return out;
}

double farthest(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    double most = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const Vector3 d = a[i] - b[i];
        most = std::max(most, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    }
    return most;
}

// A new project's scene with "HELLO 2027" typed as the text window builds it: the letters on
// a track of their own, the only row of the timeline.
struct TitleScene {
    timeline_test::ScriptedUserInterface ui;
    std::unique_ptr<SceneX> scene{buildDefaultScene("Untitled", true)};
    LumiTrackManager manager;
    LumiMultiTrackControl control;
    std::vector<ObjectX*> letters;

    TitleScene() {
        manager.setSceneSource([this] { return scene.get(); });
        manager.setTimelineControl(&control);
        // A new project's camera, at the view menu's "High Right".
        setCameraStandardView(scene->camera(0), standardViewCode(5), true, false, false, false);
        auto* block = new TextBlock(scene.get(), "HELLO 2027 Block");
        block->setOfficialName("HELLO 2027");
        block->setCenterTextBlock(true);
        TextAttr attr;
        attr.Name = "DejaVu Sans";
        for (const char16_t c : std::u16string(u"HELLO 2027"))
            block->insertChar(block->charCount(), static_cast<uint16_t>(c), attr, false);
        text_scene::layoutAfresh(*block, block->maxWidth());
        loadTextBlockFonts(*block);
        CharacterBuildOptions options;
        options.tracks = &manager;
        auto* style = dynamic_cast<ObjectXStyle*>(scene->findObjectStyle("defaultObjXStyle"));
        EXPECT_EQ(buildCharacterObjects(*block, *block, style, options), 0);
        manager.removeUnusedElementGroups();
        manager.removeOrphanTracks(false);
        if (Object* object = scene->findObject(block->officialName(true).c_str()))
            manager.addObjectToItsTrack(object, false);
        manager.updateAnimation(-1, true, 0, true);
        collectCharObjects(*block, letters);
    }
    // Where the main camera stands and where it turns.
    std::vector<Vector3> cameraPlace() {
        const NodeTransform& t = scene->camera(0)->localTransform();
        return {t.translate(), t.rotate()};
    }
    std::vector<std::vector<Vector3>> pose() {
        std::vector<std::vector<Vector3>> out;
        for (ObjectX* letter : letters)
            out.push_back(worldCorners(*letter));
        return out;
    }
    AnimTrack* apply(int row, const std::string& file) {
        control.row(row)->setSelected(true);
        const int result = manager.replaceTrackWithPreset("", "", file);
        EXPECT_EQ(result, 0) << file;
        return result == 0 ? control.row(row)->track() : nullptr;
    }
    void at(double frame) { manager.updateAnimation(frame, true, 0, true); }
};

// A letter's corners within this of where they belong: a tenth of a unit on letters some fifty
// units high.
constexpr double kOnTheTitle = 0.1;
// A letter away from the title has moved, turned or shrunk by at least this much.
constexpr double kAway = 5.0;

class FactoryPresets : public scene_files::WithSceneFiles<> {
  protected:
    void SetUp() override {
        text_scene::registerClassesOnce();
        alerts().clear();
        setAlertMessageHandler([](const char* text, vlWindow*) { alerts().push_back(text); });
    }
    void TearDown() override { setAlertMessageHandler(nullptr); }
    text_fixture::InstalledFonts fonts_{text_fixture::dejaVuFaces()};
};

TEST_F(FactoryPresets, InPresetsEndOnTheTitleAndOutPresetsStartOnIt) {
    const std::vector<std::string> names = presetsOf("Object Animations");
    ASSERT_GE(names.size(), 12u) << "run tools/make_factory_files.sh";
    int in = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TitleScene m;
        ASSERT_EQ(m.letters.size(), 9u);
        const auto still = m.pose();
        const auto framing = m.cameraPlace();
        AnimTrack* track = m.apply(0, kPresets + "/Object Animations/" + name);
        ASSERT_NE(track, nullptr);
        ASSERT_GE(track->segmentCount(), 3);
        const bool out = name.ends_with(" Out") || name.ends_with(" Off");
        in += out ? 0 : 1;
        m.at(track->segmentAt(0)->startFrame());
        const auto first = m.pose();
        m.at(track->segmentAt(track->segmentCount() - 1)->endFrame());
        const auto last = m.pose();
        // The preset's camera is a new project's: the title stays framed as it was.
        EXPECT_LT(farthest(m.cameraPlace(), framing), kOnTheTitle);
        const auto& title = out ? first : last;
        const auto& away = out ? last : first;
        for (size_t i = 0; i < still.size(); ++i) {
            SCOPED_TRACE(m.letters[i]->name());
            EXPECT_LT(farthest(title[i], still[i]), kOnTheTitle);
            // Every letter takes part, not only those the preset's sample title had.
            EXPECT_GT(farthest(away[i], still[i]), kAway);
        }
    }
    EXPECT_GE(in, 6);
    EXPECT_GE(static_cast<int>(names.size()) - in, 6);
    EXPECT_EQ(alerts(), std::vector<std::string>());
}

// An "in" preset laid after an "out" preset brings the letters back to the title, not to where
// the "out" left them.
TEST_F(FactoryPresets, AnInPresetAfterAnOutPresetEndsOnTheTitle) {
    const struct {
        const char* out;
        const char* in;
    } cases[] = {{"Fly Out", "Fly In"}, {"Drop Out", "Drop In"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.out) + ", then " + c.in);
        TitleScene m;
        const auto still = m.pose();
        AnimTrack* track = m.apply(0, kPresets + "/Object Animations/" + c.out);
        ASSERT_NE(track, nullptr);
        const int outEnd = track->segmentAt(track->segmentCount() - 1)->endFrame();
        const int outCount = track->segmentCount();
        m.at(outEnd + 1);
        m.control.row(0)->setSelected(true);
        ASSERT_EQ(m.manager.applyAnimationPreset("", "", kPresets + "/Object Animations/" + c.in),
                  0);
        ASSERT_GT(track->segmentCount(), outCount);
        m.at(track->segmentAt(track->segmentCount() - 1)->endFrame());
        const auto last = m.pose();
        for (size_t i = 0; i < still.size(); ++i) {
            SCOPED_TRACE(m.letters[i]->name());
            EXPECT_LT(farthest(last[i], still[i]), kOnTheTitle);
        }
    }
    EXPECT_EQ(alerts(), std::vector<std::string>());
}

TEST_F(FactoryPresets, CameraPresetsEndOnTheFramingTheyStartedFrom) {
    const std::vector<std::string> names = presetsOf("Camera Animations");
    ASSERT_GE(names.size(), 4u) << "run tools/make_factory_files.sh";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TitleScene m;
        const auto framing = m.cameraPlace();
        std::vector<SceneMember*> none;
        ASSERT_NE(m.manager.newTrack("Camera Track", none, AnimTrack::kCameraTrack, true, true,
                                     false, false, -1),
                  nullptr);
        int row = 0;
        for (int i = 0; i < m.control.rowCount(); ++i) {
            m.control.row(i)->setSelected(false);
            if (m.control.row(i)->track()->trackType() == AnimTrack::kCameraTrack) row = i;
        }
        AnimTrack* track = m.apply(row, kPresets + "/Camera Animations/" + name);
        ASSERT_NE(track, nullptr);
        ASSERT_EQ(track->trackType(), AnimTrack::kCameraTrack);
        m.at(track->segmentAt(0)->startFrame());
        EXPECT_GT(farthest(m.cameraPlace(), framing), kAway);
        m.at(track->segmentAt(track->segmentCount() - 1)->endFrame());
        EXPECT_LT(farthest(m.cameraPlace(), framing), kOnTheTitle);
    }
    EXPECT_EQ(alerts(), std::vector<std::string>());
}

}  // namespace factory_presets_test
