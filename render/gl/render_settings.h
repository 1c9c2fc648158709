#pragma once

#include <cstdint>

#include "scene/render_view.h"

class CommandIO;

// The project's render settings: the master render view the scene renderer copies for every
// frame, with the unit and resolution the Output panel shows sizes in.
struct RenderSettings {
    RenderView view;
    int32_t renderResolution = 0;  // 0 pixels, 1 points, 2 inches, 3 millimetres
    double renderDPI = 72.0;
};

// Limits applied whenever settings are read, so that no file can ask a renderer for more
// samples, passes or shadow-map pixels than it can hold.
inline constexpr int32_t kMaxAntiAliasLevel = 5;  // the sample patterns end at 5 x 5
inline constexpr int32_t kMinShadowMapSize = 16;
inline constexpr int32_t kMaxShadowMapSize = 4096;
// The largest side of a rendered picture in pixels (a movie's largest frame side too).
inline constexpr int32_t kMaxRenderSide = 16384;
// Upper bound of motion-blur passes x depth-of-field samples² x anti-alias level².
inline constexpr double kMaxRenderPassProduct = 4096.0;

// Brings a view's anti-alias level into 1..5, its shadow-map size into 16..4096, its pass
// counts to at least 1 and the product of motion-blur passes, depth-of-field samples squared and
// anti-alias level squared to at most kMaxRenderPassProduct (depth-of-field samples are cut
// first, then motion-blur passes). A non-finite sample count reads as 1.
void clampRenderPasses(RenderView& view);

// The combined anti-alias menu: 2..17 pick a level of 2..5 with a softness of 0, 0.6, 1.0 or
// 1.5; any other index switches anti-aliasing off (level 1, softness 0).
void setAntiAliasPreset(RenderView& view, int index);
// The menu index of the view's level and softness (softness within 0.03); 1 when none matches.
int antiAliasPresetIndex(const RenderView& view);
// Pixel aspects 1..8: 1.0, 0.91, 1.21, 1.09, 1.46, 1.33, 1.5, 2.0; any other index keeps it.
void setPixelAspectPreset(RenderView& view, int index);
// The first index whose aspect lies within 0.03 of the view's; 1 when none does.
int pixelAspectPresetIndex(const RenderView& view);

// Which kind of file a settings line is written to.
enum class RenderSettingsMode { project, preferences };

// Reads the value of one settings keyword from io into settings. 1 when the keyword is a render
// setting (its value consumed), 0 when it is not one (nothing read). A value that cannot be read
// leaves its setting unchanged; the limits above are applied after every read. -1 when the value
// is refused (a RenderSize outside 1 .. kMaxRenderSide), with the message in commandErrorText.
int readRenderSetting(RenderSettings& settings, const char* keyword, CommandIO* io);

// Writes the line of one keyword when it belongs to the mode: 0, 1 when the keyword is not a
// render setting or not written in this mode, -1 when the carrier failed.
int writeRenderSetting(const RenderSettings& settings, const char* keyword, CommandIO* io,
                       RenderSettingsMode mode);
// Every render-settings line of the mode, in file order: 0, or -1 when a write failed.
int writeRenderSettings(const RenderSettings& settings, CommandIO* io, RenderSettingsMode mode);

// The keywords in file order (null-terminated), for project writers that interleave others.
const char* const* renderSettingKeywords();
