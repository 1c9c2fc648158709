#pragma once

#include <cstddef>
#include <cstdint>

#include "core/box3.h"
#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "core/vector3.h"
#include "scene/dag_node.h"
#include "scene/merge_mode.h"
#include "scene/node_transform.h"

class CameraState;
class CommandIO;
class CommandEnabler;
class Scene;

// How a camera places itself; written to files by name ("ORBIT" ...).
enum class CameraMode : int32_t {
    orbit = 0,     // around the target at a distance, turned by the tumble angles
    handheld = 1,  // at the eye point, turned by the tumble angles
    lookAt = 2,    // at the eye point, looking at the target
    transform = 3  // by the node transform alone
};

enum class CameraProjection : int32_t { perspective = 0, orthographic = 1 };

// The names written to files; null for a value outside the enumeration.
const char* cameraModeName(CameraMode mode);
const char* cameraProjectionName(CameraProjection projection);

// An integer viewport: x0 .. x1 across, y0 .. y1 down the other axis.
struct ViewportRect {
    int x0 = 0;
    int x1 = 0;
    int y0 = 0;
    int y1 = 0;
    bool operator==(const ViewportRect&) const = default;
};

// The window edges a projection was built from, in the order the projection family hands them
// out (the OpenGL renderer passes them on as left, right, bottom, top).
struct ProjectionWindow {
    double left = 0.0;
    double right = 0.0;
    double top = 0.0;
    double bottom = 0.0;
};

// The viewing node of a scene (member kind 4): a lens model and a way of placing itself, from which
// it builds its node transform, projection matrices, frustum planes and rays through the view.
// Lengths in scene units; lens and aperture in millimetres (only their ratio matters); degrees.
//
// In the modes ORBIT, HANDHELD and LOOKAT the node's matrix is rebuilt from the camera fields on
// every localTransform(), so anything that asks for the camera's placement sees the fields.
class Camera : public DAGNode {
  public:
    // The node, then setDefaults().
    Camera(Scene* scene, int kind, const char* name);
    // Copies under a new name (cloneNamed) and into another scene by merge mode (copyFrom): the
    // node part as DAGNode copies it, then every camera field but the frustum planes.
    Camera(Scene* scene, int kind, const char* name, const Camera& source);
    Camera(Scene* scene, int kind, const Camera& source, MergeMode mode);
    ~Camera() override;

    Camera& operator=(const Camera& other) { return assign(other); }

    // The node lines (of the placement the fields make), then the camera lines.
    int writeCommands(CommandIO* io) override;
    NodeTransform& localTransform() override;
    // In the placement modes, the placement the fields build as they are written.
    NodeTransform writtenTransform() override;
    void registerCommands() override;

    // Defaults, through the setters: aperture 35, lens 50, aspect 1, ortho width 400, eye (0, 0,
    // 100), target 0, distance 100, no tumble or roll, clip (0.1, 30000), TRANSFORM, PERSPECTIVE,
    // lens type "3", no under-scan, width fit, aux values 0; transform order "trs", rotate "zyx".
    virtual void setDefaults();
    // Mode, lens type, projection, lens through under-scan and the vertical fit; not the aux
    // values.
    virtual void copySettings(const Camera& other);
    // The node part, then copySettings.
    virtual Camera& assign(const Camera& other);

    virtual void setMode(CameraMode mode);
    virtual CameraMode mode() const;
    // Keeps at most 7 characters (the index of a lens preset in decimal); null stores "".
    virtual void setLensType(const char* text);
    // Copies the lens type into buffer (size bytes, terminator included; 8 holds any).
    virtual void lensType(char* buffer, size_t size) const;
    virtual void setProjection(CameraProjection projection);
    virtual CameraProjection projection() const;
    // Width / height of the frame. A value that is not positive is refused (kept): every window
    // and ray divides by it.
    virtual void setAspect(double aspect);
    virtual double aspect() const;
    virtual void setEye(const Vector3& eye);
    virtual void setTarget(const Vector3& target);
    virtual void setDistance(double distance);
    virtual void setTumbleLeftRight(double angle);
    virtual void setTumbleUpDown(double angle);
    virtual void setRoll(double angle);
    virtual Vector3 eye() const;
    virtual Vector3 target() const;
    virtual double distance() const;
    virtual double tumbleLeftRight() const;
    virtual double tumbleUpDown() const;
    virtual double roll() const;
    // -1 and no change for a value <= 0, else 0.
    virtual int setLens(double lens);
    virtual double lens() const;
    virtual int setAperture(double aperture);
    virtual double aperture() const;
    virtual int setOrthoWidth(double width);
    virtual double orthoWidth() const;
    // Horizontal angle across the aperture, in degrees. -1 and no change for an angle <= 0, or one
    // so wide (180 or more) that no positive lens gives it.
    virtual int setFieldOfView(double angle);
    virtual double fieldOfView() const;
    // The orthographic window: left, right, bottom, top.
    virtual void orthoBounds(double& left, double& right, double& bottom, double& top) const;
    virtual void setClip(double nearDistance, double farDistance);
    virtual double clipNear() const;
    virtual double clipFar() const;
    // Stores the planes (right, left, bottom, top, near, far; each a, b, c, d, unnormalised) of the
    // model-view and projection matrices given as OpenGL column-order floats; true.
    virtual bool extractFrustumPlanes(const float modelView[16], const float projection[16]);
    // False when the box lies wholly outside one of the stored planes. Conservative: a box near a
    // frustum corner may pass while outside.
    virtual bool boxInFrustum(const Box3& box) const;
    virtual void setUnderScan(double underScan);
    virtual double underScan() const;
    virtual void setScaleVertically(uint8_t on);
    virtual uint8_t scaleVertically() const;
    // Carried values: stored, copied and reset, read by nothing here.
    virtual uint8_t auxFlag() const;
    virtual void setAuxFlag(uint8_t flag);
    virtual double auxValue1() const;
    virtual void setAuxValue1(double value);
    virtual double auxValue2() const;
    virtual void setAuxValue2(double value);
    // The centred sub-rectangle of the viewport with the given aspect, moved inwards by the
    // under-scan. A viewport without area or an aspect that is not positive is not fitted.
    virtual ViewportRect fitViewport(const ViewportRect& viewport, double aspect) const;

    // Zoom to fit. The margin widens the fitted view by the factor 1 + margin.
    virtual void frameAllObjects(double margin, bool cornersUntransformed, bool boundsWithChildren,
                                 bool force);
    virtual void frameFirstSelected(double margin, bool cornersUntransformed,
                                    bool boundsWithChildren);
    virtual void frameSelection(double margin, bool cornersUntransformed, bool boundsWithChildren);
    virtual void frameObjects(const DynArray<DAGNode*>& nodes, double margin,
                              bool cornersUntransformed, bool boundsWithChildren,
                              const DynArray<Vector3>* extraPoints);
    // Moves the camera so that the points fill its view. Nothing happens unless the box has extent
    // on some axis and there is at least one point.
    virtual void framePoints(const Box3& box, const DynArray<Vector3>& points, double margin,
                             bool orthoWidthByHeight);

    // The projection family: matrices in the OpenGL layout, from a half width W and a half height
    // H, the window shifted by bx, by fractions of its size (tiles, jitter). The perspective far
    // term puts the far plane at infinity. A degenerate window or depth range gives zero elements
    // where it would divide by zero.
    //   projectionMatrix:         W = s B fit, H = W / (a aspect); noFitInOrtho drops the fit of
    //                             an orthographic camera
    //   projectionMatrixVertical: W = s B fit a aspect, H = s B fit
    //   projectionMatrixFixed:    W = s B, H = W / (p q)
    //   projectionMatrixAspect:   perspective H = s B / (p q), W = aspect H (orthographic below)
    //   projectionMatrixBasic:    W = B, H = W / a, no shift, no under-scan
    // with s = 1 + underScan, B the half width of the frame at the near plane (perspective) or of
    // the orthographic window, and fit = aspect / d when the viewport aspect d is narrower than
    // the camera's frame.
    virtual Matrix4 projectionMatrix(double a, double bx, double by, double d,
                                     ProjectionWindow* edges = nullptr,
                                     bool noFitInOrtho = false) const;
    virtual Matrix4 projectionMatrixVertical(double a, double bx, double by, double d,
                                             ProjectionWindow* edges = nullptr) const;
    virtual Matrix4 projectionMatrixFixed(double p, double q, double bx, double by,
                                          ProjectionWindow* edges = nullptr) const;
    virtual Matrix4 projectionMatrixAspect(double p, double q, double bx, double by) const;
    virtual Matrix4 projectionMatrixBasic(double a) const;

    // The ray through (u, v) of the frame ((0, 0) left-bottom, (1, 1) right-top) as its points on
    // the near and far planes, in world space and in camera space. No under-scan.
    virtual void worldRayAt(double u, double v, Vector3& nearPoint, Vector3& farPoint);
    virtual void rayAt(double u, double v, Vector3& nearPoint, Vector3& farPoint) const;
    // The same world ray through a world matrix taken once: a frame's every sample shares it.
    void worldRayAt(const Matrix4& world, double u, double v, Vector3& nearPoint,
                    Vector3& farPoint) const;

    // The view part (and the lens part when asked) to and from a state record.
    void storeState(CameraState& state, bool withLens) const;
    void loadState(const CameraState& state, bool withLens);

    // The matrix the placement modes build from the fields (ORBIT, HANDHELD, LOOKAT); identity in
    // TRANSFORM.
    Matrix4 placementMatrix() const;
    // The six stored planes, each a, b, c, d.
    const double (&frustumPlanes() const)[6][4] { return frustumPlanes_; }

  protected:
    // Copies every camera field but the frustum planes (the copy constructors).
    void copyAllFields(const Camera& source);

  private:
    // The window and the matrix of the projection family from its half sizes.
    Matrix4 buildProjection(double halfWidth, double halfHeight, double bx, double by,
                            ProjectionWindow* edges) const;
    double halfFrameWidth() const;

    CameraMode mode_ = CameraMode::transform;
    CameraProjection projection_ = CameraProjection::perspective;
    char lensType_[8] = {'3', 0, 0, 0, 0, 0, 0, 0};
    double lens_ = 50.0;
    double aperture_ = 35.0;
    double aspect_ = 1.0;
    double clipNear_ = 0.1;
    double clipFar_ = 30000.0;
    double orthoWidth_ = 400.0;
    Vector3 eye_{0.0, 0.0, 100.0};
    Vector3 target_;
    double distance_ = 100.0;
    double tumbleLeftRight_ = 0.0;
    double tumbleUpDown_ = 0.0;
    double roll_ = 0.0;
    double underScan_ = 0.0;
    uint8_t scaleVertically_ = 0;
    uint8_t auxFlag_ = 0;
    double auxValue1_ = 0.0;
    double auxValue2_ = 0.0;
    double frustumPlanes_[6][4] = {};
};
