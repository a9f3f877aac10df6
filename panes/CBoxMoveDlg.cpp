/*
 * A dialog that moves the current box under another box. On first show, or on accept if it was
 * never shown, the list is filled with every box except the current one, whose index goes into
 * m_nCurBox. accept maps the chosen row back to a box index through BoxMove::BoxOfRow, asks for
 * confirmation, has the host release the folder, and moves it. After a move the host reselects and
 * redraws the boxes; when the move fails, the dialog stays open.
 */
#include "panes/CBoxMoveDlg.h"

#include "panes/BoxDialogHost.h"
#include "platform/gui/Prompt.h"
#include "store/BoxMove.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CBoxMoveDlg::CBoxMoveDlg(BoxDialogHost *host, QWidget *parent)
    : QDialog(parent)
    , m_host(host)
    , m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("箱を小箱へ"));
    m_list->setObjectName(QString::number(IDC_LIST));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("現在開いている箱を指定した箱へ移動します。\n箱を選んで、[OK]を押してください。"), this));
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

void CBoxMoveDlg::showEvent(QShowEvent *event)
{
    // showEvent can come more than once; the list is filled only once.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CBoxMoveDlg::OnInitDialog()
{
    m_initialised = true;
    const CFolderSet &boxes = m_host->DialogBoxes();
    // The box returned for -100 is the one left out of the list, and its index is kept in
    // m_nCurBox.
    const CTopic *current = boxes.GetTopic(-100);
    for (int i = 0; i < boxes.GetCount(); ++i) {
        if (boxes.GetTopic(i) == current)
            m_nCurBox = i;
        else
            m_list->addItem(boxes.GetTopic(i)->GetName());
    }
    m_list->setCurrentRow(0);
}

void CBoxMoveDlg::accept()
{
    // accept can be called without the dialog ever being shown, so the list and m_nCurBox are
    // filled here too.
    if (!m_initialised)
        OnInitDialog();
    CFolderSet &boxes = m_host->DialogBoxes();
    const int target = BoxMove::BoxOfRow(m_list->currentRow(), m_nCurBox);
    const CTopic *from = boxes.GetTopic(m_nCurBox);
    const CTopic *into = boxes.GetTopic(target);
    // An index with no box leaves the dialog open without asking.
    if (!from || !into)
        return;
    const QString question = QStringLiteral("『%1』箱を小箱にしてもよろしいですか？\n\n『%1』箱は『%2』箱へ移動されます。")
                                 .arg(from->GetName(), into->GetName());
    if (!Prompt::AskYesNo(this, question))
        return;
    // The open paper is written and the watch lets go before the folder moves.
    m_host->LetGoOfFolder();
    QString error;
    if (!BoxMove::MoveIntoBox(boxes, m_nCurBox, target, m_host->FileOptions(), nullptr, &error)) {
        // An empty error gives no message.
        if (!error.isEmpty())
            Prompt::Warning(this, error, windowTitle());
        // After a failure the box that was current is selected again.
        m_host->SelectBox(m_nCurBox);
        return;
    }
    // After a move, box 0 is selected, since the moved box has left the list.
    m_host->SelectBox(0);
    m_host->RedrawBoxTabs();
    // The dialog closes only after a successful move.
    QDialog::accept();
}
