#pragma once

#include <QList>
#include <QString>
#include <QTreeWidget>

class LinkListHost;

// The link list, which can stand in the paper list's place: the links of
// "cmbox.txt" beside the programs, one "title,target" per line (CR LF
// ends). A target with the scheme http or https goes to the desktop's
// browser; any other is a file of the program folder shown in the browser
// pane.
class CCMBOXCtrl : public QTreeWidget
{
    Q_OBJECT

public:
    struct LINKDATA
    {
        QString strTitle;
        QString strTarget;
    };

    // path: the link file; empty for "cmbox.txt" in the program folder.
    explicit CCMBOXCtrl(LinkListHost *host, QWidget *parent = nullptr, const QString &path = {});

    static QList<LINKDATA> ParseLinks(const QString &text);
    // Whether a target is a web address rather than a file.
    static bool IsWebTarget(const QString &target);
    // The file a target names: a path below the program folder as it is
    // spelt (the folder itself for an empty target).
    static QString FileTarget(const QString &programFolder, const QString &target);

    const QList<LINKDATA> &Links() const { return m_links; }
    // Opens link row as a click does (the frame opens the first link when
    // it shows the list).
    void OpenLink(int row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    LinkListHost *const m_host;
    QList<LINKDATA> m_links;
    bool m_iconsSet = false;
};
