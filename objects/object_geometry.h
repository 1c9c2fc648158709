#pragma once

// The mesh-dependent operations on an object: ray-tracing preparation, picking along a segment
// and volume tests. They read the object's meshes, so they live with the mesh code rather than
// with the scene's Object, whose ray state they keep up to date.

#include "core/vector3.h"

class KdTree;
class Object;
class Settings;

// The object's ray-tracing matrices from its world transform.
void updateRayTransforms(Object& object);
// The kd-tree over the Render elements for the ray tracer (none without Render geometry or
// without a tree builder); the object keeps it until the next bounds computation.
KdTree* buildRayTree(Object& object, const Settings* settings);
// One world box per Render element, filling the Render geometry's world-space copy.
void buildElementBoxes(Object& object);
// Frees the ray tree and the Render geometry's ray data; the element boxes are emptied.
void dropRayTree(Object& object);
// The nearest element that the segment meets before tInOut (callers start it at 1.0). segment
// holds two points, in object space when segmentIsLocal, else in world space. The optional
// outputs describe the hit point of a triangle hit.
bool hitAlongRay(Object& object, const Vector3 segment[2], int& elementOut, double& tInOut,
                 Vector3* hitPointOut, Vector3* texCoordOut, Vector3* normalOut,
                 bool segmentIsLocal, bool usePreview2D);
// Whether the Preview mesh reaches into the volume of the eight corners (near face 0-3, far face
// 4-7), given in object space when cornersAreLocal, else in world space.
bool touchesVolume(Object& object, const Vector3 corners[8], bool cornersAreLocal);
