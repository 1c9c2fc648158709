// The two bevel menus of the Extrude and Bevel Settings pane: the user's custom edges, the bevels
// the user drew and the built-in bevel library, how a choice becomes a profile of the scene, and
// the deletion of a user-drawn bevel.

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/panels/lumi_object_controls_panel.h"
#include "core/alert_message.h"
#include "core/dyn_array.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "project/user_bevel_libraries.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/vl_alert.h"

namespace lumi_object_panes_bevels {

// Fills the outer and hole bevel menus from three sources and turns a picked item id back into a
// profile set on an object's style. The item id links the two halves: fillBevelMenu hands ids out
// by position, and applyBevelChoice and deleteUserBevel read them back by position, so both sides
// must list the user's bevels in the same order. handleBevelMenuCommand takes the reload and
// delete entries itself and returns false for an ordinary bevel. A change to the user's lists
// calls for a forced rebuildBevelMenus before ids are used again, because ids shift when a bevel
// is added or removed.
constexpr int32_t kOuterMenu = 46;
constexpr int32_t kHoleMenu = 50;
// The id ranges must not overlap, since the id alone tells what was picked: from 1 the user's
// bevels, from 1000 the built-in ones, 10000 the reload entry, from 20001 the deletions. Deletion
// ids have to stay the highest, because handleBevelMenuCommand takes any value from
// kFirstDeleteItem up as a deletion.
constexpr int32_t kFirstBuiltIn = 1000;
constexpr int32_t kReloadItem = 10000;
constexpr int32_t kFirstDeleteItem = 20001;

// A pair of fixed strings used by two tables. In kMenuRows the second string is the submenu title;
// in kLegacyNames it is the present name of the bevel, so "category" there holds a bevel name.
struct MenuRow {
    const char* name;
    const char* category;
};
// The built-in bevels as the menus list them, by category; row k has the item id 1000 + k.
constexpr MenuRow kMenuRows[] = {
    {"Basic, Flat Sides", "Bevels"},
    {"Basic, Highlight Edges", "Bevels"},
    {"Bevel, Small Front", "Bevels"},
    {"Bevel, Small", "Bevels"},
    {"Bevel, Medium Front", "Bevels"},
    {"Bevel, Medium", "Bevels"},
    {"Bevel, Large Front", "Bevels"},
    {"Bevel, Large", "Bevels"},
    {"Bevel, Flat", "Bevels"},
    {"Bevel, Flatter", "Bevels"},
    {"Bevel with Point", "Bevels"},
    {"Bevel with In-Point", "Bevels"},
    {"Bevel with Scoop", "Bevels"},
    {"Round Edges, Small", "Bevels"},
    {"Round Edges, Large", "Bevels"},
    {"Round Edges + 3 Grooves", "Bevels"},
    {"Round & Grooved", "Bevels"},
    {"Round, Double", "Bevels"},
    {"Round, Bumper", "Bevels"},
    {"Bevel, Power", "Inset Face"},
    {"Bevel, Power Grooves", "Inset Face"},
    {"Circle, Rim", "Inset Face"},
    {"Halo", "Inset Face"},
    {"Heart", "Inset Face"},
    {"Heart, Clipped", "Inset Face"},
    {"Outline", "Inset Face"},
    {"Outline, Box", "Inset Face"},
    {"Outline, Pressed Box", "Inset Face"},
    {"Outline, Rounded Box", "Inset Face"},
    {"Round, Bubble Rims", "Inset Face"},
    {"Round, Butterfly Rims", "Inset Face"},
    {"Round, Mushroom Cap", "Inset Face"},
    {"Star, Overhang", "Inset Face"},
    {"Steps", "Inset Face"},
    {"Wacko", "Inset Face"},
    {"Wavey", "Inset Face"},
    {"Half Pipe, Double", "Pipes and Half Pipes"},
    {"Half Pipe, Small", "Pipes and Half Pipes"},
    {"Half Pipe, Medium", "Pipes and Half Pipes"},
    {"Half Pipe", "Pipes and Half Pipes"},
    {"Half Pipe, 3 Stripe", "Pipes and Half Pipes"},
    {"Half Pipe, 5 Stripe", "Pipes and Half Pipes"},
    {"Half Pipe, Grooved", "Pipes and Half Pipes"},
    {"Half Pipe, Scooped", "Pipes and Half Pipes"},
    {"Shallow Half Pipe", "Pipes and Half Pipes"},
    {"Shallow Half Pipe, Flanged", "Pipes and Half Pipes"},
    {"Shallow Half Pipe, Scooped", "Pipes and Half Pipes"},
    {"Pipe, Small", "Pipes and Half Pipes"},
    {"Pipe, Large", "Pipes and Half Pipes"},
    {"Pipe, Full", "Pipes and Half Pipes"},
    {"Pleats, 2", "Sharp"},
    {"Pleats, 3", "Sharp"},
    {"Pleats, 4", "Sharp"},
    {"Pleats, 10", "Sharp"},
    {"Point, Small", "Sharp"},
    {"Point, Medium", "Sharp"},
    {"Point, Wide", "Sharp"},
    {"Point, Full", "Sharp"},
    {"Scallops, 2 Point", "Sharp"},
    {"Scallops, 3 Point", "Sharp"},
    {"Star, Overhanging", "Sharp"},
    {"Star, Shallow", "Sharp"},
    {"Star, Sharp", "Sharp"},
    {"Threads", "Sharp"},
    {"Fins, Thin", "Stacks"},
    {"Fins, Thin Stepped", "Stacks"},
    {"Fins, Medium", "Stacks"},
    {"Fins, Medium Stepped", "Stacks"},
    {"Fins, Large", "Stacks"},
    {"Fins, Large Stepped", "Stacks"},
    {"Tiers, Beveled", "Stacks"},
    {"Tiers, Rounded", "Stacks"},
    {"Grooves, Beveled", "Woodwork"},
    {"Grooves, Small", "Woodwork"},
    {"Grooves, Large", "Woodwork"},
    {"Grooves, 3 Inlaid", "Woodwork"},
    {"Round, Half", "Woodwork"},
    {"Round, Quarter", "Woodwork"},
    {"Scoop, Full", "Woodwork"},
    {"Scoop, Half", "Woodwork"},
    {"Tongue, Beveled", "Woodwork"},
    {"Tongue, Small", "Woodwork"},
    {"Tongue, Large", "Woodwork"},
    {"Bowl, Crescent", "Special Purpose"},
    {"Bowl, L", "Special Purpose"},
    {"Bowl, T", "Special Purpose"},
    {"Bulb, Holiday", "Special Purpose"},
    {"Bulb, Light", "Special Purpose"},
    {"Constructionist 1", "Special Purpose"},
    {"Constructionist 2", "Special Purpose"},
    {"Corrugated", "Special Purpose"},
    {"Deco 1", "Special Purpose"},
    {"Deco 2", "Special Purpose"},
    {"Flare, Curved", "Special Purpose"},
    {"Flare, Straight", "Special Purpose"},
    {"Shrinkwrap", "Special Purpose"},
    {"Thrashed", "Special Purpose"},
    {"VexCave", "Special Purpose"},
    {"VexCave, Pouting", "Special Purpose"},
    {"Chiseled", "Chiseled"},
    {"Chiseled, Beveled", "Chiseled"},
    {"Chiseled, Double", "Chiseled"},
    {"Chiseled, Small Lip", "Chiseled"},
    {"Chiseled, Medium Lip", "Chiseled"},
    {"Chiseled, Large Lip", "Chiseled"},
    {"Chiseled, Rounded", "Chiseled"},
    {"Chiseled, Steps", "Chiseled"},
};

// The same bevels in the order of the built-in profile library: the position is the library
// index.
constexpr const char* kLibraryNames[] = {
    "Basic, Flat Sides",
    "Basic, Highlight Edges",
    "Half Pipe, Double",
    "Half Pipe, Medium",
    "Half Pipe, Small",
    "Bevel, Small Front",
    "Bevel, Small",
    "Bevel, Medium Front",
    "Bevel, Medium",
    "Bevel, Large Front",
    "Bevel, Large",
    "Bevel, Power",
    "Bevel, Power Grooves",
    "Bevel, Flat",
    "Bevel, Flatter",
    "Bevel with In-Point",
    "Bevel with Point",
    "Bevel with Scoop",
    "Bowl, Crescent",
    "Bowl, L",
    "Bowl, T",
    "Bulb, Holiday",
    "Bulb, Light",
    "Chiseled",
    "Chiseled, Beveled",
    "Chiseled, Double",
    "Chiseled, Small Lip",
    "Chiseled, Medium Lip",
    "Chiseled, Large Lip",
    "Chiseled, Rounded",
    "Chiseled, Steps",
    "Circle, Rim",
    "Shallow Half Pipe",
    "Shallow Half Pipe, Flanged",
    "Shallow Half Pipe, Scooped",
    "Constructionist 1",
    "Constructionist 2",
    "Corrugated",
    "Deco 1",
    "Deco 2",
    "Fins, Thin",
    "Fins, Thin Stepped",
    "Fins, Medium",
    "Fins, Medium Stepped",
    "Fins, Large",
    "Fins, Large Stepped",
    "Flare, Curved",
    "Flare, Straight",
    "Grooves, Beveled",
    "Grooves, Small",
    "Grooves, Large",
    "Grooves, 3 Inlaid",
    "Halo",
    "Heart",
    "Heart, Clipped",
    "Outline",
    "Outline, Box",
    "Outline, Pressed Box",
    "Outline, Rounded Box",
    "Pipe, Full",
    "Pipe, Small",
    "Pipe, Large",
    "Pleats, 2",
    "Pleats, 3",
    "Pleats, 4",
    "Pleats, 10",
    "Point, Small",
    "Point, Medium",
    "Point, Wide",
    "Point, Full",
    "Round & Grooved",
    "Round Edges, Small",
    "Round Edges, Large",
    "Round Edges + 3 Grooves",
    "Round, Bubble Rims",
    "Round, Bumper",
    "Round, Butterfly Rims",
    "Round, Double",
    "Round, Half",
    "Round, Mushroom Cap",
    "Round, Quarter",
    "Scallops, 2 Point",
    "Scallops, 3 Point",
    "Scoop, Full",
    "Scoop, Half",
    "Half Pipe",
    "Half Pipe, 3 Stripe",
    "Half Pipe, 5 Stripe",
    "Half Pipe, Grooved",
    "Half Pipe, Scooped",
    "Shrinkwrap",
    "Star, Overhang",
    "Star, Overhanging",
    "Star, Shallow",
    "Star, Sharp",
    "Steps",
    "Thrashed",
    "Threads",
    "Tiers, Beveled",
    "Tiers, Rounded",
    "Tongue, Beveled",
    "Tongue, Small",
    "Tongue, Large",
    "VexCave",
    "VexCave, Pouting",
    "Wacko",
    "Wavey",
};
// Equal lengths are all that is checked here, not equal names. A menu row spelled differently from
// its library entry still compiles, but bevelLibraryIndex then gives -1 and applyBevelChoice
// refuses the item. Add or rename a bevel in both tables.
static_assert(std::size(kMenuRows) == std::size(kLibraryNames));

// Older names of library bevels and the names they have now.
constexpr MenuRow kLegacyNames[] = {
    {"Bead, Double Edge", "Half Pipe, Double"},
    {"Bead, Medium", "Half Pipe, Medium"},
    {"Bead, Small", "Half Pipe, Small"},
    {"Circle, Shallow", "Shallow Half Pipe"},
    {"Circle, Shallow Flanged", "Shallow Half Pipe, Flanged"},
    {"Circle, Shallow Scooped", "Shallow Half Pipe, Scooped"},
    {"Piping, Small", "Pipe, Small"},
    {"Piping, Large", "Pipe, Large"},
    {"Semicircle", "Half Pipe"},
    {"Semicircle, 4 Stripe", "Half Pipe, 3 Stripe"},
    {"Semicircle, 6 Stripe", "Half Pipe, 5 Stripe"},
    {"Semicircle, Grooved", "Half Pipe, Grooved"},
    {"Semicircle, Scooped", "Half Pipe, Scooped"},
};

// Collects the scene's profiles in scene order and skips members that are not ProfileI. A position
// in the result can therefore differ from the index in the scene; menu ids and delete indexes
// count positions in this result. The pointers are borrowed from the scene, and a null scene gives
// an empty list.
std::vector<ProfileI*> profilesOf(SceneX* scene) {
    std::vector<ProfileI*> out;
    if (scene == nullptr) return out;
    for (int i = 0; i < scene->profileCount(); ++i) {
        if (auto* profile = dynamic_cast<ProfileI*>(scene->profile(i))) out.push_back(profile);
    }
    return out;
}

// Code in this namespace and the panel's methods reach the user's libraries through here, so
// loadOnce has run before either list is read.
UserBevelLibraries& libraries() {
    UserBevelLibraries& program = userBevelLibraries();
    program.loadOnce();
    return program;
}

// A custom edge shows as its file's base name without extension, ":" and its layer.
std::string customEdgeName(const ProfileI& profile) {
    std::string file = LumiObjectPanel::fileNamePart(profile.filename().c_str());
    const size_t dot = file.find_last_of('.');
    // A dot in first place is kept, so a file named ".edges" does not shrink to an empty name.
    // With "wood.abc" and the layer "Ridge" the result is "wood:Ridge".
    if (dot != std::string::npos && dot > 0) file.erase(dot);
    return file + ":" + std::string(profile.layer());
}

// The menu's fixed title for a name no item shows: the text after the first ":" when there is
// any, otherwise the whole name.
std::string fixedTitleOf(const std::string& name) {
    // "wood:Ridge" gives "Ridge". A name that ends in its first colon, such as "wood:", is
    // returned whole, so the title does not become empty.
    const size_t colon = name.find(':');
    if (colon != std::string::npos && colon + 1 < name.size()) return name.substr(colon + 1);
    return name;
}

// Selects the item named, or gives the menu the name as its title when none matches (the
// selection then rests on the first item of a level).
void showName(vlMenu& menu, const std::string& name, const std::string& titleName) {
    // The selection is read back to learn whether the name was found: index 0 counts as no match.
    // The title comes from a separate name, so a caller can search by one spelling and show
    // another.
    menu.selectText(name.c_str(), false, false);
    if (menu.selectedIndex() == 0) {
        menu.setTitle(fixedTitleOf(titleName).c_str(), false, false);
    } else {
        // An empty title removes a fixed one left by an earlier style, which would otherwise stay
        // over the item just selected.
        menu.setTitle("", false, false);
    }
}

}  // namespace lumi_object_panes_bevels

// Looks for an exact match among the older names and returns the present one; a name not in the
// table comes back unchanged, so current and user names can be passed too. The stripe counts
// differ between old and new: "Semicircle, 4 Stripe" becomes "Half Pipe, 3 Stripe".
std::string LumiObjectPanel::mapLegacyBevelName(const std::string& name) {
    for (const auto& row : lumi_object_panes_bevels::kLegacyNames) {
        if (name == row.name) return row.category;
    }
    return name;
}

// Translates a name to its place in the library, which is not its place in the menu: "Half Pipe,
// Double" is menu row 36 but library index 2. Older names are not mapped here and give -1, like
// any unknown name.
int LumiObjectPanel::bevelLibraryIndex(const std::string& name) {
    const auto& names = lumi_object_panes_bevels::kLibraryNames;
    for (size_t i = 0; i < std::size(names); ++i) {
        if (name == names[i]) return static_cast<int>(i);
    }
    return -1;
}

// Rebuilds one menu from nothing, with the submenus for custom edges, drawn bevels and deletion
// left out when their list is empty. Each submenu is given the parent's command id, so its items
// belong to the same outer or hole control. The selection is not restored here; showBevelNames
// does that.
void LumiObjectPanel::fillBevelMenu(vlMenu& menu) {
    using namespace lumi_object_panes_bevels;
    menu.clear();
    UserBevelLibraries& user = libraries();
    const std::vector<ProfileI*> custom = profilesOf(user.userEdgeStyles());
    const std::vector<ProfileI*> drawn = profilesOf(user.userDrawnBevels());
    const vlRect none;
    // One counter runs through custom edges and then drawn bevels. With 2 custom edges and 3 drawn
    // bevels, the edges get 1 and 2 and the drawn bevels 3, 4 and 5. The count has to stay below
    // 1000, where the built-in ids begin.
    int32_t id = 1;
    if (!custom.empty()) {
        auto* sub = new vlMenu(none, &menu, menu.commandId(), false, false, true, nullptr, false);
        sub->addItem("Reload Custom Edges", kReloadItem);
        sub->setItemStyle(kReloadItem, false, true, false);
        sub->addItem("---", -1);
        for (const ProfileI* profile : custom)
            sub->addItem(customEdgeName(*profile).c_str(), id++);
        menu.addSubmenu("Custom Edges", sub);
    }
    if (!drawn.empty()) {
        auto* sub = new vlMenu(none, &menu, menu.commandId(), false, false, true, nullptr, false);
        for (const ProfileI* profile : drawn)
            sub->addItem(profile->layer(), id++);
        menu.addSubmenu("User-Drawn Bevels", sub);
    }
    vlMenu* sub = nullptr;
    const char* category = nullptr;
    for (size_t k = 0; k < std::size(kMenuRows); ++k) {
        // A change of category closes the current submenu and opens the next, so rows of one
        // category must stay together in kMenuRows; a stray row would produce a second submenu
        // with the same title.
        if (category == nullptr || std::string(category) != kMenuRows[k].category) {
            if (sub != nullptr) menu.addSubmenu(category, sub);
            sub = new vlMenu(none, &menu, menu.commandId(), false, false, true, nullptr, false);
            category = kMenuRows[k].category;
        }
        sub->addItem(kMenuRows[k].name, kFirstBuiltIn + static_cast<int32_t>(k));
    }
    // The loop adds a submenu when the next category begins, so the last one has to be added after
    // it.
    if (sub != nullptr) menu.addSubmenu(category, sub);
    if (!drawn.empty()) {
        menu.addSeparator();
        auto* remove =
            new vlMenu(none, &menu, menu.commandId(), false, false, true, nullptr, false);
        // The offset is the position among the drawn bevels alone, without the custom edges: the
        // first drawn bevel is always deleted through 20001, whatever its own item id is.
        for (size_t i = 0; i < drawn.size(); ++i)
            remove->addItem(drawn[i]->layer(), kFirstDeleteItem + static_cast<int32_t>(i));
        menu.addSubmenu("Delete User-Drawn Bevel", remove);
    }
}

// Refills the menus, refreshes the scene's copies of user bevels, then shows and orients the
// bevels of the chosen styles. Without force a menu is filled only when it is empty. With
// allStyles the scene's object styles are handled as well as the current one.
void LumiObjectPanel::rebuildBevelMenus(bool force, bool allStyles) {
    using namespace lumi_object_panes_bevels;
    auto* outer = dynamic_cast<vlMenu*>(findControl(kOuterMenu));
    auto* hole = dynamic_cast<vlMenu*>(findControl(kHoleMenu));
    if (outer == nullptr) {
        // The pane's controls do not exist yet, so a forced request is remembered and carried out
        // by the next call that finds the outer menu. An unforced request needs no note, as an
        // empty menu is filled anyway.
        if (force) bevelRebuildPending_ = true;
        return;
    }
    if (bevelRebuildPending_) {
        bevelRebuildPending_ = false;
        force = true;
    }
    // The hole menu can be absent while the outer one exists, so each is tested on its own.
    for (vlMenu* menu : {outer, hole}) {
        if (menu != nullptr && (force || menu->itemCount() == 0)) fillBevelMenu(*menu);
    }
    LumiObjectManager* manager = objectManager();
    SceneX* scene = manager != nullptr ? manager->currentScene() : nullptr;
    if (scene == nullptr) return;
    // The scene's copies of the user's bevels take the library's outlines again: drawn bevels
    // first, then custom edges, the first of a name winning.
    UserBevelLibraries& user = libraries();
    // emplace keeps the entry already present, which is what gives the first bevel of a name
    // priority; assigning with [] would let the last one win.
    std::unordered_map<std::string, const ProfileI*> sources;
    for (const ProfileI* drawn : profilesOf(user.userDrawnBevels()))
        sources.emplace(drawn->layer(), drawn);
    for (const ProfileI* custom : profilesOf(user.userEdgeStyles())) {
        sources.emplace(customEdgeName(*custom), custom);
        // The object manager names its copies with the file's extension.
        sources.emplace(LumiObjectManager::libraryProfileName(*custom), custom);
    }
    for (ProfileI* copy : sources.empty() ? std::vector<ProfileI*>() : profilesOf(scene)) {
        const auto found = sources.find(copy->name());
        // The second test skips a profile that is itself the source, which would otherwise be
        // assigned from itself.
        if (found == sources.end() || found->second == copy) continue;
        copy->assignFrom(*found->second);
        // The outline has just been replaced, so the copy must be marked after the assignment for
        // the change to be noticed.
        copy->markOutlineChanged();
    }
    std::vector<ObjectXStyle*> styles;
    if (allStyles) {
        for (int i = 0; i < scene->objectStyleCount(); ++i) {
            if (auto* style = dynamic_cast<ObjectXStyle*>(scene->objectStyle(i)))
                styles.push_back(style);
        }
    }
    // The current style goes in last. Each pass of the loop below overwrites what the menus show,
    // so the last style decides, and that has to be the current one. With allStyles it can be in
    // the list twice.
    if (ObjectXStyle* current = manager->currentStyle()) styles.push_back(current);
    if (hole == nullptr) return;
    for (ObjectXStyle* style : styles) {
        showBevelNames(*style);
        if (auto* perimeter = dynamic_cast<ProfileI*>(style->perimProfile()))
            perimeter->orientBevel();
        // The hole's profile is oriented separately only if it does not track the perimeter and
        // has another name; equal names are taken as the profile already handled above.
        if (!style->trackProfile() && style->holeName().name() != style->perimName().name()) {
            if (auto* holeProfile = dynamic_cast<ProfileI*>(style->holeProfile()))
                holeProfile->orientBevel();
        }
    }
}

// Both names go through mapLegacyBevelName before the search, so a style that still holds "Piping,
// Small" selects the item "Pipe, Small". A menu that is not in the pane is skipped.
void LumiObjectPanel::showBevelNames(const ObjectXStyle& style) {
    using namespace lumi_object_panes_bevels;
    const std::string perimeter = style.perimName().name();
    const std::string hole = style.holeName().name();
    if (auto* outer = dynamic_cast<vlMenu*>(findControl(kOuterMenu)))
        showName(*outer, mapLegacyBevelName(perimeter), perimeter);
    if (auto* holeMenu = dynamic_cast<vlMenu*>(findControl(kHoleMenu)))
        showName(*holeMenu, mapLegacyBevelName(hole), mapLegacyBevelName(hole));
}

void LumiObjectPanel::reloadEdgeStyles(bool rescan, bool allStyles) {
    if (rescan) lumi_object_panes_bevels::libraries().rescanUserEdgeStyles();
    rebuildBevelMenus(!rescan, allStyles);
}

// Asks first, then deletes the drawn bevel at this position. The result is true only when the
// bevel was deleted; a bad index or a "No" gives false. The index counts from 0 in the order of
// profilesOf, the same order the delete submenu was filled in.
bool LumiObjectPanel::deleteUserBevel(int index) {
    using namespace lumi_object_panes_bevels;
    UserBevelLibraries& user = libraries();
    const std::vector<ProfileI*> drawn = profilesOf(user.userDrawnBevels());
    if (index < 0 || index >= static_cast<int>(drawn.size())) return false;
    ProfileI* bevel = drawn[static_cast<size_t>(index)];
    const std::string question =
        "Are you sure you want to delete the user-drawn bevel:\r" + std::string(bevel->layer());
    const bool yes = alertDialog(this, question.c_str(), "Yes", "No", nullptr, 0, "") == 1;
    // The list above was taken before this call, so neither the pointer nor the positions in it
    // may be used afterwards.
    if (yes) deleteSceneMember(bevel);
    // Runs after a "No" as well, so that the menus show the current style's bevels again instead
    // of the delete entry that was picked.
    rebuildBevelMenus(true, true);
    if (!yes) return false;
    // The scene's copy may now be unused: the purge that drops it can be undone.
    LumiObjectManager* manager = objectManager();
    SceneX* scene = manager != nullptr ? manager->currentScene() : nullptr;
    // The bevel is already gone from the library at this point, so a missing scene still counts as
    // a successful deletion.
    if (scene == nullptr) return true;
    DynArray<SceneMember*> profiles(0, 16);
    for (int i = 0; i < scene->profileCount(); ++i)
        profiles.append(scene->profile(i));
    // The checkpoint has to come before purgeUnused, because it must record the profile list while
    // the unused copy is still in it. An empty list needs no checkpoint.
    if (!profiles.isEmpty()) checkpointMemberList(profiles, false);
    scene->purgeUnused(1, true);
    return true;
}

// Returns true when the command was dealt with here. A foreign control or an ordinary bevel item
// gives false and is left to the caller, which has to apply the bevel by itself.
bool LumiObjectPanel::handleBevelMenuCommand(int32_t id, int32_t value) {
    using namespace lumi_object_panes_bevels;
    if (id != kOuterMenu && id != kHoleMenu) return false;
    if (value == kReloadItem) {
        // The menus are filled again, so that edges added or removed on disk show.
        libraries().rescanUserEdgeStyles();
        rebuildBevelMenus(true, false);
        return true;
    }
    if (value < kFirstDeleteItem) return false;
    // Item 20001 becomes index 0, 20002 index 1, and so on.
    const bool deleted = deleteUserBevel(value - kFirstDeleteItem);
    if (id == kOuterMenu) libraries().writeUserBevelSettings();
    // The drawn bevels after the deleted one moved up an item: the bevel the menu now shows is
    // applied again, inside the delete's undo level. Only a bevel item, never another reload or
    // delete.
    auto* menu = dynamic_cast<vlMenu*>(findControl(id));
    // Read after deleteUserBevel has rebuilt the menus, so this is an id of the new numbering.
    // With 2 custom edges and 3 drawn bevels, deleting the first drawn one turns items 4 and 5
    // into 3 and 4.
    const int32_t shown = menu != nullptr ? menu->selectedId(nullptr) : -1;
    LumiObjectManager* manager = objectManager();
    if (!deleted || shown < 1 || shown >= kReloadItem || manager == nullptr) return true;
    int cursor = 0;
    // The cursor holds the place between calls and must start at 0. Selected objects of other
    // kinds are passed over.
    while (Object* object = manager->nextSelectedObject(&cursor)) {
        if (auto* extruded = dynamic_cast<ObjectX*>(object); extruded != nullptr)
            applyBevelChoice(id, shown, extruded);
    }
    return true;
}

// Converts the item id to a single index over custom edges, drawn bevels and built-in bevels in
// that order, gets the matching profile in the current scene and sets it by name on the object's
// style. Nothing is changed on the style when the menu, style, manager or profile is missing.
void LumiObjectPanel::applyBevelChoice(int32_t id, int32_t value, ObjectX* object) {
    using namespace lumi_object_panes_bevels;
    auto* menu = dynamic_cast<vlMenu*>(findControl(id));
    ObjectXStyle* style = object->style();
    LumiObjectManager* manager = objectManager();
    if (menu == nullptr || style == nullptr || manager == nullptr) return;
    UserBevelLibraries& user = libraries();
    // These counts must match the lists the menu was filled from, since they place the built-in
    // bevels after the user's own.
    const int custom = static_cast<int>(profilesOf(user.userEdgeStyles()).size());
    const int drawn = static_cast<int>(profilesOf(user.userDrawnBevels()).size());
    int choice = -1;
    std::string chosenName;
    if (value >= 1 && value < kFirstBuiltIn) {
        // User items need just a shift by one: with 2 custom edges and 3 drawn bevels, item 4
        // becomes choice 3, the second drawn bevel.
        choice = value - 1;
    } else if (value >= kFirstBuiltIn && value < kReloadItem) {
        const size_t row = static_cast<size_t>(value - kFirstBuiltIn);
        if (row < std::size(kMenuRows)) {
            chosenName = kMenuRows[row].name;
            const int index = bevelLibraryIndex(chosenName);
            // The menu and the library are ordered differently, so the row goes through its name.
            // Item 1036 is row 36, "Half Pipe, Double", library index 2; with 2 custom edges and 3
            // drawn bevels the choice is 7.
            if (index >= 0) choice = index + custom + drawn;
        }
    }
    menu->setTitle("", false, false);
    // Outside every range (0, an unknown name) the choice is refused.
    if (choice < 0 || choice >= custom + drawn + static_cast<int>(std::size(kLibraryNames))) return;
    SceneMember* profile = manager->libraryProfileInScene(manager->currentScene(), choice);
    if (profile == nullptr) return;
    if (id == kOuterMenu) {
        style->setPerimProfile(profile->name());
        // Follows the change of profile, since the properties are fitted to the one just set.
        style->fitPerimProperties();
        auto* same = dynamic_cast<vlCheckbox*>(findControl(49));
        auto* hole = dynamic_cast<vlMenu*>(findControl(kHoleMenu));
        // With the checkbox on, the hole menu is made to show the same bevel. This touches the
        // menu alone; the style's hole profile is not set in this branch.
        if (same != nullptr && same->isChecked() && hole != nullptr) {
            // Only built-in names are mapped. A user's bevel may happen to be called "Semicircle",
            // and mapping it would select the built-in "Half Pipe" instead.
            const std::string name = value >= kFirstBuiltIn ? mapLegacyBevelName(profile->name())
                                                            : std::string(profile->name());
            hole->selectText(name.c_str(), false, false);
            hole->setTitle("", false, false);
        }
    } else {
        style->setHoleProfile(profile->name());
        style->fitHoleProperties();
    }
}
