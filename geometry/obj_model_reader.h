#pragma once

class GeometryInterface;
class OBJStateTable;
struct Matrix4;

// Reads the OBJ file at path and appends its geometry to mesh: "v" positions (through matrix when
// given), "vt" texture coordinates, "vn" normals, and "f", "l", "p" lines as polygon, polyline and
// point-set elements. Indices are 1-based (negative ones count back from the newest entry) and
// refer to this file's entries, which land after what the mesh already held. With a state table
// the "g", "usemtl" and "s" lines set the state whose index becomes the elements' material;
// without one they are ignored and elements carry material -1.
//
// A line that names an entry the file has not defined, or holds a malformed number, is skipped
// with a message on standard output; the rest of the file is still read. -1 when the file cannot
// be opened (nothing read), else 0.
int readOBJModel(GeometryInterface* mesh, OBJStateTable* table, const char* path,
                 const Matrix4* matrix);
