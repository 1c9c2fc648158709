#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "core/vector3.h"
#include "geometry/packed_obj_db.h"
#include "geometry/vector3f.h"

class DAGNode;
class Object;

// One object a model file yields: its name in the file and its finished mesh. Readers parse the
// whole file into pieces first and touch the scene only when the file was read, so a file that
// cannot be read leaves the scene as it was.
struct ImportedPiece {
    std::string name;
    PackedObjDB mesh;
    bool fileNormals = false;  // the file gave the normals; otherwise they are computed
    std::string materialName;  // a scene material put on part 0, when not empty
    // A file that places its objects: their world matrix and pivot (the mesh is then in the
    // object's own coordinates and the pivot is not moved to the box centre).
    bool placed = false;
    Matrix4 world = Matrix4::identity();
    Vector3 pivot{};
};

// Packs one piece's corners, each a (position, texture, normal) triple of indices into the
// file's shared lists (-1 where a corner has none), into packed vertices: a triple seen before
// in the same piece gives the same vertex. Linear in the corners: the triples of one position
// are chained, and only the positions a piece touched are reset for the next.
class PieceMeshBuilder {
  public:
    struct TexPair {
        float u = 0.0f;
        float v = 0.0f;
    };

    PieceMeshBuilder(const std::vector<Vector3f>& positions, const std::vector<TexPair>& texCoords,
                     const std::vector<Vector3f>& normals);

    // Starts a piece; its vertices and elements go to mesh.
    void begin(PackedObjDB* mesh);
    // The packed vertex of a corner; the indices must be in range (t and n may be -1).
    int corner(int p, int t, int n);
    // Ends the piece: bounds taken, the texture and normal flags set when any corner had them.
    void end();

  private:
    struct Link {
        int t;
        int n;
        int vertex;
        int next;
    };
    const std::vector<Vector3f>& positions_;
    const std::vector<TexPair>& texCoords_;
    const std::vector<Vector3f>& normals_;
    PackedObjDB* mesh_ = nullptr;
    std::vector<int> head_;  // per position: first link of this piece, -1 when untouched
    std::vector<int> touched_;
    std::vector<Link> links_;
    bool anyTex_ = false;
    bool anyNormal_ = false;
};

// Where imported pieces go.
struct ImportTarget {
    // The smoothing angle starts as the preference's.
    ImportTarget(const char* file, DAGNode* under, DynArray<Object*>& created, int typeCode,
                 bool pointAfterFinalDigit);

    const char* path;
    DAGNode* parent;
    DynArray<Object*>* list;
    int fileType;             // the model type code kept by the object
    double hardShadingAngle;  // degrees, for pieces without file normals
    bool pointAfterDigit;     // "." between a final digit and the unique number
};

// Creates one ObjectP per piece with a mesh (pieces without elements or vertices make none): its
// name made unique in the parent's scene, its name in the file kept, the path as its source, its
// pivot at its box centre without moving it, normals computed when the file gave none; appended
// to the list in order; each piece's mesh is moved into its object. The number of objects
// created.
int addImportedPieces(std::vector<ImportedPiece>& pieces, const ImportTarget& target);

// The name as given, or made unique in the scene when a member has exactly that name.
std::string uniqueMemberName(DAGNode* parent, const std::string& name, bool pointAfterDigit);
