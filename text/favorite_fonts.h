#pragma once

#include <string>

// The user's favourite fonts as the preferences keep them (each a saved text attribute: its
// label, the font's full name and the position found in the installed-font list). The
// preferences implement it; the text manager heads its font list with them.
class FavoriteFonts {
  public:
    virtual ~FavoriteFonts() = default;

    virtual int favoriteFontCount() const = 0;
    // The label shown for favourite i.
    virtual std::string favoriteLabel(int i) const = 0;
    // The full name of favourite i's font.
    virtual std::string favoriteFontName(int i) const = 0;
    // Records where favourite i's font was found in the installed-font list.
    virtual void setFavoriteIndex(int i, int index) = 0;
};
