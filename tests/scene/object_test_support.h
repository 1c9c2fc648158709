#pragma once

// A command stream that collects written lines in a text, for the object and cluster tests'
// golden lines.

#include <gtest/gtest.h>

#include <string>

#include "core/command_io.h"
#include "scene/object.h"

namespace object_test_support {

// Every line indented by one space per stack entry, as the carriers do.
class TextWriter : public CommandIO {
  public:
    TextWriter() : CommandIO(nullptr, false) {}
    int writeLine() override {
        text.append(static_cast<size_t>(stackDepth()), ' ');
        text += lineText();
        return 0;
    }
    int writeBytes(const void* bytes, int n) override {
        text.append(static_cast<const char*>(bytes), static_cast<size_t>(n));
        return 0;
    }
    int bytePosition() override { return static_cast<int>(text.size()); }
    int readTokenText(std::string& /*out*/) override { return -3; }
    int readBytes(void* /*bytes*/, int /*n*/) override { return -3; }

    std::string text;
};

// The object's own lines as writeCommands writes them.
inline std::string writeLines(Object& object) {
    TextWriter io;
    EXPECT_EQ(object.writeCommands(&io), 0);
    return io.text;
}

}  // namespace object_test_support
