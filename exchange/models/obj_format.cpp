/*
 * Brings OBJ files into the scene and writes scene objects out as one. Import runs from bytes to
 * parsed pieces to objects, and the import target is made after the whole text has parsed, so an
 * unreadable file or one over the read budget leaves the list as it was. Export gathers the passes
 * in memory and writes the file once at the end, returning 0 or, when the write fails, -1.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "core/read_budget.h"
#include "exchange/models/model_file_io.h"
#include "exchange/models/model_formats.h"
#include "exchange/models/obj_model_file.h"
#include "scene/object.h"

int importOBJ(const char* path, DAGNode* parent, DynArray<Object*>& list) {
    std::vector<uint8_t> bytes;
    if (!readModelFileBytes(path, bytes)) return -1;
    std::vector<ImportedPiece> pieces;
    bool fileNormals = false;
    ReadBudget budget;
    if (!parseOBJModel(bytes.data(), bytes.size(), pieces, fileNormals, budget))
        return refuseOverBudget(budget);
    // Lines end with a line end: a file whose last line has none may have been cut inside it.
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') {
        size_t start = bytes.size();
        while (start > 0 && bytes[start - 1] != '\n' && bytes[start - 1] != '\r')
            --start;
        std::string last(bytes.begin() + static_cast<long>(start), bytes.end());
        if (last.size() > 40) last = last.substr(0, 40) + "...";
        warnModelFileReadInPart("The file may be cut short: it ends inside a line (\"" + last +
                                "\") after " + std::to_string(bytes.size()) +
                                " bytes. What it holds up to there was imported.");
    }
    ImportTarget target(path, parent, list, kModelObj, false);
    addImportedPieces(pieces, target);
    std::printf("OBJ import done.\n");
    return 0;
}

int exportOBJ(const char* path, DynArray<Object*> list, int quality, bool bake,
              const char* lineEnd) {
    // One writer serves all passes, because OBJ indices count through the whole file and the
    // writer carries the running bases from pass to pass.
    OBJModelWriter writer(lineEnd);
    forEachExportPass(list, quality, bake, [&](const ExportPass& pass) {
        writer.add(pass);
        return true;
    });
    return writeModelFileBytes(path, writer.text()) ? 0 : -1;
}
