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

// A double-click in the view, after its hit test at the event point: with the Arrow's point
// selection or a drawing pen, on a point of the selected shape other than an open end, the anchor
// is deleted (a handle or a curve gets a new anchor instead); with the Pen on the last anchor of
// the open shape being drawn, the shape is closed at its first anchor; on the shown frame, the
// numeric transform. Each change takes the press's undo snapshot. True when something changed.
// With the double-click's event, a closed shape's point under the pointer is selected afterwards
// as an Arrow click would.
bool editByDoubleClick(LumiSceneViewVector& view, NumericTransform& numeric,
                       vlEvent* event = nullptr);
