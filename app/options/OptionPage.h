#pragma once

#include "app/options/OptionKeys.h"

#include <QList>
#include <QWidget>

class QLayout;
class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

// One page of the options dialog. A page reads its keys when it is made and
// keeps them in its controls, which carry their numbers as object names;
// nothing is written until OK, which asks every page first whether its
// values may be written and then takes what each page writes.
class OptionPage : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // The string id of the first value OK must refuse; 0 when all may be
    // written.
    virtual int Validate() const { return 0; }
    // What OK writes for this page, in its order.
    virtual QList<OptionKeys::Write> Writes() const = 0;
    // The settings for beginners into the controls; nothing is written.
    virtual void ResetToBeginner() = 0;

    // A check box of a page's list: its number, text, key, and whether the
    // settings for beginners turn it on.
    struct Switch
    {
        int id;
        const char *text;
        OptionKeys::Id key;
        bool beginner;
    };

    // A control by its number.
    template <class T>
    T *Control(int id) const
    {
        return findChild<T *>(QString::number(id));
    }
    bool IsChecked(int id) const;
    void SetChecked(int id, bool on);

protected:
    // A check box showing key's stored value, added to layout when one is
    // given.
    QCheckBox *AddCheckBox(QLayout *layout, int id, const QString &text, OptionKeys::Id key);
    // An edit with its "参照..." button in a row of the grid.
    QLineEdit *AddPathRow(QGridLayout *grid, int row, const QString &label, int editId, int buttonId,
                          const QString &value);
    // key written as the check box shows it.
    OptionKeys::Write CheckWrite(OptionKeys::Id key, int id) const;
    // The check boxes of a list: made, written as they show, reset.
    void AddSwitches(QLayout *layout, const QList<Switch> &switches);
    QList<OptionKeys::Write> SwitchWrites(const QList<Switch> &switches) const;
    void ResetSwitches(const QList<Switch> &switches);
    static QWidget *Named(QWidget *widget, int id);
};
