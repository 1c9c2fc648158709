#pragma once

#include <algorithm>

#include "core/command_io.h"
#include "materials/material_channel.h"

inline int clampChannelRays(int count) {
    return std::clamp(count, 1, kMaxChannelRays);
}

// Keyword handlers shared by the channel kinds. A value that cannot be read fails (-1) and leaves
// the field as it was.

template <class C, double C::*Field>
int readChannelDouble(CommandIO* io, CommandEnabler* self) {
    return io->readDouble(&(static_cast<C*>(self)->*Field)) == 0 ? 0 : -1;
}

// A ray count: an integer kept to 1..kMaxChannelRays, so a file cannot ask for a huge table (or
// the square root of a negative count).
template <class C>
int readChannelRayCount(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    if (value != clampChannelRays(value)) io->warnBroughtIntoRange(value);
    static_cast<C*>(self)->setNumRays(value);
    return 0;
}

template <class C>
int readChannelSpread(CommandIO* io, CommandEnabler* self) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return -1;
    static_cast<C*>(self)->setSpread(value);
    return 0;
}
