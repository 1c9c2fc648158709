#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/a_file.h"
#include "core/file_path.h"
#include "core/read_budget.h"
#include "geometry/composite_curve2.h"

class AIPdfContainer;
class ProfileI;
class SceneX;

// One object the importer should create from the artwork: its profile (owned by the scene), the
// name the object should take and the paint the path carried.
struct ImportedPath {
    ProfileI* profile = nullptr;
    char name[256] = {};
    uint8_t noFill = 1;
    float fill[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // red, green, blue, alpha
    uint8_t noStroke = 1;
    float stroke[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// A distinct fill colour met in the artwork, numbered in order of first use.
struct AIColor {
    char name[256] = {};
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;
    void* reserved = nullptr;
};

// Reads the vector paths of an artwork file, PostScript-based or PDF-based (whose private-data
// streams carry the same PostScript-based text), into Illustrator-layer profiles of a scene.
// Only layers, groups, compound paths, the path and paint operators and the fill and stroke
// colours are understood; every other line is skipped.
//
// Lines are read whole, however long; only the first few operands and the operator of a line
// are kept, so a damaged file with megabytes between line ends costs no memory.
class AIParser {
  public:
    enum Format { kUnknown = 0, kPostScript = 1, kPdf = 2 };
    enum Error {
        kNoError = 0,
        kCannotOpen = 1,
        kUnreadable = 2,
        kOverBudget = 3,
        kOutOfMemory = 4
    };

    explicit AIParser(SceneX* scene);
    virtual ~AIParser();
    AIParser(const AIParser&) = delete;
    AIParser& operator=(const AIParser&) = delete;

    // Options as the callers use them: (on, none, off, off) one profile per visible layer; (on,
    // name, off, off) one named layer; (off, none, on, off) one profile of the whole file; (off,
    // none, off, off) one profile per top-level path or group; ignoreGroups makes every path
    // (compound paths excepted) a profile of its own. False on failure (see errorCode); a failed
    // parse leaves neither records nor profiles behind.
    virtual bool parse(bool byLayer, const char* layerName, bool single, bool ignoreGroups);
    virtual void setInputFile(const char* path);
    // Frees every record; the list keeps its (now empty) entries.
    virtual void freeResults();
    virtual const std::vector<std::unique_ptr<ImportedPath>>& results() const { return results_; }
    virtual int errorCode() const { return error_; }
    virtual int errorDetail() const { return 0; }
    // Why a parse failing with kOverBudget stopped: the budget it went over.
    std::string budgetMessage() const { return budget_.message(); }
    // The limits of the next parse (the program's defaults until set).
    void setReadLimits(const ReadLimits& limits) { limits_ = limits; }
    virtual void finishObject(int mode, bool fromLayer);
    virtual void reset();
    virtual void newProfile();
    virtual void finishProfile(int mode);
    virtual bool readContent();
    virtual void finishShape(bool keep);

    const std::vector<AIColor>& colors() const { return colors_; }
    int format() const { return format_; }

    // The tokens of one line: the operator (the last token) and the first operands.
    struct Line {
        static constexpr int kKeptOperands = 8;
        static constexpr size_t kTokenMax = 259;
        // Enough raw text for a layer name of 255 decoded characters written as escapes.
        static constexpr size_t kHeadMax = 2048;

        std::string head;  // the first kHeadMax bytes of the line
        size_t length = 0;
        int tokenCount = 0;
        std::string token[kKeptOperands];
        std::string last;

        int operandCount() const { return tokenCount > 0 ? tokenCount - 1 : 0; }
        // Operand i (1-based); empty beyond what was kept or what the line has.
        const std::string& operand(int i) const;
        bool is(const char* text) const;  // the whole line equals text
        void clear();
    };

    // Reads the next non-empty line; false at the end of the input.
    bool nextLine(Line& line);
    int classifyComment(const Line& line);
    int interpretLine(const Line& line);

    // The fallback name prefixes and their counters.
    static constexpr const char* kInputPrefix = "Illustrator Input ";
    static constexpr const char* kObjectPrefix = "Illustrator Object ";
    static constexpr const char* kGroupPrefix = "Illustrator Group ";
    static constexpr const char* kUnknownPrefix = "Illustrator Unknown ";
    static constexpr const char* kDoNotKeep = "AIPARSER_donotkeep";

  private:
    struct PaintScope {
        bool filledStroked = false;
        bool filled = false;
        // 0 filled and stroked, 1 filled, 2 neither.
        int mode() const { return filledStroked ? 0 : (filled ? 1 : 2); }
        void clear() { filledStroked = filled = false; }
    };
    struct Color {
        float rgba[4] = {0.9f, 0.9f, 0.9f, 1.0f};
        bool set = false;
    };

    bool openFile();
    void closeInput();
    // The next byte of the content, or -1 at the end (or after a damaged stream).
    int nextByte() {
        if (bufferPos_ < bufferLength_) return buffer_[bufferPos_++];
        return refill() ? buffer_[bufferPos_++] : -1;
    }
    bool refill();
    bool skipPast(const char* text);
    void setPending(const Line& line, int first, bool endPoint);
    void flushPending();
    void endCurve();
    void appendPoint(const Line& line, int first);
    void lineTo(const Line& line);
    void curveTo(const Line& line, int pointCount);
    // False once the read is over its budget.
    bool ensureProfileAndShape();
    void startCurve(int16_t type);
    void beginGroup(bool compound);
    void endGroup(bool compound);
    void layerName(const Line& line);
    void layerBegin(const Line& line);
    void readGray(const Line& line, Color& color);
    void readCMYK(const Line& line, Color& color);
    void readRGB(const Line& line, Color& color);
    void noteColor();
    void paint(int finishMode, bool keep, int recordPaint);
    // The drop of the current profile and its record: the scene loses the member too.
    void dropCurrentProfile();
    void discardAllResults();
    // The next name of a counter: prefix followed by the number.
    std::string nextName(const char* prefix, long& counter);
    // Parses operand i into out; out keeps its value when the operand is no finite number.
    static bool number(const Line& line, int i, float& out);

    SceneX* scene_;
    FilePath path_;
    std::unique_ptr<AFile> file_;
    int format_ = kUnknown;
    int error_ = kNoError;

    static constexpr int32_t kBufferSize = 20480;
    std::unique_ptr<uint8_t[]> buffer_;
    int32_t bufferPos_ = 0;
    int32_t bufferLength_ = 0;
    bool endOfInput_ = false;
    bool inputDamaged_ = false;
    std::unique_ptr<AIPdfContainer> pdf_;
    ReadLimits limits_ = defaultReadLimits();
    ReadBudget budget_;

    // Options.
    bool byLayer_ = false;
    bool oneLayer_ = false;
    std::string wantedLayer_;
    bool single_ = false;
    bool ignoreGroups_ = false;

    long inputCounter_ = 1;
    long objectCounter_ = 1;
    long groupCounter_ = 1;
    long unknownCounter_ = 1;

    std::vector<std::unique_ptr<ImportedPath>> results_;
    std::vector<AIColor> colors_;

    int groupDepth_ = 0;
    int groupPainted_ = 0;
    PaintScope groupPaint_;
    PaintScope layerPaint_;
    PaintScope filePaint_;
    bool layerNameSeen_ = false;
    bool unpaintedAsPainted_ = false;
    bool clipGroup_ = false;
    bool skip_ = false;
    bool crops_ = false;
    bool commented_ = false;
    std::string layer_;

    ImportedPath* record_ = nullptr;
    ProfileI* profile_ = nullptr;
    std::unique_ptr<CompositeCurve2> shape_;
    int curveIndex_ = -1;  // the current curve of the shape, -1 when none
    float pendingX_ = 0.0f;
    float pendingY_ = 0.0f;
    bool startPending_ = false;
    bool endPending_ = false;

    Color fill_;
    Color stroke_;
};
