#pragma once

// What the artwork tests compare: every record of a parse as text (name, paint, the profile's
// paint mode and layer, and each shape's curves with their points), and a builder of small
// PDF-based artwork files around given private data.

#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "objects/profile_i.h"
#include "text/illustrator/ai_parser.h"

namespace artwork_summary {

inline std::string rgba(const float* c) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g %g %g %g)", c[0], c[1], c[2], c[3]);
    return text;
}

inline std::string curves(const InputProfile2& outline) {
    std::string out;
    for (const CompositeCurve2& shape : outline.shapes) {
        out += "  shape";
        for (const Curve2& c : shape.baseCurves) {
            out += c.type == Curve2::Bezier ? " B[" : " L[";
            for (int i = 0; i < c.pointCount(); ++i) {
                char p[64];
                std::snprintf(p, sizeof p, "%s%g,%g", i ? " " : "", c.point(i)->x, c.point(i)->y);
                out += p;
            }
            out += "]";
        }
        out += "\n";
    }
    return out;
}

inline std::string summary(const AIParser& parser) {
    std::string out;
    for (const auto& r : parser.results()) {
        if (!r) continue;
        out += r->name;
        out += " fill " + (r->noFill ? std::string("none") : rgba(r->fill));
        out += " stroke " + (r->noStroke ? std::string("none") : rgba(r->stroke));
        out += " paint " + std::to_string(r->profile->paintMode);
        out += " layer '" + std::string(r->profile->layer()) + "'\n";
        out += curves(r->profile->profilePort()->outline);
    }
    return out;
}

// A PDF-based artwork file: catalog 1, pages 2, page 3, artwork dictionary 4, private dictionary
// 5, then one stream object per part (key k is the k-th part) and the length objects.
struct PdfLayout {
    std::vector<std::string> parts;
    std::vector<int> keyOrder;  // keys in the order the dictionary lists them; empty: 1, 2, ...
    bool compress = false;
    bool indirectLength = false;    // compressed streams only
    bool kidsWithoutBlank = false;  // "Kids[" instead of "Kids ["
    int startxrefAhead = 0;         // startxref names an offset this far behind "xref"
    std::vector<int> subsections;   // entry counts of the xref subsections; empty: one
    bool noFreeEntry = false;       // the table starts at object 1: the catalog is entry 0
    int corruptStream = -1;         // this part's compressed bytes are damaged
    int truncateStream = -1;        // this part's Length leaves out its last bytes
};

inline std::string deflate(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 9);
    out.resize(size);
    return out;
}

inline std::string buildPdf(const PdfLayout& layout) {
    std::string pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    std::vector<size_t> offsets(1, 0);
    const auto object = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size() - 1) + " 0 obj\n" + body + "\nendobj\n";
    };
    const int n = static_cast<int>(layout.parts.size());
    const int firstStream = 6;
    const int firstLength = firstStream + n;
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object(std::string("<< /Type /Pages ") + (layout.kidsWithoutBlank ? "/Kids[" : "/Kids [") +
           "3 0 R] /Count 1 >>");
    object(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /PieceInfo << /Illustrator 4 0 "
        "R >> >>");
    object("<< /LastModified (D:20240101000000Z) /Private 5 0 R >>");
    std::string keys;
    for (int i = 0; i < n; ++i) {
        const int key = layout.keyOrder.empty() ? i + 1 : layout.keyOrder[static_cast<size_t>(i)];
        keys += "/AIPrivateData" + std::to_string(key) + " " +
                std::to_string(firstStream + key - 1) + " 0 R ";
    }
    object("<< /AIMetaData 4 0 R " + keys + "/NumBlock " + std::to_string(n) + " >>");
    std::vector<size_t> lengths;
    for (int i = 0; i < n; ++i) {
        std::string data = layout.compress ? deflate(layout.parts[static_cast<size_t>(i)])
                                           : layout.parts[static_cast<size_t>(i)];
        if (i == layout.corruptStream && data.size() > 8)
            for (size_t k = 2; k < data.size(); k += 3)
                data[k] = static_cast<char>(data[k] ^ 0x5A);
        size_t length = data.size();
        if (i == layout.truncateStream) length = length / 2;
        lengths.push_back(length);
        std::string dict = "<< ";
        if (layout.compress) dict += "/Filter /FlateDecode ";
        if (layout.compress && layout.indirectLength)
            dict += "/Length " + std::to_string(firstLength + i) + " 0 R >>";
        else
            dict += "/Length " + std::to_string(length) + " >>";
        object(dict + "\nstream\n" + data + "\nendstream");
    }
    if (layout.compress && layout.indirectLength)
        for (int i = 0; i < n; ++i)
            object(std::to_string(lengths[static_cast<size_t>(i)]));
    const size_t xref = pdf.size();
    const int size = static_cast<int>(offsets.size());
    pdf += "xref\n";
    const auto entry = [&](int i) {
        char line[32];
        if (i == 0)
            std::snprintf(line, sizeof line, "0000000000 65535 f \n");
        else
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[static_cast<size_t>(i)]);
        pdf += line;
    };
    if (layout.noFreeEntry) {
        pdf += "1 " + std::to_string(size - 1) + "\n";
        for (int i = 1; i < size; ++i)
            entry(i);
    } else {
        std::vector<int> counts = layout.subsections;
        if (counts.empty()) counts.push_back(size);
        int first = 0;
        for (size_t s = 0; s < counts.size(); ++s) {
            const int count = s + 1 == counts.size() ? size - first : counts[s];
            pdf += std::to_string(first) + " " + std::to_string(count) + "\n";
            for (int i = first; i < first + count; ++i)
                entry(i);
            first += count;
        }
    }
    pdf += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref + static_cast<size_t>(layout.startxrefAhead)) + "\n%%EOF\n";
    return pdf;
}

// Cuts text into n parts of nearly equal size (the cuts fall inside lines).
inline std::vector<std::string> split(const std::string& text, int n) {
    std::vector<std::string> parts;
    const size_t step = text.size() / static_cast<size_t>(n);
    for (int i = 0; i < n; ++i) {
        const size_t from = step * static_cast<size_t>(i);
        parts.push_back(i + 1 == n ? text.substr(from) : text.substr(from, step));
    }
    return parts;
}

}  // namespace artwork_summary
