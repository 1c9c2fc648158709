/*
 * Checks the render queue's text file, the tables that translate its names and codes, and the
 * state changes of a single entry. Fixture tests either build a queue and write it or lay out the
 * text by hand and pass it to readText, then compare entries, file bytes and collected alerts.
 * Entries are handed to the queue by unique_ptr, so tests reach them afterwards through item().
 * The movie output switch is shared by the process and decides the default output type, so it must
 * be set before an entry is created and is turned off again afterwards.
 */
#include "render/output/batch_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "core/command_io.h"
#include "tests/support/test_files.h"

namespace batch_queue_test {

// Static because the alert handler is a plain function and has no test object to write to.
std::vector<std::string>& alerts() {
    static std::vector<std::string> shown;
    return shown;
}

void collectAlert(const char* text, vlWindow* /*owner*/) {
    alerts().push_back(text);
}

// Settings bytes as a movie chooser hands them over: line breaks, zero bytes, text that looks
// like keywords and every byte value.
std::vector<uint8_t> awkwardSettings() {
    // Holds a zero byte right after the first line break, so code that treats the settings as a C
    // string would stop after one byte.
    const char raw[] = "\n\0end RenderItemUnit\n**EndOfStream**\r\n\"#";
    // Using sizeof keeps the embedded zero; the subtraction drops the terminator the compiler adds
    // to the literal.
    std::vector<uint8_t> bytes(raw, raw + sizeof raw - 1);
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<uint8_t>(i));
    // A final line break looks the same as the one that ends a line of the file, so a reader that
    // trims or stops at line ends would lose it.
    bytes.push_back('\n');
    return bytes;
}

// One entry's block as the writer lays it out.
std::string entryText(const std::string& lines) {
    // The caller's lines must bring their own line breaks. An empty string gives a block of 42
    // bytes without values: 22 for the begin line and 20 for the end line.
    return " begin RenderItemUnit\n" + lines + " end RenderItemUnit\n";
}

class BatchQueueTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ff_test::TempHomeTest::SetUp());
        alerts().clear();
        setAlertMessageHandler(collectAlert);
        // Fixes the default output type to PNG for tests that do not choose one, whatever ran
        // before.
        setMovieOutputAvailable(false);
    }
    void TearDown() override {
        setAlertMessageHandler(nullptr);
        setMovieOutputAvailable(false);
        ff_test::TempHomeTest::TearDown();
    }

    // Reads the text as a queue file.
    int readText(const std::string& text, BatchRenderQueue& queue) {
        // Replaces the file of any earlier call, so a loop over cases can use the same name each
        // time.
        put(path("queue"), text);
        return queue.readQueue(path("queue").c_str());
    }
};

TEST_F(BatchQueueTest, EntryWritesItsLinesInOrderWithEmptySettings) {
    BatchRenderQueue queue;
    auto item = std::make_unique<RenderItemUnit>();
    item->projectPath.assignNormalized("/home/me/Titles/Open \"A\".vlp");
    item->outputPath.assignNormalized("/home/me/out/open");
    queue.addItem(std::move(item));
    ASSERT_EQ(queue.writeQueue(path("queue").c_str()), 0);
    // Pins the exact layout. Quotes inside a path are escaped with a backslash, and a settings
    // count of 0 is still followed by a line holding two spaces. RenderStatus comes before
    // CompletedRenderStatus, which matters on reading because the first can overwrite the second.
    EXPECT_EQ(get(path("queue")), entryText("  Selected 0\n"
                                            "  RenderStatus NotRendered\n"
                                            "  CompletedRenderStatus NotQueued\n"
                                            "  ProjectPath \"/home/me/Titles/Open \\\"A\\\".vlp\"\n"
                                            "  OutputPath \"/home/me/out/open\"\n"
                                            "  OutputType PNG\n"
                                            "  OutputChunk 0\n"
                                            "  \n"
                                            "  VariableIndex 1\n"));
    BatchRenderQueue back;
    ASSERT_EQ(back.readQueue(path("queue").c_str()), 0);
    ASSERT_EQ(back.count(), 1);
    EXPECT_STREQ(back.item(0)->projectPath.c_str(), "/home/me/Titles/Open \"A\".vlp");
    EXPECT_TRUE(back.item(0)->outputChunk.empty());
    EXPECT_TRUE(alerts().empty());
}

TEST_F(BatchQueueTest, QueueRoundTripsByteForByteWithRawSettings) {
    BatchRenderQueue queue;
    // The three entries differ in every field, so values swapped between entries or stuck at a
    // default would show. Their settings are the awkward bytes, nothing at all, and a single line
    // break; the variable index runs from -1 to 1.
    for (int i = 0; i < 3; ++i) {
        auto item = std::make_unique<RenderItemUnit>();
        item->selected = i == 1;
        item->renderStatus = i == 2 ? kRenderedError : kRenderNotRendered;
        item->completedRenderStatus = i == 2 ? kRenderedError : kRenderedPartial;
        item->projectPath.assignNormalized(("/p/project " + std::to_string(i) + ".vlp").c_str());
        item->outputPath.assignNormalized(("/o/frames" + std::to_string(i)).c_str());
        item->outputType = i == 0 ? kOutputMov : (i == 1 ? kOutputAvi : kOutputTif);
        if (i == 0) item->outputChunk = awkwardSettings();
        if (i == 2) item->outputChunk = {'\n'};
        item->variableIndex = i - 1;
        queue.addItem(std::move(item));
    }
    ASSERT_EQ(queue.writeQueue(path("a").c_str()), 0);
    BatchRenderQueue back;
    ASSERT_EQ(back.readQueue(path("a").c_str()), 0);
    ASSERT_EQ(back.writeQueue(path("b").c_str()), 0);
    // Equal files alone would not prove enough: a value the writer leaves out would be missing
    // from both. The field by field comparison below covers that.
    EXPECT_EQ(get(path("a")), get(path("b")));
    ASSERT_EQ(back.count(), 3);
    for (int i = 0; i < 3; ++i) {
        const RenderItemUnit& a = *queue.item(i);
        const RenderItemUnit& b = *back.item(i);
        EXPECT_EQ(b.selected, a.selected) << i;
        EXPECT_EQ(b.renderStatus, a.renderStatus) << i;
        EXPECT_EQ(b.completedRenderStatus, a.completedRenderStatus) << i;
        EXPECT_STREQ(b.projectPath.c_str(), a.projectPath.c_str()) << i;
        EXPECT_STREQ(b.outputPath.c_str(), a.outputPath.c_str()) << i;
        EXPECT_EQ(b.outputType, a.outputType) << i;
        EXPECT_EQ(b.outputChunk, a.outputChunk) << i;
        EXPECT_EQ(b.variableIndex, a.variableIndex) << i;
    }
    EXPECT_TRUE(alerts().empty());
}

TEST_F(BatchQueueTest, StatusLinesSetTheCompletedStatusAsTheTableSays) {
    struct Case {
        const char* lines;
        int32_t status;
        int32_t completed;
    };
    // A finished outcome (RenderedOK, RenderedError or RenderedPartial) read as RenderStatus also
    // sets the completed status; the other names leave it alone. The lines apply in file order, so
    // a CompletedRenderStatus wins when it comes second and is overwritten when it comes first. An
    // unknown name reads as NotRendered. The lines here have no indentation, which the reader
    // accepts.
    const Case cases[] = {
        {"", kRenderNotRendered, kRenderNotQueued},
        {"RenderStatus RenderedOK\n", kRenderedOK, kRenderedOK},
        {"RenderStatus RenderedError\n", kRenderedError, kRenderedError},
        {"RenderStatus RenderedPartial\n", kRenderedPartial, kRenderedPartial},
        {"RenderStatus NotRendered\n", kRenderNotRendered, kRenderNotQueued},
        {"RenderStatus Rendering\n", kRenderRendering, kRenderNotQueued},
        {"RenderStatus NotQueued\n", kRenderNotQueued, kRenderNotQueued},
        {"RenderStatus RenderedOK\nCompletedRenderStatus NotQueued\n", kRenderedOK,
         kRenderNotQueued},
        {"CompletedRenderStatus RenderedError\nRenderStatus RenderedOK\n", kRenderedOK,
         kRenderedOK},
        // Names are compared exactly.
        {"RenderStatus renderedok\n", kRenderNotRendered, kRenderNotQueued},
        {"RenderStatus Bogus\nCompletedRenderStatus Bogus\n", kRenderNotRendered,
         kRenderNotRendered},
    };
    for (const Case& c : cases) {
        BatchRenderQueue queue;
        ASSERT_EQ(readText(entryText(c.lines), queue), 0) << c.lines;
        ASSERT_EQ(queue.count(), 1) << c.lines;
        EXPECT_EQ(queue.item(0)->renderStatus, c.status) << c.lines;
        EXPECT_EQ(queue.item(0)->completedRenderStatus, c.completed) << c.lines;
    }
}

TEST_F(BatchQueueTest, OnlyTheEntryWithSelectedOneIsSelected) {
    BatchRenderQueue queue;
    // The selected entry stands between two without the line, which shows that the flag neither
    // starts set nor carries over to the next entry.
    ASSERT_EQ(readText(entryText("") + entryText("Selected 1\n") + entryText(""), queue), 0);
    ASSERT_EQ(queue.count(), 3);
    EXPECT_FALSE(queue.item(0)->selected);
    EXPECT_TRUE(queue.item(1)->selected);
    EXPECT_FALSE(queue.item(2)->selected);
}

TEST_F(BatchQueueTest, EntriesReadFromAFileKeepDefaultsForWhatIsMissingOrUnreadableAndTellIt) {
    // Must come before the reading, since entries take their default output type when they are
    // created. With movie output off, the first entry would be PNG.
    setMovieOutputAvailable(true);
    BatchRenderQueue queue;
    // The second entry has unreadable values with nothing before them, so the defaults remain. In
    // the third, each bad value follows a good one, and the good one stays: selected remains set
    // and the index remains -1. The type name "mov" in lower case falls back to MOV without being
    // counted as a problem.
    const std::string text = entryText("") +
                             entryText("Selected maybe\nVariableIndex x7\nOutputType mov\n") +
                             entryText(
                                 "Selected 1\nSelected junk\nVariableIndex -1\n"
                                 "VariableIndex 99999999999\nOutputType JP2\n");
    ASSERT_EQ(readText(text, queue), 0);
    ASSERT_EQ(queue.count(), 3);
    EXPECT_EQ(queue.item(0)->outputType, kOutputMov);
    EXPECT_EQ(queue.item(0)->variableIndex, 1);
    EXPECT_FALSE(queue.item(1)->selected);
    EXPECT_EQ(queue.item(1)->variableIndex, 1);
    EXPECT_EQ(queue.item(1)->outputType, kOutputMov);
    EXPECT_TRUE(queue.item(2)->selected);
    EXPECT_EQ(queue.item(2)->variableIndex, -1);
    EXPECT_EQ(queue.item(2)->outputType, kOutputJp2);
    // Each value that could not be read is told once, with its keyword, and the entry goes on;
    // all in one notice naming the file.
    ASSERT_EQ(alerts().size(), 1u);
    const std::string told[] = {
        "4 problems while reading ",
        "Warning: Unreadable value <<maybe>> for <<Selected>> in class <<RenderItemUnit>> at byte "
        "78.\r",
        "Warning: Unreadable value <<x7>> for <<VariableIndex>> in class <<RenderItemUnit>> at "
        "byte 95.\r",
        "Warning: Unreadable value <<junk>> for <<Selected>> in class <<RenderItemUnit>> at byte "
        "177.\r",
        "Warning: Unreadable value <<99999999999>> for <<VariableIndex>> in class "
        "<<RenderItemUnit>> "
        "at byte 220.",
    };
    // Each search begins where the previous part was found, so the warnings must appear in file
    // order.
    size_t at = 0;
    for (const std::string& part : told) {
        at = alerts()[0].find(part, at);
        ASSERT_NE(at, std::string::npos) << part << "\n" << alerts()[0];
    }
}

TEST_F(BatchQueueTest, DamagedEntriesStopTheReadingAndKeepEarlierEntries) {
    const std::string good = entryText("ProjectPath \"/a.vlp\"\n");
    // With the leading slash added below, the path is 261 characters long.
    const std::string longPath(260, 'p');
    struct Case {
        const char* what;
        std::string damaged;
        bool cutsTheFile;  // nothing may follow it
    };
    // The count 4294967301 is 2^32 + 5. Cut to 32 bits it would become 5, exactly the length of
    // "abcd" with its line break, and the entry would look valid. 2147483647 fits 32 bits but goes
    // far past the end of the file, so it must be refused for the bytes that are not there.
    const Case cases[] = {
        {"negative count", entryText("OutputChunk -1\n\n"), false},
        {"count beyond 32 bits", entryText("OutputChunk 4294967301\nabcd\n"), false},
        {"count far beyond the file", entryText("OutputChunk 2147483647\nabc\n"), false},
        {"count with trailing text", entryText("OutputChunk 3x\nabc\n"), false},
        {"count one beyond the file", " begin RenderItemUnit\n  OutputChunk 4\nabc", true},
        {"count missing", " begin RenderItemUnit\n  OutputChunk", true},
        {"path longer than a path holds", entryText("ProjectPath \"/" + longPath + "\"\n"), false},
        {"output path of 1023 characters",
         entryText("OutputPath \"" + std::string(1023, 'o') + "\"\n"), false},
        {"path cut short", " begin RenderItemUnit\n  OutputPath \"/abc", true},
        {"status cut short", " begin RenderItemUnit\n  RenderStatus", true},
        {"end of another class", " begin RenderItemUnit\n end SceneX\n", false},
        {"begin of another class", " begin SceneX\n", false},
        {"input ends inside the entry", " begin RenderItemUnit\n  Selected 1\n", true},
    };
    for (const Case& c : cases) {
        alerts().clear();
        BatchRenderQueue queue;
        // A good entry normally follows the damaged one to show that reading stops and does not
        // resume. It is left out where the file must end: after "OutputChunk 4" and "abc", the
        // space before the next begin would pass as the fourth byte.
        EXPECT_NE(readText(good + c.damaged + (c.cutsTheFile ? "" : good), queue), 0) << c.what;
        ASSERT_EQ(queue.count(), 1) << c.what;
        EXPECT_STREQ(queue.item(0)->projectPath.c_str(), "/a.vlp") << c.what;
        EXPECT_FALSE(alerts().empty()) << c.what;
    }
}

TEST_F(BatchQueueTest, PathsUpToTheLongestPathAreKept) {
    // Exactly kMaxLength characters counting the slash, the longest path that must still be
    // accepted.
    const std::string longest = "/" + std::string(FilePath::kMaxLength - 1, 'q');
    BatchRenderQueue queue;
    // The second path has no quotes and uses backslashes. It is accepted, and its separators come
    // back as forward slashes.
    ASSERT_EQ(
        readText(entryText("ProjectPath \"" + longest + "\"\nOutputPath C:\\out\\x\n"), queue), 0);
    ASSERT_EQ(queue.count(), 1);
    EXPECT_EQ(std::string(queue.item(0)->projectPath.c_str()), longest);
    EXPECT_STREQ(queue.item(0)->outputPath.c_str(), "C:/out/x");
}

TEST_F(BatchQueueTest, MissingFileGivesAnEmptyQueueSilently) {
    BatchRenderQueue queue;
    // The queue starts with an entry so that a count of 0 afterwards proves the failed read
    // emptied it.
    queue.addItem(std::make_unique<RenderItemUnit>());
    EXPECT_NE(queue.readQueue(path("none").c_str()), 0);
    EXPECT_EQ(queue.count(), 0);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(BatchQueueTest, UnwritableQueueFileIsReportedAndTheOldFileKept) {
    BatchRenderQueue queue;
    queue.addItem(std::make_unique<RenderItemUnit>());
    // None of these folders exist, so the file cannot even be opened. The old file cases below
    // fail later, during the writing.
    const std::string missingFolder = path("no/such/folder/queue");
    EXPECT_NE(queue.writeQueue(missingFolder.c_str()), 0);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "\rUnable to open '" + missingFolder +
                               "' file for writing.\r\rSettings may not be saved properly.");

    // A write that fails part way (as on a full disk) leaves the old queue file as it was.
    put(path("queue"), "old");
    // 65536 bytes of settings against a limit of 4096 make the write fail well after it has
    // started.
    queue.item(0)->outputChunk.assign(1 << 16, 'x');
    alerts().clear();
    {
        ff_test::ScopedFileSizeLimit limit(4096);
        EXPECT_NE(queue.writeQueue(path("queue").c_str()), 0);
    }
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_EQ(get(path("queue")), "old");

    // A writer that throws part way (memory ran out) fails the same way, and the old file stays:
    // the exception once left the save with its half-written bytes in place of the old file.
    struct ThrowingItem : RenderItemUnit {
        // Writes the entry's normal lines before throwing, so the failure comes when output has
        // already been produced. The exception must not leave writeQueue, which reports it through
        // its result and one alert.
        int writeCommands(CommandIO* io) override {
            RenderItemUnit::writeCommands(io);
            throw std::bad_alloc();
        }
    };
    // The large settings have done their work. Now the first entry can be written whole and the
    // second one causes the failure.
    queue.item(0)->outputChunk.clear();
    queue.addItem(std::make_unique<ThrowingItem>());
    alerts().clear();
    EXPECT_NE(queue.writeQueue(path("queue").c_str()), 0);
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_EQ(get(path("queue")), "old");
    // The queue file itself has no dot after its name, so a match means that a partly written
    // temporary file was left beside it.
    for (const std::string& name : entries())
        EXPECT_EQ(name.find("queue."), std::string::npos) << name;
}

TEST_F(BatchQueueTest, QueueFileLivesInTheApplicationDataFolder) {
    FilePath p;
    batchQueuePath(p, "Facetforge");
    const std::string text = p.c_str();
    // Everything after the last slash is the file name, which contains the name passed in.
    EXPECT_EQ(text.substr(text.rfind('/') + 1), "Velloran Facetforge 6 Batch Render List");
    BatchRenderQueue queue;
    queue.addItem(std::make_unique<RenderItemUnit>());
    // The test creates no folder of its own first; the path must be usable as returned.
    ASSERT_EQ(queue.writeQueue(p.c_str()), 0);
    BatchRenderQueue back;
    EXPECT_EQ(back.readQueue(p.c_str()), 0);
    EXPECT_EQ(back.count(), 1);
}

TEST(BatchQueueTables, OutputTypeSuffixes) {
    struct Case {
        int32_t type;
        bool forFile;
        int32_t frame;
        const char* expected;
    };
    // For a file, still picture types give an underscore, the frame padded to four digits and a
    // lower case extension. Longer numbers are not cut (12345 gives "_12345.tga") and a negative
    // frame counts as 0. Movie types have no frame number. Otherwise the result is the upper case
    // type name. Codes without a type of their own, such as 0, 12 and -5, are treated as MOV.
    const Case cases[] = {
        {10, true, 7, "_0007.png"},     {10, true, -1, "_0000.png"}, {3, true, 7, ".mov"},
        {6, false, 0, "MOV"},           {4, true, 12, ".avi"},       {5, true, 0, "_0000.psd"},
        {7, true, 12345, "_12345.tga"}, {8, true, 99, "_0099.jpg"},  {9, true, 1, "_0001.bmp"},
        {11, true, 1000, "_1000.jp2"},  {13, true, 3, "_0003.tif"},  {12, true, 3, ".mov"},
        {0, true, 3, ".mov"},           {4, false, 0, "AVI"},        {5, false, 0, "PSD"},
        {7, false, 0, "TGA"},           {8, false, 0, "JPG"},        {9, false, 0, "BMP"},
        {10, false, 0, "PNG"},          {11, false, 0, "JP2"},       {13, false, 0, "TIF"},
        {3, false, 0, "MOV"},           {-5, false, 0, "MOV"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(outputTypeSuffix(c.type, c.forFile, c.frame), c.expected)
            << c.type << " " << c.forFile << " " << c.frame;
    }
}

TEST(BatchQueueTables, NamesToCodesAndBack) {
    // Names must match exactly, including case. Whatever is not in the table, the empty name
    // included, becomes 3, the code for MOV, so "png" does not give 10.
    const std::pair<const char*, int32_t> types[] = {
        {"MOV", 3},  {"AVI", 4},  {"PSD", 5},  {"TGA", 7}, {"JPG", 8},  {"BMP", 9},
        {"PNG", 10}, {"JP2", 11}, {"TIF", 13}, {"png", 3}, {"PICT", 3}, {"", 3},
    };
    for (const auto& [name, code] : types)
        EXPECT_EQ(outputTypeFromName(name), code) << name;

    // The position in this array is the status code, so the order must not change.
    const char* statuses[] = {"NotRendered",   "NotQueued",       "RenderedOK",
                              "RenderedError", "RenderedPartial", "Rendering"};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_STREQ(renderStatusName(i), statuses[i]);
        EXPECT_EQ(renderStatusFromName(statuses[i]), i);
    }
    // One code past each end of the table: both give the name for code 0, just as an unknown name
    // gives code 0.
    EXPECT_STREQ(renderStatusName(6), "NotRendered");
    EXPECT_STREQ(renderStatusName(-1), "NotRendered");
    EXPECT_EQ(renderStatusFromName("notqueued"), 0);
}

TEST(RenderItemUnitTest, DefaultsFollowMovieOutput) {
    // These tests run without the fixture, so this one sets the shared switch itself and turns it
    // off at the end.
    setMovieOutputAvailable(false);
    RenderItemUnit still;
    EXPECT_EQ(still.outputType, kOutputPng);
    EXPECT_FALSE(still.selected);
    EXPECT_EQ(still.renderStatus, kRenderNotRendered);
    EXPECT_EQ(still.completedRenderStatus, kRenderNotQueued);
    EXPECT_EQ(still.variableIndex, 1);
    EXPECT_TRUE(still.projectPath.isEmpty());
    EXPECT_TRUE(still.outputChunk.empty());
    // The switch is read when an entry is constructed, so it has to change before the second entry
    // is made.
    setMovieOutputAvailable(true);
    RenderItemUnit movie;
    EXPECT_EQ(movie.outputType, kOutputMov);
    setMovieOutputAvailable(false);
}

TEST(RenderItemUnitTest, StatusSwitchTogglesBetweenQueuedAndLastOutcome) {
    struct Case {
        int32_t status;
        int32_t completed;
        int32_t after;
    };
    // From status 0 the switch takes over the completed status; from any other status here it goes
    // back to 0. Because the completed status stays untouched, a second switch can restore the
    // outcome: 2 becomes 0, then 2 again.
    const Case cases[] = {{0, 1, 1}, {0, 2, 2}, {0, 4, 4}, {2, 2, 0}, {3, 3, 0}, {1, 1, 0}};
    for (const Case& c : cases) {
        RenderItemUnit unit;
        unit.renderStatus = c.status;
        unit.completedRenderStatus = c.completed;
        unit.toggleQueued();
        EXPECT_EQ(unit.renderStatus, c.after) << c.status << " " << c.completed;
        EXPECT_EQ(unit.completedRenderStatus, c.completed);
    }
}

TEST(RenderItemUnitTest, AssignmentGivesTheTargetItsOwnSettings) {
    RenderItemUnit a;
    a.outputChunk = {1, 2, 3};
    a.projectPath.assignNormalized("/x.vlp");
    RenderItemUnit b;
    b = a;
    // Changed after the assignment: if both entries shared one settings buffer, b would now begin
    // with 9.
    a.outputChunk[0] = 9;
    EXPECT_EQ(b.outputChunk, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_STREQ(b.projectPath.c_str(), "/x.vlp");
}

}  // namespace batch_queue_test
