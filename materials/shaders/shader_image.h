#pragma once

#include <string>
#include <vector>

#include "core/file_path.h"
#include "core/name_handle.h"
#include "materials/shaders/shader.h"

class ImageMedia;

// An image or movie texture, taken from an image map of the scene that shows the file.
//
// The shader keeps the file's path and a link to the map by name. Reading a file sets only the
// path; the link is made on the main thread (relinkMedia, edit, copyIntoScene), never while
// sampling: evaluate only reads the linked map's prepared medium, and without one it gives
// transparent black.
class ShaderImage : public Shader {
  public:
    ShaderImage();
    // Path and link.
    ShaderImage(const ShaderImage& other);
    ~ShaderImage() override = default;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "ShaderImage"; }

    // The path; the link only when both shaders' maps are of the same scene, else none.
    void assign(const Shader& other) override;
    // Links to the target's map to share for the path, or to a copy of the source's when the
    // target has none; mode 0 updates the target's from the source's, mode 5 links the source's.
    void copyIntoScene(Scene* target, Scene* source, int mode) override;
    Shader* clone() const override { return new ShaderImage(*this); }
    const char* typeName() const override { return "Image"; }
    const char* displayName() const override { return "Image Texture"; }
    std::string hint() const override;
    // Empty path, no link.
    void setDefaults() override;
    bool hasEditor() const override { return true; }
    // The movie timing dialog for a linked movie (neither flag set), otherwise the file chooser:
    // true only when a readable file was chosen (or the movie timing was accepted).
    bool edit(vlWindow* owner, int commandId, bool flagA, bool flagB) override;

    // Media width / height of the prepared medium (1 without one). Safe on render threads.
    double aspect() const override;
    // The alpha flag of the prepared medium (true without one). Safe on render threads.
    bool hasAlpha() const override;
    float* evaluate(float* out, bool grey, double x0, double y0, double x1, double y1, double time,
                    bool pointSample, int32_t ctxA, int32_t ctxB) const override;
    // The image map's media size.
    void textureSize(int& width, int& height) const override;

    double mediaDuration() const override;
    bool isMovie() const override;
    void collectMovies(std::vector<ImageFile*>& list) const override;
    // Main thread: keeps a link to a map of the scene, or links to its map to share for the path
    // (creating one when there is none), and prepares its medium at the current scene time, so
    // that render threads only read.
    void relinkMedia(Scene* scene) override;
    void markReferences() override;

    // Base comparison and equal paths.
    bool sameKey(const Shader& other) const;
    // A new path; the link is cleared.
    void setKey(const char* path);

    const FilePath& path() const { return path_; }
    // The linked map, or none.
    ImageMap* imageMap() const;
    const NameHandle& imageMapHandle() const { return imageMap_; }
    // Links by a handle to the map's name (main thread); an empty handle unlinks.
    void setImageMap(const NameHandle& map) { imageMap_ = map; }
    // Main thread: links to the scene's map to share for the path, or to a new image map (named
    // from "ImageMap.1") when there is none; with an empty path the link is cleared.
    void attachImage(Scene* scene);
    // The map a new layer of the picture at path shows it through: the scene's first map of the
    // path that is neither internal nor kept by the project for a background; none when there is
    // none.
    static ImageMap* mapToShare(Scene* scene, const char* path);
    // The path ends in ".mov" or ".avi" (any case).
    bool isMovieFile() const;

  private:
    // The linked file's cache entry as it stands: never looked up or loaded.
    const ImageMedia* preparedMedia() const;
    // The linked file's medium for the frame shown now (main thread: may load it).
    ImageMedia* currentMedia() const;
    void linkTo(ImageMap* map);

    FilePath path_;
    NameHandle imageMap_;
};
