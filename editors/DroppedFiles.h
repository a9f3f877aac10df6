#pragma once

#include <QMimeData>
#include <QStringList>
#include <QUrl>

// The local files of dragged data, in their order; other addresses are
// passed over.
inline QStringList DroppedFiles(const QMimeData *data)
{
    QStringList paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}
