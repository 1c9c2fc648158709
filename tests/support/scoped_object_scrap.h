#pragma once

// A clipboard of a test's own: the program's object clipboard is replaced for one scope and given
// back at its end, also when a failed assertion leaves the test early, so that later tests of the
// same process still find the program's.

#include "project/object_scrap.h"

namespace ff_test {

class ScopedObjectScrap {
  public:
    ScopedObjectScrap() : previous_(objectScrap()) { setObjectScrap(&scrap_); }
    ~ScopedObjectScrap() { setObjectScrap(previous_); }
    ScopedObjectScrap(const ScopedObjectScrap&) = delete;
    ScopedObjectScrap& operator=(const ScopedObjectScrap&) = delete;

    ObjectScrap& scrap() { return scrap_; }
    ObjectScrap* previous() const { return previous_; }

  private:
    ObjectScrap scrap_;
    ObjectScrap* const previous_;
};

}  // namespace ff_test
