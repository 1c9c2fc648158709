#pragma once

#include "core/dyn_array.h"

// The system's character string. The text may hold any byte; it is kept zero-terminated inside its
// own storage (one byte beyond the capacity is reserved for that), so c_str needs no copy and its
// result stays valid until this string changes. Assignment, concatenation, reversal and splitting
// treat the other text as zero-terminated: a zero byte ends what they copy.
class DynString {
  public:
    static constexpr int kDefaultStep = 128;

    DynString() = default;
    DynString(const char* text);  // implicit: texts compare and assign freely
    // The n bytes as they are; the growth step starts at n.
    DynString(const char* bytes, int n);
    // One character; a zero character gives the empty string.
    explicit DynString(char ch);
    explicit DynString(int value);            // "%d"
    explicit DynString(unsigned long value);  // "%lu"
    // "%.Nf" with N = decimals, always with a '.' whatever the user's locale.
    DynString(double value, int decimals);
    // Same text; capacity = the other's length, growth step = the other's.
    DynString(const DynString& other);
    DynString(DynString&& other) noexcept;
    ~DynString();

    // Copies the other's text up to its first zero byte; self-assignment changes nothing.
    DynString& operator=(const DynString& other);
    // Takes over the other's storage; the text still ends at its first zero byte.
    DynString& operator=(DynString&& other) noexcept;
    DynString& operator=(const char* text);

    const char* c_str() const { return data_ != nullptr ? data_ : ""; }
    bool isEmpty() const { return length_ == 0; }
    int length() const { return length_; }
    int capacity() const { return capacity_; }
    int growStep() const { return growStep_; }
    char* data() { return data_; }
    const char* data() const { return data_; }
    char& operator[](int i) { return data_[i]; }
    char operator[](int i) const { return data_[i]; }

    // ASCII letters only, so UTF-8 sequences stay intact.
    void toLower();
    void toUpper();

    // -1, 0 or 1 comparing signed bytes; a proper prefix sorts first.
    int compare(const DynString& other) const;
    int compareNoCase(const DynString& other) const;
    int indexOf(char ch) const;
    int lastIndexOf(char ch) const;

    // Equal lengths and equal text up to that length or up to a zero byte in both.
    bool operator==(const DynString& other) const;
    bool operator!=(const DynString& other) const { return !(*this == other); }
    // The same against a text (null reads as empty), without making a string of it.
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }
    bool endsWith(const DynString& other) const;

    // Appends n bytes as they are; returns the old length.
    int appendBytes(const char* bytes, int n);
    void append(const char* text);
    void append(char ch);

    DynString operator+(const DynString& other) const;
    DynString operator+(const char* text) const;

    // Characters from..to; a negative `to` runs to the end. Out-of-range ends are clamped.
    DynString substring(int from, int to) const;
    // In place; zero bytes are dropped.
    void reverse();
    // Fields separated by runs of space, TAB and line feed; returns the number of fields.
    int splitWhitespace(DynArray<DynString>& out) const;
    // Every delimiter ends a field, empty fields included; returns the number of fields.
    int split(DynArray<DynString>& out, const char* delimiters) const;

    // min(length, size-1) characters and a terminator.
    void copyTo(char* buffer, int size) const;
    // The first 255 characters read like strtod / strtol in the C locale; 0 when unreadable.
    double toDouble() const;
    int toInt() const;

  private:
    void growFor(int64_t needed);
    void replaceStorage(int n);
    // length 0, then the bytes up to n or up to a zero byte, whichever comes first.
    void assignText(const char* text, int n);

    char* data_ = nullptr;
    int length_ = 0;
    int capacity_ = 0;
    int growStep_ = kDefaultStep;
};
