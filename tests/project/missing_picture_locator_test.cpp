// The missing-picture locator: the folders it searches in order, the ".tga" guess for a name
// without an extension, the dialog's skip, "Skip All" and located answers, the remembered
// folders, and the image files of a scene finding a moved picture through it.

#include "project/missing_picture_locator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/jpeg_codec.h"
#include "materials/images/image_file.h"
#include "materials/images/image_thumbnail.h"
#include "project/version_signature.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"

namespace missing_picture_locator_test {

class LocatorTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        started_program::start();
        FilePath folder;
        librariesFolder(folder, kProductName, nullptr, true);
        libraries_ = folder.c_str();
        locator_.setProjectPath([this] { return project_; });
        locator_.setDialog([this](const LocateFileRequest& r) {
            asked_.push_back(r.prompt);
            return answer_;
        });
    }

    int locate(const char* name, bool ask = true) {
        found_ = FilePath();
        std::unique_ptr<ImageThumbnail> preview;
        return locator_.locate(name, found_, preview, ask);
    }

    MissingPictureLocator locator_;
    std::string libraries_;
    std::string project_;
    LocateFileAnswer answer_;
    std::vector<std::string> asked_;
    FilePath found_;
};

TEST_F(LocatorTest, SearchesTheFoldersInOrder) {
    const std::string projectFolder = path("work");
    put(projectFolder + "/a.png", "a");
    put(projectFolder + "/Velloran Files/b.png", "b");
    put(libraries_ + "/Velloran Environments/c.png", "c");
    put(libraries_ + "/Velloran Maps/c.png", "c");
    put(libraries_ + "/Velloran Maps/d.png", "d");
    put(libraries_ + "/Velloran Environments/sky.tga", "s");
    put(libraries_ + "/Velloran Maps/wood.tga", "w");
    project_ = projectFolder + "/title.vlp";
    struct Case {
        const char* stored;
        std::string expected;
    };
    const Case cases[] = {
        {"a.png", projectFolder + "/a.png"},
        {"C:\\old\\pictures\\b.png", projectFolder + "/Velloran Files/b.png"},
        {"/gone/c.png", libraries_ + "/Velloran Environments/c.png"},
        {"d.png", libraries_ + "/Velloran Maps/d.png"},
        {"sky", libraries_ + "/Velloran Environments/sky.tga"},
        {"wood", libraries_ + "/Velloran Maps/wood.tga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(locate(c.stored), 0);
        EXPECT_EQ(std::string(found_.c_str()), c.expected);
    }
    // A name with an extension gets no ".tga" guess; nothing was asked for the ones found.
    put(libraries_ + "/Velloran Maps/e.x.tga", "e");
    EXPECT_EQ(locate("e.x", false), -1);
    EXPECT_TRUE(asked_.empty());
    EXPECT_TRUE(locator_.remembered().empty());
}

TEST_F(LocatorTest, TheDialogAnswersAndRemembersTheFolder) {
    // With the ask flag off no window opens.
    EXPECT_EQ(locate("tree.png", false), -1);
    EXPECT_TRUE(asked_.empty());

    struct Case {
        bool skipped;
        bool skipAll;
        int expected;
    };
    for (const Case& c : {Case{true, false, -1}, Case{true, true, -3}}) {
        answer_.skipped = c.skipped;
        answer_.skipAll = c.skipAll;
        EXPECT_EQ(locate("tree.png"), c.expected);
    }
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_EQ(asked_[0],
              "A picture is missing from one of your materials or object styles. Please locate "
              "image: tree.png");

    const std::string moved = path("moved");
    put(moved + "/tree.png", "t");
    put(moved + "/leaf.png", "l");
    answer_ = {false, false, moved + "/tree.png"};
    EXPECT_EQ(locate("tree.png"), 0);
    EXPECT_EQ(std::string(found_.c_str()), moved + "/tree.png");
    // A second picture of that folder is found there without asking.
    EXPECT_EQ(locate("leaf.png"), 0);
    EXPECT_EQ(std::string(found_.c_str()), moved + "/leaf.png");
    EXPECT_EQ(asked_.size(), 3u);
    // Locating the same file again does not grow the list.
    EXPECT_EQ(locate("other.png"), 0);
    EXPECT_EQ(locator_.remembered(), std::vector<std::string>{moved + "/tree.png"});
}

TEST_F(LocatorTest, DialogTextsAndFileTypes) {
    const LocateFileRequest r = MissingPictureLocator::request("x.png");
    EXPECT_EQ(r.title, "Locate file");
    EXPECT_EQ(r.skipLabel, "Skip");
    EXPECT_EQ(r.skipAllLabel, "Skip All");
    EXPECT_EQ(r.fileTypes.front(), "All Image Files");
    EXPECT_EQ(r.fileTypes.back(), "TIFF");
    EXPECT_EQ(r.fileTypes.size(), 8u);
}

// The image files of a scene hand a missing picture to the program's locator.
TEST_F(LocatorTest, AnImageFileFindsItsMovedPicture) {
    put(libraries_ + "/Velloran Maps/brick.png", "not really a png");
    SceneX scene("Pictures");
    auto* file = new ImageFile(&scene, "brick");
    file->setPath("/nowhere/brick.png");
    bool missing = false;
    EXPECT_EQ(file->resolveFile(&missing, false), 0);
    EXPECT_EQ(std::string(file->pathText()), libraries_ + "/Velloran Maps/brick.png");
}

// A project saved while its picture was missing holds the placeholder as JPEG data, which reads
// back with other pixels than the placeholder's own; once the picture is back the file makes its
// own thumbnail again (the placeholder had stayed, and was saved on as the picture's).
TEST_F(LocatorTest, APlaceholderReadBackGivesWayToThePictureFound) {
    const std::string picture = path("work/palette.png");
    put(picture, get(std::string(FF_TEST_DATA_DIR) + "/images/palette.png"));
    const ImageThumbnail& made = ImageThumbnail::placeholder();
    std::vector<uint8_t> jpeg;
    ASSERT_EQ(JpegCodec::compress(made.pixels(), made.width(), made.height(), 4, made.width() * 4,
                                  100, jpeg),
              0);
    JpegImage image;
    ASSERT_EQ(JpegCodec::decompress(jpeg.data(), jpeg.size(), int64_t{made.width()} * made.height(),
                                    image),
              0);
    auto readBack = std::make_unique<ImageThumbnail>(made.width(), made.height());
    ASSERT_EQ(image.rgba.size(), static_cast<size_t>(made.width()) * made.height() * 4);
    std::copy(image.rgba.begin(), image.rgba.end(), readBack->pixels());
    ASSERT_FALSE(readBack->samePixels(made)) << "the JPEG data gave the very same pixels";
    EXPECT_TRUE(readBack->isPlaceholder());
    EXPECT_FALSE(ImageThumbnail(made.width(), made.height()).isPlaceholder());

    SceneX scene("Pictures");
    auto* file = new ImageFile(&scene, "palette");
    file->setPath(picture.c_str());
    file->setThumbnail(std::move(readBack));
    bool missing = false;
    EXPECT_EQ(file->resolveFile(&missing, false), 0);
    EXPECT_FALSE(missing);
    ASSERT_NE(file->thumbnail(), nullptr) << "the found picture made no thumbnail";
    EXPECT_FALSE(file->thumbnail()->isPlaceholder()) << "the placeholder stayed";
    EXPECT_TRUE(asked_.empty());
}

}  // namespace missing_picture_locator_test
