#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/vl_color.h"
#include "toolkit/vl_control.h"

class vlButton;
class vlCapEd;
class vlCaption;
class vlCheckbox;
class vlDevice;
class vlDirectionKnob;
class vlDivider;
class vlEditField;
class vlFill;
class vlMenu;
class vlPictureButton;
class vlPictureFrame;
class vlSlider;
class vlTwirlyPane;

// Sizes and colours of the collapsible panes.
inline constexpr int kTwirlSize = 10;
inline constexpr int kPaneTitleHeight = 15;
// Floats 0.5, 0.4 and 0.6 times 65535: 32767, 26214 and 39321.
vlColor paneContentsColor();
vlColor paneShadowColor();
vlColor paneHighlightColor();

// The window that holds a pane's controls; it passes their commands to its pane.
class vlTwirlyPaneContents : public vlTabbedWindow {
  public:
    vlTwirlyPaneContents(const vlRect& bounds, vlTwirlyPane* pane);
    ~vlTwirlyPaneContents() override = default;
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;

  private:
    vlTwirlyPane* pane_;
};

// A collapsible pane: a twirl button (right when closed, down when open), a title (titled look)
// and a contents window of controls made by the pane's adders, which it owns. The window takes its
// closed or open rectangle and the parent hears the change (the pane's id, value 0) so that it can
// stack its panes again. The compact look has no title, its contents fill it and hold the twirl
// button, and its commands stop at the pane.
class vlTwirlyPane : public vlControl {
  public:
    static constexpr int32_t kTwirlId = 12345;

    vlTwirlyPane(const vlRect& bounds, vlWindow* parent, int32_t commandId, const char* titleText,
                 bool open, bool compact, int compactClosedHeight);
    ~vlTwirlyPane() override;

    // Draws into the contents while the pane is open; derived panes draw their own rows here.
    virtual void drawContents(vlDevice& device);

    void showOpen(bool notify);
    void showClosed(bool notify);
    bool isOpen() const;
    void hideTwirl(bool closeFirst);
    void showTwirl(bool openToo);
    void moveToY(int y);
    void setClosedHeight(int height);
    int closedHeight() const { return closedHeight_; }
    void setOpenHeight(int height);
    void setTitleTooltip(const char* text);
    void setTitleTooltipBody(const char* text);
    void setTitleReportsHover(bool on);
    // The first item whose command id is the id, or whose command id is 0 and window id is.
    vlWindow* findItem(int32_t id) const;

    // The adders: each makes a control in the contents at a place with its fixed size, gives it
    // the contents' colour and keeps it.
    vlPictureFrame* addPictureFrame(int x, int y, int width, int height, int32_t commandId);
    vlPictureButton* addPictureButton(int x, int y, int width, int height, int32_t commandId);
    vlCaption* addLabel(int x, int y, const char* text);
    // Width 33 when 0 or less; digits only; height 16.
    vlEditField* addEditField(int x, int y, int32_t commandId, const char* text, int width);
    // Field width 33 (wide: 48), the caption left of the field.
    vlCapEd* addCapEd(int x, int y, int captionWidth, int32_t commandId, const char* captionText,
                      double value, double step, double bigStep);
    vlCapEd* addWideCapEd(int x, int y, int captionWidth, int32_t commandId,
                          const char* captionText, double value, double step, double bigStep);
    vlMenu* addMenu(int x, int y, int32_t commandId, int width);
    // Width 142.
    vlSlider* addSlider(int x, int y, int32_t commandId, const char* name, double minimum,
                        double maximum, double value, double decimals, bool wideField);
    vlCheckbox* addCheckbox(int x, int y, int32_t commandId, const char* text, bool startChecked);
    vlCheckbox* addTallCheckbox(int x, int y, int32_t commandId, const char* text,
                                bool startChecked);
    // 135 wide when wide, else 62.
    vlButton* addButton(int x, int y, int32_t commandId, const char* label, bool wide);
    vlDirectionKnob* addKnob(int x, int y, int32_t commandId, const char* name, double angle,
                             double secondAngle, bool twoHandles);
    vlDivider* addVerticalDivider(int x, int y, int height);
    vlDivider* addHorizontalDivider(int x, int y, int width);
    vlFill* addFill(int x, int y, int width, int height);
    vlCaption* addBoxedLabel(int x, int y, int width, int height, const char* text);
    // Keeps a control made in the contents by the owner (a control kind the adders lack).
    template <typename T>
    T* keep(T* control) {
        items_.emplace_back(control);
        return control;
    }

    bool listed() const { return listed_; }
    void setListed(bool on) { listed_ = on; }
    bool isCompact() const { return compact_; }
    vlTwirlyPaneContents* contents() const { return contents_.get(); }
    vlPictureButton* twirlButton() const { return twirlButton_.get(); }
    vlCaption* title() const { return title_.get(); }
    const vlRect& closedRect() const { return closedRect_; }
    const vlRect& openRect() const { return openRect_; }
    size_t itemCount() const { return items_.size(); }

    std::string className() const override { return "vlTwirlyPane"; }
    void setBounds(const vlRect& bounds) override;
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;

  private:
    template <typename T>
    T* add(T* control);
    void placeWindow(const vlRect& r);

    bool listed_ = true;
    int32_t notifyId_ = 0;
    bool compact_ = false;
    bool forwardsCommands_ = true;
    std::unique_ptr<vlTwirlyPaneContents> contents_;
    std::unique_ptr<vlPictureButton> twirlButton_;
    std::unique_ptr<vlCaption> title_;
    vlRect closedRect_;
    vlRect openRect_;
    int closedHeight_ = kPaneTitleHeight;
    int openHeight_ = -1;
    std::vector<std::unique_ptr<vlWindow>> items_;
};
