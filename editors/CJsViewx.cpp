/*
 * Builds a centred notice pane that names a file and its type and offers to open it with the
 * desktop's default application. SetFileName stores the path and fills both labels. The type comes
 * from QMimeDatabase, looked up by the file's name and content, and the kind label shows that
 * type's readable comment. The button calls OpenWithDefault, which does nothing until a path has
 * been set.
 */
#include "editors/CJsViewx.h"

#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMimeDatabase>
#include <QPushButton>
#include <QVBoxLayout>

CJsViewx::CJsViewx(QWidget *parent)
    : QWidget(parent)
    , m_strType(GetDefaultClsid())
    , m_name(new QLabel(this))
    , m_kind(new QLabel(this))
{
    setObjectName(QStringLiteral("8035"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    auto *notice = new QLabel(LoadString(IDS_CANNOT_SHOW), this);
    notice->setAlignment(Qt::AlignCenter);
    layout->addWidget(notice);
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_name);
    m_kind->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_kind);
    auto *open = new QPushButton(LoadString(IDS_OPEN_WITH_DEFAULT), this);
    layout->addWidget(open, 0, Qt::AlignCenter);
    layout->addStretch();
    connect(open, &QPushButton::clicked, this, &CJsViewx::OpenWithDefault);
}

void CJsViewx::FindViewerClsid(const QString &path)
{
    m_strType = path.isEmpty() ? GetDefaultClsid() : QMimeDatabase().mimeTypeForFile(path).name();
}

QString CJsViewx::GetDefaultClsid()
{
    return QStringLiteral("application/octet-stream");
}

void CJsViewx::SetFileName(const QString &path)
{
    m_path = path;
    FindViewerClsid(path);
    m_name->setText(QFileInfo(path).fileName());
    // The stored type name is looked up again only to get its readable description for the label.
    m_kind->setText(QMimeDatabase().mimeTypeForName(m_strType).comment());
}

void CJsViewx::OpenWithDefault()
{
    if (!m_path.isEmpty())
        QDesktopServices::openUrl(FileUrl());
}
