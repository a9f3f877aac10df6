/*
 * Asks whether the default boxes' folders should leave the public folder, offering move, keep or
 * cancel. Move and keep each store a code in m_nChoice and accept the dialog. Cancel, through the
 * button box's reject role or the window's close box, rejects it and leaves m_nChoice at 0, so the
 * caller tells the three apart by exec()'s result and m_nChoice.
 */
#include "panes/CPubDocFileMoveDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CPubDocFileMoveDlg::CPubDocFileMoveDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Vopadesk既定の箱の移動確認"));
    auto *text = new QLabel(
        QStringLiteral("ご使用の環境ではVopadeskの既定の箱（標準、ゴミ箱）がこのパソコンの全てのユーザーが閲覧可能な"
                       "パブリックフォルダに配置されています。\n\nこの現象はver2.95のインストーラーの問題で、該当するユーザー"
                       "に対しては直ちに「移動する」を選択し、既定の箱をユーザーフォルダに移動することを強くお勧めします。\n\n"
                       "なお意図的にパブリックフォルダをご使用の方は、「移動しない」を選択してください。\n\n"
                       "※「キャンセル」を選択した場合は、翌日以降に再びこのダイアログが表示されます。"),
        this);
    text->setWordWrap(true);
    // A minimum width keeps the word-wrapped notice from folding into a tall, narrow column.
    text->setMinimumWidth(420);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *move = buttons->addButton(QStringLiteral("移動する"), QDialogButtonBox::ActionRole);
    move->setObjectName(QString::number(IDC_MOVE));
    // As the default button, move is the choice Enter makes.
    move->setDefault(true);
    QPushButton *keep = buttons->addButton(QStringLiteral("移動しない"), QDialogButtonBox::ActionRole);
    keep->setObjectName(QString::number(IDC_KEEP));
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(move, &QPushButton::clicked, this, &CPubDocFileMoveDlg::OnMove);
    connect(keep, &QPushButton::clicked, this, &CPubDocFileMoveDlg::OnDoNotMove);
    // Only the cancel button has a reject role, so only it emits rejected. The two ActionRole
    // buttons emit nothing from the box and need the clicked connections above.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
}

void CPubDocFileMoveDlg::OnMove()
{
    m_nChoice = 1;
    accept();
}

void CPubDocFileMoveDlg::OnDoNotMove()
{
    m_nChoice = 7;
    accept();
}
