/*
 * Exports objects to DXF and imports them again, checking sections, palette materials, clean
 * failure and exchange with the ezdxf Python library. The python helper runs a script in the
 * test's folder and hands back its output, which the ezdxf test searches for figures. Unlike the
 * 3DS round trips, imports here go into the fixture's own scene, so names from earlier objects and
 * imports are still present.
 */
#include <gtest/gtest.h>

#include <string>

#include "exchange/models/model_file_io.h"
#include "exchange/models/model_formats.h"
#include "materials/material_x.h"
#include "tests/exchange/models/model_test_support.h"

namespace format_dxf_test {

class FormatDXFTest : public model_test::SceneTest {
  protected:
    // A Python check over a file; its output, failing the test on a non-zero status.
    std::string python(const std::string& script) {
        // The script goes through a file, so its quotes need no escaping for the shell. Each call
        // overwrites the one before.
        const std::string file = path("check.py");
        put(file, script);
        int status = 0;
        const std::string out = model_test::runCommand("/usr/bin/python3 '" + file + "'", &status);
        // EXPECT and not ASSERT: googletest's ASSERT macros return without a value, which a
        // function returning a string does not allow.
        EXPECT_EQ(status, 0) << out << "\n(python3-ezdxf comes from tools/deps.sh)";
        return out;
    }
};

TEST_F(FormatDXFTest, RoundTripGivesOneObjectPerSectionWithPaletteMaterials) {
    auto* blue = new MaterialX(&scene, "Blue");
    const float rgba[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    blue->setColor(rgba);
    // Parts 0 and 2 are used and part 1 stays empty. A section's number is its part plus one, so
    // the import gives Sec_1 and Sec_3 and no object for the gap.
    ObjectP* box = addObject("Logo", model_test::cube(0.0, {0, 0, 2, 2, 2, 2}));
    box->setMaterialByName(0, "Blue", true);
    DynArray<Object*> list;
    list.append(box);
    const std::string file = path("logo.dxf");
    ASSERT_EQ(exportDXF(file.c_str(), list, false, 1, "\r\n"), 0);
    DynArray<Object*> read;
    ASSERT_EQ(importDXF(file.c_str(), scene.root(), read), 0);
    ASSERT_EQ(read.count(), 2);
    EXPECT_STREQ(read[0]->name(), "Logo-Sec_1");
    EXPECT_STREQ(read[1]->name(), "Logo-Sec_3");
    EXPECT_EQ(read[0]->geometryAt(1, nullptr)->elementCount(), 2);
    // The file carries palette numbers, not material names: "Blue" comes back as colour 5, and the
    // part without a material as 252.
    EXPECT_STREQ(read[0]->materialSet(true).at(0)->materialName(0), "DXF color 5");
    EXPECT_STREQ(read[1]->materialSet(true).at(0)->materialName(0), "DXF color 252");
    // A second import makes a second material with a free name.
    DynArray<Object*> again;
    ASSERT_EQ(importDXF(file.c_str(), scene.root(), again), 0);
    ASSERT_EQ(again.count(), 2);
    // An import does not reuse the palette material of an earlier one, in contrast to 3DS, where
    // the older material of that name is applied.
    EXPECT_STRNE(again[0]->materialSet(true).at(0)->materialName(0), "DXF color 5");
}

TEST_F(FormatDXFTest, FailuresLeaveNoFileAndNoObjects) {
    PackedObjDB line;
    line.addPackedVertex(0, 0, 0, 0, 0, 0, 0, 0);
    line.addPackedVertex(1, 0, 0, 0, 0, 0, 0, 0);
    const int ends[2] = {0, 1};
    // A polyline makes the whole export fail, even though the cube listed before it could be
    // written, and no partial file may remain.
    line.appendElement(GeometryInterface::kPolyline, -1, 2, ends, -1);
    DynArray<Object*> list;
    list.append(addObject("box", model_test::cube(0.0)));
    list.append(addObject("line", line));
    const std::string file = path("out.dxf");
    EXPECT_EQ(exportDXF(file.c_str(), list, false, 1, "\r\n"), -1);
    EXPECT_FALSE(std::filesystem::exists(file));

    const std::string broken = path("broken.dxf");
    // The face has a layer and a colour but no corners, and the file stops there. Colour 5 is
    // named so that the check below can tell whether a material was made before the failure.
    put(broken, "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\n3DFACE\r\n  8\r\nA\r\n 62\r\n5\r\n");
    const int objects = scene.objectCount();
    DynArray<Object*> read;
    EXPECT_EQ(importDXF(broken.c_str(), scene.root(), read), -1);
    EXPECT_EQ(read.count(), 0);
    EXPECT_EQ(scene.objectCount(), objects);
    EXPECT_EQ(scene.findMaterial("DXF color 5"), nullptr);

    // One coordinate line doubled in a file of ours: refused with the file and the place, not
    // read with faces missing.
    DynArray<Object*> box;
    // The cube without the polyline exports, which gives a sound file to damage.
    box.append(list[0]);
    ASSERT_EQ(exportDXF(file.c_str(), box, false, 1, "\r\n"), 0);
    std::string text = get(file);
    // The text searched for is 7 characters long (CR LF, space, 2, 1, CR LF), so value is the
    // start of the line after group code 21.
    const size_t value = text.find("\r\n 21\r\n") + 7;
    const size_t end = text.find("\r\n", value) + 2;
    // DXF alternates code lines and value lines. One extra value line shifts the pairs, so the
    // reader meets a coordinate where a group code belongs.
    text.insert(value, text.substr(value, end - value));
    put(broken, text);
    EXPECT_EQ(importDXF(broken.c_str(), scene.root(), read), -1);
    EXPECT_EQ(read.count(), 0);
    EXPECT_EQ(scene.objectCount(), objects);
    // The report describes the latest read, so it is taken right after the import it belongs to.
    const std::string& refusal = lastModelReadReport().refusal;
    EXPECT_EQ(refusal.find("\"" + broken + "\" is damaged or cut short at byte "), 0u) << refusal;
    EXPECT_NE(refusal.find("expected a group code"), std::string::npos) << refusal;
}

TEST_F(FormatDXFTest, EzdxfAuditsOursAndWeReadItsFaces) {
    DynArray<Object*> list;
    list.append(addObject("box one", model_test::cube(0.0, {0, 0, 1, 1, 1, 1})));
    const std::string ours = path("ours.dxf");
    ASSERT_EQ(exportDXF(ours.c_str(), list, true, 1, "\r\n"), 0);
    const std::string out = python(
        "import ezdxf\n"
        "doc = ezdxf.readfile('" +
        ours +
        "')\n"
        "auditor = doc.audit()\n"
        "faces = doc.modelspace().query('3DFACE')\n"
        "print('errors', len(auditor.errors), 'faces', len(faces))\n");
    // Each square cube face becomes one 3DFACE, so ezdxf has to count 6, not 12.
    EXPECT_NE(out.find("errors 0 faces 6"), std::string::npos) << out;

    // R12 3D faces written by ezdxf, with CR LF and with LF line ends.
    for (const char* eol : {"\\r\\n", "\\n"}) {
        const std::string theirs =
            path(std::string("theirs") + (eol[1] == 'r' ? "crlf" : "lf") + ".dxf");
        // Layers A, B and A again: faces are gathered by layer, so three faces give two objects, A
        // with two faces and B with one. Opening with newline='' keeps Python from translating the
        // line ends under test.
        python(
            "import ezdxf, io\n"
            "doc = ezdxf.new('R12')\n"
            "msp = doc.modelspace()\n"
            "msp.add_3dface([(0,0,0),(1,0,0),(1,1,0),(0,1,0)], dxfattribs={'layer': 'A', 'color': "
            "1})\n"
            "msp.add_3dface([(0,0,1),(1,0,1),(1,1,1)], dxfattribs={'layer': 'B', 'color': 3})\n"
            "msp.add_3dface([(2,0,0),(3,0,0),(3,1,0),(2,1,0)], dxfattribs={'layer': 'A', 'color': "
            "1})\n"
            "s = io.StringIO()\n"
            "doc.write(s)\n"
            "open('" +
            theirs + "', 'w', newline='').write(s.getvalue().replace('\\n', '" + eol + "'))\n");
        DynArray<Object*> read;
        ASSERT_EQ(importDXF(theirs.c_str(), scene.root(), read), 0) << eol;
        ASSERT_EQ(read.count(), 2) << eol;
        // The second round runs while the first round's objects are in the scene, so the check
        // uses origName, which has to be "A" both times.
        EXPECT_STREQ(dynamic_cast<ObjectP*>(read[0])->origName(), "A");
        EXPECT_EQ(read[0]->geometryAt(1, nullptr)->elementCount(), 2);
        // The face written with three points has to come back as a triangle, not as a quadrangle
        // with a doubled corner.
        EXPECT_EQ(read[1]->geometryAt(1, nullptr)->elementRecord(0)->count, 3);
    }
}

}  // namespace format_dxf_test
