#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/command_enabler.h"
#include "platform/screen_font.h"

// One pair-kerning entry of an attribute run.
struct KernPair {
    uint16_t first = 0;
    uint16_t second = 0;
    int16_t amount = 0;
};

// An attribute run of a text block: font, size, spacing and alignment shared by the characters
// that name it, with the run's screen font and its metrics.
class TextAttr : public CommandEnabler {
  public:
    // Longest DisplayName and Name kept.
    static constexpr int kMaxText = 255;
    // Leading that means 1.2 times Size.
    static constexpr double kAutoLeading = -1000.0;

    // The defaults, then the screen font of the default font (a stand-in for it is not told of).
    TextAttr();
    // Every field; the copy makes its own screen font.
    TextAttr(const TextAttr& other);
    TextAttr& operator=(const TextAttr& other) = delete;
    ~TextAttr() override;

    // DisplayName, Name, Index, the kerning pairs, Alignment, the seven reals and EmWidth, then
    // a new screen font.
    void copyFrom(const TextAttr& other);
    // Same Name (bytes), Alignment and the seven reals exactly.
    static bool equals(const TextAttr& a, const TextAttr& b);

    // Recreates the screen font from the installed entry of Name and reads its metrics; none
    // without an installed-font list or entry (the metrics then keep their values).
    plat::ScreenFont* rebuildFont();
    // Width in pixels of "M" in a freshly made screen font; 0 when nothing can be measured.
    int emWidth();
    double effectiveLeading() const { return Leading == kAutoLeading ? 1.2 * Size : Leading; }
    double effectiveLeadingDown() const { return Leading == kAutoLeading ? -1.2 * Size : Leading; }
    // The screen font's height: Size negated and truncated toward zero.
    int screenFontHeight() const;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "TextAttr"; }

    std::string DisplayName;
    std::string Name = "Times New Roman";
    int32_t Index = 0;                // position of the font in the installed-font list
    std::vector<KernPair> kernPairs;  // copied, not saved
    int32_t Alignment = 0;
    double Size = 72.0;
    double Leading = kAutoLeading;
    double Spacing = 0.0;
    double WidthScale = 100.0;
    double HeightScale = 100.0;
    double BaseShift = 0.0;
    double Kerning = 0.0;
    int32_t EmWidth = 72;
    std::unique_ptr<plat::ScreenFont> fontHandle;
    int ascent = 0;
    int descent = 0;
    int maxCharWidth = 0;

  private:
    // The screen font and its metrics from the installed entry at the index (none when there is
    // no such entry).
    plat::ScreenFont* makeScreenFont(int installedIndex);
    void registerCommands();
};
