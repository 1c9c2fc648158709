#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_handle.h"

// The pixels of an image larger than its memory budget, kept in square tiles in a swap file of
// its own: at most a given number of tiles are in memory, and the least recently used one makes
// room when another is needed. Swap file: the tiles one after another in tile order (tilesAcross
// x tile row + tile column), tileBytes each, no header; inside a tile, pixels row by row.
//
// Threads: none; one caller at a time.
class PagedPixelStore {
  public:
    struct TileRecord {
        uint8_t* data = nullptr;  // the tile's bytes while resident
        int32_t slot = -1;        // resident slot, -1 when not resident
        bool dirty = false;       // written in memory since it was loaded
        bool onDisk = false;      // its bytes were written to the swap file at least once
        uint64_t lastUse = 0;     // use counter at the latest access
    };

    // Creates the swap file under a unique name in folder (empty: the system's temporary
    // folder) and fills it with zero tiles. Sizes below 1 (a width or height of 0 gives no
    // tiles), a file that cannot be made or filled, or tile memory that cannot be had raise
    // std::bad_alloc. At least one tile is ever resident.
    PagedPixelStore(const std::string& folder, int width, int height, int tileWidth, int tileHeight,
                    int bytesPerPixel, int residentLimit);
    // Frees the tiles, closes the swap file and deletes it (that file only).
    ~PagedPixelStore();
    PagedPixelStore(const PagedPixelStore&) = delete;
    PagedPixelStore& operator=(const PagedPixelStore&) = delete;

    // Makes the tile resident and marks its use; none for an index outside the grid or when the
    // swap file fails (the tiles in memory then stay as they were).
    TileRecord* tile(int index);
    // The pixel's bytes in its resident tile; none outside the tile grid or when the tile cannot
    // be made resident.
    uint8_t* pixelAddress(int x, int y);
    // Copies bytesPerPixel bytes into the pixel and marks its tile dirty: 0, or -1 as above.
    int writePixel(int x, int y, const void* bytes);
    // Copies rows y0..y1, columns x0..x1 (inclusive) row by row into the buffer: 0, or -1 when
    // a pixel lies outside the grid or a tile cannot be made resident.
    int readRect(int x0, int y0, int x1, int y1, void* buffer);

    const std::string& path() const { return path_; }
    int tilesAcross() const { return tilesAcross_; }
    int tilesDown() const { return tilesDown_; }
    int64_t tileBytes() const { return tileBytes_; }
    int maxResident() const { return maxResident_; }
    int residentCount() const { return static_cast<int>(resident_.size()); }
    uint64_t useCounter() const { return useCounter_; }

  private:
    bool writeTile(int index, const uint8_t* data);
    bool readTile(int index, uint8_t* data);
    TileRecord* touch(TileRecord& record);

    std::string path_;
    plat::FileHandle file_;
    uint64_t useCounter_ = 0;
    std::vector<TileRecord> tiles_;
    int maxResident_ = 1;
    std::vector<int> resident_;  // slot -> tile index, -1 for a slot that holds no tile
    std::vector<std::unique_ptr<uint8_t[]>> buffers_;
    int tileWidth_ = 0;
    int tileHeight_ = 0;
    int tilesAcross_ = 0;
    int tilesDown_ = 0;
    int bytesPerPixel_ = 0;
    int64_t tileBytes_ = 0;
};
