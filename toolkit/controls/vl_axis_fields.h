#pragma once

#include <optional>
#include <string>

class vlEditField;

// The text a value control writes into its numeric fields: whole numbers as such, others with
// up to three decimals ("1.5", not "1"), so a field read back gives the value it shows.
std::string numberText(double value);

// What a field holds after the user typed into it: its number when its text is no longer the
// one the control wrote (`shown`) and reads whole as a number; nothing otherwise, so a field
// left alone never rounds its value and a text like "-" keeps the previous one.
std::optional<double> typedNumber(const vlEditField& field, const std::string& shown);

// Tab focus through up to three axis fields (null ones skipped): forward from the first to the
// last, backward the reverse; answers false when the focus is to leave the control.
bool offerAxisFieldFocus(vlEditField* const (&fields)[3], bool forward);
