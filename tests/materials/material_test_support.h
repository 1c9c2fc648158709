#pragma once

// A command stream over a text in memory, for writing material blocks and reading them back.

#include "tests/support/text_command_stream.h"

namespace material_test_support {

using text_command_stream::linesOf;
using text_command_stream::readInto;
using text_command_stream::TextIO;

}  // namespace material_test_support
