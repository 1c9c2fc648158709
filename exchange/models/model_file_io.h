#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ReadBudget;

// Whole-file reading and writing for the model formats: readers parse from memory, writers build
// the file in memory and save it in one go, so a failed export never leaves a partial file.

// The bytes of the file at path; false (out empty) when it cannot be opened or read.
bool readModelFileBytes(const char* path, std::vector<uint8_t>& out);
// Writes the bytes as the file at path through a temporary file moved over the target: false,
// with any old file as it was, when the file cannot be created or written. Writes the trace line
// "Cannot open '%s'.\n" when it cannot be created.
bool writeModelFileBytes(const char* path, const void* data, size_t size);
inline bool writeModelFileBytes(const char* path, const std::string& text) {
    return writeModelFileBytes(path, text.data(), text.size());
}

// A file that went over its read budget: shows the budget's message and gives the readers' -1,
// the scene left as it was.
int refuseOverBudget(const ReadBudget& budget);
