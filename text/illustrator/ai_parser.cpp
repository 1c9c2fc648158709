/*
 * Turns Illustrator artwork, plain PostScript or wrapped in a PDF, into profiles of a scene, with
 * a record beside each profile. parse() opens the file, skips the setup part, then takes one line
 * at a time: classifyComment handles the layer and crop marks, and interpretLine runs the operator
 * at the line's end. Path operators gather curves in shape_, a paint operator moves that shape
 * into profile_, and finishObject or finishProfile closes the profile with the colours read before
 * it. The options by layer, single and ignore groups decide when a profile opens and closes. A
 * failed or over-budget read deletes the profiles it made.
 */
#include "text/illustrator/ai_parser.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "objects/profile_i.h"
#include "scene/scene_x.h"
#include "text/illustrator/ai_pdf_container.h"

namespace ai_parser_detail {

// Line codes of classifyComment and interpretLine.
enum Code {
    kNote = 0,
    kBeginLayer = 1,
    kEndLayer = 2,
    kPageTrailer = 3,
    kCurveTo = 4,
    kLineTo = 5,
    kMoveTo = 6,
    kStrokeClosed = 7,
    kStroke = 8,
    kFill = 9,
    kFillClosed = 10,
    kFillStroke = 11,
    kFillStrokeClosed = 12,
    kCurveToV = 13,
    kCurveToY = 14,
    kNoPaintClosed = 15,
    kNoPaint = 16,
    kBeginGroup = 17,
    kEndGroup = 18,
    kBeginCompound = 19,
    kEndCompound = 20,
    kBeginCrops = 21,
    kEndCrops = 22,
    kFillGray = 23,
    kStrokeGray = 24,
    kFillCMYK = 25,
    kStrokeCMYK = 26,
    kFillRGB = 27,
    kStrokeRGB = 28,
    // Of the codes classifyComment returns, readContent acts on this one and kPageTrailer; with
    // the others the line needs no further work.
    kInterpret = 29,
    kOther = 30,  // operators without a code: q, Q, Ln, Lb and the unknown ones
};

struct Operator {
    const char* text;
    int code;
};

// Case matters: "s" closes the path before stroking and "S" does not, while pairs such as "l" and
// "L" share a code. Two-character operators are separate entries and are matched whole, so "*u" is
// not taken for "*".
constexpr Operator kOperators[] = {
    {"m", kMoveTo},         {"l", kLineTo},           {"L", kLineTo},     {"c", kCurveTo},
    {"C", kCurveTo},        {"v", kCurveToV},         {"V", kCurveToV},   {"y", kCurveToY},
    {"Y", kCurveToY},       {"s", kStrokeClosed},     {"S", kStroke},     {"f", kFillClosed},
    {"F", kFill},           {"b", kFillStrokeClosed}, {"B", kFillStroke}, {"n", kNoPaintClosed},
    {"N", kNoPaint},        {"*", kNoPaint},          {"u", kBeginGroup}, {"U", kEndGroup},
    {"*u", kBeginCompound}, {"*U", kEndCompound},     {"g", kFillGray},   {"G", kStrokeGray},
    {"k", kFillCMYK},       {"x", kFillCMYK},         {"K", kStrokeCMYK}, {"X", kStrokeCMYK},
    {"Xa", kFillRGB},       {"Xx", kFillRGB},         {"XA", kStrokeRGB}, {"XX", kStrokeRGB},
};

int operatorCode(const std::string& op) {
    // No operator in the table is longer than two characters, so a longer token needs no search.
    if (op.size() > 2) return kOther;
    for (const Operator& o : kOperators)
        if (op == o.text) return o.code;
    return kOther;
}

bool isLineEnd(int c) {
    return c == '\r' || c == '\n';
}

// Line ends are left out because nextLine tests for them first. A zero byte separates tokens just
// as a blank does.
bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == 0;
}

// The name written into a record or handed to the scene (255 characters at most).
void copyName(char* to, const std::string& from) {
    // The target must have room for 256 bytes: 255 characters and the closing zero.
    const size_t n = std::min<size_t>(from.size(), 255);
    std::memcpy(to, from.data(), n);
    to[n] = 0;
}

// A layer name as written between the parentheses of its Ln line: "\ddd" is the byte of that
// octal value, a backslash before anything else keeps that character, '"' becomes '\''.
std::string decodeLayerName(const std::string& raw) {
    std::string out;
    // The limit is tested on the decoded text, so a four-character escape counts as one byte of
    // the name.
    for (size_t i = 0; i < raw.size() && out.size() < static_cast<size_t>(ProfileI::kMaxLayer);
         ++i) {
        char c = raw[i];
        if (c == '\\' && i + 1 < raw.size()) {
            const auto octal = [&](size_t k) {
                return k < raw.size() && raw[k] >= '0' && raw[k] <= '7';
            };
            if (octal(i + 1) && octal(i + 2) && octal(i + 3)) {
                // "\101" gives 1*64 + 0*8 + 1 = 65, the letter A. The mask keeps larger values
                // within a byte: "\777" is 511 and becomes 255.
                c = static_cast<char>(
                    ((raw[i + 1] - '0') * 64 + (raw[i + 2] - '0') * 8 + (raw[i + 3] - '0')) & 0xFF);
                // Stops on the last digit; the loop's own step then moves past it.
                i += 3;
            } else {
                c = raw[++i];
            }
        } else if (c == '\\') {
            break;  // a lone backslash at the end stands for nothing
        }
        // Tested after decoding, so a quote written as an escape is replaced too.
        if (c == '"') c = '\'';
        // A zero byte would end the name early wherever it is used as text.
        if (c != 0) out.push_back(c);
    }
    return out;
}

}  // namespace ai_parser_detail

// --- lines ---

const std::string& AIParser::Line::operand(int i) const {
    // Gives the function something to return by reference when the operand is absent or was not
    // kept. Callers may read its [0], which is the zero character for an empty string.
    static const std::string empty;
    if (i < 1 || i > operandCount() || i > kKeptOperands) return empty;
    return token[i - 1];
}

// The whole line has to match, so trailing text or a blank makes it a different line. The length
// is compared as well because head holds only the first kHeadMax characters.
bool AIParser::Line::is(const char* text) const {
    return length == std::strlen(text) && head == text;
}

// The strings in token keep their old text; tokenCount tells which of them belong to the current
// line.
void AIParser::Line::clear() {
    head.clear();
    length = 0;
    tokenCount = 0;
    last.clear();
}

// Splits the next line that is not empty into tokens as its bytes arrive. For "10 20 m" it leaves
// length 7, tokenCount 3, "10" and "20" as the first two tokens and "m" in last. It returns false
// at the end of input, and also once the budget is exceeded, so the caller has to check which it
// was.
bool AIParser::nextLine(Line& line) {
    using namespace ai_parser_detail;
    line.clear();
    // A file over its budget is read no further.
    if (budget_.exceeded()) return false;
    int c = nextByte();
    // Taking all the line ends in a row makes CR LF count as one and drops blank lines, so a
    // returned line has at least one character.
    while (isLineEnd(c))
        c = nextByte();
    if (c < 0) return false;
    bool inToken = false;
    const auto endToken = [&] {
        // Tokens past the kept ones are only counted, but last holds the newest one, so the
        // operator is found however many operands come before it.
        if (line.tokenCount <= Line::kKeptOperands) line.token[line.tokenCount - 1] = line.last;
        inToken = false;
    };
    for (; c >= 0 && !isLineEnd(c); c = nextByte()) {
        // Only the stored text is capped; length goes on counting, which is() and layerName rely
        // on.
        if (line.head.size() < Line::kHeadMax) line.head.push_back(static_cast<char>(c));
        ++line.length;
        if (isSpace(c)) {
            if (inToken) endToken();
            continue;
        }
        if (!inToken) {
            ++line.tokenCount;
            line.last.clear();
            inToken = true;
        }
        if (line.last.size() < Line::kTokenMax) line.last.push_back(static_cast<char>(c));
    }
    // A token that runs up to the line end has met no blank to close it.
    if (inToken) endToken();
    return true;
}

// On failure out is left as it was, so callers put their default there first. A missing operand
// arrives as an empty string and fails in from_chars. Text after a valid number is ignored.
bool AIParser::number(const Line& line, int i, float& out) {
    const std::string& s = line.operand(i);
    const char* begin = s.data();
    const char* end = begin + s.size();
    // from_chars does not accept a leading plus sign.
    if (begin < end && *begin == '+') ++begin;
    double value = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    (void)stop;
    // from_chars also reads "inf" and "nan", and a finite double may still be too large for a
    // float, so both are refused before the cast.
    if (error != std::errc() || !std::isfinite(value) || std::fabs(value) > FLT_MAX) return false;
    out = static_cast<float>(value);
    return true;
}

// --- construction and options ---

AIParser::AIParser(SceneX* scene) : scene_(scene) {}

AIParser::~AIParser() {
    closeInput();
}

void AIParser::closeInput() {
    // The container was built on *file_, so it has to go before the file does.
    pdf_.reset();
    if (file_) file_->close();
    file_.reset();
    buffer_.reset();
}

void AIParser::setInputFile(const char* path) {
    closeInput();
    // A null path becomes an empty one, which openFile refuses.
    path_.assignNormalized(path != nullptr ? path : "");
    byLayer_ = oneLayer_ = single_ = ignoreGroups_ = false;
    wantedLayer_.clear();
}

// The slots stay in the vector as null pointers until reset() clears it, which is why
// discardAllResults tests each one.
void AIParser::freeResults() {
    for (auto& r : results_)
        r.reset();
}

// Clears what one read builds up. The options, the error code and the budget are not touched;
// parse() sets those itself right after.
void AIParser::reset() {
    results_.clear();
    colors_.clear();
    format_ = kUnknown;
    bufferPos_ = bufferLength_ = 0;
    endOfInput_ = inputDamaged_ = false;
    groupDepth_ = groupPainted_ = 0;
    groupPaint_.clear();
    layerPaint_.clear();
    filePaint_.clear();
    layerNameSeen_ = unpaintedAsPainted_ = clipGroup_ = skip_ = crops_ = commented_ = false;
    layer_.clear();
    record_ = nullptr;
    profile_ = nullptr;
    shape_.reset();
    curveIndex_ = -1;
    pendingX_ = pendingY_ = 0.0f;
    startPending_ = endPending_ = false;
    fill_ = Color();
    stroke_ = Color();
}

bool AIParser::parse(bool byLayer, const char* layerName, bool single, bool ignoreGroups) {
    reset();
    error_ = kNoError;
    budget_ = ReadBudget(limits_);
    byLayer_ = byLayer;
    single_ = single;
    ignoreGroups_ = ignoreGroups;
    oneLayer_ = false;
    wantedLayer_.clear();
    // Numbering goes on after the highest suffix the scene already has: if that is 7, the first
    // new name ends in 8.
    inputCounter_ = scene_->maxNameSuffix(kInputPrefix) + 1L;
    objectCounter_ = scene_->maxNameSuffix(kObjectPrefix) + 1L;
    groupCounter_ = scene_->maxNameSuffix(kGroupPrefix) + 1L;
    unknownCounter_ = scene_->maxNameSuffix(kUnknownPrefix) + 1L;
    // Asking for one layer implies splitting by layer, since the names are decoded and compared
    // only in that mode. In single mode the requested name is ignored.
    if (!single && layerName != nullptr && layerName[0] != 0) {
        wantedLayer_.assign(layerName, std::min<size_t>(std::strlen(layerName), 255));
        byLayer_ = true;
        oneLayer_ = true;
    }
    if (!openFile()) {
        error_ = kCannotOpen;
        return false;
    }
    bool read = false;
    bool outOfMemory = false;
    try {
        buffer_ = std::make_unique<uint8_t[]>(kBufferSize + 1);
        read = readContent();
    } catch (const std::bad_alloc&) {
        // Artwork too large for the machine fails the read like any bad file: the scene loses
        // every profile made so far.
        outOfMemory = true;
    }
    // Opens are exclusive: the file is let go as soon as it has been read.
    closeInput();
    if (outOfMemory) {
        discardAllResults();
        error_ = kOutOfMemory;
        return false;
    }
    // Going over the budget just ends the lines early and readContent may still report success, so
    // the budget is checked here as well.
    if (!read || budget_.exceeded()) {
        discardAllResults();
        error_ = budget_.exceeded() ? kOverBudget : kUnreadable;
        return false;
    }
    if (single_) finishObject(0, true);
    error_ = kNoError;
    return true;
}

bool AIParser::openFile() {
    pdf_.reset();
    file_ = std::make_unique<AFile>(path_);
    if (path_.isEmpty() || file_->openReadShared(0) != 0) {
        file_.reset();
        return false;
    }
    // Absolute seeks are made from a mark at the start.
    file_->setMark();
    return true;
}

// --- input ---

bool AIParser::refill() {
    // Both are zeroed first, so a failed refill leaves an empty buffer and not the old bytes.
    bufferPos_ = bufferLength_ = 0;
    if (endOfInput_ || inputDamaged_) return false;
    int32_t got = 0;
    if (format_ == kPdf) {
        got = pdf_->read(buffer_.get(), kBufferSize);
        // Only a read error in the container marks the input as damaged, which makes readContent
        // fail. Going over the budget is treated as the end of input, and parse() reports it from
        // the budget.
        if (got < 0) inputDamaged_ = true;
        if (got > 0 && !budget_.addDecompressedBytes(got)) got = 0;
    } else {
        got = file_->read(buffer_.get(), kBufferSize);
    }
    if (got <= 0) {
        endOfInput_ = true;
        return false;
    }
    bufferLength_ = got;
    return true;
}

// Consumes input up to and including the first occurrence of text; the next byte read is the one
// right after it. Returns false if the input ends first.
bool AIParser::skipPast(const char* text) {
    // Matching with the pattern's own prefix table, so that "%%%EndSetup" is found too.
    const int n = static_cast<int>(std::strlen(text));
    // fallback[i] is the length of the longest shorter prefix of text that also ends at position
    // i. For "%%EndSetup" it starts 0, 1, 0.
    std::vector<int> fallback(static_cast<size_t>(n), 0);
    for (int i = 1, k = 0; i < n; ++i) {
        while (k > 0 && text[i] != text[k])
            k = fallback[static_cast<size_t>(k - 1)];
        if (text[i] == text[k]) ++k;
        fallback[static_cast<size_t>(i)] = k;
    }
    int matched = 0;
    for (int c = nextByte(); c >= 0; c = nextByte()) {
        // In "%%%EndSetup" the third "%" fails against "E" with two matched; falling back to one
        // lets it match as the second "%", and the search goes on without rereading a byte.
        while (matched > 0 && c != static_cast<unsigned char>(text[matched]))
            matched = fallback[static_cast<size_t>(matched - 1)];
        if (c == static_cast<unsigned char>(text[matched])) ++matched;
        if (matched == n) return true;
    }
    return false;
}

bool AIParser::readContent() {
    using namespace ai_parser_detail;
    // Enough of the start to tell the two forms apart.
    while (bufferLength_ < 16) {
        const int32_t got = file_->read(buffer_.get() + bufferLength_, kBufferSize - bufferLength_);
        if (got <= 0) break;
        bufferLength_ += got;
    }
    if (bufferLength_ == 0) return false;
    const auto startsWith = [&](const char* text) {
        const int32_t n = static_cast<int32_t>(std::strlen(text));
        return bufferLength_ >= n && std::memcmp(buffer_.get(), text, static_cast<size_t>(n)) == 0;
    };
    if (startsWith("%!PS-Adobe")) {
        format_ = kPostScript;
    } else if (startsWith("%PDF-1.")) {
        pdf_ = std::make_unique<AIPdfContainer>(*file_);
        if (!pdf_->open()) return false;
        format_ = kPdf;
        // The buffered bytes are the container's raw start and served only to recognise the form.
        // With format_ already set, refill() replaces them with the stream inside. For PostScript
        // they are kept and read as the beginning of the text.
        bufferPos_ = bufferLength_ = 0;
        if (!refill()) return false;
    } else {
        return false;
    }
    if (!skipPast("%%EndSetup")) return false;
    Line line;
    while (nextLine(line)) {
        const int code = classifyComment(line);
        if (code == kInterpret) interpretLine(line);
        if (code == kPageTrailer) break;
    }
    // A damaged compressed stream makes the whole read a failure.
    return !inputDamaged_;
}

// --- lines ---

int AIParser::classifyComment(const Line& line) {
    using namespace ai_parser_detail;
    if (line.length == 0 || line.head[0] != '%') return kInterpret;
    if (line.is("%AI3_Note:") || line.is("%%Note:")) return kNote;
    if (line.is("%AI5_BeginLayer")) {
        // The layer before this one may still have an open profile. It has to be closed with its
        // own paint flags before they are cleared for the new layer.
        if (byLayer_) finishProfile(layerPaint_.mode());
        layerPaint_.clear();
        return kBeginLayer;
    }
    if (line.is("%AI5_EndLayer--")) {
        if (!byLayer_) {
            // Ends groups the layer left open. finishObject does nothing while the depth is above
            // zero, so only the last round closes the profile.
            while (groupDepth_ > 0) {
                --groupDepth_;
                finishObject(3, false);
            }
            skip_ = false;
        } else {
            finishObject(layerPaint_.mode(), true);
            // Cleared after finishObject, which does nothing while skip_ is set; a skipped layer
            // thus produces no object, and the next layer starts unskipped.
            skip_ = false;
        }
        return kEndLayer;
    }
    if (line.is("%%PageTrailer")) return kPageTrailer;
    if (line.is("%AI3_BeginCrops")) {
        crops_ = true;
        return kBeginCrops;
    }
    if (line.is("%AI3_EndCrops")) {
        crops_ = false;
        return kEndCrops;
    }
    return kInterpret;
}

int AIParser::interpretLine(const Line& line) {
    using namespace ai_parser_detail;
    if (crops_ || line.tokenCount == 0) return kOther;
    const std::string& op = line.last;
    const int code = operatorCode(op);
    // Layer and clip operators are handled before the test of skip_, because a skipped layer must
    // still let the next layer's "Lb" and "Ln" through.
    if (code == kOther) {
        if (op == "q") {
            clipGroup_ = true;
        } else if (op == "Q") {
            clipGroup_ = false;
        } else if (op == "Ln" || op == "ln") {
            layerName(line);
        } else if (op == "Lb" || op == "lb") {
            layerBegin(line);
        }
        return kOther;
    }
    if (skip_) return code;
    const int operands = line.operandCount();
    switch (code) {
        case kMoveTo:
            if (operands < 2) break;
            setPending(line, 1, false);
            // Marks a move on a commented-out line, whose first operand begins with a percent
            // sign.
            commented_ = line.operand(1)[0] == '%';
            // Until a layer name has been met, paths ended without paint are kept as if filled and
            // stroked.
            unpaintedAsPainted_ = !layerNameSeen_;
            break;
        case kLineTo:
            lineTo(line);
            break;
        case kCurveTo:
            curveTo(line, 3);
            break;
        case kCurveToV:
        case kCurveToY:
            curveTo(line, 2);
            break;
        case kStrokeClosed:
        case kStroke:
            // The first argument is the finish mode: 0 fill and stroke, 1 fill, 2 stroke. The last
            // one says which paint flags to raise, where 0 raises none.
            paint(2, true, 0);
            break;
        case kFillClosed:
        case kFill:
            paint(1, true, 1);
            break;
        case kFillStrokeClosed:
        case kFillStroke:
            paint(0, true, 2);
            break;
        case kNoPaintClosed:
        case kNoPaint:
            // Inside q and Q, or before the first layer name, an unpainted path is kept; elsewhere
            // its shape is thrown away.
            if (clipGroup_ || unpaintedAsPainted_)
                paint(0, true, 2);
            else
                paint(2, false, 0);
            break;
        case kBeginGroup:
            beginGroup(false);
            break;
        case kEndGroup:
            endGroup(false);
            break;
        case kBeginCompound:
            beginGroup(true);
            break;
        case kEndCompound:
            endGroup(true);
            break;
        case kFillGray:
            readGray(line, fill_);
            break;
        case kStrokeGray:
            readGray(line, stroke_);
            break;
        case kFillCMYK:
            readCMYK(line, fill_);
            break;
        case kStrokeCMYK:
            readCMYK(line, stroke_);
            break;
        case kFillRGB:
            readRGB(line, fill_);
            break;
        case kStrokeRGB:
            readRGB(line, stroke_);
            break;
        default:
            break;
    }
    return code;
}

// --- path construction ---

void AIParser::setPending(const Line& line, int first, bool endPoint) {
    // Starting from the old position means an unreadable coordinate keeps its previous value.
    float x = pendingX_, y = pendingY_;
    number(line, first, x);
    number(line, first + 1, y);
    pendingX_ = x;
    pendingY_ = y;
    endPending_ = endPoint;
    startPending_ = !endPoint;
}

// Writes the remembered position as the first point of the current curve. Without a curve the
// point is not written, but the flags are cleared all the same.
void AIParser::flushPending() {
    if (shape_ && curveIndex_ >= 0 && budget_.addPoints())
        shape_->baseCurves[curveIndex_].appendPoint(Vector2{pendingX_, pendingY_});
    startPending_ = endPending_ = false;
}

void AIParser::endCurve() {
    curveIndex_ = -1;
}

// Needs a shape and an open curve, so callers run ensureProfileAndShape and startCurve first. A
// point the budget refuses is left out, and the parse stops at the next line.
void AIParser::appendPoint(const Line& line, int first) {
    float x = pendingX_, y = pendingY_;
    number(line, first, x);
    number(line, first + 1, y);
    if (!budget_.addPoints()) return;
    shape_->baseCurves[curveIndex_].appendPoint(Vector2{x, y});
}

// The profile and shape are made at the first drawn segment, so a move alone creates neither.
// Returns false when the budget allows no further shape.
bool AIParser::ensureProfileAndShape() {
    if (profile_ == nullptr) newProfile();
    // Each path is a record of its own: in one profile of the whole file it is what grows.
    if (!shape_ && budget_.addRecords()) shape_ = std::make_unique<CompositeCurve2>();
    return shape_ != nullptr;
}

void AIParser::startCurve(int16_t type) {
    Curve2 curve;
    curve.type = type;
    curveIndex_ = shape_->baseCurves.append(curve);
}

void AIParser::lineTo(const Line& line) {
    commented_ = line.operand(1)[0] == '%';
    if (commented_ || line.operandCount() < 2) return;
    if (!ensureProfileAndShape()) return;
    // Consecutive lines share one linear curve: "0 0 m", "10 0 L", "10 10 L" give a single curve
    // of three points. The start point is flushed only before the first of them.
    if (curveIndex_ < 0 || shape_->baseCurves[curveIndex_].type != Curve2::Linear) {
        endCurve();
        startCurve(Curve2::Linear);
    }
    if (startPending_) flushPending();
    appendPoint(line, 1);
    setPending(line, 1, true);
}

void AIParser::curveTo(const Line& line, int pointCount) {
    commented_ = line.operand(1)[0] == '%';
    if (commented_ || line.operandCount() < 2 * pointCount) return;
    if (!ensureProfileAndShape()) return;
    // Each curve operator gets a Bezier curve of its own, beginning with the current position; "c"
    // makes four points. The last point is then pending as a start, so a following line opens a
    // new linear curve from the same joint.
    endCurve();
    startCurve(Curve2::Bezier);
    flushPending();
    for (int i = 0; i < pointCount; ++i)
        appendPoint(line, 1 + 2 * i);
    setPending(line, 2 * pointCount - 1, false);
    endCurve();
}

void AIParser::finishShape(bool keep) {
    if (shape_) {
        shape_->updateLinks();
        shape_->removeDegenerateEndCurves();
        if (keep && profile_ != nullptr) {
            profile_->profilePort()->outline.shapes.append(*shape_);
            profile_->markOutlineChanged();
            // finishObject uses this count to tell whether a group painted anything.
            if (groupDepth_ > 0) ++groupPainted_;
        } else if (!keep && !byLayer_ && !single_ && groupDepth_ == 0) {
            dropCurrentProfile();
        }
    }
    shape_.reset();
    curveIndex_ = -1;
}

void AIParser::paint(int finishMode, bool keep, int recordPaint) {
    // The shape must be in the profile before finishObject closes it. Inside a group or in
    // by-layer mode finishObject returns at once, and the profile goes on collecting.
    finishShape(keep);
    finishObject(finishMode, false);
    if (recordPaint == 1) {
        groupPaint_.filled = layerPaint_.filled = filePaint_.filled = true;
    } else if (recordPaint == 2) {
        groupPaint_.filledStroked = layerPaint_.filledStroked = filePaint_.filledStroked = true;
    }
}

void AIParser::beginGroup(bool compound) {
    if (byLayer_ || (ignoreGroups_ && !compound)) return;
    budget_.noteDepth(groupDepth_ + 1);
    // Only the outermost group opens a profile; nested ones add to it. With "u u U U" the depth
    // runs 1, 2, 1, 0, and the object is finished at 0.
    if (++groupDepth_ == 1) {
        groupPainted_ = 0;
        groupPaint_.clear();
        if (!single_) newProfile();
    }
}

void AIParser::endGroup(bool compound) {
    // Same test as in beginGroup, so that begins and ends are counted alike.
    if (byLayer_ || (ignoreGroups_ && !compound)) return;
    // An end without its begin closes nothing.
    if (groupDepth_ <= 0) return;
    --groupDepth_;
    finishObject(compound ? 4 : 3, false);
}

// --- layers ---

void AIParser::layerName(const Line& line) {
    layerNameSeen_ = true;
    if (byLayer_) {
        // The text between "(" and ") Ln"; a line too short for both holds no name.
        std::string raw;
        if (line.length > 5) {
            // For "(Layer 1) Ln" the length is 12, so take is 8, and the seven characters after
            // the parenthesis are "Layer 1". The shortest line with a name, "(A) Ln", has length
            // 6.
            const size_t take = std::min(line.head.size(), line.length - 4);
            raw = line.head.substr(1, take - 1);
        }
        layer_ = ai_parser_detail::decodeLayerName(raw);
    }
    // A layer already hidden by its "Lb" line stays skipped even if its name is the wanted one.
    skip_ = skip_ || (oneLayer_ && layer_ != wantedLayer_);
    if (byLayer_ && !skip_) {
        if (profile_ == nullptr && !single_) newProfile();
        if (profile_ != nullptr) profile_->setLayer(layer_.c_str());
    }
}

void AIParser::layerBegin(const Line& line) {
    // A plain assignment, so each "Lb" decides afresh: a first operand of "0" skips the layer, and
    // anything else ends an earlier skip.
    skip_ = line.operandCount() >= 1 && line.operand(1) == "0";
}

// --- colours ---

void AIParser::readGray(const Line& line, Color& color) {
    if (line.operandCount() < 1) return;
    float v = color.rgba[0];
    number(line, 1, v);
    color.rgba[0] = color.rgba[1] = color.rgba[2] = v;
    color.rgba[3] = 1.0f;
    color.set = true;
    noteColor();
}

void AIParser::readCMYK(const Line& line, Color& color) {
    if (line.operandCount() < 4) return;
    float cmyk[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
        number(line, i + 1, cmyk[i]);
    // Black is added to each ink and the sum capped at 1. Cyan 0.2, magenta 0, yellow 0.5 and
    // black 0.3 give red 0.5, green 0.7 and blue 0.2. Unreadable inks count as 0.
    for (int i = 0; i < 3; ++i)
        color.rgba[i] = 1.0f - std::min(1.0f, cmyk[i] + cmyk[3]);
    color.rgba[3] = 1.0f;
    color.set = true;
    noteColor();
}

void AIParser::readRGB(const Line& line, Color& color) {
    const int operands = line.operandCount();
    int first = 0;
    // Three operands are the colour itself; with seven or more, operands 5 to 7 hold it. Other
    // counts leave the colour unchanged.
    if (operands == 3)
        first = 1;
    else if (operands >= 7)
        first = 5;
    else
        return;
    for (int i = 0; i < 3; ++i)
        number(line, first + i, color.rgba[i]);
    color.rgba[3] = 1.0f;
    color.set = true;
    noteColor();
}

void AIParser::noteColor() {
    for (const AIColor& c : colors_)
        if (c.red == fill_.rgba[0] && c.green == fill_.rgba[1] && c.blue == fill_.rgba[2] &&
            c.alpha == fill_.rgba[3])
            return;
    AIColor c;
    std::snprintf(c.name, sizeof c.name, "AIColor %d", static_cast<int>(colors_.size()) + 1);
    c.red = fill_.rgba[0];
    c.green = fill_.rgba[1];
    c.blue = fill_.rgba[2];
    c.alpha = fill_.rgba[3];
    colors_.push_back(c);
}

// --- profiles and records ---

std::string AIParser::nextName(const char* prefix, long& counter) {
    char text[Scene::kNameBufferSize];
    std::snprintf(text, sizeof text, "%s%ld", prefix, counter++);
    return text;
}

void AIParser::newProfile() {
    // A profile still open is closed first, with the paint flags of whatever it was collecting:
    // layer, whole file or group.
    if (profile_ != nullptr) {
        const int mode = byLayer_          ? layerPaint_.mode()
                         : single_         ? filePaint_.mode()
                         : groupDepth_ > 0 ? groupPaint_.mode()
                                           : filePaint_.mode();
        finishProfile(mode);
    }
    // Counted before it is made; the parse stops at the next line once over.
    budget_.addRecords();
    auto record = std::make_unique<ImportedPath>();
    const std::string name = nextName(kInputPrefix, inputCounter_);
    auto* profile = new ProfileI(scene_, name.c_str());
    profile->setFilename(path_);
    profile->setLayer(byLayer_ ? layer_.c_str() : "");
    record->profile = profile;
    ai_parser_detail::copyName(record->name, profile->name());
    // This raw pointer remains good after the move into results_ and when the vector grows, since
    // the record itself stays in place on the heap.
    record_ = record.get();
    profile_ = profile;
    results_.push_back(std::move(record));
}

// Names and closes the current object. Modes 0 to 2 are a painted path, 3 a group and 4 a compound
// path. Nothing happens inside a group, in a skipped layer or without a profile, and in by-layer
// mode only a call from the layer end counts.
void AIParser::finishObject(int mode, bool fromLayer) {
    if ((!fromLayer && byLayer_) || skip_ || groupDepth_ != 0 || profile_ == nullptr) return;
    // In single mode the one profile holds the whole file, so an empty group drops nothing.
    const bool unpaintedGroup = mode == 3 && groupPainted_ == 0 && !single_;
    std::string name;
    if (byLayer_) {
        name = layer_;
        if (scene_->maxNameSuffix(layer_.c_str()) > 0) name += '1';
    } else if (unpaintedGroup) {
        name = std::string(kDoNotKeep) + '1';
    } else if (mode <= 2 || mode == 4) {
        name = nextName(kObjectPrefix, objectCounter_);
    } else if (mode == 3) {
        name = nextName(kGroupPrefix, groupCounter_);
    } else {
        name = nextName(kUnknownPrefix, unknownCounter_);
    }
    char unique[Scene::kNameBufferSize];
    ai_parser_detail::copyName(unique, name);
    if (scene_->findMember(unique) != nullptr) scene_->makeUniqueNameInPlace(unique);
    if (!single_) {
        // Has to come before finishProfile, which sets record_ to null.
        ai_parser_detail::copyName(record_->name, unique);
        finishProfile(mode <= 2 ? mode : groupPaint_.mode());
    }
    if (unpaintedGroup) {
        // The group painted nothing: neither its record nor its profile are kept.
        if (profile_ == nullptr && !results_.empty()) {
            ProfileI* profile = results_.back()->profile;
            results_.pop_back();
            delete profile;
        } else {
            dropCurrentProfile();
        }
    }
}

void AIParser::finishProfile(int mode) {
    if (profile_ == nullptr) return;
    if (record_ != nullptr) {
        record_->noFill = fill_.set ? 0 : 1;
        if (fill_.set) std::copy(fill_.rgba, fill_.rgba + 4, record_->fill);
        record_->noStroke = stroke_.set ? 0 : 1;
        if (stroke_.set) std::copy(stroke_.rgba, stroke_.rgba + 4, record_->stroke);
    }
    // A colour belongs to the profile closed after it was set. The next profile is marked as
    // having no fill or stroke unless a new colour operator comes.
    fill_.set = stroke_.set = false;
    // Mode 0, fill and stroke, is stored as 2; mode 1, fill, as 1; the rest, stroke, as 0.
    profile_->paintMode = mode == 0 ? 2 : (mode == 1 ? 1 : 0);
    profile_->snapBevelEndpoints();
    record_ = nullptr;
    profile_ = nullptr;
    shape_.reset();
    curveIndex_ = -1;
}

void AIParser::dropCurrentProfile() {
    if (profile_ == nullptr) return;
    for (auto it = results_.begin(); it != results_.end(); ++it) {
        // Records are matched by address; erasing one destroys it, so record_ must be cleared
        // afterwards.
        if (it->get() != record_) continue;
        results_.erase(it);
        break;
    }
    // A profile nobody will take would otherwise stay in the scene and be saved with it.
    delete profile_;
    profile_ = nullptr;
    record_ = nullptr;
}

void AIParser::discardAllResults() {
    shape_.reset();
    curveIndex_ = -1;
    for (auto& r : results_)
        if (r) delete r->profile;
    results_.clear();
    profile_ = nullptr;
    record_ = nullptr;
}
