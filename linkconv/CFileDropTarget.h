#pragma once

#include <QObject>
#include <QStringList>

class CAbsToRltDlg;
class QWidget;

// Files dropped anywhere on the converter's dialog: every drag is welcome,
// and of a drop of files the pages are added to the list (folders are
// passed over).
class CFileDropTarget : public QObject
{
public:
    explicit CFileDropTarget(CAbsToRltDlg &dialog);

    void Register(QWidget *window);
    void OnDropPaths(const QStringList &paths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_bEntered = 0;
    CAbsToRltDlg &m_dialog;
};
