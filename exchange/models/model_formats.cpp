/*
 * Maps each model file type to its names, extension and reader and writer functions, so that
 * commands can work from a table instead of naming formats. A caller finds an entry by type code
 * or by extension and calls through its function pointers. The small adapters give the importers
 * and exporters one signature each, dropping the options that a format's function does not take.
 * Entries can hold null pointers, which a caller has to test before calling.
 */
#include "exchange/models/model_formats.h"

#include <cctype>
#include <cstring>

namespace {

// The table's uniform entries over the entry points' own arguments.
int readOBJEntry(const char* path, DAGNode* parent, DynArray<Object*>& list, double) {
    return importOBJ(path, parent, list);
}
int writeOBJEntry(const char* path, const DynArray<Object*>& list,
                  const ModelExportOptions& options) {
    return exportOBJ(path, list, options.quality, options.bake, options.lineEnd);
}

int read3DSEntry(const char* path, DAGNode* parent, DynArray<Object*>& list, double angle) {
    // The importer takes the angle by pointer; this one points at the parameter and is valid only
    // until the call returns.
    return import3DS(path, parent, list, &angle);
}
int write3DSEntry(const char* path, const DynArray<Object*>& list,
                  const ModelExportOptions& options) {
    // export3DS takes a pointer to a non-const list, so it is handed a local copy instead of the
    // caller's const one.
    DynArray<Object*> copy = list;
    return export3DS(path, &copy, options.hardShadingAngle, options.bake, options.quality);
}

int readDXFEntry(const char* path, DAGNode* parent, DynArray<Object*>& list, double) {
    return importDXF(path, parent, list);
}
int writeDXFEntry(const char* path, const DynArray<Object*>& list,
                  const ModelExportOptions& options) {
    return exportDXF(path, list, options.bake, options.quality, options.lineEnd);
}

int readLWOEntry(const char* path, DAGNode* parent, DynArray<Object*>& list, double angle) {
    return importLWO(path, parent, list, &angle);
}
int writeLWOEntry(const char* path, const DynArray<Object*>& list,
                  const ModelExportOptions& options) {
    return exportLWO(path, list, options.hardShadingAngle, options.bake, options.quality);
}

int readFACTEntry(const char* path, DAGNode* parent, DynArray<Object*>& list, double) {
    return importFACT(path, parent, list);
}
int writeFACTEntry(const char* path, const DynArray<Object*>& list,
                   const ModelExportOptions& options) {
    // Neither the bake flag nor the shading angle is passed on: exportFACT has no parameter for
    // them.
    return exportFACT(path, list, options.quality);
}

int readC4DEntry(const char* path, DAGNode* parent, DynArray<Object*>& list, double) {
    return importC4D(path, parent, list);
}
int writeC4DEntry(const char* path, const DynArray<Object*>& list,
                  const ModelExportOptions& options) {
    return exportC4D(path, list, options.hardShadingAngle, options.quality);
}

// The table; VLO files belong to the object-file code, FBX has neither reader nor writer.
const ModelFormat kFormats[] = {
    {kModelVlo, ".vlo", "Velloran Objects (*.vlo)", "*.vlo", "VLO", nullptr, nullptr},
    {kModelFact, ".fac", "ElectricImage Models (*.fac)", "*.fac", "FACT", readFACTEntry,
     writeFACTEntry},
    {kModelC4D, ".c4d", "Cinema 4D Models (*.c4d)", "*.c4d", "C4D", readC4DEntry, writeC4DEntry},
    {kModelObj, ".obj", "Maya/Wavefront Models (*.obj)", "*.obj", "OBJ", readOBJEntry,
     writeOBJEntry},
    {kModelDxf, ".dxf", "Autocad Models (*.dxf)", "*.dxf", "DXF", readDXFEntry, writeDXFEntry},
    {kModelLwo, ".lwo", "Lightwave Models (*.lwo)", "*.lwo", "LWO", readLWOEntry, writeLWOEntry},
    {kModel3ds, ".3ds", "3D Studio Models (*.3ds)", "*.3ds", "3DS", read3DSEntry, write3DSEntry},
    {kModelFbx, ".fbx", "FBX Scenes (*.fbx)", "*.fbx", "Unknown", nullptr, nullptr},
    {kModelAll, "", "All formats", "*.vlo;*.obj;*.3ds;*.lwo;*.fac;*.c4d;*.dxf", "Unknown", nullptr,
     nullptr},
};

}  // namespace

const ModelFormat* modelFormats(int& count) {
    // Taken from the array itself, so a new row is counted without a change here.
    count = static_cast<int>(sizeof kFormats / sizeof kFormats[0]);
    return kFormats;
}

const ModelFormat* modelFormatByCode(int code) {
    // A search, not an index: code 9 stands at position 8, and code 8 has no entry.
    for (const ModelFormat& format : kFormats) {
        if (format.code == code) return &format;
    }
    return nullptr;
}

// ".OBJ" is lowered to ".obj" and finds the OBJ entry, while "obj" without its dot and the
// five-character ".jpeg" find none. ".vlo" and ".fbx" do find entries, but with a null reader and
// writer.
const ModelFormat* modelFormatByExtension(const char* ext) {
    if (ext == nullptr) return nullptr;
    // Only the first four characters are lower-cased; the comparison itself is exact.
    char lowered[8] = {};
    size_t n = std::strlen(ext);
    // At most four characters are copied into the zeroed eight-byte buffer, so the lowered text
    // stays terminated for strcmp.
    if (n > 4 || n == 0) return nullptr;
    for (size_t i = 0; i < n; ++i) {
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF, which a signed char can hold.
        lowered[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(ext[i])));
    }
    for (const ModelFormat& format : kFormats) {
        if (format.extension[0] != '\0' && std::strcmp(format.extension, lowered) == 0) {
            return &format;
        }
    }
    return nullptr;
}
