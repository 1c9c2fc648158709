/*
 * Reads and writes the wind and gravity settings as named commands and answers what the wind is at
 * a given frame. Each command name is bound to a small handler that stores into the object being
 * read. Choosing a preset turns its table row and the stored seed into curve keys, which the speed
 * lookup interpolates. The keys aren't written out, so reading the preset command builds them
 * again.
 */
#include "sim/forces_manager.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string>

#include "core/command_io.h"
#include "sim/flag_unit.h"
#include "sim/vl_flag.h"

namespace forces_manager_detail {

// The gust curve of one wind-speed preset.
struct Preset {
    double base;
    double amplitude;
    double riseRate;
    double fallRate;
    double gustMin;
    double gustMax;
};

// Presets 2 to 9 ("Lazy - Variable" .. "Gusty - Steady"); preset 1 has no curve.
constexpr Preset kPresets[] = {
    {6, 4, 2, 4, 2, 6},    {5, 4, 1, 1, 4, 8},  {10, 7, 3, 5, 2, 6},    {10, 4, 1, 3, 4, 8},
    {14, 10, 10, 6, 1, 2}, {16, 6, 4, 4, 2, 4}, {20, 15, 20, 20, 1, 4}, {20, 8, 10, 10, 3, 5},
};

// The cast is unchecked, so a handler may only be given a LumiForcesManager; the handlers here are
// registered by that class alone.
LumiForcesManager* forces(CommandEnabler* self) {
    return static_cast<LumiForcesManager*>(self);
}

// The shortest text that reads back as the same double.
std::string exact(double value) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the string is built from the range it filled. The
    // shortest form of a double takes at most 24 characters, well within the buffer.
    return std::string(buffer, r.ptr);
}

// The field is a template argument, so each instance is a plain function that fits the command
// table.
template <double LumiForcesManager::*M>
int readDouble(CommandIO* io, CommandEnabler* self) {
    return io->readDouble(&(forces(self)->*M));
}

int readSeed(CommandIO* io, CommandEnabler* self) {
    return io->readUnsignedLong(&forces(self)->WindGeneratorSeed);
}

int readPreset(CommandIO* io, CommandEnabler* self) {
    int v = 0;
    if (io->readOnOff(&v) != 0) return -1;
    LumiForcesManager* m = forces(self);
    m->setWindSpeedPreset(v, m->sceneFrameEnd, m->sceneFramesPerSecond);
    return 0;
}

int readEnd(CommandIO* io, CommandEnabler* self) {
    char token[256];
    if (io->readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, self->className()) != 0) return -1;
    // Reached only when the token matches the class name; on a mismatch the object stays open.
    io->popObject();
    return 0;
}

}  // namespace forces_manager_detail

LumiForcesManager::LumiForcesManager() {
    registerForcesCommands();
}

NameTable& LumiForcesManager::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void LumiForcesManager::registerForcesCommands() {
    namespace d = forces_manager_detail;
    using M = LumiForcesManager;
    registerCommand("WindSpeed", d::readDouble<&M::WindSpeed>);
    registerCommand("WindDirAngle", d::readDouble<&M::WindDirAngle>);
    registerCommand("WindDirElevation", d::readDouble<&M::WindDirElevation>);
    registerCommand("Gravity", d::readDouble<&M::Gravity>);
    registerCommand("WindGeneratorSeed", d::readSeed);
    registerCommand("CurrentWindSpeedPreset", d::readPreset);
    registerCommand("end", d::readEnd);
}

int LumiForcesManager::writeCommands(CommandIO* io) {
    namespace d = forces_manager_detail;
    io->printLine("WindSpeed %s\n", d::exact(WindSpeed).c_str());
    io->printLine("WindDirAngle %s\n", d::exact(WindDirAngle).c_str());
    io->printLine("WindDirElevation %s\n", d::exact(WindDirElevation).c_str());
    io->printLine("Gravity %s\n", d::exact(Gravity).c_str());
    io->printLine("WindGeneratorSeed %u\n", WindGeneratorSeed);
    // Must follow the seed: reading this line generates the curve from the seed held at that
    // moment.
    io->printLine("CurrentWindSpeedPreset %d\n", CurrentWindSpeedPreset);
    return 0;
}

void LumiForcesManager::setWindSpeedPreset(int preset, int lastFrame, double framesPerSecond) {
    // A number from an edited file has no row in the table: the constant wind.
    CurrentWindSpeedPreset = preset >= 1 && preset <= kPresetCount ? preset : 1;
    // Cleared before the early return, so that going back to preset 1 drops the old curve and
    // WindSpeed applies again.
    curveFrames.clear();
    curveValues.clear();
    if (CurrentWindSpeedPreset < 2) return;
    // Preset 2 uses row 0 and preset 9 row 7.
    const auto& p = forces_manager_detail::kPresets[CurrentWindSpeedPreset - 2];
    generateGustCurve(WindGeneratorSeed, lastFrame, framesPerSecond, p.base, p.amplitude,
                      p.riseRate, p.fallRate, 0.0, 0.0, p.gustMin, p.gustMax, curveFrames,
                      curveValues, false, false);
}

double LumiForcesManager::windSpeedAt(int frame) const {
    const size_t n = std::min(curveFrames.size(), curveValues.size());
    if (n == 0 || frame < 0) return WindSpeed;
    if (frame <= curveFrames.front()) return curveValues.front();
    if (frame >= curveFrames[n - 1]) return curveValues[n - 1];
    // The flags read every frame of the range: a search, not a walk over the keys.
    const auto end = curveFrames.begin() + static_cast<std::ptrdiff_t>(n);
    // The returns above leave a frame strictly between the first and last key, so k lies in 1 to n
    // - 1. The keys must ascend.
    const size_t k = static_cast<size_t>(std::lower_bound(curveFrames.begin(), end, frame) -
                                         curveFrames.begin());
    if (curveFrames[k] == frame) return curveValues[k];
    const size_t i = k - 1;
    const double span = static_cast<double>(curveFrames[k] - curveFrames[i]);
    // With keys 10 and 20 holding 4 and 8, frame 15 gives 4 + 5 / 10 * 4 = 6.
    return curveValues[i] +
           static_cast<double>(frame - curveFrames[i]) / span * (curveValues[k] - curveValues[i]);
}

Vector3 LumiForcesManager::windDirection() const {
    // The stored angle is turned by half a circle first: the default -85 is passed as 95.
    Vector3 d = windDirectionFromAngles(WindDirAngle + 180.0, WindDirElevation);
    d.z = -d.z;
    return d;
}
