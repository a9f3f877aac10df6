/*
 * Lays out the reload notice: the question naming the code, two fixed lines saying the file's own
 * code changes only at the next edit, the check box and OK. Only accept writes the setting; the
 * box closed any other way leaves it as it was.
 */
#include "app/editing/CCharsetReloadDlg.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/VopaSet.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

CCharsetReloadDlg::CCharsetReloadDlg(const QString &name, QWidget *parent)
    : QDialog(parent)
    , m_noMore(new QCheckBox(QStringLiteral("このダイアログを再度表示しない"), this))
{
    setWindowTitle(QStringLiteral("文字コード指定の再読込"));
    m_noMore->setObjectName(QString::number(IDC_NO_MORE));
    // name fills the loaded string's lowest-numbered %-marker.
    auto *text = new QLabel(LoadString(IDS_RELOAD_IN_CHARSET).arg(name), this);
    text->setObjectName(QString::number(IDC_TEXT));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(new QLabel(QStringLiteral("※再読込ではファイル本体の文字コードは変更されません。"), this));
    layout->addWidget(
        new QLabel(QStringLiteral("再読込後にファイルの編集操作を行った時点でファイル本体の文字コードが更新されます。"), this));
    layout->addWidget(m_noMore);
    layout->addWidget(buttons);
}

bool CCharsetReloadDlg::NoMoreNotice() const
{
    return m_noMore->isChecked();
}

void CCharsetReloadDlg::accept()
{
    // Written as 1 or 0 on every OK, so an unticked box turns the notice back on for
    // ReloadInCharset, which reads this key.
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("CHARSET_RELOAD_NOMESSAGE"), NoMoreNotice() ? 1 : 0);
    QDialog::accept();
}
