#pragma once

#include <string>
#include <vector>

class SceneX;

// Substitutes one row of the text substitution file (UTF-8 fields) into every text block of the
// scene whose editor text holds variables, and rebuilds their character objects; other blocks
// keep their text and objects. An empty row places the editor text literally. The number of
// blocks rebuilt.
int applyTextBatch(SceneX& scene, const std::vector<std::string>& row);

// Registers applyTextBatch on the project's scene as the render queue's text-batch step.
void installTextBatchHook();
