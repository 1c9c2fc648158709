#pragma once

class CommandEnabler;
class CommandIO;

// Keywords that primitive and extruded objects share in their saved form.

// The texture-mapping lines of older files: read (a bad value fails the line, so it cannot
// swallow the next keyword) and otherwise ignored.
void registerIgnoredMapKeywords(CommandEnabler& object);
// A keyword handler that reads one token and ignores it.
int readIgnoredToken(CommandIO* io, CommandEnabler* object);

// The smoothness that an older file's flatness (flatPreview, flatRender) stands for; a flatness
// below 1 grows without bound towards 0, and the caller holds the result to its own range.
double smoothnessFromFlatness(double flatness, bool render);
