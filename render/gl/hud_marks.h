#pragma once

#include <string>
#include <vector>

#include "core/box3.h"
#include "core/matrix4.h"
#include "core/vector3.h"

struct RenderView;

// One member of the view as the selection label sees it.
struct HudMember {
    std::string name;
    bool selected = false;
    bool parentSelected = false;
};
// The name of the first selected member, or "multiple selected (n)" when two or more selected
// members have no selected parent; empty with no selection.
std::string hudSelectionLabel(const std::vector<HudMember>& members);
// The view's label: labelText, else "Animation Playing..." while playing with the playback
// label, else the view name, else the selection label (when the view shows it).
std::string hudLabel(const RenderView& view, bool playing, const std::string& selectionLabel);
std::string hudFrameLine(int frame, int endFrame);
std::string hudWindLine(double speed);

class Scene;
// The scene's time as the heads-up lines show it, read from whoever keeps it (the timeline's view
// clock, registered at start-up); without a reader the time lines stay off.
struct HudClockReading {
    double frame = 0.0;
    std::string timecode;  // of the frame truncated toward zero
    int endFrame = 0;
    double windVariation = 0.0;  // of the flag's wind at that frame
};
class HudClockReader {
  public:
    virtual ~HudClockReader() = default;
    // The scene's clock; false when the scene has none (the time lines then stay off).
    virtual bool read(Scene& scene, HudClockReading& out) const = 0;

  protected:
    HudClockReader() = default;
    HudClockReader(const HudClockReader&) = default;
    HudClockReader& operator=(const HudClockReader&) = default;
};
// The registered reader, or none. Main thread.
void setHudClockReader(const HudClockReader* reader);
const HudClockReader* hudClockReader();

// The texts of a view's heads-up display; empty ones are not drawn.
struct HudTexts {
    std::string label;
    std::string time;  // "Time: " and the timecode, made where timecode is known
    std::string frame;
    std::string wind;
};
struct HudLine {
    std::string text;
    double x = 0.0;  // pixels from the left of the view
    double y = 0.0;  // pixels from the top
};
// The time, frame and wind lines of a reading, only for views that show the wind outside final
// renders: "Time: " and the timecode, "Frame: f of end", "Wind Speed: " and the wind (variation
// plus the view's windSpeed) with two decimals.
void hudTimeLines(const RenderView& view, const HudClockReading& reading, HudTexts& texts);
// Where each text goes in a view `height` pixels high, inside the letterbox.
std::vector<HudLine> hudLayout(const RenderView& view, int height, const HudTexts& texts);
void drawHud(const RenderView& view, const HudTexts& texts);

// Half length of a pivot marker's arms for an object of that box: 10 (large) or 2, but no more
// than a quarter of the box's smallest extent and no less than 0.1, times `scale`.
double pivotMarkerHalfSize(const Box3& box, bool large, double scale);
void drawPivotMarker(const RenderView& view, const Matrix4& matrix, const Vector3& point,
                     double half, bool thick, bool parentSelected);

// A rotation whose third row is the unit direction d.
Matrix4 frameAlongDirection(const Vector3& d);
// The wind indicator's segments in the wind frame: a wave of 100 segments from z -50 to 50 and
// four arrow-head strokes from (0, 0, 50).
std::vector<Vector3> windIndicatorLines();
void drawWindIndicator(const RenderView& view, const Vector3& direction);

// The transform frame of the shape edited in the 2D view, unless the corner tool is active.
void drawEditedShape(const RenderView& view, bool playing);
