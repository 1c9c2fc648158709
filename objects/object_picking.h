#pragma once

#include "core/dyn_array.h"
#include "core/vector3.h"
#include "scene/render_view.h"

class Camera;
class Object;
class Scene;

// Which object, and which face of it, lies under a pixel of a view: the camera's ray through the
// pixel against the objects the view shows. A given candidate list replaces every other source of
// candidates.

// True with the object and element hit at pixel (x, y) of a width x height view. A view less than
// two pixels wide or high has no pixel grid to map and picks nothing. With fitAspect the camera's
// aspect is set to the view's for the pick and restored afterwards.
bool pickObjectAt(const RenderView& view, Camera* camera, int width, int height, int x, int y,
                  Object** objectOut, int* elementOut, bool fitAspect,
                  const DynArray<Object*>* list);
// The nearest candidate along the world segment ray[0]-ray[1]; the optional outputs describe the
// hit point. Of equal ray parameters the earlier candidate wins; a cluster answers with the member
// that was hit.
bool pickNearestObject(const RenderView& view, Scene* scene, const Vector3 ray[2],
                       Object** objectOut, int* elementOut, Vector3* pointOut, Vector3* texCoordOut,
                       Vector3* normalOut, const DynArray<Object*>* list);
// The object hit, or none.
Object* pickMemberAt(const RenderView& view, Camera* camera, int width, int height, int x, int y,
                     bool fitAspect, const DynArray<Object*>* list);
// The front part index of the element hit, or -1.
int pickPartAt(const RenderView& view, Camera* camera, int width, int height, int x, int y,
               const DynArray<Object*>* list);
// The part index of the element hit, or -1: the back index for an object that uses back indices
// when the face looks away from the camera (frontOut, when given, then false).
int pickFacingPartAt(const RenderView& view, Camera* camera, int width, int height, int x, int y,
                     Object** objectOut, const DynArray<Object*>* list, bool* frontOut);
