#pragma once

#include <string>

#include "core/vector3.h"

class SceneX;
class TextBlock;

// What the 3D Text dialog opens with and what it answers when it closes. The dialog works on
// `block`, builds its character objects while the user types and, when it keeps them, answers
// the result block with `applied` set. A session the dialog left untouched is the answer of
// Cancel: no result block, the switches as they were opened.
struct TextDialogSession {
    // --- opened with ---
    // The dialog's screen rectangle.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    const char* title = "3D Text";
    TextBlock* block = nullptr;
    std::string startFont;
    Vector3 origin;
    // Handed through from the caller unchanged (the layer list's switch, the text tool's text).
    bool dialogSwitch = false;
    bool temporaryBlock = false;
    const char* dialogText = nullptr;

    // --- opened with, answered as the user left them ---
    bool centre = false;
    bool whitespace = false;
    bool rebuild = false;
    // Whether the text follows its character objects when they are edited (a block that could
    // not be linked opens with it off).
    bool linked = true;
    // The text editor's remembered text with its two values, handed back to the editor unchanged.
    const TextBlock* editorText = nullptr;
    int editorValues[2] = {-1, 0};

    // --- answered ---
    // The editor's text at closing, made in editorTextScene (the manager keeps it for the next
    // dialog); none leaves the remembered text as it was.
    SceneX* editorTextScene = nullptr;
    TextBlock* editorTextOut = nullptr;
    TextBlock* result = nullptr;
    bool applied = false;
    // The dialog wrote its text back (the scene changed), with or without a result block.
    bool committed = false;
    // The window's rectangle when it closed, its frame of kFrameHeight pixels included;
    // remembered, less the frame, for the next dialog only when answered.
    static constexpr int kFrameHeight = 32;
    bool placementAnswered = false;
    int windowX = 0;
    int windowY = 0;
    int windowWidth = 0;
    int windowHeight = 0;
};
