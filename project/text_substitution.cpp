#include "project/text_substitution.h"

#include <cstdint>

#include "platform/file_handle.h"

namespace text_substitution_detail {

bool isBlank(char c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\1' || c == '\0';
}

}  // namespace text_substitution_detail

using namespace text_substitution_detail;

bool splitTabbedLine(std::string_view line, TextRow& fields) {
    size_t i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (i == line.size()) {
        fields.emplace_back();
        return true;
    }
    if (line[i] == '#') return false;
    std::string field;
    bool started = false;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        // No text can hold a NUL byte: kept, it would cut the row short where a project saves it
        // and lose the rows after it.
        if (c == '\0') continue;
        if (c == '\t') {
            fields.push_back(std::move(field));
            field.clear();
            started = false;
        } else if (started || !isBlank(c)) {
            field.push_back(c);
            started = true;
        }
    }
    fields.push_back(std::move(field));
    return true;
}

std::vector<TextRow> readTextSubstitutionFile(const std::string& path, std::string* failure) {
    std::vector<TextRow> rows;
    if (failure != nullptr) failure->clear();
    if (path.empty()) return rows;
    // A folder, a pipe or a failed read is the reader's failure with its reason, never a throw.
    const auto fail = [&](int error) {
        if (failure != nullptr)
            *failure = "\"" + path + "\" cannot be read: " + plat::fileErrorReason(error);
        return std::vector<TextRow>();
    };
    plat::FileHandle file;
    if (!file.open(path.c_str(), plat::FileHandle::Mode::readShared)) return fail(file.lastError());
    std::string text;
    char buffer[65536];
    for (;;) {
        const std::int64_t got = file.read(buffer, sizeof buffer);
        if (got < 0) return fail(file.lastError());
        if (got == 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    // Lines end with CR, LF or both; a line is kept whole however long it is.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) {
            TextRow row;
            if (splitTabbedLine(std::string_view(text).substr(start, end - start), row))
                rows.push_back(std::move(row));
        }
        start = end + 1;
    }
    return rows;
}

std::string joinTabbedRow(const TextRow& row) {
    std::string out;
    for (size_t i = 0; i < row.size(); ++i) {
        if (i > 0) out.push_back('\t');
        out += row[i];
    }
    return out;
}

const TextRow& textRow(const std::vector<TextRow>& rows, int index, int currentBatch) {
    static const TextRow empty;
    const int count = static_cast<int>(rows.size());
    if (count == 0) return empty;
    int i = index;
    if (i < 0) {
        i = currentBatch - 1;
        if (i > count - 1) i = count - 1;
        if (i < 0) i = 0;
    }
    if (i >= count) i = count - 1;
    return rows[static_cast<size_t>(i)];
}
