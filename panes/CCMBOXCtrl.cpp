#include "panes/CCMBOXCtrl.h"

#include "common/StringTable.h"
#include "panes/CBinderHeader.h"
#include "panes/LinkListHost.h"
#include "panes/OutsideText.h"
#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "platform/net/NetPolicy.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QStyle>

namespace {

constexpr int kTitleHeading = 62604;
constexpr qint64 kMaxLinkFile = 4 * 1024 * 1024;

QString linkFile()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("cmbox.txt"));
}

} // namespace

CCMBOXCtrl::CCMBOXCtrl(LinkListHost *host, QWidget *parent, const QString &path)
    : QTreeWidget(parent)
    , m_host(host)
{
    setRootIsDecorated(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // It waits hidden in the dock, but Qt lays it out, heading and all,
    // before the first paint: the heading is measured in its own face. It
    // keeps what the tree view gave its own.
    auto *heading = new CBinderHeader(this);
    heading->setDefaultAlignment(header()->defaultAlignment());
    heading->setStretchLastSection(header()->stretchLastSection());
    heading->setSectionsMovable(header()->sectionsMovable());
    heading->setSectionsClickable(header()->sectionsClickable());
    setHeader(heading);
    setHeaderLabels({LoadString(kTitleHeading)});
    setColumnWidth(0, VopaSet::instance().getInt(QStringLiteral("Window\\Binder"), QStringLiteral("w0"), 230));

    QFile file(path.isEmpty() ? linkFile() : path);
    if (file.open(QIODevice::ReadOnly))
        m_links = ParseLinks(DecodeOutsideText(file.read(kMaxLinkFile)));
    for (const LINKDATA &link : std::as_const(m_links))
        addTopLevelItem(new QTreeWidgetItem(QStringList{link.strTitle}));
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { OpenLink(indexOfTopLevelItem(item)); });
}

void CCMBOXCtrl::showEvent(QShowEvent *event)
{
    // The links' mark is looked up when the list is first shown: it waits
    // hidden in the dock from the start, and the style's icon look-up has
    // no place on the way to the first paint.
    if (!m_iconsSet) {
        m_iconsSet = true;
        const QIcon icon = style()->standardIcon(QStyle::SP_FileLinkIcon);
        for (int row = 0; row < topLevelItemCount(); ++row)
            topLevelItem(row)->setIcon(0, icon);
    }
    QTreeWidget::showEvent(event);
}

QList<CCMBOXCtrl::LINKDATA> CCMBOXCtrl::ParseLinks(const QString &text)
{
    QList<LINKDATA> links;
    // Only CR LF ends a line; a final one opens no further line.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (lines.last().isEmpty())
        lines.removeLast();
    for (const QString &line : std::as_const(lines)) {
        const qsizetype comma = line.indexOf(u',');
        const QString title = comma < 0 ? QString() : line.left(comma);
        links.append({title, line.mid(title.size() + 1)});
    }
    return links;
}

bool CCMBOXCtrl::IsWebTarget(const QString &target)
{
    // The scheme as written: "HTTP://..." and "httpfoo/..." are files.
    const bool scheme = target.startsWith(QStringLiteral("http://")) || target.startsWith(QStringLiteral("https://"));
    return scheme && NetPolicy::IsWebUrl(QUrl(target, QUrl::StrictMode));
}

QString CCMBOXCtrl::FileTarget(const QString &programFolder, const QString &target)
{
    // Joined with one "/": a leading "/" does not leave the folder.
    QString relative = target;
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    return programFolder + u'/' + relative;
}

void CCMBOXCtrl::OpenLink(int row)
{
    if (row < 0 || row >= m_links.size())
        return;
    const QString &target = m_links.at(row).strTarget;
    if (IsWebTarget(target)) {
        m_host->OpenUrl(QUrl(target, QUrl::StrictMode));
        return;
    }
    m_host->ShowFileInBrowser(FileTarget(ProgramFolder(), target));
}
