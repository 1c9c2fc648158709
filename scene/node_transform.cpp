#include "scene/node_transform.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace node_transform_detail {

// Search tolerance of the angle refinement (squared distance of the 3x3 parts).
constexpr double kRefineTolerance = 1e-6;

char lowerLetter(char ch) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
}

// One step of the transform order; rotation and scale act about the pivot p.
// Any other character (a short order's terminator included) is a step that does
// nothing.
Matrix4 stepMatrix(char ch, const Vector3& p, const Vector3& translate, const Vector3& rotate,
                   const Vector3& scale, const char* rotateOrder) {
    switch (lowerLetter(ch)) {
        case 'r':
            return Matrix4::multiply(
                Matrix4::multiply(Matrix4::translationMatrix(-p.x, -p.y, -p.z),
                                  Matrix4::fromEuler(rotate.x, rotate.y, rotate.z, rotateOrder)),
                Matrix4::translationMatrix(p.x, p.y, p.z));
        case 's':
            return Matrix4::multiply(Matrix4::multiply(Matrix4::translationMatrix(-p.x, -p.y, -p.z),
                                                       Matrix4::scaling(scale.x, scale.y, scale.z)),
                                     Matrix4::translationMatrix(p.x, p.y, p.z));
        case 't':
            return Matrix4::translationMatrix(translate.x, translate.y, translate.z);
        default:
            return Matrix4::identity();
    }
}

// True when the order scales after it rotates ("tsr"): the 3x3 part is then R *
// S, whose columns, not rows, carry the scale factors.
bool scalesAfterRotating(const char* order) {
    int rotateAt = -1;
    int scaleAt = -1;
    // The step applied first is the last letter; remember where each kind first
    // acts.
    for (int i = 2; i >= 0; --i) {
        const char ch = lowerLetter(order[i]);
        if (ch == 'r' && rotateAt < 0) rotateAt = i;
        if (ch == 's' && scaleAt < 0) scaleAt = i;
    }
    return rotateAt >= 0 && scaleAt >= 0 && scaleAt < rotateAt;
}

// Unit axes and signed scale factors of a matrix's 3x3 part.
struct Axes {
    Vector3 row[3];
    double scale[3];
};

// Splits the 3x3 part into scale factors and unit rows (unit columns for an
// order that scales after rotating). A zero row keeps scale 0 and stays zero,
// or with unitForZero becomes its unit axis with scale 1. A mirroring part
// (negative determinant) gets a negative x scale and a flipped x row, so that
// the rows stay a rotation and composing gives the mirror back.
Axes splitAxes(const Matrix4& m, bool byColumns, bool unitForZero) {
    const Matrix4 linear = byColumns ? Matrix4::transposeOf(m) : m;
    Axes a;
    for (unsigned k = 0; k < 3; ++k) {
        Vector3 r = linear.row(k);
        const double len = r.length();
        if (len > 0.0) {
            r = {r.x / len, r.y / len, r.z / len};
        } else if (unitForZero) {
            r = {k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0};
        }
        a.row[k] = r;
        a.scale[k] = (len > 0.0 || !unitForZero) ? len : 1.0;
    }
    if (Vector3::dot(a.row[0], Vector3::cross(a.row[1], a.row[2])) < 0.0) {
        a.scale[0] = -a.scale[0];
        a.row[0] = -a.row[0];
    }
    return a;
}

// Rebuilds the rows of the two smallest scales from the others by cross
// products, so that the rows form a rotation even for a sheared or flattened
// matrix; the row of the largest scale stays.
void orthonormalize(Axes& a) {
    const auto rebuild = [&a](int k) {
        a.row[k] = Vector3::cross(a.row[(k + 1) % 3], a.row[(k + 2) % 3]).normalized();
    };
    int k = 0;
    if (std::fabs(a.scale[1]) < std::fabs(a.scale[k])) k = 1;
    if (std::fabs(a.scale[2]) < std::fabs(a.scale[k])) k = 2;
    rebuild(k);
    const int next = (k + 1) % 3;
    const int last = (k + 2) % 3;
    rebuild(std::fabs(a.scale[last]) < std::fabs(a.scale[next]) ? last : next);
}

Matrix4 rotationOf(const Axes& a, bool byColumns) {
    const Matrix4 r = Matrix4::fromAxes(Vector3::zero(), a.row[0], a.row[1], a.row[2]);
    return byColumns ? Matrix4::transposeOf(r) : r;
}

// Brings an angle into [0, 360) without a loop, so that a huge or infinite
// angle cannot hang.
double wrapDegrees(double v) {
    v = std::fmod(v, 360.0);
    if (v < 0.0) v += 360.0;
    if (v >= 360.0) v -= 360.0;
    return v;
}

Vector3 lerp(const Vector3& a, const Vector3& b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

bool within(const Vector3& a, const Vector3& b, double tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

}  // namespace node_transform_detail

NodeTransform::NodeTransform(const NodeTransform& other)
    : origin_(other.origin_),
      componentsStale_(other.componentsStale_),
      matrix_(other.matrixStale_ ? Matrix4::identity() : other.matrix_),
      matrixStale_(other.matrixStale_) {
    if (!other.componentsStale_) {
        translate_ = other.translate_;
        rotate_ = other.rotate_;
        scale_ = other.scale_;
    }
    std::memcpy(transformOrder_, other.transformOrder_, sizeof transformOrder_);
    std::memcpy(rotateOrder_, other.rotateOrder_, sizeof rotateOrder_);
}

NodeTransform& NodeTransform::operator=(const NodeTransform& other) {
    if (this == &other) return *this;
    origin_ = other.origin_;
    if (!other.componentsStale_) {
        translate_ = other.translate_;
        rotate_ = other.rotate_;
        scale_ = other.scale_;
    }
    if (!other.matrixStale_) matrix_ = other.matrix_;
    componentsStale_ = other.componentsStale_;
    matrixStale_ = other.matrixStale_;
    std::memcpy(transformOrder_, other.transformOrder_, sizeof transformOrder_);
    std::memcpy(rotateOrder_, other.rotateOrder_, sizeof rotateOrder_);
    return *this;
}

NodeTransform NodeTransform::assign(const NodeTransform& other) {
    *this = other;
    return *this;
}

NodeTransform NodeTransform::fromMatrix(const Matrix4& m, double originX, double originY,
                                        double originZ, const char* transformOrder,
                                        const char* rotateOrder) {
    NodeTransform t(transformOrder, rotateOrder);
    t.origin_ = {originX, originY, originZ};
    t.translate_ = m.translation() - t.origin_;
    const bool byColumns = node_transform_detail::scalesAfterRotating(t.transformOrder_);
    const node_transform_detail::Axes a = node_transform_detail::splitAxes(m, byColumns, true);
    t.scale_ = {a.scale[0], a.scale[1], a.scale[2]};
    node_transform_detail::rotationOf(a, byColumns)
        .toEuler(t.rotateOrder_, t.rotate_.x, t.rotate_.y, t.rotate_.z);
    t.matrixStale_ = true;
    t.componentsStale_ = false;
    return t;
}

int NodeTransform::reset() {
    origin_ = Vector3::zero();
    translate_ = Vector3::zero();
    rotate_ = Vector3::zero();
    scale_ = {1.0, 1.0, 1.0};
    matrixStale_ = true;
    componentsStale_ = false;
    return 1;
}

Vector3 NodeTransform::translate() {
    if (componentsStale_) decompose();
    return translate_;
}

Vector3 NodeTransform::translate() const {
    return current().translate;
}

Vector3 NodeTransform::rotate() {
    if (componentsStale_) decompose();
    return rotate_;
}

Vector3 NodeTransform::rotate() const {
    return current().rotate;
}

Vector3 NodeTransform::scale() {
    if (componentsStale_) decompose();
    return scale_;
}

Vector3 NodeTransform::scale() const {
    return current().scale;
}

void NodeTransform::setOrigin(double x, double y, double z) {
    if (componentsStale_) decompose();
    origin_ = {x, y, z};
    matrixStale_ = true;
}

void NodeTransform::setTranslate(double x, double y, double z) {
    if (componentsStale_) decompose();
    translate_ = {x, y, z};
    matrixStale_ = true;
}

void NodeTransform::setRotate(double x, double y, double z) {
    if (componentsStale_) decompose();
    rotate_ = {x, y, z};
    matrixStale_ = true;
}

void NodeTransform::setScale(double x, double y, double z) {
    if (componentsStale_) decompose();
    scale_ = {x, y, z};
    matrixStale_ = true;
}

Matrix4 NodeTransform::rotationMatrix() {
    const Vector3 r = rotate();
    return Matrix4::fromEuler(r.x, r.y, r.z, nullptr);
}

Matrix4 NodeTransform::rotationMatrix() const {
    const Vector3 r = rotate();
    return Matrix4::fromEuler(r.x, r.y, r.z, nullptr);
}

void NodeTransform::setTransformOrder(const char* order) {
    storeOrder(transformOrder_, order, "trs");
    // A matrix built with the old order no longer matches the components it came
    // from.
    if (!componentsStale_) matrixStale_ = true;
}

void NodeTransform::setRotateOrder(const char* order) {
    storeOrder(rotateOrder_, order, "xyz");
    if (!componentsStale_) matrixStale_ = true;
}

Matrix4 NodeTransform::matrix() {
    if (matrixStale_) {
        matrix_ = composed();
        matrixStale_ = false;
    }
    return matrix_;
}

Matrix4 NodeTransform::matrix() const {
    return matrixStale_ ? composed() : matrix_;
}

void NodeTransform::setMatrix(const Matrix4& m) {
    matrix_ = m;
    matrixStale_ = false;
    componentsStale_ = true;
}

void NodeTransform::decompose() {
    // A stale matrix is no source: the components are already the truth.
    if (matrixStale_) return;
    const Components c = decomposed();
    translate_ = c.translate;
    rotate_ = c.rotate;
    scale_ = c.scale;
    componentsStale_ = false;
}

bool NodeTransform::isEqual(const NodeTransform& other, bool compareOrigin,
                            double tolerance) const {
    if (compareOrigin && !node_transform_detail::within(origin_, other.origin_, tolerance))
        return false;
    const Components a = current();
    const Components b = other.current();
    return node_transform_detail::within(a.translate, b.translate, tolerance) &&
           node_transform_detail::within(a.rotate, b.rotate, tolerance) &&
           node_transform_detail::within(a.scale, b.scale, tolerance);
}

NodeTransform NodeTransform::interpolate(const NodeTransform& other, double t,
                                         bool unwrapAngles) const {
    const Components ca = current();
    const Components cb = other.current();
    Vector3 a = ca.rotate;
    Vector3 b = cb.rotate;
    if (unwrapAngles) {
        // Take the short way round on each axis.
        for (int k = 0; k < 3; ++k) {
            a[k] = node_transform_detail::wrapDegrees(a[k]);
            b[k] = node_transform_detail::wrapDegrees(b[k]);
            if (std::fabs(a[k] - b[k]) > 180.0) {
                if (a[k] >= 180.0) {
                    b[k] += 360.0;
                } else {
                    a[k] += 360.0;
                }
            }
        }
        // Triples that differ by a half turn about x and z: blend from A's own
        // angles towards B's turned by a half turn on x and z instead.
        if (std::fabs(a.x - b.x) > 175.0 && std::fabs(a.y - b.y) < 175.0 &&
            std::fabs(a.z - b.z) > 175.0) {
            const Vector3& ra = ca.rotate;
            const Vector3& rb = cb.rotate;
            a = ra;
            b.y = rb.y;
            b.x = rb.x <= ra.x ? rb.x + 180.0 : rb.x - 180.0;
            b.z = rb.z <= ra.z ? rb.z + 180.0 : rb.z - 180.0;
        }
    }
    NodeTransform r("trs", "xyz");
    r.origin_ = node_transform_detail::lerp(origin_, other.origin_, t);
    r.scale_ = node_transform_detail::lerp(ca.scale, cb.scale, t);
    r.translate_ = node_transform_detail::lerp(ca.translate, cb.translate, t);
    r.rotate_ = node_transform_detail::lerp(a, b, t);
    return r;
}

NodeTransform NodeTransform::aimAt(const NodeTransform& other, bool useFullPositions,
                                   bool scaleToDistance) const {
    const Components ca = current();
    const Components cb = other.current();
    const Vector3 from = useFullPositions ? origin_ + ca.translate : ca.translate;
    const Vector3 to = useFullPositions ? other.origin_ + cb.translate : cb.translate;
    double distance = 0.0;
    const Vector3 a = -(to - from).normalized(&distance);

    Vector3 angles;
    if (std::fabs(a.x) < 0.0001 && std::fabs(a.z) < 0.0001 && std::fabs(a.y) >= 0.0001) {
        // Straight above or below: the general frame would need a cross product
        // with y.
        angles = a.y <= 0.0 ? Vector3{90.0, 0.0, 0.0} : Vector3{-90.0, 0.0, 0.0};
    } else {
        const Vector3 right = Vector3::cross(a, {0.0, 1.0, 0.0}).normalized();
        const Vector3 up = Vector3::cross(a, right).normalized();
        Matrix4::fromAxes(Vector3::zero(), right, up, a)
            .toEuler("xyz", angles.x, angles.y, angles.z);
        angles.z += 180.0;
    }
    NodeTransform r("trs", "xyz");
    r.rotate_ = angles;
    if (scaleToDistance) r.scale_ = {distance, distance, distance};
    return r;
}

NodeTransform NodeTransform::lookAt(const NodeTransform& other) const {
    const Vector3 pA = matrix().translation();
    const Vector3 pB = other.matrix().translation();
    Vector3 d = (pA - pB).normalized();
    if (Vector3::dot(d, d) < 1e-5) d = {0.0, 0.0, 1.0};
    Vector3 r = Vector3::cross({0.0, 1.0, 0.0}, d).normalized();
    if (Vector3::dot(r, r) < 1e-5) r = {1.0, 0.0, 0.0};
    const Vector3 u = Vector3::cross(d, r).normalized();
    NodeTransform t("trs", "xyz");
    t.setMatrix(Matrix4::fromAxes(Vector3::zero(), r, u, d));
    t.decompose();
    return t;
}

Matrix4 NodeTransform::composed() const {
    // The pivot of each step is the image of the origin under the steps already
    // applied.
    Vector3 p = origin_;
    Matrix4 m = Matrix4::identity();
    for (int i = 0; i < 3; ++i) {
        const Matrix4 step = node_transform_detail::stepMatrix(
            transformOrder_[2 - i], p, translate_, rotate_, scale_, rotateOrder_);
        m = i == 0 ? step : Matrix4::multiply(m, step);
        p = Matrix4::transformPoint(m, origin_);
    }
    return m;
}

NodeTransform::Components NodeTransform::decomposed() const {
    Components c;
    // Scale and a rotation from the 3x3 part, the angles searched from the
    // current ones.
    const bool byColumns = node_transform_detail::scalesAfterRotating(transformOrder_);
    node_transform_detail::Axes axes = node_transform_detail::splitAxes(matrix_, byColumns, false);
    node_transform_detail::orthonormalize(axes);
    c.scale = {axes.scale[0], axes.scale[1], axes.scale[2]};
    c.rotate = rotate_;
    Matrix4::refineEuler(node_transform_detail::rotationOf(axes, byColumns), c.rotate.x, c.rotate.y,
                         c.rotate.z, rotateOrder_, node_transform_detail::kRefineTolerance);

    // Walk the steps as composing does; PRE gathers those before the translation,
    // ACC those after it.
    Vector3 p = origin_;
    Matrix4 pre = Matrix4::identity();
    Matrix4 acc = Matrix4::identity();
    bool sawTranslation = false;
    bool stepAfterTranslation = false;
    for (int i = 0; i < 3; ++i) {
        const char ch = node_transform_detail::lowerLetter(transformOrder_[2 - i]);
        if (ch == 't') {
            pre = acc;
            acc = Matrix4::identity();
            sawTranslation = true;
            stepAfterTranslation = false;
        } else if (ch == 'r' || ch == 's') {
            const Matrix4 step = node_transform_detail::stepMatrix(ch, p, c.translate, c.rotate,
                                                                   c.scale, rotateOrder_);
            acc = i == 0 ? step : Matrix4::multiply(acc, step);
            p = Matrix4::transformPoint(acc, origin_);
            stepAfterTranslation = sawTranslation;
        }
    }
    if (sawTranslation && !stepAfterTranslation) {
        // The translation is the last step (the orders in use): M = PRE * T, so the
        // translation is the difference of the translation rows. Solving it so
        // needs no inverse of PRE, which a zero scale makes singular.
        c.translate = matrix_.translation() - pre.translation();
    } else {
        c.translate = Matrix4::multiply(Matrix4::multiply(Matrix4::inverseOf(pre), matrix_),
                                        Matrix4::inverseOf(acc))
                          .translation();
    }
    return c;
}

NodeTransform::Components NodeTransform::current() const {
    if (componentsStale_) return decomposed();
    return {translate_, rotate_, scale_};
}

bool NodeTransform::setMatrixIfMoved(const Matrix4& m) {
    const Matrix4 current = matrix();
    const Vector3 a = m.translation();
    const Vector3 b = current.translation();
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    if (Matrix4::distance3x3(m, current) <= 0.0001 && dx * dx + dy * dy + dz * dz <= 1e-6)
        return false;
    setMatrix(m);
    return true;
}
