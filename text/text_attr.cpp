/*
 * Keeps one run's text attributes as plain fields and, beside them, a screen font with pixel
 * metrics derived from Name and Size. Keyword handlers fill the fields one line at a time, and
 * writeCommands puts them out again. Reading a field does not touch the screen font: rebuildFont
 * makes it anew, and copying and emWidth go through it. When no installed entry is found, the run
 * is left without a font but with its last metrics.
 */
#include "text/text_attr.h"

#include "core/command_io.h"
#include "text/text_keywords.h"
#include "text/text_services.h"

namespace text_attr_detail {

// DisplayName and Name: one token of up to kMaxText bytes.
template <std::string TextAttr::*Field>
int readText(CommandIO* io, CommandEnabler* object) {
    char text[TextAttr::kMaxText + 1];
    if (io->readToken(text, sizeof text) != 0) return -1;
    // The cast is unchecked, so the handler may serve only TextAttr objects. A failed read leaves
    // the field as it was.
    static_cast<TextAttr*>(object)->*Field = text;
    return 0;
}

}  // namespace text_attr_detail

TextAttr::TextAttr() {
    // The default font is no text's choice yet: a stand-in for it is told of only once a text
    // uses it (reading a text makes fresh attributes before their fonts are read).
    makeScreenFont(installedFontQuietly(Name.c_str()));
    registerCommands();
}

// fontHandle has a single owner and cannot be copied, so the copy makes its own. The metrics are
// copied first because they stay in force when no font can be made.
TextAttr::TextAttr(const TextAttr& other)
    : CommandEnabler(other),
      DisplayName(other.DisplayName),
      Name(other.Name),
      Index(other.Index),
      kernPairs(other.kernPairs),
      Alignment(other.Alignment),
      Size(other.Size),
      Leading(other.Leading),
      Spacing(other.Spacing),
      WidthScale(other.WidthScale),
      HeightScale(other.HeightScale),
      BaseShift(other.BaseShift),
      Kerning(other.Kerning),
      EmWidth(other.EmWidth),
      ascent(other.ascent),
      descent(other.descent),
      maxCharWidth(other.maxCharWidth) {
    rebuildFont();
    registerCommands();
}

TextAttr::~TextAttr() = default;

// Unlike the copy constructor, this does not take over the metrics: without a new font they keep
// this run's earlier values. Copying a run onto itself still remakes its font.
void TextAttr::copyFrom(const TextAttr& other) {
    if (this != &other) {
        DisplayName = other.DisplayName;
        Name = other.Name;
        Index = other.Index;
        kernPairs = other.kernPairs;
        Alignment = other.Alignment;
        Size = other.Size;
        Leading = other.Leading;
        Spacing = other.Spacing;
        WidthScale = other.WidthScale;
        HeightScale = other.HeightScale;
        BaseShift = other.BaseShift;
        Kerning = other.Kerning;
        EmWidth = other.EmWidth;
    }
    rebuildFont();
}

// Runs that differ just in DisplayName, Index, kernPairs or EmWidth count as equal. A NaN in one
// of the reals makes a run unequal even to itself.
bool TextAttr::equals(const TextAttr& a, const TextAttr& b) {
    return a.Name == b.Name && a.Alignment == b.Alignment && a.Size == b.Size &&
           a.Leading == b.Leading && a.Spacing == b.Spacing && a.WidthScale == b.WidthScale &&
           a.HeightScale == b.HeightScale && a.BaseShift == b.BaseShift && a.Kerning == b.Kerning;
}

// The negative sign asks for a character height rather than a cell height: Size 12.9 gives -12,
// and Size 0.5 gives 0.
int TextAttr::screenFontHeight() const {
    // Sizes beyond the int range cannot be asked for; they saturate.
    const double size = Size;
    // Only NaN differs from itself, and converting it to int would be undefined.
    if (!(size == size)) return 0;
    if (size >= 2147483647.0) return -2147483647;
    if (size <= -2147483647.0) return 2147483647;
    return -static_cast<int>(size);
}

plat::ScreenFont* TextAttr::rebuildFont() {
    // A font that is not installed is shown in its stand-in, and the user is told once.
    return makeScreenFont(installedFontForUse(Name.c_str()));
}

plat::ScreenFont* TextAttr::makeScreenFont(int installedIndex) {
    // The old font goes first, so pointers returned earlier end here and a missing entry leaves
    // the handle null.
    fontHandle.reset();
    const InstalledFontFace* entry = installedFontAt(installedIndex);
    if (entry == nullptr) return nullptr;
    plat::LogicalFont request;
    request.height = screenFontHeight();
    request.weight = entry->weight;
    request.italic = entry->italic;
    request.faceName = entry->faceName;
    fontHandle = std::make_unique<plat::ScreenFont>(request);
    plat::ScreenTextMetrics metrics;
    if (fontHandle->textMetrics(&metrics)) {
        ascent = metrics.ascent;
        descent = metrics.descent;
        maxCharWidth = metrics.maxCharWidth;
    }
    return fontHandle.get();
}

int TextAttr::emWidth() {
    // Made anew so that the width fits the present Name and Size; the EmWidth field is not set
    // from it.
    plat::ScreenFont* font = rebuildFont();
    int width = 0;
    if (font == nullptr || !font->charWidths('M', 'M', &width)) return 0;
    return width;
}

NameTable& TextAttr::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void TextAttr::registerCommands() {
    using namespace text_keywords;
    using text_attr_detail::readText;
    registerCommand("DisplayName", readText<&TextAttr::DisplayName>);
    registerCommand("Name", readText<&TextAttr::Name>);
    registerCommand("Index", readInt<TextAttr, &TextAttr::Index>);
    registerCommand("Alignment", readInt<TextAttr, &TextAttr::Alignment>);
    registerCommand("EmWidth", readInt<TextAttr, &TextAttr::EmWidth>);
    registerCommand("Size", readDouble<TextAttr, &TextAttr::Size>);
    registerCommand("Leading", readDouble<TextAttr, &TextAttr::Leading>);
    registerCommand("Spacing", readDouble<TextAttr, &TextAttr::Spacing>);
    registerCommand("WidthScale", readDouble<TextAttr, &TextAttr::WidthScale>);
    registerCommand("HeightScale", readDouble<TextAttr, &TextAttr::HeightScale>);
    registerCommand("BaseShift", readDouble<TextAttr, &TextAttr::BaseShift>);
    registerCommand("Kerning", readDouble<TextAttr, &TextAttr::Kerning>);
    registerCommand("end", readEnd);
}

int TextAttr::writeCommands(CommandIO* io) {
    io->printLine("DisplayName %s\n", CommandIO::quoted(DisplayName).c_str());
    io->printLine("Name %s\n", CommandIO::quoted(Name).c_str());
    io->printLine("Index %d\n", Index);
    io->printLine("Alignment %d\n", Alignment);
    // Six decimals are kept, so a third comes back as 0.333333, while the whole number
    // kAutoLeading survives exactly.
    io->printLine("Size %f\n", Size);
    io->printLine("Leading %f\n", Leading);
    io->printLine("Spacing %f\n", Spacing);
    io->printLine("WidthScale %f\n", WidthScale);
    io->printLine("HeightScale %f\n", HeightScale);
    io->printLine("BaseShift %f\n", BaseShift);
    io->printLine("Kerning %f\n", Kerning);
    io->printLine("EmWidth %d\n", EmWidth);
    return io->writeFailed() ? -1 : 0;
}
