/*
 * Runs the Material Editor panel: it keeps one swatch record loaded, shows that record's material
 * in a preview, a name field, a set of style boxes and a stack of channel rows, and lets go of the
 * record again. editSwatch is the hub: opening a workspace, refreshing from the scene and
 * reloading after undo go through it, and it decides whether to keep the current record, take the
 * one given or make a new material. It then calls rebuild, which picks the rows for the material's
 * style and has them filled from the channels. The panel's editorSwatch_ and the material
 * manager's editorRecord name the same record once editSwatch has run, and letting go clears both.
 * The rows live as long as the panel; a change of material only shows, hides, refills and moves
 * them.
 */
#include "app/panels/lumi_material_panel.h"

#include <cstdio>

#include "app/controls/lumi_material_channel.h"
#include "app/controls/lumi_material_channel_color.h"
#include "app/controls/lumi_material_channel_double_slider.h"
#include "app/controls/lumi_material_channel_reflectivity.h"
#include "app/controls/lumi_material_channel_single_slider.h"
#include "app/controls/lumi_material_channel_transparency.h"
#include "app/controls/lumi_swatch_control.h"
#include "app/panels/lumi_material_panel_ui_state.h"
#include "core/vl_color.h"
#include "materials/material_channel.h"
#include "materials/material_channel_bump.h"
#include "materials/material_channel_color.h"
#include "materials/material_channel_highlight.h"
#include "materials/material_channel_reflectivity.h"
#include "materials/material_channel_transparency.h"
#include "materials/material_x.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/style_managers.h"
#include "project/lumi_scene_manager.h"
#include "scene/current_scene_source.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_color_control.h"
#include "toolkit/controls/vl_divider.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/ui_string_source.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace lumi_material_panel {

// The \r characters in these texts are their line breaks, and a doubled one makes an empty line,
// so keep them when rewording.
constexpr char kDescription[] = "This panel is where you create or\rchange materials.";
constexpr char kHint[] =
    "Double click a swatch to load\rit into the Material Editor.\r\rA red highlight around the "
    "swatch\rmeans that swatch is selected.\r\rTo apply swatches, drag and\rdrop them onto "
    "objects or into\rthe Material Docks.\r\rDragging a swatch onto an object\rapplies a copy of "
    "the material\rto that object. Option/Alt dragging a\rswatch applies the original.";
constexpr char kNameTooltip[] = "Edit the name of your object";
// Stem handed to makeUniqueNameFrom, so that a second new material does not collide with one
// already in the scene.
constexpr char kNewMaterialBase[] = "New Material.";
// Looked up by name in the scene: new materials are cloned from it, and a swatch equal to it does
// not end the pristine state.
constexpr char kDefaultMaterial[] = "defaultMtl";

// A place in the panel as x, y, width, height.
struct Place {
    // Width and height are sizes, while vlRect takes right and bottom edges, so rect() adds them:
    // {114, 32, 112, 14} becomes the rectangle 114, 32, 226, 46.
    int x, y, width, height;
    vlRect rect() const { return vlRect(x, y, x + width, y + height); }
};

// One entry of the style box table. The position in the table gives the command id and the index
// into styleBoxes_, while the style field holds the material's own style number; the two differ
// from the fourth entry on, so never use one for the other.
struct StyleBox {
    Place place;
    const char* text;
    int32_t style;  // the material style the box sets
    const char* tooltip;
    const char* longHelp;
};

// Ends with an empty line so that the text each wire style appends starts a paragraph of its own.
constexpr char kWireHelpHead[] =
    "Click the options button next to the\rball to set the thickness of the wires\rand whether "
    "they respond to lights.\r\rYou can increase the number of lines by\rturning on an object's "
    "Meshing or by\rincreasing a Primitive's Smoothness value.\r\r";

// Built once, at the first call, and kept until the program ends, so the c_str() taken from it in
// makeControls stays valid.
const std::string& wireframeHelp() {
    static const std::string text =
        std::string(kWireHelpHead) +
        "You can add other channels too like\rReflections and Color maps.";
    return text;
}

// Kept for the same reason as the Wireframe text; only the part after the shared head differs,
// adding the note on filling between the lines.
const std::string& hiddenLineHelp() {
    static const std::string text =
        std::string(kWireHelpHead) +
        "You can also Fill the space between\rthe lines with a color.  If you don't,\ryou'll see "
        "between the wires to\rwhatever is behind the object.\r\rYou can add other channels too "
        "like\rReflections and Color maps.";
    return text;
}

// In the order the boxes are made (command ids 6 to 13); the two wire styles share the start of
// their long help, which the constructor puts together.
const StyleBox kStyleBoxes[LumiMaterialPanel::kStyleBoxCount] = {
    {{114, 32, 112, 14},
     "Standard Color",
     0,
     "Uses photographic-style shading to\rcreate real-looking objects",
     "The most common type of 3D look.\r\rObjects react to light and shadows."},
    {{114, 47, 112, 14},
     "Absolute Color",
     1,
     "Disregards lights and renders color\rat full brightness",
     "Used for the pictures on TVs.\r\rUsed for making 3D objects look\r2-dimensional."},
    {{114, 62, 112, 14},
     "Cartoon Color",
     2,
     "Only uses 3 levels of shading to\rsimulate cartoons",
     "Works best with only one light\rin the scene.\r\rBase shading is two colors.\rSpecular is "
     "the third."},
    {{114, 77, 112, 14},
     "Fresnel",
     7,
     "Use two sets of values to create\ra material which does not behave\rthe same way in all "
     "directions.",
     "Use this material style to create\rwatery textures and metallic\rmaterials, which look "
     "different\rdepending on your viewing angle.\r\rOne material is seen when looking\rstraight "
     "at the surface and the\rsecond material is seen when\rlooking at the surface at a "
     "\rglancing angle."},
    {{227, 32, 112, 14}, "Wireframe", 5, "Turns the object into lines.", nullptr},
    {{227, 47, 112, 14},
     "Hidden Line",
     6,
     "Similar to Wireframe but you only see the lines\ron the side of the object facing the "
     "camera",
     nullptr},
    {{227, 62, 112, 14},
     "Matte Color",
     3,
     "Creates a mask out of any object",
     "Can create 'holes' in movies to be\rused for wipes and transition effects.\r\rA matte "
     "object will also make anything\rdisappear that goes behind it."},
    {{227, 77, 112, 14},
     "Shadow Catcher",
     4,
     "Create objects that won't be seen, but\rwill catch shadows from other objects",
     "Used to make it look like the shadows\rfrom 3D objects are falling onto objects\rin a "
     "background video.\r\rSteps:\r1- Load in a video as a background.\r2- Create objects and "
     "place them in the\rscene so they match the location of objects\rin the background.\r3- "
     "Give these objects the Shadow Catcher\rmaterial.\r4- Turn on shadow casting for a "
     "light.\r5- Now any objects that cast shadows onto\rthe Shadow Catcher objects will appear "
     "to\rbe casting shadows onto the objects in the\rbackground video."},
};

// What each material style shows: the box checked (its index), whether the options button is
// enabled, and the rows in display order.
struct StyleView {
    // An index into kStyleBoxes, not a style number. The table entry it points to must carry the
    // style of this view: style 7 (Fresnel) names box 3, and kStyleBoxes[3].style is 7.
    int box;
    bool options;
    // Indices into rows_, which are also channel numbers. Fresnel interleaves the two sets, so 0,
    // 5, 1, 6 shows Color, Color 2, Specular, Specular 2.
    std::vector<int> rows;
};

// Indexed by the material's style number, so the order of the entries must follow those numbers
// and not the order of the boxes. The result refers to a static table and stays valid after the
// call.
const StyleView& styleView(int style) {
    static const StyleView views[] = {
        {0, false, {0, 1, 2, 3, 4}},                // Standard
        {1, false, {0, 2, 3, 4}},                   // Absolute
        {2, false, {0, 1, 2, 3, 4}},                // Cartoon
        {6, false, {}},                             // Matte
        {7, false, {}},                             // ShadowCatcher
        {4, true, {0, 1, 2, 3, 4}},                 // Wireframe
        {5, true, {0, 1, 2, 3, 4}},                 // HiddenLine
        {3, true, {0, 5, 1, 6, 2, 7, 3, 8, 4, 9}},  // Fresnel
    };
    // A style outside 0 to 7 is shown as Standard instead of reading past the table; the material
    // itself is not changed. The upper limit must grow with the table.
    if (style < 0 || style > 7) style = 0;
    return views[style];
}

// The values double as the channel number modulo 5: makeRows picks kRows[n % 5] and loadRow
// switches on index % 5. Reordering them would pair rows with channels of another kind.
enum RowKind { kColorRow, kSpecularRow, kBumpRow, kTransparencyRow, kReflectivityRow };

struct RowKindInfo {
    RowKind kind;
    const char* title;
    // Used both as the height of the rectangle a row is built with and as the closed height passed
    // to its constructor.
    int closedHeight;
};

// Channels 0-4; channels 5-9 repeat them with " 2" after the title.
constexpr RowKindInfo kRows[5] = {
    {kColorRow, "Color", 45},
    {kSpecularRow, "Specular", 56},
    {kBumpRow, "Bump", 45},
    {kTransparencyRow, "Transparency", 102},
    {kReflectivityRow, "Reflectivity", 129},
};

// Takes the text from the string catalogue and falls back to the built-in English when the
// catalogue has no entry, so a menu title or item is never null.
const char* menuText(int32_t index, const char* fallback) {
    const char* text = catalogueString(index);
    return text != nullptr ? text : fallback;
}

}  // namespace lumi_material_panel

namespace {
// The panel built last. The constructor sets it and the destructor clears it only if it still
// points to the panel being destroyed.
LumiMaterialPanel* gMaterialPanel = nullptr;
}  // namespace

// Null until a panel has been built and again once that panel is destroyed, so callers must check
// the result.
LumiMaterialPanel* materialEditorPanel() {
    return gMaterialPanel;
}

// Announces the panel through the global pointer and the project registry only after the controls
// and rows exist, because code that reaches it that way may use them at once. No swatch is loaded
// here; the first editSwatch call does that.
LumiMaterialPanel::LumiMaterialPanel(const vlRect& bounds, vlWindow* parent)
    : vlPanelChild(bounds, parent, "LumiMaterialPanel", true, false, false, false, false) {
    create();
    setDescription(lumi_material_panel::kDescription);
    setHint(lumi_material_panel::kHint);
    makeControls();
    makeRows();
    // No row is visible yet: the content ends at 110.
    layoutRows(false);
    gMaterialPanel = this;
    registerProjectPanel(kMaterialEditorPanel, this);
    // A drag's swatch is saved at the first idle pass after the release, wherever the focus went.
    requestIdle(this, true);
}

LumiMaterialPanel::~LumiMaterialPanel() {
    endPress();
    // A newer panel may have replaced this one in the global pointer or in the registry. Each
    // entry is cleared only while it still names this panel, so destroying an old panel does not
    // unhook its successor.
    if (gMaterialPanel == this) gMaterialPanel = nullptr;
    if (projectPanel(kMaterialEditorPanel) == this)
        registerProjectPanel(kMaterialEditorPanel, nullptr);
    // A loose record lives only while the editor shows it; one of a scene already gone is
    // left to the list, which must not reach into that scene now.
    const bool sceneAlive = editorSwatch_ != nullptr &&
                            editorSwatch_->ownerScene() == currentProgramScene() &&
                            currentProgramScene() != nullptr;
    // The preview gives up the record before letGoOfEditorSwatch may have the list delete it; the
    // other way round the preview would still point to a deleted record.
    if (preview_) preview_->setRecord(nullptr, false);
    // With false the record is only forgotten, not removed. That is the case when its scene is not
    // the current one or no scene is current.
    letGoOfEditorSwatch(sceneAlive);
    // These are plain pointers into rows_, so they go before the rows they point to.
    visibleRows_.clear();
    for (auto& r : rows_)
        r.reset();
    divider_.reset();
    for (auto& b : styleBoxes_)
        b.reset();
    textureSizeButton_.reset();
    optionsButton_.reset();
    preview_.reset();
    commandsMenu_.reset();
    nameField_.reset();
}

// Builds the fixed upper part of the panel, which stays the same for every material: only the
// checked box, the state of the options button and the shown name vary, and rebuild sets those.
void LumiMaterialPanel::makeControls() {
    namespace p = lumi_material_panel;
    nameField_ =
        std::make_unique<vlEditField>(p::Place{11, 5, 176, 18}.rect(), this, kNameFieldId, false,
                                      false, false, false, false, false, false, true, false);
    nameField_->setTooltip(p::kNameTooltip, false);

    commandsMenu_ = std::make_unique<vlMenu>(p::Place{190, 5, 145, 17}.rect(), this,
                                             kCommandsMenuId, false, false, false, nullptr, false);
    // The title and the first three items come from the string catalogue with an English fallback;
    // the items after the separator use fixed texts.
    commandsMenu_->setTitle(p::menuText(214, "Material Commands"), false, false);
    commandsMenu_->setTooltip("These commands apply to the material\rloaded into this panel ",
                              false);
    commandsMenu_->addItem(p::menuText(215, "New Material"), kNewMaterial);
    commandsMenu_->addItem(p::menuText(216, "Duplicate Material"), kDuplicateMaterial);
    commandsMenu_->addItem(p::menuText(217, "Save Material To Bin"), kSaveMaterialToBin);
    commandsMenu_->addSeparator();
    commandsMenu_->addItem("Delete Selected Shader Block", kDeleteSelectedBlock);
    commandsMenu_->addItem("Duplicate Selected Shader Block", kDuplicateSelectedBlock);
    commandsMenu_->addItem("Copy Selection", kCopySelection);
    commandsMenu_->addItem("Paste Selection", kPasteSelection);

    preview_ = std::make_unique<LumiSwatchControl>(this, p::Place{11, 32, 60, 60}.rect(),
                                                   kPreviewId, LumiSwatchControl::kMaterial, false,
                                                   false, false, false);
    preview_->setEditorSwatch(true);

    optionsButton_ = std::make_unique<vlPictureButton>(p::Place{74, 32, 14, 14}.rect(), this,
                                                       kOptionsButtonId, 0, 0, 0, 0, 0);
    optionsButton_->setPicture1(20638);
    optionsButton_->setPicture2(20638);
    optionsButton_->setPicture6(20639);
    optionsButton_->setTooltip("Set options for this Material Style", false);
    optionsButton_->setTooltipText(
        "There are options for Fresnel, Wireframe and\rHidden Line material types.", false);

    textureSizeButton_ = std::make_unique<vlPictureButton>(p::Place{74, 46, 14, 14}.rect(), this,
                                                           kTextureSizeButtonId, 0, 0, 0, 0, 0);
    textureSizeButton_->setPicture1(20640);
    textureSizeButton_->setPicture2(20640);
    textureSizeButton_->setTooltip(
        "Set the size of the texture buffer for\rpreviewing this texture.", false);

    for (int i = 0; i < kStyleBoxCount; ++i) {
        const p::StyleBox& s = p::kStyleBoxes[i];
        // The command id is the table position added to kFirstStyleBoxId, so the order of
        // kStyleBoxes fixes which id each box sends.
        auto box = std::make_unique<vlCheckbox>(s.place.rect(), this, s.text, kFirstStyleBoxId + i,
                                                true, true, nullptr, false);
        box->setTooltip(s.tooltip, false);
        const char* help = s.longHelp;
        // The test is on the style number, not on the loop index: Wireframe is box 4 with style 5
        // and Hidden Line is box 5 with style 6. Their table entries hold null because the joined
        // text is not a constant.
        if (s.style == 5) help = p::wireframeHelp().c_str();
        if (s.style == 6) help = p::hiddenLineHelp().c_str();
        if (help != nullptr) box->setTooltipText(help, false);
        styleBoxes_[static_cast<size_t>(i)] = std::move(box);
    }
    // Matches the view of style 0, so the boxes are consistent before any material has been
    // loaded; rebuild later checks the box that belongs to the material.
    styleBoxes_[0]->check();

    const vlColor grey(0x6666, 0x6666, 0x6666, vlColor::kModelRGB);
    divider_ = std::make_unique<vlDivider>(p::Place{5, 99, 353, 2}.rect(), this, grey, false);
}

// Makes the rows for both channel sets at once and leaves them hidden. Row n always serves channel
// n, and its command id is kFirstRowId + n, from which loadChannelRows works the number back out.
void LumiMaterialPanel::makeRows() {
    namespace p = lumi_material_panel;
    for (int n = 0; n < kRowCount; ++n) {
        // The second set reuses the five descriptions: row 7 gives 7 % 5 = 2, a Bump row, and gets
        // the title "Bump 2" below.
        const p::RowKindInfo& kindInfo = p::kRows[n % 5];
        const int32_t id = kFirstRowId + n;
        // Only the size counts here. layoutRows sets the position later and keeps the height the
        // row has at that time.
        const vlRect rect(0, 0, kRowWidth, kindInfo.closedHeight);
        const bool grey = kindInfo.kind == p::kBumpRow || kindInfo.kind == p::kTransparencyRow;
        std::unique_ptr<LumiMaterialChannel> made;
        // Each of the five kinds must assign a row, since the code after the switch uses it
        // without a null check. A new kind needs its own case here and in loadRow.
        switch (kindInfo.kind) {
            case p::kColorRow:
                made = std::make_unique<LumiMaterialChannelColor>(rect, this, id,
                                                                  kindInfo.closedHeight, grey);
                break;
            case p::kSpecularRow: {
                auto r = std::make_unique<LumiMaterialChannelDoubleSlider>(
                    rect, this, id, kindInfo.closedHeight, grey);
                r->setSlider1Label("Highlight Sharpness");
                r->slider1()->setTooltip(
                    "High values make tight highlights.\rLow values make wide highlights.", false);
                r->slider1()->setTooltipText(
                    "-Tight highlights occur on polished or\r  glossy objects.\r-Wide highlights "
                    "occur on satin.\r-No highlights occur on matte materials.",
                    false);
                r->setSlider2Label("Highlight Brightness");
                made = std::move(r);
                break;
            }
            case p::kBumpRow: {
                auto r = std::make_unique<LumiMaterialChannelSingleSlider>(
                    rect, this, id, kindInfo.closedHeight, grey);
                r->setSliderLabel("Bumpiness");
                // The range is signed and in percent: loadRow multiplies the channel's amount by
                // 100, so an amount of -0.25 stands at -25.
                r->setSliderRange(-100, 100);
                r->slider()->setTooltip("Sets the height of the bump map", false);
                r->slider()->setTooltipText(
                    "Bump maps use the grayscale values of a\rpicture to simulate bumps and "
                    "scratches\ron a surface.",
                    false);
                r->setClosedHeight(kindInfo.closedHeight);
                made = std::move(r);
                break;
            }
            case p::kTransparencyRow:
                made = std::make_unique<LumiMaterialChannelTransparency>(
                    rect, this, id, kindInfo.closedHeight, grey);
                made->setClosedHeight(kindInfo.closedHeight);
                break;
            case p::kReflectivityRow:
                made = std::make_unique<LumiMaterialChannelReflectivity>(
                    rect, this, id, kindInfo.closedHeight, grey);
                break;
        }
        const std::string title =
            n < 5 ? std::string(kindInfo.title) : std::string(kindInfo.title) + " 2";
        made->setTitle(title.c_str());
        made->setOpenHeight(made->openHeight());
        // Rows start hidden because the material's style decides which are wanted; rebuild shows
        // those and leaves the rest hidden.
        made->hide();
        rows_[static_cast<size_t>(n)] = std::move(made);
    }
}

// Null when no swatch is loaded, when its record has no material, or when the member is not a
// MaterialX, so callers must check before using channels.
MaterialX* LumiMaterialPanel::editorMaterial() const {
    if (editorSwatch_ == nullptr) return nullptr;
    return dynamic_cast<MaterialX*>(editorSwatch_->member());
}

// Stacks the visible rows from kRowsTop down in display order, changing their position but not
// their height. With closed rows of 45 and 56 the second starts 47 below the top and the third 105
// below it; if the second is open, it starts at 52 instead. Returns the y after the last row and
// its gap, while the content height gets 5 more.
int LumiMaterialPanel::layoutRows(bool notify) {
    int y = kRowsTop;
    const size_t count = visibleRows_.size();
    for (size_t i = 0; i < count; ++i) {
        LumiMaterialChannel* r = visibleRows_[i];
        vlRect now;
        r->bounds(&now);
        const int h = now.height();
        r->setBounds(vlRect(kRowsLeft, y, kRowsLeft + kRowWidth, y + h));
        // Looks one row ahead, because the gap above an open row is added while its predecessor is
        // being placed. The last row has no successor and counts as followed by a closed one.
        const bool nextOpen = i + 1 < count && visibleRows_[i + 1]->isOpen();
        // An open row keeps a wider gap on both sides; closed rows stack tightly.
        y += h + (r->isOpen() || nextOpen ? 7 : 2);
    }
    setContentHeight(y + 5, notify);
    return y;
}

// Reads nothing from the event, so applyUIState can pass an empty one to have the rows laid out
// again.
bool LumiMaterialPanel::onSize(vlEvent&) {
    layoutRows(false);
    return true;
}

// Loads the swatch, or a fresh material when given null. The old record is dealt with first, then
// the new one is chosen, then the manager, the material's mark, the preview and the rows are
// brought in line. Given the swatch already loaded, it shows that one afresh without asking to
// keep anything. Without a material manager or a current scene it does nothing.
void LumiMaterialPanel::editSwatch(LumiStyle* swatch) {
    LumiMaterialManager* materials = styleManagers().materials;
    SceneX* scene = currentProgramScene();
    if (materials == nullptr || scene == nullptr) return;
    LumiStyle* const e = editorSwatch_;
    LumiStyle* discard = nullptr;
    auto materialOf = [](LumiStyle* s) -> SceneMember* {
        return s != nullptr ? s->member() : nullptr;
    };
    // Compares by name, not by pointer, so two records whose materials share a name count as the
    // same material. A missing material matches nothing.
    auto sameName = [](SceneMember* a, SceneMember* b) {
        return a != nullptr && b != nullptr && std::string(a->name()) == b->name();
    };
    bool makeNew = false;
    // The old material needs a decision only when the editor moves to a different record.
    if (e != nullptr && swatch != e) {
        SceneMember* eMaterial = materialOf(e);
        const bool sameMaterial = swatch != nullptr && sameName(materialOf(swatch), eMaterial);
        // Only a loose record, one with row -1, can be lost by moving on; a record with a row in
        // the bin stays there and needs no question.
        if (!sameMaterial && eMaterial != nullptr && e->row() == -1) {
            // A pristine material is dropped without asking. The manager's question comes up only
            // once pristine_ is false, and an answer that keeps the record leaves it alone.
            const bool kept = !pristine_ && materials->offerToKeepEditorMaterial(e);
            if (!kept) {
                eMaterial->setAlwaysMark(0);
                // Drops the mark that the end of this method sets on the loaded material. If the
                // old record stays in the editor after all, it gets the mark back there.
                discard = e;
                // With no successor the record can go at once, after both pointers to it are
                // cleared. With a swatch given, removal waits until the preview shows the new
                // record.
                if (swatch == nullptr) {
                    // The list deletes the record; its material stays in the scene.
                    editorSwatch_ = nullptr;
                    materials->editorRecord = nullptr;
                    materials->list().remove(e);
                    discard = nullptr;
                    makeNew = true;
                }
            }
        }
    }
    // Skipped when the old record was just removed for a null swatch, as the need for a new
    // material is already settled.
    if (!makeNew) {
        // A stale editor swatch gives way to a new material even when a swatch is given; an
        // editor that holds nothing yet (a panel just made, given its saved material) takes the
        // swatch, so that a workspace's material is not lost at start-up.
        const bool stale = editorSwatch_ != nullptr && materialOf(editorSwatch_) == nullptr;
        const bool empty = editorSwatch_ == nullptr;
        if (swatch == nullptr || stale || (empty && materialOf(swatch) == nullptr)) {
            makeNew = true;
        } else {
            // The given swatch is taken only if it has a material and the editor is empty or holds
            // one of another name. Otherwise the current record stays, for instance when the
            // swatch has no material.
            SceneMember* sMaterial = materialOf(swatch);
            if (sMaterial != nullptr && swatch != editorSwatch_ &&
                (empty || !sameName(sMaterial, materialOf(editorSwatch_)))) {
                SceneMember* standard = scene->findMaterial(lumi_material_panel::kDefaultMaterial);
                // Loading a material that differs from the default one, or any material when the
                // scene has no default, ends the pristine state, so leaving it as a loose record
                // later brings up the question.
                if (standard == nullptr || !sMaterial->isEqual(standard)) pristine_ = false;
                editorSwatch_ = swatch;
            }
        }
    }
    if (makeNew) {
        char name[Scene::kNameBufferSize];
        makeUniqueNameFrom(scene, lumi_material_panel::kNewMaterialBase, name, nullptr);
        // The new material starts as a copy of the scene's default under a unique name. If the
        // scene has no default, or it is not a MaterialX, a plain one is constructed.
        auto* standard =
            dynamic_cast<MaterialX*>(scene->findMaterial(lumi_material_panel::kDefaultMaterial));
        MaterialX* made = standard != nullptr ? MaterialX::cloneNamed(scene, name, *standard)
                                              : new MaterialX(scene, name);
        editorSwatch_ = materials->addEditorSwatch(made);
        // Nothing has been changed in the new material yet, so it may be discarded without a
        // question.
        pristine_ = true;
    }
    materials->editorRecord = editorSwatch_;
    if (SceneMember* material = materialOf(editorSwatch_)) material->setAlwaysMark(1);
    preview_->setRecord(editorSwatch_, true);
    // Runs after the manager and the preview have moved to the new record. The comparison matters
    // when the given swatch had no material: the old record was marked for discarding but is still
    // the one loaded, and removing it would leave the editor pointing to a deleted record.
    if (discard != nullptr && discard != editorSwatch_) materials->list().remove(discard);
    rebuild();
}

// Brings every control in line with the loaded record: style box, options button, row set, name,
// then the channel values. Without a record it only resets the announcement flag and leaves the
// controls as they are.
void LumiMaterialPanel::rebuild() {
    // A material shown afresh (another one, or this one after Undo) takes its next edit's level.
    changeAnnounced_ = false;
    if (editorSwatch_ == nullptr) return;
    // Hides the old set before the list is overwritten. A row missing from the new style, such as
    // Specular when going from Standard to Absolute, would otherwise stay on screen.
    for (LumiMaterialChannel* r : visibleRows_)
        r->hide();
    auto* record = dynamic_cast<LumiMaterialStyle*>(editorSwatch_);
    // A record that is not a LumiMaterialStyle is shown as Standard.
    const int style = record != nullptr ? record->materialStyle() : 0;
    const lumi_material_panel::StyleView& view = lumi_material_panel::styleView(style);
    for (int i = 0; i < kStyleBoxCount; ++i) {
        if (i == view.box)
            styleBoxes_[static_cast<size_t>(i)]->check();
        else
            styleBoxes_[static_cast<size_t>(i)]->uncheck();
    }
    if (view.options)
        optionsButton_->enable();
    else
        optionsButton_->disable();
    visibleRows_.clear();
    // The order in the view becomes the order on screen, as layoutRows walks this list.
    for (int n : view.rows)
        visibleRows_.push_back(rows_[static_cast<size_t>(n)].get());
    showMaterialName(true);
    nameField_->setTooltip(lumi_material_panel::kNameTooltip, true);
    loadChannelRows();
    // Rows appear only after they are filled, so they do not show the previous material's values
    // first.
    for (LumiMaterialChannel* r : visibleRows_)
        r->show();
    if (LumiSceneManager* scenes = sceneManager()) scenes->cacheSceneMedia();
}

// Fills the visible rows in two passes: the first sets each on/off state and its values, the
// second hands over the channel itself and settles the open or closed look. A row whose channel is
// missing is skipped in both and keeps what it showed.
void LumiMaterialPanel::loadChannelRows() {
    layoutRows(true);
    MaterialX* material = editorMaterial();
    if (material == nullptr) return;
    for (LumiMaterialChannel* r : visibleRows_) {
        // Gives the channel number, not the place on screen: in Fresnel the second row shown has n
        // = 5.
        const int n = r->commandId() - kFirstRowId;
        MaterialChannel* channel = material->channel(n);
        if (channel == nullptr) continue;
        r->setChannelOn(channel->active());
        loadRow(*r, *channel, n);
    }
    for (LumiMaterialChannel* r : visibleRows_) {
        const int n = r->commandId() - kFirstRowId;
        MaterialChannel* channel = material->channel(n);
        if (channel == nullptr) continue;
        r->loadFromChannel(channel);
        r->setOpenHeight(r->openHeight());
        if (r->isOpen())
            r->showOpen(true);
        else
            r->showClosed(true);
    }
}

namespace lumi_material_panel {

// Takes a window because the rows' controls come in different types; one that is not a vlControl
// is left alone.
void enableIf(vlWindow& control, bool on) {
    auto* c = dynamic_cast<vlControl*>(&control);
    if (c == nullptr) return;
    if (on)
        c->enable();
    else
        c->disable();
}

}  // namespace lumi_material_panel

// Copies one channel's values into its row. The index only selects the kind, so channels 3 and 8
// share the Transparency code. If row or channel is not of the class expected for that kind, the
// row is left unchanged.
void LumiMaterialPanel::loadRow(LumiMaterialChannel& row, MaterialChannel& channel, int index) {
    using lumi_material_panel::enableIf;
    switch (index % 5) {
        case lumi_material_panel::kColorRow: {
            auto* r = dynamic_cast<LumiMaterialChannelColor*>(&row);
            auto* c = dynamic_cast<MaterialChannelColor*>(&channel);
            if (r == nullptr || c == nullptr) return;
            r->setBaseColorOn(c->useBaseColor());
            r->setBaseColor(c->color()[0], c->color()[1], c->color()[2]);
            break;
        }
        case lumi_material_panel::kSpecularRow: {
            auto* r = dynamic_cast<LumiMaterialChannelDoubleSlider*>(&row);
            auto* c = dynamic_cast<MaterialChannelSpecular*>(&channel);
            if (r == nullptr || c == nullptr) return;
            r->setSlider1Value(c->sharpness);
            // Brightness is stored as a fraction and shown in percent, so 0.35 becomes 35;
            // sharpness is passed on unscaled.
            r->setSlider2Value(c->brightness * 100.0);
            break;
        }
        case lumi_material_panel::kBumpRow: {
            auto* r = dynamic_cast<LumiMaterialChannelSingleSlider*>(&row);
            auto* c = dynamic_cast<MaterialChannelBump*>(&channel);
            if (r == nullptr || c == nullptr) return;
            r->setSliderValue(c->amount * 100.0);
            // The slider is usable only when the channel has at least one layer.
            enableIf(*r->slider(), c->layerCount() > 0);
            break;
        }
        case lumi_material_panel::kTransparencyRow: {
            auto* r = dynamic_cast<LumiMaterialChannelTransparency*>(&row);
            auto* c = dynamic_cast<MaterialChannelTransparency*>(&channel);
            if (r == nullptr || c == nullptr) return;
            setChannelSliderValue(*r->slider(), c->amount * 100.0);
            showRefraction(*r->refractionMenu(), c->refraction);
            r->setRefractionIndex(c->refraction);
            r->raysMenu()->selectId(c->numRays());
            setChannelSliderValue(*r->fuzzySlider(), c->spread());
            // Tested on the slider after it was set, so the menu follows the value the control
            // shows: a spread of 0 leaves the rays menu disabled.
            enableIf(*r->raysMenu(), r->fuzzySlider()->currentValue() > 0.0);
            break;
        }
        case lumi_material_panel::kReflectivityRow: {
            auto* r = dynamic_cast<LumiMaterialChannelReflectivity*>(&row);
            auto* c = dynamic_cast<MaterialChannelReflectivity*>(&channel);
            if (r == nullptr || c == nullptr) return;
            setChannelSliderValue(*r->slider(), c->amount * 100.0);
            enableIf(*r->slider(), c->layerCount() > 0);
            setChannelSliderValue(*r->rayTraceSlider(), c->raytraceAmount * 100.0);
            r->raysMenu()->selectId(c->numRays());
            setChannelSliderValue(*r->blurrySlider(), c->spread());
            r->falloffSlider()->setCurrentValue(c->falloffStart);
            r->falloffSlider()->setSecondValue(c->falloffEnd);
            // Ray tracing gates the controls below it: blur and falloff need a trace amount above
            // 0, and the rays menu needs blur above 0 as well. A raytraceAmount of 0.5 with a
            // spread of 0 enables blur and falloff but not the rays menu.
            const bool traced = r->rayTraceSlider()->currentValue() > 0.0;
            enableIf(*r->blurrySlider(), traced);
            enableIf(*r->falloffSlider(), traced);
            enableIf(*r->raysMenu(), traced && r->blurrySlider()->currentValue() > 0.0);
            break;
        }
        default:
            break;
    }
}

void LumiMaterialPanel::refreshFromScene() {
    // Closing a project lets go of the editor swatch, so one still here was given to the editor
    // in this scene: the project's own current material, brought back by its record when it was
    // opened. Swapping it for a new one would rename the project's material at every open.
    SceneX* scene = currentProgramScene();
    SceneMember* material = editorSwatch_ != nullptr ? editorSwatch_->member() : nullptr;
    // Finding the name is not enough: the scene must return this very material, since another
    // scene can hold a different one of the same name.
    if (scene != nullptr && material != nullptr &&
        scene->findMaterial(material->name()) == material) {
        editSwatch(editorSwatch_);
        return;
    }
    editSwatch(editorSwatch_);
    editSwatch(nullptr);
}

// A hidden preview is not redrawn.
void LumiMaterialPanel::refreshSwatchPreview() {
    if (!preview_->isHidden()) preview_->refresh();
}

// With update false, or with no swatch loaded, the field keeps its text; the result is true either
// way.
bool LumiMaterialPanel::showMaterialName(bool update) {
    if (update && editorSwatch_ != nullptr) {
        nameField_->setText(editorSwatch_->name());
        nameField_->refresh();
    }
    return true;
}

// Goes through all rows, hidden ones included, so no selection survives in a row that a later
// style shows again.
void LumiMaterialPanel::deselectAllBlocks() {
    for (auto& r : rows_)
        r->clearSelection();
}

// Clears the panel's pointer before anything else, so it is null even when there is no manager to
// tell. The manager's pointer is cleared only if it names the same record. With removeLoose the
// record may be deleted here, so the preview and rows must have released it beforehand.
void LumiMaterialPanel::letGoOfEditorSwatch(bool removeLoose) {
    LumiStyle* const e = editorSwatch_;
    editorSwatch_ = nullptr;
    LumiMaterialManager* materials = styleManagers().materials;
    if (materials == nullptr || e == nullptr) return;
    if (materials->editorRecord == e) materials->editorRecord = nullptr;
    // A loose record has no file and no place in the bin: nothing but the editor refers to it,
    // and its name belongs to the project's scene.
    if (removeLoose && e->row() == -1 && e->listed()) materials->list().remove(e);
}

// Empties the preview and all rows, not just the visible ones, before letting go of the record, so
// no control keeps pointing to a channel or record that is about to disappear. No new material is
// made: the editor stays empty until the next editSwatch.
void LumiMaterialPanel::dropEditorSwatch() {
    endPress();
    preview_->setRecord(nullptr, true);
    for (auto& r : rows_)
        r->loadFromChannel(nullptr);
    letGoOfEditorSwatch(true);
}

// Stores the material by name, empty when there is none, and one open flag per row in row order.
// Hidden rows are included, so a flag's position is the channel number whatever the style.
void LumiMaterialPanel::saveUIState(LumiMaterialPanelUIState& state) const {
    SceneMember* material = editorSwatch_ != nullptr ? editorSwatch_->member() : nullptr;
    state.currentMaterial = material != nullptr ? material->name() : "";
    state.channelOpen.clear();
    for (const auto& r : rows_)
        state.channelOpen.push_back(r->isOpen());
}

// Finds the saved material by name in the current scene. When the name is empty or not found the
// swatch stays null and the editor gets a new material. The open states come after editSwatch,
// because loading a material also sets the look of its rows.
void LumiMaterialPanel::applyUIState(const LumiMaterialPanelUIState& state) {
    SceneX* scene = currentProgramScene();
    LumiMaterialManager* materials = styleManagers().materials;
    LumiStyle* swatch = nullptr;
    if (scene != nullptr && materials != nullptr && !state.currentMaterial.empty()) {
        if (SceneMember* material = scene->findMaterial(state.currentMaterial.c_str())) {
            // Uses the record the manager already has for this material and adds an editor swatch
            // only when there is none, which avoids a second record for one material.
            swatch = materials->findStyleForMaterial(material);
            if (swatch == nullptr) swatch = materials->addEditorSwatch(material);
        }
    }
    editSwatch(swatch);
    // The reader keeps the list within the rows; a record built by hand is held to them too.
    const size_t count = std::min(state.channelOpen.size(), rows_.size());
    for (size_t i = 0; i < count; ++i) {
        if (state.channelOpen[i])
            rows_[i]->showOpen(true);
        else
            rows_[i]->showClosed(true);
    }
    vlEvent none;
    // Opening and closing rows changes their heights after editSwatch laid them out, so they are
    // placed again.
    onSize(none);
}

void LumiMaterialPanel::run(PanelStep step, int) {
    switch (step) {
        case PanelStep::refresh:
            refreshSwatchPreview();
            break;
        case PanelStep::reloadEdited: {
            // After undo and redo, a library load or a repair: the editor swatch may be another
            // record now, or its material another copy.
            LumiMaterialManager* materials = styleManagers().materials;
            // The manager's pointer wins over the panel's own, which may be out of date at this
            // point; the panel's serves only when there is no manager.
            LumiStyle* edited = materials != nullptr ? materials->editorRecord : editorSwatch_;
            editSwatch(edited);
            swatchEdited();
            break;
        }
        case PanelStep::dropEdited:
            dropEditorSwatch();
            break;
        default:
            break;
    }
}

vlPanelChild* makeMaterialPanel(const vlRect& bounds, vlWindow* parent) {
    return new LumiMaterialPanel(bounds, parent);
}

std::unique_ptr<vlUIState> makeMaterialPanelUIState() {
    return LumiMaterialPanelUIState::create();
}

namespace lumi_material_panel {

// Shared guard for the panel hooks, which receive base types. The action runs only if the panel is
// a LumiMaterialPanel and the state, when given, is of the matching class; otherwise a line naming
// the hook goes to stderr and nothing changes. A null state is accepted and reaches the action as
// a null record.
template <typename Action>
void withPanel(vlPanelChild& panel, vlUIState* state, const char* hook, Action action) {
    auto* editor = dynamic_cast<LumiMaterialPanel*>(&panel);
    auto* record = state != nullptr ? dynamic_cast<LumiMaterialPanelUIState*>(state) : nullptr;
    if (editor == nullptr || (state != nullptr && record == nullptr)) {
        std::fprintf(stderr, "%s: not the Material Editor or its record\n", hook);
        return;
    }
    action(*editor, record);
}

}  // namespace lumi_material_panel

void saveMaterialPanelUIState(vlPanelChild& panel, vlUIState& state) {
    lumi_material_panel::withPanel(
        panel, &state, "saveMaterialPanelUIState",
        [](LumiMaterialPanel& p, LumiMaterialPanelUIState* s) { p.saveUIState(*s); });
}

void applyMaterialPanelUIState(vlPanelChild& panel, vlUIState& state) {
    lumi_material_panel::withPanel(
        panel, &state, "applyMaterialPanelUIState",
        [](LumiMaterialPanel& p, LumiMaterialPanelUIState* s) { p.applyUIState(*s); });
}

// Passes no state, so the action receives a null record and must not use it.
void refreshMaterialPanel(vlPanelChild& panel) {
    lumi_material_panel::withPanel(
        panel, nullptr, "refreshMaterialPanel",
        [](LumiMaterialPanel& p, LumiMaterialPanelUIState*) { p.refreshFromScene(); });
}
