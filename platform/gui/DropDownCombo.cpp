#include "platform/gui/DropDownCombo.h"

#include <QComboBox>

QComboBox *NewDropDownCombo(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    // Without the completer nothing is completed, and a typed text is
    // matched against the list in its own case only.
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}
