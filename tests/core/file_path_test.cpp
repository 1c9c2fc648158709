/*
 * Checks how FilePath normalises, edits and cuts paths, and how the path helpers treat names and
 * real files. The text tests work in memory; the file tests use a temporary home, so deletions and
 * the trash stay inside it. The two halves meet in the truncation mark: a FilePath holds at most
 * 259 characters and remembers when it was cut, and the file functions refuse a marked path, since
 * the shortened text could name a different file.
 */
#include "core/file_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/dyn_array.h"
#include "core/numbered_name.h"
#include "core/path_utils.h"
#include "tests/support/test_files.h"

namespace file_path_test {

namespace fs = std::filesystem;

struct AssignCase {
    const char* source;
    bool parse;
    const char* expected;
};

// With parse off, backslashes simply become slashes. With it on, two trailing comma-separated
// numbers are dropped, and the separator nearest the end decides between Windows and Mac style. A
// Mac path gets "/Volumes/" in front unless it is already absolute or numbers were dropped. A bare
// "C:" stays as it is, although its last separator is a colon.
TEST(FilePathTest, AssignNormalisesAndParsesSavedPaths) {
    const AssignCase cases[] = {
        {"C:\\Users\\x\\a.tif", false, "C:/Users/x/a.tif"},
        {"C:\\Users\\x\\a.tif", true, "C:/Users/x/a.tif"},
        {"Mac HD:Art:logo.ai,10,20", true, "Mac HD/Art/logo.ai"},
        {"Mac HD:Art:logo.ai", true, "/Volumes/Mac HD/Art/logo.ai"},
        {",10,20", true, ""},
        {"", true, ""},
        {"C:", true, "C:"},
        {"C:\\a\\b.ai,1,2", true, "C:/a/b.ai"},
        {"a,b", true, "a,b"},                                 // one comma stays
        {"dir/a,1,2,3", true, "dir/a,1"},                     // only the last two numbers go
        {"dir/a,x,2", true, "dir/a,x,2"},                     // not two numbers
        {"Disk:back\\slash", true, "Disk:back/slash"},        // '\\' nearer the end: Windows style
        {"Disk:F\\x:name", true, "/Volumes/Disk/F\\x/name"},  // ':' nearer: Mac keeps '\\'
        {"/abs/Mac:style", true, "/abs/Mac/style"},           // already absolute: no volume prefix
        {"plain/unix/path", true, "plain/unix/path"},
    };
    for (const AssignCase& c : cases) {
        FilePath p;
        p.assign(c.source, c.parse);
        EXPECT_STREQ(p.c_str(), c.expected) << c.source;
        EXPECT_FALSE(p.isTruncated()) << c.source;
    }
}

// An ordinary assignment keeps the first 259 characters, a parsed one the last 259.
TEST(FilePathTest, LongSourcesAreCutAndMarked) {
    std::string longSource(300, 'a');
    FilePath p;
    p.assignNormalized(longSource.c_str());
    EXPECT_EQ(p.length(), 259);
    EXPECT_TRUE(p.isTruncated());

    // A saved path keeps its tail, which holds the file name.
    std::string saved = "C:\\" + std::string(280, 'd') + "\\name.ai";
    // The source has 3 + 280 + 8 = 291 characters, so 32 go from the front. The eight of
    // "/name.ai" then start at 259 - 8 = 251.
    p.assignParsed(saved.c_str());
    EXPECT_EQ(p.length(), 259);
    EXPECT_TRUE(p.isTruncated());
    EXPECT_EQ(std::string(p.c_str()).substr(251), "/name.ai");

    // The volume prefix can push a path over the limit too.
    std::string mac = "Disk:" + std::string(250, 'm') + ":f";
    // The source itself fits, with 5 + 250 + 2 = 257 characters, but the nine of "/Volumes/" make
    // it 266.
    p.assignParsed(mac.c_str());
    EXPECT_EQ(p.length(), 259);
    EXPECT_TRUE(p.isTruncated());

    // Building on a cut path keeps the mark; a new assignment clears it.
    p.parent(false);
    EXPECT_TRUE(p.isTruncated());
    p.assignNormalized("short");
    EXPECT_FALSE(p.isTruncated());
    std::string part(200, 'b');
    p.append(part.c_str());
    EXPECT_FALSE(p.isTruncated());
    // The first append gave 5 + 1 + 200 = 206 characters, slash included. This one would need 407,
    // so the path is cut and marked.
    p.append(part.c_str());
    EXPECT_TRUE(p.isTruncated());
    EXPECT_EQ(p.length(), 259);
}

TEST(FilePathTest, AppendParentAndFileNames) {
    struct Case {
        const char* path;
        const char* component;
        const char* expected;
    };
    const Case appends[] = {
        {"", "b", "b"}, {"a/", "b", "a/b"}, {"a", "b", "a/b"}, {"a", "x\\y", "a/x/y"}};
    // A slash goes between the parts unless the path is empty or already ends in one, and
    // backslashes in the component are converted too.
    for (const Case& c : appends) {
        FilePath p;
        p.assignNormalized(c.path);
        p.append(c.component);
        EXPECT_STREQ(p.c_str(), c.expected) << c.path << " + " << c.component;
    }

    FilePath p;
    p.assignNormalized("a/b/c");
    p.append(nullptr);
    EXPECT_STREQ(p.c_str(), "a/b/c");
    // The argument decides whether the trailing slash stays. A path without a slash, like "plain"
    // below, has no parent to go to and is left unchanged.
    p.parent(true);
    EXPECT_STREQ(p.c_str(), "a/b/");
    p.assignNormalized("a/b/c");
    p.parent(false);
    EXPECT_STREQ(p.c_str(), "a/b");
    p.assignNormalized("plain");
    p.parent(false);
    EXPECT_STREQ(p.c_str(), "plain");

    p.assignNormalized("a/b/old.txt");
    p.replaceFileName("new.txt");
    EXPECT_STREQ(p.c_str(), "a/b/new.txt");
    p.replaceFileName(nullptr);
    EXPECT_STREQ(p.c_str(), "a/b/new.txt");
    char name[5];
    p.fileName(name, sizeof name);
    EXPECT_STREQ(name, "new.");  // cut to size - 1
    // A null destination must be ignored, whatever size comes with it.
    p.fileName(nullptr, 10);
    p.copyTo(name, sizeof name);
    EXPECT_STREQ(name, "a/b/");
    p.assignNormalized("noslash");
    p.replaceFileName("other");
    EXPECT_STREQ(p.c_str(), "other");
    EXPECT_FALSE(p.isEmpty());
    EXPECT_TRUE(FilePath().isEmpty());
}

// An extension of up to four characters after the last dot of the file name is replaced; otherwise
// the new one is added. The dot in "v1.2/scene" belongs to a folder and does not count.
TEST(FilePathTest, SetExtensionAndOverwriteNameEnd) {
    struct Case {
        const char* path;
        const char* extension;
        const char* expected;
    };
    const Case cases[] = {
        {"out/render.tif", "tga", "out/render.tga"},
        {"out/render", "tga", "out/render.tga"},
        {"out/a.ai", "tga", "out/a.ai"},  // names of 4 characters stay
        {"out/photo.jpeg", "png", "out/photo.png"},
        {"out/photo.jpeg2", "png", "out/photo.jpeg2.png"},  // 5 characters: no extension
        {"v1.2/scene", "vlp", "v1.2/scene.vlp"},
    };
    for (const Case& c : cases) {
        FilePath p;
        p.assignNormalized(c.path);
        p.setExtension(c.extension);
        EXPECT_STREQ(p.c_str(), c.expected) << c.path;
    }

    // The render log's name: "####" over the end of the base name, then ".log".
    FilePath p;
    p.assignNormalized("out/render0001.tif");
    // The text replaces as many characters as it has itself, counted back from the dot: "0001"
    // becomes "####" and the length stays the same.
    p.overwriteNameEnd("####");
    EXPECT_STREQ(p.c_str(), "out/render####.tif");
    p.setExtension("log");
    EXPECT_STREQ(p.c_str(), "out/render####.log");

    // In these rows the extension field holds the text handed to overwriteNameEnd.
    const Case unchanged[] = {{"out/ab.tif", "####", "out/ab.tif"},  // base shorter than text
                              {"out/render", "####", "out/render"},  // no extension
                              {"out/render.tif", "", "out/render.tif"}};
    for (const Case& c : unchanged) {
        p.assignNormalized(c.path);
        p.overwriteNameEnd(c.extension);
        EXPECT_STREQ(p.c_str(), c.expected) << c.path;
    }
}

// Each p is gone after its round, so the array must own its text. Entry 0 also has to outlast any
// move of the storage during the 49 later appends.
TEST(FilePathTest, CopiesInDynArraysKeepTheirText) {
    DynArray<FilePath> list;
    for (int i = 0; i < 50; ++i) {
        FilePath p;
        p.assignNormalized((numberedName("dir/", i)).c_str());
        list.append(p);
    }
    EXPECT_STREQ(list[0].c_str(), "dir/0");
    EXPECT_STREQ(list[49].c_str(), "dir/49");
}

TEST(PathUtilsTest, StringHelpers) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // A dot is replaced at the start of a name but not inside it. Bytes above 0x7f are replaced
    // singly, so the two-byte é becomes two underscores, while 0x7f itself stays. The three
    // reserved names are exchanged as a whole.
    const Case safe[] = {
        {".my:mat?", "_my_mat_"},
        {"defaultMtl", "Pick_A_Different_Name"},
        {"defaultObjXStyle", "Pick_A_Different_Name"},
        {"defaultProfileI", "Pick_A_Different_Name"},
        {"a\\b/c*d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
        {"tab\there\x7f", "tab_here\x7f"},
        {"caf\xc3\xa9", "caf__"},
        {"ok.name", "ok.name"},
    };
    for (const Case& c : safe) {
        char buf[64];
        copyCString(buf, c.name);
        makeSafeMaterialName(buf, sizeof buf);
        EXPECT_STREQ(buf, c.expected) << c.name;
    }
    // The replacement never runs past the caller's buffer.
    char small[11] = "defaultMtl";
    makeSafeMaterialName(small, sizeof small);
    EXPECT_STREQ(small, "Pick_A_Dif");

    const Case strip[] = {
        {"render.tif", "render"}, {"a.b.c", "a.b"}, {".hidden", ".hidden"}, {"none", "none"}};
    for (const Case& c : strip) {
        char buf[32];
        copyCString(buf, c.name);
        stripFileExtension(buf);
        EXPECT_STREQ(buf, c.expected) << c.name;
    }

    // The expected field serves as a yes or no here, "1" or "0". The match is case-sensitive and
    // needs the dot.
    const Case movies[] = {{"clip.mov", "1"}, {"clip.MOV", "0"}, {".mov", "1"},
                           {"mov", "0"},      {"a.mov2", "0"},   {"", "0"}};
    for (const Case& c : movies)
        EXPECT_EQ(isMovFile(c.name), c.expected[0] == '1') << c.name;

    EXPECT_EQ(cstrEquals("abc", "abc"), 1);
    EXPECT_EQ(cstrEquals("abc", "abd"), 0);
    EXPECT_EQ(cstrEquals("abc", "ab"), 0);
    EXPECT_EQ(cstrEquals(nullptr, nullptr), 1);
    EXPECT_EQ(cstrEquals("a", nullptr), 0);
    char out[8];
    EXPECT_EQ(copyCString(out, "xyz"), out);
    EXPECT_STREQ(out, "xyz");
}

// Supplies dir_, path() and put() from the temporary home to the tests that touch the disk.
class PathUtilsFsTest : public ff_test::TempHomeTest {};

TEST_F(PathUtilsFsTest, ExistsCreateAndRename) {
    FilePath out;
    // joinPath just builds the text; nothing exists on disk until createSubFolder is called.
    EXPECT_TRUE(joinPath(dir_.c_str(), out, "sub"));
    EXPECT_EQ(std::string(out.c_str()), path("sub"));
    EXPECT_FALSE(fileExists(out));
    EXPECT_TRUE(createSubFolder(dir_.c_str(), "sub"));
    EXPECT_TRUE(fileExists(out));
    EXPECT_FALSE(createSubFolder(dir_.c_str(), "sub"));  // exists already
    EXPECT_FALSE(createSubFolder(out, "a/b"));           // only the last level is made
    // Without a sub-folder name, the first path itself is created.
    EXPECT_TRUE(createSubFolder(path("made").c_str(), nullptr));

    put(path("one"), "1");
    put(path("two"), "2");
    FilePath target;
    target.assignNormalized(path("two").c_str());
    // Success is 0 and failure -1. An existing target makes the call fail, and the source must
    // still be there afterwards.
    EXPECT_EQ(renameFile(path("one").c_str(), target), -1);  // never replaces
    EXPECT_TRUE(fs::exists(path("one")));
    FilePath moved;
    moved.assignNormalized(path("sub/moved").c_str());
    EXPECT_EQ(renameFile(path("one").c_str(), moved), 0);
    EXPECT_TRUE(fs::exists(path("sub/moved")));
    EXPECT_FALSE(fs::exists(path("one")));
}

TEST_F(PathUtilsFsTest, DeletesNeverFollowLinks) {
    // outside/keep.txt must survive the deletion of a tree that links to it.
    fs::create_directories(path("outside"));
    put(path("outside/keep.txt"), "keep");
    fs::create_directories(path("tree/inner"));
    put(path("tree/inner/f.txt"), "f");
    fs::create_directory_symlink(path("outside"), path("tree/inner/link"));
    fs::create_symlink(path("outside/keep.txt"), path("tree/filelink"));

    // The second argument chooses permanent deletion; with false the item goes to the trash.
    EXPECT_TRUE(shellDelete(path("tree").c_str(), true));
    EXPECT_FALSE(fs::exists(path("tree")));
    EXPECT_TRUE(fs::exists(path("outside/keep.txt")));
    EXPECT_FALSE(shellDelete(path("tree").c_str(), true));  // nothing left to delete

    // A link given directly goes as a link.
    fs::create_directory_symlink(path("outside"), path("toplink"));
    EXPECT_TRUE(shellDelete(path("toplink").c_str(), true));
    // is_symlink looks at the link itself, whereas exists would follow it to the folder, which is
    // still there.
    EXPECT_FALSE(fs::is_symlink(path("toplink")));
    EXPECT_TRUE(fs::exists(path("outside/keep.txt")));
}

TEST_F(PathUtilsFsTest, ShellDeleteMovesToTheTrash) {
    fs::create_directories(path("lib/sub"));
    put(path("lib/sub/a.vlm"), "a");
    // The link points back to its own ancestor, so code that followed it would go round in
    // circles.
    fs::create_directory_symlink(path("lib"), path("lib/sub/loop"));
    EXPECT_TRUE(shellDelete(path("lib").c_str(), false));
    EXPECT_FALSE(fs::exists(path("lib")));
    const std::string trash = dir_ + "/home/data/Trash";
    EXPECT_TRUE(fs::exists(trash + "/files/lib/sub/a.vlm"));
    // The link's target, the old lib path, is gone by now, so exists would report false even for a
    // link that was moved correctly.
    EXPECT_TRUE(fs::is_symlink(trash + "/files/lib/sub/loop"));
    EXPECT_TRUE(fs::exists(trash + "/info/lib.trashinfo"));
}

TEST_F(PathUtilsFsTest, CutPathsAreRefused) {
    std::string longPath = dir_;
    while (longPath.size() < 300)
        longPath += "/abcdefghij";
    FilePath cut;
    cut.assignNormalized(longPath.c_str());
    ASSERT_TRUE(cut.isTruncated());
    const std::string shorter = cut.c_str();
    // With the shortened path really on disk, a plain existence check would succeed, so the
    // refusals below must come from the mark.
    fs::create_directories(shorter);  // the path it was cut to does exist
    EXPECT_FALSE(fileExists(cut));
    EXPECT_FALSE(shellDelete(cut, true));
    EXPECT_TRUE(fs::exists(shorter));
    // A copy and its parent keep the mark, so creation is refused although this parent folder
    // exists.
    FilePath parentOfCut = cut;
    parentOfCut.parent(false);
    EXPECT_FALSE(createSubFolder(parentOfCut, "x"));
    EXPECT_FALSE(fs::exists(std::string(parentOfCut.c_str()) + "/x"));

    put(path("src"), "s");
    // A marked target is enough for a refusal, and the source file stays in place.
    EXPECT_EQ(renameFile(path("src").c_str(), cut), -1);
    EXPECT_EQ(renameFile(cut, cut), -1);
    EXPECT_TRUE(fs::exists(path("src")));
}

}  // namespace file_path_test
