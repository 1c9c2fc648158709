#pragma once

#include <string>

#include "core/dyn_array.h"

class DAGNode;
class Object;
class SceneX;

// Object files (.vlo): a set of objects with everything they use (profiles, extrusion styles,
// text blocks, materials, image maps and image files) as member blocks of the keyword text, so
// that objects move from one project to another.

// Writes the listed objects of the scene and what they use to the file, as a safe save (an old
// file is replaced only by a complete one). A character of a 3D text stands for its whole text:
// the list loses the characters and gains every character of their text blocks, in scene order.
// An empty list writes an empty file. 0, or -1 when the file could not be written, with the
// reason in why when it is given.
int exportObjectFile(SceneX* scene, const char* path, DynArray<Object*>& objects,
                     std::string* why = nullptr);

// Reads the file and merges its members into the scene (clashing names renamed), hanging the
// new objects under parent (keeping their world placement) and appending them to out. An object
// whose parent was read with it goes under that parent's copy; one whose parent was left out of
// the file goes under the scene's node of that name when there is one; either way with the
// transform it was saved with. 0; -1 when the file cannot be opened; otherwise the reader's
// failing result after its error text was shown, the scene then unchanged.
int importObjectFile(SceneX* scene, const char* path, DAGNode* parent, DynArray<Object*>& out);
