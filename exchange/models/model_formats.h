#pragma once

#include "core/dyn_array.h"

class DAGNode;
class Object;

// The model file types the import and export commands offer, by their type codes: what the
// dialogs list, which extension picks which reader and writer, and the tag the import's messages
// name. The program's own object files (code 0) are read and written by the object-file code of
// the renderer's library; FBX (code 7) is listed with neither reader nor writer; code 9 is the
// "All formats" filter of the import dialog only.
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

// The table in type-code order: codes 0 to 7, then 9.
const ModelFormat* modelFormats(int& count);
// The entry of a type code; null for a code the table does not hold.
const ModelFormat* modelFormatByCode(int code);
// The entry whose extension equals ext ("." and at most four characters, compared after
// lower-casing ext's first four characters, as the import dialog does); null for none. The All
// formats entry is never matched.
const ModelFormat* modelFormatByExtension(const char* ext);

// The entry points under their own names, with the arguments the callers pass.
int importOBJ(const char* path, DAGNode* parent, DynArray<Object*>& list);
int import3DS(const char* path, DAGNode* parent, DynArray<Object*>& list,
              const double* hardShadingAngle);
int importC4D(const char* path, DAGNode* parent, DynArray<Object*>& list);
int importFACT(const char* path, DAGNode* parent, DynArray<Object*>& list);
int importLWO(const char* path, DAGNode* parent, DynArray<Object*>& list,
              const double* hardShadingAngle);
int importDXF(const char* path, DAGNode* parent, DynArray<Object*>& list);

int exportOBJ(const char* path, DynArray<Object*> list, int quality, bool bake,
              const char* lineEnd);
int export3DS(const char* path, DynArray<Object*>* list, float hardShadingAngle, bool bake,
              int quality);
int exportC4D(const char* path, DynArray<Object*> list, float hardShadingAngle, int quality);
int exportFACT(const char* path, DynArray<Object*> list, int quality);
int exportLWO(const char* path, DynArray<Object*> list, float hardShadingAngle, bool bake,
              int quality);
int exportDXF(const char* path, DynArray<Object*> list, bool bake, int quality,
              const char* lineEnd);
