#pragma once

#include <string>
#include <vector>

class TextBlock;

// Text variables: "<<" number [":" label] ">>" in the editor text of a block, filled from one row
// of a text substitution file. Codes are Unicode throughout, fields included.

// The OrigIndex an editor character inside a variable gets: it maps to no object character.
inline constexpr int kVariableOrigIndex = -100000;

// Marks the characters of every variable (an unclosed one runs to the end of the text) and
// unmarks the others; true when some "<<" was found.
bool markVariables(TextBlock& block);

// Rebuilds the object block from its editor block with the row's fields placed for the
// variables; without fields the editor text is copied literally. False when the block has no
// editor block, or when the text ends inside a variable: that variable's text, from its "<<" on,
// is then handed back in pending and nothing of it is placed.
bool substituteVariables(TextBlock& block, const std::vector<std::u16string>& fields,
                         std::u16string& pending);
