#pragma once

#include <memory>

class FilePath;
class ImageThumbnail;

// What an image file asks when its file cannot be opened: where the picture went. The projects
// library, which knows the project's folders and may ask the user, registers it at start-up;
// without one a missing file stays missing.
class ImageFileLocator {
  public:
    virtual ~ImageFileLocator() = default;
    // May change the path and fill the thumbnail: 0 when the file was located, -1 when not,
    // -3 when the user gave up on every missing picture.
    virtual int locate(const char* originalPath, FilePath& path,
                       std::unique_ptr<ImageThumbnail>& thumbnail, bool mayAsk) = 0;

  protected:
    ImageFileLocator() = default;
    ImageFileLocator(const ImageFileLocator&) = default;
    ImageFileLocator& operator=(const ImageFileLocator&) = default;
};

void setImageFileLocator(ImageFileLocator* locator);
ImageFileLocator* imageFileLocator();
