/*
 * Checks a node transform that holds both a matrix and its components (origin, translation,
 * rotation, scale), with a stale flag for each side. Setting a component makes the matrix stale,
 * and setting a matrix makes the components stale; the stale side is worked out when it is next
 * read. The tests therefore look at the flags as well as the values, and often rebuild a second
 * transform from the components to see whether they reproduce the matrix. Angles recovered from a
 * matrix come from an approximate search and depend on the angles held before, so they get looser
 * tolerances than scale and translation. The later tests cover comparing, interpolating and
 * aiming, which work on two transforms.
 */
#include "scene/node_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace node_transform_test {

// All six permutations of the axes. Tests whose result depends on the rotation order loop over
// them, since an error in one order can stay hidden in another.
const char* const kRotateOrders[] = {"xyz", "xzy", "yxz", "yzx", "zxy", "zyx"};

// The angle search stops at a squared 3x3 distance of 1e-6, so rebuilt matrices
// match to about 1e-3 per element (times the scale) and angles to about 0.1
// degree.
constexpr double kSearchTol = 5e-3;
constexpr double kAngleTol = 0.1;

// The tolerance is absolute for each element. A reported element k lies in row k / 4 and column k
// % 4, so element 13 is row 3, column 1: the y translation.
void expectMatrixNear(const Matrix4& a, const Matrix4& b, double tol, const std::string& what) {
    for (int k = 0; k < 16; ++k) {
        EXPECT_NEAR(a.m[k], b.m[k], tol) << what << ", element " << k;
    }
}

// A tolerance of 0.0 asks for exactly equal values; callers use it where numbers must be carried
// over and not recomputed.
void expectVectorNear(const Vector3& a, const Vector3& b, double tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

bool allFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Scale first, then rotate in the given order, then translate.
Matrix4 placement(const Vector3& s, const Vector3& r, const char* order, const Vector3& t) {
    // The left factor of a product acts on a point first, so the nesting reads in the order of
    // application: scale, rotation, translation.
    return Matrix4::multiply(Matrix4::multiply(Matrix4::scaling(s.x, s.y, s.z),
                                               Matrix4::fromEuler(r.x, r.y, r.z, order)),
                             Matrix4::translationMatrix(t.x, t.y, t.z));
}

// A transform built from another one's components, composed from scratch.
Matrix4 recomposed(NodeTransform& t) {
    // The getters are called on a non-const transform, so a pending matrix is decomposed here and
    // the result is cached in t.
    NodeTransform u(t.transformOrder(), t.rotateOrder());
    const Vector3 o = t.origin();
    const Vector3 tr = t.translate();
    const Vector3 r = t.rotate();
    const Vector3 s = t.scale();
    u.setOrigin(o.x, o.y, o.z);
    u.setTranslate(tr.x, tr.y, tr.z);
    u.setRotate(r.x, r.y, r.z);
    u.setScale(s.x, s.y, s.z);
    // Reading t.matrix() instead would hand back the matrix that was stored and prove nothing
    // about the components; u has never seen that matrix.
    return u.matrix();
}

TEST(NodeTransform, NewTransformIsIdentityAndTranslationLandsInRowThree) {
    NodeTransform t;
    EXPECT_STREQ(t.transformOrder(), "trs");
    EXPECT_STREQ(t.rotateOrder(), "xyz");
    // A new transform is defined by its components, so its matrix counts as stale until the first
    // read composes it, even though the result is the identity.
    EXPECT_TRUE(t.matrixStale());
    EXPECT_FALSE(t.componentsStale());
    EXPECT_TRUE(t.matrix() == Matrix4::identity());
    EXPECT_FALSE(t.matrixStale());

    t.setTranslate(1, 2, 3);
    // The matrix was current after the read above; a single setter is enough to make it stale
    // again.
    EXPECT_TRUE(t.matrixStale());
    const Matrix4 m = t.matrix();
    EXPECT_EQ(m.m[12], 1.0);
    EXPECT_EQ(m.m[13], 2.0);
    EXPECT_EQ(m.m[14], 3.0);
}

TEST(NodeTransform, ComposesAboutThePivotInTransformOrder) {
    struct Case {
        const char* name;
        const char* transformOrder;
        Vector3 origin, translate, rotate, scale, point, expected;
    };
    // The last letter of the order acts first. With "trs" the point (1,0,0) is scaled to (2,0,0),
    // turned to (0,2,0) and moved to (5,2,0). With "tsr" it is turned to (0,1,0) first, so the y
    // scale of 3 applies and it ends at (5,3,0). Scaling is measured from the pivot: with the
    // pivot at x = 10, a point at 11 is 1 away, becomes 2 away and lands at 12. In the last "rts"
    // case the move takes (1,0,0) to (2,0,0), and the turn about the moved pivot (1,0,0) gives
    // (1,1,0).
    const Case cases[] = {
        {"scale about pivot keeps pivot",
         "trs",
         {10, 0, 0},
         {},
         {},
         {2, 2, 2},
         {10, 0, 0},
         {10, 0, 0}},
        {"scale about pivot", "trs", {10, 0, 0}, {}, {}, {2, 2, 2}, {11, 0, 0}, {12, 0, 0}},
        {"rotate z 90", "trs", {}, {}, {0, 0, 90}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},
        {"rotate about the point itself",
         "trs",
         {1, 0, 0},
         {},
         {0, 0, 90},
         {1, 1, 1},
         {1, 0, 0},
         {1, 0, 0}},
        // trs scales first, tsr rotates first.
        {"trs", "trs", {}, {5, 0, 0}, {0, 0, 90}, {2, 3, 1}, {1, 0, 0}, {5, 2, 0}},
        {"tsr", "tsr", {}, {5, 0, 0}, {0, 0, 90}, {2, 3, 1}, {1, 0, 0}, {5, 3, 0}},
        {"upper case letters", "TSR", {}, {5, 0, 0}, {0, 0, 90}, {2, 3, 1}, {1, 0, 0}, {5, 3, 0}},
        // Translating before rotating moves the pivot of the rotation with it.
        {"rts turns about the moved origin",
         "rts",
         {},
         {1, 0, 0},
         {0, 0, 90},
         {1, 1, 1},
         {0, 0, 0},
         {1, 0, 0}},
        {"rts point off the pivot",
         "rts",
         {},
         {1, 0, 0},
         {0, 0, 90},
         {1, 1, 1},
         {1, 0, 0},
         {1, 1, 0}},
    };
    for (const Case& c : cases) {
        NodeTransform t(c.transformOrder, "xyz");
        t.setOrigin(c.origin.x, c.origin.y, c.origin.z);
        t.setTranslate(c.translate.x, c.translate.y, c.translate.z);
        t.setRotate(c.rotate.x, c.rotate.y, c.rotate.z);
        t.setScale(c.scale.x, c.scale.y, c.scale.z);
        expectVectorNear(Matrix4::transformPoint(t.matrix(), c.point), c.expected, 1e-6, c.name);
    }
}

TEST(NodeTransform, RotateOrderChoosesTheEulerConvention) {
    for (const char* order : kRotateOrders) {
        NodeTransform t("trs", order);
        t.setRotate(30, 40, 50);
        t.setTranslate(1, 2, 3);
        // The expected matrix is built from separate factors, so this compares the transform's own
        // composition with plain multiplication. Scale was never set and counts as 1.
        expectMatrixNear(t.matrix(), placement({1, 1, 1}, {30, 40, 50}, order, {1, 2, 3}), 1e-12,
                         order);
        // rotationMatrix always uses "xyz".
        expectMatrixNear(t.rotationMatrix(), Matrix4::fromEuler(30, 40, 50, "xyz"), 1e-12, order);
    }
}

TEST(NodeTransform, SetMatrixIsLazilyDecomposedAndKeptExactly) {
    for (const char* order : kRotateOrders) {
        const Matrix4 m = placement({2, 3, 4}, {10, 20, 30}, order, {5, 6, 7});
        NodeTransform t("trs", order);
        t.setRotate(9, 21, 29);  // previous angles near the new ones
        t.setMatrix(m);
        // Setting a matrix only stores it. Decomposition waits until a component is read, so the
        // two flags are now the reverse of those after a component setter.
        EXPECT_TRUE(t.componentsStale()) << order;
        EXPECT_FALSE(t.matrixStale()) << order;
        EXPECT_TRUE(t.matrix() == m) << order;

        // Const reads answer without caching anything.
        const NodeTransform& shared = t;
        // The const getter has to work out the scale without storing it, so the components are
        // still stale afterwards. The same read through the non-const t caches the result and
        // clears the flag.
        expectVectorNear(shared.scale(), {2, 3, 4}, 1e-9, order);
        EXPECT_TRUE(t.componentsStale()) << order;

        expectVectorNear(t.scale(), {2, 3, 4}, 1e-9, order);
        EXPECT_FALSE(t.componentsStale()) << order;
        expectVectorNear(t.rotate(), {10, 20, 30}, kAngleTol, order);
        expectVectorNear(t.translate(), {5, 6, 7}, 1e-9, order);
        // Both reads now take the cached angles. A second search could end at slightly different
        // values, which a tolerance of zero would reveal.
        expectVectorNear(shared.rotate(), t.rotate(), 0.0, order);
        // Decomposing leaves the stored matrix alone.
        EXPECT_TRUE(t.matrix() == m) << order;
    }
}

TEST(NodeTransform, SetterAfterSetMatrixKeepsTheOtherComponents) {
    const Matrix4 m = placement({2, 3, 4}, {10, 20, 30}, "xyz", {5, 6, 7});
    NodeTransform t;
    t.setRotate(10, 20, 30);
    t.setMatrix(m);
    // The setter has to decompose the pending matrix before it stores the new translation.
    // Otherwise the scale and rotation held only in the matrix would be lost once the matrix is
    // marked stale.
    t.setTranslate(-1, -2, -3);
    EXPECT_FALSE(t.componentsStale());
    EXPECT_TRUE(t.matrixStale());
    // The rotation in the rebuilt matrix went through the angle search, so the match is held to
    // the search tolerance and not to rounding error.
    expectMatrixNear(t.matrix(), placement({2, 3, 4}, {10, 20, 30}, "xyz", {-1, -2, -3}),
                     kSearchTol, "translation replaced");
}

TEST(NodeTransform, DecomposeRoundTripsInEveryOrderWithPivot) {
    const char* const transformOrders[] = {"trs", "tsr"};
    for (const char* to : transformOrders) {
        for (const char* ro : kRotateOrders) {
            // Both the pivot and the scale are uneven on purpose, so that mixing up axes, or the
            // order of scaling and rotating, changes the matrix.
            NodeTransform src(to, ro);
            src.setOrigin(1, -2, 3);
            src.setTranslate(4, 5, -6);
            src.setRotate(25, -35, 140);
            src.setScale(0.5, 2, 3);
            const Matrix4 m = src.matrix();

            NodeTransform t(to, ro);
            // A matrix does not say where its pivot was, so the decomposing transform must be
            // given the same origin, or its translation would come out different.
            t.setOrigin(1, -2, 3);
            t.setMatrix(m);
            const std::string what = std::string(to) + " " + ro;
            expectVectorNear(t.scale(), {0.5, 2, 3}, 1e-9, what);
            // The angles are not compared with 25, -35, 140, because different angle triples can
            // describe the same rotation. What counts is that the components rebuild the matrix.
            expectMatrixNear(recomposed(t), m, kSearchTol, what);
        }
    }
}

TEST(NodeTransform, MirroredMatricesRoundTripWithNegativeXScale) {
    // Each entry has an odd number of negative factors, so each is a reflection and no rotation
    // alone can reproduce it.
    const Vector3 mirrors[] = {{-2, 3, 4}, {2, -3, 4}, {2, 3, -4}, {-2, -3, -4}};
    const char* const transformOrders[] = {"trs", "tsr"};
    for (const char* to : transformOrders) {
        for (const char* ro : kRotateOrders) {
            for (const Vector3& s : mirrors) {
                const std::string what = std::string(to) + " " + ro + " scale " +
                                         std::to_string(s.x) + "," + std::to_string(s.y) + "," +
                                         std::to_string(s.z);
                NodeTransform src(to, ro);
                src.setOrigin(0.5, 0, -1);
                src.setTranslate(5, 6, 7);
                src.setRotate(10, 20, 30);
                src.setScale(s.x, s.y, s.z);
                const Matrix4 m = src.matrix();

                NodeTransform t(to, ro);
                t.setOrigin(0.5, 0, -1);
                t.setMatrix(m);
                // One mirror is carried by the x scale; the other factors stay
                // positive.
                const Vector3 got = t.scale();
                // The expected scale is the same for all four inputs, because a mirror on another
                // axis equals an x mirror combined with a half turn. For example, scaling by
                // (2,-3,4) is scaling by (-2,3,4) followed by a half turn about z, which negates x
                // and y; the half turn goes into the angles.
                EXPECT_NEAR(got.x, -2, 1e-9) << what;
                EXPECT_NEAR(got.y, 3, 1e-9) << what;
                EXPECT_NEAR(got.z, 4, 1e-9) << what;
                expectMatrixNear(recomposed(t), m, kSearchTol, what);
            }
        }
    }
}

TEST(NodeTransform, ZeroRowsGiveZeroScaleAndAFiniteRotation) {
    Matrix4 m = placement({2, 3, 4}, {10, 20, 30}, "xyz", {5, 6, 7});
    // Elements 4 to 6 are the image of the y axis. Clearing them flattens y and leaves the other
    // axes and the translation in row 3 alone.
    for (int k = 4; k < 7; ++k)
        m.m[k] = 0.0;  // row 1 flattened
    NodeTransform t;
    t.setMatrix(m);
    const Vector3 s = t.scale();
    EXPECT_NEAR(s.x, 2, 1e-9);
    // Exactly zero is expected here, not a small remainder, so callers can test for a flattened
    // axis.
    EXPECT_EQ(s.y, 0.0);
    EXPECT_NEAR(s.z, 4, 1e-9);
    EXPECT_TRUE(allFinite(t.rotate()));
    // The translation does not depend on inverting the now singular steps.
    expectVectorNear(t.translate(), {5, 6, 7}, 1e-9, "translate");
    expectMatrixNear(recomposed(t), m, kSearchTol, "flattened");

    // The two ways in differ on a flat row: after setMatrix the y scale reads 0, while fromMatrix
    // reports 1 for it.
    const NodeTransform f = NodeTransform::fromMatrix(m, 0, 0, 0, "trs", "xyz");
    expectVectorNear(f.scale(), {2, 1, 4}, 1e-9, "fromMatrix");
}

TEST(NodeTransform, DegenerateMatricesDecomposeToFiniteValues) {
    struct Case {
        const char* name;
        Matrix4 m;
        Vector3 translate;
    };
    Matrix4 zero = Matrix4::zero();
    zero.m[12] = 1;
    zero.m[13] = 2;
    zero.m[14] = 3;
    zero.m[15] = 1;
    // Only the z axis survives, scaled by 5, so the matrix squeezes everything onto a line
    // parallel to z.
    Matrix4 line = Matrix4::scaling(0, 0, 5);
    line.m[12] = -4;
    const Case cases[] = {{"all zero", zero, {1, 2, 3}}, {"two zero rows", line, {-4, 0, 0}}};
    for (const Case& c : cases) {
        for (const char* order : {"trs", "tsr"}) {
            NodeTransform t(order, "xyz");
            // A pivot away from zero makes the translation depend on the linear part. The first
            // matrix sends (1,1,1) to (1,2,3) and the second sends it to (-4,0,5).
            t.setOrigin(1, 1, 1);
            t.setMatrix(c.m);
            const Vector3 tr = t.translate();
            // No unique rotation can be recovered once two or more axes are flat, so only finite
            // angles are asked for, not particular ones.
            EXPECT_TRUE(allFinite(t.rotate())) << c.name;
            EXPECT_TRUE(allFinite(t.scale())) << c.name;
            // The pivot lands where the matrix puts it.
            expectVectorNear(Matrix4::transformPoint(recomposed(t), {1, 1, 1}),
                             Matrix4::transformPoint(c.m, {1, 1, 1}), 1e-9, c.name);
            EXPECT_TRUE(allFinite(tr)) << c.name;
        }
    }
    // Zero scale set on the component side composes and decomposes without
    // dividing by it.
    NodeTransform z;
    // Two of the three factors are zero, so the composed matrix cannot be inverted, and the
    // translation has to be recovered without an inverse.
    z.setScale(0, 2, 0);
    z.setTranslate(3, 4, 5);
    NodeTransform back;
    back.setMatrix(z.matrix());
    expectVectorNear(back.translate(), {3, 4, 5}, 1e-12, "zero scale");
    expectVectorNear(back.scale(), {0, 2, 0}, 1e-12, "zero scale");
}

TEST(NodeTransform, FromMatrixPlacesThePivotWhereTheMatrixPutsZero) {
    for (const char* ro : kRotateOrders) {
        // The second scale has one negative factor, which sends every order through the mirrored
        // path too.
        for (const Vector3& s : {Vector3{2, 3, 4}, Vector3{2, -3, 4}}) {
            const Matrix4 m = placement(s, {10, 20, 30}, ro, {5, 6, 7});
            NodeTransform t = NodeTransform::fromMatrix(m, 1, 2, 3, "trs", ro);
            // The result is defined by its components: the matrix passed in is not kept, and the
            // first read composes a new one.
            EXPECT_TRUE(t.matrixStale()) << ro;
            EXPECT_FALSE(t.componentsStale()) << ro;
            EXPECT_STREQ(t.rotateOrder(), ro);
            expectVectorNear(t.origin(), {1, 2, 3}, 0.0, ro);
            // The matrix sends zero to (5,6,7). The pivot (1,2,3) has to land there, so the
            // translation is the difference, (4,4,4).
            expectVectorNear(t.translate(), {4, 4, 4}, 1e-12, ro);
            // The absolute value covers the mirrored input, where the reflection may be carried by
            // x and turn 2 into -2.
            EXPECT_NEAR(std::fabs(t.scale().x), 2, 1e-9) << ro;
            const Matrix4 c = t.matrix();
            expectVectorNear(Matrix4::transformPoint(c, {1, 2, 3}), {5, 6, 7}, 1e-9, ro);
            // Same linear part, mirror included.
            for (int k : {0, 1, 2, 4, 5, 6, 8, 9, 10}) {
                // Elements 12 to 14 are left out of the loop, since the composed matrix places the
                // pivot at (5,6,7) and not the zero point, so its translation row differs from the
                // input's.
                EXPECT_NEAR(c.m[k], m.m[k], 1e-6) << ro << " element " << k;
            }
        }
    }
}

TEST(NodeTransform, CopyStartsAtZeroAnglesWhileAssignKeepsItsOwn) {
    NodeTransform src;
    src.setRotate(370, 0, 0);
    src.matrix();
    // 371 and 11 degrees give the same matrix, so the angle read back shows which earlier angles
    // the search started from.
    src.setMatrix(Matrix4::fromEuler(371, 0, 0, "xyz"));

    NodeTransform copied(src);
    EXPECT_TRUE(copied.componentsStale());
    EXPECT_TRUE(copied.matrix() == src.matrix());
    // The copy does not take over the source's earlier 370 degrees. Searching from zero, it finds
    // the nearest equivalent of 371, which is 371 - 360 = 11.
    EXPECT_NEAR(copied.rotate().x, 11, kAngleTol);

    NodeTransform target;
    target.setRotate(730, 0, 0);
    const NodeTransform result = target.assign(src);
    EXPECT_TRUE(result.matrix() == src.matrix());
    // The target keeps its own 730 degrees as the starting point, so the same matrix is read as
    // 371 + 360 = 731.
    EXPECT_NEAR(target.rotate().x, 731, kAngleTol);

    // The source was still undecomposed while it was copied and assigned from; its own history of
    // 370 degrees must still lead to 371.
    EXPECT_NEAR(src.rotate().x, 371, kAngleTol);

    // Current components and matrix copy over unchanged, orders too.
    NodeTransform full("tsr", "zyx");
    full.setOrigin(1, 2, 3);
    full.setRotate(4, 5, 6);
    full.matrix();
    // Neither side is stale here, so components and matrix can both be compared exactly.
    NodeTransform c = full.copy();
    EXPECT_TRUE(c == full);
    EXPECT_TRUE(c.matrix() == full.matrix());
    EXPECT_STREQ(c.transformOrder(), "tsr");
    EXPECT_STREQ(c.rotateOrder(), "zyx");
}

TEST(NodeTransform, ChangingAnOrderRebuildsTheSideThatIsNotTheTruth) {
    // Components are the truth: the matrix follows the new rotate order.
    NodeTransform a;
    a.setRotate(30, 40, 50);
    a.matrix();
    // The angles keep their numbers and take on a new meaning, so the matrix that was just
    // composed in "xyz" order must not be returned again.
    a.setRotateOrder("zyx");
    expectMatrixNear(a.matrix(), Matrix4::fromEuler(30, 40, 50, "zyx"), 1e-12, "components");

    // The matrix is the truth: it stays and the angles are derived in the new
    // order.
    const Matrix4 m = Matrix4::fromEuler(30, 40, 50, "zyx");
    NodeTransform b;
    b.setRotate(30, 40, 50);
    b.setMatrix(m);
    // The components are pending at this point, so changing the order must not make the matrix
    // stale. The angles set before only give the search a start near the answer.
    b.setRotateOrder("zyx");
    EXPECT_TRUE(b.matrix() == m);
    expectVectorNear(b.rotate(), {30, 40, 50}, kAngleTol, "matrix");

    // A decomposition asked for while the matrix is stale keeps the components.
    NodeTransform c;
    c.setRotate(30, 40, 50);
    // The matrix was never composed after the angles were set. Decomposing it anyway would
    // overwrite them with angles from an outdated matrix.
    c.decompose();
    expectVectorNear(c.rotate(), {30, 40, 50}, 0.0, "stale matrix");
}

TEST(NodeTransform, OrderStringsAreKeptToThreeCharacters) {
    struct Case {
        const char* given;
        const char* stored;
    };
    // Longer strings are cut after three characters, while shorter ones are kept as they are: an
    // empty order stays empty and is not replaced by the default. Null on a new transform leaves
    // "trs" to be read.
    const Case cases[] = {{"trsxyz", "trs"}, {"tr", "tr"}, {"", ""}, {nullptr, "trs"}};
    for (const Case& c : cases) {
        NodeTransform t;
        t.setTransformOrder(c.given);
        EXPECT_STREQ(t.transformOrder(), c.stored);
    }
    NodeTransform r;
    r.setRotateOrder("zyxzyx");
    EXPECT_STREQ(r.rotateOrder(), "zyx");
}

TEST(NodeTransform, UnusualTransformOrdersStayDefined) {
    // The list mixes missing letters, unknown letters, a repeated letter and complete but uncommon
    // orders. None of them may lead to an infinite or undefined value.
    const char* const orders[] = {"tr", "", "rst", "qqq", "ttr", "rts", "srt", "rs"};
    for (const char* order : orders) {
        NodeTransform t(order, "xyz");
        t.setOrigin(1, 2, 3);
        t.setTranslate(4, 5, 6);
        t.setRotate(10, 20, 30);
        // The zero y factor makes the matrix singular for orders that contain "s", so the
        // decomposition below faces both difficulties at once.
        t.setScale(2, 0, 3);
        const Matrix4 m = t.matrix();
        for (double e : m.m)
            EXPECT_TRUE(std::isfinite(e)) << order;
        NodeTransform d(order, "xyz");
        d.setOrigin(1, 2, 3);
        d.setMatrix(m);
        EXPECT_TRUE(allFinite(d.translate())) << order;
        EXPECT_TRUE(allFinite(d.rotate())) << order;
    }
    // Letters the order does not name contribute nothing.
    NodeTransform q("tq", "xyz");
    // The rotation is set but "tq" has no "r", so it is ignored and (1,0,0) only moves by 1 to
    // (2,0,0). Had the turn been applied, the point would have ended at (1,1,0).
    q.setRotate(0, 0, 90);
    q.setTranslate(1, 0, 0);
    expectVectorNear(Matrix4::transformPoint(q.matrix(), {1, 0, 0}), {2, 0, 0}, 1e-12, "tq");
}

TEST(NodeTransform, ResetKeepsTheOrders) {
    NodeTransform t("tsr", "zyx");
    t.setMatrix(placement({2, 3, 4}, {10, 20, 30}, "zyx", {5, 6, 7}));
    t.setOrigin(1, 1, 1);
    // The matrix set above may still be waiting to be decomposed. Reset must drop it, so that no
    // later read brings its components back.
    EXPECT_EQ(t.reset(), 1);
    EXPECT_STREQ(t.transformOrder(), "tsr");
    EXPECT_STREQ(t.rotateOrder(), "zyx");
    EXPECT_TRUE(t.matrixStale());
    EXPECT_FALSE(t.componentsStale());
    EXPECT_TRUE(t.matrix() == Matrix4::identity());
}

TEST(NodeTransform, EqualityComparesEveryComponentWithinTolerance) {
    enum What { Origin, Translate, Rotate, Scale };
    struct Case {
        What what;
        double delta;
        bool compareOrigin;
        double tolerance;
        bool equal;
    };
    // An origin difference of 5 passes when the origin is not compared, while 1e-9 fails at
    // tolerance 0. Equal values must still pass at tolerance 0, so the limit itself counts as a
    // match.
    const Case cases[] = {
        {Origin, 1e-9, true, 0.0, false},    {Origin, 5.0, false, 0.0, true},
        {Translate, 1e-9, true, 0.0, false}, {Rotate, 1e-9, false, 0.0, false},
        {Scale, 1e-9, false, 0.0, false},    {Rotate, 0.1, false, 0.1, true},
        {Rotate, 0.11, false, 0.1, false},   {Translate, 0.0, true, 0.0, true},
    };
    for (const Case& c : cases) {
        NodeTransform a;
        a.setOrigin(1, 2, 3);
        a.setTranslate(4, 5, 6);
        a.setRotate(7, 8, 9);
        a.setScale(1, 2, 3);
        // Starting from a full copy, exactly one number is changed in each case, so a failure
        // points at the component whose comparison is wrong.
        NodeTransform b = a;
        switch (c.what) {
            case Origin:
                b.setOrigin(1, 2, 3 + c.delta);
                break;
            case Translate:
                b.setTranslate(4 + c.delta, 5, 6);
                break;
            case Rotate:
                b.setRotate(7, 8 + c.delta, 9);
                break;
            case Scale:
                b.setScale(1, 2, 3 + c.delta);
                break;
        }
        EXPECT_EQ(a.isEqual(b, c.compareOrigin, c.tolerance), c.equal) << c.what << " " << c.delta;
        // The operator takes neither a tolerance nor a choice about the origin, so it is compared
        // only with the cases that use zero tolerance and include the origin.
        if (c.compareOrigin && c.tolerance == 0.0) {
            EXPECT_EQ(a == b, c.equal) << c.what;
        }
    }
    // A stale side is decomposed for the comparison.
    NodeTransform m;
    m.setMatrix(placement({1, 2, 3}, {0, 0, 0}, "xyz", {4, 5, 6}));
    NodeTransform n;
    n.setScale(1, 2, 3);
    n.setTranslate(4, 5, 6);
    // Only m has to be decomposed here. With no rotation in the matrix, its components are
    // expected to match within 1e-9 and not just within the search tolerance.
    EXPECT_TRUE(m.isEqual(n, true, 1e-9));
}

TEST(NodeTransform, InterpolatesComponentsAndUnwrapsAngles) {
    struct Case {
        const char* name;
        Vector3 a, b;
        double t;
        bool unwrap;
        Vector3 expected;
    };
    // With unwrapping, 350 to 10 is treated as 350 to 370, so the middle is 360; without it the
    // middle is (350 + 10) / 2 = 180. An angle of -10 is first brought to 350 and then gives the
    // same 360. Results are not brought back below 360. In the half turn case, B's 190 and 210
    // turned back by 180 equal A's 10 and 30, so the blend stays at A.
    const Case cases[] = {
        {"short way round", {350, 0, 0}, {10, 0, 0}, 0.5, true, {360, 0, 0}},
        {"long way without unwrap", {350, 0, 0}, {10, 0, 0}, 0.5, false, {180, 0, 0}},
        {"negative angles wrap", {-10, 0, 0}, {10, 0, 0}, 0.5, true, {360, 0, 0}},
        {"extrapolates", {0, 10, 0}, {0, 20, 0}, 2.0, false, {0, 30, 0}},
        // A half turn on x and z: blends from A's angles towards B's turned back.
        {"half turn on x and z", {10, 20, 30}, {190, 20, 210}, 0.5, true, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        // Both inputs use orders that differ from the defaults, so the checks below can tell that
        // the result does not inherit them.
        NodeTransform a("tsr", "zyx");
        NodeTransform b("tsr", "zyx");
        a.setRotate(c.a.x, c.a.y, c.a.z);
        b.setRotate(c.b.x, c.b.y, c.b.z);
        a.setTranslate(0, 0, 0);
        b.setTranslate(2, 4, 6);
        a.setOrigin(1, 1, 1);
        b.setOrigin(3, 3, 3);
        b.setScale(3, 3, 3);
        NodeTransform r = a.interpolate(b, c.t, c.unwrap);
        expectVectorNear(r.rotate(), c.expected, 1e-9, c.name);
        // The blend factor is not limited to 0 to 1. At 2.0 the translation runs on to (4,8,12),
        // and the origin, going from 1 to 3, reaches 1 + 2 * 2 = 5.
        expectVectorNear(r.translate(), Vector3{2, 4, 6} * c.t, 1e-12, c.name);
        expectVectorNear(r.origin(), Vector3{1, 1, 1} + Vector3{2, 2, 2} * c.t, 1e-12, c.name);
        expectVectorNear(r.scale(), Vector3{1, 1, 1} + Vector3{2, 2, 2} * c.t, 1e-12, c.name);
        EXPECT_STREQ(r.transformOrder(), "trs") << c.name;
        EXPECT_STREQ(r.rotateOrder(), "xyz") << c.name;
        EXPECT_TRUE(r.matrixStale()) << c.name;
        // The inputs are left as they were.
        expectVectorNear(a.rotate(), c.a, 0.0, c.name);
    }
    // Angles far out of range are wrapped without looping on them.
    NodeTransform huge;
    // Taking off 360 at a time would practically never end for 1e300, since subtracting 360 does
    // not change a double that large. The infinite y angle must not spoil x and z, and is not
    // itself checked.
    huge.setRotate(1e300, INFINITY, -1e20);
    const NodeTransform r = huge.interpolate(NodeTransform(), 0.5, true);
    EXPECT_TRUE(std::isfinite(r.rotate().x));
    EXPECT_TRUE(std::isfinite(r.rotate().z));
}

TEST(NodeTransform, AimAtFacesTheTargetAlongMinusZ) {
    struct Case {
        const char* name;
        Vector3 target;
        Vector3 angles;  // NAN where only the direction is checked
    };
    // Targets are offsets from the aiming node. Angles are compared as raw numbers, so the z angle
    // of a target along -z is expected as 360 and not as the equivalent 0.
    const Case cases[] = {
        {"straight below", {0, -5, 0}, {-90, 0, 0}}, {"straight above", {0, 5, 0}, {90, 0, 0}},
        {"along -z", {0, 0, -5}, {0, 0, 360}},       {"along +x", {3, 0, 0}, {NAN, 0, 0}},
        {"oblique", {1, 2, -3}, {NAN, 0, 0}},
    };
    for (const Case& c : cases) {
        NodeTransform from;
        from.setTranslate(1, 1, 1);
        NodeTransform to;
        // Both nodes are shifted by (1,1,1), so the result is right only if it is taken from the
        // difference of the positions.
        to.setTranslate(1 + c.target.x, 1 + c.target.y, 1 + c.target.z);
        NodeTransform r = from.aimAt(to, false, true);
        EXPECT_STREQ(r.transformOrder(), "trs");
        EXPECT_STREQ(r.rotateOrder(), "xyz");
        expectVectorNear(r.translate(), {0, 0, 0}, 0.0, c.name);
        const double distance = c.target.length();
        // With scaling on, all three factors equal the distance to the target. For the oblique
        // target that is the square root of 1 + 4 + 9, about 3.742.
        expectVectorNear(r.scale(), {distance, distance, distance}, 1e-12, c.name);
        const Vector3 angles = r.rotate();
        if (!std::isnan(c.angles.x)) expectVectorNear(angles, c.angles, 1e-4, c.name);
        // Turning the forward direction (0,0,-1) by the returned angles checks the aim itself,
        // which works even where several angle triples would be right.
        const Vector3 look = Matrix4::transformPoint(
            Matrix4::fromEuler(angles.x, angles.y, angles.z, "xyz"), {0, 0, -1});
        expectVectorNear(look, c.target.normalized(), 1e-6, c.name);
        const Vector3 up = Matrix4::transformPoint(
            Matrix4::fromEuler(angles.x, angles.y, angles.z, "xyz"), {0, 1, 0});
        // For a target straight above or below, the up vector ends up horizontal, so an upright
        // result can only be asked for away from the vertical.
        if (std::fabs(c.target.normalized().y) < 0.99) {
            EXPECT_GT(up.y, 0.0) << c.name;
        }
    }
    // Full positions add the origin; without scaling the scale stays 1.
    NodeTransform a;
    // The origin decides the direction here. Counting it, a sits at z = 10 and looks along -z to b
    // at 5; without it, a would sit at 0 and look the opposite way.
    a.setOrigin(0, 0, 10);
    NodeTransform b;
    b.setTranslate(0, 0, 5);
    NodeTransform r = a.aimAt(b, true, false);
    expectVectorNear(r.scale(), {1, 1, 1}, 0.0, "unscaled");
    expectVectorNear(r.rotate(), {0, 0, 360}, 1e-4, "full positions");
    // Coincident positions still give finite angles.
    EXPECT_TRUE(allFinite(a.aimAt(a, true, true).rotate()));
}

TEST(NodeTransform, LookAtBuildsAPureRotationFromTheOtherToThis) {
    struct Case {
        const char* name;
        Vector3 self, other, xAxis, yAxis, zAxis;
    };
    // The z axis runs from the other node to this one, so a node at x = 5 looking at zero gets
    // (1,0,0). In the "along y" case that axis is parallel to the usual up direction, so x stays
    // (1,0,0) and y becomes (0,0,-1). Coincident nodes have no direction, and the result is the
    // identity.
    const Case cases[] = {
        {"along z", {0, 0, 5}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"along x", {5, 0, 0}, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {"along y", {0, 5, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {"coincident", {2, 2, 2}, {2, 2, 2}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        NodeTransform a("tsr", "zyx");
        a.setTranslate(c.self.x, c.self.y, c.self.z);
        NodeTransform b;
        b.setTranslate(c.other.x, c.other.y, c.other.z);
        NodeTransform r = a.lookAt(b);
        EXPECT_STREQ(r.transformOrder(), "trs");
        EXPECT_STREQ(r.rotateOrder(), "xyz");
        // Unlike the result of fromMatrix or interpolate, this one can be read as components
        // straight away; reading the matrix next must agree with them.
        EXPECT_FALSE(r.componentsStale()) << c.name;
        const Matrix4 m = r.matrix();
        // Rows 0 to 2 of the matrix are the images of the x, y and z axes, so each one can be
        // compared directly with an expected direction.
        expectVectorNear(m.row(0), c.xAxis, 1e-12, c.name);
        expectVectorNear(m.row(1), c.yAxis, 1e-12, c.name);
        expectVectorNear(m.row(2), c.zAxis, 1e-12, c.name);
        // The nodes have positions, but these only determine the direction; none of them may end
        // up in the result as a translation.
        expectVectorNear(r.translate(), {0, 0, 0}, 1e-12, c.name);
        expectMatrixNear(recomposed(r), m, kSearchTol, c.name);
    }
}

}  // namespace node_transform_test
