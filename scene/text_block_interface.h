#pragma once

class SceneMember;

// What the scene, its merging and the extruded objects ask of a text block, which the text
// library builds (TextBlock).
class TextBlockInterface {
  public:
    virtual ~TextBlockInterface() = default;

    // The official name, kept for callers that need a lasting text.
    virtual const char* officialNameText() const = 0;
    // Sets the official name; the member takes the name followed by " Block".
    virtual void setOfficialNameAndRename(const char* text) = 0;
    // The IsLinked value.
    virtual int isLinked() const = 0;
    // Removes character i (and its editor character): true when no characters are left.
    virtual bool deleteChar(int i) = 0;
    // Lowers the OrigIndex of character record i by one (nothing outside the list).
    virtual void lowerCharOrigIndex(int i) = 0;
    // Whether character i is blank (a space or a line end); false outside the list.
    virtual bool isBlankChar(int i) const = 0;
    // The typographic metrics of character i (its width, base line and base shift); false, with
    // the values untouched, outside the list.
    virtual bool charMetrics(int i, double& width, double& baseY, double& baseShift) const = 0;

  protected:
    TextBlockInterface() = default;
    TextBlockInterface(const TextBlockInterface&) = default;
    TextBlockInterface& operator=(const TextBlockInterface&) = default;
};

// The member as a text block, or none.
TextBlockInterface* asTextBlock(SceneMember* member);
// The block's official name; none for a member that is no text block.
const char* textBlockOfficialName(SceneMember* block);
