/*
 * Formats axis values for edit fields, detects typed numbers and steps tab focus between fields.
 * Nothing is stored here: the focus position is read from the fields on each call.
 */
#include "toolkit/controls/vl_axis_fields.h"

#include <charconv>
#include <cmath>

#include "toolkit/controls/vl_edit_field.h"

std::string numberText(double value) {
    if (!std::isfinite(value)) return "0";
    const double rounded = std::round(value * 1000.0) / 1000.0;
    // A finite double in fixed notation has at most 309 digits before the point, so sign, point
    // and three decimals still fit.
    char buffer[400];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 3);
    if (r.ec != std::errc()) return "0";
    std::string text(buffer, r.ptr);
    // The loop stops at the point, so zeros of the whole part survive: 100 goes from "100.000" to
    // "100." and then "100". -0.0004 rounds to "-0.000", shrinks to "-0" and ends as "0".
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text;
}

std::optional<double> typedNumber(const vlEditField& field, const std::string& shown) {
    if (field.getText() == shown) return std::nullopt;
    return field.numberValue();
}

bool offerAxisFieldFocus(vlEditField* const (&fields)[3], bool forward) {
    if (!fields[0]) return false;
    auto focused = [&](int i) { return fields[i] && fields[i]->hasFocus(); };
    const bool any = focused(0) || focused(1) || focused(2);
    if (forward) {
        if (!any) {
            fields[0]->focus();
            return true;
        }
        // The test on field 2 keeps a forward step from going back from the last field to the
        // middle one.
        if (fields[1] && !focused(1) && !focused(2)) {
            fields[1]->focus();
            return true;
        }
        if (fields[2] && !focused(2)) {
            fields[2]->focus();
            return true;
        }
        return false;
    }
    if (!any) {
        (fields[2] ? fields[2] : fields[1] ? fields[1] : fields[0])->focus();
        return true;
    }
    if (fields[1] && !focused(1) && !focused(0)) {
        fields[1]->focus();
        return true;
    }
    // Reached from field 1, or from field 2 when there is no middle field.
    if (!focused(0)) {
        fields[0]->focus();
        return true;
    }
    return false;
}
