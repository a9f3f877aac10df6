#pragma once

#include <QObject>

class QTabBar;

// The keys that turn a tabbed dialog's pages: Ctrl+Tab and Ctrl+PageDown to
// the next page, Ctrl+Shift+Tab and Ctrl+PageUp to the one before, round
// from the last to the first. They turn the page wherever the dialog's
// keyboard is, before any control sees them: a combo box would otherwise
// take Ctrl+PageDown as a choice of its own and change a setting unseen.
class PageTurnKeys : public QObject
{
    Q_OBJECT

public:
    // Keys for the tabs, living as long as they do.
    explicit PageTurnKeys(QTabBar *tabs);

private:
    void Turn(int step);

    QTabBar *m_tabs;
};
