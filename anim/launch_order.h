#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The launch order of a transition's elements, computed over plain inputs: element indices, their
// boxes, the selection and a seed. The transition gathers these from its element caches and the
// scene and stores the result as its launch order.

// An element's placement box: x min, x max, y min, y max, z min, z max.
struct LaunchBox {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
};

// Boxes whose compared extents (or distances to the common centre) differ by less than this are
// tied, and the tie is decided by the position keys.
inline constexpr double kLaunchTieTolerance = 0.01;
// Seed of the position keys that decide ties of the spatial orders.
inline constexpr int32_t kLaunchKeySeed = 1122455;

// Orders list (element indices of the elements that launch on their own, in element order) in
// place by the launch type, for every type except the two selection orders: Birth (and any id
// outside the table) keeps it, RevBirth reverses it, Random shuffles it with seed + 1 through the
// shared generator, the spatial types sort it by the boxes (boxes[k] belongs to list[k]; unused
// by the other types). The spatial types and Random restart the shared generator.
//
// Spatial order: the entries sort by the compared extent, best first; values that differ by less
// than the tolerance, directly or through a chain of such neighbours, form one tie group, which is
// ordered by the keys drawn for the list positions the entries started at (smallest key first;
// largest first for OutIn, whose whole order is the reverse preference of InOut).
void orderLaunchList(int32_t launchType, int32_t seed, std::span<int> list,
                     std::span<const LaunchBox> boxes);

// The selection orders: the elements of the selected members in selection order (selected[k] is
// the element index of the k-th selected member, or -1 when it names none), then the remaining
// eligible elements in element order. eligible[i] says whether element i may be listed (it has a
// group or launches on its own). reverse walks the selection from last to first and the rest from
// last to first. Each element is listed once.
std::vector<int> selectionLaunchOrder(std::span<const int> selected,
                                      std::span<const uint8_t> eligible, bool reverse);

// Makes a launch order read from a file safe to use as indices: entries outside the elements or
// not eligible and repeated entries are dropped, and every eligible element not listed is
// appended in element order. Returns the number of entries dropped or added.
int repairLaunchOrder(std::vector<int>& order, std::span<const uint8_t> eligible);
