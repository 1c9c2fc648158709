#include <algorithm>

#include "materials/material_ray.h"
#include "materials/material_shading.h"
#include "materials/material_stack.h"
#include "materials/material_stack_item.h"
#include "materials/material_x.h"
#include "materials/shading_record.h"
#include "scene/object.h"
#include "scene/scene.h"

void shadeSurfacePoint(Ray& ray, float result[4]) {
    Object* object = ray.hitObject;
    if (object == nullptr) return;
    // Read only: hits on one object are shaded on many threads at once, and a stack's items may
    // be shared with its copies.
    const auto* stack = dynamic_cast<const MaterialStack*>(
        object->materialStackOfElement(ray.hitElement, ray.frontFacing != 0, 1));
    const MaterialStackItem* item =
        stack != nullptr && stack->itemCount() > 0 ? stack->item(0) : nullptr;
    // Without a material the surface shows the scene's default material, else mid grey, as the
    // fragment renderer shows it.
    const Material* fallback = nullptr;
    if (item == nullptr) {
        Scene* scene = object->scene();
        fallback = dynamic_cast<const Material*>(
            scene != nullptr ? scene->findMaterial(kDefaultMaterialName) : nullptr);
        if (fallback == nullptr) {
            const auto fade = static_cast<float>(object->opacity());
            result[0] = result[1] = result[2] = 0.5f * fade;
            result[3] = fade;
            return;
        }
    }

    ShadingRecord record;
    record.depth = ray.depth;
    record.rayTraced = ray.active;
    record.noShadows = ray.extra;
    record.elementIndex[0] = record.elementIndex[1] = ray.hitElement;
    record.frontFacing = ray.frontFacing;
    record.fillMarker = 0;
    record.rayOrigin = ray.origin;
    record.meshA = record.meshB = ray.texCoord;
    record.ua = record.ub = ray.texCoord.x;
    record.va = record.vb = ray.texCoord.y;
    record.wa = record.wb = ray.texCoord.z;
    record.point = ray.point;
    // The normal is turned to face the ray.
    record.normal = Vector3::dot(ray.direction, ray.normal) > 0.0 ? -ray.normal : ray.normal;
    record.surfaceU = ray.surfaceU;
    record.surfaceV = ray.surfaceV;
    record.copyLayers();
    if (item != nullptr && item->mappingStyle >= 3 && item->mappingStyle <= 15) {
        record.objectPoint = Matrix4::transformPoint(object->rayInverseMatrix(), record.point);
        record.objectNormal = Matrix4::transformPoint(object->rayInverseRotation(), record.normal);
    }
    // A faded object lets its secondary rays through itself (a fragment: through its parent).
    if (object->opacity() < 1.0) {
        Object* excluded = object;
        if (object->hasFlag(ObjectFlags::isFragment)) {
            if (auto* parent = dynamic_cast<Object*>(object->parent())) excluded = parent;
        }
        ray.exclusion.append(excluded);
    }
    record.exclusion = ray.exclusion;
    record.fade = object->opacity();
    record.vertexAmbient = ray.vertexAmbient;

    const ShadeOptions options;
    if (item == nullptr)
        fallback->shade(result, record, options);
    else
        item->sample(result, record, options, false);
}
