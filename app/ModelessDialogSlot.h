#pragma once

#include <QPointer>

#include <functional>

class QDialog;
class QWidget;

// A modeless dialog that the main frame owns and another part makes (the
// find dialog, the paper index popup): the frame keeps at most one, shows
// it, and deletes it when it closes. Without a maker nothing is shown.
class ModelessDialogSlot
{
public:
    using Factory = std::function<QDialog *(QWidget *owner)>;

    explicit ModelessDialogSlot(QWidget *owner) : m_owner(owner) {}
    ~ModelessDialogSlot() { Destroy(); }
    ModelessDialogSlot(const ModelessDialogSlot &) = delete;
    ModelessDialogSlot &operator=(const ModelessDialogSlot &) = delete;

    void SetFactory(Factory factory) { m_factory = std::move(factory); }
    // A fresh dialog every time (an open one goes first), shown and given
    // the keyboard focus; null without a maker.
    QDialog *ShowFresh();
    // The dialog, made on first use and not shown; null without a maker.
    QDialog *Get();
    void Destroy();

private:
    QWidget *m_owner;
    Factory m_factory;
    QPointer<QDialog> m_dialog;
};
