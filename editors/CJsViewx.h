#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The pane that stands in the browser host for papers the web view cannot
// show (office documents and the like): it names the file and offers the
// desktop's default application for it.
class CJsViewx : public QWidget
{
    Q_OBJECT

public:
    explicit CJsViewx(QWidget *parent);

    void SetFileName(const QString &path);

private:
    QString m_path;
    QLabel *m_name;
};
