#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "core/command_io.h"

// The command stream over built-in tables compiled into the program, read row by row with the
// line-wise tokenizer (a quoted string ends at the end of its row). Writing produces C string
// literals, one per line, ready to be compiled into such a table.
class StringsIO : public CommandIO {
  public:
    explicit StringsIO(CommandEnabler* root);
    ~StringsIO() override;

    // stride 0: rows is a list of zero-terminated rows, ended by a null pointer or an empty row.
    // stride > 0: rows[0] is one block of rows of stride bytes each, ended by a row whose first
    // byte is zero. 0, or -1 (and no table) when the first row pointer is null.
    int attach(const char* const* rows, int stride);
    // Replaces the output or error stream (standard output and error by default); a replaced
    // stream is closed by the destructor.
    void setOutput(std::FILE* stream);
    void setError(std::FILE* stream);

    int writeLine() override;
    // Raw bytes have no place in a table: -1.
    int writeBytes(const void* bytes, int n) override;
    int writeErrorLine() override;
    bool hasMore() override;
    int bytePosition() override;
    int readTokenText(std::string& out) override;
    // -1: tables hold no raw bytes.
    int readBytes(void* bytes, int n) override;
    int64_t bytesRemaining() override { return 0; }

  private:
    // The row at index, or null at the end of the table.
    const char* rowAt(int index, size_t* length) const;
    void closeStream(std::FILE*& stream, std::FILE* standard);

    const char* const* rows_ = nullptr;
    int rowIndex_ = 0;
    int stride_ = 0;
    const char* line_ = nullptr;
    size_t lineLength_ = 0;
    size_t linePos_ = 0;
    std::FILE* output_;
    std::FILE* error_;
    std::string scratch_;
};
