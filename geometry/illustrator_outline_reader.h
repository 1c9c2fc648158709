#pragma once

class InputProfile2;

// Reads vector artwork from a file into an outline's shapes, behind the "infileIllustrator"
// keyword. The artwork reader lives above the outlines and is registered at start-up; without
// one the keyword reports that no reader is available and fails.
class IllustratorOutlineReader {
  public:
    virtual ~IllustratorOutlineReader() = default;
    // Appends the artwork's shapes to the outline: 0, or -1 when the file cannot be read.
    virtual int readOutline(InputProfile2* outline, const char* path) = 0;

  protected:
    IllustratorOutlineReader() = default;
    IllustratorOutlineReader(const IllustratorOutlineReader&) = default;
    IllustratorOutlineReader& operator=(const IllustratorOutlineReader&) = default;
};

void setIllustratorOutlineReader(IllustratorOutlineReader* reader);
IllustratorOutlineReader* illustratorOutlineReader();
