/*
 * Keeps a grid of equally sized tiles in a swap file and a limited number of them in memory. Pixel
 * access runs from readRect or writePixel through pixelAddress to tile, which hands back a
 * resident tile or loads it into a new, emptied or evicted slot. A tile record and the slot table
 * refer to each other and must change together. A changed tile reaches the file only on eviction,
 * and only if its dirty mark is set.
 */
#include "render/images/paged_pixel_store.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/file_system.h"
#include "platform/temp_file.h"

namespace paged_pixel_store_detail {

// Zeros are written to a new swap file in pieces of this size.
constexpr int64_t kFillChunk = int64_t{1} << 20;

}  // namespace paged_pixel_store_detail

using namespace paged_pixel_store_detail;

PagedPixelStore::PagedPixelStore(const std::string& folder, int width, int height, int tileWidth,
                                 int tileHeight, int bytesPerPixel, int residentLimit) {
    if (width < 0 || height < 0 || tileWidth < 1 || tileHeight < 1 || bytesPerPixel < 1)
        throw std::bad_alloc();
    tileWidth_ = tileWidth;
    tileHeight_ = tileHeight;
    bytesPerPixel_ = bytesPerPixel;
    // Rounds up so that a partly covered tile counts whole: width 100 with tiles of 64 gives (100
    // + 63) / 64 = 2. The 64-bit sum cannot overflow for widths near the int limit.
    tilesAcross_ = static_cast<int>((static_cast<int64_t>(width) + tileWidth - 1) / tileWidth);
    tilesDown_ = static_cast<int>((static_cast<int64_t>(height) + tileHeight - 1) / tileHeight);
    const int64_t count = static_cast<int64_t>(tilesAcross_) * tilesDown_;
    const int64_t pixels = static_cast<int64_t>(tileWidth) * tileHeight;
    // Tiles and swap offsets must be countable in 64 bits and tiles addressable in memory.
    if (count > std::numeric_limits<int>::max() ||
        pixels > std::numeric_limits<int64_t>::max() / bytesPerPixel)
        throw std::bad_alloc();
    tileBytes_ = pixels * bytesPerPixel;
    if (static_cast<uint64_t>(tileBytes_) > std::numeric_limits<size_t>::max() / 2 ||
        (count > 0 && tileBytes_ > std::numeric_limits<int64_t>::max() / count))
        throw std::bad_alloc();
    tiles_.resize(static_cast<size_t>(count));
    maxResident_ = std::max(1, residentLimit);

    if (!plat::createUniqueFile(folder, "ffswap", path_)) throw std::bad_alloc();
    bool filled = file_.open(path_.c_str(), plat::FileHandle::Mode::readWriteCreate);
    if (filled) {
        // At least one byte and no more than the whole file, so a small store does not allocate a
        // full chunk.
        const std::vector<uint8_t> zeros(
            static_cast<size_t>(std::min(kFillChunk, std::max<int64_t>(1, tileBytes_ * count))));
        for (int64_t left = tileBytes_ * count; filled && left > 0;) {
            const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(zeros.size()));
            filled = file_.write(zeros.data(), static_cast<size_t>(n)) == n;
            left -= n;
        }
    }
    // The destructor does not run for an object whose constructor throws, so the swap file has to
    // be removed here.
    if (!filled) {
        file_.abandon();
        plat::removeFile(path_.c_str());
        throw std::bad_alloc();
    }
}

PagedPixelStore::~PagedPixelStore() {
    file_.abandon();
    // Only the file this store made; never a folder or anything else at another path.
    if (!path_.empty()) plat::removeFile(path_.c_str());
}

bool PagedPixelStore::writeTile(int index, const uint8_t* data) {
    const int64_t at = tileBytes_ * index;
    if (file_.seekTo(at) != at) return false;
    return file_.write(data, static_cast<size_t>(tileBytes_)) == tileBytes_;
}

// A read may deliver fewer bytes than asked, so the loop goes on behind what has arrived. End of
// file before the tile is complete is a failure and can leave the buffer partly overwritten.
bool PagedPixelStore::readTile(int index, uint8_t* data) {
    const int64_t at = tileBytes_ * index;
    if (file_.seekTo(at) != at) return false;
    int64_t got = 0;
    while (got < tileBytes_) {
        const int64_t n = file_.read(data + got, static_cast<size_t>(tileBytes_ - got));
        if (n <= 0) return false;
        got += n;
    }
    return true;
}

// The counter rises before it is stored, so a later access has a larger number and the smallest
// lastUse marks the tile unused for longest.
PagedPixelStore::TileRecord* PagedPixelStore::touch(TileRecord& record) {
    record.lastUse = ++useCounter_;
    return &record;
}

PagedPixelStore::TileRecord* PagedPixelStore::tile(int index) {
    if (index < 0 || static_cast<size_t>(index) >= tiles_.size()) return nullptr;
    TileRecord& wanted = tiles_[static_cast<size_t>(index)];
    if (wanted.slot >= 0) return touch(wanted);

    if (static_cast<int>(resident_.size()) < maxResident_) {
        // A new slot: a zeroed buffer, the content of a tile never written to the file.
        auto buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(tileBytes_));
        // Read before any record changes: on failure the new buffer is freed and the slot table
        // stays as it was.
        if (wanted.onDisk && !readTile(index, buffer.get())) return nullptr;
        wanted.data = buffer.get();
        wanted.slot = static_cast<int32_t>(resident_.size());
        wanted.dirty = false;
        // Both vectors grow together, so one slot number indexes both. Moving the unique_ptr
        // leaves the block where it is, and wanted.data stays valid.
        resident_.push_back(index);
        buffers_.push_back(std::move(buffer));
        return touch(wanted);
    }

    // A slot left empty by a failed read first; else the least recently used tile, the lower
    // slot on a tie.
    int slot = -1;
    for (size_t s = 0; s < resident_.size() && slot < 0; ++s) {
        if (resident_[s] < 0) slot = static_cast<int>(s);
    }
    if (slot < 0) {
        uint64_t oldest = std::numeric_limits<uint64_t>::max();
        for (size_t s = 0; s < resident_.size(); ++s) {
            const TileRecord& t = tiles_[static_cast<size_t>(resident_[s])];
            if (t.lastUse < oldest) {
                oldest = t.lastUse;
                slot = static_cast<int>(s);
            }
        }
        const int victimIndex = resident_[static_cast<size_t>(slot)];
        TileRecord& victim = tiles_[static_cast<size_t>(victimIndex)];
        // A clean victim is dropped without a write: the file, or zeros if it was never written,
        // gives its content again.
        if (victim.dirty) {
            // A victim whose write-back failed stays resident.
            if (!writeTile(victimIndex, victim.data)) return nullptr;
            victim.dirty = false;
            victim.onDisk = true;
        }
        victim.data = nullptr;
        victim.slot = -1;
    }
    uint8_t* buffer = buffers_[static_cast<size_t>(slot)].get();
    // The slot counts as empty until the load succeeds; otherwise a failed read would leave it
    // naming a tile that is no longer there.
    resident_[static_cast<size_t>(slot)] = -1;
    // Only a tile whose bytes went to the file is read back; any other is zeros.
    if (!wanted.onDisk) {
        std::memset(buffer, 0, static_cast<size_t>(tileBytes_));
    } else if (!readTile(index, buffer)) {
        return nullptr;
    }
    resident_[static_cast<size_t>(slot)] = index;
    wanted.data = buffer;
    wanted.slot = slot;
    wanted.dirty = false;
    return touch(wanted);
}

// With 64 x 64 tiles, 3 across and 4 bytes a pixel, (70, 130) is column 1, row 2, so tile 7, at
// offset (2 * 64 + 6) * 4 = 536. The limit is the tile grid, not the image width. The address
// holds only until a later request evicts the tile, and taking it does not set the dirty mark.
uint8_t* PagedPixelStore::pixelAddress(int x, int y) {
    if (x < 0 || y < 0) return nullptr;
    const int column = x / tileWidth_;
    const int row = y / tileHeight_;
    if (column >= tilesAcross_ || row >= tilesDown_) return nullptr;
    TileRecord* t = tile(tilesAcross_ * row + column);
    if (t == nullptr) return nullptr;
    const size_t offset = (static_cast<size_t>(y % tileHeight_) * static_cast<size_t>(tileWidth_) +
                           static_cast<size_t>(x % tileWidth_)) *
                          static_cast<size_t>(bytesPerPixel_);
    return t->data + offset;
}

int PagedPixelStore::writePixel(int x, int y, const void* bytes) {
    uint8_t* at = pixelAddress(x, y);
    if (at == nullptr) return -1;
    std::memcpy(at, bytes, static_cast<size_t>(bytesPerPixel_));
    tiles_[static_cast<size_t>(tilesAcross_ * (y / tileHeight_) + x / tileWidth_)].dirty = true;
    return 0;
}

// Columns 60 to 130 with tiles 64 wide are copied as 60..63, 64..127 and 128..130. Each run looks
// its tile up again, because loading the next tile may evict the previous one. An empty rectangle
// gives 0; after -1 the buffer may be partly filled.
int PagedPixelStore::readRect(int x0, int y0, int x1, int y1, void* buffer) {
    auto* out = static_cast<uint8_t*>(buffer);
    const size_t pixelBytes = static_cast<size_t>(bytesPerPixel_);
    for (int y = y0; y <= y1; ++y) {
        // Each run of pixels that share a tile row is one copy.
        for (int x = x0; x <= x1;) {
            const uint8_t* at = pixelAddress(x, y);
            if (at == nullptr) return -1;
            const int64_t tileEnd = (static_cast<int64_t>(x / tileWidth_) + 1) * tileWidth_ - 1;
            const int runEnd = static_cast<int>(std::min<int64_t>(x1, tileEnd));
            const size_t bytes = static_cast<size_t>(runEnd - x + 1) * pixelBytes;
            std::memcpy(out, at, bytes);
            out += bytes;
            x = runEnd + 1;
        }
    }
    return 0;
}
