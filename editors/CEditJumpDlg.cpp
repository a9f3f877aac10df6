/*
 * Asks for a line number and, when 移動 is pressed, stores it in m_nLine for the caller to read
 * after the dialog closes. The field starts from m_nLine as it is at construction.
 */
#include "editors/CEditJumpDlg.h"

#include "platform/gui/MessageBeep.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

CEditJumpDlg::CEditJumpDlg(QWidget *parent)
    : QDialog(parent)
    , m_edit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("指定行へ"));
    m_edit->setObjectName(QString::number(IDC_LINE));
    m_edit->setValidator(new QIntValidator(m_edit));
    m_edit->setText(QString::number(m_nLine));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("移動"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("行番号 :"), m_edit);
    layout->addRow(buttons);
}

void CEditJumpDlg::accept()
{
    bool ok = false;
    // The validator lets through partial entries such as "" or "-", so the text is parsed again
    // here; negative numbers pass.
    const int line = m_edit->text().trimmed().toInt(&ok);
    if (!ok) {
        MessageBeep(0xFFFFFFFF);
        m_edit->setFocus();
        return;
    }
    m_nLine = line;
    QDialog::accept();
}
