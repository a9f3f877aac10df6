#include "app/ModelessDialogSlot.h"

#include <QDialog>

QDialog *ModelessDialogSlot::ShowFresh()
{
    Destroy();
    QDialog *dialog = Get();
    if (!dialog)
        return nullptr;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->setFocus();
    return dialog;
}

QDialog *ModelessDialogSlot::Get()
{
    if (!m_dialog && m_factory)
        m_dialog = m_factory(m_owner);
    return m_dialog;
}

void ModelessDialogSlot::Destroy()
{
    delete m_dialog.data();
    m_dialog.clear();
}
