#include "linkconv/CFileDropTarget.h"

#include "linkconv/CAbsToRltDlg.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

CFileDropTarget::CFileDropTarget(CAbsToRltDlg &dialog) : QObject(&dialog), m_dialog(dialog) {}

void CFileDropTarget::Register(QWidget *window)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

void CFileDropTarget::OnDropPaths(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (QFileInfo(path).isDir())
            continue;
        m_dialog.AddFile(path);
    }
}

bool CFileDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
        m_bEntered = 1;
        static_cast<QDragEnterEvent *>(event)->setDropAction(Qt::CopyAction);
        static_cast<QDragEnterEvent *>(event)->accept();
        return true;
    case QEvent::DragMove:
        if (m_bEntered) {
            static_cast<QDragMoveEvent *>(event)->setDropAction(Qt::CopyAction);
            static_cast<QDragMoveEvent *>(event)->accept();
        }
        return true;
    case QEvent::DragLeave:
        m_bEntered = 0;
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!m_bEntered || !drop->mimeData()->hasUrls()) {
            drop->ignore();
            return true;
        }
        m_bEntered = 0;
        m_dialog.activateWindow();
        QStringList paths;
        for (const QUrl &url : drop->mimeData()->urls()) {
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        OnDropPaths(paths);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
