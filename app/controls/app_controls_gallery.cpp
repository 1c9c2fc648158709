/*
 * Builds one picture of the application's controls, grouped in titled sections. Each section
 * function only describes its controls: a caption, a size and a callback that makes the control
 * later, when drawControlLook is given the entry. drawAppControlsGallery measures all sections to
 * size the surface, then walks them again to draw titles, captions and looks, so the measuring
 * helpers and the drawing loop must use the same spacing. The section list is built once and kept.
 * Two host controls in this code, the swatch bin and the sample text editor, own the scenes and
 * records their child controls show.
 */
#include "app/controls/app_controls_gallery.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "app/controls/gallery_tool_shelf.h"
#include "app/controls/lumi_material_channel_gallery.h"
#include "app/controls/lumi_swatch_control.h"
#include "app/controls/lumi_text_edit.h"
#include "app/controls/lumi_tool_shelf.h"
#include "core/folders.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/swatch_library_files.h"
#include "project/libraries/swatch_library_loaders.h"
#include "project/lumi_scene_manager.h"
#include "scene/scene_x.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"

namespace {

using Made = std::unique_ptr<vlControl>;

// These distances serve both the measuring functions and the drawing loop; a gap added to only one
// of them makes the picture too small or leaves it with empty space.
constexpr int kMargin = 4;
constexpr int kLeft = 10;
constexpr int kCaptionHeight = 16;
constexpr int kTitleHeight = 24;
constexpr int kColumnGap = 16;
constexpr int kRowGap = 8;

// A negative number makes a gap, any other a button. The rows stand at namespace scope so that
// their elements still exist when a callback reads them, long after its section was built.
constexpr std::initializer_list<int> kDrawingRow = {13, 14, 15, 16, 17, 18, -1, 7, 8,
                                                    9,  -1, 20, -1, 25, -1, 29, 36};
constexpr std::initializer_list<int> kListRow = {4, 6, 8, -1, 20, -1, 28, -1, 34};

// The material swatches the program is delivered with, in the bin's order: the factory folder
// beside the program.
std::string factoryMaterialFolder() {
    FilePath swatches;
    supportFilesFolder(swatches, kSwatchesFolder);
    return std::string(swatches.c_str()) + "/" + kMaterialSwatches.subFolder;
}

// The swatch the gallery shows as the primary selection, and one more selected in addition.
constexpr char kPrimarySwatch[] = "Gold";
// Both names are compared exactly with the names in the swatch list; one that is not found just
// leaves nothing selected. The caption in swatchBin spells them out again and has to be changed
// with them.
constexpr char kAdditionalSwatch[] = "Clear Glass";

// A bin of the bundled material swatches: cells in rows, each showing a record read from its
// factory file (thumbnail included, so nothing is rendered unless a file has none). The control
// owns the scenes the files were read into, the records and the cells.
class GalleryBin : public vlControl {
  public:
    static constexpr int kCell = 60;
    static constexpr int kColumns = 6;

    GalleryBin(vlWindow* parent, const vlRect& r) : vlControl(r, parent, "GalleryBin", 1) {
        create();
        // A file without a thumbnail has its ball rendered by the program's scene renderer: a
        // program without a project yet (a tool drawing the gallery) gets one for as long as
        // the bin lives.
        if (sceneManager() == nullptr) {
            // The manager is registered before the first file is read, and only when the program
            // has none, so an existing project's manager is left alone.
            ownManager_ = std::make_unique<LumiSceneManager>();
            ownManager_->setScene(new SceneX("Project"));
            setSceneManager(ownManager_.get());
        }
        const std::string folder = factoryMaterialFolder();
        int i = 0;
        for (const std::string& name : readSwatchNameListIn(folder, kMaterialSwatches)) {
            // The record is made on the scene, so the scene comes first; when a file is skipped,
            // the two locals go in the reverse order, record before scene.
            auto scene = std::make_unique<SceneX>();
            auto record = std::make_unique<LumiMaterialStyle>(scene.get());
            const std::string path =
                folder + "/" + swatchFileName(name, kMaterialSwatches.extension);
            // A zero result means the file was read. The material count is tested before
            // material(0) is used below, and a skipped file does not advance i, so the grid has no
            // hole.
            if (readSwatchFile(path, *record) != 0 || scene->materialCount() == 0) continue;
            record->setNameHandle(scene->material(0)->nameHandle(), nullptr);
            if (name == kPrimarySwatch) record->select();
            if (name == kAdditionalSwatch) record->selectInAddition();
            // Cells fill row by row: i = 7 gives column 1 of row 1, at x = 60 and y = 60.
            const int x = (i % kColumns) * kCell, y = (i / kColumns) * kCell;
            auto cell = std::make_unique<LumiSwatchControl>(
                this, vlRect(x, y, x + kCell, y + kCell), 100 + i, LumiSwatchControl::kMaterial,
                true, false, true, true);
            cell->setRecord(record.get(), false);
            // Moving the pointers leaves the objects where they are, so the record's scene and the
            // cell's record stay valid.
            scenes_.push_back(std::move(scene));
            records_.push_back(std::move(record));
            cells_.push_back(std::move(cell));
            ++i;
        }
    }
    ~GalleryBin() override {
        // Teardown runs against the order of building: cells let go of their records, then cells,
        // records and scenes are freed. The scene manager stays registered until all of them are
        // gone.
        for (auto& cell : cells_)
            cell->setRecord(nullptr, false);
        cells_.clear();
        records_.clear();
        scenes_.clear();
        // Only the bin's own manager is taken out of the global place, and only if it is still
        // there. The object itself is freed after this body, with the members.
        if (ownManager_ != nullptr && sceneManager() == ownManager_.get()) setSceneManager(nullptr);
    }
    GalleryBin(const GalleryBin&) = delete;
    GalleryBin& operator=(const GalleryBin&) = delete;

    static int heightFor(int count) {
        // Rounds up to whole rows and keeps at least one: 13 swatches give 18 / 6 = 3 rows, 180
        // pixels, and none still gives 60. It counts names, so a file that fails to load can leave
        // empty room at the end.
        return std::max(1, (count + kColumns - 1) / kColumns) * kCell;
    }

  private:
    std::unique_ptr<LumiSceneManager> ownManager_;
    std::vector<std::unique_ptr<SceneX>> scenes_;
    std::vector<std::unique_ptr<LumiStyle>> records_;
    std::vector<std::unique_ptr<LumiSwatchControl>> cells_;
};

// The text dialog's editor on a sample text of two sizes and two alignments.
class GalleryTextEditor : public vlControl {
  public:
    GalleryTextEditor(vlWindow* parent, const vlRect& r)
        : vlControl(r, parent, "GalleryTextEditor", 1), scene_(std::make_unique<SceneX>("Text")) {
        create();
        auto* source = new TextBlock(scene_.get(), "Sample");
        // Characters go into the block's editor text block where it has one, otherwise into the
        // block itself; the editor below is given the source block in both cases.
        TextBlock* target = source->editorTextBlock() ? source->editorTextBlock() : source;
        TextAttr title;
        title.Name = "DejaVu Sans";
        title.Size = 44;
        // The body starts as a copy of the title's attributes, so it keeps the font name and
        // changes only size and width.
        TextAttr body = title;
        body.Size = 22;
        body.WidthScale = 80;
        const auto add = [target](const char* text, const TextAttr& attr) {
            // Each character is added at the current end, so the calls to add must come in reading
            // order. The cast keeps a char above 127 from turning negative where char is signed.
            for (const char* c = text; *c != '\0'; ++c)
                target->insertChar(target->charCount(), static_cast<uint8_t>(*c), attr, false);
        };
        add("Facetforge\r", title);
        add("Bevelled 3D text, logos and light", body);
        // The editor is made after the text is complete, and takes the title's attributes as its
        // last argument.
        editor_ = std::make_unique<LumiTextEdit>(vlRect(0, 0, r.width(), r.height()), this, 2,
                                                 r.width(), source, title);
    }
    // The editor goes first, while this window and the scene holding its text are still there.
    ~GalleryTextEditor() override { editor_.reset(); }
    GalleryTextEditor(const GalleryTextEditor&) = delete;
    GalleryTextEditor& operator=(const GalleryTextEditor&) = delete;

  private:
    std::unique_ptr<SceneX> scene_;
    std::unique_ptr<LumiTextEdit> editor_;
};

// The callback is stored, not run: no control exists until the entry is drawn.
vlGalleryEntry entry(const char* name, int w, int h,
                     std::function<Made(vlWindow*, const vlRect&)> make) {
    vlGalleryEntry e;
    e.name = name;
    e.width = w;
    e.height = h;
    e.make = std::move(make);
    return e;
}

AppGallerySection previewShelves() {
    AppGallerySection s{"Tool shelf of the 3D Preview, in each mode", {}, {}, 1};
    const struct {
        const char* caption;
        int mode, tool;
    } modes[] = {{"Camera mode, Tumble", 0, 4},
                 {"Object mode, Scale", 1, 11},
                 {"Light mode, Tumble (the tools a light cannot use are greyed)", 3, 4}};
    // Captions and entries are added in pairs, because the drawing loop uses one index for both.
    for (const auto& m : modes) {
        s.captions.emplace_back(m.caption);
        // Plain copies for the lambda to capture by value: the table is local to this function and
        // gone when the callback runs.
        const int mode = m.mode, tool = m.tool;
        s.entries.push_back(entry("shelf", 556, 32, [mode, tool](vlWindow* p, const vlRect& r) {
            return gallery_tool_shelf::make(p, r, false, gallery_tool_shelf::kPreviewRow, mode,
                                            tool, -1);
        }));
    }
    return s;
}

AppGallerySection drawingShelves() {
    AppGallerySection s{
        "Tool shelf of the Object Drawing panel, each drawing tool with its sub-tools", {}, {}, 2};
    const struct {
        const char* caption;
        int tool, subTool;
    } tools[] = {{"Selection, Point Selection", 13, 44},
                 {"Pen, Auto-Curve Pen", 14, 49},
                 {"Pencil with its tightness slider", 15, -1},
                 {"Cornering, Point Rounding", 16, 53},
                 {"Shape, Star Shape", 17, 61},
                 {"Text", 18, -1}};
    for (const auto& t : tools) {
        s.captions.emplace_back(t.caption);
        const int tool = t.tool, subTool = t.subTool;
        // These shelves are made with sub-tools, and their entries are 68 high against 32 for the
        // other shelves. A sub-tool of -1 stands for a tool listed here without one.
        s.entries.push_back(entry("shelf", 586, 68, [tool, subTool](vlWindow* p, const vlRect& r) {
            return gallery_tool_shelf::make(p, r, true, kDrawingRow, 1, tool, subTool);
        }));
    }
    return s;
}

AppGallerySection listShelf() {
    AppGallerySection s{"Tool shelf of the Object List", {}, {}, 1};
    s.captions.emplace_back("Track chosen, the views menu and Auto-Fit");
    s.entries.push_back(entry("shelf", 300, 32, [](vlWindow* p, const vlRect& r) {
        return gallery_tool_shelf::make(p, r, false, kListRow, 0, 6, -1);
    }));
    return s;
}

AppGallerySection swatchBin() {
    AppGallerySection s{"The bundled material swatches in their bin", {}, {}, 1};
    // The count is taken when the section is built and fixes the bin's height, while the bin reads
    // the list again when it is made. With no names the section stays, one empty row high, and its
    // caption says so.
    const size_t count = readSwatchNameListIn(factoryMaterialFolder(), kMaterialSwatches).size();
    s.captions.emplace_back(count == 0
                                ? "No bundled swatches were found beside the program"
                                : "Gold the primary selection, Clear Glass an additional one");
    s.entries.push_back(entry(
        "bin", GalleryBin::kColumns * GalleryBin::kCell,
        GalleryBin::heightFor(static_cast<int>(count)),
        [](vlWindow* p, const vlRect& r) -> Made { return std::make_unique<GalleryBin>(p, r); }));
    return s;
}

AppGallerySection channelRows() {
    AppGallerySection s{"Material Editor channel rows, each kind", {}, {}, 2};
    const struct {
        const char* caption;
        GalleryChannelKind kind;
        int height;
    } rows[] = {{"Colour: a base colour and a layer", GalleryChannelKind::color, 126},
                {"Highlight: two sliders", GalleryChannelKind::specular, 137},
                {"Bump: one slider", GalleryChannelKind::bump, 126},
                {"A slider and a menu", GalleryChannelKind::sliderMenu, 56},
                {"Transparency", GalleryChannelKind::transparency, 183},
                {"Reflectivity", GalleryChannelKind::reflectivity, 210}};
    for (const auto& row : rows) {
        s.captions.emplace_back(row.caption);
        const GalleryChannelKind kind = row.kind;
        // Each kind brings its own height; side by side, the taller of two sets the row, so 126
        // beside 137 takes 137.
        s.entries.push_back(entry("channel", 340, row.height, [kind](vlWindow* p, const vlRect& r) {
            return makeGalleryChannelRow(kind, p, r);
        }));
    }
    return s;
}

AppGallerySection textEditor() {
    AppGallerySection s{"The text editor", {}, {}, 1};
    s.captions.emplace_back("A sample text in two sizes, the second line narrowed to 80%");
    s.entries.push_back(entry("text", 560, 130, [](vlWindow* p, const vlRect& r) -> Made {
        return std::make_unique<GalleryTextEditor>(p, r);
    }));
    return s;
}

int cellWidth(const vlGalleryEntry& e) {
    return e.width + 2 * kMargin;
}
int cellHeight(const vlGalleryEntry& e) {
    // A caption line above the control and a margin above and below: a shelf 32 high takes 16 + 32
    // + 8 = 56.
    return kCaptionHeight + e.height + 2 * kMargin;
}

// The height of a section: its title, then rows of entries side by side.
int sectionHeight(const AppGallerySection& s) {
    // Each row is as high as its tallest cell plus the gap. The three preview shelves give 24 + 3
    // * (56 + 8) = 216. The columns must be at least 1, or i would never advance.
    int height = kTitleHeight;
    for (size_t i = 0; i < s.entries.size(); i += s.columns) {
        int row = 0;
        for (size_t k = i; k < std::min(s.entries.size(), i + s.columns); ++k)
            row = std::max(row, cellHeight(s.entries[k]));
        height += row + kRowGap;
    }
    return height;
}

int sectionWidth(const AppGallerySection& s) {
    int widest = 0;
    for (const vlGalleryEntry& e : s.entries)
        widest = std::max(widest, cellWidth(e));
    // A section with fewer entries than columns is only as wide as its entries need. The drawing
    // shelves give 2 * 594 + 16 = 1204.
    const int columns = std::min<int>(s.columns, static_cast<int>(s.entries.size()));
    return columns * widest + (columns - 1) * kColumnGap;
}

}  // namespace

const std::vector<AppGallerySection>& appControlsGallerySections() {
    // Built on the first call and kept until the program ends, so callers may hold the reference;
    // swatch files added later do not change the bin's height.
    static const std::vector<AppGallerySection> sections = {
        previewShelves(), drawingShelves(), listShelf(), swatchBin(), channelRows(), textEditor()};
    return sections;
}

bool drawAppControlsGallery(plat::Surface* out) {
    if (out == nullptr) return false;
    const auto& sections = appControlsGallerySections();
    // The 4 here and the 4 added at the resize are the top and bottom margins; y below starts from
    // the same 4.
    int width = 0, height = 4;
    for (const AppGallerySection& s : sections) {
        width = std::max(width, sectionWidth(s));
        height += sectionHeight(s);
    }
    out->resize(width + 2 * kLeft, height + 4);
    // A surface that has no pixels after the resize ends the drawing before font and brush are
    // selected, so there is nothing to undo.
    if (out->empty()) return false;
    plat::Canvas canvas(out);
    canvas.fillRect(0, 0, out->width(), out->height(), {200, 200, 200});
    vlDevice device(&canvas);
    vlFont font(0);
    font.select(&device);
    vlBrush ink(0, 0, 0);
    ink.select(&device);
    bool ok = true;
    int y = 4;
    for (const AppGallerySection& s : sections) {
        device.drawTextInRect(s.title, vlRect(kLeft, y + 6, out->width(), y + kTitleHeight), 0,
                              false);
        canvas.fillRect(kLeft, y + kTitleHeight - 3, out->width() - 2 * kLeft, 1, {90, 90, 90});
        y += kTitleHeight;
        // All columns of a section share the width of its widest cell, the same figure
        // sectionWidth used, so captions line up down the rows.
        int widest = 0;
        for (const vlGalleryEntry& e : s.entries)
            widest = std::max(widest, cellWidth(e));
        for (size_t i = 0; i < s.entries.size(); i += s.columns) {
            int rowHeight = 0;
            for (size_t k = i; k < std::min(s.entries.size(), i + s.columns); ++k) {
                const vlGalleryEntry& e = s.entries[k];
                // k - i is the column: the second drawing shelf starts at 10 + 594 + 16 = 620.
                const int x = kLeft + static_cast<int>(k - i) * (widest + kColumnGap);
                device.drawTextInRect(s.captions[k].c_str(),
                                      vlRect(x + kMargin, y, x + widest, y + kCaptionHeight), 0,
                                      false);
                plat::Surface look(1, 1);
                if (drawControlLook(e, vlControlLook::kNormal, &look)) {
                    canvas.copyFrom(look, 0, 0, x, y + kCaptionHeight, look.width(), look.height());
                } else {
                    // A control that cannot be drawn leaves its place blank under its caption and
                    // makes the result false, but the rest is still drawn.
                    ok = false;
                }
                rowHeight = std::max(rowHeight, cellHeight(e));
            }
            // Moves on by what sectionHeight counted for this row; if the two differ, later
            // sections run off the surface.
            y += rowHeight + kRowGap;
        }
    }
    // Brush and font are released in the reverse order of their selection, while the device still
    // exists.
    ink.deselect();
    font.deselect();
    return ok;
}
