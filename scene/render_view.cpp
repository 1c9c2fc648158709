#include "scene/render_view.h"

#include <cstring>

namespace {

// Rows of the palette: camera icon, wires, selections, motion paths, particles, the floor and 2D
// grids, outline editing, sliders and strokes.
constexpr float kDefaultDrawingColors[kDrawingColorCount][4] = {
    {0.825f, 0.106f, 0.096f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f},     {0.0f, 1.0f, 0.0f, 1.0f},
    {0.825f, 0.106f, 0.096f, 1.0f}, {0.47f, 0.416f, 0.84f, 1.0f}, {0.47f, 0.416f, 0.84f, 1.0f},
    {0.0f, 0.0f, 1.0f, 0.5f},       {1.0f, 0.0f, 0.0f, 0.5f},     {0.7f, 0.7f, 1.0f, 0.5f},
    {1.0f, 0.7f, 0.7f, 0.5f},       {0.75f, 0.75f, 1.0f, 0.5f},   {0.0f, 0.5f, 0.0f, 1.0f},
    {1.0f, 0.0f, 0.0f, 1.0f},       {0.8f, 0.8f, 0.8f, 1.0f},     {0.5f, 0.5f, 0.5f, 1.0f},
    {0.1f, 0.1f, 0.1f, 1.0f},       {0.5f, 0.5f, 0.5f, 1.0f},     {1.0f, 0.5f, 0.5f, 1.0f},
    {0.25f, 0.25f, 0.25f, 1.0f},    {0.5f, 0.5f, 0.25f, 1.0f},    {0.45f, 0.45f, 0.45f, 1.0f},
    {0.7f, 0.7f, 0.45f, 1.0f},      {0.35f, 0.35f, 0.35f, 1.0f},  {0.6f, 0.6f, 0.35f, 1.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},       {0.825f, 0.75f, 0.25f, 1.0f}, {0.25f, 0.61875f, 0.25f, 1.0f},
    {0.0f, 0.0f, 0.25f, 1.0f},      {0.825f, 0.75f, 0.5f, 1.0f},  {0.25f, 0.825f, 0.5f, 1.0f},
    {0.825f, 0.106f, 0.096f, 1.0f}, {0.5f, 0.0f, 0.0f, 1.0f},     {1.0f, 1.0f, 0.0f, 1.0f},
    {0.0f, 0.5f, 0.0f, 1.0f},       {0.25f, 0.5f, 0.25f, 1.0f},
};

}  // namespace

const float (&defaultDrawingColors())[kDrawingColorCount][4] {
    return kDefaultDrawingColors;
}

RenderView::RenderView() {
    std::memcpy(drawingColors, kDefaultDrawingColors, sizeof drawingColors);
}

void RenderView::reset() {
    // A fresh record gives every default; the edited-shape data survives a reset.
    double box[12];
    double corners[4][3];
    double pivot[3];
    std::memcpy(box, editedShapeBox, sizeof box);
    std::memcpy(corners, editedShapeCorners, sizeof corners);
    std::memcpy(pivot, editedShapePivot, sizeof pivot);
    *this = RenderView();
    std::memcpy(editedShapeBox, box, sizeof box);
    std::memcpy(editedShapeCorners, corners, sizeof corners);
    std::memcpy(editedShapePivot, pivot, sizeof pivot);
}

void RenderView::clearReferences() {
    // New arrays, not emptied ones: an emptied array keeps its items in its spare slots, and the
    // handles there would keep names of a scene that may be deleted first.
    objectList = DynArray<NameHandle>();
    objectListStates.setCount(0);
    soloOffMembers = DynArray<NameHandle>();
    soloOffStates.setCount(0);
    editedOutline = nullptr;
    editedBevel = nullptr;
    editedHoleBevel = nullptr;
    auxName.release();
    backgroundMedia.release();
}
