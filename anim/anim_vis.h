#pragma once

#include <cstddef>
#include <cstdint>

#include "anim/anim_version.h"
#include "core/command_enabler.h"

class CommandIO;

// How a segment's elements are shown over the segment: on, off, fading in or fading out inside a
// window of the element's progress. The owning segment writes the begin/end lines of the block.
class AnimVis : public CommandEnabler {
  public:
    enum Type : int32_t { kOn = 0, kOff = 1, kFadeOn = 2, kFadeOff = 3 };

    AnimVis();
    AnimVis(const AnimVis& other);
    AnimVis& operator=(const AnimVis& other) { return assign(other); }

    // On, over the whole segment.
    void reset();
    AnimVis& assign(const AnimVis& other);

    // The opacity at window time t: Off 0, FadeOn t, FadeOff 1 - t, anything else 1. t is not
    // limited; callers pass [0, 1].
    double opacityAt(double t) const;
    // The window time of an element at progress p: 0 up to the start, 1 from the end on.
    double windowTime(double progress) const;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override { return visTable(); }
    const char* className() const override { return "AnimVis"; }

    int32_t visType = kOn;
    double startTime = 0.0;  // percent of the element's progress
    double endTime = 100.0;

    // "On", "Off", "FadeOn", "FadeOff"; a value outside them writes as "On", a name outside them
    // reads as On.
    static const char* typeName(int32_t type);
    static int32_t typeOfName(const char* name);

  private:
    static NameTable& visTable();
    void registerCommands();
};

// The text of the last command-stream load error copied into a caller's buffer (cut to fit).
void copyLoadErrorText(char* out, size_t outSize);
// Grows the interval [minValue, maxValue] to include v.
void includeInInterval(double& minValue, double& maxValue, double v);
