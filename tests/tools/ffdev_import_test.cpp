// "ffdev import" run as a program: the scene it writes keeps the imported objects as the program
// keeps them, so that they can be exported again.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/tools/ffdev_command.h"

namespace ffdev_import_test {

class FfdevImportTest : public ffdev_command::WithCommands {
  protected:
    std::string ffdev(const std::string& args) const {
        return "'" + std::string(FF_FFDEV_PATH) + "' " + args;
    }
    static int faceLines(const std::string& obj) {
        int faces = 0;
        size_t at = 0;
        while ((at = obj.find("\nf ", at)) != std::string::npos) {
            ++faces;
            ++at;
        }
        return faces;
    }
};

// Two pieces of a tetrahedron: six triangles in all.
TEST_F(FfdevImportTest, AnImportedSceneExportsItsObjects) {
    const std::string model = path("pieces.obj");
    std::ofstream(model) << "v 0 0 0\nv 10 0 0\nv 0 10 0\nv 0 0 10\n"
                            "g first\nf 1 3 2\nf 1 2 4\nf 1 4 3\n"
                            "g second\nf 2 3 4\nf 1 3 4\nf 1 2 3\n";
    const std::string scene = path("imported.vlscene");
    std::string out, err;
    ASSERT_EQ(run(ffdev("import '" + model + "' '" + scene + "'"), out, err), 0) << err;
    for (const char* format : {"obj", "3ds", "lwo"}) {
        const std::string exported = path(std::string("again.") + format);
        ASSERT_EQ(run(ffdev("export '" + scene + "' " + format + " '" + exported + "'"), out, err),
                  0)
            << format << ": " << err;
        // Read back through the importer, then out as OBJ: every face came through.
        const std::string back = path(std::string("back-") + format + ".vlscene");
        ASSERT_EQ(run(ffdev("import '" + exported + "' '" + back + "'"), out, err), 0) << err;
        const std::string obj = path(std::string("back-") + format + ".obj");
        ASSERT_EQ(run(ffdev("export '" + back + "' obj '" + obj + "'"), out, err), 0)
            << format << ": " << err;
        EXPECT_EQ(faceLines(readAll(obj)), 6) << format;
    }
}

}  // namespace ffdev_import_test
