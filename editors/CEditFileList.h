#pragma once

#include <QHash>
#include <QIcon>
#include <QListWidget>
#include <QStringList>

// The list inside the open attachment strip: one row per linked file with
// its name and icon (a dot marks every icon as a link). A double click or
// "ファイルを開く" asks to open the row's file, Delete, Backspace or "削除する"
// to remove its link; rows drag out as files, and files dropped on the
// list are offered to the strip.
class CEditFileList : public QListWidget
{
    Q_OBJECT

public:
    explicit CEditFileList(QWidget *parent = nullptr);

    // Refills the rows; the number of rows.
    int LoadLinks(const QStringList &paths);
    QString PathOf(int row) const;
    QStringList SelectedPaths() const;
    QStringList Paths() const { return m_paths; }

signals:
    void openRequested(const QString &path);
    void removeRequested(const QString &path);
    void filesDropped(const QStringList &paths);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Files from elsewhere are taken, as copies; true when it took them.
    bool TakesDrop(QDropEvent *event) const;
    // The icon of a file, found once per key: the extension for text and
    // HTML files, the name for every other file (each may have its own).
    QIcon IconFor(const QString &path);
    // The icon of a file that has none of its own, or is missing.
    QIcon DefaultIcon();
    static QIcon WithLinkDot(const QIcon &icon);

    QStringList m_paths;
    QHash<QString, QIcon> m_icons;
    QIcon m_defaultIcon;
};
