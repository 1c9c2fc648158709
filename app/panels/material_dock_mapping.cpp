/*
 * Works out the material docks' number, captions and places, and the values behind the mapping and
 * tiling choices. The functions keep no state: each computes its result from its arguments or
 * constant tables, so they can be called in any order. dockCount leads to dockCountForPrimitive
 * for primitives, and mixedSelection yields the kind of flag that decideSpread takes.
 */
#include "app/panels/material_dock_mapping.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "objects/object_p.h"
#include "objects/primitive_settings.h"
#include "scene/object.h"

namespace material_dock_mapping {

namespace {

constexpr int kPrimitiveKind = 1;
constexpr int kClusterKind = 3;

constexpr const char* kFlagCaptions[] = {"Front", "Back", "Poles", "Caps"};

// Dock rows: a dock is 90 wide with its number picture, rows are 80 apart.
constexpr int kLeft = 5;
constexpr int kTop = 30;
constexpr int kStepX = 90;
constexpr int kStepY = 80;
constexpr int kWrapReach = 83;

constexpr MenuRow kMappingRows[] = {
    {"UV (proportional)", 2},
    {"UV (fit)", 1},
    {nullptr, 0},
    {"Spherical", 3},
    {nullptr, 0},
    {"Front (Planar Z+)", 6},
    {"Back (Planar Z-)", 9},
    {"Right (Planar X+)", 4},
    {"Left (Planar X-)", 7},
    {"Top (Planar Y+)", 5},
    {"Bottom (Planar Y-)", 8},
    {nullptr, 0},
    {"Cylindrical X", 10},
    {"Cylindrical Y", 11},
    {"Cylindrical Z", 12},
    {nullptr, 0},
    {"Cubic", 13},
    {nullptr, 0},
    {"Camera View", 14},
};

constexpr MenuRow kTilingRows[] = {
    {"Tiling - Repeat", 2},
    {"Tiling - Mirror", 3},
    {"No Tiling - Use Last Color", 1},
};

bool positive(double v) {
    return std::isfinite(v) && v > 0;
}

}  // namespace

// Fracturing adds six docks to whatever the type gives, even to the null types, and the sum is
// capped at kDockCount. A fractured cylinder thus asks for 3 + 6 = 9.
int dockCountForPrimitive(int primitiveType, bool fractured) {
    int n = 1;
    switch (primitiveType) {
        case kPrimitiveCustom:
        case kPrimitiveCube:
        case kPrimitiveSlab:
            n = 6;
            break;
        case kPrimitivePyramid4:
            n = 5;
            break;
        case kPrimitivePyramid3:
            n = 4;
            break;
        case kPrimitiveCylinder:
            n = 3;
            break;
        case kPrimitiveCone:
            n = 2;
            break;
        case kPrimitiveNull:
        case kPrimitiveGroupNull:
            n = 0;
            break;
        default:
            break;
    }
    if (fractured) n += 6;
    return std::min(n, kDockCount);
}

// The cluster's 4 matches the entries of kFlagCaptions. A primitive that is not an ObjectP counts
// as a custom one, with six docks before fracturing.
int dockCount(const Object* primary) {
    if (primary == nullptr) return 0;
    if (primary->subkind() == kClusterKind) return 4;
    if (primary->subkind() == kPrimitiveKind) {
        const auto* primitive = dynamic_cast<const ObjectP*>(primary);
        const int type = primitive != nullptr ? primitive->primitiveType() : kPrimitiveCustom;
        return dockCountForPrimitive(type, primary->hasFlag(ObjectFlags::hasFragments));
    }
    return kDockCount;
}

const char* dockCaption(const Object* primary, int dock) {
    if (primary == nullptr || primary->subkind() != kClusterKind) return "";
    if (dock < 0 || dock >= static_cast<int>(std::size(kFlagCaptions))) return "";
    return kFlagCaptions[dock];
}

// Hidden docks take up no space. At a client width of 200, docks start at 5 and 95; the next would
// start at 185, and 185 + 83 exceeds 200, so it goes to x = 5 one row down.
DockLayout layoutDocks(int clientWidth, const bool shown[kDockCount]) {
    DockLayout out;
    int x = kLeft;
    int y = kTop;
    for (int i = 0; i < kDockCount; ++i) {
        if (!shown[i]) continue;
        DockPlace& place = out.docks[i];
        place.number = vlRect(x, y + 45, x + 13, y + 58);
        place.swatch = vlRect(x + 13, y, x + 73, y + 60);
        place.caption = vlRect(x + 13, y + 63, x + 73, y + 79);
        x += kStepX;
        // No wrap follows the last index, which would otherwise move the divider and pane below an
        // empty row.
        if (i != kDockCount - 1 && x + kWrapReach > clientWidth) {
            x = kLeft;
            y += kStepY;
        }
    }
    out.lastRowTop = y;
    out.dividerTop = y + 80;
    out.paneTop = y + 87;
    return out;
}

// Enlarges one side until the area has the image's aspect, and shrinks neither. For a square
// image, 200 by 100 gives r = 2 and becomes 200 by 200. Sizes that are not positive and finite
// return the area unchanged.
ApplySize fitToImage(double width, double height, double imageWidth, double imageHeight) {
    if (!positive(width) || !positive(height) || !positive(imageWidth) || !positive(imageHeight))
        return {width, height};
    const double r = (width / height) / (imageWidth / imageHeight);
    if (r >= 1) return {width, height * r};
    return {width / r, height};
}

// Each divisor is checked first, and a bad one gives 1. A lens of 50 with an aperture of 25 gives
// x = 2.
Vector3 cameraCentre(const CameraValues& camera) {
    Vector3 out;
    if (camera.orthographic)
        out.x = positive(camera.orthoWidth) ? 1.0 / camera.orthoWidth : 1.0;
    else
        out.x = positive(camera.aperture) ? camera.lens / camera.aperture : 1.0;
    out.y = positive(camera.renderHeight)
                ? camera.pixelAspect * camera.renderWidth / camera.renderHeight
                : 1.0;
    out.z = camera.orthographic ? 0.0 : 1.0;
    return out;
}

// Fractions above 1 are kept, so 2.5 stays 2.5, while 250 becomes 100. Infinity gives 1, not 100.
double repeatCount(double typed) {
    if (!std::isfinite(typed) || typed < 1) return 1;
    return std::min(typed, 100.0);
}

const char* tilingTitle(int tilingStyle) {
    switch (tilingStyle) {
        case 1:
            return "None - Last Color";
        case 2:
            return "Tiling - Repeat";
        case 3:
            return "Tiling - Mirror";
        default:
            return nullptr;
    }
}

std::span<const MenuRow> mappingMenuRows() {
    return kMappingRows;
}

std::span<const MenuRow> tilingMenuRows() {
    return kTilingRows;
}

// Null members are skipped. One unfractured member that is no fragment makes the selection mixed,
// even alone; otherwise differing owners do.
bool mixedSelection(std::span<const SpreadMember> members) {
    const void* first = nullptr;
    for (const SpreadMember& m : members) {
        if (m.isNull) continue;
        if (!m.isFragment && !m.hasFragments) return true;
        if (first == nullptr) first = m.owner;
        if (m.owner != first) return true;
    }
    return false;
}

// The order sets the priority: Shift comes last and overrides both the answer and the UV rule. The
// question is put only for a mixed selection of several objects with a non-UV style, and an empty
// ask counts as no.
bool decideSpread(bool mixed, int selectedCount, int style, bool shift,
                  const std::function<bool()>& ask) {
    const bool uv = style == kUvFit || style == kUvProportional;
    bool spread = !mixed;
    if (mixed) spread = selectedCount > 1 && !uv && ask && ask();
    if (uv) spread = false;
    if (shift) spread = true;
    return spread;
}

}  // namespace material_dock_mapping
