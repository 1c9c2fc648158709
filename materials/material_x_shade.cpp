/*
 * Computes the colour a material gives at one surface sample. Channels are evaluated first, with
 * bump leading because it alters the normals, then fade and opacity are applied, rays are cast for
 * what shows through, and the lights are summed. Reflections, highlights, the Fresnel edge and the
 * transmitted light are then laid over one another in that order. The style picks which channels
 * count and how lights add up. For the Fresnel style the shading runs a second time on the edge
 * channel set, and the record's normals are restored between the two runs.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "materials/colour_blend.h"
#include "materials/images/image_services.h"
#include "materials/material_channel_bump.h"
#include "materials/material_channel_color.h"
#include "materials/material_channel_highlight.h"
#include "materials/material_channel_rays.h"
#include "materials/material_channel_reflectivity.h"
#include "materials/material_channel_transparency.h"
#include "materials/material_settings.h"
#include "materials/material_shading.h"
#include "materials/material_x.h"
#include "materials/shading_record.h"
#include "scene/light.h"
#include "scene/scene.h"

namespace material_x_shade_detail {

// Working colours of one shading call: four floats each.
struct Rgba {
    float c[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    float& operator[](int i) { return c[i]; }
    float operator[](int i) const { return c[i]; }
    void scale(double k) { scaleRGBA(c, k, c); }
    void add(const Rgba& o) {
        for (int i = 0; i < 4; ++i)
            c[i] += o.c[i];
    }
    void set(float r, float g, float b, float a) {
        c[0] = r;
        c[1] = g;
        c[2] = b;
        c[3] = a;
    }
};

constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Reflections seen through a partly refracting surface lose their colour towards their grey.
void adjustReflection(Rgba& refl, double amt) {
    // The weights add up to 1. Pure red (1, 0, 0, 1) has a grey of about 0.373, so at amt 1 it
    // becomes (0.373, 0, 0, 0.373): alpha falls to the grey as well. At amt 0 nothing changes.
    const float grey = 0.37333333f * refl[0] + 0.32f * refl[1] + 0.30666667f * refl[2];
    const float toned[4] = {std::min(refl[0], grey), std::min(refl[1], grey),
                            std::min(refl[2], grey), grey};
    lerpRGBA(refl.c, refl.c, toned, amt);
}

// The light tone of a colour in the Cartoon style.
void cartoonLightTone(const Rgba& diff, Rgba& out) {
    // Halves the distance to white, so 0.4 becomes 0.7. Each component is read before it is
    // written, which lets cartoonBands pass the same colour as input and output.
    for (int i = 0; i < 3; ++i)
        out[i] = 1.0f - (1.0f - diff[i]) * 0.5f;
    out[3] = 1.0f;
}

// Turns the summed light into flat tones: light above 0.76, the plain colour from 0.42 to 0.75,
// shadow below 0.40, with short ramps between them so that the band edges do not alias.
void cartoonBands(Rgba& diff, Rgba& high, double lightSum, double brightness) {
    if (high[3] > 0.0f) {
        // The highlight is mixed from the plain colour, so this must run before diff is moved to
        // its band. With diff 0.5, highlight 1 and brightness 0.5 it gives 1 - 0.5 * 0.5 = 0.75.
        for (int i = 0; i < 3; ++i)
            high[i] = static_cast<float>(1.0 - (1.0 - diff[i]) * (1.0 - high[3] * brightness));
        high[3] = diff[3];
    }
    if (lightSum > 0.76) {
        cartoonLightTone(diff, diff);
    } else if (lightSum >= 0.75) {
        // g is the share of the plain colour: 1 at a sum of 0.75, about 0.5 at 0.755 and 0 at
        // 0.76, where the light tone takes over.
        const double g = std::clamp((0.76 - lightSum) * 100.0, 0.0, 1.0);
        Rgba light;
        cartoonLightTone(diff, light);
        lerpRGBA(light.c, diff.c, diff.c, g);
    } else if (lightSum < 0.42) {
        // f is the share of the shadow tone: 0 at 0.42, about 0.5 at 0.41, and 1 from 0.40 down.
        const double f = std::min((0.42 - lightSum) * 50.0, 1.0);
        Rgba dark;
        cartoonShadowColor(diff.c, dark.c);
        lerpRGBA(diff.c, diff.c, dark.c, f);
    }
}

}  // namespace material_x_shade_detail

using namespace material_x_shade_detail;

// The bits are OR-ed into the flags already there, so one record can gather the needs of several
// materials; the caller supplies the starting value.
void MaterialX::collectShadingNeeds(ShadingNeeds& needs) const {
    needs.reserved = 0;
    needs.reservedByte = 0;
    // The needs value of each kind in a set: Color, Specular, Bump, Transparency, Reflectivity.
    int values[kSetSize] = {1, 1, 3, 1, 4};
    // 7 is the usual bump value 3 with bit 4 added.
    if (materialStyle_ == kStyleStandard || materialStyle_ == kStyleAbsolute) values[2] = 7;
    std::vector<MaterialChannel*> channels;
    channelsInUse(channels, nullptr);
    for (const MaterialChannel* c : channels) {
        if (!c->isEmpty()) needs.flags |= values[c->kind()];
    }
}

float* MaterialX::shade(float result[4], ShadingRecord& record, const ShadeOptions& options) const {
    // The override is tested first, so it can turn any material into a matte hole, or keep a Matte
    // material from being one.
    const int32_t style = options.styleOverride >= 0 ? options.styleOverride : materialStyle_;
    if (style == kStyleMatte) {
        // The fragment shading turns an alpha of exactly -1 into a matte hole.
        const float hole[4] = {0.0f, 0.0f, 0.0f, -1.0f};
        std::memcpy(result, hole, sizeof hole);
        return result;
    }
    return shadeSurface(result, record, options);
}

float* MaterialX::shadeSurface(float result[4], ShadingRecord& record,
                               const ShadeOptions& options) const {
    const int32_t style = options.styleOverride >= 0 ? options.styleOverride : materialStyle_;
    Scene* scene = this->scene();

    // The edge set of the Fresnel style, shaded on the record as it arrived.
    Rgba edge;
    // The nested call has edgeSet 1, which makes this test fail there and ends the recursion after
    // one level.
    if (!options.textureMode && options.edgeSet == 0 && materialStyle_ == kStyleFresnel) {
        // Evaluating the edge set's bump channel changes these normals. Without the copies put
        // back below, the bump of set 0 would be applied on top of the edge's.
        const Vector3 objectNormal = record.objectNormal;
        const Vector3 normal = record.normal;
        Vector3 layerNormals[4];
        std::copy(record.layerNormals, record.layerNormals + 4, layerNormals);
        ShadeOptions edgeOptions = options;
        edgeOptions.edgeSet = 1;
        edgeOptions.colorExtra1 = 0;
        edgeOptions.colorExtra2 = 0;
        edgeOptions.textureMode = false;
        shade(edge.c, record, edgeOptions);
        record.objectNormal = objectNormal;
        record.normal = normal;
        std::copy(layerNormals, layerNormals + 4, record.layerNormals);
    }

    const int32_t mask = options.requestMask != 0 ? options.requestMask : kShadeAll;
    const bool lit =
        !lightingOff_ && style != kStyleAbsolute && style != kStyleMatte && record.fillMarker >= 0;
    const double time = options.staticTime ? kStaticShadingTime : sceneTimeSeconds();
    const int set = options.edgeSet != 0 ? 1 : 0;
    const MaterialChannelColor& colourCh = colorChannel(set);
    const MaterialChannelSpecular& specularCh = specularChannel(set);
    const MaterialChannelBump& bumpCh = bumpChannel(set);
    const MaterialChannelTransparency& transparencyCh = transparencyChannel(set);
    const MaterialChannelReflectivity& reflectivityCh = reflectivityChannel(set);

    Rgba base, specular, refl, trans, diff, high, amb, res;
    // t is the opacity taken from the Transparency channel and amt the share of the surface given
    // over to refraction. The values here describe an opaque surface with a single straight ray.
    double t = 1.0;
    double amt = 0.0;
    double refraction = 1.0;
    double spread = 0.0;
    int numRays = 1;
    const DynArray<Vector3>* directions = nullptr;
    double lightSum = 0.0;
    bool hasColor = false;
    bool hasSpecular = false;
    float scratch[4];

    // When refraction is not allowed or the channel is inactive, amt becomes 0 and the ray
    // settings keep their defaults.
    auto takeTransparency = [&](const MaterialChannelTransparency& ch, bool allowRefraction) {
        amt = allowRefraction && ch.active()
                  ? ch.refractionParameters(&refraction, &numRays, &spread, &directions)
                  : 0.0;
    };

    if (options.textureMode && style == kStyleAbsolute) {
        // Texture mode: channels sampled at the lookup position for the OpenGL textures.
        const double u = record.ua;
        const double v = record.va;
        const bool refracts = !InteractiveGLShaders;
        // The mask, not edgeSet, selects the channel set here. Color, Specular and Bump all write
        // to base, so if several bits are given the last one evaluated wins; a Reflectivity bit
        // returns at once with the reflection alone.
        if ((mask & kShadeColor) != 0) {
            colorChannel(0).evaluateAtTexCoord(base.c, false, u, v, time);
            t = transparencyChannel(0).evaluateAtTexCoord(scratch, true, u, v, time)[3];
            takeTransparency(transparencyChannel(0), refracts);
            hasColor = true;
        }
        if ((mask & kShadeSpecular) != 0) {
            specularChannel(0).evaluateAtTexCoord(base.c, false, u, v, time);
            hasColor = true;
        }
        if ((mask & kShadeBump) != 0) {
            bumpChannel(0).evaluateAtTexCoord(base.c, true, u, v, time);
            hasColor = true;
        }
        if ((mask & kShadeReflectivity) != 0) {
            reflectivityChannel(0).evaluateAtTexCoord(refl.c, false, u, v, time);
            if (refracts && amt > 0.0) adjustReflection(refl, amt);
            std::memcpy(result, refl.c, sizeof refl.c);
            return result;
        }
        if ((mask & kShadeColor1) != 0) {
            colorChannel(1).evaluateAtTexCoord(base.c, false, u, v, time);
            t = transparencyChannel(1).evaluateAtTexCoord(scratch, true, u, v, time)[3];
            takeTransparency(transparencyChannel(1), refracts);
            hasColor = true;
        }
        if ((mask & kShadeSpecular1) != 0) {
            specularChannel(1).evaluateAtTexCoord(base.c, false, u, v, time);
            hasColor = true;
        }
        if ((mask & kShadeBump1) != 0) {
            bumpChannel(1).evaluateAtTexCoord(base.c, true, u, v, time);
            hasColor = true;
        }
        if ((mask & kShadeReflectivity1) != 0) {
            reflectivityChannel(1).evaluateAtTexCoord(refl.c, false, u, v, time);
            if (refracts && amt > 0.0) adjustReflection(refl, amt);
            std::memcpy(result, refl.c, sizeof refl.c);
            return result;
        }
    } else if (style == kStyleAbsolute) {
        // Only the effect on the record's normals matters, the colour in scratch is dropped. It
        // has to precede the other channels and the lights, which read the record afterwards.
        if ((mask & kShadeBump) != 0)
            bumpCh.evaluateAtSurface(scratch, scene, record, time, lit, 0, 0);
        if ((mask & kShadeColor) != 0) {
            colourCh.evaluateAtSurface(base.c, scene, record, time, lit, options.colorExtra1,
                                       options.colorExtra2);
            hasColor = true;
            t = transparencyCh.evaluateAtSurface(scratch, scene, record, time, lit, 0, 0)[3];
            takeTransparency(transparencyCh, true);
        }
        if ((mask & kShadeReflectivity) != 0) {
            // Any mask other than the full one that includes Reflectivity returns just the
            // reflection, sampled at the texture coordinate.
            if (mask != kShadeAll) {
                reflectivityCh.evaluateAtTexCoord(refl.c, false, record.ua, record.va, time);
                if (amt > 0.0) adjustReflection(refl, amt);
                std::memcpy(result, refl.c, sizeof refl.c);
                return result;
            }
            reflectivityCh.evaluateAtSurface(refl.c, scene, record, time, lit, 0, 0);
            // This style evaluates no Specular channel, yet reflections are later scaled by
            // specular[3]; 1 lets them through unchanged.
            specular.set(1.0f, 1.0f, 1.0f, 1.0f);
        }
    } else if (style == kStyleShadowCatcher) {
        // No channel is evaluated: base stays black and amt 1 makes it fully transparent. hasColor
        // must be true for the light loop to reach the shadow sum.
        hasColor = true;
        amt = 1.0;
    } else if (style >= kStyleStandard && style <= kStyleFresnel) {
        // A hidden surface of the HiddenLine style is filled, unlit.
        const bool hiddenFill = style == kStyleHiddenLine && record.fillMarker < 0;
        if ((mask & kShadeBump) != 0)
            bumpCh.evaluateAtSurface(scratch, scene, record, time, lit, 0, 0);
        if ((mask & kShadeColor) != 0) {
            if (hiddenFill)
                std::memcpy(base.c, hiddenFillColor_, sizeof base.c);
            else
                colourCh.evaluateAtSurface(base.c, scene, record, time, lit, 0, 0);
            hasColor = true;
        }
        if ((mask & kShadeSpecular) != 0) {
            specularCh.evaluateAtSurface(specular.c, scene, record, time, lit, 0, 0);
            hasSpecular = true;
            // Highlights and reflections then fade with the surface colour's alpha. A Standard
            // material with active Specular layers keeps that channel's own alpha, so it can shine
            // where its colour is transparent. base is still unscaled at this point.
            if (style != kStyleStandard || specularCh.activeLayerCount() == 0)
                specular[3] *= base[3];
        }
        if ((mask & kShadeColor) != 0) {
            if (hiddenFill) {
                t = hiddenFillColor_[3];
                amt = 0.0;
            } else {
                t = transparencyCh.evaluateAtSurface(scratch, scene, record, time, lit, 0, 0)[3];
                takeTransparency(transparencyCh, true);
            }
        }
        if ((mask & kShadeReflectivity) != 0)
            reflectivityCh.evaluateAtSurface(refl.c, scene, record, time, lit, 0, 0);
    }

    // Fade, then opacity.
    if (record.fade < 1.0) {
        base.scale(record.fade);
        specular.scale(record.fade);
        refl.scale(record.fade);
    }
    // Taken before base is scaled, so it leaves out the refraction share and reflections are not
    // dimmed by it. With base alpha 1, t 0.8 and amt 0.25, opacity0 is 0.8 while base alpha
    // becomes 0.6, leaving a weight of 0.4 for the transmitted light.
    const double opacity0 = t * base[3];
    const double k = (1.0 - amt) * t;
    if (hasColor)
        base.scale(k);
    else
        base[3] = static_cast<float>(k);

    // Points from the ray's origin towards the surface.
    Vector3 view = (record.point - record.rayOrigin).normalized();

    // Transmitted light through the surface.
    bool transmit = false;
    if (record.rayTraced != 0 && style == kStyleShadowCatcher) {
        transmit = true;
    } else if (style != kStyleShadowCatcher) {
        // Rays are cast only if something can show through, and outside ray tracing only if they
        // would bend or scatter. A style override turns them off.
        transmit = (mask & kShadeColor) != 0 &&
                   (record.rayTraced != 0 || refraction != 1.0 || (numRays > 1 && spread > 0.0)) &&
                   (record.fade < 1.0 || base[3] < 1.0f) && options.styleOverride == -1;
        if (transmit && (mask & kShadeBump) != 0) {
            const MaterialChannelBump& bump =
                style == kStyleFresnel && options.edgeSet == 1 ? bumpChannel(1) : bumpChannel(0);
            bump.perturbNormal(scene, record, time, view);
        }
    }
    if (transmit) {
        const double weight = 1.0 - base[3];
        if (numRays < 2 || spread <= 0.0 || directions == nullptr) {
            castSecondaryRays(trans.c, scene, record, 0.0, weight, refraction, 0.0, 0.0, nullptr,
                              nullptr, &view);
        } else {
            Matrix4 m = Matrix4::identity();
            // The table's directions are laid out around +z. For unbent rays they are turned here
            // to lie around the view; with refraction they are passed on unturned, with an
            // identity matrix.
            if (refraction == 1.0) m = Matrix4::rotationBetween(Vector3{0.0, 0.0, 1.0}, view);
            // The table holds m x m directions, which may be fewer than the count asks for.
            const int n = std::min(numRays, directions->count());
            for (int i = 0; i < n; ++i) {
                Vector3 jitter = (*directions)[i];
                if (refraction == 1.0) jitter = Matrix4::transformPoint(m, jitter);
                Rgba one;
                castSecondaryRays(one.c, scene, record, 0.0, weight, refraction, 0.0, 0.0, &jitter,
                                  &m, &view);
                trans.add(one);
            }
            // Averages over the rays really cast: 20 asked for with a table of 16 gives a factor
            // of 1/16. An empty table leaves trans at zero.
            if (n > 0) trans.scale(1.0 / n);
        }
    }

    // Nothing to light.
    const bool something =
        style == kStyleFresnel || style == kStyleShadowCatcher ||
        (hasColor && (base[3] > 0.0f || refl[3] > 0.0f || trans[3] > 0.0f)) ||
        ((lit || (mask & kShadeReflectivity) != 0) && (specular[3] != 0.0f || refl[3] != 0.0f));
    if (!something) {
        std::fill(result, result + 4, 0.0f);
        return result;
    }

    const double brightness = hasSpecular ? specularCh.brightness : 0.0;
    const double sharpness = hasSpecular ? specularCh.sharpness : 0.0;
    if (!lit) {
        diff = base;
    } else {
        const float alpha = base[3];
        bool firstLight = true;
        for (int i = 0; scene != nullptr && i < scene->lightCount(); ++i) {
            const Light* light = scene->light(i);
            if (light == nullptr || !light->isVisibleInherited()) continue;
            float lightColour[4];
            light->color(lightColour);
            const double intensity = light->intensity();
            if (light->lightType() == LightType::ambient) {
                if (style == kStyleShadowCatcher) continue;
                Rgba c;
                for (int j = 0; j < 3; ++j)
                    c[j] = static_cast<float>(lightColour[j] * intensity * base[j]);
                c[3] = static_cast<float>(lightColour[3] * intensity);
                if (record.fade < 1.0) c.scale(record.fade);
                // Ambient light is kept apart from diff so that it can be added after the Cartoon
                // bands are chosen, and it does not count towards their light sum.
                amb.add(c);
                continue;
            }
            if (!hasColor) continue;
            // Beyond the bounce limit, or if the material's own style ignores lighting, the shadow
            // test is skipped and the light counts in full.
            const bool unshadowed = record.noShadows != 0 || record.depth >= MaxShadowBounces + 1 ||
                                    !respondsToLighting(-1);
            const double s = unshadowed ? 1.0 : light->shadowFactor(record.point, record.normal);
            const double d =
                s > 0.0 ? light->diffuseIntensity(record.point, record.normal) * s : 0.0;
            if (style == kStyleCartoon) {
                // Cartoon uses the light's strength only to choose a band; the light's colour does
                // not tint the surface.
                lightSum += d;
                if (firstLight) diff = base;
            } else if (style == kStyleShadowCatcher) {
                // Adds up the shadow of every light as alpha: factors of 0.4 and 0.7 give 0.6 +
                // 0.3 = 0.9. The colour stays black and the alpha is capped at 1 further down.
                if (s < 1.0) diff[3] += static_cast<float>(1.0 - s);
            } else if (d > 0.0) {
                for (int j = 0; j < 4; ++j)
                    diff[j] += static_cast<float>(lightColour[j] * base[j] * d);
            }
            firstLight = false;
            if (hasSpecular && s * brightness > 0.0 && specular[3] > 0.0f) {
                Rgba h;
                light->specularColor(h.c, record.rayOrigin, record.point, record.normal, sharpness,
                                     style == kStyleCartoon ? kWhite : nullptr);
                Rgba x;
                for (int j = 0; j < 4; ++j)
                    x[j] = h[j] * specular[j];
                if (style == kStyleCartoon) {
                    // The first component alone decides: above 0.25 the highlight is full, below
                    // 0.23 this light adds none.
                    if (x[0] > 0.25f) {
                        high.set(1.0f, 1.0f, 1.0f, 1.0f);
                    } else if (x[0] >= 0.23f) {
                        // In the ramp, 0.24 gives f of about 0.5. The high[3] term carries over an
                        // earlier light's highlight, so a weaker light does not dim it: with
                        // specular[3] at 1, v is 0.5 after no highlight and 1 after a full one.
                        const double f = std::clamp((0.25 - x[0]) * 50.0, 0.0, 1.0);
                        const auto v = static_cast<float>(((1.0 - f) + high[3] * f) * specular[3]);
                        high.set(v, v, v, v);
                    }
                } else {
                    x.scale(s * brightness);
                    high.add(x);
                }
            }
        }
        // The lights were summed into alpha as well, so the surface's own alpha is put back. For
        // ShadowCatcher that sum is the result and stays.
        if (style != kStyleShadowCatcher) diff[3] = alpha;
    }

    if (style == kStyleCartoon) cartoonBands(diff, high, lightSum, brightness);

    // The lit colour never goes above the surface's own colour (Cartoon keeps its bands).
    if (hasColor && diff[3] > 0.0f) {
        for (int j = 0; j < 3; ++j)
            diff[j] += amb[j];
        // Two white lights of strength 0.7 on a base of 0.5 add up to 0.7 and are cut back to 0.5.
        // Cartoon is left out because its light tone is meant to be brighter than the base.
        if (style != kStyleCartoon) {
            for (int j = 0; j < 3; ++j)
                diff[j] = std::min(diff[j], base[j]);
            diff[3] = std::min(diff[3], 1.0f);
        }
        if (options.premultiply) {
            for (int j = 0; j < 3; ++j)
                diff[j] *= diff[3];
        }
        res.add(diff);
    }

    // Reflections.
    refl.scale(specular[3]);
    if (refl[3] > 0.0f) {
        Rgba premultiplied = refl;
        premultiplyRGBA(premultiplied.c);
        lerpRGBA(refl.c, refl.c, premultiplied.c, amt);
        if (opacity0 < 1.0) refl.scale(opacity0);
        blendPixel(refl.c, ReflectivityBlendingStyle, res.c, false);
    }

    // Highlights.
    if (high[3] > 0.0f) {
        // Scaled by t but not by amt, so a refracting surface keeps its highlights.
        for (int j = 0; j < 4; ++j)
            high[j] = std::min(static_cast<float>(high[j] * t), 1.0f);
        if (options.premultiply) {
            for (int j = 0; j < 3; ++j)
                high[j] *= high[3];
        }
        res.add(high);
    }
    for (int j = 0; j < 4; ++j)
        res[j] = std::min(res[j], 1.0f);

    // Fresnel: the edge set takes over as the surface turns away from the view.
    if (style == kStyleFresnel && options.edgeSet == 0) {
        // Rounding can push the dot product slightly past 1, where acos has no result. The angle
        // is folded into 0 to 90 below, so both sides of a surface give the same blend.
        const double cosine = std::clamp(Vector3::dot(view, record.normal), -1.0, 1.0);
        double angle = std::acos(cosine) * 57.2957786667;
        if (angle > 90.0) angle = 180.0 - angle;
        double x = angle / 90.0;
        // A range scale of 1, as for a range of 0 to 1, leaves x as it is. At 60 degrees x is
        // 0.667; a range of 0.5 to 0.75 has scale 4 and gives 0.667 again, and a blend of 0.5
        // raises that to the fifth power, so the edge colour gets about 13 percent.
        if (fresnelRangeScale_ != 1.0)
            x = std::clamp((x - fresnelStart_) * fresnelRangeScale_, 0.0, 1.0);
        if (fresnelBlend_ > 0.0) x = std::pow(x, fresnelBlend_ * 10.0);
        lerpRGBA(res.c, res.c, edge.c, x);
    }

    if (trans[3] > 0.0f) {
        Rgba behind = trans;
        // The surface goes over the transmitted light and the outcome lands in the second
        // argument, which is why behind is copied back to res.
        compositeOver(res.c, behind.c, true, false);
        res = behind;
    }
    // Comes last because the additions and blends above can leave a colour component larger than
    // alpha.
    for (int j = 0; j < 3; ++j)
        res[j] = std::min(res[j], res[3]);
    std::memcpy(result, res.c, sizeof res.c);
    return result;
}
