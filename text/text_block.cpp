/*
 * Holds a text as lists of characters, attribute runs, fonts and line starts, and reads, saves,
 * copies and edits it. A block can have an editor partner, a second block that starts as a copy of
 * it; the two refer to each other by interned member names, looked up at each use, so a link may
 * be set before its block exists. During reading, begin adds child objects that take the lines
 * after it, and end repairs and completes the block. A block deletes its editor partner when it is
 * destroyed, while a destroyed editor only unlinks itself.
 */
#include "text/text_block.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/command_io.h"
#include "scene/scene.h"
#include "scene/scene_x.h"
#include "text/text_services.h"

// The keyword handlers of the block's own keywords.
struct TextBlockReader {
    // Unchecked: the handlers may be registered only for TextBlock objects.
    static TextBlock* self(CommandEnabler* object) { return static_cast<TextBlock*>(object); }

    // An official name: a string of up to 254 characters.
    static int readName(CommandIO* io, char (&out)[255]) {
        return io->readToken(out, sizeof out) != 0 ? -1 : 0;
    }
    // A link holds a whole member name: one character more than an official name, so that a
    // partner with a name of the longest length still links after a save.
    static int readLink(CommandIO* io, char (&out)[SceneMember::kMaxName + 1]) {
        return io->readToken(out, sizeof out) != 0 ? -1 : 0;
    }

    static int readFlag(CommandIO* io, bool& to) {
        int value = 0;
        // Read into a local first, so a failed read leaves the flag unchanged.
        if (io->readOnOff(&value) != 0) return -1;
        to = value != 0;
        return 0;
    }

    static int readVector(CommandIO* io, Vector3& to) {
        double v[3] = {to.x, to.y, to.z};
        if (io->readVector3(v) != 0) return -1;
        to = Vector3{v[0], v[1], v[2]};
        return 0;
    }

    static int officialName(CommandIO* io, CommandEnabler* object) {
        char text[255];
        if (readName(io, text) != 0) return -1;
        // Sets the official name alone; the member name is not derived from it here, as
        // setOfficialNameAndRename does.
        self(object)->setOfficialName(text);
        return 0;
    }

    // A stored link replaces the provisional partner that the constructor made. Only that
    // partner is deleted: a repeated line, or one naming a block read earlier, must not delete
    // a real member.
    static int editorTextBlock(CommandIO* io, CommandEnabler* object) {
        char text[SceneMember::kMaxName + 1];
        if (readLink(io, text) != 0) return -1;
        TextBlock* block = self(object);
        // This must come before the new link is stored. The file's name may equal the provisional
        // partner's, and dropping the partner afterwards would then release the link just read.
        block->dropProvisionalPartner();
        // Interned without a member: the named block may come later in the same file.
        block->editorTextBlock_ = block->internName(text);
        block->objectTextBlock_.release();
        return 0;
    }

    // This line makes the block the editor side of a pair, so the editor that its constructor made
    // for it is not wanted any more.
    static int objectTextBlock(CommandIO* io, CommandEnabler* object) {
        char text[SceneMember::kMaxName + 1];
        if (readLink(io, text) != 0) return -1;
        TextBlock* block = self(object);
        block->dropProvisionalPartner();
        block->objectTextBlock_ = block->internName(text);
        block->editorTextBlock_.release();
        return 0;
    }

    static int uniCode(CommandIO* io, CommandEnabler* object) {
        return readFlag(io, self(object)->UniCode_);
    }
    static int centerTextBlock(CommandIO* io, CommandEnabler* object) {
        return readFlag(io, self(object)->CenterTextBlock_);
    }
    static int createWhitespaces(CommandIO* io, CommandEnabler* object) {
        return readFlag(io, self(object)->CreateWhitespaces_);
    }
    static int hasVariables(CommandIO* io, CommandEnabler* object) {
        return readFlag(io, self(object)->HasVariables_);
    }

    static int isLinked(CommandIO* io, CommandEnabler* object) {
        int value = 0;
        if (io->readOnOff(&value) != 0) return -1;
        // Stored as 1 for on and 2 for off; writeCommands turns 2 back into 0 and writes every
        // other value as 1.
        self(object)->IsLinked_ = value != 0 ? 1 : 2;
        return 0;
    }

    // The value is read and ignored: the line itself locks the baseline.
    static int lockTopBaseline(CommandIO* io, CommandEnabler* object) {
        int value = 0;
        if (io->readOnOff(&value) != 0) return -1;
        self(object)->LockTopBaseline_ = true;
        return 0;
    }

    static int maxWidth(CommandIO* io, CommandEnabler* object) {
        ensureInstalledFontList();
        int value = 0;
        if (io->readOnOff(&value) != 0) return -1;
        // The number is kept as read, not reduced to true or false as in readFlag.
        self(object)->MaxWidth_ = value;
        return 0;
    }

    static int topBaseline(CommandIO* io, CommandEnabler* object) {
        return io->readDouble(&self(object)->TopBaseline_);
    }
    static int firstCharOffset(CommandIO* io, CommandEnabler* object) {
        return readVector(io, self(object)->FirstCharOffset_);
    }
    static int lastCenterOffset(CommandIO* io, CommandEnabler* object) {
        return readVector(io, self(object)->LastCenterOffset_);
    }
    static int origin(CommandIO* io, CommandEnabler* object) {
        return readVector(io, self(object)->Origin_);
    }

    static int lineCharStart(CommandIO* io, CommandEnabler* object) {
        int value = 0;
        if (io->readOnOff(&value) != 0) return -1;
        // Each such line adds one entry, so the order in the file is the order of the text lines.
        self(object)->appendLine(value);
        return 0;
    }

    static int begin(CommandIO* io, CommandEnabler* object) {
        char token[64];
        if (io->readToken(token, sizeof token) != 0) return -1;
        TextBlock* block = self(object);
        CommandEnabler* child = nullptr;
        if (std::strcmp(token, "TextChar") == 0) {
            // The block owns the child before any of its fields are read. The lists hold pointers
            // to separate objects, so the pushed child stays valid while they grow.
            child = block->addChar();
        } else if (std::strcmp(token, "TextAttr") == 0) {
            child = block->addAttr();
        } else if (std::strcmp(token, "Font") == 0) {
            child = block->addFont();
        } else {
            // Nothing has been added or pushed at this point, so an unknown class leaves the block
            // as it was.
            return io->failWith(CommandMessage::unknownClass, token);
        }
        io->pushObject(child);
        return 0;
    }

    static int end(CommandIO* io, CommandEnabler* object) {
        char token[64];
        if (io->readToken(token, sizeof token) != 0) return -1;
        // Checked before the pop, so an end line for another class leaves the object stack
        // untouched.
        if (std::strcmp(token, "TextBlock") != 0) return -1;
        io->popObject();
        TextBlock* block = self(object);
        // A font the scene names with its file is found there when none installed has its name.
        for (int k = 0; k < block->fontCount(); ++k) {
            const velloran::Font* font = block->font(k);
            if (font != nullptr && !font->savedFilePath.empty())
                findFontFileOfName(font->fontName.c_str(), font->savedFilePath.c_str());
        }
        // Done only now because a character names its run by position, and that can be judged only
        // when all runs and characters have been read.
        const int repaired = block->repairAttrIndices();
        if (repaired > 0) {
            noteMemberReadWarning(block,
                                  "Warning: %d characters of text block <<%.80s>> named a missing "
                                  "attribute at byte %d.",
                                  repaired, block->name(), io->bytePosition());
        }
        // An editor partner still without text takes this block's.
        TextBlock* editor = block->editorTextBlock();
        // This serves the provisional partner, which was copied from the block while it was still
        // empty. The lookup gives null for a partner that has not been read yet; nothing is copied
        // then.
        if (editor != nullptr && editor != block && editor->charCount() == 0 &&
            block->charCount() > 0)
            editor->copyContentAndFonts(*block);
        return 0;
    }
};

// --- construction ---

TextBlock::TextBlock(Scene* scene, const char* name, NoEditor)
    : SceneMember(scene, kMemberTextBlock, name) {
    registerCommands();
}

// ensureEditorBlock builds the partner through copyOf, whose constructor makes no partner of its
// own; otherwise each new editor would ask for another without end.
TextBlock::TextBlock(Scene* scene, const char* name) : TextBlock(scene, name, NoEditor{}) {
    ensureEditorBlock(nullptr);
    // Until a file's link replaces it, the new partner is provisional.
    provisional_ = editorTextBlock();
    // The handle is kept beside the raw pointer so that dropProvisionalPartner can tell whether
    // the partner still exists before touching it.
    if (provisional_ != nullptr) provisionalName_ = provisional_->nameHandle();
}

TextBlock::TextBlock(Scene* scene, const TextBlock& source, MergeMode mode)
    : SceneMember(scene, kMemberTextBlock, source, mode) {
    // This constructor adds neither text nor links; copyOf and copyFrom fill those in afterwards.
    registerCommands();
}

TextBlock::~TextBlock() {
    if (TextBlock* editor = editorTextBlock(); editor != nullptr && editor != this) {
        // The editor's link back is cleared first; otherwise its destructor would find this
        // half-destroyed block and call setEditorTextBlock on it.
        editor->setObjectTextBlock(nullptr, false);
        editorTextBlock_.release();
        delete editor;
    }
    // When this block is the editor, the object block lives on and merely loses its link.
    if (TextBlock* object = objectTextBlock(); object != nullptr && object != this)
        object->setEditorTextBlock(nullptr, false);
    editorTextBlock_.release();
    objectTextBlock_.release();
    provisionalName_.release();
}

TextBlock* TextBlock::cloneNamed(Scene* scene, const char* name, const TextBlock& source) {
    // Starts without a partner so that the text is in place before ensureEditorBlock copies it
    // into the new editor.
    auto* block = new TextBlock(scene, name, NoEditor{});
    block->copyContentAndFonts(source);
    block->ensureEditorBlock(nullptr);
    return block;
}

// The copy has the text and fonts but no links. A caller that wants a pair must set both ends, as
// ensureEditorBlock does.
TextBlock* TextBlock::copyOf(const TextBlock& source) {
    auto* block = new TextBlock(source.scene(), source, 2);
    block->copyContentAndFonts(source);
    return block;
}

TextBlock* TextBlock::copyFrom(Scene* scene, const TextBlock& source, MergeMode mode) {
    auto* block = new TextBlock(scene, source, mode);
    // Out of the merge's range the copy stays unlisted: it gets no partner in the scene.
    if (mode < 0 || mode > kMergeModeMax) return block;
    // Mode 5 leaves the copy without fonts, since copyContent clears the list and does not fill
    // it.
    if (mode == 5)
        block->copyContent(source);
    else
        block->copyContentAndFonts(source);
    if (source.objectTextBlock() == nullptr) {
        // Mode 2 gives the copy an editor of its own. The other modes share the source's editor by
        // name, and get a new one only when the source has none.
        block->ensureEditorBlock(mode == 2 ? nullptr : &source);
    } else {
        // The source is itself an editor, so the copy points to the same object name. It is
        // interned in the copy's own scene, where it stands for whatever member bears that name
        // there.
        block->objectTextBlock_ = block->internName(source.objectTextBlock_.name());
    }
    return block;
}

NameTable& TextBlock::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void TextBlock::registerCommands() {
    SceneMember::registerCommands();
    registerCommand("OfficialName", TextBlockReader::officialName);
    registerCommand("EditorTextBlock", TextBlockReader::editorTextBlock);
    registerCommand("ObjectTextBlock", TextBlockReader::objectTextBlock);
    registerCommand("UniCode", TextBlockReader::uniCode);
    registerCommand("MaxWidth", TextBlockReader::maxWidth);
    registerCommand("LockTopBaseline", TextBlockReader::lockTopBaseline);
    registerCommand("TopBaseline", TextBlockReader::topBaseline);
    registerCommand("CenterTextBlock", TextBlockReader::centerTextBlock);
    registerCommand("LineCharStart", TextBlockReader::lineCharStart);
    registerCommand("FirstCharOffset", TextBlockReader::firstCharOffset);
    registerCommand("LastCenterOffset", TextBlockReader::lastCenterOffset);
    registerCommand("CreateWhitespaces", TextBlockReader::createWhitespaces);
    registerCommand("Origin", TextBlockReader::origin);
    registerCommand("HasVariables", TextBlockReader::hasVariables);
    registerCommand("IsLinked", TextBlockReader::isLinked);
    registerCommand("begin", TextBlockReader::begin);
    registerCommand("end", TextBlockReader::end);
}

// --- saving ---

int TextBlock::writeCommands(CommandIO* io) {
    SceneMember::writeCommands(io);
    io->printLine("OfficialName %s\n", CommandIO::quoted(OfficialName_.c_str()).c_str());
    // A link is saved only while it leads to an existing text block; one that names nothing is
    // left out of the file.
    if (editorTextBlock() != nullptr)
        io->printLine("EditorTextBlock %s\n", CommandIO::quoted(editorTextBlock_.name()).c_str());
    if (objectTextBlock() != nullptr)
        io->printLine("ObjectTextBlock %s\n", CommandIO::quoted(objectTextBlock_.name()).c_str());
    io->printLine("HasVariables %d\n", HasVariables_ ? 1 : 0);
    io->printLine("IsLinked %d\n", IsLinked_ == 2 ? 0 : 1);
    io->printLine("UniCode %d\n", UniCode_ ? 1 : 0);
    io->printLine("MaxWidth %d\n", MaxWidth_);
    io->printLine("TopBaseline %f\n", TopBaseline_);
    io->printLine("CenterTextBlock %d\n", CenterTextBlock_ ? 1 : 0);
    io->printLine("FirstCharOffset %f %f %f\n", FirstCharOffset_.x, FirstCharOffset_.y,
                  FirstCharOffset_.z);
    io->printLine("LastCenterOffset %f %f %f\n", LastCenterOffset_.x, LastCenterOffset_.y,
                  LastCenterOffset_.z);
    io->printLine("CreateWhitespaces %d\n", CreateWhitespaces_ ? 1 : 0);
    io->printLine("Origin %f %f %f\n", Origin_.x, Origin_.y, Origin_.z);
    for (const TextLine& line : lines_)
        io->printLine("LineCharStart %d\n", line.LineCharStart);
    // AttrIndex is a position in this list, so the runs must be written in list order for the
    // characters to find them again.
    for (auto& attr : attrs_)
        attr->writeObject(io);
    for (auto& textChar : chars_)
        textChar->writeObject(io);
    for (auto& font : fonts_)
        font->writeObject(io);
    return io->writeFailed() ? -1 : 0;
}

// --- links ---

TextBlock* TextBlock::linkedBlock(const NameHandle& link) const {
    if (link.isEmpty()) return nullptr;
    auto* member = static_cast<SceneMember*>(link.target());
    // The name may meanwhile belong to a member of another kind; the cast then gives null, as it
    // does for a null target.
    return dynamic_cast<TextBlock*>(member);
}

NameHandle TextBlock::internName(const char* name) const {
    NameTable* table = scene() != nullptr ? scene()->nameTable() : nullptr;
    // Without a scene or its name table there is nothing to intern in, and the link stays empty.
    if (table == nullptr || name == nullptr) return NameHandle();
    return NameHandle(table, name);
}

// Changes this block's end of the pair only; the other block needs its own call. Setting one link
// releases the other, so a block leaves here as either object or editor, not both.
void TextBlock::setEditorTextBlock(TextBlock* block, bool deletePartner) {
    NameHandle link = block != nullptr ? internName(block->name()) : NameHandle();
    if (deletePartner) {
        TextBlock* partner = objectTextBlock();
        if (partner != nullptr && partner != this && partner != block) {
            objectTextBlock_.release();
            delete partner;
        }
    }
    editorTextBlock_ = std::move(link);
    objectTextBlock_.release();
}

void TextBlock::setObjectTextBlock(TextBlock* block, bool deletePartner) {
    // Held in a local until the old partner is gone: that partner's destructor calls
    // setEditorTextBlock(nullptr) on this block, which releases both links and would wipe a link
    // stored earlier.
    NameHandle link = block != nullptr ? internName(block->name()) : NameHandle();
    if (deletePartner) {
        TextBlock* partner = editorTextBlock();
        if (partner != nullptr && partner != this && partner != block) {
            editorTextBlock_.release();
            delete partner;
        }
    }
    objectTextBlock_ = std::move(link);
    editorTextBlock_.release();
}

void TextBlock::ensureEditorBlock(const TextBlock* source) {
    if (source != nullptr) {
        if (TextBlock* editor = source->editorTextBlock()) {
            // The editor is shared by name and still points back to the source, not to this block.
            editorTextBlock_ = internName(editor->name());
            return;
        }
    }
    const TextBlock* current = editorTextBlock();
    // An editor that is already linked serves as the model for the new one, so its text is kept;
    // otherwise the block itself is copied.
    const TextBlock& original = current != nullptr ? *current : *this;
    TextBlock* editor = copyOf(original);
    editor->renameFree((std::string(original.name()) + kEditorSuffix).c_str());
    editor->setObjectTextBlock(this, false);
    // Interned after renameFree, because the name wanted may have been taken and changed there.
    editorTextBlock_ = internName(editor->name());
}

void TextBlock::dropProvisionalPartner() {
    TextBlock* partner = provisional_;
    // Cleared at once, so a second link line finds no partner to delete.
    provisional_ = nullptr;
    // The pointer is only compared, not followed, until the name still leads to the same object. A
    // partner that was deleted or replaced under that name is left alone.
    const bool alive = partner != nullptr && partner != this &&
                       static_cast<SceneMember*>(provisionalName_.target()) == partner;
    provisionalName_.release();
    if (!alive) return;
    if (editorTextBlock() == partner) editorTextBlock_.release();
    if (objectTextBlock() == partner) objectTextBlock_.release();
    // Without this the partner's destructor would call back into this block and release both of
    // its links.
    partner->setObjectTextBlock(nullptr, false);
    delete partner;
}

void TextBlock::renameFree(const char* name) {
    char wanted[Scene::kNameBufferSize];
    // Names longer than the buffer are cut. Cleaning comes before the lookup so that the name
    // tested is the one that will be set.
    std::snprintf(wanted, sizeof wanted, "%s", name);
    sanitizeMemberName(wanted);
    NameTable* table = scene() != nullptr ? scene()->nameTable() : nullptr;
    if (table != nullptr && std::strcmp(this->name(), wanted) != 0) {
        const NameEntry* entry = table->find(wanted);
        // An entry without a member is a name that only links mention so far. It is free to take,
        // and those links then lead to this block.
        if (entry != nullptr && entry->value != nullptr && entry->value != this)
            scene()->makeUniqueNameInPlace(wanted);
    }
    setName(wanted);
}

// --- copying ---

void TextBlock::copyContent(const TextBlock& source) {
    // The lists are cleared before the source is read, so copying a block onto itself would empty
    // it.
    if (&source == this) return;
    if (!source.OfficialName_.isEmpty()) {
        char text[Scene::kNameBufferSize];
        std::snprintf(text, sizeof text, "%s", source.OfficialName_.c_str());
        NameTable* table = scene() != nullptr ? scene()->nameTable() : nullptr;
        // Only a copy within the same scene has to give way to a name already there; in another
        // scene the official name is kept as it is.
        if (scene() != nullptr && scene() == source.scene() && table != nullptr &&
            table->contains(text, false, true))
            scene()->makeUniqueNameInPlace(text);
        setOfficialName(text);
    }
    UniCode_ = source.UniCode_;
    MaxWidth_ = source.MaxWidth_;
    TopBaseline_ = source.TopBaseline_;
    LockTopBaseline_ = source.LockTopBaseline_;
    CenterTextBlock_ = source.CenterTextBlock_;
    FirstCharOffset_ = source.FirstCharOffset_;
    LastCenterOffset_ = source.LastCenterOffset_;
    CreateWhitespaces_ = source.CreateWhitespaces_;
    layoutCount_ = source.layoutCount_;
    textRotation_ = source.textRotation_;
    Origin_ = source.Origin_;
    IsLinked_ = source.IsLinked_;

    attrs_.clear();
    chars_.clear();
    // The fonts are cleared but not copied here; copyContentAndFonts adds them.
    fonts_.clear();
    lines_.clear();
    for (const auto& attr : source.attrs_) {
        auto copy = std::make_unique<TextAttr>();
        copy->copyFrom(*attr);
        // Looked up as the text uses its font: a missing font that has a stand-in keeps the
        // stand-in's entry, so that a copy (an undo level, a restored one) says what its source
        // says.
        copy->Index = installedFontQuietly(copy->Name.c_str());
        attrs_.push_back(std::move(copy));
    }
    for (const auto& textChar : source.chars_)
        chars_.push_back(std::make_unique<TextChar>(*textChar));
    lines_ = source.lines_;
}

void TextBlock::copyContentAndFonts(const TextBlock& source) {
    // The test in copyContent is not enough: the loop below would append to the very list it
    // walks.
    if (&source == this) return;
    // Must run before the loop, because it empties fonts_.
    copyContent(source);
    for (const auto& font : source.fonts_) {
        auto copy = std::make_unique<velloran::Font>();
        copy->assign(*font);
        fonts_.push_back(std::move(copy));
    }
}

// Takes over text, fonts and links, but neither makes nor deletes a partner: afterwards both
// blocks name the same one.
TextBlock& TextBlock::copyFrom(const TextBlock& source) {
    if (&source == this) return *this;
    copyContentAndFonts(source);
    if (source.objectTextBlock() != nullptr) {
        objectTextBlock_ = internName(source.objectTextBlock_.name());
        editorTextBlock_.release();
    } else {
        // Kept even when it names nothing yet.
        editorTextBlock_ = internName(source.editorTextBlock_.name());
        objectTextBlock_.release();
    }
    return *this;
}

// --- names ---

void TextBlock::officialName(DynString& out, bool raw) const {
    out = officialName(raw).c_str();
}

std::string TextBlock::officialName(bool raw) const {
    const std::string official = OfficialName_.c_str();
    // A name that begins with "TextBlock" is returned unchanged, whatever number the member name
    // carries.
    if (raw || official.compare(0, 9, "TextBlock") == 0) return official;
    // With the member name "Title Block.3" the test looks at the 7 characters from position 5 and
    // returns "Title". "Title Block.12" does not match, as only one character may follow the
    // point, and gives the stored official name.
    const std::string member = name();
    // "<x> Block.<d>" stands for <x>: a copy numbered by the scene.
    if (member.size() > 8 && member.compare(member.size() - 8, 7, " Block.") == 0)
        return member.substr(0, member.size() - 8);
    return official;
}

const char* TextBlock::officialNameText() const {
    // The text is kept in the block so that the pointer outlives this call; the next call on the
    // same block replaces it.
    officialCache_ = officialName(false);
    return officialCache_.c_str();
}

void TextBlock::setOfficialNameAndRename(const char* text) {
    setOfficialName(text);
    // An official name "Title" asks for the member name "Title Block", the form that officialName
    // takes apart again.
    renameFree((std::string(text != nullptr ? text : "") + " Block").c_str());
}

// --- contents ---

TextAttr* TextBlock::addAttr(TextAttr* attr) {
    // The block takes ownership, so an attribute passed in must come from new and have no other
    // owner. The same holds for addChar and addFont.
    attrs_.emplace_back(attr != nullptr ? attr : new TextAttr());
    return attrs_.back().get();
}

TextChar* TextBlock::addChar(TextChar* textChar) {
    chars_.emplace_back(textChar != nullptr ? textChar : new TextChar());
    return chars_.back().get();
}

velloran::Font* TextBlock::addFont(velloran::Font* font) {
    fonts_.emplace_back(font != nullptr ? font : new velloran::Font());
    return fonts_.back().get();
}

void TextBlock::appendLine(int firstChar) {
    TextLine line;
    line.LineCharStart = firstChar;
    lines_.push_back(line);
}

// Pointers obtained from font() or addFont are invalid afterwards.
void TextBlock::clearFonts() {
    while (!fonts_.empty())
        fonts_.pop_back();
}

// The result is the smallest CharPosY: positions 10, -4.5 and 3 give -4.5. LockTopBaseline_ is not
// consulted here.
void TextBlock::updateTopBaseline() {
    if (chars_.empty()) {
        TopBaseline_ = 0.0;
        return;
    }
    double top = 100000000.0;
    for (const auto& textChar : chars_)
        top = std::min(top, textChar->CharPosY);
    TopBaseline_ = top;
}

// With 3 runs, index -1 becomes 0 and index 7 becomes 2. Without any run the first character adds
// a default one; later characters with index 0 then fit and are not counted.
int TextBlock::repairAttrIndices() {
    int repaired = 0;
    for (auto& textChar : chars_) {
        const int32_t index = textChar->AttrIndex;
        if (index >= 0 && index < attrCount()) continue;
        if (attrs_.empty()) addAttr();
        textChar->AttrIndex = index < 0 ? 0 : attrCount() - 1;
        ++repaired;
    }
    return repaired;
}

// --- character objects ---

void TextBlock::lowerCharOrigIndex(int i) {
    // Lowers the stored OrigIndex, not the position i; an index without a character does nothing.
    if (TextChar* c = charAt(i)) --c->OrigIndex;
}

bool TextBlock::isBlankChar(int i) const {
    const TextChar* c = charAt(i);
    // An index without a character counts as not blank.
    return c != nullptr && c->isBlank();
}

bool TextBlock::charMetrics(int i, double& width, double& baseY, double& baseShift) const {
    const TextChar* c = charAt(i);
    // The three results are left untouched when there is no such character.
    if (c == nullptr) return false;
    width = c->CharWidth;
    baseY = c->CharBaseY;
    baseShift = c->CharBaseShift;
    return true;
}

bool TextBlock::deleteChar(int i) {
    // An invalid index deletes nothing, but the answer still tells whether the text is empty.
    if (!validChar(i)) return chars_.empty();
    if (TextBlock* editor = editorTextBlock(); editor != nullptr && editor != this) {
        auto& list = editor->chars_;
        // OrigIndex in the editor's characters is a position in this block. Deleting 2 from
        // origins 0, 1, 2, 3 removes the third and turns 3 into 2; characters with origin -1 are
        // passed over.
        auto mapped = std::find_if(list.begin(), list.end(),
                                   [i](const auto& c) { return c->OrigIndex == i; });
        if (mapped != list.end()) list.erase(mapped);
        for (auto& c : list) {
            if (c->OrigIndex > i) --c->OrigIndex;
        }
    }
    chars_.erase(chars_.begin() + i);
    return chars_.empty();
}

// Makes each character its own origin again and clears its changed mark, so the present order
// becomes the new reference.
void TextBlock::renumberChars() {
    for (int i = 0; i < charCount(); ++i) {
        chars_[static_cast<size_t>(i)]->OrigIndex = i;
        chars_[static_cast<size_t>(i)]->changed = false;
    }
}

// -1 matches no position, so deleteChar on the partner neither removes nor shifts these
// characters.
void TextBlock::clearOrigIndices() {
    for (auto& textChar : chars_)
        textChar->OrigIndex = -1;
}
