#include "panes/CFileMoveDlg.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CFileMoveDlg::CFileMoveDlg(const CFolderSet &boxes, std::function<int(int, BOOL)> movePaper, QWidget *parent)
    : QDialog(parent)
    , m_list(new QListWidget(this))
    , m_movePaper(std::move(movePaper))
{
    setWindowTitle(LoadString(IDS_MOVE_DIALOG_TITLE));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(LoadString(IDS_MOVE_DIALOG_TEXT), this));
    m_list->setObjectName(QString::number(IDC_BOXES));
    for (int box = 0; box < boxes.GetCount(); ++box)
        m_list->addItem(boxes.GetTopic(box)->GetName());
    m_list->setCurrentRow(0);
    layout->addWidget(m_list);
    auto *buttons = new QHBoxLayout;
    auto *move = new QPushButton(LoadString(IDS_MOVE_BUTTON), this);
    auto *copy = new QPushButton(LoadString(IDS_COPY_BUTTON), this);
    auto *cancel = new QPushButton(LoadString(IDS_CANCEL_BUTTON), this);
    move->setDefault(true);
    for (QPushButton *button : {move, copy, cancel})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(move, &QPushButton::clicked, this, [this] { OnMove(FALSE); });
    connect(copy, &QPushButton::clicked, this, [this] { OnMove(TRUE); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnMove(FALSE); });
}

void CFileMoveDlg::OnMove(BOOL copy)
{
    // Out of the way while the work runs.
    hide();
    m_movePaper(m_list->currentRow(), copy);
    accept();
}
