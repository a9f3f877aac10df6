#include "app/editing/CConvMessageDlg.h"

#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

CConvMessageDlg::CConvMessageDlg(QWidget *parent)
    : QDialog(parent)
    , m_text(new QLabel(this))
    , m_noMore(new QCheckBox(QStringLiteral("次回から、このメッセージを表示しない"), this))
{
    m_text->setObjectName(QString::number(IDC_TEXT));
    m_noMore->setObjectName(QString::number(IDC_NO_MORE));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_noMore);
    layout->addWidget(buttons);
}

void CConvMessageDlg::SetText(const QString &text)
{
    Prompt::SetMessageText(*m_text, text);
}

void CConvMessageDlg::showEvent(QShowEvent *event)
{
    m_noMore->setChecked(false);
    QDialog::showEvent(event);
}

void CConvMessageDlg::accept()
{
    if (m_noMore->isChecked())
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("ConvMessage"), 0);
    QDialog::accept();
}
