#pragma once

class SceneMember;

// What the scene asks of an object that may be a character of a text block: an extruded object
// whose face profile is a text character (ObjectX with a ProfileT face).
class TextCharacterInterface {
  public:
    virtual ~TextCharacterInterface() = default;

    // Whether the face is a text character; the block it names goes to blockOut (none when it
    // names no block).
    virtual bool textCharacterBlock(SceneMember** blockOut) const = 0;
    // The face's character index (-1 when the face is no text character).
    virtual int textCharIndex() const = 0;
    // Sets the face's character index (nothing when the face is no text character).
    virtual void setTextCharIndex(int index) = 0;

  protected:
    TextCharacterInterface() = default;
    TextCharacterInterface(const TextCharacterInterface&) = default;
    TextCharacterInterface& operator=(const TextCharacterInterface&) = default;
};

// Whether the member is a text character object, with its block (blockOut may be null).
bool isTextCharacterMember(SceneMember* member, SceneMember** blockOut);
// The character index of a text character object, -1 for any other member.
int memberTextCharIndex(SceneMember* member);
void setMemberTextCharIndex(SceneMember* member, int index);
// Whether the member is a text character object whose character is blank.
bool memberTextCharIsBlank(SceneMember* member);
