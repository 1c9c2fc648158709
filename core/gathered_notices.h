#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

// While one lives (main thread only), notices are gathered instead of shown, so that reading a
// file tells what it met in one notice at its end instead of one per damaged line. Gatherings
// nest: the innermost one takes the notices, and what it tells goes to the one around it.
class GatheredNotices {
  public:
    // The problems a notice lists before it only counts the rest.
    static constexpr int kListed = 5;

    // Gathers for the file named (a path).
    explicit GatheredNotices(std::string file);
    // Tells what was gathered, unless told or discarded before.
    ~GatheredNotices();
    GatheredNotices(const GatheredNotices&) = delete;
    GatheredNotices& operator=(const GatheredNotices&) = delete;

    // The first kListed notices, in the order they came, each as one line (line breaks made
    // blanks); a notice repeated word for word counts once.
    const std::vector<std::string>& texts() const { return texts_; }
    // How many different notices came.
    int64_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Adds a line of the gatherer's own to what it tells, as the notices are; an empty text adds
    // nothing.
    void add(const char* text);
    // From now on a notice of the keyword reader, which ends with the byte it was at, begins with
    // the line of the file that holds that byte ("Line 31: ..."): a user finds a line, not a byte.
    void tellLines();
    // The one notice for the file: its path, how many problems, the first kListed of them, then
    // the ending when given. Empty when nothing was gathered.
    std::string message(const std::string& ending = {}) const;
    // Stops gathering and shows that notice, when there is one.
    void tell(const std::string& ending = {});
    // Stops gathering and drops what was gathered.
    void discard();

  private:
    void stop();
    // ownFile: the notice comes from the reading of this gathering's file.
    void add(const char* text, bool ownFile);
    // The line of the gathered file (from 1) that holds the byte; 0 when it cannot be read.
    int64_t lineOf(int64_t byte);

    std::string file_;
    std::vector<std::string> texts_;
    std::unordered_set<size_t> seen_;  // hashes of the lines counted
    int64_t count_ = 0;
    bool gathering_ = true;
    bool tellLines_ = false;
    bool linesRead_ = false;
    std::vector<int64_t> lineEnds_;  // the offsets of the file's line feeds, once read
};

// Gives the notice to the innermost gathering: true when one took it (alertMessage then shows
// nothing).
bool gatherNotice(const char* text);
