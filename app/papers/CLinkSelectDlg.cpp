/*
 * Lists the candidate papers for one heading link by file name and records the row chosen on OK. A
 * double-click accepts through the same accept override, so it records the row too.
 */
#include "app/papers/CLinkSelectDlg.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CLinkSelectDlg::CLinkSelectDlg(const QString &matched, const QStringList &targets, QWidget *parent)
    : QDialog(parent)
    , m_list(new QListWidget)
{
    setWindowTitle(QStringLiteral("見出しリンクの選択"));
    auto *text = new QLineEdit(QStringLiteral("[%1]").arg(matched));
    text->setObjectName(QStringLiteral("1000"));
    text->setReadOnly(true);
    m_list->setObjectName(QStringLiteral("1099"));
    for (const QString &target : targets)
        m_list->addItem(target.section(QLatin1Char('/'), -1));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

void CLinkSelectDlg::accept()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    // The first selected row, or -1 when OK is pressed with nothing selected.
    m_nChosen = selected.isEmpty() ? -1 : m_list->row(selected.constFirst());
    QDialog::accept();
}
