#include "objects/builtin_profile_library.h"

#include <algorithm>

#include "core/command_io.h"
#include "core/strings_io.h"
#include "scene/default_scene_services.h"
#include "scene/scene_x.h"

namespace builtin_profile_library_detail {

SceneX* library = nullptr;

}  // namespace builtin_profile_library_detail

int readLibraryRows(SceneX* scene, const char* const* rows) {
    StringsIO io(scene);
    commandErrorText[0] = 0;
    int r = io.attach(rows, 0);
    if (r == 0) r = io.loadRoot();
    // The stream reports a failing line and reads on; in built-in rows that is a fault.
    return r != 0 || commandErrorText[0] != 0 ? -1 : 0;
}

SceneX* readProfileLibrary(const char* const* rows, int expectedCount) {
    auto* scene = new SceneX("Library");
    // Any other number of entries is a fault too, since saved scenes address them by position.
    if (readLibraryRows(scene, rows) != 0 || scene->profileCount() != expectedCount) {
        delete scene;
        return nullptr;
    }
    return scene;
}

int loadBuiltinProfileLibrary() {
    using builtin_profile_library_detail::library;
    if (library != nullptr) return -1;
    library = readProfileLibrary(kBuiltinProfileRows, kBuiltinProfileCount);
    if (library == nullptr) return -1;
    for (const char* const* rows : {kBuiltinSphereRows, kBuiltinLightIconRows,
                                    kBuiltinDirectionIconRows, kBuiltinDefaultStyleRows}) {
        if (readLibraryRows(library, rows) != 0) {
            releaseBuiltinProfileLibrary();
            return -1;
        }
    }
    return 0;
}

SceneX* builtinProfileLibrary() {
    return builtin_profile_library_detail::library;
}

void releaseBuiltinProfileLibrary() {
    using builtin_profile_library_detail::library;
    delete library;
    library = nullptr;
}

void adoptBuiltinProfileLibrary(SceneX* scene) {
    if (scene == builtin_profile_library_detail::library) return;
    releaseBuiltinProfileLibrary();
    builtin_profile_library_detail::library = scene;
}

namespace builtin_profile_library_detail {

// The library scene the default scene and the profiles read their bevels from.
class Source : public LibrarySceneSource {
  public:
    int load() override { return loadBuiltinProfileLibrary(); }
    SceneX* scene() override { return builtinProfileLibrary(); }
    void release() override { releaseBuiltinProfileLibrary(); }
    bool adopt(SceneX* scene) override {
        adoptBuiltinProfileLibrary(scene);
        return true;
    }
    // The bevels come first; the default style's own profiles follow them.
    int profileCount() override {
        SceneX* built = builtinProfileLibrary();
        return built != nullptr ? std::min(built->profileCount(), kBuiltinProfileCount) : 0;
    }
};

}  // namespace builtin_profile_library_detail

void installBuiltinProfileLibrary() {
    static builtin_profile_library_detail::Source source;
    setLibrarySceneSource(&source);
}
