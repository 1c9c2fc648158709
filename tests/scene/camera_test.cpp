/*
 * Tests a camera from its fields to its results: the matrix that places it, the projection
 * windows, frustum culling, rays, viewport fitting, framing of points and objects, and the keyword
 * text it is saved as. Expected numbers are worked out from the default lens 50, aperture 35, near
 * plane 0.1 and far plane 30000, so changing a default shifts many of them. The text tests write a
 * camera or a whole scene, append the closing line themselves, read the result into a second scene
 * and compare the two texts. FrameObject stands in for real geometry in the framing tests.
 */
#include "scene/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/command_io.h"
#include "core/mem_cmd_io.h"
#include "platform/memory_block.h"
#include "scene/camera_x.h"
#include "scene/light_x.h"
#include "scene/member_class_registry.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "tests/scene/keyword_lines.h"
#include "tests/scene/scene_test_members.h"

namespace camera_test {

using keyword_lines::plainLines;
using keyword_lines::readLines;
using keyword_lines::writeLines;
using scene_test_members::ScopedClass;

// Suits results of plain arithmetic. Several checks that go through turned angles use the looser
// 1e-5 instead.
constexpr double kTol = 1e-9;

void expectVectorNear(const Vector3& a, const Vector3& b, double tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Catches both NaN and infinity, the two results that a division by zero leaves in a matrix.
bool allFinite(const Matrix4& m) {
    for (double e : m.m) {
        if (!std::isfinite(e)) return false;
    }
    return true;
}

// The lines after the node's own lines (which end with the parent line).
std::string cameraPart(const std::string& raw) {
    const std::string text = plainLines(raw);
    const size_t parent = text.find("parent ");
    // Without a parent line there is nothing to cut, so the whole text comes back and a failed
    // comparison shows what was written.
    if (parent == std::string::npos) return text;
    return text.substr(text.find('\n', parent) + 1);
}

// An object of a chosen subkind with a fixed box, that may answer as a null.
class FrameObject : public Object {
  public:
    FrameObject(Scene* scene, const char* name, int subkind, bool null = false,
                bool textNull = false)
        : Object(scene, name), null_(null), textNull_(textNull) {
        setSubkind(subkind);
    }

    NameTable& commandTable() override {
        // The table is static, so the objects of this class share one and it outlives each of
        // them.
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "FrameObject"; }
    void markWithDependencies() override { setMarked(1); }
    void* gradients(int) override { return nullptr; }
    bool isClosed() override { return true; }
    int availableQuality(int quality) override { return quality; }
    PackedObjDB* geometryAt(int, uint64_t*) override { return nullptr; }
    void collectMaterialNames(DynArray<NameHandle>&, bool) override {}
    bool hasSameMaterials(int, Object*) override { return true; }
    int worldGeometryQuery(void*, void*) override { return 0; }
    void resetMaterials() override {}
    void setMaterialByName(int, const char*, bool) override {}
    MaterialSet& displayMaterialSet(bool) override { return sets_; }
    MaterialSet& materialSet(bool) override { return sets_; }
    PartMaterialStack* materialStackOfElement(int, bool, int) override { return nullptr; }
    int elementPart(int, bool, int) override { return 0; }
    bool needsRebuild(int) override { return false; }
    // This and localBounds hand out the same fixed box, so the framing results do not depend on
    // which of the two is asked.
    void boundsAtQuality(Box3& out, int) override { out = box_; }
    void localBounds(Box3& out, int) override { out = box_; }
    // Answers from the constructor's flag, which lets a test turn an ordinary object into a null
    // without a second class.
    bool isPrimitiveKind12or13() const override { return null_; }
    bool isPrimitiveKind12or13Flagged() const override { return textNull_; }

  private:
    bool null_;
    bool textNull_;
    // A cube of side 10 centred on the object's origin. An object's translation is therefore also
    // the centre of its box, which keeps the expected targets easy to work out.
    Box3 box_ = Box3::fromCorners({-5.0, -5.0, -5.0}, {5.0, 5.0, 5.0});
    MaterialSet sets_;
};

// Members are built in this order and destroyed in reverse, so both class registrations are in
// place before the scene exists and last until after it is gone. Cameras declared inside a test
// are destroyed before the scene they belong to.
class CameraTest : public ::testing::Test {
  protected:
    ScopedClass cameraClass{"CameraX", registerCameraXClass};
    ScopedClass lightClass{"LightX", registerLightXClass};
    SceneX scene;
};

TEST_F(CameraTest, NewCameraXHasTheDefaultsAndLooksDownMinusZFromItsEye) {
    CameraX camera(&scene, "cam");
    EXPECT_EQ(camera.lens(), 50.0);
    EXPECT_EQ(camera.aperture(), 35.0);
    EXPECT_EQ(camera.aspect(), 1.0);
    EXPECT_EQ(camera.clipNear(), 0.1);
    EXPECT_EQ(camera.clipFar(), 30000.0);
    EXPECT_EQ(camera.mode(), CameraMode::orbit);
    EXPECT_EQ(camera.projection(), CameraProjection::perspective);
    char lensType[8];
    camera.lensType(lensType, sizeof lensType);
    EXPECT_STREQ(lensType, "3");
    EXPECT_EQ(camera.eye(), (Vector3{0.0, 0.0, 100.0}));
    EXPECT_EQ(camera.distance(), 100.0);
    EXPECT_EQ(camera.typeId(), kMemberCamera);
    EXPECT_STREQ(camera.localTransform().rotateOrder(), "zyx");

    // The matrix rows are the camera's axes in world space. Row 2 points backwards, away from what
    // is seen, so a camera at z = 100 with row 2 along +z looks at the origin.
    const Matrix4 world = camera.worldMatrix();
    expectVectorNear(world.translation(), {0.0, 0.0, 100.0}, kTol, "position");
    expectVectorNear(world.row(2), {0.0, 0.0, 1.0}, kTol, "z axis");
    expectVectorNear(world.row(1), {0.0, 1.0, 0.0}, kTol, "y axis");
}

TEST_F(CameraTest, LensAndFieldOfViewConvertBothWaysAndRefuseImpossibleValues) {
    CameraX camera(&scene, "cam");
    // The angle is 2 * atan(aperture / (2 * lens)): atan(35 / 100) is 19.29 degrees, doubled
    // 38.58.
    EXPECT_NEAR(camera.fieldOfView(), 38.58, 0.005);

    // The same formula at lens 50, which setFieldOfView must invert. The lens is moved to 20
    // first, so getting 50 back cannot be the default left in place.
    const double wanted = 2.0 * std::atan(35.0 / 100.0) * 180.0 / 3.14159265358979;
    camera.setLens(20.0);
    EXPECT_EQ(camera.setFieldOfView(wanted), 0);
    EXPECT_NEAR(camera.lens(), 50.0, 1e-5);

    // An angle of 0 or less, or one of 180 or more (no positive lens gives it), changes nothing.
    for (double angle : {0.0, -10.0, 180.0, 200.0, std::nan("")}) {
        // NaN belongs in this list because it compares false with both limits, so a check that
        // only looks for too small or too large would let it through.
        EXPECT_EQ(camera.setFieldOfView(angle), -1) << angle;
        EXPECT_NEAR(camera.lens(), 50.0, 1e-5) << angle;
    }
    // Lens and aperture both end up in the field of view and the projection windows, so neither
    // may become zero or negative. The refusal is reported as -1 and the old value stays.
    for (double bad : {0.0, -1.0}) {
        EXPECT_EQ(camera.setLens(bad), -1);
        EXPECT_EQ(camera.setAperture(bad), -1);
    }
    EXPECT_NEAR(camera.lens(), 50.0, 1e-5);
    EXPECT_EQ(camera.aperture(), 35.0);
    // Every window and ray divides by the aspect, so it stays positive.
    camera.setAspect(0.0);
    camera.setAspect(-2.0);
    // Neither call above reports anything to the test, so reading the aspect back is how the
    // refusal shows.
    EXPECT_EQ(camera.aspect(), 1.0);
}

TEST_F(CameraTest, PlacementModesBuildTheNodeMatrixFromTheFields) {
    CameraX camera(&scene, "cam");

    // ORBIT, turned 90 degrees left-right: on the +x side of the target, looking towards -x.
    camera.setTumbleLeftRight(90.0);
    // The camera sits at the target plus the distance along its own z axis. A turn of 90 degrees
    // swings (0, 0, 100) round to (100, 0, 0), and moving the target by (5, 6, 7) then carries the
    // camera along to (105, 6, 7).
    Matrix4 world = camera.worldMatrix();
    expectVectorNear(world.translation(), {100.0, 0.0, 0.0}, 1e-5, "orbit position");
    expectVectorNear(world.row(2), {1.0, 0.0, 0.0}, 1e-5, "orbit z axis");
    camera.setTarget({5.0, 6.0, 7.0});
    expectVectorNear(camera.worldMatrix().translation(), {105.0, 6.0, 7.0}, 1e-5, "moved target");

    // HANDHELD: at the eye, tilted by the up-down angle about x.
    camera.setMode(CameraMode::handheld);
    // Clears the turn left over from the orbit case, so that the up-down tilt is the only angle at
    // work.
    camera.setTumbleLeftRight(0.0);
    camera.setEye({1.0, 2.0, 3.0});
    camera.setTumbleUpDown(-90.0);
    world = camera.worldMatrix();
    expectVectorNear(world.translation(), {1.0, 2.0, 3.0}, 1e-5, "handheld position");
    // The absolute value leaves the direction of the tilt open: the test accepts looking straight
    // up as well as straight down.
    EXPECT_NEAR(std::fabs(world.row(2).y), 1.0, 1e-5) << "tilted to look straight up or down";

    // LOOKAT: straight above the target looks down with x along +x; eye = target looks along -z.
    camera.setMode(CameraMode::lookAt);
    camera.setTumbleUpDown(0.0);
    camera.setEye({0.0, 50.0, 0.0});
    camera.setTarget({0.0, 0.0, 0.0});
    // The viewing direction is parallel to the y axis here, so a cross product with a y up vector
    // would vanish. The x axis has to come from a fallback, and this pins it to +x.
    world = camera.worldMatrix();
    expectVectorNear(world.row(0), {1.0, 0.0, 0.0}, kTol, "look-down x axis");
    expectVectorNear(world.row(2), {0.0, 1.0, 0.0}, kTol, "look-down z axis");
    // With the eye on the target there is no direction to normalise; the camera must fall back to
    // looking along -z instead of producing NaN.
    camera.setEye({0.0, 0.0, 0.0});
    expectVectorNear(camera.worldMatrix().row(2), {0.0, 0.0, 1.0}, kTol, "degenerate look");

    // LOOKAT from the side, rolled 90 degrees: the x axis turns onto y.
    camera.setEye({0.0, 0.0, 10.0});
    camera.setRoll(90.0);
    expectVectorNear(camera.worldMatrix().row(0), {0.0, 1.0, 0.0}, 1e-5, "rolled x axis");

    // TRANSFORM: the node transform alone.
    camera.setMode(CameraMode::transform);
    camera.localTransform().setMatrix(Matrix4::translationMatrix(7.0, 8.0, 9.0));
    // An eye far from the node's translation proves that this mode ignores the eye: the position
    // stays at (7, 8, 9).
    camera.setEye({100.0, 100.0, 100.0});
    expectVectorNear(camera.worldMatrix().translation(), {7.0, 8.0, 9.0}, kTol, "transform");
}

TEST_F(CameraTest, ProjectionMatrixIsTheSymmetricFrustumWithAnInfiniteFarPlane) {
    CameraX camera(&scene, "cam");
    const double n = 0.1;
    const double f = 30000.0;
    // Half the aperture, scaled from the lens down to the near plane: 35 * 0.1 / 100 = 0.035.
    const double halfWidth = 35.0 * n / (2.0 * 50.0);
    ProjectionWindow edges;
    Matrix4 m = camera.projectionMatrix(1.0, 0.0, 0.0, 0.0, &edges);
    EXPECT_NEAR(edges.left, -halfWidth, kTol);
    EXPECT_NEAR(edges.right, halfWidth, kTol);
    EXPECT_NEAR(edges.top, halfWidth, kTol);
    EXPECT_NEAR(edges.bottom, -halfWidth, kTol);
    EXPECT_NEAR(m.m[0], 2.0 * n / (2.0 * halfWidth), kTol);
    EXPECT_NEAR(m.m[5], 2.0 * n / (2.0 * halfWidth), kTol);
    EXPECT_EQ(m.m[8], 0.0);
    // A finite far plane would give -(f + n) / (f - n) here. The value -1 pushes the far plane out
    // to infinity, while element 14 still uses the real clip values: -6000 / 29999.9, about -0.2.
    EXPECT_EQ(m.m[10], -1.0);
    // Elements 11 and 15 make the clip w equal to -z, which is what makes distant things smaller.
    EXPECT_EQ(m.m[11], -1.0);
    EXPECT_NEAR(m.m[14], -2.0 * f * n / (f - n), kTol);
    EXPECT_EQ(m.m[15], 0.0);

    // A viewport half as wide as the frame doubles the window.
    camera.setAspect(2.0);
    // The last argument is the viewport's aspect. The camera's 2 over the viewport's 1 widens the
    // half width from 0.035 to 0.07, and dividing by the aspect of 2 gives a half height of 0.035.
    camera.projectionMatrix(1.0, 0.0, 0.0, 1.0, &edges);
    EXPECT_NEAR(edges.right, 2.0 * halfWidth, kTol);
    EXPECT_NEAR(edges.top, 2.0 * halfWidth / 2.0, kTol);

    // A shifted tile: the window moves by its own width.
    camera.setAspect(1.0);
    m = camera.projectionMatrix(1.0, 0.5, 0.0, 0.0, &edges);
    // A shift of 0.5 counts in full window widths: 0.5 * 0.07 moves the window from -0.035..0.035
    // to 0..0.07. Element 8 is (right + left) / (right - left), which is then 1.
    EXPECT_NEAR(edges.left, 0.0, kTol);
    EXPECT_NEAR(edges.right, 2.0 * halfWidth, kTol);
    EXPECT_NEAR(m.m[8], 1.0, kTol);
}

TEST_F(CameraTest, ProjectionFamilyTakesItsHalfSizesFromTheTable) {
    CameraX camera(&scene, "cam");
    camera.setAspect(2.0);
    camera.setUnderScan(0.5);
    const double b = 35.0 * 0.1 / (2.0 * 50.0);  // perspective half width at the near plane
    // The under-scan enlarges the window by 1 + 0.5, so the picture shrinks inside its frame.
    const double s = 1.5;
    // Each row runs another member of the projection family. The lambdas capture nothing, so they
    // convert to plain function pointers and the table needs no std::function.
    struct Case {
        const char* name;
        CameraProjection projection;
        double w;
        double h;
        ProjectionWindow (*run)(const Camera&);
    };
    // Half of the default ortho width of 400. Orthographic windows are sized by this and not by
    // lens and aperture, so the second row expects 1.5 * 200 = 300 both ways.
    const double o = 400.0 / 2.0;
    const Case cases[] = {
        {"matrix a=0.5 d=1", CameraProjection::perspective, s * b * 2.0, s * b * 2.0 / (0.5 * 2.0),
         [](const Camera& c) {
             ProjectionWindow e;
             c.projectionMatrix(0.5, 0.0, 0.0, 1.0, &e);
             return e;
         }},
        {"matrix ortho, no fit", CameraProjection::orthographic, s * o, s * o / (0.5 * 2.0),
         [](const Camera& c) {
             ProjectionWindow e;
             c.projectionMatrix(0.5, 0.0, 0.0, 1.0, &e, true);
             return e;
         }},
        {"vertical a=0.5 d=4", CameraProjection::perspective, s * b * 0.5 * 2.0, s * b,
         [](const Camera& c) {
             ProjectionWindow e;
             c.projectionMatrixVertical(0.5, 0.0, 0.0, 4.0, &e);
             return e;
         }},
        {"fixed p=2 q=3", CameraProjection::perspective, s * b, s * b / 6.0,
         [](const Camera& c) {
             ProjectionWindow e;
             c.projectionMatrixFixed(2.0, 3.0, 0.0, 0.0, &e);
             return e;
         }},
    };
    for (const Case& c : cases) {
        // Set anew for each row, because the rows share one camera and mix both projections.
        camera.setProjection(c.projection);
        const ProjectionWindow e = c.run(camera);
        EXPECT_NEAR(e.right, c.w, kTol) << c.name;
        EXPECT_NEAR(e.left, -c.w, kTol) << c.name;
        EXPECT_NEAR(e.top, c.h, kTol) << c.name;
        EXPECT_NEAR(e.bottom, -c.h, kTol) << c.name;
    }

    // The two forms without edges, read back from their elements.
    camera.setProjection(CameraProjection::perspective);
    Matrix4 m = camera.projectionMatrixAspect(2.0, 3.0, 0.0, 0.0);
    // The half height is 1.5 * 0.035 / 6 = 0.00875 and the half width is twice that, 0.0175.
    // Element 5 is near over half height, about 11.43, and element 0 about 5.71.
    const double hAspect = s * b / 6.0;
    EXPECT_NEAR(m.m[5], 0.1 / hAspect, 1e-6);
    EXPECT_NEAR(m.m[0], 0.1 / (2.0 * hAspect), 1e-6);
    // This form leaves the under-scan out: its half width is the bare 0.035, although the camera
    // still has an under-scan of 0.5.
    m = camera.projectionMatrixBasic(4.0);
    EXPECT_NEAR(m.m[0], 0.1 / b, 1e-6);
    EXPECT_NEAR(m.m[5], 0.1 / (b / 4.0), 1e-6);

    // Orthographic aspect form: q below the camera's aspect narrows by height.
    camera.setProjection(CameraProjection::orthographic);
    m = camera.projectionMatrixAspect(1.0, 1.0, 0.0, 0.0);
    // 1.5 * 200 / 2 = 150, used for both half sizes because the requested aspect is 1.
    const double h = s * o / 2.0;
    EXPECT_NEAR(m.m[5], 1.0 / h, 1e-12);
    EXPECT_NEAR(m.m[0], 1.0 / h, 1e-12);
    // With 1 here, w stays constant and nothing shrinks with distance. Depth runs to the real far
    // plane in this projection, as element 14 shows.
    EXPECT_EQ(m.m[15], 1.0);
    EXPECT_NEAR(m.m[14], -(30000.0 + 0.1) / (30000.0 - 0.1), 1e-12);
}

TEST_F(CameraTest, DegenerateProjectionsStayFinite) {
    CameraX camera(&scene, "cam");
    camera.setClip(0.0, 0.0);  // no depth range and, in perspective, no window
    // A near plane of 0 shrinks the perspective window to nothing, equal clip values make f - n
    // zero, and the zero arguments add further divisors of 0. Both projections have to survive
    // these together.
    for (CameraProjection p : {CameraProjection::perspective, CameraProjection::orthographic}) {
        camera.setProjection(p);
        EXPECT_TRUE(allFinite(camera.projectionMatrix(0.0, 0.0, 0.0, 0.0)));
        EXPECT_TRUE(allFinite(camera.projectionMatrixVertical(0.0, 0.0, 0.0, 0.0)));
        EXPECT_TRUE(allFinite(camera.projectionMatrixFixed(0.0, 0.0, 0.0, 0.0)));
        EXPECT_TRUE(allFinite(camera.projectionMatrixAspect(0.0, 0.0, 0.0, 0.0)));
        EXPECT_TRUE(allFinite(camera.projectionMatrixBasic(0.0)));
    }
}

TEST_F(CameraTest, FrustumPlanesCullBoxesWhollyOutside) {
    CameraX camera(&scene, "cam");
    camera.setClip(1.0, 100.0);
    // With an identity model-view matrix the boxes below are already in camera space, where the
    // camera is at the origin and looks along -z.
    float modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projection[16];
    // At aspect 1 the half width is 0.35 times the depth, so it is 7 at depth 20. A box spanning x
    // 2 to 50 there is cut by the right plane and kept; one that starts at 30 is wholly outside.
    const Matrix4 p = camera.projectionMatrix(1.0, 0.0, 0.0, 0.0);
    for (int i = 0; i < 16; ++i)
        projection[i] = static_cast<float>(p.m[i]);
    // The planes are stored in the camera, so this call has to come before boxInFrustum. The two
    // arrays are floats, hence the element by element conversion above.
    EXPECT_TRUE(camera.extractFrustumPlanes(modelView, projection));

    struct Case {
        const char* name;
        Box3 box;
        bool inside;
    };
    const Case cases[] = {
        {"in front", Box3::fromCorners({-1, -1, -20}, {1, 1, -10}), true},
        {"straddling the near plane", Box3::fromCorners({-0.1, -0.1, -2}, {0.1, 0.1, 5}), true},
        {"straddling the right plane", Box3::fromCorners({2, -1, -20}, {50, 1, -10}), true},
        {"behind the camera", Box3::fromCorners({-1, -1, 1}, {1, 1, 5}), false},
        {"wholly right", Box3::fromCorners({30, -1, -20}, {40, 1, -10}), false},
        {"wholly below", Box3::fromCorners({-1, -40, -20}, {1, -30, -10}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(camera.boxInFrustum(c.box), c.inside) << c.name;

    // The far plane of the infinite projection never culls.
    EXPECT_TRUE(camera.boxInFrustum(Box3::fromCorners({-1, -1, -1e9}, {1, 1, -1e8})));
}

TEST_F(CameraTest, RaysRunFromTheNearToTheFarPlane) {
    CameraX camera(&scene, "cam");
    camera.setAspect(2.0);
    camera.setClip(1.0, 10.0);
    Vector3 a, b;
    // The first two arguments run from 0 to 1 across the window, so (0.5, 0.5) is the centre, (1,
    // 1) the top right corner and (0, 1) the top left.
    camera.rayAt(0.5, 0.5, a, b);
    expectVectorNear(a, {0.0, 0.0, -1.0}, kTol, "centre near");
    expectVectorNear(b, {0.0, 0.0, -10.0}, kTol, "centre far");
    camera.rayAt(1.0, 1.0, a, b);
    // Half width per unit of depth, 0.35. The corner ray starts at (0.35, 0.175, -1) and ends ten
    // times as far out at (3.5, 1.75, -10), the height being halved by the aspect of 2.
    const double h = 35.0 / (2.0 * 50.0);
    expectVectorNear(a, {h, h / 2.0, -1.0}, kTol, "corner near");
    expectVectorNear(b, {10.0 * h, 10.0 * h / 2.0, -10.0}, kTol, "corner far");

    camera.setProjection(CameraProjection::orthographic);
    double left, right, bottom, top;
    camera.orthoBounds(left, right, bottom, top);
    EXPECT_EQ(left, -200.0);
    EXPECT_EQ(right, 200.0);
    EXPECT_EQ(bottom, -100.0);
    EXPECT_EQ(top, 100.0);
    camera.rayAt(0.0, 1.0, a, b);
    // Orthographic rays are parallel: x and y stay the same from near to far and just z changes.
    expectVectorNear(a, {-200.0, 100.0, -1.0}, kTol, "ortho near");
    expectVectorNear(b, {-200.0, 100.0, -10.0}, kTol, "ortho far");

    // World rays follow the placement: the orbit camera sits at z = 100.
    camera.setProjection(CameraProjection::perspective);
    camera.worldRayAt(0.5, 0.5, a, b);
    expectVectorNear(a, {0.0, 0.0, 99.0}, 1e-9, "world near");
    expectVectorNear(b, {0.0, 0.0, 90.0}, 1e-9, "world far");
}

TEST_F(CameraTest, FitViewportCentresTheAspectAndAppliesTheUnderScan) {
    CameraX camera(&scene, "cam");
    struct Case {
        const char* name;
        ViewportRect in;
        double aspect;
        double underScan;
        ViewportRect out;
    };
    // Fitted sides count both end pixels: a square in a 200 by 100 view is 100 wide and becomes
    // 50..149, and aspect 4 gives 50 rows, 25..74. A side that needs no narrowing keeps its bounds
    // as given. The under-scan of 0.1 then takes 10 off the left and right and 5 off the top and
    // bottom, half of 0.1 of the view's 200 and 100.
    const Case cases[] = {
        {"narrower frame", {0, 200, 0, 100}, 1.0, 0.0, {50, 149, 0, 100}},
        {"wider frame", {0, 200, 0, 100}, 4.0, 0.0, {0, 200, 25, 74}},
        {"same shape", {0, 200, 0, 100}, 2.0, 0.0, {0, 200, 0, 100}},
        {"under-scan", {0, 200, 0, 100}, 1.0, 0.1, {60, 139, 5, 95}},
        // A view without height or an unusable aspect is not fitted (nothing to divide by).
        {"one-pixel-line view", {0, 200, 7, 7}, 1.0, 0.0, {0, 200, 7, 7}},
        {"empty view", {3, 3, 7, 7}, 1.0, 0.0, {3, 3, 7, 7}},
        {"aspect 0", {0, 200, 0, 100}, 0.0, 0.0, {0, 200, 0, 100}},
    };
    for (const Case& c : cases) {
        // Assigned in each round so that the 0.1 of the under-scan row does not leak into the rows
        // after it.
        camera.setUnderScan(c.underScan);
        EXPECT_EQ(camera.fitViewport(c.in, c.aspect), c.out) << c.name;
    }
}

TEST_F(CameraTest, FramePointsMovesAnOrbitCameraUntilThePointsFit) {
    CameraX camera(&scene, "cam");
    DynArray<Vector3> points;
    Box3 box;
    for (double x : {-10.0, 10.0}) {
        for (double y : {-10.0, 10.0}) {
            // The offset of 5 in x puts the centre at (5, 0, 0), so the target has to move away
            // from its default at the origin.
            const Vector3 p{x + 5.0, y, 0.0};
            points.append(p);
            box.include(p);
        }
    }
    camera.framePoints(box, points, 0.0, false);
    expectVectorNear(camera.target(), {5.0, 0.0, 0.0}, kTol, "target");
    // The corners sit 10 units off the axis: 10 * 2 lens / aperture in front of the camera.
    EXPECT_NEAR(camera.distance(), 10.0 * 100.0 / 35.0, 1e-9);
    EXPECT_NEAR(camera.orthoWidth(), 20.0, 1e-9);

    // With a margin the view grows; the ortho width can be taken by height.
    camera.setAspect(2.0);
    camera.framePoints(box, points, 1.0, true);
    // Now the height decides: at aspect 2 the vertical half field is 0.175 per unit of depth, so
    // 10 / 0.175 = 57.14. The margin of 1 doubles that to 114.29.
    EXPECT_NEAR(camera.distance(), 2.0 * 20.0 * 100.0 / 35.0, 1e-9);
    EXPECT_NEAR(camera.orthoWidth(), 2.0 * 2.0 * 20.0 / 2.0, 1e-9);

    // No extent, or no point at all: nothing moves.
    const double before = camera.distance();
    // A box around one point has a size of zero and would give a distance of 0. It is passed with
    // a valid point list, and the next call pairs a valid box with an empty list, so each
    // condition is tested alone.
    Box3 flat;
    flat.include({1.0, 1.0, 1.0});
    camera.framePoints(flat, points, 0.0, false);
    camera.framePoints(box, DynArray<Vector3>(), 0.0, false);
    EXPECT_EQ(camera.distance(), before);
    EXPECT_TRUE(std::isfinite(camera.orthoWidth()));
}

TEST_F(CameraTest, FramePointsMovesTheEyeOfHandheldAndLookAtCameras) {
    CameraX camera(&scene, "cam");
    DynArray<Vector3> points;
    Box3 box;
    // The box is 20 wide and 10 high. At aspect 1 the half width of 10 decides the distance, 10 /
    // 0.35 = 28.57, and its centre is (30, 0, 0).
    for (const Vector3& p : {Vector3{20, -5, 0}, Vector3{40, 5, 0}}) {
        points.append(p);
        box.include(p);
    }
    camera.setMode(CameraMode::handheld);
    camera.setEye({0.0, 0.0, 100.0});
    camera.framePoints(box, points, 0.0, false);
    // Slid sideways onto the centre, then back until the points fit.
    EXPECT_NEAR(camera.eye().x, 30.0, 1e-9);
    EXPECT_NEAR(camera.eye().y, 0.0, 1e-9);
    EXPECT_NEAR(camera.eye().z, 10.0 * 100.0 / 35.0, 1e-9);

    // Puts the target straight in front of the eye left by the handheld step, so the look-at
    // camera already faces along -z and the same framing has to come out again.
    camera.setTarget({30.0, 0.0, 0.0});
    camera.setMode(CameraMode::lookAt);
    camera.framePoints(box, points, 0.0, false);
    expectVectorNear(camera.target(), {30.0, 0.0, 0.0}, kTol, "look-at target");
    expectVectorNear(camera.eye(), {30.0, 0.0, 10.0 * 100.0 / 35.0}, 1e-9, "look-at eye");
}

TEST_F(CameraTest, WritesItsKeywordLinesInOrder) {
    CameraX camera(&scene, "cam");
    camera.setLensType("5");
    camera.setClip(1.5, 2000.0);
    camera.setScaleVertically(1);
    // The order, the names and the six decimals are the saved format itself, so a change to this
    // text means that files are written differently.
    const std::string expected =
        "mode ORBIT\n"
        "lens-type 5\n"
        "projection PERSPECTIVE\n"
        "aspect 1.000000\n"
        "lens 50.000000\n"
        "aperture 35.000000\n"
        "clip 1.500000 2000.000000\n"
        "eye 0.000000 0.000000 100.000000\n"
        "target 0.000000 0.000000 0.000000\n"
        "distance 100.000000\n"
        "tumble-left-right 0.000000\n"
        "tumble-up-down 0.000000\n"
        "roll 0.000000\n"
        "ortho-width 400.000000\n"
        "under-scan 0.000000\n"
        "scale-vertically 1\n";
    EXPECT_EQ(cameraPart(writeLines(camera)), expected);
}

TEST_F(CameraTest, WriteReadWriteIsByteIdentical) {
    CameraX camera(&scene, "shot");
    camera.setMode(CameraMode::lookAt);
    camera.setProjection(CameraProjection::orthographic);
    // From the mode down to the vertical scaling, values are moved off their defaults; a keyword
    // that was written but not read back would then show up as a differing second text.
    camera.setLensType("6");
    camera.setAspect(1.7777);
    camera.setLens(85.0);
    camera.setAperture(36.0);
    camera.setClip(0.5, 9000.0);
    camera.setEye({1.25, -2.5, 300.0});
    camera.setTarget({4.0, 5.0, -6.0});
    camera.setDistance(42.0);
    camera.setTumbleLeftRight(12.5);
    camera.setTumbleUpDown(-30.0);
    camera.setRoll(3.0);
    camera.setOrthoWidth(123.456);
    camera.setUnderScan(0.05);
    camera.setScaleVertically(1);
    const std::string first = writeLines(camera);

    SceneX other;
    // The read replaces the name as well: the camera starts as fresh and ends as shot. A scene of
    // its own keeps it apart from the source.
    CameraX copy(&other, "fresh");
    // writeLines gives the body without its closing line, and the reader needs that line to stop,
    // so the test appends it.
    ASSERT_EQ(readLines(copy, first + "end CameraX\n"), 0) << commandErrorText;
    EXPECT_STREQ(copy.name(), "shot");
    EXPECT_EQ(writeLines(copy), first);
    EXPECT_EQ(copy.mode(), CameraMode::lookAt);
    EXPECT_EQ(copy.lens(), 85.0);
}

// A camera placed by its fields writes the placement they build as the file holds them: read
// back, the fields are rounded to their written decimals, and a placement built from the held
// values once came out another way in its sixth decimal.
TEST_F(CameraTest, APlacementBuiltFromManyDecimalsReadsAndWritesBackTheSame) {
    // Transform mode is left out because its placement comes from the node transform and not from
    // these fields.
    const CameraMode modes[] = {CameraMode::orbit, CameraMode::handheld, CameraMode::lookAt};
    for (CameraMode mode : modes) {
        SCOPED_TRACE(cameraModeName(mode));
        CameraX camera(&scene, "dragged");
        camera.setMode(mode);
        // The digits lie just short of a rounding step in the sixth decimal: 300.00000049 is
        // written as 300.000000. A placement computed from the unrounded value can differ from one
        // computed after reading.
        camera.setEye({300.00000049, 200.0000004, 299.9999996});
        camera.setTarget({0.00000049, -0.0012254999, 0.00000045});
        camera.setDistance(515.8963854999);
        camera.setTumbleLeftRight(1.7271164999);
        camera.setTumbleUpDown(-20.6703914999);
        camera.setRoll(0.0000004999);
        const std::string first = writeLines(camera);

        SceneX other;
        CameraX copy(&other, "fresh");
        ASSERT_EQ(readLines(copy, first + "end CameraX\n"), 0) << commandErrorText;
        EXPECT_EQ(writeLines(copy), first);
    }
}

TEST_F(CameraTest, KeywordHandlersKeepTheFieldWhenAValueCannotBeUsed) {
    struct Case {
        const char* name;
        const char* text;
        int result;
    };
    // A number that is readable but unusable is skipped with result 0, so the rest of the file
    // still loads. Unknown words, unreadable numbers, missing values and a wrong closing line give
    // -1.
    const Case cases[] = {
        {"lens 0 is refused but read", "lens 0\nend CameraX\n", 0},
        {"negative aperture is refused but read", "aperture -3\nend CameraX\n", 0},
        {"unknown mode", "mode SIDEWAYS\nend CameraX\n", -1},
        {"unknown projection", "projection FISHEYE\nend CameraX\n", -1},
        {"unreadable lens", "lens fifty\nend CameraX\n", -1},
        {"short eye", "eye 1 2 x\nend CameraX\n", -1},
        {"clip at the end of the input", "clip 5", -1},
        {"end of another class", "end LightX\n", -1},
    };
    for (const Case& c : cases) {
        // A new scene and camera for each row, so that the defaults checked below cannot be
        // disturbed by an earlier row.
        SceneX fresh;
        CameraX camera(&fresh, "cam");
        EXPECT_EQ(readLines(camera, c.text), c.result) << c.name;
        EXPECT_EQ(camera.lens(), 50.0) << c.name;
        EXPECT_EQ(camera.aperture(), 35.0) << c.name;
        EXPECT_EQ(camera.mode(), CameraMode::orbit) << c.name;
        EXPECT_EQ(camera.projection(), CameraProjection::perspective) << c.name;
        // In the short eye row two good numbers come before the bad one. The eye must stay whole,
        // so the handler may not store components as it reads them.
        EXPECT_EQ(camera.eye(), (Vector3{0.0, 0.0, 100.0})) << c.name;
        // Likewise for a clip line that ends after its first number: the near value stays 0.1 and
        // does not become 5.
        EXPECT_EQ(camera.clipNear(), 0.1) << c.name;
        EXPECT_EQ(camera.clipFar(), 30000.0) << c.name;
    }
}

TEST_F(CameraTest, LensTypeKeepsSevenCharacters) {
    CameraX camera(&scene, "cam");
    ASSERT_EQ(readLines(camera, "lens-type abcdefghijklmnop\nend CameraX\n"), 0);
    // Room for three characters and the terminator. The copy is cut to the caller's buffer, while
    // the stored text itself was already cut to seven.
    char small[4];
    camera.lensType(small, sizeof small);
    EXPECT_STREQ(small, "abc");
    char full[8];
    camera.lensType(full, sizeof full);
    EXPECT_STREQ(full, "abcdefg");
}

TEST_F(CameraTest, CopiesTakeEverySettingButFrustumAndAssignmentSkipsTheAuxValues) {
    CameraX source(&scene, "source");
    source.setMode(CameraMode::handheld);
    source.setLens(35.0);
    source.setEye({1.0, 2.0, 3.0});
    source.setUnderScan(0.25);
    source.setAuxFlag(1);
    source.setAuxValue1(7.0);
    source.setAuxValue2(8.0);
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Gives the source planes with non-zero offsets, so that the zero found in the clone proves
    // the planes were not copied.
    source.extractFrustumPlanes(identity, identity);

    CameraX* clone = CameraX::cloneNamed(&scene, "clone", source);
    EXPECT_STREQ(clone->name(), "clone");
    EXPECT_EQ(clone->mode(), CameraMode::handheld);
    EXPECT_EQ(clone->lens(), 35.0);
    EXPECT_EQ(clone->eye(), (Vector3{1.0, 2.0, 3.0}));
    EXPECT_EQ(clone->underScan(), 0.25);
    EXPECT_EQ(clone->auxFlag(), 1);
    EXPECT_EQ(clone->auxValue1(), 7.0);
    EXPECT_EQ(clone->auxValue2(), 8.0);
    EXPECT_EQ(clone->frustumPlanes()[0][3], 0.0);

    SceneX other;
    CameraX* merged = CameraX::copyFrom(&other, source, 2);
    EXPECT_STREQ(merged->name(), "source");
    EXPECT_EQ(merged->auxValue2(), 8.0);
    // The copy is registered in the scene it was made for, under the source's own name.
    EXPECT_EQ(other.findCamera("source"), merged);

    CameraX target(&scene, "target");
    // Assignment takes the camera settings but leaves the target's name and aux values alone,
    // unlike the two copying functions above.
    target = source;
    EXPECT_EQ(target.mode(), CameraMode::handheld);
    EXPECT_EQ(target.lens(), 35.0);
    EXPECT_EQ(target.auxFlag(), 0);
    EXPECT_EQ(target.auxValue1(), 0.0);
    EXPECT_STREQ(target.name(), "target");
}

TEST_F(CameraTest, SceneBlockRoundTripKeepsCamerasAndLights) {
    SceneX source;
    auto* camera = new CameraX(&source, "shot");  // the scene owns its members
    camera->setMode(CameraMode::handheld);
    camera->setEye({10.0, 20.0, 30.0});
    camera->setTumbleUpDown(-15.0);
    camera->setLens(28.0);
    auto* light = new LightX(&source, "key");
    light->setType(2);
    light->setAngles(0, 10.0, 20.0);
    light->setCastsShadow(true);
    light->localTransform().setTranslate(1.0, 2.0, 3.0);
    light->localTransform().setRotate(-30.0, 45.0, 0.0);
    // Set on both scenes before writing, because the two texts can be compared only when they are
    // written under the same setting.
    source.setWriteAll(true);
    const std::string first = writeLines(source);
    EXPECT_NE(first.find("begin CameraX"), std::string::npos);
    EXPECT_NE(first.find("begin LightX"), std::string::npos);

    SceneX copy;
    {
        // The reader and its memory block end with this scope, before the loaded scene is
        // examined, so the scene must not rely on the buffer. The reader is declared after the
        // block and is therefore destroyed first.
        plat::MemoryBlock block;
        const std::string text = first + "end SceneX\n";
        ASSERT_TRUE(block.allocate(text.size() + 1, true));
        std::memcpy(block.lock(), text.data(), text.size());
        // The text is copied while the block is locked, and the lock is released before the reader
        // is attached.
        block.unlock();
        MemCmdIO io(nullptr);
        ASSERT_EQ(io.attachRead(&block, 0), 0);
        ASSERT_EQ(copy.loadBlock(&io), 0) << commandErrorText;
    }
    copy.setWriteAll(true);
    EXPECT_EQ(writeLines(copy), first);
    Camera* readCamera = copy.findCamera("shot");
    ASSERT_NE(readCamera, nullptr);
    EXPECT_EQ(readCamera->mode(), CameraMode::handheld);
    EXPECT_EQ(readCamera->lens(), 28.0);
    // The tilt of -15 degrees turns a handheld camera without moving it, so its position is still
    // exactly the eye.
    expectVectorNear(readCamera->worldMatrix().translation(), {10.0, 20.0, 30.0}, 1e-9, "eye");
    // The lookup returns the light through a base type. The cast gives null if the block created
    // some other class, and the next line stops the test there.
    auto* readLight = dynamic_cast<LightX*>(copy.findLight("key"));
    ASSERT_NE(readLight, nullptr);
    EXPECT_TRUE(readLight->isEqual(light));
}

TEST_F(CameraTest, FramingTheSelectionTakesTheChildrenOfSelectedParents) {
    CameraX camera(&scene, "cam");
    auto* parent = new LightX(&scene, "parent");
    parent->localTransform().setTranslate(0.0, 50.0, 0.0);
    for (const char* name : {"left", "right"}) {
        auto* child = new LightX(&scene, name);
        child->setParentByName("parent");
        // Relative to the parent, so the children stand at (-10, 50, 0) and (10, 50, 0) in the
        // world.
        child->localTransform().setTranslate(name[0] == 'l' ? -10.0 : 10.0, 0.0, 0.0);
    }
    auto* far = new LightX(&scene, "far");
    far->localTransform().setTranslate(500.0, 0.0, 0.0);

    // The parent stands for its two children, 20 units apart at y = 50.
    scene.select(parent, false);
    camera.frameSelection(0.0, false, false);
    expectVectorNear(camera.target(), {0.0, 50.0, 0.0}, kTol, "target");
    // The children span 20 units in x, so the half width of 10 gives 10 / 0.35 = 28.57.
    EXPECT_NEAR(camera.distance(), 10.0 * 100.0 / 35.0, 1e-9);

    // One node makes a box of no extent: nothing moves. So do untransformed corners.
    const double before = camera.distance();
    scene.select(far, false);
    camera.frameFirstSelected(0.0, false, false);
    scene.addToSelection(parent, false, false, false);
    // Here the second argument leaves out the nodes' transforms. The points then coincide, and
    // even several selected nodes give a box without extent.
    camera.frameSelection(0.0, true, false);
    EXPECT_EQ(camera.distance(), before);
    EXPECT_EQ(camera.target(), (Vector3{0.0, 50.0, 0.0}));

    // The far light and the children together.
    camera.frameSelection(0.0, false, false);
    // The box runs from -10 to 500 in x and from 0 to 50 in y, so its centre is (245, 25, 0).
    expectVectorNear(camera.target(), {245.0, 25.0, 0.0}, kTol, "wide target");
}

TEST_F(CameraTest, FrameAllObjectsNeedsAnObjectWorthFramingUnlessForced) {
    CameraX camera(&scene, "cam");
    // Subkind 2 marks an extruded object and 1 a primitive. An extruded object alone does not
    // start the framing, but it is included once something else does.
    FrameObject a(&scene, "a", 2);
    FrameObject b(&scene, "b", 2);
    b.localTransform().setTranslate(20.0, 0.0, 0.0);

    // Only top-level extruded objects: nothing happens unless forced.
    camera.frameAllObjects(0.0, false, false, false);
    EXPECT_EQ(camera.distance(), 100.0);
    EXPECT_EQ(camera.target(), (Vector3{0.0, 0.0, 0.0}));
    camera.frameAllObjects(0.0, false, false, true);
    // The cubes reach from -5 to 25 in x, which puts the centre at 10.
    expectVectorNear(camera.target(), {10.0, 0.0, 0.0}, kTol, "forced");

    // A top-level primitive counts; a top-level null frames nothing and is left out.
    camera.setTarget({0.0, 0.0, 0.0});
    FrameObject null(&scene, "null", 1, true);
    null.localTransform().setTranslate(-500.0, 0.0, 0.0);
    camera.frameAllObjects(0.0, false, false, false);
    // Had the null at x = -500 been framed, the target would have moved far to the left; it stays
    // where it was reset.
    EXPECT_EQ(camera.target(), (Vector3{0.0, 0.0, 0.0}));
    FrameObject sphere(&scene, "sphere", 1);
    sphere.localTransform().setTranslate(0.0, 40.0, 0.0);
    camera.frameAllObjects(0.0, false, false, false);
    // The primitive starts the framing and stretches the box to y = 45, so the centre is (45 - 5)
    // / 2 = 20. In x the extruded cubes still decide, and the null is still left out.
    expectVectorNear(camera.target(), {10.0, 20.0, 0.0}, kTol, "with the primitive");

    // Hidden objects still set the flag but are not framed.
    sphere.setVisible(false);
    camera.frameAllObjects(0.0, false, false, false);
    // The hidden primitive still permits the framing, but its box is not added, so the target's y
    // falls back from 20 to 0.
    expectVectorNear(camera.target(), {10.0, 0.0, 0.0}, kTol, "hidden primitive");
}

}  // namespace camera_test
