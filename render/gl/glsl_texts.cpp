/*
 * Holds the source of a vertex and a fragment shader as string constants and hands them out
 * through two accessors. The vertex stage passes on two sets of positions and normals: one from
 * the built-in GL matrices, for lighting in the space of the GL lights, and one from uniform
 * matrices, for the view direction, facing test, reflection and shadow lookup. The fragment stage
 * finds the shadow factor, then either writes a shadow-only result and stops, or shades the
 * surface once or twice and blends the results by viewing angle. Varyings and NUM_LIGHTS must
 * agree in both texts for the program to link.
 */
#include "render/gl/glsl_program.h"

// GLSL 1.10 with the fixed-function built-ins: the lights' parameters come from the GL light
// state set up for the scene, so the same state serves fixed-function drawing.

namespace {

// normal, eyeVec and lightDir are in GL eye space, while fragPos and fragNrm are in the space
// modelview_matrix leads to, which must be the one camera_position and shad_matrix expect. The
// normal goes through normal_matrix with w 0, so a translation there has no effect. For light type
// 1 the position is already a direction; otherwise lightDir runs from vertex to light, left
// unnormalized so that it interpolates correctly across a triangle, and the fragment stage
// normalizes it. Slot 0 gets zero because the lighting loop starts at 1. Nothing but white space
// and comments may come before #version.
const char kVertexText[] = R"GLSL(#version 110
#define NUM_LIGHTS 8
uniform mat4 modelview_matrix;
uniform mat4 normal_matrix;
uniform int light_types[NUM_LIGHTS];
varying vec3 normal;
varying vec3 eyeVec;
varying vec4 fragPos;
varying vec4 fragNrm;
varying vec3 lightDir[NUM_LIGHTS];

void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    normal = gl_NormalMatrix * gl_Normal;
    vec4 p = gl_ModelViewMatrix * gl_Vertex;
    eyeVec = -p.xyz;
    fragPos = modelview_matrix * gl_Vertex;
    fragNrm = vec4((normal_matrix * vec4(gl_Normal, 0.0)).xyz, 0.0);
    gl_Position = ftransform();
    lightDir[0] = vec3(0.0);
    for (int i = 1; i < NUM_LIGHTS; ++i) {
        if (light_types[i] == 1)
            lightDir[i] = normalize(gl_LightSource[i].position.xyz);
        else
            lightDir[i] = gl_LightSource[i].position.xyz - p.xyz;
    }
}
)GLSL";

// Colour is premultiplied by alpha while shading and divided back at the end; an opaque alpha
// clamps to CEILING and skips the division. A color_amount other than 1 selects the shadow-only
// output: black with alpha 1 - c * s, so c 1 and s 0.4 give 0.6. The second pass needs
// fresnel_falloff_start >= 0 and reuses the flip found in the first, so both shade the same side.
// Its weight grows from 0 facing the viewer to 1 at the edge: at 45 degrees i is 0.5, and a
// falloff from 0.2 to 0.7 makes it (0.5 - 0.2) * 2 = 0.6 before the tightness power.
const char kFragmentText[] = R"GLSL(#version 110
#define NUM_LIGHTS 8
#define CEILING 0.999999
#define DEGREES 57.2957786667
#define PI 3.14159265358979

uniform sampler2D color_texture;
uniform sampler2D specular_texture;
uniform sampler2D bump_texture;
uniform sampler2D reflection_texture;
uniform sampler2D shadow_map;
uniform sampler2D color_texture2;
uniform sampler2D specular_texture2;
uniform sampler2D bump_texture2;
uniform sampler2D reflection_texture2;

uniform vec3 camera_position;
uniform int light_types[NUM_LIGHTS];
uniform int lighting_amount;
uniform float object_visibility;
uniform float color_amount;
uniform float opacity_amount;
uniform float opacity_amount2;
uniform float specular_amount;
uniform float specular_amount2;
uniform float specular_texture_amount;
uniform float specular_texture_amount2;
uniform float bump_amount;
uniform float bump_amount2;
uniform vec2 bump_offset;
uniform vec2 bump_offset2;
uniform float reflection_amount;
uniform float reflection_amount2;
uniform float fresnel_falloff_start;
uniform float fresnel_falloff_end;
uniform float fresnel_falloff_tightness;

uniform mat4 shad_matrix;
uniform int shad_light_index;
uniform float shad_darkness;
uniform float shadLx;
uniform float shadLy;
uniform float shadDx;
uniform float shadDy;
uniform float shadFocal;
uniform float shadDepth;
uniform float shadNear;
uniform float shadFar;
uniform float shadOffset;
uniform int shadFilterSize;
uniform int shadFilterSize2;
uniform int shadFilterSize2p1;
uniform float shadFilterScaleOffset;
uniform float shadFilterScaleOffsetSize;
uniform float shadFilter[121];

varying vec3 normal;
varying vec3 eyeVec;
varying vec4 fragPos;
varying vec4 fragNrm;
varying vec3 lightDir[NUM_LIGHTS];

// Light factor of the shadow-casting light: weighted taps of the depth map around the
// fragment's place in it; taps off the map count as lit.
float shadowFactor()
{
    vec4 q = shad_matrix * fragPos;
    q.z = -q.z;
    float u;
    float v;
    if (shadFocal > 0.0) {
        float k = shadFocal;
        if (q.z > 0.001)
            k = shadFocal / q.z;
        u = q.x * k + 0.5;
        v = q.y * k + 0.5;
    } else {
        u = (q.x - shadLx) / shadDx;
        v = (q.y - shadLy) / shadDy;
    }
    float s = 0.0;
    for (int y = 0; y <= shadFilterSize2; ++y) {
        for (int x = 0; x <= shadFilterSize2; ++x) {
            float tu = u - shadFilterScaleOffsetSize + float(x) * shadFilterScaleOffset;
            float tv = v - shadFilterScaleOffsetSize + float(y) * shadFilterScaleOffset;
            float w = 1.0;
            if (shadFilterSize > 0)
                w = shadFilter[y * shadFilterSize2p1 + x];
            if (tu < 0.0 || tu > 1.0 || tv < 0.0 || tv > 1.0) {
                s += w;
                continue;
            }
            float zb = texture2D(shadow_map, vec2(tu, tv)).z;
            float ze;
            if (shadFocal > 0.0)
                ze = 2.0 * shadNear * shadFar / (shadFar + shadNear - (2.0 * zb - 1.0) * shadDepth);
            else
                ze = shadDepth * zb;
            if (shadOffset + ze < q.z)
                s += w * shad_darkness;
            else
                s += w;
        }
    }
    return s;
}

vec4 clampColor(vec4 k)
{
    return clamp(k, 0.0, CEILING);
}

void main()
{
    float s = 1.0;
    if (shad_light_index > 0)
        s = shadowFactor();

    if (color_amount != 1.0) {
        float c = color_amount > 0.0 ? color_amount : 1.0;
        gl_FragColor = vec4(0.0, 0.0, 0.0, clamp(1.0 - c * s, 0.0, CEILING));
        return;
    }

    vec3 V = normalize(camera_position - fragPos.xyz);
    vec3 E = normalize(eyeVec);
    int loops = fresnel_falloff_start >= 0.0 ? 2 : 1;
    bool flipped = false;
    vec4 K0 = vec4(0.0);
    vec3 fn0 = vec3(0.0, 0.0, 1.0);
    vec4 K = vec4(0.0);
    for (int loop = 0; loop < 2; ++loop) {
        if (loop >= loops)
            break;
        bool edge = loop == 1;
        vec3 fn = normalize(fragNrm.xyz);
        vec3 n = normalize(normal);
        // Slightly below zero, so that precision noise does not flip front faces.
        if (loop == 0 && dot(V, fn) < -0.01)
            flipped = true;
        if (flipped) {
            n = -n;
            fn = -fn;
        }
        vec2 tc = gl_TexCoord[0].st;
        vec4 t = edge ? texture2D(color_texture2, tc) : texture2D(color_texture, tc);
        t.rgb *= t.a;
        t *= object_visibility;

        float b = edge ? bump_amount2 : bump_amount;
        if (b != 0.0) {
            vec2 off = edge ? bump_offset2 : bump_offset;
            float a;
            float au;
            float av;
            if (edge) {
                a = texture2D(bump_texture2, tc).a;
                au = texture2D(bump_texture2, tc - vec2(off.x, 0.0)).a;
                av = texture2D(bump_texture2, tc - vec2(0.0, off.y)).a;
            } else {
                a = texture2D(bump_texture, tc).a;
                au = texture2D(bump_texture, tc - vec2(off.x, 0.0)).a;
                av = texture2D(bump_texture, tc - vec2(0.0, off.y)).a;
            }
            float du = (a - au) * 45.0 * b;
            float dv = (a - av) * 45.0 * b;
            vec3 nOld = n;
            n = normalize(n + du * cross(fn, vec3(0.0, 1.0, 0.0)) -
                          dv * cross(fn, vec3(1.0, 0.0, 0.0)));
            fn = normalize(fn + du * cross(nOld, vec3(0.0, 1.0, 0.0)) -
                           dv * cross(nOld, vec3(1.0, 0.0, 0.0)));
        }

        float as = edge ? specular_amount2 : specular_amount;
        vec4 S = vec4(0.0);
        if (lighting_amount > 0) {
            vec4 C = vec4(0.0);
            for (int i = 1; i < NUM_LIGHTS; ++i) {
                if (light_types[i] < 0 || gl_LightSource[i].diffuse.a <= 0.0)
                    continue;
                vec4 diffuse = gl_LightSource[i].diffuse;
                vec3 Lc = diffuse.a * diffuse.rgb;
                vec3 L = normalize(lightDir[i]);
                float lambert = dot(n, L);
                float f = 1.0;
                if (light_types[i] == 2) {
                    float e = dot(gl_LightSource[i].spotDirection, -L);
                    if (e > gl_LightSource[i].spotCosCutoff) {
                        float outer = acos(gl_LightSource[i].spotCosCutoff) * DEGREES;
                        float angle = acos(e) * DEGREES;
                        float inner = gl_LightSource[i].spotExponent;
                        if (inner < outer && angle > inner) {
                            float x = 1.0 - (angle - inner) / (outer - inner);
                            f *= 3.0 * x * x - 2.0 * x * x * x;
                        }
                    } else {
                        f = 0.0;
                    }
                }
                if (i == shad_light_index && s < 1.0)
                    f *= s;
                if (f > 0.0 && lambert > 0.0)
                    C.rgb += f * lambert * Lc;
                if (f > 0.0 && as > 0.0) {
                    // About the half-way vector with a rational curve in place of a power,
                    // as the software renderer shades: the mirrored light with a quarter of
                    // the sharpness matches it only at the peak and in the plane of the light.
                    // A spot's highlight is taken along its axis.
                    vec3 Lh = light_types[i] == 2 ? -normalize(gl_LightSource[i].spotDirection)
                                                  : L;
                    float r = max(0.0, dot(n, normalize(Lh + E)));
                    float k = gl_FrontMaterial.shininess;
                    float highlight = r / (k - k * r + r) * f * as;
                    if (highlight > 0.0) {
                        S.rgb += highlight * diffuse.a * diffuse.rgb;
                        S.a += highlight * diffuse.a;
                    }
                }
            }
            K.rgb = C.rgb * t.rgb + t.rgb * gl_FrontMaterial.ambient.rgb;
            K.rgb = min(K.rgb, t.rgb);
            K.a = min(t.a, 1.0);
        } else {
            K = t;
        }
        {
            // The colour texture's alpha already holds the opacity: it only weighs the
            // reflection here.
            float o = edge ? opacity_amount2 : opacity_amount;
            vec4 T = vec4(1.0);
            float ast = edge ? specular_texture_amount2 : specular_texture_amount;
            if (ast > 0.0)
                T = edge ? texture2D(specular_texture2, tc) : texture2D(specular_texture, tc);
            T.rgb *= T.a;
            float m = object_visibility * t.a;
            float ra = edge ? reflection_amount2 : reflection_amount;
            if (ra > 0.0) {
                float d = dot(V, fn);
                vec3 rv = normalize(2.0 * d * fn - V);
                vec2 pq = normalize(vec2(-rv.z, -rv.x));
                float u = atan(pq.x, pq.y);
                if (u < 0.0)
                    u += 2.0 * PI;
                u = 0.25 - u / (2.0 * PI);
                if (u < 0.0)
                    u += 1.0;
                float v = min((asin(rv.y) + PI / 2.0) / PI, 1.0);
                vec4 Rt = edge ? texture2D(reflection_texture2, vec2(u, v))
                               : texture2D(reflection_texture, vec2(u, v));
                Rt = o * Rt + (1.0 - o) * vec4(Rt.rgb * Rt.a, Rt.a);
                Rt *= ra * m;
                K = clampColor(K + Rt);
            }
            if (as > 0.0 && T.a > 0.0 && S.a > 0.0)
                K += S * m * T;
        }

        if (loop == 0) {
            K0 = K;
            fn0 = fn;
        } else {
            float a = clamp(dot(-V, fn0), -1.0, 1.0);
            float angle = acos(a) * DEGREES;
            if (angle > 90.0)
                angle = 180.0 - angle;
            float i = angle / 90.0;
            float g = fresnel_falloff_end - fresnel_falloff_start;
            g = g > 0.0 ? 1.0 / g : 1.0;
            if (g != 1.0)
                i = clamp((i - fresnel_falloff_start) * g, 0.0, 1.0);
            if (fresnel_falloff_tightness > 0.0)
                i = pow(i, 10.0 * fresnel_falloff_tightness);
            K = K0 * (1.0 - i) + K * i;
        }
    }
    K = clampColor(K);
    if (K.a > 0.0 && K.a < CEILING)
        K.rgb /= K.a;
    gl_FragColor = K;
}
)GLSL";

}  // namespace

// The text is one NUL-terminated string with static storage, so the pointer stays valid for the
// whole run and the caller must not free it. light_types has to match the GL light state: a
// position stored as a direction needs type 1, or the shader subtracts the vertex from it as if it
// were a place.
const char* vertexShaderText() {
    return kVertexText;
}

// The shadow uniforms have to fit together. A shad_light_index of 0 or less turns the shadow off.
// The filter takes shadFilterSize2 + 1 taps each way and reads weights in rows of
// shadFilterSize2p1, so the 121 entries hold at most 11 by 11; the weights need to add up to 1, as
// a fully lit fragment returns their sum. A positive shadFocal means a perspective map, whose
// depth is turned back into distance: with shadNear 1, shadFar 100 and shadDepth 99, a stored 0
// gives 200 / 200 = 1 and a stored 1 gives 200 / 2 = 100.
const char* fragmentShaderText() {
    // In this text diffuse.a is a light's strength, and a light with 0 there or a negative type is
    // skipped. For a spot, spotExponent is read as the inner cone angle in degrees: with 20 there
    // and a cutoff of 40, a fragment 30 degrees off the axis has x 0.5 and gets 3 * 0.25 - 2 *
    // 0.125 = 0.5. The highlight r / (k - k * r + r) is 1 at r 1 whatever the shininess; with k
    // 10, r 0.9 gives 0.9 / 1.9, about 0.47. Bump slopes are differences of texture alpha against
    // two neighbouring samples.
    return kFragmentText;
}
