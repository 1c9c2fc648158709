#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ReadBudget;

// Whole-file reading and writing for the model formats: readers parse from memory, writers build
// the file in memory and save it in one go, so a failed export never leaves a partial file.

// What the last model read has to tell the user besides its result code: why the file was
// refused (it is no regular file, or where it is damaged and what was expected there), or a
// warning for a file imported in part. Every reader starts by reading the file's bytes, which
// clears it; the import command shows it. Main thread only.
struct ModelReadReport {
    std::string refusal;  // for a result of -1; empty when the reader has no more to say
    std::string warning;  // for a file that was imported, but not whole
    std::string file;     // the path read, which a refusal names
};
const ModelReadReport& lastModelReadReport();
// Forgets the last report: done before each read, so that no reader's words outlive its read.
void clearModelReadReport();
// Keeps why the file is refused, the file's path and "is damaged or cut short" followed by the
// reader's located failure ("at byte 1234: expected a 16-bit vertex count"), and gives the
// readers' -1.
int refuseDamagedModelFile(const std::string& failureText);
// Keeps a warning for a file imported in part.
void warnModelFileReadInPart(const std::string& text);

// The bytes of the file at path; false (out empty) when it cannot be opened or read. What is not
// a regular file (a FIFO, a device, a folder) is refused before it is opened, the report naming
// the file; the report is cleared first.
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
