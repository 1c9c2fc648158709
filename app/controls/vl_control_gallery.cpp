/*
 * Builds one sample of each listed control in a temporary window, puts it into a normal, hot,
 * pressed or disabled look and copies the result into a surface. controlGalleryEntries() supplies
 * the samples, drawControlLook() makes one picture, and drawControlGallery() sets these pictures
 * out as a sheet with a row for each entry and a column for each look. Looks are produced by
 * calling the controls' own mouse handlers, with no real pointer involved. Input state, the popup
 * menu hook and the time ruler's scrub flag outlive a single picture, so drawControlLook() resets
 * them around its work. picturesAgree() compares two such pictures within a tolerance.
 */
#include "app/controls/vl_control_gallery.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "app/controls/gallery_tool_shelf.h"
#include "app/controls/lumi_material_channel_gallery.h"
#include "app/controls/lumi_swatch_control.h"
#include "app/controls/lumi_tool_shelf.h"
#include "app/controls/vl_background_chooser.h"
#include "app/controls/vl_picture_chooser.h"
#include "app/controls/vl_picture_slider.h"
#include "app/controls/vl_transform.h"
#include "materials/images/image_thumbnail.h"
#include "platform/window/native_window.h"
#include "project/libraries/lumi_style.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_cap_ed.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_color_control.h"
#include "toolkit/controls/vl_color_opacity_picker.h"
#include "toolkit/controls/vl_direction.h"
#include "toolkit/controls/vl_direction_knob.h"
#include "toolkit/controls/vl_divider.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_menu_slider.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_picture_frame.h"
#include "toolkit/controls/vl_popup_menu.h"
#include "toolkit/controls/vl_rotation.h"
#include "toolkit/controls/vl_scale.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/controls/vl_tabs.h"
#include "toolkit/controls/vl_text_list.h"
#include "toolkit/controls/vl_timeline.h"
#include "toolkit/controls/vl_twirly_pane.h"
#include "toolkit/controls/vl_width_marker.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"

namespace {

// Pixels left free on each side of a control. The host is larger by twice this, and pointer
// positions given relative to the control have this added to become host positions.
constexpr int kMargin = 4;

using Made = std::unique_ptr<vlControl>;

// Fills a menu that the caller owns and returns the same pointer, so the call can stand inside an
// expression.
vlMenu* fontMenu(vlMenu* m) {
    m->addItem("Arial", 1);
    m->addItem("Courier", 2);
    m->addSeparator();
    m->addItem("Preset:Gold", 3);
    m->selectIndex(3);
    return m;
}

// A window that holds one control while it is drawn.
class GalleryHost : public vlWindow {
  public:
    GalleryHost(int width, int height)
        : vlWindow(vlRect(0, 0, width, height), nullptr, "gallery", true, false, false, false,
                   false, false, false) {
        // Set before create(), while the window does not exist yet.
        setCenterOnCreate(false);
        create();
        setBackgroundColor(defaultWindowColor(), false);
    }
    // Commands sent by the sample control end here; there is nothing behind the gallery to act on
    // them.
    bool onCommand(vlEvent&) override { return true; }
};

// Copies a window's pixels and those of its child windows into the canvas.
void compose(vlWindow* w, plat::Canvas& canvas, int x, int y) {
    // x and y are where w's corner lies in the canvas. A hidden window is left out together with
    // everything below it.
    if (w->isHidden()) return;
    if (w->handle()) {
        // A window without a surface, or with an empty one, contributes no pixels, but its
        // children are still visited below.
        if (plat::Surface* s = plat::windowSurface(w->handle()); s && !s->empty())
            canvas.copyFrom(*s, 0, 0, x, y, s->width(), s->height());
    }
    // Children are copied after their parent and so cover it; a later sibling covers an earlier
    // one. Their bounds count from the parent's corner, so the offsets add up: a part at 30, 0
    // inside a control at 4, 4 lands at 34, 4.
    for (vlWindow* child : w->children()) {
        vlRect b;
        child->bounds(&b);
        compose(child, canvas, x + b.left(), y + b.top());
    }
}

// Redraws the host and its children, then replaces whatever out held with a picture of the host's
// size. It can be called repeatedly on the same surface; the last call wins.
void capture(GalleryHost& host, plat::Surface* out) {
    host.markTreeForRedraw();
    host.redrawTree(true);
    vlRect r;
    host.bounds(&r);
    // Resized before the canvas is made on it and before anything is copied in.
    out->resize(r.width(), r.height());
    plat::Canvas canvas(out);
    // A fixed grey goes underneath, so pixels that no window covers are the same in every run.
    canvas.fillRect(0, 0, r.width(), r.height(), {140, 140, 140});
    compose(&host, canvas, 0, 0);
}

// A swatch cell that owns the record it shows: a ball drawn by hand, not rendered, so that the
// cell's pictures follow the cell alone.
class GallerySwatch : public LumiSwatchControl {
  public:
    GallerySwatch(vlWindow* parent, const vlRect& r, bool withRecord, int selection)
        : LumiSwatchControl(parent, r, 1, LumiSwatchControl::kMaterial, true, false, true, true) {
        // An empty cell gets no record at all; record_ stays null and the destructor's setRecord()
        // has nothing to detach.
        if (!withRecord) return;
        record_ = std::make_unique<LumiStyle>(nullptr);
        // The picture is 10 pixels smaller than the cell each way: a 60 by 60 cell gets a 50 by 50
        // ball picture.
        record_->setThumbnail(ballPicture(r.width() - 10, r.height() - 10));
        // The selection is put on the record before the cell receives it. With kNotSelected
        // neither line applies and the record stays as built.
        if (selection == LumiStyle::kPrimary) record_->select();
        if (selection == LumiStyle::kAdditional) record_->selectInAddition();
        setRecord(record_.get(), false);
    }
    // Detaches the record while it still exists. record_ is destroyed before the base class part
    // of the cell, which would otherwise be left with a pointer to a deleted record.
    ~GallerySwatch() override { setRecord(nullptr, false); }

  private:
    // Computes the ball pixel by pixel from its distance to the centre, with no renderer, scene or
    // file involved; equal sizes give equal pictures.
    static std::unique_ptr<ImageThumbnail> ballPicture(int w, int h) {
        auto t = std::make_unique<ImageThumbnail>(w, h);
        if (!t->hasPixels()) return t;
        // The ball's radius is 0.4 of the shorter side, 20 pixels in a 50 by 50 picture, which
        // leaves a border of backdrop around it.
        const double r = std::min(w, h) * 0.4;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Measured from the pixel's centre, hence the 0.5, and in units of the radius, so
                // a squared distance of up to 1 means the pixel is on the ball.
                const double dx = (x + 0.5 - w / 2.0) / r, dy = (y + 0.5 - h / 2.0) / r;
                const double d2 = dx * dx + dy * dy;
                // A gold ball lit from the upper left on a dark grey backdrop.
                double shade = 0.0;
                // The root is the height of the sphere at this point; the second term brightens
                // where dx + dy is negative. At the centre the shade is 0.35 + 0.65 = 1. At dx =
                // dy = -0.5 it is about 0.96, at dx = dy = 0.5 about 0.66. The clamp keeps the
                // products below within a byte.
                if (d2 <= 1.0)
                    shade = std::clamp(0.35 + 0.65 * (std::sqrt(1.0 - d2) - 0.45 * (dx + dy) * 0.5),
                                       0.0, 1.0);
                // Four bytes a pixel, rows following each other without padding. The cast makes
                // the offset a size_t calculation, not an int one.
                uint8_t* p = t->pixels() + (static_cast<size_t>(y) * w + x) * 4;
                p[0] = static_cast<uint8_t>(d2 <= 1.0 ? 235 * shade : 70);
                p[1] = static_cast<uint8_t>(d2 <= 1.0 ? 180 * shade : 70);
                p[2] = static_cast<uint8_t>(d2 <= 1.0 ? 60 * shade : 76);
                // Fully opaque, backdrop included.
                p[3] = 255;
            }
        }
        return t;
    }

    std::unique_ptr<LumiStyle> record_;
};

Made swatchCell(vlWindow* p, const vlRect& r, bool withRecord, int selection) {
    return std::make_unique<GallerySwatch>(p, r, withRecord, selection);
}

}  // namespace

// Gives the column headings of the sheet. The returned strings are literals, so callers may keep
// the pointers.
const char* controlLookName(vlControlLook look) {
    switch (look) {
        case vlControlLook::kNormal:
            return "normal";
        case vlControlLook::kHot:
            return "hot";
        case vlControlLook::kPressed:
            return "pressed";
        case vlControlLook::kDisabled:
            return "disabled";
    }
    // Reached only by a value that is none of the enumerators, which a cast from int can produce.
    return "normal";
}

// The table is built on the first call and shared afterwards; callers get a reference to it. An
// entry holds a name, the control's width and height, a function that builds it in a given parent
// and rectangle, and for some entries a pointer position relative to the control's corner. Makers
// must place the control in the rectangle they are given, which already includes the margin.
const std::vector<vlGalleryEntry>& controlGalleryEntries() {
    // One line a control.
    static const std::vector<vlGalleryEntry> entries = {
        {"button", 62, 16,
         [](vlWindow* p, const vlRect& r) -> Made {
             return std::make_unique<vlButton>(r, p, "Apply", 1, false, nullptr);
         }},
        {"caption", 90, 15,
         [](vlWindow* p, const vlRect& r) -> Made {
             return std::make_unique<vlCaption>(r, p, "Bevel depth", 0, 5, nullptr, false, 0, 0,
                                                nullptr, 0);
         }},
        {"checkbox", 90, 16,
         [](vlWindow* p, const vlRect& r) -> Made {
             return std::make_unique<vlCheckbox>(r, p, "Shadows", 1, true, false, nullptr, false);
         }},
        {"edit-field", 60, 16,
         [](vlWindow* p, const vlRect& r) -> Made {
             auto f = std::make_unique<vlEditField>(r, p, 1, true, false, false, false, false,
                                                    false, false, false, false);
             f->setText("12.5");
             return f;
         }},
        {"slider", 142, 28,
         [](vlWindow* p, const vlRect& r) -> Made {
             return std::make_unique<vlSlider>("Depth", r, p, 1, 0.0, 100.0, 40.0, 0, 1, true,
                                               false, 0.0, false, false, 0, false, false);
         }},
        {"scrollbar", 120, 16,
         [](vlWindow* p, const vlRect& r) -> Made {
             // This entry puts the pointer at 112, 8, near the right end of the 120 pixel wide
             // bar, so the hot and pressed looks concern that end and not the middle.
             auto s = std::make_unique<vlScrollbar>(r, p, 1, false, 0, 100, 30);
             s->setPageStep(20);
             return s;
         },
         112, 8},
        {"picture-button", 24, 20,
         [](vlWindow* p, const vlRect& r) -> Made {
             auto b = std::make_unique<vlPictureButton>(r, p, 1, 0, 0, 0, 0, 0);
             b->setPicture1(1073);
             b->setPicture4(20636);
             b->setPicture5(1075);
             b->setPicture6(20637);
             return b;
         }},
        {"spin-arrows", 14, 17,
         [](vlWindow* p, const vlRect& r) -> Made {
             // With the pictures every number field's arrows have.
             auto arrows = std::make_unique<vlScrollButton>(r, p, 1, nullptr, 1, -1, 10, -10);
             arrows->setPicture1(1087);
             arrows->setUpperPicture(1088);
             arrows->setLowerPicture(1089);
             arrows->setPicture6(20635);
             return arrows;
         }},
        {"dropper", 16, 16,
         [](vlWindow* p, const vlRect& r) -> Made {
             return std::make_unique<vlDropper>(r, p, 1, vlDropper::Target{});
         }},
        {"menu", 110, 16,
         [](vlWindow* p, const vlRect& r) -> Made {
             // fontMenu() returns the new menu itself, and Made takes ownership of it.
             return Made(fontMenu(new vlMenu(r, p, 1, false, false, false, nullptr, false)));
         }},
        {"menu-slider", 120, 31,
         [](vlWindow* p, const vlRect& r) -> Made {
             auto m = std::make_unique<vlMenuSlider>(r, p, 1, 0, 100, 30, true, true);
             // Here the menu belongs to the slider; the pointer fontMenu() returns is dropped on
             // purpose.
             fontMenu(m->menu());
             m->setValue(70, false);
             return m;
         }},
        {"text-list", 160, 90,
         [](vlWindow* p, const vlRect& r) -> Made {
             return std::make_unique<vlTextList>(
                 r, p, 1,
                 std::vector<std::string>{"Vertices: 1024", "Faces: 2040",
                                          "Materials: 3 (face, bevel, side)", "Bevel: round",
                                          "Depth: 12.5"});
         }},
        {"divider", 100, 2,
         [](vlWindow* p, const vlRect& r) -> Made {
             // Channels run to 65535, so 26214 is 0.4 of full: a medium dark grey.
             return std::make_unique<vlDivider>(
                 r, p, vlColor(26214, 26214, 26214, vlColor::kModelRGB), true);
         }},
        {"width-marker", 100, 12,
         [](vlWindow* p, const vlRect& r) -> Made {
             return std::make_unique<vlWidthMarker>(r, p, 1, 0, 100, 40);
         }},
        {"pane", 170, 70,
         [](vlWindow* p, const vlRect& r) -> Made {
             // The pane's parts are placed in its own coordinates and have to fit its 170 by 70:
             // the last row starts at y 32. They get ids 2 and 3, apart from the pane's own 1.
             auto pane = std::make_unique<vlTwirlyPane>(r, p, 1, "Bevel", true, false, 0);
             pane->addLabel(5, 5, "Depth");
             pane->addEditField(50, 5, 2, "12.5", 0);
             pane->addHorizontalDivider(5, 26, 150);
             pane->addCheckbox(5, 32, 3, "Round corners", true);
             pane->show();
             return pane;
         }},
        {"picture-chooser", 64, 48,
         [](vlWindow* p, const vlRect& r) -> Made {
             auto c = std::make_unique<vlPictureChooser>(r, p, 1, true, "Image: ");
             // An internal image, so that the chooser shows a picture rather than its
             // placeholder.
             const std::string marble = "|Marble";
             c->loadImage(&marble, nullptr);
             return c;
         }},
        {"picture-frame", 40, 30,
         [](vlWindow* p, const vlRect& r) -> Made {
             auto f = std::make_unique<vlPictureFrame>(r, p, 1);
             const vlPicture marble(358);
             f->setPicture(&marble);
             f->setBorderWidth(2);
             return f;
         }},
        {"picture-slider", 34, 27,
         [](vlWindow* p, const vlRect& r) -> Made {
             // The pencil tool's slider: its picture under the knob, sunk while pressed.
             auto s = std::make_unique<vlPictureSlider>(r, p, 1, 1, 100, 50, false);
             s->setPicture1(1612);
             s->setPicture2(1613);
             s->setPicture5(1613);
             return s;
         }},
        {"tabs", 100, 16,
         [](vlWindow* p, const vlRect& r) -> Made {
             auto t = std::make_unique<vlTabs>(r, p, 1);
             // Two tabs of 50 fill the entry's width of 100 exactly; another tab needs a wider
             // entry.
             t->addTab(22030, 50);
             t->addTab(22031, 50);
             t->setSelectedTab(0);
             return t;
         }},
        {"time-ruler", 312, 30,
         [](vlWindow* p, const vlRect& r) -> Made {
             return std::make_unique<vlTimeline>("", r, p, 1, 45, 0, 300, 15, 240, 0, 150, false,
                                                 30.0, true);
         }},
        {"color-swatch", 30, 22,
         [](vlWindow* p, const vlRect& r) -> Made {
             // The channels are 0.8, 0.4 and 0.2 of 65535, an orange. The colour picker below
             // starts from the same colour.
             return std::make_unique<vlColorControl>(
                 r, p, "", 1, vlColor(52428, 26214, 13107, vlColor::kModelRGB));
         }},
        {"fill", 40, 12,
         [](vlWindow* p, const vlRect& r) -> Made {
             return std::make_unique<vlFill>(r, p, vlColor(13107, 26214, 52428, vlColor::kModelRGB),
                                             false);
         }},
        {"color-picker", 300, 170,
         [](vlWindow* p, const vlRect& r) -> Made {
             vlRect bounds = r;
             auto c = std::make_unique<vlColorOpacityPicker>(bounds, p, 1, 2);
             c->setFromColor(vlColor(52428, 26214, 13107, vlColor::kModelRGB), true, true);
             return c;
         }},
        {"cap-ed", 120, 17,
         [](vlWindow* p, const vlRect& r) -> Made {
             // The field's corner is given: the caption goes left of it, the arrows right.
             return std::make_unique<vlCapEd>(p, 1, "Depth", false, r.left() + 50, r.top(), 50,
                                              12.5, 1, 10, 48, true);
         },
         106, 4},
        {"direction", 100, 100,
         [](vlWindow* p, const vlRect& r) -> Made {
             return std::make_unique<vlDirection>("", r, p, 1, 30, 45, true);
         }},
        {"direction-knob", 135, 40,
         [](vlWindow* p, const vlRect& r) -> Made {
             return std::make_unique<vlDirectionKnob>("Angle", r, p, 1, 30, 0, false, true, false);
         }},
        {"rotation", 140, 160,
         [](vlWindow* p, const vlRect& r) -> Made {
             return std::make_unique<vlRotation>("Rotate", r, p, 1, 20, 30, 0, 40, true);
         }},
        {"scale", 120, 100,
         [](vlWindow* p, const vlRect& r) -> Made {
             return std::make_unique<vlScale>("Scale", r, p, 1, 1, 1.5, 1, true);
         }},
        {"transform", 260, 105,
         [](vlWindow* p, const vlRect& r) -> Made {
             return std::make_unique<vlTransform>(r, p, 1, false, false);
         }},
        {"background-chooser", 82, 27,
         [](vlWindow* p, const vlRect& r) -> Made {
             auto c = std::make_unique<vlBackgroundChooser>(r, p, 1, true);
             // These fractions become 13107, 26214 and 52428 in the swatch, the same blue that the
             // fill entry is given directly.
             c->setColor(0.2f, 0.4f, 0.8f);
             const std::string marble = "|Marble";
             // Only a name is passed, as for the picture chooser above; the leading bar marks an
             // internal image.
             c->setImageFile(&marble, nullptr);
             c->setImageOpacity(0.6f);
             return c;
         }},
        {"swatch-empty", 60, 60,
         [](vlWindow* p, const vlRect& r) -> Made { return swatchCell(p, r, false, 0); }},
        {"swatch-material", 60, 60,
         [](vlWindow* p, const vlRect& r) -> Made {
             // This cell and the two after it show the same ball and differ in the record's
             // selection alone, so a difference between their pictures comes from the selection
             // marking.
             return swatchCell(p, r, true, LumiStyle::kNotSelected);
         }},
        {"swatch-primary", 60, 60,
         [](vlWindow* p, const vlRect& r) -> Made {
             return swatchCell(p, r, true, LumiStyle::kPrimary);
         }},
        {"swatch-secondary", 60, 60,
         [](vlWindow* p, const vlRect& r) -> Made {
             return swatchCell(p, r, true, LumiStyle::kAdditional);
         }},
        // The Material Editor's rows, the pointer on the channel's box.
        {"channel-color", 340, 126,
         [](vlWindow* p, const vlRect& r) -> Made {
             return makeGalleryChannelRow(GalleryChannelKind::color, p, r);
         },
         60, 8},
        {"channel-highlight", 340, 137,
         [](vlWindow* p, const vlRect& r) -> Made {
             // The entry is called highlight while the channel kind is specular; the name is what
             // the sheet prints.
             return makeGalleryChannelRow(GalleryChannelKind::specular, p, r);
         },
         60, 8},
        {"channel-bump", 340, 126,
         [](vlWindow* p, const vlRect& r) -> Made {
             return makeGalleryChannelRow(GalleryChannelKind::bump, p, r);
         },
         60, 8},
        {"channel-slider-menu", 340, 56,
         [](vlWindow* p, const vlRect& r) -> Made {
             return makeGalleryChannelRow(GalleryChannelKind::sliderMenu, p, r);
         },
         60, 8},
        {"channel-transparency", 340, 183,
         [](vlWindow* p, const vlRect& r) -> Made {
             return makeGalleryChannelRow(GalleryChannelKind::transparency, p, r);
         },
         60, 8},
        {"channel-reflectivity", 340, 210,
         [](vlWindow* p, const vlRect& r) -> Made {
             return makeGalleryChannelRow(GalleryChannelKind::reflectivity, p, r);
         },
         60, 8},
        // The 3D Preview's shelf in each of its modes (the pointer on Dolly), and the Object
        // Drawing shelf with the pen's sub-tools (the pointer on the pencil).
        {"tool-shelf-camera", 556, 32,
         [](vlWindow* p, const vlRect& r) {
             // The three preview entries share their row of tools, size and pointer position, and
             // differ only in the two numbers before the last argument.
             return gallery_tool_shelf::make(p, r, false, gallery_tool_shelf::kPreviewRow, 0, 4,
                                             -1);
         },
         171, 18},
        {"tool-shelf-object", 556, 32,
         [](vlWindow* p, const vlRect& r) {
             return gallery_tool_shelf::make(p, r, false, gallery_tool_shelf::kPreviewRow, 1, 11,
                                             -1);
         },
         171, 18},
        {"tool-shelf-light", 556, 32,
         [](vlWindow* p, const vlRect& r) {
             return gallery_tool_shelf::make(p, r, false, gallery_tool_shelf::kPreviewRow, 3, 9,
                                             -1);
         },
         171, 18},
        {"tool-shelf-drawing", 586, 68,
         [](vlWindow* p, const vlRect& r) {
             // Unlike the preview entries, this one spells out its own row of tools and has a
             // height of 68 in place of 32.
             return gallery_tool_shelf::make(
                 p, r, true, {13, 14, 15, 16, 17, 18, -1, 7, 8, 9, -1, 20, -1, 25, -1, 29, 36}, 0,
                 14, 49);
         },
         41, 18},
    };
    return entries;
}

// Draws one control in one look. False means that out is null, the entry has no maker, the maker
// returned nothing, or the surface ended up empty. The control and its window are made anew for
// each call, so looks do not influence each other.
bool drawControlLook(const vlGalleryEntry& entry, vlControlLook look, plat::Surface* out) {
    if (!out || !entry.make) return false;
    // Clears what an earlier picture left in the input state before the new windows are made.
    plat::resetInputState();
    GalleryHost host(entry.width + 2 * kMargin, entry.height + 2 * kMargin);
    // Declared after host, so it is destroyed first, while its parent window still exists.
    Made control =
        entry.make(&host, vlRect(kMargin, kMargin, kMargin + entry.width, kMargin + entry.height));
    if (!control) return false;
    // The part under the pointer takes it (a menu slider's menu, a cap-ed's arrows).
    const int cx = entry.pointerX >= 0 ? entry.pointerX : entry.width / 2;
    // A negative position means the middle of the control. The cap-ed entry gives 106, 4 instead:
    // its field covers x 50 to 100, so this point is on the arrows to the right.
    const int cy = entry.pointerY >= 0 ? entry.pointerY : entry.height / 2;
    // Searched from the host: a control may keep its parts beside it in the parent (a cap-ed).
    vlWindow* target = deepestChildAt(&host, kMargin + cx, kMargin + cy);
    // The search can end at the host itself, which is no vlControl, or find nothing. The cast
    // gives null in both cases and the control as a whole takes the event.
    auto* part = dynamic_cast<vlControl*>(target);
    if (!part) part = control.get();
    vlPoint at(kMargin + cx, kMargin + cy);
    // Handlers expect the point in the part's own coordinates. For the 62 by 16 button the middle
    // is 31, 8, which is 35, 12 in the host and 31, 8 again once mapped.
    host.mapPointTo(&at, part);
    vlEvent e(part, 0, 0, 0);
    e.point = at;
    // Set by the popup hook once it has taken the picture, so that the common capture below leaves
    // it alone.
    bool captured = false;
    switch (look) {
        case vlControlLook::kNormal:
            break;
        case vlControlLook::kHot:
            // The handler is called directly; the real pointer is neither read nor moved.
            part->onMouseMove(e);
            break;
        case vlControlLook::kPressed:
            // A menu shows pressed while its popup is open: it is drawn from inside the popup.
            setPopupMenuHook([&](vlPopupMenuTracker& t) {
                // Runs while onMouseDown() below has not returned yet, so the menu is still in its
                // pressed state.
                capture(host, out);
                captured = true;
                // Posted, not sent, so that the popup handles it after this hook returns. It
                // closes the menu and lets onMouseDown() come back; without it the popup would
                // wait for a user.
                plat::postMessage(t.panelWindow(0), plat::msg::kKeyDown, plat::key::kEscape, 1);
            });
            part->onMouseDown(e);
            // The hook refers to host, out and captured, which are locals of this call, so it must
            // not stay installed after it.
            setPopupMenuHook(nullptr);
            break;
        case vlControlLook::kDisabled:
            // Drawn once enabled first: a control that paints nothing while disabled keeps the
            // face it had, as it does on screen.
            capture(host, out);
            control->disable();
            // The part under the pointer may be a separate window, even a sibling of the control
            // as with a cap-ed, so it is disabled on its own account too.
            if (part != control.get()) part->disable();
            break;
    }
    // After a popup the menu is closed again by now, and a second capture would replace the
    // pressed picture with that.
    if (!captured) capture(host, out);
    // A press may have captured the mouse, and no button release follows it here.
    part->releaseMouse();
    // A press the gallery never releases leaves no scrub behind for the next picture.
    setTimeRulerScrubbing(false);
    return !out->empty();
}

// Measures all entries first, sizes the sheet once, then fills it row by row. A look that cannot
// be drawn does not stop the rest.
bool drawControlGallery(plat::Surface* out) {
    const auto& entries = controlGalleryEntries();
    int nameWidth = 100, cellWidth = 0;
    for (const vlGalleryEntry& e : entries)
        cellWidth = std::max(cellWidth, e.width + 2 * kMargin);
    // The columns are all as wide as the widest entry needs. With the drawing shelf at 586 that is
    // 586 + 8 for the margins + 12 for the gap, 606 pixels.
    cellWidth += 12;
    const int headerHeight = 20;
    int height = headerHeight;
    // Must stay the same sum as rowHeight below, or the last rows run past the sheet. The 16 pixel
    // high button takes 16 + 8 + 8 = 32.
    for (const vlGalleryEntry& e : entries)
        height += e.height + 2 * kMargin + 8;
    out->resize(nameWidth + kControlLookCount * cellWidth, height + 4);
    // Without pixels there is nothing to draw on, and no control is built.
    if (out->empty()) return false;
    plat::Canvas canvas(out);
    canvas.fillRect(0, 0, out->width(), out->height(), {200, 200, 200});
    // Text goes through this device and pictures through the canvas, both into the same surface.
    vlDevice device(&canvas);
    vlFont font(0);
    font.select(&device);
    vlBrush ink(0, 0, 0);
    ink.select(&device);
    for (int k = 0; k < kControlLookCount; ++k) {
        // The first column starts right of the names; with cells of 606 the third starts at 100 +
        // 2 * 606 = 1312.
        const int x = nameWidth + k * cellWidth;
        device.drawTextInRect(controlLookName(static_cast<vlControlLook>(k)),
                              vlRect(x, 4, x + cellWidth, headerHeight), 0, false);
    }
    int y = headerHeight;
    bool ok = true;
    for (const vlGalleryEntry& e : entries) {
        const int rowHeight = e.height + 2 * kMargin + 8;
        // The name starts 4 pixels down, level with the control, whose picture begins with a
        // margin of the same size.
        device.drawTextInRect(e.name, vlRect(6, y + 4, nameWidth, y + rowHeight), 0, false);
        for (int k = 0; k < kControlLookCount; ++k) {
            // The size is only a start: capture() resizes the surface to that entry's host.
            plat::Surface look(1, 1);
            if (!drawControlLook(e, static_cast<vlControlLook>(k), &look)) {
                // The failed look leaves its cell in the background grey; the caller learns of it
                // from the result.
                ok = false;
                continue;
            }
            canvas.copyFrom(look, 0, 0, nameWidth + k * cellWidth, y, look.width(), look.height());
        }
        y += rowHeight;
    }
    // Undone in reverse order of selection, while the device still exists.
    ink.deselect();
    font.deselect();
    return ok;
}

// Counts the pixels that differ and accepts a limited share of them. The share is of the whole
// picture: for 70 by 24, 1680 pixels, a share of 0.01 allows 16.8, so 16 differing pixels pass and
// 17 do not.
bool picturesAgree(const plat::Surface& a, const plat::Surface& b, int channelTolerance,
                   double maxOffShare, int* offPixels) {
    // Set before the size check, so a caller also gets 0 when the sizes differ. Only the return
    // value tells that case from a perfect match.
    if (offPixels) *offPixels = 0;
    if (a.width() != b.width() || a.height() != b.height()) return false;
    int off = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const plat::Rgb p = a.pixel(x, y), q = b.pixel(x, y);
            // One channel beyond the tolerance is enough, and the pixel counts once however many
            // channels are. A difference equal to the tolerance still passes.
            if (std::abs(p.r - q.r) > channelTolerance || std::abs(p.g - q.g) > channelTolerance ||
                std::abs(p.b - q.b) > channelTolerance)
                ++off;
        }
    }
    if (offPixels) *offPixels = off;
    // Two empty pictures of equal size agree, since 0 is not more than 0.
    return off <= maxOffShare * a.width() * a.height();
}
