#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/file_path.h"
#include "materials/images/image_file_locator.h"

class ImageThumbnail;

// What the locate-file dialog shows: its title, prompt, the label of its Cancel button, the check
// box and its notes, and the file types offered, in order.
struct LocateFileRequest {
    std::string title;
    std::string prompt;
    std::string skipLabel;
    std::string skipAllLabel;
    std::vector<std::string> notes;
    std::vector<std::string> fileTypes;
};

// The user's answer: a chosen path, or a skip (with or without "Skip All").
struct LocateFileAnswer {
    bool skipped = true;
    bool skipAll = false;
    std::string path;
};

// Finds pictures that materials and object styles name but that are not where they were: the
// folders of pictures the user located before, the project's folder and its "Velloran Files",
// the libraries' environments and maps (with ".tga" for a name without an extension), then,
// when allowed, the user through the locate-file dialog. One per program; the remembered
// pictures last for the run.
class MissingPictureLocator : public ImageFileLocator {
  public:
    using Dialog = std::function<LocateFileAnswer(const LocateFileRequest&)>;
    using ProjectPath = std::function<std::string()>;

    // The locate-file dialog; none answers every question with a skip.
    void setDialog(Dialog dialog) { dialog_ = std::move(dialog); }
    // The current project's path (empty without one).
    void setProjectPath(ProjectPath source) { projectPath_ = std::move(source); }
    // While a project is read it is the current one for the pictures it names, before the
    // program takes its path: set for the read's length.
    class ReadingProject {
      public:
        ReadingProject(MissingPictureLocator& locator, const char* path)
            : locator_(locator), before_(std::move(locator.reading_)) {
            locator_.reading_ = path != nullptr ? path : "";
        }
        ~ReadingProject() { locator_.reading_ = std::move(before_); }
        ReadingProject(const ReadingProject&) = delete;
        ReadingProject& operator=(const ReadingProject&) = delete;

      private:
        MissingPictureLocator& locator_;
        std::string before_;
    };

    // The picture named (a stored path: only its file name counts): 0 with the found path and,
    // when the file can be read, its preview; -1 when not found or skipped; -3 after "Skip All".
    int locate(const char* name, FilePath& found, std::unique_ptr<ImageThumbnail>& preview,
               bool ask) override;

    // Full paths of the pictures the user located, each once, in the order located.
    const std::vector<std::string>& remembered() const { return remembered_; }
    // The dialog's texts for the picture.
    static LocateFileRequest request(const std::string& name);

  private:
    std::vector<std::string> remembered_;
    Dialog dialog_;
    ProjectPath projectPath_;
    std::string reading_;
};

// The program's locator, which the image files ask when re-resolving a scene's pictures.
MissingPictureLocator& missingPictureLocator();
