#pragma once

// The answers the windows give to the questions the libraries ask of them: the playback clock
// for fresh seeds, the program's object clipboard, the swatch bins' questions, the dropper's
// screen pixels and the Animation Timeline's part in value edits. Registered by the start-up
// unit, after the libraries' own services.
void registerWindowServices();
