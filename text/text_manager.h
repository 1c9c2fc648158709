#pragma once

#include <string>
#include <vector>

#include "core/command_enabler.h"
#include "core/dyn_string.h"
#include "text/favorite_fonts.h"
#include "text/font_menu_sink.h"
#include "text/installed_fonts.h"
#include "text/text_services.h"

class Scene;

// The application's manager for text: a working copy of the installed-font list headed by the
// user's favourite fonts, the font menu built from it, and the text dialog's placement and last
// font.
//
// It serves the installed-font list to text attributes and blocks (InstalledFontService); the
// start-up unit registers the program's manager, and a registered manager withdraws itself when
// it goes.
class LumiTextManager : public CommandEnabler, public InstalledFontService {
  public:
    LumiTextManager() = default;
    ~LumiTextManager() override;
    LumiTextManager(const LumiTextManager&) = delete;
    LumiTextManager& operator=(const LumiTextManager&) = delete;

    // InstalledFontService: the installed-font list itself (not the favourites); an entry's face
    // data is copied when asked and keeps its place until the list changes size, so pointers to
    // several entries can be held at once.
    int installedFontCount() const override;
    int findInstalledFont(const char* name, bool* found) const override;
    const InstalledFontFace* installedFont(int index) override;
    void ensureFontList() override;
    int substituteFont(const char* name, std::string* message) override;
    bool addFontFile(const char* path, const char* faceName) override;

    // Writes nothing: the placement is saved by the preference and project files.
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "LumiTextManager"; }

    // Lists the installed fonts when the list is still empty or force is set, copies them into
    // the entries behind the favourites and a separator, and fills the menu when one is given.
    // When no font is installed at all, the entries and the menu stay as they were.
    void buildFontList(FontMenuSink* menu, bool force);
    // The program's start: the installed fonts are listed on a thread of their own, and the
    // entries are made from them when first asked for.
    void startFontList();

    // The favourites, a separator entry (display name "|") and the installed fonts.
    const std::vector<InstalledFont>& fontEntries() const;
    // The first entry whose fullName equals name; 0 and found false when none does.
    int findEntry(const char* name, bool* found = nullptr) const;
    int indexOfEntry(const DynString& name) const;

    // Where the favourites come from (the user preferences); null for none. Not owned.
    void setFavoriteFonts(FavoriteFonts* favorites) { favorites_ = favorites; }

    void setDialogPosition(int x, int y);
    void setDialogSize(int width, int height);
    void dialogPosition(int* x, int* y) const;
    void dialogSize(int* width, int* height) const;
    const std::string& lastFontUsed() const { return lastFontUsed_; }
    void setLastFontUsed(const char* fullName) { lastFontUsed_ = fullName; }
    // Set whenever the installed-font list was (re)built by this manager.
    bool listRebuilt() const { return listRebuilt_; }

    // Every character of every text block of the scene (the current one when a project is
    // started or opened) forgets its original index.
    void invalidateTextBlocks(Scene* scene);

  private:
    // The entries made from the listing startFontList began, when it is still awaited: they are
    // a cache of the installed list, made when first read.
    void takeAwaitedEntries() const;
    void addFavorites();
    void fillMenu(FontMenuSink& menu);

    bool listRebuilt_ = false;
    // The entries wait for the listing startFontList began.
    bool entriesAwaited_ = false;
    int dialogX_ = 100;
    int dialogY_ = 100;
    int dialogWidth_ = 990;
    int dialogHeight_ = 500;
    std::string lastFontUsed_;
    std::vector<InstalledFont> entries_;
    std::vector<InstalledFontFace> servedFaces_;
    FavoriteFonts* favorites_ = nullptr;
};
