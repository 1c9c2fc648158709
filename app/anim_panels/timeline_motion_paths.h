#pragma once

#include "render/gl/motion_paths.h"

// The views' motion paths over the program's timeline: the scene manager's track manager as it
// stands at each call (none before a project is open: no rows, no paths), and the timeline
// panel's switch to hide them.
MotionPathTracks& timelineMotionPaths();
