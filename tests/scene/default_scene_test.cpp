/*
 * Checks the scene a program starts with and the pieces it is built from: cameras, lights, the
 * default material and style, bevel profiles from a library, standard views and lens presets. Test
 * member classes and services are registered for the length of a scope; the profiles and styles
 * append what they are asked to a shared list, which is compared for both content and order.
 * Tables of expected values drive many of the checks, and the file tests at the end compare
 * written scenes byte for byte.
 */
#include "scene/default_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/numbered_name.h"
#include "scene/camera_x.h"
#include "scene/default_scene_services.h"
#include "scene/extrusion_style_interface.h"
#include "scene/light_x.h"
#include "scene/member_class_registry.h"
#include "scene/profile_interface.h"
#include "scene/scene_loader.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "scene/standard_view.h"
#include "tests/scene/scene_test_members.h"
#include "tests/support/test_files.h"

namespace default_scene_test {

using namespace scene_test_members;

using ScopedDefaultServices = ScopedHooks<DefaultSceneServices, defaultSceneServices>;

// A built-in library scene with a few profiles, and records of what the scene asks of the
// profiles and styles it makes.
struct Library {
    // Static so that the member classes below, which are created through the registry without
    // knowing this object, can add to the record. One Library may therefore exist at a time.
    static inline SceneX* scene = nullptr;
    static inline std::vector<std::string> calls;

    explicit Library(const std::vector<const char*>& profiles) {
        scene = new SceneX("library");
        for (const char* name : profiles)
            new TestMember(scene, kMemberProfile, name, "ProfileL");
        // Starts an empty record once the library's own profiles exist; serving the scene comes
        // last, so lookups see the complete library.
        calls.clear();
        served.serve(scene);
    }
    ~Library() {
        delete scene;
        scene = nullptr;
    }
    Library(const Library&) = delete;
    ScopedLibrary served;
    Library& operator=(const Library&) = delete;
};

// A library profile that records the index and outline it is given.
class TestProfile : public TestMember, public ProfileInterface {
  public:
    TestProfile(Scene* scene, const char* name)
        : TestMember(scene, kMemberProfile, name, "ProfileL") {}
    bool updateAutoHandles() override { return false; }
    void copyOutlineFrom(SceneMember& source) override {
        Library::calls.push_back(std::string("outline ") + name() + " <- " + source.name());
    }
    void setLibraryIndex(int index) override {
        // numberedName joins the text and the index, so index 2 is recorded as " 2" after the
        // name.
        Library::calls.push_back(std::string("libIdx ") + name() + numberedName(" ", index));
    }
};

// An extrusion style that records the bevel profiles it is given.
class TestStyle : public TestMember, public ExtrusionStyleInterface {
  public:
    TestStyle(Scene* scene, const char* name)
        : TestMember(scene, kMemberObjectStyle, name, "ObjectXStyle") {}
    // Perimeter and hole calls are recorded under different words, so naming one edge twice would
    // not pass for naming both.
    void setPerimProfile(const char* profile) override {
        Library::calls.push_back(std::string("perim ") + name() + " " + profile);
    }
    void setHoleProfile(const char* profile) override {
        Library::calls.push_back(std::string("hole ") + name() + " " + profile);
    }
};

// A member class of the given type field: profiles and styles of the classes above, materials as
// plain members.
template <int32_t Type>
MemberClass testClass() {
    MemberClass c;
    // The lambda captures nothing: the kind comes from the template argument, fixed at compile
    // time. Types other than styles and profiles fall through to a plain member of class
    // MaterialX.
    c.create = [](Scene* scene, const char* name) -> SceneMember* {
        if (Type == kMemberObjectStyle) return new TestStyle(scene, name);
        if (Type == kMemberProfile) return new TestProfile(scene, name);
        return new TestMember(scene, Type, name, "MaterialX");
    };
    return c;
}

// Takes the accessor as a plain function pointer, which a lambda without captures converts to, so
// one helper serves cameras and lights.
std::vector<std::string> namesOf(Scene& scene, int count, SceneMember* (*at)(Scene&, int)) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.emplace_back(at(scene, i)->name());
    return names;
}

void expectNear3(const Vector3& got, const Vector3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

std::string lensTypeOf(const Camera& camera) {
    char text[8];
    camera.lensType(text, sizeof text);
    return text;
}

TEST(DefaultScene, ListsCamerasAndLightsInCreationOrder) {
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    EXPECT_STREQ(scene->name(), "Untitled");
    EXPECT_EQ(namesOf(*scene, scene->cameraCount(),
                      [](Scene& s, int i) -> SceneMember* { return s.camera(i); }),
              (std::vector<std::string>{"dflt_cam", "profile_cam", "lighting_cam", "|CamAlt1",
                                        "|CamAlt2", "|CamFront", "|CamBack", "|CamLeft",
                                        "|CamRight", "|CamTop", "|CamBottom"}));
    EXPECT_EQ(namesOf(*scene, scene->lightCount(),
                      [](Scene& s, int i) -> SceneMember* { return s.light(i); }),
              (std::vector<std::string>{"Ambient", "Light 1", "Light 2", "Light 3", "Light 4",
                                        "Light 5", "Light 6"}));
    // Ambient and Lights 1 to 3 are on; Lights 4 to 6 exist but are switched off.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(scene->light(i)->isVisible(false), i < 4) << i;
    // Without the material and style libraries the scene simply lacks their members.
    EXPECT_EQ(scene->materialCount(), 0);
    EXPECT_EQ(scene->objectStyleCount(), 0);
}

TEST(DefaultScene, CamerasCarryTheirPlacementsAndLenses) {
    struct Case {
        const char* name;
        Vector3 eye;
        double distance, leftRight, upDown;
        CameraProjection projection;
        double aperture, lens;
        const char* lensType;
    };
    const auto persp = CameraProjection::perspective;
    const auto ortho = CameraProjection::orthographic;
    // dflt_cam's lens comes from a 50 degree field of view across the 35 mm aperture.
    const double fovLens = 17.5 / std::tan(25.0 * 3.1415927 / 180.0);
    // The lens for dflt_cam comes to about 37.5: half the aperture, 17.5, over the tangent of half
    // the angle, 0.4663. Eye and distance are separate values that need not agree: dflt_cam's eye
    // is about 469 from the origin, yet its distance is 100.
    const Case cases[] = {
        {"dflt_cam", {300, 200, 300}, 100, 0, 0, persp, 35, fovLens, "3"},
        {"profile_cam", {0, 0, 500}, 500, 0, 0, ortho, 200, 50, "0"},
        {"lighting_cam", {0, 0, 9}, 9, 0, 0, persp, 35, 85, "4"},
        {"|CamAlt1", {300, 500, 500}, 768, 30, -20, persp, 35, 50, "3"},
        {"|CamAlt2", {-300, 500, 500}, 768, -30, -20, persp, 35, 50, "3"},
        {"|CamFront", {0, 0, 500}, 500, 0, 0, ortho, 200, 50, "0"},
        {"|CamBack", {0, 0, -500}, 500, 180, 0, ortho, 200, 50, "0"},
        // The left camera stands exactly where the right one does, not mirrored.
        {"|CamLeft", {500, 0, 0}, 500, 90, 0, ortho, 200, 50, "0"},
        {"|CamRight", {500, 0, 0}, 500, 90, 0, ortho, 200, 50, "0"},
        {"|CamTop", {0, 500, 0}, 500, 0, -90, ortho, 200, 50, "0"},
        {"|CamBottom", {0, -500, 0}, 500, 0, 90, ortho, 200, 50, "0"},
    };
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera* camera = scene->findCamera(c.name);
        ASSERT_NE(camera, nullptr);
        expectNear3(camera->eye(), c.eye, "eye");
        expectNear3(camera->target(), {0, 0, 0}, "target");
        EXPECT_DOUBLE_EQ(camera->distance(), c.distance);
        EXPECT_DOUBLE_EQ(camera->tumbleLeftRight(), c.leftRight);
        EXPECT_DOUBLE_EQ(camera->tumbleUpDown(), c.upDown);
        EXPECT_DOUBLE_EQ(camera->roll(), 0.0);
        EXPECT_EQ(camera->projection(), c.projection);
        EXPECT_DOUBLE_EQ(camera->aperture(), c.aperture);
        // Looser than the checks around it, as one lens is computed from an angle with a rounded
        // pi.
        EXPECT_NEAR(camera->lens(), c.lens, 1e-6);
        EXPECT_EQ(lensTypeOf(*camera), c.lensType);
        EXPECT_EQ(camera->mode(), CameraMode::orbit);
    }
    Camera* main = scene->findCamera("dflt_cam");
    // The node transform holds the eye as its translation, which shows once the camera is placed
    // by that transform; orbiting its target, the camera stands at its distance on +z (and its
    // placement then replaces the node transform's).
    main->setMode(CameraMode::transform);
    expectNear3(main->localTransform().translate(), {300, 200, 300}, "node translation");
    expectNear3(main->worldMatrix().translation(), {300, 200, 300}, "transform placement");
    // Returns to orbit mode for the next check. With both tumble angles 0 and the target at the
    // origin, the distance of 100 alone decides the place, (0, 0, 100), whatever the eye says.
    main->setMode(CameraMode::orbit);
    expectNear3(main->worldMatrix().translation(), {0, 0, 100}, "orbit placement");
    EXPECT_DOUBLE_EQ(main->clipNear(), 0.1);
    EXPECT_DOUBLE_EQ(main->clipFar(), 30000.0);
    EXPECT_NEAR(main->fieldOfView(), 50.0, 1e-6);
}

TEST(DefaultScene, LightsCarryTheDefaultLighting) {
    struct Row {
        LightType type;
        float color[4];
        double intensity;
        Vector3 rotation;
    };
    const auto dir = LightType::directional;
    // Rows stand in creation order, so row 0 is Ambient. The last three share their values and, as
    // the first test shows, are hidden.
    const Row rows[7] = {
        {LightType::ambient, {0.099992f, 0.099992f, 0.099992f, 1.0f}, 1.0, {0, 0, 0}},
        {dir, {1.0f, 1.0f, 1.0f, 1.0f}, 1.0, {-38.1, -42.2, 0}},
        {dir, {1.0f, 0.87f, 0.698f, 1.0f}, 0.8, {48.38, 94.154, 0}},
        {dir, {1.0f, 0.71f, 0.63f, 1.0f}, 0.3, {10.588, -170, 0}},
        {dir, {0.39215f, 0.333f, 0.25882f, 1.0f}, 0.8, {0, 180, 0}},
        {dir, {0.39215f, 0.333f, 0.25882f, 1.0f}, 0.8, {0, 180, 0}},
        {dir, {0.39215f, 0.333f, 0.25882f, 1.0f}, 0.8, {0, 180, 0}},
    };
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", false));
    // Stops here if a light is missing, because the loop indexes seven of them.
    ASSERT_EQ(scene->lightCount(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        Light* light = scene->light(i);
        EXPECT_EQ(light->lightType(), rows[i].type);
        EXPECT_EQ(light->falloff(), LightFalloff::none);
        float color[4];
        light->color(color);
        // Exact comparison: the floats have to arrive unconverted, as a detour through 8-bit
        // colour or another rounding would change 0.099992.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(color[k], rows[i].color[k]) << k;
        EXPECT_DOUBLE_EQ(light->intensity(), rows[i].intensity);
        expectNear3(light->localTransform().rotate(), rows[i].rotation, "rotation");
        EXPECT_STREQ(light->localTransform().rotateOrder(), "zyx");
    }
    // The ambient grey is the float nearest 0.099992, not 0.1.
    float ambient[4];
    scene->light(0)->color(ambient);
    EXPECT_NE(ambient[0], 0.1f);
}

TEST(DefaultScene, LightingModeOneTouchesOnlyTheFirstThreeLights) {
    SceneX scene;
    for (const char* name : {"a", "b", "c", "d", "e"})
        new LightX(&scene, name);
    applyDefaultLighting(&scene, 1);
    EXPECT_EQ(scene.light(0)->lightType(), LightType::ambient);
    EXPECT_EQ(scene.light(2)->lightType(), LightType::directional);
    // Point is the type a new light has, so the fourth and fifth show that mode 1 left them alone.
    for (int i = 3; i < 5; ++i) {
        EXPECT_EQ(scene.light(i)->lightType(), LightType::point) << i;
        EXPECT_TRUE(scene.light(i)->isVisible(false)) << i;
    }
    // Mode 0 on a scene with fewer than seven lights lights those it has and stops.
    applyDefaultLighting(&scene, 0);
    // The fifth light gets the settings of the default scene's fifth, which is off, and the fourth
    // gets its intensity of 0.3. The two lights that would follow are absent and are passed over.
    EXPECT_FALSE(scene.light(4)->isVisible(false));
    EXPECT_DOUBLE_EQ(scene.light(3)->intensity(), 0.3);
}

TEST(DefaultScene, AddDefaultLightsCountsByModeAndKeepsNamesFree) {
    SceneX scene;
    new LightX(&scene, "Ambient");
    // Mode 1 adds three lights, so one becomes four; mode 2 below adds seven, making eleven.
    addDefaultLights(&scene, 1);
    ASSERT_EQ(scene.lightCount(), 4);
    // The new ambient light does not take over the name of the one already there.
    EXPECT_STREQ(scene.light(1)->name(), "Ambient.1");
    EXPECT_EQ(scene.findLight("Ambient"), scene.light(0));
    addDefaultLights(&scene, 2);
    EXPECT_EQ(scene.lightCount(), 11);
    addDefaultLights(nullptr, 0);
}

TEST(DefaultScene, DefaultMaterialAndStyleAreAlwaysMarkedWhenTheirClassesExist) {
    // Without a registered class the default scene leaves the member out; the registrations last
    // until the end of the test.
    ScopedClass material("MaterialX", testClass<kMemberMaterial>());
    ScopedClass style("ObjectXStyle", testClass<kMemberObjectStyle>());
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    ASSERT_NE(scene->findMaterial("defaultMtl"), nullptr);
    ASSERT_NE(scene->findObjectStyle("defaultObjXStyle"), nullptr);
    EXPECT_EQ(scene->findMaterial("defaultMtl")->alwaysMark(), 1);
    EXPECT_EQ(scene->findObjectStyle("defaultObjXStyle")->alwaysMark(), 1);
    // No library: the bevel step adds no profile and sets nothing.
    EXPECT_EQ(scene->profileCount(), 0);
}

TEST(DefaultScene, BevelNamesTheLibraryProfileOnTheStyle) {
    ScopedDefaultServices services;
    ScopedClass material("MaterialX", testClass<kMemberMaterial>());
    ScopedClass style("ObjectXStyle", testClass<kMemberObjectStyle>());
    ScopedClass profile("ProfileL", testClass<kMemberProfile>());
    // The medium bevel stands third, so the recorded index has to be 2; a wrong lookup would give
    // another number.
    Library library({"Basic, Flat Sides", "Bevel, Small", "Bevel, Medium"});
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    ASSERT_EQ(scene->profileCount(), 1);
    EXPECT_STREQ(scene->profile(0)->name(), "Bevel, Medium");
    // The order is part of the check: the new profile gets its index and then its outline, and the
    // style is given the name only after that. In the outline entry the left name is the scene's
    // profile and the right one the library's.
    EXPECT_EQ(Library::calls,
              (std::vector<std::string>{
                  "libIdx Bevel, Medium 2", "outline Bevel, Medium <- Bevel, Medium",
                  "perim defaultObjXStyle Bevel, Medium", "hole defaultObjXStyle Bevel, Medium"}));
    // Emptied so that an entry found later comes from the second build, which is asked for no
    // bevel.
    Library::calls.clear();
    std::unique_ptr<SceneX> plain(buildDefaultScene("Untitled", false));
    EXPECT_EQ(plain->profileCount(), 0);
    EXPECT_TRUE(Library::calls.empty());
}

TEST(DefaultScene, LibraryProfilesAreFoundByNameWithTheMediumBevelAsFallback) {
    ScopedDefaultServices services;
    // With no library served, count 0, a null name and index -1 are the answers, and adding gives
    // null.
    EXPECT_EQ(libraryProfileCount(), 0);
    EXPECT_EQ(libraryProfileName(0), nullptr);
    EXPECT_EQ(findLibraryProfileIndex("Bevel, Medium"), -1);
    SceneX target;
    EXPECT_EQ(addLibraryProfile(&target, 0), nullptr);
    {
        // The inner scope ends this library before the next one takes over the shared scene
        // pointer.
        Library library({"Basic, Flat Sides", "Bevel, Medium", "Round"});
        EXPECT_EQ(libraryProfileCount(), 3);
        EXPECT_STREQ(libraryProfileName(2), "Round");
        EXPECT_EQ(libraryProfileName(3), nullptr);
        EXPECT_EQ(libraryProfileName(-1), nullptr);
        EXPECT_EQ(findLibraryProfileIndex("Round"), 2);
        EXPECT_EQ(findLibraryProfileIndex("round"), 1);  // byte for byte, so the fallback
        // A null name falls back to the medium bevel as an unknown one does.
        EXPECT_EQ(findLibraryProfileIndex(nullptr), 1);
    }
    Library noBevel({"Round"});
    // Without the medium bevel the fallback itself is missing, so the answer is -1.
    EXPECT_EQ(findLibraryProfileIndex("Square"), -1);
}

TEST(DefaultScene, AddLibraryProfileReusesTheSceneProfileOfThatName) {
    ScopedDefaultServices services;
    ScopedClass profile("ProfileL", testClass<kMemberProfile>());
    Library library({"Round", "Bevel, Medium"});
    SceneX scene;
    EXPECT_EQ(addLibraryProfile(nullptr, 0), nullptr);
    // The library holds two profiles, so 2 is the first index past the end.
    EXPECT_EQ(addLibraryProfile(&scene, 2), nullptr);
    EXPECT_EQ(addLibraryProfile(&scene, -1), nullptr);
    SceneMember* first = addLibraryProfile(&scene, 0);
    ASSERT_NE(first, nullptr);
    // The same pointer and a count of 1: a second request finds the profile instead of making
    // another.
    EXPECT_EQ(addLibraryProfile(&scene, 0), first);
    EXPECT_EQ(scene.profileCount(), 1);
    // A member of another kind bearing the name keeps it; the profile gets a free variant.
    new TestMember(&scene, kMemberMaterial, "Bevel, Medium", "MaterialX");
    SceneMember* second = addLibraryProfile(&scene, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->name(), "Bevel, Medium.1");
    EXPECT_EQ(scene.findMaterial("Bevel, Medium")->typeId(), kMemberMaterial);
}

// A camera that records the framing it is asked for instead of doing it.
class FramingCamera : public CameraX {
  public:
    using CameraX::CameraX;
    void frameAllObjects(double margin, bool a, bool b, bool force) override {
        // The margin is written with six decimals and the flags as 0 or 1, so 0.1 with the first
        // flag set and the others clear reads "all 0.100000 100".
        calls.push_back("all " + std::to_string(margin) + " " + std::to_string(a) +
                        std::to_string(b) + std::to_string(force));
    }
    void frameSelection(double margin, bool a, bool b) override {
        calls.push_back("selection " + std::to_string(margin) + " " + std::to_string(a) +
                        std::to_string(b));
    }
    std::vector<std::string> calls;
};

TEST(StandardViews, PlaceTheCameraAndFrameOnRequest) {
    SceneX scene;
    FramingCamera camera(&scene, "cam");
    // A roll that the view has to reset; a camera starting at 0 could not show it.
    camera.setRoll(12.0);
    setCameraStandardView(&camera, 5, true, true, false, true);
    expectNear3(camera.eye(), {300, -500, 500}, "eye");
    EXPECT_DOUBLE_EQ(camera.distance(), 768.0);
    EXPECT_DOUBLE_EQ(camera.tumbleLeftRight(), 30.0);
    EXPECT_DOUBLE_EQ(camera.tumbleUpDown(), 20.0);
    EXPECT_DOUBLE_EQ(camera.roll(), 0.0);
    setCameraStandardView(&camera, 2, false, false, true, true);
    setCameraStandardView(&camera, 3, true, false, false, false);
    // Three calls but two entries: the one whose last argument is false places the camera without
    // framing it.
    EXPECT_EQ(camera.calls,
              (std::vector<std::string>{"all 0.100000 100", "selection 0.100000 01"}));

    // The lighting view is never framed.
    camera.calls.clear();
    setCameraStandardView(&camera, 10, true, false, false, true);
    expectNear3(camera.eye(), {0, 0, 9}, "eye");
    EXPECT_DOUBLE_EQ(camera.distance(), 9.0);
    EXPECT_TRUE(camera.calls.empty());

    // Indices outside 0-10 and a null camera change nothing.
    for (int index : {11, -1, 1000}) {
        setCameraStandardView(&camera, index, true, false, false, true);
        expectNear3(camera.eye(), {0, 0, 9}, "eye");
    }
    EXPECT_TRUE(camera.calls.empty());
    setCameraStandardView(nullptr, 0, true, false, false, true);
    EXPECT_EQ(StandardView::at(11), nullptr);
    EXPECT_EQ(StandardView::at(-1), nullptr);
}

TEST(LensPresets, ApplyTheirRowAndRefuseOtherIndices) {
    struct Case {
        int index;
        CameraProjection projection;
        double aperture, lens;
        const char* label;
    };
    const Case cases[] = {
        {0, CameraProjection::orthographic, 200, 77, "Orthographic"},  // lens untouched
        {1, CameraProjection::perspective, 35, 12, "Fisheye"},
        {2, CameraProjection::perspective, 35, 28, "Wide Angle"},
        {3, CameraProjection::perspective, 35, 50, "Normal"},
        {4, CameraProjection::perspective, 35, 85, "Portrait"},
        {5, CameraProjection::perspective, 35, 200, "Telephoto"},
        {6, CameraProjection::perspective, 35, 1000, "Wildlife"},
    };
    SceneX scene;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CameraX camera(&scene, "cam");
        // Values found in no preset row. Preset 0 sets the aperture to 200 and leaves the lens at
        // 77, which is why its row expects 77.
        camera.setLens(77.0);
        camera.setAperture(10.0);
        setCameraLensPreset(&camera, c.index);
        EXPECT_EQ(camera.projection(), c.projection);
        EXPECT_DOUBLE_EQ(camera.aperture(), c.aperture);
        EXPECT_DOUBLE_EQ(camera.lens(), c.lens);
        EXPECT_EQ(lensTypeOf(camera), std::to_string(c.index));
        EXPECT_STREQ(LensPreset::at(c.index)->label, c.label);
    }
    CameraX camera(&scene, "cam");
    camera.setLensType("#77");
    camera.setLens(77.0);
    // One below and one above the range of 0 to 6, and one so large that an unchecked table access
    // would land far outside.
    for (int index : {-1, 7, 1 << 30}) {
        setCameraLensPreset(&camera, index);
        EXPECT_EQ(lensTypeOf(camera), "#77");
        EXPECT_DOUBLE_EQ(camera.lens(), 77.0);
    }
    setCameraLensPreset(nullptr, 3);
}

TEST(LensPresets, LensTypeTextsTurnBackIntoSettings) {
    SceneX scene;
    CameraX custom(&scene, "custom");
    // Starts orthographic so that the change to perspective made by a custom lens is visible.
    custom.setProjection(CameraProjection::orthographic);
    setCameraLensType(&custom, "#135");
    EXPECT_EQ(custom.projection(), CameraProjection::perspective);
    EXPECT_DOUBLE_EQ(custom.aperture(), 35.0);
    EXPECT_DOUBLE_EQ(custom.lens(), 135.0);
    EXPECT_EQ(lensTypeOf(custom), "#135");

    // A custom lens that reads as no positive number keeps the old lens; a long text is cut to
    // the seven characters a lens type holds.
    setCameraLensType(&custom, "#0");
    EXPECT_DOUBLE_EQ(custom.lens(), 135.0);
    // Cut to seven characters it is "#" and six digits. The test asks for a positive lens, without
    // settling whether the full or the cut number sets it.
    setCameraLensType(&custom, "#99999999999999");
    EXPECT_EQ(lensTypeOf(custom), "#999999");
    EXPECT_GT(custom.lens(), 0.0);

    struct Case {
        const char* text;
        int preset;  // -1: nothing changes
    };
    // The text is read as a leading whole number: " +4" gives 4 and "5mm" gives 5, while "wide",
    // with no digits, counts as 0 and so selects the orthographic preset. 12 and -1 fall outside 0
    // to 6. The twenty digits overflow an integer and must not wrap round to a valid index.
    const Case cases[] = {{"3", 3},    {" +4", 4}, {"5mm", 5}, {"", 0},
                          {"wide", 0}, {"12", -1}, {"-1", -1}, {"99999999999999999999", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Two cameras start alike; one is set by text, the other by preset number. For -1 the
        // second is left as it is, so equal cameras then mean that the text changed nothing.
        CameraX byText(&scene, "a");
        CameraX byPreset(&scene, "b");
        byText.setLensType("#1");
        byText.setLens(1.5);
        byPreset.setLensType("#1");
        byPreset.setLens(1.5);
        setCameraLensType(&byText, c.text);
        if (c.preset >= 0) setCameraLensPreset(&byPreset, c.preset);
        EXPECT_EQ(lensTypeOf(byText), lensTypeOf(byPreset));
        EXPECT_EQ(byText.projection(), byPreset.projection());
        EXPECT_DOUBLE_EQ(byText.aperture(), byPreset.aperture());
        EXPECT_DOUBLE_EQ(byText.lens(), byPreset.lens());
    }
    setCameraLensType(nullptr, "3");
    setCameraLensType(&custom, nullptr);
    // A null text selects preset 0 instead of being refused.
    EXPECT_EQ(lensTypeOf(custom), "0");
}

class DefaultSceneFileTest : public ff_test::TempFolderTest {};

// Writes the whole scene as a scene file.
int writeWholeScene(SceneX& scene, const std::string& path) {
    scene.setWriteAll(true);
    return writeSceneFile(path.c_str(), &scene);
}

TEST_F(DefaultSceneFileTest, WriteReadWriteIsByteIdentical) {
    // With the material class registered, defaultMtl is created, written and read back; the loader
    // needs the class as well to create the member again.
    ScopedClass material("MaterialX", testClass<kMemberMaterial>());
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    ASSERT_EQ(writeWholeScene(*scene, path("first.vlscene")), 0);
    std::unique_ptr<SceneX> read(openSceneFile(path("first.vlscene").c_str()));
    ASSERT_NE(read, nullptr) << commandErrorText;
    EXPECT_EQ(read->cameraCount(), 11);
    EXPECT_EQ(read->lightCount(), 7);
    // The loader marks the default material again.
    ASSERT_NE(read->findMaterial("defaultMtl"), nullptr);
    EXPECT_EQ(read->findMaterial("defaultMtl")->alwaysMark(), 1);
    ASSERT_EQ(writeWholeScene(*read, path("second.vlscene")), 0);
    const std::string first = get(path("first.vlscene"));
    EXPECT_NE(first.find("name \"|CamLeft\""), std::string::npos);
    // The file closes the scene's lines.
    ASSERT_GE(first.size(), 11u);
    // "end SceneX" and its line end are 11 characters; the length check before it keeps the
    // subtraction from going below zero.
    EXPECT_EQ(first.substr(first.size() - 11), "end SceneX\n");
    // Equal bytes mean that reading lost nothing the writer puts out, such as digits of a number
    // or the order of members.
    EXPECT_EQ(get(path("second.vlscene")), first);
}

}  // namespace default_scene_test

namespace default_scene_test {

TEST_F(DefaultSceneFileTest, BundledExampleLoadsAndRoundTripsByteIdentically) {
    // The examples folder beside tests/ (a lexical path: tests/data need not exist).
    const std::string example =
        (std::filesystem::path(FF_TEST_DATA_DIR).parent_path().parent_path() / "examples" /
         "studio.vlscene")
            .string();
    std::unique_ptr<SceneX> scene(openSceneFile(example.c_str()));
    ASSERT_NE(scene, nullptr) << commandErrorText;
    // The name contains quotation marks, so quotes inside a quoted name are covered too.
    EXPECT_STREQ(scene->name(), "Logo \"Studio\" Set-up");
    EXPECT_EQ(scene->cameraCount(), 1);
    EXPECT_EQ(scene->groupCount(), 3);
    EXPECT_EQ(scene->lightCount(), 3);
    // Three levels below the root: Stage, Rig, Key.
    DAGNode* key = scene->findLight("Key");
    // The links are checked before they are followed, so a wrong hierarchy ends the test instead
    // of dereferencing null.
    ASSERT_NE(key, nullptr);
    ASSERT_NE(key->parent(), nullptr);
    EXPECT_STREQ(key->parent()->name(), "Rig");
    ASSERT_NE(key->parent()->parent(), nullptr);
    EXPECT_STREQ(key->parent()->parent()->name(), "Stage");
    EXPECT_EQ(key->parent()->parent()->parent(), scene->root());
    EXPECT_EQ(scene->findLight("Key")->lightType(), LightType::spot);
    EXPECT_FALSE(scene->findGroup("Props")->isVisible(false));

    ASSERT_EQ(writeWholeScene(*scene, path("studio.vlscene")), 0);
    // Compared with the bundled file itself, so that file has to stay exactly as the writer would
    // lay it out; an edit by hand that changes spacing or order makes this fail.
    EXPECT_EQ(get(path("studio.vlscene")), get(example));
}

}  // namespace default_scene_test
