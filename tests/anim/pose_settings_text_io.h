#pragma once

// A command stream over a text in memory, for writing the pose and launch records and reading them
// back.

#include <string>

#include "tests/support/text_command_stream.h"

namespace anim_record_io {

using RecordTextIO = text_command_stream::TextIO;

// The record's lines as writeCommands writes them (no begin/end lines).
template <class T>
std::string recordLines(T& record) {
    return text_command_stream::linesOf(record);
}

// Reads the lines as the body of the record's block ("end <class>" appended).
template <class T>
int readRecord(T& record, const std::string& lines) {
    return text_command_stream::readInto(record, lines);
}

}  // namespace anim_record_io
