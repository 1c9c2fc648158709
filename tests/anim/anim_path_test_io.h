#pragma once

// A command stream over a text in memory, for writing path and smoothing blocks and reading them
// back.

#include "tests/support/text_command_stream.h"

namespace anim_path_test_io {

using text_command_stream::linesOf;
using text_command_stream::readInto;
using text_command_stream::TextIO;

}  // namespace anim_path_test_io
