#include "linkconv/CFileBox.h"

#include "common/StringTable.h"
#include "linkconv/PageLibrary.h"
#include "platform/gui/ColorRef.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kResultRole = Qt::UserRole;
constexpr int kPadding = 2;

class FileBoxDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Every row looks the same, selected or not: white, the label, the name.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->fillRect(option.rect, Qt::white);
        painter->setFont(option.font);
        QRect text = option.rect.adjusted(kPadding, 0, -kPadding, 0);
        const int result = index.data(kResultRole).toInt();
        const QString label = CFileBox::Label(result);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        if (!label.isEmpty()) {
            painter->setPen(CFileBox::LabelColor(result));
            QRect drawn;
            painter->drawText(text, flags, label, &drawn);
            text.setLeft(drawn.right() + 1);
        }
        const QString path = index.data(Qt::DisplayRole).toString();
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        painter->setPen(Qt::black);
        painter->drawText(text, flags, option.fontMetrics.elidedText(name, Qt::ElideMiddle, text.width()));
        painter->restore();
    }
};

} // namespace

CFileBox::CFileBox(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new FileBoxDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void CFileBox::AddPath(const QString &path)
{
    auto *item = new QListWidgetItem(path, this);
    item->setData(kResultRole, 0);
}

QString CFileBox::PathAt(int row) const
{
    const QListWidgetItem *it = item(row);
    return it ? it->text() : QString();
}

int CFileBox::ResultAt(int row) const
{
    const QListWidgetItem *it = item(row);
    return it ? it->data(kResultRole).toInt() : 0;
}

void CFileBox::SetResult(int row, int result)
{
    if (QListWidgetItem *it = item(row))
        it->setData(kResultRole, result);
}

void CFileBox::ClearResults()
{
    for (int row = 0; row < count(); ++row)
        item(row)->setData(kResultRole, 0);
    viewport()->update();
}

QString CFileBox::Label(int result)
{
    switch (result) {
    case PageLibrary::kFailed:
        return LoadString(57360);
    case PageLibrary::kConverted:
        return LoadString(57358);
    case PageLibrary::kNoImages:
        return LoadString(57359);
    case PageLibrary::kAlreadyConverted:
        return LoadString(57361);
    case PageLibrary::kNotHtml:
        return LoadString(57362);
    default:
        return {};
    }
}

QColor CFileBox::LabelColor(int result)
{
    switch (result) {
    case PageLibrary::kFailed:
        return ColorRefToQColor(0x0000ff);
    case PageLibrary::kConverted:
        return ColorRefToQColor(0xff0000);
    case PageLibrary::kNotHtml:
        return ColorRefToQColor(0xff80ff);
    default:
        return ColorRefToQColor(0x960000);
    }
}
