/*
 * Holds the camera's settings and derives from them where it stands, how it projects and which
 * rays it casts. The settings come in through text commands or setters and go back out as the same
 * keywords. In the orbit, handheld and look-at modes the local matrix is rebuilt from eye, target,
 * distance and angles on each request, while transform mode keeps the matrix stored in the node.
 * The projection variants work out a half window and share one matrix builder. Framing changes
 * these same placement fields and reads the world matrix again in between, and the frustum test
 * needs its planes extracted beforehand.
 */
#include "scene/camera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/command_enabler.h"
#include "core/command_io.h"
#include "core/math_constants.h"
#include "scene/camera_state.h"
#include "scene/object.h"
#include "scene/scene.h"
#include "scene/scene_x.h"

namespace camera_detail {

// Degree conversions use the same literal as the matrix code.

const char* const kModeNames[] = {"ORBIT", "HANDHELD", "LOOKAT", "TRANSFORM"};
// A name's index is the numeric value of its CameraProjection. Reading and writing both go through
// this index, so the order must follow the enum.
const char* const kProjectionNames[] = {"PERSPECTIVE", "ORTHOGRAPHIC"};

// num / den, or 0 where den is 0: a degenerate window gives a zero element, never an infinity.
double ratio(double num, double den) {
    // Only an exact zero is caught; a tiny denominator still divides and can give a very large
    // element.
    return den != 0.0 ? num / den : 0.0;
}

// Truncation toward zero into the int range (NaN gives 0), so no conversion overflows.
int truncToInt(double value) {
    // NaN is the one value that differs from itself. It has to leave here, since clamp would pass
    // it on and converting it to int is undefined.
    if (!(value == value)) return 0;
    constexpr double kMax = static_cast<double>(std::numeric_limits<int>::max());
    constexpr double kMin = static_cast<double>(std::numeric_limits<int>::min());
    // Clamping comes before the cast: 2.9 gives 2, -2.9 gives -2, and 1e12 gives the largest int
    // instead of an undefined result.
    return static_cast<int>(std::trunc(std::clamp(value, kMin, kMax)));
}

// The downcast is unchecked. It holds because the handlers using it are registered by
// Camera::registerCommands, so the object they are given is a Camera.
Camera* asCamera(CommandEnabler* object) {
    return static_cast<Camera*>(object);
}

// Handlers: a value the stream cannot read leaves the field as it was and fails the command.
int readMode(CommandIO* io, CommandEnabler* object) {
    char token[CommandIO::kTokenMax];
    if (io->readToken(token, CommandIO::kTokenMax) != 0) return -1;
    for (int i = 0; i < 4; ++i) {
        // The comparison is exact and case-sensitive, so "orbit" is refused where "ORBIT" is read.
        // The matching index becomes the enum value.
        if (std::strcmp(token, kModeNames[i]) == 0) {
            asCamera(object)->setMode(static_cast<CameraMode>(i));
            return 0;
        }
    }
    // An unknown word has been consumed from the stream by now, but the mode is still the previous
    // one.
    return -1;
}

// The lens type is free text, so there is no list to check it against; setLensType cuts it to the
// size of its buffer.
int readLensType(CommandIO* io, CommandEnabler* object) {
    char token[CommandIO::kTokenMax];
    if (io->readToken(token, CommandIO::kTokenMax) != 0) return -1;
    // A keyword of the class here stands where the value is missing.
    if (object->commandTable().find(token) != nullptr) return -1;
    asCamera(object)->setLensType(token);
    return 0;
}

// Works like readMode: the index of the matching name is cast to the enum, and a word outside the
// table fails the command.
int readProjection(CommandIO* io, CommandEnabler* object) {
    char token[CommandIO::kTokenMax];
    if (io->readToken(token, CommandIO::kTokenMax) != 0) return -1;
    for (int i = 0; i < 2; ++i) {
        if (std::strcmp(token, kProjectionNames[i]) == 0) {
            asCamera(object)->setProjection(static_cast<CameraProjection>(i));
            return 0;
        }
    }
    return -1;
}

// One double handed to a setter; a setter that refuses the value still counts as read.
template <auto Setter>
int readOneDouble(CommandIO* io, CommandEnabler* object) {
    // The number is parsed into a local, so a failed read cannot reach the camera. The setter's
    // return value is dropped: "lens -5" returns 0 here and the lens stays what it was.
    double value = 0.0;
    if (io->readDouble(&value) != 0) return -1;
    (asCamera(object)->*Setter)(value);
    return 0;
}

int readClip(CommandIO* io, CommandEnabler* object) {
    double values[2] = {0.0, 0.0};
    if (io->readVector2(values) != 0) return -1;
    Camera* camera = asCamera(object);
    // A near plane at or beyond the far one leaves no depth to see: the old range stays.
    if (!(values[0] < values[1])) {
        // The condition is negated so that a NaN ends up here too, as do equal distances such as
        // "clip 5 5". The user gets a warning, but the command counts as read.
        noteMemberReadWarning(camera,
                              "Warning: Ignoring clip %g %g of <<%.80s>> at byte %d: the near "
                              "plane lies beyond the far one.",
                              values[0], values[1], camera->name(), io->bytePosition());
        return 0;
    }
    camera->setClip(values[0], values[1]);
    return 0;
}

// All three numbers must be read before the setter runs, so a short line never leaves a point half
// changed.
template <auto Setter>
int readPoint(CommandIO* io, CommandEnabler* object) {
    double values[3] = {0.0, 0.0, 0.0};
    if (io->readVector3(values) != 0) return -1;
    (asCamera(object)->*Setter)(Vector3{values[0], values[1], values[2]});
    return 0;
}

int readScaleVertically(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    // Any non-zero value becomes exactly 1, which matters because framePoints compares the flag
    // with 1.
    asCamera(object)->setScaleVertically(value != 0 ? 1 : 0);
    return 0;
}

// Closes the block only if the word after "end" is the class name of this very object. On a
// mismatch the object is not popped and the command fails.
int readEnd(CommandIO* io, CommandEnabler* object) {
    char token[CommandIO::kTokenMax];
    if (io->readToken(token, CommandIO::kTokenMax) != 0) return -1;
    if (std::strcmp(token, object->className()) != 0) return -1;
    io->popObject();
    return 0;
}

// True for the modes whose matrix is built from the placement fields. Transform mode is left out
// because its matrix lives in the node, and rebuilding would overwrite it.
bool computedMode(CameraMode mode) {
    return mode == CameraMode::orbit || mode == CameraMode::handheld || mode == CameraMode::lookAt;
}

// Row-vector convention: x * M applies M; the 3x3 part of a row applied to v.
double dot3(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The fields a placement mode builds the camera's matrix from.
struct Placement {
    // Placement is filled by position in placementMatrix and writtenTransform. Four of the members
    // are plain doubles, so a changed order would compile and silently swap distance and angles.
    CameraMode mode;
    Vector3 eye;
    Vector3 target;
    double distance;
    double tumbleLeftRight;
    double tumbleUpDown;
    double roll;
};

// Builds the camera-to-parent matrix from the given fields alone, so that writtenTransform can
// pass rounded values without touching the camera. With row vectors the leftmost factor acts
// first, so the roll turns the camera about its own z axis before anything moves it.
Matrix4 placementOf(const Placement& p) {
    const Matrix4 rollMatrix = Matrix4::fromEuler(0.0, 0.0, p.roll, nullptr);
    switch (p.mode) {
        case CameraMode::orbit: {
            const Matrix4 tumble =
                Matrix4::fromEuler(p.tumbleUpDown, p.tumbleLeftRight, 0.0, "zyx");
            // After the roll the camera moves out along +z by the distance, then swings about the
            // origin, then shifts to the target. With no angles, distance 100 and the target at
            // the origin it stands at (0, 0, 100). The eye field plays no part in this mode.
            Matrix4 m =
                Matrix4::multiply(rollMatrix, Matrix4::translationMatrix(0.0, 0.0, p.distance));
            m = Matrix4::multiply(m, tumble);
            return Matrix4::multiply(
                m, Matrix4::translationMatrix(p.target.x, p.target.y, p.target.z));
        }
        case CameraMode::handheld: {
            const Matrix4 tumble =
                Matrix4::fromEuler(p.tumbleUpDown, p.tumbleLeftRight, 0.0, "zyx");
            // Rotation comes before the move to the eye, so the camera turns on the spot; target
            // and distance are not used.
            return Matrix4::multiply(Matrix4::multiply(rollMatrix, tumble),
                                     Matrix4::translationMatrix(p.eye.x, p.eye.y, p.eye.z));
        }
        case CameraMode::lookAt: {
            // The camera looks down its own -z axis, so its z axis points from the target back to
            // the eye.
            Vector3 d = (p.eye - p.target).normalized();
            // A normalised vector has length 1, so a result this short means no direction could be
            // had, as when eye and target coincide. The world z axis then takes its place.
            if (dot3(d, d) < 1e-5) d = {0.0, 0.0, 1.0};
            // The x axis is taken at right angles to world up, which keeps the horizon level. For
            // d = (0, 0, 1) this gives r = (1, 0, 0) and u = (0, 1, 0).
            Vector3 r = Vector3::cross({0.0, 1.0, 0.0}, d).normalized();
            // Looking straight up or down makes d parallel to world up and the cross product
            // vanishes. With d = (0, 1, 0) the fallback gives r = (1, 0, 0) and u = (0, 0, -1),
            // still a right-handed frame.
            if (dot3(r, r) < 1e-5) r = {1.0, 0.0, 0.0};
            const Vector3 u = Vector3::cross(d, r).normalized();
            Matrix4 m = Matrix4::fromAxes(p.eye, r, u, d);
            if (p.roll != 0.0) m = Matrix4::multiply(rollMatrix, m);
            return m;
        }
        default:
            // Transform mode has no placement to build. Callers that must not lose the node's own
            // matrix check computedMode first.
            return Matrix4::identity();
    }
}

}  // namespace camera_detail

// Gives null for a value outside the table, which setMode uses as its validity test.
const char* cameraModeName(CameraMode mode) {
    const int i = static_cast<int>(mode);
    return i >= 0 && i < 4 ? camera_detail::kModeNames[i] : nullptr;
}

// Null marks an invalid projection, and setProjection relies on that to refuse it.
const char* cameraProjectionName(CameraProjection projection) {
    const int i = static_cast<int>(projection);
    return i >= 0 && i < 2 ? camera_detail::kProjectionNames[i] : nullptr;
}

Camera::Camera(Scene* scene, int kind, const char* name) : DAGNode(scene, kind, name) {
    // Runs after the DAGNode part is built, because the defaults also set the orders of the node's
    // transform. The qualified name fixes which version is called.
    Camera::setDefaults();
}

Camera::Camera(Scene* scene, int kind, const char* name, const Camera& source)
    : DAGNode(scene, kind, name, source) {
    copyAllFields(source);
}

Camera::Camera(Scene* scene, int kind, const Camera& source, MergeMode mode)
    : DAGNode(scene, kind, source, mode) {
    copyAllFields(source);
}

Camera::~Camera() = default;

// Adds the three auxiliary values to what copySettings takes over. The copying constructors use
// this one, while assign leaves the auxiliary values of its target alone.
void Camera::copyAllFields(const Camera& source) {
    copySettings(source);
    auxFlag_ = source.auxFlag_;
    auxValue1_ = source.auxValue1_;
    auxValue2_ = source.auxValue2_;
}

// Lens 50 with aperture 35 gives a field of view of about 38.6 degrees. Eye, target and distance
// agree with each other, so a switch to another placement mode starts from a camera 100 units in
// front of the origin.
void Camera::setDefaults() {
    setAperture(35.0);
    setLens(50.0);
    setAspect(1.0);
    setOrthoWidth(400.0);
    setEye({0.0, 0.0, 100.0});
    setTarget({0.0, 0.0, 0.0});
    setDistance(100.0);
    setTumbleLeftRight(0.0);
    setTumbleUpDown(0.0);
    setRoll(0.0);
    setClip(0.1, 30000.0);
    setMode(CameraMode::transform);
    setProjection(CameraProjection::perspective);
    setLensType("3");
    setUnderScan(0.0);
    setScaleVertically(0);
    setAuxFlag(0);
    setAuxValue1(0.0);
    setAuxValue2(0.0);
    // The base version is called on purpose: it hands out the stored transform without the
    // rebuilding that Camera::localTransform does in the computed modes.
    NodeTransform& t = DAGNode::localTransform();
    t.setTransformOrder("trs");
    t.setRotateOrder("zyx");
}

// Copies the fields directly instead of through the setters. A new setting has to be added here,
// or copies and assignments will lose it.
void Camera::copySettings(const Camera& other) {
    mode_ = other.mode_;
    std::memcpy(lensType_, other.lensType_, sizeof lensType_);
    projection_ = other.projection_;
    lens_ = other.lens_;
    aperture_ = other.aperture_;
    aspect_ = other.aspect_;
    clipNear_ = other.clipNear_;
    clipFar_ = other.clipFar_;
    orthoWidth_ = other.orthoWidth_;
    eye_ = other.eye_;
    target_ = other.target_;
    distance_ = other.distance_;
    tumbleLeftRight_ = other.tumbleLeftRight_;
    tumbleUpDown_ = other.tumbleUpDown_;
    roll_ = other.roll_;
    underScan_ = other.underScan_;
    scaleVertically_ = other.scaleVertically_;
}

Camera& Camera::assign(const Camera& other) {
    // Nothing needs copying onto itself, and the early return also keeps the base assignment from
    // running with one object on both sides.
    if (&other == this) return *this;
    DAGNode::assignFrom(other);
    copySettings(other);
    return *this;
}

void Camera::setMode(CameraMode mode) {
    // Only the four modes can be written back; anything else would make an unreadable file.
    if (cameraModeName(mode) != nullptr) mode_ = mode;
}

CameraMode Camera::mode() const {
    return mode_;
}

// Clearing the whole buffer first guarantees the terminator, as the loop stops one short of the
// end. Null leaves an empty type and longer text is cut off. The text must not point into the
// buffer itself, which is wiped before the copy.
void Camera::setLensType(const char* text) {
    std::memset(lensType_, 0, sizeof lensType_);
    if (text == nullptr) return;
    for (size_t i = 0; i + 1 < sizeof lensType_ && text[i] != 0; ++i)
        lensType_[i] = text[i];
}

// Copies at most size - 1 characters and then terminates, so a small buffer gets a shortened type.
// A null buffer or a size of 0 writes nothing.
void Camera::lensType(char* buffer, size_t size) const {
    if (buffer == nullptr || size == 0) return;
    const size_t n = std::min(std::strlen(lensType_), size - 1);
    std::memcpy(buffer, lensType_, n);
    buffer[n] = 0;
}

// A value without a name is silently ignored, so writeCommands never has a null name to print for
// the projection.
void Camera::setProjection(CameraProjection projection) {
    if (cameraProjectionName(projection) != nullptr) projection_ = projection;
}

CameraProjection Camera::projection() const {
    return projection_;
}

// The aspect is a divisor in orthoBounds, rayAt and framePoints, so it must stay positive and
// finite. A refused value is dropped without a report.
void Camera::setAspect(double aspect) {
    if (aspect > 0.0 && std::isfinite(aspect)) aspect_ = aspect;
}

double Camera::aspect() const {
    return aspect_;
}

void Camera::setEye(const Vector3& eye) {
    eye_ = eye;
}

void Camera::setTarget(const Vector3& target) {
    target_ = target;
}

void Camera::setDistance(double distance) {
    distance_ = distance;
}

void Camera::setTumbleLeftRight(double angle) {
    tumbleLeftRight_ = angle;
}

void Camera::setTumbleUpDown(double angle) {
    tumbleUpDown_ = angle;
}

void Camera::setRoll(double angle) {
    roll_ = angle;
}

Vector3 Camera::eye() const {
    return eye_;
}

Vector3 Camera::target() const {
    return target_;
}

double Camera::distance() const {
    return distance_;
}

double Camera::tumbleLeftRight() const {
    return tumbleLeftRight_;
}

double Camera::tumbleUpDown() const {
    return tumbleUpDown_;
}

double Camera::roll() const {
    return roll_;
}

// The negated test refuses NaN along with zero and negatives. The lens is a divisor in
// halfFrameWidth and rayAt, so it must be above 0.
int Camera::setLens(double lens) {
    if (!(lens > 0.0)) return -1;
    lens_ = lens;
    return 0;
}

double Camera::lens() const {
    return lens_;
}

// Refuses what setLens refuses, since framePoints divides by the aperture. Changing it keeps the
// lens and therefore changes the field of view.
int Camera::setAperture(double aperture) {
    if (!(aperture > 0.0)) return -1;
    aperture_ = aperture;
    return 0;
}

double Camera::aperture() const {
    return aperture_;
}

// Accepts any width and always returns 0. A width of 0 is caught later, where ratio turns the
// affected matrix elements into 0.
int Camera::setOrthoWidth(double width) {
    orthoWidth_ = width;
    return 0;
}

double Camera::orthoWidth() const {
    return orthoWidth_;
}

// Solves for the lens and keeps the aperture: half the aperture over the tangent of half the
// angle. With aperture 35, an angle of 90 degrees gives a lens of 17.5. On failure the lens is
// unchanged.
int Camera::setFieldOfView(double angle) {
    if (!(angle > 0.0)) return -1;
    const double lens = (aperture_ * 0.5) / std::tan(angle * kDegreePi / 180.0 * 0.5);
    // From 180 degrees on the tangent turns negative: no lens gives such a view.
    if (!(lens > 0.0) || !std::isfinite(lens)) return -1;
    lens_ = lens;
    return 0;
}

// The inverse of setFieldOfView, in degrees across the frame width. It describes the perspective
// lens even while the projection is orthographic.
double Camera::fieldOfView() const {
    return 2.0 * std::atan2(aperture_ * 0.5, lens_) * 180.0 / kDegreePi;
}

// The window is centred on the axis and its height follows from the aspect: width 400 and aspect 2
// give -200 to 200 across and -100 to 100 upwards. Under-scan is not included.
void Camera::orthoBounds(double& left, double& right, double& bottom, double& top) const {
    left = orthoWidth_ * -0.5;
    right = -left;
    bottom = left / aspect_;
    top = -bottom;
}

// Stores the pair unchecked; the test that near lies before far is made in readClip, so other
// callers must keep that order themselves.
void Camera::setClip(double nearDistance, double farDistance) {
    clipNear_ = nearDistance;
    clipFar_ = farDistance;
}

double Camera::clipNear() const {
    return clipNear_;
}

double Camera::clipFar() const {
    return clipFar_;
}

// Multiplies the two matrices in row-vector order and reads the planes off the product. They
// belong to the space the model-view matrix starts from and stay as they are until the next call,
// even if the camera moves.
bool Camera::extractFrustumPlanes(const float modelView[16], const float projection[16]) {
    double k[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int e = 0; e < 4; ++e) {
                // The sum is formed in single precision and widened to double only when it is
                // stored.
                sum += modelView[4 * i + e] * projection[4 * e + j];
            }
            k[4 * i + j] = static_cast<double>(sum);
        }
    }
    // Rows of the clip matrix are the columns of k.
    auto row = [&k](int r, int c) { return k[r + 4 * c]; };
    // right, left, bottom, top, near, far: row 3 minus or plus row 0, 1, 2.
    const int rows[6] = {0, 0, 1, 1, 2, 2};
    const double signs[6] = {-1.0, 1.0, 1.0, -1.0, 1.0, -1.0};
    for (int p = 0; p < 6; ++p) {
        for (int c = 0; c < 4; ++c) {
            // A point is inside where a*x + b*y + c*z + d is at least 0; the right plane, for
            // example, says that clip w - x is not negative. The planes are not normalised, so the
            // sign means something but the value is no distance.
            frustumPlanes_[p][c] = row(3, c) + signs[p] * row(rows[p], c);
        }
    }
    return true;
}

// Needs planes from an earlier extractFrustumPlanes call, and a box in the same space as those
// planes.
bool Camera::boxInFrustum(const Box3& box) const {
    const std::array<Vector3, 8> corners = box.corners();
    for (const auto& plane : frustumPlanes_) {
        bool allOutside = true;
        for (const Vector3& c : corners) {
            if (plane[0] * c.x + plane[1] * c.y + plane[2] * c.z + plane[3] >= 0.0) {
                allOutside = false;
                break;
            }
        }
        // A box is rejected only if all eight corners lie behind one and the same plane. A large
        // box near a corner of the frustum can therefore pass although none of it is visible; a
        // rejected box is certainly outside.
        if (allOutside) return false;
    }
    return true;
}

// A fraction of the frame: 0.1 makes the window of most projection variants 10 percent larger and
// shrinks the rectangle from fitViewport. projectionMatrixBasic and the rays ignore it.
void Camera::setUnderScan(double underScan) {
    underScan_ = underScan;
}

double Camera::underScan() const {
    return underScan_;
}

void Camera::setScaleVertically(uint8_t on) {
    scaleVertically_ = on;
}

uint8_t Camera::scaleVertically() const {
    return scaleVertically_;
}

uint8_t Camera::auxFlag() const {
    return auxFlag_;
}

void Camera::setAuxFlag(uint8_t flag) {
    auxFlag_ = flag;
}

double Camera::auxValue1() const {
    return auxValue1_;
}

void Camera::setAuxValue1(double value) {
    auxValue1_ = value;
}

double Camera::auxValue2() const {
    return auxValue2_;
}

void Camera::setAuxValue2(double value) {
    auxValue2_ = value;
}

ViewportRect Camera::fitViewport(const ViewportRect& viewport, double aspect) const {
    using camera_detail::truncToInt;
    const int w = std::abs(viewport.x1 - viewport.x0);
    const int h = std::abs(viewport.y1 - viewport.y0);
    ViewportRect out = viewport;
    // A viewport of no width or height (a one-pixel view) has no shape to fit into.
    if (w > 0 && h > 0 && aspect > 0.0 && std::isfinite(aspect)) {
        const double r = static_cast<double>(w) / static_cast<double>(h);
        if (aspect < r) {
            // The picture is narrower than the viewport, so the spare columns are split between
            // both sides. With w = 800, h = 600 and aspect 1 the picture takes 600 columns and the
            // margin is 100.
            const int m = (w - truncToInt(h * aspect)) / 2;
            out = {m, w - m - 1, viewport.y0, viewport.y1};
        } else if (aspect > r) {
            // The picture is wider than the viewport, so rows are spare: w = 800, h = 600 and
            // aspect 2 give 400 rows and a margin of 100.
            const int m = (h - truncToInt(w / aspect)) / 2;
            out = {viewport.x0, viewport.x1, m, h - m - 1};
        }
    }
    if (underScan_ > 0.0) {
        // The inset is measured on the full viewport, not on the fitted rectangle, and half goes
        // to each side: w = 800 with under-scan 0.1 takes 40 from the left and 40 from the right.
        const int dx = truncToInt(w * underScan_) / 2;
        const int dy = truncToInt(h * underScan_) / 2;
        out.x0 += dx;
        out.x1 -= dx;
        out.y0 += dy;
        out.y1 -= dy;
    }
    return out;
}

// Half the window width on the near plane. In perspective the aperture is scaled by similar
// triangles from the lens to the near distance: 35 * 0.1 / (2 * 50) = 0.035 for the defaults. An
// orthographic window has the same width at every depth.
double Camera::halfFrameWidth() const {
    if (projection_ == CameraProjection::orthographic) return orthoWidth_ / 2.0;
    return aperture_ * clipNear_ / (2.0 * lens_);
}

// Turns a half window into the matrix all variants return. The shifts bx and by count in whole
// window widths and heights: bx = 0.5 moves a window from -1..1 to 0..2. If edges is given it
// receives the shifted window.
Matrix4 Camera::buildProjection(double halfWidth, double halfHeight, double bx, double by,
                                ProjectionWindow* edges) const {
    using camera_detail::ratio;
    const double left = -halfWidth + 2.0 * halfWidth * bx;
    const double right = halfWidth + 2.0 * halfWidth * bx;
    const double bottom = -halfHeight + 2.0 * halfHeight * by;
    const double top = halfHeight + 2.0 * halfHeight * by;
    if (edges != nullptr) *edges = {left, right, top, bottom};
    const double n = clipNear_;
    const double f = clipFar_;
    // Elements not assigned below must be 0, so the matrix starts from zero and not from the
    // identity.
    Matrix4 m = Matrix4::zero();
    if (projection_ == CameraProjection::orthographic) {
        m.m[0] = ratio(2.0, right - left);
        m.m[5] = ratio(2.0, top - bottom);
        m.m[10] = ratio(-2.0, f - n);
        m.m[12] = -ratio(right + left, right - left);
        m.m[13] = -ratio(top + bottom, top - bottom);
        m.m[14] = -ratio(f + n, f - n);
        m.m[15] = 1.0;
    } else {
        // Window and near distance scale together, so the near distance cancels out: for the
        // defaults 0.2 / 0.07 is about 2.857, the same as 2 * lens / aperture.
        m.m[0] = ratio(2.0 * n, right - left);
        m.m[5] = ratio(2.0 * n, top - bottom);
        m.m[8] = ratio(right + left, right - left);
        m.m[9] = ratio(top + bottom, top - bottom);
        // -1 for any n != f: the far plane sits at infinity.
        m.m[10] = ratio(n - f, f - n);
        // Makes clip w equal to -z, the distance in front of a camera that looks down -z; dividing
        // by it gives the perspective.
        m.m[11] = -1.0;
        m.m[14] = ratio(-2.0 * f * n, f - n);
    }
    return m;
}

// The frame width sets the window and the height follows as width / (a * aspect_). An a of 0 gives
// a half height of 0, which ratio then turns into zero elements.
Matrix4 Camera::projectionMatrix(double a, double bx, double by, double d, ProjectionWindow* edges,
                                 bool noFitInOrtho) const {
    const double s = 1.0 + underScan_;
    // When d is positive but below the camera's aspect, the window grows in both directions:
    // aspect 2 with d = 1 doubles it. Any other d leaves it alone.
    double fit = (d > 0.0 && d < aspect_) ? aspect_ / d : 1.0;
    if (projection_ == CameraProjection::orthographic && noFitInOrtho) fit = 1.0;
    const double w = s * halfFrameWidth() * fit;
    return buildProjection(w, camera_detail::ratio(w, a * aspect_), bx, by, edges);
}

// The counterpart of projectionMatrix with the roles swapped: the frame measure becomes the half
// height, and the width follows as height * a * aspect_.
Matrix4 Camera::projectionMatrixVertical(double a, double bx, double by, double d,
                                         ProjectionWindow* edges) const {
    const double s = 1.0 + underScan_;
    const double fit = (d > 0.0 && d < aspect_) ? aspect_ / d : 1.0;
    const double h = s * halfFrameWidth() * fit;
    return buildProjection(h * a * aspect_, h, bx, by, edges);
}

// Takes the shape of the window from p * q alone; the camera's aspect has no influence here.
Matrix4 Camera::projectionMatrixFixed(double p, double q, double bx, double by,
                                      ProjectionWindow* edges) const {
    const double w = (1.0 + underScan_) * halfFrameWidth();
    return buildProjection(w, camera_detail::ratio(w, p * q), bx, by, edges);
}

Matrix4 Camera::projectionMatrixAspect(double p, double q, double bx, double by) const {
    using camera_detail::ratio;
    const double s = 1.0 + underScan_;
    double w = 0.0;
    double h = 0.0;
    if (projection_ == CameraProjection::orthographic) {
        w = s * halfFrameWidth();
        if (q < aspect_) {
            // The height must be taken from the full width before the next line replaces that
            // width. With width 400, aspect 2, p = 1 and q = 1 the half height is 100 and the half
            // width drops from 200 to 100.
            h = ratio(w, aspect_ * p);
            w = h * q * p;
        } else {
            h = ratio(w, p * q);
        }
    } else {
        h = ratio(s * halfFrameWidth(), p * q);
        w = aspect_ * h;
    }
    return buildProjection(w, h, bx, by, nullptr);
}

// The plain case: no shift, no under-scan and no widening, with a as width over height.
Matrix4 Camera::projectionMatrixBasic(double a) const {
    const double w = halfFrameWidth();
    return buildProjection(w, camera_detail::ratio(w, a), 0.0, 0.0, nullptr);
}

// Gives the two ends of the view ray in camera space. u and v run from 0 at the left and bottom
// edge to 1 at the right and top; values beyond that continue past the window. Depths come out
// negative because the camera looks down -z.
void Camera::rayAt(double u, double v, Vector3& nearPoint, Vector3& farPoint) const {
    if (projection_ == CameraProjection::orthographic) {
        double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;
        orthoBounds(left, right, bottom, top);
        const double x = (1.0 - u) * left + u * right;
        const double y = (1.0 - v) * bottom + v * top;
        nearPoint = {x, y, -clipNear_};
        farPoint = {x, y, -clipFar_};
        return;
    }
    const auto at = [&](double z) {
        // Half the frame width at depth z, so both points lie on one line through the eye. u = v =
        // 0.5 gives (0, 0, -z), the viewing axis.
        const double half = (aperture_ * z) / (2.0 * lens_);
        return Vector3{(2.0 * u - 1.0) * half, (2.0 * v - 1.0) * half / aspect_, -z};
    };
    nearPoint = at(clipNear_);
    farPoint = at(clipFar_);
}

// Fetches the world matrix for each call. For many rays, fetch it once and use the overload that
// takes it.
void Camera::worldRayAt(double u, double v, Vector3& nearPoint, Vector3& farPoint) {
    worldRayAt(worldMatrix(), u, v, nearPoint, farPoint);
}

void Camera::worldRayAt(const Matrix4& world, double u, double v, Vector3& nearPoint,
                        Vector3& farPoint) const {
    rayAt(u, v, nearPoint, farPoint);
    nearPoint = Matrix4::transformPoint(world, nearPoint);
    farPoint = Matrix4::transformPoint(world, farPoint);
}

void Camera::frameAllObjects(double margin, bool cornersUntransformed, bool boundsWithChildren,
                             bool force) {
    Scene* owner = scene();
    if (owner == nullptr) return;
    DynArray<DAGNode*> nodes;
    bool found = false;
    const int count = owner->objectCount();
    for (int i = 0; i < count; ++i) {
        Object* object = owner->object(i);
        if (object == nullptr) continue;
        const bool primitive = object->subkind() == 1;
        // Top-level nulls and the nulls that carry a text block's characters frame nothing.
        if (primitive && isNullObject(object) &&
            (object->isTopLevel() || isTextBlockNull(object))) {
            continue;
        }
        // Set before the visibility test, so hidden objects count as well. Top-level objects that
        // are not primitive are collected but do not set it; if there is nothing else, they are
        // framed only with force.
        if (primitive || !object->isTopLevel()) found = true;
        if (object->isVisibleInherited()) nodes.append(object);
    }
    if (found || force) {
        frameObjects(nodes, margin, cornersUntransformed, boundsWithChildren, nullptr);
    }
}

// Looks at the first selected member alone. If that is not an object, light or camera, the view
// stays as it is, even if later entries would qualify.
void Camera::frameFirstSelected(double margin, bool cornersUntransformed, bool boundsWithChildren) {
    Scene* owner = scene();
    if (owner == nullptr || owner->selectionCount() == 0) return;
    SceneMember* first = owner->selected(0);
    if (!isObjectLightOrCamera(first)) return;
    auto* node = dynamic_cast<DAGNode*>(first);
    if (node == nullptr) return;
    DynArray<DAGNode*> nodes;
    nodes.append(node);
    frameObjects(nodes, margin, cornersUntransformed, boundsWithChildren, nullptr);
}

void Camera::frameSelection(double margin, bool cornersUntransformed, bool boundsWithChildren) {
    Scene* owner = scene();
    if (owner == nullptr) return;
    DynArray<DAGNode*> nodes;
    const int count = owner->selectionCount();
    for (int i = 0; i < count; ++i) {
        SceneMember* member = owner->selected(i);
        if (!isObjectLightOrCamera(member)) continue;
        auto* node = dynamic_cast<DAGNode*>(member);
        if (node == nullptr) continue;
        const int childTotal = node->childCount(false);
        // A node without children is framed itself. A child that is selected along with its parent
        // enters the list twice, which changes neither the box nor the largest distance.
        if (childTotal == 0) {
            nodes.append(node);
            continue;
        }
        // A selected parent stands for its direct children.
        for (int c = 0; c < childTotal; ++c) {
            DAGNode* child = node->child(c);
            if (child != nullptr && isObjectLightOrCamera(child)) nodes.append(child);
        }
    }
    frameObjects(nodes, margin, cornersUntransformed, boundsWithChildren, nullptr);
}

void Camera::frameObjects(const DynArray<DAGNode*>& nodes, double margin, bool cornersUntransformed,
                          bool boundsWithChildren, const DynArray<Vector3>* extraPoints) {
    // With nothing to frame the camera stays untouched, extra points or not.
    if (nodes.isEmpty()) return;
    Box3 box;
    DynArray<Vector3> points;
    if (extraPoints != nullptr) {
        for (const Vector3& p : *extraPoints)
            box.include(p);
    }
    for (int i = nodes.count() - 1; i >= 0; --i) {
        DAGNode* node = nodes[i];
        if (node == nullptr) continue;
        Box3 bounds;
        if (boundsWithChildren) {
            node->boundsWithChildren(bounds, 2);
        } else {
            node->localBounds(bounds, 0);
        }
        // With cornersUntransformed the bounds are used as they come, as if they were already in
        // world space.
        const Matrix4 world = cornersUntransformed ? Matrix4::identity() : node->worldMatrix();
        for (const Vector3& corner : bounds.corners()) {
            const Vector3 p =
                cornersUntransformed ? corner : Matrix4::transformPoint(world, corner);
            box.include(p);
            points.append(p);
        }
    }
    framePoints(box, points, margin, false);
}

// Works in two passes: aim at the centre of the box, then find how far back the camera must go for
// the points to fit. Transform mode skips both moves and changes only the orthographic width.
void Camera::framePoints(const Box3& box, const DynArray<Vector3>& points, double margin,
                         bool orthoWidthByHeight) {
    // A box without extent along any axis, such as a single point, gives no size to fit, so the
    // view stays.
    if (!(box.xMax > box.xMin || box.yMax > box.yMin || box.zMax > box.zMin)) return;
    // Without a point the fit below would move the camera by -1e20.
    if (points.isEmpty()) return;
    const Vector3 centre = box.center();
    // Taken before the aim changes, because the handheld and look-at cases need the camera's old
    // axes.
    const Matrix4 before = worldMatrix();
    switch (mode_) {
        case CameraMode::orbit:
            target_ = centre;
            break;
        case CameraMode::handheld: {
            // Slide the eye sideways so that the centre lies on the viewing axis.
            const Vector3 x = before.row(0).normalized();
            const Vector3 y = before.row(1).normalized();
            const Vector3 v = centre - before.translation();
            eye_ = eye_ + x * Vector3::dot(x, v) + y * Vector3::dot(y, v);
            break;
        }
        case CameraMode::lookAt:
            target_ = centre;
            // Puts the eye one z-axis step from the centre so that the viewing direction is kept.
            // The distance is provisional; the second pass corrects it.
            eye_ = centre + before.row(2);
            break;
        default:
            break;
    }
    // Has to be read again here: the aim above moved the camera, and the points must be measured
    // from its new place.
    const Matrix4 world = worldMatrix();
    const Matrix4 inverse = Matrix4::inverseOf(world);
    Box3 cameraBox;
    // The distance needed per unit of half width, about 2.857 for lens 50 and aperture 35.
    const double k = 2.0 * lens_ / aperture_;
    double farthest = -1e20;
    for (const Vector3& p : points) {
        const Vector3 c = Matrix4::transformPoint(inverse, p);
        cameraBox.include(c);
        // Puts both directions on one scale, the one the lens covers: height is converted to width
        // through the aspect, or width to height when the flag is 1.
        const double s = scaleVertically_ == 1 ? std::max(std::fabs(c.x) / aspect_, std::fabs(c.y))
                                               : std::max(std::fabs(c.y) * aspect_, std::fabs(c.x));
        // The move along the camera's z axis that brings this point to the edge of the frame. With
        // the defaults, a point at x = 10, z = 0 and margin 0.1 needs 10 * 1.1 * 2.857, about
        // 31.4. A point nearer the camera has a larger z and needs more. The largest value wins,
        // and a negative one moves the camera closer.
        farthest = std::max(farthest, s * (margin + 1.0) * k + c.z);
    }
    switch (mode_) {
        case CameraMode::orbit:
            // In orbit mode the eye is derived from the distance, so that field is changed and not
            // the eye.
            distance_ += farthest;
            break;
        case CameraMode::handheld:
        case CameraMode::lookAt:
            eye_ = eye_ + world.row(2) * farthest;
            break;
        default:
            break;
    }
    const double extent =
        std::max({std::fabs(cameraBox.xMax), std::fabs(cameraBox.xMin),
                  std::fabs(cameraBox.yMax) * aspect_, std::fabs(cameraBox.yMin) * aspect_});
    // The width is twice the largest offset from the axis, because the window is centred. It is
    // set in perspective too, so a later switch to orthographic already fits.
    orthoWidth_ = 2.0 * (margin + 1.0) * extent;
    if (orthoWidthByHeight) orthoWidth_ /= aspect_;
}

// Gives the identity in transform mode, not the node's stored matrix.
Matrix4 Camera::placementMatrix() const {
    return camera_detail::placementOf(
        {mode_, eye_, target_, distance_, tumbleLeftRight_, tumbleUpDown_, roll_});
}

// In the computed modes the placement is written into the transform at each call, so a matrix set
// on the returned reference lasts only until the next one. To move such a camera, change its
// fields.
NodeTransform& Camera::localTransform() {
    NodeTransform& t = DAGNode::localTransform();
    if (camera_detail::computedMode(mode_)) t.setMatrix(placementMatrix());
    return t;
}

NodeTransform Camera::writtenTransform() {
    NodeTransform& live = localTransform();
    // The components must be current before the copy is made below, since the copy's angles are
    // the starting point for the next decomposition.
    if (live.componentsStale()) live.decompose();
    // In transform mode the matrix is not built from the fields, so the live transform can be
    // written unchanged.
    if (!camera_detail::computedMode(mode_)) return live;
    // Reading gives back the fields as they are written, not as they are held, and builds the
    // placement from them: the placement written is the one they build, so that a file read and
    // written again has the same lines. The angles are searched from the present ones.
    NodeTransform t = live;
    const auto written = [](const Vector3& v) {
        return Vector3{CommandIO::asWrittenFixed(v.x), CommandIO::asWrittenFixed(v.y),
                       CommandIO::asWrittenFixed(v.z)};
    };
    t.setMatrix(camera_detail::placementOf(
        {mode_, written(eye_), written(target_), CommandIO::asWrittenFixed(distance_),
         CommandIO::asWrittenFixed(tumbleLeftRight_), CommandIO::asWrittenFixed(tumbleUpDown_),
         CommandIO::asWrittenFixed(roll_)}));
    return t;
}

// The view is always stored and the lens only on request, so a state can carry a viewpoint without
// the lens.
void Camera::storeState(CameraState& state, bool withLens) const {
    state.fromCameraView(*this);
    if (withLens) state.fromCameraLens(*this);
}

// Use the same withLens as for storing; otherwise the lens applied is whatever the state held
// before.
void Camera::loadState(const CameraState& state, bool withLens) {
    state.applyViewToCamera(*this);
    if (withLens) state.applyLensToCamera(*this);
}

// The keywords must match those printed by writeCommands. Each one is also barred as a lens type,
// because readLensType takes a known keyword to mean that the value is missing.
void Camera::registerCommands() {
    using namespace camera_detail;
    DAGNode::registerCommands();
    registerCommand("mode", readMode);
    registerCommand("lens-type", readLensType);
    registerCommand("projection", readProjection);
    registerCommand("aspect", readOneDouble<&Camera::setAspect>);
    registerCommand("lens", readOneDouble<&Camera::setLens>);
    registerCommand("aperture", readOneDouble<&Camera::setAperture>);
    registerCommand("clip", readClip);
    registerCommand("eye", readPoint<&Camera::setEye>);
    registerCommand("target", readPoint<&Camera::setTarget>);
    registerCommand("distance", readOneDouble<&Camera::setDistance>);
    registerCommand("tumble-left-right", readOneDouble<&Camera::setTumbleLeftRight>);
    registerCommand("tumble-up-down", readOneDouble<&Camera::setTumbleUpDown>);
    registerCommand("roll", readOneDouble<&Camera::setRoll>);
    registerCommand("ortho-width", readOneDouble<&Camera::setOrthoWidth>);
    registerCommand("under-scan", readOneDouble<&Camera::setUnderScan>);
    registerCommand("scale-vertically", readScaleVertically);
    registerCommand("end", readEnd);
}

int Camera::writeCommands(CommandIO* io) {
    // If the base lines fail, its own code is returned and no camera line follows.
    int r = DAGNode::writeCommands(io);
    if (r != 0) return r;
    // Results are collected with OR, so one failed line does not stop the rest; any failure makes
    // the result -1.
    int failed = 0;
    failed |= io->printLine("mode %s\n", cameraModeName(mode_));
    // A focal length ("#135") would read back as a comment, an empty type as no value: those
    // go in quotes; a preset number stays bare as it always was.
    if (lensType_[0] == 0 || std::strpbrk(lensType_, " \t#\"") != nullptr)
        failed |= io->printLine("lens-type %s\n", CommandIO::quoted(lensType_).c_str());
    else
        failed |= io->printLine("lens-type %s\n", lensType_);
    failed |= io->printLine("projection %s\n", cameraProjectionName(projection_));
    // %lf prints six decimals, so finer detail is lost in the file. writtenTransform takes this
    // rounding into account for the placement.
    failed |= io->printLine("aspect %lf\n", aspect_);
    failed |= io->printLine("lens %lf\n", lens_);
    failed |= io->printLine("aperture %lf\n", aperture_);
    failed |= io->printLine("clip %lf %lf\n", clipNear_, clipFar_);
    failed |= io->printLine("eye %lf %lf %lf\n", eye_.x, eye_.y, eye_.z);
    failed |= io->printLine("target %lf %lf %lf\n", target_.x, target_.y, target_.z);
    // The camera's own distance, also for a light.
    failed |= io->printLine("distance %lf\n", distance_);
    failed |= io->printLine("tumble-left-right %lf\n", tumbleLeftRight_);
    failed |= io->printLine("tumble-up-down %lf\n", tumbleUpDown_);
    failed |= io->printLine("roll %lf\n", roll_);
    failed |= io->printLine("ortho-width %lf\n", orthoWidth_);
    failed |= io->printLine("under-scan %lf\n", underScan_);
    failed |= io->printLine("scale-vertically %i\n", static_cast<int>(scaleVertically_));
    return failed != 0 ? -1 : 0;
}
