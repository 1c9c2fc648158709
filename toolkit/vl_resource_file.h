#pragma once

#include <string>

// The program's string-table resources (compiled in). Open from construction until close.
class vlResourceFile {
  public:
    vlResourceFile() = default;
    virtual ~vlResourceFile() = default;

    virtual int open() { return 0; }
    // The string of that id into out (empty when the table has none): 0; -1 after close, with
    // out untouched.
    virtual int loadString(int id, std::string& out) const;
    virtual void close() { open_ = false; }

  private:
    bool open_ = true;
};

// One string of the program's string table.
class vlResString {
  public:
    vlResString(const vlResourceFile& file, int id) { file.loadString(id, text); }
    virtual ~vlResString() = default;
    virtual void clear() { text.clear(); }
    std::string text;
};
