#pragma once

#include <vector>

class Light;

// The blur a shadow-casting light's softness asks of its shadow map, shared by every renderer so
// that their shadows agree. Taps across the filter: 2 softness - 1, or with oddSoftness the
// softness itself made odd (one less when even); capped at maxFilterSize when that is 0 or more,
// and at least 1.
int shadowFilterSize(const Light& light, int maxFilterSize, bool oddSoftness);
// The n x n weights of that filter, row by row: a Gaussian falling to a quarter at the edge
// midpoints, normalised to sum 1 (summed in single precision as it is stored).
std::vector<float> shadowFilterWeights(int n);
