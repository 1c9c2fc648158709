#pragma once

// Real roots of polynomials. Each returns the number of roots written, in increasing order.

// a t^2 + b t + c with its discriminant b^2 - 4ac given (not negative). One root when the two
// coincide; a = 0 gives the linear root.
int solveQuadratic(double a, double b, double c, double discriminant, double roots[2]);
// a t^2 + 2b t + c (the middle coefficient halved): 0, 1 or 2 roots.
int solveQuadraticHalf(double a, double b, double c, double roots[2]);
// a t^3 + b t^2 + c t + d.
int solveCubic(double a, double b, double c, double d, double roots[3]);
// coefficients[k] multiplies t^k, k = 0..degree (degree at most 16). Found between the roots
// of the derivative, which are found the same way.
int polynomialRealRoots(const double* coefficients, int degree, double* roots);
