/*
 * Supplements Matrix4 with column-vector products, determinants, linear solving, drift correction
 * and completion of a matrix from some of its columns, and prints vectors and matrices as text.
 * solve combines Matrix4::invert with multiplyColumn. The printers all go through number and put,
 * so they share one number format. No state is kept between calls.
 */
#include "core/matrix_routines.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string>

namespace matrix_routines_detail {

std::string number(double v) {
    char buffer[32];
    // to_chars writes the shortest digits that read back as the same double, whatever the locale,
    // in at most 24 characters. It adds no terminating zero, so the string ends at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// "<x,y,...>", built by appending.
std::string vectorText(std::initializer_list<double> values) {
    std::string text = "<";
    for (const double v : values) {
        if (text.size() > 1) text += ',';
        text += number(v);
    }
    text += '>';
    return text;
}

void put(std::FILE* out, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), out);
}

void setColumn(Matrix4& m, int j, const Vector4& v) {
    for (int i = 0; i < 4; ++i)
        m.m[i * 4 + j] = v[i];
}

}  // namespace matrix_routines_detail

Vector4 multiplyColumn(const Matrix4& m, const Vector4& v) {
    Vector4 r;
    for (int i = 0; i < 4; ++i) {
        r[i] =
            m.m[i * 4] * v.x + m.m[i * 4 + 1] * v.y + m.m[i * 4 + 2] * v.z + m.m[i * 4 + 3] * v.w;
    }
    return r;
}

double determinant(const Matrix4& a) {
    // Elimination with partial pivoting; each row swap flips the sign.
    double w[16];
    for (int k = 0; k < 16; ++k)
        w[k] = a.m[k];
    double det = 1.0;
    for (int k = 0; k < 4; ++k) {
        int p = k;
        for (int i = k + 1; i < 4; ++i) {
            if (std::fabs(w[i * 4 + k]) > std::fabs(w[p * 4 + k])) p = i;
        }
        if (w[p * 4 + k] == 0.0) return 0.0;
        if (p != k) {
            for (int j = 0; j < 4; ++j)
                std::swap(w[p * 4 + j], w[k * 4 + j]);
            det = -det;
        }
        // The determinant is the product of the pivots: for the identity with rows 0 and 1
        // exchanged, one swap makes det -1 and the pivots are all 1, giving -1.
        det *= w[k * 4 + k];
        for (int i = k + 1; i < 4; ++i) {
            const double f = w[i * 4 + k] / w[k * 4 + k];
            for (int j = k; j < 4; ++j)
                w[i * 4 + j] -= f * w[k * 4 + j];
        }
    }
    return det;
}

int solve(const Matrix4& m, const Vector4& b, Vector4& x) {
    Matrix4 inv = m;
    // invert works on a copy, so a failure leaves m and x as they were.
    if (inv.invert() != 0) return -1;
    x = multiplyColumn(inv, b);
    return 0;
}

void reorthonormalize(Matrix4& m) {
    Vector4 r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = {m.m[i * 4], m.m[i * 4 + 1], m.m[i * 4 + 2], m.m[i * 4 + 3]};
    // The factor approximates 1 / sqrt(d) near d = 1: a row of length 1.01 has d = 1.0201 and ends
    // at about 0.99985. Rows must already be near unit length; at length 2 the factor is -0.5 and
    // the row reverses.
    for (Vector4& v : r)
        v = v * (1.0 - (Vector4::dot(v, v) - 1.0) / 2.0);
    // Each row of a pair gives up half of their overlap, measured on this copy; using rows already
    // corrected would make the result depend on their order.
    Vector4 s[4] = {r[0], r[1], r[2], r[3]};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (i != j) r[i] = r[i] - s[j] * (Vector4::dot(s[i], s[j]) / 2.0);
        }
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            m.m[i * 4 + j] = r[i][j];
    }
}

// Only the first given entries of columns are read, and they are stored unnormalised.
Matrix4 matrixFromColumns(const Vector4* columns, int given) {
    namespace mrd = matrix_routines_detail;
    Matrix4 out = Matrix4::zero();
    if (given < 0) given = 0;
    if (given > 4) given = 4;
    Vector4 basis[4];
    for (int j = 0; j < given; ++j) {
        basis[j] = columns[j];
        mrd::setColumn(out, j, columns[j]);
    }
    // Each further column: the coordinate axis with the largest part left after removing its
    // projections on the columns so far, normalised.
    for (int j = given; j < 4; ++j) {
        Vector4 best;
        double bestLength = -1.0;
        for (int axis = 0; axis < 4; ++axis) {
            Vector4 v;
            v[axis] = 1.0;
            for (int k = 0; k < j; ++k) {
                const Vector4 u = basis[k].normalized();
                // Removing the projections in turn leaves v perpendicular to all these columns
                // when they are perpendicular to each other.
                v = v - u * Vector4::dot(v, u);
            }
            // The strict comparison keeps the first axis on ties, so given = 0 yields the
            // identity.
            if (v.length() > bestLength) {
                bestLength = v.length();
                best = v;
            }
        }
        basis[j] = best.normalized();
        mrd::setColumn(out, j, basis[j]);
    }
    return out;
}

void printVector(std::FILE* out, const Vector2& v) {
    namespace mrd = matrix_routines_detail;
    mrd::put(out, mrd::vectorText({v.x, v.y}));
}

void printVector(std::FILE* out, const Vector3& v) {
    namespace mrd = matrix_routines_detail;
    mrd::put(out, mrd::vectorText({v.x, v.y, v.z}));
}

void printVector(std::FILE* out, const Vector4& v) {
    namespace mrd = matrix_routines_detail;
    mrd::put(out, mrd::vectorText({v.x, v.y, v.z, v.w}));
}

void printMatrix(std::FILE* out, const Matrix3& m) {
    namespace mrd = matrix_routines_detail;
    for (int i = 0; i < 3; ++i) {
        mrd::put(out, " <" + mrd::number(m(i, 0)) + ", " + mrd::number(m(i, 1)) + ", " +
                          mrd::number(m(i, 2)) + ">\n");
    }
}

void printMatrix(std::FILE* out, const RigidMap3& m) {
    namespace mrd = matrix_routines_detail;
    for (int i = 0; i < 3; ++i) {
        // Element 9 + i closes row i after a semicolon, as in " <1, 0, 0; 5>".
        mrd::put(out, " <" + mrd::number(m.m[i * 3]) + ", " + mrd::number(m.m[i * 3 + 1]) + ", " +
                          mrd::number(m.m[i * 3 + 2]) + "; " + mrd::number(m.m[9 + i]) + ">\n");
    }
}
