// Files cut short, as a broken copy or an interrupted download leaves them, and files that are no
// files at all: every reader either refuses with where the file ends and what it expected there,
// or imports what it holds with a warning. None imports part of its objects in silence.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "exchange/models/model_file_io.h"
#include "exchange/models/model_formats.h"
#include "tests/exchange/models/model_test_support.h"

namespace model_cut_files_test {

using Writer = int (*)(const char* path, DynArray<Object*>& list);
using Reader = int (*)(const char* path, DAGNode* parent, DynArray<Object*>& list);

int write3DS(const char* path, DynArray<Object*>& list) {
    return export3DS(path, &list, 40.0f, true, 1);
}
int writeC4D(const char* path, DynArray<Object*>& list) {
    return exportC4D(path, list, 40.0f, 1);
}
int writeDXF(const char* path, DynArray<Object*>& list) {
    return exportDXF(path, list, true, 1, "\r\n");
}
int writeFACT(const char* path, DynArray<Object*>& list) {
    return exportFACT(path, list, 1);
}
int writeLWO(const char* path, DynArray<Object*>& list) {
    return exportLWO(path, list, 40.0f, true, 1);
}
int writeOBJ(const char* path, DynArray<Object*>& list) {
    return exportOBJ(path, list, 1, true, "\n");
}
int read3DS(const char* path, DAGNode* parent, DynArray<Object*>& list) {
    return import3DS(path, parent, list, nullptr);
}
int readLWO(const char* path, DAGNode* parent, DynArray<Object*>& list) {
    return importLWO(path, parent, list, nullptr);
}

struct Format {
    const char* name;
    const char* extension;
    Writer write;
    Reader read;
    bool text;  // a text file: a cut at a line end leaves a whole file of fewer lines
};

const Format kFormats[] = {
    {"3DS", ".3ds", write3DS, read3DS, false},   {"C4D", ".c4d", writeC4D, importC4D, false},
    {"DXF", ".dxf", writeDXF, importDXF, false}, {"FACT", ".fac", writeFACT, importFACT, false},
    {"LWO", ".lwo", writeLWO, readLWO, false},   {"OBJ", ".obj", writeOBJ, importOBJ, true},
};

class CutFilesTest : public model_test::SceneTest {
  protected:
    // Three objects, so that a cut between them would leave some whole ones behind.
    std::string whole(const Format& format) {
        DynArray<Object*> list;
        for (int i = 0; i < 3; ++i)
            list.append(addObject(("Block" + std::to_string(i)).c_str(),
                                  model_test::cube(2.0 * i, {0, 0, 1, 1, 2, 2})));
        const std::string file = path(std::string("whole") + format.extension);
        EXPECT_EQ(format.write(file.c_str(), list), 0);
        return get(file);
    }
};

TEST_F(CutFilesTest, EveryCutIsRefusedOrWarned) {
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        const std::string bytes = whole(format);
        ASSERT_GT(bytes.size(), 100u);
        SceneX other;
        {
            DynArray<Object*> read;
            const std::string file = path(std::string("copy") + format.extension);
            put(file, bytes);
            ASSERT_EQ(format.read(file.c_str(), other.root(), read), 0);
            EXPECT_GE(read.count(), 3);
            EXPECT_EQ(lastModelReadReport().refusal, "");
            EXPECT_EQ(lastModelReadReport().warning, "");
        }
        // 35 cuts spread over the file, from its first byte to a few short of the end (a DXF
        // file cut after its "EOF" but before the line end is whole).
        for (int k = 0; k < 35; ++k) {
            size_t cut = 1 + (bytes.size() - 8) * static_cast<size_t>(k) / 34;
            // A text file cut at a line end is a shorter whole file: cut inside the line.
            if (format.text && bytes[cut - 1] == '\n') ++cut;
            SCOPED_TRACE(cut);
            const std::string file = path(std::string("cut") + format.extension);
            put(file, bytes.substr(0, cut));
            DynArray<Object*> read;
            const int result = format.read(file.c_str(), other.root(), read);
            const ModelReadReport& report = lastModelReadReport();
            if (result != 0) {
                EXPECT_EQ(result, -1);
                EXPECT_EQ(read.count(), 0);
                // Where the file breaks off, and what was expected there.
                EXPECT_NE(report.refusal.find("at byte "), std::string::npos) << report.refusal;
                EXPECT_NE(report.refusal.find(": expected "), std::string::npos) << report.refusal;
            } else if (read.count() > 0) {
                EXPECT_NE(report.warning.find(std::to_string(cut) + " bytes"), std::string::npos)
                    << report.warning;
            }
            // Else nothing was imported, which the import command tells the user.
        }
    }
}

// What is not a regular file is refused before it is opened (a FIFO would block the open for
// ever), with the file's name and the reason; so is a folder.
TEST_F(CutFilesTest, WhatIsNoRegularFileIsRefusedByName) {
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        const std::string fifo = path(std::string("pipe") + format.extension);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const std::string folder = path(std::string("folder") + format.extension);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        const struct {
            const std::string& file;
            const char* why;
        } cases[] = {{fifo, "it is not a regular file"}, {folder, "it is a folder"}};
        for (const auto& c : cases) {
            SceneX other;
            DynArray<Object*> read;
            EXPECT_EQ(format.read(c.file.c_str(), other.root(), read), -1);
            EXPECT_EQ(read.count(), 0);
            EXPECT_EQ(lastModelReadReport().refusal,
                      "\"" + c.file + "\" cannot be read: " + c.why + ".");
        }
    }
}

}  // namespace model_cut_files_test
