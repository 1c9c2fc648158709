/*
 * Edits a node transform through columns of number fields and keeps the `transform` member in step
 * with them. The constructor builds the columns with addColumn, giving each field its column's
 * first id plus 0, 1 or 2 for the axis, and onCommand uses those ids to find the value that
 * changed. Parents are told kChangeBegins before a change and the child's own command value after
 * it, when `transform` already holds the result. Scale is shown in percent but stored as a factor,
 * and its edits go through scaleEdit, which applies the proportion lock.
 */
#include "app/controls/vl_transform.h"

#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_twirly_pane.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"

namespace {

// Read once when a control is built and written when its lock button is clicked; controls already
// open keep their own lockDown_.
bool gScaleLockOn = true;

}  // namespace

bool scaleLockOn() {
    return gScaleLockOn;
}
void setScaleLockOn(bool on) {
    gScaleLockOn = on;
}

vlTransform::vlTransform(const vlRect& bounds, vlWindow* parent, int32_t commandId, bool hasPivot,
                         bool percentMode)
    : vlControl(bounds, parent, "", commandId) {
    create();
    percentMode_ = percentMode;
    // The left edge of the position fields, from which the later columns are measured. Without a
    // pivot the fields of position, rotation and scale start at 16, 93 and 170; with one they
    // start at 93, 170 and 247.
    const int b = hasPivot ? 93 : 16;
    // The percent form has one row less at the foot of the columns, so the Reset buttons move up
    // into the place of the third row: 87 - 21 = 66.
    const int up = percentMode_ ? 21 : 0;
    if (hasPivot)
        addColumn("Pivot", nullptr, 23, 16, kPivotX, 0, 10, 50, kPivotReset, 87 - up,
                  "Reset pivot values to zero");
    addColumn(percentMode_ ? "Position %" : "Position",
              "Change the position of the\rimage on the object", b + 2, b, kPositionX, 0, 10, 50,
              kPositionReset, 87 - up, "Reset position values to zero");
    addColumn("Rotation", "Rotate the image on the object", b + 78, b + 77, kRotationX, 0, 10, 45,
              kRotationReset, 86 - up, "Reset rotation values to zero");
    addColumn("Scale %", "Make the image bigger or smaller\ras it appears on the object", b + 155,
              b + 154, kScaleX, 100, 1, 5, kScaleReset, 87 - up, "Reset scale values to 100%");
    // The lower limit keeps a typed scale above zero. In percent form there is no Z field, so the
    // null check is needed.
    for (int id = kScaleX; id < kScaleX + 3; ++id)
        if (vlEditField* f = fieldOf(id)) f->setRange(0.1, 10000);
    vlRect r;
    r.setXYWH(b + 203, 0, 11, 15);
    auto lock = std::make_unique<vlPictureButton>(r, this, kLock, 0, 0, 0, 0, 0);
    lock->setKind(5);
    lock->setPicture2(20641);
    lock->setPicture1(20642);
    lock->setTooltip("Lock the proportions of the image", false);
    lock->setTooltipText(
        "The ratio of X to Y will be locked at the\rtime the lock button is "
        "clicked.  You can\rthen change one value and the other will\rtrack "
        "along with it.",
        false);
    lockDown_ = gScaleLockOn;
    if (lockDown_) lock->setDown();
    // A borrowed pointer, taken before the move; children_ owns the button.
    lockButton_ = lock.get();
    children_.push_back(std::move(lock));
}

vlTransform::~vlTransform() {
    // Fields first: their groups take them out of this control's tab order.
    while (!children_.empty())
        children_.pop_back();
}

// Builds a title, up to three labelled fields and a Reset button. Rows start at y 20 and lie 23
// apart, so X, Y and Z sit at 20, 43 and 66. A row left out in percent form does not shift the
// ids: the single rotation field still has kRotationZ, so onCommand changes the Z angle and leaves
// X and Y alone.
void vlTransform::addColumn(const char* title, const char* tooltip, int titleX, int fieldsX,
                            int firstId, double value, double step, double bigStep, int resetId,
                            int resetY, const char* resetTooltip) {
    vlRect r;
    r.setXYWH(titleX, 0, textWidthInUIFont(this, title, true), 15);
    auto caption =
        std::make_unique<vlCaption>(r, this, title, 0, 1, nullptr, false, 0, 0, nullptr, 0);
    if (tooltip) caption->setTooltip(tooltip, false);
    children_.push_back(std::move(caption));
    const char* letters[] = {"X", "Y", "Z"};
    const bool rotation = firstId == kRotationX;
    for (int i = 0; i < 3; ++i) {
        int y = 20 + 23 * i;
        const char* letter = letters[i];
        if (percentMode_) {
            // No Z anywhere; rotation keeps only its Z angle, at the top without a letter.
            if (rotation) {
                if (i != 2) continue;
                y = 20;
                letter = "";
            } else if (i == 2) {
                continue;
            }
        }
        children_.push_back(std::make_unique<vlCapEd>(this, firstId + i, letter, false, fieldsX, y,
                                                      8, value, step, bigStep, 48, true));
    }
    r.setXYWH(fieldsX, resetY, 62, 16);
    auto reset = std::make_unique<vlButton>(r, this, "Reset", resetId, false, nullptr);
    reset->setTooltip(resetTooltip, false);
    children_.push_back(std::move(reset));
}

vlWindow* vlTransform::findChild(int id) const {
    for (const auto& c : children_)
        if (c->commandId() == id || (c->commandId() == 0 && c->windowId() == id)) return c.get();
    return nullptr;
}

// The cast gives null for a missing id and also for a child that is not a labelled field, such as
// a button. Callers rely on this to pass over the Z fields absent in percent form.
vlEditField* vlTransform::fieldOf(int id) const {
    auto* capEd = dynamic_cast<vlCapEd*>(findChild(id));
    return capEd ? capEd->field() : nullptr;
}

void vlTransform::setFields(int firstId, double x, double y, double z) {
    // Written with their decimals, so what the fields show is what the transform holds.
    const double v[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
        if (vlEditField* f = fieldOf(firstId + i)) f->setDouble(v[i]);
}

void vlTransform::setTransform(const NodeTransform& t) {
    transform.assign(t);
    const Vector3 p = transform.translate();
    const Vector3 r = transform.rotate();
    const Vector3 s = transform.scale();
    // The values come from the member after the assignment, and the scale is turned into percent:
    // a factor of 1.5 is shown as 150.
    setFields(kPositionX, p.x, p.y, p.z);
    setFields(kRotationX, r.x, r.y, r.z);
    setFields(kScaleX, s.x * 100, s.y * 100, s.z * 100);
}

// Applies one scale field, in percent, to the axis. With the lock down the other axes follow in
// proportion to lockReference_ and not to the current scale, so a run of edits reported with 0
// measures from one fixed start. From a reference of (1, 2, 1), typing 150 in X gives a ratio of
// 1.5 and a scale of (1.5, 3, 1.5); typing 200 next gives (2, 4, 2).
void vlTransform::scaleEdit(int axis, double v, int32_t value) {
    const Vector3 s = transform.scale();
    // Captured when a locked edit begins; a first edit reported with 0 starts from the current
    // scale.
    if (value != 0 || !lockCaptured_) {
        lockReference_ = s;
        lockCaptured_ = true;
    }
    double next[3] = {s.x, s.y, s.z};
    const double ref[3] = {lockReference_.x, lockReference_.y, lockReference_.z};
    const double edited = v * 0.01;
    next[axis] = edited;
    if (lockDown_) {
        const double r = ref[axis] == edited || ref[axis] == 0 ? 0 : edited / ref[axis];
        for (int i = 0; i < 3; ++i) {
            if (i == axis) continue;
            // A reference of 0 gives no ratio to work with, so the other axes then take the edited
            // factor itself.
            next[i] = r == 0 ? edited : ref[i] * r;
            // The factor is worked out before the field is looked up, so Z follows the lock in
            // percent form too, where it has no field.
            if (vlEditField* f = fieldOf(kScaleX + i)) f->setDouble(next[i] * 100);
        }
    }
    transform.setScale(next[0], next[1], next[2]);
}

bool vlTransform::onCommand(vlEvent& event) {
    // Passed on before anything is changed, so the parent can still read the old transform.
    if (event.value == kChangeBegins) {
        notifyParent(kChangeBegins, kEventOther);
        return true;
    }
    if (vlTabbedWindow::onCommand(event)) return true;
    const int id = event.id;
    vlEditField* field = fieldOf(id);
    const double v = field ? field->doubleValue() : 0;
    // Returns the vector with the edited axis replaced by the field's value. The index is id -
    // first, so it may be called only for the three ids of that column.
    auto replaced = [&](Vector3 a, int first) {
        double c[3] = {a.x, a.y, a.z};
        c[id - first] = v;
        return Vector3{c[0], c[1], c[2]};
    };
    switch (id) {
        case kPivotX:
        case kPivotX + 1:
        case kPivotX + 2: {
            const Vector3 o = replaced(transform.origin(), kPivotX);
            transform.setOrigin(o.x, o.y, o.z);
            break;
        }
        case kPivotReset:
            // The Reset cases announce the change themselves, before touching the transform, and
            // then write the new values into the fields.
            notifyParent(kChangeBegins, kEventOther);
            transform.setOrigin(0, 0, 0);
            setFields(kPivotX, 0, 0, 0);
            break;
        case kPositionX:
        case kPositionX + 1:
        case kPositionX + 2: {
            const Vector3 p = replaced(transform.translate(), kPositionX);
            transform.setTranslate(p.x, p.y, p.z);
            break;
        }
        case kPositionReset:
            notifyParent(kChangeBegins, kEventOther);
            transform.setTranslate(0, 0, 0);
            setFields(kPositionX, 0, 0, 0);
            break;
        case kRotationX:
        case kRotationX + 1:
        case kRotationZ: {
            const Vector3 r = replaced(transform.rotate(), kRotationX);
            transform.setRotate(r.x, r.y, r.z);
            break;
        }
        case kRotationReset:
            notifyParent(kChangeBegins, kEventOther);
            transform.setRotate(0, 0, 0);
            setFields(kRotationX, 0, 0, 0);
            break;
        case kLock:
            notifyParent(kChangeBegins, kEventOther);
            lockDown_ = !lockDown_;
            // Remembered for controls built later. The click leaves the scale as it is; the lock
            // takes effect at the next scale edit.
            gScaleLockOn = lockDown_;
            if (lockButton_) {
                if (lockDown_)
                    lockButton_->setDown();
                else
                    lockButton_->setUp();
            }
            break;
        case kScaleX:
        case kScaleX + 1:
        case kScaleX + 2:
            scaleEdit(id - kScaleX, v, event.value);
            break;
        case kScaleReset:
            notifyParent(kChangeBegins, kEventOther);
            transform.setScale(1, 1, 1);
            setFields(kScaleX, 100, 100, 100);
            break;
        default:
            break;
    }
    notifyParent(event.value, kEventOther);
    return true;
}

bool vlTransform::draw(vlEvent&) {
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    drawBackground(off);
    off.copyTo(&paint);
    return true;
}

void vlTransform::setBackgroundColor(const vlColor& color, bool all) {
    vlControl::setBackgroundColor(color, all);
    for (auto& c : children_)
        c->setBackgroundColor(color, all);
}

vlTransform* makeTransform(vlWindow* parent, int x, int y, int width, int32_t commandId,
                           bool hasPivot, bool percentMode) {
    // The heights leave room for the Reset row, 16 high: it ends at 87 + 16 = 103 of 105 in the
    // full form and at 66 + 16 = 82 of 85 in percent form.
    return new vlTransform(vlRect(x, y, x + width, y + (percentMode ? 85 : 105)), parent, commandId,
                           hasPivot, percentMode);
}

vlTransform* addTransform(vlTwirlyPane& pane, int x, int y, int width, int32_t commandId,
                          bool hasPivot, bool percentMode) {
    vlTransform* transform =
        pane.keep(makeTransform(pane.contents(), x, y, width, commandId, hasPivot, percentMode));
    transform->setBackgroundColor(paneContentsColor(), false);
    return transform;
}
