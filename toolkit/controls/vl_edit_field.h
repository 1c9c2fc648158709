#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "toolkit/vl_control.h"
#include "toolkit/vl_event.h"

// The text entry of panels and dialogs. Typed text is filtered (digits-only, upper case), taken
// by Enter or Tab, put back by Escape, and reported to the parent under the field's window id:
// -12345 a commit begins, 1 the text is in place, 0 the edit is finished, 2 Tab was pressed.
// The text is UTF-8 of any length; the caret and selection move by whole characters.
class vlEditField : public vlControl {
  public:
    // Reports to the parent (as command values).
    static constexpr int32_t kCommitted = 1;
    static constexpr int32_t kFinished = 0;
    static constexpr int32_t kTabbed = 2;

    vlEditField(const vlRect& bounds, vlWindow* parent, int32_t commandId, bool numericOnly,
                bool multiLine, bool unusedA, bool upperCase, bool unusedB, bool unusedC,
                bool unusedD, bool allowEmpty, bool selectAllOnCommit);
    ~vlEditField() override = default;

    // Range and steps are kept for the owner; the field neither clamps nor steps with them.
    virtual void setRange(double minimum, double maximum);
    virtual void setMinimum(double minimum) { minimum_ = minimum; }
    virtual void setMaximum(double maximum) { maximum_ = maximum; }
    virtual void setSteps(double step, double fineStep, double bigStep);
    // Shown and taken as the accepted text, with no report.
    virtual void setText(const char* text);
    virtual void setInt(int value);
    // 0 for either zero, otherwise six significant digits as "%g" gives them.
    virtual void setDouble(double value);
    // The whole text, whatever its length.
    virtual std::string getText() const { return text_; }
    // The leading whole number (0 when there is none).
    virtual int intValue() const;
    // The leading decimal number (0 when there is none).
    virtual double doubleValue() const;
    virtual void notifyChanged() { notifyParent(kFinished, kEventOther); }
    virtual void commit();
    virtual void revert();
    virtual bool hasFocus() const;
    virtual void setNotifyOnEveryFocusLoss(bool on) { notifyOnEveryFocusLoss_ = on; }
    virtual void setLineLimit(int count);
    virtual int lineLimit() const { return hasLineLimit_ ? lineLimit_ : 0; }
    virtual void onFocusLost();
    virtual void setSpaceToParent(bool on) { spaceToParent_ = on; }
    virtual bool spaceToParent() const { return spaceToParent_; }
    virtual void setUserFlag(bool on) { userFlag_ = on; }
    virtual bool userFlag() const { return userFlag_; }
    virtual void editHook() {}

    // The whole text when it reads as one number, and nothing otherwise (also for "").
    std::optional<double> numberValue() const;
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    double step() const { return step_; }
    double fineStep() const { return fineStep_; }
    double bigStep() const { return bigStep_; }
    const std::string& acceptedText() const { return acceptedText_; }
    const std::string& reportedText() const { return reportedText_; }
    // Selection as byte offsets into the text, start <= end; equal when nothing is selected.
    size_t selectionStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
    size_t selectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
    size_t caret() const { return caret_; }
    void select(size_t anchor, size_t caret);
    std::string selectedText() const;
    bool acceptsInput() const { return inputEnabled_; }

    std::string className() const override { return "vlEditField"; }
    void focus() override;
    bool onKeyDown(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onDoubleClick(vlEvent& event) override;
    void onSetFocus() override;
    void onKillFocus() override;
    bool draw(vlEvent& event) override;
    void resetFields() override;
    void refresh() override { requestRedraw(); }
    void disable() override;
    void enable() override;
    bool acceptTabFocus() override;
    bool acceptBackTabFocus() override;
    void notifyParent(int32_t value, int32_t kind) override;
    bool hasSelection() override { return selectionStart() != selectionEnd(); }
    bool canPaste() override { return true; }
    bool cut() override;
    bool copy() override;
    bool paste(int32_t, int32_t) override;

  private:
    // Replaces the selection with text that has passed the filters.
    void replaceSelection(const std::string& text);
    // The characters of `text` the field takes (digits-only, upper case, line breaks).
    std::string filtered(const std::string& text) const;
    bool takesCharacter(uint32_t cp) const;
    void moveCaret(size_t to, bool extend);
    size_t previousCharacter(size_t at) const;
    size_t nextCharacter(size_t at) const;
    size_t offsetAtPoint(int x, int y);
    // Selects the line under the point: the whole text of a one-line field.
    void selectLineAt(int x, int y);
    void keyEnter(bool keypad);
    void keyTab();
    void keySpace();

    double minimum_ = 0;
    double maximum_ = 0;
    double step_ = 1;
    double bigStep_ = 10;
    double fineStep_ = 1;
    bool numericOnly_ = false;
    bool multiLine_ = false;
    bool upperCase_ = false;
    bool hasLineLimit_ = false;
    int lineLimit_ = 0;
    bool selectAllOnCommit_ = false;
    bool notifyOnEveryFocusLoss_ = false;
    bool allowEmpty_ = false;
    std::string acceptedText_;
    std::string reportedText_;
    bool spaceToParent_ = false;
    bool userFlag_ = false;

    std::string text_;
    size_t caret_ = 0;
    size_t anchor_ = 0;
    bool inputEnabled_ = true;
    bool selecting_ = false;
    bool focused_ = false;
    // Where and when the last double click was: a press just after it selects the whole line.
    int64_t doubleClickTime_ = -1;
    vlPoint doubleClickPoint_;
    int scrollX_ = 0;
};
