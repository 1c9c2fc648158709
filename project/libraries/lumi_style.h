#pragma once

#include <cstdint>

#include "core/name_handle.h"

class CommandIO;
class Scene;
class SceneMember;

// A swatch record of a bin: the member it shows (by name, in its owner scene's name table), its
// cell in the bin and its selection state. (-1, -1) keeps a record outside the bin: not drawn,
// not written to library or index files; (-2, -2), given when placing, asks for the first free
// cell. The kinds of swatch derive from it.
class LumiStyle {
  public:
    // Selection states.
    static constexpr int32_t kNotSelected = 0;
    static constexpr int32_t kPrimary = 1;
    static constexpr int32_t kAdditional = 2;

    explicit LumiStyle(Scene* owner) : owner_(owner) {}
    virtual ~LumiStyle() = default;
    LumiStyle(const LumiStyle&) = delete;
    LumiStyle& operator=(const LumiStyle&) = delete;

    // The name of the handle's entry; "" when unbound.
    const char* name() const;
    const NameHandle& nameHandle() const { return name_; }
    // Binds the record to the handle's entry; with an owner, the record's scene changes too.
    void setNameHandle(const NameHandle& handle, Scene* owner);
    Scene* ownerScene() const { return owner_; }
    // The record's lines of its swatch file; the kinds of swatch add theirs. 0 or a failure.
    virtual int writeCommands(CommandIO* io);

    // The member the handle names, or none.
    SceneMember* member() const;

    int16_t row() const { return row_; }
    int16_t column() const { return column_; }
    bool inBin() const { return row_ >= 0 && column_ >= 0; }
    // Also keeps the member through purges while it lies in the bin.
    void setBinPosition(int row, int column);

    int32_t selection() const { return selection_; }
    bool isSelected() const { return selection_ != kNotSelected; }
    void select() { selection_ = kPrimary; }
    void selectInAddition() { selection_ = kAdditional; }
    void deselect() { selection_ = kNotSelected; }

    // The thumbnail no longer shows the member (object styles).
    bool needsUpdate = false;

  private:
    Scene* owner_;
    NameHandle name_;
    int16_t row_ = -1;
    int16_t column_ = -1;
    int32_t selection_ = kNotSelected;
};
