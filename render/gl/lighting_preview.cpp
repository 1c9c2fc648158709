/*
 * Draws a sphere under GL's fixed-function lighting, with a bulb for each scene light that passes
 * previewLit. The bulb, its box and the sphere live as display lists in one static record, tagged
 * with the context family that compiled them and built on the first drawing. A frame loads the
 * camera matrices, switches the eight GL lights off, then walks the scene's lights twice: first to
 * set up GL lights and add up the ambient ones, then to draw bulbs. The sphere comes last, because
 * GL applies the light and material state in force when a vertex is issued.
 */
#include "render/gl/lighting_preview.h"

#include <algorithm>
#include <cmath>

#include "core/box3.h"
#include "geometry/geometry_interface.h"
#include "geometry/mesh_normals.h"
#include "geometry/packed_obj_db.h"
#include "materials/material_x.h"
#include "render/gl/camera_projection.h"
#include "render/gl/gl_calls.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/light_icons.h"
#include "render/gl/offscreen_target.h"
#include "render/gl/scene_drawing.h"
#include "scene/camera.h"
#include "scene/default_scene_services.h"
#include "scene/light.h"
#include "scene/object.h"
#include "scene/render_view.h"
#include "scene/scene.h"

namespace {

struct IconLists {
    GLuint bulb = 0;
    GLuint bulbBox = 0;
    GLuint sphere = 0;
    // Has meaning only once bulb is nonzero; lists() ignores it before that.
    int generation = -1;
};

// Each access goes through this check, so after a family rebuild callers see zero ids and the
// lists are compiled again. The old ids are forgotten, not deleted: in the new family the same
// numbers may name other lists.
IconLists& lists() {
    static IconLists l;
    // Lists of an older family died with its contexts.
    if (l.bulb != 0 && l.generation != glFamilyGeneration()) l = IconLists();
    return l;
}

// Compiles the library object's preview mesh, each polygon fanned from its first corner, and
// grows the box over the drawn corners. A missing object compiles an empty list.
GLuint compileLibraryMesh(const char* name, Box3& box) {
    // The list is opened before the object is looked up, so a missing object still gets an id of
    // its own. That lets a nonzero bulb id stand for "built" even when there is nothing to draw.
    const GLuint id = glGenLists(1);
    glNewList(id, GL_COMPILE);
    Object* object = findLibraryObject(name);
    const PackedObjDB* mesh =
        object != nullptr ? object->geometryAt(kQualityPreview, nullptr) : nullptr;
    if (mesh != nullptr) {
        // With one normal per vertex the corner index serves both arrays and the surface looks
        // smooth. With any other count the whole polygon takes its face normal.
        const bool vertexNormals = mesh->normalCount() == mesh->vertexCount();
        for (int e = 0; e < mesh->elementCount(); ++e) {
            int kind = 0;
            int material = 0;
            int count = 0;
            int texCount = 0;
            int normalCount = 0;
            const int* corners = nullptr;
            const int* texCoords = nullptr;
            const int* normals = nullptr;
            mesh->elementLists(e, kind, material, count, corners, texCount, texCoords, normalCount,
                               normals, nullptr);
            if (kind != GeometryInterface::kPolygon || corners == nullptr || count < 3) continue;
            const Vector3 face = MeshNormals::elementNormal(*mesh, e);
            // A polygon of n corners gives n - 2 triangles: four corners give (0, 1, 2) and (0, 2,
            // 3). Corner 0 is shared by all of them.
            for (int k = 1; k + 1 < count; ++k) {
                glBegin(GL_POLYGON);
                if (!vertexNormals) glNormal3d(face.x, face.y, face.z);
                for (int c : {corners[0], corners[k], corners[k + 1]}) {
                    if (vertexNormals) {
                        const Vector3 n = mesh->normal(c);
                        glNormal3d(n.x, n.y, n.z);
                    }
                    const Vector3 p = mesh->vertex(c);
                    glVertex3d(p.x, p.y, p.z);
                    box.include(p);
                }
                glEnd();
            }
        }
    }
    glEndList();
    return id;
}

// The bulb's box grown by half about its centre, as two loops and their joining edges.
GLuint compileBoxList(const Box3& box) {
    const GLuint id = glGenLists(1);
    glNewList(id, GL_COMPILE);
    // A minimum above the maximum means that no corner was included, so the list stays empty.
    if (box.xMin <= box.xMax) {
        const Vector3 c = box.center();
        // Half the extent times 1.5 is 0.75 of the extent. A box from 0 to 4 has its centre at 2
        // and h = 3, so the edges run from -1 to 5.
        const Vector3 h{(box.xMax - box.xMin) * 0.75, (box.yMax - box.yMin) * 0.75,
                        (box.zMax - box.zMin) * 0.75};
        const double x[2] = {c.x - h.x, c.x + h.x};
        const double y[2] = {c.y - h.y, c.y + h.y};
        const double z[2] = {c.z - h.z, c.z + h.z};
        for (double zz : z) {
            glBegin(GL_LINE_LOOP);
            glVertex3d(x[0], y[0], zz);
            glVertex3d(x[1], y[0], zz);
            glVertex3d(x[1], y[1], zz);
            glVertex3d(x[0], y[1], zz);
            glEnd();
        }
        glBegin(GL_LINES);
        // The two loops lie at the low and high z; these four lines join their matching corners.
        for (double xx : x) {
            for (double yy : y) {
                glVertex3d(xx, yy, z[0]);
                glVertex3d(xx, yy, z[1]);
            }
        }
        glEnd();
    }
    glEndList();
    return id;
}

// The preview's type rule: after the first light, everything but ambient shines as directional.
LightType previewType(const Light& light, int index) {
    const LightType type = light.lightType();
    if (index > 0 && type != LightType::ambient) return LightType::directional;
    return type;
}

// The index is the light's place in the scene, not a count of lit lights, so hidden and ambient
// lights use up numbers too: a directional light at index 8 is left out even if the first eight
// are hidden. The limit also keeps GL_LIGHT0 + index among the lights that drawLightingPreview
// switches off.
bool previewLit(const Light& light, int index) {
    return light.isVisibleInherited() && index < 8 &&
           previewType(light, index) == LightType::directional;
}

void setMaterial(GLenum pname, float r, float g, float b, float a) {
    const float v[4] = {r, g, b, a};
    glMaterialfv(GL_FRONT_AND_BACK, pname, v);
}

}  // namespace

void setupGLLightBasic(const Light& light, int index) {
    const LightType type = light.lightType();
    if (type == LightType::ambient) return;
    const auto id = static_cast<GLenum>(GL_LIGHT0 + index);
    // A fourth component of 0 makes this a direction, with light coming from the frame's +z; 1
    // makes it a position. GL transforms it by the modelview matrix current at this call, so the
    // light's matrix must already be multiplied in, and later matrix changes do not move the
    // light.
    const float position[4] = {0.0f, 0.0f, 1.0f, type == LightType::directional ? 0.0f : 1.0f};
    glLightfv(id, GL_POSITION, position);
    if (type == LightType::spot) {
        double inner = 0.0;
        double outer = 0.0;
        light.angles(0, inner, outer);
        double exponent = 0.0;
        double cutoff = 180.0;
        spotLightShape(inner, outer, exponent, cutoff);
        const float direction[3] = {0.0f, 0.0f, -1.0f};
        glLightfv(id, GL_SPOT_DIRECTION, direction);
        // An outer angle of 60 gives 61, and 120 is held at 89 and gives 90, the largest cone GL
        // accepts besides the special value 180.
        glLightf(id, GL_SPOT_CUTOFF, static_cast<float>(cutoff + 1.0));
        glLightf(id, GL_SPOT_EXPONENT, static_cast<float>(exponent));
    } else {
        // 180 means no cone. It has to be set because GL keeps light state, and a spot light may
        // have used this index earlier.
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
    }
    // Ambient lights reach the sphere through its material instead, in drawLightingPreview.
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glLightfv(id, GL_AMBIENT, none);
    float c[4];
    light.color(c);
    const auto i = static_cast<float>(light.intensity());
    // The intensity scales the three colours but not alpha. Both diffuse and specular must be set,
    // since GL starts every light but the first with them black.
    const float d[4] = {c[0] * i, c[1] * i, c[2] * i, 1.0f};
    glLightfv(id, GL_DIFFUSE, d);
    glLightfv(id, GL_SPECULAR, d);
    glEnable(id);
}

// Needs a current context, and must not be called while another list is being compiled, because GL
// does not nest glNewList.
void buildIconLists() {
    IconLists& l = lists();
    if (l.bulb != 0) return;
    Box3 bulbBox;
    l.bulb = compileLibraryMesh("lightIcon", bulbBox);
    Box3 sphereBox;
    // The sphere's box is not used; compileLibraryMesh just needs one to fill.
    l.sphere = compileLibraryMesh("sphere", sphereBox);
    // Must follow the bulb's compilation, which fills bulbBox.
    l.bulbBox = compileBoxList(bulbBox);
    l.generation = glFamilyGeneration();
}

// Going through lists() first drops ids of an older family, so the ids deleted here belong to the
// present one. A context of that family must be current. The reset makes the next preview build
// the lists again.
void deleteIconLists() {
    IconLists& l = lists();
    for (GLuint id : {l.bulb, l.bulbBox, l.sphere})
        if (id != 0) glDeleteLists(id, 1);
    l = IconLists();
}

bool iconListsBuilt() {
    return lists().bulb != 0;
}

// Expects the view matrix on the modelview stack and leaves the stack as it found it. With
// drawBulb on, the GL light itself is not touched. After a drawn bulb GL_LIGHTING is on, whatever
// it was before.
void drawLightBulb(const RenderView& view, Light& light, int index, bool drawBulb, bool selected) {
    if (!previewLit(light, index)) return;
    glPushMatrix();
    glMultMatrixd(light.worldMatrix().m);
    if (!drawBulb) {
        setupGLLightBasic(light, index);
        glPopMatrix();
        return;
    }
    const IconLists& l = lists();
    glPushMatrix();
    // GL applies these to the mesh in reverse: the quarter turn about x first, taking the mesh's
    // +y to the light's +z, then the scale. A mesh 100 units tall becomes 0.8 units in the light's
    // frame.
    glScaled(0.008, 0.008, 0.008);
    glRotated(90.0, 1.0, 0.0, 0.0);
    // With lighting off the bulb shows the flat glColor grey, so its look does not depend on the
    // lights it stands for.
    glDisable(GL_LIGHTING);
    const float grey = selected ? 1.0f : 0.5f;
    glColor3f(grey, grey, grey);
    setMaterial(GL_AMBIENT, 0.5f, 0.5f, 0.5f, 1.0f);
    setMaterial(GL_DIFFUSE, 0.5f, 0.5f, 0.5f, 1.0f);
    setMaterial(GL_SPECULAR, 0.0f, 0.0f, 0.0f, 1.0f);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 80.0f);
    glCallList(l.bulb);
    if (selected) {
        glDisable(GL_LIGHTING);
        glLineWidth(1.0f);
        glColor4fv(view.drawingColor(DrawingColor::primarySelection));
        glCallList(l.bulbBox);
    }
    // The sphere and its material depend on lighting being on again.
    glEnable(GL_LIGHTING);
    glPopMatrix();
    glPopMatrix();
}

// The light to mark is found by address, so a null selection marks none. Null entries of the scene
// are skipped but still count in the index.
int drawLightingPreview(Scene& scene, RenderView& view, Camera& camera, const Light* selected) {
    if (!iconListsBuilt()) buildIconLists();
    const FrameProjection projection = computeCameraProjection(view, camera);
    setupFrameState(view);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection.projection.m);
    // Modelview stays the current matrix mode from here on: the light set-up and the bulbs
    // multiply their world matrices onto the view matrix loaded next.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(projection.view.m);
    glEnable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    // setupGLLightBasic only enables lights, so one left on by an earlier drawing would otherwise
    // still shine on the sphere.
    for (int i = 0; i < 8; ++i)
        glDisable(static_cast<GLenum>(GL_LIGHT0 + i));

    float ambient[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool anyAmbient = false;
    const int count = scene.lightCount();
    for (int i = 0; i < count; ++i) {
        Light* light = scene.light(i);
        if (light == nullptr) continue;
        // The eight-light limit does not apply here, as ambient lights take no GL light. Two of
        // grey 0.2 with intensities 1 and 0.5 add up to 0.3.
        if (light->isVisibleInherited() && light->lightType() == LightType::ambient) {
            float c[4];
            light->color(c);
            const auto intensity = static_cast<float>(light->intensity());
            for (int k = 0; k < 4; ++k)
                ambient[k] += c[k] * intensity;
            anyAmbient = true;
        }
        drawLightBulb(view, *light, i, false, false);
    }
    for (int i = 0; i < count; ++i)
        if (Light* light = scene.light(i)) drawLightBulb(view, *light, i, true, light == selected);

    glPushMatrix();
    // Without a MaterialX at index 0 the sphere is drawn with whatever material state GL holds.
    if (const auto* material = dynamic_cast<const MaterialX*>(scene.material(0))) {
        float c[4];
        material->color(c);
        // Only the ambient term takes the material's colour: a red of 0.5 under an ambient sum of
        // 0.4 gives 0.2. As the GL lights have no ambient part, GL multiplies this by its global
        // ambient light alone.
        if (anyAmbient)
            setMaterial(GL_AMBIENT, c[0] * ambient[0], c[1] * ambient[1], c[2] * ambient[2], 1.0f);
        else
            setMaterial(GL_AMBIENT, 0.0f, 0.0f, 0.0f, 0.0f);
        setMaterial(GL_DIFFUSE, 0.6f, 0.6f, 0.6f, 1.0f);
        setMaterial(GL_SPECULAR, 0.75f, 0.75f, 0.75f, 0.75f);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 128.0f);
    }
    glCallList(lists().sphere);
    glPopMatrix();
    return 0;
}

int drawLightingPreviewInTarget(OffscreenTarget& target, Scene& scene, RenderView& view,
                                Camera& camera, const Light* selected) {
    return drawViewInTarget(target, view,
                            [&] { return drawLightingPreview(scene, view, camera, selected); });
}
