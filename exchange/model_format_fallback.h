#pragma once

// The model file types as the models library describes them, for a build without that library:
// the same types and look-ups over a table whose types have neither reader nor writer, so that
// every import answers "Unknown" and every export "not supported".

#include <cctype>
#include <cstring>

#include "core/dyn_array.h"

class DAGNode;
class Object;

enum ModelTypeCode : int {
    kModelVlo = 0,
    kModelFact = 1,
    kModelC4D = 2,
    kModelObj = 3,
    kModelDxf = 4,
    kModelLwo = 5,
    kModel3ds = 6,
    kModelFbx = 7,
    kModelAll = 9,
};

// What every writer is handed besides the path and the objects.
struct ModelExportOptions {
    int quality = 1;                 // 1 Render (export quality Best), 0 Preview (Draft)
    bool bake = true;                // world coordinates (Bake Transforms)
    float hardShadingAngle = 40.0f;  // degrees, the preference's export angle
    const char* lineEnd = "\r\n";    // OBJ and DXF text lines
};

// One reader: creates ObjectPs under parent (in parent's scene), appends each to list in creation
// order; 0 when the file was opened and read (also when it held nothing usable), -1 when it could
// not be opened or read - then the scene is as it was. hardShadingAngle (degrees) computes the
// normals of files that bring none.
using ModelReader = int (*)(const char* path, DAGNode* parent, DynArray<Object*>& list,
                            double hardShadingAngle);
// One writer: writes the meshes of the listed objects into a new file at path, replacing any file
// of that name only once the whole file is written; 0 on success, -1 on failure (no file is left
// behind).
using ModelWriter = int (*)(const char* path, const DynArray<Object*>& list,
                            const ModelExportOptions& options);

struct ModelFormat {
    int code;
    const char* extension;   // ".obj" (lower case, with the dot); "" for the All formats filter
    const char* filterName;  // "Maya/Wavefront Models (*.obj)"
    const char* pattern;     // "*.obj"
    const char* tag;         // "OBJ"; "Unknown" for a code without a reader
    ModelReader reader;      // null for codes 0, 7 and 9 (see above)
    ModelWriter writer;      // null for codes 0, 7 and 9
};

inline const ModelFormat* modelFormats(int& count) {
    static const ModelFormat kFormats[] = {
        {kModelVlo, ".vlo", "Velloran Objects (*.vlo)", "*.vlo", "VLO", nullptr, nullptr},
        {kModelFact, ".fac", "ElectricImage Models (*.fac)", "*.fac", "FACT", nullptr, nullptr},
        {kModelC4D, ".c4d", "Cinema 4D Models (*.c4d)", "*.c4d", "C4D", nullptr, nullptr},
        {kModelObj, ".obj", "Maya/Wavefront Models (*.obj)", "*.obj", "OBJ", nullptr, nullptr},
        {kModelDxf, ".dxf", "Autocad Models (*.dxf)", "*.dxf", "DXF", nullptr, nullptr},
        {kModelLwo, ".lwo", "Lightwave Models (*.lwo)", "*.lwo", "LWO", nullptr, nullptr},
        {kModel3ds, ".3ds", "3D Studio Models (*.3ds)", "*.3ds", "3DS", nullptr, nullptr},
        {kModelFbx, ".fbx", "FBX Scenes (*.fbx)", "*.fbx", "Unknown", nullptr, nullptr},
        {kModelAll, "", "All formats", "*.vlo;*.obj;*.3ds;*.lwo;*.fac;*.c4d;*.dxf", "Unknown",
         nullptr, nullptr},
    };
    count = static_cast<int>(sizeof kFormats / sizeof kFormats[0]);
    return kFormats;
}

inline const ModelFormat* modelFormatByCode(int code) {
    int count = 0;
    const ModelFormat* formats = modelFormats(count);
    for (int i = 0; i < count; ++i) {
        if (formats[i].code == code) return &formats[i];
    }
    return nullptr;
}

inline const ModelFormat* modelFormatByExtension(const char* ext) {
    if (ext == nullptr) return nullptr;
    const size_t n = std::strlen(ext);
    if (n == 0 || n > 4) return nullptr;
    char lowered[8] = {};
    for (size_t i = 0; i < n; ++i)
        lowered[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(ext[i])));
    int count = 0;
    const ModelFormat* formats = modelFormats(count);
    for (int i = 0; i < count; ++i) {
        if (formats[i].extension[0] != '\0' && std::strcmp(formats[i].extension, lowered) == 0)
            return &formats[i];
    }
    return nullptr;
}
