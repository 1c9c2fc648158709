/*
 * Puts element indices into launch order, either by a type, by the selection, or by mending a
 * stored order. orderLaunchList rearranges a list in place and hands the box-comparing types to
 * launchOrderSpatially, which scores each box, sorts by score and then reorders nearly equal runs
 * by random keys. selectionLaunchOrder and repairLaunchOrder work from an eligibility table and a
 * listed flag per element, so that each eligible element ends up in the result exactly once. The
 * spatial and random types reseed a shared generator, so a caller in the middle of its own
 * sequence of draws loses its place.
 */
#include "anim/launch_order.h"

#include <algorithm>
#include <cmath>

#include "anim/sequence_params.h"
#include "core/random_uniform.h"

namespace {

// The compared value of a spatial order, turned so that smaller is launched first.
double launchSpatialScore(LaunchType type, const LaunchBox& b, double cx, double cy, double cz) {
    // Extents where the largest goes first are negated so that one ascending sort serves every
    // type: tops at 5 and 3 score -5 and -3, and the box at 5 launches first.
    switch (type) {
        case LaunchType::TopBottom:
            return -b.ymax;
        case LaunchType::BottomTop:
            return b.ymin;
        case LaunchType::LeftRight:
            return b.xmin;
        case LaunchType::RightLeft:
            return -b.xmax;
        case LaunchType::FrontBack:
            return -b.zmax;
        case LaunchType::BackFront:
            return b.zmin;
        default:
            break;
    }
    // InOut and OutIn get here. The root is needed because the tie tolerance is a length; on
    // squared distances it would mean a different gap near the centre than far from it.
    const double dx = (b.xmin + b.xmax) * 0.5 - cx;
    const double dy = (b.ymin + b.ymax) * 0.5 - cy;
    const double dz = (b.zmin + b.zmax) * 0.5 - cz;
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    return type == LaunchType::OutIn ? -distance : distance;
}

void launchOrderSpatially(LaunchType type, std::span<int> list, std::span<const LaunchBox> boxes) {
    // Entries beyond the shorter span keep their places and have no part in the common centre.
    const size_t count = std::min(list.size(), boxes.size());
    if (count < 2) return;

    // The common centre of all boxes.
    double lo[3] = {1e20, 1e20, 1e20};
    double hi[3] = {-1e20, -1e20, -1e20};
    for (size_t k = 0; k < count; ++k) {
        const LaunchBox& b = boxes[k];
        lo[0] = std::min(lo[0], b.xmin);
        hi[0] = std::max(hi[0], b.xmax);
        lo[1] = std::min(lo[1], b.ymin);
        hi[1] = std::max(hi[1], b.ymax);
        lo[2] = std::min(lo[2], b.zmin);
        hi[2] = std::max(hi[2], b.zmax);
    }
    const double cx = (lo[0] + hi[0]) * 0.5;
    const double cy = (lo[1] + hi[1]) * 0.5;
    const double cz = (lo[2] + hi[2]) * 0.5;

    // One key per list position, the same on every recompute.
    randomUniform(kLaunchKeySeed);
    std::vector<float> keys(count);
    for (float& key : keys)
        key = randomUniform(0);

    std::vector<double> score(count);
    for (size_t k = 0; k < count; ++k)
        score[k] = launchSpatialScore(type, boxes[k], cx, cy, cz);

    std::vector<size_t> order(count);
    for (size_t k = 0; k < count; ++k)
        order[k] = k;
    // The tolerance must stay out of this comparison: being closer than 0.01 is not transitive,
    // and std::sort needs a strict weak order. The index settles equal scores because std::sort is
    // not stable.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return score[a] != score[b] ? score[a] < score[b] : a < b;
    });

    // Runs of scores chained within the tolerance are ties, ordered by their starting keys.
    const bool largestKeyFirst = type == LaunchType::OutIn;
    auto keyOrder = [&](size_t a, size_t b) {
        if (keys[a] != keys[b]) return largestKeyFirst ? keys[a] > keys[b] : keys[a] < keys[b];
        return a < b;
    };
    size_t runStart = 0;
    // The extra step at k == count closes the last run. Scores 0, 0.006, 0.012 and 0.5 give one
    // run of three, closed at k = 3, although its ends are 0.012 apart, and then a run of one that
    // needs no sort.
    for (size_t k = 1; k <= count; ++k) {
        if (k < count && score[order[k]] - score[order[k - 1]] < kLaunchTieTolerance) continue;
        if (k - runStart > 1)
            std::sort(order.begin() + static_cast<std::ptrdiff_t>(runStart),
                      order.begin() + static_cast<std::ptrdiff_t>(k), keyOrder);
        runStart = k;
    }

    // order refers to starting positions, so list must stay intact until every entry has been
    // fetched.
    std::vector<int> sorted(count);
    for (size_t k = 0; k < count; ++k)
        sorted[k] = list[order[k]];
    std::copy(sorted.begin(), sorted.end(), list.begin());
}

}  // namespace

void orderLaunchList(int32_t launchType, int32_t seed, std::span<int> list,
                     std::span<const LaunchBox> boxes) {
    const auto type = static_cast<LaunchType>(launchType);
    switch (type) {
        case LaunchType::RevBirth:
            std::reverse(list.begin(), list.end());
            return;
        case LaunchType::Random: {
            // seed + 1 in 32-bit two's complement, without signed overflow.
            randomUniform(static_cast<int32_t>(static_cast<uint32_t>(seed) + 1u));
            // Entry i swaps with one at or before it: i = 3 and r = 0.6 give j = 2, a swap with
            // entry 1. This relies on r being below 1, which keeps j at most i and i - j inside
            // the list.
            for (size_t i = 1; i < list.size(); ++i) {
                const double r = randomUniform(0);
                const auto j = static_cast<size_t>(r * static_cast<double>(i + 1));
                if (j != 0) std::swap(list[i], list[i - j]);
            }
            return;
        }
        case LaunchType::TopBottom:
        case LaunchType::BottomTop:
        case LaunchType::LeftRight:
        case LaunchType::RightLeft:
        case LaunchType::FrontBack:
        case LaunchType::BackFront:
        case LaunchType::InOut:
        case LaunchType::OutIn:
            launchOrderSpatially(type, list, boxes);
            return;
        default:
            return;  // Birth, the selection orders and unknown ids keep element order
    }
}

std::vector<int> selectionLaunchOrder(std::span<const int> selected,
                                      std::span<const uint8_t> eligible, bool reverse) {
    const size_t count = eligible.size();
    std::vector<uint8_t> listed(count, 0);
    std::vector<int> order;
    auto take = [&](int element) {
        if (element < 0 || static_cast<size_t>(element) >= count) return;
        const auto e = static_cast<size_t>(element);
        if (eligible[e] == 0 || listed[e] != 0) return;
        listed[e] = 1;
        order.push_back(element);
    };
    // Reverse is not the forward result read backwards. With elements 0, 1 and 3 of four eligible
    // and 3 selected, forward gives 3, 0, 1 and reverse gives 3, 1, 0.
    if (reverse) {
        for (size_t k = selected.size(); k-- > 0;)
            take(selected[k]);
        for (size_t e = count; e-- > 0;)
            take(static_cast<int>(e));
    } else {
        for (int element : selected)
            take(element);
        for (size_t e = 0; e < count; ++e)
            take(static_cast<int>(e));
    }
    return order;
}

int repairLaunchOrder(std::vector<int>& order, std::span<const uint8_t> eligible) {
    const size_t count = eligible.size();
    std::vector<uint8_t> listed(count, 0);
    int changes = 0;
    size_t kept = 0;
    // Compacts in place: kept never passes the entry being read. With three eligible elements, 2,
    // 2, 7, 0 becomes 2, 0 and then gains 1, which counts as three changes; a valid order returns
    // 0.
    for (int element : order) {
        const bool valid = element >= 0 && static_cast<size_t>(element) < count &&
                           eligible[static_cast<size_t>(element)] != 0 &&
                           listed[static_cast<size_t>(element)] == 0;
        if (!valid) {
            ++changes;
            continue;
        }
        listed[static_cast<size_t>(element)] = 1;
        order[kept++] = element;
    }
    order.resize(kept);
    for (size_t e = 0; e < count; ++e) {
        if (eligible[e] == 0 || listed[e] != 0) continue;
        order.push_back(static_cast<int>(e));
        ++changes;
    }
    return changes;
}
