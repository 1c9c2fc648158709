#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/read_budget.h"
#include "exchange/models/export_pass.h"
#include "exchange/models/imported_piece.h"

// The OBJ text format of the model exchange, apart from the scene: parsing a file's bytes into
// one piece per group, and writing passes as text.

// Parses OBJ text into pieces, one per group in order of first appearance ("OBJ default" when no
// "g" line names one; elements before the first "g" line go to the first group named). Indices are
// 1-based, or relative when below 1; out-of-range ones are dropped with a trace line. Lines may be
// of any length. Pieces keep elements without a part (-1); fileNormals tells whether the file had
// "vn" lines. Every "v" line and every corner kept counts against the budget's points (texture
// coordinates and normals do not), every group against its records: false, with no pieces, once the
// file goes over it (budget.message() says which). The form without a budget counts against the
// defaults.
bool parseOBJModel(const uint8_t* data, size_t size, std::vector<ImportedPiece>& pieces,
                   bool& fileNormals, ReadBudget& budget);
bool parseOBJModel(const uint8_t* data, size_t size, std::vector<ImportedPiece>& pieces,
                   bool& fileNormals);

// Writes the header lines, then each pass as its comment block, vertices, texture vertices,
// normals and groups, indices counting on across passes.
class OBJModelWriter {
  public:
    explicit OBJModelWriter(const char* lineEnd);
    void add(const ExportPass& pass);
    const std::string& text() const { return out_; }

  private:
    void line(const char* text);
    void number(double value);
    void group(const ExportPass& pass, const std::string& name, int part);

    std::string lineEnd_;
    std::string out_;
    int64_t vertexBase_ = 1;
    int64_t texBase_ = 1;
    int64_t normalBase_ = 1;
};
