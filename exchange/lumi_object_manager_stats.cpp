// The object statistics of the object manager: a text description of the selected object's
// preview mesh for the text viewer. The text stays in memory; no scratch file is written.

#include <cstdio>
#include <string>

#include "core/box3.h"
#include "core/dyn_array.h"
#include "exchange/lumi_object_manager.h"
#include "geometry/packed_obj_db.h"
#include "scene/object.h"

namespace lumi_object_manager_stats_detail {

// The elements listed with their vertices.
constexpr int kListedElements = 20;

// Formats one piece into a fixed buffer and adds it to the text. Output beyond 255 characters is
// cut, so text of unknown length should be added to the string directly, as the object's name is.
void append(std::string& text, const char* format, auto... values) {
    char line[256];
    std::snprintf(line, sizeof line, format, values...);
    text += line;
}

void appendBox(std::string& text, const Box3& box) {
    append(text, "[%g,%g] [%g,%g] [%g,%g]", box.xMin, box.xMax, box.yMin, box.yMax, box.zMin,
           box.zMax);
}

// Holds the one registered pointer behind both getters and the setter. It returns a reference so
// that the setter can assign through it. The pointer is not owned: nothing here deletes it, so the
// registered object must outlive its registration.
ObjectCommandServices*& registeredCommands() {
    static ObjectCommandServices* services = nullptr;
    return services;
}

}  // namespace lumi_object_manager_stats_detail

// Falls back to a plain base-class instance when nothing is registered, so callers can ask or show
// text without a null check.
ObjectCommandServices& objectCommandServices() {
    static ObjectCommandServices safeAnswers;
    ObjectCommandServices* services = lumi_object_manager_stats_detail::registeredCommands();
    return services != nullptr ? *services : safeAnswers;
}

// Unlike objectCommandServices, this returns null when nothing is registered, which lets a caller
// such as applySplitMaterial detect that case and stop.
ObjectCommandServices* registeredObjectCommandServices() {
    return lumi_object_manager_stats_detail::registeredCommands();
}

void setObjectCommandServices(ObjectCommandServices* services) {
    lumi_object_manager_stats_detail::registeredCommands() = services;
}

// Builds the whole description in memory and returns false, with an empty text, when no object is
// selected or it has no preview mesh. Lines end in a bare carriage return, so further lines should
// do the same.
bool LumiObjectManager::objectStatsText(std::string& out) {
    using namespace lumi_object_manager_stats_detail;
    out.clear();
    Object* object = firstSelectedObject();
    if (object == nullptr) return false;
    PackedObjDB* mesh = object->geometryAt(kQualityPreview, nullptr);
    if (mesh == nullptr) return false;
    out += "Object: ";
    out += object->name();
    out += "\r\r";
    append(out, "  Verts: %d\r", mesh->vertexCount());
    append(out, "  Elems: %d\r\r", mesh->elementCount());
    Box3 local;
    object->previewBounds(local);
    out += "  Local Bounds: ";
    appendBox(out, local);
    out += "\r\r";
    Box3 global;
    object->snapBounds(global, kQualityPreview);
    out += "  Global Bounds: ";
    appendBox(out, global);
    out += "\r";
    // The smaller of the two counts: a mesh of 7 elements lists all 7, one of 500 lists the first
    // 20, and an empty mesh lists none.
    const int listed =
        mesh->elementCount() < kListedElements ? mesh->elementCount() : kListedElements;
    DynArray<int> indices;
    for (int e = 0; e < listed; ++e) {
        int kind = 0;
        int material = 0;
        // The array is reused for each element, so it is emptied first to keep the previous
        // element's indices out of the count and the vertex lines.
        indices.setCount(0);
        mesh->elementVertexIndices(e, kind, material, indices);
        const PackedElement* record = mesh->elementRecord(e);
        // An element without a record shows -1 as its start index.
        append(out, "\r  Elem %d:\r    Verts: %d          Idx Start: %d\r", e, indices.count(),
               record != nullptr ? record->first : -1);
        for (int k = 0; k < indices.count(); ++k) {
            const Vector3 p = mesh->vertex(indices[k]);
            const Vector3 n = mesh->normal(indices[k]);
            const Vector3 t = mesh->texCoord(indices[k]);
            append(out, "      (%g, %g, %g)  (%g, %g, %g)  (%g, %g, %g)\r", p.x, p.y, p.z, n.x, n.y,
                   n.z, t.x, t.y, t.z);
        }
    }
    return true;
}

void LumiObjectManager::dumpObjectStats() {
    std::string text;
    if (!objectStatsText(text)) return;
    objectCommandServices().showText("Object Stats", text);
}
