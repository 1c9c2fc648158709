/*
 * Objects here write themselves to a CommandIO as keyword lines and nested blocks, and handlers
 * registered under the same keywords fill them again. TestRoot and TestNode each have a static
 * command table of their own and register their handlers on construction. When reading, a begin
 * handler appends a new node and pushes it as the stream's current object, and the matching end
 * handler pops it. When writing, writeCommands puts out the object's own fields first and then
 * passes its list to writeNodeBlocks. makeTree builds the same tree each time for the same
 * arguments.
 */
#pragma once

// A small tree of persistent classes for the command-stream tests, benchmark and fuzz target:
// nested indexed blocks, numbers of every reader, quoted texts of any length and byte blobs in
// the raw and the hexadecimal form (read by the thumbnail rules).

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/command_enabler.h"
#include "core/command_io.h"
#include "core/numbered_name.h"

namespace command_test_tree {

// Blob data after its count, as thumbnails are read: raw bytes (up to 19 line feeds in front are
// line ends), or whitespace and then count hexadecimal digits.
inline int readBlob(CommandIO* io, bool hex, std::vector<uint8_t>& out) {
    int count = 0;
    if (io->readOnOff(&count) != 0) return -1;
    int64_t remaining = io->bytesRemaining();
    // Checked before anything is allocated. The count is in raw bytes or in hexadecimal digits,
    // and a digit takes one byte too, so the comparison with the remaining bytes suits both forms.
    // A negative bytesRemaining skips that comparison and leaves only the limit of 67108864.
    if (count < 0 || (remaining >= 0 && count > remaining) || count > (1 << 26)) return -1;
    if (count == 0) {
        out.clear();
        return 0;
    }
    std::vector<uint8_t> data;
    if (!hex) {
        data.resize(static_cast<size_t>(count));
        if (io->readBytes(data.data(), count) != 0) return -1;
        int feeds = 0;
        // The scan stops at 20 so that a run of 20 or more line feeds can be told from a shorter
        // one; such a run is kept as data.
        while (feeds < count && feeds < 20 && data[static_cast<size_t>(feeds)] == '\n')
            ++feeds;
        // Stripped feeds were part of the count bytes already read, so as many bytes are read
        // again at the end. With count 4 and the input "\nABCD", the first read gives "\nABC", the
        // feed is erased and "D" fills the last place. Feeds that arrive with this second read are
        // kept.
        if (feeds >= 1 && feeds <= 19) {
            data.erase(data.begin(), data.begin() + feeds);
            data.resize(static_cast<size_t>(count));
            if (io->readBytes(data.data() + (count - feeds), feeds) != 0) return -1;
        }
        out = std::move(data);
        return 0;
    }
    // The digits go through a buffer kept from blob to blob: only the decoded bytes are new.
    thread_local std::vector<uint8_t> digits;
    digits.resize(static_cast<size_t>(count));
    uint8_t c = ' ';
    do {
        if (io->readBytes(&c, 1) != 0) return -1;
    } while (c == ' ' || c == '\n' || c == '\r' || c == '\t');
    // The loop has already consumed the first digit, so it is stored by hand and only count - 1
    // more are read. Whitespace is skipped only before the first digit; further on it fails as a
    // bad digit.
    digits[0] = c;
    if (count > 1 && io->readBytes(digits.data() + 1, count - 1) != 0) return -1;
    // Two digits make one byte. With an odd count the last digit is read from the stream but not
    // decoded.
    data.assign(static_cast<size_t>(count / 2), 0);
    for (size_t i = 0; i < data.size(); ++i) {
        auto nibble = [](uint8_t d) {
            if (d >= '0' && d <= '9') return d - '0';
            if (d >= 'a' && d <= 'f') return d - 'a' + 10;
            if (d >= 'A' && d <= 'F') return d - 'A' + 10;
            return -1;
        };
        int high = nibble(digits[2 * i]);
        int low = nibble(digits[2 * i + 1]);
        if (high < 0 || low < 0) return -1;
        // The high digit comes first: "aF" gives 10 * 16 + 15 = 175.
        data[i] = static_cast<uint8_t>(high * 16 + low);
    }
    out = std::move(data);
    return 0;
}

// "end <class>": ends the current object's block when the class names it.
inline int readEndOfBlock(CommandIO* io, CommandEnabler* object) {
    char cls[64];
    if (io->readToken(cls, sizeof cls) != 0) return -1;
    if (std::strcmp(cls, object->className()) != 0) return -1;
    io->popObject();
    return 0;
}

class TestNode : public CommandEnabler {
  public:
    TestNode() { registerTestNodeCommands(); }

    NameTable& commandTable() override {
        // Built on the first call and shared by all nodes; TestRoot keeps a separate one, so
        // "begin" and "end" can have different handlers there.
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "TestNode"; }

    // Each keyword written here needs a handler in registerTestNodeCommands that reads the same
    // form. An empty note or blob writes no line, so reading into a node that already has one
    // leaves the old content in place.
    int writeCommands(CommandIO* io) override {
        io->printLine("name %s\n", CommandIO::quoted(name).c_str());
        io->printLine("value %g\n", value);
        io->printLine("flag %s\n", flag ? "on" : "off");
        io->printLine("vec %f %f %f\n", vec[0], vec[1], vec[2]);
        io->printLine("color %f %f %f %f\n", double{color[0]}, double{color[1]}, double{color[2]},
                      double{color[3]});
        io->printLine("count %u\n", count);
        if (!note.empty()) io->printLine("note %s\n", CommandIO::quoted(note).c_str());
        if (!blob.empty()) {
            if (blobHex) {
                io->printLine("blobHex\n");
                // The count is in digits, as readBlob expects for this form: 3 bytes are announced
                // as 6.
                io->printLine("%d\n", static_cast<int>(blob.size()) * 2);
                io->hexEncode(blob.data(), static_cast<int>(blob.size()));
                io->writeLine();
            } else {
                io->printLine("blobRaw\n");
                io->printLine("%d\n", static_cast<int>(blob.size()));
                io->writeBytes(blob.data(), static_cast<int>(blob.size()));
            }
        }
        return writeNodeBlocks(io, children);
    }

    // Writes each node as a block with its place in the list as index: 0, or the first failure.
    static int writeNodeBlocks(CommandIO* io, const std::vector<std::unique_ptr<TestNode>>& list) {
        int r = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            // The index written is the place in the list, not the node's own index field.
            int c = list[i]->writeIndexedObject(io, static_cast<int>(i));
            // A failure does not stop the loop, so the later nodes are still written. Results of
            // 0, 3 and 5 return 3.
            if (c != 0 && r == 0) r = c;
        }
        return r;
    }

    // Reads "begin TestNode <index>" into a new node appended to list, which becomes the
    // stream's current object; a stack deeper than maxDepth fails.
    static int readNodeBlock(CommandIO* io, std::vector<std::unique_ptr<TestNode>>& list,
                             int maxDepth) {
        char cls[64];
        if (io->readToken(cls, sizeof cls) != 0) return -1;
        if (std::strcmp(cls, "TestNode") != 0) return -1;
        int index = 0;
        if (io->readOnOff(&index) != 0) return -1;
        // Tested before the push, so with maxDepth 200 a block that begins at stackDepth 200 is
        // still accepted and one at 201 is refused. No node has been created at this point, so a
        // failure leaves the list and the stack as they were.
        if (io->stackDepth() > maxDepth) return -1;
        auto child = std::make_unique<TestNode>();
        child->index = index;
        // The stream gets a plain pointer while the list takes ownership. The node stays at its
        // address when the unique_ptr moves or the vector grows, but it must not be removed from
        // the list while it is on the stack.
        io->pushObject(child.get());
        list.push_back(std::move(child));
        return 0;
    }

    std::string name;
    double value = 0;
    int flag = 0;
    double vec[3] = {0, 0, 0};
    float color[4] = {0, 0, 0, 1};
    uint32_t count = 0;
    std::string note;
    std::vector<uint8_t> blob;
    bool blobHex = false;
    // Taken from the block header on reading, or set by makeTree; -1 until then. Reading does not
    // use it to place the node: list order is the order of the blocks.
    int index = -1;
    std::vector<std::unique_ptr<TestNode>> children;

  protected:
    void registerTestNodeCommands() {
        registerCommand("name", readName);
        registerCommand("value", readValue);
        registerCommand("flag", readFlag);
        registerCommand("vec", readVec);
        registerCommand("color", readColorCmd);
        registerCommand("count", readCount);
        registerCommand("note", readNote);
        registerCommand("blobRaw", readBlobRaw);
        registerCommand("blobHex", readBlobHex);
        registerCommand("begin", readBegin);
        registerCommand("end", readEndOfBlock);
    }

  private:
    // The cast is unchecked, so these handlers may be registered only for objects that are a
    // TestNode.
    static TestNode* self(CommandEnabler* object) { return static_cast<TestNode*>(object); }
    static int readName(CommandIO* io, CommandEnabler* object) {
        // A name is limited by this buffer, unlike the note, which readTokenText reads straight
        // into a string.
        char buffer[CommandIO::kTokenMax];
        if (io->readToken(buffer, CommandIO::kTokenMax) != 0) return -1;
        self(object)->name = buffer;
        return 0;
    }
    static int readValue(CommandIO* io, CommandEnabler* object) {
        return io->readDouble(&self(object)->value);
    }
    static int readFlag(CommandIO* io, CommandEnabler* object) {
        return io->readOnOff(&self(object)->flag);
    }
    static int readVec(CommandIO* io, CommandEnabler* object) {
        return io->readVector3(self(object)->vec);
    }
    static int readColorCmd(CommandIO* io, CommandEnabler* object) {
        return io->readColor(self(object)->color, 4);
    }
    static int readCount(CommandIO* io, CommandEnabler* object) {
        return io->readUnsigned(&self(object)->count);
    }
    static int readNote(CommandIO* io, CommandEnabler* object) {
        return io->readTokenText(self(object)->note) == 0 ? 0 : -1;
    }
    static int readBlobRaw(CommandIO* io, CommandEnabler* object) {
        // Records the form that was read, so that writeCommands writes the blob back in the same
        // one.
        self(object)->blobHex = false;
        return readBlob(io, false, self(object)->blob);
    }
    static int readBlobHex(CommandIO* io, CommandEnabler* object) {
        self(object)->blobHex = true;
        return readBlob(io, true, self(object)->blob);
    }
    static int readBegin(CommandIO* io, CommandEnabler* object) {
        // Nesting is capped so that a hostile text cannot exhaust the stack of the writer.
        return readNodeBlock(io, self(object)->children, 200);
    }
};

class TestRoot : public CommandEnabler {
  public:
    TestRoot() { registerTestRootCommands(); }

    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "TestRoot"; }

    int writeCommands(CommandIO* io) override {
        io->printLine("title %s\n", CommandIO::quoted(title).c_str());
        io->printLine("total %d\n", total);
        return TestNode::writeNodeBlocks(io, nodes);
    }

    std::string title;
    int total = 0;
    std::vector<std::unique_ptr<TestNode>> nodes;

  protected:
    void registerTestRootCommands() {
        registerCommand("title", readTitle);
        registerCommand("total", readTotal);
        registerCommand("begin", readBegin);
        registerCommand("end", readEndOfBlock);
    }

  private:
    static TestRoot* self(CommandEnabler* object) { return static_cast<TestRoot*>(object); }
    static int readTitle(CommandIO* io, CommandEnabler* object) {
        return io->readTokenText(self(object)->title) == 0 ? 0 : -1;
    }
    static int readTotal(CommandIO* io, CommandEnabler* object) {
        // The same reader takes the on/off words of a node's flag and plain numbers such as this
        // total.
        return io->readOnOff(&self(object)->total);
    }
    static int readBegin(CommandIO* io, CommandEnabler* object) {
        // The top-level list is not capped.
        return TestNode::readNodeBlock(io, self(object)->nodes, std::numeric_limits<int>::max());
    }
};

// A deterministic tree: `nodes` top-level nodes, each with `children` children, texts that need
// escaping and blobs in both forms (blobs of blobBytes bytes, none when 0).
inline std::unique_ptr<TestRoot> makeTree(int nodes, int children, int blobBytes,
                                          bool withTexts = true) {
    static const char* const kTexts[] = {
        "a\"b",   "ends\\",     "C:\\dir\\file",   "\\\\server\\share",
        "x\\\"y", "plain text", "# not a comment", "tab\there",
        ""};
    auto root = std::make_unique<TestRoot>();
    root->title = withTexts ? "Title with \"quotes\" and \\" : "Title";
    // Counts the nodes on both levels without the root: 10 nodes with 3 children each give 40.
    root->total = nodes * (children + 1);
    uint32_t seed = 12345;
    // A linear congruential generator on 32-bit unsigned wraparound that returns bits 8 to 23 of
    // the seed, 0 to 65535. All draws share one seed, so adding, removing or reordering a call
    // changes every later value in the tree.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    for (int i = 0; i < nodes; ++i) {
        auto node = std::make_unique<TestNode>();
        node->name = numberedName("node.", i);
        // Multiples of 1/64 from -100 to 212.484375, which a double holds exactly. The first draw
        // is 56342, so node 0 gets 16342 / 64 - 100 = 155.34375.
        node->value = (next() % 20000) / 64.0 - 100;
        node->flag = i % 2;
        node->vec[0] = i * 0.5;
        node->vec[1] = -i * 0.25;
        node->vec[2] = (next() % 1000) / 8.0;
        node->color[0] = 0.25f;
        node->color[1] = 0.5f;
        node->color[2] = static_cast<float>(next() % 256) / 256.0f;
        node->count = next();
        // The nine texts repeat in turn. Node 8 gets the empty one and so writes no note line;
        // node 9 starts again with the first.
        if (withTexts) node->note = kTexts[i % (sizeof kTexts / sizeof kTexts[0])];
        if (blobBytes > 0) {
            // Even nodes use the hexadecimal form and odd ones the raw form, so two nodes are
            // enough to cover both.
            node->blobHex = i % 2 == 0;
            node->blob.resize(static_cast<size_t>(blobBytes));
            // Never a line feed first: raw data that start with one read as a line end.
            for (auto& b : node->blob)
                b = static_cast<uint8_t>(next());
            if (node->blob[0] == '\n') node->blob[0] = 0xFF;
        }
        for (int k = 0; k < children; ++k) {
            auto child = std::make_unique<TestNode>();
            child->name = numberedName("child.", i) + numberedName(".", k);
            child->value = k;
            child->count = static_cast<uint32_t>(k) * 7u;
            // Equal to the place in the list, which writeNodeBlocks passes as the block's index.
            child->index = k;
            node->children.push_back(std::move(child));
        }
        node->index = i;
        root->nodes.push_back(std::move(node));
    }
    return root;
}

}  // namespace command_test_tree
