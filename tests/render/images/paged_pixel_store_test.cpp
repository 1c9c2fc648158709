#include "render/images/paged_pixel_store.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace paged_pixel_store_test {

// A folder of its own for the swap files of one test.
class SwapFolder {
  public:
    SwapFolder() {
        char templ[] = "/tmp/ff_paged_XXXXXX";
        if (mkdtemp(templ) != nullptr) folder_ = templ;
    }
    ~SwapFolder() {
        if (!folder_.empty()) plat::removeTree(folder_.c_str());
    }
    const std::string& path() const { return folder_; }

  private:
    std::string folder_;
};

int64_t fileSize(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

uint32_t pixel(const uint8_t* at) {
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

TEST(PagedPixelStore, GridAndSwapFile) {
    SwapFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::string path;
    {
        // 130 x 70 in 50 x 50 tiles: 3 x 2 tiles, the last column and row partly outside.
        PagedPixelStore store(folder.path(), 130, 70, 50, 50, 16, 4);
        path = store.path();
        EXPECT_EQ(path.rfind(folder.path() + "/", 0), 0u) << path;
        EXPECT_EQ(store.tilesAcross(), 3);
        EXPECT_EQ(store.tilesDown(), 2);
        EXPECT_EQ(store.tileBytes(), 50 * 50 * 16);
        EXPECT_EQ(fileSize(path), 6 * 50 * 50 * 16);
        EXPECT_NE(store.pixelAddress(129, 69), nullptr);
        EXPECT_EQ(store.pixelAddress(150, 0), nullptr);
        EXPECT_EQ(store.pixelAddress(0, 100), nullptr);
        EXPECT_EQ(store.pixelAddress(-1, 0), nullptr);
        EXPECT_EQ(store.tile(6), nullptr);
        // A second store gets a file of its own.
        PagedPixelStore other(folder.path(), 10, 10, 50, 50, 4, 1);
        EXPECT_NE(other.path(), path);
    }
    EXPECT_FALSE(plat::pathExists(path.c_str()));
}

TEST(PagedPixelStore, DeletesOnlyItsOwnFile) {
    SwapFolder folder;
    const std::string neighbour = folder.path() + "/keep.txt";
    std::ofstream(neighbour) << "mine";
    {
        PagedPixelStore store(folder.path(), 10, 10, 5, 5, 4, 1);
        const uint32_t v = 7;
        EXPECT_EQ(store.writePixel(1, 1, &v), 0);
    }
    EXPECT_TRUE(plat::pathExists(neighbour.c_str()));
    EXPECT_TRUE(plat::isFolder(folder.path().c_str()));
}

TEST(PagedPixelStore, OneResidentTileSwapsBackAndForth) {
    SwapFolder folder;
    PagedPixelStore store(folder.path(), 100, 50, 50, 50, 4, 1);
    const uint32_t a = 0x11223344;
    const uint32_t b = 0x55667788;
    ASSERT_EQ(store.writePixel(3, 4, &a), 0);
    // Tile 1 takes the only slot: tile 0 goes to the file; tile 1 was never written: zeros.
    ASSERT_NE(store.pixelAddress(60, 4), nullptr);
    EXPECT_EQ(pixel(store.pixelAddress(60, 4)), 0u);
    ASSERT_EQ(store.writePixel(61, 4, &b), 0);
    EXPECT_EQ(pixel(store.pixelAddress(3, 4)), a);
    EXPECT_EQ(pixel(store.pixelAddress(61, 4)), b);
    EXPECT_EQ(pixel(store.pixelAddress(3, 5)), 0u);
    EXPECT_EQ(pixel(store.pixelAddress(99, 49)), 0u);
    EXPECT_EQ(store.residentCount(), 1);
    // The file holds tile 0's pixel at its place.
    std::ifstream in(store.path(), std::ios::binary);
    in.seekg((4 * 50 + 3) * 4);
    uint32_t onDisk = 0;
    in.read(reinterpret_cast<char*>(&onDisk), 4);
    EXPECT_EQ(onDisk, a);
}

TEST(PagedPixelStore, LeastRecentlyUsedTileLeaves) {
    SwapFolder folder;
    // Three tiles across, two may be resident.
    PagedPixelStore store(folder.path(), 30, 10, 10, 10, 4, 2);
    ASSERT_NE(store.tile(0), nullptr);
    ASSERT_NE(store.tile(1), nullptr);
    ASSERT_NE(store.tile(0), nullptr);
    ASSERT_NE(store.tile(2), nullptr);  // tile 1 is the oldest
    EXPECT_GE(store.tile(0)->slot, 0);
    EXPECT_EQ(store.tile(1)->slot, 1);  // back in the slot that tile 2 had taken from it
    EXPECT_EQ(store.useCounter(), 6u);
}

TEST(PagedPixelStore, PixelsSurviveAnyAccessOrder) {
    // Random writes and reads against a plain array, with few tiles resident.
    SwapFolder folder;
    const int w = 230;
    const int h = 170;
    PagedPixelStore store(folder.path(), w, h, 50, 50, 4, 3);
    std::vector<uint32_t> oracle(static_cast<size_t>(w * h), 0);
    std::mt19937 random(13);
    for (int step = 0; step < 20000; ++step) {
        const int x = static_cast<int>(random() % w);
        const int y = static_cast<int>(random() % h);
        if (random() % 3 == 0) {
            const uint32_t v = static_cast<uint32_t>(random());
            ASSERT_EQ(store.writePixel(x, y, &v), 0);
            oracle[static_cast<size_t>(y * w + x)] = v;
        } else {
            const uint8_t* at = store.pixelAddress(x, y);
            ASSERT_NE(at, nullptr);
            ASSERT_EQ(pixel(at), oracle[static_cast<size_t>(y * w + x)]) << x << "," << y;
        }
    }
    // A rectangle across tile borders, read row by row.
    std::vector<uint32_t> rect(static_cast<size_t>(120 * 60));
    ASSERT_EQ(store.readRect(40, 45, 159, 104, rect.data()), 0);
    for (int y = 45; y <= 104; ++y) {
        for (int x = 40; x <= 159; ++x) {
            ASSERT_EQ(rect[static_cast<size_t>((y - 45) * 120 + (x - 40))],
                      oracle[static_cast<size_t>(y * w + x)]);
        }
    }
    EXPECT_EQ(store.readRect(0, 0, 260, 0, rect.data()), -1);
}

TEST(PagedPixelStore, RefusesWhatItCannotHold) {
    SwapFolder folder;
    EXPECT_THROW(PagedPixelStore(folder.path() + "/missing/deeper", 10, 10, 5, 5, 4, 1),
                 std::bad_alloc);
    EXPECT_THROW(PagedPixelStore(folder.path(), -1, 10, 5, 5, 4, 1), std::bad_alloc);
    EXPECT_THROW(PagedPixelStore(folder.path(), 10, 10, 0, 5, 4, 1), std::bad_alloc);
    EXPECT_THROW(PagedPixelStore(folder.path(), 10, 10, 5, 5, 0, 1), std::bad_alloc);
    // Nothing left behind by the refusals.
    std::string name;
    bool opened = false;
    EXPECT_FALSE(plat::folderEntry(folder.path().c_str(), 3, name, &opened)) << name;
}

}  // namespace paged_pixel_store_test
