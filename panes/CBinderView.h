#pragma once

#include <QWidget>

class CMyDockBar;

// The paper view of the list dock: the ancestor-box strip and, beside or
// below it, the paper list (or the link list), as the dock's strip size
// says; below the paper list its note, while it has one.
class CBinderView : public QWidget
{
    Q_OBJECT

public:
    CBinderView(CMyDockBar *dock, bool sideBySide);

    // Takes the dock's panes and places them.
    void PlacePanes();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Places the paper list's note at the bottom of place, where the list
    // has one; the height it takes.
    int PlaceNote(QWidget *main, const QRect &place);

    CMyDockBar *m_dock;
    const bool m_bSideBySide;
};
