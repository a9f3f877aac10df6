#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QLabel;

// The pane that stands in the browser host for papers the web view cannot
// show (office documents and the like; PDF and pictures show in the web
// view): it names the file and its kind and offers the desktop's default
// application for it. The kind is the desktop's type of the file, where the
// Windows control looked up a viewer class for the extension.
class CJsViewx : public QWidget
{
    Q_OBJECT

public:
    explicit CJsViewx(QWidget *parent);

    // The file's type by its name and content; the generic type for none.
    void FindViewerClsid(const QString &path);
    QString GetViewerClsid() const { return m_strType; }
    static QString GetDefaultClsid();

    void SetFileName(const QString &path);
    // What the desktop's application is handed.
    QUrl FileUrl() const { return m_path.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_path); }
    // Opens the file in the desktop's default application for its type.
    void OpenWithDefault();

private:
    QString m_path;
    QString m_strType;
    QLabel *m_name;
    QLabel *m_kind;
};
