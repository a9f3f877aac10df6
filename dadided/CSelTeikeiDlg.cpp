#include "dadided/CSelTeikeiDlg.h"

#include "common/StringTable.h"
#include "platform/gui/FontSubstitution.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CSelTeikeiDlg::CSelTeikeiDlg(int mode, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_nMode(mode)
{
    setObjectName(QStringLiteral("CSelTeikeiDlg"));
    setFont(MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("バックアップされていたものと異なる内容の定型文データが見つかりました。\n"
                                                "どちらのデータを使用するか選択して下さい。")));
    m_new = new QRadioButton(QStringLiteral("新しい定型文.txt"));
    m_newText = new QPlainTextEdit;
    m_backup = new QRadioButton(QStringLiteral("バックアップされていた定型文.txt"));
    m_backupText = new QPlainTextEdit;
    for (QPlainTextEdit *edit : {m_newText, m_backupText})
        edit->setReadOnly(true);
    layout->addWidget(m_new);
    layout->addWidget(m_newText);
    layout->addWidget(m_backup);
    layout->addWidget(m_backupText);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(LoadString(61298), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_new, &QRadioButton::clicked, this, [this] { Choose(0); });
    connect(m_backup, &QRadioButton::clicked, this, [this] { Choose(1); });
    m_new->setChecked(true);
}

void CSelTeikeiDlg::SetTexts(const QString &newText, const QString &backedUp)
{
    m_newText->setPlainText(newText);
    m_backupText->setPlainText(backedUp);
}

void CSelTeikeiDlg::Choose(int choice)
{
    m_nChoice = choice == 1 ? 1 : 0;
    (m_nChoice == 1 ? m_backup : m_new)->setChecked(true);
}
