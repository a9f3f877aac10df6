/*
 * Lays out the form shared by the two update questions: a caption with the edition filled in, the
 * question, a one-row list, a note row and accept and cancel buttons wired to accept and reject.
 * The list and buttons carry control ids as object names.
 */
#include "updater/CheckDialog.h"

#include "updater/RennowStrings.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CheckDialog::CheckDialog(const Texts &texts, const RennowStrings &strings, const QString &edition,
                         const QString &version, QWidget *parent)
    : QDialog(parent)
    , m_list(new QListWidget(this))
{
    // Every "%s" is replaced, so a caption "%s update" with edition "Vopadesk2" reads "Vopadesk2
    // update".
    setWindowTitle(strings.Text(texts.caption).replace(QStringLiteral("%s"), edition));
    // CR characters in the stored text become line breaks, so "a\rb" shows on two lines.
    auto *question = new QLabel(strings.Text(texts.question).replace(u'\r', u'\n'), this);

    m_list->setObjectName(QString::number(texts.listId));
    m_list->setSortingEnabled(true);
    // A single row with two spaces between edition and version, such as "Vopadesk2  3.1".
    m_list->addItem(QStringLiteral("%1  %2").arg(edition, version));

    auto *note = new QHBoxLayout;
    note->addWidget(new QLabel(strings.Text(RennowStrings::kNoteMark), this), 0, Qt::AlignTop);
    auto *later = new QLabel(strings.Text(RennowStrings::kLaterNote), this);
    later->setWordWrap(true);
    note->addWidget(later, 1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *accept = buttons->addButton(strings.Text(texts.accept), QDialogButtonBox::AcceptRole);
    // "1" and "2" are the Windows ids of OK and Cancel.
    accept->setObjectName(QStringLiteral("1"));
    accept->setDefault(true);
    buttons->addButton(strings.Text(RennowStrings::kCancelButton), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addWidget(m_list);
    layout->addLayout(note);
    layout->addWidget(buttons);
}
