#pragma once

#include "panes/PaneTimers.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>
#include <memory>

class CAddressBox;
class CPageSlideBox;
class CStripFrame;
class QPainter;

// The strip of large command buttons across the top of the paper area: new
// paper, previous, next, to the trash; the address strip; the tag icon that
// is dragged onto the desktop to stick a tag on the paper; the three
// view-mode tabs; the open paper's label in its frame. Holding previous or
// next pages through the box in the paper slider.
class CMenuBox : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kButtons = 4;
    static constexpr int kButtonSize = 34;
    static constexpr int kHeight = 36;
    // Timers: the repeats of the held previous and next buttons, the tag
    // icon's hover and the buttons' hover.
    enum Timer { PreviousRepeat = 1, NextRepeat = 2, TagHover = 3, ButtonHover = 5 };

    CMenuBox(CStripFrame *frame, QWidget *parent = nullptr);
    ~CMenuBox() override;

    void SetTimers(std::unique_ptr<PaneTimers> timers);
    void SetSlider(CPageSlideBox *slider) { m_slider = slider; }
    CAddressBox *AddressBox() const { return m_address; }

    // tabsOnly: the view-mode tabs are drawn again; else the buttons whose
    // state changed, the label, the tag icon and the address strip.
    void UpdateButtons(bool tabsOnly);
    bool IsButtonEnabled(int i) const;
    void SetTagIconRect(const QRect &rect) { m_rcTagIcon = rect; }
    // The tab blend and the tag icon's colour from the settings again.
    void LoadTabStyle();
    // The button at x, or -1 outside the button area (4 counts as disabled).
    static int ButtonAt(int x);
    static QRect ButtonRect(int i);
    // The view-mode tab at x.
    static int TabAt(int x);
    QRect TabsRect() const { return m_rcTabs; }
    QRect TagIconRect() const { return m_rcTagIcon; }
    QRect LabelRect() const { return m_rcLabel; }
    int HoverButton() const { return m_nHoverButton; }
    int PressedButton() const { return m_bPressed ? m_nPressedButton : -1; }
    // Where the gradient begins (none when it is beyond the width).
    static int GradientStart(int width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void OnPress(const QPoint &point, const QPoint &global);
    void OnTimer(int id);
    void SetHoverButton(int button);
    void EndPress();
    bool PaperOpen() const;
    void DrawButtons(QPainter &painter);
    void DrawTagIcon(QPainter &painter);
    void DrawTabs(QPainter &painter);
    void DrawGradient(QPainter &painter);
    void DrawLabel(QPainter &painter);

    CStripFrame *const m_frame;
    CAddressBox *m_address;
    QPointer<CPageSlideBox> m_slider;
    std::unique_ptr<PaneTimers> m_timers;
    QColor m_crTabBlend;
    QColor m_crTagBack;
    std::array<QImage, 2 * kButtons> m_faces; // enabled faces, then disabled ones
    std::array<QImage, kButtons> m_hoverFaces;
    int m_nPartialButton = -1;
    QRect m_rcLabel;
    int m_nHoverTab = -1;
    QRect m_rcTabs;
    QFont m_font;
    bool m_bTagIconHover = false;
    int m_nHoverButton = -1;
    QRect m_rcTagIcon;
    bool m_bTagDrag = false;
    std::array<bool, kButtons> m_abEnabled{};
    bool m_bRepeated = false;
    bool m_bPressed = false;
    int m_nPressedButton = -1;
};
