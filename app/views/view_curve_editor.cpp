/*
 * Keeps the registered curve editor maker in a function-local static, null until set, which getter
 * and setter reach through one reference.
 */
#include "app/views/view_curve_editor.h"

namespace view_curve_editor_detail {

ViewCurveEditorMaker& registeredMaker() {
    static ViewCurveEditorMaker maker = nullptr;
    return maker;
}

}  // namespace view_curve_editor_detail

ViewCurveEditorMaker viewCurveEditorMaker() {
    return view_curve_editor_detail::registeredMaker();
}

void setViewCurveEditorMaker(ViewCurveEditorMaker maker) {
    view_curve_editor_detail::registeredMaker() = maker;
}
