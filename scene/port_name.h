#pragma once

#include <cstring>

// The name of a port or of a port's input. Such names are few, the program's own, and shared by
// every member of a kind: each is kept once for the process, and a name is one pointer to it.
class PortName {
  public:
    PortName() = default;
    // The process's copy of text (null reads as empty); never freed, since members freed at exit
    // still name their ports.
    static PortName kept(const char* text);

    const char* c_str() const { return text_; }
    int length() const { return static_cast<int>(std::strlen(text_)); }
    bool isEmpty() const { return text_[0] == '\0'; }
    // Null compares as empty.
    bool operator==(const char* other) const {
        return std::strcmp(text_, other != nullptr ? other : "") == 0;
    }
    bool operator==(const PortName& other) const {
        return text_ == other.text_ || std::strcmp(text_, other.text_) == 0;
    }

  private:
    explicit PortName(const char* text) : text_(text) {}

    const char* text_ = "";
};
