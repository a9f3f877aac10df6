#pragma once

#include <QWidget>

class CEditEx;
class CEditFrame;
class CEditLinkCheckCtrl;

// The heading-link bar, at the right end of the widget it is put in: its
// check box turns the links to other papers on
// and off (Option EditLink); the editor shows the change at once and the
// scan starts again over the text as it is.
class CEditLinkCheck : public QWidget
{
    Q_OBJECT

public:
    CEditLinkCheck(CEditFrame *frame, CEditEx *editor, QWidget *parent = nullptr);

    CEditLinkCheckCtrl *Control() const { return m_control; }
    // 206 x 21 at the programs' own font; wider and higher as a larger
    // font needs, so the item's text stands whole.
    QSize sizeHint() const override;
    // As high as the bar may be cut by its parent without cutting the item.
    QSize minimumSizeHint() const override;

    // Keeps the bar at the right end of its parent as the parent changes
    // its size.
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The list's size: 200 x 17, or what its item needs.
    QSize ControlSize() const;
    void OnSwitched(bool on);

    CEditFrame *const m_frame;
    CEditEx *const m_editor;
    CEditLinkCheckCtrl *m_control;
};
