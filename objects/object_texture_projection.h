#pragma once

class Object;
class PackedObjDB;

// The last step of every mesh build of the objects' geometry ports: keeps the mesh's unprojected
// texture coordinates per part, maps every vertex through the top item of its part's stack (or of
// the ancestor whose mapping the part inherits) and repairs the seams of wrapping projections.
void projectTextureCoordinates(Object& object, PackedObjDB& mesh);
