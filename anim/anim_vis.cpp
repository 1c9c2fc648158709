/*
 * Keeps a segment's visibility setting, reads and writes its keyword lines, and turns an element's
 * progress into an opacity. windowTime first maps the progress into the start/end window, and
 * opacityAt then maps that window time to an opacity by type. Two small helpers, for the load
 * error text and for growing an interval, stand apart from this.
 */
#include "anim/anim_vis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "anim/settings_record.h"
#include "core/alert_message.h"
#include "core/command_io.h"

namespace anim_vis_detail {

// Indexed by AnimVis::Type, so the order must match the enum.
constexpr const char* kTypeNames[] = {"On", "Off", "FadeOn", "FadeOff"};

AnimVis* vis(CommandEnabler* self) {
    return static_cast<AnimVis*>(self);
}

int readVisType(CommandIO* io, CommandEnabler* self) {
    char name[256];
    if (io->readToken(name, sizeof name) != 0) return -1;
    vis(self)->visType = AnimVis::typeOfName(name);
    // An unknown name falls back to On, and the load says it repaired something.
    const bool known = std::any_of(std::begin(kTypeNames), std::end(kTypeNames),
                                   [&](const char* n) { return std::strcmp(name, n) == 0; });
    if (!known) io->warnUnreadableValue(name);
    return 0;
}

// Window ends are kept at single precision, as they are edited.
int readVisPercent(CommandIO* io, double* field) {
    // Read into a local, so a failed or refused value leaves the field as it was. 33.3 is kept as
    // about 33.2999992.
    double v = 0.0;
    if (io->readDouble(&v) != 0) return -1;
    // Beyond the float range the stored value would be infinite and could not be read back.
    if (!std::isfinite(static_cast<float>(v))) return -1;
    *field = static_cast<double>(static_cast<float>(v));
    return 0;
}

int readVisStart(CommandIO* io, CommandEnabler* self) {
    return readVisPercent(io, &vis(self)->startTime);
}

int readVisEndTime(CommandIO* io, CommandEnabler* self) {
    return readVisPercent(io, &vis(self)->endTime);
}

}  // namespace anim_vis_detail

AnimVis::AnimVis() {
    registerCommands();
}

AnimVis::AnimVis(const AnimVis& other) : CommandEnabler(other) {
    registerCommands();
    assign(other);
}

// These values must agree with the field initialisers in the class.
void AnimVis::reset() {
    visType = kOn;
    startTime = 0.0;
    endTime = 100.0;
}

AnimVis& AnimVis::assign(const AnimVis& other) {
    visType = other.visType;
    startTime = other.startTime;
    endTime = other.endTime;
    return *this;
}

double AnimVis::opacityAt(double t) const {
    switch (visType) {
        case kOff:
            return 0.0;
        case kFadeOn:
            return t;
        case kFadeOff:
            return 1.0 - t;
        default:
            return 1.0;
    }
}

// With a window of 25 to 75, progress 0.4 gives (0.4 - 0.25) / 0.5 = 0.3, so FadeOn shows 0.3 and
// FadeOff 0.7. The division is reached only when s < progress < e, so it cannot divide by zero; a
// window with equal ends acts as a step.
double AnimVis::windowTime(double progress) const {
    const double s = startTime * 0.01;
    const double e = endTime * 0.01;
    if (progress <= s) return 0.0;
    if (progress >= e) return 1.0;
    return (progress - s) / (e - s);
}

const char* AnimVis::typeName(int32_t type) {
    // visType is a public field and may hold any number, so the range is checked before indexing.
    return type >= kOn && type <= kFadeOff ? anim_vis_detail::kTypeNames[type] : "On";
}

int32_t AnimVis::typeOfName(const char* name) {
    for (int32_t i = kOn; i <= kFadeOff; ++i)
        if (name != nullptr && std::strcmp(name, anim_vis_detail::kTypeNames[i]) == 0) return i;
    return kOn;
}

int AnimVis::writeCommands(CommandIO* io) {
    io->printLine("visType %s\n", typeName(visType));
    io->printLine("startTime %f\n", startTime);
    io->printLine("endTime %f\n", endTime);
    return 0;
}

NameTable& AnimVis::visTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void AnimVis::registerCommands() {
    using namespace anim_vis_detail;
    registerCommand("animVersion", readSettingsVersion);
    registerCommand("visType", readVisType);
    registerCommand("startTime", readVisStart);
    registerCommand("endTime", readVisEndTime);
    registerCommand("end", readSettingsEnd);
}

void copyLoadErrorText(char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) return;
    // The "%s" keeps percent signs in the error text from being read as formats.
    std::snprintf(out, outSize, "%s", commandErrorText);
}

void includeInInterval(double& minValue, double& maxValue, double v) {
    // Two separate tests, so that an interval started inside out, such as 1e30 to -1e30, takes
    // both ends from its first value.
    if (v < minValue) minValue = v;
    if (v > maxValue) maxValue = v;
}
