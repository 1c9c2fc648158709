#pragma once

// What the scene asks of an image file, which the materials library builds (ImageFile): its
// path, its image-cache entry and finding the file again.
class ImageFileInterface {
  public:
    virtual ~ImageFileInterface() = default;

    // The path the file names.
    virtual const char* pathText() const = 0;
    // Whether the image cache holds an entry for the file.
    virtual bool hasCacheEntry() const = 0;
    // Drops the file's cache entry, so that the next lookup reads the file again.
    virtual void dropCacheEntry() = 0;
    // Checks the file again: 0 when found; missingOut set when it is missing; report lets the
    // user be asked to locate it.
    virtual int resolveFile(bool* missingOut, bool report) = 0;

  protected:
    ImageFileInterface() = default;
    ImageFileInterface(const ImageFileInterface&) = default;
    ImageFileInterface& operator=(const ImageFileInterface&) = default;
};
