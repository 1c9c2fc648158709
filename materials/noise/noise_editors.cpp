// The "Cloudy Noise Editor" and "Cellular Noise Editor": the rows each shader hands the shader
// dialog, the transfer between presets, rows and parameters, and the modal run.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "materials/noise/shader_noise_perlin.h"
#include "materials/noise/shader_noise_worley.h"

namespace noise_editors_detail {

// Where each editor was last closed; -10000 until the first closing.
struct EditorPosition {
    int x = -10000;
    int y = -10000;
};
// One position for each kind of editor, not for each shader: these are namespace-scope objects, so
// every ShaderNoisePerlin passes the same pair to its editor run and every ShaderNoiseWorley the
// other.
EditorPosition perlinPosition;
EditorPosition worleyPosition;

const char* const kColorHelp =
    "To do simple noise patterns select the Noise\rshader from the RGB menu then use the "
    "color\rpickers in this window.  This will give you\rsimple, two-color noise.\r\rIf you want "
    "more interesting noise patterns,\rchoose the Noise shader from the Alpha\rmenu.  Leaving the "
    "Colors on Black and White\rwill create an alpha channel mask.  Then you\rcan apply "
    "gradients, colors or images as the\rRGB color for the noise.\r\rUsing the Noise shader in "
    "the alpha channel\rlets you stack several Noise shaders on top of\reach other for really "
    "nice effects.";
const char* const kOpacityHint = "Sets the opacity level for this color.";
const char* const kOpacityHelp =
    "If you are using Noise for the Alpha channel\ryou don't have to use this Opacity "
    "value.\r\rIn Alpha channels, white is opaque and black\ris transparent.";

// One slider row of an editor: where its value lives in the parameters.
template <class Params>
struct SliderRow {
    // Index into ShaderParamRows. It has to match the place where buildParams appends the slider,
    // because the readers and writers find a row by index alone.
    size_t row;
    const char* label;
    double minimum, maximum;
    int decimals;
    double knee;  // 0: a linear track
    const char* hint;
    // Plain function pointers, filled from lambdas without captures, so a table holds no shader
    // state. Both sides work in double, and set converts to the field's own type.
    double (*get)(const Params&);
    void (*set)(Params&, double);
};

// Appends a row and returns a borrowed pointer to it. The container owns the row. Moving a
// unique_ptr does not move the object it points to, so the pointer stays good for as long as the
// row is in the container, even when more rows are added.
template <class Row>
Row* addRow(ShaderParamRows& rows, const char* label, const char* hint, const char* help = "") {
    auto row = std::make_unique<Row>();
    row->label = label;
    row->hint = hint;
    row->help = help;
    Row* raw = row.get();
    rows.push_back(std::move(row));
    return raw;
}

// Null when the index is past the end or the row there has another type, for example when row 3 of
// the cloudy noise, a colour, is asked for as a slider. Callers test for null and so skip a row
// that does not fit instead of writing into it.
template <class Row>
Row* rowAt(ShaderParamRows& rows, size_t i) {
    return i < rows.size() ? dynamic_cast<Row*>(rows[i].get()) : nullptr;
}

// A knee of 0 also clears kneeOn: Size passes 25 and gets a knee, Complexity passes 0 and stays
// linear. The value is stored as given, not held to lo and hi.
void addSlider(ShaderParamRows& rows, const char* label, double lo, double hi, int decimals,
               double knee, double value, const char* hint, const char* help = "") {
    auto* r = addRow<LumiShaderParamSlider>(rows, label, hint, help);
    r->minimum = lo;
    r->maximum = hi;
    r->decimals = decimals;
    r->kneeOn = knee != 0.0;
    r->knee = knee;
    r->value = value;
}

void addColor(ShaderParamRows& rows, const char* label, const float c[4], const char* hint,
              const char* help) {
    auto* r = addRow<LumiShaderParamColor>(rows, label, hint, help);
    r->swatchWidth = 45;
    for (int k = 0; k < 4; ++k)
        r->color[k] = c[k];
}

void addMenu(ShaderParamRows& rows, const char* label, const char* hint,
             std::vector<LumiShaderParamMenu::Item> items, int selected) {
    auto* m = addRow<LumiShaderParamMenu>(rows, label, hint);
    m->items = std::move(items);
    m->selected = selected;
    m->showCaption = true;
}

template <class Params>
void addPresetMenu(ShaderParamRows& rows, const std::vector<Params>& presets) {
    auto* m = addRow<LumiShaderParamMenu>(rows, "Presets", "");
    // Ids start at 1, so the first preset has id 1, and takePresetChoice subtracts 1 to get the
    // index back.
    for (size_t i = 0; i < presets.size(); ++i)
        m->items.push_back({presets[i].name, static_cast<int>(i) + 1});
    // -1 matches no id: freshly built rows choose no preset, and applyParams then reads the other
    // rows instead of overwriting them.
    m->selected = -1;
    m->showCaption = false;
    m->presetMenu = true;
}

// The colour pair and their opacity sliders: colour row at `at`, its opacity at `at` + 1, the
// second colour at `at` + 2 and its opacity at `at` + 3.
void addColorPair(ShaderParamRows& rows, const NoiseParams& p, const char* hint) {
    // The alpha is stored twice, as the swatch's fourth component and as the slider's value; only
    // the slider is read back.
    addColor(rows, "Color 1", p.Color1, hint, kColorHelp);
    addSlider(rows, "Color 1 Opacity", 0, 1, 2, 0, p.Color1[3], kOpacityHint, kOpacityHelp);
    addColor(rows, "Color 2", p.Color2, "", "");
    addSlider(rows, "Color 2 Opacity", 0, 1, 2, 0, p.Color2[3], "", "");
}

// A value that is not a number leaves the parameter as it was.
void readNumber(const LumiShaderParamSlider* r, double& field) {
    if (r != nullptr && std::isfinite(r->value)) field = r->value;
}

// A whole-number parameter: the slider's value truncated toward zero and held to the slider's
// range, so that no value converts out of the integer's range.
template <class Int>
void readWhole(const LumiShaderParamSlider* r, Int& field) {
    if (r == nullptr || !std::isfinite(r->value)) return;
    // On the seed slider, 1 to 100, a value of 42.9 becomes 42, 0.5 becomes 0 and then 1, and 250
    // becomes 100. Rounding the limits inward keeps the result inside a fractional range too: 0.5
    // to 4.5 would allow 1 to 4.
    double v = std::trunc(r->value);
    const double lo = std::ceil(r->minimum);
    const double hi = std::floor(r->maximum);
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    field = static_cast<Int>(v);
}

// A menu's chosen id when it is one of the menu's items; otherwise the parameter is kept.
void readChoice(const LumiShaderParamMenu* m, int32_t& field) {
    if (m == nullptr) return;
    // The items are searched because the ids need not follow their order: the cloudy noise menu
    // lists 1, 3, 2. A selection of -1 matches none of them and keeps the field.
    for (const auto& item : m->items) {
        if (item.id == m->selected) {
            field = m->selected;
            return;
        }
    }
}

// Overwrites only the components it can read, so out must hold the current colour on entry. R, G
// and B are checked one by one: a NaN in green keeps the old green while the new red and blue are
// still taken.
void readColor(ShaderParamRows& rows, size_t colorRow, float out[4]) {
    if (auto* c = rowAt<LumiShaderParamColor>(rows, colorRow)) {
        for (int k = 0; k < 3; ++k) {
            if (std::isfinite(c->color[k])) out[k] = c->color[k];
        }
    }
    // The opacity slider decides the alpha; the swatch's own alpha counts for nothing.
    if (auto* s = rowAt<LumiShaderParamSlider>(rows, colorRow + 1)) {
        if (std::isfinite(s->value)) out[3] = static_cast<float>(s->value);
    }
}

// Works on local copies because a colour has to change through setColor1 or setColor2, which also
// refresh its premultiplied copy. Writing into Color1 or Color2 directly would leave that copy
// stale.
void readColorPair(ShaderParamRows& rows, size_t at, NoiseParams& p) {
    float c1[4], c2[4];
    for (int k = 0; k < 4; ++k) {
        c1[k] = p.Color1[k];
        c2[k] = p.Color2[k];
    }
    readColor(rows, at, c1);
    readColor(rows, at + 2, c2);
    p.setColor1(c1);
    p.setColor2(c2);
}

void writeColorPair(ShaderParamRows& rows, size_t at, const NoiseParams& p) {
    // Follows the layout of addColorPair: with at = 3 the swatches are rows 3 and 5 and the
    // opacity sliders rows 4 and 6. The alpha goes to both rows so that swatch and slider agree.
    const float* colors[2] = {p.Color1, p.Color2};
    for (size_t i = 0; i < 2; ++i) {
        if (auto* c = rowAt<LumiShaderParamColor>(rows, at + 2 * i)) {
            for (int k = 0; k < 4; ++k)
                c->color[k] = colors[i][k];
        }
        if (auto* s = rowAt<LumiShaderParamSlider>(rows, at + 2 * i + 1)) s->value = colors[i][3];
    }
}

void writeMenu(ShaderParamRows& rows, size_t at, int32_t value) {
    if (auto* m = rowAt<LumiShaderParamMenu>(rows, at)) m->selected = value;
}

void writeSlider(ShaderParamRows& rows, size_t at, double value) {
    if (auto* s = rowAt<LumiShaderParamSlider>(rows, at)) s->value = value;
}

void writeDouble(ShaderParamRows& rows, size_t at, double low, double high) {
    if (auto* d = rowAt<LumiShaderParamDoubleSlider>(rows, at)) {
        d->low = low;
        d->high = high;
    }
}

// The two ends are checked separately, so an unusable low end does not stop the high end from
// being taken.
void readDouble(ShaderParamRows& rows, size_t at, NoiseParams& p) {
    if (auto* d = rowAt<LumiShaderParamDoubleSlider>(rows, at)) {
        if (std::isfinite(d->low)) p.BlackPoint = d->low;
        if (std::isfinite(d->high)) p.WhitePoint = d->high;
    }
}

void addDouble(ShaderParamRows& rows, const NoiseParams& p) {
    auto* d = addRow<LumiShaderParamDoubleSlider>(rows, "Black/White Points",
                                                  "Sets the hard mix between Color 1 or Color 2");
    d->minimum = 0;
    d->maximum = 1;
    d->decimals = 2;
    d->low = p.BlackPoint;
    d->high = p.WhitePoint;
}

// Called once a preset has rewritten the rows. Every row is flagged, including those whose value
// happens to stay the same.
void markAllForRefresh(ShaderParamRows& rows) {
    for (auto& row : rows)
        row->needsRefresh = true;
}

// Takes the preset menu's choice and clears it: the preset's index, or -1 for none (an id that
// names no preset counts as none).
int takePresetChoice(ShaderParamRows& rows, size_t presetCount) {
    // Relies on the preset menu being the first row in both editors. Id 3 gives index 2; the idle
    // value -1 gives -2, which is returned as -1.
    auto* menu = rowAt<LumiShaderParamMenu>(rows, 0);
    if (menu == nullptr) return -1;
    const int p = menu->selected - 1;
    // Must be cleared here: applyParams calls itself after writing a preset, and a choice left
    // standing would make it recurse without end.
    menu->selected = -1;
    return p >= 0 && static_cast<size_t>(p) < presetCount ? p : -1;
}

// --- the cloudy noise ---

namespace perlin {

using P = PerlinParams;
// Row layout made by ShaderNoisePerlin::buildParams: 0 presets, 1 divider, 2 type, 3 to 6 colours
// and opacities, 7 divider, 8 and 9 sliders, 10 black and white points, 11 to 16 sliders, 17 seed.
// A row inserted there shifts all later ones, so these constants and the table below must change
// with it.
constexpr size_t kTypeRow = 2, kColorRow = 3, kDoubleRow = 10;

// Kept in ascending row order, which addSlidersFrom depends on. The gap at 10 belongs to the
// double slider.
const SliderRow<P> kSliders[] = {
    {8, "Size", 0.1, 200, 1, 25, "Makes the Noise pattern larger or smaller",
     [](const P& p) { return p.Size; }, [](P& p, double v) { p.Size = v; }},
    {9, "Complexity", 1, 20, 0, 0, "Makes the Noise smoother or more agitated",
     [](const P& p) { return p.Complexity; }, [](P& p, double v) { p.Complexity = v; }},
    {11, "Smoothing", 0, 1, 1, 0,
     "Sets the smoothing amount used between the black and white points",
     [](const P& p) { return p.PointSmooth; }, [](P& p, double v) { p.PointSmooth = v; }},
    {12, "Gamma", -1, 1, 2, 0, "Pushes the smooth mix more toward Color 1 or Color 2",
     [](const P& p) { return p.Gamma; }, [](P& p, double v) { p.Gamma = v; }},
    {13, "Persistence", 0.1, 0.9, 2, 0, "Sets the amount of internal noise overlap",
     [](const P& p) { return p.Persistence; }, [](P& p, double v) { p.Persistence = v; }},
    {14, "Stretch", -100, 100, 1, 0, "Pulls the noise in a horizontal or vertical direction",
     [](const P& p) { return p.Stretch; }, [](P& p, double v) { p.Stretch = v; }},
    {15, "Marble - Stripe Width", 0.01, 1, 2, 0, "Adds black between the marble layers",
     [](const P& p) { return p.Narrow; }, [](P& p, double v) { p.Narrow = v; }},
    {16, "Marble - Num Stripes", 1, 100, 0, 0, "Increases the number of marble layers",
     [](const P& p) { return p.NumStripes; }, [](P& p, double v) { p.NumStripes = v; }},
};
constexpr size_t kSeedRow = 17;

}  // namespace perlin

// --- the cellular noise ---

namespace worley {

using P = CellularParams;
// Row layout made by ShaderNoiseWorley::buildParams: 0 presets, 1 divider, 2 type, 3 method, 4 to
// 7 colours and opacities, 8 divider, 9 size, 10 black and white points, 11 to 13 sliders, 14
// divider, 15 rings, 16 starry size, 17 flat cells, 18 divider, 19 seed.
constexpr size_t kTypeRow = 2, kMethodRow = 3, kColorRow = 4, kDoubleRow = 10;

// Rows 15, 17 and 19 are left out because they hold whole numbers, which go through readWhole
// instead of readSliders.
const SliderRow<P> kSliders[] = {
    {9, "Size", 0.1, 200, 1, 25, "Makes the Noise pattern larger or smaller",
     [](const P& p) { return p.Size; }, [](P& p, double v) { p.Size = v; }},
    {11, "Smoothing", 0, 1, 1, 0,
     "Sets the smoothing amount used between the black and white points",
     [](const P& p) { return p.PointSmooth; }, [](P& p, double v) { p.PointSmooth = v; }},
    {12, "Gamma", -1, 1, 2, 0, "Pushes the smooth mix more toward Color 1 or Color 2",
     [](const P& p) { return p.Gamma; }, [](P& p, double v) { p.Gamma = v; }},
    {13, "Stretch", -100, 100, 1, 0, "Pulls the noise in a horizontal or vertical direction",
     [](const P& p) { return p.Stretch; }, [](P& p, double v) { p.Stretch = v; }},
    {16, "Starry Size", 0, 10, 1, 0, "Sets the size of the Starry Noise Type",
     [](const P& p) { return p.Exponent; }, [](P& p, double v) { p.Exponent = v; }},
};
constexpr size_t kRingRow = 15, kFlatRow = 17, kSeedRow = 19;

}  // namespace worley

const char* const kSeedHint = "Creates variations on the same settings";

// The table's sliders shown with a preset's values, and read back into parameters.
template <class Params, size_t N>
void writeSliders(ShaderParamRows& rows, const SliderRow<Params> (&table)[N], const Params& p) {
    for (const SliderRow<Params>& s : table)
        writeSlider(rows, s.row, s.get(p));
}

template <class Params, size_t N>
void readSliders(ShaderParamRows& rows, const SliderRow<Params> (&table)[N], Params& p) {
    for (const SliderRow<Params>& s : table) {
        // Starts from the current value, so when the row is absent or its number is not finite,
        // set puts back what get returned.
        double v = s.get(p);
        readNumber(rowAt<LumiShaderParamSlider>(rows, s.row), v);
        s.set(p, v);
    }
}

// Appends the table's sliders whose row lies before until and leaves next at the first one not
// added, so a later call resumes there. This lets buildParams place other kinds of rows between
// stretches of the table. The row numbers only decide where to stop; each slider simply lands at
// the end of rows.
template <class Params, size_t N>
void addSlidersFrom(ShaderParamRows& rows, const SliderRow<Params> (&table)[N], size_t& next,
                    size_t until, const Params& p) {
    for (; next < N && table[next].row < until; ++next) {
        const SliderRow<Params>& s = table[next];
        addSlider(rows, s.label, s.minimum, s.maximum, s.decimals, s.knee, s.get(p), s.hint);
    }
}

}  // namespace noise_editors_detail

// --- ShaderNoisePerlin ---

ShaderParamRows ShaderNoisePerlin::buildParams() const {
    using namespace noise_editors_detail;
    using namespace noise_editors_detail::perlin;
    // The order of the add calls below fixes the indexes that applyParams uses. The rows hold
    // copies of the values, so a change in a row reaches the shader only through applyParams.
    const P& p = params_;
    ShaderParamRows rows;
    addPresetMenu(rows, presets());
    addRow<LumiShaderParamDivider>(rows, "", "");
    addMenu(rows, "Noise Type", "Select the noise calculation",
            {{"Cloud", 1}, {"Lava", 3}, {"Marble", 2}}, p.Type);
    addColorPair(rows, p,
                 "Select the noise colors.\rCloudy Noise varies between two colors and two\rlevels "
                 "of opacity.");
    addRow<LumiShaderParamDivider>(rows, "", "");
    size_t next = 0;
    // Adds rows 8 and 9 and leaves next at 2; after the double slider the second call goes on with
    // rows 11 to 16.
    addSlidersFrom(rows, kSliders, next, kDoubleRow, p);
    addDouble(rows, p);
    addSlidersFrom(rows, kSliders, next, kSeedRow, p);
    addSlider(rows, "Random Seed", 1, 100, 0, 0, static_cast<double>(p.Seed), kSeedHint);
    return rows;
}

// Takes one of two paths. With a preset chosen, the preset's values are written into the rows and
// the function runs again on them; otherwise the rows are read into a copy of the parameters,
// which setParams then takes over. Rows are thus both input and output here.
void ShaderNoisePerlin::applyParams(ShaderParamRows& rows) {
    using namespace noise_editors_detail;
    using namespace noise_editors_detail::perlin;
    const std::vector<P>& list = presets();
    const int chosen = takePresetChoice(rows, list.size());
    if (chosen >= 0) {
        const P& preset = list[static_cast<size_t>(chosen)];
        writeMenu(rows, kTypeRow, preset.Type);
        writeColorPair(rows, kColorRow, preset);
        writeSliders(rows, kSliders, preset);
        writeDouble(rows, kDoubleRow, preset.BlackPoint, preset.WhitePoint);
        writeSlider(rows, kSeedRow, static_cast<double>(preset.Seed));
        markAllForRefresh(rows);
        // The menu is cleared by now, so this call takes the reading path and ends there. Preset
        // values pass the same checks as entered ones: a preset seed of 250 would arrive as 100.
        applyParams(rows);
        return;
    }
    // Begins as a copy so that fields without a row, such as name, and values the readers reject
    // stay as they are.
    P p = params_;
    readChoice(rowAt<LumiShaderParamMenu>(rows, kTypeRow), p.Type);
    readColorPair(rows, kColorRow, p);
    readSliders(rows, kSliders, p);
    readDouble(rows, kDoubleRow, p);
    readWhole(rowAt<LumiShaderParamSlider>(rows, kSeedRow), p.Seed);
    // A single call once all rows are read, so the noise is rebuilt once and from a complete set
    // of values.
    setParams(p);
}

// Each run starts with new rows made from the current parameters, and they are destroyed on
// return. The two flags are ignored.
bool ShaderNoisePerlin::edit(vlWindow* owner, int commandId, bool, bool) {
    using noise_editors_detail::perlinPosition;
    ShaderParamRows rows = buildParams();
    return runRowEditor("Cloudy Noise Editor", rows, owner, commandId, perlinPosition.x,
                        perlinPosition.y);
}

// --- ShaderNoiseWorley ---

ShaderParamRows ShaderNoiseWorley::buildParams() const {
    using namespace noise_editors_detail;
    using namespace noise_editors_detail::worley;
    const P& p = params_;
    ShaderParamRows rows;
    addPresetMenu(rows, presets());
    addRow<LumiShaderParamDivider>(rows, "", "");
    addMenu(rows, "Noise Type", "Select the noise type",
            {{"Soft Cells", 1}, {"Hard Cells", 2}, {"Ring Cells", 3}, {"Flat Cells", 4}}, p.Type);
    addMenu(rows, "Noise Method", "Select the noise method",
            {{"Circular", 1}, {"Squarish 1", 2}, {"Squarish 2", 3}, {"Starry", 4}}, p.Method);
    addColorPair(rows, p,
                 "Select the pattern colors.\rNoise varies between two colors and two\rlevels of "
                 "opacity.");
    addRow<LumiShaderParamDivider>(rows, "", "");
    size_t next = 0;
    // The table is added in three stretches: row 9 before the double slider, rows 11 to 13 up to
    // the ring slider, and row 16 before the flat cell slider. The stop value kRingRow also leaves
    // room for the divider at 14.
    addSlidersFrom(rows, kSliders, next, kDoubleRow, p);
    addDouble(rows, p);
    addSlidersFrom(rows, kSliders, next, kRingRow, p);
    addRow<LumiShaderParamDivider>(rows, "", "");
    addSlider(rows, "Ring Complexity", 1, 20, 0, 0, p.RingComplexity,
              "Sets the complexity of the Rings Noise Type");
    addSlidersFrom(rows, kSliders, next, kFlatRow, p);
    addSlider(rows, "Flat Cell Quality (Slow)", 1, 5, 0, 0, p.FlatQuality,
              "Sets the anti-aliasing for the Flat Cells");
    addRow<LumiShaderParamDivider>(rows, "", "");
    addSlider(rows, "Random Seed", 1, 100, 0, 0, static_cast<double>(p.Seed), kSeedHint);
    return rows;
}

// Works in the same two passes as ShaderNoisePerlin::applyParams, with the method menu and the two
// whole-number sliders handled beside the table.
void ShaderNoiseWorley::applyParams(ShaderParamRows& rows) {
    using namespace noise_editors_detail;
    using namespace noise_editors_detail::worley;
    const std::vector<P>& list = presets();
    const int chosen = takePresetChoice(rows, list.size());
    if (chosen >= 0) {
        const P& preset = list[static_cast<size_t>(chosen)];
        writeMenu(rows, kTypeRow, preset.Type);
        writeMenu(rows, kMethodRow, preset.Method);
        writeColorPair(rows, kColorRow, preset);
        writeSliders(rows, kSliders, preset);
        writeDouble(rows, kDoubleRow, preset.BlackPoint, preset.WhitePoint);
        writeSlider(rows, kRingRow, preset.RingComplexity);
        writeSlider(rows, kFlatRow, preset.FlatQuality);
        writeSlider(rows, kSeedRow, static_cast<double>(preset.Seed));
        markAllForRefresh(rows);
        // Runs once more with the menu cleared, now reading the preset's values back from the
        // rows.
        applyParams(rows);
        return;
    }
    P p = params_;
    readChoice(rowAt<LumiShaderParamMenu>(rows, kTypeRow), p.Type);
    readChoice(rowAt<LumiShaderParamMenu>(rows, kMethodRow), p.Method);
    readColorPair(rows, kColorRow, p);
    readSliders(rows, kSliders, p);
    readDouble(rows, kDoubleRow, p);
    // Held to the limits that buildParams gave the sliders: 1 to 20 for the rings, 1 to 5 for the
    // flat cells and 1 to 100 for the seed.
    readWhole(rowAt<LumiShaderParamSlider>(rows, kRingRow), p.RingComplexity);
    readWhole(rowAt<LumiShaderParamSlider>(rows, kFlatRow), p.FlatQuality);
    readWhole(rowAt<LumiShaderParamSlider>(rows, kSeedRow), p.Seed);
    setParams(p);
}

bool ShaderNoiseWorley::edit(vlWindow* owner, int commandId, bool, bool) {
    using noise_editors_detail::worleyPosition;
    ShaderParamRows rows = buildParams();
    return runRowEditor("Cellular Noise Editor", rows, owner, commandId, worleyPosition.x,
                        worleyPosition.y);
}
