#pragma once

// What the display mesh preparation asks of the object that owns a mesh's materials: how many
// part stacks it has, and whether the stack of a part index uses a material style. The materials
// library answers for real objects; this base has no stacks, so no style is ever used.
class MaterialStackOwner {
  public:
    // Material styles (numbers of the material style keyword) that the mesh code asks about.
    static constexpr int kCartoon = 2;
    static constexpr int kWireframe = 5;
    static constexpr int kHiddenLine = 6;

    virtual ~MaterialStackOwner() = default;

    // Number of part stacks; the parts are 0 to count - 1.
    virtual int materialStackCount() const { return 0; }
    // True when the part has a stack and an active item of it has a material of the style; false
    // for a part without a stack.
    virtual bool usesMaterialStyle(int /*part*/, int /*style*/) const { return false; }
};
