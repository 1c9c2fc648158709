#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text substitution rows: one row of TAB-separated fields per text batch.
using TextRow = std::vector<std::string>;

// Splits one line into fields at TAB characters: false for a comment line (first non-blank
// character "#"), the fields untouched; otherwise true with the fields appended. Blanks (space,
// CR, LF, code 1) at the start of the line and of each field are dropped, trailing ones kept;
// NUL bytes are dropped wherever they stand.
bool splitTabbedLine(std::string_view line, TextRow& fields);
// The rows of a substitution file, whole lines whatever their length; empty when the file
// cannot be read (a folder, a pipe, a failed read), failure (when given) then saying why and
// emptied otherwise.
std::vector<TextRow> readTextSubstitutionFile(const std::string& path,
                                              std::string* failure = nullptr);
// The fields joined with a TAB between each two, as project files keep a row.
std::string joinTabbedRow(const TextRow& row);
// The row to use: a negative index picks the current batch (from 1), limited to the rows; an
// index past the end the last row; the shared empty row when there are none.
const TextRow& textRow(const std::vector<TextRow>& rows, int index, int currentBatch);
