#pragma once

class SceneX;

// The built-in bevel library: 107 open cross-sections in the 0..100 bevel frame, kept as rows of
// keyword text (one "begin ProfileI" ... "end ProfileI" block per entry) and read into a scene
// of their own. Saved scenes address the entries by position, so the order of the rows is fixed.

// The rows, ended by a null entry.
extern const char* const kBuiltinProfileRows[];
inline constexpr int kBuiltinProfileCount = 107;
// The sphere the previews show and the two icons of lights in the views ("sphere", "lightIcon",
// "directionIcon"), read into the same scene after the entries. Rows ended by a null entry.
extern const char* const kBuiltinSphereRows[];
extern const char* const kBuiltinLightIconRows[];
extern const char* const kBuiltinDirectionIconRows[];
// Read last: the materials "defaultMtl", "Black.7" and "Black.2", the extrusion style
// "defaultObjXStyle", its sample object "defaultObjXStyleObject" (the letter "ProfileT.1" bevelled
// with the library profile "Basic, Highlight Edges"), nested rows stepped in by one blank.
extern const char* const kBuiltinDefaultStyleRows[];

// Reads rows of library entries into a new scene: the scene, or none (and no scene left) when a
// line fails or the rows hold another number of entries than expected.
SceneX* readProfileLibrary(const char* const* rows, int expectedCount);
// Reads further rows (whole members) into a library scene: 0, or -1 when a line fails.
int readLibraryRows(SceneX* scene, const char* const* rows);
// Reads the built-in rows and objects into a new library scene and keeps it: 0, or -1 when the
// scene exists already or the rows do not read into exactly the expected entries (nothing is
// kept then).
int loadBuiltinProfileLibrary();
// The library scene, or none before loading and after release.
SceneX* builtinProfileLibrary();
// Deletes the library scene; loading may then build it again.
void releaseBuiltinProfileLibrary();
// Deletes the library scene and keeps the given one (none: no library) in its place.
void adoptBuiltinProfileLibrary(SceneX* scene);
// Registers the library as the program's library scene source (load, scene, release).
void installBuiltinProfileLibrary();
