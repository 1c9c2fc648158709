/*
 * Reads and writes render settings as lines that each begin with a keyword. The table kLines ties
 * a keyword to a reader, a writer and the kinds of file it is written to; readRenderSetting() and
 * writeRenderSetting() look a line up there, and writeRenderSettings() goes through the table in
 * order. After a line is read, clampRenderPasses() brings the view back within the pass and shadow
 * map limits, so a reader may store a raw value. Anti-aliasing and pixel aspect are stored in
 * files as preset numbers, which two pairs of functions convert to and from the view's fields.
 */
#include "render/gl/render_settings.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/command_io.h"

namespace {

// Softness within one anti-aliasing level. The position in this array is part of the preset
// number, so reordering it changes what saved files mean.
constexpr double kSoftnessSteps[4] = {0.0, 0.6, 1.0, 1.5};
constexpr double kPixelAspects[8] = {1.0, 0.91, 1.21, 1.09, 1.46, 1.33, 1.5, 2.0};

// Which files a line goes to.
enum Modes : unsigned { kProject = 1, kPreferences = 2, kBoth = 3 };

using ReadFn = void (*)(RenderSettings& s, CommandIO* io);
using WriteFn = int (*)(const RenderSettings& s, CommandIO* io, RenderSettingsMode mode);

// One keyword with its handlers. A reader returns nothing, so it reports a refused value through
// tValueRefused; a writer returns 0 on success. A line with modes 0 has no writer.
struct SettingLine {
    const char* keyword;
    unsigned modes;  // 0: read only
    ReadFn read;
    WriteFn write;
};

// Set by a line whose value is refused (its message in commandErrorText); the read then fails.
thread_local bool tValueRefused = false;

// The picture's size in pixels: whole sides of 1 to kMaxRenderSide. A size outside is refused
// naming the field and the byte, the settings as they were: no file asks a renderer for a picture
// it cannot hold.
void readRenderSize(RenderSettings& s, CommandIO* io) {
    // Starts from the current size and is copied to the view only after both sides pass, so a
    // failed read or a refusal changes nothing.
    double size[2] = {s.view.outputWidth, s.view.outputHeight};
    if (io->readVector2(size) != 0) return;
    for (double side : size) {
        // Written as a test for what is accepted, so that a NaN, for which both comparisons are
        // false, falls through to the refusal.
        if (side >= 1.0 && side <= kMaxRenderSide) continue;
        io->failWith(CommandMessage::handlerFailed, "RenderSize");
        std::snprintf(commandErrorText, sizeof commandErrorText,
                      "Scene error: RenderSize %.0f x %.0f is not a picture size (give 1 to %d "
                      "pixels a side) at byte %d.",
                      size[0], size[1], kMaxRenderSide, io->bytePosition());
        tValueRefused = true;
        return;
    }
    // The output size and the working view size are set together, so neither keeps the size from
    // before this line.
    s.view.viewWidth = s.view.outputWidth = size[0];
    s.view.viewHeight = s.view.outputHeight = size[1];
}

// True when a number was read. Callers use the result to leave a setting as it was when the line
// holds no usable value.
bool readInt(CommandIO* io, int* value) {
    return io->readOnOff(value) == 0;
}

// A switch stored as a byte (value != 0).
void readSwitch(CommandIO* io, uint8_t& target) {
    int value = 0;
    // Any value other than 0 is stored as 1, and a failed read keeps the old switch.
    if (readInt(io, &value)) target = value != 0 ? 1 : 0;
}

int printQuotedInt(CommandIO* io, const char* keyword, int value) {
    return io->printLine("%s \"%d\"\n", keyword, value);
}

// Builds a table entry for an on/off field of the view that goes to both kinds of file. The key
// and field are pasted in as text, so the lambdas capture nothing and can convert to the plain
// function pointers of SettingLine.
#define FF_SWITCH_LINE(key, field)                                                          \
    SettingLine {                                                                           \
        key, kBoth, [](RenderSettings& s, CommandIO* io) { readSwitch(io, s.view.field); }, \
            [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {                \
                return printQuotedInt(io, key, s.view.field != 0 ? 1 : 0);                  \
            }                                                                               \
    }

// The order here is the order in which lines are written. Keywords are compared with case, so
// MotionBluroffset and MotionBlurOffset are two separate entries: the first is written, the second
// only read.
const SettingLine kLines[] = {
    {"GLRenderMode", kBoth,
     [](RenderSettings& s, CommandIO* io) { readInt(io, &s.view.glRenderMode); },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return printQuotedInt(io, "GLRenderMode", s.view.glRenderMode);
     }},
    {"RenderSize", kBoth, readRenderSize,
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return io->printLine("RenderSize %g %g\n", s.view.outputWidth, s.view.outputHeight);
     }},
    {"RenderResolution", kBoth,
     [](RenderSettings& s, CommandIO* io) { readInt(io, &s.renderResolution); },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return printQuotedInt(io, "RenderResolution", s.renderResolution);
     }},
    {"RenderMethod", kBoth,
     [](RenderSettings& s, CommandIO* io) {
         int value = 0;
         // Values below 1 become 1; there is no upper limit here.
         if (readInt(io, &value)) s.view.renderType = value < 1 ? 1 : value;
     },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return printQuotedInt(io, "RenderMethod", s.view.renderType);
     }},
    {"RenderWhat", kBoth,
     [](RenderSettings& s, CommandIO* io) {
         int value = 0;
         if (readInt(io, &value)) s.view.renderWhat = value < 1 ? 1 : value;
     },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return printQuotedInt(io, "RenderWhat", s.view.renderWhat);
     }},
    {"RenderFields", kBoth,
     [](RenderSettings& s, CommandIO* io) {
         int value = 0;
         // Unlike the two settings before it, a value below 1 becomes 4 and not 1.
         if (readInt(io, &value)) s.view.renderFields = value < 1 ? 4 : value;
     },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return printQuotedInt(io, "RenderFields", s.view.renderFields);
     }},
    {"PixelAspect", kBoth,
     [](RenderSettings& s, CommandIO* io) {
         int value = 0;
         // The file holds a preset number, not the ratio: 2 stands for 0.91. Values below 1 select
         // preset 1, while a number above 8 leaves the ratio as it was.
         if (readInt(io, &value)) setPixelAspectPreset(s.view, value < 1 ? 1 : value);
     },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return printQuotedInt(io, "PixelAspect", pixelAspectPresetIndex(s.view));
     }},
    {"MotionBlurPasses", kProject,
     [](RenderSettings& s, CommandIO* io) { readInt(io, &s.view.motionBlurPasses); },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return io->printLine("MotionBlurPasses %d\n", s.view.motionBlurPasses);
     }},
    {"MotionBlurShutter", kProject,
     [](RenderSettings& s, CommandIO* io) {
         double degrees = 0.0;
         // Degrees in the file, a fraction of a full turn in the view: 180 is stored as 0.5 and
         // written back as 180.
         if (io->readDouble(&degrees) == 0) s.view.motionBlurShutter = degrees / 360.0;
     },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return io->printLine("MotionBlurShutter %g\n", s.view.motionBlurShutter * 360.0);
     }},
    // The offset is carried by the animation, not the file: one number, discarded.
    {"MotionBluroffset", kProject,
     [](RenderSettings&, CommandIO* io) {
         double ignored = 0.0;
         io->readDouble(&ignored);
     },
     [](const RenderSettings&, CommandIO* io, RenderSettingsMode) {
         return io->printLine("MotionBluroffset %g\n", 0.0);
     }},
    {"RenderDPI", kBoth, [](RenderSettings& s, CommandIO* io) { io->readDouble(&s.renderDPI); },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return io->printLine("RenderDPI %g\n", s.renderDPI);
     }},
    {"AntiAliasLevel", kBoth,
     [](RenderSettings& s, CommandIO* io) {
         int value = 0;
         // One number carries both level and softness: 7 sets level 3 and softness 0.6. Numbers
         // outside 2 to 17 turn anti-aliasing down to level 1.
         if (readInt(io, &value)) setAntiAliasPreset(s.view, value);
     },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return printQuotedInt(io, "AntiAliasLevel", antiAliasPresetIndex(s.view));
     }},
    FF_SWITCH_LINE("RenderAlphaCheckers", renderAlphaCheckers),
    FF_SWITCH_LINE("RenderActionSafe", renderActionSafe),
    FF_SWITCH_LINE("RenderTitleSafe", renderTitleSafe),
    FF_SWITCH_LINE("RenderLowerThird", renderLowerThird),
    FF_SWITCH_LINE("RenderUpperThird", renderUpperThird),
    FF_SWITCH_LINE("Render12FieldGrid", render12FieldGrid),
    FF_SWITCH_LINE("Render4x3Inside16x9", render4x3Inside16x9),
    {"UseAlphaMask", kProject,
     [](RenderSettings& s, CommandIO* io) {
         int value = 0;
         // The file and the view have opposite senses: UseAlphaMask 1 clears flattenOntoBackground
         // and 0 sets it. The writer inverts it again, so both sides must change together.
         if (readInt(io, &value)) s.view.flattenOntoBackground = value == 0 ? 1 : 0;
     },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return printQuotedInt(io, "UseAlphaMask", s.view.flattenOntoBackground == 0 ? 1 : 0);
     }},
    {"RenderShadows", kProject,
     [](RenderSettings& s, CommandIO* io) { readSwitch(io, s.view.renderShadows); },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return printQuotedInt(io, "RenderShadows", s.view.renderShadows != 0 ? 1 : 0);
     }},
    {"ShadowsHaveTransparency", kProject,
     [](RenderSettings& s, CommandIO* io) { readSwitch(io, s.view.shadowsHaveTransparency); },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return printQuotedInt(io, "ShadowsHaveTransparency",
                               s.view.shadowsHaveTransparency != 0 ? 1 : 0);
     }},
    {"RayTraceShadows", kProject,
     [](RenderSettings& s, CommandIO* io) { readSwitch(io, s.view.rayTraceShadows); },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return printQuotedInt(io, "RayTraceShadows", s.view.rayTraceShadows != 0 ? 1 : 0);
     }},
    {"NumShadowRays", kProject,
     [](RenderSettings& s, CommandIO* io) { readInt(io, &s.view.numShadowRays); },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return printQuotedInt(io, "NumShadowRays", s.view.numShadowRays);
     }},
    {"AmbientOcclusion", kProject,
     [](RenderSettings& s, CommandIO* io) { readInt(io, &s.view.ambientOcclusion); },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return printQuotedInt(io, "AmbientOcclusion", s.view.ambientOcclusion);
     }},
    {"NumAmbientRays", kProject,
     [](RenderSettings& s, CommandIO* io) { readInt(io, &s.view.numAmbientRays); },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return printQuotedInt(io, "NumAmbientRays", s.view.numAmbientRays);
     }},
    {"AmbientDistance", kProject,
     [](RenderSettings& s, CommandIO* io) { io->readDouble(&s.view.ambientDistance); },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return io->printLine("AmbientDistance %g\n", s.view.ambientDistance);
     }},
    {"AmbientDarkness", kProject,
     [](RenderSettings& s, CommandIO* io) { io->readDouble(&s.view.ambientDarkness); },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return io->printLine("AmbientDarkness %g\n", s.view.ambientDarkness);
     }},
    {"DisplayPathType", kProject,
     [](RenderSettings& s, CommandIO* io) { readInt(io, &s.view.displayPathType); },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return printQuotedInt(io, "DisplayPathType", s.view.displayPathType);
     }},
    {"BackgroundColor", kBoth,
     [](RenderSettings& s, CommandIO* io) {
         // Read into a local first, so a line that fails halfway leaves the old colour whole.
         // Alpha is not in the file and is set to 1.
         float rgb[3] = {0.0f, 0.0f, 0.0f};
         if (io->readColor(rgb, 3) != 0) return;
         for (int i = 0; i < 3; ++i)
             s.view.backgroundColor[i] = rgb[i];
         s.view.backgroundColor[3] = 1.0f;
     },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         const float* c = s.view.backgroundColor;
         return io->printLine("BackgroundColor %g %g %g\n", static_cast<double>(c[0]),
                              static_cast<double>(c[1]), static_cast<double>(c[2]));
     }},
    {"UseBackgroundMedia", kBoth,
     [](RenderSettings& s, CommandIO* io) { readSwitch(io, s.view.useBackgroundMedia); },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode mode) {
         // Preferences get 0 whatever the view says; only a project file records that background
         // media is on.
         const int on = mode == RenderSettingsMode::project && s.view.useBackgroundMedia != 0;
         return io->printLine("UseBackgroundMedia %d\n", on);
     }},
    {"BackgroundMediaOpacity", kProject,
     [](RenderSettings& s, CommandIO* io) { io->readDouble(&s.view.backgroundOpacity); },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return io->printLine("BackgroundMediaOpacity %g\n", s.view.backgroundOpacity);
     }},
    {"CompBackgroundMedia", kPreferences,
     [](RenderSettings& s, CommandIO* io) {
         int value = 0;
         // Can only switch background media on. A 0 leaves the field alone, so the 0 written below
         // does not undo what UseBackgroundMedia set earlier.
         if (readInt(io, &value) && value != 0) s.view.useBackgroundMedia = 1;
     },
     [](const RenderSettings&, CommandIO* io, RenderSettingsMode) {
         return io->printLine("CompBackgroundMedia %d\n", 0);
     }},
    {"ShadowQuality", kBoth,
     [](RenderSettings& s, CommandIO* io) {
         int size = 0;
         if (!readInt(io, &size)) return;
         // Held to the sizes the renderer makes once the line is read (a hand-edited file): told.
         if (size < kMinShadowMapSize || size > kMaxShadowMapSize) io->warnBroughtIntoRange(size);
         s.view.shadowMapSize = size;
     },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         return printQuotedInt(io, "ShadowQuality", s.view.shadowMapSize);
     }},
    {"GroundPlane", kBoth,
     [](RenderSettings& s, CommandIO* io) {
         int on = 0;
         int height = 0;
         // The switch takes effect even when the height after it is missing; the height then keeps
         // its old value.
         if (!readInt(io, &on)) return;
         s.view.showFloor = on != 0 ? 1 : 0;
         if (readInt(io, &height)) s.view.floorHeight = height;
     },
     [](const RenderSettings& s, CommandIO* io, RenderSettingsMode) {
         // The height is cut to a whole number on writing, as the reader takes an integer: 2.7 is
         // saved as 2.
         return io->printLine("GroundPlane %d %d\n", s.view.showFloor != 0 ? 1 : 0,
                              static_cast<int>(s.view.floorHeight));
     }},
    // Read only: the switch is on whatever the file says.
    {"HighQualityGLTextures", 0,
     [](RenderSettings& s, CommandIO* io) {
         int ignored = 0;
         // The number is read only to move past it in the input.
         readInt(io, &ignored);
         s.view.highQualityGLTextures = 1;
     },
     nullptr},
    {"MotionBlurOffset", 0,
     [](RenderSettings&, CommandIO* io) {
         double ignored = 0.0;
         // Takes the value off the line without storing it, so the keyword counts as known.
         io->readDouble(&ignored);
     },
     nullptr},
};

#undef FF_SWITCH_LINE

constexpr int kLineCount = static_cast<int>(sizeof kLines / sizeof kLines[0]);

// Returns the first entry whose keyword matches exactly, or null for an unknown or null keyword.
const SettingLine* findLine(const char* keyword) {
    if (keyword == nullptr) return nullptr;
    for (const SettingLine& line : kLines) {
        if (std::strcmp(line.keyword, keyword) == 0) return &line;
    }
    return nullptr;
}

unsigned modeBit(RenderSettingsMode mode) {
    return mode == RenderSettingsMode::project ? kProject : kPreferences;
}

}  // namespace

// Holds the view to limits so that antiAliasLevel² * depthOfFieldSamples² * motionBlurPasses stays
// within kMaxRenderPassProduct. Anti-aliasing is settled first, depth of field gets what that
// leaves, and motion blur gets the rest. Were the limit 1024 with level 4, depth of field could go
// up to sqrt(1024 / 16) = 8; at 3 samples, floor(1024 / (16 * 9)) = 7 motion-blur passes would be
// left.
void clampRenderPasses(RenderView& view) {
    if (view.antiAliasLevel < 1) view.antiAliasLevel = 1;
    if (view.antiAliasLevel > kMaxAntiAliasLevel) view.antiAliasLevel = kMaxAntiAliasLevel;
    if (view.shadowMapSize < kMinShadowMapSize) view.shadowMapSize = kMinShadowMapSize;
    if (view.shadowMapSize > kMaxShadowMapSize) view.shadowMapSize = kMaxShadowMapSize;
    if (view.motionBlurPasses < 1) view.motionBlurPasses = 1;
    // The finite test is needed because NaN is not less than 1 and would slip through into the
    // divisions below.
    if (!std::isfinite(view.depthOfFieldSamples) || view.depthOfFieldSamples < 1.0) {
        view.depthOfFieldSamples = 1.0;
    }
    const double aa = view.antiAliasLevel;
    const double perPass = aa * aa;
    // Depth of field first within what the anti-aliasing leaves, then the motion-blur passes.
    const double dofLimit = std::sqrt(kMaxRenderPassProduct / perPass);
    if (view.depthOfFieldSamples > dofLimit) view.depthOfFieldSamples = std::floor(dofLimit);
    const double dof = view.depthOfFieldSamples;
    const double passLimit = std::floor(kMaxRenderPassProduct / (perPass * dof * dof));
    // Compared as doubles so the limit is cast to an integer only when it is below the present
    // pass count, and so sure to fit.
    if (static_cast<double>(view.motionBlurPasses) > passLimit) {
        view.motionBlurPasses = passLimit < 1.0 ? 1 : static_cast<int32_t>(passLimit);
    }
}

// Presets 2 to 17 are four softness steps for each of the levels 2 to 5. Preset 7 gives level 2 +
// 5 / 4 = 3 and step 5 % 4 = 1, softness 0.6. Any other number means level 1 with no softness.
void setAntiAliasPreset(RenderView& view, int index) {
    if (index >= 2 && index <= 17) {
        view.antiAliasLevel = 2 + (index - 2) / 4;
        view.antiAliasSoftness = kSoftnessSteps[(index - 2) % 4];
    } else {
        view.antiAliasLevel = 1;
        view.antiAliasSoftness = 0.0;
    }
}

// The inverse of setAntiAliasPreset(): level 3 with softness 0.6 gives 2 + 1 * 4 + 1 = 7. A level
// above 5, or a softness more than 0.03 from each step, has no preset and yields 1, so saving such
// a view does not keep its anti-aliasing.
int antiAliasPresetIndex(const RenderView& view) {
    if (view.antiAliasLevel < 2 || view.antiAliasLevel > 5) return 1;
    for (int step = 0; step < 4; ++step) {
        if (std::fabs(view.antiAliasSoftness - kSoftnessSteps[step]) <= 0.03) {
            return 2 + (view.antiAliasLevel - 2) * 4 + step;
        }
    }
    return 1;
}

// A number outside 1 to 8 leaves the ratio alone, where setAntiAliasPreset() would fall back to
// its lowest preset.
void setPixelAspectPreset(RenderView& view, int index) {
    if (index >= 1 && index <= 8) view.pixelAspect = kPixelAspects[index - 1];
}

// The first entry within 0.03 wins: 1.48 lies near both 1.46 and 1.5 and gives 5. A ratio near
// none of them gives 1, the preset for square pixels.
int pixelAspectPresetIndex(const RenderView& view) {
    for (int i = 0; i < 8; ++i) {
        if (std::fabs(view.pixelAspect - kPixelAspects[i]) <= 0.03) return i + 1;
    }
    return 1;
}

// Returns 0 for a keyword not in the table, -1 when the value was refused and 1 otherwise, which
// includes a line whose value could not be read and left the setting alone.
int readRenderSetting(RenderSettings& settings, const char* keyword, CommandIO* io) {
    const SettingLine* line = findLine(keyword);
    if (line == nullptr) return 0;
    // Cleared before each line so that an earlier refusal on this thread is not reported again.
    tValueRefused = false;
    line->read(settings, io);
    // Runs after each line, so line order can matter: a high AntiAliasLevel read later may cut
    // motion-blur passes set by an earlier line.
    clampRenderPasses(settings.view);
    return tValueRefused ? -1 : 1;
}

// Returns 0 when the line was written, -1 when writing failed and 1 when there was nothing to
// write: unknown keyword, read-only line, or a line that does not belong in this kind of file.
int writeRenderSetting(const RenderSettings& settings, const char* keyword, CommandIO* io,
                       RenderSettingsMode mode) {
    const SettingLine* line = findLine(keyword);
    if (line == nullptr || line->write == nullptr || (line->modes & modeBit(mode)) == 0) return 1;
    return line->write(settings, io, mode) == 0 ? 0 : -1;
}

int writeRenderSettings(const RenderSettings& settings, CommandIO* io, RenderSettingsMode mode) {
    int result = 0;
    for (const SettingLine& line : kLines) {
        // A result of 1 only means the line is not for this mode. After a failure the remaining
        // lines are still tried, and the failure is reported at the end.
        if (writeRenderSetting(settings, line.keyword, io, mode) < 0) result = -1;
    }
    return result;
}

// Lists the table's keywords, read-only ones included, with a null at the end. The list is built
// on the first call and has static storage, so callers must not free it.
const char* const* renderSettingKeywords() {
    static const char* const* keywords = [] {
        static const char* list[kLineCount + 1];
        for (int i = 0; i < kLineCount; ++i)
            list[i] = kLines[i].keyword;
        list[kLineCount] = nullptr;
        return list;
    }();
    return keywords;
}
