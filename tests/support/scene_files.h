#pragma once

// Tests that write scenes as files and read the text back: a folder of their own under /tmp,
// removed with the fixture.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scene/scene_loader.h"
#include "scene/scene_x.h"

namespace scene_files {

template <class Base = ::testing::Test>
class WithSceneFiles : public Base {
  protected:
    WithSceneFiles() {
        char templ[] = "/tmp/ff_scene_files_XXXXXX";
        if (mkdtemp(templ) != nullptr) folder_ = templ;
    }
    ~WithSceneFiles() override {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }

    // A path of the given name in the fixture's folder.
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    static std::string readAll(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Writes every member of the scene as a scene file of that name; its path.
    std::string write(SceneX& s, const char* name) {
        const std::string file = path(name);
        s.setWriteAll(true);
        EXPECT_EQ(writeSceneFile(file.c_str(), &s), 0);
        return file;
    }

  private:
    std::string folder_;
};

}  // namespace scene_files
