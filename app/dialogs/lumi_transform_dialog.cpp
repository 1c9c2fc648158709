/*
 * Lays out up to nine number fields in three columns and converts between what they show and a
 * NodeTransform. Fields are found by command id through the kParts table, and a layout without
 * some axis leaves that slot empty, which the lookups report as null and the readers replace by a
 * neutral value. Edits, resets and the lock arrive in onCommand, which updates the fields first
 * and tells the receiver last. A locked scale edit works from two stored sets of factors, the
 * current and the reference ones, which setValues fills and later edits move on. The lock itself
 * is one flag shared by all instances.
 */
#include "app/dialogs/lumi_transform_dialog.h"

#include "core/system_utils.h"
#include "core/vl_color.h"
#include "scene/node_transform.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_cap_ed.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/vl_event.h"

namespace lumi_transform_dialog_detail {

// Part numbers index kParts as well as the arrays of fields, boxes, headings and reset buttons;
// translation is part 0.
constexpr int kRotate = 1;
constexpr int kScale = 2;
constexpr int32_t kNeverShown = -10000;
constexpr int32_t kLockDownPicture = 1650;
constexpr int32_t kLockUpPicture = 1651;

// The flag lives as long as the program and starts out locked. It is returned by reference so that
// setScaleLocked can write through it.
bool& lockFlag() {
    static bool locked = true;
    return locked;
}

// One column's ids and limits. Only the first field's id is stored: the Y and Z fields must have
// the next two ids.
struct PartEntry {
    int32_t boxId;
    int32_t firstFieldId;
    int32_t resetId;
    double minimum, maximum, step, bigStep;
};

// The row order is the part number, so it must stay translate, rotate, scale. Scale limits are
// percentages: 1 to 1000 stands for factors 0.01 to 10.
constexpr PartEntry kParts[3] = {
    {LumiTransformDialog::kTranslateBoxId, LumiTransformDialog::kTranslateXId,
     LumiTransformDialog::kTranslateResetId, -1000, 1000, 1, 10},
    {LumiTransformDialog::kRotateBoxId, LumiTransformDialog::kRotateXId,
     LumiTransformDialog::kRotateResetId, -360, 360, 1, 15},
    {LumiTransformDialog::kScaleBoxId, LumiTransformDialog::kScaleXId,
     LumiTransformDialog::kScaleResetId, 1, 1000, 1, 10},
};

// The part and axis of a field id, false for any other id.
bool fieldSlot(int32_t id, int* part, int* axis) {
    // An id belongs to a part when it lies 0 to 2 above that part's first id. Id 12 is 1 above 11,
    // so it gives part 1, axis 1; id 9 is 3 above 6 and below the other two, so it gives false and
    // leaves both outputs untouched.
    for (int p = 0; p < 3; ++p) {
        const int32_t k = id - kParts[p].firstFieldId;
        if (k >= 0 && k < 3) {
            *part = p;
            *axis = k;
            return true;
        }
    }
    return false;
}

}  // namespace lumi_transform_dialog_detail

void placeRememberedDialog(vlWindow& dialog, const vlRect& bounds) {
    using lumi_transform_dialog_detail::kNeverShown;
    // One coordinate at the marker value is enough to leave the dialog where it is.
    if (bounds.left() != kNeverShown && bounds.top() != kNeverShown)
        dialog.moveTo(bounds.left(), bounds.top());
}

bool LumiTransformDialog::scaleLocked() {
    return lumi_transform_dialog_detail::lockFlag();
}

void LumiTransformDialog::setScaleLocked(bool on) {
    lumi_transform_dialog_detail::lockFlag() = on;
}

LumiTransformDialog::LumiTransformDialog(const vlRect& bounds, const char* title, bool showZ,
                                         bool useCheckBoxes, vlWindow* receiverWindow,
                                         int32_t receiverCommand, bool percentTranslate)
    : LumiDialog(vlRect(0, 0, bounds.width(), bounds.height()), title),
      showZ_(showZ),
      percentTranslate_(percentTranslate),
      receiverWindow_(receiverWindow),
      receiverCommand_(receiverCommand) {
    using namespace lumi_transform_dialog_detail;
    // The base class was given only the size, at 0, 0; the remembered position is applied once the
    // window exists.
    create();
    placeRememberedDialog(*this, bounds);
    // Three columns: translation, rotation, scale. The sizes follow from the column width, so a
    // wider dialog spreads them out.
    const int columnWidth = bounds.width() / 3;
    // The casts cut the halves off. A width of 420 gives columns of 140, headers of 107, fields of
    // 90 and a step of 132, so the columns start at 10, 147 and 284.
    const int headerWidth = static_cast<int>(columnWidth - 32.5);
    const int fieldWidth = static_cast<int>(columnWidth - 49.5);
    const int dividerStep = static_cast<int>(columnWidth - 7.5);
    const char* const kHeadings[3] = {percentTranslate ? "Translate %" : "Translate", "Rotate",
                                      percentTranslate ? "Scale %" : "Scale"};
    int left = 10;
    for (int part = 0; part < 3; ++part) {
        // A part gets either a box or a plain heading. An empty box slot later means that the part
        // is on.
        if (useCheckBoxes) {
            partBoxes_[part] = std::make_unique<vlCheckbox>(
                vlRect(left, 22, left + headerWidth, 22 + 16), this, kHeadings[part],
                kParts[part].boxId, true, false, nullptr, false);
        } else {
            // The scale heading is 17 narrower, so that it ends one short of the lock button
            // placed beside it; at the full header width the two would overlap.
            const int width = part == kScale ? fieldWidth : headerWidth;
            headings_[part] = std::make_unique<vlCaption>(
                vlRect(left + 17, 22, left + 17 + width, 22 + 16), this, kHeadings[part], 0, 1,
                nullptr, false, 0, 0, nullptr, 0);
        }
        buildPart(part, left, headerWidth, fieldWidth, dividerStep);
        left += dividerStep + 5;
    }
    buildButtons(bounds.width(), bounds.height());
    show();
    setCursorById(-1);
}

LumiTransformDialog::~LumiTransformDialog() = default;

// Drops the number fields too. From then on the lookups give null, showValue does nothing and
// applyTo falls back on its neutral values.
void LumiTransformDialog::resetFields() {
    LumiDialog::resetFields();
    for (auto& part : fields_)
        for (auto& f : part)
            f.reset();
}

void LumiTransformDialog::buildPart(int part, int left, int headerWidth, int fieldWidth,
                                    int dividerStep) {
    using namespace lumi_transform_dialog_detail;
    const PartEntry& entry = kParts[part];
    const char* const kLetters[3] = {"X:", "Y:", "Z:"};
    const int x = left + 17;
    // Without Z, translation and scale get two rows and leave their third slot empty.
    const int rows = showZ_ ? 3 : 2;
    if (part == kRotate && !showZ_) {
        // The 2D layout turns about Z only: one field without a letter.
        fields_[part][2] =
            std::make_unique<vlCapEd>(this, entry.firstFieldId + 2, "", false, x, 48, 12, 0.0,
                                      entry.step, entry.bigStep, fieldWidth, true);
    } else {
        for (int axis = 0; axis < rows; ++axis)
            fields_[part][axis] = std::make_unique<vlCapEd>(
                this, entry.firstFieldId + axis, kLetters[axis], false, x, 48 + 26 * axis, 12, 0.0,
                entry.step, entry.bigStep, fieldWidth, true);
    }
    for (auto& f : fields_[part])
        if (f) f->field()->setRange(entry.minimum, entry.maximum);
    // The reset button takes the row after the last field, rows being 26 apart from 48: 74 after
    // one field, 100 after two and 126 after three.
    int resetTop = part == kRotate ? 74 : 100;
    if (showZ_) resetTop = 126;
    resets_[part] =
        std::make_unique<vlButton>(vlRect(x, resetTop, x + headerWidth - 3, resetTop + 16), this,
                                   "Reset", entry.resetId, false, nullptr);
    // Dividers stand only between columns, so the last part has none and gets the lock button
    // instead.
    if (part < 2) {
        const vlColor grey(0x7878, 0x7878, 0x7878, vlColor::kModelRGB);
        const int height = showZ_ ? 125 : 99;
        dividers_[part] = std::make_unique<vlFill>(
            vlRect(left + dividerStep, 22, left + dividerStep + 1, 22 + height), this, grey, false);
    } else {
        const int lockLeft = left + headerWidth + 1;
        lock_ = std::make_unique<vlPictureButton>(vlRect(lockLeft, 22, lockLeft + 11, 22 + 15),
                                                  this, kLockId, 0, 0, 0, 0, 0);
        lock_->setKind(5);
        lock_->setPicture1(kLockUpPicture);
        lock_->setPicture2(kLockDownPicture);
        // A new dialog takes over the lock state left by the one before; button down means locked.
        if (scaleLocked()) lock_->setDown();
    }
}

void LumiTransformDialog::buildButtons(int width, int height) {
    // The controls are placed from the right edge inwards, so they stay in the corner at any
    // dialog size.
    const int top = height - 26;
    cancelButton_ = std::make_unique<vlButton>(vlRect(width - 140, top, width - 80, top + 16), this,
                                               "Cancel", kCancelId, false, nullptr);
    okButton_ = std::make_unique<vlButton>(vlRect(width - 70, top, width - 10, top + 16), this,
                                           "OK", kOkId, false, nullptr);
    if (receiverWindow_ == nullptr) return;
    applyButton_ = std::make_unique<vlButton>(vlRect(width - 210, top, width - 150, top + 16), this,
                                              "Apply", kApplyId, false, nullptr);
    autoApplyBox_ =
        std::make_unique<vlCheckbox>(vlRect(width - 290, height - 28, width - 220, height - 12),
                                     this, "Auto Apply", kAutoApplyId, true, false, nullptr, false);
    // Auto Apply starts checked, so edits reach the receiver unless the opener or the user turns
    // it off.
    autoApplyBox_->check();
}

// Null has two causes: the id is no number field, or this layout lacks the axis, as with rotation
// X when Z is hidden.
vlCapEd* LumiTransformDialog::capEd(int32_t id) const {
    int part = 0;
    int axis = 0;
    if (!lumi_transform_dialog_detail::fieldSlot(id, &part, &axis)) return nullptr;
    return fields_[part][axis].get();
}

vlEditField* LumiTransformDialog::field(int32_t id) const {
    vlCapEd* f = capEd(id);
    return f != nullptr ? f->field() : nullptr;
}

vlCheckbox* LumiTransformDialog::checkBox(int32_t id) const {
    using namespace lumi_transform_dialog_detail;
    if (id == kAutoApplyId) return autoApplyBox_.get();
    for (int p = 0; p < 3; ++p)
        if (kParts[p].boxId == id) return partBoxes_[p].get();
    return nullptr;
}

vlButton* LumiTransformDialog::button(int32_t id) const {
    using namespace lumi_transform_dialog_detail;
    switch (id) {
        case kOkId:
            return okButton_.get();
        case kCancelId:
            return cancelButton_.get();
        case kApplyId:
            return applyButton_.get();
        default:
            break;
    }
    for (int p = 0; p < 3; ++p)
        if (kParts[p].resetId == id) return resets_[p].get();
    return nullptr;
}

// An absent field is skipped silently, which lets callers pass all three axes of a part whatever
// the layout.
void LumiTransformDialog::showValue(int32_t id, double value) {
    if (vlCapEd* f = capEd(id)) {
        f->field()->setDouble(value);
        f->refresh();
        if (f->caption() != nullptr) f->caption()->refresh();
    }
}

void LumiTransformDialog::setValues(const NodeTransform& transform, bool translateOn, bool rotateOn,
                                    bool scaleOn) {
    const Vector3 t = transform.translate();
    const Vector3 r = transform.rotate();
    const Vector3 s = transform.scale();
    // A translation of 0.25 shows as -25 in percent mode; applyTo multiplies by -0.01 and gets
    // 0.25 back.
    const double shift = percentTranslate_ ? -100.0 : 1.0;
    showValue(kTranslateXId, t.x * shift);
    showValue(kTranslateXId + 1, t.y * shift);
    showValue(kTranslateXId + 2, t.z * shift);
    showValue(kRotateXId, r.x);
    showValue(kRotateXId + 1, r.y);
    showValue(kRotateXId + 2, r.z);
    showValue(kScaleXId, s.x * 100.0);
    showValue(kScaleXId + 1, s.y * 100.0);
    showValue(kScaleXId + 2, s.z * 100.0);
    // The factors are kept as the transform gives them, not read back from the fields, and both
    // sets start equal so that the first locked edit has a base.
    currentScale_ = {s.x, s.y, s.z};
    referenceScale_ = currentScale_;
    // Scale first, translation last: the focus ends in the first part that is on.
    const bool on[3] = {translateOn, rotateOn, scaleOn};
    // Without Z, the only rotation field is the third one, so the focus must go there.
    const int32_t focusIds[3] = {kTranslateXId, showZ_ ? kRotateXId : kRotateXId + 2, kScaleXId};
    for (int part = 2; part >= 0; --part) {
        if (partBoxes_[part]) {
            if (on[part])
                partBoxes_[part]->check();
            else
                partBoxes_[part]->uncheck();
        }
        if (on[part])
            if (vlEditField* f = field(focusIds[part])) f->focus();
    }
}

void LumiTransformDialog::applyTo(NodeTransform& result, bool& translateOn, bool& rotateOn,
                                  bool& scaleOn, bool invertScale) const {
    // Whatever the caller's transform held is discarded, including its orders.
    result = NodeTransform("trs", "xyz");
    translateOn = !partBoxes_[0] || partBoxes_[0]->isChecked();
    rotateOn = !partBoxes_[1] || partBoxes_[1]->isChecked();
    scaleOn = !partBoxes_[2] || partBoxes_[2]->isChecked();
    // The second argument stands in for an absent field: 0 for translation and rotation, 100
    // percent for scale, so a hidden Z axis keeps a factor of 1.
    auto valueOf = [this](int32_t id, double missing) {
        const vlEditField* f = field(id);
        return f != nullptr ? f->doubleValue() : missing;
    };
    const double shift = percentTranslate_ ? -0.01 : 1.0;
    result.setTranslate(valueOf(kTranslateXId, 0) * shift, valueOf(kTranslateXId + 1, 0) * shift,
                        valueOf(kTranslateXId + 2, 0) * shift);
    result.setRotate(valueOf(kRotateXId, 0), valueOf(kRotateXId + 1, 0),
                     valueOf(kRotateXId + 2, 0));
    double s[3];
    for (int axis = 0; axis < 3; ++axis) {
        // A field of 200 gives the factor 2, or 0.5 when inverted.
        s[axis] = valueOf(kScaleXId + axis, 100.0) * 0.01;
        // A factor of 0 has no reciprocal: it stays 0.
        if (invertScale && s[axis] != 0.0) s[axis] = 1.0 / s[axis];
    }
    result.setScale(s[0], s[1], s[2]);
}

// False as well when there is no box, that is, without a receiver.
bool LumiTransformDialog::autoApply() const {
    return autoApplyBox_ && autoApplyBox_->isChecked();
}

void LumiTransformDialog::setAutoApply(bool on) {
    if (!autoApplyBox_) return;
    if (on)
        autoApplyBox_->check();
    else
        autoApplyBox_->uncheck();
}

void LumiTransformDialog::resetPart(int32_t firstId, double value) {
    for (int axis = 0; axis < 3; ++axis)
        showValue(firstId + axis, value);
}

// Carries a typed scale over to the other axes while the lock is on. The id must be one of the
// three scale fields, since its offset indexes the stored factors; onCommand checks that before
// calling.
void LumiTransformDialog::updateProportionalScale(int32_t id, int32_t value) {
    const int k = id - kScaleXId;
    vlEditField* typed = field(id);
    if (typed == nullptr) return;
    // A nonzero value makes the current factors the new reference; at 0 the old one stays, so
    // successive edits scale from the same start and do not compound. From 1, 2, 1, typing 150 in
    // X gives a ratio of 1.5 and shows 300 and 150; a following 200 with value 0 gives 400 and
    // 200.
    if (value != 0) referenceScale_ = currentScale_;
    const double v = typed->doubleValue() * 0.01;
    if (scaleLocked()) {
        const double reference = referenceScale_[static_cast<size_t>(k)];
        // A reference of 0 cannot give a ratio: the others keep theirs.
        const double ratio = (reference == v || reference == 0.0) ? 1.0 : v / reference;
        // The edited field is left out so that what the user is typing is not rewritten.
        for (int j = 0; j < 3; ++j)
            if (j != k && field(kScaleXId + j) != nullptr)
                showValue(kScaleXId + j, referenceScale_[static_cast<size_t>(j)] * ratio * 100.0);
    }
    // Read back from the fields, so the stored factors match what these hold. It runs with the
    // lock off too, so that a later lock keeps the latest proportions; an absent axis keeps its
    // old factor.
    for (int j = 0; j < 3; ++j)
        if (vlEditField* f = field(kScaleXId + j))
            currentScale_[static_cast<size_t>(j)] = f->doubleValue() * 0.01;
}

// Used for automatic updates only; the Apply button sends its command itself, whatever the box
// says.
void LumiTransformDialog::notifyReceiver() {
    if (autoApply() && receiverWindow_ != nullptr)
        receiverWindow_->sendCommand(receiverCommand_, 0, kEventOther);
}

bool LumiTransformDialog::onCommand(vlEvent& event) {
    using namespace lumi_transform_dialog_detail;
    if (event.value == 2 && vlTabbedWindow::onCommand(event)) return false;
    int part = 0;
    int axis = 0;
    switch (event.id) {
        case kOkId:
            finish(true);
            return false;
        case kCancelId:
            finish(false);
            return false;
        case kApplyId:
            // Takes the focus away from the field being edited before the receiver is told to read
            // the values.
            takeFocus(this);
            if (receiverWindow_ != nullptr)
                receiverWindow_->sendCommand(receiverCommand_, 0, kEventOther);
            return false;
        case kTranslateResetId:
            resetPart(kTranslateXId, 0.0);
            break;
        case kRotateResetId:
            resetPart(kRotateXId, 0.0);
            break;
        case kScaleResetId:
            resetPart(kScaleXId, 100.0);
            // The shown factors are the ones a locked edit scales from.
            currentScale_ = {1.0, 1.0, 1.0};
            break;
        case kLockId:
            // Button and shared flag change together, or the picture would disagree with what the
            // next scale edit does. The numbers stay as they are until then.
            if (lock_->isDown()) {
                lock_->setUp();
                setScaleLocked(false);
            } else {
                lock_->setDown();
                setScaleLocked(true);
            }
            lock_->refresh();
            break;
        default:
            // Ids that are no number field, the part boxes and Auto Apply among them, end here
            // without a message to the receiver.
            if (!fieldSlot(event.id, &part, &axis)) return false;
            if (part == kScale) updateProportionalScale(event.id, event.value);
            break;
    }
    // Comes after the resets and the proportional update, so the receiver reads finished values.
    notifyReceiver();
    return false;
}

bool LumiTransformDialog::onKeyDown(vlEvent& event) {
    if (event.key == 13 || event.key == 3) {
        // The key is sent as the button's command, so it takes the same path through onCommand as
        // a click. Return (13) confirms and Escape (27) cancels; keys not handled here go to the
        // base class.
        sendCommand(kOkId, 0, kEventOther);
        return true;
    }
    if (event.key == 27) {
        sendCommand(kCancelId, 0, kEventOther);
        return true;
    }
    return LumiDialog::onKeyDown(event);
}
