#include "scene/preview_scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/numbered_name.h"
#include "scene/camera_x.h"
#include "scene/default_scene_pictures.h"
#include "scene/default_scene_services.h"
#include "scene/group.h"
#include "scene/light_x.h"
#include "scene/material_interface.h"
#include "scene/member_class_registry.h"
#include "scene/primitive_factory.h"
#include "scene/raster_image_factory.h"
#include "scene/scene_x.h"
#include "tests/scene/scene_test_members.h"

namespace preview_scenes_test {

using namespace scene_test_members;

// An object that keeps its box through copies and records the materials it is given.
class PreviewObject : public TestObject {
  public:
    PreviewObject(Scene* scene, const char* name, const char* token)
        : TestObject(scene, name, token) {}
    // Stores the request as text, such as "0 ballMtl front", without looking the material up. A
    // test therefore has to check separately that the named material is in the scene.
    void setMaterialByName(int part, const char* name, bool front) override {
        worn.push_back(std::to_string(part) + " " + name + (front ? " front" : " back"));
    }
    std::vector<std::string> worn;
};

// The cast needs a PreviewObject as source, which holds here because the hooks and the factory
// make nothing else for these tokens. Only the box is carried over: `worn` starts empty, so it
// lists just the materials given to the copy.
SceneMember* clonePreviewObject(Scene* scene, const char* name, SceneMember* source) {
    auto* from = static_cast<PreviewObject*>(source);
    auto* copy = new PreviewObject(scene, name, from->className());
    copy->box = from->box;
    return copy;
}

// Shared by the material, the primitive factory and the copyFrom hook, so the entries show the
// order of requests across all three. Tests compare the whole list, which makes an extra or
// reordered request fail.
std::vector<std::string> calls;

// A material that records the preview operations it is asked for.
class RecordingMaterial : public TestMember, public MaterialInterface {
  public:
    RecordingMaterial(Scene* scene, const char* name)
        : TestMember(scene, kMemberMaterial, name, "MaterialX") {}
    void setMaterialStyle(int32_t style) override {
        // Style 1 on "envMtl" gives "style envMtl 1"; the blank before the number comes from the
        // prefix passed to numberedName.
        calls.push_back(std::string("style ") + name() + numberedName(" ", style));
    }
    void makePreviewBackground() override { calls.push_back(std::string("background ") + name()); }
    void makePreviewEnvironment() override {
        calls.push_back(std::string("environment ") + name());
    }
};

// A library scene with the three sample objects, the object, material and primitive classes,
// and records of the material hooks. Restores everything it replaced.
// Primitives that record what they were asked for.
class RecordingFactory : public PrimitiveFactory {
  public:
    Object* createNullObject(Scene* scene, const char* name, bool textBlock) override {
        calls.push_back(std::string("null ") + name + (textBlock ? " text" : " 3D"));
        return new PreviewObject(scene, name, "ObjectP");
    }
    Object* createPlane(Scene* scene, const char* name, double w, double h, int flag) override {
        // std::to_string writes a double with six decimals, so a width of 2.25 is logged as
        // "2.250000", and expected strings must spell it that way.
        calls.push_back(std::string("plane ") + name + " " + std::to_string(w) + " " +
                        std::to_string(h) + numberedName(" ", flag));
        return new PreviewObject(scene, name, "ObjectP");
    }
    Object* createSphere(Scene* scene, const char* name, double r) override {
        calls.push_back(std::string("sphere ") + name + " " + std::to_string(r));
        return new PreviewObject(scene, name, "ObjectP");
    }
};

class PreviewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        calls.clear();
        library_ = std::make_unique<SceneX>("library");
        auto* sphere = new PreviewObject(library_.get(), "sphere", "ObjectP");
        // A box lists minimum and maximum per axis: x, then y, then z. This one is a cube of side
        // 2 around the origin.
        sphere->box = {-1, 1, -1, 1, -1, 1};
        auto* icon = new PreviewObject(library_.get(), "directionIcon", "ObjectP");
        // The centre is ((-2+2)/2, (0+30)/2, (-1+3)/2) = (0, 15, 1). The arrow's pivot in the
        // direction icon test is worked out from it, so changing the box changes those numbers.
        icon->box = {-2, 2, 0, 30, -1, 3};
        auto* sample = new PreviewObject(library_.get(), "defaultObjXStyleObject", "ObjectX");
        // The centre is (5, 3, -3), away from zero on each axis, so a centring step that missed an
        // axis or a sign would show.
        sample->box = {0, 10, 2, 4, -6, 0};
        served_.serve(library_.get());
        // The old factory must be read before the new one is set. Otherwise TearDown would
        // reinstall this fixture's own factory, which is destroyed with the fixture.
        savedFactory_ = primitiveFactory();
        setPrimitiveFactory(&factory_);
    }
    void TearDown() override { setPrimitiveFactory(savedFactory_); }

    // Of the two copy hooks only copyFrom writes to `calls`. An object that appears in a scene
    // without a log entry was therefore made through cloneNamed, not by copyFrom or the primitive
    // factory.
    static MemberClass objectClass() {
        MemberClass c;
        c.cloneNamed = clonePreviewObject;
        c.copyFrom = [](Scene* scene, SceneMember* source, MergeMode mode) -> SceneMember* {
            calls.push_back("copy " + std::string(source->name()) + " mode " +
                            std::to_string(mode));
            // The copy keeps the source's name, so a builder that wants another name has to rename
            // it afterwards.
            return clonePreviewObject(scene, source->name(), source);
        };
        return c;
    }
    static MemberClass materialClass() {
        MemberClass c;
        c.create = [](Scene* scene, const char* name) -> SceneMember* {
            return new RecordingMaterial(scene, name);
        };
        return c;
    }

    // These members are constructed with the fixture, before SetUp runs, so the classes are
    // already registered when the library scene is filled.
    ScopedLibrary served_;
    ScopedClass primitives_{"ObjectP", objectClass()};
    ScopedClass extruded_{"ObjectX", objectClass()};
    ScopedClass materials_{"MaterialX", materialClass()};

  private:
    RecordingFactory factory_;
    PrimitiveFactory* savedFactory_ = nullptr;
    // Declared last and so destroyed first: the library scene and its objects go while the class
    // registrations above still stand.
    std::unique_ptr<SceneX> library_;
};

// The names of every member of the scene, kind lists in their order.
std::vector<std::string> memberNames(SceneX& scene) {
    std::vector<std::string> names;
    for (int list = 0; list < SceneX::kListCount; ++list) {
        for (SceneMember* member : scene.memberList(list))
            names.emplace_back(member->name());
    }
    // Sorting drops the list order, so expected names are written in byte order, capitals first:
    // "Light 2" comes before "ball".
    std::sort(names.begin(), names.end());
    return names;
}

// Unlike memberNames this keeps the scene's order, so tests can tie an index such as light(1) to a
// name.
std::vector<std::string> lightNames(Scene& scene) {
    std::vector<std::string> names;
    for (int i = 0; i < scene.lightCount(); ++i)
        names.emplace_back(scene.light(i)->name());
    return names;
}

TEST_F(PreviewTest, MaterialBallWithoutBackgroundHoldsCameraLightsBallAndMaterial) {
    std::unique_ptr<SceneX> scene(buildMaterialPreviewScene("renderBalls", nullptr, false));
    EXPECT_STREQ(scene->name(), "renderBalls");
    EXPECT_EQ(memberNames(*scene), (std::vector<std::string>{"Ambient", "Light 1", "Light 2",
                                                             "ball", "ballMtl", "dflt_cam"}));
    EXPECT_EQ(lightNames(*scene), (std::vector<std::string>{"Ambient", "Light 1", "Light 2"}));
    EXPECT_EQ(scene->light(0)->lightType(), LightType::ambient);
    auto* ball = static_cast<PreviewObject*>(scene->findObject("ball"));
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->worn, (std::vector<std::string>{"0 ballMtl front"}));
    Camera* camera = scene->findCamera("dflt_cam");
    EXPECT_EQ(camera->projection(), CameraProjection::orthographic);
    EXPECT_NEAR(camera->fieldOfView(), 50.0, 1e-6);
    // Framed on the ball: the orthographic window shrinks from its default.
    EXPECT_LT(camera->orthoWidth(), 400.0);
    // The ball is a copy of the library's sphere made through cloneNamed, which logs nothing. Any
    // entry here would mean a primitive or a background was made although none was asked for.
    EXPECT_TRUE(calls.empty());
}

TEST_F(PreviewTest, MaterialBallBackgroundAddsPlaneEnvironmentAndTheirMaterials) {
    std::unique_ptr<SceneX> scene(buildMaterialPreviewScene("renderBalls", nullptr, true));
    // The comparison fixes the order as well as the values: each shape is made before its material
    // is set up, and envMtl gets its style before its environment.
    EXPECT_EQ(calls, (std::vector<std::string>{"plane bkgd 2.250000 2.250000 0",
                                               "background bkgdMtl", "sphere env 4.000000",
                                               "style envMtl 1", "environment envMtl"}));
    auto* plane = static_cast<PreviewObject*>(scene->findObject("bkgd"));
    auto* env = static_cast<PreviewObject*>(scene->findObject("env"));
    ASSERT_NE(plane, nullptr);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(plane->worn, (std::vector<std::string>{"0 bkgdMtl front"}));
    EXPECT_EQ(env->worn, (std::vector<std::string>{"0 envMtl front"}));
    // The sample sphere's box reaches z = -1, so a plane at -1.5 lies half a unit beyond it.
    EXPECT_DOUBLE_EQ(plane->localTransform().translate().z, -1.5);
}

TEST_F(PreviewTest, LightSourcesLendOnlyTheirVisibleLights) {
    SceneX source;
    new LightX(&source, "key");
    auto* hidden = new LightX(&source, "hidden");
    hidden->setVisible(false);
    auto* group = new Group(&source, "off");
    group->setVisible(false);
    // This light is itself left visible; it must be dropped because the group above it is hidden.
    // Together with "hidden" it covers both ways a light can be out of sight.
    auto* inside = new LightX(&source, "inside");
    inside->setParentByName("off");
    auto* fill = new LightX(&source, "fill");
    fill->setIntensity(0.25);

    std::unique_ptr<SceneX> icon(buildDirectionIconScene("direction", &source));
    EXPECT_EQ(lightNames(*icon), (std::vector<std::string>{"key", "fill"}));
    // Index 1 is "fill", since the two unseen lights take no place in the new scene. The intensity
    // shows that settings travel with the light, not just its name.
    EXPECT_DOUBLE_EQ(icon->light(1)->intensity(), 0.25);
    std::unique_ptr<SceneX> ball(buildMaterialPreviewScene("swatch", &source, false));
    EXPECT_EQ(lightNames(*ball), (std::vector<std::string>{"key", "fill"}));
    std::unique_ptr<SceneX> style(buildObjectStylePreviewScene("oStyleScene", &source));
    EXPECT_EQ(lightNames(*style), (std::vector<std::string>{"key", "fill"}));
    // The source keeps its lights.
    EXPECT_EQ(source.lightCount(), 4);
}

TEST_F(PreviewTest, DirectionIconHangsTheArrowUnderItsNullParent) {
    std::unique_ptr<SceneX> scene(buildDirectionIconScene("direction", nullptr));
    // Only the null parent comes from the primitive factory. The arrow is copied from the
    // library's "directionIcon" through the hook that does not log.
    EXPECT_EQ(calls, (std::vector<std::string>{"null parent 3D"}));
    EXPECT_EQ(lightNames(*scene), (std::vector<std::string>{"Ambient", "Light 1"}));
    Light* ambient = scene->light(0);
    float color[4];
    ambient->color(color);
    EXPECT_EQ(ambient->lightType(), LightType::ambient);
    EXPECT_EQ(color[0], 0.25f);
    Light* light = scene->light(1);
    EXPECT_EQ(light->lightType(), LightType::directional);
    EXPECT_DOUBLE_EQ(light->intensity(), 0.8);
    EXPECT_DOUBLE_EQ(light->localTransform().rotate().x, -90.0);

    Camera* camera = scene->findCamera("dflt_cam");
    EXPECT_DOUBLE_EQ(camera->orthoWidth(), 125.0);
    EXPECT_DOUBLE_EQ(camera->eye().z, 100.0);

    Object* arrow = scene->findObject("arrow");
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(arrow->parent(), nullptr);
    EXPECT_STREQ(arrow->parent()->name(), "parent");
    // Box centre (0, 15, 1): the pivot 10 above it, the translation its negative.
    NodeTransform& t = arrow->localTransform();
    EXPECT_DOUBLE_EQ(t.origin().y, 25.0);
    EXPECT_DOUBLE_EQ(t.origin().z, 1.0);
    EXPECT_DOUBLE_EQ(t.translate().y, -25.0);
    EXPECT_DOUBLE_EQ(t.translate().z, -1.0);
    EXPECT_DOUBLE_EQ(t.rotate().x, -90.0);
    EXPECT_EQ(scene->findMaterial("defaultMtl")->alwaysMark(), 1);
}

TEST_F(PreviewTest, ObjectStyleSceneCentresTheSampleObject) {
    std::unique_ptr<SceneX> scene(buildObjectStylePreviewScene("oStyleScene", nullptr));
    EXPECT_EQ(calls, (std::vector<std::string>{"copy defaultObjXStyleObject mode 2"}));
    EXPECT_EQ(scene->lightCount(), 7);
    ASSERT_NE(scene->findGroup("parent"), nullptr);
    // copyFrom hands back a copy under the sample's own name, so finding nothing here proves the
    // builder renamed it to "oStyleObject".
    EXPECT_EQ(scene->findObject("defaultObjXStyleObject"), nullptr);
    Object* object = scene->findObject("oStyleObject");
    ASSERT_NE(object, nullptr);
    NodeTransform& t = object->localTransform();
    // The pivot is the box centre (5, 3, -3) and the translation its negative, which brings the
    // centre to zero. There is no lift above the centre as with the arrow.
    EXPECT_DOUBLE_EQ(t.origin().x, 5.0);
    EXPECT_DOUBLE_EQ(t.origin().y, 3.0);
    EXPECT_DOUBLE_EQ(t.origin().z, -3.0);
    EXPECT_DOUBLE_EQ(t.translate().x, -5.0);
    EXPECT_DOUBLE_EQ(t.translate().z, 3.0);

    Camera* camera = scene->findCamera("dflt_cam");
    char lensType[8];
    camera->lensType(lensType, sizeof lensType);
    EXPECT_STREQ(lensType, "5");
    EXPECT_EQ(camera->mode(), CameraMode::orbit);
    EXPECT_DOUBLE_EQ(camera->aspect(), 0.876712328767123);
    EXPECT_DOUBLE_EQ(camera->lens(), 200.0);
    EXPECT_DOUBLE_EQ(camera->distance(), 288.081814);
    EXPECT_DOUBLE_EQ(camera->tumbleLeftRight(), 42.121212);
    EXPECT_DOUBLE_EQ(camera->orthoWidth(), 59.354035);
    EXPECT_DOUBLE_EQ(camera->target().z, -3.153439);
    EXPECT_EQ(scene->findMaterial("defaultMtl")->alwaysMark(), 1);
}

// Uses no fixture, so no library is served and no classes or factory are set up by this test. The
// builders must still return a scene with the lights, camera or group they can make themselves.
TEST(PreviewScenes, WithoutTheLaterLibrariesTheBuildersLeaveTheirMembersOut) {
    std::unique_ptr<SceneX> icon(buildDirectionIconScene("direction", nullptr));
    EXPECT_EQ(icon->objectCount(), 0);
    EXPECT_EQ(icon->lightCount(), 2);
    std::unique_ptr<SceneX> ball(buildMaterialPreviewScene("renderBalls", nullptr, true));
    EXPECT_EQ(ball->objectCount(), 0);
    EXPECT_EQ(ball->cameraCount(), 1);
    std::unique_ptr<SceneX> style(buildObjectStylePreviewScene("oStyleScene", nullptr));
    EXPECT_EQ(style->groupCount(), 1);
    EXPECT_EQ(style->objectCount(), 0);
    // Nothing is asserted after this call: the test passes if a null scene is simply tolerated.
    addDirectionIconLights(nullptr);
}

// A raster image stand-in: its size, its pixel format and the pixels written.
struct FakeImage {
    // Passed around as a RasterImage pointer by cast. That works because the fake factory casts it
    // back before touching a field.
    int width, height, format;
    std::vector<float> grey;
};

class PicturesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log.clear();
        // The library writes its release message to the same log as the image deletions, so their
        // relative order can be checked.
        library_.log = &log;
        format = 0;
        savedFactory_ = rasterImageFactory();
        setRasterImageFactory(&factory_);
    }
    void TearDown() override {
        // The pictures must be released while the fake factory is still installed; after the swap
        // another factory would be asked to delete a FakeImage. A test may already have released
        // them, so this can be a second call.
        releaseBuiltinPictures();
        setRasterImageFactory(savedFactory_);
    }

    static FakeImage* picture(int i) { return reinterpret_cast<FakeImage*>(builtinPicture(i)); }

    // Static, like `format`, because the nested factory has no pointer to the fixture. Both keep
    // their values between tests, hence the reset in SetUp.
    static inline std::vector<std::string> log;
    scene_test_members::ScopedLibrary library_;
    static inline int format = 0;

  private:
    // Makes FakeImages in the test's pixel format.
    class FakeFactory final : public RasterImageFactory {
      public:
        RasterImage* createImage(int w, int h) override {
            // Grey starts at -1, outside the 0 to 1 range of real pixels, so a pixel that was not
            // written can be recognised.
            auto* image = new FakeImage{w, h, format, std::vector<float>(w * h, -1.0f)};
            return reinterpret_cast<RasterImage*>(image);
        }
        void deleteImage(RasterImage* image) override {
            auto* fake = reinterpret_cast<FakeImage*>(image);
            // The first pixel's grey ends the entry, as in "delete 50x50 ...", because size alone
            // cannot tell the first two pictures apart. The entry is built before the image is
            // freed.
            log.push_back(numberedName("delete ", fake->width) + "x" +
                          std::to_string(fake->height) + " " + std::to_string(fake->grey[0]));
            delete fake;
        }
        int pixelFormat(RasterImage* image) override {
            return reinterpret_cast<FakeImage*>(image)->format;
        }
        int setPixelFloat(RasterImage* image, int x, int y, const float rgba[4]) override {
            auto* fake = reinterpret_cast<FakeImage*>(image);
            EXPECT_EQ(rgba[0], rgba[1]);
            EXPECT_EQ(rgba[3], 1.0f);
            // Pixels are stored row by row: x = 2, y = 1 in a picture 50 wide goes to index 52,
            // the same layout the tables are compared in.
            fake->grey[static_cast<size_t>(y * fake->width + x)] = rgba[0];
            return 0;
        }
        int setPixel8(RasterImage* image, int x, int y, const float rgba[4]) override {
            // Both setters fill the same array, so the tests do not depend on which one is chosen
            // for a pixel format.
            return setPixelFloat(image, x, y, rgba);
        }
    };

    FakeFactory factory_;
    RasterImageFactory* savedFactory_ = nullptr;
};

TEST(BuiltinPictureTables, SizesAndContents) {
    const int sizes[3][2] = {{50, 50}, {50, 50}, {45, 45}};
    for (int i = 0; i < 3; ++i) {
        const BuiltinPictureTable& t = BuiltinPictureTable::at(i);
        EXPECT_EQ(t.width, sizes[i][0]);
        EXPECT_EQ(t.height, sizes[i][1]);
    }
    const BuiltinPictureTable& figure = BuiltinPictureTable::at(0);
    const std::set<int> figureValues(figure.luminance, figure.luminance + 2500);
    EXPECT_GT(figureValues.size(), 150u);  // a drawn figure, not a flat ground
    EXPECT_GE(figure.luminance[0], 200);   // on a light ground
    const BuiltinPictureTable& texture = BuiltinPictureTable::at(1);
    const auto [low, high] = std::minmax_element(texture.luminance, texture.luminance + 2500);
    EXPECT_GE(*low, 2);
    EXPECT_LE(*high, 205);
    const BuiltinPictureTable& disc = BuiltinPictureTable::at(2);
    EXPECT_EQ(disc.luminance[0], 238);
    // 22 * 45 + 22 = 1012 is the middle of the 2025 entries, so this reads the centre of the disc
    // while index 0 reads a corner.
    EXPECT_EQ(disc.luminance[22 * 45 + 22], 255);
    const std::set<int> discValues(disc.luminance, disc.luminance + 2025);
    EXPECT_EQ(discValues, (std::set<int>{238, 255}));
}

TEST_F(PicturesTest, CreatedOnceFromTheirTablesAndReleasedInOrder) {
    EXPECT_EQ(createBuiltinPictures(), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(picture(i), nullptr) << i;
        const BuiltinPictureTable& t = BuiltinPictureTable::at(i);
        // The comparison is exact, so the division must be done in double and narrowed afterwards,
        // as here: 238 becomes 238 / 255.0, then a float.
        for (size_t p = 0; p < picture(i)->grey.size(); ++p)
            ASSERT_EQ(picture(i)->grey[p], static_cast<float>(t.luminance[p] / 255.0)) << p;
    }
    RasterImage* first = builtinPicture(0);
    // The library exists now: a second call makes nothing.
    EXPECT_EQ(createBuiltinPictures(), -1);
    EXPECT_EQ(builtinPicture(0), first);

    RasterImage* a = nullptr;
    RasterImage* b = nullptr;
    builtinPictures(a, b);
    EXPECT_EQ(a, builtinPicture(0));
    EXPECT_EQ(b, builtinPicture(1));

    releaseBuiltinPictures();
    // One entry for the library and one for each of the three pictures. The library goes first,
    // then the two 50x50 pictures, then the 45x45 one.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "release library");
    EXPECT_EQ(log[1].rfind("delete 50x50", 0), 0u);  // the second picture
    EXPECT_EQ(log[2].rfind("delete 50x50", 0), 0u);
    EXPECT_EQ(log[3].rfind("delete 45x45", 0), 0u);
    EXPECT_NE(log[1], log[2]);
    EXPECT_EQ(builtinPicture(0), nullptr);
    EXPECT_EQ(builtinPicture(2), nullptr);
}

TEST_F(PicturesTest, NoLibraryNoPicturesAndForeignPixelLayoutsAreSkipped) {
    // With this set to 1 the library does not load: creation reports -1 and stores no picture.
    // Setting it back to 0 lets the next attempt succeed in the same test.
    library_.loads = 1;
    EXPECT_EQ(createBuiltinPictures(), -1);
    EXPECT_EQ(builtinPicture(0), nullptr);

    library_.loads = 0;
    format = 7;
    EXPECT_EQ(createBuiltinPictures(), 0);
    ASSERT_NE(picture(1), nullptr);
    // In pixel format 7 the picture is still created and the call returns 0, but no pixel is
    // written, so the -1 fill remains.
    EXPECT_EQ(picture(1)->grey[0], -1.0f);

    // Replacing and forgetting the stored pointers frees nothing.
    RasterImage* first = builtinPicture(0);
    RasterImage* second = builtinPicture(1);
    forgetBuiltinPictures();
    EXPECT_EQ(builtinPicture(0), nullptr);
    setBuiltinPictures(first, second);
    EXPECT_EQ(builtinPicture(1), second);
    EXPECT_TRUE(log.empty());
    // Valid indexes are 0 to 2; one past the end yields null.
    EXPECT_EQ(builtinPicture(3), nullptr);
}

}  // namespace preview_scenes_test
