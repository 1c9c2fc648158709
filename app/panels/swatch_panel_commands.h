#pragma once

#include <string>

class LumiStyle;
class LumiStyleManager;
class StyleList;

// What the swatch bin panels' menus share: the first selected record, the undo level of the
// scene's lights and clearing the other libraries' bins.
namespace swatch_panel_commands {

// The first record of the list whose selection is the primary one, or none.
LumiStyle* firstSelected(const StyleList& list);
// One undo level of every light of the current scene (none without lights).
void checkpointSceneLights();
// Empties the bins of the other swatch libraries than the panel's own (its number), deleting
// their swatch files and rewriting their indexes, and refreshes their panels: lights, lighting
// styles, materials, then object styles.
void clearOtherBins(int ownPanel);
// The panel of that number is refreshed (mode) when it is built.
void refreshPanel(int number, int mode);
// Renames the record (already accepted by the rename prompt), then its swatch file, which never
// replaces another file: when the file cannot move the record takes its old name back and an
// alert says so. Whether the record has the new name.
bool renameSwatch(LumiStyleManager& manager, LumiStyle& record, const std::string& newName);
// The list's selected records are taken out and put back at their own cells (records outside
// the bin at the first free cell), in list order, keeping their selection; each one's file and
// the index are written.
void reseatSelected(LumiStyleManager& manager);

}  // namespace swatch_panel_commands
