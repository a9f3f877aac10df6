#pragma once

#include <QWidget>

class CMyDockBar;

// The paper view of the list dock: the ancestor-box strip and, beside or
// below it, the paper list (or the link list), as the dock's strip size
// says.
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
    CMyDockBar *m_dock;
    const bool m_bSideBySide;
};
