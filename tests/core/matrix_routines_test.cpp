/*
 * Exercises the determinant, the linear solver, the completion and repair of orthonormal matrices,
 * and the text printers. The solver and the orthonormal matrices are checked by undoing them: a
 * solution is multiplied back into the system, and a matrix is multiplied by its transpose. The
 * printers write to a temporary stream whose text is read back and compared.
 */
#include "core/matrix_routines.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace matrix_routines_test {

const Matrix4 kM = {{2, 1, 0, 3, -1, 4, 2, 0, 0, 1, 5, -2, 1, 0, 1, 3}};

TEST(MatrixRoutines, DeterminantSolveAndColumnProduct) {
    EXPECT_NEAR(determinant(Matrix4::identity()), 1.0, 0);
    EXPECT_NEAR(determinant(Matrix4::scaling(2, 3, 4)), 24.0, 1e-15);
    // Swapping two rows flips the sign.
    Matrix4 swapped = kM;
    for (int j = 0; j < 4; ++j)
        std::swap(swapped(0, j), swapped(2, j));
    EXPECT_NEAR(determinant(swapped), -determinant(kM), 1e-12);
    EXPECT_EQ(determinant(Matrix4::zero()), 0.0);

    const Vector4 b{1, 2, 3, 4};
    Vector4 x;
    ASSERT_EQ(solve(kM, b, x), 0);
    const Vector4 back = multiplyColumn(kM, x);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(back[i], b[i], 1e-12);
    EXPECT_EQ(solve(Matrix4::zero(), b, x), -1);
    // Multiplying by the first unit vector picks out column 0, which shows that the vector stands
    // on the right.
    EXPECT_EQ(multiplyColumn(kM, {1, 0, 0, 0}), (Vector4{2, -1, 0, 1}));
}

TEST(MatrixRoutines, ColumnsCompletedToAnOrthonormalSet) {
    const Vector4 given[2] = {Vector4{1, 1, 0, 0}.normalized(), Vector4{0, 0, 1, 0}};
    const Matrix4 m = matrixFromColumns(given, 2);
    EXPECT_EQ(m(0, 0), given[0].x);
    EXPECT_EQ(m(2, 1), 1.0);
    // Element (i, j) of this product is the dot product of columns i and j, so the identity means
    // an orthonormal set.
    const Matrix4 p = Matrix4::multiply(Matrix4::transposeOf(m), m);
    EXPECT_TRUE(p.isIdentity());
}

TEST(MatrixRoutines, ReorthonormalizeAndVector4) {
    Matrix4 m = Matrix4::fromEuler(10, 20, 30, "xyz");
    m(0, 0) += 0.002;
    m(1, 2) -= 0.001;
    reorthonormalize(m);
    EXPECT_TRUE(Matrix4::multiply(m, Matrix4::transposeOf(m)).isIdentity());

    // -5 and 5 tie in size and the lower index wins.
    EXPECT_EQ((Vector4{1, -5, 2, 5}).largestAbsComponent(), 1);
    EXPECT_DOUBLE_EQ((Vector4{1, 1, 1, 1}).normalized().w, 0.5);
    EXPECT_EQ(Vector4{}.normalized(), Vector4{});
    EXPECT_EQ(Vector4::componentProduct({1, 2, 3, 4}, {2, 2, 2, 2}), (Vector4{2, 4, 6, 8}));
}

// Runs print on a temporary file and returns what it wrote; the rewind must come between writing
// and reading the same stream.
std::string printed(void (*print)(std::FILE*)) {
    std::FILE* f = std::tmpfile();
    print(f);
    std::rewind(f);
    std::string s;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        s.append(buffer, n);
    std::fclose(f);
    return s;
}

TEST(MatrixRoutines, PrintersSpacing) {
    EXPECT_EQ(printed([](std::FILE* f) { printVector(f, Vector2{1, -2.5}); }), "<1,-2.5>");
    EXPECT_EQ(printed([](std::FILE* f) { printVector(f, Vector3{1, 2, 3}); }), "<1,2,3>");
    EXPECT_EQ(printed([](std::FILE* f) { printVector(f, Vector4{0.5, 0, 0, 4}); }), "<0.5,0,0,4>");
    EXPECT_EQ(printed([](std::FILE* f) { printMatrix(f, Matrix3::identity()); }),
              " <1, 0, 0>\n <0, 1, 0>\n <0, 0, 1>\n");
    EXPECT_EQ(printed([](std::FILE* f) {
                  printMatrix(f, RigidMap3::from(Matrix3::identity(), {7, 8, 9.25}));
              }),
              " <1, 0, 0; 7>\n <0, 1, 0; 8>\n <0, 0, 1; 9.25>\n");
}

}  // namespace matrix_routines_test
