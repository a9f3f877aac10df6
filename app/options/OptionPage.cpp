/*
 * Shared helpers for option pages. Controls are named by their number so Control can find them
 * again. Check boxes start from stored keys, and a list of Switch rows is built, written or reset
 * in one loop each.
 */
#include "app/options/OptionPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kMaxPath = 260;

} // namespace

QWidget *OptionPage::Named(QWidget *widget, int id)
{
    // Control's findChild looks up this object name, so each number must be unique within a page.
    widget->setObjectName(QString::number(id));
    return widget;
}

bool OptionPage::IsChecked(int id) const
{
    const QCheckBox *box = Control<QCheckBox>(id);
    // A number with no check box behind it reads as unchecked, and SetChecked on it does nothing.
    return box && box->isChecked();
}

void OptionPage::SetChecked(int id, bool on)
{
    if (QCheckBox *box = Control<QCheckBox>(id))
        box->setChecked(on);
}

QCheckBox *OptionPage::AddCheckBox(QLayout *layout, int id, const QString &text, OptionKeys::Id key)
{
    auto *box = new QCheckBox(text, this);
    Named(box, id);
    box->setChecked(OptionKeys::Int(key) != 0);
    if (layout)
        layout->addWidget(box);
    return box;
}

QLineEdit *OptionPage::AddPathRow(QGridLayout *grid, int row, const QString &label, int editId, int buttonId,
                                  const QString &value)
{
    // The stored value is cut to 260 characters, and the edit is held to the same length.
    auto *edit = new QLineEdit(value.left(kMaxPath), this);
    Named(edit, editId);
    edit->setMaxLength(kMaxPath);
    auto *button = new QPushButton(QStringLiteral("参照..."), this);
    Named(button, buttonId);
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(button, row, 2);
    return edit;
}

OptionKeys::Write OptionPage::CheckWrite(OptionKeys::Id key, int id) const
{
    // Checked writes 1 and unchecked writes 0.
    return {key, IsChecked(id) ? 1 : 0};
}

void OptionPage::AddSwitches(QLayout *layout, const QList<Switch> &switches)
{
    for (const Switch &item : switches)
        AddCheckBox(layout, item.id, QString::fromUtf8(item.text), item.key);
}

QList<OptionKeys::Write> OptionPage::SwitchWrites(const QList<Switch> &switches) const
{
    QList<OptionKeys::Write> writes;
    for (const Switch &item : switches)
        writes << CheckWrite(item.key, item.id);
    return writes;
}

void OptionPage::ResetSwitches(const QList<Switch> &switches)
{
    for (const Switch &item : switches)
        SetChecked(item.id, item.beginner);
}
