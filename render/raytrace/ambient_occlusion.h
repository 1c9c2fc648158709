#pragma once

#include "core/vector3.h"

class Object;

// Ambient occlusion by short rays over the hemisphere of the normal: 1 for an open point, lower
// where nearby geometry hides the sky.

// The hemisphere direction tables (+y up) with 4, 16, 36, 64, 144 and 256 unit directions; built
// once, on the first call from any thread, and never changed afterwards.
struct AmbientDirectionTables;
const AmbientDirectionTables& ambientDirectionTables();
// The table a ray count uses (4, 36, 64, 144 and 256 have their own; any other count takes the 16
// table): its number of directions and the directions (3 doubles each).
int ambientDirectionCount(int rayCount);
const Vector3* ambientDirections(int rayCount);

// The openness of the point: (the mean of the directions' contributions)^2, where a direction
// counts 1 unless it points above the surface and a ray along it meets another element (or
// another object) before maxDistance at t, when it counts t / maxDistance. Element -1 never
// matches the shaded element. 1 when shadows are off (RenderShadows); with a null object only the
// tables are made sure of, and 0 is returned. flagOut, when given, is set to false.
double ambientOcclusionFactor(int rayCount, double maxDistance, Object* object,
                              const Vector3& point, const Vector3& normal, int element,
                              bool* flagOut = nullptr);

// Fills (on) or empties (off) the per-vertex ambient values of the object's Render mesh, one
// factor per vertex at its world position and normal, vertices in parallel. The object's ray
// tree and the scene's must exist when on.
void computeVertexAmbient(Object* object, bool on, int rayCount, double maxDistance);
