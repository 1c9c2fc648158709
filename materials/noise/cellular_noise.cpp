#include "materials/noise/cellular_noise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

inline uint32_t step(uint32_t s) {
    return s * 1103515245u + 12345u;
}

// A generator state as a number in 0..1 (both ends included): bits 16..30 of the state read as a
// signed value.
inline float rnd(uint32_t s) {
    const int32_t high = static_cast<int32_t>(s) / 65536;
    return static_cast<float>(high & 0x7FFF) / 32767.0f;
}

// Beyond this many cells from the origin the cube coordinates would leave the int range.
constexpr double kMaxCoordinate = 1e9;

bool usable(const double point[3]) {
    for (int k = 0; k < 3; ++k) {
        if (!(std::fabs(point[k]) < kMaxCoordinate)) {
            return false;
        }
    }
    return true;
}

}  // namespace

CellularNoise::CellularNoise() = default;

CellularNoise::CellularNoise(int mode, int metric, float scale, int seed, float octaveCount,
                             float exponentControl, int samples)
    : mode_(mode),
      metric_(metric),
      scale_(scale),
      seed_(seed),
      octaves_(static_cast<int>(octaveCount)),
      exponent_(exponentControl / 20.0f + 0.3f),
      samples_(samples) {
    perlin_ = PerlinNoise(1, octaves_, static_cast<float>(octaves_), 1.0f, 0.5f, seed_);
}

namespace {

// The distance between the sample point q and a feature point p by the measure.
template <int Metric>
inline double measure(const double q[3], const double p[3], double e) {
    const double dx = q[0] - p[0];
    const double dy = q[1] - p[1];
    const double dz = q[2] - p[2];
    if constexpr (Metric == 1) {
        return dx * dx + dy * dy + dz * dz;
    } else if constexpr (Metric == 2) {
        return std::fabs(dx) + std::fabs(dy) + std::fabs(dz);
    } else if constexpr (Metric == 3) {
        const float ax = static_cast<float>(std::fabs(dx));
        const float ay = static_cast<float>(std::fabs(dy));
        const float az = static_cast<float>(std::fabs(dz));
        return static_cast<double>(std::max(ax, std::max(ay, az)));
    } else if constexpr (Metric == 4) {
        return std::pow(std::fabs(dy), e) + std::pow(std::fabs(dx), e) + std::pow(std::fabs(dz), e);
    } else {
        return 0.0;
    }
}

}  // namespace

template <int Metric>
bool CellularNoise::addCubeSamplesBy(int x, int y, int z, const double point[3], double density,
                                     int maxOrder, double* list) const {
    const uint32_t s0 = step(static_cast<uint32_t>(x) * 65536u + static_cast<uint32_t>(y) * 256u +
                             static_cast<uint32_t>(z) + static_cast<uint32_t>(seed_));
    const double r = rnd(s0);
    int count = static_cast<int>(0.5 * density * (1.0 - r) + 2.0 * density * r + 0.5);
    if (count < 2) {
        count = 1;
    }
    const double cx = static_cast<float>(x);
    const double cy = static_cast<float>(y);
    const double cz = static_cast<float>(z);
    const double e = exponent_;
    const int last = maxOrder - 1;
    bool entered = false;
    uint32_t s = s0;
    for (int k = 0; k < count; ++k) {
        const uint32_t s1 = step(s);
        const uint32_t s2 = step(s1);
        const uint32_t s3 = step(s2);
        s = s3;
        const double p[3] = {cx + rnd(s3), cy + rnd(s2), cz + rnd(s1)};
        const double d = measure<Metric>(point, p, e);
        if (!(d < list[last])) {
            continue;  // not among the maxOrder nearest (the list is ascending)
        }
        // Ascending insertion; equal distances keep the earlier point in front.
        int i = 0;
        while (!(d < list[i])) {
            ++i;
        }
        for (int m = last; m > i; --m) {
            list[m] = list[m - 1];
        }
        list[i] = d;
        entered = true;
    }
    return entered;
}

bool CellularNoise::addCubeSamples(int x, int y, int z, const double point[3], double density,
                                   int maxOrder, double* list) const {
    if (maxOrder < 1) {
        return false;
    }
    maxOrder = std::min(maxOrder, kMaxOrder);
    switch (metric_) {
        case 1:
            return addCubeSamplesBy<1>(x, y, z, point, density, maxOrder, list);
        case 2:
            return addCubeSamplesBy<2>(x, y, z, point, density, maxOrder, list);
        case 3:
            return addCubeSamplesBy<3>(x, y, z, point, density, maxOrder, list);
        case 4:
            return addCubeSamplesBy<4>(x, y, z, point, density, maxOrder, list);
        default:
            return addCubeSamplesBy<0>(x, y, z, point, density, maxOrder, list);
    }
}

void CellularNoise::searchCubes(const double point[3], double density, int maxOrder,
                                SearchResult& result) const {
    switch (metric_) {
        case 1:
            return searchCubesBy<1>(point, density, maxOrder, result);
        case 2:
            return searchCubesBy<2>(point, density, maxOrder, result);
        case 3:
            return searchCubesBy<3>(point, density, maxOrder, result);
        case 4:
            return searchCubesBy<4>(point, density, maxOrder, result);
        default:
            return searchCubesBy<0>(point, density, maxOrder, result);
    }
}

template <int Metric>
void CellularNoise::searchCubesBy(const double point[3], double density, int maxOrder,
                                  SearchResult& result) const {
    const double q[3] = {point[0] + 1e-7, point[1] + 1e-7, point[2] + 1e-7};
    int k[3];
    double lower[3];
    double upper[3];
    for (int a = 0; a < 3; ++a) {
        k[a] = static_cast<int>(std::floor(q[a]));
        // Squared distances to the cube's lower and upper faces along this axis.
        const double v = q[a];
        if (v >= 0.0) {
            const double f = v - std::trunc(v);
            lower[a] = f * f;
            upper[a] = (1.0 - f) * (1.0 - f);
        } else {
            const double g = std::fabs(v) - std::trunc(std::fabs(v));
            lower[a] = (1.0 - g) * (1.0 - g);
            upper[a] = g * g;
        }
    }
    double* list = result.list;
    std::fill(list, list + maxOrder, std::numeric_limits<double>::infinity());
    const int last = maxOrder - 1;
    addCubeSamplesBy<Metric>(k[0], k[1], k[2], q, density, maxOrder, list);
    result.cube[0] = k[0];
    result.cube[1] = k[1];
    result.cube[2] = k[2];

    auto visit = [&](int dx, int dy, int dz) {
        if (addCubeSamplesBy<Metric>(k[0] + dx, k[1] + dy, k[2] + dz, q, density, maxOrder, list)) {
            result.cube[0] = k[0] + dx;
            result.cube[1] = k[1] + dy;
            result.cube[2] = k[2] + dz;
        }
    };
    // The six face neighbours first, each only while its face is nearer than the list's end.
    if (upper[0] < list[last]) {
        visit(1, 0, 0);
    }
    if (lower[0] < list[last]) {
        visit(-1, 0, 0);
    }
    if (upper[1] < list[last]) {
        visit(0, 1, 0);
    }
    if (lower[1] < list[last]) {
        visit(0, -1, 0);
    }
    if (upper[2] < list[last]) {
        visit(0, 0, 1);
    }
    if (lower[2] < list[last]) {
        visit(0, 0, -1);
    }
    // Then the twelve edge and eight corner neighbours, bounded by the sum of their face gaps.
    for (int dx = -1; dx <= 1; ++dx) {
        const double bx = dx < 0 ? lower[0] : (dx > 0 ? upper[0] : 0.0);
        for (int dy = -1; dy <= 1; ++dy) {
            const double by = dy < 0 ? lower[1] : (dy > 0 ? upper[1] : 0.0);
            for (int dz = -1; dz <= 1; ++dz) {
                if (std::abs(dx) + std::abs(dy) + std::abs(dz) <= 1) {
                    continue;
                }
                const double bz = dz < 0 ? lower[2] : (dz > 0 ? upper[2] : 0.0);
                if (bx + by + bz < list[last]) {
                    visit(dx, dy, dz);
                }
            }
        }
    }
}

double CellularNoise::search(const double point[3], double density, int maxOrder) const {
    maxOrder = std::clamp(maxOrder, 1, kMaxOrder);
    SearchResult result;
    searchCubes(point, density, maxOrder, result);
    if (mode_ == 4) {
        // The random value of the cube that holds the nearest point.
        const uint32_t x = static_cast<uint32_t>(result.cube[0]);
        const uint32_t y = static_cast<uint32_t>(result.cube[1]);
        const uint32_t z = static_cast<uint32_t>(result.cube[2]);
        return rnd(y * 1579889981u + x * 1222608929u - z * 746234193u + 12345u);
    }
    return result.list[maxOrder - 1];
}

double CellularNoise::distance(const double point[3], int maxOrder, double density) const {
    const double d = search(point, density, maxOrder);
    return mode_ == 4 ? d : std::sqrt(d);
}

double CellularNoise::hardCellValue(const double point[3]) const {
    // One search for two distances finds the same nearest point as a search for one as long as
    // no bound exceeds a true distance. The squared gaps bound the Euclidean, Manhattan and
    // Minkowski (exponent 0..2) measures, but not Chebyshev across edges and corners; and on a
    // face at an exact negative integer the lower bound reads 1 instead of 0.
    bool oneSearch = metric_ != 3 && (metric_ != 4 || (exponent_ > 0.0f && exponent_ <= 2.0f));
    for (int a = 0; a < 3 && oneSearch; ++a) {
        const double v = point[a] + 1e-7;
        if (v < 0.0 && v == std::trunc(v)) {
            oneSearch = false;
        }
    }
    if (!oneSearch) {
        return distance(point, 2, kDensity) - distance(point, 1, kDensity);
    }
    SearchResult result;
    searchCubes(point, kDensity, 2, result);
    return std::sqrt(result.list[1]) - std::sqrt(result.list[0]);
}

float CellularNoise::value(double point[3]) const {
    if (!usable(point)) {
        return 0.0f;
    }
    for (int a = 0; a < 3; ++a) {
        point[a] /= static_cast<double>(scale_);
    }
    if (!usable(point)) {
        return 0.0f;
    }
    switch (mode_) {
        case 1:
            return static_cast<float>(distance(point, 1, kDensity));
        case 2:
            return static_cast<float>(hardCellValue(point));
        case 3: {
            const float f = static_cast<float>(distance(point, 1, kDensity));
            float p[2] = {f, f};
            const float n = perlin_.fbm2(p);
            return (n + 1.0f) * 0.5f;
        }
        case 4: {
            const int m = samples_;
            if (m <= 1) {
                return static_cast<float>(distance(point, 1, kDensity));
            }
            // A grid of m x m samples 0.005 cells apart, centred on the point.
            const double stepSize = 0.005f;
            const int lo = -((m - 1) / 2);
            const int hi = m / 2;
            double sum = 0.0;
            for (int i = lo; i <= hi; ++i) {
                for (int j = lo; j <= hi; ++j) {
                    const double p[3] = {point[0] + j * stepSize, point[1] + i * stepSize,
                                         point[2]};
                    sum += distance(p, 1, kDensity);
                }
            }
            return static_cast<float>(sum / (static_cast<double>(m) * m));
        }
        default:
            return 0.0f;
    }
}
