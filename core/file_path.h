#pragma once

#include <cstddef>

// A path of at most 259 characters in a fixed 260-byte buffer, always with '/' separators.
//
// Operations never fail: longer inputs are cut to fit. A cut path names some other file, so the
// path remembers that it was cut (isTruncated) and every operation that opens, creates, renames
// or deletes through a FilePath refuses a cut one. Assigning a new path clears the mark; the
// operations that build on the current path (append, parent, ...) keep it.
class FilePath {
  public:
    static constexpr int kCapacity = 260;
    static constexpr int kMaxLength = kCapacity - 1;
    // File names inside setExtension and overwriteNameEnd are taken at most this long.
    static constexpr int kMaxNameLength = 254;

    FilePath() noexcept = default;

    // parse false: assignNormalized; parse true: assignParsed.
    FilePath& assign(const char* source, bool parse);
    // At most 259 characters of source, every '\\' turned into '/'.
    FilePath& assignNormalized(const char* source);
    // A path read from a saved file, written on Windows (C:\a\b) or on a Mac (Disk:a:b), maybe
    // with a ",x,y" position suffix.
    FilePath& assignParsed(const char* source);

    // At most size - 1 characters into buffer, terminated.
    void copyTo(char* buffer, int size) const;
    bool isEmpty() const noexcept { return text_[0] == 0; }
    // The part after the last '/' (the whole path without '/'), at most size - 1 characters.
    void fileName(char* buffer, int size) const;
    // Cuts at the last '/'; keepSlash keeps the '/'.
    void parent(bool keepSlash);
    // Replaces everything after the last '/' (the whole path without '/') by name.
    void replaceFileName(const char* name);
    // Replaces an extension of 1-4 characters, or appends one; names of 4 characters or fewer
    // stay as they are. extension is given without its dot.
    void setExtension(const char* extension);
    // Overwrites the last characters of the base name (before an extension of 1-4 characters)
    // with text, keeping the name's length.
    void overwriteNameEnd(const char* text);
    // Appends "/component" (no doubled '/', nothing before the first component).
    void append(const char* component);

    const char* c_str() const noexcept { return text_; }
    int length() const noexcept;
    bool isTruncated() const noexcept { return truncated_; }

  private:
    // Copies at most kMaxLength characters of source and terminates; marks a cut.
    void setText(const char* source, std::size_t length);

    char text_[kCapacity] = {};
    bool truncated_ = false;
};
