#pragma once

#include <memory>

#include "geometry/packed_obj_db.h"

// A port's own mesh, made when first written: an object is mostly built at one quality, and the
// ports of the others would each carry an empty store of some 400 bytes, for every letter of a
// text.
class LazyMesh {
  public:
    // The mesh, made empty when there is none yet.
    PackedObjDB& get() {
        if (!mesh_) mesh_ = std::make_unique<PackedObjDB>();
        return *mesh_;
    }
    // The mesh, or an empty one shared by all while there is none.
    const PackedObjDB& view() const { return mesh_ ? *mesh_ : empty(); }
    bool exists() const { return mesh_ != nullptr; }
    // Empties the mesh, keeping its storage (see PackedObjDB::clear).
    void clear() {
        if (mesh_) mesh_->clear();
    }
    // Frees the mesh and its storage.
    void reset() { mesh_.reset(); }

  private:
    static const PackedObjDB& empty() {
        static const PackedObjDB none;
        return none;
    }

    std::unique_ptr<PackedObjDB> mesh_;
};
