#pragma once

// The swatch libraries as the project commands reach them: the bins and their loaders live in
// the libraries below the project folder's own sources, which register them at start-up.
#include <vector>

class SceneMember;
class SceneX;

// The four bins.
enum class SwatchBin { materials, objectStyles, lights, lightingStyles };

class SwatchLibraryService {
  public:
    virtual ~SwatchLibraryService() = default;

    // The four libraries loaded into their bins, each bin emptied first with the flag.
    virtual int loadAllSwatchLibraries(int flag) = 0;
    // The swatches added to the library folders since the bins were filled, reported.
    virtual void reportNewSwatches() = 0;
    // Empties the four bins: their records name members of the project's scenes, which are
    // about to go.
    virtual void releaseSwatches() = 0;
    // Empties one bin.
    virtual void releaseSwatches(SwatchBin bin) = 0;
    // The members of the scene that only the material and object style bins hold there: not the
    // Material Editor's material, nor a dock's. The bins bring them into every project they
    // open, so a project save writes them only where the project itself uses them.
    virtual std::vector<SceneMember*> membersOnlyInBins(SceneX* scene) = 0;

  protected:
    SwatchLibraryService() = default;
    SwatchLibraryService(const SwatchLibraryService&) = default;
    SwatchLibraryService& operator=(const SwatchLibraryService&) = default;
};

// The registered service, or none: a program without bins loads no libraries. Main thread.
SwatchLibraryService* swatchLibraryService();
void setSwatchLibraryService(SwatchLibraryService* service);
