#pragma once

// Stream helpers for the tests of the animation settings records: a record's lines written to a
// text as a file would hold them, and a record's lines (the text after its "begin" line) read
// back into it.

#include <string>

#include "core/command_enabler.h"
#include "tests/support/text_command_stream.h"

namespace anim_test_io {

using TextStream = text_command_stream::TextIO;
using text_command_stream::blockText;
using text_command_stream::linesOf;
using text_command_stream::loadLines;

// The record's lines with its "end" line, ready for loadLines.
inline std::string blockBody(CommandEnabler& record) {
    return linesOf(record) + "end " + record.className() + "\n";
}

}  // namespace anim_test_io
