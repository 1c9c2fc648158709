#pragma once

#include "core/matrix4.h"
#include "core/vector3.h"

// The placement of a hierarchy node: a pivot (origin), a translation, Euler
// angles in degrees with their rotate order, scale factors, and the 4x4 matrix
// they make. Either side may be set; the other one is rebuilt lazily when it is
// read while stale, so a burst of component edits costs one matrix build and a
// matrix set from outside costs one decomposition only when somebody reads its
// components.
//
// The transform order names the steps, applied from its last letter to its
// first ("trs": scale, then rotate, then translate); rotation and scale act
// about the pivot.
//
// Threads: only the non-const readers cache a rebuilt side. A const reader of a
// stale side computes the answer into its result and writes nothing, so any
// number of threads may read a shared const transform; it then pays the rebuild
// on every read, so bring a transform that many threads read up to date first
// (call the non-const matrix() or decompose()).
class NodeTransform {
  public:
    // A null or longer order keeps at most the first three characters (see
    // setTransformOrder).
    explicit NodeTransform(const char* transformOrder = "trs", const char* rotateOrder = "xyz");

    // Copies the origin always, the components only when the other's are current
    // and the matrix only when the other's is current; a copy of stale components
    // starts its next decomposition from the angles (0, 0, 0).
    NodeTransform(const NodeTransform& other);
    // As the copy, except that when the other's components are stale this
    // transform keeps its own angles as the starting point of its next
    // decomposition, so angles stay continuous.
    NodeTransform& operator=(const NodeTransform& other);
    ~NodeTransform() = default;

    NodeTransform copy() const { return NodeTransform(*this); }
    NodeTransform assign(const NodeTransform& other);

    // Components taken from a matrix for an explicit pivot: the pivot goes where
    // the matrix puts the point (0, 0, 0). The matrix side is stale afterwards.
    static NodeTransform fromMatrix(const Matrix4& m, double originX, double originY,
                                    double originZ, const char* transformOrder,
                                    const char* rotateOrder);
    // Back to origin (0, 0, 0), no translation or rotation, scale 1; the orders
    // stay. Returns 1.
    int reset();

    // Components. The non-const readers decompose a stale matrix and keep the
    // result; the const ones compute it without storing. The origin is never
    // derived.
    Vector3 origin() const { return origin_; }
    Vector3 translate();
    Vector3 translate() const;
    Vector3 rotate();
    Vector3 rotate() const;
    Vector3 scale();
    Vector3 scale() const;
    // Each setter first decomposes a stale matrix, so the other components keep
    // what the matrix had; afterwards the components are the truth.
    void setOrigin(double x, double y, double z);
    void setTranslate(double x, double y, double z);
    void setRotate(double x, double y, double z);
    void setScale(double x, double y, double z);
    // The rotation of the angles in the order "xyz", whatever the stored rotate
    // order.
    Matrix4 rotationMatrix();
    Matrix4 rotationMatrix() const;

    const char* transformOrder() const { return transformOrder_; }
    const char* rotateOrder() const { return rotateOrder_; }
    // Keep the first three characters of the string (null stores the default
    // order). When the components are the truth the matrix is rebuilt with the
    // new order on its next read; when the matrix is the truth the components are
    // derived with it.
    void setTransformOrder(const char* order);
    void setRotateOrder(const char* order);

    // The non-const form caches a rebuilt matrix; the const form composes without
    // storing.
    Matrix4 matrix();
    Matrix4 matrix() const;
    void setMatrix(const Matrix4& m);
    // setMatrix only when m moves the transform: its 3x3 part by more than 0.0001 or its
    // translation by more than 0.001, so stored components stay exactly as written otherwise.
    // True when it was set.
    bool setMatrixIfMoved(const Matrix4& m);
    // Derives translate, rotate and scale from the matrix, searching the angles
    // from the current ones so that angles that change continuously stay
    // continuous.
    void decompose();

    bool componentsStale() const { return componentsStale_; }
    bool matrixStale() const { return matrixStale_; }

    // |a - b| <= tolerance for the translation, angles, scale and, when asked,
    // the origin.
    bool isEqual(const NodeTransform& other, bool compareOrigin, double tolerance) const;
    bool operator==(const NodeTransform& other) const { return isEqual(other, true, 0.0); }

    // Component-wise blend from this (t = 0) to the other (t = 1); t is not
    // clamped. With unwrap the angles take the short way round. The result has
    // the orders "trs" and "xyz".
    NodeTransform interpolate(const NodeTransform& other, double t, bool unwrapAngles) const;
    // A rotation ("trs", "xyz") that turns a node at this position to look along
    // its local -z axis at the other's position, its local y axis up; optionally
    // scaled by the distance.
    NodeTransform aimAt(const NodeTransform& other, bool useFullPositions,
                        bool scaleToDistance) const;
    // A pure rotation ("trs", "xyz") whose z axis points from the other's
    // position to this one.
    NodeTransform lookAt(const NodeTransform& other) const;

  private:
    struct Components {
        Vector3 translate;
        Vector3 rotate;
        Vector3 scale;
    };

    Matrix4 composed() const;
    Components decomposed() const;
    Components current() const;
    void storeOrder(char* field, const char* order, const char* fallback);

    Vector3 origin_;
    Vector3 translate_;
    Vector3 rotate_;
    Vector3 scale_{1.0, 1.0, 1.0};
    // The components must be derived from the matrix before they are read.
    bool componentsStale_ = false;
    Matrix4 matrix_;
    // The matrix must be rebuilt from the components before it is read. At most
    // one flag is set.
    bool matrixStale_ = true;
    // Up to three letters and a terminator; the unused tail is zero.
    char transformOrder_[4] = {'t', 'r', 's', 0};
    char rotateOrder_[4] = {'x', 'y', 'z', 0};
};

// Inline: evaluation makes transforms for every element of every frame.
inline NodeTransform::NodeTransform(const char* transformOrder, const char* rotateOrder)
    : matrix_(Matrix4::identity()) {
    storeOrder(transformOrder_, transformOrder, "trs");
    storeOrder(rotateOrder_, rotateOrder, "xyz");
}

inline void NodeTransform::storeOrder(char* field, const char* order, const char* fallback) {
    if (order == nullptr) order = fallback;
    for (int i = 0; i < 4; ++i)
        field[i] = 0;
    for (int i = 0; i < 3 && order[i] != '\0'; ++i)
        field[i] = order[i];
}
