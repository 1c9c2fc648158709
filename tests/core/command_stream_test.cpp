#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "core/a_file.h"
#include "core/a_file_io.h"
#include "core/command_enabler.h"
#include "core/command_io.h"
#include "core/mem_cmd_io.h"
#include "core/numbered_name.h"
#include "core/strings_io.h"
#include "core/terminal_io.h"
#include "platform/memory_block.h"
#include "tests/core/command_test_tree.h"
#include "tests/support/test_files.h"

namespace command_stream_test {

namespace fs = std::filesystem;
using command_test_tree::makeTree;
using command_test_tree::TestNode;
using command_test_tree::TestRoot;

// --- fixtures ---

class CommandStreamTest : public ff_test::TempFolderTest {
  protected:
    // Writes the root's own lines (no block around them) to a file; returns the file's bytes.
    std::string writeFile(CommandEnabler& root, const char* name) {
        AFileIO io(&root, false);
        EXPECT_EQ(io.openWrite(path(name).c_str()), 0);
        EXPECT_EQ(root.writeCommands(&io), 0);
        EXPECT_EQ(io.closeWrite(), 0);
        return get(path(name));
    }
};

// Writes the root into a fresh memory block; returns the text (without the trailing zero byte).
std::string writeMemory(CommandEnabler& root, plat::MemoryBlock& block, size_t startSize = 64) {
    EXPECT_TRUE(block.allocate(startSize));
    MemCmdIO io(&root);
    EXPECT_EQ(io.attachWrite(&block, 0), 0);
    EXPECT_EQ(root.writeCommands(&io), 0);
    EXPECT_EQ(io.finishWrite(), 0);
    auto* bytes = static_cast<const char*>(block.lock());
    std::string text(bytes, block.size() - 1);
    block.unlock();
    return text;
}

int readFile(CommandEnabler& root, const std::string& p, int chunkSize = AFileIO::kChunkSize) {
    AFileIO io(&root, false);
    if (io.openRead(p.c_str()) != 0) return -99;
    io.setChunkSize(chunkSize);
    return io.loadRoot();
}

// Fills a fresh block with exactly n bytes of text, as a caller hands one to the memory stream.
bool fillBlock(plat::MemoryBlock& block, const char* text, size_t n) {
    if (!block.allocate(n)) return false;
    std::memcpy(block.lock(), text, n);
    block.unlock();
    return true;
}

int readMemory(CommandEnabler& root, plat::MemoryBlock& block) {
    MemCmdIO io(&root);
    if (io.attachRead(&block, 0) != 0) return -99;
    return io.loadRoot();
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A probe class whose class name is chosen per object, with a few handlers.
class Probe : public CommandEnabler {
  public:
    explicit Probe(const char* name) : name_(name) {
        registerCommand("value", [](CommandIO* io, CommandEnabler* self) {
            return io->readDouble(&static_cast<Probe*>(self)->value);
        });
        registerCommand("flag", [](CommandIO* io, CommandEnabler* self) {
            return io->readOnOff(&static_cast<Probe*>(self)->flag);
        });
        registerCommand("fail", [](CommandIO*, CommandEnabler*) { return -1; });
        registerCommand("seven", [](CommandIO*, CommandEnabler*) { return 7; });
        // A sub-block of a class the probe does not know.
        registerCommand("begin", [](CommandIO* io, CommandEnabler*) {
            char cls[64];
            if (io->readToken(cls, sizeof cls) != 0) return -1;
            return io->failWith(CommandMessage::unknownClass, cls);
        });
        // A value kept to 0..1.
        registerCommand("unit", [](CommandIO* io, CommandEnabler* self) {
            double v = 0;
            if (io->readDouble(&v) != 0) return -1;
            const double kept = std::clamp(v, 0.0, 1.0);
            if (kept != v) io->warnBroughtIntoRange(v);
            static_cast<Probe*>(self)->value = kept;
            return 0;
        });
        registerCommand("end", [](CommandIO* io, CommandEnabler* self) {
            char cls[64];
            if (io->readToken(cls, sizeof cls) != 0) return -1;
            if (std::strcmp(cls, self->className()) != 0) return -1;
            io->popObject();
            return 0;
        });
    }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return name_; }
    int writeCommands(CommandIO* io) override { return io->printLine("value %g\n", value); }

    const char* name_;
    double value = 0;
    int flag = 0;
};

// --- round trips over the three carriers ---

void expectSameTree(const TestRoot& a, const TestRoot& b) {
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.total, b.total);
    ASSERT_EQ(a.nodes.size(), b.nodes.size());
    for (size_t i = 0; i < a.nodes.size(); ++i) {
        EXPECT_EQ(a.nodes[i]->name, b.nodes[i]->name);
        EXPECT_EQ(a.nodes[i]->note, b.nodes[i]->note) << "node " << i;
        EXPECT_EQ(a.nodes[i]->blob, b.nodes[i]->blob) << "node " << i;
        EXPECT_EQ(a.nodes[i]->children.size(), b.nodes[i]->children.size());
    }
}

TEST_F(CommandStreamTest, FileWriteReadWriteIsAFixpoint) {
    auto tree = makeTree(12, 3, 300);
    std::string first = writeFile(*tree, "a.txt");
    TestRoot back;
    ASSERT_EQ(readFile(back, path("a.txt")), 0) << commandErrorText;
    expectSameTree(*tree, back);
    EXPECT_EQ(writeFile(back, "b.txt"), first);
}

TEST_F(CommandStreamTest, MemoryWriteReadWriteIsAFixpoint) {
    auto tree = makeTree(12, 3, 300);
    plat::MemoryBlock first;
    std::string text = writeMemory(*tree, first);
    EXPECT_EQ(text.substr(text.size() - 17), " **EndOfStream**\n");
    TestRoot back;
    ASSERT_EQ(readMemory(back, first), 0) << commandErrorText;
    expectSameTree(*tree, back);
    plat::MemoryBlock second;
    EXPECT_EQ(writeMemory(back, second), text);
    // Across carriers: what came from memory writes the same file as the original.
    EXPECT_EQ(writeFile(back, "from_memory.txt"), writeFile(*tree, "original.txt"));
}

TEST_F(CommandStreamTest, TableRowsOfAWrittenTextReadBackTheSame) {
    // Tables carry no raw bytes and no multi-line strings: a tree of numbers and texts.
    auto tree = makeTree(9, 2, 0);
    std::string text = writeFile(*tree, "a.txt");
    std::vector<std::string> lines = splitLines(text);
    std::vector<const char*> rows;
    for (const auto& line : lines) {
        if (!line.empty()) rows.push_back(line.c_str());
    }
    rows.push_back(nullptr);
    TestRoot back;
    StringsIO io(&back);
    ASSERT_EQ(io.attach(rows.data(), 0), 0);
    ASSERT_EQ(io.loadRoot(), 0) << commandErrorText;
    expectSameTree(*tree, back);
    EXPECT_EQ(writeFile(back, "b.txt"), text);
}

TEST_F(CommandStreamTest, QuotedTextsReadBackUnchanged) {
    const std::vector<std::string> texts = {
        "a\"b", "ends\\", "C:\\dir\\file", "\\\\server\\share", "x\\\"y", "\"", "\\", "\\\\\"", "",
    };
    for (const auto& t : texts) {
        auto root = std::make_unique<TestRoot>();
        root->title = t;
        std::string file = writeFile(*root, "q.txt");
        TestRoot fromFile;
        ASSERT_EQ(readFile(fromFile, path("q.txt")), 0);
        EXPECT_EQ(fromFile.title, t) << file;
        plat::MemoryBlock block;
        writeMemory(*root, block);
        TestRoot fromMemory;
        ASSERT_EQ(readMemory(fromMemory, block), 0);
        EXPECT_EQ(fromMemory.title, t);
    }
    // Texts without a double quote or a final backslash are written as they are.
    EXPECT_EQ(CommandIO::quoted("C:\\dir\\file"), "\"C:\\dir\\file\"");
    EXPECT_EQ(CommandIO::quoted("a\"b"), "\"a\\\"b\"");
    EXPECT_EQ(CommandIO::quoted("ends\\"), "\"ends\\\\\"");
    EXPECT_EQ(CommandIO::quoted("x\\\"y"), "\"x\\\\\\\"y\"");
}

TEST_F(CommandStreamTest, OldFilesWithSingleEscapesReadAsBefore) {
    put(path("old.txt"), " title \"say \\\"hi\\\" to C:\\temp\\n\"\n total 3\n");
    TestRoot root;
    ASSERT_EQ(readFile(root, path("old.txt")), 0);
    EXPECT_EQ(root.title, "say \"hi\" to C:\\temp\\n");
    EXPECT_EQ(root.total, 3);
}

TEST(EscapeQuotesTest, RewritesInPlaceWithinTheBuffer) {
    char plain[257] = "no quotes here";
    escapeQuotes(plain);
    EXPECT_STREQ(plain, "no quotes here");

    // 254 characters and a final double quote: 256 characters after escaping.
    char edge[257];
    std::memset(edge, 'a', 254);
    edge[254] = '"';
    edge[255] = 0;
    escapeQuotes(edge);
    EXPECT_EQ(std::strlen(edge), 256u);
    EXPECT_EQ(std::string(edge + 253), "a\\\"");

    // A quote that would straddle the limit is dropped whole, never half escaped.
    char full[257];
    std::memset(full, 'b', 255);
    full[255] = 0;
    full[254] = '"';
    full[100] = '"';
    escapeQuotes(full);
    EXPECT_EQ(std::strlen(full), 255u);
    EXPECT_EQ(full[254], 'b');

    char tail[257] = "ends\\";
    escapeQuotes(tail);
    EXPECT_STREQ(tail, "ends\\\\");
}

// --- written form ---

// Writes the lines of a default group the way the node and member writers do.
class GroupLike : public CommandEnabler {
  public:
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "Group"; }
    int writeCommands(CommandIO* io) override {
        io->printLine("name %s\n", CommandIO::quoted("Group").c_str());
        const char* flags[] = {"vis",          "solo",        "solo_ghost",        "locked",
                               "editor_vis",   "editor_solo", "editor_solo_ghost", "open_hierarchy",
                               "link_children"};
        const int values[] = {1, 0, 0, 0, 1, 0, 0, 1, 0};
        for (int i = 0; i < 9; ++i)
            io->printLine("%s %d\n", flags[i], values[i]);
        io->printLine("translate %f %f %f\n", 0.0, 0.0, 0.0);
        io->printLine("rotate %f %f %f\n", 0.0, 0.0, 0.0);
        io->printLine("rotateOrder %s\n", "xyz");
        io->printLine("scale %f %f %f\n", 1.0, 1.0, 1.0);
        io->printLine("origin %f %f %f\n", 0.0, 0.0, 0.0);
        io->printLine("parent %s\n", CommandIO::quoted("root").c_str());
        return 0;
    }
};

TEST_F(CommandStreamTest, GroupBlockInsideASceneBlockIsWrittenByteForByte) {
    TestRoot root;
    Probe scene("SceneX");
    GroupLike group;
    {
        AFileIO io(&root, false);
        ASSERT_EQ(io.openWrite(path("g.txt").c_str()), 0);
        io.pushObject(&scene);
        EXPECT_EQ(group.writeObject(&io), 0);
        EXPECT_EQ(io.stackDepth(), 2);
        EXPECT_EQ(io.closeWrite(), 0);
    }
    const char* expected =
        "  begin Group\n"
        "   name \"Group\"\n"
        "   vis 1\n"
        "   solo 0\n"
        "   solo_ghost 0\n"
        "   locked 0\n"
        "   editor_vis 1\n"
        "   editor_solo 0\n"
        "   editor_solo_ghost 0\n"
        "   open_hierarchy 1\n"
        "   link_children 0\n"
        "   translate 0.000000 0.000000 0.000000\n"
        "   rotate 0.000000 0.000000 0.000000\n"
        "   rotateOrder xyz\n"
        "   scale 1.000000 1.000000 1.000000\n"
        "   origin 0.000000 0.000000 0.000000\n"
        "   parent \"root\"\n"
        "  end Group\n";
    EXPECT_EQ(get(path("g.txt")), expected);
}

class FailingWriter : public Probe {
  public:
    FailingWriter() : Probe("Failing") {}
    int writeCommands(CommandIO* io) override {
        io->printLine("partial\n");
        return 5;
    }
};

TEST_F(CommandStreamTest, BlockLinesAndIndexedBlocks) {
    TestRoot root;
    Probe child("Child");
    child.value = 2.5;
    FailingWriter failing;
    {
        AFileIO io(&root, false);
        ASSERT_EQ(io.openWrite(path("b.txt").c_str()), 0);
        EXPECT_EQ(child.writeObject(&io), 0);
        EXPECT_EQ(child.writeIndexedObject(&io, 7), 0);
        // A failing writer still closes its block and passes its result on.
        EXPECT_EQ(failing.writeObject(&io), 5);
        EXPECT_EQ(io.stackDepth(), 1);
        EXPECT_EQ(io.closeWrite(), 0);
    }
    EXPECT_EQ(get(path("b.txt")),
              " begin Child\n  value 2.5\n end Child\n"
              " begin Child 7\n  value 2.5\n end Child\n"
              " begin Failing\n  partial\n end Failing\n");
}

// Switches LC_NUMERIC to a locale with a decimal comma: an installed one, or one built into the
// test folder when the system has the locale sources. Null when neither works.
const char* useCommaLocale(const std::string& folder) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (const char* set = std::setlocale(LC_NUMERIC, name)) return set;
    }
    std::string command = "localedef -i de_DE -f UTF-8 " + folder + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(command.c_str()) == -1) return nullptr;
    const ff_test::ScopedEnv localeFolder("LOCPATH", folder);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
}

TEST_F(CommandStreamTest, NumbersAreWrittenAndReadWithAPointWhateverTheLocale) {
    const char* set = useCommaLocale(dir_);
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    const bool comma = set != nullptr && std::string(probe) == "1,5";

    TestRoot root;
    AFileIO io(&root, false);
    io.formatLine("%f %g %.2f %e %5.1f|%-6.1f|%+g %%", 1.5, 0.25, 3.14159, 1234.5, 2.25, 2.25, 7.0);
    EXPECT_STREQ(io.lineBuffer(), "1.500000 0.25 3.14 1.234500e+03   2.2|2.2   |+7 %");
    io.formatLine("%d %ld %lu %u %x %s|%5s|%-3s|%c", -3, -4L, 5UL, 6u, 255, "t", "ab", "c", 'z');
    EXPECT_STREQ(io.lineBuffer(), "-3 -4 5 6 ff t|   ab|c  |z");
    io.formatLine("%g %g %g %G %08.3f", 1e20, 1e-7, 123456789.0, 1e-7, -2.5);
    EXPECT_STREQ(io.lineBuffer(), "1e+20 1e-07 1.23457e+08 1E-07 -002.500");

    const char* rows[] = {"2.5 0.75", nullptr};
    StringsIO reader(&root);
    ASSERT_EQ(reader.attach(rows, 0), 0);
    double d = 0;
    EXPECT_EQ(reader.readDouble(&d), 0);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(reader.readDouble(&d), 0);
    EXPECT_EQ(d, 0.75);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_TRUE(comma) << "no locale with a decimal comma could be set: the de_DE.UTF-8 locale "
                          "(tools/deps.sh generates it) or localedef and the de_DE source in "
                          "/usr/share/i18n/locales is missing";
}

TEST_F(CommandStreamTest, LinesAndTokensOfAnyLengthSurvive) {
    // A text far beyond the 50,000-byte line buffer, and a hex blob of more than 24,999 bytes.
    auto root = std::make_unique<TestRoot>();
    root->title = std::string(120000, 'L') + "\"" + std::string(3000, 'q');
    auto node = std::make_unique<TestNode>();
    node->blobHex = true;
    node->blob.assign(30000, 0xAB);
    root->nodes.push_back(std::move(node));
    std::string text = writeFile(*root, "long.txt");
    TestRoot back;
    ASSERT_EQ(readFile(back, path("long.txt"), 4096), 0) << commandErrorText;
    EXPECT_EQ(back.title, root->title);
    ASSERT_EQ(back.nodes.size(), 1u);
    EXPECT_EQ(back.nodes[0]->blob, root->nodes[0]->blob);
    plat::MemoryBlock block;
    writeMemory(*root, block);
    TestRoot fromMemory;
    ASSERT_EQ(readMemory(fromMemory, block), 0) << commandErrorText;
    EXPECT_EQ(fromMemory.title, root->title);
    EXPECT_EQ(fromMemory.nodes[0]->blob, root->nodes[0]->blob);
}

// --- tokenizer ---

// Every token of a file, read with the given chunk size.
std::vector<std::string> fileTokens(const std::string& p, int chunkSize, int* lastPosition) {
    TestRoot root;
    AFileIO io(&root, false);
    EXPECT_EQ(io.openRead(p.c_str()), 0);
    io.setChunkSize(chunkSize);
    std::vector<std::string> tokens;
    std::string token;
    while (io.readTokenText(token) == 0)
        tokens.push_back(token);
    if (lastPosition != nullptr) *lastPosition = io.bytePosition();
    EXPECT_FALSE(io.hasMore());
    return tokens;
}

const char kTokenFixture[] =
    "alpha \"quoted \\\"inner\\\" text\" #comment \"not\" a token\n"
    "beta\t\"ends\\\\\" \"C:\\dir\\file\" \"x\\\\\\\"y\" \"\"\r\n"
    "#two\n#comments\n\"multi\nline\" gamma# last";
const std::vector<std::string> kFixtureTokens = {
    "alpha", "quoted \"inner\" text", "beta",   "ends\\", "C:\\dir\\file", "x\\\"y",
    "",      "multi\nline",           "gamma#", "last"};

TEST_F(CommandStreamTest, TokensAreTheSameWhereverAChunkEnds) {
    put(path("t.txt"), kTokenFixture);
    const int size = static_cast<int>(std::strlen(kTokenFixture));
    for (int chunk = 1; chunk <= size + 1; ++chunk) {
        int position = 0;
        EXPECT_EQ(fileTokens(path("t.txt"), chunk, &position), kFixtureTokens) << chunk;
        // Every byte counted; the count starts at -1.
        EXPECT_EQ(position, size - 1) << chunk;
    }
}

TEST_F(CommandStreamTest, TokensAreTheSameAcrossTheRealChunkBoundary) {
    // Shift the fixture so that byte 49,999 falls on each of its bytes in turn.
    const std::string fixture = kTokenFixture;
    for (size_t at = 0; at <= fixture.size(); ++at) {
        std::string padding(AFileIO::kChunkSize - at, ' ');
        put(path("t.txt"), padding + fixture);
        EXPECT_EQ(fileTokens(path("t.txt"), AFileIO::kChunkSize, nullptr), kFixtureTokens) << at;
    }
}

TEST_F(CommandStreamTest, FixedBufferReadsCutLongTokensAndGoOn) {
    put(path("t.txt"), std::string(300, 'x') + " next");
    TestRoot root;
    AFileIO io(&root, false);
    ASSERT_EQ(io.openRead(path("t.txt").c_str()), 0);
    char buffer[256];
    ASSERT_EQ(io.readToken(buffer, 256), 0);
    EXPECT_EQ(std::string(buffer), std::string(255, 'x'));
    ASSERT_EQ(io.readToken(buffer, 256), 0);
    EXPECT_STREQ(buffer, "next");
    // The last token had no line feed after it; the next read ends the stream.
    EXPECT_EQ(io.readToken(buffer, 256), -3);
    EXPECT_FALSE(io.hasMore());
}

TEST_F(CommandStreamTest, ZeroBytesReadAsWhitespaceWithOneWarning) {
    std::string text = "name \"a\"\n";
    text += '\0';
    text += '\0';
    text += "value 2.5 ";
    text += '\0';
    text += "flag on\n";
    put(path("z.txt"), text);
    Probe probe("ObjectP");
    AFileIO io(&probe, false);
    ASSERT_EQ(io.openRead(path("z.txt").c_str()), 0);
    // "name" is unknown here: skipped with its argument.
    EXPECT_EQ(probe.processCommand(&io), 0);
    EXPECT_STREQ(commandErrorText, "Warning: Ignoring zero byte in scene data at byte 8.");
    EXPECT_DOUBLE_EQ(probe.value, 2.5);
    EXPECT_TRUE(io.sawZeroByte());
    EXPECT_EQ(probe.processCommand(&io), 0);
    EXPECT_EQ(probe.flag, 1);
    // Reported once per read.
    EXPECT_STREQ(commandErrorText, "");
}

TEST(MemoryStreamTest, QuotedStringsEndWithTheirLine) {
    plat::MemoryBlock block;
    const char text[] = "\"multi\nline\" # comment\n\n  last\n";
    ASSERT_TRUE(fillBlock(block, text, sizeof text - 1));
    TestRoot root;
    MemCmdIO io(&root);
    ASSERT_EQ(io.attachRead(&block, 0), 0);
    std::string token;
    std::vector<std::string> tokens;
    while (io.readTokenText(token) == 0)
        tokens.push_back(token);
    EXPECT_EQ(tokens, (std::vector<std::string>{"multi", "line\"", "last"}));
}

TEST(MemoryStreamTest, EndOfStreamEndsTheInputAndPeekLeavesThePosition) {
    plat::MemoryBlock block;
    const char text[] = "first second\n\"**EndOfStream**\"\nafter\n";
    ASSERT_TRUE(fillBlock(block, text, sizeof text - 1));
    TestRoot root;
    MemCmdIO io(&root);
    ASSERT_EQ(io.attachRead(&block, 0), 0);
    char buffer[64];
    ASSERT_EQ(io.peekToken(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "first");
    EXPECT_EQ(io.bytePosition(), 0);
    ASSERT_EQ(io.readToken(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "first");
    ASSERT_EQ(io.peekToken(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "second");
    ASSERT_EQ(io.readToken(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "second");
    // Peeking at the end marker reports it but leaves it to be read.
    EXPECT_EQ(io.peekToken(buffer, sizeof buffer), -3);
    EXPECT_TRUE(io.hasMore());
    EXPECT_EQ(io.readToken(buffer, sizeof buffer), -3);
    EXPECT_FALSE(io.hasMore());
    EXPECT_EQ(io.readToken(buffer, sizeof buffer), -3);
}

TEST_F(CommandStreamTest, EndOfStreamBareOrQuotedEndsAFileLoad) {
    for (const char* marker : {"**EndOfStream**", "\"**EndOfStream**\""}) {
        put(path("e.txt"), std::string(" total 4\n ") + marker + "\n total 9\n");
        TestRoot root;
        AFileIO io(&root, false);
        ASSERT_EQ(io.openRead(path("e.txt").c_str()), 0);
        EXPECT_EQ(root.processCommand(&io), 0);
        EXPECT_EQ(root.processCommand(&io), -3) << marker;
        EXPECT_EQ(root.total, 4);
    }
}

// --- memory carrier writing ---

TEST(MemoryStreamTest, FinishWriteTrimsTheBlockBehindTheText) {
    TestRoot root;
    root.title = "T";
    plat::MemoryBlock block;
    ASSERT_TRUE(block.allocate(100));
    {
        MemCmdIO io(&root);
        ASSERT_EQ(io.attachWrite(&block, 10), 0);
        EXPECT_EQ(root.writeCommands(&io), 0);
        EXPECT_EQ(io.finishWrite(), 0);
    }
    const std::string expected = " title \"T\"\n\n total 0\n\n **EndOfStream**\n";
    ASSERT_EQ(block.size(), 10 + expected.size() + 1);
    auto* bytes = static_cast<const char*>(block.lock());
    EXPECT_EQ(std::string(bytes + 10, expected.size()), expected);
    EXPECT_EQ(bytes[block.size() - 1], 0);
    block.unlock();
    EXPECT_EQ(block.lockCount(), 0);
}

TEST(MemoryStreamTest, BlocksGrowAsOftenAsNeededEvenWithoutFreeSpace) {
    auto tree = makeTree(20, 2, 100);
    for (size_t size : {size_t{16}, size_t{8}}) {
        plat::MemoryBlock block;
        ASSERT_TRUE(block.allocate(size));
        MemCmdIO io(tree.get());
        // Attached at its very end: nothing free, so every enlargement must add what is needed.
        ASSERT_EQ(io.attachWrite(&block, size), 0);
        EXPECT_EQ(tree->writeCommands(&io), 0);
        EXPECT_EQ(io.finishWrite(), 0);
        EXPECT_EQ(block.size(), size + io.bytesWritten() + 1);
        EXPECT_GT(io.bytesWritten(), 1000u);
    }
}

TEST_F(CommandStreamTest, RawBlobsAfterLineEndsReadBack) {
    // In memory the count line is followed by one extra line feed, which the reader skips.
    auto root = std::make_unique<TestRoot>();
    auto node = std::make_unique<TestNode>();
    node->blob = {0xFF, '\n', '\n', 0, 'x'};
    root->nodes.push_back(std::move(node));
    plat::MemoryBlock block;
    writeMemory(*root, block);
    TestRoot back;
    ASSERT_EQ(readMemory(back, block), 0) << commandErrorText;
    ASSERT_EQ(back.nodes.size(), 1u);
    EXPECT_EQ(back.nodes[0]->blob, root->nodes[0]->blob);

    // In a file the data follow the count's line feed directly; 20 or more leading line feeds
    // are data.
    root->nodes[0]->blob.assign(25, '\n');
    root->nodes[0]->blob.push_back('x');
    writeFile(*root, "raw.txt");
    TestRoot fromFile;
    ASSERT_EQ(readFile(fromFile, path("raw.txt")), 0) << commandErrorText;
    ASSERT_EQ(fromFile.nodes.size(), 1u);
    EXPECT_EQ(fromFile.nodes[0]->blob, root->nodes[0]->blob);
}

// --- dispatch ---

TEST_F(CommandStreamTest, DispatchMessagesNameTokenClassAndPosition) {
    struct Case {
        const char* text;
        int result;
        const char* message;
    };
    const Case cases[] = {
        {"end SceneX\n", -1,
         "Error processing scene command <<end>> for class <<ObjectP>> at byte 10."},
        // The extra argument is skipped as an unknown keyword; the next keyword runs.
        {"bogus 1 2 value 2.5\n", 0,
         "Warning: Recovering from scene data error for command <<bogus>> for class <<ObjectP>> "
         "at byte 5."},
        {"seven\n", 7, ""},
        {"fail\n", -1, "Error processing scene command <<fail>> for class <<ObjectP>> at byte 4."},
        // A handler's own message stands instead of the general one.
        {"begin Brush\n", -1,
         "Scene error: unknown class <<Brush>> in class <<ObjectP>> at byte 11."},
        {"unit 2.5\n", 0,
         "Warning: Value <<2.5>> for <<unit>> in class <<ObjectP>> brought into range at byte 8."},
        // A whole number as its digits, as a hand-edited file has it (it once read "1e+05").
        {"unit 100000\n", 0,
         "Warning: Value <<100000>> for <<unit>> in class <<ObjectP>> brought into range at byte "
         "11."},
        {"unit 1e20\n", 0,
         "Warning: Value <<1e+20>> for <<unit>> in class <<ObjectP>> brought into range at byte "
         "9."},
        {"unit 1\n", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        put(path("d.txt"), c.text);
        TestRoot root;
        Probe probe("ObjectP");
        AFileIO io(&root, false);
        ASSERT_EQ(io.openRead(path("d.txt").c_str()), 0);
        io.pushObject(&probe);
        EXPECT_EQ(io.processNext(), c.result) << c.text;
        EXPECT_STREQ(commandErrorText, c.message) << c.text;
        // A failing "end" leaves the stack as it was.
        EXPECT_EQ(io.stackDepth(), 2);
    }
}

// A field brought into range warns the first time only, for each class; other fields and other
// classes warn on their own, and the first warning is kept for the end of the load.
TEST_F(CommandStreamTest, ValuesBroughtIntoRangeWarnOncePerFieldAndClass) {
    put(path("r.txt"), "unit -3\nunit 9\nunit 0.5\nunit 4\nunit 7\n");
    TestRoot root;
    Probe first("ObjectP");
    Probe second("ObjectX");
    AFileIO io(&root, false);
    ASSERT_EQ(io.openRead(path("r.txt").c_str()), 0);
    struct Step {
        Probe* probe;
        double value;
        const char* message;
    };
    const Step steps[] = {
        {&first, 0.0,
         "Warning: Value <<-3>> for <<unit>> in class <<ObjectP>> brought into range at byte 7."},
        {&first, 1.0, ""},
        {&first, 0.5, ""},
        {&second, 1.0,
         "Warning: Value <<4>> for <<unit>> in class <<ObjectX>> brought into range at byte 30."},
        {&first, 1.0, ""},
    };
    for (const Step& step : steps) {
        io.pushObject(step.probe);
        EXPECT_EQ(io.processNext(), 0);
        io.popObject();
        EXPECT_EQ(step.probe->value, step.value);
        EXPECT_STREQ(commandErrorText, step.message) << step.value;
    }
    EXPECT_EQ(io.firstWarning(), std::string(steps[0].message));
}

TEST_F(CommandStreamTest, HundredUnknownTokensFail) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += numberedName("t", i) + " ";
    text += "value 1\n";
    put(path("u.txt"), text);
    Probe probe("ObjectP");
    AFileIO io(&probe, false);
    ASSERT_EQ(io.openRead(path("u.txt").c_str()), 0);
    EXPECT_EQ(probe.processCommand(&io), -1);
    EXPECT_STREQ(commandErrorText,
                 "Scene error: unknown command <<t99>> for class <<ObjectP>> at byte 389.");
    EXPECT_EQ(probe.value, 0);
}

TEST_F(CommandStreamTest, MessagesQuotingLongTokensAreCutInTheToken) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += std::string(250, static_cast<char>('a' + i % 26)) + " ";
    put(path("u.txt"), text);
    Probe probe("ObjectP");
    AFileIO io(&probe, false);
    ASSERT_EQ(io.openRead(path("u.txt").c_str()), 0);
    EXPECT_EQ(probe.processCommand(&io), -1);
    const std::string message = commandErrorText;
    const std::string tail = ">> for class <<ObjectP>> at byte 25099.";
    EXPECT_EQ(message.size(), 255u);
    EXPECT_EQ(message.rfind("Scene error: unknown command <<vvvv", 0), 0u);
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail);
}

TEST(DispatchTest, EmptyStackFails) {
    TestRoot root;
    StringsIO io(&root);
    io.popObject();
    io.popObject();
    EXPECT_EQ(io.stackDepth(), 0);
    EXPECT_EQ(io.processNext(), -1);
    EXPECT_STREQ(commandErrorText, "Error processing command stack while loading scene.");
}

class SubNode : public TestNode {
  public:
    SubNode() { registerSubNodeCommands(); }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "SubNode"; }

  protected:
    void registerSubNodeCommands() {
        registerTestNodeCommands();
        // Registered again: replaces the base's handler in this class's table only.
        registerCommand("value", [](CommandIO* io, CommandEnabler* self) {
            double v = 0;
            if (io->readDouble(&v) != 0) return -1;
            static_cast<SubNode*>(self)->value = -v;
            return 0;
        });
    }
};

TEST(DispatchTest, ClassesRegisterBaseKeywordsFirstAndMayReplaceThem) {
    SubNode sub;
    TestNode base;
    EXPECT_NE(&sub.commandTable(), &base.commandTable());
    const char* rows[] = {"name \"s\" value 2 count 5", nullptr};
    for (CommandEnabler* object :
         {static_cast<CommandEnabler*>(&sub), static_cast<CommandEnabler*>(&base)}) {
        StringsIO io(object);
        ASSERT_EQ(io.attach(rows, 0), 0);
        EXPECT_EQ(io.loadRoot(), 0);
    }
    EXPECT_EQ(sub.name, "s");
    EXPECT_EQ(sub.value, -2);
    EXPECT_EQ(sub.count, 5u);
    EXPECT_EQ(base.value, 2);
    // One registration per keyword however many objects were made.
    SubNode another;
    EXPECT_EQ(sub.commandTable().count(), 11);
}

// --- loading ---

TEST_F(CommandStreamTest, InputEndingInsideANestedBlockFails) {
    const std::string text = " total 2\n begin TestNode 0\n  name \"a\"\n  begin TestNode 0\n";
    put(path("cut.txt"), text);
    TestRoot root;
    AFileIO io(&root, false);
    ASSERT_EQ(io.openRead(path("cut.txt").c_str()), 0);
    EXPECT_EQ(io.loadRoot(), -1);
    EXPECT_EQ(std::string(commandErrorText),
              "Scene error: unexpected end of data in class <<TestNode>> at byte " +
                  std::to_string(text.size() - 1) + ".");
    EXPECT_EQ(io.stackDepth(), 1);
}

// A quoted text that the end of the file cuts off is a file cut short, at the top level as in a
// block, as an argument as well as where a keyword is expected; the same texts with their closing
// quotes read as before.
TEST_F(CommandStreamTest, QuotedTextCutByTheEndOfTheFileIsTruncation) {
    const struct {
        const char* text;
        const char* cutClass;
        const char* rest;  // what a complete file has after the closing quote
    } cases[] = {
        {" title \"Studio", "TestRoot", "\n"},
        {" title \"Studio\\\"", "TestRoot", "\n"},  // an escaped quote is no closing quote
        {" total 2\n \"title", "TestRoot", " \"x\"\n"},
        {" begin TestNode 0\n  name \"a", "TestNode", "\n end TestNode\n"},
        {" begin TestNode 0\n  note \"line\nline", "TestNode", "\n end TestNode\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (const bool closed : {false, true}) {
            std::string text = c.text;
            if (closed) text = text + "\"" + c.rest;
            put(path("cut.txt"), text);
            for (const int chunk : {AFileIO::kChunkSize, 3}) {
                TestRoot root;
                AFileIO io(&root, false);
                ASSERT_EQ(io.openRead(path("cut.txt").c_str()), 0);
                io.setChunkSize(chunk);
                const int r = io.loadRoot();
                EXPECT_EQ(io.inputCutShort(), !closed);
                if (closed) {
                    EXPECT_EQ(r, 0) << commandErrorText;
                    continue;
                }
                EXPECT_EQ(r, -1);
                EXPECT_EQ(std::string(commandErrorText),
                          std::string("Scene error: unexpected end of data in class <<") +
                              c.cutClass + numberedName(">> at byte ", text.size() - 1) + ".");
            }
        }
    }
}

TEST_F(CommandStreamTest, LoadObjectStopsAtItsEndAndMayLackIt) {
    // The target's own "end" pops it; the rest of the text stays for the caller.
    put(path("o.txt"), "name \"x\" begin TestNode 3 end TestNode end TestNode total 5");
    TestRoot root;
    TestNode node;
    AFileIO io(&root, false);
    ASSERT_EQ(io.openRead(path("o.txt").c_str()), 0);
    EXPECT_EQ(io.loadObject(&node), 0);
    EXPECT_EQ(node.name, "x");
    ASSERT_EQ(node.children.size(), 1u);
    EXPECT_EQ(node.children[0]->index, 3);
    EXPECT_EQ(io.stackDepth(), 1);
    EXPECT_EQ(root.processCommand(&io), 0);
    EXPECT_EQ(root.total, 5);

    // A text that ends at the target's own level (no "end" line) loads.
    put(path("o2.txt"), "name \"y\" value 3");
    TestNode other;
    AFileIO io2(&root, false);
    ASSERT_EQ(io2.openRead(path("o2.txt").c_str()), 0);
    EXPECT_EQ(io2.loadObject(&other), 0);
    EXPECT_EQ(other.value, 3);
    EXPECT_EQ(io2.stackDepth(), 1);

    // The end marker inside a nested block is a deliberate end.
    put(path("o3.txt"), "begin TestNode 0 value 1 **EndOfStream** value 2");
    TestNode third;
    AFileIO io3(&root, false);
    ASSERT_EQ(io3.openRead(path("o3.txt").c_str()), 0);
    EXPECT_EQ(io3.loadObject(&third), -3);
    ASSERT_EQ(third.children.size(), 1u);
    EXPECT_EQ(third.children[0]->value, 1);
}

TEST(MemoryStreamTest, EndMarkerInsideANestedBlockIsADeliberateEnd) {
    const char text[] = " begin TestNode 0\n  value 1\n **EndOfStream**\n";
    plat::MemoryBlock block;
    ASSERT_TRUE(fillBlock(block, text, sizeof text));
    TestRoot root;
    EXPECT_EQ(readMemory(root, block), 0);
    ASSERT_EQ(root.nodes.size(), 1u);
    EXPECT_EQ(root.nodes[0]->value, 1);
}

// --- typed readers ---

TEST(TypedReaderTest, ConversionsFollowTheCFormats) {
    const char* rows[] = {"1.5x abc -2e3 +.5 0x1p3 1e999 -1e-999 . 7",  // doubles
                          "on off 1 ON 12abc -5 99999999999",           // on/off
                          "42 -1 4294967296 x",                         // unsigned
                          "0.5 0.25 1 0.75 0.1 0.2 0.3 1 2 bad",        // colours, then six doubles
                          nullptr};
    TestRoot root;
    StringsIO io(&root);
    ASSERT_EQ(io.attach(rows, 0), 0);

    const struct {
        int result;
        double value;
    } doubles[] = {{-1, 9}, {-1, 9},   {0, -2000}, {0, 0.5}, {0, 8},
                   {-1, 9}, {0, -0.0}, {-1, 9},    {0, 7}};
    for (const auto& d : doubles) {
        double v = 9;
        EXPECT_EQ(io.readDouble(&v), d.result);
        EXPECT_EQ(v, d.value);
    }
    const struct {
        int result;
        int value;
    } onOff[] = {{0, 1}, {0, 0}, {0, 1}, {-1, 9}, {-1, 9}, {0, -5}, {-1, 9}};
    for (const auto& o : onOff) {
        int v = 9;
        EXPECT_EQ(io.readOnOff(&v), o.result);
        EXPECT_EQ(v, o.value);
    }
    const struct {
        int result;
        uint32_t value;
    } unsigneds[] = {{0, 42}, {0, 4294967295u}, {-1, 9}, {-1, 9}};
    for (const auto& u : unsigneds) {
        uint32_t v = 9;
        EXPECT_EQ(io.readUnsignedLong(&v), u.result);
        EXPECT_EQ(v, u.value);
    }
    float rgba[4] = {9, 9, 9, 9};
    EXPECT_EQ(io.readColor(rgba, 4), 0);
    EXPECT_EQ(rgba[3], 0.75f);
    float rgb[4] = {9, 9, 9, 9};
    EXPECT_EQ(io.readColor(rgb, 3), 0);
    EXPECT_EQ(rgb[2], 0.3f);
    EXPECT_EQ(rgb[3], 9.0f);
    // A failure keeps the values read before it.
    double six[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(io.readDoubles6(six), -1);
    EXPECT_EQ(six[1], 2);
    EXPECT_EQ(six[2], 9);
    // The end of the input fails the readers.
    double v = 3;
    EXPECT_EQ(io.readDouble(&v), -1);
    EXPECT_EQ(v, 3);
}

// Numbers that are not finite, or too large for their target, fail like any bad number and leave
// the target as it was: no NaN or infinity gets into the data.
TEST(TypedReaderTest, NonFiniteAndOutOfRangeNumbersFail) {
    const struct {
        const char* token;
        int asDouble;  // readDouble
        int asFloat;   // one channel of readColor
        int asInt;     // readOnOff's number
        int asUnsigned;
    } cases[] = {
        {"nan", -1, -1, -1, -1},
        {"NaN", -1, -1, -1, -1},
        {"-nan(0x1)", -1, -1, -1, -1},
        {"inf", -1, -1, -1, -1},
        {"+INF", -1, -1, -1, -1},
        {"-Infinity", -1, -1, -1, -1},
        {"infinity", -1, -1, -1, -1},
        {"1e309", -1, -1, 0, 0},  // "%d" and "%u" read the 1 before the exponent
        {"-1.8e308", -1, -1, 0, 0},
        {"0x1p1024", -1, -1, 0, 0},
        {"1e39", 0, -1, 0, 0},  // fits a double, not a float
        {"3.5e38", 0, -1, 0, 0},
        {"3.4e38", 0, 0, 0, 0},
        {"1e-400", 0, 0, 0, 0},  // too small: zero
        {"0.000000000000000000000000000000000000000000000001", 0, 0, 0, 0},
        {"2147483647", 0, 0, 0, 0},
        {"2147483648", 0, 0, -1, 0},
        {"-2147483648", 0, 0, 0, 0},
        {"-2147483649", 0, 0, -1, 0},
        {"4294967296", 0, 0, -1, -1},
        {"99999999999999999999999999", 0, 0, -1, -1},
        // A decimal comma or any other trailing text would silently read as the leading part.
        {"1,5", -1, -1, -1, -1},
        {"-0,25", -1, -1, -1, -1},
        {"1,x", -1, -1, -1, -1},
        {"1.5x", -1, -1, -1, -1},
        {"-19\xC3\x9D"
         "582031",
         -1, -1, -1, -1},
        {"0x", -1, -1, -1, -1},
        {"2.75", 0, 0, 0, 0},  // "%d" and "%u" read its integer part
        {"1e3", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        const char* rows[] = {c.token, c.token, c.token, c.token, nullptr};
        TestRoot root;
        StringsIO io(&root);
        ASSERT_EQ(io.attach(rows, 0), 0);
        double d = 9;
        EXPECT_EQ(io.readDouble(&d), c.asDouble);
        if (c.asDouble != 0) {
            EXPECT_EQ(d, 9);
        }
        EXPECT_TRUE(std::isfinite(d));
        float rgb[3] = {9, 9, 9};
        // The channel is the last of three, so the first two read and the third decides.
        const char* colourRows[] = {"0.5 0.5", c.token, nullptr};
        StringsIO colours(&root);
        ASSERT_EQ(colours.attach(colourRows, 0), 0);
        EXPECT_EQ(colours.readColor(rgb, 3), c.asFloat);
        EXPECT_EQ(rgb[0], 0.5f);
        if (c.asFloat != 0) {
            EXPECT_EQ(rgb[2], 9.0f);
        }
        EXPECT_TRUE(std::isfinite(rgb[2]));
        int i = 9;
        EXPECT_EQ(io.readOnOff(&i), c.asInt);
        if (c.asInt != 0) {
            EXPECT_EQ(i, 9);
        }
        uint32_t u = 9;
        EXPECT_EQ(io.readUnsigned(&u), c.asUnsigned);
        if (c.asUnsigned != 0) {
            EXPECT_EQ(u, 9u);
        }
    }
    // The readers of several numbers stop at the first refused one and keep what came before.
    const char* rows[] = {"1 2 nan 4", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 inf", "5 -inf",
                          nullptr};
    TestRoot root;
    StringsIO io(&root);
    ASSERT_EQ(io.attach(rows, 0), 0);
    double v3[3] = {9, 9, 9};
    EXPECT_EQ(io.readVector3(v3), -1);
    EXPECT_EQ(v3[1], 2);
    EXPECT_EQ(v3[2], 9);
    double skipped = 0;
    EXPECT_EQ(io.readDouble(&skipped), 0);  // the 4 after the refused token
    double m[16] = {};
    EXPECT_EQ(io.readMatrix(m), -1);
    EXPECT_EQ(m[14], 15);
    EXPECT_EQ(m[15], 0);
    double v2[2] = {9, 9};
    EXPECT_EQ(io.readVector2(v2), -1);
    EXPECT_EQ(v2[0], 5);
    EXPECT_EQ(v2[1], 9);
}

// A number is read whole however long it is written: the token limit of keywords does not cut it.
TEST_F(CommandStreamTest, LongNumbersAreReadWhole) {
    const std::string big = "1" + std::string(299, '0') + ".5";    // 1e299 and a half
    const std::string small = "0." + std::string(299, '0') + "1";  // 1e-300
    const std::string longInt = std::string(290, '0') + "42";      // leading zeros
    const std::string hugeInt = "1" + std::string(300, '0');       // far beyond 32 bits
    const std::string text = big + "\n" + small + " \"" + big + "\"\n" + longInt + "\n" + longInt +
                             "\n" + hugeInt + "\n" + small + "\n";
    put(path("long.txt"), text);
    for (const int chunk : {AFileIO::kChunkSize, 7}) {
        SCOPED_TRACE(chunk);
        TestRoot root;
        AFileIO io(&root, false);
        ASSERT_EQ(io.openRead(path("long.txt").c_str()), 0);
        io.setChunkSize(chunk);
        double d = 0;
        EXPECT_EQ(io.readDouble(&d), 0);
        EXPECT_EQ(d, 1e299);
        EXPECT_EQ(io.readDouble(&d), 0);
        EXPECT_EQ(d, 1e-300);
        EXPECT_EQ(io.readDouble(&d), 0);  // quoted
        EXPECT_EQ(d, 1e299);
        int i = 0;
        EXPECT_EQ(io.readOnOff(&i), 0);
        EXPECT_EQ(i, 42);
        uint32_t u = 0;
        EXPECT_EQ(io.readUnsigned(&u), 0);
        EXPECT_EQ(u, 42u);
        i = 9;
        EXPECT_EQ(io.readOnOff(&i), -1);
        EXPECT_EQ(i, 9);
        float f[3] = {};
        EXPECT_EQ(io.readColor(f, 3), -1);  // 1e-300 is 0 as a float; then the input ends
        EXPECT_EQ(f[0], 0.0f);
    }
}

// --- tables ---

TEST(StringsStreamTest, FixedWidthRowsEndAtAnEmptyRow) {
    // Three rows of 12 bytes; the second fills its row without a terminator.
    static const char block[] =
        "total 3\0\0\0\0\0"
        "title \"abcd\""
        "\0\0\0\0\0\0\0\0\0\0\0\0"
        "total 8\0\0\0\0\0";
    const char* rows[] = {block};
    TestRoot root;
    StringsIO io(&root);
    ASSERT_EQ(io.attach(rows, 12), 0);
    EXPECT_EQ(io.loadRoot(), 0);
    EXPECT_EQ(root.total, 3);
    EXPECT_EQ(root.title, "abcd");
    EXPECT_FALSE(io.hasMore());

    const char* pointerRows[] = {"total 4", "", "total 5", nullptr};
    TestRoot second;
    StringsIO io2(&second);
    ASSERT_EQ(io2.attach(pointerRows, 0), 0);
    EXPECT_EQ(io2.loadRoot(), 0);
    EXPECT_EQ(second.total, 4);
    const char* none[] = {nullptr};
    EXPECT_EQ(io2.attach(none, 0), -1);
    EXPECT_FALSE(io2.hasMore());
}

TEST(StringsStreamTest, WritesCompilableLiterals) {
    TestRoot root;
    root.title = "C:\\x \"q\"";
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    StringsIO io(&root);
    io.setOutput(out);
    EXPECT_EQ(root.writeCommands(&io), 0);
    std::fflush(out);
    std::rewind(out);
    char buffer[256] = {};
    size_t n = std::fread(buffer, 1, sizeof buffer - 1, out);
    EXPECT_EQ(std::string(buffer, n),
              std::string(R"( "title \"C:\\x \\\"q\\\"\"",)") + "\n" + R"( "total 0",)" + "\n");
    // The literal, as the compiler will read it, is the line itself.
    const char* rows[] = {" title \"C:\\x \\\"q\\\"\"", nullptr};
    TestRoot back;
    StringsIO reader(&back);
    ASSERT_EQ(reader.attach(rows, 0), 0);
    EXPECT_EQ(reader.loadRoot(), 0);
    EXPECT_EQ(back.title, root.title);
    EXPECT_EQ(io.writeBytes("x", 1), -1);
}

TEST_F(CommandStreamTest, TerminalReadsLinesAndWritesIndentedLines) {
    put(path("in.txt"), "total 5 # comment\n\n title \"a b\nc\"\n");
    TestRoot root;
    {
        TerminalIO io(&root);
        EXPECT_EQ(io.openInput(path("missing.txt").c_str()), -1);
        ASSERT_EQ(io.openInput(path("in.txt").c_str()), 0);
        ASSERT_EQ(io.openOutput(path("out.txt").c_str()), 0);
        EXPECT_EQ(io.loadRoot(), 0);
        EXPECT_FALSE(io.hasMore());
        EXPECT_EQ(root.total, 5);
        // Line-wise: the quoted string ends with its line.
        EXPECT_EQ(root.title, "a b");
        EXPECT_EQ(root.writeCommands(&io), 0);
    }
    EXPECT_EQ(get(path("out.txt")), " title \"a b\"\n total 5\n");
}

// --- file carrier writing ---

TEST_F(CommandStreamTest, AFailedWriteReportsFailureAndKeepsTheOldFile) {
    put(path("scene.txt"), "old contents\n");
    auto tree = makeTree(200, 5, 2000);
    int closeResult = 0;
    {
        ff_test::ScopedFileSizeLimit limit(64 * 1024);
        AFileIO io(tree.get(), false);
        ASSERT_EQ(io.openWrite(path("scene.txt").c_str()), 0);
        tree->writeCommands(&io);
        EXPECT_TRUE(io.writeFailed());
        // Once a write failed, the block writers report it too.
        EXPECT_EQ(tree->nodes[0]->writeObject(&io), -1);
        closeResult = io.closeWrite();
    }
    EXPECT_EQ(closeResult, -1);
    EXPECT_EQ(get(path("scene.txt")), "old contents\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    // A folder that does not exist cannot be written.
    TestRoot root;
    AFileIO io(&root, false);
    EXPECT_EQ(io.openWrite(path("missing/scene.txt").c_str()), -1);
    EXPECT_EQ(root.writeCommands(&io), 0);
    EXPECT_TRUE(io.writeFailed());
    EXPECT_EQ(io.closeWrite(), -1);
}

// A writer that throws on the way (memory ran out, a stream gave up) never gets to closeWrite:
// the stream going with the exception drops what was written, and the old file stays, without a
// temporary one beside it. Its destructor once finished the save with the half-written bytes.
TEST_F(CommandStreamTest, AWriterThatThrowsLeavesTheOldFile) {
    put(path("scene.txt"), "old contents\n");
    auto tree = makeTree(200, 5, 2000);
    const auto writeThenThrow = [&] {
        AFileIO io(tree.get(), false);
        ASSERT_EQ(io.openWrite(path("scene.txt").c_str()), 0);
        EXPECT_EQ(tree->writeCommands(&io), 0);
        throw std::bad_alloc();
    };
    EXPECT_THROW(writeThenThrow(), std::bad_alloc);
    EXPECT_EQ(get(path("scene.txt")), "old contents\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"scene.txt"});
}

// Opens, writes and saves that fail say why, and a failed save leaves no temporary file.
TEST_F(CommandStreamTest, FailuresSayWhy) {
    std::filesystem::create_directory(path("folder"));
    TestRoot root;
    {
        AFileIO io(&root, false);
        EXPECT_EQ(io.openRead(path("missing.txt").c_str()), -1);
        EXPECT_EQ(io.failureReason(), "no such file");
        EXPECT_EQ(io.openRead(path("folder").c_str()), -1);
        EXPECT_EQ(io.failureReason(), "is a folder");
        EXPECT_EQ(io.openWrite(path("folder").c_str()), -1);
        EXPECT_EQ(io.failureReason(), "is a folder");
        EXPECT_EQ(io.openWrite(path("nowhere/out.txt").c_str()), -1);
        EXPECT_EQ(io.failureReason(), "no such file");
    }
    put(path("out.txt"), "old");
    AFileIO io(&root, false);
    ASSERT_EQ(io.openWrite(path("out.txt").c_str()), 0);
    EXPECT_EQ(io.failureReason(), "");
    const std::string line(1000, 'x');
    {
        ff_test::ScopedFileSizeLimit limit(4096);
        for (int i = 0; i < 10; ++i)
            io.writeText(line + "\n");
        EXPECT_EQ(io.closeWrite(), -1);
    }
    EXPECT_EQ(io.failureReason(), "file too large");
    EXPECT_EQ(get(path("out.txt")), "old");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(path("")))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"folder", "out.txt"}));
}

TEST_F(CommandStreamTest, MissingFileHasNoInput) {
    TestRoot root;
    AFileIO io(&root, false);
    EXPECT_EQ(io.openRead(path("none.txt").c_str()), -1);
    EXPECT_FALSE(io.hasMore());
    char buffer[8];
    EXPECT_EQ(io.readToken(buffer, sizeof buffer), -3);
    EXPECT_EQ(io.readBytes(buffer, 1), -1);
}

TEST_F(CommandStreamTest, MarkAndSyncHandThePositionToDirectReads) {
    const std::string name = path("m.txt");
    put(name, "HEADtoken\r\nTAIL");
    AFile file(name.c_str());
    ASSERT_EQ(file.openRead(0), 0);
    char head[4];
    ASSERT_EQ(file.read(head, 4), 4);
    TestRoot root;
    AFileIO io(&root, false);
    ASSERT_EQ(io.attachRead(&file), 0);
    ASSERT_EQ(io.markStart(), 0);
    char token[16];
    ASSERT_EQ(io.readToken(token, sizeof token), 0);
    EXPECT_STREQ(token, "token");
    ASSERT_EQ(io.syncFilePosition(), 0);
    char tail[5] = {};
    ASSERT_EQ(file.read(tail, 4), 4);
    EXPECT_STREQ(tail, "TAIL");
}

}  // namespace command_stream_test
