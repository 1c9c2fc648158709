#pragma once

#include "geometry/illustrator_outline_reader.h"

// Reads the artwork file as one outline and appends its shapes to the given outline: 0, or -1
// when the file cannot be read or holds no usable vector paths (which is reported).
int readIllustratorOutline(InputProfile2* outline, const char* path);

// readIllustratorOutline as the outlines' artwork reader.
class ArtworkOutlineReader : public IllustratorOutlineReader {
  public:
    int readOutline(InputProfile2* outline, const char* path) override {
        return readIllustratorOutline(outline, path);
    }
};

// Registers the artwork reader behind the "infileIllustrator" keyword of outlines. Called once
// at program start, before any scene is read.
void installIllustratorReader();
