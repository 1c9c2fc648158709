#pragma once

#include <cstdint>
#include <string>

// Caps on what a reader builds from one file, counted as it reads: a small file must not be able
// to make the reader grow without bound, whatever it claims or repeats. A reader that goes over
// one stops and refuses the file with a message naming the budget.
struct ReadLimits {
    int64_t records = 50'000;                        // members, profiles, paths
    int64_t points = 8'000'000;                      // outline and mesh points
    int64_t nesting = 256;                           // open blocks or groups at once
    int64_t decompressedBytes = int64_t{256} << 20;  // bytes inflated from compressed streams
};

// The limits new budgets start from; a preference may change them for the whole program.
ReadLimits defaultReadLimits();
void setDefaultReadLimits(const ReadLimits& limits);

class ReadBudget {
  public:
    enum Kind { kRecords, kPoints, kNesting, kDecompressedBytes };

    explicit ReadBudget(const ReadLimits& limits = defaultReadLimits()) : limits_(limits) {}

    // Each adds to its count: true while within the budget. Once one is exceeded every later call
    // answers false, and message() says which.
    bool addRecords(int64_t n = 1) { return add(kRecords, records_, n, limits_.records); }
    bool addPoints(int64_t n = 1) { return add(kPoints, points_, n, limits_.points); }
    bool addDecompressedBytes(int64_t n) {
        return add(kDecompressedBytes, decompressed_, n, limits_.decompressedBytes);
    }
    // The depth of open blocks now; nesting counts the deepest seen.
    bool noteDepth(int64_t depth);

    bool exceeded() const { return exceeded_; }
    Kind exceededKind() const { return kind_; }
    // "The file needs more than 50000 records, the most a file may hold (the read budget of
    // records)." Empty while within the budget.
    std::string message() const;
    const ReadLimits& limits() const { return limits_; }

    // The budget's name as messages spell it: "records", "points", "nesting levels",
    // "decompressed bytes".
    static const char* kindName(Kind kind);

  private:
    // Inline: a reader counts its points a glyph or a record at a time, by the thousand.
    bool add(Kind kind, int64_t& count, int64_t n, int64_t limit) {
        if (exceeded_) return false;
        // Counted so that a huge n cannot wrap the sum.
        if (n < 0 || n > limit - count) {
            exceeded_ = true;
            kind_ = kind;
            return false;
        }
        count += n;
        return true;
    }

    ReadLimits limits_;
    int64_t records_ = 0;
    int64_t points_ = 0;
    int64_t decompressed_ = 0;
    bool exceeded_ = false;
    Kind kind_ = kRecords;
};
