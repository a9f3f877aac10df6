#pragma once

#include <QDialog>

class QListWidget;
class RennowStrings;

// The two questions of the update tool share one form: a question, a list
// with the edition and the server's version, a note that the update can be
// run later from the main program, and two buttons.
class CheckDialog : public QDialog
{
    Q_OBJECT

public:
    struct Texts
    {
        int caption;  // "%s" takes the edition
        int question;
        int accept;
        int listId;   // the list's control id
    };

    CheckDialog(const Texts &texts, const RennowStrings &strings, const QString &edition, const QString &version,
                QWidget *parent = nullptr);

    QListWidget *List() const { return m_list; }

private:
    QListWidget *m_list;
};
