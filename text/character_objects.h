#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ObjectX;
class SceneMember;
class TextBlock;

// The ties between a text block and its character objects: each character is an extruded object
// whose face is a character profile naming the block and the character's index.

// True when the member is an extruded object whose face profile exists and is a character
// profile; blockOut (when given) receives that profile's text block, which may be none.
bool isTextCharacterObject(SceneMember* member, TextBlock** blockOut = nullptr);

// The block of a text group null (found by its official name, which the null bears as its name),
// or of a character object; none otherwise.
TextBlock* textBlockOfObject(SceneMember* member);

// The name a character's object takes: the block's raw official name followed by " <char>",
// " space", " ''" (a double quote), " Char" (codes outside 32..126) or " Empty Placeholder"; a
// backslash reads as a slash. When the name already begins with that text nothing changes and the
// result is false. Otherwise the result is true and the name is replaced, made free in the scene
// where the rules ask for it (always for a space; with rename for the others, and for a
// character only when the scene already holds the name). Names never exceed the scene's longest
// member name: the block's name is shortened, never the suffix.
bool charObjectName(const TextBlock& block, uint32_t code, std::string& name, bool rename);

// Every extruded object of the block's scene, in the scene's object order, whose face is a
// character profile naming this block.
bool collectCharObjects(const TextBlock& block, std::vector<ObjectX*>& out);

// The element group after the one whose last object ends group (the first group when group is
// empty), replacing group's content; an empty group and false after the last group or for an
// object that is not one of the block's.
bool nextParagraphGroup(const TextBlock& block, std::vector<ObjectX*>& group);
bool nextLineGroup(const TextBlock& block, std::vector<ObjectX*>& group);
bool nextWordGroup(const TextBlock& block, std::vector<ObjectX*>& group);

// The character index a character object's face records, or -1 for any other member.
int charIndexOfObject(SceneMember* member);
