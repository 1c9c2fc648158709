#pragma once

#include "core/file_path.h"
#include "objects/profile.h"

// A profile whose outline is stored with it: artwork read from a file layer, a library entry
// built from tables, an outline drawn in the editors. The path and layer name only remember
// where artwork came from; nothing here opens the file.
class ProfileI : public Profile {
  public:
    static constexpr int kMaxLayer = 255;

    // An empty outline, empty path and layer.
    ProfileI(Scene* scene, const char* name);
    // The merge copy: the source's path, layer and outline under the source's name by mode.
    ProfileI(Scene* scene, const ProfileI& source, MergeMode mode);
    static ProfileI* cloneNamed(Scene* scene, const char* newName, const ProfileI& source);
    static ProfileI* copyFrom(Scene* scene, const ProfileI& source, MergeMode mode);
    // Path, layer and outline of the other profile; the flattened ports take the default requests
    // again and recompute on their next pull.
    ProfileI& assignFrom(const ProfileI& other);

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override { return profileITable(); }
    const char* className() const override { return "ProfileI"; }
    void markWithDependencies() override { setMarked(1); }

    // Automatic handles, then the bevel ends snap; the outline counts as changed in any case.
    bool updateAutoHandles() override;

    const FilePath& filename() const { return filename_; }
    void setFilename(const FilePath& path) { filename_ = path; }
    void setFilename(const char* path);
    const char* layer() const { return layer_; }
    void setLayer(const char* name);

    void orientBevel();
    void snapBevelEndpoints();
    // Whether artwork import should drop the profile: when no shape has a drawable curve.
    int lacksUsablePaths(double hardShadingAngle) const;

    // The requests the flattened ports start with: Preview2D tolerance 0.1 with bounds points,
    // Preview and Render 1.5 without; angle 30, point modification on.
    void setFlatteningDefaults();
    // Marks the outline changed: its next read gets a fresh stamp and the flattened ports follow.
    void markOutlineChanged();

  private:
    static NameTable& profileITable();
    void registerCommands();
    static int readFilename(CommandIO* io, CommandEnabler* self);
    static int readLayer(CommandIO* io, CommandEnabler* self);
    static int readBegin(CommandIO* io, CommandEnabler* self);
    static int readEnd(CommandIO* io, CommandEnabler* self);
    static int readLoad(CommandIO* io, CommandEnabler* self);

    FilePath filename_;
    char layer_[kMaxLayer + 1] = {};
};
