#pragma once

// A double-click on the shown selection frame of the vector view: the numeric Transform dialog
// for the frame part under the pointer, and the accepted transform applied to the selection.

#include "app/vector/lumi_scene_view_vector.h"
#include "app/vector/numeric_transform.h"

// After the view's hit test of the double-click: when the frame is shown and the part under the
// pointer offers a transform, asks the dialog; an accepted dialog takes the press's undo
// snapshot, transforms the selection (whole outlines with an object-level tool, else the
// selected points and preset shapes) and carries the frame and pivot along. A cancelled dialog
// changes nothing and takes no snapshot. True when the selection was transformed.
bool transformFrameNumerically(LumiSceneViewVector& view, NumericTransform& numeric);
