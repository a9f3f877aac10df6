#pragma once

#include <QDockWidget>
#include <QPointer>
#include <QSize>

#include <array>

class CBinderHolder;
class CMyDockBarFrame;
class QMainWindow;

// The list dock "一覧": a dock the user can put at any edge of the main
// window or float. It holds the paper view (the ancestor-box strip and the
// paper list, or the link list) and the date view, stacked for a dock at
// the left or right or a floating one, side by side for a dock at the top
// or bottom. Its caption row carries the three sort tabs and, with Option
// "CloseBtn", the close button. Its sizes live in "Window\Main".
class CMyDockBar : public QDockWidget
{
    Q_OBJECT

public:
    // Where the dock is: 0 none (floating, hidden or undecided), 1 top,
    // 3 bottom, 129 left, 131 right.
    enum Side { None = 0, Top = 1, Bottom = 3, Left = 129, Right = 131 };
    static constexpr int kMinWidth = 165;
    static constexpr int kMinHeight = 28;
    static constexpr int kCaptionHeight = 20;

    CMyDockBar(CMyDockBarFrame *frame, QMainWindow *parent);
    ~CMyDockBar() override;

    // The paper list (or link list), the ancestor-box strip and a third
    // window the dock keeps out of sight (the frame's second browser host).
    void SetPanes(QWidget *mainPane, QWidget *stripPane, QWidget *thirdPane = nullptr);
    void SetMainPane(QWidget *mainPane);
    QWidget *MainPane() const { return m_mainPane; }
    QWidget *StripPane() const { return m_stripPane; }
    QWidget *ThirdPane() const { return m_thirdPane; }
    CBinderHolder *Holder() const { return m_holder; }

    Side DockSide() const;
    bool IsSideBySide() const { return IsSideBySide(DockSide(), isFloating()); }
    static bool IsSideBySide(int side, bool floating);

    // The strip asks for a height; its width and height follow from where
    // the dock sits.
    void SetStripSize(int height);
    int GetStripWidth() const { return std::max(0, m_stripWidth); }
    int GetStripHeight() const { return std::max(0, m_stripHeight); }
    // (strip width, strip height) for a request of height with levels
    // ancestor rows, at side; paneHeight is the paper view's height.
    static QSize StripSize(int side, bool floating, int height, int levels, int paneHeight);

    // The boundaries of the three sort tabs in a caption of width clientWidth
    // starting at left, for a sort mode.
    static std::array<int, 4> TabBounds(int clientWidth, int left, int mode);
    // The sort tab at x of the caption, or -1.
    int TabAt(int x) const;
    void DrawCaption();
    void PaintCaption(QPainter &p, const QRect &caption);
    QRect CaptionRect() const;
    // A press on the caption: a sort tab asks for its order; true when it
    // was one.
    bool OnCaptionPress(const QPoint &p);

    // The close button of the caption (shown with Option "CloseBtn" 1,
    // never while floating); its click hides the dock. PlaceCloseButton
    // shows or hides it again after the option changed.
    void SetCloseButton(QWidget *button);
    void PlaceCloseButton();
    void OnCloseButton();
    // A width or height that the sizing drag left: at least minimum, cut
    // down to a multiple of 5, and 4 more.
    static int SteppedLength(int length, int minimum);
    // The sizes back into "Window\Main".
    void SaveSizes() const;
    QSize FloatSize() const { return m_floatSize; }
    int DockWidth() const { return m_dockWidth; }
    int DockHeight() const { return m_dockHeight; }
    // Lays the holder out for where the dock is now.
    void RecalcLayout();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Where the dock is docked, shown or not.
    Side DockedSide() const;
    void OnPlaceChanged();
    // The docked width (left or right) or height (top or bottom); -1
    // while floating or hidden.
    int DockedLength() const;
    void StepDraggedLength();
    QMainWindow *MainWindow() const;

    CMyDockBarFrame *m_frame;
    QWidget *m_caption;
    CBinderHolder *m_holder;
    QPointer<QWidget> m_mainPane;
    QPointer<QWidget> m_stripPane;
    QPointer<QWidget> m_thirdPane;
    QPointer<QWidget> m_closeButton;
    QSize m_floatSize;
    int m_dockWidth;
    int m_dockHeight;
    int m_stripWidth = 0;
    int m_stripHeight = 0;
    int m_nRequestedStrip = 0;
    // The docked length when a press on the main window began a drag of
    // its edge, -1 outside a drag.
    int m_nLengthAtPress = -1;
};
