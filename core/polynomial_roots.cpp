#include "core/polynomial_roots.h"

#include <cmath>
#include <limits>

namespace polynomial_roots_detail {

constexpr int kMaxDegree = 16;

double evaluate(const double* c, int degree, double t) {
    double v = c[degree];
    for (int k = degree - 1; k >= 0; --k) {
        v = v * t + c[k];
    }
    return v;
}

// True when the value at t is zero within the rounding of its evaluation: a double root sits
// at a turning point, where the computed value may miss zero by a few ulps of its terms.
bool nearlyZero(const double* c, int degree, double t) {
    const double v = evaluate(c, degree, t);
    if (v == 0.0) return true;
    double scale = std::fabs(c[degree]);
    for (int k = degree - 1; k >= 0; --k) {
        scale = scale * std::fabs(t) + std::fabs(c[k]);
    }
    return std::fabs(v) <= 4.0 * degree * std::numeric_limits<double>::epsilon() * scale;
}

// Bisection on [lo, hi] where the polynomial changes sign; the midpoint is formed as
// lo/2 + hi/2 so that the outer bounds (the largest doubles) do not overflow.
double bisect(const double* c, int degree, double lo, double hi) {
    const bool loNegative = evaluate(c, degree, lo) < 0.0;
    for (int i = 0; i < 4200; ++i) {
        const double mid = lo / 2.0 + hi / 2.0;
        if (mid <= lo || mid >= hi) break;
        const double v = evaluate(c, degree, mid);
        if (v == 0.0) return mid;
        if ((v < 0.0) == loNegative) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo / 2.0 + hi / 2.0;
}

}  // namespace polynomial_roots_detail

int solveQuadratic(double a, double b, double c, double discriminant, double roots[2]) {
    if (a == 0.0) {
        if (b == 0.0) return 0;
        roots[0] = -c / b;
        return 1;
    }
    const double sq = discriminant > 0.0 ? std::sqrt(discriminant) : 0.0;
    const double q = -(b + (b < 0.0 ? -sq : sq)) / 2.0;
    // q is 0 only for b = 0 and a zero discriminant, so c = 0: a double root at 0.
    double t1 = q / a;
    double t2 = q != 0.0 ? c / q : t1;
    if (t2 < t1) {
        const double s = t1;
        t1 = t2;
        t2 = s;
    }
    roots[0] = t1;
    if (t2 == t1) return 1;
    roots[1] = t2;
    return 2;
}

int solveQuadraticHalf(double a, double b, double c, double roots[2]) {
    if (a == 0.0) {
        if (b == 0.0) return 0;
        roots[0] = -c / (2.0 * b);
        return 1;
    }
    const double d = b * b - a * c;
    if (d < 0.0) return 0;
    if (d == 0.0) {
        roots[0] = -b / a;
        return 1;
    }
    const double sq = std::sqrt(d);
    const double q = -(b + (b < 0.0 ? -sq : sq));
    double t1 = q / a, t2 = c / q;
    if (t2 < t1) {
        const double s = t1;
        t1 = t2;
        t2 = s;
    }
    roots[0] = t1;
    roots[1] = t2;
    return 2;
}

int solveCubic(double a, double b, double c, double d, double roots[3]) {
    const double coefficients[4] = {d, c, b, a};
    return polynomialRealRoots(coefficients, 3, roots);
}

int polynomialRealRoots(const double* coefficients, int degree, double* roots) {
    namespace prd = polynomial_roots_detail;
    if (degree > prd::kMaxDegree) return 0;
    while (degree > 0 && coefficients[degree] == 0.0)
        --degree;
    if (degree <= 0) return 0;
    if (degree == 1) {
        roots[0] = -coefficients[0] / coefficients[1];
        return 1;
    }
    // The polynomial is monotone between consecutive roots of its derivative.
    double derivative[prd::kMaxDegree] = {};
    for (int k = 1; k <= degree; ++k)
        derivative[k - 1] = coefficients[k] * k;
    double bounds[prd::kMaxDegree + 2] = {};
    constexpr double kLargest = std::numeric_limits<double>::max();
    bounds[0] = -kLargest;
    const int inner = polynomialRealRoots(derivative, degree - 1, bounds + 1);
    bounds[inner + 1] = kLargest;
    int count = 0;
    for (int k = 0; k <= inner; ++k) {
        const double lo = bounds[k], hi = bounds[k + 1];
        double root;
        if (k > 0 && prd::nearlyZero(coefficients, degree, lo)) {
            root = lo;
        } else {
            const double vlo = prd::evaluate(coefficients, degree, lo);
            const double vhi = prd::evaluate(coefficients, degree, hi);
            const bool hiRoot = k < inner && prd::nearlyZero(coefficients, degree, hi);
            if (hiRoot || vlo == 0.0 || vhi == 0.0 || (vlo < 0.0) == (vhi < 0.0)) continue;
            root = prd::bisect(coefficients, degree, lo, hi);
        }
        if (count == 0 || root != roots[count - 1]) roots[count++] = root;
    }
    // A root on the last inner bound is found as the start of the final interval; one on the
    // outer bound cannot occur for a finite polynomial.
    return count;
}
