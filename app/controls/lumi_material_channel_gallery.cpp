/*
 * Builds sample channel rows for display. makeGalleryChannelRow() creates the row class for the
 * requested kind, fills its header through that class's own setters, adds a layer in all kinds but
 * one, and then hands the row over as a base pointer. The last step, open(), is common to all
 * kinds and comes after the layers, because it looks at the block count to decide whether the row
 * can be opened.
 */
#include "app/controls/lumi_material_channel_gallery.h"

#include "app/controls/lumi_material_channel_color.h"
#include "app/controls/lumi_material_channel_double_slider.h"
#include "app/controls/lumi_material_channel_reflectivity.h"
#include "app/controls/lumi_material_channel_single_slider.h"
#include "app/controls/lumi_material_channel_slider_menu.h"
#include "app/controls/lumi_material_channel_transparency.h"
#include "app/controls/lumi_shader_block.h"
#include "materials/noise/shader_noise_perlin.h"
#include "materials/shaders/shader_color.h"
#include "materials/shaders/shader_grid.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"

namespace lumi_material_channel_gallery_detail {

// One layer: a shader for the colour and, when asked, a colour as its alpha.
void addLayer(LumiMaterialChannel& row, Shader* rgb, float alphaGrey) {
    ShaderBlock layer;
    layer.setRgbShader(rgb);
    // A negative grey means no alpha shader at all, which differs from 0, where the layer gets a
    // black one.
    if (alphaGrey >= 0.0f) {
        auto* alpha = new ShaderColor();
        alpha->setColor(alphaGrey, alphaGrey, alphaGrey, 1.0f);
        layer.setAlphaShader(alpha);
    }
    row.addBlock(nullptr, -1);
    // The block just added is fetched as the last one, so this relies on addBlock() with -1
    // placing it at the end.
    LumiShaderBlock* b = row.blockAt(row.blockCount() - 1);
    // The row's own greyscale flag goes along, so the bump and transparency layers are refreshed
    // with true and the others with false.
    b->refresh(layer, row.greyscale());
}

void open(LumiMaterialChannel& row) {
    row.setChannelOn(true);
    row.renderChannelThumbnail(nullptr);
    // A row without layers, such as the slider and menu kind, gets no open height and no twirl,
    // but is still shown.
    if (row.blockCount() > 0) {
        row.setOpenHeight(row.openHeight());
        row.showTwirl(true);
    }
    row.show();
}

ShaderColor* colour(float r, float g, float b) {
    auto* s = new ShaderColor();
    s->setColor(r, g, b, 1.0f);
    return s;
}

}  // namespace lumi_material_channel_gallery_detail

std::unique_ptr<vlControl> makeGalleryChannelRow(GalleryChannelKind kind, vlWindow* parent,
                                                 const vlRect& bounds) {
    namespace d = lumi_material_channel_gallery_detail;
    // Starts out null and is dereferenced after the switch, so a new kind needs a case that fills
    // it.
    std::unique_ptr<LumiMaterialChannel> row;
    switch (kind) {
        // The typed pointer is kept until the header is filled, since the base class pointer could
        // not reach setters such as setBaseColor().
        case GalleryChannelKind::color: {
            auto c = std::make_unique<LumiMaterialChannelColor>(bounds, parent, 100, 45, false);
            c->setTitle("Color");
            c->setBaseColorOn(true);
            c->setBaseColor(0.9f, 0.75f, 0.2f);
            // The one sample layer with an alpha shader, a grey of 0.6; the other layers pass -1.
            d::addLayer(*c, new ShaderNoisePerlin(), 0.6f);
            row = std::move(c);
            break;
        }
        // The closed height of 56 leaves room for the second slider, whose lower edge is at 53.
        case GalleryChannelKind::specular: {
            auto s =
                std::make_unique<LumiMaterialChannelDoubleSlider>(bounds, parent, 101, 56, false);
            s->setTitle("Specular");
            s->setSlider1Label("Brightness");
            s->setSlider1Value(20);
            s->setSlider2Label("Sharpness");
            s->setSlider2Value(80);
            d::addLayer(*s, d::colour(1, 1, 1), -1.0f);
            row = std::move(s);
            break;
        }
        case GalleryChannelKind::bump: {
            auto b =
                std::make_unique<LumiMaterialChannelSingleSlider>(bounds, parent, 102, 45, true);
            b->setTitle("Bump");
            b->setSliderLabel("Amount");
            b->setSliderValue(35);
            d::addLayer(*b, new ShaderGrid(), -1.0f);
            row = std::move(b);
            break;
        }
        case GalleryChannelKind::sliderMenu: {
            auto m =
                std::make_unique<LumiMaterialChannelSliderMenu>(bounds, parent, 110, 56, false);
            m->setTitle("Glow");
            m->setSliderValue(50);
            m->menu()->addItem("Soft", 1);
            m->menu()->addItem("Hard", 2);
            m->menu()->selectIndex(0);
            row = std::move(m);
            break;
        }
        case GalleryChannelKind::transparency: {
            auto t =
                std::make_unique<LumiMaterialChannelTransparency>(bounds, parent, 103, 102, true);
            t->setTitle("Transparency");
            setChannelSliderValue(*t->slider(), 40);
            t->refractionMenu()->selectId(5);
            setChannelSliderValue(*t->fuzzySlider(), 10);
            d::addLayer(*t, d::colour(0.5f, 0.5f, 0.5f), -1.0f);
            row = std::move(t);
            break;
        }
        case GalleryChannelKind::reflectivity: {
            auto r =
                std::make_unique<LumiMaterialChannelReflectivity>(bounds, parent, 104, 129, false);
            r->setTitle("Reflectivity");
            setChannelSliderValue(*r->slider(), 30);
            // With ray tracing at 0, the three controls that depend on it are disabled by hand
            // here, giving the same state that the row's onCommand() sets for that value.
            setChannelSliderValue(*r->rayTraceSlider(), 0);
            r->blurrySlider()->disable();
            r->falloffSlider()->disable();
            r->raysMenu()->disable();
            d::addLayer(*r, new ShaderNoisePerlin(), -1.0f);
            row = std::move(r);
            break;
        }
    }
    d::open(*row);
    return row;
}
