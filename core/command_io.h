#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/dyn_array.h"
#include "core/read_budget.h"

class CommandEnabler;

// The message of the last dispatch failure (at most 255 characters); loaders show it when a load
// stops. Process-wide, main thread only.
extern char commandErrorText[256];

// The token that ends a stream, bare or quoted.
inline constexpr char kEndOfStream[] = "**EndOfStream**";

// Rewrites a zero-terminated text in place so that it reads back unchanged inside a quoted string
// (the rule of CommandIO::appendQuoted). The buffer holds at least 257 bytes; the result is cut to
// 256 characters, never inside an escape.
void escapeQuotes(char* text);

// The messages the stream leaves in commandErrorText. Each quotes a token and a class name and
// gives a byte position; a long token is cut so that the message fits.
enum class CommandMessage {
    recovering,      // an unknown keyword was skipped
    handlerFailed,   // a keyword's handler returned -1
    unknownCommand,  // 100 tokens without a known keyword
    unexpectedEnd,   // the input ended inside a block (no token)
    zeroByte,        // a zero byte in the text (no token, no class)
    unknownClass,    // a block of a class no library reads (the token is that class)
};
void setCommandError(CommandMessage message, const char* token, const char* className,
                     int position);

#if defined(__GNUC__)
#define FF_PRINTF_METHOD(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define FF_PRINTF_METHOD(fmt, args)
#endif

// A keyword text being read or written: the object stack that gives blocks their nesting and
// indentation, the line buffer that writers fill and the typed readers that handlers use. The
// carriers (files, memory blocks, built-in tables, the terminal) supply the byte transport.
//
// Tokens: whitespace is space, TAB, CR, LF (and a stray zero byte). "#" at the start of a token
// opens a comment to the end of the line. A double quote opens a quoted string up to the next
// unescaped double quote; inside it a run of 2k backslashes before a double quote stands for k
// backslashes and ends the string, a run of 2k+1 for k backslashes and a literal quote, and every
// other backslash is itself. Any other token runs to the next whitespace byte, which is consumed
// with it.
class CommandIO {
  public:
    // Writers formatting straight into lineBuffer() may rely on this many bytes; the buffer grows
    // beyond it for the formatting helpers, so no line is ever dropped.
    static constexpr int kLineBufferSize = 50000;
    // Buffer size (terminator included) with which keywords and ordinary values are read.
    static constexpr int kTokenMax = 256;

    CommandIO(CommandEnabler* root, bool createMissing);
    virtual ~CommandIO();
    CommandIO(const CommandIO&) = delete;
    CommandIO& operator=(const CommandIO&) = delete;

    // --- carrier operations ---

    // Writes the line buffer's text as one line, indented by one space per stack entry. The text
    // carries its own line feed. 0, or -1 when the carrier could not write.
    virtual int writeLine() = 0;
    // Writes n raw bytes: 0 or -1.
    virtual int writeBytes(const void* bytes, int n) = 0;
    // Puts the n bytes as 2n lowercase hexadecimal digits (high nibble first) into the line
    // buffer, replacing its text; 0.
    virtual int hexEncode(const void* bytes, int n);
    // Writes the line buffer to the carrier's error output; the base has none.
    virtual int writeErrorLine();
    // Whether input remains.
    virtual bool hasMore();
    // The position reported in messages.
    virtual int bytePosition() = 0;

    // Typed readers: each reads whole tokens (however long) and converts them the way the C
    // formats "%lf", "%f", "%d", "%u" do, always with '.' as decimal point; the token must be a
    // number as a whole ("%d" and "%u" take the integer part of one written with a point or an
    // exponent), so that a damaged number fails instead of reading as its first digits. Only finite
    // numbers within the target's range are taken: "nan", "inf", "infinity" and numbers too large
    // for a double, a float or 32 bits fail. A failed read leaves its target unchanged; the readers
    // of several values keep the values read before a failure. 0 or -1. A failure is also noted
    // for the dispatcher: a handler that keeps its field and goes on still leaves a warning naming
    // the value (see takeValueFailure).
    virtual int readDouble(double* value);
    virtual int readDoubles6(double* values);
    virtual int readMatrix(double* values);  // sixteen, in storage order
    virtual int readVector3(double* values);
    virtual int readVector2(double* values);
    virtual int readColor(float* values, int n);  // three floats, four when n is 4
    virtual int readOnOff(int* value);            // "on" 1, "off" 0, else "%d"
    virtual int readUnsigned(uint32_t* value);
    virtual int readUnsignedLong(uint32_t* value);
    // "%d" alone, without the words "on" and "off".
    int readInt(int* value);

    // The next token into a caller's buffer of max bytes: at most max-1 characters and a
    // terminator; the rest of a longer token is consumed. 0, or -3 at the end of the input.
    virtual int readToken(char* buffer, int max);
    // The next token whole, however long: 0, or -3 at the end of the input.
    virtual int readTokenText(std::string& out) = 0;
    // n raw bytes: 0, or -1 / -3 (by carrier) when they are not all there.
    virtual int readBytes(void* bytes, int n) = 0;
    // Bytes that raw reads could still deliver; -1 when the carrier cannot tell.
    virtual int64_t bytesRemaining();

    // --- object stack ---

    void pushObject(CommandEnabler* object);
    // Drops the top entry; nothing when the stack is empty.
    void popObject();
    int stackDepth() const { return objectStack.count(); }
    CommandEnabler* topObject() const;
    CommandEnabler* objectAt(int i) const { return objectStack[i]; }
    bool createMissing() const { return createMissing_; }

    // --- dispatch and loading ---

    // processCommand of the top object; -1 with a message when the stack is empty.
    int processNext();
    // A budget the reading counts against (not owned): every block opened is a record, the stack
    // depth its nesting. A command that goes over fails (-1) with the budget's message in
    // commandErrorText. Without one the stream keeps a budget of its own with the default limits,
    // against which the depth of open blocks and what handlers count (countRecords) go.
    void setReadBudget(ReadBudget* budget) { budget_ = budget; }
    ReadBudget& readBudget() { return budget_ != nullptr ? *budget_ : ownBudget_; }
    // A handler builds n records from the input (scene members, animation segments, text rows):
    // 0, or -1 with the budget's message for the handler to return once the file holds more than
    // the budget allows.
    int countRecords(int64_t n = 1);
    // The keyword whose handler runs now (set by the dispatcher), for the messages of handlers.
    void setCurrentKeyword(const char* keyword) { currentKeyword_ = keyword; }
    const std::string& currentKeyword() const { return currentKeyword_; }
    // A handler met a value it cannot take (and kept the field, or gave it its fallback): a
    // warning naming the value, the keyword, the class and the byte goes to commandErrorText, so
    // that the load says it repaired something.
    void warnUnreadableValue(const char* value);
    // A link read for the current keyword names a member that is not there: a warning naming the
    // member, the keyword, the class and the byte goes to commandErrorText, saying which member
    // takes its place (null: the link is dropped).
    void warnMissingMember(const char* name, const char* replacement);
    // A handler fails with a message of its own instead of the general "Error processing scene
    // command" one: sets commandErrorText and returns -1 for the handler to return.
    int failWith(CommandMessage message, const char* token);
    // True once, after a handler failed through failWith (the dispatcher keeps its message).
    bool takeHandlerFailure() { return std::exchange(handlerFailed_, false); }
    // Whether a typed reader failed since the last call, with the token it could not read (empty
    // at the end of the input); clears the note. The dispatcher asks after every handler.
    bool takeValueFailure(std::string* token);
    // A handler brought a value read for the current keyword into the field's range: a warning
    // naming the value, the field, the class and the byte goes to commandErrorText, once per field
    // and class in this stream (a damaged file does not repeat it for every block).
    void warnBroughtIntoRange(double value);
    // The first warning a command left in commandErrorText while this stream was read (a skipped
    // unknown keyword, a value kept), which later commands clear; empty when there was none.
    const std::string& firstWarning() const { return firstWarning_; }
    // The load loop for one object: pushes target and dispatches until its "end" pops it or the
    // input ends. 0 or -3 (end of stream) when loaded; otherwise the failing result, with
    // commandErrorText set. Input that ends inside a block nested in the target fails (-1).
    // The stack is back at its old depth afterwards.
    int loadObject(CommandEnabler* target);
    // The same for the stack's own objects (the root): nothing is pushed, the loop runs while
    // input remains; input that ends inside a nested block fails.
    int loadRoot();

    // --- writing helpers ---

    // At least lineBufferSize() bytes.
    char* lineBuffer();
    // The terminator of the text now in the line buffer, to append to it.
    char* lineEnd();
    int lineBufferSize() const { return kLineBufferSize; }

    // printf-style formatting into the line buffer (replacing, or appending to, its text), with
    // '.' as decimal point whatever the locale. The buffer grows as needed.
    void formatLine(const char* format, ...) FF_PRINTF_METHOD(2, 3);
    void appendLine(const char* format, ...) FF_PRINTF_METHOD(2, 3);
    // formatLine, then writeLine; the result of writeLine.
    int printLine(const char* format, ...) FF_PRINTF_METHOD(2, 3);
    // The text (which carries its own line feed) as one line; the result of writeLine.
    int writeText(std::string_view text);

    // The text between double quotes, escaped so that it reads back unchanged: a backslash goes
    // before every double quote, and a run of backslashes that stands right before a double quote
    // or the closing quote is doubled. Other backslashes stay single (Windows paths read the same
    // as before).
    static std::string quoted(std::string_view text);
    static void appendQuoted(std::string& out, std::string_view text);
    // The value that a number written as "%lf" reads back as: rounded to six decimals. A value
    // computed from others that are written that way is computed from these, so that it reads
    // and writes back the same.
    static double asWrittenFixed(double value);
    // The same for "%g": rounded to six significant digits.
    static double asWrittenShort(double value);

    // True once a write of this stream failed.
    bool writeFailed() const { return writeFailed_; }
    // True when the last load loop's input ended at "**EndOfStream**" that the carrier consumed
    // itself (the memory stream does; the file and table streams hand the marker to the
    // dispatcher, which answers -3). Tells an end on purpose from input cut short.
    bool endMarkerSeen() const { return endMarkerSeen_; }

    // True when the input ended inside a token that needs an end of its own (a quoted text
    // without its closing quote in a file): the text was cut short. A load then fails with the
    // "unexpected end" message.
    bool inputCutShort() const { return cutShort_; }

  protected:
    // A line-wise token scan over line[0..length), starting at pos: true with the token in out and
    // pos past it, or false (pos = length) when the line holds no further token.
    static bool scanLineToken(const char* line, size_t length, size_t& pos, std::string& out);
    // A byte position as bytePosition reports it: positions past the int range read as its end.
    static int positionAsInt(size_t position);

    void noteWriteFailure() { writeFailed_ = true; }
    // The carrier met "**EndOfStream**" and ended its input on purpose.
    void noteEndMarker() { endMarkerSeen_ = true; }
    // The input ended inside a quoted text.
    void noteCutShort() { cutShort_ = true; }
    // The line buffer's text and its length.
    std::string_view lineText() const;

    DynArray<CommandEnabler*> objectStack;

  private:
    int runLoadLoop(int stopDepth, int openDepth);
    void ensureLine(size_t size);
    void formatAt(size_t at, const char* format, va_list args);
    // The next token whole for a typed reader; null at the end of the input.
    const char* readValueToken();
    // A typed reader could not take its token (null at the end of the input): -1.
    int valueFailed(const char* token);

    bool createMissing_;
    ReadBudget* budget_ = nullptr;
    ReadBudget ownBudget_;
    std::string currentKeyword_;
    std::string firstWarning_;
    // "class keyword" of every field brought into range so far.
    std::unordered_set<std::string> rangeWarned_;
    bool handlerFailed_ = false;
    bool valueFailed_ = false;
    std::string failedValue_;
    bool writeFailed_ = false;
    bool endMarkerSeen_ = false;
    bool cutShort_ = false;
    // The line buffer's size before anything asks for more.
    static constexpr size_t kFirstLineSize = 256;
    std::vector<char> line_;
    std::string tokenScratch_;
    std::string valueScratch_;
    std::string formatScratch_;
};
