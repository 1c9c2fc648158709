#pragma once

#include "core/command_enabler.h"

class CommandIO;
class PackedObjDB;

// The keyword-text form of a mesh, the block "begin GeometryCmd" ... "end GeometryCmd".
//
// Reading accepts two forms that may be mixed: the indexed form (positions "v", normals "vn" and
// texture coordinates "vt", then elements whose corners are "p/t/n" triples counted from 0) and
// the packed form ("pv" vertices of eight numbers, then polygons naming them directly). The
// reader only adds to the mesh: it never clears it, sets no flags and computes no bounds.
//
// Writing always gives the packed form for polygons: vertices in order of first use, unused ones
// dropped. Polylines and point sets have no packed keywords, so they follow in the indexed form.
class GeometryCmd : public CommandEnabler {
  public:
    // The mesh is not owned and is left alone when this object goes.
    explicit GeometryCmd(PackedObjDB* mesh);
    ~GeometryCmd() override = default;
    GeometryCmd(const GeometryCmd&) = delete;
    GeometryCmd& operator=(const GeometryCmd&) = delete;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "GeometryCmd"; }

    PackedObjDB* mesh = nullptr;

  private:
    static void registerGeometryCommands(GeometryCmd* cmd);
};
