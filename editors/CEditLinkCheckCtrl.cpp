/*
 * A single checkable list row that reports each user toggle of its check through linkSwitched.
 * SetChecked changes the check silently, and IsChecked reads it back. The row is created in the
 * constructor, so item(0) always exists for both.
 */
#include "editors/CEditLinkCheckCtrl.h"

#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QSignalBlocker>

CEditLinkCheckCtrl::CEditLinkCheckCtrl(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QColor(229, 228, 241));
    colours.setColor(QPalette::Text, QColor(12, 52, 114));
    setPalette(colours);
    auto *item = new QListWidgetItem(LoadString(IDS_USE_HEADING_LINKS), this);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    // itemChanged fires when the row's check state flips, and the lambda forwards the new state as
    // a bool.
    connect(this, &QListWidget::itemChanged, this,
            [this](QListWidgetItem *changed) { emit linkSwitched(changed->checkState() == Qt::Checked); });
}

void CEditLinkCheckCtrl::SetChecked(bool on)
{
    // The blocker holds back itemChanged until the scope ends, so setting the check from outside
    // emits no linkSwitched.
    const QSignalBlocker quiet(this);
    item(0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool CEditLinkCheckCtrl::IsChecked() const
{
    return item(0)->checkState() == Qt::Checked;
}
