#include "editors/CJsViewx.h"

#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

CJsViewx::CJsViewx(QWidget *parent)
    : QWidget(parent)
    , m_name(new QLabel(this))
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
    auto *open = new QPushButton(LoadString(IDS_OPEN_WITH_DEFAULT), this);
    layout->addWidget(open, 0, Qt::AlignCenter);
    layout->addStretch();
    connect(open, &QPushButton::clicked, this, [this] {
        if (!m_path.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(m_path));
    });
}

void CJsViewx::SetFileName(const QString &path)
{
    m_path = path;
    m_name->setText(QFileInfo(path).fileName());
}
