#pragma once

#include "platform/gui/CommandTable.h"

#include <QList>
#include <QString>

class QMenu;
class QMenuBar;
class QToolButton;

// The main window's menu bar, laid out from the command table: 紙, 編, 探,
// 箱 and 他, and the paper number at the right end, whose menu goes from
// paper to paper. Commands that later parts of the window add keep their
// numbers and places here from the start, disabled until then.
class FrameMenus
{
public:
    struct Reserved
    {
        UINT id;
        const char *text;
    };

    // The numbers and texts held for commands that are not added yet.
    static const QList<Reserved> &ReservedCommands();

    // Reserves what no part added, then builds the menu bar.
    void Build(QMenuBar *bar, CommandTable &commands);
    // The paper number's text ("New ", "No.3 ").
    void SetPaperNumber(const QString &text);
    QString PaperNumber() const;
    // Every menu of the bar, the paper number's included, submenus first.
    QList<QMenu *> Menus() const;

private:
    QMenuBar *m_bar = nullptr;
    QToolButton *m_paperNumber = nullptr;
};
