#pragma once

#include "core/dyn_array.h"

class Object;
class SceneX;

// The centring step after a model import and from the object list.

// Moves the listed objects so that the centre of the combined world bounds of them and their
// descendants lies at the world origin; with keepDepth only x and y move. Descendants follow
// their parents (a listed object below another listed one is moved once, with its parent).
// Nothing for an empty list; nothing has bounds: nothing moves.
void centreObjects(const DynArray<Object*>& objects, bool keepDepth);

// Re-centres the pivot of the member that stands for an object set on its contents. Only set 0
// ("Default Set") is handled: 0, or -1 for any other set and when the scene has no such node.
int centreObjectSet(SceneX* scene, int set);
