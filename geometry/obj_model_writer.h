#pragma once

class GeometryInterface;
class OBJStateTable;

// Decides per element whether the OBJ writer includes it.
using OBJElementFilter = bool (*)(const GeometryInterface& mesh, int element, void* context);

// Writes mesh as an OBJ text file at path: the positions, texture coordinates and normals the
// written elements use ("v", "vt", "vn", renumbered from 1 in order of first use within each
// list), then the elements as "f", "l" or "p" lines by kind, with count comments. With a state
// table, each element's material names the state whose "g", "usemtl" and "s" lines are written
// whenever it changes. With a filter only the elements it accepts are written.
//
// The file is saved safely: on any failure the old file stays as it was. 0 when written, -1 when
// the file cannot be created or written.
int writeObjectOBJ(const GeometryInterface* mesh, const OBJStateTable* table, const char* path,
                   OBJElementFilter filter = nullptr, void* filterContext = nullptr);
