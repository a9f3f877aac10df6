/*
 * Collects the settings for a simple table (title, columns, rows, border and a width in percent or
 * pixels) in members that the caller presets and reads back. showEvent and ShowMembers copy the
 * members into the edits, and ReadMembers copies the edits back. Switching the unit reads first,
 * resets the width to that unit's default and gives the width edit a validator bounded by
 * WidthMaximum. accept reads the edits and reports out-of-range counts through RangeMessage.
 */
#include "editors/CEditTableDlg.h"

#include "common/StringIds.h"
#include "platform/gui/Prompt.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLineEdit *numberEdit(QWidget *parent, int id)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    // The validator admits only digits up to 99999. An empty edit later reads as 0 through toInt.
    edit->setValidator(new QIntValidator(0, 99999, edit));
    return edit;
}

} // namespace

CEditTableDlg::CEditTableDlg(int viewWidth, QWidget *parent)
    : QDialog(parent)
    , m_nViewWidth(viewWidth)
    , m_title(new QLineEdit(this))
    , m_columns(numberEdit(this, IDC_COLUMNS))
    , m_rows(numberEdit(this, IDC_ROWS))
    , m_border(numberEdit(this, IDC_BORDER))
    , m_width(numberEdit(this, IDC_WIDTH))
    , m_unit(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("簡易表の作成"));
    m_title->setObjectName(QString::number(IDC_TITLE));
    m_unit->setObjectName(QString::number(IDC_UNIT));
    m_unit->addItems({QStringLiteral("パーセント"), QStringLiteral("ピクセル")});
    connect(m_unit, &QComboBox::activated, this, &CEditTableDlg::SetUnit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("作成"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("表のタイトル"), m_title);
    layout->addRow(QStringLiteral("列数"), m_columns);
    layout->addRow(QStringLiteral("行数"), m_rows);
    layout->addRow(QStringLiteral("線の太さ"), m_border);
    layout->addRow(QStringLiteral("表の幅"), m_width);
    layout->addRow(QString(), m_unit);
    layout->addRow(buttons);
}

void CEditTableDlg::showEvent(QShowEvent *event)
{
    m_unit->setCurrentIndex(m_nUnit);
    ShowMembers();
    QDialog::showEvent(event);
}

void CEditTableDlg::ShowMembers()
{
    m_title->setText(m_strTitle);
    m_columns->setText(QString::number(m_nColumns));
    m_rows->setText(QString::number(m_nRows));
    m_border->setText(QString::number(m_nBorder));
    m_width->setText(QString::number(m_nWidth));
}

void CEditTableDlg::ReadMembers()
{
    m_strTitle = m_title->text();
    m_nColumns = m_columns->text().toInt();
    m_nRows = m_rows->text().toInt();
    m_nBorder = m_border->text().toInt();
    m_nWidth = m_width->text().toInt();
    // Any index other than 1, including -1 for none, means percent (0).
    m_nUnit = m_unit->currentIndex() == 1 ? 1 : 0;
}

int CEditTableDlg::WidthMaximum() const
{
    // Percent widths are capped at 100.
    if (m_nUnit == 0)
        return 100;
    // What the view leaves for the cells; never below the smallest width,
    // however narrow the view or thick the lines.
    const int room = m_nViewWidth - m_nBorder * (m_nColumns + 2) - m_nColumns * 4 - 11;
    return std::max(kMinWidth, room);
}

void CEditTableDlg::SetUnit(int unit)
{
    // Reading first keeps what was typed in the other edits across the switch.
    ReadMembers();
    m_nUnit = unit == 1 ? 1 : 0;
    // The width restarts at 400 pixels or 80 percent.
    m_nWidth = m_nUnit == 1 ? 400 : 80;
    // The bound uses the columns and border just read, so it reflects the current entries.
    m_width->setValidator(new QIntValidator(kMinWidth, WidthMaximum(), m_width));
    ShowMembers();
}

int CEditTableDlg::RangeMessage(int columns, int rows, int border)
{
    // Zero columns or rows count as out of range, and an empty edit reads as 0. Columns 0, rows
    // 10, border 6 give IDS_TABLE_RANGE_COLUMNS_BORDER.
    const bool badColumns = columns == 0 || columns > 15;
    const bool badRows = rows == 0 || rows > 50;
    const bool badBorder = border > 5;
    if (badColumns && badRows && badBorder)
        return IDS_TABLE_RANGE_ALL;
    if (badColumns && badRows)
        return IDS_TABLE_RANGE_COLUMNS_ROWS;
    if (badColumns && badBorder)
        return IDS_TABLE_RANGE_COLUMNS_BORDER;
    if (badRows && badBorder)
        return IDS_TABLE_RANGE_ROWS_BORDER;
    if (badColumns)
        return IDS_TABLE_RANGE_COLUMNS;
    if (badRows)
        return IDS_TABLE_RANGE_ROWS;
    return badBorder ? IDS_TABLE_RANGE_BORDER : 0;
}

void CEditTableDlg::accept()
{
    // The members are updated before the check, so the caller sees the entered values.
    ReadMembers();
    if (const int message = RangeMessage(m_nColumns, m_nRows, m_nBorder))
        Prompt::Information(this, message);
    QDialog::accept();
}
