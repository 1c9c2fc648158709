#pragma once

// A concrete object over hand-built meshes for the object port, volume and picking tests: per
// quality a source port holding a mesh and an ObjectDyn port fed by it, wired to the object's own
// ports the way the extruded object wires them. Preview2D stays unconnected, as for primitives.

#include <memory>

#include "geometry/packed_obj_db.h"
#include "objects/object_ports.h"
#include "scene/object.h"

namespace mesh_object {

// A port that hands out the mesh it holds.
class MeshSourcePort : public OutputPort {
  public:
    MeshSourcePort(const char* name, SceneMember* owner) : OutputPort(name, owner) {}
    bool compute(Settings* /*settings*/) override {
        ++computes;
        return true;
    }
    void* outputPointer() override { return &mesh; }

    PackedObjDB mesh;
    int computes = 0;
};

// The axis-aligned box of half size h around c: 24 vertices (four per face, with the face's
// normal and a (u, v) that grows along the face), six outward-facing quads. Face f carries tag f,
// front part f % 2 and back part 2 + f % 2.
inline PackedObjDB makeBox(const Vector3& c, double h) {
    PackedObjDB db;
    struct Face {
        Vector3 n, u, v;
    };
    // u x v = n, so the corners run counter-clockwise seen from outside.
    const Face faces[6] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                           {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    const double su[4] = {-1, 1, 1, -1};
    const double sv[4] = {-1, -1, 1, 1};
    for (int f = 0; f < 6; ++f) {
        int idx[4];
        for (int k = 0; k < 4; ++k) {
            const Vector3 p =
                c + faces[f].n * h + faces[f].u * (su[k] * h) + faces[f].v * (sv[k] * h);
            idx[k] = db.addPackedVertex(
                static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
                static_cast<float>((su[k] + 1) / 2), static_cast<float>((sv[k] + 1) / 2),
                static_cast<float>(faces[f].n.x), static_cast<float>(faces[f].n.y),
                static_cast<float>(faces[f].n.z));
        }
        db.appendPolygon(4, idx, f % 2, 2 + f % 2, f);
    }
    db.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
    return db;
}

// Index of the +z face of makeBox.
constexpr int kFrontFace = 4;

class MeshObject : public Object {
  public:
    MeshObject(Scene* scene, const char* name, const PackedObjDB& mesh) : Object(scene, name) {
        sources_[0] = std::make_unique<MeshSourcePort>("PreviewGeometry", this);
        sources_[1] = std::make_unique<MeshSourcePort>("RenderGeometry", this);
        dyn_[0] = std::make_unique<Object::ObjectDynPort>("PreviewDynGeometry", this);
        dyn_[1] = std::make_unique<Object::ObjectDynPort>("RenderDynGeometry", this);
        sources_[0]->mesh = mesh;
        sources_[1]->mesh = mesh;
        connectPorts();
    }

    void connectPorts() override {
        dyn_[0]->geometryInput().connect(nameHandle(), "PreviewGeometry");
        dyn_[1]->geometryInput().connect(nameHandle(), "RenderGeometry");
        static const char* const kKinds[5] = {"Bounds", "DisplayGeometry", "WorldVertex",
                                              "WorldNormal", "Gradients"};
        for (const char* kind : kKinds) {
            for (int q : {kQualityPreview, kQualityRender}) {
                OutputPort* port = findPort((std::string(qualityPortPrefix(q)) + kind).c_str());
                if (port == nullptr) continue;
                port->inputs()[0]->connect(nameHandle(), q == kQualityPreview
                                                             ? "PreviewDynGeometry"
                                                             : "RenderDynGeometry");
            }
        }
    }

    // The mesh of both qualities; stamped so that everything computed from it recomputes.
    PackedObjDB& sourceMesh(int quality) {
        return sources_[quality == kQualityRender ? 1 : 0]->mesh;
    }
    void touchSource(int quality) { sources_[quality == kQualityRender ? 1 : 0]->stamp(); }
    MeshSourcePort& source(int quality) { return *sources_[quality == kQualityRender ? 1 : 0]; }

    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "MeshObject"; }
    void markWithDependencies() override { setMarked(1); }
    void* gradients(int quality) override {
        OutputPort* port =
            findPort((std::string(qualityPortPrefix(quality)) + "Gradients").c_str());
        return port != nullptr ? port->getOutput() : nullptr;
    }
    bool isClosed() override { return true; }
    int availableQuality(int quality) override { return quality; }
    PackedObjDB* geometryAt(int quality, uint64_t* stampOut) override {
        if (quality == kQualityPreview2D) return nullptr;
        OutputPort* port = dyn_[quality == kQualityRender ? 1 : 0].get();
        auto* mesh = static_cast<PackedObjDB*>(port->getOutput());
        if (stampOut != nullptr) *stampOut = port->timestamp();
        return mesh;
    }
    void collectMaterialNames(DynArray<NameHandle>& list, bool) override { list.setCount(0); }
    bool hasSameMaterials(int, Object*) override { return true; }
    int worldGeometryQuery(void*, void*) override { return 0; }
    void resetMaterials() override {}
    void setMaterialByName(int, const char*, bool) override {}
    MaterialSet& displayMaterialSet(bool front) override { return sets_[front ? 0 : 1]; }
    MaterialSet& materialSet(bool front) override { return sets_[front ? 2 : 3]; }
    PartMaterialStack* materialStackOfElement(int, bool, int) override { return nullptr; }
    int elementPart(int element, bool forceFront, int quality) override {
        const PackedObjDB* mesh = geometryAt(quality, nullptr);
        const PackedElement* record = mesh != nullptr ? mesh->elementRecord(element) : nullptr;
        if (record == nullptr) return -1;
        const bool back = hasFlag(ObjectFlags::backMaterial) && !forceFront;
        return back ? record->secondMaterial : record->material;
    }
    Vector3 elementNormal(int element, int quality) override {
        const PackedObjDB* mesh = geometryAt(quality, nullptr);
        return mesh != nullptr ? mesh->elementNormal(element) : Vector3{0.0, 0.0, 1.0};
    }
    bool needsRebuild(int) override { return false; }
    void boundsAtQuality(Box3& out, int quality) override { localBounds(out, quality); }
    bool boundsFollowPorts() const override { return true; }
    void localBounds(Box3& out, int quality) override {
        OutputPort* port = findPort((std::string(qualityPortPrefix(quality)) + "Bounds").c_str());
        const auto* box = port != nullptr ? static_cast<Box3*>(port->getOutput()) : nullptr;
        out = box != nullptr ? *box : Box3{};
    }

  private:
    std::unique_ptr<MeshSourcePort> sources_[2];
    std::unique_ptr<Object::ObjectDynPort> dyn_[2];
    MaterialSet sets_[4];
};

}  // namespace mesh_object
