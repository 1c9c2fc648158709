#pragma once

#include <cstdio>

#include "core/matrix3.h"
#include "core/matrix4.h"
#include "core/rigid_map3.h"
#include "core/vector2.h"
#include "core/vector3.h"
#include "core/vector4.h"

// General 4x4 routines. Unlike point transforms, these treat vectors as columns: the product
// with a vector uses the rows, M * v.
Vector4 multiplyColumn(const Matrix4& m, const Vector4& v);
double determinant(const Matrix4& m);
// The x with M * x = b; -1 for a singular matrix.
int solve(const Matrix4& m, const Vector4& b, Vector4& x);
// The row correction of Matrix3::reorthonormalize applied to all four rows.
void reorthonormalize(Matrix4& m);
// A matrix whose first `given` columns (1-3) are the given vectors, the remaining columns
// completed to an orthonormal set (Gram-Schmidt against the coordinate axes).
Matrix4 matrixFromColumns(const Vector4* columns, int given);

// Text printers; numbers in the shortest form that reads back exactly, whatever the locale.
// "<x,y>", "<x,y,z>", "<x,y,z,w>"; the 3x3 and 3x4 forms print three lines
// " <a, b, c>" and " <a, b, c; t>".
void printVector(std::FILE* out, const Vector2& v);
void printVector(std::FILE* out, const Vector3& v);
void printVector(std::FILE* out, const Vector4& v);
void printMatrix(std::FILE* out, const Matrix3& m);
void printMatrix(std::FILE* out, const RigidMap3& m);
