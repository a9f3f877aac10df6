#pragma once

#include <QTimer>
#include <QWidget>

class CommandTable;
class QToolBar;

// The strip of HTML-editing tools above the browser while a paper is edited
// in it. Its buttons run the frame's and the browser's editing commands
// through the frame's command table, with the keyboard focus handed to the
// frame first. While it shows, its buttons ask the commands' rules again
// every little while: the page's states come in from the engine later, and
// the caret and the selection change them with no command run.
class CBrowserToolBox : public QWidget
{
    Q_OBJECT

public:
    CBrowserToolBox(CommandTable &commands, QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateButtons();

    CommandTable &m_commands;
    QToolBar *m_toolBar;
    QTimer m_rules;
};
