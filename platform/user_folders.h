#pragma once

#include <string>

namespace plat {

// The user's folders, after the XDG base-directory rules. When FACETFORGE_HOME is set, it is the
// root of all of them instead ($FACETFORGE_HOME/config, $FACETFORGE_HOME/Documents,
// $FACETFORGE_HOME/data), so tests and portable set-ups never touch the real home.
// Each folder is created (mode 0700) when missing; the results end without '/'.

// The user's home: $HOME, else the password database's entry.
std::string homeFolder();
// Per-user application data: $XDG_CONFIG_HOME, else ~/.config.
std::string configFolder();
// The user's documents: what `xdg-user-dir DOCUMENTS` names (asked once per home), else
// ~/Documents. An answer of the bare home folder (the tool's "not configured") also gives
// ~/Documents.
std::string documentsFolder();
// Per-user data: $XDG_DATA_HOME, else ~/.local/share.
std::string dataFolder();
// The user's trash in the freedesktop layout (files/ and info/): dataFolder()/Trash.
std::string trashFolder();

}  // namespace plat
