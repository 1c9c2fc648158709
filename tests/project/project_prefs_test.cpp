// The user preferences: the recent scenes, the favourite fonts, the settings with a program-wide
// copy, and the "Prefs" file that carries them all.

#include "project/project_prefs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "core/global_settings.h"
#include "materials/material_settings.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "render/gl/material_textures.h"
#include "render/output/scene_renderer.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "sim/flag_cloth.h"
#include "sim/forces_manager.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "text/text_attr.h"
#include "timeline/animation_presets.h"

namespace project_prefs_test {

using Names = std::vector<std::string>;
using ff_test::alerts;

// Tests the preferences at three levels: list operations on standalone objects, setters that also
// write program-wide variables, and whole files read and written through the scene manager. Recent
// scenes run from newest at index 0 to oldest, with ten at most, and this helper supplies their
// names, such as s0, s1 and s2 for a count of three. The variables outlive a single test, so tests
// that change them put the earlier values back. The file tests work on the shared object from
// projectPrefs() and go through one path for reading and writing.
Names numbered(int count, const std::string& prefix = "s") {
    Names names;
    for (int i = 0; i < count; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

// Adding a scene moves or puts it at the front and keeps ten; the same text is the same entry.
TEST(RecentScenes, AddingKeepsTenNewestFirst) {
    struct Case {
        const char* what;
        Names before;
        std::string added;
        Names after;
    };
    // Nine entries s0 to s8 leave room for one more, so the new name goes in front and nothing
    // drops out.
    Names nineThenNew = numbered(9);
    nineThenNew.insert(nineThenNew.begin(), "new");
    // The case starts from s0 to s9, and the oldest, s9, gives way to the new name. What remains
    // is new followed by s0 to s8, hence the nine names here.
    Names tenThenNew = numbered(9);
    tenThenNew.insert(tenThenNew.begin(), "new");
    // Index 6 holds s6, so the expected order is s6, s0 to s5, then s7 to s9. The list stays at
    // ten because a known entry moves instead of being added.
    Names movedUp = numbered(10);
    movedUp.erase(movedUp.begin() + 6);
    movedUp.insert(movedUp.begin(), "s6");
    Names lastMovedUp = numbered(10);
    lastMovedUp.pop_back();
    lastMovedUp.insert(lastMovedUp.begin(), "s9");
    const Case cases[] = {
        {"empty", {}, "a", {"a"}},
        {"nine and a new one", numbered(9), "new", nineThenNew},
        {"ten and a new one", numbered(10), "new", tenThenNew},
        {"ten and one of them", numbered(10), "s6", movedUp},
        {"ten and the oldest", numbered(10), "s9", lastMovedUp},
        {"the front one again", {"a", "b"}, "a", {"a", "b"}},
        {"texts differing in case", {"a.vlp"}, "A.vlp", {"A.vlp", "a.vlp"}},
        {"a longer path", {"/p/a.vlp"}, "/p/a.vlp.vlp", {"/p/a.vlp.vlp", "/p/a.vlp"}},
    };
    // The list is assigned directly to a new object in each pass, so the result depends on a
    // single addRecentScene call and not on earlier cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectPrefs prefs;
        prefs.recentProjects = c.before;
        prefs.addRecentScene(c.added);
        EXPECT_EQ(prefs.recentProjects, c.after);
        EXPECT_EQ(prefs.recentSceneCount(), static_cast<int>(c.after.size()));
        EXPECT_EQ(prefs.recentScene(0), c.added);
    }
}

// Reading appends while fewer than ten are listed; removing takes only an entry that exists.
TEST(RecentScenes, AppendingAndRemovingKeepTheListWhole) {
    ProjectPrefs prefs;
    // Appending treats a full list differently from adding: s10 and s11 are ignored, while s0 to
    // s9 keep their places.
    for (const std::string& name : numbered(12))
        prefs.appendRecentScene(name);
    EXPECT_EQ(prefs.recentProjects, numbered(10));

    // The valid indices are 0 to 9, so 10 is the first one past the end. An index outside the
    // range leaves the list as it was.
    for (int outside : {-1, 10, 11}) {
        prefs.removeRecentScene(outside);
        EXPECT_EQ(prefs.recentProjects, numbered(10)) << outside;
    }
    prefs.removeRecentScene(9);
    prefs.removeRecentScene(0);
    // Taking out the last and the first of s0 to s9 leaves the eight names s1 to s8.
    Names left = numbered(9);
    left.erase(left.begin());
    EXPECT_EQ(prefs.recentProjects, left);
    // With eight entries left there is room again, so the appended name lands at index 8, behind
    // the others.
    prefs.appendRecentScene("back");
    EXPECT_EQ(prefs.recentScene(8), "back");
    prefs.clearRecentScenes();
    EXPECT_EQ(prefs.recentSceneCount(), 0);
}

TextAttr font(const char* name, double size, const char* displayName = "") {
    TextAttr attr;
    attr.Name = name;
    attr.Size = size;
    attr.DisplayName = displayName;
    // A value other than -1, so the checks can tell that the stored favourite has its index reset
    // instead of keeping the caller's.
    attr.Index = 7;
    return attr;
}

// A favourite is found by its display name or by its attributes; setting a named favourite
// replaces its attributes in place, a new name appends one.
TEST(FavouriteFonts, SetFindAndRemoveByNameAndAttributes) {
    ProjectPrefs prefs;
    EXPECT_EQ(prefs.favoriteFont(0), nullptr);
    // The return value is the favourite's position. The name passed as the first argument becomes
    // the display name and overrides the one inside the attributes.
    EXPECT_EQ(prefs.setFavoriteFont("Titles", font("DejaVu Sans", 72, "ignored")), 0);
    EXPECT_EQ(prefs.setFavoriteFont("Body", font("DejaVu Serif", 12)), 1);
    ASSERT_EQ(prefs.favoriteFontCount(), 2);
    EXPECT_EQ(prefs.favoriteFont(0)->DisplayName, "Titles");
    EXPECT_EQ(prefs.favoriteFont(1)->Index, -1);
    for (int outside : {-1, 2, 100})
        EXPECT_EQ(prefs.favoriteFont(outside), nullptr) << outside;

    // An existing name keeps the count, the place and the name.
    EXPECT_EQ(prefs.setFavoriteFont("Titles", font("DejaVu Sans Mono", 48, "other")), 0);
    // Replacing must not append, so the count is still two after the second call for Titles.
    ASSERT_EQ(prefs.favoriteFontCount(), 2);
    EXPECT_EQ(prefs.favoriteFont(0)->Name, "DejaVu Sans Mono");
    EXPECT_EQ(prefs.favoriteFont(0)->Size, 48.0);
    EXPECT_EQ(prefs.favoriteFont(0)->DisplayName, "Titles");

    EXPECT_TRUE(prefs.hasFavoriteFont("Body"));
    // Lookup by name is case-sensitive and looks at the display name only, so the font's own name
    // on the next line is not found either.
    EXPECT_FALSE(prefs.hasFavoriteFont("body"));
    EXPECT_FALSE(prefs.hasFavoriteFont("DejaVu Serif"));
    // Attributes match whatever the display name and the installed-font index say.
    EXPECT_EQ(prefs.indexOfFavoriteFont(font("DejaVu Serif", 12, "Anything")), 1);
    // Size is part of the match: 12.5 does not find the favourite stored with 12.
    EXPECT_EQ(prefs.indexOfFavoriteFont(font("DejaVu Serif", 12.5)), -1);
    // These were the first attributes of Titles. They were overwritten by DejaVu Sans Mono at 48,
    // so nothing matches them now.
    EXPECT_EQ(prefs.indexOfFavoriteFont(font("DejaVu Sans", 72)), -1);

    // Unlike setFavoriteFont, appending takes the display name from the attributes themselves. The
    // index is reset to -1 in the same way.
    prefs.appendFavoriteFont(font("DejaVu Sans", 20, "Read"));
    ASSERT_EQ(prefs.favoriteFontCount(), 3);
    EXPECT_EQ(prefs.favoriteFont(2)->DisplayName, "Read");
    EXPECT_EQ(prefs.favoriteFont(2)->Index, -1);

    // With three favourites the valid indices are 0 to 2, so both -1 and 3 must leave the list
    // alone.
    prefs.removeFavoriteFont(-1);
    prefs.removeFavoriteFont(3);
    EXPECT_EQ(prefs.favoriteFontCount(), 3);
    // Later favourites move down to fill the gap, which puts Body at index 0.
    prefs.removeFavoriteFont(0);
    ASSERT_EQ(prefs.favoriteFontCount(), 2);
    EXPECT_EQ(prefs.favoriteFont(0)->DisplayName, "Body");
    prefs.clearFavoriteFonts();
    EXPECT_EQ(prefs.favoriteFontCount(), 0);
}

// Keeps the program-wide copies as the test found them.
class ProgramCopies {
  public:
    ProgramCopies()
        : bounces_(MaxBounces),
          shadowBounces_(MaxShadowBounces),
          textures_(materialTextureDefaults()) {}
    // Restoring in the destructor also covers a test that returns early from a failed ASSERT.
    ~ProgramCopies() {
        MaxBounces = bounces_;
        MaxShadowBounces = shadowBounces_;
        materialTextureDefaults() = textures_;
    }
    // A copy would write the saved values back a second time, possibly over values set in between,
    // so copying is ruled out.
    ProgramCopies(const ProgramCopies&) = delete;
    ProgramCopies& operator=(const ProgramCopies&) = delete;

  private:
    int bounces_;
    int shadowBounces_;
    // Held by value, so the whole structure is restored, not only the width and height the tests
    // change.
    MaterialTextureDefaults textures_;
};

// The settings the renderers read from a copy: new preferences start from the copies, and the
// setters change both.
TEST(ProgramWideSettings, SettersSetTheCopiesAndNewPreferencesTakeThem) {
    // Must come before the first assignment below, since it saves whatever the variables hold at
    // this moment.
    ProgramCopies kept;
    MaxBounces = 5;
    MaxShadowBounces = 4;
    materialTextureDefaults().width = 128;
    materialTextureDefaults().height = 64;
    // The copies are taken at construction, so the object has to be created after the variables
    // are set.
    const ProjectPrefs fresh;
    EXPECT_EQ(fresh.maxBounces, 5);
    EXPECT_EQ(fresh.maxShadowBounces, 4);
    EXPECT_EQ(fresh.shaderTextureWidth, 128);
    EXPECT_EQ(fresh.shaderTextureHeight, 64);
    EXPECT_EQ(fresh.numberUndos, 50);

    // This object starts at 5, 4, 128 and 64. Every value set below differs from its start, so a
    // setter that missed either the member or the program-wide copy would show.
    ProjectPrefs prefs;
    prefs.setMaxBounces(7);
    prefs.setMaxShadowBounces(3);
    prefs.setShaderTextureWidth(512);
    prefs.setShaderTextureHeight(1024);
    EXPECT_EQ(prefs.maxBounces, 7);
    EXPECT_EQ(MaxBounces, 7);
    EXPECT_EQ(prefs.maxShadowBounces, 3);
    EXPECT_EQ(MaxShadowBounces, 3);
    EXPECT_EQ(prefs.shaderTextureWidth, 512);
    EXPECT_EQ(materialTextureDefaults().width, 512);
    EXPECT_EQ(prefs.shaderTextureHeight, 1024);
    EXPECT_EQ(materialTextureDefaults().height, 1024);
}

// A preview texture side from a file or a field is held to what OpenGL drawing can sample.
TEST(ProgramWideSettings, TextureSidesStayWithinEightTo2048) {
    // Only the texture sizes change in this test, so they alone are saved. The checks in the loop
    // are EXPECTs, which do not return on failure, so the restoring line at the end is still
    // reached.
    const MaterialTextureDefaults kept = materialTextureDefaults();
    struct Case {
        int asked, stored;
    };
    // Values below 8 rise to 8 and values above 2048 fall to 2048, so 4 becomes 8 and 100000
    // becomes 2048. Anything between is kept as asked: 300 is not rounded to a power of two.
    const Case cases[] = {{-3, 8},    {0, 8},       {4, 8},        {8, 8},
                          {300, 300}, {2048, 2048}, {100000, 2048}};
    for (const Case& c : cases) {
        ProjectPrefs prefs;
        prefs.setShaderTextureWidth(c.asked);
        prefs.setShaderTextureHeight(c.asked);
        EXPECT_EQ(prefs.shaderTextureWidth, c.stored) << c.asked;
        EXPECT_EQ(prefs.shaderTextureHeight, c.stored) << c.asked;
        EXPECT_EQ(materialTextureDefaults().width, c.stored) << c.asked;
        EXPECT_EQ(materialTextureDefaults().height, c.stored) << c.asked;
    }
    materialTextureDefaults() = kept;
}

// Preset files lie in their category's folder of the library's presets folder; a name that is no
// plain file name is refused with a reason, never joined into a path. The library folder lies in
// the test's home.
class AnimationPresetPaths : public ff_test::TempHomeTest {};

TEST_F(AnimationPresetPaths, PlainNamesOnly) {
    const std::string root = animationPresetRoot();
    std::string why;
    EXPECT_EQ(ProjectPrefs::animationPresetPath(kCameraAnimations, "Fly In", &why),
              root + "/Camera Animations/Fly In");
    // A name of 255 characters is the longest accepted; the refused list below has the same name
    // with 256.
    EXPECT_EQ(ProjectPrefs::animationPresetPath(kPosePresets, std::string(255, 'n'), &why),
              root + "/Pose Presets/" + std::string(255, 'n'));
    // Each pair is a category and a name. The last two combine a plain name with a category that
    // would climb out of its folder, so both parts have to be checked.
    const std::pair<std::string, std::string> refused[] = {
        {kObjectAnimations, ""},
        {kObjectAnimations, ".."},
        {kObjectAnimations, "."},
        {kObjectAnimations, "../../Prefs"},
        {kObjectAnimations, "a/b"},
        {kObjectAnimations, "a\\b"},
        {kObjectAnimations, std::string(256, 'n')},
        {"..", "Fly In"},
        {"Object Animations/..", "Fly In"},
    };
    for (const auto& [category, name] : refused) {
        SCOPED_TRACE(category + " | " + name);
        // Emptied in every pass, otherwise a reason left by the previous case would satisfy the
        // check below.
        why.clear();
        EXPECT_EQ(ProjectPrefs::animationPresetPath(category, name, &why), "");
        EXPECT_FALSE(why.empty());
    }
}

// A manager with a default project, user folders in the test's home, alerts recorded.
class PrefsFileTest : public ff_test::TempHomeTest {
  protected:
    // The saved copies are taken before any preferences are read, and the shared preferences are
    // then rebuilt so that each test starts from defaults. The manager gets its project scene and
    // light bin scene first, and the fix-up call comes last, when both are in place.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        started_program::start();
        alerts().clear();
        setAlertMessageHandler(ff_test::recordAlert);
        kept_ = std::make_unique<ProgramCopies>();
        projectPrefs() = ProjectPrefs{};
        manager = std::make_unique<LumiSceneManager>();
        manager->setScene(buildDefaultScene("Untitled", true));
        manager->setLightBinScene(new SceneX(kLightBinSceneName));
        manager->fixUpProjectScene();
    }
    // The order matters near the end. Resetting kept_ runs its destructor, which puts the bounce
    // counts and texture sizes back, and only then are new shared preferences built, because their
    // constructor reads those variables. The other way round, they would keep the values a test
    // had loaded.
    void TearDown() override {
        manager.reset();
        setAlertMessageHandler(nullptr);
        // The save mode and the slider switch are not among the values ProgramCopies saves, so
        // they are set to fixed values here. The golden file turns both the other way.
        gAsciiSaveMode = false;
        gRealtimeSliders = true;
        kept_.reset();
        projectPrefs() = ProjectPrefs{};
        TempHomeTest::TearDown();
    }
    // Reads the text as the "Prefs" file; the loader's result.
    int readPrefs(const std::string& text) {
        put(prefsFilePath(), text);
        // The flag is raised only for the duration of the load. The result is stored first so that
        // the flag can be lowered before returning.
        manager->loadingPrefs = true;
        const int result = loadProject(*manager, prefsFilePath().c_str(), false);
        manager->loadingPrefs = false;
        return result;
    }
    // The reference text comes from the test data folder, not from the temporary home, so saving
    // preferences does not touch it.
    static std::string goldenPrefs() {
        return get(std::string(FF_TEST_DATA_DIR) + "/project/golden_prefs.txt");
    }
    // Saves the current state to the same path readPrefs uses, replacing the text that was put
    // there, and returns the new contents.
    std::string writtenPrefs() {
        savePrefs(*manager);
        return get(prefsFilePath());
    }

    std::unique_ptr<LumiSceneManager> manager;

  private:
    // A pointer instead of a plain member, so that TearDown can pick the moment of restoring,
    // ahead of rebuilding the shared preferences.
    std::unique_ptr<ProgramCopies> kept_;
};

// A "Prefs" file with every setting away from its default, ten recent scenes (one longer than
// any fixed path) and two favourite fonts sets each of them, and is written back byte for byte.
TEST_F(PrefsFileTest, GoldenPrefsFileReadsBackByteForByte) {
    const std::string golden = goldenPrefs();
    ASSERT_FALSE(golden.empty()) << "tests/data/project/golden_prefs.txt is missing";
    const int result = readPrefs(golden);
    // Both 0 and -3 count as a completed read; any other result stops the test and is printed.
    ASSERT_TRUE(result == 0 || result == -3) << result;
    // The message after the check is evaluated only on failure, when the list has at least one
    // entry, so taking the first element is valid.
    EXPECT_TRUE(alerts().empty()) << alerts()[0];

    const ProjectPrefs& p = projectPrefs();
    // Each entry pairs a label for failure messages with a function that reads one value.
    // Returning double lets switches, whole numbers and fractions share one table. The last six
    // read the program-wide variables, to show that loading reaches them as well as the members.
    const std::pair<const char*, std::function<double()>> settings[] = {
        {"DefaultGroup", [&] { return p.defaultGroup; }},
        {"ShadowQuality", [&] { return p.shadowQuality; }},
        {"DuplicationOffset x", [&] { return p.duplicationOffset.x; }},
        {"DuplicationOffset y", [&] { return p.duplicationOffset.y; }},
        {"DuplicationOffset z", [&] { return p.duplicationOffset.z; }},
        {"GroundPlane switch", [&] { return p.groundPlane; }},
        {"NumberUndos", [&] { return p.numberUndos; }},
        {"AdvancedGLLighting", [&] { return p.advancedGLLighting; }},
        {"HighQualityGLTextures", [&] { return p.highQualityGLTextures; }},
        {"HideGLRenderWindows", [&] { return p.hideGLRenderWindows; }},
        {"ShowTexturesECW", [&] { return p.showTexturesECW; }},
        {"ShowTexturesComp", [&] { return p.showTexturesComp; }},
        {"ShowTexturesSetup", [&] { return p.showTexturesSetup; }},
        {"RealtimeSliders", [&] { return p.realtimeSliders; }},
        {"GroundPlane value", [&] { return p.groundPlaneValue; }},
        {"HardShadingAngle", [&] { return p.hardShadingAngle; }},
        {"RetainTexturesBetweenRenders", [&] { return p.retainTexturesBetweenRenders; }},
        {"SaveMode", [&] { return p.saveMode; }},
        {"AlertUsersOfOffscreenWindows", [&] { return p.alertUsersOfOffscreenWindows; }},
        {"DoIAlertAboutTweaks", [&] { return p.doIAlertAboutTweaks; }},
        {"ShowToolTips", [&] { return p.showToolTips; }},
        {"ShowNativeFonts", [&] { return p.showNativeFonts; }},
        {"SaveRenderLogs", [&] { return p.saveRenderLogs; }},
        {"ShaderTextureWidth", [&] { return p.shaderTextureWidth; }},
        {"ShaderTextureHeight", [&] { return p.shaderTextureHeight; }},
        {"MaxBounces", [&] { return p.maxBounces; }},
        {"MaxShadowBounces", [&] { return p.maxShadowBounces; }},
        {"program-wide MaxBounces", [] { return MaxBounces; }},
        {"program-wide MaxShadowBounces", [] { return MaxShadowBounces; }},
        {"program-wide texture width", [] { return materialTextureDefaults().width; }},
        {"program-wide texture height", [] { return materialTextureDefaults().height; }},
        {"program-wide save mode", [] { return gAsciiSaveMode ? 1 : 0; }},
        {"program-wide realtime sliders", [] { return gRealtimeSliders ? 1 : 0; }},
    };
    // Matched to the table above by position: the second value, 2048, belongs to ShadowQuality and
    // the seventh, 80, to NumberUndos. A setting added or moved in one array needs the same change
    // in the other.
    const double expected[] = {0, 2048, 12.5, -7.25, 3,  0, 80, 1,   1,   1, 1,
                               1, 1,    0,    -20,   35, 0, 1,  0,   0,   0, 0,
                               1, 128,  512,  4,     3,  4, 3,  128, 512, 1, 0};
    // Stops the test before the loop if the arrays differ in length, since the loop indexes both
    // with one counter.
    ASSERT_EQ(std::size(settings), std::size(expected));
    for (size_t i = 0; i < std::size(settings); ++i)
        EXPECT_EQ(settings[i].second(), expected[i]) << settings[i].first;

    // Gives Logo 0 to Logo 8. The long path inserted at index 3 brings the list to ten and moves
    // Logo 3 to index 4.
    Names recent = numbered(9, "/home/user/Scenes/Logo ");
    recent.insert(recent.begin() + 3, "/home/user/" + std::string(300, 'd') + "/Long.vlp");
    // The long path already ends in p and is skipped; the numbered ones end in a digit and get the
    // extension here.
    for (std::string& path : recent)
        if (path.back() != 'p') path += ".vlp";
    EXPECT_EQ(p.recentProjects, recent);
    ASSERT_EQ(p.favoriteFontCount(), 2);
    EXPECT_EQ(p.favoriteFont(0)->DisplayName, "Titles");
    EXPECT_EQ(p.favoriteFont(0)->Name, "DejaVu Sans");
    EXPECT_EQ(p.favoriteFont(1)->DisplayName, "Body Text");
    EXPECT_EQ(p.favoriteFont(1)->Size, 14.0);

    // The forces the flags simulate with.
    const LumiForcesManager& forces = *flagEnvironment().forces;
    // These values are read from the flag environment's forces manager, not from the preferences
    // object, so the file has to reach that object too.
    EXPECT_EQ(forces.WindSpeed, 6.5);
    EXPECT_EQ(forces.WindDirAngle, 30.0);
    EXPECT_EQ(forces.WindDirElevation, -10.0);
    EXPECT_EQ(forces.Gravity, 4.0);
    EXPECT_EQ(forces.WindGeneratorSeed, 77u);

    // The text is produced from the loaded state, so a setting lost on either side, a changed
    // order or a differently formatted number makes it differ from the golden file.
    EXPECT_EQ(writtenPrefs(), golden);
    EXPECT_TRUE(alerts().empty()) << alerts()[0];
}

// Lines past the tenth recent scene are left out on reading, and a scene opened afterwards still
// leaves ten.
TEST_F(PrefsFileTest, RecentScenesBeyondTenAreNotRead) {
    // Builds twelve lines, /scenes/0 to /scenes/11, with no other settings in the file.
    std::string text;
    for (const std::string& name : numbered(12, "/scenes/"))
        text += " RecentProject \"" + name + "\"\n";
    const int result = readPrefs(text);
    ASSERT_TRUE(result == 0 || result == -3) << result;
    // The first line of the file becomes the front entry, so the ones left out are the last two,
    // /scenes/10 and /scenes/11.
    EXPECT_EQ(projectPrefs().recentProjects, numbered(10, "/scenes/"));
    // The list is full at this point, so the opened scene goes to the front and /scenes/9 drops
    // out.
    projectPrefs().addRecentScene("/scenes/opened");
    EXPECT_EQ(projectPrefs().recentSceneCount(), 10);

    const std::string written = writtenPrefs();
    // The shared preferences are emptied after saving, so the entries checked below can only come
    // from the written file.
    projectPrefs() = ProjectPrefs{};
    const int again = readPrefs(written);
    ASSERT_TRUE(again == 0 || again == -3) << again;
    EXPECT_EQ(projectPrefs().recentSceneCount(), 10);
    // The opened scene is still in front, which shows that writing and reading keep the order and
    // not just the count.
    EXPECT_EQ(projectPrefs().recentScene(0), "/scenes/opened");
}

}  // namespace project_prefs_test
