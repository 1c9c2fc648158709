/*
 * Reads command tokens from a table of strings in memory and writes command lines as C string
 * literals for such a table. attach() sets the table and rewinds, after which readTokenText()
 * fetches a row at a time through rowAt() and scans tokens from it until the table ends. Output
 * and error text go to two separate streams, each falling back to its standard one.
 */
#include "core/strings_io.h"

#include <cstring>

StringsIO::StringsIO(CommandEnabler* root)
    : CommandIO(root, false), output_(stdout), error_(stderr) {}

StringsIO::~StringsIO() {
    closeStream(output_, stdout);
    closeStream(error_, stderr);
}

// Leaves the member on the standard stream, so it never points at a closed file. A stream passed
// to the setters belongs to this object from then on, and the two must differ because each is
// closed on its own.
void StringsIO::closeStream(std::FILE*& stream, std::FILE* standard) {
    if (stream != nullptr && stream != standard) std::fclose(stream);
    stream = standard;
}

void StringsIO::setOutput(std::FILE* stream) {
    closeStream(output_, stdout);
    if (stream != nullptr) output_ = stream;
}

void StringsIO::setError(std::FILE* stream) {
    closeStream(error_, stderr);
    if (stream != nullptr) error_ = stream;
}

// Clears the old reading state before the check, so a failed attach leaves no table behind. Only
// the pointer is kept: the rows must outlive the reading.
int StringsIO::attach(const char* const* rows, int stride) {
    rows_ = nullptr;
    rowIndex_ = 0;
    stride_ = stride > 0 ? stride : 0;
    line_ = nullptr;
    lineLength_ = linePos_ = 0;
    if (rows == nullptr || rows[0] == nullptr) return -1;
    rows_ = rows;
    return 0;
}

const char* StringsIO::rowAt(int index, size_t* length) const {
    if (rows_ == nullptr) return nullptr;
    const char* row = nullptr;
    if (stride_ == 0) {
        row = rows_[index];
        if (row == nullptr || row[0] == 0) return nullptr;
        if (length != nullptr) *length = std::strlen(row);
    } else {
        // All rows sit in the one block at rows_[0]: with stride 80, row 2 starts at byte 160.
        row = rows_[0] + static_cast<size_t>(index) * static_cast<size_t>(stride_);
        if (row[0] == 0) return nullptr;
        // A full-width row need not carry a terminator.
        if (length != nullptr) *length = strnlen(row, static_cast<size_t>(stride_));
    }
    return row;
}

// rowIndex_ already names the row after the current one. True promises text, not a token: the next
// read can still return -3 if what remains holds none.
bool StringsIO::hasMore() {
    if (line_ != nullptr && linePos_ < lineLength_) return true;
    return rowAt(rowIndex_, nullptr) != nullptr;
}

// Counts within the current row and starts again at 0 with each new one.
int StringsIO::bytePosition() {
    return positionAsInt(linePos_);
}

// Reaching the end drops the table, so later calls keep returning -3 until attach() is called
// again.
int StringsIO::readTokenText(std::string& out) {
    out.clear();
    for (;;) {
        if (line_ == nullptr) {
            line_ = rowAt(rowIndex_, &lineLength_);
            if (line_ == nullptr) {
                // The end of the table (or an empty row) ends the stream.
                rows_ = nullptr;
                return -3;
            }
            ++rowIndex_;
            linePos_ = 0;
        }
        if (scanLineToken(line_, lineLength_, linePos_, out)) return 0;
        // No token is left in this row, so the loop moves on to the next.
        line_ = nullptr;
    }
}

int StringsIO::readBytes(void*, int) {
    return -1;
}

int StringsIO::writeBytes(const void*, int) {
    return -1;
}

int StringsIO::writeLine() {
    std::string_view text = lineText();
    // With no line break, find() gives npos and substr() keeps the whole text.
    text = text.substr(0, text.find('\n'));
    // The indent is one space per stack level and stays outside the quotes, so it is not part of
    // the literal.
    scratch_.assign(static_cast<size_t>(stackDepth()), ' ');
    scratch_.push_back('"');
    // Every backslash and double quote escaped, so that the compiled literal is the line itself.
    for (char c : text) {
        if (c == '\\' || c == '"') scratch_.push_back('\\');
        scratch_.push_back(c);
    }
    scratch_ += "\",\n";
    if (std::fwrite(scratch_.data(), 1, scratch_.size(), output_) != scratch_.size()) {
        noteWriteFailure();
        return -1;
    }
    return 0;
}

// Writes the text without quotes or escapes, and reports a failed write only through the result,
// without noteWriteFailure().
int StringsIO::writeErrorLine() {
    std::string_view text = lineText();
    text = text.substr(0, text.find('\n'));
    scratch_.assign(static_cast<size_t>(stackDepth()), ' ');
    scratch_.append(text);
    scratch_.push_back('\n');
    return std::fwrite(scratch_.data(), 1, scratch_.size(), error_) == scratch_.size() ? 0 : -1;
}
