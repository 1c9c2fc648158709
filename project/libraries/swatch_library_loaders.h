#pragma once

#include <string>

#include "project/held_keys_source.h"

class LumiStyle;
class SceneMember;

// Loading the four swatch libraries from their folders into the bins: each swatch file read into
// a scratch scene, matched against what the current scene and the bin already hold, and brought
// in as a new record or moved to the front, so that the bin ends in the index's order.

// Registers the libraries with the project commands (they load the bins for a new project and
// empty them before the project's scenes go); also makes the four style managers.
void registerSwatchLibraries();

// Reads a swatch file into the record (the stream's root, pushed): commands until the input
// ends, the record's block closes or a command fails. Every read error text is shown as soon as
// the command that left it returns. 0, -2 when the file cannot be opened, else the failing
// result.
int readSwatchFile(const std::string& path, LumiStyle& record);

// The loaders of the four kinds. count, when given, receives the number of swatches this load
// added to the bin (0 when it cannot tell). unloadFirst takes the kind's swatches out of memory
// first; refresh matches the files against equal members already present. 0.
int loadMaterialSwatches(int* count, bool unloadFirst, bool refresh);
int loadObjectStyleSwatches(int* count, bool unloadFirst, bool refresh);
int loadLightSwatches(int* count, bool unloadFirst, bool refresh);
int loadLightingStyleSwatches(int* count, bool unloadFirst, bool refresh);

// All four, object styles first, unloading first with the flag; then the current scene's
// pictures are re-resolved and, when one was found elsewhere, every library written again. With
// Control and Shift held (Alt not) nothing is loaded. 0.
int loadAllSwatchLibraries(int flag);
// The four libraries written (index and swatch files), materials first, stopping at the first
// failure, which is the result; 0 otherwise.
int writeAllSwatchIndexes();
// After a project was read: each kind with swatches in its bin is loaded again matching what is
// there, and the swatches added are reported in one alert. Nothing with Shift held.
void reportNewSwatches();

// The first material (object style) of the current scene whose name, cut at its last ".",
// equals the given one's cut the same way and which the given one finds equal; none otherwise.
SceneMember* findEquivalentMaterial(SceneMember* material);
SceneMember* findEquivalentObjectStyle(SceneMember* objectStyle);
