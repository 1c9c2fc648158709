#pragma once

// The numeric transform a double-click on the selection frame opens: which parts the Transform
// dialog offers for the frame part under the pointer, the dialog through an interface (the
// dialog lives above this library; start-up registers it), and the transform the accepted
// values make.

#include "app/vector/vector_tool_rules.h"
#include "core/matrix4.h"
#include "core/vector2.h"
#include "core/vl_rect.h"
#include "scene/node_transform.h"

// The modal Transform dialog.
class TransformDialogRunner {
  public:
    virtual ~TransformDialogRunner() = default;
    // Shows `values` with the offered parts in a dialog titled `title` at `bounds`, modally.
    // True when accepted, with the offered parts of `values` replaced by the typed ones; `bounds`
    // gets where the dialog stood when it closed, accepted or not.
    virtual bool run(const char* title, vlRect& bounds, NodeTransform& values,
                     TransformOffer offer) = 0;

  protected:
    TransformDialogRunner() = default;
    TransformDialogRunner(const TransformDialogRunner&) = default;
    TransformDialogRunner& operator=(const TransformDialogRunner&) = default;
};

// The registered dialog, or none: without one a double-click on the frame opens nothing and
// changes nothing. Main thread; the caller keeps the runner alive while registered.
TransformDialogRunner* transformDialogRunner();
void setTransformDialogRunner(TransformDialogRunner* runner);

// Where the Transform dialog last stood on the screen, for the whole program; (-10000, -10000)
// before it was first opened.
vlPoint transformDialogPosition();
void resetTransformDialogPosition();

struct NumericTransformResult {
    bool accepted = false;
    TransformOffer offer;
    NumericTransformValues values;
    Matrix4 matrix = Matrix4::identity();
};

// One view's numeric transform: remembers the values the dialog showed last.
class NumericTransform {
  public:
    // The dialog is 300 x 167 pixels.
    static constexpr int kDialogWidth = 300;
    static constexpr int kDialogHeight = 167;

    // Opens the dialog for a double-click on frame part hitKind, with the frame's pivot and z
    // rotation (degrees). Not accepted, and no dialog shown, for a part that offers nothing or
    // without a registered dialog; a cancelled dialog changes nothing but the remembered
    // position. Accepted values become the remembered ones.
    NumericTransformResult ask(int hitKind, Vector2 pivot, double frameRotation);

    const NodeTransform& rememberedValues() const { return remembered_; }

  private:
    NodeTransform remembered_;
};
