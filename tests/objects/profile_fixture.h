#pragma once

// A scene with the profile classes registered, in which tests make outline profiles.

#include <gtest/gtest.h>

#include <string>

#include "core/numbered_name.h"
#include "objects/profile_classes.h"
#include "objects/profile_i.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"

namespace profile_fixture {

class ProfileSceneTest : public ::testing::Test {
  protected:
    void SetUp() override { started_program::start(); }

    // A new ProfileI holding the outline, named as given or "p0", "p1", … when no name is given.
    ProfileI* make(const InputProfile2& outline, const char* name = nullptr) {
        const std::string own = name != nullptr ? name : numberedName("p", count_++);
        auto* p = new ProfileI(&scene, own.c_str());
        p->profilePort()->setOutline(outline);
        return p;
    }

    SceneX scene;

  private:
    int count_ = 0;
};

}  // namespace profile_fixture
