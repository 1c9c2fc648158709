#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/dyn_string.h"
#include "core/name_handle.h"
#include "core/vector3.h"
#include "scene/scene_member.h"
#include "scene/text_block_interface.h"
#include "text/fonts/font.h"
#include "text/text_attr.h"
#include "text/text_char.h"

// A piece of 3D text (member kind 15): its characters, the attribute runs they name, the outline
// fonts loaded for it, the layout lines and the block-wide layout settings.
//
// Blocks come in pairs: the object block, whose characters become objects, names its editor
// block (the text as typed, text-variable markers included) through EditorTextBlock; the editor
// block names it back through ObjectTextBlock. Links are names, so they follow renames and
// resolve to nothing once the partner is gone.
class TextBlock : public SceneMember, public TextBlockInterface {
  public:
    static constexpr int kDefaultMaxWidth = 525;
    static constexpr char kEditorSuffix[] = " - Editor TextBlock";

    // A new, empty block with its editor partner.
    TextBlock(Scene* scene, const char* name);
    // Deleting an object block deletes its editor block; deleting an editor block only clears
    // its object block's link.
    ~TextBlock() override;

    // A new block under the name holding a copy of the source's content and fonts, with its own
    // editor partner.
    static TextBlock* cloneNamed(Scene* scene, const char* name, const TextBlock& source);
    // A copy in the source's own scene (naming mode 2) with content and fonts; no editor partner,
    // no links.
    static TextBlock* copyOf(const TextBlock& source);
    // A copy into the scene by the merge's naming mode: mode 5 without fonts. A copied object
    // block gets an editor partner (a fresh one in mode 2, the source's editor by name
    // otherwise); a copied editor block names the source's object block.
    static TextBlock* copyFrom(Scene* scene, const TextBlock& source, MergeMode mode);

    // --- SceneMember ---

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "TextBlock"; }
    int32_t typeId() const override { return kMemberTextBlock; }
    void markWithDependencies() override { setMarked(1); }

    // --- links ---

    bool hasEditorTextBlock() const { return linkedBlock(editorTextBlock_) != nullptr; }
    TextBlock* editorTextBlock() const { return linkedBlock(editorTextBlock_); }
    TextBlock* objectTextBlock() const { return linkedBlock(objectTextBlock_); }
    const NameHandle& editorTextBlockName() const { return editorTextBlock_; }
    const NameHandle& objectTextBlockName() const { return objectTextBlock_; }
    // EditorTextBlock names the block (none empties it); with the flag the member that
    // ObjectTextBlock names is deleted; ObjectTextBlock is cleared.
    void setEditorTextBlock(TextBlock* block, bool deletePartner);
    // The mirror image.
    void setObjectTextBlock(TextBlock* block, bool deletePartner);
    // Makes sure the block has an editor partner: the source's editor by name when the source
    // has one, otherwise a new copy of this block (or of its current editor).
    void ensureEditorBlock(const TextBlock* source);

    // --- copying ---

    // Settings, attributes, characters and lines of the source (not its fonts or links).
    void copyContent(const TextBlock& source);
    void copyContentAndFonts(const TextBlock& source);
    // copyContentAndFonts plus the source's link, interned in this block's scene.
    TextBlock& copyFrom(const TextBlock& source);

    // --- names ---

    // The official name; without raw, a member name "<x> Block.<d>" gives <x>.
    void officialName(DynString& out, bool raw) const;
    std::string officialName(bool raw = false) const;
    void setOfficialName(const char* text) { OfficialName_ = text != nullptr ? text : ""; }
    // setOfficialName, then the member takes the text followed by " Block".
    void setOfficialNameAndRename(const char* text) override;

    // --- contents ---

    // Append the object (owned from now on), or a new default one; the appended object.
    TextAttr* addAttr(TextAttr* attr = nullptr);
    TextChar* addChar(TextChar* textChar = nullptr);
    velloran::Font* addFont(velloran::Font* font = nullptr);
    void appendLine(int firstChar);
    void clearFonts();

    int charCount() const { return static_cast<int>(chars_.size()); }
    TextChar* charAt(int i) const {
        return validChar(i) ? chars_[static_cast<size_t>(i)].get() : nullptr;
    }
    int attrCount() const { return static_cast<int>(attrs_.size()); }
    TextAttr* attr(int i) const {
        return i >= 0 && i < attrCount() ? attrs_[static_cast<size_t>(i)].get() : nullptr;
    }
    int fontCount() const { return static_cast<int>(fonts_.size()); }
    velloran::Font* font(int i) const {
        return i >= 0 && i < fontCount() ? fonts_[static_cast<size_t>(i)].get() : nullptr;
    }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    TextLine& line(int i) { return lines_[static_cast<size_t>(i)]; }
    const TextLine& line(int i) const { return lines_[static_cast<size_t>(i)]; }
    std::vector<TextLine>& lines() { return lines_; }

    // TopBaseline becomes the smallest CharPosY of the characters (0 without characters).
    void updateTopBaseline();

    // --- character objects (used by the object commands) ---

    // Removes character i here and the editor character mapped to it; true when this block has
    // no characters left.
    bool deleteChar(int i) override;
    void lowerCharOrigIndex(int i) override;
    bool isBlankChar(int i) const override;
    bool charMetrics(int i, double& width, double& baseY, double& baseShift) const override;
    // Every OrigIndex becomes the character's own index; the changed flags are cleared.
    void renumberChars();
    void clearOrigIndices();

    // --- queries (an index outside the character list gives the neutral answer) ---

    TextAttr* attrAt(int i) const;
    // attrAt, but a line break followed by a character shows that character's attribute.
    TextAttr* displayAttrAt(int i) const;
    int16_t kernAmount(int i) const;
    int countBlankChars() const;
    int countVisibleChars() const;
    bool isBlank() const;
    // 1: every character left-aligned, 2: every one right-aligned, else 0.
    int commonAlignment() const;
    void wordBounds(int i, int* first, int* last) const;
    void lineBounds(int i, int* first, int* end) const;
    // The characters' low bytes, a carriage return for every hard break and soft wrap.
    void plainText(char* buffer, int size) const;
    std::string lastFontName() const;

    // --- editing ---

    void insertChar(int position, uint32_t code, const TextAttr& attr, bool forceNewAttr);
    void removeChars(int first, int count);
    void removeCharBefore(int position);
    void isolateAttrRuns(int first, int count);
    void purgeUnusedAttrs();

    // --- settings ---

    bool uniCode() const { return UniCode_; }
    void setUniCode(bool on) { UniCode_ = on; }
    int maxWidth() const { return MaxWidth_; }
    void setMaxWidth(int width) { MaxWidth_ = width; }
    double topBaseline() const { return TopBaseline_; }
    void setTopBaseline(double value) { TopBaseline_ = value; }
    bool lockTopBaseline() const { return LockTopBaseline_; }
    bool centerTextBlock() const { return CenterTextBlock_; }
    void setCenterTextBlock(bool on) { CenterTextBlock_ = on; }
    bool createWhitespaces() const { return CreateWhitespaces_; }
    void setCreateWhitespaces(bool on) { CreateWhitespaces_ = on; }
    int layoutCount() const { return layoutCount_; }
    void setLayoutCount(int n) { layoutCount_ = n; }
    // The text's rotation angle in degrees: the character-object builder takes it from the
    // block's first character object and gives it to every outline it places. Copied, not saved.
    double textRotation() const { return textRotation_; }
    void setTextRotation(double degrees) { textRotation_ = degrees; }
    const Vector3& origin() const { return Origin_; }
    void setOrigin(const Vector3& origin) { Origin_ = origin; }
    const Vector3& firstCharOffset() const { return FirstCharOffset_; }
    void setFirstCharOffset(const Vector3& v) { FirstCharOffset_ = v; }
    const Vector3& lastCenterOffset() const { return LastCenterOffset_; }
    void setLastCenterOffset(const Vector3& v) { LastCenterOffset_ = v; }
    bool hasVariables() const { return HasVariables_; }
    void setHasVariables(bool on) { HasVariables_ = on; }
    bool isEmptyPlaceholder() const { return isEmptyPlaceholder_; }
    void setEmptyPlaceholder(bool on) { isEmptyPlaceholder_ = on; }
    // 0 not yet known, 1 linked to its objects, 2 not linked.
    int isLinked() const override { return IsLinked_; }
    void setIsLinked(int value) { IsLinked_ = value; }
    // The level the block's animation moves its characters by: 1 whole block, 2 paragraph,
    // 3 line, 4 word, 5 character. Set from the element of the block's null; not saved.
    int animateBy() const { return animateBy_; }
    void setAnimateBy(int level) { animateBy_ = level; }

  private:
    friend struct TextBlockReader;
    struct NoEditor {};

    TextBlock(Scene* scene, const char* name, NoEditor);
    TextBlock(Scene* scene, const TextBlock& source, MergeMode mode);

    void registerCommands();
    bool validChar(int i) const { return i >= 0 && i < charCount(); }
    TextBlock* linkedBlock(const NameHandle& link) const;
    NameHandle internName(const char* name) const;
    // Renames the member, taking a free variant when another member bears the name.
    void renameFree(const char* name);
    // The attribute shown just before / at position p, as insertion sees them.
    TextAttr* attrBefore(int p) const;
    TextAttr* attrShownAt(int p) const;
    // Appends a copy of the attribute and gives it to the characters from `from` on, below
    // `end`, for as long as they carry the attribute index `index`.
    void splitRun(const TextAttr& source, int from, int end, int32_t index);
    // Deletes the editor partner the constructor made, when it still exists; never another
    // member.
    void dropProvisionalPartner();
    // Characters naming no attribute take the nearest one (a block with characters but no
    // attribute gets a default one); the number of characters changed.
    int repairAttrIndices();

    DynString OfficialName_;
    bool UniCode_ = false;
    int MaxWidth_ = kDefaultMaxWidth;
    double TopBaseline_ = 0.0;
    bool LockTopBaseline_ = false;
    bool CenterTextBlock_ = false;
    bool CreateWhitespaces_ = false;
    int layoutCount_ = 5;
    double textRotation_ = 0.0;
    Vector3 Origin_;
    std::vector<std::unique_ptr<TextAttr>> attrs_;
    std::vector<std::unique_ptr<TextChar>> chars_;
    std::vector<std::unique_ptr<velloran::Font>> fonts_;
    std::vector<TextLine> lines_;
    NameHandle editorTextBlock_;
    NameHandle objectTextBlock_;
    Vector3 FirstCharOffset_;
    Vector3 LastCenterOffset_;
    bool HasVariables_ = false;
    bool isEmptyPlaceholder_ = false;
    int IsLinked_ = 0;
    int animateBy_ = 5;

    // The editor partner the constructor made while it may still be replaced by a file's link:
    // the only member the link keywords may delete.
    NameHandle provisionalName_;
    TextBlock* provisional_ = nullptr;
    // officialName(false) as last asked through the scene's hook.
    mutable std::string officialCache_;

  public:
    // The official name kept for callers that need a lasting text (the scene's hooks).
    const char* officialNameText() const override;
};
