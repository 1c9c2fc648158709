#pragma once

#include <vector>

#include "platform/cursor.h"

// The cursor ids the program asks for, in order, while the recorder lives; the presenter before
// it comes back afterwards.
class RecordedCursors : public plat::CursorPresenter {
  public:
    RecordedCursors() : before_(plat::cursorPresenter()) { plat::setCursorPresenter(this); }
    ~RecordedCursors() override { plat::setCursorPresenter(before_); }
    RecordedCursors(const RecordedCursors&) = delete;
    RecordedCursors& operator=(const RecordedCursors&) = delete;
    void showCursor(int id) override { shown.push_back(id); }
    std::vector<int> shown;

  private:
    plat::CursorPresenter* before_;
};
