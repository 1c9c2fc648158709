#pragma once

#include <cstdint>

#include "objects/profile.h"

// A profile that refers to a library entry by its position and holds a copy of its outline.
// Only the position is saved; the outline is fetched again from the library on reading.
class ProfileL : public Profile {
  public:
    // Position -1 and an empty outline.
    ProfileL(Scene* scene, const char* name);
    // The merge copy: the source's position and outline under the source's name by mode.
    ProfileL(Scene* scene, const ProfileL& source, MergeMode mode);
    static ProfileL* cloneNamed(Scene* scene, const char* newName, const ProfileL& source);
    static ProfileL* copyFrom(Scene* scene, const ProfileL& source, MergeMode mode);
    ProfileL& assignFrom(const ProfileL& other);

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override { return profileLTable(); }
    const char* className() const override { return "ProfileL"; }
    void markWithDependencies() override { setMarked(1); }

    // Automatic handles, then the outline counts as changed.
    bool updateAutoHandles() override;

    int32_t libIdx() const { return libIdx_; }
    // The outline is not fetched: the caller (or a "load" line) does that.
    void setLibIdx(int32_t index);
    void setLibraryIndex(int index) override { setLibIdx(index); }
    // Copies the outline of the library entry at libIdx: 0, or -1 when there is no such entry
    // (the outline stays as it was).
    int loadFromLibrary();
    // The profile at a position of the built-in library scene; none without a library or for a
    // position outside 0..count-1.
    static Profile* libraryEntry(int position);

    // Preview2D tolerance 0.1 with bounds points, Preview and Render 1.5 without; angle 30.
    void setFlatteningDefaults();

  private:
    static NameTable& profileLTable();
    void registerCommands();
    static int readLibIdx(CommandIO* io, CommandEnabler* self);
    static int readLoad(CommandIO* io, CommandEnabler* self);
    static int readEnd(CommandIO* io, CommandEnabler* self);

    int32_t libIdx_ = -1;
};
