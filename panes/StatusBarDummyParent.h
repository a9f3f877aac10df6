#pragma once

#include <QWidget>

class CFileSet;
class StatusBar;

// The status bar's own parent along the bottom of the main window: it takes
// the bar's notifications so that they do not reach the views, and shows a
// plain grey where the bar does not cover it.
class StatusBarDummyParent : public QWidget
{
    Q_OBJECT

public:
    StatusBarDummyParent(CFileSet *fileSet, QWidget *parent = nullptr);

    StatusBar *Bar() const { return m_bar; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    StatusBar *m_bar;
};
