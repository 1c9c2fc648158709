#pragma once

// FreeType as the oracle for the cubic outline readers (CFF and Type 1).
//
// Both readers store a contour as its start point followed by three points per segment (control,
// control, on), a line being a segment whose control points lie on its ends, and close a contour
// that does not end on its start with such a line. FreeType stores a line as its end point only
// and leaves the closing line implicit. To compare, the FreeType outline is walked with
// FT_Outline_Decompose and written in the readers' layout: each line_to becomes (from, to, to)
// and each cubic_to its three points; the implied closing line appears only when it has a length.
// Everything else (point values, on/off flags, contour order and direction) must be equal.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "text/fonts/font.h"

namespace cubic_oracle {

struct Pt {
    int32_t x;
    int32_t y;
    bool on;
    bool operator==(const Pt& o) const { return x == o.x && y == o.y && on == o.on; }
};
using Contours = std::vector<std::vector<Pt>>;

inline Contours fromRecord(const GlyphRecord& record) {
    Contours out;
    for (const auto contour : record.contours) {
        std::vector<Pt> points;
        for (const GlyphPoint& p : contour)
            points.push_back(Pt{p.x, p.y, (p.onCurve & 0xFF) == 1});
        out.push_back(points);
    }
    return out;
}

namespace detail {

struct Walk {
    Contours contours;
    Pt current{0, 0, true};
    Pt start{0, 0, true};
    bool conic = false;
};

inline int moveTo(const FT_Vector* to, void* user) {
    auto* w = static_cast<Walk*>(user);
    w->current = w->start = Pt{static_cast<int32_t>(to->x), static_cast<int32_t>(to->y), true};
    w->contours.push_back({w->current});
    return 0;
}

inline int lineTo(const FT_Vector* to, void* user) {
    auto* w = static_cast<Walk*>(user);
    const Pt end{static_cast<int32_t>(to->x), static_cast<int32_t>(to->y), true};
    auto& c = w->contours.back();
    c.push_back(Pt{w->current.x, w->current.y, false});
    c.push_back(Pt{end.x, end.y, false});
    c.push_back(end);
    w->current = end;
    return 0;
}

inline int conicTo(const FT_Vector*, const FT_Vector* to, void* user) {
    auto* w = static_cast<Walk*>(user);
    w->conic = true;
    return lineTo(to, user);
}

inline int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* w = static_cast<Walk*>(user);
    auto& c = w->contours.back();
    c.push_back(Pt{static_cast<int32_t>(c1->x), static_cast<int32_t>(c1->y), false});
    c.push_back(Pt{static_cast<int32_t>(c2->x), static_cast<int32_t>(c2->y), false});
    w->current = Pt{static_cast<int32_t>(to->x), static_cast<int32_t>(to->y), true};
    c.push_back(w->current);
    return 0;
}

}  // namespace detail

// FreeType's unscaled outline of glyph index g in the readers' layout; false when FreeType
// cannot load it (or it holds quadratic pieces).
inline bool fromFreeType(FT_Face face, FT_UInt g, Contours& out) {
    out.clear();
    if (FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE) != 0) return false;
    FT_Outline_Funcs funcs{};
    funcs.move_to = detail::moveTo;
    funcs.line_to = detail::lineTo;
    funcs.conic_to = detail::conicTo;
    funcs.cubic_to = detail::cubicTo;
    detail::Walk walk;
    // Each contour ends with the implied closing line; drop it when it has no length.
    FT_Outline& outline = face->glyph->outline;
    if (FT_Outline_Decompose(&outline, &funcs, &walk) != 0) return false;
    for (auto& c : walk.contours) {
        const size_t n = c.size();
        if (n >= 4 && c[n - 1] == c[n - 4] && c[n - 2].x == c[n - 1].x &&
            c[n - 2].y == c[n - 1].y && c[n - 3].x == c[n - 1].x && c[n - 3].y == c[n - 1].y)
            c.resize(n - 3);
    }
    out = walk.contours;
    return !walk.conic;
}

inline std::string describe(const Contours& contours) {
    std::ostringstream s;
    for (const auto& c : contours) {
        s << "[";
        for (const Pt& p : c)
            s << " " << p.x << "," << p.y << (p.on ? "" : "c");
        s << " ]";
    }
    return s.str();
}

}  // namespace cubic_oracle
