#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "core/vector3.h"
#include "core/vl_rect.h"

class Object;

// The arithmetic of the Material Docks panel with no window in it: how many docks an object
// shows, where the docks stand for a client width, and the numbers the mapping pane stores.
namespace material_dock_mapping {

inline constexpr int kDockCount = 6;

// How many docks the primary object shows, by its kind: none for no object and for null
// primitives, four for a flag, six for extruded objects, and by primitive type otherwise (a
// fractured primitive shows six more, six at most).
int dockCountForPrimitive(int primitiveType, bool fractured);
int dockCount(const Object* primary);
// The caption under dock i of the object: "Front", "Back", "Poles", "Caps" for a flag's first
// four, "" otherwise.
const char* dockCaption(const Object* primary, int dock);

// Where each shown dock's number picture, swatch and caption stand, rows from (5, 30) that wrap
// when the next dock would pass the client width; a hidden dock takes no place.
struct DockPlace {
    vlRect number;
    vlRect swatch;
    vlRect caption;
};
struct DockLayout {
    DockPlace docks[kDockCount];
    int lastRowTop = 30;  // the top of the last row started
    int dividerTop = 110;
    int paneTop = 117;
};
DockLayout layoutDocks(int clientWidth, const bool shown[kDockCount]);

// The projection rectangle enlarged in one direction to the image's proportions. A projection
// or an image without area has no proportions to fit: the size stays as it is.
struct ApplySize {
    double width = 0;
    double height = 0;
};
ApplySize fitToImage(double width, double height, double imageWidth, double imageHeight);

// What Camera View mapping stores as its centre: the lens over the aperture (perspective) or one
// over the ortho width, the output's pixel aspect times its width over its height, and 1 for
// perspective, 0 for orthographic. A divisor that is not a positive number gives 1 in its place.
struct CameraValues {
    bool orthographic = false;
    double lens = 50;
    double aperture = 35;
    double orthoWidth = 400;
    double pixelAspect = 1;
    double renderWidth = 512;
    double renderHeight = 512;
};
Vector3 cameraCentre(const CameraValues& camera);

// A repeat count as it is stored: below 1 (or not a number) 1, above 100 100.
double repeatCount(double typed);

// The fixed title of the tiling menu for a tiling style; none for an unknown style.
const char* tilingTitle(int tilingStyle);

// One row of the mapping and tiling menus: its text and the style id (0 for a separator).
struct MenuRow {
    const char* text;
    int32_t id;
};
std::span<const MenuRow> mappingMenuRows();
std::span<const MenuRow> tilingMenuRows();
inline constexpr int32_t kUvFit = 1;
inline constexpr int32_t kUvProportional = 2;
inline constexpr int32_t kCameraView = 14;
inline constexpr int32_t kNoTiling = 1;

// One selected member as the spread decision sees it.
struct SpreadMember {
    bool isNull = false;          // a NULL or GROUP_NULL primitive: left out
    bool isFragment = false;      // object flag 0x40
    bool hasFragments = false;    // object flag 0x20
    const void* owner = nullptr;  // the selected parent of a fragment, else the member
};
// Whether the selection mixes owners, or holds a member that is neither fragment nor fractured.
bool mixedSelection(std::span<const SpreadMember> members);
// Whether a chosen mapping style spreads one projection over the selection. Only a mixed
// selection of several objects, choosing a style other than UV, asks; UV never spreads, Shift
// always does.
bool decideSpread(bool mixed, int selectedCount, int style, bool shift,
                  const std::function<bool()>& ask);

}  // namespace material_dock_mapping
