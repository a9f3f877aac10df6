/*
 * Shows the batch search's results as a flat list of FINDDATA rows: paper rows, each followed by
 * its hit rows. The model only holds the rows and answers no data roles; the delegate reads them
 * directly and paints each row itself, a paper row with icons and names, and a hit row with its
 * line number and text. Rows are appended in batches as the search reports them or cleared all at
 * once. A double click, Return or Enter emits rowOpened.
 */
#include "editors/CFindResultBox.h"


#include <QAbstractListModel>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

const QColor kSubBoxColour(0, 0, 128);
const QColor kNameColour(0, 0, 255);
const QColor kLineColour(0, 128, 0);

// File and folder icons, one per extension (per path for folders).
QIcon iconOf(const QString &path, bool folder)
{
    // The cache is keyed by the lower-case suffix. Every folder shares the key "/", so all folders
    // get the same icon. Both statics live for the program's whole run.
    static QFileIconProvider provider;
    static QHash<QString, QIcon> cache;
    const QString key = folder ? QStringLiteral("/") : QFileInfo(path).suffix().toLower();
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    const QIcon icon = folder ? provider.icon(QFileIconProvider::Folder) : provider.icon(QFileInfo(path));
    cache.insert(key, icon);
    return icon;
}

} // namespace

class CFindResultBox::Model : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(rows.size()); }
    // No role has data: painting reads rows directly, so views and accessibility see no text.
    QVariant data(const QModelIndex &, int) const override { return {}; }

    void Add(const QList<FINDDATA> &more)
    {
        if (more.isEmpty())
            return;
        // Example: with 5 rows, adding 3 announces rows 5..7. An empty batch returns early,
        // because it would announce a last row before the first.
        beginInsertRows(QModelIndex(), int(rows.size()), int(rows.size() + more.size() - 1));
        rows += more;
        endInsertRows();
    }
    void Clear()
    {
        beginResetModel();
        rows.clear();
        endResetModel();
    }

    QList<FINDDATA> rows;
};

class CFindResultBox::Delegate : public QStyledItemDelegate
{
public:
    Delegate(Model *model, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // Every row has the same fixed height, which also fits setUniformItemSizes.
        return {option.rect.width(), kRowHeight};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QRect r = option.rect;
        p->fillRect(r, selected ? option.palette.color(QPalette::Highlight) : QColor(Qt::white));
        // The background is filled before this check, so a row outside the list still paints as
        // empty.
        if (index.row() < 0 || index.row() >= m_model->rows.size())
            return;
        const FINDDATA &row = m_model->rows[index.row()];
        p->setFont(option.font);
        const auto text = [&](int x, const QString &s, const QColor &colour) {
            p->setPen(colour);
            const int w = option.fontMetrics.horizontalAdvance(s);
            p->drawText(QRect(x, r.top(), w + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, s);
            return w;
        };
        const auto icon = [&](int x, const QString &path, bool folder) {
            iconOf(path, folder).paint(p, QRect(x, r.top(), 16, 16), Qt::AlignCenter,
                                       selected ? QIcon::Selected : QIcon::Normal);
        };
        if (row.nKind == FINDDATA::PaperRow) {
            // The file name is the text after the last '/'. A paper row without one shows only the
            // background.
            const QString name = row.pszText.mid(row.pszText.lastIndexOf(u'/') + 1);
            if (name.isEmpty())
                return;
            int x = r.left() + 1;
            if (!row.pszSubBox.isEmpty()) {
                // A sub-box shows its folder's icon, then its name and a 5-pixel gap. Each icon
                // takes 19 pixels: 16 for the icon and 3 for the gap.
                icon(x, row.pszText.left(row.pszText.lastIndexOf(u'/')), true);
                x += 19;
                x += text(x, row.pszSubBox, selected ? QColor(Qt::white) : kSubBoxColour) + 5;
            }
            icon(x, row.pszText, false);
            x += 19;
            text(x, name, kNameColour);
            return;
        }
        int x = r.left() + 3;
        // The line number is padded with zeros to three digits (7 becomes "007", 1234 stays). The
        // text after it is drawn only for non-negative line numbers.
        x += text(x, QStringLiteral("%1").arg(row.nLine, 3, 10, QLatin1Char('0')),
                  selected ? QColor(Qt::white) : kLineColour)
             + 8;
        if (row.nLine >= 0)
            text(x, row.pszText, selected ? QColor(Qt::white) : QColor(Qt::black));
    }

private:
    Model *m_model;
};

CFindResultBox::CFindResultBox(QWidget *parent)
    : QListView(parent)
    , m_model(new Model(this))
{
    setObjectName(QStringLiteral("1099"));
    setModel(m_model);
    setItemDelegate(new Delegate(m_model, this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListView::doubleClicked, this, &CFindResultBox::rowOpened);
}

CFindResultBox::~CFindResultBox() = default;

void CFindResultBox::AddRows(const QList<FINDDATA> &rows)
{
    m_model->Add(rows);
}

void CFindResultBox::ClearResults()
{
    m_model->Clear();
}

int CFindResultBox::GetCount() const
{
    return int(m_model->rows.size());
}

const FINDDATA &CFindResultBox::Row(int row) const
{
    return m_model->rows[row];
}

int CFindResultBox::GetCurSel() const
{
    const QModelIndex current = currentIndex();
    // A current row that is not selected also gives -1, so opening a row needs a real selection.
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}

void CFindResultBox::SetCurSel(int row)
{
    setCurrentIndex(m_model->index(row));
}

void CFindResultBox::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter open the selected row exactly like a double click, and never reach the base
    // class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit rowOpened();
        return;
    }
    QListView::keyPressEvent(event);
}
