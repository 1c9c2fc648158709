// Track presets on a fractured title, with the program's own object manager cutting the letters:
// an applied preset gives the track the fragmentation of its own first segment (the delivered
// presets have none, so the letters are whole again, at every frame), an appended one keeps the
// track's, and past the last segment the pieces stay as the animation left them. One undo gives
// the pieces back.

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "core/alert_message.h"
#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "exchange/character_objects.h"
#include "exchange/lumi_object_manager.h"
#include "exchange/text_block_fonts.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "tests/support/scene_files.h"
#include "tests/support/text_scene.h"
#include "tests/text/text_fixture.h"
#include "tests/timeline/timeline_service_doubles.h"
#include "text/character_objects.h"
#include "text/text_block.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"

namespace preset_fragments_test {

// A delivered preset: a pose on the title, the letters flying apart, a pose with them away.
const std::string kScatterOut =
    std::string(FF_SUPPORT_DIR) + "/Animator Presets/Object Animations/Scatter Out";

// "HI" set as the text window builds it, on a track of its own that holds one pose of 300
// frames, with the program's object manager cutting on the scene.
struct FracturedTitle {
    timeline_test::ScriptedUserInterface ui;
    std::unique_ptr<SceneX> scene{buildDefaultScene("Untitled", true)};
    LumiTrackManager manager;
    LumiMultiTrackControl control;
    LumiObjectManager objects;
    LumiObjectManager* keptObjects = objectManager();
    // By name: an undo makes the scene's objects afresh.
    std::vector<std::string> letterNames;

    FracturedTitle() {
        manager.setSceneSource([this] { return scene.get(); });
        manager.setTimelineControl(&control);
        objects.setSceneSource([this] { return scene.get(); });
        objects.setTrackManager(&manager);
        setObjectManager(&objects);
        setUndoDepth(scene.get(), 8);
        auto* block = new TextBlock(scene.get(), "HI Block");
        block->setOfficialName("HI");
        block->setCenterTextBlock(true);
        TextAttr attr;
        attr.Name = "DejaVu Sans";
        for (const char16_t c : std::u16string(u"HI"))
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
        std::vector<ObjectX*> built;
        collectCharObjects(*block, built);
        for (const ObjectX* letter : built)
            letterNames.emplace_back(letter->name());
        EXPECT_EQ(letterNames.size(), 2u);
        track()->segmentAt(0)->setLength(300);
        // The fragmentation box ticked: every segment cut the same way, the letters in pieces.
        FragmentationParams on = track()->segmentAt(0)->fragmentation();
        on.Enabled = true;
        track()->setFragmentationOfAllSegments(on);
        objects.rebuildFragments(letters(), false);
        control.row(0)->setSelected(true);
    }
    ~FracturedTitle() {
        setObjectManager(keptObjects);
        objects.setSceneSource(nullptr);
        objects.resetSelectionCache();
    }
    AnimTrack* track() { return control.row(0)->track(); }
    std::vector<Object*> letters() {
        std::vector<Object*> out;
        for (const std::string& name : letterNames)
            out.push_back(scene->findObject(name.c_str()));
        return out;
    }
    std::vector<Object*> piecesOf(const Object& letter) const {
        std::vector<Object*> pieces;
        for (int i = 0; i < letter.childCount(false); ++i) {
            auto* child = dynamic_cast<Object*>(letter.child(i));
            if (child != nullptr && child->hasFlag(ObjectFlags::isFragment))
                pieces.push_back(child);
        }
        return pieces;
    }
    // How every letter shows at the frame: "pieces" (the letter hidden, each of its pieces
    // drawn), "whole" (drawn, no pieces), anything else names what is wrong.
    std::string shownAt(double frame) {
        manager.updateAnimation(frame, true, 0, true);
        std::string out;
        for (const Object* letter : letters()) {
            if (letter == nullptr) return "no letter";
            const std::vector<Object*> pieces = piecesOf(*letter);
            bool piecesDrawn = !pieces.empty();
            for (const Object* piece : pieces)
                piecesDrawn = piecesDrawn && piece->isDrawn();
            const char* shown = letter->isDrawn() ? (pieces.empty() ? "whole" : "whole over pieces")
                                : piecesDrawn     ? "pieces"
                                                  : "hidden";
            out += (out.empty() ? "" : " ") + std::string(shown);
        }
        return out;
    }
    // The world places of every letter's pieces at the frame.
    std::vector<Vector3> piecePlacesAt(double frame) {
        manager.updateAnimation(frame, true, 0, true);
        std::vector<Vector3> places;
        for (const Object* letter : letters())
            for (Object* piece : piecesOf(*letter))
                places.push_back(Matrix4::transformPoint(piece->worldMatrix(), Vector3{0, 0, 0}));
        return places;
    }
    // Whether every segment of the track has its fragmentation switched on, or every one off.
    std::string fragmentation() {
        int on = 0;
        for (const AnimTrackSegment* s : track()->segments())
            on += s->fragmentation().Enabled ? 1 : 0;
        return on == 0 ? "off" : on == track()->segmentCount() ? "on" : "mixed";
    }
};

class PresetFragments : public scene_files::WithSceneFiles<> {
  protected:
    void SetUp() override {
        text_scene::registerClassesOnce();
        setAlertMessageHandler([](const char*, vlWindow*) {});
        // The delivered preset with its first pose cutting as a fractured track does.
        std::string text = readAll(kScatterOut);
        const size_t block = text.find("begin FragmentationParams");
        const size_t on = text.find("Enabled 0", block);
        ASSERT_NE(on, std::string::npos) << kScatterOut;
        text.replace(on, 9, "Enabled 1");
        put(path("Shatter Out"), text);
    }
    void TearDown() override { setAlertMessageHandler(nullptr); }
    static void put(const std::string& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    text_fixture::InstalledFonts fonts_{text_fixture::dejaVuFaces()};
};

TEST_F(PresetFragments, AppliedPresetsBringTheirFragmentationAppendedOnesKeepTheTracks) {
    struct Case {
        const char* preset;
        bool append;
        const char* fragmentation;
        const char* shown;
    };
    const Case cases[] = {
        // An applied preset is the whole track: its fragmentation too.
        {"Scatter Out", false, "off", "whole whole"},
        {"Shatter Out", false, "on", "pieces pieces"},
        // An appended one keeps what the track had, whatever the preset's says.
        {"Scatter Out", true, "on", "pieces pieces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + (c.append ? " appended" : " applied"));
        FracturedTitle m;
        ASSERT_EQ(m.shownAt(150), "pieces pieces");
        const std::string file =
            c.preset == std::string("Scatter Out") ? kScatterOut : path(c.preset);
        // An append goes to the frame after the track's last segment first.
        m.manager.setSceneCurrentFrame(c.append ? 300 : 150);
        ASSERT_EQ(c.append ? m.manager.appendPresetToTrack("", "", file)
                           : m.manager.replaceTrackWithPreset("", "", file),
                  0);
        EXPECT_EQ(m.fragmentation(), c.fragmentation);
        const AnimTrackSegment* last = m.track()->segmentAt(m.track()->segmentCount() - 1);
        const double end = last->endFrame();
        for (const double frame : {m.track()->segmentAt(0)->startFrame() + 0.0, end, end + 40})
            EXPECT_EQ(m.shownAt(frame), c.shown) << "frame " << frame;
        if (std::string(c.shown).starts_with("pieces")) {
            // Past the last segment the pieces stand where its end left them: flown apart, not
            // back together on the title as whole letters.
            const std::vector<Vector3> atEnd = m.piecePlacesAt(end);
            const std::vector<Vector3> past = m.piecePlacesAt(end + 40);
            const std::vector<Vector3> onTitle =
                m.piecePlacesAt(m.track()->segmentAt(0)->startFrame());
            ASSERT_EQ(atEnd.size(), past.size());
            ASSERT_EQ(atEnd.size(), onTitle.size());
            double apart = 0;
            for (size_t i = 0; i < atEnd.size(); ++i) {
                EXPECT_NEAR((atEnd[i] - past[i]).length(), 0.0, 1e-6) << i;
                apart = std::max(apart, (atEnd[i] - onTitle[i]).length());
            }
            EXPECT_GT(apart, 50.0);
        }

        // One undo: the track as it was, cut into its pieces.
        DynArray<SceneMember*> list(4, 4);
        ASSERT_EQ(undoStep(m.scene.get(), list), kUndoResultContent);
        m.manager.rebuildTimeline();
        m.control.row(0)->setSelected(true);
        EXPECT_EQ(m.track()->segmentCount(), 1);
        EXPECT_EQ(m.fragmentation(), "on");
        EXPECT_EQ(m.shownAt(150), "pieces pieces");
    }
}

}  // namespace preset_fragments_test
