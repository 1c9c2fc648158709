#pragma once

#include "core/matrix4.h"
#include "core/vector3.h"

class Scene;
struct ShadingRecord;

// Follows light from a shaded sample into the scene: a mirror-reflection ray (when the reflection
// weight is above 0) and a transmission ray bent by the index of refraction (when the
// transmission weight is above 0), each cast with castRay and shaded where it lands. The result
// is the plain sum of what the two rays see (the weights only decide whether a pass runs). With a
// maximum distance above 0 the rays stop there and a hit beyond fadeStart fades linearly to
// nothing at the maximum. The jitter direction, when given, replaces the transmitted direction
// (already a world direction for index 1, else turned into the frame of the bent ray); the
// incoming direction defaults to the view direction from the record's ray origin. The matrix
// argument is not read. Also polls the user's abort request: after an abort the result is
// transparent black and nothing is cast. Safe to call from many render threads at once.
float* castSecondaryRays(float result[4], Scene* scene, const ShadingRecord& record,
                         double reflectionWeight, double transmissionWeight,
                         double indexOfRefraction, double fadeStart, double maxDistance,
                         const Vector3* jitter, const Matrix4* matrix, const Vector3* incoming);

// Restarts the abort poll (the next call polls at once); tests use it.
void resetSecondaryRayPoll();
