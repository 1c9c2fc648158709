#pragma once

#include <vector>

#include "core/vector3.h"

struct RenderView;

// How a view shows motion paths (displayPathType): dots, lines, both, none, or both with one
// path per group.
enum class PathDisplay : int { dots = 1, lines = 2, dotsAndLines = 3, none = 4, perGroup = 5 };
bool pathShowsDots(int displayPathType);
bool pathShowsLines(int displayPathType);

// Draws one element's recorded positions: points of size 2 in the path dot colour (RGB only)
// and a line strip in the path line colour, the group colours when `highlighted` (an object with
// children). The animation model samples the positions.
void drawMotionPath(const RenderView& view, const std::vector<Vector3>& positions,
                    bool highlighted);
